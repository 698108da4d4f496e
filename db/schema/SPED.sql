-- Module SPED: the suite's views that serve the SPED Fiscal and electronic-book files. The
-- suite computes them in its database; here they are tables with the columns the files read,
-- filled consistently with the documents by whoever loads the database.

-- Output invoice items with their participant, product and nature of operation.
CREATE TABLE IF NOT EXISTS V_SPED_EST_NF_SAI (
    CD_EMP                          INTEGER,
    CD_FILIAL                       INTEGER,
    DT_ENT_SAI                      DATETIME,
    STS_NF                          INTEGER,
    TP_MOV                          INTEGER,
    TP_SR_NFE                       INTEGER,
    CHAVE_NFE                       TEXT COLLATE LATIN1_CI_AS,
    NOTA_DENEGADA                   INTEGER,
    INUTILIZADO                     INTEGER,
    CANCEL_FORA_PRAZO               INTEGER,
    TIPO_PART                       TEXT COLLATE LATIN1_CI_AS, -- 'CLI', 'FOR' or 'FIL'
    COD_PART                        INTEGER,
    CD_ORIG                         INTEGER, -- always equal to COD_PART
    NOME_PART                       TEXT COLLATE LATIN1_CI_AS,
    CGC_CPF                         TEXT COLLATE LATIN1_CI_AS,
    INSC_EST                        TEXT COLLATE LATIN1_CI_AS,
    COD_IBGE                        TEXT COLLATE LATIN1_CI_AS,
    ENDERECO                        TEXT COLLATE LATIN1_CI_AS,
    BAIRRO                          TEXT COLLATE LATIN1_CI_AS,
    NUMERO                          TEXT COLLATE LATIN1_CI_AS,
    UF                              TEXT COLLATE LATIN1_CI_AS,
    CEP                             TEXT COLLATE LATIN1_CI_AS,
    TEL                             TEXT COLLATE LATIN1_CI_AS,
    CD_CID_DESTINATARIO             INTEGER,
    COD_IBGE_MUNICIPIO_DESTINATARIO TEXT COLLATE LATIN1_CI_AS,
    END_DESTINATARIO                TEXT COLLATE LATIN1_CI_AS,
    BAIRRO_DESTINATARIO             TEXT COLLATE LATIN1_CI_AS,
    COD_ITEM                        INTEGER,
    TP_PROD                         INTEGER,
    DS_PROD                         TEXT COLLATE LATIN1_CI_AS,
    COD_BARRA                       TEXT COLLATE LATIN1_CI_AS,
    COD_NCM                         TEXT COLLATE LATIN1_CI_AS,
    NR_CEST                         TEXT COLLATE LATIN1_CI_AS,
    DIFAL                           INTEGER,
    CD_NT_OP                        INTEGER,
    DS_NT_OP                        TEXT COLLATE LATIN1_CI_AS,
    CFOP                            TEXT COLLATE LATIN1_CI_AS,
    VLR_BASE_ICMS                   MONEY
);

-- Entry invoice items with their participant, product and nature of operation (electronic book).
CREATE TABLE IF NOT EXISTS V_SPED_EST_NF_ENT (
    CD_EMP        INTEGER,
    CD_FILIAL     INTEGER,
    DT_ENT_SAI    DATETIME,
    STS_NF        INTEGER,
    TP_MOV        INTEGER,
    TIPO_PART     TEXT COLLATE LATIN1_CI_AS, -- 'CLI', 'FOR' or 'FIL'
    COD_PART      INTEGER,
    CD_ORIG       INTEGER, -- always equal to COD_PART
    NOME_PART     TEXT COLLATE LATIN1_CI_AS,
    CGC_CPF       TEXT COLLATE LATIN1_CI_AS,
    INSC_EST      TEXT COLLATE LATIN1_CI_AS,
    COD_IBGE      TEXT COLLATE LATIN1_CI_AS,
    ENDERECO      TEXT COLLATE LATIN1_CI_AS,
    BAIRRO        TEXT COLLATE LATIN1_CI_AS,
    NUMERO        TEXT COLLATE LATIN1_CI_AS,
    UF            TEXT COLLATE LATIN1_CI_AS,
    CEP           TEXT COLLATE LATIN1_CI_AS,
    TEL           TEXT COLLATE LATIN1_CI_AS,
    COD_ITEM      INTEGER,
    TP_PROD       INTEGER,
    DS_PROD       TEXT COLLATE LATIN1_CI_AS,
    COD_BARRA     TEXT COLLATE LATIN1_CI_AS,
    COD_NCM       TEXT COLLATE LATIN1_CI_AS,
    CD_NT_OP      INTEGER,
    DS_NT_OP      TEXT COLLATE LATIN1_CI_AS,
    CFOP          TEXT COLLATE LATIN1_CI_AS,
    VLR_BASE_ICMS MONEY
);

-- Point-of-sale sale items with their product; DT_ENT_SAI is the sale date.
CREATE TABLE IF NOT EXISTS V_SPED_PDV_VD (
    CD_EMP       INTEGER,
    CD_FILIAL    INTEGER,
    DT_ENT_SAI   DATETIME,
    TP_PROD      INTEGER,
    COD_ITEM     INTEGER,
    DS_PROD      TEXT COLLATE LATIN1_CI_AS,
    COD_BARRA    TEXT COLLATE LATIN1_CI_AS,
    COD_NCM      TEXT COLLATE LATIN1_CI_AS,
    NR_CEST      TEXT COLLATE LATIN1_CI_AS,
    TIPO_IMPOSTO INTEGER,
    FLAG_NFCE    INTEGER,
    STS_NF       INTEGER,
    ST_IT        INTEGER
);

-- Rio Grande do Sul C181: one row per item of an earlier output that an entry item returns.
CREATE TABLE IF NOT EXISTS V_SPED_FISCAL_REG_C181 (
    COD_CONTROLE                            TEXT COLLATE LATIN1_CI_AS, -- emp-branch-entry doc-item; its rows come together
    CD_EMP                                  INTEGER,
    CD_FILIAL                               INTEGER,
    DT_ENT                                  DATETIME,
    NR_NF_ENT                               INTEGER,
    NR_NF_SAI                               INTEGER,
    CFOP_SAI                                TEXT COLLATE LATIN1_CI_AS,
    CFOP_ENT                                TEXT COLLATE LATIN1_CI_AS,
    CD_NT_OP                                INTEGER,
    DS_NT_OP                                TEXT COLLATE LATIN1_CI_AS,
    COD_MOT_REST_COMPL                      TEXT COLLATE LATIN1_CI_AS,
    QUANT_CONV                              NUMERIC,
    UNID                                    TEXT COLLATE LATIN1_CI_AS,
    COD_MOD_SAIDA                           TEXT COLLATE LATIN1_CI_AS,
    SERIE_SAIDA                             TEXT COLLATE LATIN1_CI_AS,
    ECF_FAB_SAIDA                           TEXT COLLATE LATIN1_CI_AS,
    CHV_DFE_SAIDA                           TEXT COLLATE LATIN1_CI_AS,
    DT_DOC_SAIDA                            DATETIME,
    NR_ITEM_SAIDA                           INTEGER, -- the product code
    CD_IT_SAI                               INTEGER,
    PESSOA                                  TEXT COLLATE LATIN1_CI_AS,
    VLR_UNIT_CONV_SAIDA                     NUMERIC,
    VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA     NUMERIC,
    VLR_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA     NUMERIC,
    VLR_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA NUMERIC,
    VLR_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA    NUMERIC,
    VL_UNIT_ICMS_OP_CONV_SAIDA              NUMERIC,
    VL_UNIT_ICMS_ST_CONV_REST               NUMERIC,
    VL_UNIT_FCP_ST_CONV_REST                NUMERIC,
    VL_UNIT_ICMS_ST_CONV_COMPL              NUMERIC,
    VL_UNIT_FCP_ST_CONV_COMPL               NUMERIC,
    ALIQ_INTERNA_PROD                       MONEY
);

-- Rio Grande do Sul C185: one row per output item (TIPO_DOC 'NFE') or NFC-e sale ('NFCE').
CREATE TABLE IF NOT EXISTS V_SPED_FISCAL_REG_C185 (
    CD_EMP                           INTEGER,
    CD_FILIAL                        INTEGER,
    TIPO_DOC                         TEXT COLLATE LATIN1_CI_AS,
    COD_CONTROLE                     TEXT COLLATE LATIN1_CI_AS, -- branch-NFE-doc-item or branch-NFCE-sale
    CD_CLI                           INTEGER,
    CHAVE                            TEXT COLLATE LATIN1_CI_AS,
    NR_NF_SAI                        INTEGER,
    DT_SAIDA                         DATETIME,
    PESSOA                           TEXT COLLATE LATIN1_CI_AS,
    CD_DOC                           INTEGER,
    TP_MOV                           INTEGER,
    NUM_ITEM                         INTEGER,
    CD_PROD                          INTEGER,
    CST_ICMS                         TEXT COLLATE LATIN1_CI_AS,
    CFOP                             TEXT COLLATE LATIN1_CI_AS,
    COD_MOT_REST_COMPL               TEXT COLLATE LATIN1_CI_AS,
    QUANT_CONV                       NUMERIC,
    UNID                             TEXT COLLATE LATIN1_CI_AS,
    VL_UNIT_CONV                     NUMERIC,
    VL_UNIT_ICMS_NA_OPERACAO_CONV    NUMERIC,
    VL_UNIT_ICMS_OP_CONV             NUMERIC,
    VL_UNIT_ICMS_OP_ESTOQUE_CONV     NUMERIC,
    VL_UNIT_ICMS_ST_ESTOQUE_CONV     NUMERIC,
    VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV NUMERIC,
    VL_UNIT_ICMS_ST_CONV_REST        NUMERIC,
    VL_UNIT_FCP_ST_CONV_REST         NUMERIC,
    VL_UNIT_ICMS_ST_CONV_COMPL       NUMERIC,
    VL_UNIT_FCP_ST_CONV_COMPL        NUMERIC,
    ALIQ_INTERNA_PROD                MONEY
);

-- Rio Grande do Sul C186: one row per item of an earlier entry that an output document returns.
CREATE TABLE IF NOT EXISTS V_SPED_FISCAL_REG_C186 (
    CD_EMP                          INTEGER,
    CD_FILIAL                       INTEGER,
    COD_CONTROLE                    TEXT COLLATE LATIN1_CI_AS, -- branch-output document
    CD_NF_SAI                       INTEGER,
    DT_EMI_NF_SAI                   DATETIME,
    CD_IT_SAI                       INTEGER,
    CD_PROD_SAI                     INTEGER,
    CST_ICMS_SAI                    TEXT COLLATE LATIN1_CI_AS,
    CFOP_SAI                        TEXT COLLATE LATIN1_CI_AS,
    COD_MOT_REST_COMPL              TEXT COLLATE LATIN1_CI_AS,
    QUANT_CONV_SAI                  NUMERIC,
    NR_NF_ENT                       INTEGER,
    CHV_DFE_ENTRADA                 TEXT COLLATE LATIN1_CI_AS,
    DT_ENT                          DATETIME,
    CD_IT_ENTRADA                   INTEGER,
    VL_UNIT_CONV_ENTRADA            NUMERIC,
    VL_UNIT_ICMS_OP_CONV_ENTRADA    NUMERIC,
    VL_UNIT_BC_ICMS_ST_CONV_ENTRADA NUMERIC,
    VL_UNIT_ICMS_ST_CONV_ENTRADA    NUMERIC,
    VL_UNIT_FCP_ST_CONV_ENTRADA     NUMERIC,
    ALIQ_INTERNA_PROD               MONEY
);

-- Rio Grande do Sul inventory items (H010) with the product's internal ICMS rate.
CREATE TABLE IF NOT EXISTS V_SPED_FISCAL_REG_H010 (
    CD_EMP            INTEGER,
    CD_FILIAL         INTEGER,
    CD_PROD           INTEGER,
    DATA_DOC          DATETIME,
    ALIQ_INTERNA_PROD MONEY
);
