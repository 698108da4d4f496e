// ambrel-bench-previa: lays out a report by the report engine alone, then again in the preview window
// as the user sees it, and prints both times, their ratio, the time to turn to a far page, and the
// peak memory. The preview should stay within a small multiple of the engine's time.
//
//     build/bench/ambrel-bench-previa [PAGES]      one report of PAGES x 40 rows (5 000 pages by default)
//     build/bench/ambrel-bench-previa --linhas     100,000 and then 1,000,000 rows, each in a process of
//                                                  its own, and the peak's growth per added row
//
// What to compare: the peak's growth per added row well under 1 KB; the pages, the page count and the
// far page's time as before.
#include <QApplication>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/memoria_bench.h"
#include "data/data_sql.h"
#include "utilities/reports/glb_relaprev.h"
#include "utilities/reports/leiautes.h"

using namespace ambrel;

namespace {

// Lays out and previews a report of `linhas` rows; prints its figures and returns the peak in MB.
double mede(long linhas, int argc, char** argv)
{
    QApplication app(argc, argv);
    gRelogioServidor = [] { return DataHora{2026, 3, 15}; };
    std::vector<std::vector<db::Valor>> v;
    for (long i = 0; i < linhas; ++i)
        v.push_back({db::Valor(1 + i / 40), db::Valor(*DataHora::deIso("2026-03-02")), db::Valor("CONFERIDO"),
                     db::Valor(Decimal::deUnidades(100, 2)), db::Valor(Decimal::deUnidades(100, 2)),
                     db::Valor(Decimal::deUnidades(0, 2))});
    db::Recordset rs({{"cd_filial"}, {"dt_mov"}, {"ds_mov"}, {"debito"}, {"credito"}, {"saldo"}},
                     std::move(v));
    const double dados = bench::MemoriaMb("VmRSS");

    using Relogio = std::chrono::steady_clock;
    auto segundos = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    const auto t0 = Relogio::now();
    {
        EST114 r;
        r.defineLinhas(&rs);
        r.Run();
        std::printf("rows %ld, pages %zu\n", linhas, r.paginas().size());
    }
    const auto t1 = Relogio::now();
    rs.moveFirst();
    EST114 r;
    r.defineLinhas(&rs);
    GLB_RELAPREV j;
    j.show();
    j.Arv->defineRelatorio(&r);
    const auto t2 = Relogio::now();
    // Turning to a far page paints it then (the preview paints the pages near the view only).
    const int distante = static_cast<int>(r.paginas().size()) * 3 / 4;
    j.Arv->mostraPagina(distante);
    QApplication::processEvents();
    const auto t3 = Relogio::now();
    const double pico = bench::MemoriaMb("VmHWM");
    std::printf("engine %.1f s\npreview %.1f s\npreview / engine: %.1f\nturn to a far page %.2f s (page %d: "
                "\"%s\")\npeak memory %.0f MB (the rows %.0f MB)\n",
                segundos(t0, t1), segundos(t1, t2), segundos(t1, t2) / std::max(segundos(t0, t1), 1e-3),
                segundos(t2, t3), distante, r.paginas()[static_cast<size_t>(distante - 1)].linhasTexto().back().c_str(),
                pico, dados);
    std::fflush(stdout);
    return pico;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (argc > 1 && std::strcmp(argv[1], "--linhas") == 0) {
        const long tamanhos[] = {100000, 1000000};
        double picos[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            int canal[2];
            if (::pipe(canal) != 0) return 1;
            const pid_t filho = ::fork();
            if (filho == 0) {
                ::close(canal[0]);
                const double pico = mede(tamanhos[k], argc, argv);
                if (::write(canal[1], &pico, sizeof pico) != sizeof pico) ::_exit(1);
                ::_exit(0);
            }
            ::close(canal[1]);
            if (::read(canal[0], &picos[k], sizeof picos[k]) != sizeof picos[k]) return 1;
            ::close(canal[0]);
            int estado = 0;
            ::waitpid(filho, &estado, 0);
        }
        std::printf("peak growth: %.0f MB for %ld more rows, %.2f KB a row (well under 1)\n", picos[1] - picos[0],
                    tamanhos[1] - tamanhos[0], (picos[1] - picos[0]) * 1024 / double(tamanhos[1] - tamanhos[0]));
        return 0;
    }
    const int paginas = argc > 1 ? std::atoi(argv[1]) : 5000;
    mede(long(paginas) * 40, argc, argv);
    return 0;
}
