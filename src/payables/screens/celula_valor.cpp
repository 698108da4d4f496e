// Money cells of the payables grids (see celula_valor.h).
#include "payables/screens/celula_valor.h"

#include <QString>

#include "data/mensagens.h"
#include "payables/screens/pg_telas_apoio.h"
#include "shell/controles.h"

namespace ambrel {

// Turns the text of a money box or cell into a Decimal and shows the refusal itself, so callers
// only test the result. ValorDigitadoCelula names the place from the grid's header and row, passes
// the text to ValorDigitado and turns a missing value into a cancelled edit.
std::optional<Decimal> ValorDigitado(const QString& texto, const QString& onde)
{
    std::string recusa;
    const auto v = NumeroCelula(texto, recusa);
    if (v) return v;
    const QString digitado = texto.trimmed();
    if (!recusa.empty()) {
        MostraAdvertencia(recusa);
    } else if (!digitado.isEmpty()) {
        MostraAdvertencia(QString::fromUtf8("O valor digitado em %1 não é um número: %2\r\n\r\n"
                                            "Digite o valor sem separador de milhar, como 1000,00.")
                              .arg(onde, digitado)
                              .toStdString());
    }
    return std::nullopt;
}

std::optional<Decimal> ValorDigitadoCelula(const GradeDados& grade, EdicaoCelula& e)
{
    const QString coluna = grade.model()->headerData(e.coluna, Qt::Horizontal).toString();
    // The row shown counts from 1 whatever the array's lower bound: with a bound of 0, edit row 1
    // is announced as row 2.
    const int linha = e.linha - (grade.array() ? grade.array()->LowerBound(1) : 1) + 1;
    const auto v = ValorDigitado(e.valor, QString("\"%1\" (linha %2)").arg(coluna, QString::number(linha)));
    if (!v) e.cancelar = true;
    return v;
}

} // namespace ambrel
