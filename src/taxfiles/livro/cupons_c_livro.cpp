// The electronic book's fiscal-printer coupons of block C: C600 per coupon and C605 per item line, one
// sale day at a time, the days in date order.
//
// A coupon is (branch, CD_VD): the sale codes of the file's branches repeat, so the day's coupons are
// ordered by code and then by branch, which keeps each coupon's rows together. The item amounts are
// worked out here from the item's own columns, exactly.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <optional>
#include <utility>

namespace ambrel::fiscal {

namespace {

// Turns the period's coupon sales into C600 and C605 lines, and separately builds a query that
// totals coupons per rate and CFOP. The writer lists the sale days, opens one reader per day and
// treats a change of branch or sale code as a new coupon, which writes a C600 line and restarts
// the item numbers. Item rows that pass the status test then become C605 lines, after
// CstCupomLivro has brought the tax code to three digits, the form that the tax tests compare. The
// totals query takes no part in that path: it is just left in g.mSqlAuxiliar, its amounts worked
// out by the server.
const Decimal kCem(100);

// For amounts the line cannot do without: the column goes through ExigeValor, with `onde` telling
// which coupon or item it belongs to.
Decimal valor(const db::Leitor& rs, const char* coluna, const std::string& onde)
{
    return ExigeValor(rs[coluna], onde).decimal();
}

// A NULL discount counts as zero, unlike the amounts read through valor.
Decimal desconto(const db::Leitor& rs, const char* coluna)
{
    return rs[coluna].decimalOu(Decimal());
}

// Built before the row's columns are checked, so it has to cope with NULL in each of them; a NULL
// day is replaced by a text instead of being converted.
std::string ondeCupom(const db::Leitor& rs)
{
    const db::Campo dia = rs["DT_VD"];
    return "cupom " + rs["NR_ECF"].textoOu("") + " do caixa " + rs["CD_CX"].textoOu("") + " de " +
           (dia.nulo() ? std::string("dia nulo") : dia.dataHora().textoBr()) + " (venda " +
           rs["CD_VD"].textoOu("") + " da filial " + rs["CD_FILIAL"].textoOu("") + ")";
}

// The taxed codes of the fiscal printer, whose items carry an ICMS or ISS base (on the code as
// CstCupomLivro reads it).
bool tributado(const std::string& trib)
{
    return trib == "000" || trib == "020";
}

bool substituicao(const std::string& trib)
{
    return trib == "060" || trib == "010";
}

} // namespace

std::string CstCupomLivro(const std::string& trib, const std::string& onde)
{
    // True for an empty string as well, which is why the next test also asks for the length.
    const bool digitos = trib.find_first_not_of("0123456789") == std::string::npos;
    if (trib.size() == 3 && digitos) return trib;
    // The length is tested first because size() - 2 would wrap around on a shorter code. "T1800"
    // gives "00" and so "000", "F0060" gives "060", and an empty or one-character code ends in the
    // exception.
    const std::string fim = trib.size() >= 2 ? trib.substr(trib.size() - 2) : std::string();
    if (fim.size() != 2 || fim.find_first_not_of("0123456789") != std::string::npos)
        throw ErroSistema(kErroValorNulo,
                          "Código \"" + trib + "\" na coluna CD_TRIB_FC do " + onde +
                              ": não termina pelos dois dígitos de uma situação tributária, e o "
                              "arquivo não pode ser gerado.");
    return "0" + fim;
}

std::string SqlLivroC600Dias(const OpcoesGeracao& o, const std::string& filiais)
{
    // each branch's month sought in a part of its own
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return "DT_VD FROM PDV_VD WHERE CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                   FiliaisSql(f) + ") AND " + PeriodoSql("DT_VD", o);
        },
        FormaFiliais().distintas().ordenada("DT_VD"));
}

std::string SqlLivroC600(const std::string& filiais, const DataHora& dia)
{
    // Coupon amounts from the header view, renamed with _CAB to keep them apart from the item's
    // columns. The join repeats them on every item row, so they must be read once per coupon and
    // not added up over its rows.
    const char* cab[] = {"VLR_VD",
                         "VLR_CUPONS_CANCELADOS_ISSQN",
                         "VLR_CUPONS_CANCELADOS_ICMS",
                         "VLR_BASE_ICMS",
                         "VLR_DESC",
                         "VLR_DESC_IT",
                         "VLR_ISSQN",
                         "VLR_ICMS",
                         "VLR_ISENTAS",
                         "VLR_N_INCIDENCIA",
                         "VLR_SUBST_TRIB"};
    std::string valores;
    for (const char* c : cab)
        valores += std::string(" V_PDV_VD_CAB.") + c + " AS " + c + "_CAB,";
    // in parts the item's number goes with its row, for the order over the union
    const std::string item = FiliaisEmPartes(filiais) ? ", PDV_VD_IT.CD_IT" : "";
    // The inner join leaves out a sale without items, which therefore gets no C600 line. The order
    // is given twice because a union can sort only by its output column names, while a single
    // query uses the qualified ones. Sale code and branch must come first, as the writer finds a
    // new coupon by comparing neighbouring rows; CD_IT last fixes the order in which items are
    // numbered.
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return "V_PDV_VD_CAB.CD_EMP, V_PDV_VD_CAB.CD_FILIAL, V_PDV_VD_CAB.CD_VD, V_PDV_VD_CAB.CD_CX,"
                   " V_PDV_VD_CAB.DT_VD, V_PDV_VD_CAB.NR_ECF, ISNULL(V_PDV_VD_CAB.CGC_CPF, '') AS CGC_CPF,"
                   " V_PDV_VD_CAB.NR_SERIE_IMP, V_PDV_VD_CAB.CRO, V_PDV_VD_CAB.CRZ," +
                   valores +
                   " V_PDV_VD_CAB.ST_VD, PDV_VD_IT.CD_PROD, PDV_VD_IT.VLR_IT, PDV_VD_IT.QT_IT,"
                   " PDV_VD_IT.CD_TRIB_FC, PDV_VD_IT.TX_ICMS_IT, PDV_VD_IT.TIPO_IMPOSTO, PDV_VD_IT.TP_PROD,"
                   " PDV_VD_IT.ST_IT, PDV_VD_IT.TOT_IT, PDV_VD_IT.VLR_DESC_TOT_RAT, PDV_VD_IT.TX_DESC" +
                   item +
                   " FROM V_PDV_VD_CAB INNER JOIN PDV_VD_IT ON PDV_VD_IT.CD_EMP = V_PDV_VD_CAB.CD_EMP"
                   " AND PDV_VD_IT.CD_FILIAL = V_PDV_VD_CAB.CD_FILIAL AND PDV_VD_IT.CD_VD = V_PDV_VD_CAB.CD_VD"
                   " WHERE V_PDV_VD_CAB.CD_EMP = " +
                   std::to_string(gCodEmpresa) + " AND V_PDV_VD_CAB.CD_FILIAL IN (" + FiliaisSql(f) +
                   ") AND " + PeriodoDiasSql("V_PDV_VD_CAB.DT_VD", dia, dia);
        },
        FormaFiliais().ordenada(
            "V_PDV_VD_CAB.CD_VD, V_PDV_VD_CAB.CD_FILIAL, V_PDV_VD_CAB.NR_ECF, PDV_VD_IT.CD_IT",
            "CD_VD, CD_FILIAL, NR_ECF, CD_IT"));
}

Registro RegistroLivroC600(const db::Leitor& rs)
{
    const std::string onde = ondeCupom(rs);
    // Status 0 is the only one that gets amounts; any other status counts as not normal.
    const bool normal = ExigeValor(rs["ST_VD"], onde).inteiro() == 0;
    Registro r = RegistroCupomLivro("C600", {rs["CGC_CPF"].textoOu(""), rs["CD_CX"].textoOu(""),
                                             rs["NR_SERIE_IMP"].textoOu(""), rs["CRO"].textoOu(""),
                                             rs["CRZ"].textoOu(""), rs["NR_ECF"].textoOu(""),
                                             ExigeValor(rs["DT_VD"], onde).dataHora(), normal});
    // The line of such a coupon ends with the fields of RegistroCupomLivro, and its amounts are
    // not read, so a NULL among them does not matter.
    if (!normal) return r;
    auto v = [&](const char* coluna) { return valor(rs, coluna, onde); };
    const Decimal descIt = desconto(rs, "VLR_DESC_IT_CAB");
    const Decimal cancIss = v("VLR_CUPONS_CANCELADOS_ISSQN_CAB");
    const Decimal cancIcms = v("VLR_CUPONS_CANCELADOS_ICMS_CAB");
    // Item discounts come off the sale value and are added to the coupon's discount. With VLR_VD
    // 100, item discounts 5 and VLR_DESC 3, the line carries 95 as value, 5 as item discounts and
    // 8 as all discounts.
    r.campoValor(v("VLR_VD_CAB") - descIt)
        .campoValor(cancIss)
        .campoValor(cancIcms)
        .campoValor(cancIcms + cancIss)
        .campoVazio()
        .campoValor(descIt)
        .campoValor(desconto(rs, "VLR_DESC_CAB") + descIt)
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campoValor(v("VLR_ISSQN_CAB"))
        .campoValor(v("VLR_BASE_ICMS_CAB"))
        .campoValor(v("VLR_ICMS_CAB"))
        .campoValor(v("VLR_N_INCIDENCIA_CAB"))
        .campoValor(v("VLR_ISENTAS_CAB"))
        .campoValor(v("VLR_SUBST_TRIB_CAB"));
    return r;
}

Registro RegistroLivroC605(const db::Leitor& rs, int item)
{
    // Names the item, its product and its coupon for the checks below; a NULL product appears as
    // "nulo".
    const std::string onde = "item " + std::to_string(item) + " (produto " + rs["CD_PROD"].textoOu("nulo") +
                             ") do " + ondeCupom(rs);
    const Decimal vlr = valor(rs, "VLR_IT", onde);
    const Decimal qt = valor(rs, "QT_IT", onde);
    const Decimal taxa = ExigeAliquota(valor(rs, "TX_ICMS_IT", onde), "TX_ICMS_IT", onde);
    // a till's totalizer code (T1800, F0060) is read as the coupons' other registers read it, for the
    // CST and for every test below
    const std::string trib = CstCupomLivro(TextoExigido(rs["CD_TRIB_FC"].valor(), "CD_TRIB_FC", onde), onde);
    const long long tipoImposto = rs["TIPO_IMPOSTO"].inteiroOu(0);
    const bool servico = rs["TP_PROD"].inteiroOu(0) == 10;
    const bool cancelado = rs["ST_IT"].inteiroOu(0) == 2;
    // Gross value, before any discount; TX_DESC is a percentage of it. Two units at 25 make 50,
    // and a TX_DESC of 10 gives a discount field of 5.
    const Decimal bruto = qt * vlr;
    // the net item value
    const Decimal total = valor(rs, "TOT_IT", onde) - desconto(rs, "VLR_DESC_TOT_RAT");
    // Not rounded here, so the exact product reaches the field writer. TOT_IT 50 less an
    // apportioned discount of 2 is 48, and at a rate of 18 the tax is 8.64.
    const Decimal imposto = total * taxa / kCem;
    // These stay zero unless a case below applies, and TIPO_IMPOSTO keeps ISS and ICMS from both
    // being set. Code "T1800" reads as "000": with tax type 0 and a product that is not a service,
    // the 48 above becomes the base and 8.64 the ICMS. A service of tax type 0 gets a base but no
    // tax.
    Decimal base, iss, icms;
    if (tributado(trib) && tipoImposto == 0) base = total;
    if (tributado(trib) && tipoImposto == 1 && servico) iss = imposto;
    if (tributado(trib) && tipoImposto == 0 && !servico) icms = imposto;
    // Gives the net value as text when the situation matches, and an empty field, not a zero, when
    // it does not. The three uses below test different codes, so at most one of those fields is
    // filled.
    auto soQuando = [&](bool sim) { return sim ? formataValor(total) : std::string(); };
    const db::Campo prod = rs["CD_PROD"];
    Registro r("C605");
    r.campo(std::to_string(item))
        .campo(prod.nulo() ? std::string() : formataCodigo(prod.inteiro(), "0000000000"))
        .campoValor3(vlr, onde)
        .campoValor3(qt, onde)
        .campoValor3(cancelado ? qt : Decimal(), onde)
        .campo("UN")
        .campoValor(bruto)
        .campoValor(bruto * desconto(rs, "TX_DESC") / kCem)
        .campoValor(cancelado ? bruto.arredondado(2) : Decimal())
        .campoVazio()
        .campoValor(iss)
        .campo(trib)
        .campo(substituicao(trib) ? "5403" : "5102")
        .campoValor(base)
        .campoValor(taxa)
        .campoValor(icms)
        .campo(soQuando(trib == "040"))
        .campo(soQuando(trib == "041"))
        .campo(soQuando(substituicao(trib)));
    return r;
}

void GeraReg_Livro_C600_CuponsFiscais_Icms(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, TelaGeracao& tela)
{
    db::Recordset dias = AbreConsulta(SqlLivroC600Dias(o, filiais), true);
    for (; !dias.eof(); dias.moveNext()) {
        // Without a day there is no period to query, nor a date for the status text.
        if (dias["DT_VD"].nulo()) continue;
        const DataHora dia = dias["DT_VD"].dataHora();
        tela.LBL_STATUS("Registro: C600 - Cupom Fiscal - Gerando... Filial(is) " + filiais + " - Dia " +
                        dia.formata("dd/mm/yyyy"));
        const std::string sql = SqlLivroC600(filiais, dia);
        db::Leitor rs = AbreLeitorContado(sql, true);
        // A listed day can still have no rows, when none of its sales has items; it is passed over
        // before the progress bar starts.
        if (rs.eof()) continue;
        tela.iniciaProgresso(TotalLinhas(sql, rs));
        // Empty at the start of each day, so the day's first row always opens a coupon.
        std::optional<std::pair<long long, long long>> cupom;
        int item = 0;
        for (; !rs.eof(); rs.moveNext()) {
            // The branch is part of the key because sale codes repeat between branches: sale 10 of
            // branch 1 and sale 10 of branch 2 are two coupons.
            const std::pair<long long, long long> chave{rs["CD_FILIAL"].inteiroOu(0),
                                                        ExigeValor(rs["CD_VD"], ondeCupom(rs)).inteiro()};
            // The C600 line must go out before the coupon's items, and it is written even when
            // none of them passes the test below.
            if (cupom != chave) {
                cupom = chave;
                item = 0;
                escreveLinha(g, RegistroLivroC600(rs));
            }
            // The sum is 1 for a sale of status 0 with an item of status 1, and for a sale of
            // status 1 with an item of status 0. Sale 0 with item 2 gives 2, and a NULL item
            // status counts as -1, so neither is written. The number is raised only for written
            // items, which keeps C605 numbering without gaps.
            if (rs["ST_VD"].inteiroOu(-1) + rs["ST_IT"].inteiroOu(-1) == 1)
                escreveLinha(g, RegistroLivroC605(rs, ++item));
            // Skipped rows advance the bar too, since its total was taken from the whole query.
            tela.avancaProgresso();
        }
        tela.zeraProgresso();
    }
}

// Only builds the text; the caller has to run it before another function puts its own query in
// g.mSqlAuxiliar.
void Monta_Sql_Cupons_Cfop(ContextoGeracao& g, int16_t filial, const std::string& dia, int16_t caixa)
{
    // NULL factors become 0 because a NULL in the product would make the whole amount NULL.
    const std::string bruto = "ISNULL(I.QT_IT, 0) * ISNULL(I.VLR_IT, 0)";
    const std::string liquido = "(ISNULL(I.TOT_IT, 0) - ISNULL(I.VLR_DESC_TOT_RAT, 0))";
    // A valid item has status 1 in a sale of status 0. All amounts below except the cancelled ones
    // depend on it.
    const std::string valido = "PDV_VD.ST_VD = 0 AND I.ST_IT = 1";
    const std::string tributado = "I.CD_TRIB_FC IN ('000', '020')";
    // The ELSE 0 gives every row a number in every column, so the outer query can add columns
    // together without meeting a NULL.
    auto quando = [](const std::string& condicao, const std::string& valor) {
        return "CASE WHEN " + condicao + " THEN " + valor + " ELSE 0 END";
    };
    auto soma = [](const char* coluna, const char* nome) {
        return std::string("SUM(TEMP.") + coluna + ") AS " + nome;
    };
    // One row per item, with each amount put in the columns whose condition it meets. Cancelled
    // sales and cancelled items of valid sales exclude each other, so no item is counted twice
    // when the two are added. A valid item with TOT_IT 50, apportioned discount 2 and rate 18
    // gives a base of 48, ICMS of 8.64 and an accounting value of 48. An item with a zero or NULL
    // rate has no base but still counts in the accounting value.
    const std::string interna =
        "SELECT PDV_VD.CD_FILIAL, PDV_VD.CD_VD, I.CD_IT, I.TX_ICMS_IT, CASE WHEN I.CD_TRIB_FC IN ('060', "
        "'010')"
        " THEN '5.405' ELSE '5.102' END AS CFOP, " +
        quando("PDV_VD.ST_VD = 1", bruto) + " AS VLR_CUPONS_CANCELADOS_ICMS, " +
        quando("PDV_VD.ST_VD = 0 AND I.ST_IT = 2", bruto) + " AS VLR_IT_CANCEL_ICMS, " +
        quando(valido, "ROUND(" + bruto + " * ISNULL(I.TX_DESC, 0) / 100, 2)") + " AS VLR_DESC_IT, " +
        quando(valido, "ISNULL(I.VLR_DESC_TOT_RAT, 0)") + " AS VLR_DESC, " +
        quando(valido + " AND I.TX_ICMS_IT > 0", liquido) + " AS VLR_BASE_ICMS, " +
        quando(valido, liquido + " * ISNULL(I.TX_ICMS_IT, 0) / 100") + " AS VLR_ICMS, " +
        quando(valido + " AND " + tributado + " AND ISNULL(I.TIPO_IMPOSTO, 0) = 1 AND I.TP_PROD = 10",
               liquido + " * ISNULL(I.TX_ICMS_IT, 0) / 100") +
        " AS VLR_ISSQN, " + quando(valido + " AND I.CD_TRIB_FC = '040'", liquido) + " AS VLR_ISENTAS, " +
        quando(valido + " AND I.CD_TRIB_FC = '041'", liquido) + " AS VLR_N_INCIDENCIA, " +
        quando(valido + " AND I.CD_TRIB_FC IN ('060', '010')", liquido) + " AS VLR_SUBST_TRIB, " +
        quando(valido, liquido) +
        " AS VLR_CONTAB FROM PDV_VD INNER JOIN PDV_VD_IT I ON I.CD_EMP = PDV_VD.CD_EMP"
        " AND I.CD_FILIAL = PDV_VD.CD_FILIAL AND I.CD_VD = PDV_VD.CD_VD WHERE PDV_VD.CD_EMP = " +
        std::to_string(gCodEmpresa) + " AND PDV_VD.CD_FILIAL = " + std::to_string(filial) +
        " AND " + PeriodoDiasSql("PDV_VD.DT_VD", dia, dia) + " AND PDV_VD.CD_CX = " + std::to_string(caixa) +
        " GROUP BY PDV_VD.CD_EMP, PDV_VD.CD_FILIAL, PDV_VD.CD_VD, PDV_VD.ST_VD, I.CD_IT, I.ST_IT, I.QT_IT,"
        " I.VLR_IT, I.TOT_IT, I.VLR_DESC_TOT_RAT, I.TX_DESC, I.TX_ICMS_IT, I.CD_TRIB_FC, I.TIPO_IMPOSTO,"
        " I.TP_PROD";
    // Adds the item rows per rate, branch and CFOP. The line discount was already rounded to the
    // cent per item, whereas the ICMS is summed without rounding.
    g.mSqlAuxiliar =
        "SELECT TEMP.TX_ICMS_IT AS TX_ICMS, TEMP.CD_FILIAL, TEMP.CFOP,"
        " SUM(TEMP.VLR_CUPONS_CANCELADOS_ICMS + TEMP.VLR_IT_CANCEL_ICMS) AS CANCELADOS_CFOP, " +
        soma("VLR_BASE_ICMS", "VLR_BASE_ICMS_CFOP") + ", " + soma("VLR_ICMS", "VLR_ICMS_CFOP") + ", " +
        soma("VLR_DESC", "VLR_DESC_RATEIO_CFOP") + ", " + soma("VLR_DESC_IT", "VLR_DESC_IT_CFOP") + ", " +
        soma("VLR_ISENTAS", "VLR_ISENTAS_CFOP") + ", " + soma("VLR_N_INCIDENCIA", "VLR_N_TRIB_CFOP") + ", " +
        soma("VLR_SUBST_TRIB", "VLR_SUBST_TRIB_CFOP") + ", " + soma("VLR_CONTAB", "VLR_CONTAB_CFOP") +
        " FROM (" + interna +
        ") TEMP GROUP BY TEMP.TX_ICMS_IT, TEMP.CD_FILIAL, TEMP.CFOP"
        " ORDER BY TEMP.CFOP, TEMP.TX_ICMS_IT DESC";
}

} // namespace ambrel::fiscal
