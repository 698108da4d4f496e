// The opening registers and the accountant read from a fixture database, and the file without
// movement written through them, against the same expected files as the line mappings.
#include "taxfiles/sped/block0/abertura_sql.h"

#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/sped_sem_movimento.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

class AberturaBanco : public ::testing::Test {
  protected:
    void SetUp() override { teste::criaBancoTeste(con, pasta / "dados.db", {"sped/filial_exemplo.sql"}); }

    // The assembler's no-movement path: 0000 to 0005, 0100, the fixed body.
    fs::path semMovimento(const char* inicio, const char* fim, bool blocoK)
    {
        fs::path destino = pasta / "SPED.txt";
        ContextoGeracao g;
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        g.mFilialAtual = 7;
        OpcoesGeracao op{inicio, fim, true, blocoK};
        DefineVersaoLeiaute(g, op.MSK_DT2);
        GeraReg_Sped_0000_Abertura(g, op, con, g.mFilialAtual);
        GeraReg_Sped_0100_Contabilista(g, con);
        GeraArquivo_Sped_SemMovimento(g, op);
        arquivo.conclui();
        return destino;
    }

    // The lines 0000 to 0005 (and 0100) of a branch, written to a scratch file.
    std::vector<std::string> abertura(int16_t filial, ContextoGeracao& g, ResultadoAbertura* r = nullptr)
    {
        fs::path destino = pasta / "abertura.txt";
        ZeraContadores(g); // a new file, as the driver starts each one
        g.mFilialAtual = filial;
        {
            ArquivoFiscal arquivo(destino);
            g.mNumArquivo = &arquivo;
            g.mCodVersao = "017";
            ResultadoAbertura res =
                GeraReg_Sped_0000_Abertura(g, {"01/03/2023", "31/03/2023", true, false}, con, filial);
            if (r) *r = res;
            GeraReg_Sped_0100_Contabilista(g, con);
            arquivo.conclui();
            g.mNumArquivo = nullptr;
        }
        return teste::leLinhasFiscais(destino);
    }

    teste::PastaTemporaria pasta;
    db::Conexao con;
};

std::string esperado(const char* nome)
{
    return teste::leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/sped/sem_movimento" / nome);
}

} // namespace

TEST_F(AberturaBanco, FileWithoutMovementFromTheDatabase)
{
    struct Caso {
        const char* nome;
        const char* inicio;
        const char* fim;
        bool blocoK;
    };
    for (Caso c : {Caso{"v009.txt", "01/03/2015", "31/03/2015", false},
                   Caso{"v014_bloco_k.txt", "01/03/2020", "31/03/2020", true},
                   Caso{"v016.txt", "01/03/2022", "31/03/2022", false},
                   Caso{"v020_bloco_k.txt", "01/03/2026", "31/03/2026", true}}) {
        fs::path f = semMovimento(c.inicio, c.fim, c.blocoK);
        EXPECT_EQ(teste::leBytes(f), esperado(c.nome)) << c.nome;
        for (const std::string& p : teste::confereArquivoSped(f))
            ADD_FAILURE() << c.nome << ": " << p;
    }

    // without an accountant the file lacks the 0100 that every file has once: the check refuses it
    con.executa("UPDATE FP_CONTABILISTA SET FLAG_SPED = NULL WHERE FLAG_SPED = 1");
    fs::path f = semMovimento("01/03/2023", "31/03/2023", false);
    EXPECT_EQ(teste::leBytes(f), esperado("v017_sem_contabilista.txt"));
    EXPECT_EQ(teste::confereArquivoSped(f),
              std::vector<std::string>{"registro 0100: falta o registro 0100, que todo arquivo tem uma vez"});
}

TEST_F(AberturaBanco, BranchWithoutItsRowStopsTheFile)
{
    fs::path destino = pasta / "SPED_9.txt";
    ContextoGeracao g;
    {
        ArquivoFiscal arquivo(destino);
        g.mNumArquivo = &arquivo;
        g.mCodVersao = "017";
        try {
            GeraReg_Sped_0000_Abertura(g, {"01/03/2023", "31/03/2023", true, false}, con, 9);
            FAIL() << "a branch without PRC_FILIAL row was accepted";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroBancoDados);
            EXPECT_NE(e.descricao().find("filial 9"), std::string::npos) << e.descricao();
        }
        EXPECT_EQ(arquivo.totalLinhas(), 0);
    } // not concluded: no file is left
    EXPECT_FALSE(fs::exists(destino));
}

TEST_F(AberturaBanco, BranchValuesAndTheC460Flag)
{
    ContextoGeracao g;
    ResultadoAbertura r;
    std::vector<std::string> l = abertura(7, g, &r);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "|0000|017|0|01032023|31032023|FARMÁCIA BOA SAÚDE "
                    "LTDA|11222333000181||DF|0712345600123|5300108|||A|1|");
    EXPECT_EQ(g.mUfFilial, "DF");
    EXPECT_EQ(g.mPerfilSped, "A");
    EXPECT_EQ(g.mCpfCupom, 0); // profile A without the setting: 0 and the label hidden
    EXPECT_EQ(r.LBL_CPF_REG_C460_visivel, std::optional<bool>(false));

    con.executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 7, "
                "'FLAG_CPF_CUPOM_SPED_FISCAL', '1')");
    abertura(7, g, &r);
    EXPECT_EQ(g.mCpfCupom, 1);
    EXPECT_EQ(r.LBL_CPF_REG_C460_visivel, std::optional<bool>(true));

    // Profile B: the setting is not read and the label keeps its state; a city without a
    // municipality gives COD_MUN 0 and a NULL municipal registration an empty IM.
    l = abertura(8, g, &r);
    EXPECT_EQ(l[0], "|0000|017|0|01032023|31032023|FILIAL OITO LTDA|11222333000262||GO|109876543|0|||B|1|");
    EXPECT_EQ(g.mCpfCupom, 0);
    EXPECT_EQ(r.LBL_CPF_REG_C460_visivel, std::nullopt);
}

TEST_F(AberturaBanco, AccountantRows)
{
    ContextoGeracao g;
    EXPECT_EQ(
        abertura(7, g).back(),
        "|0100|José da Conceição Contabilidade|12345678909|DF-012345/O-6||70000000|"
        "SCS QUADRA 2 BLOCO C SALA 304|||ASA NORTE CENTRO|6132245566||contador@exemplo.com.br|5300108|");

    con.executa("UPDATE FP_CONTABILISTA SET CD_CID = 11 WHERE FLAG_SPED = 1"); // city without municipality
    EXPECT_EQ(abertura(7, g).back().substr(abertura(7, g).back().size() - 26), "|contador@exemplo.com.br||");

    // no city row: the inner join drops the line, so the file stops naming the code and the accountant
    con.executa("UPDATE FP_CONTABILISTA SET CD_CID = 99 WHERE FLAG_SPED = 1");
    try {
        abertura(7, g);
        ADD_FAILURE() << "an accountant whose city has no row was dropped in silence";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.descricao(), "Código 99 na coluna CD_CID (FP_CONTABILISTA) do contabilista \"José da Conceição "
                                 "Contabilidade\" da filial 7 sem cadastro em GLB_CID: o arquivo não pode ser gerado.");
    }

    // no city at all: the join would drop the line, so the file stops naming column, branch and accountant
    con.executa("UPDATE FP_CONTABILISTA SET CD_CID = NULL WHERE FLAG_SPED = 1");
    try {
        abertura(7, g);
        ADD_FAILURE() << "an accountant without a city was dropped in silence";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroValorNulo);
        EXPECT_EQ(e.descricao(), "Valor nulo na coluna CD_CID (FP_CONTABILISTA) do contabilista \"José da Conceição "
                                 "Contabilidade\" da filial 7: o arquivo não pode ser gerado.");
    }
    // a second flagged accountant without a city beside one with a city: 0100 is written whole
    con.executa("UPDATE FP_CONTABILISTA SET CD_CID = 11 WHERE FLAG_SPED = 1");
    con.executa("INSERT INTO FP_CONTABILISTA (CD_EMP, CD_CID, FLAG_SPED, RZ_CONTABILISTA, CGC_CPF) VALUES "
                "(1, NULL, 1, 'Segundo Contador', '98765432100')");
    EXPECT_EQ(abertura(7, g).back().rfind("|0100|José da Conceição Contabilidade|", 0), 0u);
    EXPECT_EQ(g.qtdReg("0100"), 1);
    con.executa("DELETE FROM FP_CONTABILISTA WHERE RZ_CONTABILISTA = 'Segundo Contador'");
    // an accountant not flagged for SPED is not read
    con.executa("UPDATE FP_CONTABILISTA SET FLAG_SPED = 0");
    EXPECT_EQ(abertura(7, g).size(), 3u);
}

TEST_F(AberturaBanco, AFailingQueryIsNotReadAsNoRows)
{
    con.executa("DROP TABLE FP_CONTABILISTA");
    ContextoGeracao g;
    EXPECT_THROW(GeraReg_Sped_0100_Contabilista(g, con), ErroSistema);
}

TEST(AberturaSql, SettingKeyIsQuoted)
{
    EXPECT_EQ(SqlConfiguracaoFilial(1, 7, "A'B"),
              "SELECT VALOR FROM PRC_FILIAL_CONFIG WHERE CD_EMP = 1 AND CD_FILIAL = 7 AND CD_CHAVE = 'A''B'");
}
