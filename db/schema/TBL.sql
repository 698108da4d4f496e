-- Module TBL: tax tables (ICMS adjustment codes per state, observation rules, revenue codes).

-- ICMS adjustment codes per state.
CREATE TABLE IF NOT EXISTS TBL_ICMS_AJUSTES (
    CD_CTR     INTEGER PRIMARY KEY,
    COD_AJUSTE TEXT COLLATE LATIN1_CI_AS,
    UF         TEXT COLLATE LATIN1_CI_AS,
    DS_AJUSTE  TEXT COLLATE LATIN1_CI_AS
);

-- Observation rules (0460/C195) of an adjustment code; a flag at 1 names the rule's document kind.
CREATE TABLE IF NOT EXISTS TBL_ICMS_AJUSTES_OBS (
    CD_CTR                 INTEGER NOT NULL,
    CD_OBS                 INTEGER,
    DS_OBS                 TEXT COLLATE LATIN1_CI_AS,
    REGISTRO               TEXT COLLATE LATIN1_CI_AS,
    VINC_CUPOM             INTEGER,
    DIFAL                  INTEGER,
    DARE                   INTEGER,
    DIFAL_ATIVO_PERMANENTE INTEGER,
    DIFAL_USO_CONSUMO      INTEGER,
    ICMS_EMIT_SIMPLES      INTEGER
);

-- ICMS revenue codes (E250).
CREATE TABLE IF NOT EXISTS TBL_ICMS_RECEITA (
    CD_CTR      INTEGER PRIMARY KEY,
    COD_RECEITA TEXT COLLATE LATIN1_CI_AS,
    DS_RECEITA  TEXT COLLATE LATIN1_CI_AS
);
