-- Demo ICMS apuração of March 2025, as the suite's apuração screens save it from the month's documents:
-- branch 1 (DF) with an other-credit adjustment and a DIFAL apuração for GO; branch 2 (DF) and branch 3
-- (SP, whose entry's ICMS-ST is an own credit of its C197) with a credit balance to carry forward, and
-- branch 3's ICMS-ST apuração for SP without movement (that credit is counted once, in E110). The debits
-- and credits are the ICMS of each branch's documents (C190, C490, C590, C850, D190) in the file for the
-- authority, so its E110 and E210 agree with them; each "ICMS to collect" equals the obligations of its
-- file. Runs after 02_movimento_marco_2025.sql.

INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, COD_AJUSTE, UF, DS_AJUSTE) VALUES
    (901, 'DF020001', 'DF', 'Outros créditos - crédito presumido'),
    (902, 'GO200001', 'GO', 'Outros débitos DIFAL - ajuste de alíquota');
INSERT INTO TBL_ICMS_RECEITA (CD_CTR, COD_RECEITA, DS_RECEITA) VALUES
    (901, '1314', 'ICMS - Comércio'),
    (902, '063-2', 'ICMS Substituição Tributária - operações internas'),
    (903, '10009', 'ICMS DIFAL - consumidor final não contribuinte');

INSERT INTO CTB_APURA_ICMS (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, TIPO, VLR_TOT_DEBITO, VLR_TOT_CREDITO,
    VLR_SLD_CREDOR_ANT, VLR_SLD_APURADO, VLR_ICMS_RECOLHER, VLR_SLD_CREDOR_TRANSPORTAR, VLR_TOT_DED,
    VLR_ESTORNO_DEB, VLR_ESTORNO_CRED, VLR_OUT_DEB, VLR_OUT_CRED, VLR_DEB_ESP) VALUES
    (1, 1, 3, 2025, 0, 70.85, 288.24, 0, 0, 0, 317.39, 0, 0, 0, 0, 100.00, 0),
    (1, 2, 3, 2025, 0, 22.32, 115.02, 0, 0, 0, 92.70, 0, 0, 0, 0, 0, 0),
    (1, 3, 3, 2025, 0, 3.60, 0, 0, 0, 0, 104.40, 0, 0, 0, 0, 0, NULL);

INSERT INTO CTB_APURA_ICMS_AJUSTES (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, CD_CTR_AJUSTE, OBS, TIPO, VALOR,
    COD_ARRECADACAO) VALUES
    (1, 1, 1, 3, 2025, 901, 'Crédito presumido de março de 2025', 2, 100.00, NULL);


INSERT INTO CTB_APURA_ICMS_ST (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT_ST,
    VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST, VLR_RETENCAO_ST, VLR_OUT_DEB_ST, VLR_AJ_DEB_ST,
    VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST, VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR, DEB_ESP_ST) VALUES
    (1, 3, 3, 2025, 'SP', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO CTB_APURA_ICMS_DIFAL (CD_EMP, CD_FILIAL, MES_APURAC, ANO_APURAC, UF, VLR_SLD_CREDOR_ANT,
    VLR_TOT_DEBITO, VLR_TOT_AJ_DEBITO, VLR_TOT_DEB_FECOP, VLR_TOT_CREDITO, VLR_TOT_CRED_FECOP, VLR_TOT_AJ_CREDITO,
    VLR_TOT_DED, VLR_SLD_CREDOR_TRANSPORTAR) VALUES
    (1, 1, 3, 2025, 'GO', 0, 10.50, 5.00, 4.00, 0, 0, 0, 0, 0);
INSERT INTO CTB_APURA_ICMS_AJUSTES_DIFAL (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, CD_CTR_AJUSTE, VALOR) VALUES
    (1, 1, 1, 3, 2025, 'GO', 902, 5.00);
INSERT INTO CTB_APURA_ICMS_DIFAL_RECOLHER (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR,
    DT_VENCTO, CD_CTR_RECEITA) VALUES
    (1, 1, 1, 3, 2025, 'GO', 0, 15.50, '2025-04-15', 903),
    (1, 1, 2, 3, 2025, 'GO', 6, 4.00, '2025-04-15', 903);
