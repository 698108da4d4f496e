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
    GAV       INTEGER,
    PRAT      INTEGER,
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
-- A product's description changes, looked up for each item of block 0: by key, not by a scan each.
CREATE INDEX IF NOT EXISTS IX_EST_PROD_AUDIT ON EST_PROD_AUDIT (CD_EMP, CD_PROD, DT_ULT_ATU);

-- Stock of a product in a branch at an inventory reference date.
CREATE TABLE IF NOT EXISTS EST_PROD_INVENTARIO (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_PROD   INTEGER NOT NULL,
    DT_REF    DATETIME NOT NULL,
    QT_EST    REAL,
    VLR_PROD  REAL,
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
    NR_NF       INTEGER,
    VLR_NF      REAL,
    CD_FORN     INTEGER,
    PGTO_VISTA_PRAZO INTEGER,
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

-- Entry-document items as the procedures P_V_SPED_EST_NF_ENT and P_V_SPED_EST_NF_ENT_DANFE return
-- them for the SPED file: the 158 columns of the staging table, in its order (DT_ENT_SAI is the
-- entry date). Filled consistently with EST_NF_ENT and its items by whoever loads the database. Amounts
-- default to 0, as the procedures return them; a NULL amount that a register writes stops the file.
CREATE TABLE IF NOT EXISTS EST_NF_ENT_IT_SPED (
    CD_EMP                            INTEGER,
    CD_FILIAL                         INTEGER,
    CD_DOC                            INTEGER,
    IND_OPER                          INTEGER,
    IND_EMIT                          INTEGER,
    CD_ORIG                           INTEGER,
    COD_MOD                           TEXT COLLATE LATIN1_CI_AS,
    TP_SR_NFE                         INTEGER,
    SERIE                             TEXT COLLATE LATIN1_CI_AS,
    NR_DOC                            INTEGER,
    CHAVE_NFE                         TEXT COLLATE LATIN1_CI_AS,
    DT_EMI_NF                         DATETIME,
    DT_ENT_SAI                        DATETIME,
    VLR_NF                            REAL DEFAULT 0,
    IND_PAGTO                         INTEGER,
    VLR_DESC                          REAL DEFAULT 0,
    VLR_ABAT                          REAL DEFAULT 0,
    VLR_MERC                          REAL DEFAULT 0,
    TP_FRETE                          INTEGER,
    VLR_FRETE                         REAL DEFAULT 0,
    VLR_SEG                           REAL DEFAULT 0,
    VLR_OUTRAS_DESP_CAB               REAL DEFAULT 0,
    VLR_BASE_ICMS_CAB                 REAL DEFAULT 0,
    VLR_ICMS_CAB                      REAL DEFAULT 0,
    VLR_BASE_ICMS_SUBS_CAB            REAL DEFAULT 0,
    VLR_ICMS_SUBS_CAB                 REAL DEFAULT 0,
    VLR_IPI_CAB                       REAL DEFAULT 0,
    VLR_ISENTAS_CAB                   REAL DEFAULT 0,
    CGC_CPF                           TEXT COLLATE LATIN1_CI_AS,
    STS_NF                            INTEGER,
    VLR_SERV_NT                       REAL DEFAULT 0,
    VLR_BASE_ISSQN_CAB                REAL DEFAULT 0,
    VLR_ISSQN_CAB                     REAL DEFAULT 0,
    VLR_BASE_IRRF_CAB                 REAL DEFAULT 0,
    VLR_IRRF_CAB                      REAL DEFAULT 0,
    CD_TRANSP                         INTEGER,
    QT_VOL                            REAL DEFAULT 0,
    PESO_BRT                          REAL DEFAULT 0,
    PESO_LIQ                          REAL DEFAULT 0,
    POSSUI_DUPL                       INTEGER,
    TP_MOV                            INTEGER,
    TP_MOV_OP_TRANSA                  INTEGER,
    DEST_ORIG                         INTEGER,
    TIPO_PART                         TEXT COLLATE LATIN1_CI_AS,
    NUM_ITEM                          INTEGER,
    COD_ITEM                          INTEGER,
    TIPO_ITEM                         INTEGER,
    DS_PROD                           TEXT COLLATE LATIN1_CI_AS,
    QT_IT                             REAL DEFAULT 0,
    VLR_IT                            REAL DEFAULT 0,
    VLR_ITEM                          REAL DEFAULT 0,
    CST_ICMS                          TEXT COLLATE LATIN1_CI_AS,
    TRIB_FC_ELETRONICO                TEXT COLLATE LATIN1_CI_AS,
    CFOP                              TEXT COLLATE LATIN1_CI_AS,
    VLR_BASE_ICMS                     REAL DEFAULT 0,
    ALIQ_ICMS                         REAL DEFAULT 0,
    VLR_ICMS_IT                       REAL DEFAULT 0,
    VLR_BASE_SUBS                     REAL DEFAULT 0,
    VLR_ICMS_SUBS                     REAL DEFAULT 0,
    VLR_IPI_IT                        REAL DEFAULT 0,
    PERC_IPI                          REAL DEFAULT 0,
    VLR_ISENTO_IT                     REAL DEFAULT 0,
    CST_PIS                           INTEGER,
    CST_COFINS                        INTEGER,
    VLR_BASE_PIS                      REAL DEFAULT 0,
    PERC_ALIQ_PIS                     REAL DEFAULT 0,
    VLR_PIS                           REAL DEFAULT 0,
    VLR_BASE_COFINS                   REAL DEFAULT 0,
    PERC_ALIQ_COFINS                  REAL DEFAULT 0,
    VLR_COFINS                        REAL DEFAULT 0,
    VLR_OUTRAS_DESPESAS_IT            REAL DEFAULT 0,
    VLR_BASE_ISSQN                    REAL DEFAULT 0,
    VLR_ISSQN                         REAL DEFAULT 0,
    ALIQ_ISSQN                        REAL DEFAULT 0,
    COD_PART                          INTEGER,
    COD_IMP_ALMOX                     INTEGER,
    LISTA_PROD                        INTEGER,
    SUBS_TRIB                         INTEGER,
    SUBS_TRIB_ANT                     INTEGER,
    CD_NT_OP                          INTEGER,
    ICMS                              INTEGER,
    ICMS_RD                           INTEGER,
    FLAG_OPERADOR_LOG                 INTEGER,
    QTDE_PROD                         REAL DEFAULT 0,
    NR_LOTE                           TEXT COLLATE LATIN1_CI_AS,
    DT_VALID                          DATETIME,
    DT_FABR                           DATETIME,
    VLR_TABELA                        REAL DEFAULT 0,
    PROD_MEDICAM                      INTEGER,
    TIPO_MEDIC                        INTEGER,
    NOME_PART                         TEXT COLLATE LATIN1_CI_AS,
    ENDERECO                          TEXT COLLATE LATIN1_CI_AS,
    BAIRRO                            TEXT COLLATE LATIN1_CI_AS,
    NUMERO                            TEXT COLLATE LATIN1_CI_AS,
    INSC_EST                          TEXT COLLATE LATIN1_CI_AS,
    UF                                TEXT COLLATE LATIN1_CI_AS,
    TEL                               TEXT COLLATE LATIN1_CI_AS,
    CD_PAIS                           INTEGER,
    COD_IBGE                          TEXT COLLATE LATIN1_CI_AS,
    CEP                               TEXT COLLATE LATIN1_CI_AS,
    TP_PROD                           INTEGER,
    COD_BARRA                         TEXT COLLATE LATIN1_CI_AS,
    COD_NCM                           TEXT COLLATE LATIN1_CI_AS,
    VLR_DESC_IT                       REAL DEFAULT 0,
    PIS_NF                            REAL DEFAULT 0,
    COFINS_NF                         REAL DEFAULT 0,
    DS_NT_OP                          TEXT COLLATE LATIN1_CI_AS,
    CD_MOV_OP                         INTEGER,
    FLAG_NAO_GERAR_ARQ_SPED           INTEGER,
    CD_TRIB                           INTEGER,
    CANCEL_FORA_PRAZO                 INTEGER,
    PROTOCOLO_CANCEL                  TEXT COLLATE LATIN1_CI_AS,
    POSSUI_DARE                       INTEGER,
    NUM_DARE                          TEXT COLLATE LATIN1_CI_AS,
    VALOR_DARE                        TEXT COLLATE LATIN1_CI_AS,
    DT_VENCTO_DARE                    TEXT COLLATE LATIN1_CI_AS,
    DT_RECOLHIMENTO_DARE              TEXT COLLATE LATIN1_CI_AS,
    FLAG_MOV_OP_NFE_CPL               INTEGER,
    NOTA_DENEGADA                     INTEGER,
    VLR_FRETE_CABE_RATEIO             REAL DEFAULT 0,
    CD_NF_SAI                         INTEGER,
    VLR_FECOP                         REAL DEFAULT 0,
    NR_CEST                           TEXT COLLATE LATIN1_CI_AS,
    COD_IBGE_MUNICIPIO_DESTINATARIO   TEXT COLLATE LATIN1_CI_AS,
    END_DESTINATARIO                  TEXT COLLATE LATIN1_CI_AS,
    BAIRRO_DESTINATARIO               TEXT COLLATE LATIN1_CI_AS,
    CEP_DESTINATARIO                  TEXT COLLATE LATIN1_CI_AS,
    CIDADE_DESTINATARIO               TEXT COLLATE LATIN1_CI_AS,
    CNPJ_DESTINATARIO                 TEXT COLLATE LATIN1_CI_AS,
    INSC_ESTADUAL_DESTINATARIO        TEXT COLLATE LATIN1_CI_AS,
    RZ_DESTINATARIO                   TEXT COLLATE LATIN1_CI_AS,
    UF_DESTINATARIO                   TEXT COLLATE LATIN1_CI_AS,
    CD_CID_DESTINATARIO               INTEGER,
    ALIQ_ICMS_INTERNO                 REAL DEFAULT 0,
    VLR_ICMS_DESONERADO               REAL DEFAULT 0,
    PART_FLAG_MICRO_EMPRESA           INTEGER,
    BASE_ICMS_SIMPLES                 REAL DEFAULT 0,
    ALIQ_SIMPLES                      REAL DEFAULT 0,
    VLR_ICMS_SIMPLES                  REAL DEFAULT 0,
    VLR_CUSTO_MD                      REAL DEFAULT 0,
    VLR_ICMS_DESONERADO_IT            REAL DEFAULT 0,
    VLR_FECOP_ST                      REAL DEFAULT 0,
    VLR_FECOP_ST_RET                  REAL DEFAULT 0,
    VLR_FECOP_IT                      REAL DEFAULT 0,
    VLR_FECOP_ST_IT                   REAL DEFAULT 0,
    VLR_FECOP_ST_RET_IT               REAL DEFAULT 0,
    NR_SERV                           TEXT COLLATE LATIN1_CI_AS,
    FLAG_VLR_ICMS_DESONERADO_DESCONTO INTEGER,
    VLR_ICMS_RET_IT                   REAL DEFAULT 0,
    VLR_BASE_ICMS_RET_IT              REAL DEFAULT 0,
    VLR_ICMS_OP_IT                    REAL DEFAULT 0,
    ALIQ_INTERNA_PROD                 REAL DEFAULT 0,
    VLR_BASE_SUBS_CONV_IT             REAL DEFAULT 0,
    VLR_ICMS_SUBS_CONV_IT             REAL DEFAULT 0,
    APRES_QT_CP                       REAL DEFAULT 0,
    FLAG_CST_60_PARA_SPED             INTEGER,
    INUTILIZADO                       INTEGER,
    UN_MED                            TEXT COLLATE LATIN1_CI_AS
);
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_IT_SPED ON EST_NF_ENT_IT_SPED (DT_ENT_SAI, CD_FILIAL);
-- The invoice keys by which the SPED writers join the DAR rows and read an output invoice's items.
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_DAR ON EST_NF_ENT_DAR (CD_EMP, CD_FILIAL, CD_NF);
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_DAR_IT ON EST_NF_ENT_DAR_IT (CD_EMP, CD_FILIAL, CD_NF, CD_PROD);
CREATE INDEX IF NOT EXISTS IX_V_EST_NF_SAI ON V_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF);
CREATE INDEX IF NOT EXISTS IX_EST_NF_SAI_NF_ENT ON EST_NF_SAI_NF_ENT (CD_EMP, CD_FILIAL, CD_NF_SAI);

-- ---- Read by the payables engines ----

-- Stock counts of a branch; STS_BALAN 2 = the finished count the strict test asks for.
CREATE TABLE IF NOT EXISTS EST_PROD_BALAN (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_BALAN  INTEGER NOT NULL,
    DT_CAD    DATETIME,
    STS_BALAN INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_BALAN)
);

-- Purchase orders.
CREATE TABLE IF NOT EXISTS EST_PED_CP (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_PED    INTEGER NOT NULL,
    DT_EMI    DATETIME,
    VLR_PED   REAL,
    CD_FORN   INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PED)
);

-- View of the suite (kept as a table): the analysis of each document by CFOP, one row per document,
-- CFOP and destination UF, entries and exits alike. DT_ENT is the entry date or the exit's date,
-- TIPO 'ENTRADA' or 'SAIDA', CFOP with its point ("5.102"); UF_FILIAL is the branch's UF and UF_DEST
-- the other party's. Rows flagged FLAG_NAO_GERA_GIA stay out of the GIA's CFOP totals.
CREATE TABLE IF NOT EXISTS V_EST_ANALISE_CFOP (
    CD_EMP              INTEGER,
    CD_FILIAL           INTEGER,
    NR_DOC              INTEGER,
    DT_ENT              DATETIME,
    TIPO                TEXT COLLATE LATIN1_CI_AS,
    CFOP                TEXT COLLATE LATIN1_CI_AS,
    UF_FILIAL           TEXT COLLATE LATIN1_CI_AS,
    UF_DEST             TEXT COLLATE LATIN1_CI_AS,
    FLAG_NAO_GERA_GIA   INTEGER DEFAULT 0,
    VLR_CONTAB          REAL,
    VLR_BASE_ICMS       REAL,
    ALIQ_ICMS           REAL,
    VLR_ICMS            REAL,
    VLR_ISENTO          REAL,
    VLR_OUTRAS_DESPESAS REAL,
    VLR_BASE_SUBS       REAL,
    VLR_ICMS_SUBS       REAL,
    VLR_ICMS_RET        REAL
);

-- The suite's table-valued function UFD_EST_PROD_TRIB (the ICMS of an inventory row under the product's
-- taxation), kept as the table of its results by the arguments that vary per inventory row (company,
-- branch, product, quantity, unit value); the embedded engine has no such functions. On the server the
-- writers call the function itself.
CREATE TABLE IF NOT EXISTS UFD_EST_PROD_TRIB (
    CD_EMP         INTEGER NOT NULL,
    CD_FILIAL      INTEGER NOT NULL,
    CD_PROD        INTEGER NOT NULL,
    QT_EST         REAL NOT NULL,
    VLR_PROD       REAL NOT NULL,
    CD_TRIB_FC     INTEGER,
    VLR_BASE_ICMS  REAL,
    VLR_ICMS       REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PROD, QT_EST, VLR_PROD)
);

-- ---- Read by the service documents of SPED block B ----

-- The service code of a product (the municipal service list item).
ALTER TABLE EST_PROD ADD COLUMN NR_SERV TEXT COLLATE LATIN1_CI_AS;
-- The series of an invoice series record, keyed by its control code.
ALTER TABLE EST_NF_SERIE ADD COLUMN CD_CTR INTEGER;
ALTER TABLE EST_NF_SERIE ADD COLUMN SERIE TEXT COLLATE LATIN1_CI_AS;

-- ---- Read by the fiscal-printer registers of SPED block C ----

-- The product's sales unit (a code of EST_PROD_UN_MED).
ALTER TABLE EST_PROD ADD COLUMN CD_UN_VD INTEGER;

-- Units of measure of the products, by control code.
CREATE TABLE IF NOT EXISTS EST_PROD_UN_MED (
    CD_EMP    INTEGER NOT NULL,
    CD_CTR_UN INTEGER NOT NULL,
    SG_UN     TEXT COLLATE LATIN1_CI_AS,
    DS_UN     TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_CTR_UN)
);

-- ---- Read by the consumer-invoice summaries (C300, C310) ----

-- The invoice's number, total and entry/exit date; its items' PIS and COFINS; whether a series is
-- electronic; the NF-e authorisation of an output invoice.
ALTER TABLE EST_NF_SAI ADD COLUMN NF_NF INTEGER;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_NF REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN DT_ENT_SAI DATETIME;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_PIS REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_COFINS REAL;
ALTER TABLE EST_NF_SERIE ADD COLUMN TP_SR_NFE INTEGER;
CREATE TABLE IF NOT EXISTS EST_NF_SAI_NFE (
    CD_EMP         INTEGER NOT NULL,
    CD_FILIAL      INTEGER NOT NULL,
    CD_NF          INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

-- ---- Read by the A100 service invoices and the NF-e situation lookup ----

-- The invoice's header discount.
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_DESC_CAB REAL;
-- NF-e status of output and entry invoices: pending (PEND_SOLUC 1 = solved), contingency, cancellation,
-- authorised (EST_NF_SAI_NFE above), and the supplier NF-e validations linked to entry invoices.
CREATE TABLE IF NOT EXISTS EST_NF_SAI_NFE_PEND (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL, PEND_SOLUC INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_SAI_NFE_CONTG (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_SAI_NFE_CANCEL (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_NFE (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_NFE_PEND (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL, PEND_SOLUC INTEGER,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_NFE_CONTG (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_NFE_CANCEL (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_NFE_FORN_VALID (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_CTR INTEGER NOT NULL,
    NR_AUTORIZADOR TEXT COLLATE LATIN1_CI_AS, PRIMARY KEY (CD_EMP, CD_FILIAL, CD_CTR)
);
CREATE TABLE IF NOT EXISTS EST_NF_ENT_EST_NF_ENT_NFE_FORN_VALID (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL, CD_CTR INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, CD_CTR)
);
-- View of the suite (kept as a table): the PIS and COFINS bases and values of an entry invoice.
CREATE TABLE IF NOT EXISTS V_EST_NF_ENT_IMPOSTOS_PIS_COFINS (
    CD_EMP INTEGER NOT NULL, CD_FILIAL INTEGER NOT NULL, CD_NF INTEGER NOT NULL,
    BASE_PIS_NF REAL, PIS_NF REAL, BASE_COFINS_NF REAL, COFINS_NF REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

-- ---- Read by the analytic lines of the output invoices (SPED block C) ----
-- The output items' tax columns: CD_TRIB_FC the ICMS tax situation (its last two characters the CST),
-- CD_NT_OP_FC the CFOP; ICMS, ISENTO, ICMS_RD the item's taxed, exempt and reduced-base flags;
-- FLAG_GERAR_ICMS_RETIDO_PARA_RESSARCIMENTO 1 = retained ICMS reported for restitution.
ALTER TABLE V_EST_NF_SAI ADD COLUMN CD_TRIB_FC TEXT COLLATE LATIN1_CI_AS;
ALTER TABLE V_EST_NF_SAI ADD COLUMN CD_NT_OP_FC TEXT COLLATE LATIN1_CI_AS;
ALTER TABLE V_EST_NF_SAI ADD COLUMN ALIQ_ICMS REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_TOT_IT REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_OUTROS_DESPESAS REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_BASE_ICMS_IT REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_ICMS_IT REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_IPI_IT REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_PROD_FRETE REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_FECOP_ST_IT REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN VLR_ICMS_RET REAL;
ALTER TABLE V_EST_NF_SAI ADD COLUMN ICMS INTEGER;
ALTER TABLE V_EST_NF_SAI ADD COLUMN ISENTO INTEGER;
ALTER TABLE V_EST_NF_SAI ADD COLUMN ICMS_RD INTEGER;
ALTER TABLE V_EST_NF_SAI ADD COLUMN FLAG_GERAR_ICMS_RETIDO_PARA_RESSARCIMENTO INTEGER;

-- ---- Read by the NFC-e consumer sales of SPED block C ----

-- Tax codes of the point of sale: the regime they belong to (1 = Simples Nacional) and whether they
-- are exempt or carry ICMS.
CREATE TABLE IF NOT EXISTS EST_TRIB (
    CD_TRIB_FC          TEXT COLLATE LATIN1_CI_AS NOT NULL,
    TIPO_REGIME_EMPRESA INTEGER NOT NULL,
    ISENTO              INTEGER,
    ICMS                INTEGER,
    PRIMARY KEY (CD_TRIB_FC, TIPO_REGIME_EMPRESA)
);

-- NF-e and NFC-e numbers voided with the tax authority, and their validation.
CREATE TABLE IF NOT EXISTS EST_NF_NFE_INU (
    CD_INU      INTEGER NOT NULL PRIMARY KEY,
    CD_EMP      INTEGER NOT NULL,
    CD_FILIAL   INTEGER NOT NULL,
    CD_NF_SERIE INTEGER,
    NR_NF       INTEGER,
    DT_CAD      DATETIME
);
CREATE TABLE IF NOT EXISTS EST_NF_NFE_INU_VALIDADA (
    CD_INU INTEGER NOT NULL PRIMARY KEY
);

-- Master-data editor: paper types of the merchandise tree (TP_PAPEL 1 = special paper), customer
-- classes of the discounted price, the e-commerce departments, categories and sub-categories, and the
-- drawers (CD_GVT) and shelves (CD_PRT) a product complement (GAV, PRAT), a branch or a resupply group
-- refers to.
CREATE TABLE IF NOT EXISTS EST_ARV_MERC_PAPEL (
    CD_EMP   INTEGER NOT NULL,
    CD_PAPEL INTEGER NOT NULL,
    DS_PAPEL TEXT COLLATE LATIN1_CI_AS,
    TP_PAPEL INTEGER,
    PRIMARY KEY (CD_EMP, CD_PAPEL)
);

CREATE TABLE IF NOT EXISTS EST_PROD_PRECO_DESC_CLAS_CLIENTE (
    CD_CLAS_CLIENTE     INTEGER PRIMARY KEY,
    DS_CLAS_CLIENTE     TEXT COLLATE LATIN1_CI_AS,
    CD_USU              INTEGER,
    DT_CAD              DATETIME,
    FLAG_PRECO_GRATUITO INTEGER
);

CREATE TABLE IF NOT EXISTS EST_PROD_DEPARTAMENTO_ECOMMERCE (
    CD_EMP  INTEGER NOT NULL,
    CD_DPTO INTEGER NOT NULL,
    DS_DPTO TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_DPTO)
);

CREATE TABLE IF NOT EXISTS EST_PROD_CATEGORIA_ECOMMERCE (
    CD_EMP   INTEGER NOT NULL,
    CD_CATEG INTEGER NOT NULL,
    DS_CATEG TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_CATEG)
);

CREATE TABLE IF NOT EXISTS EST_PROD_SUB_CATEGORIA_ECOMMERCE (
    CD_EMP       INTEGER NOT NULL,
    CD_SUB_CATEG INTEGER NOT NULL,
    DS_SUB_CATEG TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_SUB_CATEG)
);

CREATE TABLE IF NOT EXISTS EST_PROD_GVT (
    CD_EMP INTEGER NOT NULL,
    CD_GVT INTEGER NOT NULL,
    DS_GVT TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_GVT)
);

CREATE TABLE IF NOT EXISTS EST_PROD_PRT (
    CD_EMP INTEGER NOT NULL,
    CD_PRT INTEGER NOT NULL,
    DS_PRT TEXT COLLATE LATIN1_CI_AS,
    PRIMARY KEY (CD_EMP, CD_PRT)
);

CREATE TABLE IF NOT EXISTS EST_PROD_GVT_PRC_FILIAL (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_GVT    INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_GVT)
);

CREATE TABLE IF NOT EXISTS EST_PROD_PRT_PRC_FILIAL (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_PRT    INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_PRT)
);

CREATE TABLE IF NOT EXISTS EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL (
    CD_EMP               INTEGER NOT NULL,
    CD_GRP_RESSUPRIMENTO INTEGER NOT NULL,
    CD_PRT               INTEGER NOT NULL,
    PRIMARY KEY (CD_EMP, CD_GRP_RESSUPRIMENTO, CD_PRT)
);

-- ---- Read by the electronic book's invoices of block C (C030) ----

-- View of the suite (kept as a table): the header of an entry invoice with its total.
CREATE TABLE IF NOT EXISTS V_EST_NF_ENT_CAB (
    CD_EMP    INTEGER NOT NULL,
    CD_FILIAL INTEGER NOT NULL,
    CD_NF     INTEGER NOT NULL,
    VLR_NF    REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

-- ---- Read by the electronic book's electricity entries of block E (E100/E105) ----

-- The product's electricity consumption above 2000 kWh (1 = yes); the species of an invoice series
-- ("NF", "U"); the invoice key of an analysis row (CD_NF of the entry or output invoice of TIPO).
ALTER TABLE EST_PROD_CPL ADD COLUMN CONSUMO_ENERGIA_ACIMA_2000_KWH INTEGER;
ALTER TABLE EST_NF_SERIE ADD COLUMN ESPC TEXT COLLATE LATIN1_CI_AS;
ALTER TABLE V_EST_ANALISE_CFOP ADD COLUMN CD_NF INTEGER;

-- View of the suite (kept as a table): the ICMS totals of an invoice for the apuração, TIPO 0 for an
-- entry invoice and 1 for an output invoice (CD_NF the invoice's key).
CREATE TABLE IF NOT EXISTS V_APURA_ICMS (
    CD_EMP              INTEGER NOT NULL,
    CD_FILIAL           INTEGER NOT NULL,
    CD_NF               INTEGER NOT NULL,
    TIPO                INTEGER NOT NULL,
    VLR_CONTABIL        REAL,
    VLR_BASE_ICMS_CAB   REAL,
    VLR_ICMS_CAB        REAL,
    VLR_ISENTAS_CAB     REAL,
    VLR_OUTRAS_DESP_CAB REAL,
    VLR_IPI_CAB         REAL,
    VLR_ICMS_SUBS_CAB   REAL,
    OUTRAS_ICMS         REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF, TIPO)
);

-- ---- Read by the electronic book's fiscal entries (E020/E025) ----

-- Invoice headers: their document totals (VRL_ISENTAS is the entry table's own spelling), the
-- customer of an output invoice, the substitution base.
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_BASE_ICMS REAL;
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_ICMS REAL;
ALTER TABLE EST_NF_ENT ADD COLUMN VRL_ISENTAS REAL;
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_OUTROS REAL;
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_IPI REAL;
ALTER TABLE EST_NF_ENT ADD COLUMN VLR_BASE_ICMS_SUBS REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN CD_CLI INTEGER;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_BASE_ICMS REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_ICMS REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_ISENTAS REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_OUTROS REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_IPI REAL;
ALTER TABLE EST_NF_SAI ADD COLUMN VLR_BASE_ICMS_SUBS REAL;
-- Invoice items: nature (GLB_NT_OP), tax code (EST_TRIB.CD_TRIB), rate, quantity, unit value, total,
-- discount, ICMS base and amount, other expenses and relieved ICMS. The entry item's base is
-- VLR_BASE_ICMS and its discount VLR_DESC; the output item's VLR_BASE_ICMS_IT and VLR_DESC_IT.
ALTER TABLE EST_NF_ENT_IT ADD COLUMN CD_NT_OP INTEGER;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN CD_TRIB INTEGER;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN ALIQ_ICMS REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN QT_IT REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_IT REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_TOT_IT REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_DESC REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_BASE_ICMS REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_ICMS_IT REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_OUTRAS_DESPESAS REAL;
ALTER TABLE EST_NF_ENT_IT ADD COLUMN VLR_ICMS_DESONERADO REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN CD_NT_OP INTEGER;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN CD_TRIB INTEGER;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN ALIQ_ICMS REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN QT_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_TOT_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_DESC_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_BASE_ICMS_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_ICMS_IT REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_OUTROS_DESPESAS REAL;
ALTER TABLE EST_NF_SAI_IT ADD COLUMN VLR_ICMS_DESONERADO REAL;
-- The DAR values of an entry item: its own nature, tax code, rate, base and ICMS.
ALTER TABLE EST_NF_ENT_DAR_IT ADD COLUMN CD_NT_OP INTEGER;
ALTER TABLE EST_NF_ENT_DAR_IT ADD COLUMN CD_TRIB INTEGER;
ALTER TABLE EST_NF_ENT_DAR_IT ADD COLUMN PERC_ICMS REAL;
ALTER TABLE EST_NF_ENT_DAR_IT ADD COLUMN VLR_BASE_ICMS REAL;
ALTER TABLE EST_NF_ENT_DAR_IT ADD COLUMN VLR_ICMS REAL;
-- A tax code's key as the items carry it, ICMS under substitution (SUBS_TRIB), substitution paid
-- before (SUBS_TRIB_ANT) and reduced base (ICMS_RD).
ALTER TABLE EST_TRIB ADD COLUMN CD_TRIB INTEGER;
ALTER TABLE EST_TRIB ADD COLUMN SUBS_TRIB INTEGER;
ALTER TABLE EST_TRIB ADD COLUMN SUBS_TRIB_ANT INTEGER;
ALTER TABLE EST_TRIB ADD COLUMN ICMS_RD INTEGER;
-- The view's entry item with its header: the participant (DEST_ORIG 0 client, 1 supplier, other a
-- branch; CD_ORIG), the document, its totals, and the item's value, discount, exempt value, other
-- expenses and relieved ICMS.
ALTER TABLE V_EST_NF_ENT ADD COLUMN CD_MOV_OP INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN CD_NF_SERIE INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN DEST_ORIG INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN CD_ORIG INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN STS_NF INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN NR_NF INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN DT_EMI_NF DATETIME;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_NF REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_BASE_ICMS REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_ICMS REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VRL_ISENTAS REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_OUTROS REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_IPI REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN ICMS_RD INTEGER;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_TOT_IT REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_DESC_IT REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_ISENTO_IT REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_OUTRAS_DESPESAS REAL;
ALTER TABLE V_EST_NF_ENT ADD COLUMN VLR_ICMS_DESONERADO REAL;

-- View of the suite (kept as a table): the DAR part of an entry invoice's totals (base, ICMS and
-- ICMS-ST of its items with DAR values), one row per invoice.
CREATE TABLE IF NOT EXISTS V_EST_NF_ENT_CAB_DAR (
    CD_EMP                 INTEGER NOT NULL,
    CD_FILIAL              INTEGER NOT NULL,
    CD_NF                  INTEGER NOT NULL,
    VLR_CAB_BASE_ICMS_DARE REAL,
    VLR_CAB_ICMS_DARE      REAL,
    VLR_ICMS_SUBS_DARE     REAL,
    PRIMARY KEY (CD_EMP, CD_FILIAL, CD_NF)
);

-- ---- Read by the payable-title screen's documents check: an invoice already entered in stock ----

ALTER TABLE V_EST_NF_ENT_CAB ADD COLUMN CD_FORN INTEGER;
ALTER TABLE V_EST_NF_ENT_CAB ADD COLUMN NR_NF INTEGER;
ALTER TABLE V_EST_NF_ENT_CAB ADD COLUMN DT_ENT DATETIME;
