// SPED opening registers 0000, 0001 and 0005: the pure mapping from the branch row.
#include "taxfiles/sped/block0/abertura.h"

#include "data/datas.h"
#include "data/texto.h"
#include "platform/erro.h"

namespace ambrel::fiscal {

namespace {

// A column that the line converts to text: its NULL stops the file with the branch and the column
// named.
const std::string& obrigatorio(const DadosFilial0000& d, const std::optional<std::string>& valor,
                               const char* coluna)
{
    if (!valor)
        throw ErroSistema(kErroUsoInvalidoNulo,
                          "Cadastro da filial " + std::to_string(d.CD_FILIAL) + " sem valor na coluna " +
                              coluna + ": o arquivo não pode ser gerado.",
                          "GeraReg_Sped_0000_Abertura");
    return *valor;
}

std::string_view comoGravado(const std::optional<std::string>& valor)
{
    return valor ? std::string_view(*valor) : std::string_view();
}

} // namespace

Registro Registro0000(const DadosFilial0000& d, std::string_view codVersao, const OpcoesGeracao& opcoes)
{
    Registro r("0000");
    r.campo(codVersao)
        .campo(opcoes.OPT_ORIGINAL ? "0" : "1")
        .campoData(LeData(opcoes.MSK_DT1))
        .campoData(LeData(opcoes.MSK_DT2))
        .campo(Texto(comoGravado(d.RZ_FILIAL)).cortado(100))
        .campoDigitos(obrigatorio(d, d.CGC, "CGC"))
        .campoVazio()
        .campo(obrigatorio(d, d.UF, "UF"))
        .campoDigitos(obrigatorio(d, d.INSC_EST, "INSC_EST"))
        .campo(d.COD_MUNICIPIO_SINTEGRA ? std::string_view(*d.COD_MUNICIPIO_SINTEGRA) : "0")
        .campo(comoGravado(d.INSC_MUNI))
        .campoVazio()
        .campo(obrigatorio(d, d.PERFIL_SPED_FISCAL, "PERFIL_SPED_FISCAL"))
        .campo("1");
    return r;
}

Registro Registro0005(const DadosFilial0000& d)
{
    Registro r("0005");
    r.campo(Texto(comoGravado(d.NM_FANT)).cortado(60).aparado())
        .campoDigitos(obrigatorio(d, d.CEP, "CEP"))
        .campo(Texto(comoGravado(d.END_FILILAL)).cortado(60).aparado())
        .campoVazio()
        .campoVazio()
        .campo(Texto(comoGravado(d.BAIRRO)).cortado(60).aparado())
        .campoDigitos(comoGravado(d.TEL)) // FONE and FAX are optional in the layout: NULL is empty
        .campoDigitos(comoGravado(d.FAX))
        .campo(Texto(comoGravado(d.EMAIL)).aparado());
    return r;
}

void AplicaDadosFilial(ContextoGeracao& g, const DadosFilial0000& d)
{
    g.mUfFilial = obrigatorio(d, d.UF, "UF");
    g.mPerfilSped = obrigatorio(d, d.PERFIL_SPED_FISCAL, "PERFIL_SPED_FISCAL");
    g.mCpfCupom = 0;
}

void EscreveAbertura(ContextoGeracao& g, const OpcoesGeracao& opcoes, const DadosFilial0000& d)
{
    // Every line is built before the first is written, so a NULL that stops the file leaves no
    // partial opening behind.
    Registro r0000 = Registro0000(d, g.mCodVersao, opcoes);
    Registro r0005 = Registro0005(d);
    escreveLinha(g, r0000);
    escreveLinha(g, Registro("0001").campo("0"));
    escreveLinha(g, r0005);
}

int16_t ValorFlagCpfCupom(std::string_view valor)
{
    std::string t = Apara(valor);
    std::optional<Decimal> n = Decimal::deTexto(t);
    if (!n) n = Decimal::deTextoBr(t);
    if (!n) return 0;
    long long v = n->paraInteiro();
    if (v < INT16_MIN || v > INT16_MAX) return 0;
    return static_cast<int16_t>(v);
}

} // namespace ambrel::fiscal
