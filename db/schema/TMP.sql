-- Module TMP: working tables that other programs of the suite fill.

-- NFC-e sales whose ICMS values come from the authorised XML: the sale's row (discount, ICMS base and
-- ICMS of the document) and its items.
CREATE TABLE IF NOT EXISTS TMP_ZBT_CUPONS_ICMS (
    CD_FILIAL     INTEGER NOT NULL,
    CD_VD         INTEGER NOT NULL,
    CD_CX         INTEGER NOT NULL,
    VLR_DESSCONTO REAL,
    VLR_BASE_ICMS REAL,
    VLR_ICMS      REAL,
    PRIMARY KEY (CD_FILIAL, CD_VD, CD_CX)
);
CREATE TABLE IF NOT EXISTS TMP_ZBT_CUPONS_ICMS_IT (
    CD_FILIAL     INTEGER NOT NULL,
    CD_VD         INTEGER NOT NULL,
    CD_PROD       INTEGER,
    PERC_ICMS     REAL,
    VLR_UNITARIO  REAL,
    VLR_DESC      REAL,
    VLR_BASE_ICMS REAL,
    VLR_ICMS      REAL
);
