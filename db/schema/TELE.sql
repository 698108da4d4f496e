-- Module TELE: tele-sales data of the branches.

-- FILIAL_POLO 1 marks a polo branch.
CREATE TABLE IF NOT EXISTS TELE_PRC_FILIAL (
    CD_EMP      INTEGER NOT NULL,
    CD_FILIAL   INTEGER NOT NULL,
    FILIAL_POLO INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL)
);
