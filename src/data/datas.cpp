// Month-boundary date helpers over DataHora.
#include "data/datas.h"

#include "platform/erro.h"

namespace ambrel {

DataHora LeData(std::string_view texto)
{
    std::optional<DataHora> d = DataHora::deTextoBr(texto);
    if (!d)
        throw ErroSistema(kErroTipoIncompativel,
                          "Tipos incompatíveis: \"" + std::string(texto) + "\" não é uma data");
    return *d;
}

std::string RetornaPrimeiroDiaMes(std::string& data)
{
    DataHora d = LeData(data);
    data = d.textoBr();
    return d.formata("01/mm/yyyy");
}

std::string RetornaUltimaDataMes(std::string_view data)
{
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
