-- Module PDV: point of sale (tills, sales and their items, card payments, NFC-e and SAT links,
-- daily summary maps).

-- Tills; FLAG_NFCE 1 = NFC-e till, CX_IMPORTACAO 1 = import till.
CREATE TABLE IF NOT EXISTS PDV_CX (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_CX         INTEGER NOT NULL,
    FLAG_NFCE     INTEGER,
    CX_IMPORTACAO INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_CX)
);

-- Sales; ST_VD 0 = not cancelled, FLAG_NFCE 1 = NFC-e sale, CGC_CPF the buyer's document.
CREATE TABLE IF NOT EXISTS PDV_VD (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER NOT NULL,
    CD_CX     INTEGER,
    DT_VD     DATETIME,
    ST_VD     INTEGER,
    FLAG_NFCE INTEGER,
    CD_CLI    INTEGER,
    CGC_CPF   TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_VD)
);

-- Sale items; ST_IT 1 = item to report, CD_TRIB_FC ends in the ICMS CST, TIPO_IMPOSTO 1 = ISS.
CREATE TABLE IF NOT EXISTS PDV_VD_IT (
    CD_EMP           INTEGER NOT NULL,
    CD_FILIAL        INTEGER NOT NULL,
    CD_VD            INTEGER NOT NULL,
    CD_IT            INTEGER NOT NULL,
    DT_VD            DATETIME,
    CD_PROD          INTEGER,
    ST_IT            INTEGER,
    TOT_IT           REAL,
    VLR_DESC_TOT_RAT REAL,
    CD_TRIB_FC       TEXT COLLATE LATIN1_CI_AS,
    TX_ICMS_IT       REAL,
    TX_RED_IT        REAL,
    TIPO_IMPOSTO     INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_VD, CD_IT)
);

-- Daily summary map (Mapa Resumo) of a fiscal-printer till.
CREATE TABLE IF NOT EXISTS PDV_MAPA_RESUMO (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_CX     INTEGER NOT NULL,
    DT_ECF    DATETIME NOT NULL,
    FLAG_NFCE INTEGER
);

-- Sales linked to a SAT device (the SAT probe reads TIPO 1).
CREATE TABLE IF NOT EXISTS PDV_VD_VINC_SAT (
    CD_EMP    INTEGER,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER,
    DT_VENDA  DATETIME,
    TIPO      INTEGER
);

-- Extemporaneous sales, reported in the SPED file of their reference date DT_REF.
CREATE TABLE IF NOT EXISTS PDV_VD_SPEED (
    CD_EMP    INTEGER,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER,
    DT_REF    DATETIME
);

-- Sales turned into an output invoice.
CREATE TABLE IF NOT EXISTS PDV_VD_EST_NF_SAI (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER NOT NULL,
    CD_NF     INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_VD, CD_NF)
);

-- Sales grouped into an order of another (or the same) branch.
CREATE TABLE IF NOT EXISTS PDV_VD_EST_PED_VD_AGRUPAMENTO (
    CD_EMP        INTEGER NOT NULL,
    CD_VD         INTEGER NOT NULL,
    CD_FILIAL_VD  INTEGER NOT NULL,
    CD_FILIAL_PED INTEGER
);

-- Card payments of a sale.
CREATE TABLE IF NOT EXISTS PDV_VD_TEF (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_VD         INTEGER NOT NULL,
    CD_ADM_CARTAO INTEGER,
    VL_CARTAO     REAL,
    CANCEL_TEF    INTEGER
);

-- Card cancellations of a sale.
CREATE TABLE IF NOT EXISTS PDV_VD_CANCEL_TEF (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER NOT NULL
);

-- Sale items linked to a service receipt (RPS).
CREATE TABLE IF NOT EXISTS PDV_VD_IT_EST_RPS (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER NOT NULL,
    CD_IT     INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_VD, CD_IT)
);

-- NFC-e of a sale.
CREATE TABLE IF NOT EXISTS PDV_VD_PDV_VD_NFCE (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_VD     INTEGER NOT NULL,
    CD_NFCE   INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE)
);

-- NFC-e documents; CH_NFE is the access key.
CREATE TABLE IF NOT EXISTS PDV_VD_NFCE (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_NFCE   INTEGER NOT NULL,
    CH_NFE    TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NFCE)
);

-- View of the suite (kept as a table): sale items with the sale's till.
CREATE TABLE IF NOT EXISTS V_PDV_VD_IT (
    CD_EMP    INTEGER,
    CD_FILIAL INTEGER,
    CD_VD     INTEGER,
    CD_IT     INTEGER,
    CD_CX     INTEGER,
    DT_VD     DATETIME,
    CD_PROD   INTEGER
);

-- ---- Read by the expense apportionment ----

-- The point-of-sale cost centre of an expense account per branch.
CREATE TABLE IF NOT EXISTS PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_DESP_REC   INTEGER NOT NULL,
    CD_CENTRO_CTB INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_DESP_REC)
);

-- ---- Read by the service documents of SPED block B (NFC-e service sales) ----

-- The coupon number of the sale, its NFC-e access key and the import flag (1 = imported sale).
ALTER TABLE PDV_VD ADD COLUMN NR_ECF INTEGER;
ALTER TABLE PDV_VD ADD COLUMN CHV_NFCE TEXT COLLATE LATIN1_CI_AS;
ALTER TABLE PDV_VD ADD COLUMN ST_IMPORT INTEGER;
-- The series of an NFC-e.
ALTER TABLE PDV_VD_NFCE ADD COLUMN SERIE TEXT COLLATE LATIN1_CI_AS;

-- The invoice series of a till (EST_NF_SERIE.CD_CTR).
CREATE TABLE IF NOT EXISTS PDV_CX_EST_NF_SERIE (
    CD_EMP       INTEGER NOT NULL,
    CD_FILIAL    INTEGER NOT NULL,
    CD_CX        INTEGER NOT NULL,
    CD_CTR_SERIE INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_CX)
);
