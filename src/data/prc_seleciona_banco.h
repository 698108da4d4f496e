// PRC_SELECIONA_BANCO: the database picker shown when VEMO2.INI holds several connection profiles.
// A double click on a row chooses that profile; closing the window or Esc chooses none.
#pragma once

#include <QDialog>

#include "data/perfis_conexao.h"

class QTableWidget;

namespace ambrel {

class PRC_SELECIONA_BANCO : public QDialog {
    Q_OBJECT
  public:
    explicit PRC_SELECIONA_BANCO(QWidget* parent = nullptr);

    // Fills the grid with one row per profile (server, database).
    void preenche(const std::vector<std::pair<std::string, std::string>>& linhas);
    // The chosen 1-based row, -1 when none (gIndiceBanco).
    int gIndiceBanco() const { return indice_; }
    QTableWidget* grade() const { return grid_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    QTableWidget* grid_ = nullptr;
    int indice_ = -1;
};

// The picker as the profile resolution's chooser.
class SeletorBancoQt : public SeletorBanco {
  public:
    int SelecionaBanco(const std::vector<std::pair<std::string, std::string>>& linhas) override;
};

} // namespace ambrel
