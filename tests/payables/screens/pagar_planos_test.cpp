// A title costs its own rows, whatever the company's payables history: every statement the payables
// screens and engines send on the demo while a title is shown, looked up as typed, typed and saved,
// saved again, its expense lines and their cost centres apportioned, settled and reversed, and while a
// small file of titles is imported, is planned by the embedded engine here. No step reads a table whose
// rows grow with the titles whole, nor through the company or branch alone: each seeks the title's rows.
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../engines/fixture_baixa.h"
#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_replicacao.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "platform/db/motor_sqlite.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "titulo_demo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

// Whether the rows of a table grow with the titles: the payables tables and their links, the bank
// postings and cheques; the suppliers and their kinds and taxes are master data, and the locked
// posting and due dates a few dates the user keys.
bool cresceComTitulos(const std::string& tabela)
{
    static const std::set<std::string> cadastros = {"PG_FORN", "PG_FORN_IMPOSTO", "PG_TP_FORN",
                                                     "BC_LANC_DT_CONC_BLQ", "PG_CRED_VENCTO_BLQ"};
    if (cadastros.count(tabela)) return false;
    for (const char* prefixo : {"PG_", "V_PG_", "BC_LANC", "BC_CHQ_LANC"})
        if (tabela.rfind(prefixo, 0) == 0) return true;
    return false;
}

// The tables a statement names, by the name or alias a plan step shows them under.
std::map<std::string, std::string> tabelasPorNome(const std::string& sql)
{
    static const std::set<std::string> palavras = {
        "WHERE", "INNER", "LEFT", "RIGHT", "JOIN", "ON", "SET", "VALUES", "SELECT", "GROUP",
        "ORDER", "UNION", "AS", "WITH", "CROSS", "OUTER", "DEFAULT", "LIMIT", "HAVING", "NOT"};
    std::map<std::string, std::string> r;
    static const std::regex nome(R"((?:FROM|JOIN|UPDATE|INTO)\s+\"?([A-Za-z_0-9#]+)\"?(?:\s+(?:AS\s+)?\"?([A-Za-z_0-9]+)\"?)?)",
                                 std::regex::icase);
    for (auto i = std::sregex_iterator(sql.begin(), sql.end(), nome); i != std::sregex_iterator(); ++i) {
        const std::string tabela = (*i)[1];
        r[tabela] = tabela;
        const std::string apelido = (*i)[2];
        if (!apelido.empty() && !palavras.count(apelido)) r[apelido] = tabela;
    }
    return r;
}

// The columns of an index search ("(CD_EMP=? AND CD_FILIAL=?)"), or none.
std::vector<std::string> chavesDaBusca(const std::string& passo)
{
    std::vector<std::string> r;
    const std::size_t a = passo.rfind('('), f = passo.rfind(')');
    if (a == std::string::npos || f == std::string::npos || f < a) return r;
    static const std::regex coluna(R"(([A-Za-z_0-9]+)\s*(?:=|>|<|IN))");
    const std::string dentro = passo.substr(a + 1, f - a - 1);
    for (auto i = std::sregex_iterator(dentro.begin(), dentro.end(), coluna); i != std::sregex_iterator(); ++i)
        r.push_back((*i)[1]);
    return r;
}

// The steps of a statement's plan that read a growing table whole, through an index the engine builds
// for the one statement, or through the company, branch and year alone.
std::vector<std::string> leiturasDoHistorico(const std::string& sql, const std::vector<std::string>& passos)
{
    const std::map<std::string, std::string> tabelas = tabelasPorNome(sql);
    // A subquery or view the plan runs as a co-routine or materializes: its own steps are checked, the
    // scan of what it gave is not a read of a table.
    std::set<std::string> subconsultas;
    for (const std::string& p : passos)
        for (const char* prefixo : {"CO-ROUTINE ", "MATERIALIZE "})
            if (p.rfind(prefixo, 0) == 0) subconsultas.insert(p.substr(std::string(prefixo).size()));
    std::vector<std::string> r;
    for (const std::string& p : passos) {
        const bool varre = p.rfind("SCAN ", 0) == 0, busca = p.rfind("SEARCH ", 0) == 0;
        if (!varre && !busca) continue;
        const std::string resto = p.substr(varre ? 5 : 7);
        const std::string nome = resto.substr(0, resto.find(' '));
        const auto t = tabelas.find(nome);
        if (varre && (subconsultas.count(nome) || (t != tabelas.end() && subconsultas.count(t->second)))) continue;
        if (!cresceComTitulos(t == tabelas.end() ? nome : t->second)) continue;
        if (varre || p.find("AUTOMATIC") != std::string::npos) {
            r.push_back(p);
            continue;
        }
        bool soEmpresaFilial = true;
        for (const std::string& c : chavesDaBusca(p))
            // a year holds a year's titles: the company, branch and year alone read them all
            soEmpresaFilial = soEmpresaFilial && (c == "CD_EMP" || c == "CD_FILIAL" || c == "ANO");
        if (soEmpresaFilial) r.push_back(p);
    }
    return r;
}

// Statements allowed to read the company's or branch's rows, each with its reason: a part of the text
// that only that statement has.
struct Excecao {
    const char* trecho;
    const char* motivo;
};
const Excecao kExcecoes[] = {
    {"IFNULL(MAX(", "the next key: the engine reads the last entry of the key's index, one row"},
};

bool excecao(const std::string& sql)
{
    for (const Excecao& e : kExcecoes)
        if (sql.find(e.trecho) != std::string::npos) return true;
    return false;
}

// Every statement the shared connection starts, as the engine received it (translated).
class Gravador {
  public:
    Gravador()
    {
        motor_ = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
        EXPECT_NE(motor_, nullptr);
        if (!motor_) return;
        sqlite3_trace_v2(
            motor_->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* destino, void* st, void*) {
                if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st)))
                    static_cast<Gravador*>(destino)->anota(sql);
                return 0;
            },
            this);
    }
    ~Gravador()
    {
        if (motor_) sqlite3_trace_v2(motor_->handle(), 0, nullptr, nullptr);
    }
    void etapa(const std::string& nome) { etapa_ = nome; }
    // The test's own reads, left out while it lives.
    struct Pausa {
        explicit Pausa(Gravador& g) : g(g), etapa(g.etapa_) { g.etapa_.clear(); }
        ~Pausa() { g.etapa_ = etapa; }
        Gravador& g;
        std::string etapa;
    };
    // The plan of each statement read or written, checked; the number of statements planned.
    int confere()
    {
        int planejadas = 0;
        for (const auto& [sql, etapa] : enviadas_) {
            const std::size_t i = sql.find_first_not_of(" \t\r\n(");
            if (i == std::string::npos) continue;
            // the helpers write "Select ... From" as well as "SELECT"
            std::string inicio = sql.substr(i, 6);
            for (char& c : inicio)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            bool dml = false;
            for (const char* verbo : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
                dml = dml || inicio.rfind(verbo, 0) == 0;
            if (!dml) continue;
            std::vector<std::string> passos;
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(motor_->handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) !=
                SQLITE_OK) {
                // a temporary table of the statement's run, dropped since
                sqlite3_finalize(st);
                continue;
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                passos.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
            ++planejadas;
            if (excecao(sql)) continue;
            std::string todos;
            for (const std::string& p : passos)
                todos += "\n  " + p;
            SCOPED_TRACE(etapa + ": " + sql.substr(0, 900) + todos);
            EXPECT_EQ(leiturasDoHistorico(sql, passos), std::vector<std::string>{});
        }
        return planejadas;
    }

    // The plans of the statements sent that hold a text.
    std::vector<std::vector<std::string>> planos(const std::string& trecho)
    {
        std::vector<std::vector<std::string>> r;
        for (const auto& [sql, etapa] : enviadas_) {
            if (sql.find(trecho) == std::string::npos) continue;
            r.emplace_back();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(motor_->handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st,
                                   nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    r.back().emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
        }
        return r;
    }

  private:
    void anota(const char* sql)
    {
        if (!etapa_.empty() && vistas_.insert(sql).second) enviadas_.emplace_back(sql, etapa_);
    }
    db::MotorSqlite* motor_ = nullptr;
    std::string etapa_;
    std::set<std::string> vistas_;
    std::vector<std::pair<std::string, std::string>> enviadas_;
};

std::string leArquivo(const std::filesystem::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A number the test reads, out of the record.
long long numero(Gravador& g, const std::string& sql)
{
    Gravador::Pausa p(g);
    return AbreConsulta(sql)["N"].inteiro();
}

// The expense apportionment screen showing the demo's title 2500011 of 2025.
std::unique_ptr<PG_DESP_RAT> rateioDoTitulo2500011()
{
    auto rateio = std::make_unique<PG_DESP_RAT>();
    rateio->Form_Load();
    rateio->controle<QLineEdit>("TXT_FILIAL")->setText("1");
    rateio->controle<QLineEdit>("TxtDUP")->setText("2500011");
    rateio->controle<QLineEdit>("TxtAno")->setText("2025");
    rateio->TxtAno_LostFocus();
    return rateio;
}

long long ultimoTitulo(Gravador& g)
{
    return numero(g, "SELECT MAX(CD_PG_CRED) AS N FROM PG_CRED WHERE CD_EMP = 1 AND CD_FILIAL = 1");
}

// Those of the indexes named that the database holds.
std::vector<std::string> indicesExistentes(const std::vector<std::string>& indices)
{
    std::vector<std::string> r;
    for (const std::string& i : indices)
        if (AbreConsulta("SELECT COUNT(*) AS N FROM SQLITE_MASTER WHERE TYPE = 'index' AND NAME = '" + i + "'")["N"]
                .inteiro() == 1)
            r.push_back(i);
    return r;
}

} // namespace

TEST(PagarPlanos, EveryStatementOfOneTitleSeeksItsRows)
{
    BancoTeste banco(sqlDemo() + "UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                                 "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO';");
    UIRoteirizada ui;
    gCodEmpresa = 1;
    const auto exibe = gExibePesquisa;
    gExibePesquisa = [](FRM_PESQUISA&) {};
    Gravador gravador;
    {
        PG_CRED tela;
        tela.Form_Load();

        gravador.etapa("a title shown");
        for (long titulo = 1; titulo <= 18; ++titulo) {
            tela.BuscaPgCred(titulo);
            EXPECT_EQ(tela.mCdPgCred, titulo);
        }

        // with the payment order refreshed first, which looks the title up by the same condition
        gravador.etapa("a title looked up as typed");
        tela.mContaDigitalHabilitada = true;
        auto digita = [&](const char* campo, const char* texto) { tela.controle<QLineEdit>(campo)->setText(texto); };
        digita("TxtDUP", "2500001");
        digita("TxtParc", "2");
        tela.TxtParc_LostFocus();
        EXPECT_EQ(tela.mCdPgCred, 2);
        tela.controle<QPushButton>("BTN_PROD_DIR")->click();
        EXPECT_EQ(tela.mCdPgCred, 3);
        digita("TxtDUP", "2500999");
        digita("TxtParc", "1");
        tela.TxtParc_LostFocus();
        EXPECT_EQ(tela.mCdPgCred, 0);
        digita("TxtCd_Forn", "0012");
        tela.Txt_Titulo_GotFocus();
        digita("Txt_Titulo", "NF 88");
        tela.Txt_Titulo_LostFocus();
        EXPECT_EQ(tela.mCdPgCred, 12);
        tela.mContaDigitalHabilitada = false;

        gravador.etapa("a title typed and saved");
        tela.Limpar();
        tela.Acao_momento();
        ASSERT_EQ(tela.mEstado, 2);
        DigitaTituloDemo(tela, "250,00");
        ui.respostasCaixa = {vbYes, vbYes};
        tela.Acao_momento();
        ASSERT_FALSE(ui.caixas.empty());
        EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");

        gravador.etapa("a title saved again");
        const long long novo = ultimoTitulo(gravador);
        tela.BuscaPgCred(static_cast<long>(novo));
        ASSERT_EQ(tela.mEstado, 4);
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes, vbYes};
        tela.Acao_momento();
        ASSERT_FALSE(ui.caixas.empty());
        EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");

        gravador.etapa("a title with a slip saved again");
        tela.BuscaPgCred(13);
        ASSERT_EQ(tela.mEstado, 4);
        if (tela.mArrayDespesas.UpperBound(1) < 1) tela.mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [c, v] : {std::pair{1, "0402"}, {2, "SERVICOS"}, {3, "100,00"}, {4, "180,00"}, {5, "03/2025"}})
            tela.mArrayDespesas.SetValue(1, c, v);
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes, vbYes, vbYes};
        tela.Acao_momento();
        ASSERT_FALSE(ui.caixas.empty());
        EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");

        gravador.etapa("a file of titles imported");
        QTemporaryDir pasta;
        const std::string arquivo = pasta.path().toStdString() + "/titulos.txt";
        std::ofstream(arquivo, std::ios::binary)
            << leArquivo(ScriptsDemo().front().parent_path() / "titulos_importacao.txt");
        tela.Limpar();
        tela.CmdImportaTitulos_Click();
        tela.controle<QLineEdit>("TxtImportar")->setText("2.670,40");
        ui.respostasArquivo.push_back(arquivo);
        tela.cmdpegaarquivo_Click();
        tela.btnPesquisarTitulos_Click();
        const long long antes = ultimoTitulo(gravador);
        ui.respostasCaixa = {vbYes};
        tela.CmdGravarTitulos_Click();
        EXPECT_EQ(ultimoTitulo(gravador), antes + 2); // the third is branch 2's
    }

    gravador.etapa("a title's expense lines apportioned");
    {
        auto rateio = rateioDoTitulo2500011();
        rateio->Acao_momento();
        ASSERT_EQ(rateio->mEstado, 2);
        auto* despesas = rateio->controle<GradeDados>("TDBGridDespesa");
        EXPECT_TRUE(despesas->editaCelula(1, 2, "75"));
        EXPECT_TRUE(despesas->editaCelula(2, 2, "25"));
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes};
        rateio->Gravar();
        ASSERT_GE(ui.textos().size(), 1u);
        EXPECT_NE(std::find(ui.textos().begin(), ui.textos().end(), "Registro gravado com sucesso!"),
                  ui.textos().end());

        gravador.etapa("a line's cost centres apportioned");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) delete w;
        auto centro = std::make_unique<PG_CENTRO_CUSTO_RAT>();
        centro->Form_Load();
        const long long linha = numero(
            gravador, "SELECT R.CD_RAT_DESP AS N FROM PG_DESP_RAT R INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_EMP = "
                      "R.CD_EMP AND L.CD_RAT_DESP = R.CD_RAT_DESP WHERE L.NR_DP = 2500011 AND R.CD_DESP_REC = 400");
        EXPECT_TRUE(centro->InicializaVariaveis(std::to_string(linha), 0));
        auto* lista = centro->controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
        EXPECT_GE(lista->rowCount(), 2);
        lista->setCurrentCell(1, 3);
        centro->SelecionaLinha();
        auto* grade = centro->controle<GradeDados>("TDBGridCentroCusto");
        EXPECT_TRUE(grade->editaCelula(1, 0, "10"));
        EXPECT_TRUE(grade->editaCelula(1, 2, "100"));
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes};
        centro->Gravar();
        EXPECT_EQ(numero(gravador, "SELECT COUNT(*) AS N FROM PG_DESP_RAT_CTB_CENTRO_CUSTO C INNER JOIN "
                                   "PG_DESP_RAT_PG_CRED L ON L.CD_EMP = C.CD_EMP AND L.CD_RAT_DESP = "
                                   "C.CD_RAT_DESP WHERE L.NR_DP = 2500011 AND C.CD_CENTRO_CTB = 10"),
                  1);
        centro.reset();
        rateio.reset();
    }

    {
        auto rateio = rateioDoTitulo2500011();
        gravador.etapa("a title's documents corrected");
        rateio->cmdCorrigir_Click();
        ASSERT_FALSE(rateio->controle<GradeDados>("TDBGridNotasFiscais")->celula(1, 0).isEmpty());
        ui.caixas.clear();
        ui.respostasCaixa = {vbYes};
        rateio->CmdGravar_Click();
        EXPECT_EQ(ui.textos(),
                  (std::vector<std::string>{"Deseja iniciar gravação?", "Registro gravado com sucesso!"}));
        rateio->CmdFechar_Click();

        gravador.etapa("an instalment's issue date changed");
        auto* parcelas = rateio->controle<QTableWidget>("MSHFlexGridParcelas");
        parcelas->setCurrentCell(1, 0);
        ui.caixas.clear();
        ui.respostasMenu = {1};
        ui.respostasEntrada = {"10/03/2025"};
        rateio->MenuParcelas();
        EXPECT_TRUE(ui.textos().empty());
        EXPECT_EQ(CelulaFlex(parcelas, 1, 1), "10/03/2025");
    }

    gravador.etapa("a title settled");
    db::Recordset b = baixas({{3, "20/03/2025", Decimal(300)}});
    db::Recordset c = cheques();
    gConexao.iniciaTransacao();
    const bool baixou = baixa(b, c, kBaixaTitulos);
    baixou ? gConexao.confirma() : gConexao.desfaz();
    ASSERT_TRUE(baixou);
    const long long lancamento = numero(
        gravador, "SELECT MAX(CD_DP_LANC) AS N FROM PG_DEB WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = 3");

    gravador.etapa("a settlement reversed");
    gConexao.iniciaTransacao();
    const bool estornou = ExcluiBaixa(1, 3, static_cast<long>(lancamento), 0, 1, 1, 0);
    estornou ? gConexao.confirma() : gConexao.desfaz();
    EXPECT_TRUE(estornou);
    EXPECT_EQ(numero(gravador, "SELECT SLD_DP AS N FROM PG_CRED WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = 3"),
              300);

    gExibePesquisa = exibe;
    EXPECT_GT(gravador.confere(), 100);
}

// A database made before the look-up indexes gets them when opened, and every demo title shows on the
// title screen as it did without them: its fields, labels and every tab's grid.
TEST(PagarPlanos, AnOpenedDatabaseGetsTheLookUpIndexesAndTitlesShowAsBefore)
{
    BancoTeste banco(sqlDemo());
    UIRoteirizada ui;
    gCodEmpresa = 1;
    const std::vector<std::string> indices = {
        "IX_BC_LANC_BC_CHQ_LANC_LANCAMENTO",
        "IX_BC_LANC_CHQ_LANC_LANCAMENTO",
        "IX_BC_LANC_CNAB_PEND_LANCAMENTO",
        "IX_BC_LANC_PDV_VD_FECHA_MOV_TES_LANCAMENTO",
        "IX_BC_LANC_RC_ADM_CARTAO_MOV_LANCAMENTO",
        "IX_PG_CRED_ALT_AUDIT_TITULO",
        "IX_PG_CRED_CD_BARRAS_BOLETA",
        "IX_PG_CRED_CD_BARRAS_FILIAL_BOLETA",
        "IX_PG_CRED_DUP_NR_CTR_DP",
        "IX_PG_CRED_HISTORICO_CPL_TITULO",
        "IX_PG_CRED_HIST_TITULO",
        "IX_PG_CRED_IMP_RETIDO_IMPOSTO",
        "IX_PG_CRED_IMP_RETIDO_TITULO",
        "IX_PG_CRED_LIB_PGTO_PG_CRED_TITULO",
        "IX_PG_CRED_NR_TIT",
        "IX_PG_DEB_BC_LANC_LANCAMENTO",
        "IX_PG_DEB_BC_LANC_TITULO",
        "IX_PG_DEB_FORN_BC_LANC_LANCAMENTO",
        "IX_PG_DEB_FORN_PG_CRED_TITULO",
        "IX_PG_DEB_IMPOSTO_TITULO",
        "IX_PG_DEB_LOTE_BC_LANC_LANCAMENTO",
        "IX_PG_DEB_PAGFOR_CONTROLE_TITULO",
        "IX_PG_DESP_RAT_BC_LANC_LANCAMENTO",
        "IX_PG_DESP_RAT_CTB_CENTRO_CUSTO_RATEIO",
        "IX_PG_DESP_RAT_PG_CRED_DP",
        "IX_PG_DESP_RAT_PG_CRED_RATEIO",
    };

    auto existentes = [&] { return indicesExistentes(indices); };
    auto telas = [] {
        std::vector<std::string> r;
        PG_CRED tela;
        tela.Form_Load();
        for (long titulo = 1; titulo <= 18; ++titulo) {
            tela.BuscaPgCred(titulo);
            std::string t = std::to_string(titulo);
            for (auto* e : tela.findChildren<QLineEdit*>())
                t += "|" + e->objectName().toStdString() + "=" + e->text().toStdString();
            for (auto* l : tela.findChildren<QLabel*>())
                t += "|" + l->text().toStdString();
            for (auto* g : tela.findChildren<QTableWidget*>())
                for (int l = 0; l < g->rowCount(); ++l)
                    for (int c = 0; c < g->columnCount(); ++c)
                        t += "|" + (g->item(l, c) ? g->item(l, c)->text().toStdString() : std::string());
            r.push_back(t);
        }
        return r;
    };
    ASSERT_EQ(existentes(), indices); // the schema makes them
    const std::vector<std::string> comIndices = telas();
    for (const std::string& i : indices)
        gConexao.executa("DROP INDEX " + i);
    ASSERT_EQ(existentes(), std::vector<std::string>{});
    EXPECT_EQ(telas(), comIndices);
    gConexao.fecha();
    ASSERT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(existentes(), indices);
    EXPECT_EQ(telas(), comIndices);
}

// The CNAB remittance of a settlement (the reversal's check and the settlement screen's) is sought from
// the title's settlements to the posting's links by their own index, which a database made before it
// gets when opened; the settlement of demo title 17, whose posting went out in open remittance 1, is
// still refused naming it, and a title in no remittance is not.
TEST(PagarPlanos, TheReversalsCnabCheckSeeksThePostingsLinks)
{
    BancoTeste banco(sqlDemo());
    UIRoteirizada ui;
    gCodEmpresa = 1;
    const std::string indice = "IX_BC_LANC_CNAB_LOTE_BC_LANC_LANCAMENTO";
    for (bool reaberto : {false, true}) {
        SCOPED_TRACE(reaberto ? "reaberto" : "criado");
        if (reaberto) {
            gConexao.executa("DROP INDEX " + indice);
            ASSERT_EQ(indicesExistentes({indice}), std::vector<std::string>{});
            gConexao.fecha();
            ASSERT_TRUE(AbreConexao(gConexao));
        }
        ASSERT_EQ(indicesExistentes({indice}), std::vector<std::string>{indice});
        Gravador gravador;
        gravador.etapa("the CNAB check");
        EXPECT_EQ(BuscaLoteCnab(1, 17), 1);
        EXPECT_EQ(BuscaLoteCnab(1, 1), 0);
        const std::optional<RecusaBaixa> recusa = VerificaVinculosBaixa(1, 17, 1);
        ASSERT_TRUE(recusa.has_value());
        EXPECT_EQ(recusa->ordem, 5);
        EXPECT_EQ(recusa->mensagem, "Exclusão de baixa não permitida!\r\nDuplicata com vínculo DOC/TED Lote nº..: 000001");
        const auto planos = gravador.planos("BC_LANC_CNAB_LOTE_BC_LANC");
        ASSERT_FALSE(planos.empty());
        for (const std::vector<std::string>& passos : planos) {
            std::string todos;
            for (const std::string& p : passos)
                todos += "\n  " + p;
            EXPECT_NE(todos.find("SEARCH BC_LANC_CNAB_LOTE_BC_LANC USING INDEX " + indice + " (CD_BC_LANC=? AND CD_EMP=?)"),
                      std::string::npos)
                << todos;
        }
        EXPECT_GT(gravador.confere(), 0);
    }
}

// The searches of a period start at the period's rows, whatever the company's history: the cost-centre
// search and the apportionment analysis's two lists, of a day and of a reference month, with each of
// the cost-centre search's filters; the payables search by a due day and an entry day; and forecast
// replication's checks, which seek the title's rows.
TEST(PagarPlanos, EverySearchOfAPeriodStartsAtThePeriodsRows)
{
    BancoTeste banco(sqlDemo() + "UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                                 "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO';");
    UIRoteirizada ui;
    gCodEmpresa = 1;
    Gravador gravador;
    auto datas = [](QWidget& tela, const char* de, const char* ate) {
        tela.findChild<CaixaMascara*>("MSK_DTINI")->defineText(de);
        tela.findChild<CaixaMascara*>("MSK_DTFIM")->defineText(ate);
    };
    {
        gravador.etapa("the cost-centre search");
        PG_CENTRO_CUSTO_RAT centro;
        centro.Form_Load();
        for (const char* filtro : {"", "ChkMesReferencia", "ChkSemLancCentro", "chkDespVinc", "ChkRateioDif"}) {
            for (auto* c : centro.findChildren<QCheckBox*>())
                c->setChecked(c->objectName() == filtro);
            centro.controle<QLineEdit>("txtCdCentro")->setText(std::string(filtro) == "chkDespVinc" ? "10" : "");
            datas(centro, "03/03/2025", "03/03/2025");
            centro.Pesquisar();
            datas(centro, "01/03/2025", "31/03/2025");
            centro.Pesquisar();
        }
        EXPECT_GT(centro.controle<QTableWidget>("MSHFlexGridRelacaoDespesas")->rowCount(), 1);
    }
    {
        gravador.etapa("the apportionment analysis");
        PG_DESP_RAT analise;
        analise.Form_Load();
        for (bool porMes : {false, true})
            for (bool semRateio : {false, true}) {
                analise.controle<QCheckBox>("ChkMesReferencia")->setChecked(porMes);
                analise.controle<QCheckBox>("ChkDuplicatasSemRateio")->setChecked(semRateio);
                datas(analise, porMes ? "01/03/2025" : "12/03/2025", porMes ? "31/03/2025" : "12/03/2025");
                analise.Pesquisar();
                EXPECT_NE(analise.controle<QLabel>("LBL_QTDE_REG")->text().toStdString(), "000000") << porMes;
            }
    }
    {
        gravador.etapa("the payables search by a day");
        const auto exibe = gExibePesquisa;
        gExibePesquisa = [&](FRM_PESQUISA& dialogo) {
            auto* campo = dialogo.findChild<QComboBox*>("CBO_CAMPO");
            for (const char* titulo : {"Data Vencto", "Data Digitação"}) {
                campo->setCurrentIndex(campo->findText(QString::fromUtf8(titulo)));
                dialogo.findChild<QLineEdit*>("TXT_PESQUISA")->setText("10/04/2025");
                EXPECT_TRUE(dialogo.Pesquisa());
            }
        };
        int16_t layout = 0;
        PesquisaContasPagar(layout, 0);
        gExibePesquisa = exibe;
    }
    {
        gravador.etapa("forecast replication");
        PG_CRED tela;
        tela.Form_Load();
        // the button on a title whose lines wait for their cost centres
        tela.BuscaPgCred(14);
        ASSERT_EQ(tela.mCdPgCred, 14);
        tela.CMD_DUPL_Click();
        tela.CMD_VLT_DUPL_Click();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<PG_CENTRO_CUSTO_RAT*>(w)) delete w;
        // the forecast replicated, then refused the second time; then again with a title of digits, a
        // text that could begin a number until its "-"
        for (const char* titulo : {"PREVISAO LIMPEZA ABRIL", "9001"}) {
            {
                Gravador::Pausa p(gravador);
                gConexao.executa("UPDATE PG_CRED SET NR_TIT = " + TextoSql(titulo) +
                                 " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = 9");
            }
            for (bool recusada : {false, true}) {
                SCOPED_TRACE(std::string(titulo) + (recusada ? " again" : ""));
                tela.BuscaPgCred(9);
                ASSERT_EQ(tela.mCdPgCred, 9);
                ASSERT_EQ(tela.controle<QLineEdit>("Txt_Titulo")->text().toStdString(), titulo);
                tela.CMD_DUPL_Click();
                ASSERT_FALSE(tela.controle<QWidget>("PFProvisionamento")->isHidden());
                tela.controle<QLineEdit>("TxtVenc")->setText("30");
                tela.controle<QLineEdit>("TxtParcela")->setText("2");
                tela.controle<CaixaMascara>("MskDtBase")->defineText("20/04/2025");
                tela.GeraVencimentosReplicacao();
                ui.caixas.clear();
                ui.respostasCaixa = {vbYes};
                tela.CMD_GRV_Click();
                ASSERT_FALSE(ui.caixas.empty());
                EXPECT_EQ(ui.caixas.back().texto.rfind("Já existe provisão gerada", 0) == 0, recusada);
                tela.CMD_VLT_DUPL_Click();
            }
        }
    }
    EXPECT_GT(gravador.confere(), 10);
    // the check seeks the title's forecasts by their text, whatever the title's text: each step that reads
    // the titles seeks the range of the forecasts' texts (and of BLOBs with their bytes)
    for (const char* padrao : {"'PREVISAO LIMPEZA ABRIL-%'", "'9001-%'"}) {
        SCOPED_TRACE(padrao);
        const std::vector<std::vector<std::string>> planos =
            gravador.planos(std::string("NR_TIT LIKE ") + padrao);
        ASSERT_EQ(planos.size(), 1u);
        int leituras = 0;
        for (const std::string& passo : planos[0])
            if (passo.rfind("SEARCH ", 0) == 0 || passo.rfind("SCAN ", 0) == 0) {
                ++leituras;
                EXPECT_EQ(passo, "SEARCH PG_CRED USING INDEX IX_PG_CRED_NR_TIT (CD_EMP=? AND CD_FILIAL=? AND "
                                 "NR_TIT>? AND NR_TIT<?)");
            }
        EXPECT_GE(leituras, 1);
    }
}

// A database made before the period indexes and the cost-centre view that seeks them gets both when
// opened.
TEST(PagarPlanos, AnOpenedDatabaseGetsThePeriodIndexesAndTheCostCentreView)
{
    BancoTeste banco(sqlDemo());
    const std::vector<std::string> indices = {
        "IX_BC_LANC_DATA",
        "IX_PG_CRED_CADASTRO",
        "IX_PG_CRED_EMISSAO",
        "IX_PG_CRED_EST_NF_ENT_DUPLICATA",
        "IX_PG_CRED_VENCIMENTO",
        "IX_PG_DESP_RAT_BC_LANC_LINHA",
        "IX_PG_DESP_RAT_BC_LANC_POSTAGEM",
        "IX_PG_DESP_RAT_CTB_CENTRO_CUSTO_LINHA",
        "IX_PG_DESP_RAT_MES_REF",
        "IX_PG_DESP_RAT_PG_CRED_LINHA",
        "IX_RC_CLI_CONV_GLOSA_PG_DESP_RAT_DATA",
        "IX_RC_CLI_CONV_GLOSA_PG_DESP_RAT_RATEIO",
    };
    auto existentes = [&] { return indicesExistentes(indices); };
    auto visao = [] {
        return AbreConsulta("SELECT SQL AS S FROM SQLITE_MASTER WHERE NAME = 'V_PG_DESP_RAT_CENTRO_CUSTO'")["S"]
            .textoOu("");
    };
    ASSERT_EQ(existentes(), indices);
    const std::string atual = visao();
    ASSERT_NE(atual.find("+L.CD_EMP"), std::string::npos);
    for (const std::string& i : indices)
        gConexao.executa("DROP INDEX " + i);
    // the view as an older database holds it: the bank postings' links joined on the company
    std::string antiga = atual;
    antiga.replace(antiga.find("+L.CD_EMP"), 9, "L.CD_EMP");
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    ASSERT_NE(motor, nullptr);
    motor->executaNativo("DROP VIEW V_PG_DESP_RAT_CENTRO_CUSTO");
    motor->executaNativo(antiga);
    ASSERT_EQ(existentes(), std::vector<std::string>{});
    gConexao.fecha();
    ASSERT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(existentes(), indices);
    EXPECT_NE(visao().find("+L.CD_EMP"), std::string::npos);
}
