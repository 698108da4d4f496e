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
    if (!fs::exists(ini)) {
        GravaIni("Banco de Dados", "Nome", "SQLITE", ini.string());
        GravaIni("Banco de Dados", "Servidor", "local", ini.string());
        GravaIni("Banco de Dados", "Arquivo Dados", banco.string(), ini.string());
        GravaIni("Banco de Dados", "Ambiente", "DEMO", ini.string());
    }
}

} // namespace ambrel
