/*
 * Checks how a connection profile is resolved from the ini file, where each key holds one value
 * per profile, joined by a multiplication sign. The lists are read, a picker is asked when there
 * are several profiles, and the chosen one fills a PerfilConexao; if it was stored plain, it is
 * written back scrambled and its position in "Security" becomes 1. The tests write the file byte
 * by byte, resolve with a scripted picker, and compare both the profile and the file afterwards.
 * Scrambling depends on offsets shared by the process, which the fixture sets before each test and
 * clears after it.
 */
#include "data/codifica.h"
#include "data/perfis_conexao.h"
#include "platform/erro.h"
#include "platform/ini.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using ambrel::teste::gravaBytes;
using ambrel::teste::leBytes;

namespace {

using Linhas = std::vector<std::pair<std::string, std::string>>;

// The picker: answers a scripted row and keeps what it was shown.
class SeletorRoteirizado : public SeletorBanco {
  public:
    explicit SeletorRoteirizado(int escolha) : escolha_(escolha) {}
    int SelecionaBanco(const Linhas& linhas) override
    {
        // Counted so that a test can prove the picker was not consulted at all.
        ++chamadas;
        mostradas = linhas;
        // Rows count from 1; the tests also return -1 for a closed picker and a row beyond the
        // last.
        return escolha_;
    }
    int chamadas = 0;
    Linhas mostradas;

  private:
    int escolha_;
};

class PerfisConexao : public ::testing::Test {
  protected:
    // The expected values made by cod and the values written by the resolver match only under the
    // same offsets, so they are fixed before the test body runs.
    void SetUp() override { DefineDeslocamentosInstalacao(kDeslocamentosPadrao); }
    void TearDown() override { DefineDeslocamentosInstalacao(std::nullopt); }

    // Resolves as the connection-opening routine does on its first call.
    ResultadoPerfil resolve(PerfilConexao& perfil, SeletorBanco& seletor)
    {
        // The lists are read from the file at each call, so a second resolve in the same test sees
        // what the first one wrote, as a new start of the program would.
        return ResolvePerfilConexao(perfil, LeListasPerfis(ini), ini, seletor);
    }
    // Reads through the ini reader, so the text is UTF-8 and trimmed; tests that need the exact
    // file compare leBytes instead.
    std::string le(const char* chave) { return LeIni(kSecaoBancoDados, chave, ini); }
    static std::string cod(const std::string& t) { return CodificaTexto(t); }

    // Must stay declared before the path below, whose initial value is taken from this folder.
    teste::PastaTemporaria pasta;
    std::filesystem::path ini = pasta.caminho() / "VEMO2.INI";
};

// Two plain profiles as a hand-prepared file holds them: Windows-1252 bytes, "×" as D7.
const std::string kDoisPerfis = "[Banco de Dados]\r\n"
                                "Nome=SQL SERVER\r\n"
                                "Servidor=SRV-MATRIZ\xD7SRV-FILIAL\r\n"
                                "Arquivo Dados=BD_MATRIZ\xD7 BD_S\xC3O_PAULO \r\n"
                                "Ambiente=Matriz\r\n"
                                "User Name=sa\xD7usu\xE1rio\r\n"
                                "Password=senha1\xD7senha2\r\n"
                                "Conexao=0\xD7\r\n"
                                "Autentica Windows=0\xD7"
                                "1\r\n"
                                "Security=0\xD7"
                                "0\r\n"
                                "\r\n"
                                "[Outros Parametros]\r\n"
                                "Gerar Log Consulta=1\r\n";

TEST_F(PerfisConexao, ListasSeparadasNoSinalDeMultiplicacao)
{
    gravaBytes(ini, kDoisPerfis);
    const ListasPerfis l = LeListasPerfis(ini);
    EXPECT_EQ(l.servidor, (std::vector<std::string>{"SRV-MATRIZ", "SRV-FILIAL"}));
    // Only the ends of the whole line are trimmed: the blank after the last name is gone, while
    // the one after the separator is inside the value and stays.
    EXPECT_EQ(l.arquivoDados, (std::vector<std::string>{"BD_MATRIZ", " BD_SÃO_PAULO"}));
    EXPECT_EQ(l.userName, (std::vector<std::string>{"sa", "usuário"}));
    // A separator at the end still opens a second, empty entry; dropping it would make this list
    // shorter than the others.
    EXPECT_EQ(l.conexao, (std::vector<std::string>{"0", ""}));
    // A single entry is not repeated or padded to match the two profiles.
    EXPECT_EQ(l.ambiente, (std::vector<std::string>{"Matriz"}));
    // An empty text holds no profile, whereas a lone separator holds two empty ones.
    EXPECT_EQ(SeparaPerfis(""), std::vector<std::string>{});
    EXPECT_EQ(SeparaPerfis("×"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(JuntaPerfis({"a", "", "b"}), "a××b");
}

TEST_F(PerfisConexao, SeletorEscolheASegundaLinhaQueECodificadaNoArquivo)
{
    gravaBytes(ini, kDoisPerfis);
    SeletorRoteirizado seletor(2);
    PerfilConexao p;
    const ResultadoPerfil r = resolve(p, seletor);
    ASSERT_EQ(r.situacao, SituacaoPerfil::Resolvido);
    EXPECT_FALSE(r.credenciaisEmTextoSimples);
    EXPECT_EQ(seletor.mostradas, (Linhas{{"SRV-MATRIZ", "BD_MATRIZ"}, {"SRV-FILIAL", " BD_SÃO_PAULO"}}));
    // The index kept is the row picked, counted from 1; a file with a single profile gives -1
    // instead.
    EXPECT_EQ(p.gIndiceBanco, 2);
    EXPECT_EQ(p.gTipoBanco, "SQL SERVER");
    EXPECT_EQ(p.gServidor, "SRV-FILIAL");
    EXPECT_EQ(p.gBancoDados, " BD_SÃO_PAULO"); // as stored with several profiles
    EXPECT_EQ(p.gAmbiente, "");                // no "Ambiente" entry for profile 2
    EXPECT_EQ(p.gUsuarioBD, "usuário");
    EXPECT_EQ(p.gSenhaBD, "senha2");
    EXPECT_EQ(p.gConexaoOdbc, 0); // empty entry
    EXPECT_EQ(p.gAutenticaWindows, 1);

    // only profile 2 is scrambled; the rest of the file is kept
    EXPECT_EQ(le("Servidor"), "SRV-MATRIZ×" + cod("SRV-FILIAL"));
    EXPECT_EQ(le("Arquivo Dados"), "BD_MATRIZ×" + cod(" BD_SÃO_PAULO"));
    EXPECT_EQ(le("User Name"), "sa×" + cod("usuário"));
    EXPECT_EQ(le("Password"), "senha1×" + cod("senha2"));
    EXPECT_EQ(le("Security"), "0×1");
    // "Ambiente" is neither scrambled nor extended with an entry for profile 2.
    EXPECT_EQ(le("Ambiente"), "Matriz");
    EXPECT_EQ(LeIni("Outros Parametros", "Gerar Log Consulta", ini), "1");

    // the next start shows profile 2 unscrambled and reads the same plain values, writing nothing
    const std::string depois = leBytes(ini);
    SeletorRoteirizado outro(2);
    PerfilConexao q;
    ASSERT_EQ(resolve(q, outro).situacao, SituacaoPerfil::Resolvido);
    // The file now holds profile 2 scrambled, yet the picker must show the same rows, including
    // the blank in front of the database name that the resolved profile no longer has.
    EXPECT_EQ(outro.mostradas, seletor.mostradas);
    EXPECT_EQ(q.gServidor, "SRV-FILIAL");
    EXPECT_EQ(q.gBancoDados, "BD_SÃO_PAULO"); // trimmed after unscrambling
    EXPECT_EQ(q.gUsuarioBD, "usuário");
    EXPECT_EQ(q.gSenhaBD, "senha2");
    // A profile already marked as scrambled must not be written again, or it would be scrambled
    // twice.
    EXPECT_EQ(leBytes(ini), depois);
}

TEST_F(PerfisConexao, PerfilCodificadoEPerfilSimples)
{
    gravaBytes(ini, "");
    // Starts with the two forms side by side: position 1 is scrambled and marked 1, position 2 is
    // plain and marked 0.
    GravaIni(kSecaoBancoDados,
             {{"Nome", "SQL SERVER"},
              {"Servidor", cod("SRV1") + "×SRV2"},
              {"Arquivo Dados", cod("BD1") + "×BD2"},
              {"User Name", cod("u1") + "×u2"},
              {"Password", cod("p1") + "×p2"},
              {"Conexao", "1×0"},
              {"Autentica Windows", "0×0"},
              {"Security", "1×0"}},
             ini);
    const std::string original = leBytes(ini);

    SeletorRoteirizado um(1);
    PerfilConexao p;
    ASSERT_EQ(resolve(p, um).situacao, SituacaoPerfil::Resolvido);
    EXPECT_EQ(um.mostradas, (Linhas{{"SRV1", "BD1"}, {"SRV2", "BD2"}}));
    EXPECT_EQ(p.gServidor, "SRV1");
    EXPECT_EQ(p.gBancoDados, "BD1");
    EXPECT_EQ(p.gUsuarioBD, "u1");
    EXPECT_EQ(p.gSenhaBD, "p1");
    EXPECT_EQ(p.gConexaoOdbc, 1);
    EXPECT_EQ(leBytes(ini), original); // already scrambled: nothing written

    SeletorRoteirizado dois(2);
    PerfilConexao q;
    ASSERT_EQ(resolve(q, dois).situacao, SituacaoPerfil::Resolvido);
    EXPECT_EQ(q.gServidor, "SRV2");
    // Picking the plain profile converts its own position only; the first entry has to come
    // through exactly as it was stored.
    EXPECT_EQ(le("Servidor"), cod("SRV1") + "×" + cod("SRV2"));
    EXPECT_EQ(le("Password"), cod("p1") + "×" + cod("p2"));
    EXPECT_EQ(le("Security"), "1×1");
}

TEST_F(PerfisConexao, FimSemEscolha)
{
    struct Caso {
        const char* nome;
        std::string password; // "Password" line
        int escolha;
        SituacaoPerfil esperada;
        int chamadas;
    };
    // The other lists have two entries. A "Password" list with one entry, or none, is a
    // configuration error found before the picker opens, hence zero calls; a closed picker or row
    // 3 of 2 ends as nothing selected after one call.
    const Caso casos[] = {
        {"listas desiguais", "Password=so uma", 2, SituacaoPerfil::ErroConfiguracao, 0},
        {"lista ausente", "", 2, SituacaoPerfil::ErroConfiguracao, 0},
        {"seletor fechado",
         "Password=a\xD7"
         "b",
         -1, SituacaoPerfil::NenhumSelecionado, 1},
        {"linha fora da grade",
         "Password=a\xD7"
         "b",
         3, SituacaoPerfil::NenhumSelecionado, 1},
    };
    for (const Caso& c : casos) {
        // The literals are broken after some separators because a hexadecimal escape takes every
        // hex digit that follows: a b or a 0 straight after D7 would be read as part of it, while
        // an s or a u would not.
        const std::string arquivo = "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=s1\xD7s2\r\n"
                                    "Arquivo Dados=b1\xD7"
                                    "b2\r\nUser Name=u1\xD7u2\r\n" +
                                    c.password + "\r\nConexao=0\xD7" + "0\r\nAutentica Windows=0\xD7" +
                                    "0\r\nSecurity=0\xD7" + "0\r\n";
        gravaBytes(ini, arquivo);
        SeletorRoteirizado seletor(c.escolha);
        PerfilConexao p;
        // A marker: if resolving ends without a profile, the fields the caller already had must be
        // left untouched.
        p.gServidor = "anterior";
        EXPECT_EQ(resolve(p, seletor).situacao, c.esperada) << c.nome;
        EXPECT_EQ(seletor.chamadas, c.chamadas) << c.nome;
        EXPECT_EQ(p.gServidor, "anterior") << c.nome;
        EXPECT_EQ(leBytes(ini), arquivo) << c.nome;
    }
    EXPECT_EQ(kMsgNenhumBancoSelecionado, "Nenhum banco foi selecionado. O sistema irá fechar.");
}

TEST_F(PerfisConexao, PerfilUnicoSimplesEGravadoCodificado)
{
    gravaBytes(ini, "[Banco de Dados]\r\n"
                    "Nome=sql server\r\n"
                    "Servidor=192.168.0.10\r\n"
                    "Arquivo Dados=  AMBREL  \r\n" // the reader trims the value's ends
                    "Ambiente= 'Loja Centro '\r\n"
                    "User Name=sa\r\n"
                    "Conexao=\r\n");
    SeletorRoteirizado seletor(1);
    PerfilConexao p;
    p.gSenhaBD = "anterior"; // no "Password" entry: left as it was
    const ResultadoPerfil r = resolve(p, seletor);
    ASSERT_EQ(r.situacao, SituacaoPerfil::Resolvido);
    EXPECT_FALSE(r.credenciaisEmTextoSimples);
    // The scripted picker would have answered a valid row, so only the count shows that a single
    // profile is taken without asking.
    EXPECT_EQ(seletor.chamadas, 0);
    EXPECT_EQ(p.gIndiceBanco, -1);
    EXPECT_EQ(p.gTipoBanco, "sql server");
    EXPECT_EQ(p.gServidor, "192.168.0.10");
    EXPECT_EQ(p.gBancoDados, "AMBREL");
    EXPECT_EQ(p.gAmbiente, "Loja Centro"); // quotes dropped by the reader, blanks trimmed here
    EXPECT_EQ(p.gUsuarioBD, "sa");
    EXPECT_EQ(p.gSenhaBD, "anterior");
    // An empty "Conexao" reads as 0 and is not an error, unlike text that is no number.
    EXPECT_EQ(p.gConexaoOdbc, 0);

    EXPECT_EQ(le("Servidor"), cod("192.168.0.10"));
    EXPECT_EQ(le("Arquivo Dados"), cod("AMBREL"));
    EXPECT_EQ(le("User Name"), cod("sa"));
    // Without a "Password" entry nothing is stored for it: neither a scrambled empty text nor the
    // value left in the profile.
    EXPECT_EQ(le("Password"), "");
    // The file had no "Security" line, which counted as plain; the line is added once the values
    // are scrambled.
    EXPECT_EQ(le("Security"), "1");

    // A fresh profile read from the rewritten file must give the plain values back, which closes
    // the round trip.
    PerfilConexao q;
    ASSERT_EQ(resolve(q, seletor).situacao, SituacaoPerfil::Resolvido);
    EXPECT_EQ(q.gServidor, "192.168.0.10");
    EXPECT_EQ(q.gBancoDados, "AMBREL");
    EXPECT_EQ(q.gUsuarioBD, "sa");
    EXPECT_EQ(q.gSenhaBD, "");
}

TEST_F(PerfisConexao, PerfilQueNaoPodeSerGravadoCodificadoFicaSimples)
{
    // "Ô" (D4) + 3 in slot 1 is "×": the scrambled password would split the list
    const std::string comSeparador = "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=srv\r\n"
                                     "User Name=sa\r\nPassword=\xD4senha\r\n";
    // a "Servidor" list longer than the 255 characters read: writing it back would cut its tail
    const std::string longo = "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=" + std::string(200, 'a') +
                              "\xD7" + std::string(100, 'b') + "\r\nArquivo Dados=d\xD7" +
                              "e\r\nUser Name=u\xD7u\r\n" + "Password=p\xD7p\r\nConexao=0\xD7" +
                              "0\r\nAutentica Windows=0\xD7" + "0\r\nSecurity=0\xD7" + "0\r\n";
    // Neither file can take the scrambled form: in the first the result would contain a separator,
    // and in the second the server list is 200 + 1 + 100 = 301 characters, above the 255 that are
    // read.
    for (const std::string& arquivo : {comSeparador, longo}) {
        gravaBytes(ini, arquivo);
        SeletorRoteirizado seletor(1);
        PerfilConexao p;
        const ResultadoPerfil r = resolve(p, seletor);
        ASSERT_EQ(r.situacao, SituacaoPerfil::Resolvido);
        // The profile is still resolved and usable; this flag is how the caller learns that the
        // credentials remain plain in the file.
        EXPECT_TRUE(r.credenciaisEmTextoSimples);
        // It is all or nothing: the values that could have been scrambled are not written either,
        // so "Security" never marks a profile that is half converted.
        EXPECT_EQ(leBytes(ini), arquivo);
    }
    PerfilConexao p;
    gravaBytes(ini, comSeparador);
    SeletorRoteirizado seletor(1);
    resolve(p, seletor);
    EXPECT_EQ(p.gSenhaBD, "Ôsenha");
}

TEST_F(PerfisConexao, FalhasDeExecucao)
{
    // Besides the commented cases, "Conexao" is refused when it is text, when the number is too
    // large, and when the bad entry sits in position 2, the row that the picker below chooses.
    const std::string casos[] = {
        // a plain single profile without a server: no position to scramble
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nUser Name=sa\r\n",
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=s\r\nConexao=ODBC\r\n",
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=s\r\nConexao=40000\r\n",
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=s1\xD7s2\r\nArquivo Dados=a\xD7" +
            std::string("b\r\nUser Name=u\xD7u\r\nPassword=p\xD7p\r\nConexao=0\xD7x\r\n") +
            "Autentica Windows=0\xD7" + "0\r\nSecurity=0\xD7" + "0\r\n",
        // a stored "scrambled" value that no scramble could have produced
        "[Banco de Dados]\r\nNome=SQL SERVER\r\nServidor=\x01\r\nSecurity=1\r\n",
    };
    for (const std::string& arquivo : casos) {
        gravaBytes(ini, arquivo);
        SeletorRoteirizado seletor(2);
        PerfilConexao p;
        // Caught by hand, and not with EXPECT_THROW, because the number and the description of the
        // error are checked as well.
        try {
            resolve(p, seletor);
            ADD_FAILURE() << arquivo;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), 9999);
            EXPECT_FALSE(e.descricao().empty());
        }
        // The database type comes from "Nome", which is present in each case, so finding it empty
        // shows that nothing was filled in before the failure.
        EXPECT_TRUE(p.gTipoBanco.empty());
        EXPECT_EQ(leBytes(ini), arquivo);
    }
    // a scrambled single profile needs no server to be resolved
    gravaBytes(ini, "[Banco de Dados]\r\nNome=SQL SERVER\r\nSecurity=1\r\n");
    SeletorRoteirizado seletor(1);
    PerfilConexao p;
    // The first case above fails for lack of a server only because its values are plain and would
    // have to be written back; here "Security" is already 1.
    EXPECT_EQ(resolve(p, seletor).situacao, SituacaoPerfil::Resolvido);
}

} // namespace
