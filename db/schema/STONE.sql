-- Module STONE: the open-banking account's records.

-- A payable title's link to a DDA slip of the open-banking account.
CREATE TABLE IF NOT EXISTS STONE_BANKING_TITULO_DDA_VINCULO (
    CD_EMP     INTEGER NOT NULL,
    CD_FILIAL  INTEGER NOT NULL,
    CD_PG_CRED INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PG_CRED)
);
