// Benchmark of what a branch's history costs a month's file when only the rows a month's statements
// start from grow: the point-of-sale sales and the GIA's analysis by CFOP. Run by hand:
//
//     build/bench/ambrel-bench-historia [SALES [ROWS]]      (defaults 1000000 and 1000000)
//
// 1. Branch 1's SPED file of March 2025 at the demo's size, its economic group selected and its card
//    payments declared (1601 and 0150's card customers are sent), with 0, a tenth of SALES and SALES
//    past sales: the month's own sales and their card payments copied into the 120 months before. For
//    each: the whole run (user CPU, the fastest of 3, each run in a child of its own) and each statement
//    that reads the sales by the month (1601's card totals, sent twice; 0150, with its card customers;
//    the card check; the sales check, sent three times), the fastest of 5 calls by the clock. The file
//    must stay byte for byte the same.
// 2. Branch 3's GIA of March 2025 (São Paulo) with 0 and ROWS rows of history: the month's analysis
//    rows copied into the 120 months before. The search (its checks and the staging) and the whole GIA,
//    user CPU, the fastest of 3; the file (after its first line, the moment it was made) must stay the
//    same.
//
// Two more runs, each on a database of its own, measure months whose statements must cost the month
// whatever the branches' history (each with 0 and N rows of history, 1,000,000 by default; every file
// must stay byte for byte the same):
//
//     build/bench/ambrel-bench-historia --agrupado|--livro [N [LENGTHS [vendas|documentos]]]
// 3. The grouped March file (--agrupado) or the DF book of March (--livro) of each length of LENGTHS
//    ("2,3,4,8"; by default 2 for the file, "1,2" for the book): branch 1 alone for 1, else branches 1
//    and 2 in one file (the company groups its files by CNPJ, branch 2 given branch 1's) with branches
//    51, 52 ... of the same CNPJ, without movement, added to reach the length. The history is both
//    branches' March rows copied into the 120 months before until the counted tables hold about N rows:
//    past sales (vendas: the sales, items, items view, card payments and coupon headers; the sales and
//    items counted) or past entries, outputs and maps (documentos: the invoices, their items, views and
//    DAR rows, the reductions Z and their rates; the invoices, their items and the maps counted). Each
//    run (user CPU, the fastest of 3) against the same length's month without history, which it must
//    stay within 1.5 times of; for the file, each of the four statements that read the grouped
//    branches' sales by the month, as the run sends it, run again alone, the fastest of 5: the sales
//    check's item quantities, the coupons' items check and items-view check, block B's NFC-e services.
//
//     build/bench/ambrel-bench-historia --saidas [OUTPUTS]
// 4. Branch 1's SPED file of March with about OUTPUTS rows of its output view (V_SPED_EST_NF_SAI) in
//    the 120 months before: the run (user CPU, the fastest of 3) and each check of the outputs (the
//    company and branch check, the columns check, the series-kind check), each as the run sends it,
//    the fastest of 5.
//
// AMBREL_BENCH_KEEP=1 keeps the databases' folder; AMBREL_BENCH_PERFIL=1 prints the engine's time per
// statement of the first of each run's three generations.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "data/consultas.h"
#include "platform/caminhos.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/gia/gera_arquivo_gia.h"
#include "taxfiles/gia/pesquisa_gia.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block1/bloco_1.h"
#include "taxfiles/sped/block1/cartoes_sql.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"

using namespace ambrel;
using namespace ambrel::fiscal;
using namespace ambrel::bench;

namespace {

constexpr int kMeses = 120;

// Branch 1's March with its cards, in its economic group.
OpcoesGeracao marco()
{
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    o.OPT_IND_CART_SIM = true;
    o.LST_GRP_ECON = {1};
    return o;
}

// Copies `primeira` to `ultima` of the branch's own rows of `tabela` (those whose `chave` is below
// `passo`): the key plus the copy's number times `passo`, every date moved back 1 to 120 months by the
// copy's number. Returns the rows one copy adds.
long copiaHistoria(const std::string& tabela, const std::string& chave, int filial, long passo, long primeira,
                   long ultima)
{
    const std::string proprias = " WHERE T.CD_EMP = 1 AND T.CD_FILIAL = " + std::to_string(filial) +
                                 " AND T." + chave + " < " + std::to_string(passo);
    const long porCopia =
        gConexao.consulta("SELECT COUNT(*) AS N FROM " + tabela + " T" + proprias)["N"].inteiro();
    db::Recordset rs = gConexao.consulta("SELECT * FROM " + tabela + " WHERE 1 = 0");
    std::string colunas, valores;
    for (size_t i = 0; i < rs.numCampos(); ++i) {
        const std::string& c = rs.campo(i).nome();
        std::string v = "T." + c;
        if (c == chave) v = "(T." + c + " + C.K * " + std::to_string(passo) + ")";
        if (rs.campo(i).tipo() == db::TipoCampo::DataHora)
            v = "DATEADD(MONTH, -(1 + C.K % " + std::to_string(kMeses) + "), T." + c + ")";
        colunas += (i ? ", " : "") + c;
        valores += (i ? ", " : "") + v;
    }
    gConexao.executa("IF OBJECT_ID('tempdb..#BENCH_K') IS NOT NULL DROP TABLE #BENCH_K");
    gConexao.executa("CREATE TABLE #BENCH_K (K INT PRIMARY KEY)");
    gConexao.iniciaTransacao();
    for (long k = primeira; k <= ultima;) {
        std::string sql = "INSERT INTO #BENCH_K (K) VALUES ";
        for (long n = 0; n < 1000 && k <= ultima; ++n, ++k)
            sql += (n ? ", (" : "(") + std::to_string(k) + ")";
        gConexao.executa(sql);
    }
    gConexao.executa("INSERT INTO " + tabela + " (" + colunas + ") SELECT " + valores + " FROM " + tabela +
                     " T, #BENCH_K C" + proprias);
    gConexao.confirma();
    return porCopia;
}

// The fastest of `n` calls of `f`, in seconds by the clock.
template <class F> double maisRapida(int n, F f)
{
    double melhor = 1e9;
    for (int i = 0; i < n; ++i) {
        const auto t = Relogio::now();
        f();
        melhor = std::min(melhor, std::chrono::duration<double>(Relogio::now() - t).count());
    }
    return melhor;
}

void leTudo(const std::string& sql)
{
    db::Leitor rs = gConexao.leitor(sql);
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
    }
}

std::string conteudo(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The one file of a folder, or "" when there is none.
std::string arquivoDaPasta(const fs::path& pasta)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta, ec))
        if (!e.path().filename().string().ends_with(".inconsistencias.txt")) return conteudo(e.path());
    return {};
}

struct TelaGiaMuda : TelaGia {
    void LBL_STATUS(const std::string&) override {}
    void LBL_CAMINHO_GIA(const std::string&) override {}
    void PbGia(long, long) override {}
    void foca(const std::string&) override {}
};

// The time of each statement that `f` sends, by its text as the engine runs it: each statement sent
// while `f` runs (once), then run again alone on the engine, read to its end, the fastest of `vezes` by
// the clock (the engine's own profile counts whole milliseconds).
std::vector<std::string>* gEnviadas = nullptr;

template <class F> std::map<std::string, double> porInstrucao(int vezes, F f)
{
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    std::map<std::string, double> melhor;
    if (!motor) return melhor;
    std::vector<std::string> enviadas;
    gEnviadas = &enviadas;
    sqlite3_trace_v2(
        motor->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void*, void* st, void*) {
            if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(st))) gEnviadas->push_back(sql);
            return 0;
        },
        nullptr);
    f();
    sqlite3_trace_v2(motor->handle(), 0, nullptr, nullptr);
    for (const std::string& sql : enviadas) {
        if (melhor.count(sql) || sql.rfind("SELECT", 0) != 0) continue;
        melhor[sql] = maisRapida(vezes, [&] {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(motor->handle(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW) {
                }
            sqlite3_finalize(st);
        });
    }
    return melhor;
}

// The figures of the statements of `tempos` that `nome` names (a name for a statement's text, "" for
// none), summed by name into `r`; each name starts at 0, so a statement never sent reads 0.
void somaPorNome(const std::map<std::string, double>& tempos, const std::vector<std::string>& nomes,
                 const std::function<std::string(const std::string&)>& nome, std::map<std::string, double>& r)
{
    for (const std::string& n : nomes)
        r[n] = 0;
    for (const auto& [sql, t] : tempos)
        if (const std::string n = nome(sql); !n.empty()) r[n] += t;
}

// The run of `filiais`' files of `o` under `raiz` (the SPED file or the book, whichever `o` asks for),
// three times, each in a child: the fastest run's user CPU in r["geracao"] and its one file in `arquivo`.
bool medeGeracao(const fs::path& raiz, const fs::path& figuras, const OpcoesGeracao& o,
                 const std::vector<int16_t>& filiais, std::map<std::string, double>& r, std::string& arquivo)
{
    const char* pasta = o.OPT_LIVRO ? "C:\\LIVRO_FISCAL" : "C:\\SPED_FISCAL";
    double melhor = 1e9;
    for (int vez = 0; vez < 3; ++vez) {
        const bool ok = emFilho([&] {
            abreBanco(raiz);
            fs::remove_all(MapeiaCaminhoWindows(pasta));
            ContextoGeracao g;
            g.mNomeGrupoEconomico = "BENCH";
            TelaMuda tela;
            const bool perfila = vez == 0 && std::getenv("AMBREL_BENCH_PERFIL");
            if (perfila) perfilaInstrucoes();
            const double u = segundosUsuario();
            const bool gerado = GeraArquivos(g, o, filiais, tela);
            devolve(figuras, {{"usuario", segundosUsuario() - u}});
            if (perfila) mostraPerfil();
            const std::string texto = arquivoDaPasta(MapeiaCaminhoWindows(pasta));
            std::ofstream(raiz / "arquivo.txt", std::ios::binary) << texto;
            if (!gerado || texto.empty())
                std::fprintf(stderr, "the month was not published: %s\n", tela.status.c_str());
            return gerado && !texto.empty();
        });
        if (!ok) return false;
        melhor = std::min(melhor, recebe(figuras)["usuario"]);
    }
    arquivo = conteudo(raiz / "arquivo.txt");
    r["geracao"] = melhor;
    return true;
}

// One measure of the SPED month under `raiz`: the run (its user CPU and file, kept beside the figures)
// three times, each in a child, and the statements' calls in one more.
bool medeSped(const fs::path& raiz, const fs::path& figuras, std::map<std::string, double>& r,
              std::string& arquivo)
{
    if (!medeGeracao(raiz, figuras, marco(), {1}, r, arquivo)) return false;
    const bool ok = emFilho([&] {
        abreBanco(raiz);
        ExecutaComando(SqlCriaEntradasC100() + "; " + SqlIndiceEntradasC100(), true);
        const OpcoesGeracao o = marco();
        ContextoGeracao g;
        g.mCodVersao = "019";
        devolve(figuras, {{"1601", maisRapida(5, [&] { leTudo(Sql1601(o, "1")); })},
                          {"0150", maisRapida(5, [&] { leTudo(Sql0150(g, o, "1")); })},
                          {"cartoes", maisRapida(5, [&] { leTudo(SqlPagamentoCartaoNulo(o, "1")); })},
                          {"vendas", maisRapida(5, [&] { ExigeVendasLidas(o, "1"); })}});
        return true;
    });
    for (const auto& [nome, valor] : recebe(figuras))
        r[nome] = valor;
    return ok;
}

// One measure of the GIA under `raiz`: the search and the whole GIA, user CPU, the fastest of 3.
bool medeGia(const fs::path& raiz, const fs::path& figuras, std::map<std::string, double>& r,
             std::string& arquivo)
{
    r["pesquisa"] = r["gia"] = 1e9;
    for (int vez = 0; vez < 3; ++vez) {
        const bool ok = emFilho([&] {
            abreBanco(raiz);
            fs::remove_all(MapeiaCaminhoWindows("C:\\GIA"));
            const SelecaoGia s{1, {3}, "01/03/2025", "31/03/2025"};
            const double u = segundosUsuario();
            const ResultadoPesquisaGia p = PesquisaGia(s);
            const double pesquisa = segundosUsuario() - u;
            TelaGiaMuda tela;
            const bool gerado = GeraArquivo_Gia({s, "25/04/2025", "01", "01"}, p.interestaduais, tela);
            devolve(figuras, {{"pesquisa", pesquisa}, {"gia", segundosUsuario() - u}});
            std::string texto = arquivoDaPasta(MapeiaCaminhoWindows("C:\\GIA"));
            texto = texto.substr(std::min(texto.size(), texto.find("\r\n")));
            std::ofstream(raiz / "gia.txt", std::ios::binary) << texto;
            return gerado && !texto.empty();
        });
        if (!ok) return false;
        auto f = recebe(figuras);
        r["pesquisa"] = std::min(r["pesquisa"], f["pesquisa"]);
        r["gia"] = std::min(r["gia"], f["gia"]);
    }
    arquivo = conteudo(raiz / "gia.txt");
    return true;
}

// The figures `f` gives on the database under `raiz`, measured in a child of its own, added to `r`.
bool medeNoFilho(const fs::path& raiz, const fs::path& figuras, std::map<std::string, double>& r,
                 const std::function<std::map<std::string, double>()>& f)
{
    const bool ok = emFilho([&] {
        abreBanco(raiz);
        devolve(figuras, f());
        return true;
    });
    if (ok)
        for (const auto& [nome, valor] : recebe(figuras))
            r[nome] = valor;
    return ok;
}

// The tables a run's history is copied into, and the branches whose own rows are copied: each branch's
// rows of keys below the same step (the next power of ten above its largest key in these tables, at
// least 100), so that a copied sale keeps its items.
struct Historia {
    std::vector<std::pair<std::string, std::string>> tabelas; // table, key
    std::vector<int> filiais;
    std::vector<std::string> contadas; // the tables whose rows the history is counted in
};

// Copies `h` until its counted tables hold about `alvo` rows of history, in a child: the rows made.
long fazHistoria(const fs::path& raiz, const fs::path& figuras, const Historia& h, long alvo, double& preparo)
{
    const auto t = Relogio::now();
    const bool ok = emFilho([&] {
        abreBanco(raiz);
        std::map<int, long> passos;
        long porCopia = 0;
        for (int f : h.filiais) {
            long maior = 0;
            for (const auto& [tabela, chave] : h.tabelas)
                maior = std::max(
                    maior, long(gConexao
                                    .consulta("SELECT ISNULL(MAX(" + chave + "), 0) AS N FROM " + tabela +
                                              " WHERE CD_EMP = 1 AND CD_FILIAL = " + std::to_string(f))["N"]
                                    .inteiro()));
            long passo = 100;
            while (passo <= maior)
                passo *= 10;
            passos[f] = passo;
            for (const std::string& tabela : h.contadas)
                porCopia += gConexao
                                .consulta("SELECT COUNT(*) AS N FROM " + tabela +
                                          " WHERE CD_EMP = 1 AND CD_FILIAL = " + std::to_string(f))["N"]
                                .inteiro();
        }
        const long copias = alvo / std::max(1L, porCopia);
        for (int f : h.filiais)
            for (const auto& [tabela, chave] : h.tabelas)
                if (copias > 0) copiaHistoria(tabela, chave, f, passos[f], 1, copias);
        devolve(figuras, {{"linhas", double(copias * porCopia)}});
        return true;
    });
    preparo = std::chrono::duration<double>(Relogio::now() - t).count();
    return ok ? long(recebe(figuras)["linhas"]) : -1;
}

// The branches of a file of `k`: branch 1 alone (k 1, not grouped), or branches 1 and 2 in one file (the
// company groups its files by CNPJ and branch 2 has branch 1's) with branches 51, 52 ... of the same CNPJ
// added to reach `k` (copies of branch 2's row, without movement of their own). The list as the run
// sends it.
std::string filiaisDoArquivo(int k)
{
    std::string lista = k > 1 ? "1,2" : "1";
    for (int f = 51; f < 51 + k - 2; ++f)
        lista += "," + std::to_string(f);
    return lista;
}

void agrupaFiliais(int k)
{
    gConexao.executa("DELETE FROM PRC_EMP_CONFIG WHERE CD_EMP = 1 AND CD_CHAVE = 'USA_AGRUPAMENTO_FILIAL'");
    gConexao.executa(std::string("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                                 "'USA_AGRUPAMENTO_FILIAL', '") +
                     (k > 1 ? "1" : "0") + "')");
    gConexao.executa("UPDATE PRC_FILIAL SET CGC = '11.222.333/0001-81' WHERE CD_EMP = 1 AND CD_FILIAL = 2");
    gConexao.executa("DELETE FROM PRC_FILIAL WHERE CD_EMP = 1 AND CD_FILIAL >= 51");
    gConexao.executa("DELETE FROM V_GLB_PESSOA WHERE CD_PESSOA >= 51 AND DEST_ORIG = 2");
    db::Recordset rs = gConexao.consulta("SELECT * FROM PRC_FILIAL WHERE 1 = 0");
    for (int f = 51; f < 51 + k - 2; ++f) {
        std::string colunas, valores;
        for (size_t i = 0; i < rs.numCampos(); ++i) {
            const std::string& c = rs.campo(i).nome();
            colunas += (i ? ", " : "") + c;
            valores += (i ? ", " : "") + (c == "CD_FILIAL" ? std::to_string(f) : c);
        }
        gConexao.executa("INSERT INTO PRC_FILIAL (" + colunas + ") SELECT " + valores +
                         " FROM PRC_FILIAL WHERE CD_EMP = 1 AND CD_FILIAL = 2");
        // its person row: a grouped file's representative branch reads its UF there
        gConexao.executa("INSERT INTO V_GLB_PESSOA (CD_PESSOA, DEST_ORIG, UF) SELECT " + std::to_string(f) +
                         ", 2, UF FROM V_GLB_PESSOA WHERE CD_PESSOA = 2 AND DEST_ORIG = 2");
    }
}

// The name of a statement of the grouped sales' checks, by what its text reads.
std::string checagemDeVendas(const std::string& sql)
{
    if (sql.find("THEN 'QT_IT' END") != std::string::npos) return "quantidades";
    if (sql.find("V_PDV_VD_IT") != std::string::npos && sql.find("THEN 'TOT_IT'") != std::string::npos)
        return "visao";
    if (sql.find("THEN 'ST_IT'") != std::string::npos && sql.find("PDV_VD_IT_SPEED") == std::string::npos)
        return "itens";
    return "";
}

// The kinds of history of the grouped file and the book: past sales (the sales, their items, items view,
// card payments and coupon headers; the sales and items counted), or past entries, outputs and maps
// (the invoices, their items, views and DAR rows, the reductions Z and their rates; the invoices, their
// items and the maps counted). Both branches' own rows are copied.
Historia historiaDoTipo(const std::string& tipo)
{
    if (tipo == "documentos")
        return {{{"EST_NF_ENT", "CD_NF"},
                 {"EST_NF_ENT_IT", "CD_NF"},
                 {"EST_NF_ENT_DAR_IT", "CD_NF"},
                 {"V_EST_NF_ENT", "CD_NF"},
                 {"V_SPED_EST_NF_ENT", "CD_DOC"},
                 {"EST_NF_SAI", "CD_NF"},
                 {"EST_NF_SAI_IT", "CD_NF"},
                 {"EST_NF_SAI_DAR", "CD_NF"},
                 {"EST_NF_SAI_DAR_IT", "CD_NF"},
                 {"V_EST_NF_SAI", "CD_NF"},
                 {"V_SPED_EST_NF_SAI", "CD_DOC"},
                 {"PDV_MAPA_RESUMO", "CD_CTR"},
                 {"PDV_MAPA_RESUMO_CPL", "CD_CTR"}},
                {1, 2},
                {"EST_NF_ENT", "EST_NF_ENT_IT", "EST_NF_SAI", "EST_NF_SAI_IT", "PDV_MAPA_RESUMO"}};
    return {{{"PDV_VD", "CD_VD"},
             {"PDV_VD_IT", "CD_VD"},
             {"V_PDV_VD_IT", "CD_VD"},
             {"PDV_VD_TEF", "CD_VD"},
             {"V_PDV_VD_CAB", "CD_VD"}},
            {1, 2},
            {"PDV_VD", "PDV_VD_IT"}};
}

// 3 and 4. The grouped March file (or the DF book, `livro`) of each length of `filiais`, with 0 and
// `alvo` rows of history of the kind `tipo`: the run (user CPU, the fastest of 3) and, for the SPED file,
// the four statements that read the grouped sales, as the run sends them. Each length's run with history
// against its run without: within 1.5 times, and the same file.
bool faseFiliais(const fs::path& raiz, const fs::path& figuras, long alvoHistoria,
                 const std::vector<int>& filiais, const std::string& tipo, bool livro)
{
    OpcoesGeracao o = marco();
    if (livro) {
        o = OpcoesGeracao();
        o.MSK_DT1 = "01/03/2025";
        o.MSK_DT2 = "31/03/2025";
        o.OPT_SPED = false;
        o.OPT_LIVRO = true;
    }
    const Historia h = historiaDoTipo(tipo);
    std::map<int, std::string> primeiros;
    std::map<int, double> semHistoria;
    bool ok = true, dentro = true;
    for (long alvo : {0L, alvoHistoria}) {
        double preparo = 0;
        const long linhas = alvo ? fazHistoria(raiz, figuras, h, alvo, preparo) : 0;
        ok = linhas >= 0;
        for (int k : filiais) {
            if (!ok) break;
            ok = emFilho([&] {
                abreBanco(raiz);
                agrupaFiliais(k);
                return true;
            });
            std::vector<int16_t> selecionadas{1};
            if (k > 1) selecionadas.push_back(2);
            std::map<std::string, double> r;
            std::string arquivo;
            ok = ok && medeGeracao(raiz, figuras, o, selecionadas, r, arquivo);
            const std::string lista = filiaisDoArquivo(k);
            if (!livro)
                ok = ok && medeNoFilho(raiz, figuras, r, [&] {
                         std::map<std::string, double> t;
                         somaPorNome(porInstrucao(5, [&] { ExigeCuponsLidos(o, lista); }),
                                     {"quantidades", "itens", "visao"}, checagemDeVendas, t);
                         t["nfce"] = maisRapida(5, [&] { leTudo(SqlB020Nfce(o, lista)); });
                         return t;
                     });
            if (!ok) break;
            if (primeiros[k].empty()) primeiros[k] = arquivo;
            if (!alvo) semHistoria[k] = r["geracao"];
            const double razao = r["geracao"] / std::max(semHistoria[k], 1e-3);
            dentro = dentro && razao <= 1.5;
            std::printf(
                "%s of March, %d branch%s (%s), %ld rows of %s history (set up in %.1f s): run %.3f s "
                "user cpu (%.2fx the month without history)",
                livro ? "DF book" : "grouped SPED file", k, k > 1 ? "es" : "", lista.c_str(), linhas,
                tipo == "documentos" ? "entries, outputs and maps" : "sales", preparo, r["geracao"], razao);
            if (!livro)
                std::printf(
                    "; sales check's item quantities %.3f ms, coupons' items check %.3f ms, items-view "
                    "check %.3f ms, block B's NFC-e services %.3f ms",
                    1e3 * r["quantidades"], 1e3 * r["itens"], 1e3 * r["visao"], 1e3 * r["nfce"]);
            std::printf("; same file: %s\n", arquivo == primeiros[k] ? "yes" : "NO");
            std::fflush(stdout);
            ok = arquivo == primeiros[k];
        }
        if (!ok) break;
    }
    if (ok) std::printf("every length within 1.5x of its month without history: %s\n", dentro ? "yes" : "NO");
    return ok;
}

// The name of a statement of the outputs' checks, by the columns it tests.
std::string checagemDeSaidas(const std::string& sql)
{
    if (sql.find("THEN 'TP_SR_NFE' END") != std::string::npos) return "serie";
    if (sql.find("THEN 'VLR_NF'") != std::string::npos) return "colunas";
    if (sql.find("THEN 'CD_EMP'") != std::string::npos && sql.find("V_SPED_EST_NF_SAI") != std::string::npos)
        return "empresa";
    return "";
}

// 4. Branch 1's March with 0 and `saidas` rows of its output view in the months before.
bool faseSaidas(const fs::path& raiz, const fs::path& figuras, long saidas)
{
    const Historia h{{{"V_SPED_EST_NF_SAI", "CD_DOC"}}, {1}, {"V_SPED_EST_NF_SAI"}};
    std::string primeiro;
    bool ok = true;
    for (long alvo : {0L, saidas}) {
        double preparo = 0;
        const long linhas = alvo ? fazHistoria(raiz, figuras, h, alvo, preparo) : 0;
        ok = linhas >= 0;
        std::map<std::string, double> r;
        std::string arquivo;
        ok = ok && medeGeracao(raiz, figuras, marco(), {1}, r, arquivo);
        ok = ok && medeNoFilho(raiz, figuras, r, [] {
                 const OpcoesGeracao o = marco();
                 ContextoGeracao g;
                 g.mCodVersao = "019";
                 std::map<std::string, double> t;
                 somaPorNome(porInstrucao(5, [&] { ExigeSaidasLidas(g, o, "1", 0); }),
                             {"empresa", "colunas", "serie"}, checagemDeSaidas, t);
                 return t;
             });
        if (!ok) break;
        if (primeiro.empty()) primeiro = arquivo;
        std::printf(
            "branch 1's March, %ld output rows of history (set up in %.1f s): run %.3f s user cpu; "
            "company and branch check %.3f ms, columns check %.3f ms, series-kind check %.3f ms; same "
            "file: %s\n",
            linhas, preparo, r["geracao"], 1e3 * r["empresa"], 1e3 * r["colunas"], 1e3 * r["serie"],
            arquivo == primeiro ? "yes" : "NO");
        std::fflush(stdout);
        ok = arquivo == primeiro;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string modo = argc > 1 && std::string(argv[1]).rfind("--", 0) == 0 ? argv[1] : "";
    if (!modo.empty()) {
        const long n = argc > 2 ? std::atol(argv[2]) : 1000000;
        const fs::path raiz =
            fs::temp_directory_path() / ("ambrel_bench_historia_" + std::to_string(::getpid()));
        const fs::path figuras = raiz / "figuras.txt";
        fs::create_directories(raiz);
        bool ok = false;
        // --agrupado and --livro: the lengths ("2,3,4,8") and the kind of history (vendas, documentos)
        std::vector<int> filiais;
        const std::string comprimentos = argc > 3 ? argv[3] : modo == "--livro" ? "1,2" : "2";
        for (std::size_t i = 0; i < comprimentos.size();) {
            const std::size_t fim = std::min(comprimentos.find(',', i), comprimentos.size());
            filiais.push_back(std::max(1, std::atoi(comprimentos.substr(i, fim - i).c_str())));
            i = fim + 1;
        }
        const std::string tipo = argc > 4 ? argv[4] : "vendas";
        if (modo == "--agrupado" || modo == "--livro")
            ok = faseFiliais(raiz, figuras, n, filiais, tipo, modo == "--livro");
        else if (modo == "--saidas")
            ok = faseSaidas(raiz, figuras, n);
        else
            std::fprintf(stderr, "unknown run %s: --agrupado, --livro or --saidas\n", modo.c_str());
        if (!ok) std::printf("a phase stopped (see above)\n");
        if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
        return ok ? 0 : 1;
    }
    const long vendas = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long linhasGia = argc > 2 ? std::atol(argv[2]) : 1000000;
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_historia_" + std::to_string(::getpid()));
    const fs::path figuras = raiz / "figuras.txt";
    fs::create_directories(raiz);
    bool ok = emFilho([&] {
        abreBanco(raiz);
        return true;
    });

    // 1. the SPED month with its past sales
    std::string primeiro;
    long copias = 0, porCopia = 0;
    for (long alvo : {0L, vendas / 10, vendas}) {
        if (!ok) break;
        const auto t = Relogio::now();
        ok = emFilho([&] {
            abreBanco(raiz);
            const long n =
                gConexao
                    .consulta("SELECT COUNT(*) AS N FROM PDV_VD WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND"
                              " CD_VD < 100")["N"]
                    .inteiro();
            const long ate = alvo / std::max(1L, n);
            if (ate > copias) {
                copiaHistoria("PDV_VD", "CD_VD", 1, 100, copias + 1, ate);
                copiaHistoria("PDV_VD_TEF", "CD_VD", 1, 100, copias + 1, ate);
            }
            devolve(figuras, {{"copias", double(std::max(ate, copias))}, {"porCopia", double(n)}});
            return true;
        });
        const auto f = recebe(figuras);
        copias = long(f.at("copias"));
        porCopia = long(f.at("porCopia"));
        const double preparo = std::chrono::duration<double>(Relogio::now() - t).count();
        std::map<std::string, double> r;
        std::string arquivo;
        ok = ok && medeSped(raiz, figuras, r, arquivo);
        if (!ok) break;
        if (primeiro.empty()) primeiro = arquivo;
        std::printf("demo-size month, %ld past sales (set up in %.1f s): run %.3f s user cpu; 1601 %.4f s, "
                    "0150 %.4f s, card check %.4f s, sales check %.4f s; same file: %s\n",
                    copias * porCopia, preparo, r["geracao"], r["1601"], r["0150"], r["cartoes"], r["vendas"],
                    arquivo == primeiro ? "yes" : "NO");
        std::fflush(stdout);
        ok = arquivo == primeiro;
    }

    // 2. the GIA with its history
    primeiro.clear();
    copias = 0;
    for (long alvo : {0L, linhasGia}) {
        if (!ok) break;
        const auto t = Relogio::now();
        ok = emFilho([&] {
            abreBanco(raiz);
            const long n = gConexao
                               .consulta("SELECT COUNT(*) AS N FROM V_EST_ANALISE_CFOP WHERE CD_EMP = 1 AND"
                                         " CD_FILIAL = 3 AND NR_DOC < 10000")["N"]
                               .inteiro();
            const long ate = alvo / std::max(1L, n);
            if (ate > 0) copiaHistoria("V_EST_ANALISE_CFOP", "NR_DOC", 3, 10000, 1, ate);
            devolve(figuras, {{"copias", double(ate)}, {"porCopia", double(n)}});
            return true;
        });
        const auto f = recebe(figuras);
        const double preparo = std::chrono::duration<double>(Relogio::now() - t).count();
        std::map<std::string, double> r;
        std::string arquivo;
        ok = ok && medeGia(raiz, figuras, r, arquivo);
        if (!ok) break;
        if (primeiro.empty()) primeiro = arquivo;
        std::printf(
            "São Paulo's GIA, %.0f rows of history (set up in %.1f s): search %.3f s, GIA %.3f s user cpu;"
            " same file: %s\n",
            f.at("copias") * f.at("porCopia"), preparo, r["pesquisa"], r["gia"],
            arquivo == primeiro ? "yes" : "NO");
        std::fflush(stdout);
        ok = arquivo == primeiro;
    }
    if (!ok) std::printf("a phase stopped (see above)\n");
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}
