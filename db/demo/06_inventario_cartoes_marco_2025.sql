-- Demo inventory and card payments for March 2025: the products' sections, the inventory of branches 1
-- and 2 (DF) at 28/02/2025 (block H with "--inventario 02/2025") and at 31/03/2025 (block K), the two
-- card administrators with their customer records and the card payments of the month's sales (one
-- cancelled). Runs after the earlier demo scripts of db/demo/ORDER.

INSERT INTO EST_PROD_EST_ARV_MERCADOLOGICA (CD_EMP, CD_PROD, CD_ARV_MERC_LINHA) VALUES
    (1, 1001, 1), (1, 1002, 1), (1, 1003, 2);

INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) VALUES
    (1, 1, 1001, '2025-02-28', 120, 4.35),
    (1, 1, 1002, '2025-02-28', 80, 6.10),
    (1, 1, 1003, '2025-02-28', 15, 38.90),
    (1, 2, 1001, '2025-02-28', 60, 4.35),
    (1, 1, 1001, '2025-03-31', 110, 4.40),
    (1, 1, 1002, '2025-03-31', 72, 6.10),
    (1, 1, 1003, '2025-03-31', 12, 39.50),
    (1, 2, 1001, '2025-03-31', 55, 4.40);

INSERT INTO RC_ADM_CARTAO (CD_EMP, CD_ADM_CARTAO, TP_ADM) VALUES (1, 10, 0), (1, 11, 1);
INSERT INTO RC_CLI (CD_EMP, CD_CLI, RZ_CLI, CGC_CPF, INSC_EST, END_CLI, BAIRRO, NUMERO, CD_CID, CONS_FINAL, STS_CLI)
VALUES
    (1, 700, 'REDECARTOES PAGAMENTOS SA', '01.027.000/0001-48', '', 'AVENIDA PAULISTA', 'BELA VISTA', '1000',
     5300108, 0, 0),
    (1, 701, 'DEBITO FACIL INSTITUICAO DE PAGAMENTO LTDA', '01.607.167/0001-88', '', 'SCS QUADRA 1', 'ASA SUL',
     '10', 5300108, 0, 0);
INSERT INTO RC_ADM_CARTAO_RC_CLI (CD_EMP, CD_ADM_CARTAO, CD_CLI) VALUES (1, 10, 700), (1, 11, 701);

INSERT INTO PDV_VD_TEF (CD_EMP, CD_FILIAL, CD_VD, CD_ADM_CARTAO, VL_CARTAO, CANCEL_TEF) VALUES
    (1, 1, 1, 10, 25.00, 0),
    (1, 1, 2, 11, 12.20, 0),
    (1, 1, 3, 10, 40.00, 0),
    (1, 2, 4, 11, 8.70, 0);
-- The card payment of sale 3 was cancelled at the till.
INSERT INTO PDV_VD_CANCEL_TEF (CD_EMP, CD_FILIAL, CD_VD) VALUES (1, 1, 3);
