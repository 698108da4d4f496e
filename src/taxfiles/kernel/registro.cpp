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

} // namespace

namespace {

// Appends the field cleaned: "|", CR, LF, the other control characters and the C1 controls
// (U+0080..U+009F) would break the line or reach the file as bytes of their own.
void acrescentaSeguro(std::string& linha, std::string_view campo)
{
    const std::size_t inicio = linha.size();
    bool limpo = false;
    for (std::size_t i = 0; i < campo.size(); ++i) {
        auto c = static_cast<unsigned char>(campo[i]); // UTF-8 multi-byte parts are all >= 0x80
        if (c == '|' || c == '\r' || c == '\n') {
            linha += ' ';
            limpo = true;
        } else if (c == 0xC2 && i + 1 < campo.size() && static_cast<unsigned char>(campo[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(campo[i + 1]) <= 0x9F) {
            ++i;
            limpo = true;
        } else if (c >= 32 && c != 127) {
            linha += campo[i];
        } else {
            limpo = true;
        }
    }
    // The writers trim a text before this cleaning: blanks it leaves at an end ("R|" + LF) go as well.
    if (!limpo) return;
    std::size_t fim = linha.size();
    while (fim > inicio && linha[fim - 1] == ' ')
        --fim;
    linha.resize(fim);
    std::size_t primeiro = inicio;
    while (primeiro < fim && linha[primeiro] == ' ')
        ++primeiro;
    linha.erase(inicio, primeiro - inicio);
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

Registro& Registro::campo(std::string_view valor)
{
    campos_.emplace_back(valor);
    livres_.push_back(false);
    return *this;
}

} // namespace ambrel::fiscal
