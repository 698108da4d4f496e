-- Demo chain: company 1 with two economic groups and branches in DF, SP, RS, MG and PR; the master
-- user 1 (in the privileged user group 1 "CPD") with both economic groups and every branch; the branch
-- settings read when the tax-file window starts; the inventory sections. Codes are kept small and
-- stable so later demo scripts can refer to them.

INSERT INTO PRC_EMP (CD_EMP, RZ_EMP, NM_FANT, CGC_EMP, INSC_EST, CD_CID)
VALUES (1, 'DROGARIA AMBREL LTDA', 'Drogaria Ambrel', '11.222.333/0001-81', '07.123.456/001-08', 5300108);

INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_PAIS) VALUES
    (5300108, 'BRASÍLIA', 'DF', 1058),
    (3550308, 'SÃO PAULO', 'SP', 1058),
    (4314902, 'PORTO ALEGRE', 'RS', 1058),
    (3106200, 'BELO HORIZONTE', 'MG', 1058),
    (4106902, 'CURITIBA', 'PR', 1058);

INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES
    (5300108, 5300108), (3550308, 3550308), (4314902, 4314902), (3106200, 3106200), (4106902, 4106902);
INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES
    (5300108, 5300108), (3550308, 3550308), (4314902, 4314902), (3106200, 3106200), (4106902, 4106902);

INSERT INTO GLB_USU (CD_USU, NM_USU, SIT, MASTER) VALUES (1, 'MASTER', 0, 1);
-- The master user's group, as the parameters screen seeds it on a database without a company: group 1
-- "CPD", privileged and active, with user 1 in it.
INSERT INTO GLB_GRP_USU (CD_GRP, DS_GRP, TD_PRIV, STS_GRP) VALUES (1, 'CPD', 1, 0);
INSERT INTO GLB_USU_GRP (CD_USU, CD_GRP) VALUES (1, 1);

INSERT INTO PRC_GRP_ECON (CD_GRP_ECON, NM_GRP_ECON, STS_GRP_ECON) VALUES
    (1, 'Ambrel Centro-Oeste', 0),
    (2, 'Ambrel Sul-Sudeste', 0);

-- Branches: 1 and 2 in the Federal District (group 1), 3 SP, 4 RS, 5 MG, 6 PR (group 2).
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, NM_FILIAL_LISTA, CGC, INSC_EST, CD_CID, CEP,
                        END_FILILAL, BAIRRO, TEL, EMAIL, ORDEM_LST_FILIAL, STS_FILIAL, ESPECIE_FILIAL,
                        DS_SIGLA_FILIAL_CP, PERFIL_SPED_FISCAL) VALUES
    (1, 1, 'DROGARIA AMBREL LTDA', 'Ambrel Asa Sul', 'Asa Sul - DF', '11.222.333/0001-81', '07.123.456/001-08',
     5300108, '70.390-100', 'SHCS QUADRA 102 BLOCO A LOJA 15', 'ASA SUL', '(61) 3322-4455',
     'asasul@ambrel.com.br', 1, 0, 1, 'ASU', 'A'),
    (1, 2, 'DROGARIA AMBREL LTDA', 'Ambrel Taguatinga', 'Taguatinga - DF', '11.222.333/0002-62', '07.123.457/001-53',
     5300108, '72.010-010', 'CNB 12 LOTE 3', 'TAGUATINGA NORTE', '(61) 3563-1020',
     'taguatinga@ambrel.com.br', 2, 0, 1, 'TAG', 'A'),
    (1, 3, 'DROGARIA AMBREL LTDA', 'Ambrel Paulista', 'Paulista - SP', '11.222.333/0003-43', '110.042.490.114',
     3550308, '01.310-100', 'AVENIDA PAULISTA 1000', 'BELA VISTA', '(11) 3251-0000',
     'paulista@ambrel.com.br', 3, 0, 1, 'PAU', 'A'),
    (1, 4, 'DROGARIA AMBREL LTDA', 'Ambrel Moinhos', 'Moinhos - RS', '11.222.333/0004-24', '096/3012347',
     4314902, '90.570-000', 'RUA PADRE CHAGAS 200', 'MOINHOS DE VENTO', '(51) 3222-1000',
     'moinhos@ambrel.com.br', 4, 0, 1, 'MOI', 'A'),
    (1, 5, 'DROGARIA AMBREL LTDA', 'Ambrel Savassi', 'Savassi - MG', '11.222.333/0005-05', '062.123456.00-10',
     3106200, '30.140-000', 'RUA PERNAMBUCO 500', 'SAVASSI', '(31) 3261-2000',
     'savassi@ambrel.com.br', 5, 0, 1, 'SAV', 'A'),
    (1, 6, 'DROGARIA AMBREL LTDA', 'Ambrel Batel', 'Batel - PR', '11.222.333/0006-96', '90123456-63',
     4106902, '80.420-090', 'AVENIDA DO BATEL 1500', 'BATEL', '(41) 3342-3000',
     'batel@ambrel.com.br', 6, 0, 1, 'BAT', 'A');

INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES
    (1, 1, 1), (1, 2, 1), (1, 3, 2), (1, 4, 2), (1, 5, 2), (1, 6, 2);

INSERT INTO GLB_USU_PRC_GRP_ECON (CD_USU, CD_GRP_ECON) VALUES (1, 1), (1, 2);
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES
    (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 1), (1, 5, 1), (1, 6, 1);

-- Branch settings read at start-up: branch 3 writes the export file, branches 3 and 5 register 0221.
INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES
    (1, 3, 'GERAR_SPED_FISCAL_EXPORTACAO', '1'),
    (1, 1, 'GERAR_SPED_FISCAL_EXPORTACAO', '0'),
    (1, 3, 'GERA_REGISTRO_0221_SPED_FISCAL', '1'),
    (1, 5, 'GERA_REGISTRO_0221_SPED_FISCAL', '1');

-- Inventory sections (merchandise tree lines).
INSERT INTO EST_ARV_MERC_LINHA (CD_ARV_MERC_LINHA, DS_ARV_MERC_LINHA) VALUES
    (1, 'Medicamentos'),
    (2, 'Perfumaria'),
    (3, 'Higiene pessoal'),
    (4, 'Conveniência');
