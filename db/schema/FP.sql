-- Module FP: staff (employees and the company's accountant).

-- Accountants of a company; the one with FLAG_SPED 1 goes into the tax files.
CREATE TABLE IF NOT EXISTS FP_CONTABILISTA (
    CD_EMP           INTEGER NOT NULL,
    CD_CID           INTEGER,
    FLAG_SPED        INTEGER,
    RZ_CONTABILISTA  TEXT COLLATE LATIN1_CI_AS,
    CGC_CPF          TEXT COLLATE LATIN1_CI_AS,
    CRC              TEXT COLLATE LATIN1_CI_AS,
    CNPJ_ESCR_CONT   TEXT COLLATE LATIN1_CI_AS,
    CEP              TEXT COLLATE LATIN1_CI_AS,
    END_CONTABILISTA TEXT COLLATE LATIN1_CI_AS,
    BAIRRO           TEXT COLLATE LATIN1_CI_AS,
    TEL              TEXT COLLATE LATIN1_CI_AS,
    FAX              TEXT COLLATE LATIN1_CI_AS,
    EMAIL            TEXT COLLATE LATIN1_CI_AS
);

-- Employees with their maximum discount percentage.
CREATE TABLE IF NOT EXISTS FP_FUNC (
    CD_FUN    INTEGER PRIMARY KEY,
    PERC_DESC NUMERIC
);
