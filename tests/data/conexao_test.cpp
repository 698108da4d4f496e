// Opening the shared connection from VEMO2.INI, the settings reader and the date literals.
#include "data/banco_embutido.h"
#include "data/codifica.h"
#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/procedimentos_embutidos.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/resultados_pendentes.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/ini.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ambrel;

namespace {
class SeletorRoteirizado : public SeletorBanco {
  public:
    int resposta = -1;
    int chamadas = 0;
    std::vector<std::pair<std::string, std::string>> linhas;
    int SelecionaBanco(const std::vector<std::pair<std::string, std::string>>& l) override
    {
        ++chamadas;
        linhas = l;
        return resposta;
    }
};

struct SeletorInstalado {
    explicit SeletorInstalado(SeletorBanco* s) { gSeletorBanco = s; }
    ~SeletorInstalado() { gSeletorBanco = nullptr; }
};

std::string le(const teste::BancoTeste& b, const char* chave)
{
    return LeIni("Banco de Dados", chave, b.ini());
}
} // namespace

TEST(AbreConexao, SinglePlainProfileIsScrambledAndReadBack)
{
    teste::BancoTeste banco; // one plain SQLITE profile, opened
    EXPECT_TRUE(gConexao.aberta());
    EXPECT_EQ(gPerfil.gBancoDados, banco.arquivo().string());
    EXPECT_EQ(gPerfil.gIndiceBanco, 1);
    EXPECT_EQ(le(banco, "Security"), "1");
    EXPECT_EQ(DecodificaTexto(le(banco, "Arquivo Dados")), banco.arquivo().string());
    EXPECT_EQ(gDelimitadorDataIni, "'");
    EXPECT_EQ(gFormatoDataSql, "yyyy-mm-dd");
    EXPECT_EQ(gOperadorConcat, "||");

    // a new run reads the same plain values back
    ReiniciaConexaoGlobal();
    gCaminhoIni = banco.ini();
    EXPECT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(gPerfil.gBancoDados, banco.arquivo().string());
    EXPECT_EQ(gPerfil.gServidor, "local");
}

TEST(AbreConexao, SeveralProfilesGoThroughThePicker)
{
    teste::BancoTeste banco("", false);
    const std::string x = "×";
    GravaIni("Banco de Dados", "Servidor", "srv1" + x + "srv2", banco.ini());
    GravaIni("Banco de Dados", "Arquivo Dados", "/nao/existe.db" + x + banco.arquivo().string(), banco.ini());
    for (const char* k : {"User Name", "Password", "Conexao", "Autentica Windows", "Security"})
        GravaIni("Banco de Dados", k, "0" + x + "0", banco.ini());

    SeletorRoteirizado seletor;
    SeletorInstalado instalado(&seletor);
    seletor.resposta = 2;
    EXPECT_TRUE(AbreConexao(gConexao));
    ASSERT_EQ(seletor.linhas.size(), 2u);
    EXPECT_EQ(seletor.linhas[1].first, "srv2");
    EXPECT_EQ(gPerfil.gIndiceBanco, 2);
    EXPECT_TRUE(gConexao.aberta());
    EXPECT_EQ(le(banco, "Security"), "0" + x + "1"); // only the chosen profile is scrambled
}

TEST(AbreConexao, NoChoiceOrUnequalListsEndTheProgram)
{
    teste::BancoTeste banco("", false);
    const std::string x = "×";
    GravaIni("Banco de Dados", "Servidor", "a" + x + "b", banco.ini());
    GravaIni("Banco de Dados", "Arquivo Dados", "c" + x + "d", banco.ini());
    for (const char* k : {"User Name", "Password", "Conexao", "Autentica Windows", "Security"})
        GravaIni("Banco de Dados", k, "0" + x + "0", banco.ini());
    SeletorRoteirizado seletor;
    SeletorInstalado instalado(&seletor);
    {
        teste::UIRoteirizada ui;
        EXPECT_THROW(AbreConexao(gConexao), ProgramaEncerrado);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, "Nenhum banco foi selecionado. O sistema irá fechar.");
        EXPECT_EQ(seletor.chamadas, 1);
    }
    seletor.chamadas = 0;
    GravaIni("Banco de Dados", "Password", "0", banco.ini());
    ReiniciaConexaoGlobal();
    gCaminhoIni = banco.ini();
    {
        teste::UIRoteirizada ui;
        EXPECT_THROW(AbreConexao(gConexao), ProgramaEncerrado);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto.rfind("Alguns erros de configuração foram encontrados", 0), 0u);
        EXPECT_EQ(seletor.chamadas, 0); // refused before the picker is shown
    }
}

TEST(AbreConexao, UnknownTypeIsRefused)
{
    teste::BancoTeste banco("", false);
    teste::UIRoteirizada ui;
    GravaIni("Banco de Dados", "Nome", "SQLITE3", banco.ini());
    EXPECT_FALSE(AbreConexao(gConexao));
    EXPECT_FALSE(gConexao.aberta());
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, "Tipo de Banco de Dados não compatível!");
    EXPECT_EQ(gFormatoDataSql, "");

    ReiniciaConexaoGlobal();
    gCaminhoIni = banco.ini();
    GravaIni("Banco de Dados", "Nome", "sqlite", banco.ini()); // any letter case
    EXPECT_TRUE(AbreConexao(gConexao));
}

// Started without VEMO2.INI, the user closes the parameters screen without saving: the error dialog
// that follows offers "Abortar", so the screen and the dialog do not follow each other forever.
TEST(AbreConexao, WithoutSettingsFileTheErrorDialogLetsTheUserEndTheProgram)
{
    teste::BancoTeste banco("", false);
    std::filesystem::remove(banco.ini());
    int telas = 0;
    auto anterior = gMostraParametros;
    gMostraParametros = [&telas] { ++telas; }; // closed (or Escape) without saving
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaConexao, kRespostaAbortar};
    EXPECT_TRUE(AbreConexao(gConexao)); // "Conexão": the parameters screen once more
    EXPECT_EQ(telas, 2);
    EXPECT_THROW(AbreConexao(gConexao), ProgramaEncerrado);
    EXPECT_EQ(telas, 3);
    ASSERT_EQ(ui.erros.size(), 2u);
    for (const PedidoErro& p : ui.erros) {
        EXPECT_TRUE(p.abortarHabilitado);
        EXPECT_TRUE(p.conexaoHabilitado);
        EXPECT_NE(p.detalhes.find("Servidor"), std::string::npos) << p.detalhes;
    }
    EXPECT_FALSE(gConexao.aberta());
    gMostraParametros = anterior;
}

TEST(AbreConexao, CompanySettingsOverrideTheStoredCredentialsForTheNextStart)
{
    const std::string senha = CodificaTexto("nova");
    teste::BancoTeste banco(
        "INSERT INTO PRC_EMP (CD_EMP, NM_FANT) VALUES (1, 'Loja Boa');"
        "INSERT INTO PRC_EMP_CONFIG VALUES (1, 'ACESSO_SENHA_BANCO_DE_DADOS', '" +
            senha +
            "');"
            "INSERT INTO PRC_EMP_CONFIG VALUES (1, 'ACESSO_USUARIO_BANCO_DE_DADOS', ' sa ');",
        false);
    GravaIni("Banco de Dados", "Ambiente", "", banco.ini());
    EXPECT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(DecodificaTexto(le(banco, "Password")), "nova");
    EXPECT_EQ(DecodificaTexto(le(banco, "User Name")), "sa");
    EXPECT_EQ(le(banco, "Security"), "1");
    EXPECT_EQ(gPerfil.gSenhaBD, ""); // the running connection keeps the old credentials
    EXPECT_EQ(le(banco, "Ambiente"), "LojaBoa");
    EXPECT_EQ(gPerfil.gAmbiente, "LojaBoa");
}

TEST(BuscaConfiguracao, ReadsByKindAndRegistersTheKeyOnce)
{
    teste::BancoTeste banco("INSERT INTO GLB_FRMS (CD_FRM, NM_FRM) VALUES (7, 'MDI_MENU');"
                            "INSERT INTO PRC_EMP_CONFIG VALUES (1, 'CHAVE_A', '1');"
                            "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 1, 'CHAVE_B', 'x');"
                            "INSERT INTO PRC_FILIAL_CONFIG VALUES (1, 2, 'CHAVE_B', 'y');");
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", " chave_a "), "1");
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", "chave_a"), "1");
    EXPECT_EQ(BuscaConfiguracao("mdi_menu", "CHAVE_B", 1), "x");
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", "CHAVE_B", 1, 2), "y");
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", "NAO_HA"), "");
    EXPECT_EQ(BuscaConfiguracao("OUTRA_TELA", "CHAVE_A"), "1");
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", "O'BRIEN"), "");
    // (the connection itself read the four ACESSO_ keys under MDI_MENU)
    db::Recordset rs = gConexao.consulta("SELECT CD_CHAVE, TIPO_PARAMETRO FROM GLB_CHAVE_FRM WHERE CD_CHAVE "
                                         "NOT LIKE 'ACESSO%' ORDER BY CD_CHAVE");
    std::string r;
    for (; !rs.eof(); rs.moveNext())
        r += rs["CD_CHAVE"].texto() + ":" + rs["TIPO_PARAMETRO"].texto() + ";";
    EXPECT_EQ(r, "CHAVE_A:0;CHAVE_B:1;NAO_HA:0;O'BRIEN:0;");
}

TEST(BuscaConfiguracao, NullValueShowsTheNullSummaryAndGivesEmpty)
{
    teste::BancoTeste banco("INSERT INTO PRC_EMP_CONFIG VALUES (1, 'NULA', NULL);");
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_EQ(BuscaConfiguracao("MDI_MENU", "NULA"), "");
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].resumo.find("Campo no banco de dados se encontra nulo."), std::string::npos);
}

TEST(FormataDataSql, LiteralsByEngine)
{
    teste::BancoTeste banco;
    gRelogioServidor = [] { return DataHora{2023, 12, 31, 14, 5, 9}; };
    const DataHora antes = {2023, 12, 31};
    struct Caso {
        const char* tipo;
        const char* delim;
        const char* formato;
        std::string semData, comData, comHora, fimDia, bare;
    } casos[] = {
        {"SQL SERVER", "'", "mm/dd/yyyy", "'12/31/2023'", "'12/31/2023'", "'12/31/2023 14:05:09'",
         "'12/31/2023 23:59:59'", "31/12/2023 14:05:09 "},
        {"SQLITE", "'", "yyyy-mm-dd", "'2023-12-31'", "'2023-12-31'", "'2023-12-31 14:05:09'",
         "'2023-12-31 23:59:59'", "31/12/2023 14:05:09 "},
        {"ORACLE", "'", "dd/mm/yyyy", "TO_DATE('31/12/2023','dd/mm/yyyy')",
         "TO_DATE('31/12/2023','dd/mm/yyyy')", "TO_DATE('31/12/2023','dd/mm/yyyy')",
         "TO_DATE('31/12/2023','dd/mm/yyyy')", "31/12/2023"},
        {"POSTGRESQL", "'", "yyyy-mm-dd", "'2023-12-31'", "'2023-12-31'", "'2023-12-31'", "'2023-12-31'",
         "31/12/2023"},
        {"ACCESS2000", "#", "mm/dd/yyyy", "#06/15/2024#", "#12/31/2023#", "#12/31/2023#", "#12/31/2023#",
         "15/06/2024"},
        {"DB2", "'", "yyyy-mm-dd", "'2024-06-15'", "'2023-12-31'", "'2023-12-31'", "'2023-12-31'",
         "15/06/2024"},
        {"MSDE", "'", "dd/mm/yyyy", "'15/06/2024'", "'31/12/2023'", "'31/12/2023'", "'31/12/2023'",
         "15/06/2024"},
    };
    auto relogioMaquina = gRelogioMaquina;
    gRelogioMaquina = [] { return DataHora{2024, 6, 15, 8, 0, 0}; };
    for (const auto& c : casos) {
        gPerfil.gTipoBanco = c.tipo;
        gDelimitadorDataIni = c.delim;
        gFormatoDataSql = c.formato;
        EXPECT_EQ(FormataDataSql(), c.semData) << c.tipo;
        EXPECT_EQ(FormataDataSql(std::optional<DataHora>(antes)), c.comData) << c.tipo;
        EXPECT_EQ(FormataDataSql("31/12/2023", false, true), c.comHora) << c.tipo;
        EXPECT_EQ(FormataDataSql("31/12/2023", false, false, true), c.fimDia) << c.tipo;
        EXPECT_EQ(FormataDataSql(true, true), c.bare) << c.tipo;
    }
    // a given date that carries its own time keeps it
    gPerfil.gTipoBanco = "SQL SERVER";
    gFormatoDataSql = "mm/dd/yyyy";
    EXPECT_EQ(FormataDataSql("31/12/2023 08:30:00", false, true), "'12/31/2023 08:30:00'");
    gPerfil.gTipoBanco = "MSDE";
    gFormatoDataSql = "dd/mm/yyyy";
    EXPECT_EQ(FormataDataSql(std::optional<DataHora>()), "");
    EXPECT_EQ(FormataDataSql(""), "'15/06/2024'");
    EXPECT_THROW(FormataDataSql("32/13/2023"), ErroSistema);
    gRelogioMaquina = relogioMaquina;
}

TEST(FormataDataSql, EmbeddedServerDateComesFromTheConnection)
{
    teste::BancoTeste banco;
    db::DefineRelogioSql([] { return DataHora{2024, 2, 29, 10, 0, 0}; });
    EXPECT_EQ(FormataDataSql(), "'2024-02-29'");
    db::DefineRelogioSql({});
}

TEST(AbreConexao, CompanyCredentialsThatWouldSplitTheListAreNotWritten)
{
    // with the default shifts "Ô" in the first slot scrambles to "×", the profile separator
    const std::string senha = CodificaTexto("Ôx");
    teste::BancoTeste banco(
        "INSERT INTO PRC_EMP_CONFIG VALUES (1, 'ACESSO_SENHA_BANCO_DE_DADOS', '" + senha + "');", false);
    teste::UIRoteirizada ui;
    EXPECT_TRUE(AbreConexao(gConexao));
    const std::string antes = le(banco, "Password");
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, kMsgCredenciaisEmpresaNaoGravadas);
    EXPECT_EQ(le(banco, "Password").find("×"), std::string::npos);
    EXPECT_EQ(le(banco, "Password"), antes);
}

TEST(Consultas, GeraSequenciaRaisesWhenItsReadFails)
{
    teste::BancoTeste banco;
    db::RegistraProcedimentoNativo("P_CONTROLE_SEQUENCIA",
                                   [](db::Conexao&, const std::vector<db::Valor>&) -> db::Recordset {
                                       throw ErroSistema(kErroBancoDados, "falhou");
                                   });
    EXPECT_THROW(GeraSequencia("GLB_FRMS", "CD_FRM", ""), ErroSistema);
    RegistraProcedimentosEmbutidos();
}

// A SQL Server profile of VEMO2.INI as the program reads it on its first connection, then the
// connection string it builds: FreeTDS (Debian's tdsodbc) with the profile's server and database, or
// the data source named in "Arquivo Dados" when "Conexao" is 1 (whose own options must ask for several
// active result sets). Nothing is opened.
TEST(MontaConexao, SqlServerProfileGoesToFreeTdsOrToANamedDataSource)
{
    teste::RaizTemporaria raiz;
    std::filesystem::create_directories(RetornaDiretorioWindows());
    const std::string ini = RetornaDiretorioWindows() + "/VEMO2.INI";
    struct {
        const char *conexao, *autentica, *senha;
        std::string esperada;
    } casos[] = {
        {"0", "0", "s3nh@", "DRIVER={FreeTDS};SERVER=srvsql\\LOJAS;DATABASE=AMBREL;UID=sa;PWD=s3nh@;"
                            "APP=ambrel-sped;ClientCharset=UTF-8;MARS_Connection=yes"},
        // a password that would end the attribute goes braced
        {"0", "0", "a;b}c", "DRIVER={FreeTDS};SERVER=srvsql\\LOJAS;DATABASE=AMBREL;UID=sa;PWD={a;b}}c};"
                            "APP=ambrel-sped;ClientCharset=UTF-8;MARS_Connection=yes"},
        {"0", "1", "s3nh@",
         "DRIVER={FreeTDS};SERVER=srvsql\\LOJAS;DATABASE=AMBREL;Trusted_Connection=Yes;ClientCharset=UTF-8;"
         "MARS_Connection=yes"},
        {"1", "0", "s3nh@", "DSN=AMBREL;UID=sa;PWD=s3nh@"},
        {"1", "1", "s3nh@", "DSN=AMBREL;Trusted_Connection=Yes"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("Conexao ") + c.conexao + ", Autentica Windows " + c.autentica);
        std::filesystem::remove(ini);
        GravaIni("Banco de Dados", "Nome", "SQL SERVER", ini);
        GravaIni("Banco de Dados", "Servidor", "srvsql\\LOJAS", ini);
        GravaIni("Banco de Dados", "Arquivo Dados", "AMBREL", ini);
        GravaIni("Banco de Dados", "Ambiente", "PRODUCAO", ini);
        GravaIni("Banco de Dados", "User Name", "sa", ini);
        GravaIni("Banco de Dados", "Password", c.senha, ini);
        GravaIni("Banco de Dados", "Conexao", c.conexao, ini);
        GravaIni("Banco de Dados", "Autentica Windows", c.autentica, ini);
        GravaIni("Banco de Dados", "Security", "0", ini);

        PerfilConexao perfil;
        SeletorRoteirizado seletor;
        ASSERT_EQ(ResolvePerfilConexao(perfil, LeListasPerfis(ini), ini, seletor).situacao,
                  SituacaoPerfil::Resolvido);
        EXPECT_EQ(seletor.chamadas, 0);
        const DestinoConexao d = MontaConexao(perfil);
        EXPECT_TRUE(d.reconhecido);
        EXPECT_FALSE(d.embutido);
        EXPECT_EQ(d.stringConexao, c.esperada);
        EXPECT_EQ(d.dialeto.operadorConcat, "+");
        EXPECT_EQ(d.dialeto.formatoData, "mm/dd/yyyy");
    }
}

namespace {

// A server that records what the program sends it: it answers no query with rows, and refuses the
// sequence batch when asked to.
class MotorGravado : public db::Motor {
  public:
    explicit MotorGravado(std::vector<std::string>& enviadas, bool& recusaLote)
        : enviadas_(enviadas), recusaLote_(recusaLote)
    {
    }
    std::string nome() const override { return "odbc"; }
    db::ResultadoLote executaLote(std::string_view sql) override
    {
        enviadas_.emplace_back(sql);
        if (recusaLote_ && sql.find("P_CONTROLE_SEQUENCIA") != std::string_view::npos)
            throw db::ErroBanco({db::ErroProvedor{db::kErroComando, "recusado", 0, "42000", "teste"}});
        return {};
    }
    void iniciaTransacao() override {}
    void confirmaTransacao() override {}
    void desfazTransacao() override {}
    void defineTempoLimite(int) override {}

  private:
    std::vector<std::string>& enviadas_;
    bool& recusaLote_;
};

} // namespace

// Opening a SQL Server (or MSDE) profile sets the session's date order to its literals' before any
// other statement, and the sequence batch, which reads uncommitted rows, is followed by a statement
// of its own that reads committed rows again (also when the batch fails). No server: the statements
// the ODBC engine would send are recorded.
TEST(AbreConexao, ServerSessionReadsDatesAsWrittenAndCommittedRowsAfterASequence)
{
    teste::RaizTemporaria raiz;
    teste::UIRoteirizada ui;
    ui.aceitaOk = true;
    std::filesystem::create_directories(RetornaDiretorioWindows());
    std::vector<std::string> enviadas;
    bool recusaLote = false;
    std::string cadeia;
    db::DefineFabricaMotorOdbc([&](const std::string& s) {
        cadeia = s;
        return std::make_unique<MotorGravado>(enviadas, recusaLote);
    });
    struct Fim {
        ~Fim()
        {
            db::DefineFabricaMotorOdbc(nullptr);
            ReiniciaConexaoGlobal();
        }
    } fim;
    for (const auto& [tipo, ordem] : {std::pair{"SQL SERVER", "SET DATEFORMAT mdy"}, {"MSDE", "SET DATEFORMAT dmy"}}) {
        SCOPED_TRACE(tipo);
        ReiniciaConexaoGlobal();
        enviadas.clear();
        gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
        std::filesystem::remove(gCaminhoIni);
        for (const auto& [chave, valor] :
             {std::pair{"Nome", tipo}, {"Servidor", "srvsql"}, {"Arquivo Dados", "AMBREL"}, {"Ambiente", "PRODUCAO"},
              {"User Name", "sa"}, {"Password", "s3nh@"}, {"Conexao", "0"}, {"Autentica Windows", "0"},
              {"Security", "0"}})
            GravaIni("Banco de Dados", chave, valor, gCaminhoIni);
        ASSERT_TRUE(AbreConexao(gConexao));
        EXPECT_NE(cadeia.find(";MARS_Connection=yes"), std::string::npos) << cadeia;
        ASSERT_FALSE(enviadas.empty());
        EXPECT_EQ(enviadas.front(), ordem);
    }

    const std::string leituraConfirmada = "SET TRANSACTION ISOLATION LEVEL READ COMMITTED";
    enviadas.clear();
    GeraSequencia("GLB_FRMS", "CD_FRM", "");
    auto lote = std::find_if(enviadas.begin(), enviadas.end(),
                             [](const std::string& s) { return s.find("P_CONTROLE_SEQUENCIA") != std::string::npos; });
    ASSERT_NE(lote, enviadas.end());
    EXPECT_EQ(lote->rfind("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED BEGIN TRAN;", 0), 0u) << *lote;
    ASSERT_NE(lote + 1, enviadas.end());
    EXPECT_EQ(*(lote + 1), leituraConfirmada);

    enviadas.clear();
    recusaLote = true;
    EXPECT_THROW(GeraSequencia("GLB_FRMS", "CD_FRM", ""), ErroSistema);
    ASSERT_FALSE(enviadas.empty());
    EXPECT_EQ(enviadas.back(), leituraConfirmada);
}

TEST(AbreConexao, AnEmbeddedDatabaseMadeBeforeThePeriodIndexesGetsThemWhenOpened)
{
    teste::BancoTeste banco;
    auto indices = [] {
        std::vector<std::string> r;
        for (db::Recordset rs = gConexao.consulta("SELECT NAME FROM SQLITE_MASTER WHERE TYPE = 'index' AND NAME"
                                                  " IN ('IX_PDV_VD_DATA', 'IX_EST_NF_ENT_IT_SPED_FILIAL')"
                                                  " ORDER BY NAME");
             !rs.eof(); rs.moveNext())
            r.push_back(rs["NAME"].texto());
        return r;
    };
    const std::vector<std::string> todos = {"IX_EST_NF_ENT_IT_SPED_FILIAL", "IX_PDV_VD_DATA"};
    ASSERT_EQ(indices(), todos); // the schema makes them
    gConexao.executa("DROP INDEX IX_PDV_VD_DATA");
    gConexao.executa("DROP INDEX IX_EST_NF_ENT_IT_SPED_FILIAL");
    // an index made by an earlier script, whose condition the statements no longer name, is made again
    auto definicao = [] {
        return gConexao.consulta("SELECT SQL FROM SQLITE_MASTER WHERE NAME = 'IX_PDV_VD_SEM_DATA'")["SQL"]
            .texto();
    };
    const std::string semData = definicao();
    gConexao.executa("DROP INDEX IX_PDV_VD_SEM_DATA");
    gConexao.executa(
        "CREATE INDEX IX_PDV_VD_SEM_DATA ON PDV_VD (CD_EMP, CD_FILIAL, CD_VD) WHERE DT_VD IS NULL");
    gConexao.fecha();
    EXPECT_TRUE(AbreConexao(gConexao));
    EXPECT_EQ(indices(), todos);
    EXPECT_EQ(definicao(), semData);

    // a database without most of the movement tables takes the indexes of those it has
    db::Conexao c;
    c.abreSqlite(banco.arquivo().parent_path() / "parcial.db", true);
    c.executa("CREATE TABLE PDV_VD (CD_EMP INT, CD_FILIAL INT, CD_VD INT, DT_VD DATETIME)");
    EXPECT_NO_THROW(CompletaIndicesBancoEmbutido(c));
    EXPECT_EQ(c.consulta("SELECT COUNT(*) AS N FROM SQLITE_MASTER WHERE TYPE = 'index' AND NAME = 'IX_PDV_VD_DATA'")["N"]
                  .inteiro(),
              1);
}

// The coupon headers' index by branch and date (the book's coupons of a day) and the outputs' indexes by
// issue date and of the rows without a readable entry date (the outputs' checks) come to a database made
// before them.
TEST(AbreConexao, AnEmbeddedDatabaseGetsTheHeadersDayIndexAndTheOutputsUndatedIndexWhenOpened)
{
    teste::BancoTeste banco;
    const char* const nomes[] = {"IX_V_PDV_VD_CAB_DATA", "IX_V_SPED_EST_NF_SAI_EMISSAO",
                                 "IX_V_SPED_EST_NF_SAI_SEM_DATA"};
    auto existe = [](const char* nome) {
        const std::string sql = "SELECT COUNT(*) AS N FROM SQLITE_MASTER WHERE TYPE = 'index' AND NAME = '" +
                                std::string(nome) + "'";
        return gConexao.consulta(sql)["N"].inteiro() == 1;
    };
    for (const char* nome : nomes) {
        ASSERT_TRUE(existe(nome)) << nome;
        gConexao.executa(std::string("DROP INDEX ") + nome);
    }
    gConexao.fecha();
    ASSERT_TRUE(AbreConexao(gConexao));
    for (const char* nome : nomes)
        EXPECT_TRUE(existe(nome)) << nome;
}

namespace {
// Whether this process may still write in a folder whose mode forbids it (it runs with rights that
// pass over file modes, as root does).
bool escreveApesarDoModo(const std::filesystem::path& pasta)
{
    const auto prova = pasta / ".prova";
    const bool escreveu = static_cast<bool>(std::ofstream(prova));
    std::filesystem::remove(prova);
    return escreveu;
}
} // namespace

// A VEMO2.INI the workstation may not write (an administrator's protection) with an empty label: the
// label serves the run from memory, with no dialog, and the file stays as it was.
TEST(AbreConexao, ALabelTheIniCannotTakeIsKeptForTheRunWithoutADialog)
{
    struct Caso {
        const char* nome;
        bool pastaSomenteLeitura; // otherwise a folder in the lock file's place: a lock not to be had
    };
    for (const Caso c : {Caso{"read-only folder", true}, Caso{"lock not to be had", false}}) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste banco("INSERT INTO PRC_EMP (CD_EMP, NM_FANT) VALUES (1, 'Loja Boa')", true);
        GravaIni("Banco de Dados", "Ambiente", "", banco.ini()); // the profile is scrambled already
        ReiniciaConexaoGlobal();
        const auto pasta = std::filesystem::path(banco.ini()).parent_path();
        const std::string antes = teste::leBytes(banco.ini());
        if (c.pastaSomenteLeitura) {
            std::filesystem::permissions(pasta, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
            if (escreveApesarDoModo(pasta)) {
                std::filesystem::permissions(pasta, std::filesystem::perms::owner_all);
                continue; // the folder does not stop this process: the other case covers the failure
            }
        } else {
            std::filesystem::remove(banco.ini() + ".lock");
            std::filesystem::create_directory(banco.ini() + ".lock");
        }
        teste::UIRoteirizada ui;
        EXPECT_TRUE(AbreConexao(gConexao));
        EXPECT_TRUE(gConexao.aberta());
        EXPECT_EQ(gPerfil.gAmbiente, "LojaBoa");
        EXPECT_TRUE(ui.erros.empty());
        EXPECT_TRUE(ui.caixas.empty());
        std::filesystem::permissions(pasta, std::filesystem::perms::owner_all);
        EXPECT_EQ(teste::leBytes(banco.ini()), antes);
    }
}

// An INI the user cannot read is named as such by the connection, not taken for one without a profile,
// and the connection writes nothing over it.
TEST(AbreConexao, AnUnreadableIniIsNamedAndLeftAsItIs)
{
    struct Caso {
        const char* nome;
        bool pasta; // a folder in the file's place; otherwise a file without read permission
    };
    for (const Caso c : {Caso{"folder in its place", true}, Caso{"no read permission", false}}) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste banco("", false);
        const std::string conteudo = teste::leBytes(banco.ini());
        if (c.pasta) {
            std::filesystem::remove(banco.ini());
            std::filesystem::create_directory(banco.ini());
        } else {
            std::filesystem::permissions(banco.ini(), std::filesystem::perms::none);
            if (std::ifstream(banco.ini()).good()) continue; // modes do not stop this process
        }
        teste::UIRoteirizada ui;
        ui.respostasErro = {kRespostaCancelar};
        EXPECT_FALSE(AbreConexao(gConexao));
        EXPECT_FALSE(gConexao.aberta());
        ASSERT_EQ(ui.erros.size(), 1u);
        const std::string esperado = "Não foi possível ler o arquivo \"" + banco.ini() + "\": ";
        EXPECT_NE(ui.erros[0].detalhes.find(esperado), std::string::npos) << ui.erros[0].detalhes;
        EXPECT_EQ(ui.erros[0].detalhes.find("está vazia"), std::string::npos) << ui.erros[0].detalhes;
        if (c.pasta) {
            EXPECT_TRUE(std::filesystem::is_directory(banco.ini()));
        } else {
            std::filesystem::permissions(banco.ini(), std::filesystem::perms::owner_all);
            EXPECT_EQ(teste::leBytes(banco.ini()), conteudo);
        }
    }
}
