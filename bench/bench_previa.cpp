// ambrel-bench-previa: lays out a report of N pages (40 rows a page, 5 000 by default) by the report
// engine alone, then again in the preview window as the user sees it, and prints both times, their
// ratio, the time to turn to a far page, and the peak memory. The preview should stay within a small
// multiple of the engine's time.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/memoria_bench.h"
#include "data/data_sql.h"
#include "utilities/reports/glb_relaprev.h"
#include "utilities/reports/leiautes.h"

using namespace ambrel;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int paginas = argc > 1 ? std::atoi(argv[1]) : 5000;
    gRelogioServidor = [] { return DataHora{2026, 3, 15}; };
    std::vector<std::vector<db::Valor>> v;
    for (int i = 0; i < paginas * 40; ++i)
        v.push_back({db::Valor(1 + i / 40), db::Valor(*DataHora::deIso("2026-03-02")), db::Valor("CONFERIDO"),
                     db::Valor(Decimal::deUnidades(100, 2)), db::Valor(Decimal::deUnidades(100, 2)),
                     db::Valor(Decimal::deUnidades(0, 2))});
    db::Recordset rs({{"cd_filial"}, {"dt_mov"}, {"ds_mov"}, {"debito"}, {"credito"}, {"saldo"}},
                     std::move(v));

    using Relogio = std::chrono::steady_clock;
    auto segundos = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    const auto t0 = Relogio::now();
    {
        EST114 r;
        r.defineLinhas(&rs);
        r.Run();
        std::printf("pages %zu\n", r.paginas().size());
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
    j.Arv->mostraPagina(static_cast<int>(r.paginas().size()) * 3 / 4);
    QApplication::processEvents();
    const auto t3 = Relogio::now();
    std::printf("engine %.1f s\npreview %.1f s\npreview / engine: %.1f\nturn to a far page %.2f s\n"
                "peak memory %.0f MB\n",
                segundos(t0, t1), segundos(t1, t2), segundos(t1, t2) / std::max(segundos(t0, t1), 1e-3),
                segundos(t2, t3), bench::MemoriaMb("VmHWM"));
    return 0;
}
