-- The entry-document procedures of the SPED file: the items of the entry documents of a period and a
-- list of branches ('1,5'), with the 158 columns of the staging table #ENTRADAS_C100 in its order.
-- The driver's column check calls them for a period of 1900: the columns and no rows.
-- The embedded database has no table-valued split, so the branch list is matched as text against the
-- branch register, and the items are sought by branch and entry date: a run reads its month, not the
-- branch's whole history. An item without a readable entry date is returned as well (the second part
-- of the union) when its issue date falls in the period, so that the program stops on it instead of
-- the document leaving the file unseen; and in every period an item whose entry date is a text no
-- period's range can place (not written 'yyyy-mm-dd' as the engine writes a date: ' 2025-03-08',
-- '2025-3-21', '26/03/2025'; the condition the program's checks name, as they write it), or NULL
-- while the issue date is no date or such a text too. An item whose entry date falls in the range as
-- text is in the first part only, date or not ('2024-02-30' in February 2024's). A period that ends
-- before 1901 (the driver's column check: EXEC ... '01/01/1900','01/01/1900','1') reads no row, that
-- part included.
-- SQLite's own SQL: the bodies are T-SQL, run by the engine on EXEC.
INSERT OR REPLACE INTO SYS_PROCEDIMENTOS (NOME, PARAMETROS, CORPO) VALUES ('P_V_SPED_EST_NF_ENT', '@DT_INI,@DT_FIM,@FILIAIS',
'SELECT CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, CD_ORIG,
       COD_MOD, TP_SR_NFE, SERIE, NR_DOC, CHAVE_NFE, DT_EMI_NF,
       DT_ENT_SAI, VLR_NF, IND_PAGTO, VLR_DESC, VLR_ABAT, VLR_MERC,
       TP_FRETE, VLR_FRETE, VLR_SEG, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB,
       VLR_BASE_ICMS_SUBS_CAB, VLR_ICMS_SUBS_CAB, VLR_IPI_CAB, VLR_ISENTAS_CAB, CGC_CPF, STS_NF,
       VLR_SERV_NT, VLR_BASE_ISSQN_CAB, VLR_ISSQN_CAB, VLR_BASE_IRRF_CAB, VLR_IRRF_CAB, CD_TRANSP,
       QT_VOL, PESO_BRT, PESO_LIQ, POSSUI_DUPL, TP_MOV, TP_MOV_OP_TRANSA,
       DEST_ORIG, TIPO_PART, NUM_ITEM, COD_ITEM, TIPO_ITEM, DS_PROD,
       QT_IT, VLR_IT, VLR_ITEM, CST_ICMS, TRIB_FC_ELETRONICO, CFOP,
       VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, VLR_BASE_SUBS, VLR_ICMS_SUBS, VLR_IPI_IT,
       PERC_IPI, VLR_ISENTO_IT, CST_PIS, CST_COFINS, VLR_BASE_PIS, PERC_ALIQ_PIS,
       VLR_PIS, VLR_BASE_COFINS, PERC_ALIQ_COFINS, VLR_COFINS, VLR_OUTRAS_DESPESAS_IT, VLR_BASE_ISSQN,
       VLR_ISSQN, ALIQ_ISSQN, COD_PART, COD_IMP_ALMOX, LISTA_PROD, SUBS_TRIB,
       SUBS_TRIB_ANT, CD_NT_OP, ICMS, ICMS_RD, FLAG_OPERADOR_LOG, QTDE_PROD,
       NR_LOTE, DT_VALID, DT_FABR, VLR_TABELA, PROD_MEDICAM, TIPO_MEDIC,
       NOME_PART, ENDERECO, BAIRRO, NUMERO, INSC_EST, UF,
       TEL, CD_PAIS, COD_IBGE, CEP, TP_PROD, COD_BARRA,
       COD_NCM, VLR_DESC_IT, PIS_NF, COFINS_NF, DS_NT_OP, CD_MOV_OP,
       FLAG_NAO_GERAR_ARQ_SPED, CD_TRIB, CANCEL_FORA_PRAZO, PROTOCOLO_CANCEL, POSSUI_DARE, NUM_DARE,
       VALOR_DARE, DT_VENCTO_DARE, DT_RECOLHIMENTO_DARE, FLAG_MOV_OP_NFE_CPL, NOTA_DENEGADA, VLR_FRETE_CABE_RATEIO,
       CD_NF_SAI, VLR_FECOP, NR_CEST, COD_IBGE_MUNICIPIO_DESTINATARIO, END_DESTINATARIO, BAIRRO_DESTINATARIO,
       CEP_DESTINATARIO, CIDADE_DESTINATARIO, CNPJ_DESTINATARIO, INSC_ESTADUAL_DESTINATARIO, RZ_DESTINATARIO, UF_DESTINATARIO,
       CD_CID_DESTINATARIO, ALIQ_ICMS_INTERNO, VLR_ICMS_DESONERADO, PART_FLAG_MICRO_EMPRESA, BASE_ICMS_SIMPLES, ALIQ_SIMPLES,
       VLR_ICMS_SIMPLES, VLR_CUSTO_MD, VLR_ICMS_DESONERADO_IT, VLR_FECOP_ST, VLR_FECOP_ST_RET, VLR_FECOP_IT,
       VLR_FECOP_ST_IT, VLR_FECOP_ST_RET_IT, NR_SERV, FLAG_VLR_ICMS_DESONERADO_DESCONTO, VLR_ICMS_RET_IT, VLR_BASE_ICMS_RET_IT,
       VLR_ICMS_OP_IT, ALIQ_INTERNA_PROD, VLR_BASE_SUBS_CONV_IT, VLR_ICMS_SUBS_CONV_IT, APRES_QT_CP, FLAG_CST_60_PARA_SPED,
       INUTILIZADO, UN_MED
  FROM (SELECT * FROM EST_NF_ENT_IT_SPED
         WHERE CD_FILIAL IN (SELECT F.CD_FILIAL FROM PRC_FILIAL F
                              WHERE CHARINDEX('','' || CAST(F.CD_FILIAL AS VARCHAR(10)) || '','',
                                              '','' || REPLACE(@FILIAIS, '' '', '''') || '','') > 0)
           AND DT_ENT_SAI >= @DT_INI AND DT_ENT_SAI < DATEADD(DAY, 1, @DT_FIM)
        UNION ALL
        SELECT * FROM EST_NF_ENT_IT_SPED
         WHERE CD_FILIAL IN (SELECT F.CD_FILIAL FROM PRC_FILIAL F
                              WHERE CHARINDEX('','' || CAST(F.CD_FILIAL AS VARCHAR(10)) || '','',
                                              '','' || REPLACE(@FILIAIS, '' '', '''') || '','') > 0)
           AND (DT_ENT_SAI IS NULL OR NOT (DT_ENT_SAI >= @DT_INI AND DT_ENT_SAI < DATEADD(DAY, 1, @DT_FIM)))
           AND ((DT_ENT_SAI IS NULL OR ISDATE(DT_ENT_SAI) = 0)
                AND DT_EMI_NF >= @DT_INI AND DT_EMI_NF < DATEADD(DAY, 1, @DT_FIM)
                OR (DT_ENT_SAI IS NULL OR DT_ENT_SAI < ''0001-01-01'' OR DT_ENT_SAI >= ''9999-12-32'' OR DT_ENT_SAI NOT LIKE ''____-__-__%'' OR DT_ENT_SAI LIKE ''_________ %'' OR (DT_ENT_SAI LIKE ''___________%'' AND DT_ENT_SAI NOT LIKE ''__________ %'' AND DT_ENT_SAI NOT LIKE ''__________T%''))
                AND (DT_ENT_SAI IS NOT NULL OR ISDATE(DT_EMI_NF) = 0
                     OR (DT_EMI_NF IS NULL OR DT_EMI_NF < ''0001-01-01'' OR DT_EMI_NF >= ''9999-12-32'' OR DT_EMI_NF NOT LIKE ''____-__-__%'' OR DT_EMI_NF LIKE ''_________ %'' OR (DT_EMI_NF LIKE ''___________%'' AND DT_EMI_NF NOT LIKE ''__________ %'' AND DT_EMI_NF NOT LIKE ''__________T%''))))
           AND @DT_FIM >= ''1901-01-01'') E
 ORDER BY CD_FILIAL, CD_DOC, NUM_ITEM');

-- The DANFE variant: the demo keeps no invoice data apart from the staged rows, so its body is the same.
INSERT OR REPLACE INTO SYS_PROCEDIMENTOS (NOME, PARAMETROS, CORPO)
SELECT 'P_V_SPED_EST_NF_ENT_DANFE', PARAMETROS, CORPO FROM SYS_PROCEDIMENTOS WHERE NOME = 'P_V_SPED_EST_NF_ENT';
