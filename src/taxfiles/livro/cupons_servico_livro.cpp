// The electronic book's service coupons of block A: A350 per coupon with a service item, A360 per
// service item.
//
// A coupon is (branch, sale); its rows come together in the order of till, day and coupon number. A
// till with two reductions Z on one day is joined to one of them (the lowest CD_CTR), so each item
// gives one line.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

#include <optional>
#include <utility>

namespace ambrel::fiscal {

namespace {

// Sums of a coupon's items: cancelled (sale not 0 or item 2), discounts and base of the valid items; of
// the period's sales of the branches alone, which lead (taken DISTINCT by their key and apart, one part
// a branch, so that the engine seeks them by the date's index), each seeking its sale row and its items by
// key: the coupons they join are the period's, and no other sale of the branches' history is summed.
std::string tributos(const OpcoesGeracao& o, const std::string& filiais)
{
    // An item of a valid sale whose ST_IT is neither 1 nor 2 meets neither condition, so it enters
    // no sum at all.
    const char* valido = "PDV_VD.ST_VD = 0 AND PDV_VD_IT.ST_IT = 1";
    const char* cancelado = "(PDV_VD.ST_VD <> 0 OR PDV_VD_IT.ST_IT = 2)";
    const char* bruto = "ISNULL(PDV_VD_IT.QT_IT, 0) * ISNULL(PDV_VD_IT.VLR_IT, 0)";
    // The ELSE 0 gives a coupon without matching items a sum of 0 instead of NULL, and the amounts
    // of the A350 line are read from these sums.
    auto soma = [](const std::string& quando, const std::string& valor) {
        return "SUM(CASE WHEN " + quando + " THEN " + valor + " ELSE 0 END)";
    };
    // One row per sale, with goods (TIPO_IMPOSTO 0) and services (1) summed apart. For a valid
    // service item of 2 x 50,00 with TOT_IT 90,00 and a rate of 5, the discount is 100 - 90 = 10,
    // the base 90 and the ISS 90 * 5 / 100 = 4,50. A NULL TOT_IT counts as 0, so the item's whole
    // gross goes to the discount.
    return "SELECT PDV_VD.CD_EMP, PDV_VD.CD_FILIAL, PDV_VD.CD_VD, PDV_VD.DT_VD, " +
           soma(std::string(cancelado) + " AND PDV_VD_IT.TIPO_IMPOSTO = 0", bruto) +
           " AS VALOR_CANCEL_ICMS, " +
           soma(std::string(cancelado) + " AND PDV_VD_IT.TIPO_IMPOSTO = 1", bruto) +
           " AS VALOR_CANCEL_ISS, " +
           soma(std::string(valido) + " AND PDV_VD_IT.TIPO_IMPOSTO = 0",
                std::string(bruto) + " - ISNULL(PDV_VD_IT.TOT_IT, 0)") +
           " AS VALOR_DESC_ICMS, " +
           soma(std::string(valido) + " AND PDV_VD_IT.TIPO_IMPOSTO = 1",
                std::string(bruto) + " - ISNULL(PDV_VD_IT.TOT_IT, 0)") +
           " AS VALOR_DESC_ISS, " +
           soma(std::string(valido) + " AND PDV_VD_IT.TIPO_IMPOSTO = 1", "ISNULL(PDV_VD_IT.TOT_IT, 0)") +
           " AS VALOR_BASE_ISS, " +
           soma(std::string(valido) + " AND PDV_VD_IT.TIPO_IMPOSTO = 1",
                "ISNULL(PDV_VD_IT.TOT_IT, 0) * ISNULL(PDV_VD_IT.TX_ICMS_IT, 0) / 100") +
           " AS VALOR_ISS FROM (" +
           UniaoFiliaisSql(
               filiais,
               [&](const std::string& f) {
                   // The period is tested here alone: the outer statement takes the sales by the
                   // three keys this part returns, under aliases that keep them apart from
                   // PDV_VD's own columns.
                   return "V.CD_EMP AS EMP_VD, V.CD_FILIAL AS FILIAL_VD, V.CD_VD AS VD_PERIODO FROM PDV_VD V"
                          " WHERE V.CD_EMP = " +
                          std::to_string(gCodEmpresa) + " AND V.CD_FILIAL IN (" + FiliaisSql(f) + ") AND " +
                          PeriodoSql("V.DT_VD", o);
               },
               FormaFiliais().distintas()) +
           ") PERIODO CROSS JOIN PDV_VD INNER JOIN PDV_VD_IT ON PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP"
           " AND PDV_VD_IT.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_VD_IT.CD_VD = PDV_VD.CD_VD"
           " AND PDV_VD_IT.DT_VD = PDV_VD.DT_VD WHERE PDV_VD.CD_EMP = PERIODO.EMP_VD AND PDV_VD.CD_FILIAL ="
           " PERIODO.FILIAL_VD AND PDV_VD.CD_VD = PERIODO.VD_PERIODO"
           " GROUP BY PDV_VD.CD_EMP, PDV_VD.CD_FILIAL, PDV_VD.CD_VD, PDV_VD.DT_VD";
}

} // namespace

// Each row is one service item with its coupon's data and totals repeated beside it. The filter
// TIPO_IMPOSTO = 1 limits the items listed, not the totals, so a mixed coupon still brings its
// goods amounts from tributos. Cancelled items are returned too, and the generator decides which
// get a line. The joins are inner: a coupon comes out only with a reduction of its till and day
// and with its till's register.
std::string SqlLivroA350(const OpcoesGeracao& o, const std::string& filiais)
{
    // The order ends in branch, sale and item because two branches may share till, day and coupon
    // number: without CD_FILIAL and CD_VD their rows could interleave and a coupon's heading would
    // be written more than once.
    return "SELECT VD.CD_FILIAL, VD.CD_VD, VD.ST_VD, VD.NR_ECF, VD.DT_VD, VD.VLR_LIQ_VD,"
           " ISNULL(VD.CGC_CPF, '') AS CGC_CPF, PDV_CX.CD_CX, PDV_CX.NR_SERIE_IMP, MAPA.CONT_REINICIO,"
           " MAPA.CONT_RED_Z, IT.CD_PROD, IT.QT_IT, IT.VLR_IT, IT.TOT_IT, IT.TX_ICMS_IT, IT.TIPO_IMPOSTO, "
           "IT.ST_IT,"
           " TRIBUTOS.VALOR_CANCEL_ICMS, TRIBUTOS.VALOR_CANCEL_ISS, TRIBUTOS.VALOR_DESC_ICMS,"
           " TRIBUTOS.VALOR_DESC_ISS, TRIBUTOS.VALOR_BASE_ISS, TRIBUTOS.VALOR_ISS FROM PDV_VD VD"
           " INNER JOIN (" +
           tributos(o, filiais) +
           ") TRIBUTOS ON TRIBUTOS.CD_EMP = VD.CD_EMP AND TRIBUTOS.CD_FILIAL = VD.CD_FILIAL"
           " AND TRIBUTOS.CD_VD = VD.CD_VD AND TRIBUTOS.DT_VD = VD.DT_VD"
           " INNER JOIN PDV_VD_IT IT ON IT.CD_EMP = VD.CD_EMP AND IT.CD_FILIAL = VD.CD_FILIAL"
           " AND IT.CD_VD = VD.CD_VD AND IT.DT_VD = VD.DT_VD"
           " INNER JOIN PDV_MAPA_RESUMO MAPA ON MAPA.CD_EMP = VD.CD_EMP AND MAPA.CD_FILIAL = VD.CD_FILIAL"
           " AND MAPA.CD_CX = VD.CD_CX AND MAPA.DT_ECF = VD.DT_VD AND MAPA.CD_CTR = (SELECT MIN(M.CD_CTR)"
           " FROM PDV_MAPA_RESUMO M WHERE M.CD_EMP = VD.CD_EMP AND M.CD_FILIAL = VD.CD_FILIAL"
           " AND M.CD_CX = VD.CD_CX AND M.DT_ECF = VD.DT_VD)"
           " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = MAPA.CD_EMP AND PDV_CX.CD_FILIAL = MAPA.CD_FILIAL"
           " AND PDV_CX.CD_CX = MAPA.CD_CX WHERE VD.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND IT.TIPO_IMPOSTO = 1 AND VD.CD_FILIAL IN (" +
           FiliaisSql(filiais) + ") AND " + PeriodoSql("VD.DT_VD", o) +
           " ORDER BY PDV_CX.CD_CX, VD.DT_VD, VD.NR_ECF, VD.CD_FILIAL, VD.CD_VD, IT.CD_IT";
}

// Builds the coupon's line from the current row without moving the recordset, so the caller can
// still take the same row's item.
Registro RegistroLivroA350(const db::Recordset& rs)
{
    // Names the coupon for the checks below; its parts fall back to empty text, so a NULL among
    // them does not hinder the message.
    const std::string onde = "cupom " + rs["NR_ECF"].textoOu("") + " (venda " + rs["CD_VD"].textoOu("") +
                             " da filial " + rs["CD_FILIAL"].textoOu("") + ")";
    const bool normal = ExigeValor(rs["ST_VD"], onde).inteiro() == 0;
    // CGC_CPF is read without a fallback because the query already turns its NULL into ''.
    Registro r = RegistroCupomLivro("A350", {rs["CGC_CPF"].texto(), rs["CD_CX"].textoOu(""),
                                             rs["NR_SERIE_IMP"].textoOu(""), rs["CONT_REINICIO"].textoOu(""),
                                             rs["CONT_RED_Z"].textoOu(""), rs["NR_ECF"].textoOu(""),
                                             ExigeValor(rs["DT_VD"], onde).dataHora(), normal});
    // A cancelled coupon ends with its heading fields: no amounts follow, and their columns are
    // not even checked.
    if (!normal) return r;
    auto v = [&](const char* coluna) { return DecimalExigido(rs, coluna, onde); };
    // Cancellations and discounts each go as service, goods and their sum: 10,00 of cancelled
    // services and 5,00 of goods give 10,00, 5,00 and 15,00. The first amount is the sale's own
    // net value, not a sum of items.
    r.campo("9101")
        .campoValor(v("VLR_LIQ_VD"))
        .campoValor(v("VALOR_CANCEL_ISS"))
        .campoValor(v("VALOR_CANCEL_ICMS"))
        .campoValor(v("VALOR_CANCEL_ISS") + v("VALOR_CANCEL_ICMS"))
        .campoValor(v("VALOR_DESC_ISS"))
        .campoValor(v("VALOR_DESC_ICMS"))
        .campoValor(v("VALOR_DESC_ISS") + v("VALOR_DESC_ICMS"))
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campoValor(v("VALOR_BASE_ISS"))
        .campoValor(v("VALOR_ISS"))
        .campo("0,00")
        .campo("0,00")
        .campo("0,00");
    return r;
}

// `item` is the line's position within its coupon as counted by the caller, not the CD_IT of the
// sale.
Registro RegistroLivroA360(const db::Recordset& rs, long item)
{
    const std::string onde = "item do cupom " + rs["NR_ECF"].textoOu("") + " (venda " +
                             rs["CD_VD"].textoOu("") + " da filial " + rs["CD_FILIAL"].textoOu("") + ")";
    const Decimal vlr = DecimalExigido(rs, "VLR_IT", onde);
    const Decimal qt = DecimalExigido(rs, "QT_IT", onde);
    const Decimal tot = DecimalExigido(rs, "TOT_IT", onde);
    // For a service item this column holds the ISS rate, as in the VALOR_ISS of tributos.
    const Decimal tx = DecimalExigido(rs, "TX_ICMS_IT", onde);
    Registro r("A360");
    // Gross, discount and tax are worked out here from the item's own row: 2 x 50,00 with a total
    // of 90,00 at 5 gives 100,00, 10,00 and 5 / 100 * 90 = 4,50. The tax is rounded to four
    // decimals before it is formatted.
    r.campo(std::to_string(item))
        .campoCodigo(ExigeValor(rs["CD_PROD"], onde).inteiro(), "0000000000")
        .campoValor3(vlr, onde)
        .campoValor3(qt, onde)
        .campo("0")
        .campo("UN")
        .campoValor(vlr * qt)
        .campoValor(vlr * qt - tot)
        .campo("0,00")
        .campo("0,00")
        .campo("00")
        .campoValor(tot)
        .campoValor(tx)
        .campoValor((tx / Decimal(100) * tot).arredondado(4))
        .campo("0,00")
        .campo("0,00")
        .campo("0,00");
    return r;
}

// Writes each coupon's A350 followed by its A360 lines in a single pass, starting a new coupon
// whenever the branch and sale change; this holds only while the query keeps a coupon's rows
// together.
void GeraReg_Livro_A350_CuponsServico(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Cupons Fiscais Serviços - Pesquisando... Filial(is) " + filiais);
    db::Recordset rs = AbreConsulta(SqlLivroA350(o, filiais), true);
    // Empty until the first row, so that row opens a coupon whatever its key, even (0, 0).
    std::optional<std::pair<long long, long long>> cupom;
    long item = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const std::pair<long long, long long> chave{rs["CD_FILIAL"].inteiroOu(0), rs["CD_VD"].inteiroOu(0)};
        if (cupom != chave) {
            escreveLinha(g, RegistroLivroA350(rs));
            cupom = chave;
            // The numbering restarts at each coupon, so its first written item is 1.
            item = 0;
        }
        // Sale 0 with item 1 adds up to 1 and is written; a cancelled item of a valid sale gives 0
        // + 2 = 2 and is left out, though it stays in the A350 cancellation sums. The counter
        // rises only when a line is written, so the numbers have no gaps, and a coupon whose
        // service items are all cancelled keeps its A350 alone.
        if (rs["ST_VD"].inteiroOu(-1) + rs["ST_IT"].inteiroOu(-1) == 1)
            escreveLinha(g, RegistroLivroA360(rs, ++item));
    }
}

} // namespace ambrel::fiscal
