/*
 * Covers reading and writing INI files through LeIni, GravaIni and FalhaLeituraIni, plus
 * ValorIniPreservado, which judges a value without a file. Each fixture test works in a temporary
 * folder of its own and compares the values read or the exact bytes left on disk. Program text is
 * UTF-8, while the file holds Windows-1252 unless it starts with the UTF-8 mark, so many bytes are
 * spelled as hex escapes. LeIni answers trouble with an empty string; GravaIni throws ErroSistema
 * and leaves the file as it was.
 */
#include "platform/erro.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

using namespace ambrel;
using ambrel::teste::gravaBytes;
using ambrel::teste::leBytes;

namespace {

// Google Test builds a new object for each test, so no file passes from one test to the next.
// pasta must stay declared before arquivo, whose initial value is made from it.
class Ini : public ::testing::Test {
  protected:
    teste::PastaTemporaria pasta;
    std::filesystem::path arquivo = pasta.caminho() / "VEMO2.INI";

    // A set, because directory iteration has no fixed order.
    std::set<std::string> nomes() const
    {
        std::set<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(pasta.caminho()))
            n.insert(e.path().filename().string());
        return n;
    }
};

TEST_F(Ini, LeComASemanticaDoWindows)
{
    // The bytes mix what a reader must cope with: lines before any section, blanks around key and
    // value, LF among CR LF, a second section of the same name with blanks in its brackets, and a
    // last line without a break.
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
    // One matching pair of quotes is removed and protects the blanks inside it, while a lone
    // opening quote stays. The value starts after the first equals sign, so Igual=a=b gives a=b.
    // An unknown key or section gives an empty text.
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

// The limit counts characters, not UTF-8 bytes: 255 é take 510 bytes in the program, and the cut
// must not fall at byte 255.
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
    // A higher limit lets the whole value through: 256 characters of two bytes each, 512.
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
    // The literal is broken after \xD7 because a hex escape swallows the hex digits that follow
    // it, and the 0 would become part of it. The replaced line loses the blanks around its key and
    // value, and the blank line between the sections stays below the added Security.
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
    // no temporary file is left behind; the lock file stays for the next writer
    EXPECT_EQ(nomes(), (std::set<std::string>{"VEMO2.INI", "VEMO2.INI.lock"}));
}

TEST_F(Ini, MarcaUtf8EQualquerFimDeLinha)
{
    struct Caso {
        const char* nome;
        std::string bytes;
    };
    // With CR alone as the break, a reader that splits on LF would see a single line and find no
    // key.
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
    // The last line has no break and gets none, since replacing a key changes only that key's
    // line.
    GravaIni("Banco de Dados", "Nome", "SQLITE", arquivo);
    EXPECT_EQ(leBytes(arquivo), "[Banco de Dados]\rNome=SQLITE\rServidor=s");
    gravaBytes(arquivo, "\xEF\xBB\xBF[Banco de Dados]\r\nNome=x\r\n");
    GravaIni("Banco de Dados", "Servidor", "Épson×2", arquivo);
    // É and × take two bytes each here because the mark decides the encoding of the write too.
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
    // A refused write must throw without having touched the file, so the bytes are compared after
    // each attempt.
    const auto recusa = [&](auto&& gravar) {
        EXPECT_THROW(gravar(), ErroSistema);
        EXPECT_EQ(leBytes(arquivo), antes);
    };
    // No Windows-1252 byte exists for these characters, and this file has no UTF-8 mark.
    recusa([&] { GravaIni("S", "A", "日本", arquivo); });
    recusa([&] { GravaIni("S", "A", "duas\nlinhas", arquivo); });
    // Written as A=B=x, this would read back as key A with the value B=x.
    recusa([&] { GravaIni("S", "A=B", "x", arquivo); });
    recusa([&] { GravaIni("S]", "A", "x", arquivo); });
    // several keys: all or none
    recusa([&] { GravaIni("S", {{"A", "2"}, {"B", "linha\r"}}, arquivo); });
    // a folder that does not exist
    EXPECT_THROW(GravaIni("S", "A", "1", pasta.caminho() / "nao_existe" / "X.INI"), ErroSistema);
}

// Two writers at the same moment (two stations, or two instances on one): each waits for the other's
// lock, so every key of both reaches the file, and other sections stay.
TEST_F(Ini, DoisGravadoresAoMesmoTempoGuardamTodasAsChaves)
{
    gravaBytes(arquivo, "[Outros Parametros]\r\nGerar Log Consulta=1\r\n");
    constexpr int kChaves = 150;
    // An exception that leaves a thread's function ends the whole program, so the error is carried
    // out as text, through a string that belongs to one thread.
    const auto grava = [&](const std::string& prefixo, std::string* erro) {
        try {
            for (int i = 0; i < kChaves; ++i)
                GravaIni("Banco de Dados", prefixo + std::to_string(i), std::to_string(i), arquivo);
        } catch (const ErroSistema& e) {
            *erro = e.descricao();
        }
    };
    std::string erroA, erroB;
    std::thread a(grava, "A", &erroA), b(grava, "B", &erroB); // each write opens its own lock descriptor
    a.join();
    b.join();
    EXPECT_EQ(erroA, "");
    EXPECT_EQ(erroB, "");
    // Counts the losses among the 300 keys. A writer that read the file before the other's write
    // and saved after it would drop the other's key.
    int perdidas = 0;
    for (const char* prefixo : {"A", "B"})
        for (int i = 0; i < kChaves; ++i)
            perdidas += LeIni("Banco de Dados", prefixo + std::to_string(i), arquivo) != std::to_string(i);
    EXPECT_EQ(perdidas, 0);
    EXPECT_EQ(LeIni("Outros Parametros", "Gerar Log Consulta", arquivo), "1");
    EXPECT_EQ(nomes(), (std::set<std::string>{"VEMO2.INI", "VEMO2.INI.lock"}));
}

// A file that exists but cannot be read is not taken for an empty one by the writer: the write is
// refused naming the file and the reason, and the file stays. The readers see it as empty.
TEST_F(Ini, ArquivoIlegivelNaoESobrescrito)
{
    struct Caso {
        const char* nome;
        bool pasta; // a folder in the file's place; otherwise a file without read permission
    };
    for (const Caso c : {Caso{"pasta", true}, Caso{"sem permissao de leitura", false}}) {
        SCOPED_TRACE(c.nome);
        // Clears what the previous case left, be it a folder or a file.
        std::filesystem::remove_all(arquivo);
        const std::string antes = "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=srv\r\n";
        if (c.pasta) {
            std::filesystem::create_directory(arquivo);
        } else {
            gravaBytes(arquivo, antes);
            std::filesystem::permissions(arquivo, std::filesystem::perms::none);
            if (std::ifstream(arquivo).good()) continue; // modes do not stop this process (root)
        }
        const auto falha = FalhaLeituraIni(arquivo);
        ASSERT_TRUE(falha.has_value());
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the system's reason free.
        EXPECT_EQ(falha->rfind("Não foi possível ler o arquivo \"" + arquivo.string() + "\": ", 0), 0u)
            << *falha;
        EXPECT_EQ(falha->back(), '.');
        try {
            GravaIni("Banco de Dados", "Ambiente", "LOJA", arquivo);
            ADD_FAILURE() << "written over";
        } catch (const ErroSistema& e) {
            // The writer passes on the same message that FalhaLeituraIni gives.
            EXPECT_EQ(e.descricao(), *falha);
        }
        EXPECT_EQ(LeIni("Banco de Dados", "Nome", arquivo), "");
        if (c.pasta) {
            EXPECT_TRUE(std::filesystem::is_empty(arquivo));
        } else {
            // The read permission comes back first; without it leBytes could not compare the file.
            std::filesystem::permissions(arquivo, std::filesystem::perms::owner_all);
            EXPECT_EQ(leBytes(arquivo), antes);
        }
    }
    std::filesystem::remove_all(arquivo);
    EXPECT_FALSE(FalhaLeituraIni(arquivo).has_value()); // a missing file is no failure
}

// Tells whether a value would come back unchanged after a write and a read. The refusals follow
// the rules tested above: outer blanks are trimmed, a pair of quotes is removed, reading stops at
// 255 characters, and a line break or a character outside Windows-1252 cannot be written.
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
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_FALSE(ValorIniPreservado(std::string("a\0b", 3)));
    EXPECT_FALSE(ValorIniPreservado("日"));
}

} // namespace
