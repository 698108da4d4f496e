// The electronic book's items 0200.
//
// Invariant: one 0200 per item code in a file. The rows come ordered by code and, within a code, by
// source (entries, exits, service entries, service exits, sales, inventory) and description; the
// first row of a code gives its line.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <optional>

namespace ambrel::fiscal {

namespace {

// Builds one source over a document view. The text goes on from FiltroNotasLivro with AND, so that
// filter has to leave a WHERE clause open. Services are the rows of TP_MOV 32 with a positive ICMS
// base and goods those of other types, so the two forms never share a row. The order number is a
// constant column that lets the later sort prefer one source to another.
std::string fonteNota(const OpcoesGeracao& o, const std::string& filiais, const char* visao, bool servicos,
                      int ordem)
{
    return "SELECT DISTINCT TP_PROD, COD_ITEM AS CD_PROD, DS_PROD, COD_NCM, " + std::to_string(ordem) +
           " AS ORDEM_FONTE FROM " + visao + FiltroNotasLivro(o, filiais) + " AND STS_NF = 0" +
           (servicos ? " AND TP_MOV = 32 AND VLR_BASE_ICMS > 0" : " AND TP_MOV <> 32");
}

// The inventory's items: a product without its complement row of the branch reads TP_PROD NULL, which
// is not 10 (its genre from the NCM), so that every H025 item has its 0200.
std::string fonteInventario(const ContextoGeracao& g, const std::string& lista)
{
    return "SELECT DISTINCT EST_PROD_CPL.TP_PROD, EST_PROD_INVENTARIO.CD_PROD, EST_PROD.DS_PROD,"
           " EST_PROD.NR_NCM AS COD_NCM, 6 AS ORDEM_FONTE FROM EST_PROD_INVENTARIO"
           " INNER JOIN EST_PROD ON EST_PROD.CD_EMP = EST_PROD_INVENTARIO.CD_EMP"
           " AND EST_PROD.CD_PROD = EST_PROD_INVENTARIO.CD_PROD"
           " LEFT JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = EST_PROD_INVENTARIO.CD_EMP"
           " AND EST_PROD_CPL.CD_FILIAL = EST_PROD_INVENTARIO.CD_FILIAL"
           " AND EST_PROD_CPL.CD_PROD = EST_PROD_INVENTARIO.CD_PROD"
           " WHERE EST_PROD_INVENTARIO.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND EST_PROD_INVENTARIO.CD_FILIAL IN (" + lista +
           ") AND EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(g.mDataInventario);
}

std::string ordenado(const std::string& fontes)
{
    // The sort covers all five selected columns, so the leading row of a code does not depend on
    // the engine's own row order. If code 7 is in both the sales (5) and the inventory (6), the
    // sales row comes first and supplies the description.
    return "SELECT TP_PROD, CD_PROD, DS_PROD, COD_NCM, ORDEM_FONTE FROM (" + fontes +
           ") I ORDER BY CD_PROD, ORDEM_FONTE, DS_PROD, COD_NCM, TP_PROD";
}

void escreve0200(ContextoGeracao& g, const std::string& sql, const std::string& lista, TelaGeracao& tela)
{
    g.mUltimaLinha.clear();
    tela.LBL_STATUS("Registro: Produtos - Pesquisando... Filial  " + lista);
    db::Recordset rs = AbreConsulta(sql, true);
    if (rs.eof()) return;
    // The total counts rows, not items, which is why the loop header advances the bar for skipped
    // repeats too.
    tela.iniciaProgresso(rs.recordCount());
    tela.LBL_STATUS("Registro: Produtos - Gerando... Filial  " + lista);
    std::optional<long long> anterior;
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        const long long cd = ExigeValor(rs["CD_PROD"], "item (CD_PROD)").inteiro();
        // Comparing with the previous code is enough because the query sorts by CD_PROD first: of
        // 5, 5, 8 the second row is skipped. The optional keeps a first code of 0 from passing for
        // a repeat.
        if (anterior && *anterior == cd) continue;
        anterior = cd;
        db::Campo ncm = rs["COD_NCM"];
        const std::optional<std::string> codNcm = ncm.nulo() ? std::nullopt : std::optional(ncm.texto());
        escreveLinha(g, RegistroLivro0200(cd, rs["DS_PROD"].textoOu(""),
                                          GeneroItemLivro(rs["TP_PROD"].inteiroOu(0), codNcm)));
    }
    tela.zeraProgresso();
}

} // namespace

std::string GeneroItemLivro(long long tpProd, const std::optional<std::string>& ncm)
{
    // Type 10 wins over any NCM. Otherwise the first two characters of the NCM decide, so
    // "30049099" gives "30"; a NULL, empty or one-character NCM falls back to "30".
    if (tpProd == 10) return "00";
    if (ncm && ContaCaracteres(*ncm) >= 2) return Texto(*ncm).cortado(2).str();
    return "30";
}

Registro RegistroLivro0200(long long cdProd, std::string_view dsProd, std::string_view genero)
{
    Registro r("0200");
    // The description is cut before it is trimmed, so a blank left at the end by the cut goes as
    // well.
    r.campoCodigo(cdProd, "0000000000")
        .campo(Texto(dsProd).cortado(100).aparado())
        .campo(genero)
        .campoVazio();
    return r;
}

std::string SqlLivro0200(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string emp = std::to_string(gCodEmpresa);
    std::string s = FontesNotasLivro(o, [&](const char* visao, bool servicos, int ordem) {
        return fonteNota(o, lista, visao, servicos, ordem);
    });
    s += " UNION ALL SELECT DISTINCT TP_PROD, COD_ITEM AS CD_PROD, DS_PROD, COD_NCM, 5 AS ORDEM_FONTE"
         " FROM V_SPED_PDV_VD WHERE CD_EMP = " +
         emp + " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT_SAI", o) +
         " AND STS_NF + ST_IT = 1 ";
    // The inventory date in the context matters to this query only when the option is on, so it
    // must be set by then.
    if (o.CHK_INVENT) s += " UNION ALL " + fonteInventario(g, lista);
    return ordenado(s);
}

std::string SqlLivro0200Inventario(const ContextoGeracao& g, std::string_view filiais)
{
    // The period plays no part here: the rows are those whose reference date equals the context's
    // inventory date.
    return ordenado(fonteInventario(g, FiliaisSql(filiais)));
}

void GeraReg_Livro_0200_Produtos(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                 TelaGeracao& tela)
{
    escreve0200(g, SqlLivro0200(g, o, filiais), std::string(filiais), tela);
}

void GeraReg_Livro_0200_Inventario(ContextoGeracao& g, std::string_view filiais, TelaGeracao& tela)
{
    escreve0200(g, SqlLivro0200Inventario(g, filiais), std::string(filiais), tela);
}

} // namespace ambrel::fiscal
