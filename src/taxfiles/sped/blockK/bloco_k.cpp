// SPED block K: the simplified stock (K001, K010, K100, K200, K990).
#include "taxfiles/sped/blockK/bloco_k.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

namespace {

// The inventory rows K200 lists, with the test of their quantity.
std::string fonteBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef,
                        const char* quantidade)
{
    return FonteInventarioSql(o, filiais, dataRef, quantidade) + " AND EST_PROD_CPL.TP_PROD IN (" +
           kTiposProdutoBlocoK + ")";
}

} // namespace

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

// A period ending before the month's last day with no stock saved for its final date, while the
// month's last day has stock: the month-end stock is not the stock of that day, and K200 without it
// would declare no stock at all.
void ExigeEstoqueDataFinal(const std::string& filiais, const DataHora& fim)
{
    const DataHora fimMes = fim.ultimoDiaMes();
    if (fim.textoBr() == fimMes.textoBr()) return;
    auto primeiraFilial = [&](const DataHora& data) {
        return AbreConsulta("SELECT TOP 1 CD_FILIAL FROM EST_PROD_INVENTARIO WHERE CD_EMP = " +
                                std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(filiais) +
                                ") AND DT_REF = " + FormataDataSql(data.textoBr()) + " ORDER BY CD_FILIAL",
                            true);
    };
    if (!primeiraFilial(fim).eof()) return;
    db::Recordset rs = primeiraFilial(fimMes);
    if (rs.eof()) return;
    throw ErroSistema(kErroBancoDados,
                      "Bloco K (K200): a filial " + rs["CD_FILIAL"].textoOu("") + " não tem estoque gravado em " +
                          fim.textoBr() + ", data final do período, mas tem em " + fimMes.textoBr() +
                          ". O K200 declara o estoque da data final; grave o estoque de " + fim.textoBr() +
                          " ou gere o mês inteiro. O arquivo não foi gerado.",
                      "GeraReg_Sped_Bloco_K");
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
    // K200's date is the period's final date and its stock the one held then: a period that ends
    // before the month's end (a branch closing mid-month) reads the stock saved for that day.
    g.mDataInventario = fim.textoBr();
    ExigeEstoqueDataFinal(filiais, fim);
    // the stock is taken by its date (checked with the file's readiness) and by the product's kind
    ExigeTiposProdutoBlocoK(o, filiais, g.mDataInventario);
    // the quantities K200 sums, checked as H005's are: the month's last day is its own inventory
    ColunasLidas quantidades = LidasInventario();
    quantidades.montantes = {"QT_EST"};
    ExigeColunasLidas(quantidades, "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                       FiliaisSql(filiais) +
                                       ") AND DT_REF = " + FormataDataSql(g.mDataInventario));
    ExigeEstoqueNaoNegativo(fonteBlocoK(o, filiais, g.mDataInventario, "< 0"), g.mDataInventario);
    db::Recordset rs = AbreConsulta(SqlEstoqueBlocoK(o, filiais, g.mDataInventario), true);
    g.mQtdLinBloco['K'] = 0;
    if (rs.eof()) {
        escreveLinha(g, Registro("K001").campo("1"));
        escreveLinha(g, Registro("K990").campo("2"));
        return;
    }
    escreveLinha(g, Registro("K001").campo("0"));
    if (NumeroVersao(g.mCodVersao) >= 17) escreveLinha(g, Registro("K010").campo("0"));
    escreveLinha(g, Registro("K100").campoData(LeData(o.MSK_DT1)).campoData(fim));
    for (; !rs.eof(); rs.moveNext())
        escreveLinha(g, RegistroK200(o.MSK_DT2, rs["CD_PROD"].texto(), rs["QT_EST"].decimal()));
    escreveLinha(g, Registro("K990").campo(std::to_string(g.qtdLinBloco('K') + 1)));
}

} // namespace ambrel::fiscal
