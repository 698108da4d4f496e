-- Module COMP: Rio Grande do Sul ICMS-ST restitution and complement data.

-- Moving weighted average unit ICMS-ST values per branch, product and calculation date.
CREATE TABLE IF NOT EXISTS COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT (
    CD_FILIAL                                INTEGER NOT NULL,
    CD_PROD                                  INTEGER NOT NULL,
    COMP_REST_RS_DT_CALC_VLR_MEDIO           DATETIME NOT NULL,
    RS_VL_UNIT_ICMS_ST_ESTOQUE_CONV          REAL,
    COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST REAL,
    CD_EMP                                   INTEGER,
    COMP_REST_RS_ESTQ_INI_DIA                REAL,
    COMP_REST_RS_VLR_MEDIO_BASE_ITEM         REAL,
    COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_OP      REAL,
    COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_ST      REAL,
    COMP_REST_RS_VLR_MEDIO_UNIT_FECOP_ST     REAL,
    PRIMARY KEY (CD_FILIAL, CD_PROD, COMP_REST_RS_DT_CALC_VLR_MEDIO)
);
