// Money cells of the payables grids (see celula_valor.h).
#include "payables/screens/celula_valor.h"

#include <QString>

#include "data/mensagens.h"
#include "payables/screens/pg_telas_apoio.h"
#include "shell/controles.h"

namespace ambrel {

std::optional<Decimal> ValorDigitadoCelula(const GradeDados& grade, EdicaoCelula& e)
{
    std::string recusa;
    const auto v = NumeroCelula(e.valor, recusa);
    if (v) return v;
    e.cancelar = true;
    const QString digitado = e.valor.trimmed();
    if (!recusa.empty()) {
        MostraAdvertencia(recusa);
    } else if (!digitado.isEmpty()) {
        const QString coluna = grade.model()->headerData(e.coluna, Qt::Horizontal).toString();
        const int linha = e.linha - (grade.array() ? grade.array()->LowerBound(1) : 1) + 1;
        MostraAdvertencia(
            QString::fromUtf8("O valor digitado em \"%1\" (linha %2) não é um número: %3\r\n\r\n"
                              "Digite o valor sem separador de milhar, como 1000,00.")
                .arg(coluna, QString::number(linha), digitado)
                .toStdString());
    }
    return std::nullopt;
}

} // namespace ambrel
