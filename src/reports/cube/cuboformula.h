// CUBOFORMULA: the formula editor ("Editor de fórmulas"), a modal dialog in which a calculated fact's
// name, caption and expression are written from the lists of the cube's facts and a row of operator
// buttons, and checked by the cube's formula parser before the cube window adds the fact.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <string>
#include <vector>

#include "platform/cubo/cubo_visao.h"
#include "reports/cube/campo_cubo.h"

namespace ambrel {

class CUBOFORMULA : public QDialog {
    Q_OBJECT
  public:
    explicit CUBOFORMULA(QWidget* parent = nullptr);

    // Takes the descriptors from gCamposCubo (leaving it empty) and fills both lists from the cube.
    void CarregaFatos(cubo::CuboVisao& Cubo);
    bool IsStaticFact(const std::string& FactName) const;
    void Check(bool ShowMessage);
    void CheckEnabled();

    // Events.
    void btnInsMathSymbol_Click(int Index);
    void lstAvailFields_DblClick();
    void lstCalcFields_DblClick();
    void bbCheck_Click() { Check(true); }
    void bbOK_Click();
    void bbCancel_Click();

    int ModalResult = 0; // 0 cancelled, -1 confirmed

    QLabel* lblCalculatedFields;
    QListWidget* lstCalcFields;
    QLineEdit* eCaption;
    QLineEdit* eFieldName;
    QLineEdit* mFormula;
    std::array<QPushButton*, 6> btnInsMathSymbol{};
    QListWidget* lstAvailFields;
    QPushButton* bbCheck;
    QPushButton* bbOK;
    QPushButton* bbCancel;

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* e) override;

  private:
    void AtualizaBotaoParenteses();
    void insereNaFormula(const QString& texto);

    std::vector<CampoCubo> campos_;
    cubo::Cubo* cubo_ = nullptr;
};

} // namespace ambrel
