// The cube's save and export dialogs, opened as the cube opens them (no name suggested), start in the
// user's documents folder, never in the folder the program was started from.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include "data/ui_qt.h"
#include "reports/cube/consulta_dinamica.h"
#include "reports/cube/cuboapresentacao.h"
#include "support/banco_teste.h"
#include "support/pasta_temporaria.h"

using namespace ambrel;

TEST(PastaDialogosCubo, TheSaveAndExportDialogsOpenInTheUsersDocuments)
{
    teste::BancoTeste banco(
        "INSERT INTO PDV_VD_IT (CD_EMP, CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, "
        "VLR_DESC_TOT_RAT) VALUES (1, 1, 1, 1, '2025-03-05', 10, 1, 12.90, 0.5)");
    UIQt qt;
    InterfaceUsuario* anterior = DefineUI(&qt);
    // Started from a checkout: the working folder is anything but the documents folder.
    teste::PastaTemporaria trabalho;
    const QString inicial = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(trabalho.caminho().string()));
    const QString documentos = QDir(PastaDocumentosUsuario()).absolutePath();
    ASSERT_NE(documentos, QDir::currentPath());

    // The period the report asks first, accepted as proposed.
    bool periodoPedido = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialogo = qobject_cast<DialogoPeriodo*>(QApplication::activeModalWidget())) {
            periodoPedido = true;
            dialogo->accept();
        }
    });
    CUBOAPRESENTACAO* cubo = AbreConsultaDinamica();
    EXPECT_TRUE(periodoPedido);
    ASSERT_NE(cubo, nullptr);
    for (const char* chave : {"cmd_salva", "tbHTML", "tbExcel", "tbCSV", "tbPDF"}) {
        SCOPED_TRACE(chave);
        QString pasta;
        bool visto = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                visto = true;
                pasta = dialogo->directory().absolutePath();
                dialogo->reject();
            }
        });
        QAction* botao = cubo->Botao(chave);
        ASSERT_NE(botao, nullptr);
        botao->trigger();
        EXPECT_TRUE(visto);
        EXPECT_EQ(pasta.toStdString(), documentos.toStdString());
    }
    cubo->close();
    QDir::setCurrent(inicial);
    DefineUI(anterior);
}
