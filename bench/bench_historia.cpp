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
// AMBREL_BENCH_KEEP=1 keeps the databases' folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "data/consultas.h"
#include "platform/caminhos.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/gia/gera_arquivo_gia.h"
#include "taxfiles/gia/pesquisa_gia.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block1/bloco_1.h"
#include "taxfiles/sped/block1/cartoes_sql.h"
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

// One measure of the SPED month under `raiz`: the run (its user CPU and file, kept beside the figures)
// three times, each in a child, and the statements' calls in one more.
bool medeSped(const fs::path& raiz, const fs::path& figuras, std::map<std::string, double>& r,
              std::string& arquivo)
{
    double melhor = 1e9;
    for (int vez = 0; vez < 3; ++vez) {
        const bool ok = emFilho([&] {
            abreBanco(raiz);
            fs::remove_all(MapeiaCaminhoWindows("C:\\SPED_FISCAL"));
            ContextoGeracao g;
            g.mNomeGrupoEconomico = "BENCH";
            TelaMuda tela;
            const double u = segundosUsuario();
            const bool gerado = GeraArquivos(g, marco(), {1}, tela);
            devolve(figuras, {{"usuario", segundosUsuario() - u}});
            const std::string texto = arquivoDaPasta(MapeiaCaminhoWindows("C:\\SPED_FISCAL"));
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

} // namespace

int main(int argc, char** argv)
{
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
