// The cube's construction from the report's field descriptors.
#include "reports/cube/campo_cubo.h"

#include "data/texto.h"
#include "platform/decimal.h"
#include "platform/erro.h"

namespace ambrel {

// Turns report field descriptors into the dimensions, fields and facts of a cube. The vector holds
// the descriptors during the hand-over; `ConstroiDescritor` takes one and branches on its Tipo,
// and `PassoPercentual` then restyles the percentage fact that a Tipo 3 descriptor created,
// finding it by its name, so it has to run second. Both change the cube they are given and report
// changes through `alterado`. Colours arrive as text and pass through `CorComoLong`, which throws
// on text that is no number or does not fit.
std::vector<CampoCubo> gCamposCubo;

namespace {

constexpr long kAzul = 16711680; // &HFF0000 in blue-green-red

// Exactly -1 counts as true; a 1 is false here, unlike in the branches that test a flag with `!=
// 0`.
bool verdadeiro(short v)
{
    return v == kVerdadeiro;
}

bool preenchido(const std::string& s)
{
    return !Apara(s).empty();
}

// With "#,##0." and 2 this gives "#,##0.00". Callers check for more than zero places first, as
// zero would leave a bare point at the end.
std::string formatoDecimais(const char* inicio, unsigned char casas)
{
    return inicio + std::string(casas, '0');
}

void opcaoVisao(cubo::Cubo& c, const CampoCubo& campo)
{
    if (!verdadeiro(campo.OpcaoVisao)) return;
    // Marks whichever dimension is last in the list, so it must follow the adding directly; on a
    // cube without dimensions n - 1 would wrap round.
    size_t n = c.dimensoes().size();
    c.dimensao(n - 1).selecionada = true;
}

// Bold, colour and the decimals' format shared by the summarised and formula facts.
void aparencia(cubo::Fato& f, const CampoCubo& campo)
{
    if (verdadeiro(campo.Negrito)) f.negrito = true;
    // A blank colour leaves the fact's own one in place.
    if (preenchido(campo.Cor)) f.cor = CorComoLong(campo.Cor);
}

} // namespace

CampoCubo DescritorVisivel(long tipo, const std::string& campo, const std::string& descricao)
{
    CampoCubo c;
    c.Tipo = tipo;
    c.Campo = campo;
    c.Descricao = descricao;
    // Posicao stays 0, so an unchanged Tipo 1 descriptor goes on the rows, opened.
    c.Visivel = kVerdadeiro;
    return c;
}

long CorComoLong(const std::string& cor)
{
    auto d = Decimal::deTexto(Apara(cor));
    // The Brazilian notation is tried only when the plain one fails.
    if (!d) d = Decimal::deTextoBr(Apara(cor));
    if (!d) throw ErroSistema(13, "Type mismatch", "CUBOAPRESENTACAO");
    // The platform rounds half to even when it converts to a Long.
    Decimal inteiro = d->truncado(0), resto = (*d - inteiro).abs();
    long long v = inteiro.paraInteiro();
    // 2.5 stays 2 and 3.5 becomes 4. The sign is taken from d because v is already 0 for -0.7,
    // which must become -1.
    if (resto > Decimal::deUnidades(5, 1) || (resto == Decimal::deUnidades(5, 1) && v % 2 != 0))
        v += d->negativo() ? -1 : 1;
    // Checked after rounding, since 2147483647.5 only leaves the range by being rounded up.
    if (v > 2147483647LL || v < -2147483648LL) throw ErroSistema(6, "Overflow", "CUBOAPRESENTACAO");
    return static_cast<long>(v);
}

void ConstroiDescritor(cubo::Cubo& c, const CampoCubo& campo)
{
    using namespace cubo;
    switch (campo.Tipo) {
    case 1: {
        const bool v = verdadeiro(campo.Visivel);
        int codigo = v ? kDimLinhas : kDimSemEixo;
        // Posicao 1 shifts both outcomes: shown goes to the columns, hidden to the rows instead of
        // off the axes.
        if (campo.Posicao == 1) codigo = v ? kDimColunas : kDimLinhas;
        Dimensao& d = c.adicionaDimensao(campo.Descricao, campo.Campo, 0, codigo);
        if (campo.Posicao == 0) d.aberta = true;       // the second switch
        if (campo.Posicao == 1) d.mostraTotais = true; // the first switch
        c.alterado();
        opcaoVisao(c, campo);
        break;
    }
    case 2: {
        // Visivel decides only about the date itself; the four parts below start without an axis
        // either way.
        c.adicionaDimensao(campo.Descricao, campo.Campo, 0, campo.Visivel != 0 ? kDimSemEixo : kDimOculta);
        c.adicionaParteData("DiaSemana" + campo.Descricao, campo.Descricao, kParteDiaSemana, kDimSemEixo);
        c.adicionaParteData("Trimestre" + campo.Descricao, campo.Descricao, kParteTrimestre, kDimSemEixo);
        c.adicionaParteData("Mes" + campo.Descricao, campo.Descricao, kParteMes, kDimSemEixo);
        c.adicionaParteData("Ano" + campo.Descricao, campo.Descricao, kParteAno, kDimSemEixo);
        opcaoVisao(c, campo);
        break;
    }
    case 3: {
        c.adicionaCampo(campo.Campo, "");
        c.adicionaFato(campo.Descricao, campo.Campo, 1);
        c.fato(campo.Descricao).visivel = campo.Visivel != 0;
        if (!campo.Formato.empty()) c.fato(campo.Descricao).formato = campo.Formato;
        // For VLR_VENDA described as "Valor venda", this adds PERCENTTOTOTALVLR_VENDA with the
        // formula PercentsToTotal(Valor venda).
        c.adicionaFatoCalculado("PERCENTTOTOTAL" + campo.Campo, "PercentsToTotal(" + campo.Descricao + ")");
        c.fato("PERCENTTOTOTAL" + campo.Campo).caption = "% " + campo.Descricao;
        Fato& f = c.fato(campo.Descricao);
        aparencia(f, campo);
        // Runs after Formato was applied, so a number of decimals wins over it.
        if (campo.CasasDecimais > 0) f.formato = formatoDecimais("#,##0.", campo.CasasDecimais);
        c.alterado();
        break;
    }
    case 4: {
        // Indexed directly by TipoCalculo, hence the filler at 0.
        static const int codigos[] = {0, kCampoMinimo, kCampoContagem, kCampoMaximo, kCampoSoma, kCampoSoma};
        if (campo.TipoCalculo >= 1 && campo.TipoCalculo <= 4) {
            c.adicionaCampo(campo.Descricao, campo.Campo).codigo = codigos[campo.TipoCalculo];
            c.adicionaFato(campo.Descricao, "", 1);
        } else if (campo.TipoCalculo == 5) {
            // The average needs two facts: the sum, named after the column, and a quotient named
            // after the description, which the lookup below finds and styles.
            c.adicionaCampo(campo.Campo, campo.Campo).codigo = kCampoSoma;
            c.adicionaFato(campo.Campo, "", 1);
            c.adicionaFatoCalculado(campo.Descricao, "(" + campo.Campo + "/ Cbqtde_count )");
            c.fato(campo.Campo).caption = campo.Descricao;
        }
        Fato& f = c.fato(campo.Descricao);
        f.visivel = verdadeiro(campo.Visivel);
        aparencia(f, campo);
        if (campo.CasasDecimais > 0) f.formato = formatoDecimais("##0.", campo.CasasDecimais);
        c.alterado();
        break;
    }
    case 5: {
        // The formula refers to other facts by name, as "{Valor venda} - Desconto" does with two
        // Tipo 3 descriptions.
        c.adicionaFatoCalculado(campo.Campo, campo.Formula);
        Fato& f = c.fato(campo.Campo);
        f.caption = campo.Descricao;
        aparencia(f, campo);
        f.visivel = verdadeiro(campo.Visivel);
        if (campo.CasasDecimais > 0) f.formato = formatoDecimais("##0.", campo.CasasDecimais);
        c.alterado();
        break;
    }
    // The spare closing element of Tipo 0 ends here and adds nothing.
    default:
        break;
    }
}

void PassoPercentual(cubo::Cubo& c, const CampoCubo& campo)
{
    // Must match the name built in the Tipo 3 branch letter for letter.
    const std::string nome = "PERCENTTOTOTAL" + campo.Campo;
    bool mudou = false;
    for (size_t i = 0; i < c.fatos().size(); ++i) {
        cubo::Fato& f = c.fato(i);
        // Searching by comparison lets descriptors without such a fact pass through unchanged.
        if (f.nome != nome) continue;
        f.formato = "##0.00%";
        f.cor = kAzul;
        f.visivel = false;
        mudou = true;
    }
    if (mudou) c.alterado();
}

} // namespace ambrel
