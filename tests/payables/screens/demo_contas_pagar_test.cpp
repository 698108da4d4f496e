// The demo database's payables agree with themselves: balances and statuses with V_PG_DEB, every
// settlement with its posting and link, and the payable-title screen loads its titles; the sample
// title-import file has its accepted and refused lines.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

#include "data/banco_demo.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_importacao.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"
#include "titulo_demo.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
std::string scriptsDemo()
{
    std::string sql;
    for (const auto& arquivo : ScriptsDemo()) {
        std::ifstream f(arquivo, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        sql += s.str() + "\n";
    }
    return sql;
}
} // namespace

TEST(DemoContasPagar, BalancesStatusesAndPostingsAgree)
{
    BancoTeste banco(scriptsDemo());
    UIRoteirizada ui;
    // Each title's stored balance is its V_PG_DEB balance; its status follows that balance.
    db::Recordset rs =
        AbreConsulta("SELECT PG_CRED.CD_PG_CRED, PG_CRED.SLD_DP, PG_CRED.STS_DP, V_PG_DEB.VLR_SLD, "
                     "PG_CRED.VLR_DP + PG_CRED.VLR_DESP_OUTR AS TOTAL FROM PG_CRED INNER JOIN V_PG_DEB ON "
                     "V_PG_DEB.CD_EMP = PG_CRED.CD_EMP AND V_PG_DEB.CD_FILIAL = PG_CRED.CD_FILIAL AND "
                     "V_PG_DEB.CD_PG_CRED = PG_CRED.CD_PG_CRED ORDER BY PG_CRED.CD_PG_CRED");
    std::set<long long> status;
    for (; !rs.eof(); rs.moveNext()) {
        SCOPED_TRACE(rs["CD_PG_CRED"].texto());
        const Decimal saldo = rs["VLR_SLD"].decimal(), total = rs["TOTAL"].decimal();
        const long long sts = rs["STS_DP"].inteiro();
        status.insert(sts);
        EXPECT_EQ(rs["SLD_DP"].decimal(), saldo);
        if (sts == 1) {
            EXPECT_TRUE(saldo.zero());
        } else if (sts == 2) {
            EXPECT_TRUE(saldo > Decimal(0) && saldo < total);
        } else {
            EXPECT_EQ(saldo, total);
        }
    }
    EXPECT_EQ(status, (std::set<long long>{0, 1, 2, 3, 5, 6, 7, 8}));
    // Every settlement has its posting, linked.
    EXPECT_EQ(
        AbreConsulta("SELECT COUNT(*) AS N FROM PG_DEB WHERE NOT EXISTS (SELECT 1 FROM PG_DEB_BC_LANC INNER "
                     "JOIN BC_LANC ON BC_LANC.CD_EMP = PG_DEB_BC_LANC.CD_EMP AND BC_LANC.CD_BC_LANC = "
                     "PG_DEB_BC_LANC.CD_BC_LANC WHERE PG_DEB_BC_LANC.CD_EMP = PG_DEB.CD_EMP AND "
                     "PG_DEB_BC_LANC.CD_FILIAL = PG_DEB.CD_FILIAL AND PG_DEB_BC_LANC.CD_PG_CRED = "
                     "PG_DEB.CD_PG_CRED AND PG_DEB_BC_LANC.CD_DP_LANC = PG_DEB.CD_DP_LANC)")["N"]
            .inteiro(),
        0);

    // Every bank is active: the master-data editor shows its Status.
    EXPECT_EQ(AbreConsulta("SELECT COUNT(*) AS N FROM BC_BANCO WHERE STS_BANCO IS NULL OR STS_BANCO <> 0")["N"]
                  .inteiro(),
              0);

    // The screen finds every title of the demo.
    PG_CRED tela;
    tela.Form_Load();
    for (long titulo = 1; titulo <= 13; ++titulo) {
        tela.BuscaPgCred(titulo);
        EXPECT_EQ(tela.mCdPgCred, titulo);
    }
    // The payments tab of the partly settled instalment; a partly settled title without payments is
    // stored and shown as open.
    tela.BuscaPgCred(2);
    auto* pagamentos = tela.controle<QTableWidget>("MSHFlexGridPagamentos");
    ASSERT_EQ(pagamentos->rowCount(), 2);
    EXPECT_EQ(pagamentos->item(1, 1)->text(), "0001");
    EXPECT_EQ(pagamentos->item(1, 9)->text(), "100,00");
    EXPECT_EQ(tela.controle<QLabel>("LBL_TOTAL_PAGAMENTO")->text(), "100,00");
    AbreConsulta("UPDATE PG_CRED SET STS_DP = 2 WHERE CD_PG_CRED = 3");
    tela.BuscaPgCred(3);
    EXPECT_EQ(tela.controle<QLabel>("LBL_SIT")->text(), "NÃO LIQUIDADA");
    EXPECT_EQ(AbreConsulta("SELECT STS_DP FROM PG_CRED WHERE CD_PG_CRED = 3")["STS_DP"].inteiro(), 0);
    tela.BuscaPgCred(10);
    EXPECT_EQ(tela.controle<QLabel>("LBL_SIT")->text(), "DUPLICATA BLOQUEADA");
    tela.BuscaPgCred(13);
    EXPECT_TRUE(tela.controle<QLabel>("LBL_DUP_CONC")->text().startsWith("DUP. CONCILIADA PELO DDA"));
}

TEST(DemoContasPagar, TheImportFileHasAcceptedAndRefusedLines)
{
    BancoTeste banco(scriptsDemo());
    std::ifstream f(ScriptsDemo().front().parent_path() / "titulos_importacao.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    auto r = LeArquivoTitulos(bytes, ConsultasImportacaoBanco(1));
    ASSERT_TRUE(r.completa()) << r.erro;
    std::vector<std::string> aceitos, criticas;
    Decimal total;
    for (const auto& t : r.aceitos) {
        aceitos.push_back(std::to_string(t.filial) + "|" + std::to_string(t.fornecedor) + "|" +
                          t.tituloGravado);
        total += t.valor;
    }
    for (const auto& c : r.criticas)
        criticas.push_back(std::to_string(c.linha) + "|" + c.critica);
    EXPECT_EQ(aceitos, (std::vector<std::string>{"1|10|4601", "1|10|4602", "2|12|881"}));
    EXPECT_EQ(total, Decimal::deTexto("2670.40").value());
    EXPECT_EQ(criticas,
              (std::vector<std::string>{"5|Fornecedor não identificado", "6|Data de emissão inválida",
                                        "6|Valor do título inválido", "6|Valor do desconto inválido",
                                        "7|Filial destino não identificada"}));
}

// A title typed on the demo: the expense search lists the account the master user's group may post
// to, the expense lines take it, and the title saves with its apportionment.
TEST(DemoContasPagar, ATypedTitleFindsItsExpenseAccountAndSaves)
{
    BancoTeste banco(scriptsDemo());
    UIRoteirizada ui;
    PG_CRED tela;
    tela.Form_Load();
    tela.Acao_momento();
    ASSERT_EQ(tela.mEstado, 2);
    DigitaTituloDemo(tela, "250,00");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    ui.respostasCaixa = {vbYes, vbYes}; // the save, and the title as a provision
    tela.Acao_momento();
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(AbreConsulta("SELECT COUNT(*) AS N FROM PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED ON "
                           "PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND PG_DESP_RAT_PG_CRED.CD_RAT_DESP "
                           "= PG_DESP_RAT.CD_RAT_DESP INNER JOIN PG_CRED ON PG_CRED.CD_EMP = "
                           "PG_DESP_RAT_PG_CRED.CD_EMP AND PG_CRED.CD_FILIAL = PG_DESP_RAT_PG_CRED.CD_FILIAL "
                           "AND PG_CRED.NR_DP = PG_DESP_RAT_PG_CRED.NR_DP WHERE PG_CRED.NR_TIT = '9001' AND "
                           "PG_DESP_RAT.CD_DESP_REC = 402 AND PG_DESP_RAT.VLR_DESP = 250")["N"]
                  .inteiro(),
              1);
}

// A stored title loaded from the demo and saved untouched (with the company's setting that opens a
// provision for editing): the check that the row is still as it was loaded lets it through, its
// dates, nulls and amounts read back as they were stored.
TEST(DemoContasPagar, ALoadedTitleSavesUntouched)
{
    BancoTeste banco(scriptsDemo() + "UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                                     "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO';");
    UIRoteirizada ui;
    PG_CRED tela;
    tela.Form_Load();
    tela.BuscaPgCred(13);
    ASSERT_EQ(tela.mCdPgCredCarregado, 13);
    ASSERT_EQ(tela.mEstado, 4);
    // Title 13 (brought by a DDA file, with its bar code) has no expense line; the save asks for one.
    if (tela.mArrayDespesas.UpperBound(1) < 1) tela.mArrayDespesas.ReDim(1, 10, 1, 6);
    for (auto [c, v] : {std::pair{1, "0402"}, {2, "SERVICOS"}, {3, "100,00"}, {4, "180,00"}, {5, "03/2025"}})
        tela.mArrayDespesas.SetValue(1, c, v);
    // The save, the DDA bar code whose amount differs from the net value, the title as a provision.
    ui.respostasCaixa = {vbYes, vbYes, vbYes};
    tela.Acao_momento();
    ASSERT_FALSE(ui.caixas.empty());
    EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    EXPECT_EQ(AbreConsulta("SELECT COUNT(*) AS N FROM PG_CRED WHERE CD_FILIAL = 1 AND NR_DP = 2500010 AND PARC = 1 "
                           "AND STS_DP = 0 AND VLR_DP = 180")["N"]
                  .inteiro(),
              1);
}

// Supplier 12 collects the taxes its own title 12 withholds, so the title's tax payables are the
// supplier's too and carry copies of the title's documents. A second document added and saved, the
// title re-opened and that document's amount typed again: taken, and both documents saved again.
TEST(DemoContasPagar, ATitleWhoseSupplierCollectsItsTaxesKeepsEveryDocument)
{
    BancoTeste banco(scriptsDemo() + "UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                                     "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO';");
    UIRoteirizada ui;
    // In the demo's month: the tax payables fall due after the title's emission, not after today.
    const auto relogio = gRelogioServidor;
    gRelogioServidor = [] { return DataHora{2025, 3, 12, 9, 0, 0}; };
    struct Relogio {
        std::function<DataHora()> anterior;
        ~Relogio() { gRelogioServidor = anterior; }
    } restaura{relogio};
    PG_CRED tela;
    tela.Form_Load();
    auto* notas = tela.controle<GradeDados>("TDBGridNotasFiscais");
    // The save, the title as a provision, and the tax payables' panel when it opens.
    auto grava = [&] {
        ui.respostasCaixa = {vbYes, vbYes};
        tela.Acao_momento();
        if (!tela.controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden()) tela.CMD_EFETUAR_GRAVACAO_Click();
        ASSERT_FALSE(ui.caixas.empty());
        EXPECT_EQ(ui.caixas.back().texto, "Registro gravado com sucesso.");
    };
    auto documentos = [] {
        std::vector<std::string> r;
        for (db::Recordset rs = AbreConsulta("SELECT NR_NF, VLR_NF FROM PG_CRED_NF WHERE NR_DP = 2500009 "
                                             "ORDER BY NR_NF");
             !rs.eof(); rs.moveNext())
            r.push_back(rs["NR_NF"].texto() + "|" + rs["VLR_NF"].texto());
        return r;
    };
    tela.BuscaPgCred(12);
    ASSERT_EQ(tela.mEstado, 4);
    ASSERT_TRUE(notas->editaCelula(2, 0, "89"));
    ASSERT_TRUE(notas->editaCelula(2, 1, "10/03/2025"));
    ASSERT_TRUE(notas->editaCelula(2, 2, "500"));
    tela.controle<QLineEdit>("Txt_Valor")->setText("1.500,00");
    tela.mArrayDespesas.SetValue(1, 4, "1.500,00");
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    grava();
    ASSERT_EQ(documentos(), (std::vector<std::string>{"88|1000", "89|500"}));

    db::Recordset titulo =
        AbreConsulta("SELECT CD_PG_CRED FROM PG_CRED WHERE NR_DP = 2500009 AND STS_DP <> 3");
    tela.BuscaPgCred(static_cast<long>(titulo["CD_PG_CRED"].inteiro()));
    ASSERT_EQ(tela.mEstado, 4);
    ASSERT_EQ(notas->celula(2, 0), "000089");
    ui.caixas.clear();
    EXPECT_TRUE(notas->editaCelula(2, 2, "500"));
    EXPECT_TRUE(ui.caixas.empty()) << ui.caixas.front().texto;
    EXPECT_EQ(notas->celula(2, 0), "000089");
    grava();
    EXPECT_EQ(documentos(), (std::vector<std::string>{"88|1000", "89|500"}));
}

// Loading a title never widens the form: its longest texts (the title's kind, the DDA file's path)
// wrap within the room the form had empty.
TEST(DemoContasPagar, EveryTitleLoadsWithinTheEmptyFormsWidth)
{
    BancoTeste banco(scriptsDemo());
    UIRoteirizada ui;
    PG_CRED tela;
    tela.Form_Load();
    tela.show();
    const QWidget* corpo = tela.findChild<QWidget*>("corpoRolagem");
    ASSERT_NE(corpo, nullptr);
    const int largura = corpo->minimumSizeHint().width();
    for (long titulo = 1; titulo <= 13; ++titulo) {
        tela.BuscaPgCred(titulo);
        QApplication::processEvents();
        EXPECT_LE(corpo->minimumSizeHint().width(), largura) << titulo;
    }
    // the texts are there, whole in their tool tips
    tela.BuscaPgCred(1);
    EXPECT_EQ(tela.controle<QLabel>("Lbl_TP")->text(), QString::fromUtf8("DUPLICATA PROVENIENTE LANÇAMENTO MANUAL"));
    EXPECT_TRUE(tela.controle<QLabel>("Lbl_TP")->wordWrap());
}
