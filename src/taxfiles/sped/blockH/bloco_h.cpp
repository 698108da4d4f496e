// SPED block H: the inventory (H001, H005, H010, H020, H030, H990).
#include "taxfiles/sped/blockH/bloco_h.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/percorre_registros.h"

namespace ambrel::fiscal {

namespace {

// Writes the inventory block in two passes. GeraReg_Sped_Bloco_H first picks the motives with
// their dates and has LeItensInventario load the items of each one into memory; only then does it
// write the opening line, the lines of each motive and the closing line. LeItensInventario runs
// the checks that can stop the file next to the query they protect, so a failure there comes
// before this block has written a line. The SQL is built from text fragments that depend on each
// other's aliases and clause order. The context g carries the layout version, the line counters,
// the restitution query and the date of the motive being written.
const char* kOrigem = "GeraReg_Sped_Bloco_H";

// Last day of the month before the month of MSK_DT2 (motive 06).
std::string dataRestituicao(const OpcoesGeracao& o)
{
    // The first day of the month is taken before stepping back one day, so month lengths and leap
    // years need no special case: 31/03/2024 becomes 01/03/2024 and then 29/02/2024.
    return LeData(o.MSK_DT2).primeiroDiaMes().maisDias(-1).textoBr();
}

// Last day of the MSK_DT_INVENT month ("mm/yyyy").
std::string dataInventario(const OpcoesGeracao& o)
{
    return LeData(o.MSK_DT_INVENT).ultimoDiaMes().textoBr();
}

// `indice` is the field's position with the record name as field 1, and it is compared with a
// count that leaves the name out: field 4 of H005 needs a count of at least 3. A record and
// version without a known count is taken as 0, so the optional field is left out.
bool temCampo(const char* registro, const std::string& codVersao, int indice)
{
    return LeiauteEfd::efd().numCampos(registro, codVersao).value_or(0) >= indice - 1;
}

// The UFD_EST_PROD_TRIB outcome of each inventory row: the table of its results on the embedded
// engine, the function itself on a server.
std::string joinTributacao()
{
    const std::string i = "EST_PROD_INVENTARIO.";
    // The results table is matched by quantity and unit value as well as by product, so a result
    // stored for another quantity does not count. The LEFT JOIN keeps an inventory row without a
    // result, with F.CD_TRIB_FC null, which LeItensInventario turns into an error instead of
    // losing the product.
    if (gConexao.nomeMotor() == "sqlite")
        return " LEFT JOIN UFD_EST_PROD_TRIB F ON F.CD_EMP = " + i + "CD_EMP AND F.CD_FILIAL = " + i +
               "CD_FILIAL AND F.CD_PROD = " + i + "CD_PROD AND F.QT_EST = " + i +
               "QT_EST AND F.VLR_PROD = " + i + "VLR_PROD";
    // OUTER APPLY keeps rows without a result, as the LEFT JOIN above does. The two subqueries
    // take the lowest code that meets their conditions, so the function gets the same operation
    // and customer on each run over the same data. The customer is looked up in the company of the
    // inventory row.
    return " OUTER APPLY DBO.UFD_EST_PROD_TRIB(" + i + "CD_EMP, " + i +
           "CD_FILIAL, (SELECT TOP 1 CD_MOV_OP FROM GLB_MOV_OP WHERE TP_MOV_OP_TRANSA = 1 AND TP_MOV = 0 AND "
           "STS_MOV = 0 ORDER BY CD_MOV_OP), (SELECT TOP 1 CD_CLI FROM RC_CLI WHERE RC_CLI.CD_EMP = " +
           i +
           "CD_EMP AND CONS_FINAL = 1 AND STS_CLI = 0 "
           "ORDER BY CD_CLI), " +
           i + "CD_PROD, 0, 0, 0, " + i + "QT_EST, " + i + "VLR_PROD, 0, 0, 0, 0, 0, 0) F";
}

// One part of the motive-06 rows: the restitution values of the products of `fonte` at `data`.
std::string parteRestituicao(const std::string& fonte, const std::string& produto,
                             const std::string& condicao, const std::string& dataRef)
{
    const std::string c = "COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT.";
    // The INNER JOIN drops a product that has no averages saved at dataRef, which is why
    // ExigeValoresRestituicao has to run before this query is used. The condition on `fonte` must
    // use the alias TEMP. VLR_ITEM turns null into 0 here; the other amounts may come back null
    // and become zero when they are read.
    return "SELECT " + produto + " AS CD_PROD, " + c + "COMP_REST_RS_ESTQ_INI_DIA AS QT_EST, ISNULL(ROUND(" +
           c + "COMP_REST_RS_VLR_MEDIO_BASE_ITEM, 2), 0) AS VLR_ITEM, ROUND(" + c +
           "COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_OP, 2) AS VLR_ICMS_OP, ROUND(" + c +
           "COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST, 2) AS VLR_BC_ICMS_ST, ROUND(" + c +
           "COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_ST, 2) AS VLR_ICMS_ST, ROUND(" + c +
           "COMP_REST_RS_VLR_MEDIO_UNIT_FECOP_ST, 2) AS VLR_FCP FROM " + fonte +
           " TEMP INNER JOIN COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT ON " + c + "CD_EMP = TEMP.CD_EMP AND " +
           c + "CD_FILIAL = TEMP.CD_FILIAL AND " + c + "CD_PROD = " + produto +
           " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = TEMP.CD_EMP AND EST_PROD_CPL.CD_FILIAL = "
           "TEMP.CD_FILIAL AND EST_PROD_CPL.CD_PROD = " +
           produto + " WHERE " + condicao + " AND " + c +
           "COMP_REST_RS_DT_CALC_VLR_MEDIO = " + FormataDataSql(dataRef);
}

// Reads a null amount as zero. Used for the tax amounts of H020 and H030 only; quantity and unit
// value go through ValorExigido.
Decimal valorOuZero(const db::Leitor& rs, const char* coluna)
{
    return rs[coluna].decimalOu(Decimal());
}

} // namespace

std::string FonteInventarioSql(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                               const char* quantidade)
{
    // The text starts at FROM and ends inside the WHERE, so callers can put a column list before
    // it and GROUP BY or ORDER BY after it. SqlItensInventario also inserts a join at the first "
    // WHERE ", so no subquery with its own WHERE may be added among the joins. The joins must give
    // one row per inventory row: a second match would double QT_EST in the sums.
    return " FROM EST_PROD_INVENTARIO INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = "
           "EST_PROD_INVENTARIO.CD_EMP"
           " AND EST_PROD_CPL.CD_FILIAL = EST_PROD_INVENTARIO.CD_FILIAL AND EST_PROD_CPL.CD_PROD = "
           "EST_PROD_INVENTARIO.CD_PROD"
           " INNER JOIN EST_PROD_EST_ARV_MERCADOLOGICA ON EST_PROD_EST_ARV_MERCADOLOGICA.CD_EMP = "
           "EST_PROD_INVENTARIO.CD_EMP AND EST_PROD_EST_ARV_MERCADOLOGICA.CD_PROD = "
           "EST_PROD_INVENTARIO.CD_PROD"
           " WHERE EST_PROD_INVENTARIO.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND EST_PROD_INVENTARIO.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(dataRef) + " AND EST_PROD_INVENTARIO.QT_EST " +
           quantidade + " AND EST_PROD_EST_ARV_MERCADOLOGICA.CD_ARV_MERC_LINHA IN " +
           SecoesInventarioSql(o.LST_TP_RELA);
}

void ExigeEstoqueNaoNegativo(const std::string& fonte, const std::string& dataRef)
{
    // The order makes TOP 1 name the lowest branch and product, so the message stays the same
    // until that row is corrected.
    db::Recordset rs = AbreConsulta("SELECT TOP 1 EST_PROD_INVENTARIO.CD_FILIAL, EST_PROD_INVENTARIO.CD_PROD, "
                                    "EST_PROD_INVENTARIO.QT_EST" +
                                        fonte +
                                        " ORDER BY EST_PROD_INVENTARIO.CD_FILIAL, EST_PROD_INVENTARIO.CD_PROD",
                                    true);
    if (rs.eof()) return;
    throw ErroSistema(kErroBancoDados,
                      "Estoque negativo no inventário de " + dataRef + ": filial " + rs["CD_FILIAL"].textoOu("") +
                          ", produto " + rs["CD_PROD"].textoOu("") + ", coluna QT_EST " +
                          formataNumero(rs["QT_EST"].decimal()) + ". O arquivo não foi gerado.",
                      kOrigem);
}

std::string SqlItensInventario(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                               int motivo)
{
    // One line per product across the branches, with the unit value weighted by quantity. With 10
    // units at 2.00 in one branch and 30 at 4.00 in another, the item is 40 units at (20 + 120) /
    // 40 = 3.50. The divisor cannot be zero, because the default test of FonteInventarioSql keeps
    // only quantities above 0.
    std::string colunas = "SELECT EST_PROD_INVENTARIO.CD_PROD, SUM(EST_PROD_INVENTARIO.QT_EST) AS QT_EST,"
                          " ROUND(SUM(EST_PROD_INVENTARIO.QT_EST * EST_PROD_INVENTARIO.VLR_PROD) / "
                          "SUM(EST_PROD_INVENTARIO.QT_EST), 2)"
                          " AS VLR_ITEM";
    std::string fonte = FonteInventarioSql(o, filiais, dataRef);
    // DT_REF is already fixed to one date by the WHERE, so it does not split the groups.
    std::string grupo = " GROUP BY EST_PROD_INVENTARIO.CD_PROD, EST_PROD_INVENTARIO.DT_REF";
    std::string ordem = " ORDER BY EST_PROD_INVENTARIO.CD_PROD";
    if (motivo == 2) {
        // The tax code joins the grouping too, so a product whose branches get different codes
        // yields one item per code, each with its own quantity, base and tax.
        colunas += ", F.CD_TRIB_FC, SUM(F.VLR_BASE_ICMS) AS VLR_BASE_ICMS, SUM(F.VLR_ICMS) AS VLR_ICMS";
        // The join has to stand before the WHERE, and the columns added above refer to its alias
        // F.
        const size_t onde = fonte.find(" WHERE ");
        fonte.insert(onde, joinTributacao());
        grupo += ", F.CD_TRIB_FC";
        ordem += ", F.CD_TRIB_FC";
    }
    return colunas + fonte + grupo + ordem;
}

namespace {

// A source of the restitution items: the view or staging table, its product column and its condition.
struct FonteRestituicao {
    // `produto` and `condicao` name their columns through the alias TEMP, which both query
    // builders give to `fonte`. Other tests are added to `condicao` with AND, so an OR inside it
    // needs its own parentheses.
    std::string fonte, produto, condicao;
};

// The items of the file's C180 to C186 lines: the H010 view's and the staged entries'.
std::vector<FonteRestituicao> fontesRestituicao(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string empresaFiliais =
        "TEMP.CD_EMP = " + std::to_string(gCodEmpresa) + " AND TEMP.CD_FILIAL IN (" + lista + ")";
    // Dots are removed so that a code stored as 1.403 or as 1403 meets the same comparison.
    const std::string cfop = "REPLACE(TEMP.CFOP, '.', '')";
    // The CST and value conditions bind to CFOP 1403 alone; the ICMS-ST value is counted twice, as the
    // suite's own restitution report does.
    const std::string entradas =
        empresaFiliais + " AND " + PeriodoSql("TEMP.DT_ENT_SAI", o) +
        " AND (((RIGHT(CAST(TEMP.CST_ICMS AS VARCHAR(10)), 2) IN ('10', '30', '60', '70') OR TEMP.CST_ICMS "
        "IN "
        "('500', '201', '203') OR (TEMP.POSSUI_DARE = 1 AND TEMP.VLR_BASE_SUBS > 0))"
        " AND (TEMP.VLR_BASE_SUBS + TEMP.VLR_ICMS_SUBS + TEMP.VLR_BASE_ICMS_RET_IT + TEMP.VLR_ICMS_RET_IT +"
        " TEMP.VLR_ICMS_SUBS > 0) AND " +
        cfop + " = '1403') OR " + cfop + " IN ('2403', '1910', '2910', '1409', '2409'))";
    // Monta_Sql_Inventario_Restituicao_RS reads exactly these two entries by position, while
    // ExigeValoresRestituicao loops over the whole list: a third source would be checked but not
    // listed unless that query is extended. Each source filters the period on its own date column,
    // and #ENTRADAS_C100 must already be filled when the query runs.
    return {{"V_SPED_FISCAL_REG_H010", "TEMP.CD_PROD", empresaFiliais + " AND " + PeriodoSql("TEMP.DATA_DOC", o)},
            {"#ENTRADAS_C100", "TEMP.COD_ITEM", entradas}};
}

// An item of the file's restitution lines with a stock at the motive-06 date but no average unit
// values saved for that date would leave H010 and H030 without it while C180 to C186 declare it: the
// file stops naming branch, item and table.
void ExigeValoresRestituicao(const std::vector<FonteRestituicao>& fontes, const std::string& dataRef)
{
    const std::string c = "COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT.";
    std::string sql;
    // The valuation date is part of the LEFT JOIN condition, not of the WHERE; moved there, it
    // would discard the very rows without averages that this query looks for. A null ICMS-ST value
    // or base counts as missing too, while the other averages may be null and are read as zero.
    // Products without a positive stock at the date pass.
    for (const FonteRestituicao& f : fontes)
        sql += std::string(sql.empty() ? "" : " UNION ALL ") + "SELECT TEMP.CD_FILIAL, " + f.produto +
               " AS CD_PROD FROM " + f.fonte +
               " TEMP INNER JOIN EST_PROD_INVENTARIO ON EST_PROD_INVENTARIO.CD_EMP = TEMP.CD_EMP AND "
               "EST_PROD_INVENTARIO.CD_FILIAL = TEMP.CD_FILIAL AND EST_PROD_INVENTARIO.CD_PROD = " +
               f.produto + " AND EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(dataRef) +
               " LEFT JOIN COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT ON " + c + "CD_EMP = TEMP.CD_EMP AND " + c +
               "CD_FILIAL = TEMP.CD_FILIAL AND " + c + "CD_PROD = " + f.produto + " AND " + c +
               "COMP_REST_RS_DT_CALC_VLR_MEDIO = " + FormataDataSql(dataRef) + " WHERE " + f.condicao +
               " AND EST_PROD_INVENTARIO.QT_EST > 0 AND (" + c + "CD_PROD IS NULL OR " + c +
               "COMP_REST_RS_VLR_MEDIO_UNIT_ICMS_ST IS NULL OR " + c +
               "COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST IS NULL)";
    db::Recordset rs = AbreConsulta("SELECT TOP 1 CD_FILIAL, CD_PROD FROM (" + sql + ") R ORDER BY CD_FILIAL, CD_PROD",
                                    true);
    if (rs.eof()) return;
    throw ErroSistema(kErroBancoDados,
                      "Inventário de restituição do ICMS-ST (H005 motivo 06) de " + dataRef + ": filial " +
                          rs["CD_FILIAL"].textoOu("") + ", item " + rs["CD_PROD"].textoOu("") +
                          " tem estoque (EST_PROD_INVENTARIO) e está nos registros C180 a C186, mas não tem os "
                          "valores unitários médios em COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT nessa data. O "
                          "arquivo não foi gerado.",
                      kOrigem);
}

} // namespace

void Monta_Sql_Inventario_Restituicao_RS(ContextoGeracao& g, const OpcoesGeracao& o,
                                         const std::string& filiais, const std::string& dataRef)
{
    const std::vector<FonteRestituicao> fontes = fontesRestituicao(o, filiais);
    // A product that appears in several documents joins to the same saved valuation once per
    // document, and the outer DISTINCT folds those repeats into one row, also between the two
    // parts. Rows of a product that differ in quantity or value stay separate items. Sorting by
    // every selected column keeps the order of the lines stable from run to run.
    g.mSqlInventarioRS =
        "SELECT DISTINCT CD_PROD, QT_EST, VLR_ITEM, VLR_ICMS_OP, VLR_BC_ICMS_ST, VLR_ICMS_ST, VLR_FCP FROM "
        "(" +
        parteRestituicao(fontes[0].fonte, fontes[0].produto, fontes[0].condicao, dataRef) + " UNION ALL " +
        parteRestituicao(fontes[1].fonte, fontes[1].produto, fontes[1].condicao, dataRef) +
        ") R ORDER BY CD_PROD, QT_EST, VLR_ITEM, VLR_ICMS_OP, VLR_BC_ICMS_ST, VLR_ICMS_ST, VLR_FCP";
}

Decimal ValorItemInventario(const ItemInventario& i)
{
    // Both the H010 line and the H005 total use this rounded value, so the total matches the lines
    // to the cent. Two items of 1.237 units at 2.50 are worth 3.0925 each, written as 3.09; they
    // add up to 6.18, where the unrounded sum would be 6.185.
    return (i.QT_EST * i.VLR_ITEM).arredondado(2);
}

Registro RegistroH005(const std::string& data, const Decimal& vlInv, int motivo, const std::string& codVersao)
{
    Registro r("H005");
    r.campoData(LeData(data)).campoValor(vlInv);
    // Leaving the field out, rather than writing it empty, keeps the line at the number of fields
    // the layout has.
    if (temCampo("H005", codVersao, 4)) r.campoCodigo(motivo, "00");
    return r;
}

Registro RegistroH010(const ItemInventario& i, int motivo, const std::string& codVersao)
{
    Registro r("H010");
    // Fields are told apart by position, so the two empty ones must stay to keep those after them
    // in place. The unit is the fixed text UN for every item; the query brings none.
    r.campo(i.CD_PROD)
        .campo("UN")
        .campoNumero(i.QT_EST)
        .campoValor(i.VLR_ITEM)
        .campoValor(ValorItemInventario(i))
        .campo("0")
        .campoVazio()
        .campoVazio()
        .campo("0");
    if (temCampo("H010", codVersao, 11)) {
        // When the layout has field 11 it is written for every motive, empty outside motive 01, so
        // the field count does not depend on the motive.
        if (motivo == 1)
            r.campoValor(i.VLR_ITEM);
        else
            r.campoVazio();
    }
    return r;
}

Registro RegistroH020(const ItemInventario& i)
{
    // The base and the tax are totals of the item's group, not unit values, as SqlItensInventario
    // sums them.
    return Registro("H020")
        .campoCodigo(i.CD_TRIB_FC, "000")
        .campoValor(i.VLR_BASE_ICMS)
        .campoValor(i.VLR_ICMS);
}

Registro RegistroH030(const ItemInventario& i)
{
    // The third value already includes the FCP and the fourth repeats it alone: an ICMS-ST of
    // 12.00 with an FCP of 1.50 gives 13.50 and 1.50. The amounts are written as saved, not
    // multiplied by the quantity.
    return Registro("H030")
        .campoValor(i.VLR_ICMS_OP)
        .campoValor(i.VLR_BC_ICMS_ST)
        .campoValor(i.VLR_ICMS_ST + i.VLR_FCP)
        .campoValor(i.VLR_FCP);
}

std::vector<ItemInventario> LeItensInventario(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais, const std::string& dataRef,
                                              int motivo)
{
    std::string sql;
    if (motivo == 6) {
        // Must come before the query is run: its inner join would silently leave out the items
        // that this check reports.
        ExigeValoresRestituicao(fontesRestituicao(o, filiais), dataRef);
        Monta_Sql_Inventario_Restituicao_RS(g, o, filiais, dataRef);
        sql = g.mSqlInventarioRS;
    } else {
        sql = SqlItensInventario(o, filiais, dataRef, motivo);
        // the query sums them and keeps only positive quantities
        ExigeColunasLidas(LidasInventario(), "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                                 FiliaisSql(filiais) + ") AND DT_REF = " + FormataDataSql(dataRef));
        // Same branches, date and sections as the item query, with only the quantity test turned
        // round. Without it, a negative row would vanish from the sum and the product would show
        // the stock of its other branches alone.
        ExigeEstoqueNaoNegativo(FonteInventarioSql(o, filiais, dataRef, "< 0"), dataRef);
    }
    std::vector<ItemInventario> itens;
    PercorreRegistros(
        g, "Inventário", sql,
        [&](const db::Leitor& rs) {
            ItemInventario i;
            i.CD_PROD = rs["CD_PROD"].texto();
            const std::string produto = "inventário da(s) filial(is) " + filiais + ", produto " + i.CD_PROD;
            // A missing quantity or unit value is not replaced by zero, since both feed the item
            // value and the H005 total; the product text goes along for the message.
            i.QT_EST = ValorExigido(rs["QT_EST"].valor(), "QT_EST", produto);
            i.VLR_ITEM = ValorExigido(rs["VLR_ITEM"].valor(), "VLR_ITEM", produto);
            if (motivo == 2) {
                // Null here is the mark of the outer join that found no result. The column exists
                // only in the motive 02 query, so it must not be read for the other motives.
                if (rs["CD_TRIB_FC"].nulo())
                    throw ErroSistema(kErroBancoDados,
                                      "Inventário de mudança de tributação: UFD_EST_PROD_TRIB não retornou a "
                                      "tributação do produto " +
                                          i.CD_PROD + " em " + dataRef + ".",
                                      kOrigem);
                i.CD_TRIB_FC = rs["CD_TRIB_FC"].inteiro();
                i.VLR_BASE_ICMS = valorOuZero(rs, "VLR_BASE_ICMS");
                i.VLR_ICMS = valorOuZero(rs, "VLR_ICMS");
            } else if (motivo == 6) {
                i.VLR_ICMS_OP = valorOuZero(rs, "VLR_ICMS_OP");
                i.VLR_BC_ICMS_ST = valorOuZero(rs, "VLR_BC_ICMS_ST");
                i.VLR_ICMS_ST = valorOuZero(rs, "VLR_ICMS_ST");
                i.VLR_FCP = valorOuZero(rs, "VLR_FCP");
            }
            itens.push_back(std::move(i));
        },
        " Filial(is) " + filiais);
    return itens;
}

void GeraReg_Sped_H010_Itens_Inventario(ContextoGeracao& g, const std::vector<ItemInventario>& itens,
                                        int motivo)
{
    // H020 and H030 carry no product code, so only their place right after the H010 ties them to
    // the item. Nothing may be written between the two.
    for (const ItemInventario& i : itens) {
        escreveLinha(g, RegistroH010(i, motivo, g.mCodVersao));
        if (motivo == 2) escreveLinha(g, RegistroH020(i));
        if (motivo == 6) escreveLinha(g, RegistroH030(i));
    }
}

void GeraReg_Sped_Bloco_H(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                          bool comRestituicao)
{
    struct Motivo {
        int tipo;
        std::string data;
    };
    // The list can end up empty: with neither box ticked and `comRestituicao` false, motive 06 is
    // removed below and the block is only H001 and H990.
    std::vector<Motivo> motivos;
    // In this case the change-of-taxation box has no effect, even when ticked. In the next one it
    // wins over the plain inventory box, so motives 01 and 02 never appear in the same file.
    if (g.mFilialNaoOptanteRotRS == 1 && o.CHK_INVENT)
        motivos = {{1, dataInventario(o)}, {6, dataRestituicao(o)}};
    else if (o.CHK_INVENTARIO_TRIB || o.CHK_INVENT)
        motivos = {{o.CHK_INVENTARIO_TRIB ? 2 : 1, dataInventario(o)}};
    else
        motivos = {{6, dataRestituicao(o)}};
    // motive 06 and its H030 exist from layout 014: an older month has the inventory alone
    if (!comRestituicao || !versaoTemH030(g.mCodVersao))
        std::erase_if(motivos, [](const Motivo& m) { return m.tipo == 6; });

    struct Lido {
        Motivo motivo;
        std::vector<ItemInventario> itens;
    };
    // Holds everything that will be written. H001 has to say whether the block has data, which is
    // known only after each motive has been read.
    std::vector<Lido> lidos;
    for (const Motivo& m : motivos) {
        std::vector<ItemInventario> itens = LeItensInventario(g, o, filiais, m.data, m.tipo);
        // Motives 01 and 02 exist only with inventory rows; the restitution valuation always has its total.
        if (itens.empty() && m.tipo != 6) continue;
        lidos.push_back({m, std::move(itens)});
    }

    // Reset before H001, so that a context used again does not carry over earlier counts. The
    // three record counters are set to 0 even if no such line follows.
    g.mQtdLinBloco['H'] = 0;
    for (const char* r : {"H010", "H020", "H030"})
        g.mQtdReg[r] = 0;
    // Field 2 is "0" when the block has data and "1" when it has none. A motive 06 without items
    // still counts as data, because its H005 is written.
    escreveLinha(g, Registro("H001").campo(lidos.empty() ? "1" : "0"));
    for (const Lido& l : lidos) {
        Decimal total;
        for (const ItemInventario& i : l.itens)
            total = total + ValorItemInventario(i);
        // Set before the lines of the motive are written, and overwritten by the next motive.
        g.mDataInventario = l.motivo.data;
        // Takes the month by position from dd/mm/yyyy: "31/12/2024" gives "12". A change of the
        // date format has to be followed here.
        g.mMesInventario = l.motivo.data.substr(3, 2);
        escreveLinha(g, RegistroH005(l.motivo.data, total, l.motivo.tipo, g.mCodVersao));
        GeraReg_Sped_H010_Itens_Inventario(g, l.itens, l.motivo.tipo);
    }
    // The closing line counts itself, but it is not yet in the counter when the text is built,
    // hence the + 1: H001, one H005 and two H010 make 4, and H990 states 5.
    escreveLinha(g, Registro("H990").campo(std::to_string(g.qtdLinBloco('H') + 1)));
}

} // namespace ambrel::fiscal
