// The embedded demo database under the root folder.
#include "data/banco_demo.h"

#include "data/banco_embutido.h"
#include "data/conexao.h"
#include "platform/caminhos.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/ini.h"

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace ambrel {

std::vector<fs::path> ScriptsDemo()
{
    const fs::path pasta = PastaScriptsBanco() / "demo";
    std::vector<fs::path> scripts;
    std::ifstream ordem(pasta / "ORDER");
    for (std::string linha; std::getline(ordem, linha);) {
        while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' '))
            linha.pop_back();
        if (!linha.empty() && linha[0] != '#') scripts.push_back(pasta / linha);
    }
    return scripts;
}

namespace {

fs::path arquivoDemo()
{
    return RaizAmbrel() / "dados" / "demo.db";
}

// Whether the demo start writes its profile (see PreparaBancoDemo).
bool perfilDemoNecessario(const fs::path& ini)
{
    if (!fs::exists(ini)) return true;
    const auto le = [&](const char* chave) { return LeIni(kSecaoBancoDados, chave, ini); };
    const std::string tipo = db::MaiusculasLatin1(le("Nome")), servidor = le("Servidor"),
                      arquivo = le("Arquivo Dados");
    const bool incompleto = tipo.empty() || servidor.empty() || (tipo == "SQLITE" && arquivo.empty());
    // For the embedded database the server is only a word: what names another database is the file.
    const bool nomeiaOutro = !arquivo.empty() || (tipo != "SQLITE" && !servidor.empty());
    return incompleto && !nomeiaOutro;
}

} // namespace

bool BancoDemoAberto()
{
    if (!gConexao.aberta() || gPerfil.gConexaoOdbc != 0 ||
        db::MaiusculasLatin1(gPerfil.gTipoBanco) != "SQLITE")
        return false;
    std::error_code ec;
    return fs::equivalent(ArquivoBancoEmbutido(gPerfil.gBancoDados), arquivoDemo(), ec);
}

void PreparaBancoDemo()
{
    const fs::path banco = arquivoDemo();
    const fs::path ini = fs::path(RetornaDiretorioWindows()) / "VEMO2.INI";
    if (!fs::exists(banco)) {
        // Built under another name first: a build that fails half-way must not leave a file that the
        // next start would take for a complete database.
        fs::create_directories(banco.parent_path());
        fs::path parcial = banco;
        parcial += ".parcial";
        try {
            CriaBancoEmbutido(parcial, ScriptsDemo());
        } catch (...) {
            std::error_code ec;
            fs::remove(parcial, ec);
            throw;
        }
        fs::rename(parcial, banco);
    }
    if (perfilDemoNecessario(ini)) {
        // Named from the Windows folder, where a relative name is taken from: a root whose path has a
        // letter outside Windows-1252 still gets its demo, and the profile moves with the root.
        std::error_code ec;
        fs::path relativo = fs::relative(banco, ini.parent_path(), ec);
        if (ec || relativo.empty()) relativo = banco;
        // One write: a failure or a crash leaves the earlier file, never half a profile.
        GravaIni(kSecaoBancoDados,
                 {{"Nome", "SQLITE"},
                  {"Servidor", "local"},
                  {"Arquivo Dados", relativo.generic_string()},
                  {"Ambiente", "DEMO"},
                  {"User Name", ""},
                  {"Password", ""},
                  {"Conexao", ""},
                  {"Autentica Windows", ""},
                  {"Security", ""}},
                 ini);
    }
}

} // namespace ambrel
