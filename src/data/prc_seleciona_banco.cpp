// The database picker window.
#include "data/prc_seleciona_banco.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/twips.h"

namespace ambrel {

// Shows a modal grid of server addresses and database names and turns a double-click into the
// 1-based number of the chosen row. SelecionaBanco fills the grid before exec() starts the event
// loop and asks for the index once it ends; the accept or reject result is not read, so the index
// alone carries the answer.
PRC_SELECIONA_BANCO::PRC_SELECIONA_BANCO(QWidget* parent) : QDialog(parent)
{
    setObjectName("PRC_SELECIONA_BANCO");
    setWindowTitle(QString::fromUtf8("Seleciona o banco para conexão"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    resize(Pixels(6165), Pixels(3375));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName("Grid_Bancos");
    grid_->setToolTip(QString::fromUtf8("Relação dos servidores disponíveis"));
    const QString blancos(26, ' ');
    auto* c0 = new QTableWidgetItem(QString::fromUtf8("Endereço do servidor") + blancos);
    auto* c1 = new QTableWidgetItem(QString::fromUtf8("Nome do banco de dados") + blancos);
    c0->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c1->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->setHorizontalHeaderItem(0, c0);
    grid_->setHorizontalHeaderItem(1, c1);
    grid_->verticalHeader()->hide(); // the two columns are all the grid shows: no row numbers
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(grid_);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        // Row 0 gives 1 and row 2 gives 3; rows keep the order of `linhas`, so the entry is at
        // index minus one.
        indice_ = linha + 1;
        accept();
    });
}

void PRC_SELECIONA_BANCO::preenche(const std::vector<std::pair<std::string, std::string>>& linhas)
{
    // Dropping the rows also deletes their items but keeps the headers, so a second call replaces
    // the list instead of adding to it.
    grid_->setRowCount(0);
    for (const auto& [servidor, banco] : linhas) {
        int r = grid_->rowCount();
        grid_->insertRow(r);
        auto* s = new QTableWidgetItem(QString::fromStdString(servidor));
        s->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 0, s);
        auto* b = new QTableWidgetItem(QString::fromStdString(banco));
        b->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid_->setItem(r, 1, b);
    }
}

void PRC_SELECIONA_BANCO::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Set here because QDialog's own Escape handling would only reject; -1 cannot clash with a
        // row, as those start at 1.
        indice_ = -1;
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void PRC_SELECIONA_BANCO::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Subtracting half the dialog's size centres it: screen centre (959, 539) and a 400x200 dialog
    // give (760, 440).
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

int SeletorBancoQt::SelecionaBanco(const std::vector<std::pair<std::string, std::string>>& linhas)
{
    PRC_SELECIONA_BANCO dlg;
    dlg.preenche(linhas);
    dlg.exec();
    return dlg.gIndiceBanco();
}

} // namespace ambrel
