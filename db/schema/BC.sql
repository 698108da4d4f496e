-- Module BC: bank accounts, postings and their locks.

-- Bank postings up to DT_LANCTO are locked by reconciliation (any company).
CREATE TABLE IF NOT EXISTS BC_LANC_DT_CONC_BLQ (
    DT_LANCTO DATETIME NOT NULL
);
