// GLB_IMP_CTB: the small launcher window "Configuração\Exportação contábil e Fiscal " with three
// buttons that open the suite's configuration screen, the tax-file window and the accounting-movement
// screen modally. No code of the program opens it; closing it ends the program.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace ambrel {

// How "Movimento fiscal" opens the tax-file window modally over its parent and returns when it
// closes. The tax-file window installs it (the shell does not know that window); while nothing is
// installed the button says the screen is not available, as the other two do.
std::function<void(QWidget*)>& AberturaMovimentoFiscal();

class GLB_IMP_CTB : public QWidget {
    Q_OBJECT
  public:
    explicit GLB_IMP_CTB(QWidget* parent = nullptr);

    // How each button shows its target screen modally. "Movimento fiscal" opens the tax-file window
    // (AberturaMovimentoFiscal); the configuration and accounting-movement screens belong to the
    // suite, outside this program: by default their buttons say so.
    std::function<void()> abreConfiguracao;
    std::function<void()> abreMovimentoFiscal;
    std::function<void()> abreMovimentoContabil;

    void CmdConf_Click();
    void CMD_FISCAL_Click();
    void CMD_BANC_Click();

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    QPushButton* CmdConf;
    QPushButton* CMD_FISCAL;
    QPushButton* CMD_BANC;
    QLabel* LBL_VERSAO;
};

} // namespace ambrel
