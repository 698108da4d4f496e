// SPED item register 0200 of the coupons-only file: the statement over the point-of-sale sales view
// and one line per product code.
#include "taxfiles/sped/block0/itens_cupom.h"
#include "taxfiles/sped/percorre_registros.h"

#include "taxfiles/sped/block0/filtros_sql.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

namespace ambrel::fiscal {

// Turns point-of-sale rows into item lines in one pass: the writer builds the statement, copies
// each row that starts a new product into an ItemCupom0200 and has Registro0200Reducao lay it out
// through the shared Linha0200. The statement and the loop depend on each other, because the loop
// compares a code only with the previous one and so needs the rows sorted by product. The company
// comes from the global gCodEmpresa; the profile, layout version and branch flag come from the
// context.
Registro Registro0200Reducao(const ItemCupom0200& item, std::string_view codVersao,
                             int16_t filialNaoOptanteRotRS)
{
    return Linha0200(item.CD_PROD, item.DS_PROD, item.COD_BARRA.value_or(""), "01", item.TP_PROD,
                     item.COD_NCM, item.ALIQ_INTERNA_PROD, item.NR_CEST, codVersao, filialNaoOptanteRotRS);
}

// DISTINCT works on whole rows, so a product sold under two descriptions still returns two rows;
// the writer drops the second. The LEFT JOINs keep a sale whose branch or city has no row.
std::string Sql0200ProdutosReducao(const ContextoGeracao& g, const OpcoesGeracao& o,
                                   const std::string& Filiais, int16_t FlagExport, int16_t Servico)
{
    const std::string filiais = FiliaisSql(Filiais);
    std::string sql =
        "SELECT DISTINCT TEMP.TP_PROD, TEMP.COD_ITEM AS CD_PROD, TEMP.DS_PROD, TEMP.COD_BARRA, TEMP.COD_NCM,"
        " ISNULL(TEMP.NR_CEST, '') AS NR_CEST, " +
        SqlAliquotaInterna("TEMP.CD_EMP", "TEMP.COD_ITEM", "GLB_CID.UF") +
        " AS ALIQ_INTERNA_PROD"
        " FROM V_SPED_PDV_VD TEMP"
        " LEFT JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = TEMP.CD_EMP AND PRC_FILIAL.CD_FILIAL = TEMP.CD_FILIAL"
        " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = PRC_FILIAL.CD_CID"
        " WHERE TEMP.CD_EMP = " +
        std::to_string(gCodEmpresa) + " AND TEMP.CD_FILIAL IN (" + filiais +
        ") AND " + PeriodoSql("TEMP.DT_ENT_SAI", o);
    // A NULL TIPO_IMPOSTO counts as 0 and stays in the list.
    if (Servico == 0) sql += " AND ISNULL(TEMP.TIPO_IMPOSTO, 0) = 0";
    // No ISNULL here: a NULL FLAG_NFCE fails the comparison and drops the row.
    if (FlagExport == 0) sql += " AND TEMP.FLAG_NFCE = 0";
    if (g.mPerfilSped == "A") sql += " AND TEMP.STS_NF = 0 AND TEMP.ST_IT = 1";
    // Every row of a product is adjacent, and the row that gives its line is always the same.
    return sql + " ORDER BY CD_PROD, DS_PROD, COD_BARRA, COD_NCM, NR_CEST, TP_PROD";
}

void GeraReg_Sped_0200_Produtos_Reducao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& Filiais, int16_t SomenteCupom, int16_t FlagExport,
                                        int16_t Servico)
{
    // Both resets come before the SomenteCupom test, so a call that writes nothing still leaves no
    // earlier line or count behind.
    g.mUltimaLinha.clear();
    g.mQtdReg["0200"] = 0;
    if (SomenteCupom != 1) return;
    std::optional<long long> anterior;
    PercorreRegistros(g, "Produtos", Sql0200ProdutosReducao(g, o, Filiais, FlagExport, Servico),
                      [&](const db::Leitor& rs) {
                          ItemCupom0200 item;
                          // A NULL type becomes -1, which TipoItem0200 maps to "99"; 0 would give
                          // "00".
                          item.TP_PROD = rs["TP_PROD"].inteiroOu(-1);
                          item.CD_PROD = rs["CD_PROD"].inteiro();
                          // Codes 7, 7, 9 write two lines, the first 7 and the 9. `anterior`
                          // starts empty, so the first row passes whatever its code.
                          if (anterior == item.CD_PROD) return;
                          anterior = item.CD_PROD;
                          if (!rs["DS_PROD"].nulo()) item.DS_PROD = rs["DS_PROD"].texto();
                          if (!rs["COD_BARRA"].nulo()) item.COD_BARRA = rs["COD_BARRA"].texto();
                          if (!rs["COD_NCM"].nulo()) item.COD_NCM = rs["COD_NCM"].texto();
                          item.NR_CEST = rs["NR_CEST"].textoOu("");
                          item.ALIQ_INTERNA_PROD = rs["ALIQ_INTERNA_PROD"].decimalOu(Decimal());
                          escreveLinha(g, Registro0200Reducao(item, g.mCodVersao, g.mFilialNaoOptanteRotRS));
                      });
}

} // namespace ambrel::fiscal
