// The electronic book's opening registers 0000, 0001 and 0005.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/conexao.h"
#include "platform/erro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/abertura_sql.h"

namespace ambrel::fiscal {

namespace {

// NULL becomes an empty field instead of stopping the file. The result is a view into `v`, which
// must outlive its use; campo stores its own string.
std::string_view comoGravado(const std::optional<std::string>& v)
{
    return v ? std::string_view(*v) : std::string_view();
}

// A column the line converts: NULL stops the file naming it.
const std::string& convertido(const std::optional<std::string>& v, const char* coluna)
{
    if (!v)
        throw ErroSistema(kErroBancoDados,
                          std::string("Cadastro da filial sem valor na coluna ") + coluna +
                              ": o Livro Eletrônico não pode ser gerado.",
                          "GeraReg_Livro_0000_Abertura");
    // Returns a reference to the caller's value, valid only while the branch's data lives.
    return *v;
}

} // namespace

Registro RegistroLivro0000(const DadosFilial0000& d, const OpcoesGeracao& o)
{
    Registro r("0000");
    // The order of these calls is the order of the fields on the line, so each campoVazio holds a
    // place: removing one would shift every later field.
    r.campo("LFPD")
        .campo("003")
        .campo("004")
        .campo(o.OPT_ORIGINAL ? "00" : "01")
        .campo(DataLivro(o.MSK_DT1))
        .campo(DataLivro(o.MSK_DT2))
        .campo("1")
        .campo("0")
        .campo(comoGravado(d.RZ_FILIAL))
        .campoDigitos(convertido(d.CGC, "CGC"))
        .campoVazio()
        .campoVazio()
        .campo(convertido(d.UF, "UF"))
        .campoDigitos(convertido(d.INSC_EST, "INSC_EST"))
        .campo(d.COD_MUNICIPIO_SINTEGRA ? std::string_view(*d.COD_MUNICIPIO_SINTEGRA) : "0")
        .campo(comoGravado(d.INSC_MUNI))
        .campoVazio();
    return r;
}

Registro RegistroLivro0005(const DadosFilial0000& d)
{
    Registro r("0005");
    // Cut first and trimmed after, so a blank that the cut leaves at the end goes too. A NULL
    // name, address, district or e-mail gives an empty field, while a NULL CEP, TEL or FAX stops
    // the file.
    r.campo(Texto(comoGravado(d.NM_FANT)).cortado(60).aparado())
        .campoDigitos(convertido(d.CEP, "CEP"))
        .campo(Texto(comoGravado(d.END_FILILAL)).cortado(60).aparado())
        .campoVazio()
        .campoVazio()
        .campo(Texto(comoGravado(d.BAIRRO)).cortado(60).aparado())
        .campoVazio()
        .campoVazio()
        .campoDigitos(convertido(d.TEL, "TEL"))
        .campoDigitos(convertido(d.FAX, "FAX"))
        .campo(Texto(comoGravado(d.EMAIL)).aparado());
    return r;
}

void GeraReg_Livro_0000_Abertura(ContextoGeracao& g, const OpcoesGeracao& o, int16_t filial)
{
    // Cleared before anything can throw, so a failure here does not leave the previous line in it.
    g.mUltimaLinha.clear();
    std::optional<DadosFilial0000> d = LeDadosFilial0000(gConexao, filial);
    if (!d)
        throw ErroSistema(
            kErroBancoDados,
            "A filial " + std::to_string(filial) +
                " não tem cadastro (PRC_FILIAL): o Livro Eletrônico desta filial não foi gerado.",
            "GeraReg_Livro_0000_Abertura");
    // Both lines are built before the first is written: a NULL that stops the file leaves no line.
    Registro r0000 = RegistroLivro0000(*d, o);
    // Builds the second line while nothing is written yet, since its CEP, TEL and FAX can still
    // throw.
    Registro r0005 = RegistroLivro0005(*d);
    // UF is read without a test because RegistroLivro0000 has already thrown on a NULL one, so
    // this must stay after it. AcumulaTotaisIcmsLivro keys the totals of E320 by this UF, so the
    // opening has to run before any entry is added up.
    g.mUfFilial = *d->UF;
    // Falls back to "0" for a NULL, as register 0000 does, so both carry the same code.
    g.mCodMunicipioFilial = d->COD_MUNICIPIO_SINTEGRA ? *d->COD_MUNICIPIO_SINTEGRA : "0";
    escreveLinha(g, r0000);
    // Writes "|0001|0|", between the two lines built above.
    escreveLinha(g, Registro("0001").campo("0"));
    escreveLinha(g, r0005);
}

} // namespace ambrel::fiscal
