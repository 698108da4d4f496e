// Benchmark of a SPED generation against a bare scan of its source rows. Run by hand:
//
//     build/bench/ambrel-bench-sped [LINES]      (default 1000000)
//
// AMBREL_BENCH_KEEP=1 keeps the database folder; AMBREL_BENCH_SO_GERACAO=1 stops after the generation
// (for a profiler); AMBREL_BENCH_RAIZ=DIR generates again on a database kept in DIR, in this process
// (heaptrack does not follow the children) and without the other phases; AMBREL_BENCH_PERFIL=1 prints
// the engine's time per statement of the generation; AMBREL_BENCH_LENTOS=N lists the N slowest
// statements of the scan (3 by default) and AMBREL_BENCH_PLANOS=1 their plans. The benchmark prints the
// database file each generation opened; a root given by AMBREL_BENCH_RAIZ is never removed.
//
// AMBREL_BENCH_HISTORIA=N (months, 0 by default) measures what earlier months cost a month's file: after
// the phases below, N earlier months of the 100,000-line size (whatever the size asked) are added to the
// database, their dates moved back in the statements that copy them, after the month's own apuração is
// made, and the generation is timed again; the same is done on a month of the demo's own size. Both are
// printed with and without the history side by side, with their ratio, and each month's file must stay
// the same with the history.
//
// The synthetic branch-month is the demo chain's branch 1 (movement in blocks B, C, D, E, H, K and 1)
// with its month's movement (the DAR rows and links of the output invoices its entries return too)
// copied under new keys until its file has about LINES lines: N copies are asked for by LINES = 204 + 39 N
// (the sizes of the copies below). Each phase runs in a child process of its own, so each peak memory is
// its own:
//   1. build the database;
//   2. the generation (timed): lines written, lines per second, peak memory;
//   3. the same generation with the SQL log on, to collect the statements the writers send;
//   4. the bare scan (timed): every collected statement run again through the record-set layer, each
//      query's rows read forward only and field by field, as the generation reads them, nothing
//      formatted or written (the other statements build the temporary tables that later queries
//      read): what the generation's statements cost without the program's own work;
//   5. the floor (timed): one plain SELECT of each movement table the statements read (themselves or
//      through the stored procedures they run), restricted to the period and the branch, every column
//      of every row read forward only through the record-set layer, as the generation reads its
//      month-sized queries: the least any generation of this month has to do. (Held in a record set,
//      a million-line month's rows would cost the floor its memory, not its reading.)
// The timed phases run three times each, twice for a month above 300,000 lines, whose runs of a minute
// vary less (AMBREL_BENCH_VEZES=N for another count), each run in a child of its own, and the fastest run's figures are the ones reported, with every run's time beside them:
// on a shared machine other work only ever slows a run down. The generation's peak is the largest of
// its runs. The generation is compared with both (generation / floor, scan / floor). A capture that
// logs no statement stops the run: the benchmark never reports figures it did not measure.
// Output is streamed and the month-sized queries are walked forward only, so the generation's peak
// holds at most the rows of its largest query and does not grow with the lines written: compare a run
// at half the size.
//
//     build/bench/ambrel-bench-sped --xml [SALES]      (default 20000)
//
// times instead São Paulo's NFC-e month written from the authorised XML values against the plain writer
// on the same sales: branch 3's March (made a file without the export layout) with SALES NFC-e sales of
// three exempt items each, every sale and item held in the XML tables, the last sale's items of a code
// that is neither exempt nor of ICMS (of these sales, the only one with the exempt-and-other pair; the
// demo's own sales of the branch come before them). Four generations of the branch's whole file, each
// timed as the phases above (user CPU, peak memory): the company's GERA_SPED_XML at 1 (the XML-valued
// writer) and at 0 (the plain writer, which then declares the same sales), each with the branch
// reporting its exempt and other values and without.
//
//     build/bench/ambrel-bench-sped --parada [OUTPUTS]      (default 1000000)
//
// times instead the stop for outputs that no register declares (movements 29, 45, 46, 47 and 63), as
// the run makes it for branch 1's file of March 2025 before any file is written: on the demo, then with
// about OUTPUTS outputs of the branch's ordinary movement in the three years before the month (copies
// of its month's outputs), then with as many more in the month itself. Each figure is the fastest of
// 20 calls; none of the outputs is of those movements, so the stop finds nothing and should cost the
// same whatever the branch holds.
//
//     build/bench/ambrel-bench-sped --devolucoes [RETURNS]      (default 100000)
//
// times instead the return rule's rewrite of a C100 (ZERAR_ICMS_NORMAL_ST_DEV_COMPRAS_SPED_FISCAL at 1 for
// branch 1): the demo's March of branch 1 with RETURNS purchase returns of ICMS-ST goods (CST 010, CFOP
// 5411, copies of output invoice 1501 under new numbers and keys), whose C190 the rule writes as CST 060
// without ICMS. With their headers' ICMS as the invoices have it, every return's C100 is rewritten with
// its C190's sums; with the headers' ICMS already 0 (a database of its own) none is, and the file must be
// byte for byte the same.
// Each generation is timed as the phases above (three runs, AMBREL_BENCH_VEZES=N for another count): the
// clock, user and system CPU, and the ratio of the month with rewrites to the month without.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "data/banco_demo.h"
#include "data/conexao.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/log_sql.h"
#include "data/procedimentos_embutidos.h"
#include "platform/caminhos.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/tsql.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/kernel/confere_sped.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

using namespace ambrel;
using namespace ambrel::fiscal;
using namespace ambrel::bench;
namespace fs = std::filesystem;

namespace {

// Lines that one copy of branch 1's month adds to its file (measured on the demo month); the copies
// are sized from it, so the file has about the lines asked for.
constexpr long kLinhasPorCopia = 39;
constexpr long kLinhasDemo = 204;

// The movement tables of branch 1 that the SPED file reads. Each copy of an entry that returns an
// output invoice (CD_NF_SAI) returns the copy's own invoice, with the copy's DAR rows and link: the
// entries' C101 and the check of the DAR rows it sums read as many as the month has entries.
const std::vector<TabelaCopiada>& tabelasCopiadas()
{
    static const std::vector<TabelaCopiada> t = {
        {"EST_NF_ENT", {"CD_NF"}, "DT_ENT"},
        {"EST_NF_ENT_IT", {"CD_NF"}, "DT_ENT"},
        {"EST_NF_ENT_IT_SPED", {"CD_DOC", "NR_DOC", "CD_NF_SAI"}, "DT_ENT_SAI"},
        {"V_EST_NF_ENT", {"CD_NF"}, "DT_ENT"},
        {"EST_NF_SAI", {"CD_NF"}, "DT_EMI_NF"},
        {"V_SPED_EST_NF_SAI", {"CD_DOC", "NR_DOC"}, "DT_ENT_SAI"},
        {"V_EST_NF_SAI", {"CD_NF"}, "DT_EMI_NF"},
        {"PDV_VD", {"CD_VD", "NR_ECF"}, "DT_VD"},
        {"PDV_VD_IT", {"CD_VD"}, "DT_VD"},
        {"V_PDV_VD_IT", {"CD_VD"}, "DT_VD"},
        {"PDV_VD_TEF", {"CD_VD"}, nullptr},
        {"EST_NF_SAI_DAR", {"CD_NF"}, nullptr, nullptr, {}, "CD_NF"},
        {"EST_NF_SAI_DAR_IT", {"CD_NF"}, nullptr, nullptr, {}, "CD_NF"},
        {"EST_NF_SAI_NF_ENT", {"CD_NF_SAI", "CD_NF_ENT"}, nullptr, nullptr, {}, "CD_NF_SAI"},
    };
    return t;
}

// Branch 1's month of March 2025.
OpcoesGeracao opcoesDoMes()
{
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    return o;
}

bool geraFilial1(const OpcoesGeracao& o, TelaMuda& tela)
{
    ContextoGeracao g;
    g.mNomeGrupoEconomico = "BENCH";
    return GeraArquivos(g, o, {1}, tela);
}

// The amount the check gives an E110 field in its list of problems ("... dá 3632,69 (filial 1)"); nullopt
// when it names no such field.
std::optional<Decimal> totalDoConferido(const std::string& lista, const std::string& campo)
{
    const std::size_t p = lista.find("campo " + campo + ":");
    if (p == std::string::npos) return std::nullopt;
    const std::size_t fim = lista.find(" (filial", p);
    const std::size_t ini = fim == std::string::npos ? fim : lista.rfind(' ', fim - 1);
    if (ini == std::string::npos) return std::nullopt;
    return Decimal::deTextoBr(std::string_view(lista).substr(ini + 1, fim - ini - 1));
}

// The copies multiply the month's documents, so branch 1's saved apuração is made again from them, as
// its screen would: a first generation is refused naming the debits and credits the documents give, and
// the apuração takes them, with the month's other credit (100,00) and a balance to carry forward; its
// DIFAL apuração for GO takes the DIFAL and FCP debits of the copies' sales to Goiás, with the month's
// other debit (5,00), and its two obligations what they make to collect.
bool refazApuracao()
{
    TelaMuda tela;
    std::printf("the copies' apuração: a first generation is refused naming the totals of their documents\n");
    std::fflush(stdout);
    if (geraFilial1(opcoesDoMes(), tela)) return true; // the documents already agree
    std::string lista;
    const fs::path pasta = MapeiaCaminhoWindows("C:\\SPED_FISCAL");
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().ends_with(".inconsistencias.txt")) {
            std::ifstream f(e.path(), std::ios::binary);
            lista.append(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    fs::remove_all(pasta);
    const std::optional<Decimal> debitos = totalDoConferido(lista, "VL_TOT_DEBITOS");
    const std::optional<Decimal> creditos = totalDoConferido(lista, "VL_TOT_CREDITOS");
    const std::optional<Decimal> difal = totalDoConferido(lista, "VL_TOT_DEBITOS_DIFAL");
    const std::optional<Decimal> fcp = totalDoConferido(lista, "VL_TOT_DEB_FCP");
    const Decimal credor = creditos.value_or(Decimal()) + Decimal(100) - debitos.value_or(Decimal());
    if ((!debitos && !creditos && !difal && !fcp) || credor < Decimal(0)) {
        std::fprintf(stderr, "the apuração of the copies cannot be made again: %s\n", tela.status.c_str());
        return false;
    }
    const std::string mes = " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES = 3 AND ANO = 2025";
    if (debitos || creditos)
        gConexao.executa("UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = " + debitos.value_or(Decimal()).textoFixo(2, '.') +
                         ", VLR_TOT_CREDITO = " + creditos.value_or(Decimal()).textoFixo(2, '.') +
                         ", VLR_SLD_CREDOR_TRANSPORTAR = " + credor.textoFixo(2, '.') +
                         " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025");
    if (difal) {
        gConexao.executa("UPDATE CTB_APURA_ICMS_DIFAL SET VLR_TOT_DEBITO = " + difal->textoFixo(2, '.') +
                         " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025 AND UF = 'GO'");
        gConexao.executa("UPDATE CTB_APURA_ICMS_DIFAL_RECOLHER SET VALOR = " + (*difal + Decimal(5)).textoFixo(2, '.') +
                         mes + " AND UF = 'GO' AND COD_OBRIGACAO = 0");
    }
    if (fcp) {
        gConexao.executa("UPDATE CTB_APURA_ICMS_DIFAL SET VLR_TOT_DEB_FECOP = " + fcp->textoFixo(2, '.') +
                         " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025 AND UF = 'GO'");
        gConexao.executa("UPDATE CTB_APURA_ICMS_DIFAL_RECOLHER SET VALOR = " + fcp->textoFixo(2, '.') + mes +
                         " AND UF = 'GO' AND COD_OBRIGACAO = 6");
    }
    return true;
}

// The floor's query of a movement table: its rows of the month and branch, every column. A table without
// a date of its own is joined from the month's documents (the output invoices of its rows, or the sales),
// each seeking its own rows by the document's key: the floor reads the month, never the branch's history.
std::string sqlPiso(const TabelaCopiada& t)
{
    const std::string periodo =
        " BETWEEN " + FormataDataSql("01/03/2025") + " AND " + FormataDataSql("31/03/2025", false, false, true);
    if (t.data)
        return std::string("SELECT T.* FROM ") + t.nome +
               " T WHERE T.CD_EMP = 1 AND T.CD_FILIAL IN (1) AND T." + t.data + periodo;
    // the month's documents taken DISTINCT: read first, apart, from their date's index
    const std::string documentos =
        t.notaSaida ? "SELECT DISTINCT N.CD_EMP AS EMP_DOC, N.CD_FILIAL AS FILIAL_DOC, N.CD_DOC AS DOC_MES"
                      " FROM V_SPED_EST_NF_SAI N WHERE N.CD_EMP = 1 AND N.CD_FILIAL IN (1) AND N.DT_ENT_SAI" +
                          periodo
                    : "SELECT DISTINCT V.CD_EMP AS EMP_DOC, V.CD_FILIAL AS FILIAL_DOC, V.CD_VD AS DOC_MES"
                      " FROM PDV_VD V WHERE V.CD_EMP = 1 AND V.CD_FILIAL IN (1) AND V.DT_VD" +
                          periodo;
    return std::string("SELECT T.* FROM (") + documentos + ") M INNER JOIN " + t.nome +
           " T ON T.CD_EMP = M.EMP_DOC AND T.CD_FILIAL = M.FILIAL_DOC AND T." +
           (t.notaSaida ? t.notaSaida : "CD_VD") + " = M.DOC_MES";
}

// True when a statement names the table (as a whole word).
bool nomeia(const std::string& sql, const std::string& tabela)
{
    auto palavra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#'; };
    for (std::size_t i = sql.find(tabela); i != std::string::npos; i = sql.find(tabela, i + 1)) {
        const std::size_t fim = i + tabela.size();
        if ((i == 0 || !palavra(sql[i - 1])) && (fim == sql.size() || !palavra(sql[fim]))) return true;
    }
    return false;
}

// The statements and the bodies of the stored procedures they run, nested calls included: a table
// that only a procedure reads (the entry items behind INSERT ... EXEC) is read by the generation too.
std::vector<std::string> comProcedimentos(std::vector<std::string> textos)
{
    db::Recordset rs = gConexao.consulta("SELECT NOME, CORPO FROM SYS_PROCEDIMENTOS");
    std::vector<std::pair<std::string, std::string>> procedimentos;
    for (; !rs.eof(); rs.moveNext())
        procedimentos.emplace_back(rs["NOME"].textoOu(""), rs["CORPO"].textoOu(""));
    std::vector<bool> incluido(procedimentos.size(), false);
    for (bool novo = true; novo;) {
        novo = false;
        for (std::size_t p = 0; p < procedimentos.size(); ++p) {
            if (incluido[p]) continue;
            for (std::size_t i = 0; i < textos.size() && !incluido[p]; ++i)
                incluido[p] = nomeia(textos[i], procedimentos[p].first);
            if (incluido[p]) {
                textos.push_back(procedimentos[p].second);
                novo = true;
            }
        }
    }
    return textos;
}

bool geraMes()
{
    OpcoesGeracao o = opcoesDoMes();
    o.CHK_INVENT = true;
    o.MSK_DT_INVENT = "02/2025";
    o.CHK_BLOCO_K = true;
    o.LST_TP_RELA = {1, 2}; // the demo's inventory sections
    o.OPT_IND_CART_SIM = true; // card payments (1010 "S", 1601), as the window sets it for the demo's branches
    // branch 1's economic group, as the window selects it: 1601 and 0150's card customers are sent
    o.LST_GRP_ECON = {1};
    TelaMuda tela;
    bool ok = geraFilial1(o, tela);
    if (!ok) std::fprintf(stderr, "generation stopped: %s\n", tela.status.c_str());
    return ok;
}

// The statements of the SQL log, in the order they were sent.
std::vector<std::string> leLog()
{
    std::vector<std::string> r;
    const std::string separador = std::string(100, '-') + "\r\n";
    for (const auto& e : fs::directory_iterator(DiretorioPrograma() / "Logs")) {
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        const std::string texto = enc::deCp1252(s.str());
        for (std::size_t i = texto.find(separador); i != std::string::npos;) {
            std::size_t ini = i + separador.size() + 22; // "yyyy-mm-dd hh:mm:ss - "
            std::size_t fim = texto.find(separador, ini);
            std::string sql = texto.substr(ini, (fim == std::string::npos ? texto.size() : fim) - ini);
            while (!sql.empty() && (sql.back() == '\n' || sql.back() == '\r'))
                sql.pop_back();
            r.push_back(sql);
            i = fim;
        }
    }
    return r;
}

bool consulta(const std::string& sql)
{
    std::size_t i = sql.find_first_not_of(" \t\r\n");
    return i != std::string::npos && (sql.compare(i, 6, "SELECT") == 0 || sql.compare(i, 6, "select") == 0 ||
                                      sql.compare(i, 6, "Select") == 0);
}

// A query's rows read forward only, every field of every row, as the generation reads them: the rows
// and the non-null values are added to the counts.
void leLinhas(const std::string& sql, double& linhas, double& valores)
{
    db::Leitor rs = gConexao.leitor(sql);
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        ++linhas;
        for (size_t i = 0; i < rs.numCampos(); ++i)
            valores += rs.campo(i).nulo() ? 0 : 1;
    }
}

// The statements the capture phase wrote, NUL-separated.
std::vector<std::string> leComandos(const fs::path& arquivo)
{
    std::ifstream f(arquivo, std::ios::binary);
    std::vector<std::string> todos;
    for (std::string sql; std::getline(f, sql, '\0');)
        todos.push_back(sql);
    return todos;
}

// The month's generation on the database under `raiz`, timed `vezes` times: lines written, peak memory,
// whether the file was published (a refused run stops the benchmark). The first run names the database
// file it opened, so that a root given by hand shows which database it measured.
bool medeGeracao(const fs::path& raiz, const fs::path& figuras, int vezes, Medida& m)
{
    return medeVezes(vezes, figuras, [&] {
        abreBanco(raiz);
        if (gRodada == 0) std::printf("database opened: %s\n", gStringConexao.c_str());
        if (std::getenv("AMBREL_BENCH_PERFIL")) perfilaInstrucoes();
        auto t = Relogio::now();
        const double c0 = segundosCpu();
        bool gerado = geraMes();
        if (std::getenv("AMBREL_BENCH_PERFIL")) mostraPerfil();
        double s = std::chrono::duration<double>(Relogio::now() - t).count();
        const double cpu = segundosCpu() - c0;
        // the file is published when it passed its check: a refused one leaves only its list of problems
        // a published file may keep its list of warnings beside it
        long linhas = 0;
        bool publicado = false;
        std::vector<std::string> lista;
        for (const auto& e : fs::directory_iterator(MapeiaCaminhoWindows("C:\\SPED_FISCAL"))) {
            if (e.path().filename().string().ends_with(".inconsistencias.txt")) {
                std::ifstream f(e.path(), std::ios::binary);
                for (std::string l; lista.size() < 8 && std::getline(f, l);)
                    lista.push_back(l);
                continue;
            }
            linhas += linhasDe(e.path());
            publicado = true;
        }
        for (std::size_t k = 0; gRodada == 0 && k < lista.size(); ++k)
            std::printf("%s %s\n", k ? " " : publicado ? "warnings of the published file:" : "file refused by its check:",
                        lista[k].c_str());
        devolve(figuras,
                {{"segundos", s}, {"cpu", cpu}, {"linhas", double(linhas)}, {"pico", double(picoKiB())},
                 {"conferencia", fiscal::TempoConferencias()}});
        return gerado && publicado;
    }, m);
}

// The published file of the month under `raiz` (the generation writes one file for branch 1).
std::optional<fs::path> arquivoDoMes(const fs::path& raiz)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(raiz / "C" / "SPED_FISCAL", ec))
        if (!e.path().filename().string().ends_with(".inconsistencias.txt")) return e.path();
    return std::nullopt;
}

// N earlier months of the branch (AMBREL_BENCH_HISTORIA): each month `copiasPorMes` copies of the
// branch's month with their dates moved back, copy numbers from `primeira` on (after those the month
// already has). Made after the month's own apuração, which the history leaves alone.
bool adicionaHistoria(const fs::path& raiz, const fs::path& figuras, long primeira, int meses, long copiasPorMes)
{
    return emFilho([&] {
        abreBanco(raiz);
        const auto t = Relogio::now();
        for (int m = 1; m <= meses; ++m)
            multiplicaMovimento(tabelasCopiadas(), primeira + (m - 1) * copiasPorMes, copiasPorMes, m);
        devolve(figuras, {{"segundos", std::chrono::duration<double>(Relogio::now() - t).count()}});
        return true;
    });
}

// A month's generation without and with the history: the figures of both and whether the file is the same.
struct ComHistoria {
    const char* nome;
    Medida sem, com;
    double preparo = 0;
    bool mesmoArquivo = false;
};

// The month under `raiz`, already measured without history in `r.sem`: the history added, the month
// measured again and its file compared with the one written without the history.
bool medeComHistoria(const fs::path& raiz, const fs::path& figuras, int vezes, long primeira, int meses,
                     long copiasPorMes, ComHistoria& r)
{
    const std::optional<fs::path> arquivo = arquivoDoMes(raiz);
    if (!arquivo) return false;
    const std::string semHistoria = conteudo(*arquivo);
    if (!adicionaHistoria(raiz, figuras, primeira, meses, copiasPorMes)) return false;
    r.preparo = recebe(figuras)["segundos"];
    if (!medeGeracao(raiz, figuras, vezes, r.com)) return false;
    const std::optional<fs::path> depois = arquivoDoMes(raiz);
    r.mesmoArquivo = depois && conteudo(*depois) == semHistoria;
    return true;
}

// The side-by-side table of the months' generation without and with the history.
void mostraHistoria(const std::vector<ComHistoria>& meses, int n, double linhasHistoria)
{
    std::printf("history: %d earlier month(s) of the 100,000-line size, about %.0f lines of file; each month's "
                "file with it against its file without it:\n",
                n, linhasHistoria);
    for (const ComHistoria& m : meses) {
        const auto &a = m.sem.figuras, &b = m.com.figuras;
        const double sa = a.at("segundos"), sb = b.at("segundos");
        std::printf("  %s, %.0f lines: without %.2f s (cpu %.2f s), with %.2f s (cpu %.2f s), "
                    "ratio %.2f (cpu %.2f), %+.2f s (%+.2f s per million lines of history); "
                    "peak %.1f MB / %.1f MB; history set up in %.1f s; same file: %s\n",
                    m.nome, b.at("linhas"), sa, a.at("cpu"), sb, b.at("cpu"), sa > 0 ? sb / sa : 0.0,
                    a.at("cpu") > 0 ? b.at("cpu") / a.at("cpu") : 0.0, sb - sa, (sb - sa) * 1e6 / linhasHistoria,
                    a.at("pico") / 1024.0, b.at("pico") / 1024.0, m.preparo, m.mesmoArquivo ? "yes" : "NO");
    }
}

// --- São Paulo's XML-valued NFC-e month (--xml) ---

// Branch 3's March as a file of its own with `vendas` NFC-e sales held in the XML tables (see the top).
bool preparaMesXml(long vendas)
{
    gConexao.executa("DELETE FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 3"
                     " AND CD_CHAVE = 'GERAR_SPED_FISCAL_EXPORTACAO'");
    gConexao.executa("INSERT INTO EST_TRIB (CD_TRIB_FC, TIPO_REGIME_EMPRESA, ISENTO, ICMS) VALUES"
                     " ('000', 0, 0, 1), ('060', 0, 0, 0), ('040', 0, 1, 0)");
    gConexao.executa("UPDATE PRC_FILIAL SET COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI = 'SP10090721'"
                     " WHERE CD_EMP = 1 AND CD_FILIAL = 3");
    gConexao.executa("DELETE FROM CTB_APURA_ICMS_ST WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND MES_APURAC = 3");
    gConexao.executa("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'GERA_SPED_XML', '1')");
    gConexao.executa("CREATE TABLE #BENCH_VENDA (K INT PRIMARY KEY)");
    gConexao.iniciaTransacao();
    preencheNumeros("#BENCH_VENDA", 1, vendas);
    // sale 100000 + K, its NFC-e 200000 + K, number 100000 + K in its key; a day of March by K
    const std::string venda = "(100000 + C.K)";
    const std::string dia = "DATEADD(DAY, C.K % 31, '2025-03-01')";
    const std::string chave = chaveRenumerada("'35250311222333000343650010000000051000000057'", venda);
    gConexao.executa(
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE, NR_ECF, CHV_NFCE,"
        " ST_IMPORT, VLR_LIQ_VD, VLR_VD, VLR_DESC_ITENS, VLR_TOT_PROD, NR_MFE) SELECT 1, 3, " +
        venda + ", 3, " + dia + ", 0, 1, " + venda + ", " + chave +
        ", 0, 30, 30, 0, 30, 0 FROM #BENCH_VENDA C");
    // three items a sale: 10,00, 12,00 and 8,00 of products 1001 to 1003
    for (int i = 1; i <= 3; ++i) {
        const std::string total = i == 1 ? "10" : i == 2 ? "12" : "8";
        gConexao.executa(
            "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT,"
            " VLR_DESC_TOT_RAT, CD_TRIB_FC, TX_ICMS_IT, TX_RED_IT, TIPO_IMPOSTO, QT_IT, VLR_IT, VLR_PIS,"
            " VLR_COFINS, CFOP) SELECT 1, 3, " +
            venda + ", " + std::to_string(i) + ", " + dia + ", " + std::to_string(1000 + i) + ", 1, " +
            total + ", 0, '040', 0, 0, 0, 1, " + total + ", 0, 0, '5102' FROM #BENCH_VENDA C");
        gConexao.executa(
            "INSERT INTO TMP_ZBT_CUPONS_ICMS_IT (CD_FILIAL, CD_VD, CD_PROD, PERC_ICMS, VLR_UNITARIO,"
            " VLR_DESC, VLR_BASE_ICMS, VLR_ICMS) SELECT 3, " +
            venda + ", " + std::to_string(1000 + i) + ", 0, " + total + ", 0, 0, 0 FROM #BENCH_VENDA C");
    }
    gConexao.executa("INSERT INTO PDV_VD_PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_VD, CD_NFCE) SELECT 1, 3, " +
                     venda + ", 200000 + C.K FROM #BENCH_VENDA C");
    gConexao.executa(
        "INSERT INTO PDV_VD_NFCE (CD_EMP, CD_FILIAL, CD_NFCE, CH_NFE, SERIE) SELECT 1, 3, 200000 + C.K, " +
        chave + ", '1' FROM #BENCH_VENDA C");
    gConexao.executa(
        "INSERT INTO V_PDV_VD_CAB (CD_EMP, CD_FILIAL, CD_VD, VLR_BASE_ICMS, VLR_ICMS) SELECT 1, 3, " + venda +
        ", 0, 0 FROM #BENCH_VENDA C");
    gConexao.executa(
        "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS)"
        " SELECT 3, " +
        venda + ", 3, 0, 0, 0 FROM #BENCH_VENDA C");
    // the last sale alone has the exempt-and-other value
    gConexao.executa(
        "UPDATE PDV_VD_IT SET CD_TRIB_FC = '060', CFOP = '5405' WHERE CD_EMP = 1 AND CD_FILIAL = 3"
        " AND CD_VD = " +
        std::to_string(100000 + vendas));
    gConexao.confirma();
    return true;
}

// One generation of branch 3's March on the database under `raiz`, timed `vezes` times. `publica`: the
// file must pass its check (the demo's saved apuração of the branch counts its exempt-value adjustments, so
// without them the check refuses the file, once it is written whole).
// AMBREL_BENCH_ARQUIVOS=DIR keeps the first run's published file as DIR/`copia`, to compare the files of
// two builds.
bool medeMesXml(const fs::path& raiz, const fs::path& figuras, int vezes, bool publica,
                const std::string& copia, Medida& m)
{
    return medeVezes(
        vezes, figuras,
        [&] {
            abreBanco(raiz);
            OpcoesGeracao o = opcoesDoMes();
            TelaMuda tela;
            ContextoGeracao g;
            g.mNomeGrupoEconomico = "BENCH";
            const fs::path pasta = MapeiaCaminhoWindows("C:\\SPED_FISCAL");
            fs::remove_all(pasta);
            auto t = Relogio::now();
            const double c0 = segundosCpu(), u0 = segundosUsuario();
            const bool gerado = GeraArquivos(g, o, {3}, tela);
            const double s = std::chrono::duration<double>(Relogio::now() - t).count();
            const double cpu = segundosCpu() - c0, usuario = segundosUsuario() - u0;
            long linhas = 0, c100 = 0, c197 = 0;
            bool publicado = false;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(pasta, ec)) {
                if (e.path().filename().string().ends_with(".inconsistencias.txt")) continue;
                publicado = true;
                if (const char* pasta = std::getenv("AMBREL_BENCH_ARQUIVOS"); pasta && gRodada == 0)
                    fs::copy_file(e.path(), fs::path(pasta) / copia, fs::copy_options::overwrite_existing);
                std::ifstream f(e.path(), std::ios::binary);
                for (std::string l; std::getline(f, l); ++linhas) {
                    c100 += l.rfind("|C100|", 0) == 0;
                    c197 += l.rfind("|C197|", 0) == 0;
                }
            }
            if (publica && (!gerado || !publicado))
                std::fprintf(stderr, "generation of branch 3 stopped: %s\n", tela.status.c_str());
            devolve(figuras, {{"segundos", s},
                              {"cpu", cpu},
                              {"usuario", usuario},
                              {"linhas", double(linhas)},
                              {"c100", double(c100)},
                              {"c197", double(c197)},
                              {"pico", double(picoKiB())}});
            return !publica || (gerado && publicado);
        },
        m);
}

int mesXml(long vendas)
{
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_xml_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt";
    std::printf("São Paulo's XML-valued NFC-e month: %ld sales of branch 3\n", vendas);
    const auto t0 = Relogio::now();
    bool ok = emFilho([&] {
        abreBanco(raiz);
        return preparaMesXml(vendas);
    });
    std::printf("set-up: %.1f s\n", std::chrono::duration<double>(Relogio::now() - t0).count());
    const char* vezesPedidas = std::getenv("AMBREL_BENCH_VEZES");
    const int vezes = std::max(1, vezesPedidas ? std::atoi(vezesPedidas) : 3);
    struct Caso {
        const char* nome;
        const char* sql;
        Medida m;
    } casos[] = {
        {"XML-valued writer, with the observation", "", {}},
        {"XML-valued writer, the branch not reporting exempt values",
         "UPDATE PRC_FILIAL SET FLAG_INF_ISENTOS_OUT_ST = 0 WHERE CD_EMP = 1 AND CD_FILIAL = 3",
         {}},
        {"plain writer on the same sales, without the observation",
         "DELETE FROM PRC_EMP_CONFIG WHERE CD_EMP = 1 AND CD_CHAVE = 'GERA_SPED_XML'",
         {}},
        {"plain writer on the same sales, with the observation",
         "UPDATE PRC_FILIAL SET FLAG_INF_ISENTOS_OUT_ST = 1 WHERE CD_EMP = 1 AND CD_FILIAL = 3",
         {}},
    };
    for (Caso& c : casos) {
        ok = ok && (!*c.sql || emFilho([&] {
                 abreBanco(raiz);
                 gConexao.executa(c.sql);
                 return true;
             }));
        const bool publica = std::string(c.nome).find("with the observation") != std::string::npos;
        ok = ok &&
             medeMesXml(raiz, figuras, vezes, publica, "caso" + std::to_string(&c - casos) + ".txt", c.m);
        if (!ok) break;
        const auto& f = c.m.figuras;
        std::printf("%s: %.2f s, user cpu %.2f s (cpu %.2f s%s), peak %.1f MB", c.nome, f.at("segundos"),
                    f.at("usuario"), f.at("cpu"), tempos(c.m).c_str(), f.at("pico") / 1024.0);
        if (publica)
            std::printf(", %.0f lines, %.0f C100, %.0f C197\n", f.at("linhas"), f.at("c100"), f.at("c197"));
        else
            std::printf(" (file refused by its check, as expected)\n");
        std::fflush(stdout);
    }
    if (ok) {
        auto usuario = [&](int i) { return casos[i].m.figuras.at("usuario"); };
        std::printf("XML-valued / plain writer (user cpu): %.2f with the observation, %.2f without\n",
                    usuario(0) / std::max(usuario(3), 1e-9), usuario(1) / std::max(usuario(2), 1e-9));
        std::printf(
            "the observation adds (user cpu): %+.1f %% to the XML-valued month, %+.1f %% to the plain one\n",
            100 * (usuario(0) - usuario(1)) / std::max(usuario(1), 1e-9),
            100 * (usuario(3) - usuario(2)) / std::max(usuario(2), 1e-9));
    } else {
        std::printf("a generation of the XML-valued month stopped (see above)\n");
    }
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}

// --- the stop for outputs that no register declares (--parada) ---

// The fastest of 20 stops of branch 1's file of the month, in seconds (the stop must find nothing).
double tempoParada()
{
    double melhor = 1e9;
    for (int k = 0; k < 20; ++k) {
        ContextoGeracao g;
        g.mFilialAtual = 1;
        const auto t = Relogio::now();
        ExigeSaidasDeclaradasSped(g, opcoesDoMes(), "1");
        melhor = std::min(melhor, std::chrono::duration<double>(Relogio::now() - t).count());
    }
    return melhor;
}

int parada(long saidas)
{
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_parada_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const std::vector<TabelaCopiada> saidasMes = {{"V_SPED_EST_NF_SAI", {"CD_DOC", "NR_DOC"}, "DT_ENT_SAI"}};
    const bool ok = emFilho([&] {
        abreBanco(raiz);
        const std::string contagem = "SELECT COUNT(*) AS N FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 1";
        const long proprias = gConexao.consulta(contagem)["N"].inteiro();
        const long copias = std::max(1L, saidas / std::max(1L, proprias)), meses = 36;
        std::printf("the stop of branch 1's file (fastest of 20 calls):\n  demo month, %ld outputs: %.4f s\n",
                    proprias, tempoParada());
        std::fflush(stdout);
        for (long m = 1; m <= meses; ++m)
            multiplicaMovimento(saidasMes, 1 + (m - 1) * (copias / meses), copias / meses, int(m));
        std::printf("  with %ld outputs of history (36 months): %.4f s\n", copias / meses * meses * proprias,
                    tempoParada());
        std::fflush(stdout);
        multiplicaMovimento(saidasMes, 1 + meses * (copias / meses), copias);
        std::printf("  and %ld more outputs in the month: %.4f s\n", copias * proprias, tempoParada());
        return true;
    });
    fs::remove_all(raiz);
    return ok ? 0 : 1;
}

// --- the return rule's C100 rewrite (--devolucoes) ---

// `devolucoes` purchase returns of ICMS-ST goods in branch 1's March, under the return rule: output invoice
// 1501 (an NF-e of one item of 120,00 with 21,60 of ICMS) copied as returns 100001 on, each with its own
// number and key; `semIcmsNoCabecalho`: their headers' ICMS already 0, as their C190 gives it, so that no
// C100 is rewritten.
void preparaDevolucoes(long devolucoes, bool semIcmsNoCabecalho)
{
    gConexao.executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR)"
                     " VALUES (1, 1, 'ZERAR_ICMS_NORMAL_ST_DEV_COMPRAS_SPED_FISCAL', '1')");
    gConexao.executa("CREATE TABLE #BENCH_DEVOLUCAO (K INT PRIMARY KEY)");
    gConexao.iniciaTransacao();
    preencheNumeros("#BENCH_DEVOLUCAO", 1, devolucoes);
    const std::string numero = "(100000 + C.K)";
    std::map<std::string, std::string> trocas = {
        {"CD_DOC", numero},   {"NR_DOC", numero},        {"CHAVE_NFE", chaveRenumerada("T.CHAVE_NFE", numero)},
        {"TP_MOV", "11"},     {"CFOP", "'5411'"},        {"CST_ICMS", "'010'"},
    };
    if (semIcmsNoCabecalho) trocas["VLR_BASE_ICMS_CAB"] = trocas["VLR_ICMS_CAB"] = "0";
    db::Recordset rs = gConexao.consulta("SELECT * FROM V_SPED_EST_NF_SAI WHERE 1 = 0");
    std::string colunas, valores;
    for (size_t i = 0; i < rs.numCampos(); ++i) {
        const std::string& c = rs.campo(i).nome();
        const auto troca = trocas.find(c);
        colunas += (i ? ", " : "") + c;
        valores += (i ? ", " : "") + (troca == trocas.end() ? "T." + c : troca->second);
    }
    gConexao.executa("INSERT INTO V_SPED_EST_NF_SAI (" + colunas + ") SELECT " + valores +
                     " FROM V_SPED_EST_NF_SAI T, #BENCH_DEVOLUCAO C WHERE T.CD_EMP = 1 AND T.CD_FILIAL = 1"
                     " AND T.CD_DOC = 1501");
    gConexao.confirma();
}

// Branch 1's March on the database under `raiz`, timed `vezes` times; `copia` keeps the first run's
// published file (to compare the two months' files).
bool medeDevolucoes(const fs::path& raiz, const fs::path& figuras, int vezes, const fs::path& copia, Medida& m)
{
    return medeVezes(vezes, figuras, [&] {
        abreBanco(raiz);
        const fs::path pasta = MapeiaCaminhoWindows("C:\\SPED_FISCAL");
        fs::remove_all(pasta);
        TelaMuda tela;
        auto t = Relogio::now();
        const double c0 = segundosCpu(), u0 = segundosUsuario();
        const bool gerado = geraFilial1(opcoesDoMes(), tela);
        const double s = std::chrono::duration<double>(Relogio::now() - t).count();
        const double cpu = segundosCpu() - c0, usuario = segundosUsuario() - u0;
        const std::optional<fs::path> arquivo = arquivoDoMes(raiz);
        if (!gerado || !arquivo) {
            std::fprintf(stderr, "generation of branch 1 stopped: %s\n", tela.status.c_str());
            return false;
        }
        if (gRodada == 0) fs::copy_file(*arquivo, copia, fs::copy_options::overwrite_existing);
        devolve(figuras, {{"segundos", s},
                          {"usuario", usuario},
                          {"sistema", cpu - usuario},
                          {"linhas", double(linhasDe(*arquivo))},
                          {"pico", double(picoKiB())}});
        return true;
    }, m);
}

int devolucoes(long quantas)
{
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_devolucoes_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt";
    std::printf("the return rule's rewrite: %ld purchase returns in branch 1's March\n", quantas);
    // a database of each month: the returns as the invoices have them, and with their headers' ICMS
    // already what their C190 gives
    const auto t0 = Relogio::now();
    bool ok = true;
    for (const bool semIcms : {false, true})
        ok = ok && emFilho([&] {
                 abreBanco(raiz / (semIcms ? "sem" : "com"));
                 preparaDevolucoes(quantas, semIcms);
                 return true;
             });
    std::printf("set-up: %.1f s\n", std::chrono::duration<double>(Relogio::now() - t0).count());
    const char* vezesPedidas = std::getenv("AMBREL_BENCH_VEZES");
    const int vezes = std::max(1, vezesPedidas ? std::atoi(vezesPedidas) : 3);
    Medida com, sem;
    ok = ok && medeDevolucoes(raiz / "com", figuras, vezes, raiz / "com.txt", com) &&
         medeDevolucoes(raiz / "sem", figuras, vezes, raiz / "sem.txt", sem);
    if (ok) {
        auto mostra = [](const char* nome, const Medida& m) {
            const auto& f = m.figuras;
            std::printf("%s: %.2f s, user cpu %.2f s, system cpu %.2f s%s, %.0f lines, peak %.1f MB\n", nome,
                        f.at("segundos"), f.at("usuario"), f.at("sistema"), tempos(m).c_str(), f.at("linhas"),
                        f.at("pico") / 1024.0);
        };
        mostra("every return's C100 rewritten", com);
        mostra("no C100 rewritten (headers already 0,00)", sem);
        const auto &a = com.figuras, &b = sem.figuras;
        auto razao = [](double x, double y) { return y > 0 ? x / y : 0.0; };
        const bool mesmo = conteudo(raiz / "com.txt") == conteudo(raiz / "sem.txt");
        std::printf("rewritten / not rewritten: %.2f (user cpu %.2f, user and system cpu %.2f); %.1f us a "
                    "rewrite (user and system cpu); same file: %s\n",
                    razao(a.at("segundos"), b.at("segundos")), razao(a.at("usuario"), b.at("usuario")),
                    razao(a.at("usuario") + a.at("sistema"), b.at("usuario") + b.at("sistema")),
                    1e6 * (a.at("usuario") + a.at("sistema") - b.at("usuario") - b.at("sistema")) /
                        double(std::max(1L, quantas)),
                    mesmo ? "yes" : "NO");
        ok = mesmo;
    } else {
        std::printf("a generation of the month with returns stopped (see above)\n");
    }
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--xml") return mesXml(argc > 2 ? std::atol(argv[2]) : 20000);
    if (argc > 1 && std::string(argv[1]) == "--devolucoes")
        return devolucoes(argc > 2 ? std::atol(argv[2]) : 100000);
    if (argc > 1 && std::string(argv[1]) == "--parada")
        return parada(argc > 2 ? std::atol(argv[2]) : 1000000);
    const long alvo = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long copias = std::max(0L, (alvo - kLinhasDemo) / kLinhasPorCopia);
    const char* kept = std::getenv("AMBREL_BENCH_RAIZ");
    const fs::path raiz =
        kept ? fs::path(kept) : fs::temp_directory_path() / ("ambrel_bench_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt", comandos = raiz / "comandos.sql";

    std::printf("lines asked for: %ld (%ld copies of the demo branch's month)\n", alvo, copias);
    // AMBREL_BENCH_HISTORIA=N: N earlier months of the 100,000-line size (none on a root given by hand,
    // whose database is measured as it stands).
    const char* historiaPedida = std::getenv("AMBREL_BENCH_HISTORIA");
    const int historia = kept || !historiaPedida ? 0 : std::max(0, std::atoi(historiaPedida));
    const long copiasPorMes = (100000 - kLinhasDemo) / kLinhasPorCopia;
    // the largest copy number keeps every shifted code a 32-bit integer
    if (copias + historia * copiasPorMes > (2147483647L - kDeslocamentoCodigo) / kDeslocamentoCodigo) {
        std::fprintf(stderr, "too many copies for the codes' range: ask for fewer lines or months of history\n");
        return 2;
    }
    // The set-up: the database, the copies (one statement per table and block of copies) and the
    // copies' apuração made again from their documents.
    auto t0 = Relogio::now();
    bool ok = kept || emFilho([&] {
        abreBanco(raiz);
        auto t = Relogio::now();
        const double maisLenta = multiplicaMovimento(tabelasCopiadas(), 1, copias);
        const double copiar = std::chrono::duration<double>(Relogio::now() - t).count();
        t = Relogio::now();
        const bool refeita = refazApuracao();
        devolve(figuras, {{"copiar", copiar},
                          {"maisLenta", maisLenta},
                          {"apuracao", std::chrono::duration<double>(Relogio::now() - t).count()}});
        return refeita;
    });
    const double segundosPreparo = std::chrono::duration<double>(Relogio::now() - t0).count();
    if (!kept) {
        const std::map<std::string, double> preparo = recebe(figuras);
        auto figura = [&](const char* nome) { return preparo.count(nome) ? preparo.at(nome) : 0.0; };
        std::printf("set-up: %.2f s (copies %.2f s, their slowest statement %.2f s; apuração made again %.2f s)\n",
                    segundosPreparo, figura("copiar"), figura("maisLenta"), figura("apuracao"));
    }

    // The timed phases run AMBREL_BENCH_VEZES times each (3 by default, 2 above 300,000 lines, so that a
    // million-line month ends within ten minutes; once when profiling).
    const char* vezesPedidas = std::getenv("AMBREL_BENCH_VEZES");
    const int vezes = kept || std::getenv("AMBREL_BENCH_SO_GERACAO") || std::getenv("AMBREL_BENCH_PERFIL")
                          ? 1
                          : std::max(1, vezesPedidas ? std::atoi(vezesPedidas) : alvo > 300000 ? 2 : 3);
    Medida medidaGeracao, medidaLeitura, medidaPiso;
    ok = ok && medeGeracao(raiz, figuras, vezes, medidaGeracao);
    const auto& geracao = medidaGeracao.figuras;
    // The history's comparison, after the phases that measure the month alone: the asked month and a
    // month of the demo's own size (a database of its own under the root), each measured again with the
    // history added.
    auto comparaHistoria = [&]() {
        if (historia == 0) return true;
        ComHistoria pedido{"asked month", medidaGeracao, {}}, demo{"demo-size month", {}, {}};
        const fs::path raizDemo = raiz / "mes_demo";
        bool feito = medeComHistoria(raiz, figuras, vezes, copias + 1, historia, copiasPorMes, pedido) &&
                     emFilho([&] {
                         abreBanco(raizDemo);
                         return refazApuracao();
                     }) &&
                     medeGeracao(raizDemo, figuras, vezes, demo.sem) &&
                     medeComHistoria(raizDemo, figuras, vezes, 1, historia, copiasPorMes, demo);
        if (feito)
            mostraHistoria({pedido, demo}, historia, double(historia) * copiasPorMes * kLinhasPorCopia);
        else
            std::printf("the comparison with the history stopped (see above)\n");
        return feito && pedido.mesmoArquivo && demo.mesmoArquivo;
    };
    // A root given by hand is never removed, whatever the outcome.
    auto limpa = [&] {
        if (!kept && !std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    };
    if (ok && (kept || std::getenv("AMBREL_BENCH_SO_GERACAO"))) { // profiling the generation alone
        std::printf("generation: %.2f s (cpu %.2f s)\nlines written: %.0f\npeak memory of the generation: %.0f KiB\n",
                    geracao.at("segundos"), geracao.at("cpu"), geracao.at("linhas"), geracao.at("pico"));
        ok = comparaHistoria();
        limpa();
        return ok ? 0 : 1;
    }

    ok = ok && emFilho([&] {
             abreBanco(raiz);
             // The connection reads the switch once per opening: it is read again after the change.
             GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
             ReleSwitchLog();
             bool gerado = geraMes();
             GravaIni("Outros Parametros", "Gerar Log Consulta", "0", gCaminhoIni);
             ReleSwitchLog();
             const std::vector<std::string> log =
                 fs::is_directory(DiretorioPrograma() / "Logs") ? leLog() : std::vector<std::string>{};
             if (log.empty()) {
                 std::fprintf(stderr, "the SQL log of the generation is empty: nothing to scan\n");
                 return false;
             }
             std::ofstream f(comandos, std::ios::binary);
             for (const std::string& sql : log)
                 f << sql << '\0';
             return gerado && f.good();
         });

    ok = ok && medeVezes(vezes, figuras, [&] {
             abreBanco(raiz);
             const std::vector<std::string> todos = leComandos(comandos);
             auto t = Relogio::now();
             const double c0 = segundosCpu();
             double linhas = 0, valores = 0;
             std::multimap<double, std::string> lentos; // the slowest statements, reported below
             const char* top = std::getenv("AMBREL_BENCH_LENTOS"); // how many of them (3 by default)
             const std::size_t quantosLentos = top ? std::size_t(std::max(1, std::atoi(top))) : 3;
             for (const std::string& sql : todos) {
                 auto ts = Relogio::now();
                 if (!consulta(sql)) {
                     gConexao.executa(sql);
                 } else {
                     leLinhas(sql, linhas, valores);
                 }
                 lentos.emplace(std::chrono::duration<double>(Relogio::now() - ts).count(), sql);
                 if (lentos.size() > quantosLentos) lentos.erase(lentos.begin());
             }
             double s = std::chrono::duration<double>(Relogio::now() - t).count();
             const double cpu = segundosCpu() - c0;
             for (auto it = lentos.rbegin(); gRodada == 0 && it != lentos.rend(); ++it) {
                 std::printf("slow statement of the scan (%.2f s): %.200s\n", it->first, it->second.c_str());
                 if (std::getenv("AMBREL_BENCH_PLANOS")) {
                     std::printf("  %s\n", it->second.c_str());
                     mostraPlano(it->second);
                 }
             }
             devolve(figuras, {{"segundos", s},
                               {"cpu", cpu},
                               {"linhas", linhas},
                               {"valores", valores},
                               {"comandos", double(todos.size())},
                               {"pico", double(picoKiB())}});
             return true;
         }, medidaLeitura);
    const auto& leitura = medidaLeitura.figuras;

    ok = ok && medeVezes(vezes, figuras, [&] {
             abreBanco(raiz);
             const std::vector<std::string> todos = comProcedimentos(leComandos(comandos));
             std::vector<std::string> consultas;
             for (const TabelaCopiada& t : tabelasCopiadas())
                 for (const std::string& sql : todos)
                     if (nomeia(sql, t.nome)) {
                         consultas.push_back(sqlPiso(t));
                         break;
                     }
             auto t = Relogio::now();
             const double c0 = segundosCpu();
             double linhas = 0, valores = 0;
             for (const std::string& sql : consultas)
                 leLinhas(sql, linhas, valores);
             double s = std::chrono::duration<double>(Relogio::now() - t).count();
             const double cpu = segundosCpu() - c0;
             devolve(figuras, {{"segundos", s},
                               {"cpu", cpu},
                               {"linhas", linhas},
                               {"valores", valores},
                               {"tabelas", double(consultas.size())}});
             return true;
         }, medidaPiso);
    const auto& piso = medidaPiso.figuras;

    if (ok) {
        const double sg = geracao.at("segundos"), ss = leitura.at("segundos"), sp = piso.at("segundos");
        const double cg = geracao.at("cpu"), cs = leitura.at("cpu"), cp = piso.at("cpu");
        auto razao = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("generation: %.2f s (cpu %.2f s%s)\nlines written: %.0f\nlines per second: %.0f\n"
                    "peak memory of the generation: %.0f KiB\n",
                    sg, cg, tempos(medidaGeracao).c_str(), geracao.at("linhas"), razao(geracao.at("linhas"), sg),
                    geracao.at("pico"));
        std::printf("check of the file before publishing: %.2f s (%.1f %% of the generation)\n",
                    geracao.at("conferencia"), razao(100 * geracao.at("conferencia"), sg));
        std::printf("bare scan: %.2f s (cpu %.2f s; %.0f statements, %.0f rows, %.0f values%s)\n"
                    "rows per second: %.0f\npeak memory of the scan: %.0f KiB\n",
                    ss, cs, leitura.at("comandos"), leitura.at("linhas"), leitura.at("valores"),
                    tempos(medidaLeitura).c_str(), razao(leitura.at("linhas"), ss), leitura.at("pico"));
        std::printf("floor: %.2f s (cpu %.2f s; %.0f tables, %.0f rows, %.0f values%s)\n", sp, cp,
                    piso.at("tabelas"), piso.at("linhas"), piso.at("valores"), tempos(medidaPiso).c_str());
        std::printf("generation / scan: %.2f (cpu %.2f)\ngeneration / floor: %.2f (cpu %.2f)\n"
                    "scan / floor: %.2f (cpu %.2f)\n",
                    razao(sg, ss), razao(cg, cs), razao(sg, sp), razao(cg, cp), razao(ss, sp), razao(cs, cp));
        std::printf("file published: yes\n");
        std::printf("summary at %.0f lines: set-up %.1f s, generation %.2f s, bare scan %.2f s, floor %.2f s, "
                    "check %.2f s, peak memory of the generation %.1f MB, file published\n",
                    geracao.at("linhas"), segundosPreparo, sg, ss, sp, geracao.at("conferencia"),
                    geracao.at("pico") / 1024.0);
    } else {
        std::printf("file published: no (or a phase stopped: see above)\n");
    }
    ok = ok && comparaHistoria();
    limpa();
    return ok ? 0 : 1;
}
