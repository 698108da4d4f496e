// CodificaTexto / DecodificaTexto and the installation's six shifts (see codifica.h).
#include "data/codifica.h"

#include "platform/caminhos.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "platform/ini.h"

#include <charconv>
#include <mutex>

namespace ambrel {

namespace {

// Converts text to its shifted form and back with one routine that takes a sign, so decoding
// subtracts exactly what encoding added. The overloads without a shifts argument first fetch the
// installation's set, which is read from the INI file when first needed, parsed strictly and then
// kept in memory. This mutex guards that kept set, both while it is read and filled and while it
// is replaced.
std::mutex gMutexDeslocamentos;
std::optional<Deslocamentos> gDeslocamentos; // read once per run

// Works on code points, not bytes, so an accented character uses up one slot. With the default
// shifts "AB" becomes "D@" (65 + 3 = 68, 66 - 2 = 64), and sign -1 turns it back. A refused
// character throws, so no partly converted text is returned.
std::string desloca(std::string_view texto, const Deslocamentos& deslocamentos, int sinal, const char* origem)
{
    const std::string inicio = std::string("O texto não pode ser ") +
                               (sinal > 0 ? "codificado" : "decodificado") + ": o caractere da posição ";
    std::string resultado;
    const std::u32string cps = enc::codepoints(texto);
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const int codigo = enc::byteCp1252(cps[i]);
        if (codigo < 0)
            throw ErroSistema(
                kErroBancoDados,
                inicio + std::to_string(i + 1) + " não existe na página de código Windows-1252.", origem);
        const int novo = codigo + sinal * deslocamentos[i % 6];
        // Codes do not wrap round: "ÿ" in the first slot with shift 3 gives 255 + 3 = 258 and is
        // refused.
        if (novo < 0 || novo > 255)
            throw ErroSistema(kErroBancoDados,
                              inicio + std::to_string(i + 1) + " sai da faixa de códigos 0 a 255.", origem);
        resultado += enc::utf8(enc::charCp1252(static_cast<unsigned char>(novo)));
    }
    return resultado;
}

} // namespace

std::optional<Deslocamentos> InterpretaDeslocamentos(std::string_view texto)
{
    Deslocamentos d{};
    std::size_t n = 0;
    while (true) {
        const std::size_t virgula = texto.find(',');
        std::string_view parte = texto.substr(0, virgula);
        while (!parte.empty() && (parte.front() == ' ' || parte.front() == '\t'))
            parte.remove_prefix(1);
        while (!parte.empty() && (parte.back() == ' ' || parte.back() == '\t'))
            parte.remove_suffix(1);
        // from_chars takes a minus sign but no plus, so "+3" is parsed as "3".
        if (!parte.empty() && parte.front() == '+') parte.remove_prefix(1);
        int valor = 0;
        // Parsing stops at the first character that does not fit, so comparing fim with the end of
        // the part is what refuses "3x". The test on n comes before the write to d, so a seventh
        // number cannot overrun the array.
        const auto [fim, erro] = std::from_chars(parte.data(), parte.data() + parte.size(), valor);
        // A shift of 0 would leave every character of its slot as it is: refused like a malformed one.
        if (parte.empty() || erro != std::errc() || fim != parte.data() + parte.size() || valor < -255 ||
            valor > 255 || valor == 0 || n == d.size())
            return std::nullopt;
        d[n++] = valor;
        if (virgula == std::string_view::npos) break;
        texto.remove_prefix(virgula + 1);
    }
    if (n != d.size()) return std::nullopt;
    return d;
}

Deslocamentos DeslocamentosInstalacao()
{
    // Held during the file read too, so threads arriving together wait for one reading. If the
    // setting is malformed, gDeslocamentos stays empty and the next call reads the file again.
    std::lock_guard trava(gMutexDeslocamentos);
    if (!gDeslocamentos) {
        const std::filesystem::path ini = std::filesystem::path(RetornaDiretorioWindows()) / "AMBREL.INI";
        const std::string texto = LeIni("Instalacao", "Deslocamentos", ini);
        if (texto.find_first_not_of(" \t") == std::string::npos) {
            gDeslocamentos = kDeslocamentosPadrao;
        } else if (auto d = InterpretaDeslocamentos(texto)) {
            gDeslocamentos = d;
        } else {
            // Falling back to the default would decode the stored credentials wrongly without a hint.
            throw ErroSistema(kErroBancoDados,
                              "A configuração \"Deslocamentos\" (seção \"Instalacao\" de " + ini.string() +
                                  ") está mal formada: \"" + texto +
                                  "\". Informe seis números inteiros de -255 a 255, diferentes de zero, "
                                  "separados por vírgulas.",
                              "DeslocamentosInstalacao");
        }
    }
    return *gDeslocamentos;
}

void DefineDeslocamentosInstalacao(std::optional<Deslocamentos> deslocamentos)
{
    std::lock_guard trava(gMutexDeslocamentos);
    gDeslocamentos = deslocamentos;
}

std::string CodificaTexto(std::string_view texto, const Deslocamentos& deslocamentos)
{
    return desloca(texto, deslocamentos, +1, "CodificaTexto");
}

std::string DecodificaTexto(std::string_view texto, const Deslocamentos& deslocamentos)
{
    return desloca(texto, deslocamentos, -1, "DecodificaTexto");
}

std::string CodificaTexto(std::string_view texto)
{
    return CodificaTexto(texto, DeslocamentosInstalacao());
}

std::string DecodificaTexto(std::string_view texto)
{
    return DecodificaTexto(texto, DeslocamentosInstalacao());
}

} // namespace ambrel
