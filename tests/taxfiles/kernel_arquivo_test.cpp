// The tax-file writer: bytes on disk, counts, and the earlier file kept when a run fails.
#include "taxfiles/kernel/arquivo_fiscal.h"

#include "platform/encoding.h"
#include "platform/erro.h"
#include "support/conferencia_teste.h"
#include "support/layout_efd.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

class ArquivoFiscalTeste : public ::testing::Test {
  protected:
    void SetUp() override
    {
        pasta = fs::temp_directory_path() / ("ambrel_arquivo_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    // Names in the folder other than the final file: the temporaries a run left behind.
    std::vector<std::string> sobras(const fs::path& final) const
    {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(final.parent_path()))
            if (e.path() != final) r.push_back(e.path().filename().string());
        return r;
    }

    void escreveAnterior(const fs::path& p) { std::ofstream(p, std::ios::binary) << "anterior\r\n"; }

    fs::path pasta;
};

} // namespace

TEST_F(ArquivoFiscalTeste, WritesWindows1252WithCrLfAndCounts)
{
    fs::path destino = pasta / "sub" / "SPED.txt"; // the folder is created
    {
        ArquivoFiscal a(destino);
        a.escreve(Registro("0000").campo("Não"));
        a.escreve(Registro("0001").campo("0"));
        a.escreve(Registro("0190").campo("UN").campo("Unidade"));
        a.escreve(Registro("0190").campo("CX").campo("Caixa"));
        a.escreve(Registro("C001").campo("0"));
        a.escreve(Registro("C100").campo("linha|com\r\nquebra"));
        a.escreve(Registro("9999").campo("7"));
        EXPECT_FALSE(fs::exists(destino)); // only under its temporary name until concluded
        a.conclui();

        EXPECT_EQ(a.totalLinhas(), 7);
        EXPECT_EQ(a.qtdRegistro("0190"), 2);
        EXPECT_EQ(a.qtdRegistro("C100"), 1);
        EXPECT_EQ(a.qtdRegistro("E100"), 0);
        EXPECT_EQ(a.qtdBloco('0'), 4);
        EXPECT_EQ(a.qtdBloco('C'), 2);
        EXPECT_EQ(a.qtdBloco('9'), 1);
        long soma = 0;
        for (const auto& [id, n] : a.qtdRegistros())
            soma += n;
        EXPECT_EQ(soma, a.totalLinhas());
    }
    const std::string bytes = teste::leBytes(destino);
    EXPECT_EQ(bytes.substr(0, 12), std::string("|0000|N\xE3o|\r\n")); // "Não" is 4E E3 6F
    EXPECT_EQ(bytes.substr(bytes.size() - 10), "|9999|7|\r\n");       // the last line ends with CR LF too
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 7);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 7);

    std::vector<std::string> linhas = teste::leLinhasFiscais(destino);
    ASSERT_EQ(linhas.size(), 7u);
    EXPECT_EQ(linhas[5], "|C100|linha com  quebra|"); // one register, one line
    EXPECT_TRUE(sobras(destino).empty());
}

// Lines settled after later blocks are put back where they belong: the lines after them, more than the
// buffer that moves them (a megabyte), follow unchanged, and every count takes them. A point inside a
// line is refused and the file stays writable.
TEST_F(ArquivoFiscalTeste, LinesInsertedEarlierMoveTheRestOfTheFile)
{
    fs::path destino = pasta / "SPED.txt";
    std::string esperado = "|0000|a|\r\n";
    {
        ArquivoFiscal a(destino);
        a.escreve(Registro("0000").campo("a"));
        const long ponto = a.posicao();
        a.escreve(Registro("C001").campo("0"));
        std::string cauda = "|C001|0|\r\n";
        for (int i = 0; i < 40000; ++i) {
            const Registro r = Registro("C100").campo(std::to_string(i)).campo(std::string(30, 'x'));
            a.escreve(r);
            cauda += r.linha() + "\r\n";
        }
        EXPECT_THROW(a.insere(ponto + 3, {Registro("0460")}), ErroSistema);
        a.insere(ponto, {Registro("0460").campo("993").campo("Não"), Registro("0990").campo("3")});
        a.escreve(Registro("9999").campo("40005"));
        a.conclui();
        esperado += std::string("|0460|993|N\xE3o|\r\n|0990|3|\r\n") + cauda + "|9999|40005|\r\n";
        EXPECT_EQ(a.totalLinhas(), 40005);
        EXPECT_EQ(a.qtdBloco('0'), 3);
        EXPECT_EQ(a.qtdRegistro("0460"), 1);
        EXPECT_EQ(a.qtdRegistro("C100"), 40000);
    }
    ASSERT_GT(esperado.size(), std::size_t{1} << 20);
    EXPECT_TRUE(teste::leBytes(destino) == esperado);
}

// A line rewritten once the lines after it are written, longer or shorter than before: the lines after it,
// more than the buffer that moves them, follow unchanged and the counts stay. A position where no line of
// that register starts is refused and the file stays writable.
TEST_F(ArquivoFiscalTeste, ALineRewrittenLongerOrShorterKeepsTheRestOfTheFile)
{
    fs::path destino = pasta / "SPED.txt";
    std::string cauda;
    for (int i = 0; i < 40000; ++i)
        cauda += "|C190|" + std::to_string(i) + "|" + std::string(30, 'x') + "|\r\n";
    for (const char* novo : {"120,00", "0", "1234567890,00", "21,60"}) {
        SCOPED_TRACE(novo);
        {
            ArquivoFiscal a(destino);
            a.escreve(Registro("C001").campo("0"));
            const long ponto = a.posicao();
            a.escreve(Registro("C100").campo("3615").campo("21,60"));
            for (int i = 0; i < 40000; ++i)
                a.escreve(Registro("C190").campo(std::to_string(i)).campo(std::string(30, 'x')));
            EXPECT_THROW(a.reescreve(ponto + 1, Registro("C100")), ErroSistema);
            EXPECT_THROW(a.reescreve(ponto, Registro("C190")), ErroSistema);
            a.reescreve(ponto, Registro("C100").campo("3615").campo(novo));
            a.escreve(Registro("C990").campo("40003"));
            EXPECT_EQ(a.totalLinhas(), 40003);
            EXPECT_EQ(a.qtdRegistro("C100"), 1);
            a.conclui();
        }
        EXPECT_TRUE(teste::leBytes(destino) ==
                    "|C001|0|\r\n|C100|3615|" + std::string(novo) + "|\r\n" + cauda + "|C990|40003|\r\n");
    }
    ASSERT_GT(cauda.size(), std::size_t{1} << 20);
}

// A line changed after later lines were written (rewritten shorter, as long, longer or with accented
// letters, lines inserted before it, or replaced by one of its length) wherever it lies: at the file's
// start or end, among lines still waiting to be written, just before, at or after the point where the
// first 64 KiB went to the disk, with the lines after it partly on the disk or more than a megabyte of
// them, and with more lines written after the change. A line of more than a megabyte is rewritten
// longer and then shorter, still longer than it was, wherever it lies, the file's last line included. The
// file is the lines as they should be, byte for byte (nothing left past its end by a shorter line), and
// the counts follow.
TEST_F(ArquivoFiscalTeste, ALineChangedAfterLaterLinesKeepsEveryOtherByte)
{
    // a 40-byte line (CR LF included) of the filler
    auto linha = [](int i) {
        char n[16];
        std::snprintf(n, sizeof n, "%06d", i);
        return Registro("C170").campo(n).campo(std::string(24, 'x'));
    };
    struct Posicao {
        int antes, depois, mais; // lines before the changed one, after it before the change, after the change
    } posicoes[] = {{0, 0, 0},       {0, 5, 3},    {10, 0, 0},   {1637, 3, 0},       {1638, 0, 0},
                    {1638, 5, 2000}, {1639, 2, 0}, {0, 1700, 0}, {3000, 1700, 2000}, {5, 30000, 10}};
    enum class Mudanca { Reescreve, Insere, Substitui, ReescreveLongaDuasVezes };
    struct Caso {
        Mudanca mudanca;
        const char* novo; // the rewritten line's value
    } casos[] = {{Mudanca::Reescreve, "0"},
                 {Mudanca::Reescreve, "12,34"},
                 {Mudanca::Reescreve, "1234567890,00"},
                 {Mudanca::Reescreve, "Devolução"},
                 {Mudanca::Insere, ""},
                 {Mudanca::Substitui, ""},
                 {Mudanca::ReescreveLongaDuasVezes, ""}};
    // the long line's value, more than a megabyte, and its two rewrites: 60,000 digits longer, then 8,000
    const std::size_t longa = (1u << 20) + 100000;
    const std::string valorLongo(longa, '7'), maisLongo(longa + 60000, '8'), menosLongo(longa + 8000, '9');
    fs::path destino = pasta / "SPED.txt";
    for (const Posicao& p : posicoes)
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::to_string(p.antes) + " " + std::to_string(p.depois) + " " +
                         std::to_string(p.mais) + " " + std::to_string(static_cast<int>(c.mudanca)) + " " +
                         c.novo);
            const bool abertura = c.mudanca == Mudanca::Substitui;
            const bool longaDuasVezes = c.mudanca == Mudanca::ReescreveLongaDuasVezes;
            const Registro alvo =
                abertura ? Registro("C001").campo("0")
                         : Registro("C100").campo("3615").campo(longaDuasVezes ? valorLongo : "21,60");
            std::string esperado;
            long linhas = 0;
            {
                ArquivoFiscal a(destino);
                auto escreve = [&](const Registro& r) {
                    a.escreve(r);
                    esperado += enc::paraCp1252(r.linha()) + "\r\n";
                    ++linhas;
                };
                for (int i = 0; i < p.antes; ++i)
                    escreve(linha(i));
                const long ponto = a.posicao();
                ASSERT_EQ(ponto, static_cast<long>(esperado.size()));
                escreve(alvo);
                for (int i = 0; i < p.depois; ++i)
                    escreve(linha(p.antes + 1 + i));
                const std::string antes = esperado.substr(0, static_cast<std::size_t>(ponto));
                const std::string apos = esperado.substr(antes.size() + alvo.linha().size() + 2);
                std::string novo;
                switch (c.mudanca) {
                case Mudanca::Reescreve: {
                    EXPECT_THROW(a.reescreve(ponto + 1, Registro("C100")), ErroSistema);
                    EXPECT_THROW(a.reescreve(ponto, Registro("C190")), ErroSistema);
                    // "|3615|21,60|" inside the line is no line of its own
                    EXPECT_THROW(a.reescreve(ponto + 5, Registro("3615")), ErroSistema);
                    const Registro r = Registro("C100").campo("3615").campo(c.novo);
                    a.reescreve(ponto, r);
                    novo = enc::paraCp1252(r.linha()) + "\r\n";
                    break;
                }
                case Mudanca::Insere:
                    EXPECT_THROW(a.insere(ponto + 1, {Registro("0460")}), ErroSistema);
                    a.insere(ponto,
                             {Registro("0460").campo("993").campo("Não"), Registro("0990").campo("3")});
                    novo = std::string("|0460|993|N\xE3o|\r\n|0990|3|\r\n") + enc::paraCp1252(alvo.linha()) +
                           "\r\n";
                    linhas += 2;
                    break;
                case Mudanca::Substitui:
                    EXPECT_THROW(a.substitui(ponto, Registro("C001").campo("10")), ErroSistema);
                    a.substitui(ponto, Registro("C001").campo("1"));
                    novo = "|C001|1|\r\n";
                    break;
                case Mudanca::ReescreveLongaDuasVezes: {
                    a.reescreve(ponto, Registro("C100").campo("3615").campo(maisLongo));
                    const Registro r = Registro("C100").campo("3615").campo(menosLongo);
                    a.reescreve(ponto, r);
                    novo = r.linha() + "\r\n";
                    break;
                }
                }
                esperado = antes + novo + apos;
                for (int i = 0; i < p.mais; ++i)
                    escreve(linha(900000 + i));
                EXPECT_EQ(a.posicao(), static_cast<long>(esperado.size()));
                EXPECT_EQ(a.totalLinhas(), linhas);
                EXPECT_EQ(a.qtdRegistro(alvo.id()), 1);
                a.conclui();
            }
            const std::string gravado = teste::leBytes(destino);
            EXPECT_EQ(gravado.size(), esperado.size());
            EXPECT_TRUE(gravado == esperado);
        }
}

TEST_F(ArquivoFiscalTeste, ConcludedFileReplacesTheEarlierOne)
{
    fs::create_directories(pasta);
    fs::path destino = pasta / "SPED.txt";
    escreveAnterior(destino);
    ArquivoFiscal a(destino);
    a.escreve(Registro("0000").campo("novo"));
    EXPECT_EQ(teste::leBytes(destino), "anterior\r\n");
    a.conclui();
    EXPECT_EQ(teste::leBytes(destino), "|0000|novo|\r\n");
    EXPECT_THROW(a.escreve(Registro("0001")), ErroSistema); // closed
    EXPECT_TRUE(sobras(destino).empty());
}

TEST_F(ArquivoFiscalTeste, AbandonedFileLeavesTheEarlierOneAndNoTemporary)
{
    fs::create_directories(pasta);
    fs::path destino = pasta / "SPED.txt";
    escreveAnterior(destino);
    {
        ArquivoFiscal a(destino);
        a.escreve(Registro("0000").campo("incompleto"));
        EXPECT_TRUE(fs::exists(a.temporario()));
    } // destroyed without conclui(): an interrupted run
    EXPECT_EQ(teste::leBytes(destino), "anterior\r\n");
    EXPECT_TRUE(sobras(destino).empty());

    ArquivoFiscal b(destino);
    b.escreve(Registro("0000"));
    b.abandona();
    EXPECT_THROW(b.conclui(), ErroSistema);
    EXPECT_EQ(teste::leBytes(destino), "anterior\r\n");
    EXPECT_TRUE(sobras(destino).empty());
}

TEST_F(ArquivoFiscalTeste, WriteErrorIsReportedAndLeavesTheEarlierFile)
{
    fs::create_directories(pasta);
    fs::path destino = pasta / "SPED.txt";
    escreveAnterior(destino);

    // A file-size limit makes the writes fail (EFBIG) as a full disk would.
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = antes;
    limite.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    // lines written past the limit, and an opener rewritten while the lines wait in the buffer (the
    // flush fails there): both say why and which file, never "cannot be replaced"
    std::vector<std::string> mensagens;
    for (bool substitui : {false, true}) {
        try {
            ArquivoFiscal a(destino);
            long abertura = a.posicao();
            a.escreve(Registro("C001").campo("1"));
            for (int i = 0; i < (substitui ? 50 : 1000); ++i)
                a.escreve(Registro("C200").campo(std::string(100, 'x')));
            if (substitui) a.substitui(abertura, Registro("C001").campo("0"));
            a.conclui();
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroGravacaoArquivo);
            mensagens.push_back(e.descricao());
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, sinal);

    ASSERT_EQ(mensagens.size(), 2u);
    for (const std::string& m : mensagens) {
        EXPECT_NE(m.find(std::strerror(EFBIG)), std::string::npos) << m;
        EXPECT_NE(m.find(destino.string()), std::string::npos) << m;
    }
    EXPECT_EQ(teste::leBytes(destino), "anterior\r\n");
    EXPECT_TRUE(sobras(destino).empty());
}

// Temporaries that killed runs left in the folder are removed when any file is written there, whatever
// file they were for; those of a live process (another run) stay, and so does every other name.
TEST_F(ArquivoFiscalTeste, StaleTemporariesInTheFolderAreRemoved)
{
    fs::create_directories(pasta);
    fs::path destino = pasta / "SPED.txt";
    const std::string vivo = "SPED.txt." + std::to_string(::getppid()) + ".0.tmp";
    const std::vector<std::string> mortos = {"SPED.txt.2147483646.0.tmp", "OUTRO.txt.2147483646.3.tmp",
                                             "LIVRO.TXT.2147483646.12.tmp"};
    const std::vector<std::string> outros = {vivo,
                                             "SPED.txt.x.0.tmp",
                                             "SPED.txt.2147483646.tmp",
                                             ".2147483646.0.tmp",
                                             "OUTRO.txt.2147483646.0.tmp.bak",
                                             "OUTRO.txt.2147483646.a.tmp",
                                             "notas.tmp",
                                             "OUTRO.txt"};
    for (const std::vector<std::string>* lista : {&mortos, &outros})
        for (const std::string& n : *lista)
            std::ofstream(pasta / n) << "resto";
    {
        ArquivoFiscal a(destino);
        a.escreve(Registro("0000").campo("x"));
        a.conclui();
    }
    std::vector<std::string> r = sobras(destino), esperado = outros;
    std::sort(r.begin(), r.end());
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(r, esperado);
    for (const std::string& n : outros)
        EXPECT_EQ(teste::leBytes(pasta / n), "resto") << n;
}

// Only Windows-1252 bytes reach a file: database text is decoded once when read (invalid bytes as
// their Windows-1252 characters, the five undefined ones as "?"), and the writer refuses a line that
// would still hold one of the five.
TEST_F(ArquivoFiscalTeste, OnlyWindows1252BytesReachTheFile)
{
    struct Caso {
        std::string banco, programa;
    };
    for (const Caso& c :
         {Caso{"A\x81"
               "B",
               "A?B"},
          Caso{"\x8D\x8F\x90\x9D", "????"}, Caso{"AB\xC3", "AB\xC3\x83"}, // truncated sequence: its byte as Ã
          Caso{"caf\xE9", "caf\xC3\xA9"},                                 // a raw Windows-1252 é
          Caso{"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},               // valid UTF-8 kept
          Caso{"\xC2\x81", "\xC2\x81"}}) // valid U+0081: the line builder drops it
        EXPECT_EQ(enc::textoDoBanco(c.banco), c.programa) << c.banco;

    fs::create_directories(pasta);
    ArquivoFiscal a(pasta / "SPED.txt");
    EXPECT_THROW(a.escreve(Registro("0000").campo("A\x81")), ErroSistema);
    EXPECT_THROW(a.escreveLinhaPronta("A\xC2\x90"), ErroSistema);
    a.escreve(Registro("0000").campo("A\xC2\x81\xC3\xA9"));
    a.conclui();
    EXPECT_EQ(teste::leBytes(pasta / "SPED.txt"), "|0000|A\xE9|\r\n");
}

TEST_F(ArquivoFiscalTeste, FolderThatCannotBeCreatedIsReported)
{
    fs::create_directories(pasta);
    std::ofstream(pasta / "arquivo") << "x";
    try {
        ArquivoFiscal a(pasta / "arquivo" / "SPED.txt"); // a file stands where the folder should be
        ADD_FAILURE();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroAcessoArquivo);
    }
}

// A file checked before publication: one that fails is not published (the earlier file stays byte for
// byte, no temporary is left), the error names the first problems and the full list is saved beside
// it in Windows-1252 with CR LF; a later file that passes is published and removes that list. Each
// kind of file has its checker.
TEST_F(ArquivoFiscalTeste, AFileThatFailsItsCheckIsNotPublished)
{
    teste::ConferenciaLigada ligada;
    const fs::path fixtures = fs::path(AMBREL_TEST_DIR) / "fixtures";
    struct Caso {
        TipoArquivoFiscal tipo;
        std::string nome;
        std::string bom;
        std::string de, para; // the fault put into the sound file
        std::string achado;   // part of the message
    };
    const std::string sped = teste::leBytes(fixtures / "sped/completo/filial_rs.txt");
    const Caso casos[] = {
        {TipoArquivoFiscal::Sped, "SPED.txt", sped, "|0200|1002|PARACETAMOL 750MG 20 COMP|", "|0200|1002||",
         "registro 0200, campo DESCR_ITEM: campo obrigatório vazio (filial 4, item 1002)"},
        {TipoArquivoFiscal::Sped, "SPED.txt", sped, "\r\n|9999|", "\r\n|9999|1", "registro 9999, campo QTD_LIN"},
        {TipoArquivoFiscal::Livro, "LIVRO.txt", teste::leBytes(fixtures / "livro/sem_movimento.txt"),
         "\r\n|9999|", "\r\n|9999|1", "registro 9999"},
        {TipoArquivoFiscal::Gia, "03_2025.prf", teste::leBytes(fixtures / "gia/03_2025.prf"), "\r\n05", "\r\n06",
         "linha 2, registro CR06"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome + " " + c.para);
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        const fs::path destino = pasta / c.nome;
        escreveAnterior(destino);
        const std::size_t p = c.bom.find(c.de);
        ASSERT_NE(p, std::string::npos);
        std::string ruim = c.bom;
        ruim.replace(p, c.de.size(), c.para);
        auto escreve = [&](const std::string& bytes) {
            ArquivoFiscal a(destino);
            a.confereAntesDePublicar(c.tipo, "filial 4");
            for (std::size_t i = 0, f; (f = bytes.find("\r\n", i)) != std::string::npos; i = f + 2)
                a.escreveLinhaPronta(enc::deCp1252(bytes.substr(i, f - i)));
            a.conclui();
            return a.segundosConferencia();
        };
        try {
            escreve(ruim);
            ADD_FAILURE() << "published";
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find(c.achado), std::string::npos) << e.descricao();
            EXPECT_NE(e.descricao().find("linha "), std::string::npos) << e.descricao();
            EXPECT_NE(e.descricao().find(CaminhoInconsistencias(destino).string()), std::string::npos);
        }
        EXPECT_EQ(teste::leBytes(destino), "anterior\r\n");
        const fs::path lista = CaminhoInconsistencias(destino);
        EXPECT_EQ(lista.filename().string(), c.nome + ".inconsistencias.txt");
        const std::string relatorio = teste::leBytes(lista);
        EXPECT_NE(relatorio.find(c.achado), std::string::npos) << relatorio;
        EXPECT_EQ(relatorio.rfind("\xEF\xBB\xBFInconsist\xC3\xAAncias", 0), 0u); // UTF-8 with its mark
        EXPECT_LT(relatorio.find("\r\nerro: "), relatorio.find("\r\naviso: ")) << relatorio; // errors first
        EXPECT_EQ(relatorio.find('\n'), relatorio.find("\r\n") + 1);
        EXPECT_EQ(relatorio.substr(relatorio.size() - 2), "\r\n");
        std::vector<std::string> resto = sobras(destino);
        EXPECT_EQ(resto, std::vector<std::string>{lista.filename().string()});

        EXPECT_GE(escreve(c.bom), 0.0);
        EXPECT_EQ(teste::leBytes(destino), c.bom);
        EXPECT_FALSE(fs::exists(lista));
        EXPECT_TRUE(sobras(destino).empty());
    }
}
