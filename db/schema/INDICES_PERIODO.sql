-- The movement tables by branch and by the date that places a row in the period: a month's statement
-- seeks its branch and month instead of reading every month the database holds, and the check of the
-- rows without a readable date reads the branch's index, not its rows. The program also runs this
-- script when it opens an existing embedded database (a database made before these indexes), one
-- statement at a time: keep each statement on its own, ended by a semicolon.
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_DATA ON EST_NF_ENT (CD_FILIAL, DT_ENT);
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_IT_DATA ON EST_NF_ENT_IT (CD_FILIAL, DT_ENT);
CREATE INDEX IF NOT EXISTS IX_EST_NF_SAI_DATA ON EST_NF_SAI (CD_FILIAL, DT_EMI_NF);
CREATE INDEX IF NOT EXISTS IX_EST_NF_SAI_IT_DATA ON EST_NF_SAI_IT (CD_FILIAL, DT_EMI_NF);
CREATE INDEX IF NOT EXISTS IX_PDV_VD_DATA ON PDV_VD (CD_FILIAL, DT_VD);
CREATE INDEX IF NOT EXISTS IX_PDV_VD_IT_DATA ON PDV_VD_IT (CD_FILIAL, DT_VD);
CREATE INDEX IF NOT EXISTS IX_V_PDV_VD_IT_DATA ON V_PDV_VD_IT (CD_FILIAL, DT_VD);
CREATE INDEX IF NOT EXISTS IX_PDV_MAPA_RESUMO_DATA ON PDV_MAPA_RESUMO (CD_FILIAL, DT_ECF);
CREATE INDEX IF NOT EXISTS IX_V_PDV_VD_CAB_DATA ON V_PDV_VD_CAB (CD_FILIAL, DT_VD);
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_ENT_DATA ON V_SPED_EST_NF_ENT (CD_FILIAL, DT_ENT_SAI);
CREATE INDEX IF NOT EXISTS IX_V_SPED_PDV_VD_DATA ON V_SPED_PDV_VD (CD_FILIAL, DT_ENT_SAI);
CREATE INDEX IF NOT EXISTS IX_V_EST_NF_ENT_DATA ON V_EST_NF_ENT (CD_FILIAL, DT_ENT);
CREATE INDEX IF NOT EXISTS IX_PDV_VD_SPEED_DATA ON PDV_VD_SPEED (CD_FILIAL, DT_REF);
CREATE INDEX IF NOT EXISTS IX_EST_PROD_INVENTARIO_DATA ON EST_PROD_INVENTARIO (CD_FILIAL, DT_REF);
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_IT_SPED_FILIAL ON EST_NF_ENT_IT_SPED (CD_FILIAL, DT_ENT_SAI);
CREATE INDEX IF NOT EXISTS IX_V_EST_NF_SAI_DATA ON V_EST_NF_SAI (CD_FILIAL, DT_EMI_NF);
CREATE INDEX IF NOT EXISTS IX_PDV_VD_VINC_SAT_DATA ON PDV_VD_VINC_SAT (CD_FILIAL, DT_VENDA);
-- The outputs of the movements that no output register declares (freight 29, electricity and gas 45,
-- water 46, communication 47 and 63), which stop the run: the stop seeks the branch's month of them and
-- those without a readable entry date, reading none of the month's other outputs nor the branch's
-- history. Its condition is the list the stop's statement names, as written there; a statement of the
-- other outputs cannot take it.
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_SAI_SEM_REGISTRO ON V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, DT_ENT_SAI) WHERE TP_MOV IN (47,45,46,29,63);
-- The rows whose date no period can hold, that every month's check of its sales or of the GIA's analysis
-- must still see: the date NULL, not a text (a number sorts before every text, a BLOB after), a text
-- outside the dates' textual range, or one not written as the engine writes a date ('yyyy-mm-dd', then
-- nothing, a blank or a 'T'), which sorts in another month or in none. Each check seeks them here,
-- beside its month's rows, instead of testing every row of the branch; the index holds nothing else.
-- Its condition is the one the checks' statements name, as written there.
CREATE INDEX IF NOT EXISTS IX_PDV_VD_SEM_DATA ON PDV_VD (CD_EMP, CD_FILIAL, CD_VD) WHERE DT_VD IS NULL OR DT_VD < '0001-01-01' OR DT_VD >= '9999-12-32' OR DT_VD NOT LIKE '____-__-__%' OR DT_VD LIKE '_________ %' OR (DT_VD LIKE '___________%' AND DT_VD NOT LIKE '__________ %' AND DT_VD NOT LIKE '__________T%');
CREATE INDEX IF NOT EXISTS IX_PDV_VD_SPEED_SEM_DATA ON PDV_VD_SPEED (CD_EMP, CD_FILIAL, CD_VD) WHERE DT_REF IS NULL OR DT_REF < '0001-01-01' OR DT_REF >= '9999-12-32' OR DT_REF NOT LIKE '____-__-__%' OR DT_REF LIKE '_________ %' OR (DT_REF LIKE '___________%' AND DT_REF NOT LIKE '__________ %' AND DT_REF NOT LIKE '__________T%');
CREATE INDEX IF NOT EXISTS IX_V_EST_ANALISE_CFOP_SEM_DATA ON V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, NR_DOC) WHERE DT_ENT IS NULL OR DT_ENT < '0001-01-01' OR DT_ENT >= '9999-12-32' OR DT_ENT NOT LIKE '____-__-__%' OR DT_ENT LIKE '_________ %' OR (DT_ENT LIKE '___________%' AND DT_ENT NOT LIKE '__________ %' AND DT_ENT NOT LIKE '__________T%');
-- The invoices whose own period date no period can hold, which the book's check of the invoices without a
-- readable date reads beside the period's (the entries by entry date, the outputs by issue date): the
-- check seeks them here instead of testing every invoice of the branch. Its condition is the one the
-- check's statement names, as written there.
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_SEM_DATA ON EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF) WHERE DT_ENT IS NULL OR DT_ENT < '0001-01-01' OR DT_ENT >= '9999-12-32' OR DT_ENT NOT LIKE '____-__-__%' OR DT_ENT LIKE '_________ %' OR (DT_ENT LIKE '___________%' AND DT_ENT NOT LIKE '__________ %' AND DT_ENT NOT LIKE '__________T%');
CREATE INDEX IF NOT EXISTS IX_EST_NF_SAI_SEM_DATA ON EST_NF_SAI (CD_EMP, CD_FILIAL, CD_NF) WHERE DT_EMI_NF IS NULL OR DT_EMI_NF < '0001-01-01' OR DT_EMI_NF >= '9999-12-32' OR DT_EMI_NF NOT LIKE '____-__-__%' OR DT_EMI_NF LIKE '_________ %' OR (DT_EMI_NF LIKE '___________%' AND DT_EMI_NF NOT LIKE '__________ %' AND DT_EMI_NF NOT LIKE '__________T%');
-- The entries by issue date: the same check reads the entries of the period's issue date.
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_EMISSAO ON EST_NF_ENT (CD_FILIAL, DT_EMI_NF);
-- The entries' view as the outputs' below: the book's check of its period date reads the period's rows by
-- issue date whose entry date is no date, and the rows whose entry date no period can hold, here.
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_ENT_EMISSAO ON V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, DT_EMI_NF) WHERE DT_EMI_NF IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_ENT_SEM_DATA ON V_SPED_EST_NF_ENT (CD_EMP, CD_FILIAL, DT_EMI_NF) WHERE DT_ENT_SAI IS NULL OR DT_ENT_SAI < '0001-01-01' OR DT_ENT_SAI >= '9999-12-32' OR DT_ENT_SAI NOT LIKE '____-__-__%' OR DT_ENT_SAI LIKE '_________ %' OR (DT_ENT_SAI LIKE '___________%' AND DT_ENT_SAI NOT LIKE '__________ %' AND DT_ENT_SAI NOT LIKE '__________T%');
-- The outputs by issue date: the outputs' checks read those of the period whose entry date is no date.
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_SAI_EMISSAO ON V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, DT_EMI_NF) WHERE DT_EMI_NF IS NOT NULL;
-- The outputs whose entry date no period can hold, which the outputs' checks read in every month (a text)
-- or when their issue date cannot place them either (NULL): the checks seek them here, beside the
-- period's entry dates (IX_V_SPED_EST_NF_SAI_DATA) and issue dates (IX_V_SPED_EST_NF_SAI_EMISSAO),
-- instead of testing every output of the branch.
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_SAI_SEM_DATA ON V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, DT_EMI_NF) WHERE DT_ENT_SAI IS NULL OR DT_ENT_SAI < '0001-01-01' OR DT_ENT_SAI >= '9999-12-32' OR DT_ENT_SAI NOT LIKE '____-__-__%' OR DT_ENT_SAI LIKE '_________ %' OR (DT_ENT_SAI LIKE '___________%' AND DT_ENT_SAI NOT LIKE '__________ %' AND DT_ENT_SAI NOT LIKE '__________T%');
-- The entry items in the entry procedures' order served their scan of the whole table; kept, it would
-- draw the embedded engine's planner (which has no statistics of the rows) away from the branch and
-- month, whose few rows sort at little cost.
DROP INDEX IF EXISTS IX_EST_NF_ENT_IT_SPED_DOC;

-- ---- The electronic book: each row's own invoice or view row sought by its document ----
-- The book's checks and writers pair a row of the month with its invoice, its document view row or its
-- analysis by CFOP by the document's key (company, branch and code or number, and the period's dates
-- where the pairing names them); these indexes let each pairing seek that one document, so a month's
-- book costs its own rows whatever the branch's history. The document leads: an index that led with
-- the company and branch would draw a statement of the branch's month (a DISTINCT of its documents, a
-- first row in their order) away from the date indexes above, through every month of the branch.
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_ENT_DOC ON V_SPED_EST_NF_ENT (CD_DOC, CD_EMP, CD_FILIAL);
CREATE INDEX IF NOT EXISTS IX_V_SPED_EST_NF_SAI_DOC ON V_SPED_EST_NF_SAI (CD_DOC, CD_EMP, CD_FILIAL);
CREATE INDEX IF NOT EXISTS IX_V_EST_NF_ENT_DOC ON V_EST_NF_ENT (CD_NF, CD_EMP, CD_FILIAL, DT_ENT);
CREATE INDEX IF NOT EXISTS IX_EST_NF_ENT_NUMERO ON EST_NF_ENT (NR_NF, CD_EMP, CD_FILIAL, DT_ENT);
CREATE INDEX IF NOT EXISTS IX_V_EST_ANALISE_CFOP_DOC ON V_EST_ANALISE_CFOP (NR_DOC, CD_EMP, CD_FILIAL, DT_ENT);
-- ---- end of the electronic book's indexes ----

-- The checks of the rate rows of a month's maps (both files) seek each map's rate rows by its control,
-- which leads for the same reason.
CREATE INDEX IF NOT EXISTS IX_PDV_MAPA_RESUMO_CPL_CTR ON PDV_MAPA_RESUMO_CPL (CD_CTR, CD_EMP, CD_FILIAL);

-- The XML-valued NFC-e writer reads the XML items of the month's sales by their branch and sale.
CREATE INDEX IF NOT EXISTS IX_TMP_ZBT_CUPONS_ICMS_IT_VENDA ON TMP_ZBT_CUPONS_ICMS_IT (CD_FILIAL, CD_VD);

-- The DF book's checks and readings of the month:
-- an output's sales sought by the output itself (the undated outputs' check asks whether any sale
-- turned into it), its document leading as above;
CREATE INDEX IF NOT EXISTS IX_PDV_VD_EST_NF_SAI_NOTA ON PDV_VD_EST_NF_SAI (CD_NF, CD_EMP, CD_FILIAL);
-- a sale's first map of its till and day (A350), sought by the day;
CREATE INDEX IF NOT EXISTS IX_PDV_MAPA_RESUMO_CAIXA_DIA ON PDV_MAPA_RESUMO (DT_ECF, CD_CX, CD_EMP, CD_FILIAL, CD_CTR);
-- the entry view's rows no period can hold, which the DAR view's check reads in every month.
CREATE INDEX IF NOT EXISTS IX_V_EST_NF_ENT_SEM_DATA ON V_EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF) WHERE DT_ENT IS NULL OR DT_ENT < '0001-01-01' OR DT_ENT >= '9999-12-32' OR DT_ENT NOT LIKE '____-__-__%' OR DT_ENT LIKE '_________ %' OR (DT_ENT LIKE '___________%' AND DT_ENT NOT LIKE '__________ %' AND DT_ENT NOT LIKE '__________T%');
