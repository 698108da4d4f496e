// The book's document views and energy invoices read before their registers are written.
#include "taxfiles/livro/documentos_lidos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/kernel/arquivo_fiscal.h"
#include "taxfiles/livro/datas_periodo_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <set>
#include <tuple>

namespace ambrel::fiscal {

namespace {

std::string doPeriodo(const OpcoesGeracao& o, const std::string& filiais)
{
    return "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND " + PeriodoSql("DT_ENT_SAI", o);
}

// What C020 selects: the documents other than services (blocks A and B) and energy (C700).
constexpr const char* kDeC020 = " AND TP_MOV NOT IN (32, 45)";

} // namespace

void ExigeDocumentosLidosLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string periodo = doPeriodo(o, filiais);
    for (const ColunasLidas* l : {&LidasEntradasLivro(), &LidasSaidasLivro()}) {
        auto exige = [&](std::vector<std::string> colunas, const std::string& condicao) {
            ExigeColunasLidas(
                ColunasLidas{l->fonte, l->documento, l->numero, {}, std::move(colunas), {}, {}, false},
                condicao);
        };
        exige({"TP_MOV"}, periodo);
        exige({"IND_OPER", "IND_EMIT"}, periodo + kDeC020);
        // the series kind gives the model of C020 and of block A (whose output filter judges it too)
        ExigeTipoSerieLido(*l, periodo + " AND TP_MOV <> 45");
        exige({"TIPO_PART", "CD_ORIG", "TP_FRETE"}, periodo + kDeC020 + " AND STS_NF = 0");
        exige({"CST_ICMS"},
              periodo + kDeC020 +
                  " AND STS_NF = 0 AND (TRIB_FC_ELETRONICO IS NULL OR TRIB_FC_ELETRONICO = '')");
    }
    // the energy invoices of E100 (their series joined by an inner join) and their items, each joined to
    // its product's complement for the branch
    // each branch's month sought in a part of its own
    auto energia = [&](const char* tabela) -> CondicaoFiliais {
        const std::string t(tabela);
        return [&o, t](const std::string& lista) {
            return "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(lista) +
                   ") AND CD_NF IN (SELECT N.CD_NF FROM EST_NF_ENT N INNER JOIN GLB_MOV_OP M ON M.CD_MOV_OP ="
                   " N.CD_NT_MOV WHERE N.CD_EMP = " +
                   t + ".CD_EMP AND N.CD_FILIAL = " + t + ".CD_FILIAL AND M.TP_MOV = 45 AND " +
                   PeriodoSql("N.DT_ENT", o) +
                   " AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = N.CD_EMP AND A.CD_FILIAL ="
                   " N.CD_FILIAL AND A.CD_NF = N.CD_NF AND A.TIPO = 0))";
        };
    };
    ExigeCadastroLido(
        NomeadaPorNota({"EST_NF_ENT", "", "CD_NF", {}, {}, {}, {}, false}, "EST_NF_ENT", "NF de energia"),
        filiais, energia("EST_NF_ENT"), "CD_NF_SERIE", "EST_NF_SERIE", "CD_NF_SERIE", {"CD_EMP"}, {});
    ExigeCadastroLido(
        NomeadaPorNota({"EST_NF_ENT_IT", "", "CD_NF", {}, {}, {}, {}, false}, "EST_NF_ENT", "NF de energia"),
        filiais, energia("EST_NF_ENT_IT"), "CD_PROD", "EST_PROD_CPL", "CD_PROD", {"CD_EMP", "CD_FILIAL"}, {});
}

void AvisaDocumentosSemApuracaoLivro(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    if (!g.mNumArquivo) return;
    // `origem`: "listado no C020", "listado no C700" or "do período" (a document no view lists)
    auto avisa = [&](int tipo, const std::string& origem, const std::string& documento) {
        const bool energia = origem == "listado no C700";
        g.mNumArquivo->avisa({0, energia ? "E100" : "E020", "",
                              std::string("documento de ") + (tipo == 0 ? "entrada " : "saída ") + origem +
                                  (energia ? " sem lançamento no E100" : " sem lançamento no E020") +
                                  ": falta a sua linha na apuração (V_APURA_ICMS); confira se o documento "
                                  "entra na apuração do mês",
                              documento, true});
    };
    std::set<std::tuple<int, long long, long long>> avisados; // direction, branch, CD_NF
    // C020's documents, and on the entries side C700's energy bills, which E100 reads the same way
    for (const auto& [visao, notas, tipo, excluidos] :
         {std::tuple{"V_SPED_EST_NF_ENT", "EST_NF_ENT", 0, " AND TP_MOV <> 32"},
          std::tuple{"V_SPED_EST_NF_SAI", "EST_NF_SAI", 1, kDeC020}}) {
        const std::string v(visao);
        // an invoice of the table block E reads, which only its missing apuração row keeps out
        db::Recordset rs =
            AbreConsulta("SELECT DISTINCT CD_FILIAL, CD_DOC, NR_DOC, TP_MOV FROM " + v + " WHERE " +
                             doPeriodo(o, filiais) + excluidos + " AND EXISTS (SELECT 1 FROM " + notas +
                             " N WHERE N.CD_EMP = " + v + ".CD_EMP AND N.CD_FILIAL = " + v +
                             ".CD_FILIAL AND N.CD_NF = " + v +
                             ".CD_DOC)"
                             " AND NOT EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = " +
                             v + ".CD_EMP AND A.CD_FILIAL = " + v + ".CD_FILIAL AND A.CD_NF = " + v +
                             ".CD_DOC AND A.TIPO = " + std::to_string(tipo) + ") ORDER BY CD_FILIAL, CD_DOC",
                         true);
        for (; !rs.eof(); rs.moveNext()) {
            avisados.emplace(tipo, rs["CD_FILIAL"].inteiroOu(0), rs["CD_DOC"].inteiroOu(0));
            avisa(tipo, rs["TP_MOV"].inteiroOu(0) == 45 ? "listado no C700" : "listado no C020",
                  "NF " + rs["NR_DOC"].textoOu("") + " (CD_DOC " + rs["CD_DOC"].textoOu("") + ") da filial " +
                      rs["CD_FILIAL"].textoOu(""));
        }
    }
    // E020's own tables: a paper invoice is in no view, and E020 reads the invoice itself
    for (const auto& [notas, numero, data, tipo, excluidos] :
         {std::tuple{"EST_NF_ENT", "NR_NF", "DT_ENT", 0, "32, 45"},
          std::tuple{"EST_NF_SAI", "NF_NF", "DT_EMI_NF", 1, "32"}}) {
        // each branch's month sought in a part of its own
        db::Recordset rs = AbreConsulta(
            UniaoFiliaisSql(
                filiais,
                [&](const std::string& f) {
                    return "N.CD_FILIAL, N.CD_NF, N." + std::string(numero) + " AS NR_DOC, S.SERIE FROM " +
                           notas +
                           " N LEFT JOIN EST_NF_SERIE S ON S.CD_EMP = N.CD_EMP AND S.CD_NF_SERIE = "
                           "N.CD_NF_SERIE"
                           " WHERE N.CD_EMP = " +
                           std::to_string(gCodEmpresa) + " AND N.CD_FILIAL IN (" + FiliaisSql(f) + ") AND " +
                           PeriodoSql("N." + std::string(data), o) +
                           " AND NOT EXISTS (SELECT 1 FROM GLB_MOV_OP M WHERE M.CD_MOV_OP = N.CD_NT_MOV AND"
                           " M.TP_MOV IN (" +
                           excluidos +
                           "))"
                           " AND NOT EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = N.CD_EMP AND"
                           " A.CD_FILIAL = N.CD_FILIAL AND A.CD_NF = N.CD_NF AND A.TIPO = " +
                           std::to_string(tipo) + ")";
                },
                FormaFiliais().ordenada("N.CD_FILIAL, N.CD_NF", "CD_FILIAL, CD_NF")),
            true);
        for (; !rs.eof(); rs.moveNext()) {
            if (!avisados.emplace(tipo, rs["CD_FILIAL"].inteiroOu(0), rs["CD_NF"].inteiroOu(0)).second) continue;
            const std::string serie = rs["SERIE"].textoOu("");
            avisa(tipo, "do período",
                  "NF " + rs["NR_DOC"].textoOu("sem número") + (serie.empty() ? "" : " série " + serie) +
                      " da filial " + rs["CD_FILIAL"].textoOu(""));
        }
    }
}

} // namespace ambrel::fiscal
