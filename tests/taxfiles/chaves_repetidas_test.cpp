// The duplicate-key sets of the SPED check: whole while few, hashes beyond, and a second reading of the
// file settling what the hashes only suspect, with the very problems the whole sets find.
#include "taxfiles/kernel/chaves_repetidas.h"

#include "support/conferencia_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// The limit of whole keys for a test's scope (0: the default).
struct Limite {
    explicit Limite(std::size_t n) { DefineLimiteChavesInteiras(n); }
    ~Limite() { DefineLimiteChavesInteiras(0); }
    Limite(const Limite&) = delete;
    Limite& operator=(const Limite&) = delete;
};

struct Linha {
    long n, pai;
    std::string chave;
    std::optional<std::string> aviso = std::nullopt;
    bool proprio = false;
};

// (line, earlier line, warning) of each problem, in line order: those known at once and, when some key
// is in doubt, those of the second reading of the same lines.
using Problema = std::tuple<long, long, bool>;
std::vector<Problema> problemas(const std::vector<Linha>& linhas, std::size_t limite)
{
    Limite l(limite);
    FiltroChaves filtro;
    ChavesDoRegistro c(filtro);
    std::vector<Problema> r;
    for (const Linha& x : linhas) {
        const ChaveRepetida p = c.linha(x.n, x.pai, x.chave, x.aviso ? &*x.aviso : nullptr, x.proprio, "doc");
        if (p.anterior) r.emplace_back(p.linha, p.anterior, p.aviso);
    }
    c.fim();
    if (c.emDuvida())
        for (const Linha& x : linhas)
            c.relida(x.n, x.chave, x.aviso ? &*x.aviso : nullptr);
    for (const ChaveRepetida& p : c.resolvidas())
        r.emplace_back(p.linha, p.anterior, p.aviso);
    std::stable_sort(r.begin(), r.end(), [](const Problema& a, const Problema& b) { return std::get<0>(a) < std::get<0>(b); });
    return r;
}

} // namespace

TEST(ChavesRepetidas, HashesFindWhatTheWholeSetsFind)
{
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        std::vector<Problema> esperados;
    };
    std::vector<Linha> muitas; // past the default limit, a repeat of a key kept whole and of one hashed
    for (long n = 1; n <= 9000; ++n)
        muitas.push_back({n + 1, 1, "k" + std::to_string(n)});
    muitas.push_back({9002, 1, "k3"});
    muitas.push_back({9003, 1, "k8000"});
    const std::vector<Caso> casos = {
        {"each repeat names the key's first line", {{2, 1, "a"}, {3, 1, "b"}, {4, 1, "a"}, {5, 1, "a"}},
         {{4, 2, false}, {5, 2, false}}},
        {"a new parent forgets the keys", {{2, 1, "a"}, {11, 10, "a"}, {12, 10, "b"}, {13, 10, "a"}}, {{13, 11, false}}},
        {"the warning key counts only new keys",
         {{2, 1, "a", "w"}, {3, 1, "a", "w"}, {4, 1, "b", "w"}, {5, 1, "c"}, {6, 1, "d", "w"}},
         {{3, 2, false}, {4, 2, true}, {6, 2, true}}},
        // own issue: the key leaves the participant out, the warning key has it; the repeated line's
        // warning key is none, so the line after it with that warning key is the first of it
        {"a repeated line has no warning key",
         {{2, 1, "k", "p1", true}, {3, 1, "k", "p2", true}, {4, 1, "k2", "p2", true}, {5, 1, "k3", "p2", true}},
         {{3, 2, false}, {5, 4, true}}},
        {"many keys", muitas, {{9002, 4, false}, {9003, 8001, false}}},
    };
    for (const Caso& c : casos)
        for (std::size_t limite : {0, 1, 2, 3})
            EXPECT_EQ(problemas(c.linhas, limite), c.esperados) << c.nome << ", limit " << limite;
}

// The whole check of a file, its keys whole and as hashes (from the second key of each set on), on its
// bytes and on disk (where the second reading reads the file again): the same problems, errors and
// warnings, named as before (the fixture's other faults, the inserted documents' sums and codes, are
// alike in both).
TEST(ChavesRepetidas, TheFileCheckSettlesTheHashesByASecondReading)
{
    const std::vector<std::string> base =
        teste::leLinhasFiscais(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped/completo/filial_rs.txt");
    auto com = [&](const std::vector<std::pair<std::string, std::vector<std::string>>>& antes) {
        std::vector<std::string> l;
        for (const std::string& linha : base) {
            for (const auto& [inicio, novas] : antes)
                if (linha.rfind(inicio, 0) == 0) l.insert(l.end(), novas.begin(), novas.end());
            l.push_back(linha);
        }
        return l;
    };
    const std::string doc4401 = "|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|"
                                "06032025|07032025|600,00|1|0,00|0,00|600,00|9|0,00|0|0,00|0,00|0,00|0|0|0|0,00|0,00|0|0|";
    const std::string c190 = "|C190|060|1403|0|600,00|0,00|0,00|0|0|0|0||";
    auto modelo01 = [](const std::string& indOper, const std::string& emit, const std::string& part,
                       const std::string& mod, const std::string& num) {
        return "|C100|" + indOper + "|" + emit + "|" + part + "|" + mod + "|00|001|" + num +
               "||06032025|07032025|10,00|1|0,00|0,00|10,00|9|0,00|0|0,00|0,00|0,00|0|0|0|0,00|0,00|0|0|";
    };
    const std::string c190Modelo01 = "|C190|090|1102|0|10,00|0,00|0,00|0|0|0|0||";
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;
        std::string esperado; // a problem the check names
    };
    const std::string c100Proprio = "|C100|0|0|FOR-903|55|00|001|4402|";
    const std::vector<Caso> casos = {
        {"a document repeated twice",
         com({{c100Proprio, {doc4401, c190, doc4401, c190}}}),
         "linha 23, registro C100, campo IND_OPER: repete a combinação de IND_OPER, IND_EMIT, COD_PART, COD_MOD, "
         "COD_SIT, SER, NUM_DOC, CHV_NFE da linha 19 (documento 4401 série 001)"},
        {"the warning of model 01",
         com({{c100Proprio,
               {modelo01("0", "1", "FOR-903", "01", "7001"), c190Modelo01, modelo01("0", "1", "FOR-903", "04", "7001"),
                c190Modelo01}}}),
         "linha 25, registro C100, campo IND_EMIT: mesma combinação de IND_EMIT, COD_SIT, COD_PART, SER, NUM_DOC da "
         "linha 23 (documento 7001 série 001)"},
        {"own issue: a repeated line's warning key is none",
         com({{c100Proprio,
               {modelo01("1", "0", "FOR-903", "01", "7002"), c190Modelo01, modelo01("1", "0", "CLI-63", "01", "7002"),
                c190Modelo01, modelo01("0", "0", "CLI-63", "01", "7002"), c190Modelo01,
                modelo01("0", "0", "CLI-63", "04", "7002"), c190Modelo01}}}),
         "linha 25, registro C100, campo IND_OPER: repete a combinação de IND_OPER, IND_EMIT, COD_MOD, COD_SIT, SER, "
         "NUM_DOC, CHV_NFE da linha 23 (documento 7002 série 001)"},
    };
    teste::PastaTemporaria pasta;
    for (const Caso& c : casos) {
        const std::filesystem::path arquivo = pasta.caminho() / "arquivo.txt";
        {
            std::ofstream f(arquivo, std::ios::binary);
            for (const std::string& l : c.linhas)
                f << enc::paraCp1252(l) << "\r\n";
        }
        // (the problems of one line may come in another order: the second reading's come last)
        auto todos = [](const ResultadoConferencia& r) {
            std::vector<std::string> t = teste::textos(r, [](const Inconsistencia&) { return true; });
            std::sort(t.begin(), t.end());
            return t;
        };
        const std::vector<std::string> inteiras = todos(teste::confereLinhas(c.linhas, TipoArquivoFiscal::Sped));
        EXPECT_NE(std::find(inteiras.begin(), inteiras.end(), c.esperado), inteiras.end()) << c.nome;
        Limite l(1);
        EXPECT_EQ(todos(teste::confereLinhas(c.linhas, TipoArquivoFiscal::Sped)), inteiras) << c.nome;
        EXPECT_EQ(todos(ConfereArquivoFiscal(arquivo, TipoArquivoFiscal::Sped)), inteiras) << c.nome;
    }
}
