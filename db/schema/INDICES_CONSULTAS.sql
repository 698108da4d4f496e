-- What the payable-title screen's look-up of one title, the payables search list, the sales cube and
-- the GIA read, in forms the embedded engine seeks instead of reading tables whose rows grow with the
-- history. The program also runs this script when it opens an existing embedded database, one
-- statement at a time: keep each statement on its own, ended by a semicolon, with no comment inside
-- it. A view of this script replaces another definition that database holds under its name (CREATE
-- VIEW IF NOT EXISTS alone would keep the old one).

-- A title's open balance: its value and other charges less what its settlements paid, kept to the four
-- decimals of money (the figure V_PG_DEB gives). Read from the title's own row, so that the title
-- screen's join of one title computes one balance, not the balance of every title.
CREATE VIEW IF NOT EXISTS V_PG_CRED_VLR_PGTO AS
SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.CD_PG_CRED,
       ROUND(IFNULL(PG_CRED.VLR_DP, 0) + IFNULL(PG_CRED.VLR_DESP_OUTR, 0) -
             IFNULL((SELECT SUM(PG_DEB.VL_PGTO) FROM PG_DEB WHERE PG_DEB.CD_EMP = PG_CRED.CD_EMP
                     AND PG_DEB.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_DEB.CD_PG_CRED = PG_CRED.CD_PG_CRED), 0), 4)
           AS VLR_SLD
FROM PG_CRED;

-- What the title screen joins to the title it shows, by the keys it joins them on: the instalments of
-- the duplicate (also the one that is the first), the entry invoice of the duplicate, the withheld
-- tax a title pays, the DDA file of its bar code, and the title's withheld taxes.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_DP ON PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_EST_NF_ENT_DP ON PG_CRED_EST_NF_ENT (CD_EMP, CD_FILIAL, NR_DP, ANO);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_IMPOSTO_VINCULADO ON PG_CRED_IMPOSTO_VINCULADO (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_DDA_LOTE_BARRAS ON PG_CRED_DDA_LOTE (CD_EMP, CD_BARRAS);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_IMPOSTO ON PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED);

-- What the payables screens and engines look up for one title: the apportionment lines of a
-- duplicate and the duplicate of a line, the withheld-tax links of a title from either side, a title number typed or imported
-- (under the column's own collation), the title that owns a slip, and the settlement and
-- apportionment links of a bank posting.
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_PG_CRED_DP ON PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO);
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_PG_CRED_RATEIO ON PG_DESP_RAT_PG_CRED (CD_EMP, CD_RAT_DESP);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_IMP_RETIDO_TITULO ON PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_IMP_RETIDO_IMPOSTO ON PG_CRED_PG_CRED_IMP_RETIDO (CD_EMP, CD_FILIAL, CD_PG_CRED_IMP);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_NR_TIT ON PG_CRED (CD_EMP, CD_FILIAL, NR_TIT);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_CD_BARRAS_BOLETA ON PG_CRED_CD_BARRAS (CD_EMP, CD_BARRAS_BOLETA);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_BC_LANC_LANCAMENTO ON PG_DEB_BC_LANC (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_BC_LANC_LANCAMENTO ON PG_DESP_RAT_BC_LANC (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_CTB_CENTRO_CUSTO_RATEIO ON PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_RAT_DESP);
-- A duplicate's control row by its number (the key leads with the year and the document kind), and
-- the bank posting of a title's settlement, which a reversal reads by the settlement.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_DUP_NR_CTR_DP ON PG_CRED_DUP_NR_CTR (CD_EMP, CD_FILIAL, NR_DP, ANO);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_BC_LANC_TITULO ON PG_DEB_BC_LANC (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_DP_LANC);
-- The slip's owner within a branch, a title's supplier-debit links, and the supplier-debit and cheque
-- links of a bank posting a reversal reads.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_CD_BARRAS_FILIAL_BOLETA ON PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_BARRAS_BOLETA);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_FORN_PG_CRED_TITULO ON PG_DEB_FORN_PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_FORN_BC_LANC_LANCAMENTO ON PG_DEB_FORN_BC_LANC (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_BC_LANC_BC_CHQ_LANC_LANCAMENTO ON BC_LANC_BC_CHQ_LANC (CD_EMP, CD_BC_LANC);

-- A title's other links the title screen's tabs, its save and a settlement's reversal read by the
-- title, and the links of a bank posting a reversal deletes by the posting.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_LIB_PGTO_PG_CRED_TITULO ON PG_CRED_LIB_PGTO_PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_PAGFOR_CONTROLE_TITULO ON PG_DEB_PAGFOR_CONTROLE (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_HIST_TITULO ON PG_CRED_HIST (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_ALT_AUDIT_TITULO ON PG_CRED_ALT_AUDIT (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_CRED_HISTORICO_CPL_TITULO ON PG_CRED_HISTORICO_CPL (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_IMPOSTO_TITULO ON PG_DEB_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_LOTE_BC_LANC_LANCAMENTO ON PG_DEB_LOTE_BC_LANC (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_BC_LANC_RC_ADM_CARTAO_MOV_LANCAMENTO ON BC_LANC_RC_ADM_CARTAO_MOV (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_BC_LANC_PDV_VD_FECHA_MOV_TES_LANCAMENTO ON BC_LANC_PDV_VD_FECHA_MOV_TES (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_BC_LANC_CNAB_PEND_LANCAMENTO ON BC_LANC_CNAB_PEND (CD_EMP, CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_BC_LANC_CHQ_LANC_LANCAMENTO ON BC_LANC_CHQ_LANC (CD_EMP, CD_BC_LANC);

-- A duplicate's documents by the columns the payables search list joins them on.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_NF_DP ON PG_CRED_NF (CD_FILIAL, NR_DP);

-- The GIA's CFOP analysis by branch and the date that places a row in the month.
CREATE INDEX IF NOT EXISTS IX_V_EST_ANALISE_CFOP_DATA ON V_EST_ANALISE_CFOP (CD_FILIAL, DT_ENT);
