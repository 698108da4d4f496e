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
-- The CNAB remittance links of a settlement's posting, which a reversal and the settlement screen's check
-- look up from the title's settlements (BuscaLoteCnab): the posting leads, so that the look-up seeks the
-- posting's links whatever the remittances hold. For a title paid in a payment batch, the batches of the
-- title and the postings of a batch, which the look-up reaches from the title (the batch leads: the
-- look-up joins the batch postings' company with a unary plus, see there).
CREATE INDEX IF NOT EXISTS IX_BC_LANC_CNAB_LOTE_BC_LANC_LANCAMENTO ON BC_LANC_CNAB_LOTE_BC_LANC (CD_BC_LANC, CD_EMP);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_LOTE_PG_DEB_TITULO ON PG_DEB_LOTE_PG_DEB (CD_EMP, CD_FILIAL, CD_PG_CRED);
CREATE INDEX IF NOT EXISTS IX_PG_DEB_LOTE_BC_LANC_LOTE ON PG_DEB_LOTE_BC_LANC (CD_PG_DEB_LOTE, CD_EMP);

-- A duplicate's documents by the columns the payables search list joins them on.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_NF_DP ON PG_CRED_NF (CD_FILIAL, NR_DP);

-- The GIA's CFOP analysis by branch and the date that places a row in the month.
CREATE INDEX IF NOT EXISTS IX_V_EST_ANALISE_CFOP_DATA ON V_EST_ANALISE_CFOP (CD_FILIAL, DT_ENT);

-- The searches of a period: the payables by issue, due and entry date (a day's titles in the order of
-- their keys), the expense lines by reference month, the bank postings and the agreements' write-offs
-- by date; a line's cost-centre split, read whole from its index. The date indexes hold the rows with a
-- date only, so that they serve a period and nothing else: a statement that knows the company alone
-- would otherwise walk the company's rows through them.
CREATE INDEX IF NOT EXISTS IX_PG_CRED_EMISSAO ON PG_CRED (CD_EMP, DT_EMIS, CD_FILIAL, CD_PG_CRED) WHERE DT_EMIS IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_PG_CRED_VENCIMENTO ON PG_CRED (CD_EMP, DT_VENCTO, CD_FILIAL, CD_PG_CRED) WHERE DT_VENCTO IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_PG_CRED_CADASTRO ON PG_CRED (CD_EMP, DT_CAD, CD_FILIAL, CD_PG_CRED) WHERE DT_CAD IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_MES_REF ON PG_DESP_RAT (CD_EMP, MES_ANO_REF) WHERE MES_ANO_REF IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_BC_LANC_DATA ON BC_LANC (CD_EMP, DT_LANCTO) WHERE DT_LANCTO IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_RC_CLI_CONV_GLOSA_PG_DESP_RAT_DATA ON RC_CLI_CONV_GLOSA_PG_DESP_RAT (CD_EMP, DT_LANC) WHERE DT_LANC IS NOT NULL;
CREATE INDEX IF NOT EXISTS IX_RC_CLI_CONV_GLOSA_PG_DESP_RAT_RATEIO ON RC_CLI_CONV_GLOSA_PG_DESP_RAT (CD_EMP, CD_RAT_DESP);
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_CTB_CENTRO_CUSTO_LINHA ON PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_RAT_DESP, CD_CENTRO_CTB, VLR_RAT_DESP);
-- A line's links to titles by the line alone: the analysis by reference month joins them to the month's
-- lines without the company (see consultas_rateio.cpp).
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_PG_CRED_LINHA ON PG_DESP_RAT_PG_CRED (CD_RAT_DESP);
-- A duplicate's invoice links by the duplicate alone: the titles without apportionment join them to the
-- period's titles without the company (see consultas_rateio.cpp).
CREATE INDEX IF NOT EXISTS IX_PG_CRED_EST_NF_ENT_DUPLICATA ON PG_CRED_EST_NF_ENT (NR_DP, ANO, CD_FILIAL);
-- A bank posting's apportionment links by the posting and by the line alone: the view below joins
-- them without the company (see there).
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_BC_LANC_POSTAGEM ON PG_DESP_RAT_BC_LANC (CD_BC_LANC);
CREATE INDEX IF NOT EXISTS IX_PG_DESP_RAT_BC_LANC_LINHA ON PG_DESP_RAT_BC_LANC (CD_RAT_DESP);

-- One row per expense apportionment line and cost centre of the line (a line without any cost
-- centre gives one row with a null CD_CENTRO_CTB), with the document it came from: for a payable the
-- title's lowest instalment gives the date and DOC_ORIGEM is "number-year"; for a bank posting its
-- key; for an agreement write-off nothing. A search of a period starts at the period's documents (or,
-- by reference month, at the month's lines). The bank postings' links are joined on the company with a
-- unary plus, so that the engine never starts at the company's links: it reaches them from the
-- postings of the period or from the month's lines.
CREATE VIEW IF NOT EXISTS V_PG_DESP_RAT_CENTRO_CUSTO AS
SELECT R.CD_EMP, L.CD_FILIAL, R.CD_RAT_DESP, C.NR_CNT, C.DS_DESP_REC, P.DT_EMIS, 'PAGAR' AS TIPO_LANCTO,
       CAST(L.NR_DP AS TEXT) || '-' || CAST(L.ANO AS TEXT) AS DOC_ORIGEM, R.VLR_DESP, C.RATEIO_CENTRO_CUSTO,
       R.MES_ANO_REF, CC.CD_CENTRO_CTB
FROM PG_DESP_RAT R
INNER JOIN GLB_DESP_REC C ON C.CD_EMP = R.CD_EMP AND C.CD_DESP_REC = R.CD_DESP_REC
INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = R.CD_EMP AND L.CD_RAT_DESP = R.CD_RAT_DESP
INNER JOIN PG_CRED P ON P.CD_EMP = L.CD_EMP AND P.CD_FILIAL = L.CD_FILIAL AND P.NR_DP = L.NR_DP AND P.ANO = L.ANO
       AND P.PARC = (SELECT MIN(Q.PARC) FROM PG_CRED Q WHERE Q.CD_EMP = P.CD_EMP AND Q.CD_FILIAL = P.CD_FILIAL
                     AND Q.NR_DP = P.NR_DP AND Q.ANO = P.ANO)
LEFT JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO CC ON CC.CD_EMP = R.CD_EMP AND CC.CD_RAT_DESP = R.CD_RAT_DESP
UNION ALL
SELECT R.CD_EMP, R.CD_FILIAL, R.CD_RAT_DESP, C.NR_CNT, C.DS_DESP_REC, B.DT_LANCTO, 'BANCÁRIO',
       CAST(B.CD_BC_LANC AS TEXT), R.VLR_DESP, C.RATEIO_CENTRO_CUSTO, R.MES_ANO_REF, CC.CD_CENTRO_CTB
FROM PG_DESP_RAT R
INNER JOIN GLB_DESP_REC C ON C.CD_EMP = R.CD_EMP AND C.CD_DESP_REC = R.CD_DESP_REC
INNER JOIN PG_DESP_RAT_BC_LANC L ON +L.CD_EMP = R.CD_EMP AND L.CD_RAT_DESP = R.CD_RAT_DESP
INNER JOIN BC_LANC B ON B.CD_EMP = R.CD_EMP AND B.CD_BC_LANC = L.CD_BC_LANC
LEFT JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO CC ON CC.CD_EMP = R.CD_EMP AND CC.CD_RAT_DESP = R.CD_RAT_DESP
UNION ALL
SELECT R.CD_EMP, R.CD_FILIAL, R.CD_RAT_DESP, C.NR_CNT, C.DS_DESP_REC, G.DT_LANC, 'GLOSA CONVÊNIO', '',
       R.VLR_DESP, C.RATEIO_CENTRO_CUSTO, R.MES_ANO_REF, CC.CD_CENTRO_CTB
FROM PG_DESP_RAT R
INNER JOIN GLB_DESP_REC C ON C.CD_EMP = R.CD_EMP AND C.CD_DESP_REC = R.CD_DESP_REC
INNER JOIN RC_CLI_CONV_GLOSA_PG_DESP_RAT G ON G.CD_EMP = R.CD_EMP AND G.CD_RAT_DESP = R.CD_RAT_DESP
LEFT JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO CC ON CC.CD_EMP = R.CD_EMP AND CC.CD_RAT_DESP = R.CD_RAT_DESP;
