-- Demo for the apportionment and settlement screens (branch 1): a title whose expense lines miss part
-- of its value and wait for their cost centres, and four settled titles whose settlements cannot be
-- reversed on the settlement screen: paid by a company cheque, by a payment batch, inside a CNAB
-- remittance and through a finished payment order. The demo's other titles without expense lines are
-- the ones without apportionment.

-- Cost centres typed by their reduced code; both accept postings.
UPDATE CTB_CENTRO_CUSTO SET CD_CENTRO_CTB_REDU = CD_CENTRO_CTB, CNT_LANCTO = 1 WHERE CD_EMP = 1;

INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESC,
                     VLR_DEVOLUCAO, VLR_JUROS, VLR_DESP_OUTR, SLD_DP, STS_DP, TP_DP, COB, ORIG_LANC, CD_HIST, HIST,
                     CD_BC, DT_EMIS, DT_VENCTO, DT_CAD, CD_USU, TIPO_FATURA, CD_NF, VLR_NF, NR_BOLETA) VALUES
    (1, 1, 14, 2025, 2500011, 1, 10, 'NF 4511', 800, 0, 0, 0, 0, 800, 0, 2, 0, 1, 1, 'ALUGUEL E ENERGIA', 341,
     '2025-03-12', '2025-04-12', '2025-03-12', 1, 0, 0, 0, NULL),
    (1, 1, 15, 2025, 2500012, 1, 10, 'NF 4512', 120, 0, 0, 0, 0, 0, 1, 2, 2, 1, 1, 'PAGO EM CHEQUE', 341,
     '2025-03-12', '2025-03-14', '2025-03-12', 1, 0, 0, 0, NULL),
    (1, 1, 16, 2025, 2500013, 1, 10, 'NF 4513', 130, 0, 0, 0, 0, 0, 1, 2, 0, 1, 1, 'PAGO EM LOTE', 341,
     '2025-03-12', '2025-03-15', '2025-03-12', 1, 0, 0, 0, NULL),
    (1, 1, 17, 2025, 2500014, 1, 10, 'NF 4514', 140, 0, 0, 0, 0, 0, 1, 2, 0, 1, 1, 'PAGO POR DOC/TED', 341,
     '2025-03-12', '2025-03-16', '2025-03-12', 1, 0, 0, 0, NULL),
    (1, 1, 18, 2025, 2500015, 1, 10, 'NF 4515', 150, 0, 0, 0, 0, 0, 1, 2, 0, 1, 1, 'PAGO PELA CONTA DIGITAL', 341,
     '2025-03-12', '2025-03-17', '2025-03-12', 1, 0, 0, 0, NULL);
INSERT INTO PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO, TP_DOC) VALUES
    (1, 1, 2500011, 2025, 0), (1, 1, 2500012, 2025, 0), (1, 1, 2500013, 2025, 0), (1, 1, 2500014, 2025, 0),
    (1, 1, 2500015, 2025, 0);

-- Title 14: documents of 800,00, lines of 500,00 (a difference of 300,00), the rent line without cost
-- centres.
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
    (1, 1, 2500011, 2025, 4511, '2025-03-12', 800, 1);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF, DT_CAD) VALUES
    (1, 1, 4, 400, 37.5, 300, '2025-03-01', '2025-03-12 10:00:00'),
    (1, 1, 5, 401, 25, 200, '2025-03-01', '2025-03-12 10:00:00');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
    (1, 1, 2500011, 2025, 4), (1, 1, 2500011, 2025, 5);

-- The settlements, each with its posting and link.
INSERT INTO PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, CD_HIST, CD_USU,
                    CD_DOC, CD_CNT, HIST, VL_IMP, VLR_DEVOLUCAO) VALUES
    (1, 1, 15, 1, '2025-03-14', 120, 0, 0, 1, 1, 6, 2, 'PGTO DUP.  Nº 2500012-01 CHEQUE EMPRESA', 0, 0),
    (1, 1, 16, 1, '2025-03-15', 130, 0, 0, 1, 1, 1, 2, 'PGTO DUP.  Nº 2500013-01 LOTE 000001', 0, 0),
    (1, 1, 17, 1, '2025-03-16', 140, 0, 0, 1, 1, 1, 2, 'PGTO DUP.  Nº 2500014-01 DOC/TED', 0, 0),
    (1, 1, 18, 1, '2025-03-17', 150, 0, 0, 1, 1, 1, 2, 'PGTO DUP.  Nº 2500015-01 CONTA DIGITAL', 0, 0);
INSERT INTO BC_LANC (CD_EMP, CD_BC_LANC, VLR_LANC, CD_CNT, HIST_LANC, CD_DOC, TP_LANC, DT_LANCTO, CD_USU, DT_CAD,
                     HIST_LANC_CPL, SLD_INI, CD_TP_LANC, ORIG_LANC, DT_COMP) VALUES
    (1, 3, 120, 2, 'PGTO DUP.  Nº 2500012-01 CHEQUE EMPRESA', 6, 1, '2025-03-14', 1, '2025-03-14', '', 0, 5, 0,
     '2025-03-14'),
    (1, 4, 130, 2, 'PGTO DUP.  Nº 2500013-01 LOTE 000001', 1, 1, '2025-03-15', 1, '2025-03-15', '', 0, 5, 0,
     '2025-03-15'),
    (1, 5, 140, 2, 'PGTO DUP.  Nº 2500014-01 DOC/TED', 1, 1, '2025-03-16', 1, '2025-03-16', '', 0, 5, 0,
     '2025-03-16'),
    (1, 6, 150, 2, 'PGTO DUP.  Nº 2500015-01 CONTA DIGITAL', 1, 1, '2025-03-17', 1, '2025-03-17', '', 0, 5, 0,
     '2025-03-17');
INSERT INTO PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC, CD_BC_LANC) VALUES
    (1, 1, 15, 1, 3), (1, 1, 16, 1, 4), (1, 1, 17, 1, 5), (1, 1, 18, 1, 6);

-- Title 16 was paid by payment batch 1; title 17's posting went out in CNAB remittance 1, still open;
-- title 18 was paid by a payment order that the bank finished.
INSERT INTO PG_DEB_LOTE (CD_EMP, CD_PG_DEB_LOTE, DT_LANCTO, CD_USU, DT_CAD) VALUES
    (1, 1, '2025-03-15', 1, '2025-03-15');
INSERT INTO PG_DEB_LOTE_PG_DEB (CD_EMP, CD_PG_DEB_LOTE, CD_FILIAL, CD_PG_CRED, CD_DP_LANC) VALUES (1, 1, 1, 16, 1);
INSERT INTO BC_LANC_CNAB_LOTE (CD_EMP, CD_LOTE, STS_LOTE) VALUES (1, 1, 1);
INSERT INTO BC_LANC_CNAB_LOTE_BC_LANC (CD_EMP, CD_LOTE, CD_BC_LANC) VALUES (1, 1, 5);
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, CD_STATUS,
                                      SITUACAO, DT_PGTO, DT_ULT_ALT) VALUES
    (1, 1, 18, 1, 'ordem-demo-0002', 8, 1, '2025-03-17', '2025-03-17 09:00:00');
