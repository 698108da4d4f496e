// The book's statements cost the month's rows, whatever the branch's history: every statement the
// demo month's book sends (its checks and its writers) is planned by the embedded engine here, and no
// movement table is read whole, nor through its period or branch, once per row of another: inside a
// correlated subquery or as an inner loop of a join, a movement table is sought by its document.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/conexao.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "platform/db/motor_sqlite.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "support/tela_teste_livro.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/livro/bloco0_livro.h"
#include "taxfiles/livro/livro.h"

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// The tables whose rows grow with the months.
const char* const kMovimento[] = {
    "EST_NF_ENT",         "EST_NF_ENT_IT",
    "EST_NF_SAI",         "EST_NF_SAI_IT",
    "V_SPED_EST_NF_ENT",  "V_SPED_EST_NF_SAI",
    "V_EST_NF_ENT",       "V_EST_NF_SAI",
    "EST_NF_ENT_DAR_IT",  "V_EST_NF_ENT_CAB_DAR",
    "V_APURA_ICMS",       "V_EST_ANALISE_CFOP",
    "EST_NF_ENT_IT_SPED", "PDV_VD",
    "PDV_VD_IT",          "V_PDV_VD_IT",
    "V_PDV_VD_CAB",       "PDV_MAPA_RESUMO",
    "V_MAPARESUMO",
};

// The movement table a plan step reads ("SCAN EST_NF_ENT N", "SEARCH V_APURA_ICMS A USING ..."); empty
// for any other step.
std::string tabelaDoPasso(const std::string& passo)
{
    for (const char* verbo : {"SCAN ", "SEARCH "}) {
        if (passo.rfind(verbo, 0) != 0) continue;
        const std::string resto = passo.substr(std::string(verbo).size());
        const std::string nome = resto.substr(0, resto.find(' '));
        for (const char* t : kMovimento)
            if (nome == t) return nome;
    }
    return {};
}

struct Passo {
    int pai;
    std::string texto;
};

// The plan of a statement as the engine runs it (already translated), its steps by id.
std::map<int, Passo> plano(sqlite3* banco, const std::string& sql)
{
    std::map<int, Passo> passos;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(banco, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(banco) << "\n"
        << sql;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        passos[sqlite3_column_int(st, 0)] = {sqlite3_column_int(st, 1),
                                             reinterpret_cast<const char*>(sqlite3_column_text(st, 3))};
    sqlite3_finalize(st);
    return passos;
}

// The steps of a plan that read a movement table once per row of another: a scan, or a search by
// anything but a document, inside a correlated subquery; a scan as the inner loop of a join.
std::vector<std::string> leiturasPorLinha(const std::map<int, Passo>& passos)
{
    std::vector<std::string> r;
    std::map<int, int> lacosAntes; // per parent: the loops (SCAN/SEARCH) already seen
    for (const auto& [id, p] : passos) {
        const std::string tabela = tabelaDoPasso(p.texto);
        const bool laco = p.texto.rfind("SCAN ", 0) == 0 || p.texto.rfind("SEARCH ", 0) == 0;
        const bool interno = laco && lacosAntes[p.pai]++ > 0;
        if (tabela.empty()) continue;
        bool correlacionada = false;
        for (int a = p.pai; a != 0 && passos.count(a); a = passos.at(a).pai)
            correlacionada = correlacionada || passos.at(a).texto.rfind("CORRELATED", 0) == 0;
        const bool varre = p.texto.rfind("SCAN ", 0) == 0;
        bool porDocumento = false;
        for (const char* chave : {"CD_NF=?", "CD_DOC=?", "NR_NF=?", "NR_DOC=?", "CD_VD=?"})
            porDocumento = porDocumento || p.texto.find(chave) != std::string::npos;
        if ((correlacionada && (varre || !porDocumento)) || (interno && varre)) r.push_back(p.texto);
    }
    return r;
}

} // namespace

TEST(LivroPlanos, EveryRowOfTheMonthSeeksItsOwnDocument)
{
    teste::BancoTeste banco(teste::sqlDemo());
    teste::UIRoteirizada ui;
    gCodEmpresa = 1;
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    ASSERT_NE(motor, nullptr);
    ContextoGeracao g;
    g.mFilialAtual = 1;
    OpcoesGeracao o;
    o.OPT_LIVRO = true;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    teste::TelaRegistro tela;
    const std::vector<std::string> enviadas =
        teste::instrucoesExecutadas([&] { GeraArquivo_Livro(g, o, "1", 0, tela); });
    EXPECT_TRUE(std::filesystem::exists(MapeiaCaminhoWindows(CaminhoArquivoLivro(g, o))));

    int consultas = 0;
    for (const std::string& sql : enviadas) {
        const std::size_t i = sql.find_first_not_of(" \t\r\n");
        if (i == std::string::npos || (sql.compare(i, 6, "SELECT") != 0 && sql.compare(i, 6, "INSERT") != 0))
            continue;
        ++consultas;
        const std::map<int, Passo> passos = plano(motor->handle(), sql);
        std::string todos;
        for (const auto& [id, p] : passos)
            todos += "\n  " + std::to_string(id) + " <- " + std::to_string(p.pai) + " " + p.texto;
        SCOPED_TRACE(sql.substr(0, 600) + todos);
        EXPECT_EQ(leiturasPorLinha(passos), std::vector<std::string>{});
    }
    EXPECT_GT(consultas, 50);

    // the participants of the fiscal entries: the month's invoices lead, each seeking its view rows
    const std::vector<std::string> participantes = teste::planoConsulta(SqlLivro0150(o, "1"));
    for (const char* visao : {"V_SPED_EST_NF_ENT", "V_SPED_EST_NF_SAI"}) {
        const std::string busca = std::string("SEARCH ") + visao + " USING INDEX IX_" + visao +
                                  "_DOC (CD_DOC=? AND CD_EMP=? AND CD_FILIAL=?)";
        EXPECT_NE(std::find(participantes.begin(), participantes.end(), busca), participantes.end()) << busca;
    }
}
