// Stand-in for the suite's generic search dialog (an outside component in the original): the caller
// fills the search fields and display formats, hands over caption, column layout, result columns,
// column list, fixed condition, selection mode and table text, and shows it modally. The person
// picks a search field, types a text (or a from-to range of dates), lists the matching rows and
// chooses one row (mode 0) or several (mode 1); the choice comes back in gRetornoPesquisa /
// gRetornoPesquisa2 or gContasSelecionadas. Typed text always reaches SQL as a quoted literal.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/array_grade.h"
#include "platform/db/valor.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ambrel {

class ModeloPesquisa;

// Search fields: row 0 caption, row 1 column searched, row 2 "LIKE" or "BETWEEN"; one entry per
// column of the array (an empty entry is no field).
extern ArrayGrade gPesqCampos;
// Display formats: row 0 the result column (0 = first of the column list), row 1 the format
// ("0000", "00", "dd/mm/yyyy", "standard", ...).
extern ArrayGrade gPesqFormatos;
// The chosen row's value of the return column (an empty text when nothing was chosen).
extern db::Valor gRetornoPesquisa;
// The chosen row's value of the second return column, when one was asked for.
extern db::Valor gRetornoPesquisa2;
// Mode 1: the first-column values of the chosen rows at (i, 0), i = 1 .. UpperBound(1).
extern ArrayGrade gContasSelecionadas;

struct ConfiguracaoPesquisa {
    std::string titulo;
    std::string layout;                // "> Código(10),< Imposto(60)"
    int colunaRetorno = 0;             // result column of gRetornoPesquisa
    std::optional<int> colunaRetorno2; // result column of gRetornoPesquisa2, when wanted
    std::string campos;                // column list (may start with DISTINCT)
    std::string condicao;              // fixed condition without WHERE; "" for none
    int modo = 0;                      // 0 one row, 1 several rows
    std::string tabela;                // table or join text
};

// One shown column of the layout text.
struct ColunaLayout {
    std::string titulo;
    int largura = 0; // characters
    Qt::Alignment alinhamento = Qt::AlignLeft;
};
std::vector<ColunaLayout> InterpretaLayout(const std::string& layout);

// A value as a display format writes it ("0000": at least four digits; "dd/mm/yyyy"; "standard":
// 1.234,56). Values a format cannot read are shown as they are.
std::string AplicaFormato(const db::Valor& valor, const std::string& formato);

class FRM_PESQUISA : public QDialog {
    Q_OBJECT
  public:
    explicit FRM_PESQUISA(QWidget* parent = nullptr);

    // The dialog's settable member: takes the configuration and the search fields and formats
    // as they stand in gPesqCampos and gPesqFormatos now.
    void InicializaVariaveis_Pesq(const ConfiguracaoPesquisa& cfg);
    const ConfiguracaoPesquisa& configuracao() const { return cfg_; }

    // Lists the rows that match the fixed condition and the typed filter. False when the filter
    // cannot be read (a date range that is not a date) or the query failed.
    bool Pesquisa();
    // The statement's condition for the current filter ("" when there is none); raises
    // ErroSistema 13 for a date range that is not a date.
    std::string condicaoAtual() const;
    // Takes the current row (mode 0) or the selected rows (mode 1) and closes the dialog.
    void Confirma();

    // Empties the results and runs the dialog modally (the lookups call Show with 1).
    void Show(int modal);

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void preparaResultado();

    ConfiguracaoPesquisa cfg_;
    struct Campo {
        std::string titulo, coluna, operador;
    };
    std::vector<Campo> campos_;
    ModeloPesquisa* modelo_; // the listed rows, read by the grid where they are
    QComboBox* cboCampo_;
    QLineEdit* txtPesquisa_;
    QLineEdit* txtAte_;
    QPushButton* cmdPesquisar_;
    QTableView* grid_;
    QPushButton* cmdOk_;
    QPushButton* cmdCancelar_;
};

// How a lookup shows the dialog once configured; by default FRM_PESQUISA::Show(1). Tests replace it
// to drive the dialog without a person.
extern std::function<void(FRM_PESQUISA&)> gExibePesquisa;

// Configures a new dialog and shows it (what each lookup does after filling the arrays).
void AbrePesquisa(const ConfiguracaoPesquisa& cfg);

} // namespace ambrel
