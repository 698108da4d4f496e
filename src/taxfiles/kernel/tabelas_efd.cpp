// The EFD ICMS/IPI code tables, read once from the copy built into the program.
#include "taxfiles/kernel/tabelas_efd.h"

#include "platform/erro.h"
#include "taxfiles/kernel/inscricao_estadual.h"

#include <array>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace ambrel::fiscal {

namespace {

// Being noreturn, it lets texto() end on this call without returning a value.
[[noreturn]] void falha(const std::string& texto)
{
    throw ErroSistema(5, "Tabelas do leiaute EFD ICMS/IPI: " + texto, "TabelasEfd");
}

std::string_view texto(const char* nome)
{
    for (const TabelaEmbutida& t : TabelasCodigosEfd())
        if (std::string_view(t.nome) == nome) return t.texto;
    falha(std::string(nome) + " ausente");
}

// The rows of a table without its header, cells cut at `separador` (the code tables have no quotes).
std::vector<std::vector<std::string_view>> linhas(const char* nome, char separador)
{
    // The cells are views into the table's text, not copies, so whatever Tabelas keeps it copies
    // into strings or numbers.
    std::vector<std::vector<std::string_view>> r;
    std::string_view t = texto(nome);
    bool cabecalho = true;
    while (!t.empty()) {
        std::size_t fim = t.find('\n');
        std::string_view l = t.substr(0, fim);
        t = fim == std::string_view::npos ? std::string_view() : t.substr(fim + 1);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Skipped before the header test, so a blank line above the header does not take the
        // header's place.
        if (l.empty()) continue;
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        std::vector<std::string_view> celulas;
        // Cuts at every separator and keeps empty cells, the last one too: "a;b;" gives "a", "b"
        // and "". Rows may differ in length, so each reader checks size() before indexing.
        for (std::size_t p = 0;;) {
            std::size_t q = l.find(separador, p);
            celulas.push_back(l.substr(p, q == std::string_view::npos ? q : q - p));
            if (q == std::string_view::npos) break;
            p = q + 1;
        }
        r.push_back(std::move(celulas));
    }
    // A table with only its header stops the load, as otherwise every code looked up in it would
    // seem unknown.
    if (r.empty()) falha(std::string(nome) + " vazia");
    return r;
}

bool digitos(std::string_view s, std::size_t tamanho)
{
    if (s.size() != tamanho) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool quatroDigitos(std::string_view s)
{
    return digitos(s, 4);
}

// Checks nothing itself: callers pass only text that digitos(..., 7) accepted, which also keeps
// the result well inside an int.
int numero(std::string_view s)
{
    int n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    return n;
}

// All five tables load together in the constructor, and one unreadable row in any of them throws,
// so no lookup ever works on a half-read set.
struct Tabelas {
    // Indexed by the CFOP as a number; the {} sets every place to '\0', which is what a code
    // absent from the table reads as.
    std::array<char, 10000> cfop{};
    std::set<std::string, std::less<>> origens, situacoes, simples;
    std::map<std::string, std::vector<std::string>, std::less<>> valores; // "C100|IND_PGTO"
    std::unordered_map<int, std::string> municipios;                      // IBGE code -> UF
    std::unordered_set<int> cests;

    Tabelas()
    {
        for (const auto& l : linhas("cfop.csv", ';')) {
            // Comparing the second cell with "E" and "S" also rules out an empty one, so l[1][0]
            // below is there to read.
            if (l.size() < 2 || !quatroDigitos(l[0]) || (l[1] != "E" && l[1] != "S"))
                falha("cfop.csv: linha ilegível");
            cfop[static_cast<std::size_t>(std::stoi(std::string(l[0])))] = l[1][0];
        }
        for (const auto& l : linhas("cst-icms.csv", ';')) {
            if (l.size() < 2) falha("cst-icms.csv: linha ilegível");
            // Any label other than "A" or "B" sends the code to the Simples Nacional set.
            auto& destino = l[0] == "A" ? origens : l[0] == "B" ? situacoes : simples;
            destino.emplace(l[1]);
        }
        for (const auto& l : linhas("valores-validos.csv", ',')) {
            if (l.size() < 4) falha("valores-validos.csv: linha ilegível");
            // Keyed by the first and third cells. Rows that repeat a key add to the same list, and
            // a row with no values still creates an empty list, so its lookup gives a pointer and
            // not nullptr.
            std::vector<std::string>& v = valores[std::string(l[0]) + "|" + std::string(l[2])];
            std::string_view lista = l[3];
            for (std::size_t p = 0; p < lista.size();) {
                std::size_t q = lista.find(' ', p);
                // The last value has no blank after it and ends with the text; the q > p test
                // below skips repeated blanks, so "0 1  2" gives 0, 1 and 2.
                if (q == std::string_view::npos) q = lista.size();
                if (q > p) v.emplace_back(lista.substr(p, q - p));
                p = q + 1;
            }
        }
        // codigo, municipio, uf: the name has no comma of its own, the UF is the last cell
        for (const auto& l : linhas("municipios-ibge.csv", ',')) {
            // The UF is the row's last cell, so this size test relies on linhas having removed the
            // CR of a CRLF line end.
            if (l.size() < 3 || !digitos(l[0], 7) || l.back().size() != 2)
                falha("municipios-ibge.csv: linha ilegível");
            municipios.emplace(numero(l[0]), std::string(l.back()));
        }
        for (const auto& l : linhas("cest.csv", ',')) {
            if (l.empty() || !digitos(l[0], 7)) falha("cest.csv: linha ilegível");
            cests.insert(numero(l[0]));
        }
    }
};

const Tabelas& tabelas()
{
    // Built on the first lookup and kept until the program ends, so views and pointers into it
    // stay valid. If the constructor throws, the next lookup builds it again.
    static const Tabelas t;
    return t;
}

} // namespace

char DirecaoCfop(std::string_view cfop)
{
    // Must come before the arithmetic: other characters or lengths would give an index outside the
    // 10000 places.
    if (!quatroDigitos(cfop)) return 0;
    const int n = (cfop[0] - '0') * 1000 + (cfop[1] - '0') * 100 + (cfop[2] - '0') * 10 + (cfop[3] - '0');
    return tabelas().cfop[static_cast<std::size_t>(n)];
}

bool CstIcmsValido(std::string_view cst)
{
    if (cst.size() != 3) return false;
    const Tabelas& t = tabelas();
    // The Simples Nacional codes are tried whole first; only then is the code split, "060" into
    // origin "0" and situation "60", and both halves must be in their tables.
    if (t.simples.count(cst)) return true;
    return t.origens.count(cst.substr(0, 1)) && t.situacoes.count(cst.substr(1));
}

std::string SituacaoExtemporanea(std::string_view codSit)
{
    if (codSit == "00") return "01";
    if (codSit == "02") return "03";
    if (codSit == "06") return "07";
    // Late codes come back unchanged too, so applying this twice is harmless: 00 becomes 01 and
    // stays 01.
    return std::string(codSit);
}

bool SituacaoSemValores(std::string_view codSit)
{
    return codSit == "02" || codSit == "03" || codSit == "04" || codSit == "05";
}

const std::vector<std::string>* ValoresValidosEfd(std::string_view registro, std::string_view campo)
{
    std::string chave;
    chave.reserve(registro.size() + campo.size() + 1);
    chave.append(registro).append("|").append(campo);
    const auto& v = tabelas().valores;
    auto it = v.find(chave);
    // Points into the table kept by tabelas(); the caller neither owns nor frees it.
    return it == v.end() ? nullptr : &it->second;
}

char DigitoMunicipioIbge(std::string_view primeiros6)
{
    int soma = 0;
    for (std::size_t i = 0; i < 6 && i < primeiros6.size(); ++i) {
        // The products of weight 2 can have two digits, whose sum counts: 7 * 2 = 14 adds 1 + 4 =
        // 5. The input must be digits, as nothing here checks it.
        const int p = (primeiros6[i] - '0') * (i % 2 == 0 ? 1 : 2);
        soma += p / 10 + p % 10;
    }
    // For 530010 the sum is 5 + 6 + 0 + 0 + 1 + 0 = 12, so the digit is 10 - 2 = 8. The outer % 10
    // turns the 10 of a sum ending in 0 into 0.
    return static_cast<char>('0' + (10 - soma % 10) % 10);
}

std::string_view UfDoMunicipioIbge(std::string_view codigo)
{
    if (!digitos(codigo, 7)) return {};
    const auto& m = tabelas().municipios;
    const auto it = m.find(numero(codigo));
    return it == m.end() ? std::string_view() : std::string_view(it->second);
}

Municipio MunicipioIbge(std::string_view codigo)
{
    if (!digitos(codigo, 7)) return Municipio::Ilegivel;
    if (!UfDoMunicipioIbge(codigo).empty()) return Municipio::NaTabela;
    // Tested before the check digit, so a code of no state is SemUf even when its digit is wrong
    // as well.
    if (UfDoCodigoIbge(codigo.substr(0, 2)).empty()) return Municipio::SemUf;
    return DigitoMunicipioIbge(codigo.substr(0, 6)) == codigo[6] ? Municipio::ForaDaTabela : Municipio::DigitoErrado;
}

bool CestNaTabela(std::string_view cest)
{
    // The fixed length of seven keeps leading zeros from mattering: two different codes never give
    // the same number.
    return digitos(cest, 7) && tabelas().cests.count(numero(cest)) > 0;
}

namespace {

// `usos`: the fourth characters of credits and debits; a deduction's is `usoDeducao`.
ParcelaAjuste parcelaDoAjuste(std::string_view codigo, std::string_view usos, char usoDeducao)
{
    if (codigo.size() < 4) return ParcelaAjuste::Nenhuma;
    const char tipo = codigo[2], uso = codigo[3];
    // Kind 6 is settled before `usos` is consulted, since its use differs: for E110 a kind 6 with
    // use 3 is none, although 3 is among the uses of credits and debits.
    if (tipo == '6') return uso == usoDeducao ? ParcelaAjuste::Deducao : ParcelaAjuste::Nenhuma;
    if (usos.find(uso) == std::string_view::npos) return ParcelaAjuste::Nenhuma;
    if (tipo >= '0' && tipo <= '2') return ParcelaAjuste::Credito;
    if (tipo >= '3' && tipo <= '5') return ParcelaAjuste::Debito;
    return ParcelaAjuste::Nenhuma;
}

} // namespace

ParcelaAjuste ParcelaDoAjusteE110(std::string_view codigo)
{
    // Uses 1, 2 and 9 are left out, so such codes add to none of E110's fields.
    return parcelaDoAjuste(codigo, "0345678", '0');
}

ParcelaAjuste ParcelaDoAjusteE210(std::string_view codigo)
{
    // Use 1 is missing from E110's list, so no code counts in both apurações.
    return parcelaDoAjuste(codigo, "1", '1');
}

} // namespace ambrel::fiscal
