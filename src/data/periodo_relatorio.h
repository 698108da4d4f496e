// The period a report reads, asked as the system's reports ask it: a dialog of two dates ("Data
// Inicial", "Data Final") with the server's current month proposed. The dates typed are checked as the
// tax-file window checks its period; a fault is shown and the dialog asked again with what was typed.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "data/interface_usuario.h"
#include "platform/data_hora.h"

namespace ambrel {

class CaixaMascara;

struct PeriodoRelatorio {
    DataHora inicio;
    DataHora fim;
};

// The proposal of PedePeriodoRelatorio: the first and last days of the server's current month.
PedidoPeriodo PeriodoMesAtual(const std::string& titulo);

// Asks the period through the program's user interface; nothing when the user cancels.
std::optional<PeriodoRelatorio> PedePeriodoRelatorio(const std::string& titulo);

// The dialog that the program's user interface shows for a period.
class DialogoPeriodo : public QDialog {
    Q_OBJECT
  public:
    explicit DialogoPeriodo(const PedidoPeriodo& pedido, QWidget* parent = nullptr);
    RespostaPeriodo resposta() const;

    CaixaMascara* MSK_DT1;
    CaixaMascara* MSK_DT2;
};

} // namespace ambrel
