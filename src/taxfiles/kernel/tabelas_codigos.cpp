// CFOP and CST tables: the first columns of the built-in CSV files (";" separated, a header line).
#include "taxfiles/kernel/tabelas_codigos.h"

#include "platform/erro.h"
#include "taxfiles/kernel/leiaute_efd.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ambrel::fiscal {

namespace {

// The rows of a built-in table, each split at ";" into its first `colunas` fields; the header left out.
std::vector<std::vector<std::string>> linhas(const char* nome, std::size_t colunas)
{
    for (const TabelaEmbutida& t : TabelasLeiauteEfd()) {
        // Comparing through string_view compares the characters; two plain char pointers would be
        // compared by address.
        if (std::string_view(t.nome) != nome) continue;
        std::vector<std::vector<std::string>> r;
        std::string_view texto(t.texto);
        bool cabecalho = true;
        while (!texto.empty()) {
            std::size_t fim = texto.find('\n');
            std::string_view l = texto.substr(0, fim);
            // The rest moves past the line break before the line is examined, so the continue
            // below cannot loop forever; a last line without a break empties the rest and ends the
            // loop.
            texto = fim == std::string_view::npos ? std::string_view() : texto.substr(fim + 1);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            // The first line is dropped as the header whatever it holds, even when it is empty.
            if (cabecalho || l.empty()) {
                cabecalho = false;
                continue;
            }
            std::vector<std::string> campos;
            // Runs until `colunas` fields exist, so a short row is filled with empty ones and
            // callers may index l[0] and l[1] unchecked. With 2 columns, "5102;S;x" gives "5102"
            // and "S", and "5102" alone gives "5102" and "".
            while (campos.size() < colunas) {
                std::size_t p = l.find(';');
                campos.emplace_back(l.substr(0, p));
                l = p == std::string_view::npos ? std::string_view() : l.substr(p + 1);
            }
            r.push_back(std::move(campos));
        }
        return r;
    }
    throw ErroSistema(5, std::string("tabela ausente do programa: ") + nome);
}

} // namespace

char DirecaoCfop(std::string_view cfop)
{
    // Filled on the first call; a throw from linhas leaves it unbuilt and the next call tries
    // again. std::less<> lets find take the string_view without building a string.
    static const std::map<std::string, char, std::less<>> tabela = [] {
        std::map<std::string, char, std::less<>> t;
        for (const auto& l : linhas("cfop.csv", 2))
            t.emplace(l[0], l[1].empty() ? '\0' : l[1][0]);
        return t;
    }();
    auto it = tabela.find(cfop);
    return it == tabela.end() ? '\0' : it->second;
}

bool CodigoCstIcms(std::string_view tabela, std::string_view codigo)
{
    static const std::set<std::pair<std::string, std::string>> codigos = [] {
        std::set<std::pair<std::string, std::string>> c;
        for (const auto& l : linhas("cst-icms.csv", 2))
            c.emplace(l[0], l[1]);
        return c;
    }();
    // Both parts must match exactly: a code of table "B" is not found under "A", and a code
    // without its leading zero is not found either.
    return codigos.count({std::string(tabela), std::string(codigo)}) > 0;
}

} // namespace ambrel::fiscal
