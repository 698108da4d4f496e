// Layout version code by final date, and the version predicates.
#include "taxfiles/sped/block0/versao_leiaute.h"

#include "data/datas.h"
#include "platform/erro.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/contexto_geracao.h"

namespace ambrel::fiscal {

std::string DefineVersaoLeiaute(ContextoGeracao& g, std::string_view textoDataFinal)
{
    // The code is worked out in full before the context is touched, so a text that LeData refuses
    // throws while mCodVersao still holds its earlier value.
    std::string codigo = CodVersaoLeiaute(LeData(textoDataFinal));
    g.mCodVersao = codigo;
    return std::string(numeroVersao(codigo) >= 17 ? kLegendaInstrumentos : kLegendaCartao);
}

int numeroVersao(std::string_view codVersao)
{
    // The length is tested apart from the digits, because an empty text would pass the loop; signs
    // and blanks fail too, so "17" and "+17" are refused.
    bool valido = codVersao.size() == 3;
    for (char c : codVersao)
        valido = valido && c >= '0' && c <= '9';
    if (!valido)
        throw ErroSistema(kErroTipoIncompativel,
                          "Versão do leiaute inválida: \"" + std::string(codVersao) + "\"", "numeroVersao");
    // Three digits are certain here, so the result lies between 0 and 999: "017" gives 0 * 100 + 1
    // * 10 + 7 = 17.
    return (codVersao[0] - '0') * 100 + (codVersao[1] - '0') * 10 + (codVersao[2] - '0');
}

bool versaoTextoAcima(std::string_view codVersao, std::string_view limite)
{
    numeroVersao(codVersao); // refuses a code that was never set
    // Text order equals number order only because both sides have three digits, and `limite` is
    // not checked for that. The test is strict: a caller passes the last version without the
    // feature, so "012" is false and "013" true.
    return codVersao > limite;
}

bool versaoTemBlocoB(std::string_view codVersao)
{
    return versaoTextoAcima(codVersao, "012");
}

bool versaoTemDifal(std::string_view codVersao)
{
    return versaoTextoAcima(codVersao, "009");
}

bool versaoTemC191(std::string_view codVersao)
{
    return versaoTextoAcima(codVersao, "012");
}

bool versaoTemBlocoK(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 10;
}

bool versaoTemK010(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 17;
}

bool versaoTem1010(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 6;
}

int camposRegistro1010(std::string_view codVersao)
{
    // From the layout's table by version: 9 up to 012, 12 in 013, 13 from 014 (IND_REST_RESSARC_COMPL_ICMS,
    // the flag of the 1250 balance that layout 014 brought).
    return LeiauteEfd::efd().numCampos("1010", codVersao).value_or(0);
}

bool versaoTemCodBarra0220(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 16;
}

bool versaoTem0221(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 17;
}

bool versaoTemH030(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 14;
}

bool versaoTemNF3e(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 14;
}

bool versaoTem1600(std::string_view codVersao)
{
    // Version 0 would pass this test, so it relies on numeroVersao throwing for an empty code
    // instead of reading it as 0.
    return numeroVersao(codVersao) <= 15;
}

bool versaoTem1601(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 17;
}

bool versaoSemNumerosInutilizados(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 17;
}

bool versaoCFeSomenteC800(std::string_view codVersao)
{
    return numeroVersao(codVersao) >= 5;
}

} // namespace ambrel::fiscal
