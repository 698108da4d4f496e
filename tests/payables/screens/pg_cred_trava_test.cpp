// Another station's lock met by the title screen's save with the tax payables panel: the save ends
// whole (one dialog, nothing written, the connection outside any transaction), whether the lock ends
// while the dialog is open or outlasts the save, and the saves that follow write once.
#include <QLineEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>

#include "fixture_pg_cred.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using V = std::vector<std::string>;

// IRRF and ISS with their collectors, expense accounts and histories.
const char* kImpostosRetidos = R"SQL(
UPDATE GLB_DESP_REC SET TP_DESP_REC = 0, TP = 1, RATEIO_CENTRO_CUSTO = 0, STS_CNT = 0;
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 20, 'RECEITA FEDERAL', 'RFB'),
  (1, 21, 'PREFEITURA', 'PREF');
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 301, CD_FORN = 20, CD_HIST = 7 WHERE CD_CTR = 1;
UPDATE GLB_IMPOSTOS SET CD_DESP_REC = 302, CD_FORN = 21, CD_HIST = 5 WHERE CD_CTR = 4;
)SQL";

// Another station holding the whole database (its own connection to the file), and the scripted
// interface on which that station acts while the error dialog is open.
class EstacaoExclusiva {
  public:
    explicit EstacaoExclusiva(const std::filesystem::path& arquivo)
    {
        con_.abreSqlite(arquivo);
        motor_ = &dynamic_cast<db::MotorSqlite&>(*con_.motor());
    }
    void trava(const char* inicio) { motor_->executaNativo(inicio); }
    void solta() { motor_->executaNativo("ROLLBACK"); }

  private:
    db::Conexao con_;
    db::MotorSqlite* motor_ = nullptr;
};

struct UiNoErro : UIRoteirizada {
    std::function<void()> noErro;
    std::vector<int> profundidades;
    std::string mostraErro(const PedidoErro& p) override
    {
        profundidades.push_back(gConexao.profundidadeTransacao());
        if (noErro) std::exchange(noErro, nullptr)();
        return UIRoteirizada::mostraErro(p);
    }
};

class TravaPgCred : public TelaPgCred {
  protected:
    void SetUp() override
    {
        TelaPgCred::SetUp();
        executaNativo(kImpostosRetidos);
    }
    // A new title of supplier 10 for 300,00 withholding IRRF 4,50 and ISS 6,00, up to its panel.
    void tituloNoPainel()
    {
        digitaTituloFornecedor10();
        if (HasFatalFailure()) return;
        tela->mArrayImpostos.ReDim(1, 4, 1, 7);
        const V irrf{"0001", "IRRF", "300,00", "1,50", "4,50", "Não", "1,50"};
        const V iss{"0004", "ISS", "300,00", "2,00", "6,00", "Não", "2,00"};
        for (int c = 1; c <= 7; ++c) {
            tela->mArrayImpostos.SetValue(1, c, irrf[c - 1]);
            tela->mArrayImpostos.SetValue(2, c, iss[c - 1]);
        }
        tela->TotalizaImpostos();
        ui.respostasCaixa = {vbYes, vbYes};
        tela->Acao_momento();
        ASSERT_FALSE(tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden());
    }
};

} // namespace

// Another station holds the whole database (its reads and writes wait) or its writing (its reads go
// on, the first write waits: the title's key drawn in a batch of its own): the lock is met inside the
// save's transaction, which the dialog undoes. "Cancelar" ends the save whole whether the lock ends
// while the dialog is open or outlasts the save; nothing is written, the connection holds no
// transaction, and the saves that follow, on this screen and on another, write once.
TEST_F(TravaPgCred, ALockMetByThePanelsSaveEndsItWhole)
{
    struct EsperaCurta {
        const int antes = db::MotorSqlite::esperaBloqueio();
        EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(100); }
        ~EsperaCurta() { db::MotorSqlite::defineEsperaBloqueio(antes); }
    } espera;
    long duplicataRateada = 0;
    for (const char* trava : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"})
        for (const bool terminaNoDialogo : {true, false}) {
            SCOPED_TRACE(std::string(trava) +
                         (terminaNoDialogo ? ", ending while the dialog is open" : ", outlasting the save"));
            executaNativo("DELETE FROM PG_CRED WHERE CD_PG_CRED > 4; DELETE FROM PG_CRED_NF; "
                          "DELETE FROM PG_CRED_IMPOSTO; DELETE FROM PG_CRED_PG_CRED_IMP_RETIDO; "
                          "DELETE FROM PG_CRED_IMPOSTO_VINCULADO");
            tituloNoPainel();
            const V antes = estadoTabelas();
            EstacaoExclusiva outra(banco.arquivo());
            UiNoErro uiTrava;
            outra.trava(trava);
            if (terminaNoDialogo) uiTrava.noErro = [&] { outra.solta(); };
            uiTrava.respostasErro = {kRespostaCancelar};
            tela->CMD_EFETUAR_GRAVACAO_Click();
            if (!terminaNoDialogo) outra.solta();
            ASSERT_EQ(uiTrava.erros.size(), 1u);
            EXPECT_EQ(uiTrava.erros[0].resumo, db::kMsgBancoEmUso);
            EXPECT_FALSE(uiTrava.erros[0].repetirHabilitado);
            EXPECT_EQ(uiTrava.profundidades, std::vector<int>{0}); // undone before the dialog
            EXPECT_EQ(uiTrava.textos(), V{});
            EXPECT_EQ(gConexao.profundidadeTransacao(), 0);
            EXPECT_TRUE(sqlite3_get_autocommit(static_cast<db::MotorSqlite*>(gConexao.motor())->handle()));
            EXPECT_EQ(estadoTabelas(), antes);
            EXPECT_FALSE(tela->controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden());
            EXPECT_EQ(tela->mEstado, 2);

            // Saved again: the title, its document and the two tax payables, once.
            UiNoErro uiDepois;
            tela->CMD_EFETUAR_GRAVACAO_Click();
            EXPECT_EQ(uiDepois.textos(), V{"Registro gravado com sucesso."});
            EXPECT_TRUE(uiDepois.erros.empty());
            EXPECT_EQ(linhas("PG_CRED", "CD_FORN, VLR_DP, NR_TIT, STS_DP", "CD_PG_CRED", "CD_PG_CRED > 4"),
                      (V{"10|300|900|0", "20|4.5|900 - IRRF|0", "21|6|900 - ISS|0"}));
            EXPECT_EQ(contaLinhas("PG_CRED_NF"), 3);
            EXPECT_EQ(contaLinhas("PG_CRED_PG_CRED_IMP_RETIDO"), 2);
            EXPECT_EQ(contaLinhas("PG_CRED_IMPOSTO"), 2);
            duplicataRateada = std::stol(linhas("PG_CRED", "NR_DP", "NR_DP", "NR_TIT = '900'").at(0));
        }

    // Another screen's save: the expense lines of the last title saved, split in two.
    PG_DESP_RAT rateio;
    rateio.Form_Load();
    rateio.controle<QLineEdit>("TXT_FILIAL")->setText("1");
    rateio.controle<QLineEdit>("TxtDUP")->setText(QString::number(duplicataRateada));
    rateio.controle<QLineEdit>("TxtAno")->setText("1");
    rateio.TxtAno_LostFocus();
    rateio.Acao_momento();
    ASSERT_EQ(rateio.mEstado, 2);
    GradeDados* despesas = rateio.controle<GradeDados>("TDBGridDespesa");
    ASSERT_TRUE(despesas->editaCelula(1, 2, "60"));
    ASSERT_TRUE(despesas->editaCelula(2, 0, "301"));
    ASSERT_TRUE(despesas->editaCelula(2, 2, "40"));
    ui.respostasCaixa = {vbYes};
    rateio.Gravar();
    const V textos = ui.textos();
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Registro gravado com sucesso!"), textos.end());
    EXPECT_EQ(
        linhas("PG_DESP_RAT INNER JOIN PG_DESP_RAT_PG_CRED L ON L.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP",
               "CD_DESP_REC, VLR_DESP", "CD_DESP_REC", "L.NR_DP = " + std::to_string(duplicataRateada)),
        (V{"300|180", "301|120"}));
}
