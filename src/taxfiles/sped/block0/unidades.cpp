// SPED unit register 0190: the unit query and its writer.
//
// Invariant: one line per unit under the database's comparison (case-insensitive, trailing blanks
// ignored). The rows come unmerged and ordered by unit and source; of the spellings of one unit the
// one from the earliest source wins ("UN" itself for that unit), and among those the smallest by
// plain byte order ("CX" before "cx"), so the written form never depends on the server.
#include "taxfiles/sped/block0/unidades.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/blockC/saidas.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/db/sqlite_funcoes.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

#include <optional>

namespace ambrel::fiscal {

Registro Registro0190(std::string_view unidade)
{
    Registro r("0190");
    r.campo(unidade).campo(unidade);
    return r;
}

std::string CondicaoUnidade01(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    // The Rio Grande do Sul lines exist from layout 014 (C180, C185) on.
    if (g.mFilialNaoOptanteRotRS == 1 && RegistroNoLeiaute(g, "C180")) return "1 = 1";
    const std::string lista = FiliaisSql(filiais);
    const std::string empresa = std::to_string(gCodEmpresa);
    // the history's tables over a list of branches: one part a branch (UniaoFiliaisSql)
    auto existe = [&](const std::function<std::string(const std::string&)>& corpo) {
        return " OR EXISTS (" + UniaoFiliaisSql(lista, corpo) + ")";
    };
    std::string c = "1 = 0";
    // Item lines of the fiscal printers: C425 in profile B, C470 in profile A.
    if (g.mPerfilSped == "A" || g.mPerfilSped == "B")
        c += existe([&](const std::string& f) {
            return "1 FROM PDV_MAPA_RESUMO INNER JOIN PDV_CX ON PDV_CX.CD_EMP = "
                   "PDV_MAPA_RESUMO.CD_EMP"
                   " AND PDV_CX.CD_FILIAL = PDV_MAPA_RESUMO.CD_FILIAL AND PDV_CX.CD_CX = "
                   "PDV_MAPA_RESUMO.CD_CX"
                   " WHERE PDV_MAPA_RESUMO.CD_EMP = " +
                   empresa + " AND PDV_MAPA_RESUMO.CD_FILIAL IN (" + f + ") AND " +
                   PeriodoSql("PDV_MAPA_RESUMO.DT_ECF", o) + " AND ISNULL(PDV_MAPA_RESUMO.FLAG_NFCE, 0) = 0";
        });
    // Items of the electricity and water bills (C510) and of the NFC-e sales (C170) in the export file.
    if (g.mGeraExportacao == 1)
        c += " OR EXISTS (SELECT 1 FROM #ENTRADAS_C100 WHERE CD_EMP = " + empresa + " AND CD_FILIAL IN (" +
             lista + ") AND " + PeriodoSql("DT_ENT_SAI", o) + " AND TP_MOV IN (45, 46))" +
             existe([&](const std::string& f) {
                 return "1 FROM V_PDV_VD_NFCE WHERE CD_EMP = " + empresa + " AND CD_FILIAL IN (" + f +
                        ") AND " + PeriodoSql("DT_VD", o) + " AND ST_IT = 1";
             });
    // Items of the output invoices' C170 lines.
    c += existe([&](const std::string& f) {
        return "1 FROM V_SPED_EST_NF_SAI WHERE " +
               CondicaoSaidasC170(g, o, f == lista ? std::string(filiais) : f, g.mGeraExportacao, "");
    });
    return c;
}

std::string Sql0190(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais, bool comUN)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string periodo = " FROM #ENTRADAS_C100 TEMP WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
                                " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT_SAI", o) +
                                " AND UN_MED IS NOT NULL";
    // the entries whose C170 lines the entry writer writes: no denied or unused one it leaves out
    std::string entradas = periodo + " AND STS_NF = 0 AND TP_MOV NOT IN (47, 45, 46, 29, 63)" +
                           FiltroEntradasComItens(g, "");
    if (g.mEnviaNfeServicosEntC100 != 1) entradas += " AND TP_MOV <> 32";
    std::string s = "SELECT UN_MED, 1 AS ORDEM_FONTE" + entradas + " AND TP_SR_NFE = 1 AND " +
                    // with the Rio Grande do Sul rules the own-issued electronic entries get C170 lines too
                    (g.mFilialNaoOptanteRotRS == 1 ? CondicaoItemListadoRS(g, o, "TEMP.") : "IND_EMIT = 1") +
                    " UNION ALL SELECT UN_MED, 2 AS ORDEM_FONTE" + entradas + " AND TP_SR_NFE = 0";
    // The export file's item list takes every staging row of the period, and their units reach its
    // 0220 lines (which covers the C170 of every entry row the entry writer reads).
    if (g.mGeraExportacao == 1) s += " UNION ALL SELECT UN_MED, 3 AS ORDEM_FONTE" + periodo;
    // Every 0200 line names "UN" as its inventory unit: a file with a 0200 line declares it, in exactly
    // that form.
    // The unit "01" where a block C line may name it.
    std::string fixas = "SELECT '01' AS UN_MED, 0 AS ORDEM_FONTE WHERE " + CondicaoUnidade01(g, o, filiais);
    if (comUN) fixas = "SELECT 'UN' AS UN_MED, 0 AS ORDEM_FONTE UNION ALL " + fixas;
    s = fixas + " UNION ALL " + s;
    return "SELECT UN_MED, ORDEM_FONTE FROM (" + s +
           ") U ORDER BY UN_MED COLLATE SQL_Latin1_General_CP1_CI_AS, ORDEM_FONTE";
}

std::string UnidadeDeclarada(const ContextoGeracao& g, std::string_view unidade)
{
    for (const std::string& u : g.mUnidades0190)
        if (db::ComparaLatin1CiAs(u, unidade) == 0) return u;
    return std::string(unidade);
}

void GeraReg_Sped_0190_Unidade_medida(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    g.mUltimaLinha.clear();
    g.mUnidades0190.clear();
    auto escreve = [&](const std::string& u) {
        escreveLinha(g, Registro0190(u));
        g.mUnidades0190.push_back(u);
    };
    const bool comUN = TemItem0200(g, o, std::string(filiais), g.mGeraExportacao, g.mGeraServicoReducaoZ);
    db::Leitor rs = AbreLeitor(Sql0190(g, o, filiais, comUN), true);
    // The rows of one unit come together; the winner of each group is written when the next begins.
    std::optional<std::string> unidade;
    long fonte = 0;
    for (; !rs.eof(); rs.moveNext()) {
        std::string u = rs["UN_MED"].texto();
        long f = static_cast<long>(rs["ORDEM_FONTE"].inteiro());
        if (unidade && db::ComparaLatin1CiAs(u, *unidade) == 0) {
            if (f == fonte && u < *unidade) unidade = u;
            continue;
        }
        if (unidade) escreve(*unidade);
        unidade = u;
        fonte = f;
    }
    if (unidade) escreve(*unidade);
}

} // namespace ambrel::fiscal
