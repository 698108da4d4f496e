-- Module EST: stock (products, inventory, merchandise tree, pricing and parameter groups),
-- entry and output invoices with their items and state tax collection documents (DAR),
-- ICMS rates between states, and the invoice views.

-- Merchandise sections (inventory sections of the tax-file window).
CREATE TABLE IF NOT EXISTS EST_ARV_MERC_LINHA (
    CD_ARV_MERC_LINHA INTEGER PRIMARY KEY,
    DS_ARV_MERC_LINHA TEXT COLLATE LATIN1_CI_AS
);

-- Products; NR_NCM and NR_CEST are the fiscal classification codes as stored.
CREATE TABLE IF NOT EXISTS EST_PROD (
    CD_EMP  INTEGER NOT NULL,
    CD_PROD INTEGER NOT NULL,
    DS_PROD TEXT COLLATE LATIN1_CI_AS,
    NR_NCM  TEXT COLLATE LATIN1_CI_AS,
    NR_CEST TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_PROD)
);

-- A branch's record of a product; TP_PROD is the product type.
CREATE TABLE IF NOT EXISTS EST_PROD_CPL (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_PROD   INTEGER NOT NULL,
    TP_PROD   INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PROD)
);

CREATE TABLE IF NOT EXISTS EST_PROD_CD_BARRA (
    CD_EMP   INTEGER NOT NULL,
    CD_PROD  INTEGER NOT NULL,
    CD_BARRA TEXT COLLATE LATIN1_CI_AS NOT NULL,
    PRIMARY KEY (CD_EMP, CD_PROD, CD_BARRA)
);

-- Description changes of products: DS_PROD_ANT before, DS_PROD after the change.
CREATE TABLE IF NOT EXISTS EST_PROD_AUDIT (
    CD_EMP       INTEGER NOT NULL,
    CD_PROD      INTEGER NOT NULL,
    DT_ULT_ATU   DATETIME,
    DT_CAD_AUDIT DATETIME,
    DS_PROD_ANT  TEXT COLLATE LATIN1_CI_AS,
    DS_PROD      TEXT COLLATE LATIN1_CI_AS
);

-- Stock of a product in a branch at an inventory reference date.
CREATE TABLE IF NOT EXISTS EST_PROD_INVENTARIO (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_PROD   INTEGER NOT NULL,
    DT_REF    DATETIME NOT NULL,
    QT_EST    REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PROD, DT_REF)
);

-- Merchandise section of a product.
CREATE TABLE IF NOT EXISTS EST_PROD_EST_ARV_MERCADOLOGICA (
    CD_EMP            INTEGER NOT NULL,
    CD_PROD           INTEGER NOT NULL,
    CD_ARV_MERC_LINHA INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_PROD, CD_ARV_MERC_LINHA)
);

-- Pricing groups of branches.
CREATE TABLE IF NOT EXISTS EST_PRECIFICACAO_GRP_PRECO_FILIAL (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_GRUPO  INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_GRUPO)
);

-- Parameter groups of branches (store groups of the branch selection dialog).
CREATE TABLE IF NOT EXISTS EST_ARV_MD_F_GRP_PARAM (
    CD_GRP_PARAM INTEGER PRIMARY KEY,
    DS_GRP_PARAM TEXT COLLATE LATIN1_CI_AS
);

CREATE TABLE IF NOT EXISTS EST_ARV_MD_F_GRP_PARAM_PRC_FILIAL (
    CD_EMP       INTEGER NOT NULL,
    CD_FILIAL    INTEGER NOT NULL,
    CD_GRP_PARAM INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_GRP_PARAM)
);

CREATE TABLE IF NOT EXISTS EST_NF_SERIE (
    CD_EMP      INTEGER NOT NULL,
    CD_NF_SERIE INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_NF_SERIE)
);

-- Entry invoices; CD_NT_MOV is the operation type (GLB_MOV_OP.CD_MOV_OP).
CREATE TABLE IF NOT EXISTS EST_NF_ENT (
    CD_EMP      INTEGER NOT NULL,
    CD_FILIAL   INTEGER NOT NULL,
    CD_NF       INTEGER NOT NULL,
    CD_NF_SERIE INTEGER,
    CD_NT_MOV   INTEGER,
    DT_EMI_NF   DATETIME,
    DT_ENT      DATETIME,
    STS_NF      INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

CREATE TABLE IF NOT EXISTS EST_NF_ENT_IT (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_NF         INTEGER NOT NULL,
    CD_IT         INTEGER NOT NULL,
    DT_ENT        DATETIME,
    CD_PROD       INTEGER,
    VLR_ISENTO    REAL,
    VLR_ICMS_SUBS REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, CD_IT)
);

-- State tax collection documents (DAR) of an entry invoice.
CREATE TABLE IF NOT EXISTS EST_NF_ENT_DAR (
    CD_EMP           INTEGER NOT NULL,
    CD_FILIAL        INTEGER NOT NULL,
    CD_NF            INTEGER NOT NULL,
    VLR_DAR_RECOLHER REAL
);

-- DAR values of an entry invoice's product.
CREATE TABLE IF NOT EXISTS EST_NF_ENT_DAR_IT (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_NF         INTEGER NOT NULL,
    CD_PROD       INTEGER NOT NULL,
    VLR_BASE_SUBS REAL,
    VLR_ICMS_SUBS REAL
);

-- Entry invoices of the branch's own electronic invoice control (no row: issued by others).
CREATE TABLE IF NOT EXISTS EST_NF_ENT_EF_NF_CTR_NF (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_NF_ENT INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF_ENT)
);

-- Output invoices; CD_NT_MOV is the operation type (GLB_MOV_OP.CD_MOV_OP).
CREATE TABLE IF NOT EXISTS EST_NF_SAI (
    CD_EMP      INTEGER NOT NULL,
    CD_FILIAL   INTEGER NOT NULL,
    CD_NF       INTEGER NOT NULL,
    CD_NF_SERIE INTEGER,
    CD_NT_MOV   INTEGER,
    DT_EMI_NF   DATETIME,
    STS_NF      INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

CREATE TABLE IF NOT EXISTS EST_NF_SAI_IT (
    CD_EMP        INTEGER NOT NULL,
    CD_FILIAL     INTEGER NOT NULL,
    CD_NF         INTEGER NOT NULL,
    CD_IT         INTEGER NOT NULL,
    DT_EMI_NF     DATETIME,
    CD_PROD       INTEGER,
    VLR_ISENTO    REAL,
    VLR_ICMS_SUBS REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, CD_IT)
);

-- DAR of an output invoice; UF_DESTINO 1 = paid to the destination state, 0 = to the origin.
CREATE TABLE IF NOT EXISTS EST_NF_SAI_DAR (
    CD_EMP           INTEGER NOT NULL,
    CD_FILIAL        INTEGER NOT NULL,
    CD_NF            INTEGER NOT NULL,
    CD_DAR           INTEGER NOT NULL,
    UF_DESTINO       INTEGER,
    VLR_DAR_RECOLHER REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, CD_DAR)
);

-- Products covered by an output invoice's DAR.
CREATE TABLE IF NOT EXISTS EST_NF_SAI_DAR_IT (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_NF     INTEGER NOT NULL,
    CD_DAR    INTEGER NOT NULL,
    CD_PROD   INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, CD_DAR, CD_PROD)
);

-- Link between an output invoice and an entry invoice (returns).
CREATE TABLE IF NOT EXISTS EST_NF_SAI_NF_ENT (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_NF_SAI INTEGER NOT NULL,
    CD_NF_ENT INTEGER NOT NULL
);

-- ICMS rate from one state to another (internal rate when both are the same).
CREATE TABLE IF NOT EXISTS EST_TRIB_ALIQ_ICMS (
    UF_ORIG   TEXT COLLATE LATIN1_CI_AS NOT NULL,
    UF_DEST   TEXT COLLATE LATIN1_CI_AS NOT NULL,
    ALIQ_ICMS REAL,
    PRIMARY KEY (UF_ORIG, UF_DEST)
);

-- The suite's table-valued function UFD_TRIB_PROD_ALIQ_INTERNA(company, product, state), kept as the
-- table of its results: the internal ICMS rate PERC_ICMS of a product in a state. Queries read it
-- through a scalar subquery on the three arguments, as they apply the function on a server.
CREATE TABLE IF NOT EXISTS UFD_TRIB_PROD_ALIQ_INTERNA (
    CD_EMP    INTEGER NOT NULL,
    CD_PROD   INTEGER NOT NULL,
    UF        TEXT COLLATE LATIN1_CI_AS NOT NULL,
    PERC_ICMS REAL,
    PRIMARY KEY (CD_EMP, CD_PROD, UF)
);

-- View of the suite (kept as a table): entry invoice items with their tax values.
CREATE TABLE IF NOT EXISTS V_EST_NF_ENT (
    CD_EMP             INTEGER,
    CD_FILIAL          INTEGER,
    CD_NF              INTEGER,
    CD_PROD            INTEGER,
    DT_ENT             DATETIME,
    TP_MOV             INTEGER,
    VLR_BASE_ICMS_SUBS REAL,
    VLR_ICMS_SUBS      REAL,
    SUBS_TRIB          INTEGER,
    SUBS_TRIB_ANT      INTEGER
);

-- View of the suite (kept as a table): output invoice items with their tax values.
CREATE TABLE IF NOT EXISTS V_EST_NF_SAI (
    CD_EMP        INTEGER,
    CD_FILIAL     INTEGER,
    CD_NF         INTEGER,
    CD_PROD       INTEGER,
    DT_EMI_NF     DATETIME,
    TP_MOV        INTEGER,
    VLR_BASE_SUBS REAL,
    VLR_ICMS_SUBS REAL,
    SUBS_TRIB     INTEGER,
    SUBS_TRIB_ANT INTEGER
);
