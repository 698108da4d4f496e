// The payable-title screen on a small payables database: four titles (a three-instalment duplicate
// with a blocked third instalment, and a forecast), the branch's bank and a supplier.
#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "../engines/fixture_pagar.h"
#include "payables/screens/pg_cred.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"

namespace ambrel::teste {

inline const char* kTitulos = R"SQL(
UPDATE PRC_FILIAL SET CD_BC = 341, NM_FANT = 'MATRIZ' WHERE CD_FILIAL = 1;
INSERT INTO BC_BANCO (CD_EMP, CD_BC, DS_BC) VALUES (1, 1, 'CARTEIRA'), (1, 341, 'ITAU'), (1, 237, 'BRADESCO');
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT) VALUES (1, 10, 'FORNECEDOR DEZ LTDA', ' DEZ ');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESC,
                     VLR_DEVOLUCAO, VLR_JUROS, VLR_DESP_OUTR, SLD_DP, STS_DP, TP_DP, COB, CD_HIST, HIST, CD_BC,
                     DT_EMIS, DT_VENCTO, DT_CAD, CD_USU, TIPO_FATURA) VALUES
  (1, 1, 1, 2024, 2400001, 1, 10, 'NF 1', 100, 15, 5, 1, 2.5, 103.5, 0, 2, 1, 7, 'HIST', 237, '2024-03-01',
   '2024-04-01', '2024-03-01', 1, 0),
  (1, 1, 2, 2024, 2400001, 2, 10, 'NF 1', 100, 0, 0, 0, 0, 100, 1, 2, 0, 7, NULL, 237, '2024-03-01', '2024-05-01',
   '2024-03-01', 1, 0),
  (1, 1, 3, 2024, 2400001, 3, 10, 'NF 1', 100, 0, 0, 0, 0, 100, 0, 2, 0, 7, NULL, 237, '2024-03-01', '2024-06-01',
   '2024-03-01', 1, 1),
  (1, 1, 4, 2024, 992400001, 1, 10, 'PREV', 50, 0, 0, 0, 0, 50, 0, 5, 0, 7, NULL, 237, '2024-03-01', '2024-04-01',
   '2024-03-01', 1, 0);
INSERT INTO PG_CRED_BLQ (CD_EMP, CD_FILIAL, CD_PG_CRED, DT_CAD) VALUES (1, 1, 3, '2024-03-02');
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 1, 1);
)SQL";

// Typed key by key into the editor of a cell of a data grid on its tab (its window shown and active)
// and committed with Enter; rows from 1, grid columns from 0.
inline void DigitaCelula(GradeDados* g, int linha, int coluna, const char* texto)
{
    if (auto* abas = qobject_cast<QTabWidget*>(g->parentWidget()->parentWidget()->parentWidget()))
        abas->setCurrentWidget(g->parentWidget());
    g->setFocus();
    g->setCurrentIndex(g->model()->index(linha - 1, coluna));
    g->scrollTo(g->currentIndex());
    g->edit(g->currentIndex());
    QLineEdit* editor = nullptr;
    for (auto* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e; // the one just opened, not a closed one yet to go
    ASSERT_NE(editor, nullptr) << "no editor in column " << coluna;
    editor->selectAll();
    QTest::keyClicks(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

class TelaPgCred : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kTitulos);
        // The search dialog closes without a choice unless a test chooses for it.
        exibePesquisa = gExibePesquisa;
        gExibePesquisa = [](FRM_PESQUISA&) {};
        tela = std::make_unique<PG_CRED>();
        tela->Form_Load();
    }
    void TearDown() override
    {
        tela.reset();
        gExibePesquisa = exibePesquisa;
    }
    QString texto(const char* nome) { return tela->controle<QLineEdit>(nome)->text(); }
    QString rotulo(const char* nome) { return tela->controle<QLabel>(nome)->text(); }
    void carrega(int dup, int parc)
    {
        tela->controle<QLineEdit>("TxtDUP")->setText(QString::number(dup));
        tela->controle<QLineEdit>("TxtParc")->setText(QString::number(parc));
        tela->BuscaPgCred(0);
    }
    void poe(const char* campo, const char* texto) { tela->controle<QLineEdit>(campo)->setText(texto); }
    // A new title of supplier 10 for 300,00 with one expense line, typed up to its taxes.
    void digitaTituloFornecedor10(const char* titulo = "900")
    {
        tela->Acao_momento();
        ASSERT_EQ(tela->mEstado, 2);
        poe("TxtCd_Forn", "00010");
        poe("Txt_Titulo", titulo);
        tela->controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2024");
        tela->controle<CaixaMascara>("MSK_DTVENCTO")->defineText("10/04/2024");
        poe("TXT_CD_HIST", "007");
        tela->controle<QTextEdit>("TXT_HIST")->setPlainText("SERVICOS");
        tela->controle<DataCombo>("Cbo_Banc")->defineBoundText(db::Valor(237LL));
        poe("Txt_Valor", "300,00");
        tela->ValorSaiu("Txt_Valor");
        tela->mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [c, v] :
             {std::pair{1, "0300"}, {2, "ALUGUEL"}, {3, "100,00"}, {4, "300,00"}, {5, "03/2024"}})
            tela->mArrayDespesas.SetValue(1, c, v);
    }
    std::unique_ptr<PG_CRED> tela;
    std::function<void(FRM_PESQUISA&)> exibePesquisa;
};

} // namespace ambrel::teste
