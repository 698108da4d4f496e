// The check of an electronic fiscal book, line by line.
#include "taxfiles/kernel/confere_livro.h"

#include <optional>

namespace ambrel::fiscal {

namespace {

constexpr std::string_view kOrdemBlocos = "0ABCDEH89";

std::string abertura(char bloco)
{
    return bloco == '0' ? "0000" : std::string(1, bloco) + "001";
}

// "1234,50", "-3,00" or "0" in cents; nullopt for anything else.
std::optional<long long> centavos(const std::string& s)
{
    const std::size_t virgula = s.find(',');
    std::string digitos = virgula == std::string::npos ? s + "00" : s.substr(0, virgula) + s.substr(virgula + 1);
    if (virgula != std::string::npos && s.size() - virgula != 3) return std::nullopt;
    const bool negativo = !digitos.empty() && digitos[0] == '-';
    if (negativo) digitos.erase(0, 1);
    if (digitos.empty() || digitos.size() > 17 || digitos.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long v = std::stoll(digitos);
    return negativo ? -v : v;
}

std::string texto(long long c)
{
    const long long a = c < 0 ? -c : c;
    std::string cent = std::to_string(a % 100);
    if (cent.size() < 2) cent = "0" + cent;
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "," + cent;
}

std::optional<long> contagem(const std::string& s)
{
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(s);
}

} // namespace

const std::map<std::string, int, std::less<>>& CamposRegistrosLivro()
{
    static const std::map<std::string, int, std::less<>> t = {
        {"0000", 17}, {"0001", 1},  {"0005", 11}, {"0100", 15}, {"0125", 6},  {"0140", 8},  {"0110", 5},
        {"0111", 5},  {"0150", 13}, {"0175", 9},  {"0200", 4},  {"0400", 2},  {"0450", 2},  {"0990", 1},
        {"A001", 2},  {"A020", 25}, {"A200", 11}, {"A350", 26}, {"A360", 17}, {"A990", 1},  {"B001", 2},
        {"B020", 22}, {"B025", 5},  {"B040", 27}, {"B045", 12}, {"B050", 22}, {"B055", 13}, {"B400", 3},
        {"B420", 7},  {"B430", 10}, {"B440", 6},  {"B450", 6},  {"B470", 15}, {"B480", 3},  {"B490", 9},
        {"B990", 1},  {"C001", 1},  {"C020", 24}, {"C030", 6},  {"C035", 3},  {"C050", 4},  {"C300", 23},
        {"C305", 1},  {"C600", 26}, {"C605", 19}, {"C700", 21}, {"C990", 1},  {"D001", 1},  {"D990", 1},
        {"E001", 1},  {"E020", 23}, {"E025", 13}, {"E060", 28}, {"E065", 13}, {"E080", 22}, {"E085", 15},
        {"E100", 20}, {"E105", 7},  {"E300", 2},  {"E310", 8},  {"E320", 9},  {"E330", 8},  {"E340", 7},
        {"E360", 21}, {"E990", 1},  {"H001", 1},  {"H020", 2},  {"H025", 10}, {"H990", 1},  {"8001", 2},
        {"8990", 1},  {"9001", 1},  {"9900", 2},  {"9990", 1},  {"9999", 1}};
    return t;
}

void ConferenciaLivro::linha(long n, std::string_view bytes)
{
    ++total_;
    if (bytes.size() < 2 || bytes.front() != '|' || bytes.back() != '|') {
        erro(n, "", "", "linha fora da forma |REG|...|: " + ValorCitado(bytes));
        return;
    }
    const std::string l(bytes.substr(1, bytes.size() - 2)); // Windows-1252 bytes, decoded for messages only
    f_.clear();
    std::size_t ini = 0;
    for (std::size_t p; (p = l.find('|', ini)) != std::string::npos; ini = p + 1)
        f_.push_back(l.substr(ini, p - ini));
    f_.push_back(l.substr(ini));
    const std::string reg = f_[0];
    if (reg.size() != 4) {
        erro(n, "", "", "registro " + ValorCitado(reg) + " fora do leiaute");
        return;
    }
    ultimoReg_ = reg;
    const char bloco = reg[0];
    auto c = CamposRegistrosLivro().find(reg);
    if (c == CamposRegistrosLivro().end())
        erro(n, reg, "", "registro fora do leiaute do livro");
    else if (c->second != static_cast<int>(f_.size()) - 1)
        erro(n, reg, "",
             std::to_string(f_.size()) + " campos, o leiaute tem " + std::to_string(c->second + 1));
    if (ordem_.empty() || ordem_.back() != bloco) {
        if (ordem_.find(bloco) != std::string::npos)
            erro(n, reg, "", std::string("o bloco ") + bloco + " aparece de novo");
        ordem_ += bloco;
        if (reg != abertura(bloco)) erro(n, reg, "", "o bloco deve começar pelo registro " + abertura(bloco));
    }
    ++porRegistro_[reg];
    const long noBloco = ++porBloco_[bloco];
    if (linha9999_ > 0) erro(n, reg, "", "linha depois do registro 9999");
    if (reg.compare(1, 3, "990") == 0 && f_.size() == 2) {
        // a closer counts its block with itself; 9990 also the 9999 line after it
        const long esperado = noBloco + (bloco == '9' ? 1 : 0);
        if (contagem(f_[1]) != esperado)
            erro(n, reg, "", ValorCitado(f_[1]) + " linhas, o bloco tem " + std::to_string(esperado));
    }
    if (reg == "9900" && f_.size() == 3) {
        auto ja = listados_.find(f_[1]);
        if (ja != listados_.end())
            erro(n, reg, "REG_BLC", "9900 repetido para " + f_[1] + " (linha " + std::to_string(ja->second.first) + ")");
        else
            listados_.emplace(f_[1], std::pair<long, long>{n, contagem(f_[2]).value_or(-1)});
    }
    if (reg == "9999") {
        linha9999_ = n;
        q9999_ = f_.size() == 2 ? f_[1] : std::string();
    }
    static const char* chave[] = {"0150", "0200", "0400"};
    for (int k = 0; k < 3; ++k)
        if (reg == chave[k] && f_.size() > 1 && !chaves_[k].insert(f_[1]).second)
            erro(n, reg, "", "código " + ValorCitado(f_[1]) + " declarado mais de uma vez");
    apuracao(n, reg);
    lancamentos(n, reg);
}

ConferenciaLivro::Valores ConferenciaLivro::valores(long n, const std::string& reg, std::size_t primeiro)
{
    Valores v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::optional<long long> c = primeiro + i < f_.size() ? centavos(f_[primeiro + i]) : std::nullopt;
        if (!c)
            erro(n, reg, std::to_string(primeiro + i + 1),
                 "valor ilegível " + ValorCitado(primeiro + i < f_.size() ? f_[primeiro + i] : std::string()));
        v[i] = c.value_or(0);
    }
    return v;
}

void ConferenciaLivro::apuracao(long n, const std::string& reg)
{
    auto soma = [](Valores& a, const Valores& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
    };
    if (reg == "E330" && f_.size() > 1 && (f_[1] == "4" || f_[1] == "8")) {
        if (totais_.count(f_[1])) erro(n, reg, "", "E330 " + f_[1] + " repetido");
        totais_[f_[1]] = {n, valores(n, reg, 2)};
    } else if (reg == "E320" && f_.size() > 1) {
        soma(porUf_[f_[1] == "0" ? "4" : "8"], valores(n, reg, 3));
    } else if (reg == "E310" && f_.size() > 1 && !f_[1].empty()) {
        soma(porCfop_[f_[1][0] <= '3' ? "4" : "8"], valores(n, reg, 2));
    } else if (reg == "0450" && f_.size() > 1) {
        codigos0450_.insert(f_[1]);
    } else if (reg == "E340" && f_.size() > 7) {
        codigosE340_.emplace_back(n, f_[7]);
    } else if (reg == "E360") {
        if (e360_ > 0) erro(n, reg, "", "E360 repetido (primeiro na linha " + std::to_string(e360_) + ")");
        if (e360_ == 0) vl01_ = {n, f_.size() > 1 ? f_[1] : std::string()};
        if (e360_ == 0) e360_ = n;
    }
}

void ConferenciaLivro::lancamentos(long n, const std::string& reg)
{
    if (reg == "E020") {
        fechaE020();
        e020_ = f_;
        linhaE020_ = n;
        somasE025_.assign(6, Decimal());
    } else if (reg == "E025" && !e020_.empty()) {
        static const int deE025[] = {3, 4, 6, 7, 9, 10};
        for (int i = 0; i < 6 && f_.size() >= 10; ++i)
            somasE025_[static_cast<std::size_t>(i)] +=
                Decimal::deTextoBr(f_[static_cast<std::size_t>(deE025[i] - 1)]).value_or(Decimal());
    } else if (reg != "E025") {
        fechaE020();
    }
}

void ConferenciaLivro::fechaE020()
{
    if (e020_.empty()) return;
    const std::vector<std::string> e020 = std::move(e020_);
    e020_.clear();
    if (e020.size() < 19) return; // its field count is reported
    static const int deE020[] = {12, 13, 14, 15, 18, 19};
    const bool cancelado = e020[5] == "02";
    const std::string documento = "documento " + e020[7] + (e020[6].empty() ? "" : " série " + e020[6]);
    for (int i = 0; i < 6; ++i) {
        const std::string& campo = e020[static_cast<std::size_t>(deE020[i] - 1)];
        const Decimal& soma = somasE025_[static_cast<std::size_t>(i)];
        if (cancelado && !campo.empty())
            erro(linhaE020_, "E020", std::to_string(deE020[i]),
                 ValorCitado(campo) + " num documento cancelado, que o deixa vazio", documento);
        else if (!cancelado && Decimal::deTextoBr(campo).value_or(Decimal()) != soma)
            erro(linhaE020_, "E020", std::to_string(deE020[i]),
                 ValorCitado(campo) + ", a soma dos E025 é " + soma.textoFixo(2, ','), documento);
    }
}

void ConferenciaLivro::fim()
{
    fechaE020();
    if (ordem_ != kOrdemBlocos)
        erro(0, "", "", "blocos " + ordem_ + ", o leiaute pede " + std::string(kOrdemBlocos));
    if (ultimoReg_ != "9999") erro(total_, ultimoReg_, "", "a última linha deve ser o registro 9999");
    if (linha9999_ > 0 && contagem(q9999_) != total_)
        erro(linha9999_, "9999", "", ValorCitado(q9999_) + " linhas, o arquivo tem " + std::to_string(total_));
    for (const auto& [reg, l] : listados_) {
        auto it = porRegistro_.find(reg);
        const long real = it == porRegistro_.end() ? 0 : it->second;
        if (real != l.second)
            erro(l.first, "9900", "QTD_REG_BLC",
                 "registro " + reg + ": " + std::to_string(l.second) + ", o arquivo tem " + std::to_string(real));
    }
    for (const auto& [reg, qtd] : porRegistro_)
        if (reg[0] != '9' && !listados_.count(reg)) erro(0, reg, "", "sem linha 9900");

    for (const char* direcao : {"4", "8"}) {
        auto total = totais_.find(direcao);
        for (const auto& [nome, somas] : {std::pair{"E320", &porUf_}, std::pair{"E310", &porCfop_}}) {
            const auto s = somas->find(direcao);
            const bool tem = s != somas->end();
            if (tem != (total != totais_.end())) {
                erro(0, nome, "",
                     std::string(tem ? "linhas sem o E330 " : "E330 sem as linhas da direção ") + direcao);
                continue;
            }
            if (!tem) continue;
            for (std::size_t i = 0; i < s->second.size(); ++i)
                if (s->second[i] != total->second.second[i])
                    erro(total->second.first, "E330", std::to_string(i + 3),
                         std::string("o E330 ") + direcao + " tem " + texto(total->second.second[i]) + ", os " +
                             nome + " somam " + texto(s->second[i]));
        }
    }
    if (e360_ > 0) {
        const long long icmsSaidas = totais_.count("8") ? totais_["8"].second[2] : 0;
        if (centavos(vl01_.second) != icmsSaidas)
            erro(vl01_.first, "E360", "VL_01",
                 ValorCitado(vl01_.second) + ", o ICMS das saídas no E330 é " + texto(icmsSaidas));
    }
    for (const auto& [n, c] : codigosE340_)
        if (!codigos0450_.count(c)) erro(n, "E340", "8", "código " + ValorCitado(c) + " sem linha 0450");
}

} // namespace ambrel::fiscal
