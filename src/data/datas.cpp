// Month-boundary date helpers over DataHora.
#include "data/datas.h"

#include "data/texto.h"
#include "platform/erro.h"

namespace ambrel {

// Parses, checks and shifts dates given as text, with LeData raising a type mismatch for what
// EhData would only answer false to.
DataHora LeData(std::string_view texto)
{
    std::optional<DataHora> d = DataHora::deTextoBr(texto);
    if (!d)
        throw ErroSistema(kErroTipoIncompativel,
                          "Tipos incompatíveis: \"" + std::string(texto) + "\" não é uma data");
    return *d;
}

bool EhData(const std::string& texto)
{
    const std::string t = Apara(texto);
    return !t.empty() && DataHora::deTextoBr(t).has_value();
}

std::optional<FalhaPeriodo> ValidaPeriodo(const std::string& inicial, const std::string& final)
{
    if (!EhData(inicial)) return FalhaPeriodo{"Data inválida!", false};
    // An end date without digits, such as an empty mask "  /  /    ", is reported as missing
    // rather than invalid.
    if (ExtraiDigitos(final).empty()) return FalhaPeriodo{"Informe a data final!", true};
    if (!EhData(final)) return FalhaPeriodo{"Data inválida!", true};
    // Both texts have passed EhData, so LeData cannot raise here; equal dates are accepted.
    if (LeData(Apara(inicial)) > LeData(Apara(final))) return FalhaPeriodo{"Data final menor que a data inicial!", true};
    return std::nullopt;
}

std::string RetornaPrimeiroDiaMes(std::string& data)
{
    DataHora d = LeData(data);
    // The caller's text is also rewritten in the standard form.
    data = d.textoBr();
    return d.formata("01/mm/yyyy");
}

std::string RetornaUltimaDataMes(std::string_view data)
{
    // "01/02/2024" goes to 01/03/2024 and back to "29/02/2024"; the month's last day results when
    // the argument is its first.
    return LeData(data).soData().maisMeses(1).maisDias(-1).textoBr();
}

DataHora RetornaData(const DataHora& data)
{
    return data;
}

int RetornaUltimoDiaMes(int mes, int ano)
{
    if (mes < 1 || mes > 12)
        throw ErroSistema(kErroTipoIncompativel,
                          "Tipos incompatíveis: mês " + std::to_string(mes) + " inválido");
    return DataHora::diasNoMes(mes, ano);
}

} // namespace ambrel
