// Register lines of the tax files.
#include "taxfiles/kernel/registro.h"

#include "data/texto.h"
#include "platform/erro.h"

namespace ambrel::fiscal {

namespace {

constexpr std::string_view kBlocos = "0ABCDEGHK189";

bool idValido(std::string_view id)
{
    if (id.size() != 4 || kBlocos.find(id.front()) == std::string_view::npos) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Appends the field cleaned: "|", CR, LF, the other control characters and the C1 controls
// (U+0080..U+009F) would break the line or reach the file as bytes of their own.
void acrescentaSeguro(std::string& linha, std::string_view campo)
{
    const std::size_t inicio = linha.size();
    bool limpo = false;
    const std::size_t n = campo.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(campo[k]); }; // UTF-8 parts are >= 0x80
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i; // a run that goes as it is
        while (j < n && byte(j) >= 32 && byte(j) != 127 && byte(j) != '|' && byte(j) != 0xC2)
            ++j;
        linha.append(campo, i, j - i);
        if (j == n) break;
        const unsigned char c = byte(j);
        i = j + 1;
        if (c == '|' || c == '\r' || c == '\n') {
            linha += ' ';
            limpo = true;
        } else if (c == 0xC2) {
            if (i < n && byte(i) >= 0x80 && byte(i) <= 0x9F) {
                ++i;
                limpo = true;
            } else {
                linha += static_cast<char>(c);
            }
        } else {
            limpo = true;
        }
    }
    // The writers trim a text before this cleaning: blanks it leaves at an end ("R|" + LF) go as well.
    if (limpo) linha.replace(inicio, std::string::npos, Apara(std::string_view(linha).substr(inicio)));
}

} // namespace

std::string campoSeguro(std::string_view campo)
{
    std::string r;
    r.reserve(campo.size());
    acrescentaSeguro(r, campo);
    return r;
}

std::string montaLinha(std::string_view id, const std::vector<std::string>& campos)
{
    std::size_t tamanho = id.size() + 2;
    for (const std::string& c : campos)
        tamanho += c.size() + 1;
    std::string linha;
    linha.reserve(tamanho);
    linha += '|';
    acrescentaSeguro(linha, id);
    linha += '|';
    for (const std::string& c : campos) {
        acrescentaSeguro(linha, c);
        linha += '|';
    }
    return linha;
}

Registro::Registro(std::string_view id) : id_(id)
{
    if (!idValido(id)) throw ErroSistema(5, "Registro de arquivo fiscal inválido: \"" + id_ + "\"");
}

Registro& Registro::campoValor3(const Decimal& v, std::string_view onde)
{
    if (v.arredondado(3).negativo())
        throw ErroSistema(kErroBancoDados,
                          "Registro " + id() + ", campo " +
                              formataCodigo(static_cast<long long>(campos().size()) + 2, "00") + " de " +
                              std::string(onde) + ": o valor " + v.arredondado(3).textoFixo(3, ',') +
                              " é negativo e o leiaute não admite sinal. O arquivo não pode ser gerado.",
                          "campoValor3");
    return campo(formataValor3(v));
}

Registro& Registro::campo(std::string_view valor)
{
    campos_.emplace_back(valor);
    livres_.push_back(false);
    return *this;
}

} // namespace ambrel::fiscal
