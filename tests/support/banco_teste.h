// A test database: a temporary root folder (AMBREL_ROOT) holding VEMO2.INI with one plain SQLITE
// profile and a database file built from the suite's schema scripts plus the test's own SQL. The
// shared connection, the kept profile and the clocks are reset before and after, so each test
// starts as a fresh run of the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/banco_embutido.h"
#include "data/conexao.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/procedimentos_embutidos.h"
#include "platform/caminhos.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"

namespace ambrel::teste {

class BancoTeste {
  public:
    // `sql` is run after the schema (statements separated by ";", SQLite syntax).
    explicit BancoTeste(const std::string& sql = "", bool conecta = true)
    {
        ReiniciaConexaoGlobal();
        RegistraProcedimentosEmbutidos();
        arquivo_ = raiz_.caminho() / "teste.db";
        std::vector<std::filesystem::path> extras;
        if (!sql.empty()) {
            auto f = raiz_.caminho() / "fixture.sql";
            gravaBytes(f, sql);
            extras.push_back(f);
        }
        CriaBancoEmbutido(arquivo_, extras);
        ini_ = RetornaDiretorioWindows() + "/VEMO2.INI";
        GravaIni("Banco de Dados", "Nome", "SQLITE", ini_);
        GravaIni("Banco de Dados", "Servidor", "local", ini_);
        GravaIni("Banco de Dados", "Arquivo Dados", arquivo_.string(), ini_);
        GravaIni("Banco de Dados", "Ambiente", "TESTE", ini_);
        relogioServidor_ = gRelogioServidor;
        if (conecta) AbreConexao(gConexao);
    }
    ~BancoTeste()
    {
        gRelogioServidor = relogioServidor_;
        ReiniciaConexaoGlobal();
    }
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const std::filesystem::path& arquivo() const { return arquivo_; }
    const std::string& ini() const { return ini_; }
    const std::filesystem::path& raiz() const { return raiz_.caminho(); }

  private:
    RaizTemporaria raiz_;
    std::filesystem::path arquivo_;
    std::string ini_;
    std::function<DataHora()> relogioServidor_;
};

// Builds `arquivo` from the schema scripts, opens `con` on it (type SQLITE) and runs each fixture
// script (paths relative to tests/fixtures) as one T-SQL batch. For writers tested on a connection
// of their own rather than the shared one.
void criaBancoTeste(db::Conexao& con, const std::filesystem::path& arquivo,
                    const std::vector<std::string>& fixtures);

// The demo database's scripts (db/demo, in their order) as one SQL text, for a BancoTeste of the demo.
std::string sqlDemo();

} // namespace ambrel::teste
