// The kept cursor: a result read to the end at once into a temporary file and walked from there.
#include "platform/db/conexao.h"
#include "platform/db/leitor.h"
#include "platform/db/resultados_pendentes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::db;
namespace fs = std::filesystem;

// Every kind of value comes back as it went in (a text with a NUL byte and accents, an empty binary,
// the extremes of a decimal), with the fields and the row count; an empty result is an empty walk.
TEST(CursorGuardado, GivesBackEveryValueAsItWasRead)
{
    const std::vector<std::vector<Valor>> linhas = {
        {Valor(), Valor(-7LL), Valor(*Decimal::deTexto("-12345678901234.5678901234")),
         Valor(std::string("ação\0fim", 9)), Valor(DataHora{2025, 3, 31, 23, 59, 58}), Valor(Bytes{0, 255, 10})},
        {Valor(42LL), Valor(), Valor(*Decimal::deTexto("0.01")), Valor(std::string()), Valor(DataHora{1900, 1, 1}),
         Valor(Bytes{})},
    };
    const std::vector<DefinicaoCampo> campos = {{"A", TipoCampo::Variante}, {"B", TipoCampo::Variante},
                                                {"C", TipoCampo::Variante}, {"D", TipoCampo::Variante},
                                                {"E", TipoCampo::Variante}, {"F", TipoCampo::Variante}};
    std::unique_ptr<CursorMotor> c = CursorGuardado(CursorDeRecordset(Recordset(campos, linhas)));
    ASSERT_EQ(c->campos().size(), campos.size());
    EXPECT_EQ(c->campos()[3].nome, "D");
    EXPECT_EQ(c->totalLinhas(), 2);
    std::vector<Valor> linha;
    for (const std::vector<Valor>& esperada : linhas) {
        ASSERT_TRUE(c->proxima(linha));
        EXPECT_EQ(linha, esperada);
    }
    EXPECT_FALSE(c->proxima(linha));

    std::unique_ptr<CursorMotor> vazio = CursorGuardado(CursorDeRecordset(Recordset(campos, {})));
    EXPECT_EQ(vazio->totalLinhas(), 0);
    EXPECT_FALSE(vazio->proxima(linha));
}

// The source's statement is over before the walk: with the rule that refuses a statement while a
// reader's rows are pending (SQL Server without several result sets), other statements run while the
// kept rows are walked.
TEST(CursorGuardado, FreesTheConnectionBeforeTheWalk)
{
    struct Regra {
        bool antes = RegraResultadosPendentesLigada();
        Regra() { DefineRegraResultadosPendentes(true); }
        ~Regra() { DefineRegraResultadosPendentes(antes); }
    } regra;
    const fs::path pasta = fs::temp_directory_path() / ("ambrel_guardado_" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    {
        Conexao con;
        con.abreSqlite(pasta / "teste.db", true);
        con.executa("CREATE TABLE T (I INTEGER, S TEXT)");
        con.executa("INSERT INTO T VALUES (1, 'um'), (2, 'dois'), (3, NULL)");
        Leitor rs(CursorGuardado(con.cursor("SELECT I, S FROM T ORDER BY I")));
        EXPECT_EQ(rs.totalLinhas(), 3);
        std::vector<std::string> vistos;
        for (; !rs.eof(); rs.moveNext()) {
            EXPECT_EQ(con.executa("UPDATE T SET I = I"), 3);
            vistos.push_back(std::to_string(rs["I"].inteiro()) + rs["S"].textoOu("-"));
        }
        EXPECT_EQ(vistos, (std::vector<std::string>{"1um", "2dois", "3-"}));
    }
    fs::remove_all(pasta);
}
