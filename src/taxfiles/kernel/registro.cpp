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

std::string campoSeguro(std::string_view campo)
{
    std::string r;
    r.reserve(campo.size());
    bool limpo = false;
    for (std::size_t i = 0; i < campo.size(); ++i) {
        auto c = static_cast<unsigned char>(campo[i]); // UTF-8 multi-byte parts are all >= 0x80
        if (c == '|' || c == '\r' || c == '\n') {
            r += ' ';
            limpo = true;
        } else if (c == 0xC2 && i + 1 < campo.size() && static_cast<unsigned char>(campo[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(campo[i + 1]) <= 0x9F) {
            ++i; // U+0080..U+009F: the C1 controls, some of which would reach the file as their own byte
            limpo = true;
        } else if (c >= 32 && c != 127) {
            r += campo[i];
        } else {
            limpo = true;
        }
    }
    // The writers trim a text before this cleaning: blanks it leaves at an end ("R|" + LF) go as well.
    return limpo ? Apara(r) : r;
}

std::string montaLinha(std::string_view id, const std::vector<std::string>& campos)
{
    std::string linha = "|" + campoSeguro(id) + "|";
    for (const std::string& c : campos)
        linha += campoSeguro(c) + "|";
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
