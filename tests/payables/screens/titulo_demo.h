// A title typed on the demo's title screen (in its mode 2): supplier 10, title 9001, issued on
// 10/03/2025 and due on 10/04/2025, history 2, bank 341, the value given, and its expense line on the
// one account the search offers the master user's group (402), picked there.
#pragma once

#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

#include "payables/screens/pg_cred.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"

namespace ambrel::teste {

inline void DigitaTituloDemo(PG_CRED& tela, const char* valor)
{
    auto anterior = gExibePesquisa;
    gExibePesquisa = [](FRM_PESQUISA& f) {
        ASSERT_TRUE(f.Pesquisa());
        auto* grade = f.findChild<QTableView*>("GRD_RESULTADO");
        ASSERT_EQ(grade->model()->rowCount(), 1);
        grade->selectRow(0);
        f.Confirma();
    };
    tela.controle<QLineEdit>("TxtCd_Forn")->setText("0010");
    tela.controle<QLineEdit>("Txt_Titulo")->setText("9001");
    tela.controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2025");
    tela.controle<CaixaMascara>("MSK_DTVENCTO")->defineText("10/04/2025");
    tela.controle<QLineEdit>("TXT_CD_HIST")->setText("002");
    tela.controle<DataCombo>("Cbo_Banc")->defineBoundText(db::Valor(341LL));
    tela.controle<QLineEdit>("Txt_Valor")->setText(QString::fromUtf8(valor));
    tela.ValorSaiu("Txt_Valor");
    PesquisaDespesaReceitaUsuario(1, 0);
    gExibePesquisa = anterior;
    tela.PreencheDespesasSelecionadas();
}

} // namespace ambrel::teste
