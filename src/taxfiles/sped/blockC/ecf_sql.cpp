// The queries of the fiscal-printer group (C400 to C490) and of the map preparation.
//
// A day compared with a date column covers the whole day (a sale stored with its time still belongs
// to its reduction Z); tax-code endings are compared as text.
#include "taxfiles/sped/blockC/ecf.h"

#include "data/data_sql.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

namespace ambrel::fiscal {

namespace {

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

// The whole day of a date column (PeriodoDiasSql).
std::string diaSql(const std::string& coluna, const DataHora& dia)
{
    return PeriodoDiasSql(coluna, dia, dia);
}

// The map of a reduction Z: by its key when it has one, else by branch, till and day.
std::string mapaSql(const ReducaoZ& z)
{
    std::string s = "PDV_MAPA_RESUMO.CD_EMP = " + empresa() +
                    " AND PDV_MAPA_RESUMO.CD_FILIAL = " + std::to_string(z.filial) + " AND " +
                    diaSql("PDV_MAPA_RESUMO.DT_ECF", z.dia) +
                    " AND PDV_MAPA_RESUMO.CD_CX = " + std::to_string(z.caixa) +
                    " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE,0) = 0";
    if (z.cdCtr) s += " AND PDV_MAPA_RESUMO.CD_CTR = " + std::to_string(*z.cdCtr);
    return s;
}

// The day's sales of a reduction Z.
std::string vendasSql(const ReducaoZ& z)
{
    return "PDV_VD.CD_EMP = " + empresa() + " AND PDV_VD.CD_FILIAL = " + std::to_string(z.filial) + " AND " +
           diaSql("PDV_VD.DT_VD", z.dia) + " AND PDV_VD.CD_CX = " + std::to_string(z.caixa);
}

const char* kItensDaVenda = "PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_IT.CD_FILIAL = PDV_VD.CD_FILIAL AND "
                            "PDV_VD_IT.CD_VD = PDV_VD.CD_VD";

// The item's value net of its share of the coupon discount.
const char* kLiquido = "(ISNULL(PDV_VD_IT.TOT_IT,0) - ISNULL(PDV_VD_IT.VLR_DESC_TOT_RAT,0))";

// Tax-code endings per totalizer (C425).
std::string situacoes(std::string_view tipoTrib)
{
    if (tipoTrib == "T" || tipoTrib == "S") return "('00','20')";
    if (tipoTrib == "F") return "('10','60','70')";
    if (tipoTrib == "I" || tipoTrib == "IS") return "('40')";
    if (tipoTrib == "N" || tipoTrib == "NS") return "('41')";
    return {};
}

// The sales (alias V) of a map's (alias M) till on the map's day.
std::string vendasDoMapa(const std::string& m)
{
    return "V.CD_EMP = " + m + ".CD_EMP AND V.CD_FILIAL = " + m + ".CD_FILIAL AND V.CD_CX = " + m +
           ".CD_CX AND V.DT_VD >= " + m + ".DT_ECF AND V.DT_VD < DATEADD(day, 1, " + m + ".DT_ECF)";
}

// The company's maps of the period of the branches, as an UPDATE of PDV_MAPA_RESUMO names them.
std::string mapasDoPeriodo(const OpcoesGeracao& o, const std::string& filiais)
{
    return "PDV_MAPA_RESUMO.CD_EMP = " + empresa() + " AND PDV_MAPA_RESUMO.CD_FILIAL IN ( " +
           FiliaisSql(filiais) + ") AND " + PeriodoSql("PDV_MAPA_RESUMO.DT_ECF", o);
}

// Whether the map's till printed a coupon (a sale not documented by an NFC-e, whatever its status) on
// the map's day.
std::string cupomNoDia()
{
    return "EXISTS (SELECT 1 FROM PDV_VD V WHERE " + vendasDoMapa("PDV_MAPA_RESUMO") +
           " AND ISNULL(V.FLAG_NFCE, 0) = 0)";
}

// The rate whose T (or S) totalizer an item of a coupon falls under: a reduced base (ending "20" with a
// TX_RED_IT above 0) its effective rate, rounded to the cent, when the day's map has a totalizer at
// that rate, else its nominal rate.
std::string TaxaTotalizadorSql(const ReducaoZ& z, int tipoImposto)
{
    const std::string efetiva = "ROUND(PDV_VD_IT.TX_ICMS_IT * PDV_VD_IT.TX_RED_IT / 100.000, 2)";
    // the day's map writes a totalizer at that rate (its C420 sums the rate rows above 0)
    const std::string noMapa =
        "(SELECT SUM(ISNULL(PDV_MAPA_RESUMO_CPL.BASE_CALC,0)) FROM PDV_MAPA_RESUMO INNER JOIN PDV_MAPA_RESUMO_CPL ON"
        " PDV_MAPA_RESUMO_CPL.CD_EMP = PDV_MAPA_RESUMO.CD_EMP AND"
        " PDV_MAPA_RESUMO_CPL.CD_FILIAL = PDV_MAPA_RESUMO.CD_FILIAL AND"
        " PDV_MAPA_RESUMO_CPL.CD_CTR = PDV_MAPA_RESUMO.CD_CTR WHERE " +
        mapaSql(z) + " AND PDV_MAPA_RESUMO_CPL.TIPO_IMPOSTO = " + std::to_string(tipoImposto) +
        " AND PDV_MAPA_RESUMO_CPL.TX_ICMS = " + efetiva + ") > 0";
    return "CASE WHEN RIGHT(PDV_VD_IT.CD_TRIB_FC,2) = '20' AND ISNULL(PDV_VD_IT.TX_RED_IT,0) > 0 AND " + noMapa +
           " THEN " + efetiva + " ELSE PDV_VD_IT.TX_ICMS_IT END";
}

} // namespace

std::string SqlExisteReducao(const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches one part a branch (UniaoFiliaisSql), each seeking its period
    return " " + UniaoFiliaisSql(
                     filiais,
                     [&](const std::string& lista) {
                         return "CD_EMP FROM PDV_MAPA_RESUMO WHERE PDV_MAPA_RESUMO.CD_EMP = " + empresa() +
                                " AND PDV_MAPA_RESUMO.CD_FILIAL IN ( " + FiliaisSql(lista) + ") AND " +
                                PeriodoSql("PDV_MAPA_RESUMO.DT_ECF", o);
                     },
                     FormaFiliais().primeiras(1));
}

std::string CondicaoMapasComCupom(const OpcoesGeracao& o, const std::string& filiais)
{
    return mapasDoPeriodo(o, filiais) + " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE, 0) <> 0 AND " + cupomNoDia();
}

std::string CondicaoMapasSomenteNfce(const OpcoesGeracao& o, const std::string& filiais)
{
    return mapasDoPeriodo(o, filiais) +
           " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE, 0) = 0 AND EXISTS (SELECT 1 FROM PDV_VD V WHERE " +
           vendasDoMapa("PDV_MAPA_RESUMO") + " AND V.FLAG_NFCE = 1) AND NOT " + cupomNoDia();
}

std::string SqlMapasSemVenda(const OpcoesGeracao& o, const std::string& filiais)
{
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            return "M.CD_FILIAL, M.CD_CX, M.DT_ECF, M.CD_CTR, M.VLR_VEND_BRUTA FROM PDV_MAPA_RESUMO M"
                   " LEFT JOIN PDV_VD V ON " +
                   vendasDoMapa("M") + " WHERE M.CD_EMP = " + empresa() + " AND M.CD_FILIAL IN ( " +
                   FiliaisSql(lista) + ") AND " + PeriodoSql("M.DT_ECF", o) + " AND V.CD_EMP IS NULL";
        },
        FormaFiliais().ordenada("M.CD_FILIAL, M.CD_CX, M.DT_ECF, M.CD_CTR",
                                "CD_FILIAL, CD_CX, DT_ECF, CD_CTR"));
}

std::string SqlC400(const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches one part a branch (UniaoFiliaisSql), each seeking its period
    return " " + UniaoFiliaisSql(
                     filiais,
                     [&](const std::string& lista) {
                         return "'C400' AS REG, ISNULL(PDV_CX.MODELO_ECF,'0') AS ECF_MOD, '2D' AS COD_MOD,"
                                " PDV_CX.NR_SERIE_IMP AS ECF_FAB, PDV_MAPA_RESUMO.CD_CX AS ECF_CX, "
                                "PDV_MAPA_RESUMO.CD_FILIAL"
                                " FROM PDV_MAPA_RESUMO INNER JOIN PDV_CX ON PDV_CX.CD_EMP = "
                                "PDV_MAPA_RESUMO.CD_EMP AND"
                                " PDV_CX.CD_FILIAL = PDV_MAPA_RESUMO.CD_FILIAL AND PDV_CX.CD_CX = "
                                "PDV_MAPA_RESUMO.CD_CX"
                                " WHERE PDV_MAPA_RESUMO.CD_EMP = " +
                                empresa() + " AND PDV_MAPA_RESUMO.CD_FILIAL IN ( " + FiliaisSql(lista) +
                                ") AND " + PeriodoSql("PDV_MAPA_RESUMO.DT_ECF", o) +
                                " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE, 0) = 0";
                     },
                     FormaFiliais().distintas().ordenada("PDV_MAPA_RESUMO.CD_FILIAL, PDV_MAPA_RESUMO.CD_CX",
                                                         "CD_FILIAL, ECF_CX"));
}

std::string SqlC405(const OpcoesGeracao& o, int32_t filial, int32_t caixa)
{
    return " SELECT DISTINCT 'C405' AS REG, PDV_MAPA_RESUMO.CD_CTR, DT_ECF AS DT_DOC, CONT_REINICIO AS CRO,"
           " CONT_RED_Z AS CRZ, CONT_ORD_OP_FIN AS NUM_COO_FIN, VLR_GT_FIN AS GT_FIN, VLR_VEND_BRUTA AS "
           "VL_BRT,"
           " ISNULL(VLR_ISSQN,0) AS VLR_ISSQN, ISNULL(VLR_CANCEL_ISSQN,0) AS VLR_CANCEL_ISSQN,"
           " ISNULL(VLR_DESC_ISSQN,0) AS VLR_DESC_ISSQN,"
           " ISNULL(VLR_N_INCIDENCIA_ISSQN,0) AS VLR_N_INCIDENCIA_ISSQN,"
           " ISNULL(VLR_ISENTAS_ISSQN,0) AS VLR_ISENTAS_ISSQN"
           " FROM PDV_MAPA_RESUMO INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_MAPA_RESUMO.CD_EMP AND"
           " PDV_CX.CD_FILIAL = PDV_MAPA_RESUMO.CD_FILIAL AND PDV_CX.CD_CX = PDV_MAPA_RESUMO.CD_CX"
           " WHERE PDV_MAPA_RESUMO.CD_EMP = " +
           empresa() + " AND PDV_MAPA_RESUMO.CD_FILIAL = " + std::to_string(filial) +
           " AND " + PeriodoSql("PDV_MAPA_RESUMO.DT_ECF", o) +
           " AND PDV_MAPA_RESUMO.CD_CX = " + std::to_string(caixa) +
           " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE,0) = 0 ORDER BY DT_ECF, PDV_MAPA_RESUMO.CD_CTR";
}

std::string SqlC410(const ReducaoZ& z)
{
    return " SELECT SUM(VLR_PIS) AS VLR_PIS, SUM(VLR_COFINS) AS VLR_COFINS FROM V_PDV_VD_IT WHERE CD_EMP = " +
           empresa() + " AND CD_FILIAL = " + std::to_string(z.filial) + " AND " + diaSql("DT_VD", z.dia) +
           " AND CD_CX = " + std::to_string(z.caixa) +
           // the day's NFC-e carries its PIS and COFINS in its own C100
           " AND NOT EXISTS (SELECT 1 FROM PDV_VD V WHERE V.CD_EMP = V_PDV_VD_IT.CD_EMP AND V.CD_FILIAL ="
           " V_PDV_VD_IT.CD_FILIAL AND V.CD_VD = V_PDV_VD_IT.CD_VD AND ISNULL(V.FLAG_NFCE, 0) <> 0)";
}

std::string SqlC420(const ReducaoZ& z, int16_t geraServico)
{
    const std::string mapa = mapaSql(z);
    const std::string taxas = " FROM PDV_MAPA_RESUMO INNER JOIN PDV_MAPA_RESUMO_CPL ON"
                              " PDV_MAPA_RESUMO_CPL.CD_EMP = PDV_MAPA_RESUMO.CD_EMP AND"
                              " PDV_MAPA_RESUMO_CPL.CD_FILIAL = PDV_MAPA_RESUMO.CD_FILIAL AND"
                              " PDV_MAPA_RESUMO_CPL.CD_CTR = PDV_MAPA_RESUMO.CD_CTR WHERE " +
                              mapa;
    // A rate part: one row per rate of the map's rate rows of that tax.
    auto porTaxa = [&](const char* id, int tipo, int ordem) {
        return std::string("SELECT '") + id +
               "' AS ID_COD, PDV_MAPA_RESUMO_CPL.TX_ICMS AS COD_TOT_PAR,"
               " SUM(ISNULL(PDV_MAPA_RESUMO_CPL.BASE_CALC,0)) AS VLR_ACUM_TOT, " +
               std::to_string(ordem) + " AS ORDEM" + taxas +
               " AND PDV_MAPA_RESUMO_CPL.TIPO_IMPOSTO = " + std::to_string(tipo) +
               " GROUP BY PDV_MAPA_RESUMO_CPL.TX_ICMS";
    };
    // A part read from the map alone: one amount per map.
    auto doMapa = [&](const char* id, int codigo, const char* coluna, int ordem) {
        return std::string("SELECT '") + id + "' AS ID_COD, " + std::to_string(codigo) +
               " AS COD_TOT_PAR, SUM(ISNULL(PDV_MAPA_RESUMO." + coluna + ",0)) AS VLR_ACUM_TOT, " +
               std::to_string(ordem) + " AS ORDEM FROM PDV_MAPA_RESUMO WHERE " + mapa;
    };
    std::string s = porTaxa("T", 0, 1) + " UNION ALL " + doMapa("F", 1, "VLR_BASE_ICMS_SUBS", 2) +
                    " UNION ALL " + doMapa("I", 1, "VLR_ISENTAS", 3) + " UNION ALL " +
                    doMapa("N", 1, "VLR_N_TRIB", 4) + " UNION ALL " + doMapa("DT", 0, "VLR_DESC", 5) +
                    " UNION ALL " + doMapa("CAN-T", 0, "VLR_CANC", 6);
    if (geraServico == 1)
        s += " UNION ALL " + porTaxa("S", 1, 7) + " UNION ALL " + doMapa("DS", 0, "VLR_DESC_ISSQN", 8) +
             " UNION ALL " + doMapa("CAN-S", 1, "VLR_CANCEL_ISSQN", 9) + " UNION ALL " +
             doMapa("NS", 1, "VLR_N_INCIDENCIA_ISSQN", 10) + " UNION ALL " +
             doMapa("IS", 1, "VLR_ISENTAS_ISSQN", 11);
    return "SELECT ID_COD, COD_TOT_PAR, VLR_ACUM_TOT, ORDEM FROM (" + s +
           ") TOTAIS ORDER BY ORDEM, COD_TOT_PAR";
}

std::string SqlC425(const ReducaoZ& z, std::string_view tipoTrib, const Decimal& aliquota,
                    int16_t geraServico)
{
    const bool servico = geraServico == 1 && !tipoTrib.empty() && tipoTrib.back() == 'S';
    std::string s =
        "SELECT PDV_VD_IT.CD_PROD, SUM(PDV_VD_IT.QT_IT) AS QTDE,"
        " SUM(CASE WHEN " +
        std::string(kLiquido) + " > 0 THEN " + kLiquido +
        " ELSE 0 END) AS VLR_IT,"
        " SUM(ISNULL(PDV_VD_IT.VLR_PIS,0)) AS VLR_PIS, SUM(ISNULL(PDV_VD_IT.VLR_COFINS,0)) AS VLR_COFINS"
        " FROM EST_PROD INNER JOIN PDV_VD_IT ON EST_PROD.CD_EMP = PDV_VD_IT.CD_EMP AND"
        " EST_PROD.CD_PROD = PDV_VD_IT.CD_PROD INNER JOIN PDV_VD ON " +
        kItensDaVenda + " WHERE " + vendasSql(z) +
        " AND ISNULL(PDV_VD.FLAG_NFCE,0) = 0 AND ISNULL(PDV_VD_IT.TIPO_IMPOSTO,0) = " +
        (servico ? "1" : "0") + " AND RIGHT(PDV_VD_IT.CD_TRIB_FC,2) IN " + situacoes(tipoTrib) +
        " AND PDV_VD_IT.ST_IT = 1 AND PDV_VD.ST_VD = 0";
    if ((tipoTrib == "T" || tipoTrib == "S") && aliquota > Decimal(0))
        s += " AND " + TaxaTotalizadorSql(z, servico ? 1 : 0) + " = " + aliquota.texto();
    return s + " GROUP BY EST_PROD.CD_UN_VD, PDV_VD_IT.CD_PROD ORDER BY PDV_VD_IT.CD_PROD";
}

std::string SqlC460(const ReducaoZ& z, int16_t servico)
{
    std::string s =
        "SELECT ISNULL(PDV_VD.NR_ECF,0) AS NR_ECF, ISNULL(PDV_VD.CGC_CPF,'') AS CGC_CPF,"
        " PDV_VD.VLR_LIQ_VD AS VLR_VD, CASE WHEN PDV_VD.ST_VD = 0 THEN '00' ELSE '02' END AS ST_VD,"
        " PDV_VD_IT.ST_IT, PDV_VD.CD_VD, PDV_VD.DT_VD, PDV_VD_IT.CD_PROD, ISNULL(PDV_VD_IT.TX_ICMS_IT,0) AS"
        " TX_ICMS_IT, ISNULL(PDV_VD_IT.TX_RED_IT,0) AS TX_RED_IT, PDV_VD_IT.CD_TRIB_FC,"
        " PDV_VD_IT.QT_IT,"
        " CASE WHEN " +
        std::string(kLiquido) + " > 0 THEN " + kLiquido +
        " ELSE 0 END AS TOT_IT,"
        " ISNULL((SELECT SUM(C.QT_IT) FROM V_PDV_VD_IT_CANCEL C WHERE C.CD_EMP = PDV_VD.CD_EMP AND"
        " C.CD_FILIAL = PDV_VD.CD_FILIAL AND C.DT_VD = PDV_VD.DT_VD AND C.CD_VD = PDV_VD.CD_VD AND"
        " C.CD_PROD = PDV_VD_IT.CD_PROD),0) AS QTDE_ITENS_CANC,"
        " ISNULL((SELECT SUM(S.TOT_IT) FROM V_PDV_VD_IT S WHERE S.CD_EMP = PDV_VD.CD_EMP AND"
        " S.CD_FILIAL = PDV_VD.CD_FILIAL AND S.DT_VD = PDV_VD.DT_VD AND S.CD_VD = PDV_VD.CD_VD AND"
        " S.TIPO_IMPOSTO = 1),0) AS VALOR_SERVICO,"
        " ISNULL(PDV_VD_IT.VLR_PIS,0) AS VLR_PIS, ISNULL(PDV_VD_IT.VLR_COFINS,0) AS VLR_COFINS"
        // CROSS JOIN with the items' key in the WHERE: the embedded engine then reads the day's sales
        // first and their items by key, not the branch's every item (the same rows on any server)
        " FROM PDV_VD CROSS JOIN PDV_VD_IT"
        " LEFT JOIN RC_CLI ON RC_CLI.CD_EMP = PDV_VD.CD_EMP AND RC_CLI.CD_CLI = PDV_VD.CD_CLI"
        " INNER JOIN EST_PROD ON EST_PROD.CD_EMP = PDV_VD_IT.CD_EMP AND EST_PROD.CD_PROD = PDV_VD_IT.CD_PROD"
        " LEFT JOIN EST_PROD_UN_MED ON EST_PROD_UN_MED.CD_EMP = EST_PROD.CD_EMP AND"
        " EST_PROD_UN_MED.CD_CTR_UN = EST_PROD.CD_UN_VD"
        " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = PDV_VD_IT.CD_EMP AND"
        " EST_PROD_CPL.CD_FILIAL = PDV_VD_IT.CD_FILIAL AND EST_PROD_CPL.CD_PROD = PDV_VD_IT.CD_PROD"
        " WHERE " +
        std::string(kItensDaVenda) + " AND " + vendasSql(z) + " AND ISNULL(PDV_VD.FLAG_NFCE, 0) = 0";
    if (servico == 0) s += " AND ISNULL(PDV_VD_IT.TIPO_IMPOSTO, 0) = 0";
    return s + " ORDER BY PDV_VD.CD_VD, ST_VD, PDV_VD_IT.TX_ICMS_IT, PDV_VD_IT.CD_IT";
}

std::string SqlC490(const ReducaoZ& z)
{
    const std::string r = "RIGHT(PDV_VD_IT.CD_TRIB_FC,2)";
    const std::string reduzido = "ISNULL(PDV_VD_IT.TX_RED_IT,0) > 0 AND " + r + " = '20'";
    const std::string n = kLiquido;
    return "SELECT CD_TRIB_FC, TX_ICMS_IT, SUM(VLR_TOT_BASE) AS BASE_ICMS, SUM(VLR_IMPOSTO) AS VLR_ICMS,"
           " SUM(TOT_IT) AS TOT_IT FROM (SELECT CASE WHEN " +
           r + " = '20' THEN '00' ELSE " + r + " END AS CD_TRIB_FC, CASE WHEN " + r +
           " IN ('00','20') THEN " + n + " ELSE NULL END AS VLR_TOT_BASE, CASE WHEN " + reduzido +
           " THEN PDV_VD_IT.TX_ICMS_IT * PDV_VD_IT.TX_RED_IT / 100.000 ELSE ISNULL(PDV_VD_IT.TX_ICMS_IT,0)"
           " END AS TX_ICMS_IT, CASE WHEN " +
           reduzido + " THEN " + n +
           " * PDV_VD_IT.TX_RED_IT / 100.000 * PDV_VD_IT.TX_ICMS_IT / 100.000 ELSE " + n +
           " * ISNULL(PDV_VD_IT.TX_ICMS_IT,0) / 100.000 END AS VLR_IMPOSTO, " + n +
           " AS TOT_IT FROM PDV_VD_IT INNER JOIN PDV_VD ON " + kItensDaVenda + " WHERE " + vendasSql(z) +
           " AND ISNULL(PDV_VD.FLAG_NFCE,0) = 0 AND PDV_VD.ST_VD = 0 AND PDV_VD_IT.ST_IT = 1"
           " AND ISNULL(PDV_VD_IT.TIPO_IMPOSTO,0) = 0) TEMP"
           " GROUP BY TX_ICMS_IT, CD_TRIB_FC";
}

} // namespace ambrel::fiscal
