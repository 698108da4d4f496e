// Benchmark of the long lists the screens fill through the shared grid helpers. Run by hand:
//
//     build/bench/ambrel-bench-listas [TITLES]      (default 100020)
//
// The database is the demo's with three tables for the master-data editor, of 10,000, 100,000 and
// 1,000,000 rows, and branch 1's titles with their apportionment lines copied under new keys until
// it holds about TITLES titles (the lines' cost-centre split is not copied, so that the cost-centre
// search lists the copies' lines without any). Each phase runs in a child process of its own:
//   1. build the database;
//   2. the master-data editor on each table: opened (the list loaded) and one new row saved (the list
//      loaded again);
//   3. the cost-centre screen: every line of the company listed, then "Limpar";
//   4. the apportionment analysis of the whole history, each list searched twice: the titles whose
//      apportionment differs, and the titles without apportionment.
// AMBREL_BENCH_LIMITE=<seconds> stops a phase that runs longer (its figures then read "stopped").
// AMBREL_BENCH_KEEP=1 keeps the database folder.
//
// What to compare: the editor's open and save at 100,000 rows within 15 times their 10,000-row figure
// and the 1,000,000-row table opened; "Limpar" and each second search within twice the first search.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "bench/sessao_telas.h"
#include "data/globais.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/mdi_menu.h"
#include "utilities/masterdata/glb_comum.h"

using namespace ambrel;
using namespace ambrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr long kTitulosDemo = 18;
const long kTamanhosCadastro[] = {10000, 100000, 1000000};

std::string tabelaCadastro(long linhas) { return "BENCH_CADASTRO_" + std::to_string(linhas); }

// A code/description table of `linhas` rows, doubled from one row: descriptions in another order than
// the codes (the list is ordered by description).
void criaCadastro(long linhas)
{
    const std::string t = tabelaCadastro(linhas), mais = gOperadorConcat;
    gConexao.executa("CREATE TABLE " + t + " (CD_ITEM INT NOT NULL PRIMARY KEY, DS_ITEM VARCHAR(60))");
    gConexao.executa("INSERT INTO " + t + " (CD_ITEM, DS_ITEM) VALUES (1, 'ITEM 1')");
    for (long n = 1; n < linhas; n *= 2)
        gConexao.executa("INSERT INTO " + t + " (CD_ITEM, DS_ITEM) SELECT CD_ITEM + " + std::to_string(n) +
                         ", 'ITEM ' " + mais + " CAST((CD_ITEM + " + std::to_string(n) +
                         ") * 7919 % 1000003 AS VARCHAR(10)) FROM " + t + " WHERE CD_ITEM + " +
                         std::to_string(n) + " <= " + std::to_string(linhas));
}

// The master-data editor on a table: opened, then a new row saved (the list loaded again).
bool cadastro(const fs::path& raiz, const fs::path& figuras, long linhas, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    auto* tela = new GLB_COMUM(&MdiMenu());
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->InicializaVariaveis("Item,Itens,o," + tabelaCadastro(linhas) + ",CD_ITEM,#######,DS_ITEM,,1,0");
    auto t = Relogio::now();
    if (!tela->Form_Load()) return false;
    f["abre"] = desde(t);
    auto* grade = tela->controle<QTableWidget>("MSHFlexGridRegistros");
    f["linhas"] = grade->rowCount() - 1;
    tela->Acao_momento();
    tela->controle<QLineEdit>("TXT_DS")->setText("NOVO ITEM DO BENCH");
    s.ui.textos.clear();
    t = Relogio::now();
    tela->Acao_momento();
    f["grava"] = desde(t);
    f["linhas_depois"] = grade->rowCount() - 1;
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    gFechandoSistema = true;
    delete tela;
    return f["linhas_depois"] == f["linhas"] + 1;
}

// The cost-centre screen: every line of the company that needs cost centres listed, then cleared.
bool centroCusto(const fs::path& raiz, const fs::path& figuras, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    PG_CENTRO_CUSTO_RAT tela;
    tela.Form_Load();
    for (const char* c : {"ChkSemLancCentro", "chkDespVinc", "ChkRateioDif", "ChkLimparTela"})
        tela.controle<QCheckBox>(c)->setChecked(false);
    tela.controle<CaixaMascara>("MSK_DTINI")->defineText("01/01/2000");
    tela.controle<CaixaMascara>("MSK_DTFIM")->defineText("31/12/2030");
    auto* lista = tela.controle<QTableWidget>("MSHFlexGridRelacaoDespesas");
    auto t = Relogio::now();
    tela.Pesquisar();
    f["pesquisa"] = desde(t);
    f["linhas"] = lista->rowCount() - 1;
    t = Relogio::now();
    tela.Limpar();
    f["limpa"] = desde(t);
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return lista->rowCount() == 2;
}

// The apportionment analysis of the whole history, each list searched twice.
bool analise(const fs::path& raiz, const fs::path& figuras, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    PG_DESP_RAT tela;
    tela.Form_Load();
    tela.controle<CaixaMascara>("MSK_DTINI")->defineText("01/01/2000");
    tela.controle<CaixaMascara>("MSK_DTFIM")->defineText("31/12/2030");
    auto* grade = tela.controle<QTableWidget>("MSHFlexGridAnalise");
    for (const bool semRateio : {false, true}) {
        const std::string lista = semRateio ? "sem_rateio" : "diferencas";
        tela.controle<QCheckBox>("ChkDuplicatasSemRateio")->setChecked(semRateio);
        for (const char* vez : {"_1", "_2"}) {
            const auto t = Relogio::now();
            tela.Pesquisar();
            f[lista + vez] = desde(t);
        }
        f[lista + "_linhas"] = grade->rowCount() - 1;
    }
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return true;
}

// A phase in its child, with its figures; an empty map when it stopped or failed.
template <class F> std::map<std::string, double> fase(const fs::path& figuras, F f)
{
    fs::remove(figuras);
    if (!emFilho(f)) return {};
    return recebe(figuras);
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const long alvo = argc > 1 ? std::atol(argv[1]) : 100020;
    const long copias = std::max(1L, (alvo - kTitulosDemo) / kTitulosDemo);
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_listas_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt";

    auto t0 = Relogio::now();
    bool ok = emFilho([&] {
        abreBanco(raiz);
        for (long n : kTamanhosCadastro)
            criaCadastro(n);
        static const std::vector<TabelaCopiada> pagar = {
            {"PG_CRED", {"CD_PG_CRED", "NR_DP"}, nullptr, nullptr, {"NR_TIT"}},
            {"PG_DESP_RAT", {"CD_RAT_DESP"}, nullptr},
            {"PG_DESP_RAT_PG_CRED", {"CD_RAT_DESP", "NR_DP"}, nullptr},
        };
        multiplicaMovimento(pagar, 1, copias);
        std::printf("titles in the database: %lld\n",
                    gConexao.consulta("SELECT COUNT(*) AS N FROM PG_CRED")["N"].inteiro());
        return true;
    });
    std::printf("set-up: %.1f s\n", desde(t0));
    if (!ok) return 1;

    bool medido = true;
    auto parou = [&](const std::map<std::string, double>& f, const char* fase) {
        if (!f.empty()) return false;
        std::printf("%s: stopped (failed, or beyond AMBREL_BENCH_LIMITE)\n", fase);
        medido = false;
        return true;
    };
    std::map<long, std::map<std::string, double>> cad;
    for (long n : kTamanhosCadastro) {
        cad[n] = fase(figuras, [&] { return cadastro(raiz, figuras, n, argc, argv); });
        if (parou(cad[n], ("master-data editor at " + std::to_string(n) + " rows").c_str())) continue;
        const auto& f = cad[n];
        std::printf("master-data editor, %.0f rows: opened %.2f s, a row saved %.2f s; peak memory %.0f MB\n",
                    f.at("linhas"), f.at("abre"), f.at("grava"), f.at("pico") / 1024.0);
    }
    if (!cad[10000].empty() && !cad[100000].empty())
        std::printf("master-data editor, 100,000 / 10,000 rows: open x%.1f, save x%.1f (within 15)\n",
                    cad[100000].at("abre") / cad[10000].at("abre"), cad[100000].at("grava") / cad[10000].at("grava"));

    auto f = fase(figuras, [&] { return centroCusto(raiz, figuras, argc, argv); });
    if (!parou(f, "cost-centre screen"))
        std::printf("cost-centre screen: %.0f lines listed in %.2f s, \"Limpar\" %.2f s (x%.2f, within 2)\n",
                    f.at("linhas"), f.at("pesquisa"), f.at("limpa"), f.at("limpa") / f.at("pesquisa"));

    f = fase(figuras, [&] { return analise(raiz, figuras, argc, argv); });
    if (!parou(f, "apportionment analysis"))
        for (const char* lista : {"diferencas", "sem_rateio"}) {
            const std::string l = lista;
            std::printf("apportionment analysis, %s: %.0f rows, first search %.2f s, second %.2f s (x%.2f, "
                        "within 2)\n",
                        l == "diferencas" ? "titles with a difference" : "titles without apportionment",
                        f.at(l + "_linhas"), f.at(l + "_1"), f.at(l + "_2"), f.at(l + "_2") / f.at(l + "_1"));
        }
    std::printf("lists measured: %s\n", medido ? "yes" : "no (a phase stopped: see above)");
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return medido ? 0 : 1;
}
