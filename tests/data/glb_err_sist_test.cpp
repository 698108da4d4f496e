/*
 * Drives one error dialog, never shown, through child widgets found by object name, in an order
 * that matters: the expanded layout, then the collapse, then the SQL and connection buttons while
 * it is still collapsed.
 */
#include "data/glb_err_sist.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace ambrel;

TEST(GLB_ERR_SIST, OpensExpandedWithButtonsByFlags)
{
    PedidoErro p;
    p.titulo = "Erro banco de dados";
    p.resumo = "resumo";
    p.detalhes = "9999 - falhou";
    p.ultimoSql = "SELECT X FROM Y";
    p.cancelarHabilitado = false;
    p.abortarHabilitado = false;
    GLB_ERR_SIST dlg(p);
    EXPECT_EQ(dlg.windowTitle(), "Erro banco de dados");
    EXPECT_EQ(dlg.height(), GLB_ERR_SIST::kAlturaExpandida);
    auto* detalhes = dlg.findChild<QPushButton*>("btnDetalhes");
    EXPECT_EQ(detalhes->text(), "&Detalhes <<");
    EXPECT_FALSE(dlg.findChild<QPushButton*>("btnCancelar")->isEnabled());
    EXPECT_FALSE(dlg.findChild<QPushButton*>("btnAbortar")->isEnabled());
    EXPECT_TRUE(dlg.findChild<QPushButton*>("btnRepetir")->isEnabled());
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("txtErro")->toPlainText(), "9999 - falhou");

    auto* txtErro = dlg.findChild<QPlainTextEdit*>("txtErro");
    EXPECT_LE(txtErro->geometry().bottom(), dlg.height());
    EXPECT_TRUE(txtErro->isEnabled());

    detalhes->click();
    EXPECT_EQ(dlg.height(), GLB_ERR_SIST::kAlturaRecolhida);
    EXPECT_EQ(detalhes->text(), "&Detalhes >>");
    // Disabled as well as out of view, so keyboard focus cannot land in a box below the visible
    // edge.
    EXPECT_FALSE(txtErro->isEnabled());
    // Collapsed: the summary and the buttons show, nothing of the details box.
    EXPECT_GE(txtErro->y(), dlg.height());
    // The search takes in every push button of the dialog, so one added later must fit the
    // collapsed height too.
    for (auto* b : dlg.findChildren<QPushButton*>())
        EXPECT_LE(b->geometry().bottom(), dlg.height()) << b->objectName().toStdString();

    dlg.findChild<QPushButton*>("BTN_SQL")->click();
    EXPECT_EQ(dlg.findChild<QPlainTextEdit*>("lblErro")->toPlainText(), "SELECT X FROM Y");
    // Showing the SQL gives no answer: the result is still kRespostaCancelar, even with
    // btnCancelar disabled, until btnParamConexao sets its own.
    EXPECT_EQ(dlg.resposta(), kRespostaCancelar);
    dlg.findChild<QPushButton*>("btnParamConexao")->click();
    EXPECT_EQ(dlg.resposta(), kRespostaConexao);
}
