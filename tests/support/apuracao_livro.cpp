// The apuração check of an electronic book.
#include "support/apuracao_livro.h"

#include "support/layout_efd.h"

#include <array>
#include <map>
#include <optional>
#include <set>

namespace ambrel::teste {

namespace {

// The seven amounts of E310, E320 and E330 (VL_COMPL included), in cents.
using Valores = std::array<long long, 7>;

// "1234,50", "-3,00" or "0" in cents; nullopt for anything else.
std::optional<long long> centavos(const std::string& s)
{
    const std::size_t virgula = s.find(',');
    std::string digitos =
        virgula == std::string::npos ? s + "00" : s.substr(0, virgula) + s.substr(virgula + 1);
    if (virgula != std::string::npos && s.size() - virgula != 3) return std::nullopt;
    const bool negativo = !digitos.empty() && digitos[0] == '-';
    if (negativo) digitos.erase(0, 1);
    if (digitos.empty() || digitos.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const long long v = std::stoll(digitos);
    return negativo ? -v : v;
}

std::string texto(long long c)
{
    const long long a = c < 0 ? -c : c;
    std::string centavos = std::to_string(a % 100);
    if (centavos.size() < 2) centavos = "0" + centavos;
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "," + centavos;
}

} // namespace

std::vector<std::string> confereApuracaoLivro(const std::vector<std::string>& linhas)
{
    std::vector<std::string> p;
    std::map<std::string, Valores> totais;         // E330 "4" and "8"
    std::map<std::string, Valores> porUf, porCfop; // added up per direction "4"/"8"
    std::set<std::string> codigos0450;
    std::vector<std::string> codigosE340;
    std::vector<std::string> e360;
    auto valores = [&](const std::vector<std::string>& f, std::size_t primeiro, const std::string& linha) {
        Valores v{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::optional<long long> c =
                primeiro + i < f.size() ? centavos(f[primeiro + i]) : std::nullopt;
            if (!c) p.push_back("valor ilegível no campo " + std::to_string(primeiro + i) + ": " + linha);
            v[i] = c.value_or(0);
        }
        return v;
    };
    auto soma = [](Valores& a, const Valores& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
    };
    for (const std::string& l : linhas) {
        const std::vector<std::string> f = camposLinha(l);
        if (f.empty()) continue;
        const std::string& reg = f[0];
        if (reg == "E330" && f.size() > 1 && (f[1] == "4" || f[1] == "8")) {
            if (totais.count(f[1])) p.push_back("E330 " + f[1] + " repetido: " + l);
            totais[f[1]] = valores(f, 2, l);
        } else if (reg == "E320" && f.size() > 1) {
            soma(porUf[f[1] == "0" ? "4" : "8"], valores(f, 3, l));
        } else if (reg == "E310" && f.size() > 1 && !f[1].empty()) {
            soma(porCfop[f[1][0] <= '3' ? "4" : "8"], valores(f, 2, l));
        } else if (reg == "0450" && f.size() > 1) {
            codigos0450.insert(f[1]);
        } else if (reg == "E340" && f.size() > 7) {
            codigosE340.push_back(f[7]);
        } else if (reg == "E360") {
            e360.push_back(l);
        }
    }
    for (const char* direcao : {"4", "8"}) {
        const std::optional<Valores> total =
            totais.count(direcao) ? std::optional<Valores>(totais[direcao]) : std::nullopt;
        for (const auto& [nome, somas] : {std::pair{"E320", &porUf}, std::pair{"E310", &porCfop}}) {
            const bool tem = somas->count(direcao) > 0;
            if (tem != total.has_value()) {
                p.push_back(std::string(nome) + (tem ? " sem" : " sem linhas para o") + " E330 " + direcao);
                continue;
            }
            if (!tem) continue;
            const Valores& s = somas->at(direcao);
            for (std::size_t i = 0; i < s.size(); ++i)
                if (s[i] != (*total)[i])
                    p.push_back(std::string(nome) + " soma " + texto(s[i]) + " no campo " +
                                std::to_string(i + 1) + " de valores, E330 " + direcao + " tem " +
                                texto((*total)[i]));
        }
    }
    if (e360.size() > 1) p.push_back("E360 escrito " + std::to_string(e360.size()) + " vezes");
    if (!e360.empty()) {
        const std::vector<std::string> f = camposLinha(e360.front());
        const long long icmsSaidas = totais.count("8") ? totais["8"][2] : 0;
        const std::optional<long long> vl01 = f.size() > 1 ? centavos(f[1]) : std::nullopt;
        if (vl01 != icmsSaidas)
            p.push_back("E360 VL_01 " + (f.size() > 1 ? f[1] : std::string()) + ", ICMS das saídas no E330 " +
                        texto(icmsSaidas));
    }
    for (const std::string& c : codigosE340)
        if (!codigos0450.count(c)) p.push_back("E340 sem linha 0450: " + c);
    return p;
}

} // namespace ambrel::teste
