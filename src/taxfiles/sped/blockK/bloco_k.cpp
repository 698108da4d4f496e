// SPED block K: the simplified stock (K001, K010, K100, K200, K990).
#include "taxfiles/sped/blockK/bloco_k.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

std::string SqlEstoqueBlocoK(const OpcoesGeracao& o, const std::string& filiais, const std::string& dataRef)
{
    return "SELECT EST_PROD_INVENTARIO.CD_PROD, SUM(EST_PROD_INVENTARIO.QT_EST) AS QT_EST,"
           " EST_PROD_INVENTARIO.DT_REF" +
           FonteInventarioSql(o, filiais, dataRef) +
           " AND EST_PROD_CPL.TP_PROD IN (" + kTiposProdutoBlocoK + ")"
           " GROUP BY EST_PROD_INVENTARIO.CD_PROD, EST_PROD_INVENTARIO.DT_REF ORDER BY "
           "EST_PROD_INVENTARIO.CD_PROD";
}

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
    g.mDataInventario = fim.ultimoDiaMes().textoBr();
    // the quantities K200 sums, checked as H005's are: the month's last day is its own inventory
    ColunasLidas quantidades = LidasInventario();
    quantidades.montantes = {"QT_EST"};
    ExigeColunasLidas(quantidades, "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                       FiliaisSql(filiais) +
                                       ") AND DT_REF = " + FormataDataSql(g.mDataInventario));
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
