// SPED natures of operation 0400 and the uncalled complementary-information writer 0450.
//
// Invariant: one 0400 line per nature number in a file. The rows come unmerged, ordered by number
// and source (the order of the selections below); the first source's description wins, and among
// its spellings the smallest by plain byte order, so the line never depends on the server's order.
#include "taxfiles/sped/block0/naturezas.h"
#include "taxfiles/sped/percorre_registros.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/blockC/saidas.h"

#include <optional>

namespace ambrel::fiscal {

Registro Registro0400(long long cdNtOp, std::string_view dsNtOp)
{
    Registro r("0400");
    r.campoCodigo(cdNtOp, "000").campo(dsNtOp);
    return r;
}

std::string Sql0400(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                    int16_t exportacao)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string empresa = std::to_string(gCodEmpresa);
    const std::string servicos = g.mEnviaNfeServicosEntC100 == 1 ? "" : " AND TEMP.TP_MOV <> 32";
    const std::string denegadas = FiltroEntradasComItens(g, "TEMP.");
    const std::string staging = " WHERE TEMP.CD_EMP = " + empresa + " AND TEMP.CD_FILIAL IN (" + lista +
                                ") AND " + PeriodoSql("TEMP.DT_ENT_SAI", o) + " AND TEMP.STS_NF = 0";
    std::string s;
    auto une = [&s](const std::string& parte) { s += (s.empty() ? "" : " UNION ALL ") + parte; };
    if (exportacao == 0) {
        // Non-electronic entries.
        une("SELECT TEMP.CD_NT_OP, TEMP.DS_NT_OP, 1 AS ORDEM_FONTE FROM #ENTRADAS_C100 TEMP" + staging +
            " AND TEMP.TP_SR_NFE = 0 AND TEMP.TP_MOV NOT IN (45, 46, 29, 47, 63)" + servicos + denegadas);
        // Electronic entries without an own-issue control row.
        une("SELECT TEMP.CD_NT_OP, TEMP.DS_NT_OP, 2 AS ORDEM_FONTE FROM #ENTRADAS_C100 TEMP"
            " LEFT JOIN EST_NF_ENT_EF_NF_CTR_NF CTR ON CTR.CD_EMP = TEMP.CD_EMP AND CTR.CD_FILIAL = "
            "TEMP.CD_FILIAL"
            " AND CTR.CD_NF_ENT = TEMP.CD_DOC" +
            // (movement 46, written in C500, names no nature)
            staging + " AND TEMP.TP_MOV NOT IN (45, 46, 29, 47, 63)" + servicos + " AND TEMP.TP_SR_NFE = 1" +
            // with the Rio Grande do Sul rules the own-issued ones get C170 lines too
            (g.mFilialNaoOptanteRotRS == 1 ? " AND " + CondicaoItemListadoRS(g, o, "TEMP.")
                                          : std::string(" AND CTR.CD_NF_ENT IS NULL")) +
            denegadas);
    } else {
        // An export file writes a C170 for every entry row the entry writer reads, whatever its status
        // or issuer: their natures, all of them.
        une("SELECT TEMP.CD_NT_OP, TEMP.DS_NT_OP, 1 AS ORDEM_FONTE FROM #ENTRADAS_C100 TEMP WHERE " +
            CondicaoEntradasC100(g, o, std::string(filiais), exportacao, "TEMP."));
    }
    // The natures of the Rio Grande do Sul C181 complements.
    if (g.mFilialNaoOptanteRotRS == 1 && RegistroNoLeiaute(g, "C181"))
        une("SELECT CD_NT_OP, DS_NT_OP, 3 AS ORDEM_FONTE FROM V_SPED_FISCAL_REG_C181 WHERE CD_EMP = " +
            empresa + " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT", o));
    // Output invoices of an export file.
    if (exportacao == 1) {
        une(UniaoFiliaisSql(lista, [&](const std::string& f) {
            std::string saidas =
                "CD_NT_OP, DS_NT_OP, 4 AS ORDEM_FONTE FROM V_SPED_EST_NF_SAI WHERE CD_EMP = " + empresa +
                " AND CD_FILIAL IN (" + f + ") AND " + PeriodoSql("DT_ENT_SAI", o) + " AND STS_NF = 0";
            if (!g.mBloqueiaNfSaiSemChave.empty()) saidas += " AND " + ComChaveOuPapelSql("");
            return saidas;
        }));
    }
    // The natures of the output C170 lines.
    une(UniaoFiliaisSql(lista, [&](const std::string& f) {
        return "CD_NT_OP, DS_NT_OP, 5 AS ORDEM_FONTE FROM V_SPED_EST_NF_SAI WHERE " +
               CondicaoSaidasC170(g, o, f == lista ? std::string(filiais) : f, exportacao, "");
    }));
    return "SELECT CD_NT_OP, DS_NT_OP, ORDEM_FONTE FROM (" + s +
           ") N WHERE CD_NT_OP IS NOT NULL ORDER BY CD_NT_OP, ORDEM_FONTE, DS_NT_OP";
}

void GeraReg_Sped_0400_NaturezaOp(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                  int16_t exportacao)
{
    // The rows of one number come together; the winner of each group is written when the next begins.
    std::optional<long long> numero;
    std::string descricao;
    long long fonte = 0;
    PercorreRegistros(g, "Natureza de operação", Sql0400(g, o, filiais, exportacao),
                      [&](const db::Leitor& rs) {
                          long long n = rs["CD_NT_OP"].inteiro();
                          std::string d = rs["DS_NT_OP"].textoOu("");
                          long long f = rs["ORDEM_FONTE"].inteiro();
                          if (numero && n == *numero) {
                              if (f == fonte && d < descricao) descricao = d;
                              return;
                          }
                          if (numero) escreveLinha(g, Registro0400(*numero, descricao));
                          numero = n;
                          descricao = d;
                          fonte = f;
                      });
    if (numero) escreveLinha(g, Registro0400(*numero, descricao));
}

std::string TextoInformacaoComplementar(std::string_view codigo)
{
    if (codigo == "999") return "REFERENCIA DE CUPONS COM NOTA FISCAL DE SAÍDA";
    if (codigo == "CANNFE") return "CANCELAMENTO EXTEMPORANEO DE NFE-E";
    if (codigo == "DARE") return "ICMS SUBSTITUICAO OPERACAO POSTERIOR";
    return {};
}

std::string Sql0450(const OpcoesGeracao& o, std::string_view filiais, std::string_view codigo)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string empresa = std::to_string(gCodEmpresa);
    // the outputs and entries over a list of branches one part a branch (UniaoFiliaisSql)
    auto saidas = [&](const std::string& condicao) {
        return UniaoFiliaisSql(lista, [&](const std::string& f) {
            return "CD_EMP FROM V_SPED_EST_NF_SAI WHERE CD_EMP = " + empresa + " AND CD_FILIAL IN (" + f +
                   ") AND " + PeriodoSql("DT_ENT_SAI", o) + condicao;
        });
    };
    if (codigo == "999") return saidas(" AND TP_MOV = 28 AND STS_NF = 0");
    if (codigo == "CANNFE")
        return saidas(" AND CANCEL_FORA_PRAZO = 1") +
               " UNION ALL SELECT CD_EMP FROM #ENTRADAS_C100 WHERE CD_EMP = " + empresa +
               " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT_SAI", o) +
               " AND CANCEL_FORA_PRAZO = 1";
    if (codigo == "DARE")
        return UniaoFiliaisSql(lista, [&](const std::string& f) {
            return "EST_NF_ENT.CD_EMP FROM EST_NF_ENT INNER JOIN EST_NF_ENT_DAR"
                   " ON EST_NF_ENT_DAR.CD_EMP = EST_NF_ENT.CD_EMP AND EST_NF_ENT_DAR.CD_FILIAL = "
                   "EST_NF_ENT.CD_FILIAL"
                   " AND EST_NF_ENT_DAR.CD_NF = EST_NF_ENT.CD_NF WHERE EST_NF_ENT.CD_EMP = " +
                   empresa + " AND EST_NF_ENT.CD_FILIAL IN (" + f + ") AND " +
                   PeriodoSql("EST_NF_ENT.DT_ENT", o);
        });
    return {};
}

void GeraReg_Sped_0450_Informacao_Complementar(ContextoGeracao& g, const OpcoesGeracao& o,
                                               std::string_view filiais, std::string_view codigo)
{
    const std::string sql = Sql0450(o, filiais, codigo);
    if (sql.empty()) return;
    if (AbreConsulta(sql, true).eof()) return;
    Registro r("0450");
    r.campo(codigo).campo(TextoInformacaoComplementar(codigo));
    escreveLinha(g, r);
}

} // namespace ambrel::fiscal
