// Mapping of the original program's Windows paths onto the root folder (see caminhos.h).
#include "platform/caminhos.h"

#include "platform/erro.h"

#include <cctype>
#include <cstdlib>
#include <system_error>

namespace ambrel {

namespace fs = std::filesystem;

fs::path RaizAmbrel()
{
    // An empty AMBREL_ROOT counts as unset. A relative one is resolved against the current folder
    // at each call.
    if (const char* raiz = std::getenv("AMBREL_ROOT"); raiz && *raiz) return fs::absolute(raiz);
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw ErroSistema(kErroBancoDados,
                          "Não foi possível determinar a pasta do sistema: defina AMBREL_ROOT ou HOME.",
                          "RaizAmbrel");
    return fs::absolute(fs::path(home) / ".ambrel");
}

fs::path MapeiaCaminhoWindows(std::string_view caminho)
{
    // Returns the exception instead of throwing it, so each place of refusal has a visible throw.
    const auto recusa = [&](const std::string& motivo) -> ErroSistema {
        return ErroSistema(kErroBancoDados,
                           "O caminho \"" + std::string(caminho) + "\" não pode ser usado: " + motivo + ".",
                           "MapeiaCaminhoWindows");
    };
    const auto separador = [](char c) { return c == '\\' || c == '/'; };
    // The length is tested first, which makes the reads of places 0 to 2 valid. "C:X" fails on its
    // third character and a UNC path on its first.
    if (caminho.size() < 3 || !std::isalpha(static_cast<unsigned char>(caminho[0])) || caminho[1] != ':' ||
        !separador(caminho[2]))
        throw recusa("não é um caminho completo de disco do Windows (como C:\\PASTA)");
    if (caminho.find('\0') != std::string_view::npos) throw recusa("contém um caractere nulo");

    // The letter is raised to upper case so that "c:/x" and "C:\x" reach the same folder.
    fs::path destino = RaizAmbrel() / std::string(1, static_cast<char>(std::toupper(caminho[0])));
    std::string_view resto = caminho.substr(3);
    while (!resto.empty()) {
        std::size_t fim = 0;
        while (fim < resto.size() && !separador(resto[fim]))
            ++fim;
        // Each turn takes one component: "X\\Y" with a doubled separator gives X, an empty part
        // that is skipped, then Y. The ".." test is on the whole component, so a name such as
        // "a..b" passes.
        const std::string_view parte = resto.substr(0, fim);
        if (parte == "..") throw recusa("\"..\" não é permitido");
        if (!parte.empty() && parte != ".") destino /= std::string(parte);
        resto.remove_prefix(fim < resto.size() ? fim + 1 : fim);
    }
    if (separador(caminho.back())) destino /= ""; // a folder keeps its trailing separator
    return destino;
}

std::string RetornaDiretorioWindows()
{
    const fs::path pasta = RaizAmbrel() / "windows";
    // With the error code, a failure comes back as a value and can be raised as ErroSistema with
    // the folder's name; a folder that already exists is no error.
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec)
        throw ErroSistema(kErroBancoDados,
                          "Não foi possível criar a pasta \"" + pasta.string() + "\": " + ec.message() + ".",
                          "RetornaDiretorioWindows");
    return pasta.string();
}

fs::path DiretorioPrograma()
{
    return RaizAmbrel() / "program";
}

} // namespace ambrel
