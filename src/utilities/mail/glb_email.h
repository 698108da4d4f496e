// GLB_EMAIL ("Email"): shows one internal message of the table GLB_EMAIL (sender, recipient, subject,
// text) and lets the reader mark it as received. The code that opens it fills the four display
// fields and the two hidden labels (message number and originating branch) after the form loads.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QTextEdit;

namespace ambrel {

class GLB_EMAIL : public QWidget {
    Q_OBJECT
  public:
    explicit GLB_EMAIL(QWidget* parent = nullptr);

    void Limpar();

    QLabel* LBL_DE;
    QLabel* LBL_PARA;
    QLabel* LBL_ASSUNTO;
    QTextEdit* txtMsg;
    QCheckBox* CHK_EMAIL;
    QLabel* LBL_NR_CTR;
    QLabel* LBL_FILIAL_ORIG;

  private:
    void Form_Load();
    void CHK_EMAIL_Click();
};

// The UPDATE condition of a message: "CD_EMP =<company> AND CD_FILIAL =<branch> AND CD_CTR =<number>",
// from the integers the two hidden labels hold. Raises ErroSistema when a label holds no integer.
std::string CondicaoMensagem(int empresa, const std::string& filial, const std::string& numero);

} // namespace ambrel
