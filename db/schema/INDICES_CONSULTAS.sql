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

-- A duplicate's documents by the columns the payables search list joins them on.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_NF_DP ON PG_CRED_NF (CD_FILIAL, NR_DP);

-- The GIA's CFOP analysis by branch and the date that places a row in the month.
CREATE INDEX IF NOT EXISTS IX_V_EST_ANALISE_CFOP_DATA ON V_EST_ANALISE_CFOP (CD_FILIAL, DT_ENT);
