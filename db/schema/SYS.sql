-- Module SYS: what the embedded engine keeps for itself inside the database file.

-- Stored-procedure bodies of the suite, run on EXEC with their arguments bound by position.
CREATE TABLE IF NOT EXISTS SYS_PROCEDIMENTOS (
    NOME       TEXT COLLATE LATIN1_CI_AS PRIMARY KEY,
    PARAMETROS TEXT COLLATE LATIN1_CI_AS,
    CORPO      TEXT COLLATE LATIN1_CI_AS
);
