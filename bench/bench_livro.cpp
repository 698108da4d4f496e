// Benchmark of the electronic fiscal book (LFPD) of a branch's month. Run by hand:
//
//     build/bench/ambrel-bench-livro [LINES]      (default 1000000)
//
// The month is the SPED benchmark's: the demo chain's branch 1 (in the Federal District, the book's
// state) with its month's movement copied under new keys until its book has about LINES lines (every
// movement table the book reads, its views' rows included). Each phase runs in a child process of its
// own, so each peak memory is its own:
//   1. build the database;
//   2. the book's generation (timed): lines written, lines per second, peak memory.
// The timed phase runs three times, twice for a month above 300,000 lines (AMBREL_BENCH_VEZES=N for
// another count), each run in a child of its own, and the fastest run's figures are the ones reported,
// with every run's time beside them; the peak is the largest of the runs. A book the run does not
// publish stops the benchmark.
//
// AMBREL_BENCH_HISTORIA=N (months, 0 by default) measures what earlier months cost a month's book: N
// earlier months of the 100,000-line size (whatever the size asked) are added to the database, their
// dates moved back in the statements that copy them, and the generation is timed again; the book must
// stay the same, byte for byte. AMBREL_BENCH_KEEP=1 keeps the database folder; AMBREL_BENCH_RAIZ=DIR
// generates again on a database kept in DIR, once, in this process (heaptrack does not follow the
// children), and never removes it; AMBREL_BENCH_PERFIL=1 prints the engine's time per statement of the
// generation (one run).
//
// What to compare: a month ten times larger should cost about ten times, earlier months nothing, and the
// peak should stay near the smaller month's (the month-sized queries are walked forward only): run it at
// a tenth of the size and with the history.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "taxfiles/driver/gerador.h"

using namespace ambrel;
using namespace ambrel::fiscal;
using namespace ambrel::bench;
namespace fs = std::filesystem;

namespace {

// Lines that one copy of branch 1's month adds to its book (measured on the demo month); the copies are
// sized from it, so the book has about the lines asked for.
constexpr long kLinhasPorCopia = 76;
constexpr long kLinhasDemo = 247;

// The movement tables of branch 1 that the book reads, the views its documents are read through
// included.
const std::vector<TabelaCopiada>& tabelasDoLivro()
{
    static const std::vector<TabelaCopiada> t = {
        {"EST_NF_ENT", {"CD_NF", "NR_NF"}, "DT_ENT"},
        {"EST_NF_ENT_IT", {"CD_NF"}, "DT_ENT"},
        {"EST_NF_ENT_IT_SPED", {"CD_DOC", "NR_DOC"}, "DT_ENT_SAI"},
        {"V_SPED_EST_NF_ENT", {"CD_DOC", "NR_DOC"}, "DT_ENT_SAI"},
        {"V_EST_NF_ENT", {"CD_NF"}, "DT_ENT"},
        {"EST_NF_ENT_DAR_IT", {"CD_NF"}, nullptr},
        {"V_EST_NF_ENT_CAB_DAR", {"CD_NF"}, nullptr},
        {"V_EST_ANALISE_CFOP", {"CD_NF", "NR_DOC"}, "DT_ENT"},
        {"EST_NF_SAI", {"CD_NF"}, "DT_EMI_NF"},
        {"EST_NF_SAI_IT", {"CD_NF"}, "DT_EMI_NF"},
        {"V_SPED_EST_NF_SAI", {"CD_DOC", "NR_DOC"}, "DT_ENT_SAI"},
        {"V_EST_NF_SAI", {"CD_NF"}, "DT_EMI_NF"},
        {"V_APURA_ICMS", {"CD_NF"}, nullptr},
        {"PDV_VD", {"CD_VD", "NR_ECF"}, "DT_VD"},
        {"PDV_VD_IT", {"CD_VD"}, "DT_VD"},
        {"V_PDV_VD_IT", {"CD_VD"}, "DT_VD"},
        {"V_PDV_VD_CAB", {"CD_VD", "NR_ECF"}, "DT_VD"},
        {"PDV_VD_TEF", {"CD_VD"}, nullptr},
    };
    return t;
}

// Branch 1's book of March 2025.
bool geraLivro()
{
    OpcoesGeracao o;
    o.OPT_SPED = false;
    o.OPT_LIVRO = true;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    TelaMuda tela;
    ContextoGeracao g;
    g.mNomeGrupoEconomico = "BENCH";
    const bool ok = GeraArquivos(g, o, {1}, tela);
    if (!ok) std::fprintf(stderr, "generation stopped: %s\n", tela.status.c_str());
    return ok;
}

// The published book of the month under `raiz`.
std::optional<fs::path> livroDoMes(const fs::path& raiz)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(raiz / "C" / "LIVRO_FISCAL", ec))
        if (!e.path().filename().string().ends_with(".inconsistencias.txt")) return e.path();
    return std::nullopt;
}

// The month's book on the database under `raiz`, timed `vezes` times: lines written, peak memory; a book
// not published stops the benchmark.
bool medeLivro(const fs::path& raiz, const fs::path& figuras, int vezes, Medida& m)
{
    return medeVezes(
        vezes, figuras,
        [&] {
            abreBanco(raiz);
            if (gRodada == 0) std::printf("database opened: %s\n", gStringConexao.c_str());
            if (std::getenv("AMBREL_BENCH_PERFIL")) perfilaInstrucoes();
            const auto t = Relogio::now();
            const double c0 = segundosCpu();
            const bool gerado = geraLivro();
            const double s = std::chrono::duration<double>(Relogio::now() - t).count();
            const double cpu = segundosCpu() - c0;
            if (std::getenv("AMBREL_BENCH_PERFIL")) mostraPerfil();
            const std::optional<fs::path> livro = livroDoMes(raiz);
            devolve(figuras, {{"segundos", s},
                              {"cpu", cpu},
                              {"linhas", livro ? double(linhasDe(*livro)) : 0.0},
                              {"pico", double(picoKiB())}});
            return gerado && livro.has_value();
        },
        m);
}

void mostraMedida(const char* nome, const Medida& m)
{
    const auto& f = m.figuras;
    std::printf("%s: %.2f s (cpu %.2f s%s), %.0f lines, %.0f lines per second, peak memory %.1f MB\n", nome,
                f.at("segundos"), f.at("cpu"), tempos(m).c_str(), f.at("linhas"),
                f.at("segundos") > 0 ? f.at("linhas") / f.at("segundos") : 0.0, f.at("pico") / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    const long alvo = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long copias = std::max(0L, (alvo - kLinhasDemo) / kLinhasPorCopia);
    const char* guardada = std::getenv("AMBREL_BENCH_RAIZ");
    const fs::path raiz =
        guardada ? fs::path(guardada)
                 : fs::temp_directory_path() / ("ambrel_bench_livro_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt";
    const char* historiaPedida = std::getenv("AMBREL_BENCH_HISTORIA");
    const int historia = historiaPedida && !guardada ? std::max(0, std::atoi(historiaPedida)) : 0;
    const long copiasPorMes = (100000 - kLinhasDemo) / kLinhasPorCopia;
    std::printf("lines asked for: %ld (%ld copies of the demo branch's month)\n", alvo, copias);
    // the largest copy number keeps every shifted code a 32-bit integer
    if (copias + historia * copiasPorMes > (2147483647L - kDeslocamentoCodigo) / kDeslocamentoCodigo) {
        std::fprintf(stderr,
                     "too many copies for the codes' range: ask for fewer lines or months of history\n");
        return 2;
    }

    auto t0 = Relogio::now();
    bool ok = guardada || emFilho([&] {
                  abreBanco(raiz);
                  multiplicaMovimento(tabelasDoLivro(), 1, copias);
                  return true;
              });
    if (!guardada)
        std::printf("set-up: %.2f s\n", std::chrono::duration<double>(Relogio::now() - t0).count());

    const char* vezesPedidas = std::getenv("AMBREL_BENCH_VEZES");
    const int vezes = guardada || std::getenv("AMBREL_BENCH_PERFIL")
                          ? 1
                          : std::max(1, vezesPedidas    ? std::atoi(vezesPedidas)
                                        : alvo > 300000 ? 2
                                                        : 3);
    Medida sem;
    ok = ok && medeLivro(raiz, figuras, vezes, sem);
    if (ok) mostraMedida("book", sem);
    std::printf("book published: %s\n", ok ? "yes" : "no (or a phase stopped: see above)");

    if (ok && historia > 0) {
        const std::optional<fs::path> livro = livroDoMes(raiz);
        const std::string semHistoria = livro ? conteudo(*livro) : std::string();
        t0 = Relogio::now();
        ok = emFilho([&] {
            abreBanco(raiz);
            for (int m = 1; m <= historia; ++m)
                multiplicaMovimento(tabelasDoLivro(), copias + 1 + (m - 1) * copiasPorMes, copiasPorMes, m);
            return true;
        });
        std::printf("history: %d earlier month(s) of the 100,000-line size, set up in %.1f s\n", historia,
                    std::chrono::duration<double>(Relogio::now() - t0).count());
        Medida com;
        ok = ok && medeLivro(raiz, figuras, vezes, com);
        if (ok) {
            mostraMedida("book with the history", com);
            const std::optional<fs::path> depois = livroDoMes(raiz);
            const bool mesmo = depois && conteudo(*depois) == semHistoria;
            const double sa = sem.figuras.at("segundos"), sb = com.figuras.at("segundos");
            std::printf("with the history / alone: %.2f (cpu %.2f); same book: %s\n", sa > 0 ? sb / sa : 0.0,
                        sem.figuras.at("cpu") > 0 ? com.figuras.at("cpu") / sem.figuras.at("cpu") : 0.0,
                        mesmo ? "yes" : "NO");
            ok = mesmo;
        }
    }
    if (ok)
        std::printf("summary at %.0f lines: book %.2f s, peak memory %.1f MB, book published\n",
                    sem.figuras.at("linhas"), sem.figuras.at("segundos"), sem.figuras.at("pico") / 1024.0);
    if (!guardada && !std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}
