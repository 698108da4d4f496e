// SPED block K: the simplified stock (K001, K010, K100, K200, K990).
#include "taxfiles/sped/blockK/bloco_k.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <map>

namespace ambrel::fiscal {

namespace {

// The inventory rows K200 lists, with the test of their quantity.
std::string fonteBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                        const char* quantidade)
{
    return FonteInventarioSql(o, filiais, dataRef, quantidade) + " AND EST_PROD_CPL.TP_PROD IN (" +
           kTiposProdutoBlocoK + ")";
}

bool temEstoque(long long filial, const DataHora& data)
{
    return !AbreConsulta("SELECT TOP 1 CD_FILIAL FROM EST_PROD_INVENTARIO WHERE CD_EMP = " +
                             std::to_string(gCodEmpresa) + " AND CD_FILIAL = " + std::to_string(filial) +
                             " AND DT_REF = " + FormataDataSql(data.textoBr()),
                         true)
                .eof();
}

// What a branch keys after its final date: any of these rows may mean it did not close on that day.
struct MovimentoFilial {
    const char* tabela;
    const char* data;
    const char* codigo;
    const char* nome;
    const char* situacao; // set and not 0: cancelled, no stock moved (NULL is not known to be so)
    const char* itens;    // its items: its products may show it moves no stock (keyed by `codigo`)
    bool natureza;        // an invoice: its nature may show it moves no goods
};
constexpr MovimentoFilial kMovimentosFilial[] = {
    {"EST_NF_ENT", "DT_ENT", "CD_NF", "a NF de entrada", "STS_NF", "EST_NF_ENT_IT", true},
    {"EST_NF_SAI", "DT_EMI_NF", "CD_NF", "a NF de saída", "STS_NF", "EST_NF_SAI_IT", true},
    {"PDV_VD", "DT_VD", "CD_VD", "a venda", "ST_VD", "PDV_VD_IT", false},
    // a stock count sets the stock whatever its status
    {"EST_PROD_BALAN", "DT_CAD", "CD_BALAN", "o balanço", nullptr, nullptr, false},
};

// The natures (GLB_MOV_OP.TP_MOV) of invoices that move no goods: the bills of C500 (45, 46) and of
// D500 (47, 63), freight bills (29) and services (32).
constexpr const char* kNaturezasSemEstoque = "45, 46, 47, 63, 29, 32";

// The rows of `m` that may change the stock K200 reads: an invoice of a nature that moves no goods, or
// an invoice or sale whose items are none a product of the branch of a kind K200 lists (or of no kind),
// does not; nor does a cancelled row. A NULL status or nature, a document without items and an item
// without its product are not known to move nothing.
std::string movimentaEstoque(const MovimentoFilial& m)
{
    const std::string t = m.tabela;
    std::string r;
    if (m.situacao) r += " AND (" + t + "." + m.situacao + " IS NULL OR " + t + "." + m.situacao + " = 0)";
    if (m.natureza)
        r += " AND (GLB_MOV_OP.TP_MOV IS NULL OR GLB_MOV_OP.TP_MOV NOT IN (" + std::string(kNaturezasSemEstoque) +
             "))";
    if (!m.itens) return r;
    const std::string doDocumento = " WHERE I.CD_EMP = " + t + ".CD_EMP AND I.CD_FILIAL = " + t +
                                    ".CD_FILIAL AND I." + m.codigo + " = " + t + "." + m.codigo;
    // an item of a product of the branch of a kind K200 lists or of no kind, or of no product at all
    const std::string itemDoBlocoK = " AND (I.CD_PROD IS NULL OR EXISTS (SELECT 1 FROM EST_PROD_CPL P WHERE"
                                     " P.CD_EMP = I.CD_EMP AND P.CD_FILIAL = I.CD_FILIAL AND"
                                     " P.CD_PROD = I.CD_PROD AND (P.TP_PROD IS NULL OR P.TP_PROD IN (" +
                                     std::string(kTiposProdutoBlocoK) + "))))";
    const std::string itens = "SELECT 1 FROM " + std::string(m.itens) + " I" + doDocumento;
    return r + " AND (NOT EXISTS (" + itens + ") OR EXISTS (" + itens + itemDoBlocoK + "))";
}

} // namespace

std::vector<MovimentoFilialApos> SqlMovimentosFilialApos(long long filial, const DataHora& fim)
{
    std::vector<MovimentoFilialApos> r;
    for (const MovimentoFilial& m : kMovimentosFilial) {
        const std::string t = m.tabela, data = t + "." + m.data;
        const std::string natureza =
            m.natureza ? " LEFT JOIN GLB_MOV_OP ON GLB_MOV_OP.CD_MOV_OP = " + t + ".CD_NT_MOV" : "";
        r.push_back({m.nome, "SELECT TOP 1 " + t + "." + m.codigo + " AS CODIGO, " + data + " AS DATA FROM " +
                                 t + natureza + " WHERE " + t + ".CD_EMP = " + std::to_string(gCodEmpresa) +
                                 " AND " + t + ".CD_FILIAL = " + std::to_string(filial) + " AND " +
                                 PeriodoDiasSql(data, fim.maisDias(1), fim.ultimoDiaMes()) +
                                 movimentaEstoque(m) + " ORDER BY " + data + ", " + t + "." + m.codigo});
    }
    return r;
}

namespace {

// The earliest row of the branch from the day after `fim` to the month's last day that may change its
// stock, as "a NF de saída 2501 de 18/03/2025"; empty when there is none.
std::string primeiroMovimentoApos(long long filial, const DataHora& fim)
{
    std::string primeiro;
    std::optional<DataHora> quando;
    for (const MovimentoFilialApos& m : SqlMovimentosFilialApos(filial, fim)) {
        db::Recordset rs = AbreConsulta(m.sql, true);
        if (rs.eof()) continue;
        const DataHora dia = rs["DATA"].dataHora().soData();
        if (quando && !(dia < *quando)) continue;
        quando = dia;
        primeiro = m.nome + " " + rs["CODIGO"].textoOu("") + " de " + dia.textoBr();
    }
    return primeiro;
}

} // namespace

std::vector<EstoqueFiliaisK200> EstoquesBlocoK(const std::string& filiais, const DataHora& fim)
{
    const DataHora dia = fim.soData(), fimMes = fim.ultimoDiaMes();
    if (dia == fimMes) return {{dia.textoBr(), FiliaisSql(filiais)}};
    std::vector<long long> naData, noFimMes;
    for (long long filial : CodigosFiliais(filiais)) {
        if (temEstoque(filial, dia)) {
            naData.push_back(filial);
            continue;
        }
        if (!temEstoque(filial, fimMes)) continue;
        const std::string movimento = primeiroMovimentoApos(filial, dia);
        if (!movimento.empty())
            throw ErroSistema(kErroBancoDados,
                              "Bloco K (K200): a filial " + std::to_string(filial) + " não tem estoque gravado em " +
                                  dia.textoBr() + ", data final do período, e o estoque gravado em " +
                                  fimMes.textoBr() + " não é o dessa data: a filial tem " + movimento +
                                  ", depois dela. Grave o estoque de " + dia.textoBr() +
                                  " ou gere o período até " + fimMes.textoBr() + ". O arquivo não foi gerado.",
                              "GeraReg_Sped_Bloco_K");
        noFimMes.push_back(filial);
    }
    std::vector<EstoqueFiliaisK200> r;
    if (!naData.empty()) r.push_back({dia.textoBr(), ListaCodigosSql(naData)});
    if (!noFimMes.empty()) r.push_back({fimMes.textoBr(), ListaCodigosSql(noFimMes)});
    return r;
}

std::string SqlEstoqueBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef)
{
    return "SELECT EST_PROD_INVENTARIO.CD_PROD, SUM(EST_PROD_INVENTARIO.QT_EST) AS QT_EST,"
           " EST_PROD_INVENTARIO.DT_REF" +
           fonteBlocoK(o, filiais, dataRef, "> 0") +
           " GROUP BY EST_PROD_INVENTARIO.CD_PROD, EST_PROD_INVENTARIO.DT_REF ORDER BY "
           "EST_PROD_INVENTARIO.CD_PROD";
}

namespace {

// The product kind that selects the stock rows for K200: a NULL one stops naming branch and product.
void ExigeTiposProdutoBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef)
{
    db::Recordset rs =
        AbreConsulta("SELECT TOP 1 EST_PROD_INVENTARIO.CD_FILIAL, EST_PROD_INVENTARIO.CD_PROD,"
                     " EST_PROD_CPL.TP_PROD" +
                         FonteInventarioSql(o, filiais, dataRef) +
                         " AND EST_PROD_CPL.TP_PROD IS NULL ORDER BY EST_PROD_INVENTARIO.CD_FILIAL,"
                         " EST_PROD_INVENTARIO.CD_PROD",
                     true);
    if (rs.eof()) return;
    (void)TextoExigido(rs["TP_PROD"].valor(), "TP_PROD",
                       "estoque, produto " + rs["CD_PROD"].textoOu("") + " da filial " +
                           rs["CD_FILIAL"].textoOu(""));
}

} // namespace

Registro RegistroK200(const std::string& MSK_DT2, const std::string& produto, const Decimal& quantidade)
{
    return Registro("K200")
        .campoData(LeData(MSK_DT2))
        .campo(produto)
        .campoNumero(quantidade)
        .campo("0")
        .campoVazio();
}

void GeraReg_Sped_Bloco_K(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const DataHora fim = LeData(o.MSK_DT2);
    g.mMesReferencia = fim.mes;
    // K200's date is the period's final date, whatever date each branch's stock was read at
    g.mDataInventario = fim.textoBr();
    const std::vector<EstoqueFiliaisK200> estoques = EstoquesBlocoK(filiais, fim);
    for (const EstoqueFiliaisK200& e : estoques) {
        // the stock is taken by its date (checked with the file's readiness) and by the product's kind
        ExigeTiposProdutoBlocoK(o, e.filiais, e.data);
        // the quantities K200 sums, checked as H005's are
        ColunasLidas quantidades = LidasInventario();
        quantidades.montantes = {"QT_EST"};
        ExigeColunasLidas(quantidades, "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                           FiliaisSql(e.filiais) + ") AND DT_REF = " + FormataDataSql(e.data));
        ExigeEstoqueNaoNegativo(fonteBlocoK(o, e.filiais, e.data, "< 0"), e.data);
    }
    // one K200 per product, summed over the branches of either date
    std::map<long long, Decimal> quantidades;
    for (const EstoqueFiliaisK200& e : estoques)
        for (db::Recordset rs = AbreConsulta(SqlEstoqueBlocoK(o, e.filiais, e.data), true); !rs.eof();
             rs.moveNext())
            quantidades[rs["CD_PROD"].inteiro()] += rs["QT_EST"].decimal();
    g.mQtdLinBloco['K'] = 0;
    if (quantidades.empty()) {
        escreveLinha(g, Registro("K001").campo("1"));
        escreveLinha(g, Registro("K990").campo("2"));
        return;
    }
    escreveLinha(g, Registro("K001").campo("0"));
    if (NumeroVersao(g.mCodVersao) >= 17) escreveLinha(g, Registro("K010").campo("0"));
    escreveLinha(g, Registro("K100").campoData(LeData(o.MSK_DT1)).campoData(fim));
    for (const auto& [produto, quantidade] : quantidades)
        escreveLinha(g, RegistroK200(o.MSK_DT2, std::to_string(produto), quantidade));
    escreveLinha(g, Registro("K990").campo(std::to_string(g.qtdLinBloco('K') + 1)));
}

} // namespace ambrel::fiscal
