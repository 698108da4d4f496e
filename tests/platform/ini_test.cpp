#include "platform/erro.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using ambrel::teste::gravaBytes;
using ambrel::teste::leBytes;

namespace {

class Ini : public ::testing::Test {
  protected:
    teste::PastaTemporaria pasta;
    std::filesystem::path arquivo = pasta.caminho() / "VEMO2.INI";
};

TEST_F(Ini, LeComASemanticaDoWindows)
{
    gravaBytes(arquivo, "; comentario=x\r\n"
                        "solta=antes de qualquer secao\r\n"
                        "[Banco de Dados]\r\n"
                        "  Nome  =  SQL SERVER  \r\n"
                        "Servidor=srv1\xD7srv2\r\n"
                        "Aspas=\"  com brancos  \"\r\n"
                        "Simples='x'\n"
                        "Meia=\"x\n"
                        "SemValor\r\n"
                        "Vazia=\r\n"
                        "Igual=a=b\r\n"
                        "Acentua\xE7\xE3o=N\xE3o\r\n"
                        "[ banco de dados ]\r\n"
                        "Nome=segunda secao\r\n"
                        "Outra=so na segunda\r\n"
                        "[Outros]\r\n"
                        "nome=outros");
    struct Caso {
        const char* secao;
        const char* chave;
        const char* esperado;
    };
    const Caso casos[] = {
        {"Banco de Dados", "Nome", "SQL SERVER"},
        {"BANCO DE DADOS", "nome", "SQL SERVER"},    // case-insensitive, first section wins
        {"Banco de Dados", "Servidor", "srv1×srv2"}, // D7 on disk
        {"Banco de Dados", "Aspas", "  com brancos  "},
        {"Banco de Dados", "Simples", "x"},
        {"Banco de Dados", "Meia", "\"x"},
        {"Banco de Dados", "SemValor", ""},
        {"Banco de Dados", "Vazia", ""},
        {"Banco de Dados", "Igual", "a=b"},
        {"Banco de Dados", "ACENTUAÇÃO", "Não"},
        {"Banco de Dados", "Outra", ""}, // only the first matching section is read
        {"Banco de Dados", "; comentario", ""},
        {"Banco de Dados", "solta", ""},
        {"Outros", "NOME", "outros"},
        {"Inexistente", "Nome", ""},
        {"Banco de Dados", "Inexistente", ""},
        {"Banco de Dados", "日", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LeIni(c.secao, c.chave, arquivo), c.esperado) << c.secao << "/" << c.chave;
    EXPECT_EQ(LeIni("Banco de Dados", "Nome", pasta.caminho() / "nao_existe.ini"), "");
}

TEST_F(Ini, LeituraCortadaNo255oCaractere)
{
    // 256 characters of one Windows-1252 byte each (two UTF-8 bytes in the program)
    gravaBytes(arquivo,
               "[S]\r\nLongo=" + std::string(256, '\xE9') + "\r\nCurto=" + std::string(255, 'a') + "\r\n");
    std::string esperado;
    for (int i = 0; i < 255; ++i)
        esperado += "é";
    EXPECT_EQ(LeIni("S", "Longo", arquivo), esperado);
    EXPECT_EQ(LeIni("S", "Curto", arquivo), std::string(255, 'a'));
    EXPECT_EQ(LeIni("S", "Longo", arquivo, 1000).size(), 512u);
}

TEST_F(Ini, GravaMantendoAsOutrasLinhas)
{
    const std::string antes = "; configuracao\r\n"
                              "[Banco de Dados]\n"
                              "  nome = x   \r\n"
                              "Servidor=s\r\n"
                              "\r\n"
                              "[Outros Parametros]\r\n"
                              "Gerar Log Consulta=0";
    gravaBytes(arquivo, antes);
    GravaIni("BANCO DE DADOS", "Nome", "POSTGRESQL", arquivo);     // replaced in place, key spelling kept
    GravaIni("Banco de Dados", "Security", "1×0", arquivo);        // added after the section's last line
    GravaIni("Outros Parametros", "Banco Pdv", "ACCESS", arquivo); // after a last line without a break
    GravaIni("Impressoras", "Nota Fiscal", "Épson", arquivo);      // new section at the end
    EXPECT_EQ(leBytes(arquivo), "; configuracao\r\n"
                                "[Banco de Dados]\n"
                                "nome=POSTGRESQL\r\n"
                                "Servidor=s\r\n"
                                "Security=1\xD7"
                                "0\r\n"
                                "\r\n"
                                "[Outros Parametros]\r\n"
                                "Gerar Log Consulta=0\r\n"
                                "Banco Pdv=ACCESS\r\n"
                                "\r\n"
                                "[Impressoras]\r\n"
                                "Nota Fiscal=\xC9pson\r\n");
    EXPECT_EQ(LeIni("Banco de Dados", "Security", arquivo), "1×0");
    // no temporary file is left behind
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.caminho()), {}), 1);
}

TEST_F(Ini, MarcaUtf8EQualquerFimDeLinha)
{
    struct Caso {
        const char* nome;
        std::string bytes;
    };
    const Caso casos[] = {
        {"CR LF", "[Banco de Dados]\r\nNome=SQLITE\r\nServidor=a\xD7"
                  "b\r\n"},
        {"LF", "[Banco de Dados]\nNome=SQLITE\nServidor=a\xD7"
               "b\n"},
        {"CR", "[Banco de Dados]\rNome=SQLITE\rServidor=a\xD7"
               "b\r"},
        {"mixed", "[Banco de Dados]\rNome=SQLITE\nServidor=a\xD7"
                  "b"},
        {"UTF-8 mark", "\xEF\xBB\xBF[Banco de Dados]\r\nNome=SQLITE\r\nServidor=a\xC3\x97"
                       "b\r\n"},
        {"UTF-8 mark, CR", "\xEF\xBB\xBF[Banco de Dados]\rNome=SQLITE\rServidor=a\xC3\x97"
                           "b"},
    };
    for (const Caso& c : casos) {
        gravaBytes(arquivo, c.bytes);
        EXPECT_EQ(LeIni("Banco de Dados", "Nome", arquivo), "SQLITE") << c.nome;
        EXPECT_EQ(LeIni("Banco de Dados", "Servidor", arquivo), "a×b") << c.nome;
    }
    // a rewrite keeps the lines' own ends, and a UTF-8 file stays UTF-8 with its mark
    gravaBytes(arquivo, "[Banco de Dados]\rNome=x\rServidor=s");
    GravaIni("Banco de Dados", "Nome", "SQLITE", arquivo);
    EXPECT_EQ(leBytes(arquivo), "[Banco de Dados]\rNome=SQLITE\rServidor=s");
    gravaBytes(arquivo, "\xEF\xBB\xBF[Banco de Dados]\r\nNome=x\r\n");
    GravaIni("Banco de Dados", "Servidor", "Épson×2", arquivo);
    EXPECT_EQ(leBytes(arquivo), "\xEF\xBB\xBF[Banco de Dados]\r\nNome=x\r\nServidor=\xC3\x89pson\xC3\x97"
                                "2\r\n");
    EXPECT_EQ(LeIni("Banco de Dados", "Servidor", arquivo), "Épson×2");
}

TEST_F(Ini, GravaCriaOArquivo)
{
    GravaIni("Banco de Dados", "Nome", "SQL SERVER", arquivo);
    EXPECT_EQ(leBytes(arquivo), "[Banco de Dados]\r\nNome=SQL SERVER\r\n");
}

TEST_F(Ini, GravacaoRecusadaNaoMudaNada)
{
    const std::string antes = "[S]\r\nA=1\r\n";
    gravaBytes(arquivo, antes);
    const auto recusa = [&](auto&& gravar) {
        EXPECT_THROW(gravar(), ErroSistema);
        EXPECT_EQ(leBytes(arquivo), antes);
    };
    recusa([&] { GravaIni("S", "A", "日本", arquivo); });
    recusa([&] { GravaIni("S", "A", "duas\nlinhas", arquivo); });
    recusa([&] { GravaIni("S", "A=B", "x", arquivo); });
    recusa([&] { GravaIni("S]", "A", "x", arquivo); });
    // several keys: all or none
    recusa([&] { GravaIni("S", {{"A", "2"}, {"B", "linha\r"}}, arquivo); });
    // a folder that does not exist
    EXPECT_THROW(GravaIni("S", "A", "1", pasta.caminho() / "nao_existe" / "X.INI"), ErroSistema);
}

TEST(IniValor, Preservado)
{
    EXPECT_TRUE(ValorIniPreservado(""));
    EXPECT_TRUE(ValorIniPreservado("a b×c\"d"));
    EXPECT_TRUE(ValorIniPreservado(std::string(255, 'x')));
    EXPECT_FALSE(ValorIniPreservado(std::string(256, 'x')));
    EXPECT_FALSE(ValorIniPreservado(" a"));
    EXPECT_FALSE(ValorIniPreservado("a\t"));
    EXPECT_FALSE(ValorIniPreservado("'a'"));
    EXPECT_FALSE(ValorIniPreservado("\"\""));
    EXPECT_FALSE(ValorIniPreservado("a\nb"));
    EXPECT_FALSE(ValorIniPreservado(std::string("a\0b", 3)));
    EXPECT_FALSE(ValorIniPreservado("日"));
}

} // namespace
