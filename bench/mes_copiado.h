// What the benchmarks of a branch's month share: the demo database under a root of their own, branch 1's
// month copied under new keys until its file has the lines asked for (and earlier months for the
// history), and the timed phases, each run in a child process of its own so that each peak memory is its
// own, the fastest run's figures reported.
#pragma once

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/globais.h"
#include "data/procedimentos_embutidos.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/tsql.h"
#include "taxfiles/driver/tela_geracao.h"

namespace ambrel::bench {

namespace fs = std::filesystem;
using fiscal::TelaGeracao;

using Relogio = std::chrono::steady_clock;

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

// Key offsets of a copy: copy k uses codes + k * 10000 (the demo's codes are below that; the sum stays a
// 32-bit integer) and document numbers + k * 1000 (they may repeat, as numbers of other series do;
// the sum stays within the layout's nine digits).
constexpr long kDeslocamentoCodigo = 10000;
constexpr long kDeslocamentoNumero = 1000;

// A movement table of branch 1 and the integer key columns a copy shifts. The tables' other columns are
// copied as they are (dates stay in March 2025, the days' summary maps serve every copy).
struct TabelaCopiada {
    const char* nome;
    std::vector<const char*> chaves;
    const char* data; // the column that places a row in the period; null: the sale's date (PDV_VD)
    // The rows a copy is made of, where not the branch's own rows of codes below the first copy's (a
    // table without a branch, or whose first key is a number): a condition on the table as T.
    const char* proprias = nullptr;
    // Text keys each copy makes its own: the copy's number added after them.
    std::vector<const char*> textos = {};
    // A table without a date of its own whose rows belong to an output invoice (its DAR rows, its links to
    // the entries that return it): the column of the invoice's code, which places the row in the period.
    const char* notaSaida = nullptr;
};

inline void abreBanco(const fs::path& raiz)
{
    ::setenv("AMBREL_ROOT", raiz.c_str(), 1);
    RegistraProcedimentosEmbutidos();
    PreparaBancoDemo();
    AbreConexao(gConexao);
}

// A copy's document keeps its access key only with the copy's number in it: the key's number (digits
// 26 to 34 of an NF-e, NFC-e or CT-e key) becomes the copied document's (or the NFC-e sale's) and its
// check digit is made again, so the file's check finds each key agreeing with its document, as in a
// real month. The key is built in the INSERT that copies the rows (one statement per table, whatever
// the copies): `chave` is the copied row's key column, `numero` the copy's number as an expression.
// The check digit is the file check's own (DigitoChaveAcesso): modulo 11 of the 43 digits, weights 2 to
// 9 from the right, 10 and 11 giving 0; the number's digits are taken from the integer by division.
inline std::string chaveRenumerada(const std::string& chave, const std::string& numero)
{
    auto peso = [](int posicao) { return std::to_string(2 + (43 - posicao) % 8); }; // 1-based position
    std::string soma;
    for (int i = 1; i <= 43; ++i) {
        std::string digito;
        if (i >= 26 && i <= 34) {
            long divisor = 1;
            for (int k = i; k < 34; ++k)
                divisor *= 10;
            digito = "(" + numero + " / " + std::to_string(divisor) + " % 10)";
        } else {
            digito = "CAST(SUBSTRING(" + chave + ", " + std::to_string(i) + ", 1) AS INT)";
        }
        soma += (soma.empty() ? "" : " + ") + digito + " * " + peso(i);
    }
    const std::string& mais = gOperadorConcat;
    const std::string nova = "LEFT(" + chave + ", 25) " + mais + " RIGHT(CAST(1000000000 + " + numero +
                             " AS VARCHAR(10)), 9) " + mais + " SUBSTRING(" + chave + ", 35, 9) " + mais +
                             " CAST((11 - (" + soma + ") % 11) % 11 % 10 AS VARCHAR(1))";
    return "CASE WHEN LEN(" + chave + ") = 44 AND SUBSTRING(" + chave +
           ", 21, 2) IN ('55', '57', '65') AND " + numero + " BETWEEN 0 AND 999999999 THEN " + nova +
           " ELSE " + chave + " END";
}

// The numbers `primeira` to `ultima` into the one-column table `tabela` (K), a thousand a statement (the
// most one VALUES list holds).
inline void preencheNumeros(const std::string& tabela, long primeira, long ultima)
{
    for (long k = primeira; k <= ultima;) {
        std::string sql = "INSERT INTO " + tabela + " (K) VALUES ";
        for (long n = 0; n < 1000 && k <= ultima; ++n, ++k)
            sql += (n ? ", (" : "(") + std::to_string(k) + ")";
        gConexao.executa(sql);
    }
}

// Copies branch 1's month `copias` times, copy numbers `primeira` on, a copy per key offset, through a
// table of copy numbers: one INSERT ... SELECT per movement table (per block of copies, so that no
// statement nears the query time-out on a month of a million lines), the copies' access keys built in
// it. With `mesesAtras` the copies' dates (every date column) are moved that many months back in the
// same statement: an earlier month of the branch. Returns the seconds of its slowest statement.
inline double multiplicaMovimento(const std::vector<TabelaCopiada>& tabelas, long primeira, long copias,
                                  int mesesAtras = 0)
{
    constexpr long kCopiasPorInstrucao = 2000;
    const long ultima = primeira + copias - 1;
    gConexao.executa("IF OBJECT_ID('tempdb..#BENCH_COPIA') IS NOT NULL DROP TABLE #BENCH_COPIA");
    gConexao.executa("CREATE TABLE #BENCH_COPIA (K INT PRIMARY KEY)");
    gConexao.iniciaTransacao();
    preencheNumeros("#BENCH_COPIA", primeira, ultima);
    double maisLenta = 0;
    for (const TabelaCopiada& t : tabelas) {
        db::Recordset rs = gConexao.consulta(std::string("SELECT * FROM ") + t.nome + " WHERE 1 = 0");
        auto copiado = [&](const std::string& c) {
            bool chave = false;
            for (const char* k : t.chaves)
                chave = chave || c == k;
            const long passo = c.rfind("NR_", 0) == 0 ? kDeslocamentoNumero : kDeslocamentoCodigo;
            for (const char* x : t.textos)
                if (c == x) return "T." + c + " " + gOperadorConcat + " '/' " + gOperadorConcat + " CAST(C.K AS VARCHAR(10))";
            return chave ? "(T." + c + " + C.K * " + std::to_string(passo) + ")" : "T." + c;
        };
        std::string colunas, valores;
        for (size_t i = 0; i < rs.numCampos(); ++i) {
            const std::string& c = rs.campo(i).nome();
            std::string valor = copiado(c);
            if (c == "CHAVE_NFE" && rs.temCampo("NR_DOC"))
                valor = chaveRenumerada("T." + c, copiado("NR_DOC"));
            if (c == "CHV_NFCE" && rs.temCampo("NR_ECF"))
                valor = chaveRenumerada("T." + c, copiado("NR_ECF"));
            if (mesesAtras > 0 && rs.campo(i).tipo() == db::TipoCampo::DataHora)
                valor = "DATEADD(MONTH, -" + std::to_string(mesesAtras) + ", " + valor + ")";
            colunas += (i ? ", " : "") + c;
            valores += (i ? ", " : "") + valor;
        }
        // the month's own rows, those of codes below the first copy's (the later blocks of copies must
        // not copy the earlier ones)
        const std::string filial = " WHERE T.CD_EMP = 1 AND T.CD_FILIAL = 1";
        const std::string proprias =
            t.proprias ? std::string(" WHERE ") + t.proprias
                       : filial + " AND T." + t.chaves.front() + " < " + std::to_string(kDeslocamentoCodigo);
        const std::string contagem = std::string("SELECT COUNT(*) AS N FROM ") + t.nome + " T";
        if (primeira == 1 && !t.proprias && // before any copy: every row of the branch is the month's own
            gConexao.consulta(contagem + filial)["N"].inteiro() !=
                gConexao.consulta(contagem + proprias)["N"].inteiro())
            throw std::runtime_error(std::string("a row of ") + t.nome +
                                     " has a copy's code before the copies");
        for (long k = primeira; k <= ultima; k += kCopiasPorInstrucao) {
            const auto t0 = Relogio::now();
            gConexao.executa(std::string("INSERT INTO ") + t.nome + " (" + colunas + ") SELECT " + valores +
                             " FROM " + t.nome + " T, #BENCH_COPIA C" + proprias + " AND C.K BETWEEN " +
                             std::to_string(k) + " AND " +
                             std::to_string(std::min(ultima, k + kCopiasPorInstrucao - 1)));
            maisLenta = std::max(maisLenta, std::chrono::duration<double>(Relogio::now() - t0).count());
        }
    }
    gConexao.confirma();
    return maisLenta;
}

// The embedded engine's plan of a statement (AMBREL_BENCH_PLANOS=1): each translated SELECT's
// EXPLAIN QUERY PLAN, one step a line.
inline void mostraPlano(const std::string& tsql)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    if (!motor) return;
    for (const db::InstrucaoSql& i : db::TraduzTsql(tsql)) {
        if (i.tipo != db::InstrucaoSql::Tipo::Sql) continue;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(motor->handle(), ("EXPLAIN QUERY PLAN " + i.sql).c_str(), -1, &st, nullptr) !=
            SQLITE_OK) {
            std::printf("    (no plan: %s)\n", sqlite3_errmsg(motor->handle()));
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            std::printf("    %d %d %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
}

// The engine's time per statement of the generation (AMBREL_BENCH_PERFIL=1), as the engine reports
// each statement's run when it ends: the statements that cost most, summed by their text.
inline std::map<std::string, std::pair<double, long>>& perfil()
{
    static std::map<std::string, std::pair<double, long>> p;
    return p;
}

inline void perfilaInstrucoes()
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    if (!motor) return;
    sqlite3_trace_v2(
        motor->handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void*, void* st, void* ns) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st));
            auto& e = perfil()[sql ? std::string(sql).substr(0, 160) : "?"];
            e.first += double(*static_cast<sqlite3_int64*>(ns)) / 1e9;
            ++e.second;
            return 0;
        },
        nullptr);
}

inline void mostraPerfil()
{
    std::multimap<double, std::string> ordem;
    double total = 0;
    for (const auto& [sql, v] : perfil()) {
        ordem.emplace(v.first, std::to_string(v.second) + "x " + sql);
        total += v.first;
    }
    std::printf("engine time of the generation's statements: %.2f s\n", total);
    int n = 0;
    for (auto it = ordem.rbegin(); it != ordem.rend() && n < 20; ++it, ++n)
        std::printf("  %6.3f s  %s\n", it->first, it->second.c_str());
}

// CPU time of this process so far (user and system): on a busy machine it moves far less than the
// clock, so the figures are printed with both.
inline double segundosCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// User CPU time of this process so far: the figure the XML-valued month is compared by.
inline double segundosUsuario()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec) + uso.ru_utime.tv_usec / 1e6;
}

inline long picoKiB()
{
    std::ifstream f("/proc/self/status");
    for (std::string l; std::getline(f, l);)
        if (l.rfind("VmHWM:", 0) == 0) return std::atol(l.c_str() + 6);
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

inline long linhasDe(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    long n = 0;
    for (std::string l; std::getline(f, l);)
        ++n;
    return n;
}

// The figures a phase hands back to the parent, one "name value" a line.
inline void devolve(const fs::path& arquivo, const std::map<std::string, double>& v)
{
    std::ofstream f(arquivo);
    for (const auto& [nome, valor] : v)
        f << nome << ' ' << valor << '\n';
}

inline std::map<std::string, double> recebe(const fs::path& arquivo)
{
    std::map<std::string, double> v;
    std::ifstream f(arquivo);
    std::string nome;
    double valor = 0;
    while (f >> nome >> valor)
        v[nome] = valor;
    return v;
}

template <class F> bool emFilho(F f)
{
    if (std::getenv("AMBREL_BENCH_RAIZ")) return f(); // one process, for heaptrack
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        int r = 1;
        try {
            r = f() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(r);
    }
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

// A timed phase run `vezes` times, each in a child of its own: the figures of the fastest run (by the
// clock), since on a shared machine other work only ever slows a run down; the largest peak of all
// runs; and every run's time, in order, to be printed beside it.
struct Medida {
    std::map<std::string, double> figuras;
    std::vector<double> tempos;
};

inline int gRodada = 0; // the run of the phase now in its child (0 the first)

template <class F> bool medeVezes(int vezes, const fs::path& arquivo, F fase, Medida& m)
{
    for (int k = 0; k < vezes; ++k) {
        gRodada = k;
        if (!emFilho(fase)) return false;
        std::map<std::string, double> f = recebe(arquivo);
        m.tempos.push_back(f.at("segundos"));
        const double pico = std::max(f.count("pico") ? f.at("pico") : 0.0,
                                     m.figuras.count("pico") ? m.figuras.at("pico") : 0.0);
        if (m.figuras.empty() || f.at("segundos") < m.figuras.at("segundos")) m.figuras = std::move(f);
        if (pico > 0) m.figuras["pico"] = pico;
    }
    return true;
}

// " (fastest of 3: 1.91 s, 2.40 s, 1.88 s)" when the phase ran more than once.
inline std::string tempos(const Medida& m)
{
    if (m.tempos.size() < 2) return "";
    std::string t = "; fastest of " + std::to_string(m.tempos.size()) + ":";
    char b[32];
    for (std::size_t k = 0; k < m.tempos.size(); ++k) {
        std::snprintf(b, sizeof b, "%s %.2f s", k ? "," : "", m.tempos[k]);
        t += b;
    }
    return t;
}

inline std::string conteudo(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace ambrel::bench
