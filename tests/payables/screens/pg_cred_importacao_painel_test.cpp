// The title-import panel of the payable-title screen: opening it, choosing and loading a file into
// its two grids, and saving the accepted titles in one transaction.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "fixture_pg_cred.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// Supplier 10 and branch 1 with their CNPJs; a second supplier of another company with the same one.
const char* kCadastros = R"SQL(
UPDATE PG_FORN SET CGC_CPF = '11222333/0001-81' WHERE CD_FORN = 10;
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, CGC_CPF) VALUES (2, 10, 'OUTRA EMPRESA', '11222333/0001-81');
UPDATE PRC_FILIAL SET CGC = '44.555.666/0001-72' WHERE CD_FILIAL = 1;
)SQL";

const std::string kForn = "11.222.333/0001-81", kFilial = "44555666000172";

std::string linha(const std::string& titulo, const std::string& valor, const std::string& resto = "")
{
    return kForn + ";" + titulo + ";05/03/2024;05/04/2024;" + valor + ";1,50;0;" + kFilial + resto + "\r\n";
}

// The scripted interface, running an action whenever pending window messages are let through.
struct UIReentrante : UIRoteirizada {
    std::function<void()> aoProcessar;
    void processaEventos() override
    {
        if (aoProcessar) aoProcessar();
    }
};

class ImportacaoPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kCadastros);
    }
    std::string arquivo(const std::string& bytes)
    {
        const std::string caminho =
            pasta.path().toStdString() + "/titulos" + std::to_string(++arquivos) + ".txt";
        std::ofstream(caminho, std::ios::binary) << bytes;
        return caminho;
    }
    QTableWidget* grade(const char* nome) { return tela->controle<QTableWidget>(nome); }
    // The data rows of a grid as "a|b|..." over the given columns.
    V linhasGrade(const char* nome, std::initializer_list<int> colunas)
    {
        V r;
        QTableWidget* g = grade(nome);
        for (int l = 1; l < g->rowCount(); ++l) {
            std::string t;
            for (int c : colunas) {
                if (!t.empty() || c != *colunas.begin()) t += "|";
                t += g->item(l, c) ? g->item(l, c)->text().toStdString() : "";
            }
            r.push_back(t);
        }
        return r;
    }
    // Opens the panel, types the amount, chooses the file and loads it.
    void carregaArquivo(const std::string& bytes, const char* valor)
    {
        tela->CmdImportaTitulos_Click();
        tela->controle<QLineEdit>("TxtImportar")->setText(valor);
        ui.respostasArquivo.push_back(arquivo(bytes));
        tela->cmdpegaarquivo_Click();
        tela->btnPesquisarTitulos_Click();
    }
    void grava()
    {
        ui.respostasCaixa.push_back(vbYes);
        tela->CmdGravarTitulos_Click();
    }
    bool painelAberto() { return !tela->controle<QWidget>("PFImportacao")->isHidden(); }
    QTemporaryDir pasta;
    int arquivos = 0;
};

} // namespace

TEST_F(ImportacaoPgCred, ChoosingAndLoadingTheFile)
{
    tela->CmdImportaTitulos_Click();
    EXPECT_TRUE(painelAberto());
    // No amount, no dialog; a path where no file is, no load.
    tela->cmdpegaarquivo_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Informe o valor a ser importado.");
    tela->btnPesquisarTitulos_Click();
    EXPECT_EQ(ui.caixas.back().texto, "Caminho do arquivo inválido.");

    // Three broken rules are three critique rows; the accepted line shows in the stored form's grid.
    const std::string bytes = linha("NF-001/2", "1234.5", ";obs") + kForn +
                              ";77;31/02/2024;05/04/2024;10;0;-1;" + kFilial + ";tres\r\n" +
                              "99.999.999/0001-91;78;05/03/2024;05/04/2024;20;0;0;" + kFilial + "\r\n";
    carregaArquivo(bytes, "1234,5");
    ASSERT_EQ(ui.dialogosArquivo.size(), 1u);
    EXPECT_FALSE(ui.dialogosArquivo[0].salvar);
    EXPECT_NE(ui.dialogosArquivo[0].filtro.find("*.txt;*.csv"), std::string::npos);
    EXPECT_NE(ui.dialogosArquivo[0].filtro.find("*.*"), std::string::npos);
    EXPECT_EQ(linhasGrade("MshImportar", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
              (V{"001|010|FORNECEDOR DEZ LTDA|0012|05/03/2024|05/04/2024|1.234,50|0,00|1,50|obs|1.234,50"}));
    EXPECT_EQ(linhasGrade("MshCriticas", {0, 1, 4, 6, 7, 8}),
              (V{"11222333/0001-81|77|10|-1|44555666/0001-72|Data de emissão inválida",
                 "11222333/0001-81|77|10|-1|44555666/0001-72|Valor do desconto inválido",
                 "99999999/0001-91|78|20|0|" + kFilial + "|Fornecedor não identificado"}));
    EXPECT_EQ(rotulo("LblTotImp"), "1.234,50");
    EXPECT_EQ(rotulo("LblVlrTotImpCritica"), "40,00");
    EXPECT_EQ(rotulo("LBL_INF_IMPORTACAO"), "Pesquisa concluída.");
    EXPECT_FALSE(tela->controle<QLineEdit>("TxtImportar")->isEnabled());
    EXPECT_TRUE(grade("MshCriticas")->isColumnHidden(10));

    // A line too short stops the load and names it; the rows read before it stay.
    ui.respostasErro.push_back(kRespostaCancelar);
    tela->controle<QLineEdit>("txtArquivo")
        ->setText(QString::fromStdString(
            arquivo(linha("5", "10") + kForn + ";6;05/03/2024;05/04/2024;10;0;0\r\n")));
    tela->btnPesquisarTitulos_Click();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].detalhes.find("Linha 2"), std::string::npos) << ui.erros[0].detalhes;
    EXPECT_EQ(linhasGrade("MshImportar", {3}), (V{"", "5"}));
    // The totals are those of the rows shown, and a file read in part is not saved, even when its
    // first rows alone would match the amount typed.
    EXPECT_EQ(rotulo("LblTotImp"), "10,00");
    EXPECT_EQ(rotulo("LblVlrTotImpCritica"), "0,00");
    EXPECT_FALSE(tela->controle<QWidget>("CmdGravarTitulos")->isEnabled());
    tela->controle<QLineEdit>("TxtImportar")->setText("10,00");
    const auto antes = estadoTabelas();
    tela->CmdGravarTitulos_Click();
    EXPECT_EQ(ui.caixas.back().texto,
              "O arquivo não foi carregado por completo. Carregue-o novamente antes de gravar.");
    EXPECT_EQ(estadoTabelas(), antes);

    // A file read whole can be saved again.
    tela->controle<QLineEdit>("txtArquivo")->setText(QString::fromStdString(arquivo(linha("5", "10"))));
    tela->btnPesquisarTitulos_Click();
    EXPECT_TRUE(tela->controle<QWidget>("CmdGravarTitulos")->isEnabled());
    EXPECT_EQ(rotulo("LblTotImp"), "10,00");
}

TEST_F(ImportacaoPgCred, FiveLinesAreFiveTitlesOrNone)
{
    std::string bytes;
    for (const char* n : {"0012", "13", "14", "15", "16"})
        bytes += linha(n, "100", std::string(";d'ag\xE7ua ") + n);
    carregaArquivo(bytes, "500,00");
    ASSERT_EQ(grade("MshImportar")->rowCount(), 6);

    // The total must be the typed amount to the cent.
    tela->controle<QLineEdit>("TxtImportar")->setText("500,01");
    const auto antes = estadoTabelas();
    grava();
    EXPECT_EQ(ui.caixas.back().texto,
              "O Valor do arquivo não confere com o valor a ser importado.Favor verificar o arquivo.");
    EXPECT_EQ(estadoTabelas(), antes);

    // The writer refusing the third title takes the first two back; the panel stays with its rows.
    tela->controle<QLineEdit>("TxtImportar")->setText("500,00");
    executaNativo("CREATE TRIGGER TERCEIRO BEFORE INSERT ON PG_CRED WHEN NEW.NR_TIT = '14' "
                  "BEGIN SELECT RAISE(ABORT, 'recusado'); END;");
    ui.respostasErro.push_back(kRespostaCancelar);
    grava();
    ASSERT_EQ(ui.erros.size(), 1u);
    EXPECT_NE(ui.erros[0].detalhes.find("Linha 3, título 14: "), std::string::npos) << ui.erros[0].detalhes;
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());
    EXPECT_EQ(grade("MshImportar")->rowCount(), 6);

    executaNativo("DROP TRIGGER TERCEIRO");
    {
        // When the save first lets window messages through, the panel is off and a second save is
        // ignored (it would ask an unscripted question).
        UIReentrante reentrante;
        bool habilitado = true, tentou = false;
        reentrante.aoProcessar = [&] {
            if (tentou) return;
            tentou = true;
            habilitado = tela->controle<QWidget>("PFImportacao")->isEnabled();
            tela->CmdGravarTitulos_Click();
        };
        reentrante.respostasCaixa.push_back(vbYes);
        tela->CmdGravarTitulos_Click();
        EXPECT_TRUE(tentou);
        EXPECT_FALSE(habilitado);
        EXPECT_EQ(reentrante.caixas.back().texto, "Titulos importados com Sucesso");
    }
    EXPECT_FALSE(painelAberto());
    EXPECT_EQ(tela->mEstado, 1);
    EXPECT_EQ(linhas("PG_CRED",
                     "NR_TIT, PARC, TP_DP, COB, CD_BC, CD_HIST, CD_FORN, CD_FILIAL, VLR_DP, "
                     "VLR_DESP_OUTR, ANO",
                     "NR_TIT", "CD_PG_CRED > 4"),
              (V{"12|1|2|1|1|11|10|1|100|1.5|2024", "13|1|2|1|1|11|10|1|100|1.5|2024",
                 "14|1|2|1|1|11|10|1|100|1.5|2024", "15|1|2|1|1|11|10|1|100|1.5|2024",
                 "16|1|2|1|1|11|10|1|100|1.5|2024"}));
    EXPECT_EQ(linhas("PG_CRED", "COUNT(DISTINCT NR_DP)", "1", "CD_PG_CRED > 4"), (V{"5"}));
    EXPECT_EQ(linhas("PG_CRED_NF", "NR_NF", "NR_NF"), (V{"12", "13", "14", "15", "16"}));
    EXPECT_EQ(linhas("PG_CRED", "HIST", "1", "NR_TIT = '12'"),
              (V{"IMPORTACAO POR ARQUIVO TEXTO \r\nDAGÇUA 0012"}));

    // The same file again: every line is a title already stored.
    carregaArquivo(bytes, "500,00");
    EXPECT_EQ(
        linhasGrade("MshCriticas", {1, 8}),
        (V{"0012|Titulo já existente para este fornecedor", "13|Titulo já existente para este fornecedor",
           "14|Titulo já existente para este fornecedor", "15|Titulo já existente para este fornecedor",
           "16|Titulo já existente para este fornecedor"}));
    EXPECT_EQ(rotulo("LblTotImp"), "0,00");
    grava();
    EXPECT_EQ(ui.caixas.back().texto,
              "Arquivo sem registros, não informado e/ou fora do Layout. Favor verificar o arquivo.");
}

TEST_F(ImportacaoPgCred, TheDefaultHistoryAndTheHistoryOfTheTitles)
{
    // Without a history of kind 2 the titles take history 0, inserted before the question.
    AbreConsulta("DELETE FROM CTB_HIST WHERE TP_HIST = 2");
    carregaArquivo(linha("21", "10"), "10,00");
    ui.respostasCaixa.push_back(vbNo);
    tela->CmdGravarTitulos_Click();
    EXPECT_EQ(linhas("CTB_HIST", "CD_HIST, DS_HIST, TP_HIST", "CD_HIST", "CD_HIST = 0"),
              (V{"0|NÃO DEFINIDO|-1"}));
    EXPECT_TRUE(painelAberto());
    grava();
    EXPECT_EQ(linhas("PG_CRED", "CD_HIST", "1", "NR_TIT = '21'"), (V{"0"}));
}

// The titles' bearer is the company's own "CARTEIRA" bank: another company's, first by code, is not.
TEST_F(ImportacaoPgCred, TheBearerIsTheCompanysWalletBank)
{
    executaNativo("INSERT INTO BC_BANCO (CD_EMP, CD_BC, DS_BC) VALUES (2, 0, 'CARTEIRA OUTRA EMPRESA')");
    carregaArquivo(linha("41", "10"), "10,00");
    grava();
    EXPECT_EQ(linhas("PG_CRED", "CD_EMP, CD_BC", "1", "NR_TIT = '41'"), (V{"1|1"}));
}

TEST_F(ImportacaoPgCred, TheTotalsAreTheSumsOfTheAmountsAsShown)
{
    // Each 100,005 shows (and is written) as 100,01: the file totals 200,02, not 200,01.
    carregaArquivo(linha("31", "100,005") + linha("32", "100.005"), "200,02");
    EXPECT_EQ(linhasGrade("MshImportar", {6, 10}), (V{"100,01|100,01", "100,01|100,01"}));
    EXPECT_EQ(rotulo("LblTotImp"), "200,02");
    tela->controle<QLineEdit>("txtArquivo")
        ->setText(QString::fromStdString(arquivo(linha("35", "-0,005") + linha("36", "-0,005"))));
    tela->btnPesquisarTitulos_Click();
    EXPECT_EQ(rotulo("LblVlrTotImpCritica"), "-0,02");
}

// What the title screen refuses on a save is a critique at the load, with the screen's message and no
// box: the locks on the issue date, the payables lock on the due date, the 500-day term and the user's
// right to post in the branch.
TEST_F(ImportacaoPgCred, TheTitleScreensRulesAreCritiquesAtTheLoad)
{
    const struct {
        const char* sql;
        const char* desfaz;
        const char* critica;
    } casos[] = {
        {"INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES (1, 1, '2024-03-31', "
         "0, 'N')",
         "DELETE FROM CTB_EXP_CTR", "Data com exportação fiscal já realizada."},
        {"INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES (1, 1, "
         "'2024-03-31', "
         "'N')",
         "DELETE FROM CTB_CONTROLE_EXPORTACAO", "Data com exportação contábil já realizada."},
        {"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-31')",
         "DELETE FROM BC_LANC_DT_CONC_BLQ", "Data com fechamento de conciliação bancária."},
        {"INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2024-04-30')", "DELETE FROM PG_CRED_VENCTO_BLQ",
         "Data com fechamento de contas a pagar."},
        {"DELETE FROM GLB_USU_FILIAL",
         "INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 1, 1)",
         "Usuário não autorizado a efetuar lançamentos na filial solicitada!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.critica);
        executaNativo(c.sql);
        tela->CmdImportaTitulos_Click();
        tela->controle<QLineEdit>("TxtImportar")->setText("10,00");
        tela->controle<QLineEdit>("txtArquivo")->setText(QString::fromStdString(arquivo(linha("41", "10"))));
        const size_t caixas = ui.caixas.size();
        tela->btnPesquisarTitulos_Click();
        EXPECT_EQ(ui.caixas.size(), caixas);
        EXPECT_EQ(linhasGrade("MshCriticas", {1, 8}), (V{std::string("41|") + c.critica}));
        EXPECT_EQ(rotulo("LblTotImp"), "0,00");
        executaNativo(c.desfaz);
    }
    // More than 500 days, unless the setting allows it.
    const std::string longo = kForn + ";42;05/03/2024;05/09/2025;10;0;0;" + kFilial + "\r\n";
    carregaArquivo(longo, "10,00");
    EXPECT_EQ(
        linhasGrade("MshCriticas", {1, 8}),
        (V{"42|Vencimento da duplicata superior à 500 dias, Entre em contato com o setor financeiro."}));
    executaNativo("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, "
                  "'FLAG_PERMITE_DT_VENC_MAIOR', '600')");
    carregaArquivo(longo, "10,00");
    EXPECT_EQ(linhasGrade("MshImportar", {3}), (V{"42"}));
}

// A file whose lines end in LF alone gives every line; a repeated line is a critique of the second.
TEST_F(ImportacaoPgCred, LinesEndingInLfAndARepeatedLine)
{
    std::string bytes = linha("51", "10") + linha("52", "20") + linha("051", "30");
    for (size_t p; (p = bytes.find("\r\n")) != std::string::npos;)
        bytes.replace(p, 2, "\n");
    carregaArquivo(bytes, "30,00");
    EXPECT_EQ(linhasGrade("MshImportar", {3, 9}), (V{"51|", "52|"}));
    EXPECT_EQ(linhasGrade("MshCriticas", {1, 8}), (V{"051|Título repetido no arquivo: o mesmo da linha 1"}));
    EXPECT_EQ(grade("MshCriticas")->item(1, 8)->toolTip(), "Linha 3 do arquivo");
    grava();
    EXPECT_EQ(ui.caixas.back().texto, "Titulos importados com Sucesso");
    EXPECT_EQ(linhas("PG_CRED", "NR_TIT, VLR_DP", "NR_TIT", "CD_PG_CRED > 4"), (V{"51|10", "52|20"}));
}

// The same file at two workstations: what the other stored after this load is refused at the save,
// naming its lines, and nothing of the file is written; no box opens while the rows are held.
TEST_F(ImportacaoPgCred, TheSameFileAtTwoWorkstationsIsStoredOnce)
{
    const std::string bytes = linha("61", "10") + linha("62", "20") + linha("63", "30");
    carregaArquivo(bytes, "60,00");
    ASSERT_EQ(linhasGrade("MshImportar", {3}), (V{"61", "62", "63"}));
    OutraEstacao(banco.arquivo())
        .executa(
            {"INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_TIT, CD_FORN, VLR_DP, STS_DP) VALUES "
             "(1, 1, 90, '62', 10, 20, 0)"});
    const auto antes = estadoTabelas();
    UiProfundidade outra;
    outra.respostasCaixa.push_back(vbYes);
    tela->CmdGravarTitulos_Click();
    EXPECT_EQ(outra.caixas.back().texto, "Titulo já existente para este fornecedor.\r\nLinha(s) do arquivo: 2"
                                         "\r\nNenhum título do arquivo foi gravado.");
    EXPECT_EQ(outra.profundidades, (std::vector<int>{0, 0}));
    EXPECT_EQ(estadoTabelas(), antes);
    EXPECT_TRUE(painelAberto());
}

// A lock set after the load: the save refuses, names the line and the title, and shows the refusal
// only once the transaction is undone.
TEST_F(ImportacaoPgCred, ASaveRefusalNamesTheLineAfterTheRollback)
{
    // The first line is critiqued: the title refused is the file's line 2, the grid's first row.
    carregaArquivo("99.999.999/0001-91;70;05/03/2024;05/04/2024;5;0;0;" + kFilial + "\r\n" +
                       linha("71", "10") + linha("72", "20"),
                   "30,00");
    executaNativo("INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2024-04-30')");
    const auto antes = estadoTabelas();
    UiProfundidade outra;
    outra.respostasCaixa.push_back(vbYes);
    outra.respostasErro.push_back(kRespostaCancelar);
    tela->CmdGravarTitulos_Click();
    ASSERT_EQ(outra.erros.size(), 1u);
    EXPECT_NE(outra.erros[0].detalhes.find("Linha 2, título 71: Data de vencimento bloqueada"),
              std::string::npos)
        << outra.erros[0].detalhes;
    for (const auto& c : outra.caixas)
        EXPECT_EQ(c.texto.find("títtulos"), std::string::npos) << c.texto;
    for (int p : outra.profundidades)
        EXPECT_EQ(p, 0);
    EXPECT_EQ(estadoTabelas(), antes);
}
