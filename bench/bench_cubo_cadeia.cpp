// ambrel-bench-cubo-cadeia: "Consulta dinâmica de vendas" over a chain. An embedded database is built
// with STORES branches selling ITEMS sale items a day each (five a sale, one sale in fifty cancelled)
// on every day of 2025 and of YEARS earlier years; then January, the first quarter and the whole of 2025
// are opened, each in a child process of its own, and for each the benchmark prints:
//
//   - the engine's own GROUP BY of the same rows by branch and day (the period's sales sought by branch
//     and date, read by the engine alone) and the window's opening, with their ratio (each the best of
//     three);
//   - the peak memory the opening added, and beyond what the window adds over a period without sales,
//     over the items read (bytes an item);
//   - the longest span during the opening in which no event was handled (a 10 ms timer's ticks).
//
//     build/bench/ambrel-bench-cubo-cadeia [STORES] [ITEMS] [YEARS]     (40, 66 and 2 by default)
//
// The defaults are a tenth of a 40-store chain's day (about 968 000 items a year, 2.9 million in the
// file); 40 663 2 is the chain's full size.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "banco_vazio_bench.h"
#include "data/conexao.h"
#include "data/globais.h"
#include "memoria_bench.h"
#include "platform/cubo/cubo.h"
#include "platform/db/motor_sqlite.h"
#include "reports/cube/consulta_dinamica.h"
#include "reports/cube/cuboapresentacao.h"

using namespace ambrel;

namespace {

using Relogio = std::chrono::steady_clock;

double ms(Relogio::time_point a, Relogio::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The chain's sales: `lojas` branches, `itens` items a branch and day, from 1 January of 2025 - anos.
void criaVendas(int lojas, int itens, int anos)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    const long dias = static_cast<long>(DataHora{2025, 12, 31}.diasEpoca() - DataHora{2025 - anos, 1, 1}.diasEpoca()) + 1;
    const long porDia = std::max(1, itens / 5) * static_cast<long>(lojas); // sales a day, all branches
    const std::string n = "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                          std::to_string(dias * porDia - 1) + ") ";
    const std::string filial = "1 + I % " + std::to_string(lojas);
    const std::string dia =
        "DATE('" + std::to_string(2025 - anos) + "-01-01', '+' || (I / " + std::to_string(porDia) + ") || ' days')";
    gConexao.iniciaTransacao();
    motor->executaNativo(n + "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) SELECT 1, " + filial +
                         ", I, " + dia + " || ' 10:00:00', CASE WHEN I % 50 = 0 THEN 1 ELSE 0 END FROM N");
    motor->executaNativo(n + ", J(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM J WHERE K < 5) "
                             "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, "
                             "TOT_IT, VLR_DESC_TOT_RAT) SELECT 1, " +
                         filial + ", I, K, " + dia +
                         ", 1000 + (I * 7 + K) % 2000, 1, ((I * 13 + K) % 9000) / 100.0, (K % 3) / 10.0 FROM N, J");
    gConexao.confirma();
}

struct Periodo {
    const char* nome;
    DataHora inicio, fim;
};

// The engine's own grouping of the period's valid items by branch and day, each branch's days sought
// through the sales' date index: its time and the items it grouped.
std::pair<double, long long> agrupamentoMotor(int lojas, const Periodo& p)
{
    sqlite3* db = dynamic_cast<db::MotorSqlite*>(gConexao.motor())->handle();
    const std::string sql =
        "SELECT V.CD_FILIAL, DATE(V.DT_VD), SUM(I.TOT_IT), SUM(IFNULL(I.VLR_DESC_TOT_RAT, 0)), COUNT(*) "
        "FROM PDV_VD V INDEXED BY IX_PDV_VD_DATA INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP AND "
        "I.CD_FILIAL = V.CD_FILIAL AND I.CD_VD = V.CD_VD WHERE V.CD_EMP = 1 AND V.CD_FILIAL = ?1 AND "
        "V.DT_VD >= ?2 AND V.DT_VD < ?3 AND V.ST_VD = 0 AND I.ST_IT = 1 GROUP BY V.CD_FILIAL, DATE(V.DT_VD)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    const std::string de = p.inicio.iso().substr(0, 10), ate = p.fim.maisDias(1).iso().substr(0, 10);
    long long itens = 0;
    const auto t0 = Relogio::now();
    for (int f = 1; f <= lojas; ++f) {
        sqlite3_bind_int(st, 1, f);
        sqlite3_bind_text(st, 2, de.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, ate.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            itens += sqlite3_column_int64(st, 4);
        sqlite3_reset(st);
    }
    const double t = ms(t0, Relogio::now());
    sqlite3_finalize(st);
    return {t, itens};
}

// What one opening measured.
struct Abertura {
    double ms = 0, picoMb = 0, maiorVaoMs = 0;
    size_t itens = 0;
};

// One opening of the window on the period, in a child process of its own (with its own connection):
// its time, the peak memory it added, and the longest span without an event handled.
Abertura abre(const Periodo& p)
{
    int tubo[2];
    if (::pipe(tubo) != 0) std::exit(1);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        AbreConexao(gConexao);
        const double antes = bench::MemoriaMb("VmRSS");
        auto ultimo = Relogio::now();
        Abertura a;
        QTimer relogio;
        relogio.setInterval(10);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            const auto agora = Relogio::now();
            a.maiorVaoMs = std::max(a.maiorVaoMs, ms(ultimo, agora));
            ultimo = agora;
        });
        relogio.start();
        const auto t0 = Relogio::now();
        ultimo = t0;
        CUBOAPRESENTACAO* janela = AbreConsultaDinamica({p.inicio, p.fim});
        const auto t1 = Relogio::now();
        a.ms = ms(t0, t1);
        a.maiorVaoMs = std::max(a.maiorVaoMs, ms(ultimo, t1));
        a.itens = janela ? janela->ContourCubeX1->cubo().numRegistros() : 0;
        a.picoMb = bench::MemoriaMb("VmHWM") - antes;
        if (::write(tubo[1], &a, sizeof a) != sizeof a) ::_exit(1);
        ::_exit(janela ? 0 : 1);
    }
    Abertura a;
    if (::read(tubo[0], &a, sizeof a) != sizeof a) a = {};
    ::close(tubo[0]);
    ::close(tubo[1]);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int lojas = argc > 1 ? std::atoi(argv[1]) : 40;
    const int itens = argc > 2 ? std::atoi(argv[2]) : 66;
    const int anos = argc > 3 ? std::atoi(argv[3]) : 2;
    const std::filesystem::path raiz = bench::CriaBancoVazio("ambrel_bench_cadeia");
    AbreConexao(gConexao);
    const auto t0 = Relogio::now();
    criaVendas(lojas, itens, anos);
    std::printf("%d stores x %d items a day, 2025 and %d earlier years: built in %.0f s\n", lojas, itens, anos,
                ms(t0, Relogio::now()) / 1000);
    gConexao.fecha();
    // Each figure is the best of three (the engine's grouping, the openings), the span the longest.
    constexpr int kVezes = 3;
    const double janelaMb = abre({"no sales", DataHora{2030, 1, 1}, DataHora{2030, 1, 31}}).picoMb;
    std::printf("the window over a period without sales adds %.0f MB\n", janelaMb);
    const Periodo periodos[] = {{"month", DataHora{2025, 1, 1}, DataHora{2025, 1, 31}},
                                {"quarter", DataHora{2025, 1, 1}, DataHora{2025, 3, 31}},
                                {"year", DataHora{2025, 1, 1}, DataHora{2025, 12, 31}}};
    for (const Periodo& p : periodos) {
        AbreConexao(gConexao);
        double motorMs = 0;
        long long agrupados = 0;
        for (int i = 0; i < kVezes; ++i) {
            const auto [t, n] = agrupamentoMotor(lojas, p);
            motorMs = i == 0 ? t : std::min(motorMs, t);
            agrupados = n;
        }
        gConexao.fecha(); // each child opens its own
        Abertura melhor;
        double maiorVao = 0;
        for (int i = 0; i < kVezes; ++i) {
            const Abertura a = abre(p);
            if (i == 0 || a.ms < melhor.ms) melhor = a;
            maiorVao = std::max(maiorVao, a.maiorVaoMs);
        }
        std::printf("%-8s %9zu items (the engine grouped %lld): engine GROUP BY %6.0f ms, window %6.0f ms (%.1fx), "
                    "%5.0f MB peak added, %.0f bytes an item beyond the window's own, longest span without an "
                    "event %.0f ms\n",
                    p.nome, melhor.itens, agrupados, motorMs, melhor.ms, melhor.ms / motorMs, melhor.picoMb,
                    melhor.itens ? (melhor.picoMb - janelaMb) * 1024 * 1024 / static_cast<double>(melhor.itens)
                                 : 0.0,
                    maiorVao);
        std::fflush(nullptr);
    }
    std::filesystem::remove_all(raiz);
    return 0;
}
