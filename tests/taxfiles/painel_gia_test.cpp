// The GIA panel of the tax-file window offscreen: the search into the grid and its label, the search
// without rows or without branches, the due-date and start-date checks, and the panel's "Gerar
// Arquivo".
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "data/consultas.h"
#include "platform/caixa_mascara.h"
#include "support/banco_teste.h"
#include "support/estrutura_gia.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/window/glb_gera_arq.h"

namespace ambrel {
namespace {

// Group 1 with branches 7 and 8 (SP). Branch 7: one 5.102 in March 2025. Branch 8: 25 CFOPs in
// April 2025.
const char* kFixture = R"SQL(
INSERT INTO GLB_CID (CD_CID, DS_CID, UF) VALUES (1, 'SAO PAULO', 'SP');
INSERT INTO PRC_GRP_ECON VALUES (1, 'Grupo SP', 0);
INSERT INTO GLB_USU_PRC_GRP_ECON VALUES (1, 1);
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, NM_FANT, CGC, INSC_EST, CD_CID, ORDEM_LST_FILIAL, STS_FILIAL) VALUES
    (1, 7, 'Paulista', '11.222.333/0007-77', '110.042.490.114', 1, 1, 0),
    (1, 8, 'Pinheiros', '11.222.333/0008-58', '110.042.505.117', 1, 2, 0);
INSERT INTO PRC_GRP_ECON_PRC_FILIAL VALUES (1, 7, 1), (1, 8, 1);
INSERT INTO GLB_USU_FILIAL VALUES (1, 7, 1), (1, 8, 1);
INSERT INTO FP_CONTABILISTA (CD_EMP, FLAG_SPED, RZ_CONTABILISTA, CGC_CPF) VALUES (1, 1, 'Contabil', '123.456.789-09');
INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, DT_ENT, TIPO, CFOP, UF_FILIAL, UF_DEST, FLAG_NAO_GERA_GIA,
    VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS, VLR_BASE_SUBS, VLR_ICMS_SUBS,
    VLR_ICMS_RET) VALUES
    (1, 7, '2025-03-10', 'SAIDA', '5.102', 'SP', 'SP', 0, 1234.56, 1000, 180, 0, 0, 0, 0, 2.5);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25)
INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, DT_ENT, TIPO, CFOP, UF_FILIAL, UF_DEST, FLAG_NAO_GERA_GIA,
    VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS, VLR_BASE_SUBS, VLR_ICMS_SUBS)
    SELECT 1, 8, '2025-04-15', 'SAIDA', '5.' || (100 + i), 'SP', 'SP', 0, 10, 10, 1, 0, 0, 0, 0 FROM n;
)SQL";

// Looks a child up by object name and by type T, so a widget of another class under the same name
// counts as not found. A miss is recorded with the name, but EXPECT does not stop the test and
// null is returned; callers use the result at once, so name and type must both match.
template <class T> T* filho(QWidget& w, const char* nome)
{
    T* c = w.findChild<T*>(nome);
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

// Each test gets its own database and window, already opened on the GIA panel, so no rows,
// messages or dates pass from one test to the next through these members.
class PainelGia : public ::testing::Test {
  protected:
    PainelGia() : banco_(kFixture)
    {
        // Fixes today at 10 April 2025 before the window loads. The default period (the month
        // before, March) and the due-date check both depend on this day.
        gRelogioServidor = [] { return DataHora{2025, 4, 10}; };
        janela_.Form_Load();
        filho<QRadioButton>(janela_, "OPT_GIA")->setChecked(true); // reference month 03/2025
        janela_.CMD_GIA_Click();
    }

    CaixaMascara* caixa(const char* nome) { return filho<CaixaMascara>(janela_, nome); }
    // Row 0 is the header, so the first record is row 1. The cell must hold an item, because its
    // text is read without a null check.
    QString celula(int linha, int coluna)
    {
        return filho<QTableWidget>(janela_, "FLEX_GIA")->item(linha, coluna)->text();
    }
    std::string inf() { return filho<QLabel>(janela_, "LBL_INF_GIA")->text().toStdString(); }
    QPushButton* gera() { return filho<QPushButton>(janela_, "CMD_GERA_GIA"); }
    // Setting the text moves no focus, so the handler for leaving the start date is called by
    // hand; it carries the month into MSK_DT_INVENT. The end date is written last, so it stands
    // whatever the handler does.
    void periodo(const char* inicio, const char* fim)
    {
        caixa("MSK_DT3")->defineText(inicio);
        janela_.MSK_DT3_LostFocus();
        caixa("MSK_DT4")->defineText(fim);
    }

    // Declaration order matters: the database is built first and destroyed last, so it outlives
    // the window that works on it.
    teste::BancoTeste banco_;
    teste::UIRoteirizada ui_;
    GLB_GERA_ARQ janela_;
};

TEST_F(PainelGia, SearchFillsTheGridAndTheFileIsWrittenFromIt)
{
    EXPECT_EQ(caixa("MSK_DT3")->Text(), "01/03/2025");
    EXPECT_EQ(caixa("MSK_DT4")->Text(), "31/03/2025");
    EXPECT_FALSE(gera()->isEnabled());
    janela_.CMD_PESQUISA_GIA_Click();
    auto* grid = filho<QTableWidget>(janela_, "FLEX_GIA");
    // Header plus one record: branch 8 is searched too, but its sales are all in April, outside
    // the default period.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(celula(0, 2), QString::fromUtf8("Vlr.Contábil"));
    EXPECT_EQ(celula(1, 0), "007");
    EXPECT_EQ(celula(1, 1), "5.102");
    EXPECT_EQ(celula(1, 2), "1.234,56");
    EXPECT_EQ(celula(1, 3), "1.000,00");
    EXPECT_EQ(celula(1, 5), "0,00"); // a NULL amount no longer reaches the grid: the search stops on it
    EXPECT_EQ(celula(1, 9), "110042490114");
    EXPECT_EQ(celula(1, 10), "11222333000777");
    EXPECT_EQ(celula(1, 12), "SP");
    // This column keeps the plain number, 2.5 as "2,5", while the amounts before it get two
    // decimals and a thousands separator.
    EXPECT_EQ(celula(1, 13), "2,5");
    // Comparing the two conditions checks both sides at once: columns 9 to 12 have zero width and
    // the other ten do not.
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(grid->columnWidth(c) == 0, c >= 9 && c <= 12) << c;
    EXPECT_TRUE(grid->item(1, 2)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(inf(), " 0001 Registro encontrado.");
    EXPECT_TRUE(gera()->isEnabled());

    caixa("MSK_DT_VENCTO")->defineText("25/04/2025");
    gera()->click();
    EXPECT_EQ(ui_.textos(), std::vector<std::string>{"Arquivo Gerado com sucesso."});
    // The drive letter becomes a folder under the test root, and the file name is the month of the
    // searched period, 03_2025.
    const auto arquivo = banco_.raiz() / "C" / "GIA" / "03_2025.prf";
    EXPECT_EQ(filho<QLabel>(janela_, "LBL_CAMINHO_GIA")->text().toStdString(), arquivo.string());
    EXPECT_EQ(teste::ConfereArquivoGia(teste::leBytes(arquivo)), std::vector<std::string>{});
    EXPECT_TRUE(gera()->isEnabled());

    // Closing the panel clears it and the file can no longer be written from the cleared grid.
    filho<QWidget>(janela_, "Image4")->metaObject()->invokeMethod(filho<QWidget>(janela_, "Image4"), "click");
    EXPECT_TRUE(filho<QWidget>(janela_, "PfGia")->isHidden());
    EXPECT_FALSE(gera()->isEnabled());
    EXPECT_EQ(caixa("MSK_DT_VENCTO")->Text(), "  /  /    ");
    // Clearing leaves an empty row 1 under the header, so the cell still exists and reads as empty
    // text.
    EXPECT_EQ(celula(1, 2), "");
}

TEST_F(PainelGia, SearchCountsItsRowsAndASearchWithoutRowsDisablesTheFile)
{
    periodo("01/04/2025", "30/04/2025");
    EXPECT_EQ(caixa("MSK_DT_INVENT")->Text(), "04/2025");
    janela_.CMD_PESQUISA_GIA_Click();
    EXPECT_EQ(inf(), "0025 Registros encontrados.");
    // The fixture gives branch 8 the codes 5.101 to 5.125, one row each: 25 records and the
    // header.
    EXPECT_EQ(filho<QTableWidget>(janela_, "FLEX_GIA")->rowCount(), 26);
    EXPECT_TRUE(gera()->isEnabled());

    // Searching again after a successful search matters here: the button is enabled and the grid
    // full, and both must be reset.
    periodo("01/05/2025", "31/05/2025");
    janela_.CMD_PESQUISA_GIA_Click();
    EXPECT_EQ(ui_.textos(),
              std::vector<std::string>{"Nenhum registro encontrado para os parâmetros informados."});
    EXPECT_FALSE(gera()->isEnabled());
    // An empty result has the same row count as a single record, so the count alone cannot tell
    // them apart; the button state does.
    EXPECT_EQ(filho<QTableWidget>(janela_, "FLEX_GIA")->rowCount(), 2);
}

TEST_F(PainelGia, SearchWithoutBranchesRunsNoQuery)
{
    auto* filiais = filho<QListWidget>(janela_, "LST_FILIAL");
    for (int i = 0; i < filiais->count(); ++i)
        filiais->item(i)->setCheckState(Qt::Unchecked);
    janela_.CMD_PESQUISA_GIA_Click();
    EXPECT_EQ(ui_.textos(), std::vector<std::string>{"Informe a filial!"});
    // The database is new for this test, so a missing #CFOP shows that the search stopped before
    // creating its work table.
    EXPECT_FALSE(ExisteTabela("#CFOP"));
    EXPECT_FALSE(gera()->isEnabled());
}

TEST_F(PainelGia, DueDateBeforeTodayBecomesToday)
{
    // Around today, 10/04/2025: the day before is raised to today, today and the day after stay,
    // and a text that is no real date is left alone.
    const std::pair<const char*, const char*> casos[] = {{"09/04/2025", "10/04/2025"},
                                                         {"10/04/2025", "10/04/2025"},
                                                         {"11/04/2025", "11/04/2025"},
                                                         {"31/02/2025", "31/02/2025"}}; // left for the writer
    for (auto [digitado, fica] : casos) {
        caixa("MSK_DT_VENCTO")->defineText(digitado);
        janela_.MSK_DT_VENCTO_LostFocus();
        EXPECT_EQ(caixa("MSK_DT_VENCTO")->Text(), fica) << digitado;
    }
    // Checked once after the four cases, so a single message means that only the first case
    // warned.
    EXPECT_EQ(ui_.textos(),
              std::vector<std::string>{"A data de vencimento não pode ser inferior à data do dia!"});
}

// The file's month and its data both come from the search: a start date changed afterwards (a date of
// another month, or one that is not a date) names no other file and fills no other month.
TEST_F(PainelGia, AStartDateChangedAfterTheSearchChangesNeitherTheMonthNorTheData)
{
    struct Caso {
        const char* data;
        std::vector<std::string> mensagens;
    };
    const Caso casos[] = {
        {"01/04/2025", {"Arquivo Gerado com sucesso."}},
        {"32/13/2025", {"Data inválida.", "Arquivo Gerado com sucesso."}},
    };
    const auto pasta = banco_.raiz() / "C" / "GIA";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.data);
        // Both cases write the same file name, so a file left by the first would hide a failure in
        // the second. The messages are emptied for the same reason.
        std::filesystem::remove_all(pasta);
        ui_.caixas.clear();
        periodo("01/03/2025", "31/03/2025");
        janela_.CMD_PESQUISA_GIA_Click();
        caixa("MSK_DT_VENCTO")->defineText("25/04/2025");
        caixa("MSK_DT3")->defineText(c.data);
        janela_.MSK_DT3_LostFocus();
        // Makes sure the change really reached the month field; if it still showed 03/2025, the
        // checks below would prove nothing.
        EXPECT_NE(caixa("MSK_DT_INVENT")->Text(), "03/2025");
        gera()->click();
        EXPECT_EQ(ui_.textos(), c.mensagens);
        // Exactly one file may exist, so a second one named after the changed date would be
        // caught. ASSERT stops before the read if the count is wrong.
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(pasta), std::filesystem::directory_iterator()),
                  1);
        const std::string bytes = teste::leBytes(pasta / "03_2025.prf");
        // The text starts with the CNPJ of branch 7 and ends in 202503, the searched month, not
        // the 04/2025 typed afterwards.
        EXPECT_NE(bytes.find("11222333000777000000001202503"), std::string::npos) << bytes;
    }
}

} // namespace
} // namespace ambrel
