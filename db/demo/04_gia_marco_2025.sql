-- Demo analysis by CFOP of March 2025 for branch 3 (São Paulo), which the GIA reads: the entry and
-- the output invoice of 02_movimento_marco_2025.sql, interstate purchases from MG, PR and RJ, an
-- interstate sale to MS, a 5.929 exit also covered by an NFC-e, and a shipment flagged out of the GIA.
-- With exits' ICMS 288,60 and entries' ICMS 180,00 the GIA of 03/2025 carries a CR07 of 108,60.
-- Runs after 02_movimento_marco_2025.sql and 03_apuracao_marco_2025.sql.

INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, NR_DOC, DT_ENT, TIPO, CFOP, UF_FILIAL, UF_DEST,
    FLAG_NAO_GERA_GIA, VLR_CONTAB, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS,
    VLR_BASE_SUBS, VLR_ICMS_SUBS, VLR_ICMS_RET)
VALUES
    (1, 3, 1200, '2025-03-21', 'ENTRADA', '1.403', 'SP', 'SP', 0, 980.00, 0, 0, 0, 0, 980.00, 0, 0, 98.00),
    (1, 3, 4410, '2025-03-06', 'ENTRADA', '2.102', 'SP', 'MG', 0, 1500.00, 1500.00, 12, 180.00, 0, 0, 0, 0, 0),
    (1, 3, 7120, '2025-03-11', 'ENTRADA', '2.403', 'SP', 'PR', 0, 2000.00, 0, 0, 0, 0, 0, 2400.00, 200.00, 0),
    (1, 3, 9031, '2025-03-19', 'ENTRADA', '2.403', 'SP', 'RJ', 0, 800.00, 0, 0, 0, 0, 0, 950.00, 90.00, 0),
    (1, 3, 3501, '2025-03-26', 'SAIDA', '5.102', 'SP', 'SP', 0, 1250.00, 1250.00, 18, 225.00, 0, 0, 0, 0, 0),
    (1, 3, 3502, '2025-03-14', 'SAIDA', '5.929', 'SP', 'SP', 0, 120.00, 120.00, 18, 21.60, 0, 0, 0, 0, 0),
    (1, 3, 3503, '2025-03-27', 'SAIDA', '6.102', 'SP', 'MS', 0, 600.00, 600.00, 7, 42.00, 0, 0, 0, 0, 0),
    (1, 3, 3504, '2025-03-28', 'SAIDA', '5.949', 'SP', 'SP', 1, 300.00, 0, 0, 0, 300.00, 0, 0, 0, 0);
