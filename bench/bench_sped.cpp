// Benchmark of a SPED generation: builds a synthetic database of one branch-month with N entry items
// and N point-of-sale sale items, generates the month's file and reports lines per second and the
// process's peak memory. Run by hand:  build/bench/ambrel-bench-sped [N]   (default 20000).
//
// Output is streamed line by line and the writers that walk the month's rows read them through the
// forward-only reader, so peak memory must not grow with the number of rows: compare the figures for
// two sizes ten times apart.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/banco_embutido.h"
#include "data/conexao.h"
#include "data/globais.h"
#include "data/procedimentos_embutidos.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/driver/tela_geracao.h"

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

struct TelaMuda : TelaGeracao {
    std::string status;
    void LBL_STATUS(const std::string& t) override { status = t; }
    void LBL_CAMINHO(const std::string&) override {}
    void mostraMapas(const std::string&, const std::string&, const std::string&) override {}
    void escondeMapas() override {}
    void CHK_SAT_INCLUI(bool) override {}
    void LBL_CPF_REG_C460(bool) override {}
    void zeraProgresso() override {}
    void Frame1(bool) override {}
    void Limpar() override {}
};

std::string dia(int d)
{
    char b[16];
    std::snprintf(b, sizeof b, "2024-03-%02d", d);
    return b;
}

// The synthetic month: branch 1 in Brasília, N entry items over N/10 invoices, N sold items over
// N/5 sales of one till, with their Mapa Resumo, over N/20 products (each a 0200 line).
void escreveDados(const fs::path& arquivo, long n)
{
    std::ofstream f(arquivo, std::ios::binary);
    f << "INSERT INTO GLB_PAIS (CD_PAIS) VALUES (1058);\n"
         "INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_PAIS) VALUES (10, 'BRASILIA', 'DF', 1058);\n"
         "INSERT INTO GLB_MUNICIPIO (CD_MUNICIPIO, COD_MUNICIPIO_SINTEGRA) VALUES (100, 5300108);\n"
         "INSERT INTO GLB_CID_GLB_MUNICIPIO (CD_CID, CD_MUNICIPIO) VALUES (10, 100);\n"
         "INSERT INTO PRC_EMP (CD_EMP, RZ_EMP, NM_FANT, CGC_EMP, CD_CID) VALUES (1, 'FARMACIA', 'F', "
         "'11222333000181', 10);\n"
         "INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, NM_FANT, CGC, INSC_EST, INSC_MUNI, CD_CID, "
         "CEP, "
         "END_FILILAL, BAIRRO, TEL, FAX, EMAIL, STS_FILIAL, PERFIL_SPED_FISCAL) VALUES (1, 1, 'FARMACIA UM', "
         "'Um', "
         "'11222333000181', '0712345600123', '', 10, '70390100', 'RUA 1', 'ASA SUL', '6133224455', '', "
         "'x@x', 0, "
         "'A');\n"
         "INSERT INTO PDV_CX (CD_EMP, CD_FILIAL, CD_CX, FLAG_NFCE, CX_IMPORTACAO) VALUES (1, 1, 1, 0, 0);\n";
    const long produtos = std::max(1L, n / 20);
    for (long p = 1; p <= produtos; ++p)
        f << "INSERT INTO EST_PROD (CD_EMP, CD_PROD, DS_PROD, NR_NCM) VALUES (1, " << p << ", 'PRODUTO " << p
          << "', '30049099');\n"
          << "INSERT INTO EST_PROD_CPL (CD_EMP, CD_FILIAL, CD_PROD, TP_PROD) VALUES (1, 1, " << p
          << ", 0);\n";
    for (int d = 1; d <= 31; ++d)
        f << "INSERT INTO PDV_MAPA_RESUMO (CD_EMP, CD_FILIAL, CD_CX, DT_ECF, FLAG_NFCE) VALUES (1, 1, 1, '"
          << dia(d) << "', 0);\n";
    for (long i = 0; i < n; ++i) {
        long nf = i / 10 + 1, item = i % 10 + 1, prod = i % produtos + 1;
        std::string d = dia(static_cast<int>(nf % 31) + 1);
        if (item == 1)
            f << "INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV, DT_EMI_NF, "
                 "DT_ENT, STS_NF) "
                 "VALUES (1, 1, "
              << nf << ", 1, 1, '" << d << "', '" << d << "', 0);\n";
        f << "INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, COD_MOD, "
             "NR_DOC, "
             "DT_EMI_NF, DT_ENT_SAI, VLR_NF, TP_MOV, NUM_ITEM, COD_ITEM, DS_PROD, QT_IT, VLR_IT, CFOP, "
             "UN_MED) VALUES "
             "(1, 1, "
          << nf << ", 0, 1, '55', " << nf << ", '" << d << "', '" << d << "', 100, 1, " << item << ", "
          << prod << ", 'PRODUTO " << prod << "', 2, 10.5, '1102', 'UN');\n";
        long vd = i / 5 + 1;
        if (i % 5 == 0)
            f << "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES (1, "
                 "1, "
              << vd << ", 1, '" << d << "', 0, 0);\n";
        f << "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT) VALUES "
             "(1, 1, "
          << vd << ", " << i % 5 + 1 << ", '" << d << "', " << prod << ", 1, 7.25);\n";
    }
}

// Peak resident memory of the generation alone: the peak is reset (Linux's clear_refs "5") once the
// synthetic database is built, so its SQL script does not count. False when the kernel refuses.
bool zeraPico()
{
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}

long picoKiB()
{
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

long linhasDe(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    long n = 0;
    for (std::string l; std::getline(f, l);)
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 20000;
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    ::setenv("AMBREL_ROOT", raiz.c_str(), 1);
    try {
        RegistraProcedimentosEmbutidos();
        const fs::path banco = raiz / "bench.db", dados = raiz / "dados.sql";
        escreveDados(dados, n);
        auto t0 = std::chrono::steady_clock::now();
        CriaBancoEmbutido(banco, {dados});
        const std::string ini = RetornaDiretorioWindows() + "/VEMO2.INI";
        GravaIni("Banco de Dados", "Nome", "SQLITE", ini);
        GravaIni("Banco de Dados", "Servidor", "local", ini);
        GravaIni("Banco de Dados", "Arquivo Dados", banco.string(), ini);
        GravaIni("Banco de Dados", "Ambiente", "BENCH", ini);
        AbreConexao(gConexao);
        const bool soGeracao = zeraPico();
        auto t1 = std::chrono::steady_clock::now();

        ContextoGeracao g;
        g.mNomeGrupoEconomico = "BENCH";
        OpcoesGeracao o;
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
        TelaMuda tela;
        bool ok = GeraArquivos(g, o, {1}, tela);
        auto t2 = std::chrono::steady_clock::now();

        long linhas = 0;
        for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL")))
            linhas += linhasDe(e.path());
        const long pico = picoKiB();
        double segundos = std::chrono::duration<double>(t2 - t1).count();
        std::printf("items: %ld\nbuild database: %.2f s\ngeneration: %.2f s (%s)\nlines written: %ld\n"
                    "lines per second: %.0f\npeak memory%s: %ld KiB\n",
                    n, std::chrono::duration<double>(t1 - t0).count(), segundos,
                    ok ? "ok" : tela.status.c_str(), linhas, segundos > 0 ? linhas / segundos : 0.0,
                    soGeracao ? " of the generation" : " (database build included)", pico);
        if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        fs::remove_all(raiz);
        return 1;
    }
}
