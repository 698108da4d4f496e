// The generation of SPED files from the driver down: the staging of the entry documents and its
// procedure, the 0460 rules table, the driver's checks and messages, files per branch and per CNPJ,
// and what a failed run leaves on disk.
#include "taxfiles/driver/gerador.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/trata_erro.h"
#include "platform/caminhos.h"
#include "platform/db/motor_sqlite.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/conferencia_teste.h"
#include "support/estrutura_sped.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"
#include "taxfiles/sped/gera_arquivo_sped.h"
#include "taxfiles/sped/reg_0460.h"
#include "taxfiles/sped/sequencia_sped.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>

#include <fstream>
#include <sstream>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

std::string leTexto(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TelaTeste : TelaGeracao {
    std::string status, caminho;
    std::vector<std::string> mapas;
    bool sat = false, frame = true;
    int limpezas = 0;
    void LBL_STATUS(const std::string& t) override { status = t; }
    void LBL_CAMINHO(const std::string& t) override { caminho = t; }
    void mostraMapas(const std::string& a, const std::string& b, const std::string& c) override
    {
        mapas = {a, b, c};
    }
    void escondeMapas() override { mapas.clear(); }
    void CHK_SAT_INCLUI(bool m) override { sat = m; }
    void LBL_CPF_REG_C460(bool v) override { cpfC460 = v; }
    void zeraProgresso() override {}
    void Frame1(bool h) override { frame = h; }
    std::optional<bool> cpfC460;
    void Limpar() override { ++limpezas; }
};

class Geracao : public ::testing::Test {
  protected:
    Geracao() : banco_(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql"))
    {
        gCodEmpresa = 1;
        g.mNomeGrupoEconomico = "GRUPO";
        o.MSK_DT1 = "01/03/2024";
        o.MSK_DT2 = "31/03/2024";
    }

    fs::path pastaSped() const { return MapeiaCaminhoWindows("C:\\SPED_FISCAL"); }
    fs::path arquivo(const char* filial) const
    {
        return pastaSped() / (std::string("GRUPO_Filial_") + filial + "_01-03-2024_a_31-03-2024.txt");
    }
    std::vector<std::string> arquivos() const
    {
        std::vector<std::string> nomes;
        if (fs::exists(pastaSped()))
            for (const auto& e : fs::directory_iterator(pastaSped()))
                nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    void executa(const std::string& sql) { ExecutaComando(sql); }

    teste::BancoTeste banco_;
    ContextoGeracao g;
    OpcoesGeracao o;
    TelaTeste tela;
};

} // namespace

TEST_F(Geracao, ProcedureReturnsTheStagingColumnsAndNoRowsForTheCheckDate)
{
    // an item of branch 1 without any readable date: the check reads no row all the same
    executa("INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NUM_ITEM, DT_EMI_NF, DT_ENT_SAI)"
            " VALUES (1, 1, 950, 1, NULL, NULL)");
    for (int16_t danfe : {0, 1}) {
        // branch 1, as a site's own procedure may build IN (@FILIAIS) from it
        EXPECT_EQ(SqlColunasEntradas(danfe).substr(SqlColunasEntradas(danfe).size() - 4), ",'1'");
        db::Recordset rs = AbreConsulta(SqlColunasEntradas(danfe));
        ASSERT_EQ(rs.numCampos(), 158u);
        EXPECT_TRUE(rs.eof());
        for (size_t c = 0; c < 158; ++c)
            EXPECT_EQ(rs.campo(c).nome(), ColunasEntradasC100()[c].nome);
    }
}

TEST_F(Geracao, ProcedureSeeksTheMonthAndStillReturnsTheItemsWithoutAReadableEntryDate)
{
    // branch, document, item, issue date, entry date
    executa(
        "INSERT INTO EST_NF_ENT_IT_SPED (CD_EMP, CD_FILIAL, CD_DOC, NUM_ITEM, DT_EMI_NF, DT_ENT_SAI) VALUES"
        " (1, 1, 901, 1, '2024-03-05', '2024-03-06'), (1, 1, 902, 1, '2023-03-05', '2023-03-06'),"
        " (1, 1, 903, 2, '2024-03-10', NULL), (1, 1, 903, 1, '2022-01-10', NULL),"
        " (1, 1, 905, 1, NULL, NULL), (1, 1, 906, 1, '2021-05-01', '2021-02-30'),"
        " (1, 1, 907, 1, 'x', '2024-13-01'), (1, 1, 908, 1, '2024-03-02', '2024-03-15x'),"
        " (1, 2, 909, 2, '2024-03-31', '2024-04-01'), (1, 2, 909, 1, '2024-03-31', '2024-03-31 18:00:00'),"
        " (1, 3, 910, 1, NULL, NULL), (1, 2, 911, 1, 20240310, NULL), (1, 1, 912, 1, '2023-05-05', "
        "'2023-5-6')");
    // what the procedure returns, as one test of every row: the period's entry dates as text, the rows
    // without an entry date issued in the period, and the rows whose entry date no period holds (a text
    // in every period; a NULL whose issue date no period holds either)
    const std::string semPeriodo = SemDataForaDoIntervaloSql("DT_ENT_SAI");
    auto chaves = [](db::Recordset rs) {
        std::vector<std::string> r;
        for (; !rs.eof(); rs.moveNext())
            r.push_back(rs["CD_FILIAL"].texto() + "/" + rs["CD_DOC"].texto() + "/" + rs["NUM_ITEM"].texto());
        return r;
    };
    const std::vector<std::string> esperadas = chaves(AbreConsulta(
        "SELECT CD_FILIAL, CD_DOC, NUM_ITEM FROM EST_NF_ENT_IT_SPED WHERE (DT_ENT_SAI >= '2024-03-01' AND"
        " DT_ENT_SAI < DATEADD(DAY, 1, '2024-03-31') OR (DT_ENT_SAI IS NULL OR ISDATE(DT_ENT_SAI) = 0) AND"
        " DT_EMI_NF >= '2024-03-01' AND DT_EMI_NF < DATEADD(DAY, 1, '2024-03-31') OR " +
        semPeriodo + " AND (DT_ENT_SAI IS NOT NULL OR ISDATE(DT_EMI_NF) = 0 OR " +
        SemDataForaDoIntervaloSql("DT_EMI_NF") +
        ")) AND CD_FILIAL IN (1, 2) ORDER BY CD_FILIAL, CD_DOC, NUM_ITEM"));
    for (const char* nova : {"1/901/1", "1/903/2", "1/905/1", "1/908/1", "1/912/1", "2/909/1", "2/911/1"})
        EXPECT_NE(std::find(esperadas.begin(), esperadas.end(), nova), esperadas.end()) << nova;
    // 907's '2024-13-01' is no date inside December 2024's range as text, its issue date no date: that
    // period's alone
    for (const char* fora : {"1/902/1", "1/903/1", "1/906/1", "1/907/1", "2/909/2", "3/910/1"})
        EXPECT_EQ(std::find(esperadas.begin(), esperadas.end(), fora), esperadas.end()) << fora;
    for (const char* procedimento : {"P_V_SPED_EST_NF_ENT", "P_V_SPED_EST_NF_ENT_DANFE"})
        EXPECT_EQ(chaves(AbreConsulta(std::string("EXEC ") + procedimento + " '2024-03-01','2024-03-31','1, 2'")),
                  esperadas)
            << procedimento;
}

TEST_F(Geracao, StagingHoldsOnlyTheFilesRowsAndKeepsCents)
{
    CriaTabela_Entradas_C100(g, o, "1", tela);
    EXPECT_EQ(tela.status, "Preparando Registros...");
    db::Recordset rs =
        AbreConsulta("SELECT CD_FILIAL, CD_DOC, VLR_ABAT, VLR_SEG, VLR_BASE_ISSQN, VLR_ISSQN FROM "
                     "#ENTRADAS_C100 ORDER BY CD_DOC");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["VLR_ABAT"].decimal(), *Decimal::deTexto("12.34"));
    EXPECT_EQ(rs["VLR_SEG"].decimal(), *Decimal::deTexto("0.5"));
    EXPECT_EQ(rs["VLR_ISSQN"].decimal(), *Decimal::deTexto("2.01"));

    // the second file of a run: its own branch, the last day's evening included, April left out
    CriaTabela_Entradas_C100(g, o, "2", tela);
    rs = AbreConsulta("SELECT CD_FILIAL, CD_DOC FROM #ENTRADAS_C100 ORDER BY CD_DOC");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["CD_DOC"].inteiro(), 20);
    rs.moveNext();
    EXPECT_EQ(rs["CD_DOC"].inteiro(), 21);

    CriaTabela_Entradas_C100(g, o, "1,2", tela);
    EXPECT_EQ(AbreConsulta("SELECT CD_DOC FROM #ENTRADAS_C100").recordCount(), 3);
}

TEST_F(Geracao, Reg0460CopiesOnlyTheStatesRulesOf0460)
{
    executa("INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, UF, COD_AJUSTE) VALUES (1, 'PR', 'PR10000001')");
    executa("INSERT INTO TBL_ICMS_AJUSTES (CD_CTR, UF, COD_AJUSTE) VALUES (2, 'MG', 'MG10000001')");
    executa("INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, DIFAL) VALUES (1, 5, 'A', "
            "'0460', 0)");
    executa("INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, DIFAL) VALUES (1, 6, 'B', "
            "'C195', 1)");
    executa("INSERT INTO TBL_ICMS_AJUSTES_OBS (CD_CTR, CD_OBS, DS_OBS, REGISTRO, DIFAL) VALUES (2, 7, 'C', "
            "'0460', 1)");
    g.mUfFilial = "PR";
    CriaTabela_Reg_0460(g);
    EXPECT_EQ(AbreConsulta("SELECT CD_OBS FROM #REG_0460").recordCount(), 1);
    EXPECT_EQ(g.mExisteObsDifal, 0);
    g.mUfFilial = "MG";
    CriaTabela_Reg_0460(g);
    db::Recordset rs = AbreConsulta("SELECT CD_OBS, COD_AJUSTE FROM #REG_0460");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["COD_AJUSTE"].texto(), "MG10000001");
    EXPECT_EQ(g.mExisteObsDifal, 1);
    g.mUfFilial = "";
    CriaTabela_Reg_0460(g);
    EXPECT_EQ(AbreConsulta("SELECT CD_OBS FROM #REG_0460").recordCount(), 0);
}

TEST_F(Geracao, OneFilePerBranchWithoutGrouping)
{
    teste::UIRoteirizada ui;
    ASSERT_TRUE(GeraArquivos(g, o, {1, 2}, tela));
    EXPECT_EQ(arquivos(), (std::vector<std::string>{"GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt",
                                                    "GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt"}));
    EXPECT_EQ(tela.status, "Exportação concluída com sucesso.");
    EXPECT_EQ(tela.cpfC460, false); // profile "A" without FLAG_CPF_CUPOM_SPED_FISCAL: the label hides
    EXPECT_EQ(g.mPercImpostoTipo2, Decimal(3));

    std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo("002"));
    ASSERT_GE(linhas.size(), 6u);
    EXPECT_EQ(linhas[0].substr(0, 10), "|0000|018|");
    EXPECT_NE(linhas[0].find("|44555666000181|"), std::string::npos);
    EXPECT_EQ(linhas[1], "|0001|0|");
    EXPECT_EQ(linhas[3].substr(0, 6), "|0100|");
    // the block 0 writers' lines follow; block 0 closes with its own count
    auto fim0 = std::find_if(linhas.begin(), linhas.end(),
                             [](const std::string& l) { return l.rfind("|0990|", 0) == 0; });
    ASSERT_NE(fim0, linhas.end());
    EXPECT_EQ(*fim0, "|0990|" + std::to_string(fim0 - linhas.begin() + 1) + "|");
    // "UN" is declared exactly when a 0200 line names it
    bool tem0200 =
        std::any_of(linhas.begin(), fim0, [](const std::string& l) { return l.rfind("|0200|", 0) == 0; });
    EXPECT_EQ(std::find(linhas.begin(), fim0, "|0190|UN|UN|") != fim0, tem0200);
    // the entry documents of the branch open block C with data
    EXPECT_NE(std::find(linhas.begin(), linhas.end(), "|C001|0|"), linhas.end());
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                            [](const std::string& l) { return l.rfind("|C100|", 0) == 0; }),
              2);
    EXPECT_EQ(linhas.back(), "|9999|" + std::to_string(linhas.size()) + "|");
    // what remains wrong belongs to the writers of blocks D, E and 1 (their openers, E100, 1010)
    for (const std::string& p : teste::confereEstruturaSped(linhas)) {
        bool pendente = false;
        for (const char* r : {"D001", "E001", "E100", "1001", "1010"})
            pendente = pendente || p.find(r) != std::string::npos;
        EXPECT_TRUE(pendente) << p;
    }
}

// A settings read that fails half-way through a run (branch 2's settings) shows its error once and stops
// the run as a failed one: no success, no new file, the earlier files kept byte for byte.
TEST_F(Geracao, AnErrorShownDuringARunStopsIt)
{
    teste::UIRoteirizada ui;
    ASSERT_TRUE(GeraArquivos(g, o, {1, 2}, tela));
    const std::string antes1 = teste::leBytes(arquivo("001")), antes2 = teste::leBytes(arquivo("002"));
    auto* motor = dynamic_cast<db::MotorSqlite*>(gConexao.motor());
    ASSERT_TRUE(motor);
    motor->executaNativo(
        "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
        "'GERAR_SPED_FISCAL_EXPORTACAO', '0');"
        "ALTER TABLE PRC_FILIAL_CONFIG RENAME TO PRC_FILIAL_CONFIG_T;"
        "CREATE VIEW PRC_FILIAL_CONFIG AS SELECT CD_EMP, CD_FILIAL, CD_CHAVE, CASE WHEN CD_FILIAL = 2 THEN "
        "abs(-9223372036854775807 - 1) ELSE VALOR END AS VALOR FROM PRC_FILIAL_CONFIG_T;");
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_FALSE(GeraArquivos(g, o, {1, 2}, tela));
    EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    ASSERT_EQ(ui.erros.size(), 1u); // shown once, not again by the run's own handler
    EXPECT_NE(ui.erros[0].detalhes.find("integer overflow"), std::string::npos) << ui.erros[0].detalhes;
    EXPECT_EQ(teste::leBytes(arquivo("001")), antes1);
    EXPECT_EQ(teste::leBytes(arquivo("002")), antes2);
    EXPECT_EQ(arquivos().size(), 2u); // no temporary left
    EXPECT_FALSE(EmExecucaoGeracao());
}

// A file the check refuses stops the run: its message says that the later files of the run were not
// generated either, naming them, and none of them is written.
TEST_F(Geracao, ARefusedFileNamesTheLaterBranchesNotGenerated)
{
    teste::ConferenciaLigada conferencia;
    executa("UPDATE EST_NF_ENT_IT_SPED SET CFOP = '9999' WHERE CD_FILIAL = 1");
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_FALSE(GeraArquivos(g, o, {1, 2}, tela));
    ASSERT_EQ(ui.erros.size(), 1u);
    const std::string& m = ui.erros[0].detalhes;
    EXPECT_NE(m.find("não foi gerado"), std::string::npos) << m;
    EXPECT_NE(m.find("Os arquivos seguintes desta geração também não foram gerados: filial 2."), std::string::npos)
        << m;
    EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    // only the refused file's list of inconsistencies is left
    EXPECT_EQ(arquivos(), std::vector<std::string>{"GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt.inconsistencias.txt"});

    // the last branch refused: nothing is said of other files
    ui.erros.clear();
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_FALSE(GeraArquivos(g, o, {1}, tela));
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_EQ(ui.erros[0].detalhes.find("arquivos seguintes"), std::string::npos) << ui.erros[0].detalhes;
}

TEST_F(Geracao, OneFilePerCnpjNamedAfterTheRepresentative)
{
    teste::UIRoteirizada ui;
    executa("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', '1')");
    // branch 7 of the same CNPJ is not selected but belongs to the file; the last row names the file
    executa("INSERT INTO PRC_FILIAL_agrup (CD_EMP, CD_FILIAL, CD_FILIAL_REP) VALUES (1, 7, 3)");
    ASSERT_TRUE(GeraArquivos(g, o, {1}, tela));
    EXPECT_EQ(arquivos(), std::vector<std::string>{"GRUPO_Filial_003_01-03-2024_a_31-03-2024.txt"});
    EXPECT_EQ(BuscaFiliaisCnpj(g, "11.222.333/0001-81"), "1,3,7");
    EXPECT_EQ(g.mFilialAtual, 3);
    EXPECT_EQ(BuscaFiliaisCnpj(g, ""), "");
    EXPECT_EQ(BuscaFiliaisCnpj(g, "x' OR '1'='1"), "");
}

TEST_F(Geracao, FixedObservationLinesOfMinasGeraisAndSaoPaulo)
{
    // Branch 2 with an entry item under DARE (MG), and a point-of-sale item with CST 60 and an entry with
    // substituted ICMS, which gets the exempt-and-other pair C195 993 (SP).
    executa("INSERT INTO GLB_CID (CD_CID, DS_CID, UF, CD_PAIS) VALUES (12, 'OUTRA', 'MG', 1058)");
    executa("UPDATE PRC_FILIAL SET CD_CID = 12, REGIME_ESPECIAL_ST = 0, FLAG_INF_ISENTOS_OUT_ST = 1 WHERE "
            "CD_FILIAL = 2");
    executa("INSERT INTO EST_NF_ENT_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, DT_ENT, CD_PROD, VLR_ISENTO, "
            "VLR_ICMS_SUBS) VALUES (1, 2, 20, 1, '2024-03-10 14:30:00', 501, 0, 0)");
    executa("INSERT INTO EST_NF_ENT_DAR_IT (CD_EMP, CD_FILIAL, CD_NF, CD_PROD) VALUES (1, 2, 20, 501)");
    executa("UPDATE EST_NF_ENT_IT_SPED SET VLR_ICMS_SUBS = 8 WHERE CD_EMP = 1 AND CD_FILIAL = 2 AND CD_DOC = 20");
    executa(
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, CD_TRIB_FC, QT_IT) "
        "VALUES (1, 2, 2, 1, '2024-03-06', 501, 1, '060', 1)");
    // The C195 lines of block C name these codes as written here: 994 and 993, not six digits.
    const std::pair<const char*, const char*> casos[] = {
        {"MG", "|0460|994|ICMS ST Interna - Recolhimento por operação|"},
        {"SP", "|0460|993|Isentos/Não Tributados,Outros e de ICMS ST|"},
    };
    for (const auto& [uf, esperada] : casos) {
        SCOPED_TRACE(uf);
        executa(std::string("UPDATE GLB_CID SET UF = '") + uf + "' WHERE CD_CID = 12");
        teste::UIRoteirizada ui;
        ASSERT_TRUE(GeraArquivos(g, o, {2}, tela)) << (ui.erros.empty() ? "" : ui.erros[0].detalhes);
        std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo("002"));
        EXPECT_EQ(std::count(linhas.begin(), linhas.end(), std::string(esperada)), 1);
    }
}

TEST_F(Geracao, SaoPauloCodesDefaultTheOutputStCodeOnlyForPointOfSaleItems)
{
    // One row per part (entry item, output item, point-of-sale item), the branch's codes all unset.
    executa("INSERT INTO EST_NF_ENT_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, DT_ENT, CD_PROD, VLR_ISENTO, "
            "VLR_ICMS_SUBS) VALUES (1, 2, 20, 1, '2024-03-10', 501, 5, 0)");
    executa("INSERT INTO EST_NF_SAI_IT (CD_EMP, CD_FILIAL, CD_NF, CD_IT, DT_EMI_NF, CD_PROD, VLR_ISENTO, "
            "VLR_ICMS_SUBS) VALUES (1, 2, 30, 1, '2024-03-11', 501, 5, 0)");
    executa("INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, CD_TRIB_FC) "
            "VALUES (1, 2, 2, 1, '2024-03-06', 501, 1, '060')");
    db::Recordset rs = AbreConsulta(SqlCodigosSP(o, "2"));
    std::vector<std::string> retidoSai;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        retidoSai.push_back(rs["COD_AJUSTE_ICMS_ST_RETIDO_OUTROS_SAI"].texto());
    EXPECT_EQ(retidoSai, (std::vector<std::string>{"", "", "SP90090104"}));
}

TEST_F(Geracao, MissingMapaResumoStopsAfterTheFirstFile)
{
    teste::UIRoteirizada ui;
    executa("INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
            "(1, 2, 9, 3, '2024-03-05', 0, 0)");
    EXPECT_FALSE(GeraArquivos(g, o, {1, 2}, tela));
    EXPECT_EQ(arquivos(), std::vector<std::string>{"GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt"});
    EXPECT_EQ(tela.mapas, (std::vector<std::string>{
                              "Não foi encontrado Mapa Resumo para a Filial 2 do dia 05, caixa 03",
                              "Corrija o(s) registro(s)  para que o arquivo seja gerado.",
                              "Veja Mapas resumos não gravados em: Ambrel Financeiro > Fechamento de Caixa > "
                              "Mapa Resumo > Consulta por Período."}));
}

TEST_F(Geracao, ProcedureWithAnotherColumnCountWritesNothing)
{
    struct Caso {
        int colunas;
        const char* mensagem;
    };
    for (Caso c : {Caso{157, kMsgAtualizarBanco}, Caso{159, kMsgAtualizarAplicativo}}) {
        std::string corpo = "SELECT 1 AS C1";
        for (int k = 2; k <= c.colunas; ++k)
            corpo += ", 1 AS C" + std::to_string(k);
        executa("UPDATE SYS_PROCEDIMENTOS SET CORPO = " + TextoSql(corpo) +
                " WHERE NOME = 'P_V_SPED_EST_NF_ENT'");
        teste::UIRoteirizada ui;
        EXPECT_FALSE(GeraArquivos(g, o, {1, 2}, tela));
        EXPECT_EQ(ui.textos(), std::vector<std::string>{c.mensagem});
        EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
        EXPECT_TRUE(arquivos().empty());
    }
}

TEST_F(Geracao, NfceQuestionAnsweredNoWritesNothing)
{
    executa("UPDATE PDV_VD SET FLAG_NFCE = 1 WHERE CD_VD = 1");
    teste::UIRoteirizada ui;
    ui.respostasCaixa = {vbNo};
    EXPECT_FALSE(GeraArquivos(g, o, {1, 2}, tela));
    ASSERT_EQ(ui.caixas.size(), 1u);
    EXPECT_EQ(ui.caixas[0].texto, kMsgVendasNfce);
    EXPECT_TRUE(ui.caixas[0].padraoNao);
    EXPECT_TRUE(arquivos().empty());
    EXPECT_EQ(tela.status, "");
}

// An NFC-e sale needs no reduction Z: "Sim" to the question about a printer till's NFC-e sales writes
// the files, though the NFC-e's day has no map; a coupon of that day without its map still stops the run.
TEST_F(Geracao, NfceQuestionAnsweredYesNeedsNoMapForTheNfceDay)
{
    const std::string nfce =
        "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
        "(1, 2, 41, 3, '2024-03-25', 0, 1)";
    struct Caso {
        const char* cupom; // a coupon of the same day, or none
        std::vector<std::string> arquivos;
        const char* mapa; // the missing map named, or none
    } casos[] = {
        {"",
         {"GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt", "GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt"},
         ""},
        {"INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
         "(1, 2, 42, 3, '2024-03-25', 0, 0)",
         {"GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt"},
         "Não foi encontrado Mapa Resumo para a Filial 2 do dia 25, caixa 03"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mapa);
        teste::BancoTeste banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                                nfce + ";" + c.cupom + ";");
        teste::UIRoteirizada ui;
        ui.respostasCaixa = {vbYes};
        EXPECT_EQ(GeraArquivos(g, o, {1, 2}, tela), std::string(c.mapa).empty())
            << (ui.erros.empty() ? "" : ui.erros[0].detalhes);
        ASSERT_EQ(ui.caixas.size(), 1u);
        EXPECT_EQ(ui.caixas[0].texto, kMsgVendasNfce);
        EXPECT_EQ(arquivos(), c.arquivos);
        EXPECT_EQ(tela.mapas.empty() ? "" : tela.mapas[0], c.mapa);
    }
}

TEST_F(Geracao, FailedRunLeavesTheEarlierFileIntact)
{
    {
        teste::UIRoteirizada ui;
        ASSERT_TRUE(GeraArquivos(g, o, {2}, tela));
    }
    const std::string bom = leTexto(arquivo("002"));
    executa("DROP TABLE V_SPED_EST_NF_SAI"); // the block C probe fails half-way through the file
    teste::UIRoteirizada ui;
    ui.respostasErro = {kRespostaCancelar};
    EXPECT_FALSE(GeraArquivos(g, o, {2}, tela));
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].detalhes.find("V_SPED_EST_NF_SAI"), std::string::npos) << ui.erros[0].detalhes;
    EXPECT_EQ(tela.limpezas, 1);
    EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    EXPECT_EQ(leTexto(arquivo("002")), bom);
    EXPECT_EQ(arquivos(), std::vector<std::string>{"GRUPO_Filial_002_01-03-2024_a_31-03-2024.txt"});
}

TEST_F(Geracao, WithoutMovementEveryBranchGetsAFileAndNoQuestion)
{
    teste::UIRoteirizada ui;
    o.CHK_SEM_MOV = true;
    ASSERT_TRUE(GeraArquivos(g, o, {7, 8}, tela));
    EXPECT_EQ(arquivos().size(), 2u);
    EXPECT_EQ(tela.status, "Exportação da(s) Filial(is) 8 concluída com sucesso.");
    EXPECT_TRUE(teste::confereArquivoSped(arquivo("007")).empty());
}

// A file without movement for a branch that has movement would replace the month's own file: the run
// stops before any file is written, naming the branch and its first document or sale.
TEST_F(Geracao, WithoutMovementABranchWithMovementStopsTheRunBeforeAnyFile)
{
    struct Caso {
        std::vector<int16_t> filiais;
        const char* sql; // run before, to leave the branch one kind of movement
        const char* texto;
    };
    const Caso casos[] = {
        {{7, 1}, "", "a filial 1 tem movimento no período (nota fiscal de entrada 10 (EST_NF_ENT) de 05/03/2024)"},
        {{2}, "DELETE FROM EST_NF_ENT WHERE CD_FILIAL = 2", "a filial 2 tem movimento no período (venda 2 (PDV_VD) de "
                                                          "06/03/2024)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        if (*c.sql) executa(c.sql);
        teste::UIRoteirizada ui;
        ui.respostasErro = {kRespostaCancelar};
        o.CHK_SEM_MOV = true;
        EXPECT_FALSE(GeraArquivos(g, o, c.filiais, tela));
        EXPECT_TRUE(arquivos().empty());
        ASSERT_EQ(ui.erros.size(), 1u);
        const std::string& m = ui.erros[0].detalhes;
        EXPECT_NE(m.find(c.texto), std::string::npos) << m;
        EXPECT_NE(m.find("Nenhum arquivo foi gerado"), std::string::npos) << m;
        EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    }
}

// An output of a movement no register declares (freight, electricity, gas, water, communication) would be
// left out of every file: in the period, or without an entry date and issued in it, it stops the run
// before any file is written, naming its branch, number, movement and model; out of the period it is no
// file's. The output's denied and voided flags are NULL (the insert names neither), which every
// statement reads as 0.
TEST_F(Geracao, AnOutputOfAMovementNoRegisterDeclaresStopsTheRunBeforeAnyFile)
{
    struct Caso {
        int tpMov;
        const char *modelo, *entrada, *emissao;
        const char* texto; // empty: the run publishes
    };
    const Caso casos[] = {
        {29, "'57'", "'2024-03-10'", "'2024-03-10'",
         "A NF de saída 1560 série 1 da filial 2 é do movimento 29 (TP_MOV), modelo \"57\" (COD_MOD): nenhum "
         "registro do arquivo declara a saída desse movimento"},
        {45, "NULL", "NULL", "'2024-03-31'",
         "NF de saída 1560 série 1 da filial 2 é do movimento 45 (TP_MOV), "
         "modelo vazio (COD_MOD)"},
        {47, "'22'", "'2024-04-01'", "'2024-03-31'", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tpMov);
        executa("DELETE FROM V_SPED_EST_NF_SAI WHERE CD_DOC = 1560;"
                " INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, SERIE, COD_MOD, TP_MOV, "
                "STS_NF,"
                " DT_ENT_SAI, DT_EMI_NF, NUM_ITEM, VLR_NF, VLR_ICMS_CAB, ALIQ_ICMS) VALUES (1, 2, 1560, "
                "1560, ' 1 ', " +
                std::string(c.modelo) + ", " + std::to_string(c.tpMov) + ", 0, " + c.entrada + ", " +
                c.emissao + ", 1, 100, 18, 18)");
        if (fs::exists(pastaSped())) fs::remove_all(pastaSped());
        teste::UIRoteirizada ui;
        if (*c.texto) ui.respostasErro = {kRespostaCancelar};
        const bool publicou = GeraArquivos(g, o, {1, 2}, tela);
        if (!*c.texto) {
            EXPECT_TRUE(publicou);
            EXPECT_EQ(arquivos().size(), 2u);
            continue;
        }
        EXPECT_FALSE(publicou);
        EXPECT_TRUE(arquivos().empty()); // branch 1's file neither
        ASSERT_EQ(ui.erros.size(), 1u);
        const std::string& m = ui.erros[0].detalhes;
        EXPECT_NE(m.find(c.texto), std::string::npos) << m;
        EXPECT_NE(m.find("Nenhum arquivo foi gerado"), std::string::npos) << m;
        EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    }
}

namespace {

// Output CT-e 2560 (movement 29, model 57) of the branch `filial`, with its flags as `flags` sets them.
void insereCte(int filial, const std::string& flags)
{
    ExecutaComando(
        "DELETE FROM V_SPED_EST_NF_SAI WHERE CD_DOC = 2560;"
        " INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, SERIE, COD_MOD, TP_MOV,"
        " STS_NF, NOTA_DENEGADA, INUTILIZADO, TP_SR_NFE, CHAVE_NFE, DT_ENT_SAI, DT_EMI_NF, NUM_ITEM,"
        " VLR_NF, VLR_ICMS_CAB, ALIQ_ICMS) VALUES (1, " +
        std::to_string(filial) +
        ", 2560, 2560, '1', '57', 29, 0, 0, 0, 1, '53240344555666000181570010000025601000025606',"
        " '2024-03-10', '2024-03-10', 1, 100, 18, 18);"
        " UPDATE V_SPED_EST_NF_SAI SET " +
        flags + " WHERE CD_DOC = 2560");
}

const char* const kCteParado =
    "A NF de saída 2560 série 1 da filial 2 é do movimento 29 (TP_MOV), modelo \"57\" "
    "(COD_MOD): nenhum registro do arquivo declara a saída desse movimento";

} // namespace

// A file of a CNPJ holds every branch of it: branch 2, given branch 1's CNPJ, is in the file of branch 1
// ticked alone, and its output CT-e stops the run as it does with both branches ticked.
TEST_F(Geracao, AGroupedFileStopsOnTheOutputOfABranchNotTicked)
{
    executa("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', '1');"
            " UPDATE PRC_FILIAL SET CGC = '11.222.333/0001-81' WHERE CD_FILIAL = 2");
    insereCte(2, "STS_NF = 0");
    for (const std::vector<int16_t>& filiais : {std::vector<int16_t>{1}, std::vector<int16_t>{1, 2}}) {
        SCOPED_TRACE(filiais.size());
        teste::UIRoteirizada ui;
        ui.respostasErro = {kRespostaCancelar};
        EXPECT_FALSE(GeraArquivos(g, o, filiais, tela));
        EXPECT_TRUE(arquivos().empty());
        ASSERT_EQ(ui.erros.size(), 1u);
        EXPECT_NE(ui.erros[0].detalhes.find(kCteParado), std::string::npos) << ui.erros[0].detalhes;
        EXPECT_EQ(tela.status, "Arquivo não foi gerado.");
    }
}

// The stop leaves out what the output query of the file leaves out by its settings, and nothing more:
// from layout 017 a denied or voided output outside the export file, or under the branch's setting; a
// cancelled one in the export file under CHK_REG_CANC_EXP; an NF-e without its key under the branch's
// setting. Such a CT-e is in no file, whatever its movement: the month publishes without a line of it.
// A regular or cancelled CT-e that the file would read stops the run naming it.
TEST_F(Geracao, TheStopLeavesOutWhatTheFilesOutputQueryLeavesOut)
{
    struct Caso {
        const char* nome;
        const char* flags;
        bool exportacao, canceladosExportacao;
        const char* configuracao; // a setting of branch 2, set to 1
        bool para;
    };
    const Caso casos[] = {
        {"regular", "STS_NF = 0", false, false, "", true},
        {"cancelled", "STS_NF = 1", false, false, "", true},
        {"denied", "NOTA_DENEGADA = 1", false, false, "", false},
        {"voided", "INUTILIZADO = 1", false, false, "", false},
        {"denied, flags otherwise NULL", "NOTA_DENEGADA = 1, INUTILIZADO = NULL", false, false, "", false},
        {"flags NULL", "NOTA_DENEGADA = NULL, INUTILIZADO = NULL", false, false, "", true},
        {"export file, denied", "NOTA_DENEGADA = 1", true, false, "", true},
        {"export file, denied, blocked", "NOTA_DENEGADA = 1", true, false,
         "BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA", false},
        {"export file, cancelled", "STS_NF = 1", true, false, "", true},
        {"export file without cancelled, cancelled", "STS_NF = 1", true, true, "", false},
        {"export file without cancelled, regular", "STS_NF = 0", true, true, "", true},
        {"without its key, keyless blocked", "CHAVE_NFE = ''", false, false,
         "BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED", false},
        {"with its key, keyless blocked", "STS_NF = 0", false, false,
         "BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executa("DELETE FROM PRC_FILIAL_CONFIG WHERE CD_FILIAL = 2");
        if (c.exportacao)
            executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
                    "'GERAR_SPED_FISCAL_EXPORTACAO', '1')");
        if (*c.configuracao)
            executa(
                std::string(
                    "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, '") +
                c.configuracao + "', '1')");
        o.CHK_REG_CANC_EXP = c.canceladosExportacao;
        insereCte(2, c.flags);
        if (fs::exists(pastaSped())) fs::remove_all(pastaSped());
        teste::UIRoteirizada ui;
        if (c.para) ui.respostasErro = {kRespostaCancelar};
        const bool publicou = GeraArquivos(g, o, {1, 2}, tela);
        if (c.para) {
            EXPECT_FALSE(publicou);
            EXPECT_TRUE(arquivos().empty());
            ASSERT_EQ(ui.erros.size(), 1u);
            EXPECT_NE(ui.erros[0].detalhes.find(kCteParado), std::string::npos) << ui.erros[0].detalhes;
            continue;
        }
        EXPECT_TRUE(publicou) << (ui.erros.empty() ? tela.status : ui.erros[0].detalhes);
        const fs::path arquivo2 = pastaSped() / (std::string("GRUPO_Filial_002_01-03-2024_a_31-03-2024") +
                                                 (c.exportacao ? "_EXP" : "") + ".txt");
        ASSERT_TRUE(fs::exists(arquivo2)) << testing::PrintToString(arquivos());
        for (const std::string& l : teste::leLinhasFiscais(arquivo2))
            EXPECT_EQ(l.find("|2560|"), std::string::npos) << l;
    }
}

// The block C probe reads an output's denied and voided flags as the output query does, a NULL as 0:
// it finds the document the writer reads, and not the one a flag at 1 leaves out (from layout 017).
TEST_F(Geracao, TheBlockCProbeFindsTheOutputsTheOutputQueryReads)
{
    ExecutaComando(SqlCriaEntradasC100()); // no entry staged
    g.mCodVersao = "018";
    const struct {
        const char* flags;
        bool lida;
    } casos[] = {
        {"NOTA_DENEGADA = 0, INUTILIZADO = 0", true},     {"NOTA_DENEGADA = NULL, INUTILIZADO = NULL", true},
        {"NOTA_DENEGADA = NULL, INUTILIZADO = 0", true},  {"NOTA_DENEGADA = 1, INUTILIZADO = NULL", false},
        {"NOTA_DENEGADA = NULL, INUTILIZADO = 1", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.flags);
        executa("DELETE FROM V_SPED_EST_NF_SAI WHERE CD_DOC = 2570;"
                " INSERT INTO V_SPED_EST_NF_SAI (CD_EMP, CD_FILIAL, CD_DOC, NR_DOC, SERIE, COD_MOD,"
                " TP_MOV, STS_NF, TP_SR_NFE, CHAVE_NFE, DT_ENT_SAI, DT_EMI_NF, NUM_ITEM) VALUES"
                " (1, 2, 2570, 2570, '1', '55', 1, 0, 1, '53240344555666000181550010000025701000025708',"
                " '2024-03-10', '2024-03-10', 1);"
                " UPDATE V_SPED_EST_NF_SAI SET " +
                std::string(c.flags) + " WHERE CD_DOC = 2570");
        EXPECT_EQ(!AbreConsulta("SELECT CD_DOC FROM V_SPED_EST_NF_SAI WHERE " +
                                CondicaoSaidasC100(g, o, "2", 0, ""))
                       .eof(),
                  c.lida);
        EXPECT_EQ(!AbreConsulta(SqlSondaBlocoC(g, o, "2")).eof(), c.lida);
    }
}

// The Redução Z extract writes no output document of any movement: an output CT-e of its branch leaves
// it as it is without one.
TEST_F(Geracao, TheReducaoZExtractIsTheSameWithAnOutputCte)
{
    executa("INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 2, "
            "'GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL', '1')");
    teste::UIRoteirizada ui;
    ASSERT_TRUE(GeraArquivos(g, o, {2}, tela));
    const std::string extrato = teste::leBytes(arquivo("002"));
    ASSERT_NE(extrato.find("|C400|"), std::string::npos) << extrato;
    insereCte(2, "STS_NF = 0");
    fs::remove_all(pastaSped());
    ASSERT_TRUE(GeraArquivos(g, o, {2}, tela)) << (ui.erros.empty() ? tela.status : ui.erros[0].detalhes);
    EXPECT_EQ(teste::leBytes(arquivo("002")), extrato);
    EXPECT_TRUE(ui.erros.empty());
}

TEST_F(Geracao, ClickAsksAndRestoresTheWindow)
{
    teste::UIRoteirizada ui;
    ui.respostasCaixa = {vbNo};
    bool validou = false;
    CMD_GERA_Click(g, o, {1}, tela, [&] { return validou = true; });
    EXPECT_FALSE(validou);
    ui.respostasCaixa = {vbYes};
    CMD_GERA_Click(g, o, {1}, tela, [&] { return validou = true; });
    EXPECT_TRUE(validou);
    EXPECT_TRUE(tela.frame);
    EXPECT_EQ(arquivos().size(), 1u);
}

TEST(ExisteCupomComNota, BranchListIsCheckedAndRewritten)
{
    ContextoGeracao g;
    OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    const std::string sql = Sql_Existe_Nota_Cupons(g, o, " 1, 2");
    EXPECT_NE(sql.find("N.CD_FILIAL IN ( 1,2) AND N.DT_ENT_SAI"), std::string::npos) << sql;
    for (const char* lista : {"1) OR (1=1", "1;DROP TABLE PDV_VD", ""})
        EXPECT_THROW(Sql_Existe_Nota_Cupons(g, o, lista), ErroSistema) << lista;
}
