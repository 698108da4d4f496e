// ambrel-bench-exportacao: exports a record set of N rows x 10 fields (1 000 000 by default) to an
// Excel workbook and prints the time and the memory the export adds to the record set's own. Without
// an argument it runs itself for 100 000 and 1 000 000 rows: the added peak should be about the same.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/memoria_bench.h"
#include "utilities/export/exportacao_registros.h"

using namespace ambrel;

int main(int argc, char** argv)
{
    if (argc < 2) {
        int rc = 0;
        for (const char* n : {"100000", "1000000"})
            rc |= std::system((std::string(argv[0]) + " " + n).c_str());
        return rc;
    }
    const long n = std::atol(argv[1]);
    std::vector<std::vector<db::Valor>> linhas;
    linhas.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        linhas.push_back(
            {db::Valor(i), db::Valor(i % 12 + 1), db::Valor("PRODUTO " + std::to_string(i % 5000)),
             db::Valor(DataHora{2025, 1, 1}.maisDias(i % 365)), db::Valor(Decimal::deUnidades(i % 10007, 2)),
             db::Valor(Decimal::deUnidades(i % 313, 3)), db::Valor(i % 7), db::Valor("UN"),
             db::Valor(Decimal::deUnidades(i % 99991, 2)), db::Valor("OBS " + std::to_string(i % 97))});
    db::Recordset rs(
        {{"CD"}, {"FILIAL"}, {"PRODUTO"}, {"DATA"}, {"VALOR"}, {"QTDE"}, {"DIA"}, {"UN"}, {"CUSTO"}, {"OBS"}},
        std::move(linhas));
    const double antes = bench::MemoriaMb("VmRSS");
    const auto destino =
        std::filesystem::temp_directory_path() / ("ambrel_bench_" + std::to_string(n) + ".xlsx");
    DatabaseExport e;
    e.defineRecordset(&rs);
    e.defineFilePath(destino.string());
    bool ok = false;
    e.aoConcluir = [&](int, bool sucesso) { ok = sucesso; };
    e.aoErro = [](int, ErroExportacao& erro) { std::fprintf(stderr, "%s\n", erro.descricao.c_str()); };
    const auto t0 = std::chrono::steady_clock::now();
    e.ExportToExcel({});
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double pico = bench::MemoriaMb("VmHWM");
    std::printf("rows %ld: %s in %.1f s, file %.0f MB, record set %.0f MB, export's peak above it %.0f MB\n",
                n, ok ? "written" : "FAILED", s,
                static_cast<double>(std::filesystem::file_size(destino)) / 1048576.0, antes, pico - antes);
    std::filesystem::remove(destino);
    return ok ? 0 : 1;
}
