// ambrel-bench-cubo: builds a cube over 200 000 fabricated sales rows (branch, product and date on
// the axes; four facts: a sum, a count, an average and a percent of total), then swaps its axes, and
// prints the time of each step. Both should stay well under two seconds.
//
//     build/bench/ambrel-bench-cubo consulta [ITEMS] [MONTHS]     (100000 and 12 by default)
//
// measures "Consulta dinâmica" instead: an embedded database with ITEMS sale items in March 2025 (five
// a sale, over three branches) is built, and the window is opened for March on it, then again after
// MONTHS earlier months of the same size are added. Each opening (the period's sales read and the cube
// built) runs three times, each in a child process of its own, and prints its time and the child's
// peak memory: the month costs the same with the history, and ten times the month costs about ten
// times the time.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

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
using namespace ambrel::cubo;

namespace {

using Relogio = std::chrono::steady_clock;

// Adds `itens` sale items (five a sale, three branches) in the month `meses` months before March 2025,
// keys after every month before it.
void acrescentaMes(long itens, int meses)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    const long vendas = itens / 5, base = static_cast<long>(meses) * vendas;
    const std::string n = "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                          std::to_string(vendas - 1) + ") ";
    const std::string dia = "DATE('2025-03-01', '-" + std::to_string(meses) + " months', '+' || (I % 28) || ' days')";
    gConexao.iniciaTransacao();
    motor->executaNativo(n + "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) SELECT 1, 1 + I % 3, " +
                         std::to_string(base) + " + I, " + dia + " || ' 10:00:00', CASE WHEN I % 50 = 0 THEN 1 ELSE 0 END FROM N");
    motor->executaNativo(n + ", J(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM J WHERE K < 5) "
                             "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
                             "VLR_DESC_TOT_RAT) SELECT 1, 1 + I % 3, " +
                         std::to_string(base) + " + I, K, " + dia +
                         ", 1000 + (I * 7 + K) % 500, 1, ((I * 13 + K) % 9000) / 100.0, (K % 3) / 10.0 FROM N, J");
    gConexao.confirma();
}

// One opening of the window for March, in a child process of its own (with its own connection): its
// time and the child's peak.
void abreMarco(const char* rotulo)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        AbreConexao(gConexao);
        const double antes = bench::MemoriaMb("VmRSS");
        const auto t0 = Relogio::now();
        CUBOAPRESENTACAO* janela = AbreConsultaDinamica({DataHora{2025, 3, 1}, DataHora{2025, 3, 31}});
        const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - t0).count();
        std::printf("%s: %zu items in the cube, %.0f ms, peak %.0f MB (%.0f MB before)\n", rotulo,
                    janela ? janela->ContourCubeX1->cubo().numRegistros() : 0, ms, bench::MemoriaMb("VmHWM"),
                    antes);
        std::fflush(nullptr);
        ::_exit(janela ? 0 : 1);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
}

int consulta(int argc, char** argv)
{
    const long itens = argc > 2 ? std::atol(argv[2]) : 100000;
    const int meses = argc > 3 ? std::atoi(argv[3]) : 12;
    const std::filesystem::path raiz = bench::CriaBancoVazio("ambrel_bench_cubo");
    AbreConexao(gConexao);
    acrescentaMes(itens, 0);
    gConexao.fecha(); // each child opens its own
    for (int i = 0; i < 3; ++i)
        abreMarco("the month alone");
    AbreConexao(gConexao);
    for (int m = 1; m <= meses; ++m)
        acrescentaMes(itens, m);
    gConexao.fecha();
    const std::string rotulo = "with " + std::to_string(meses) + " earlier months";
    for (int i = 0; i < 3; ++i)
        abreMarco(rotulo.c_str());
    std::filesystem::remove_all(raiz);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "consulta") {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QApplication app(argc, argv);
        return consulta(argc, argv);
    }
    const long n = argc > 1 ? std::atol(argv[1]) : 200000;
    std::vector<std::vector<db::Valor>> linhas;
    linhas.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        DataHora d = DataHora{2025, 1, 1}.maisDias(i % 365);
        linhas.push_back({db::Valor(i % 12 + 1), db::Valor("P" + std::to_string(i % 500)), db::Valor(d.iso()),
                          db::Valor(Decimal::deUnidades(i % 10007, 2)), db::Valor(i % 7 + 1)});
    }
    db::Recordset rs({{"CD_FILIAL", db::TipoCampo::Inteiro},
                      {"CD_PROD", db::TipoCampo::Texto},
                      {"DT_VD", db::TipoCampo::Texto},
                      {"VLR", db::TipoCampo::Decimal},
                      {"QTD", db::TipoCampo::Inteiro}},
                     std::move(linhas));

    using Relogio = std::chrono::steady_clock;
    auto t0 = Relogio::now();
    Cubo c;
    c.defineAtivo(false);
    Dimensao& filial = c.adicionaDimensao("Filial", "CD_FILIAL", 0, kDimLinhas);
    filial.aberta = filial.mostraTotais = true;
    Dimensao& prod = c.adicionaDimensao("Produto", "CD_PROD", 0, kDimLinhas);
    prod.aberta = prod.mostraTotais = true;
    c.adicionaDimensao("Data", "DT_VD", 0, kDimSemEixo);
    Dimensao& mes = c.adicionaParteData("MesData", "Data", kParteMes, kDimColunas);
    mes.aberta = mes.mostraTotais = true;
    c.adicionaCampo("VLR", "");
    c.adicionaFato("Valor", "VLR", 1);
    c.adicionaCampo("Qtde", "QTD").codigo = kCampoContagem;
    c.adicionaFato("Qtde", "", 1);
    c.adicionaFatoCalculado("Media", "(Valor/ Cbqtde_count )");
    c.adicionaFatoCalculado("PERCENTTOTOTALVLR", "PercentsToTotal(Valor)");
    for (size_t i = 0; i < c.fatos().size(); ++i)
        c.fato(i).visivel = true;
    c.abre(rs, true);
    c.defineAtivo(true);
    auto t1 = Relogio::now();
    c.troca();
    (void)c.grade();
    auto t2 = Relogio::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("rows %ld, grid %d x %d\nbuild %.0f ms\nswap %.0f ms\n", n, c.grade().numLinhas(),
                c.grade().numColunas(), ms(t0, t1), ms(t1, t2));
    return 0;
}
