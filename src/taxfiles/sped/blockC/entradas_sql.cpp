// The queries of the entry-document writer and the pre-aggregation texts of the analytic lines.
//
// Codes and dates are the program's own values (integers and date literals); text never comes from
// outside except the branch's UF, which goes through the quoting helper. Text is joined with the
// connected engine's operator and CSTs are compared with quoted literals.
#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/nfce.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"

namespace ambrel::fiscal {

namespace {

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

// COD_CONTROLE of a row: company, "-", branch, "-", document as plain numbers.
std::string chaveSql(const std::string& alias, const std::string& documento)
{
    const std::string c = " " + Concat() + " ";
    auto texto = [](const std::string& col) { return "CAST(" + col + " AS VARCHAR(12))"; };
    return texto(alias + "CD_EMP") + c + "'-'" + c + texto(alias + "CD_FILIAL") + c + "'-'" + c +
           texto(alias + documento);
}

// The movement types that other registers write (electricity and water C500, freight D100,
// communication D500) and, outside an export file unless the branch sends them here, services
// (block B).
std::string tiposExcluidos(const ContextoGeracao& g, const std::string& alias, int16_t exportacao)
{
    std::string s = " AND " + alias + "TP_MOV NOT IN (45, 46, 29, 47, 63)";
    if (exportacao == 0 && g.mEnviaNfeServicosEntC100 == 0) s += " AND " + alias + "TP_MOV <> 32";
    return s;
}

// The DAR rows D of the month's staged entries, joined to them by their document: a derived table of DAR
// sums reads the month's documents, each seeking its own DAR rows, instead of grouping the DAR rows of
// every month of every company.
std::string darDosDocumentos(const OpcoesGeracao& o, const std::string& filiais)
{
    return " INNER JOIN (SELECT DISTINCT CD_EMP, CD_FILIAL, CD_DOC FROM #ENTRADAS_C100 WHERE CD_EMP = " +
           empresa() + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + PeriodoSql("DT_ENT_SAI", o) +
           ") DOCS ON D.CD_EMP = DOCS.CD_EMP AND D.CD_FILIAL = DOCS.CD_FILIAL AND D.CD_NF = DOCS.CD_DOC";
}

} // namespace

void Monta_Sql_C190_Entrada(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string cst60 =
        "(ISNULL(V.FLAG_CST_60_PARA_SPED, 0) = 1 AND RIGHT(V.CST_ICMS, 2) IN ('10', '30', '70'))";
    // A DAR item row belongs to the document's product, not to an item line: a product on several item
    // lines of the document takes its DAR amounts on its first line only, so each counts once. The
    // first line is looked up only for the lines that have DAR rows (a few items of the document
    // through the staging index), not grouped over the whole staging table.
    const std::string primeiraLinha =
        "V.NUM_ITEM = (SELECT MIN(P.NUM_ITEM) FROM #ENTRADAS_C100 P WHERE P.CD_EMP = V.CD_EMP"
        " AND P.CD_FILIAL = V.CD_FILIAL AND P.CD_DOC = V.CD_DOC AND P.COD_ITEM = V.COD_ITEM)";
    // The DAR items summed per product, so that a product with several DAR rows does not repeat its
    // item line in the sums either.
    const std::string darPorProduto =
        "(SELECT D.CD_EMP, D.CD_FILIAL, D.CD_NF, D.CD_PROD, SUM(D.VLR_BASE_SUBS) AS VLR_BASE_SUBS,"
        " SUM(D.VLR_ICMS_SUBS) AS VLR_ICMS_SUBS FROM EST_NF_ENT_DAR_IT D" +
        darDosDocumentos(o, filiais) + " GROUP BY D.CD_EMP, D.CD_FILIAL, D.CD_NF, D.CD_PROD)";
    // A movement-58 document reports its VLR_NF once per group: the inner groups that the CST-60
    // rewrite merges take it once, not once each.
    const std::string interna =
        "SELECT V.CD_EMP, V.CD_FILIAL, V.CD_DOC, " + chaveSql("V.", "CD_DOC") +
        " AS COD_CONTROLE,"
        " CASE WHEN " +
        cst60 + " THEN LEFT(V.CST_ICMS, 1) " + Concat() +
        " '60' ELSE V.CST_ICMS END AS CST_ICMS,"
        " V.CFOP,"
        " CASE WHEN V.TP_MOV = 58 THEN V.VLR_NF ELSE SUM(V.VLR_IT * V.QT_IT - V.VLR_DESC_IT) END AS "
        "VLR_OPERACAO,"
        " CASE WHEN V.TP_MOV = 58 THEN 1 ELSE 0 END AS DOC_58,"
        " CASE WHEN " +
        cst60 +
        " THEN 0 ELSE SUM(V.VLR_BASE_ICMS) END AS VLR_BASE_ICMS,"
        " CASE WHEN " +
        cst60 +
        " THEN 0 ELSE V.ALIQ_ICMS END AS ALIQ_ICMS,"
        " CASE WHEN " +
        cst60 +
        " THEN 0 ELSE SUM(V.VLR_ICMS_IT) END AS VLR_ICMS_IT,"
        " SUM(V.VLR_BASE_SUBS) AS VLR_BASE_SUBS, SUM(V.VLR_ICMS_SUBS) AS VLR_ICMS_SUBS,"
        " SUM(V.VLR_OUTRAS_DESPESAS_IT) AS VLR_OUTRAS_DESPESAS, SUM(V.VLR_IPI_IT) AS VLR_IPI,"
        " SUM(ISNULL(DAR.VLR_BASE_SUBS, 0)) AS BSDARE, SUM(ISNULL(DAR.VLR_ICMS_SUBS, 0)) AS ICMSDARE,"
        " SUM(V.VLR_FRETE_CABE_RATEIO) AS VLR_FRETE, SUM(V.VLR_FECOP_IT) AS VLR_FECOP,"
        " SUM(V.VLR_FECOP_ST_IT) AS VLR_FECOP_ST, SUM(V.VLR_FECOP_ST_RET_IT) AS VLR_FECOP_ST_RET,"
        " SUM(V.VLR_ICMS_DESONERADO_IT) AS VLR_ICMS_DESONERADO, SUM(V.VLR_ISENTO_IT) AS VLR_ISENTO,"
        " SUM(V.VLR_ICMS_RET_IT) AS VLR_ICMS_RET, 0 AS DIFAL, V.PART_FLAG_MICRO_EMPRESA,"
        " ISNULL(V.FLAG_VLR_ICMS_DESONERADO_DESCONTO, 0) AS FLAG_VLR_ICMS_DESONERADO_DESCONTO,"
        " ISNULL(V.FLAG_CST_60_PARA_SPED, 0) AS FLAG_CST_60_PARA_SPED"
        " FROM #ENTRADAS_C100 V LEFT OUTER JOIN " +
        darPorProduto +
        " DAR ON DAR.CD_EMP = V.CD_EMP AND DAR.CD_FILIAL = V.CD_FILIAL AND DAR.CD_NF = V.CD_DOC"
        " AND DAR.CD_PROD = V.COD_ITEM AND " +
        primeiraLinha + " WHERE V.CD_EMP = " + empresa() + " AND V.CD_FILIAL IN (" + FiliaisSql(filiais) +
        ") AND " + PeriodoSql("V.DT_ENT_SAI", o) +
        " GROUP BY V.CD_EMP, V.CD_FILIAL, V.CD_DOC, V.CST_ICMS, V.CFOP, V.ALIQ_ICMS, "
        "V.PART_FLAG_MICRO_EMPRESA,"
        " V.FLAG_VLR_ICMS_DESONERADO_DESCONTO, V.TP_MOV, V.VLR_NF, V.FLAG_CST_60_PARA_SPED";
    auto soma = [](const char* c) { return std::string("SUM(") + c + ") AS " + c; };
    // Ordered by the whole group, not by the document alone: the same order within a document on every
    // engine, and the engine's grouping sort serves the order as well.
    const std::string grupo = "CD_EMP, CD_FILIAL, CD_DOC, COD_CONTROLE, CST_ICMS, CFOP, ALIQ_ICMS, DIFAL,"
                              " PART_FLAG_MICRO_EMPRESA, FLAG_VLR_ICMS_DESONERADO_DESCONTO";
    g.mSqlC190 =
        "SELECT CD_EMP, CD_FILIAL, CD_DOC, COD_CONTROLE, CST_ICMS, CFOP,"
        " CASE WHEN MAX(DOC_58) = 1 THEN MAX(VLR_OPERACAO) ELSE SUM(VLR_OPERACAO) END AS VLR_OPERACAO, " +
        soma("VLR_BASE_ICMS") + ", ALIQ_ICMS, " + soma("VLR_ICMS_IT") + ", " + soma("VLR_BASE_SUBS") + ", " +
        soma("VLR_ICMS_SUBS") + ", " + soma("VLR_OUTRAS_DESPESAS") + ", " + soma("VLR_IPI") + ", " +
        soma("BSDARE") + ", " + soma("ICMSDARE") + ", " + soma("VLR_FRETE") +
        ", DIFAL, PART_FLAG_MICRO_EMPRESA, " + soma("VLR_FECOP") + ", " + soma("VLR_FECOP_ST") + ", " +
        soma("VLR_FECOP_ST_RET") + ", " + soma("VLR_ICMS_DESONERADO") + ", " + soma("VLR_ISENTO") + ", " +
        soma("VLR_ICMS_RET") + ", FLAG_VLR_ICMS_DESONERADO_DESCONTO FROM (" + interna +
        ") RS GROUP BY " + grupo + " ORDER BY " + grupo;
}

void Monta_Sql_C190_NFCe(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // a sale's lines are grouped within its branch: one part a branch over a list (UniaoFiliaisSql)
    g.mSqlC190 = UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            const std::string interna = Sql_Itens_C190_NFCe(
                "PDV_VD.CD_EMP = " + empresa() + " AND PDV_VD.CD_FILIAL IN (" + FiliaisSql(lista) + ") AND " +
                PeriodoSql("PDV_VD.DT_VD", o) + " AND PDV_VD_IT.ST_IT = 1");
            return chaveSql("TEMP.", "CD_VD") +
                   " AS COD_CONTROLE, CD_EMP, CD_FILIAL, CST_ICMS, CD_VD,"
                   " CAST(ROUND(SUM(VLR_CONT), 2) AS MONEY) AS VLR_CONT, CFOP,"
                   " CAST(ROUND(SUM(VLR_TOT_BASE), 2) AS MONEY) AS VLR_TOT_BASE, CAST(TX_ICMS_IT AS MONEY) "
                   "AS "
                   "TX_ICMS_IT,"
                   " CAST(ROUND(SUM(VLR_IMPOSTO), 2) AS MONEY) AS Vlr_Imposto FROM (" +
                   interna + ") TEMP GROUP BY TX_ICMS_IT, CST_ICMS, CD_VD, CFOP, CD_EMP, CD_FILIAL";
        },
        FormaFiliais().ordenada("CD_EMP, CD_FILIAL, CD_VD, CST_ICMS"));
}

void Monta_Sql_C190_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    g.mSqlC590 =
        "SELECT V.CD_EMP, V.CD_FILIAL, " + chaveSql("V.", "CD_DOC") +
        " AS COD_CONTROLE, V.CST_ICMS, V.CFOP, V.CD_DOC,"
        " SUM(V.VLR_IT * V.QT_IT - V.VLR_DESC_IT) AS VLR_OPERACAO, SUM(V.VLR_BASE_ICMS) AS VLR_BASE_ICMS,"
        " V.ALIQ_ICMS, SUM(V.VLR_ICMS_IT) AS VLR_ICMS_IT, SUM(V.VLR_BASE_SUBS) AS VLR_BASE_SUBS,"
        " SUM(V.VLR_ICMS_SUBS) AS VLR_ICMS_SUBS"
        " FROM #ENTRADAS_C100 V LEFT OUTER JOIN EST_NF_ENT_DAR_IT ON EST_NF_ENT_DAR_IT.CD_EMP = V.CD_EMP"
        " AND EST_NF_ENT_DAR_IT.CD_FILIAL = V.CD_FILIAL AND EST_NF_ENT_DAR_IT.CD_NF = V.CD_DOC"
        " AND EST_NF_ENT_DAR_IT.CD_PROD = V.COD_ITEM"
        " WHERE V.CD_EMP = " +
        empresa() + " AND V.CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + PeriodoSql("V.DT_ENT_SAI", o) +
        " AND V.TP_MOV IN (45, 46)"
        " GROUP BY V.CST_ICMS, V.CFOP, V.ALIQ_ICMS, V.CD_EMP, V.CD_FILIAL, V.CD_DOC"
        " ORDER BY V.CD_EMP, V.CD_FILIAL, V.CD_DOC, V.CST_ICMS";
}

std::string CondicaoEntradasC100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 int16_t exportacao, const std::string& alias)
{
    std::string s = alias + "CD_EMP = " + empresa() + " AND " + alias + "CD_FILIAL IN (" +
                    FiliaisSql(filiais) + ") AND " + PeriodoSql(alias + "DT_ENT_SAI", o);
    if (exportacao == 1 && o.CHK_REG_CANC_EXP) s += " AND " + alias + "STS_NF = 0";
    return s + tiposExcluidos(g, alias, exportacao) + FiltroDenegadasEntradas(g, exportacao, alias);
}

std::string FiltroDenegadasEntradas(const ContextoGeracao& g, int16_t exportacao, const std::string& alias)
{
    if ((exportacao == 0 && NumeroVersao(g.mCodVersao) >= 17) || g.mBloqueiaDenegadaInutilizada == 1)
        return " AND " + SemDenegadaInutilizadaSql(alias);
    return {};
}

std::string FiltroEntradasComItens(const ContextoGeracao& g, const std::string& alias)
{
    return FiltroDenegadasEntradas(g, 0, alias) + CondicaoEntradaComFilhos(g, 0, alias);
}

std::string Sql_Entradas_C100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                              int16_t exportacao)
{
    const std::string lista = FiliaisSql(filiais);
    // The DAR total of a document comes from its DAR rows summed apart, so that a document with several
    // DAR rows does not repeat its items in the sums below.
    const std::string tot =
        "SELECT V_SPED.CD_EMP, V_SPED.CD_FILIAL, V_SPED.CD_DOC, V_SPED.IND_OPER, V_SPED.IND_EMIT,"
        " V_SPED.VLR_NF, V_SPED.IND_PAGTO, V_SPED.VLR_MERC, V_SPED.VLR_DESC, V_SPED.VLR_ABAT,"
        " V_SPED.VLR_OUTRAS_DESP_CAB,"
        " SUM(DISTINCT V_SPED.VLR_BASE_ICMS_CAB) AS VLR_BASE_ICMS_CAB, SUM(DISTINCT V_SPED.VLR_ICMS_CAB) AS "
        "VLR_ICMS_CAB,"
        " SUM(DISTINCT V_SPED.VLR_BASE_ICMS_SUBS_CAB) AS VLR_BASE_ICMS_SUBS_CAB,"
        " SUM(DISTINCT V_SPED.VLR_ICMS_SUBS_CAB) AS VLR_ICMS_SUBS_CAB, SUM(DISTINCT V_SPED.VLR_IPI_CAB) AS "
        "VLR_IPI_CAB,"
        " SUM(V_SPED.VLR_ICMS_IT) AS VLRICMS, SUM(V_SPED.VLR_BASE_ICMS) AS BASEICMS,"
        " MAX(ISNULL(DAR.VLR_DAR_RECOLHER, 0)) AS VLR_DAR_RECOLHER"
        " FROM #ENTRADAS_C100 V_SPED LEFT OUTER JOIN (SELECT D.CD_EMP, D.CD_FILIAL, D.CD_NF,"
        " SUM(DISTINCT D.VLR_DAR_RECOLHER) AS VLR_DAR_RECOLHER FROM EST_NF_ENT_DAR D" +
        darDosDocumentos(o, filiais) +
        " GROUP BY D.CD_EMP, D.CD_FILIAL, D.CD_NF) DAR"
        " ON DAR.CD_EMP = V_SPED.CD_EMP AND DAR.CD_FILIAL = V_SPED.CD_FILIAL AND DAR.CD_NF = V_SPED.CD_DOC"
        " WHERE V_SPED.CD_EMP = " +
        empresa() + " AND V_SPED.CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("V_SPED.DT_ENT_SAI", o) +
        tiposExcluidos(g, "V_SPED.", exportacao) +
        " GROUP BY V_SPED.CD_EMP, V_SPED.CD_FILIAL, V_SPED.CD_DOC, V_SPED.IND_OPER, V_SPED.IND_EMIT, "
        "V_SPED.VLR_NF,"
        " V_SPED.IND_PAGTO, V_SPED.VLR_MERC, V_SPED.VLR_DESC, V_SPED.VLR_ABAT, V_SPED.VLR_OUTRAS_DESP_CAB";

    std::string s =
        "SELECT SPED.CD_DOC, SPED.IND_OPER, SPED.IND_EMIT, SPED.TIPO_PART, SPED.CD_ORIG, SPED.COD_MOD, "
        "SPED.STS_NF,"
        " SPED.SERIE, SPED.NR_DOC, SPED.CHAVE_NFE AS CHAVE, SPED.DT_EMI_NF, SPED.DT_ENT_SAI, SPED.VLR_NF,"
        " SPED.IND_PAGTO, SPED.VLR_DESC, SPED.VLR_ABAT, SPED.VLR_MERC, SPED.TP_FRETE, SPED.VLR_FRETE,"
        " SPED.VLR_OUTRAS_DESP_CAB, TOT.VLR_BASE_ICMS_CAB, TOT.BASEICMS, TOT.VLR_ICMS_CAB, TOT.VLRICMS,"
        " TOT.VLR_BASE_ICMS_SUBS_CAB, TOT.VLR_ICMS_SUBS_CAB, TOT.VLR_IPI_CAB, TOT.VLR_DAR_RECOLHER,"
        " SPED.NUM_ITEM, SPED.COD_ITEM, SPED.DS_PROD, SPED.QT_IT, SPED.VLR_IT, SPED.VLR_DESC_IT, "
        "SPED.VLR_BASE_ICMS,"
        " SPED.ALIQ_ICMS, SPED.VLR_ICMS_IT, SPED.VLR_BASE_SUBS, SPED.VLR_ICMS_SUBS, SPED.CST_PIS, "
        "SPED.CST_COFINS,"
        " SPED.VLR_BASE_PIS, SPED.PERC_ALIQ_PIS, SPED.VLR_PIS, SPED.VLR_BASE_COFINS, SPED.PERC_ALIQ_COFINS,"
        " SPED.VLR_COFINS, SPED.NR_LOTE, SPED.DT_FABR, SPED.DT_VALID, SPED.TIPO_MEDIC, SPED.VLR_TABELA,"
        " SPED.TP_SR_NFE, SPED.PIS_NF, SPED.COFINS_NF, SPED.FLAG_OPERADOR_LOG, SPED.PROD_MEDICAM, "
        "SPED.VLR_ITEM,"
        " 0 AS NOTA_CUPOM, SPED.CD_FILIAL, SPED.VLR_IPI_IT,"
        " CASE WHEN SPED.VLR_IPI_IT > 0 THEN ROUND(SPED.VLR_IPI_IT * 100 / SPED.VLR_ITEM, 2) ELSE 0 END AS "
        "PERC_IPI,"
        " SPED.CST_ICMS, SPED.CFOP, SPED.CD_NT_OP, SPED.CANCEL_FORA_PRAZO, SPED.PROTOCOLO_CANCEL, "
        "SPED.POSSUI_DARE,"
        " SPED.NUM_DARE, SPED.VALOR_DARE, SPED.DT_VENCTO_DARE, SPED.DT_RECOLHIMENTO_DARE, SPED.UF,"
        " SPED.NOTA_DENEGADA, SPED.FLAG_MOV_OP_NFE_CPL, SPED.CD_NF_SAI, SPED.VLR_FECOP, "
        "SPED.ALIQ_ICMS_INTERNO,"
        " SPED.TP_MOV, SPED.VLR_ICMS_DESONERADO, SPED.PART_FLAG_MICRO_EMPRESA, SPED.BASE_ICMS_SIMPLES,"
        " ISNULL(SPED.ALIQ_SIMPLES, 0) AS ALIQ_SIMPLES, SPED.VLR_ICMS_SIMPLES, SPED.VLR_CUSTO_MD,"
        " SPED.VLR_ICMS_DESONERADO_IT, SPED.VLR_FECOP_ST, SPED.VLR_FECOP_ST_RET, SPED.VLR_FECOP_ST_IT,"
        " SPED.FLAG_VLR_ICMS_DESONERADO_DESCONTO, SPED.VLR_ICMS_RET_IT, SPED.VLR_BASE_ICMS_RET_IT,"
        " SPED.VLR_ICMS_OP_IT, SPED.VLR_BASE_SUBS_CONV_IT, SPED.VLR_ICMS_SUBS_CONV_IT, SPED.CD_MOV_OP,"
        " SPED.ALIQ_INTERNA_PROD, SPED.FLAG_CST_60_PARA_SPED, SPED.INUTILIZADO, SPED.UN_MED";
    // The C101's DAR of the linked output invoice, summed in the query rather than read by a statement
    // per document: the company's rows to the destination of the invoice the entry returns, when the
    // invoice has a link to an entry; 0 without a DAR, and the entry keeps its C100. Each staged row seeks
    // its invoice's DAR rows by their key, so the query reads the month's returns, not every DAR row of
    // the company.
    if (ApuraC101(g))
        s += ", ISNULL((SELECT SUM(D.VLR_DAR_RECOLHER) FROM EST_NF_SAI_DAR D WHERE D.CD_EMP = " + empresa() +
             " AND D.CD_FILIAL = SPED.CD_FILIAL AND D.CD_NF = SPED.CD_NF_SAI AND D.UF_DESTINO = 1"
             " AND EXISTS (SELECT 1 FROM EST_NF_SAI_NF_ENT L WHERE L.CD_EMP = D.CD_EMP"
             " AND L.CD_FILIAL = D.CD_FILIAL AND L.CD_NF_SAI = D.CD_NF)), 0) AS VLR_DAR_ORIG";
    if (g.mFilialNaoOptanteRotRS == 1)
        s += ", " + ResponsavelRetencaoSql("SPED.") + " AS COD_RESP_RET_RS, CASE WHEN " +
             CondicaoC180RS(g, "SPED.") + " THEN 1 ELSE 0 END AS ITEM_C180_RS";
    s += " FROM #ENTRADAS_C100 SPED INNER JOIN (" + tot +
         ") TOT ON TOT.CD_EMP = SPED.CD_EMP AND TOT.CD_FILIAL = SPED.CD_FILIAL AND TOT.CD_DOC = SPED.CD_DOC"
         " AND TOT.IND_OPER = SPED.IND_OPER AND TOT.IND_EMIT = SPED.IND_EMIT";
    s += " WHERE " + CondicaoEntradasC100(g, o, filiais, exportacao, "SPED.");
    return s + " ORDER BY SPED.CD_FILIAL, SPED.CD_DOC, SPED.NUM_ITEM";
}

bool ApuraC101(const ContextoGeracao& g)
{
    return g.mCodVersao > "009";
}

std::string CondicaoEntradaComFilhos(const ContextoGeracao& g, int16_t exportacao, const std::string& alias)
{
    // the export file writes every row's items, whatever its C100
    if (exportacao == 1) return {};
    // C100EntradaCurta itself, asked for each kind of row: cancelled (STS_NF 1), denied (NOTA_DENEGADA 1),
    // unused (INUTILIZADO not 0), each read as the writer reads it (NULL as 0); every kind it writes
    // short is left out
    const std::string casos[] = {"ISNULL(" + alias + "STS_NF, 0) = 1", DenegadaSql(alias) + " = 1",
                                 InutilizadoSql(alias) + " <> 0"};
    const int versao = NumeroVersao(g.mCodVersao);
    std::string c;
    for (int tipo = 1; tipo < 8; ++tipo) {
        const bool sts = tipo & 1, denegada = tipo & 2, inutilizado = tipo & 4;
        if (!C100EntradaCurta(versao, exportacao, sts, denegada, inutilizado)) continue;
        // a kind already left out by one of its parts adds nothing
        bool coberto = false;
        for (int parte = 1; parte < tipo && !coberto; ++parte)
            coberto = (parte & tipo) == parte && C100EntradaCurta(versao, exportacao, parte & 1, parte & 2 ? 1 : 0,
                                                                   parte & 4 ? 1 : 0);
        if (coberto) continue;
        std::string termo;
        for (int i = 0; i < 3; ++i)
            if (tipo & (1 << i)) termo += (termo.empty() ? "" : " AND ") + casos[i];
        c += " AND NOT (" + termo + ")";
    }
    return c;
}

bool ExisteEntradaC100Com(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                          const std::string& coluna)
{
    // the codes of a document's complements: a short line has none
    return !AbreConsulta("SELECT TOP 1 SPED.CD_DOC FROM #ENTRADAS_C100 SPED WHERE " +
                             CondicaoEntradasC100(g, o, filiais, g.mGeraExportacao, "SPED.") +
                             CondicaoEntradaComFilhos(g, g.mGeraExportacao, "SPED.") + " AND SPED." + coluna +
                             " = 1",
                         true)
                .eof();
}

std::string Sql_Existe_Entrada_Ajuste(const ContextoGeracao& g, const OpcoesGeracao& o,
                                      const std::string& filiais, const std::string& condicao)
{
    // the document's values as the writer keeps them: from its last item row (NUM_ITEM order)
    return "SELECT TOP 1 SPED.CD_DOC FROM #ENTRADAS_C100 SPED WHERE " +
           CondicaoEntradasC100(g, o, filiais, g.mGeraExportacao, "SPED.") +
           CondicaoEntradaComFilhos(g, g.mGeraExportacao, "SPED.") + " AND ISNULL(SPED.STS_NF, 0) = 0 AND " +
           condicao + " AND SPED.NUM_ITEM = (SELECT MAX(U.NUM_ITEM) FROM #ENTRADAS_C100 U WHERE " +
           CondicaoEntradasC100(g, o, filiais, g.mGeraExportacao, "U.") +
           " AND U.CD_FILIAL = SPED.CD_FILIAL AND U.CD_DOC = SPED.CD_DOC)";
}

std::string Sql_Existe_Entrada_Difal(const ContextoGeracao& g, const OpcoesGeracao& o,
                                     const std::string& filiais, int tpMov, const Decimal& aliquotaFilial)
{
    return Sql_Existe_Entrada_Ajuste(
        g, o, filiais,
        "SPED.TP_MOV = " + std::to_string(tpMov) + " AND ISNULL(SPED.UF, '') <> " + TextoSql(g.mUfFilial) +
            " AND ISNULL(SPED.ALIQ_ICMS_INTERNO, 0) <> " + aliquotaFilial.texto());
}

std::optional<Decimal> AliquotaIcms(const std::string& ufOrigem, const std::string& ufDestino)
{
    db::Recordset rs =
        AbreConsulta("SELECT TOP 1 ALIQ_ICMS FROM EST_TRIB_ALIQ_ICMS WHERE UF_ORIG = " + TextoSql(ufOrigem) +
                         " AND UF_DEST = " + TextoSql(ufDestino),
                     true);
    if (rs.eof() || rs["ALIQ_ICMS"].nulo()) return std::nullopt;
    return rs["ALIQ_ICMS"].decimal();
}

} // namespace ambrel::fiscal
