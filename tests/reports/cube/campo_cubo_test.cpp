/*
 * Builds field descriptors, runs them through ConstroiDescritor and PassoPercentual, and checks
 * the dimensions, fields and facts that end up in the cube. Each case fills a Descritor, changes a
 * few settings and passes it to constroi, then reads the cube back by name or by position.
 * Dimension cases find the axis through eixoDe, while fact cases look facts up by name. Several
 * checks use at(0) or back(), so they depend on which descriptors went into that cube and in what
 * order. The last test covers the conversion of colour text alone, without a cube.
 */
#include "reports/cube/campo_cubo.h"

#include <gtest/gtest.h>

#include "reports/cube/cubo_teste.h"

using namespace ambrel;
using namespace ambrel::cubo;
using teste::Descritor;

namespace {

// Returns the index of the axis holding the name, so comparing the result with kDimLinhas or
// kDimColunas relies on those codes matching the axis indexes. A name found nowhere gives
// kDimOculta, so a misspelt name looks the same as a hidden dimension.
int eixoDe(const Cubo& c, const std::string& nome)
{
    for (int e = 0; e < 2; ++e)
        for (const auto& n : c.eixo(e))
            if (n == nome) return e;
    for (const auto& n : c.semEixo())
        if (n == nome) return kDimSemEixo;
    return kDimOculta;
}

void constroi(Cubo& c, const CampoCubo& campo)
{
    ConstroiDescritor(c, campo);
    PassoPercentual(c, campo);
}

} // namespace

TEST(ConstroiDescritor, DimensionCodeAndSwitchesByVisibleAndPosition)
{
    // Position 7 stands for neither 0 nor 1: a visible field then still lands on the rows, as at
    // 0, but with both switches off. Totals are expected only at position 1 and an open dimension
    // only at 0, whatever the visibility.
    struct Caso {
        short visivel;
        long posicao;
        int codigo;
        bool totais, aberta;
    } casos[] = {
        {kVerdadeiro, 0, kDimLinhas, false, true},
        {kVerdadeiro, 1, kDimColunas, true, false},
        {kVerdadeiro, 7, kDimLinhas, false, false},
        {0, 0, kDimSemEixo, false, true},
        {0, 1, kDimLinhas, true, false},
        {1, 7, kDimSemEixo, false, false}, // 1 is not True
    };
    for (const Caso& k : casos) {
        Cubo c;
        CampoCubo campo = Descritor(1, "CD_FILIAL", "Filial");
        campo.Visivel = k.visivel;
        campo.Posicao = k.posicao;
        campo.OpcaoVisao = kVerdadeiro;
        constroi(c, campo);
        const Dimensao& d = c.dimensoes().at(0);
        EXPECT_EQ(eixoDe(c, "Filial"), k.codigo) << k.visivel << "/" << k.posicao;
        EXPECT_EQ(d.mostraTotais, k.totais) << k.visivel << "/" << k.posicao;
        EXPECT_EQ(d.aberta, k.aberta) << k.visivel << "/" << k.posicao;
        EXPECT_TRUE(d.selecionada);
        EXPECT_EQ(d.campoFonte, "CD_FILIAL");
    }
}

TEST(ConstroiDescritor, DatePartsInOrderOnNoAxisAndTheHiddenDate)
{
    Cubo c;
    CampoCubo data = Descritor(2, "DT_VD", "Data");
    data.OpcaoVisao = kVerdadeiro;
    constroi(c, data);
    std::vector<std::pair<std::string, int>> partes;
    for (const Dimensao& d : c.dimensoes())
        partes.emplace_back(d.nome, d.parteData);
    // The part codes run 0, 6, 2, 3, 1, so this pins the order of the entries rather than a sort
    // by code.
    EXPECT_EQ(partes,
              (std::vector<std::pair<std::string, int>>{
                  {"Data", 0}, {"DiaSemanaData", 6}, {"TrimestreData", 2}, {"MesData", 3}, {"AnoData", 1}}));
    for (const auto& [nome, parte] : partes)
        EXPECT_EQ(eixoDe(c, nome), kDimSemEixo) << nome;
    EXPECT_TRUE(c.dimensoes().back().selecionada); // the newest entry: the year

    // With both settings cleared, only the date itself becomes hidden; its year part still sits on
    // no axis.
    Cubo oculto;
    data.Visivel = 0;
    data.OpcaoVisao = 0;
    constroi(oculto, data);
    EXPECT_EQ(eixoDe(oculto, "Data"), kDimOculta);
    EXPECT_EQ(eixoDe(oculto, "AnoData"), kDimSemEixo);
}

TEST(ConstroiDescritor, FactsFormatsPercentCompanionsAndTheSpareElement)
{
    // All the descriptors share this cube, so the back() checks below also show that the formula,
    // built after the average, leaves no field of its own at the end.
    Cubo c;
    CampoCubo valor = Descritor(3, "VLR_VENDA", "Valor");
    valor.Formato = "000000";
    valor.CasasDecimais = 3;
    valor.Cor = " 255 ";
    valor.Negrito = kVerdadeiro;
    constroi(c, valor);
    // No decimals are set here, so the pattern should survive, unlike the one for Valor.
    CampoCubo custo = Descritor(3, "VLR_CUSTO", "Custo");
    custo.Visivel = 0;
    custo.Formato = "000000";
    constroi(c, custo);
    CampoCubo qtde = Descritor(4, "QTDE", "Quantidade");
    qtde.TipoCalculo = 1;
    qtde.CasasDecimais = 3;
    constroi(c, qtde);
    CampoCubo media = Descritor(4, "QTDE", "Media");
    media.TipoCalculo = 5;
    media.Visivel = 1; // not True
    constroi(c, media);
    CampoCubo formula = Descritor(5, "Margem", "Margem bruta");
    formula.Formula = "Valor - Custo";
    formula.CasasDecimais = 3;
    constroi(c, formula);
    const size_t antes = c.fatos().size();
    constroi(c, CampoCubo{});
    EXPECT_EQ(c.fatos().size(), antes);

    EXPECT_EQ(c.fato("Valor").formato, "#,##0.000"); // the decimals replace the pattern
    EXPECT_EQ(c.fato("Valor").cor, 255);
    EXPECT_TRUE(c.fato("Valor").negrito);
    EXPECT_EQ(c.fato("Custo").formato, "000000");
    EXPECT_FALSE(c.fato("Custo").visivel);
    // The companion's name takes the source column, while its caption and expression take the
    // display name: VLR_VENDA shown as Valor gives "% Valor". The hidden Custo gets one too.
    for (const char* campo : {"VLR_VENDA", "VLR_CUSTO"}) {
        const Fato& p = c.fato(std::string("PERCENTTOTOTAL") + campo);
        EXPECT_TRUE(p.calculado);
        EXPECT_FALSE(p.visivel);
        EXPECT_EQ(p.formato, "##0.00%");
        EXPECT_EQ(p.cor, 16711680);
    }
    EXPECT_EQ(c.fato("PERCENTTOTOTALVLR_VENDA").caption, "% Valor");
    EXPECT_EQ(c.fato("PERCENTTOTOTALVLR_VENDA").expressao, "PercentsToTotal(Valor)");
    EXPECT_EQ(c.fato("Quantidade").formato, "##0.000");
    EXPECT_EQ(c.campos().back().codigo, kCampoSoma); // the average's field, on the column
    EXPECT_EQ(c.campos().back().nome, "QTDE");
    EXPECT_EQ(c.fato("QTDE").caption, "Media");
    EXPECT_EQ(c.fato("Media").expressao, "(QTDE/ Cbqtde_count )");
    EXPECT_FALSE(c.fato("Media").visivel);
    EXPECT_EQ(c.fato("Margem").caption, "Margem bruta");
    EXPECT_EQ(c.fato("Margem").formato, "##0.000");

    // TipoCalculo 1 to 4 choose the field code.
    const int codigos[] = {kCampoMinimo, kCampoContagem, kCampoMaximo, kCampoSoma};
    for (long t = 1; t <= 4; ++t) {
        Cubo k;
        CampoCubo campo = Descritor(4, "QTDE", "Q");
        campo.TipoCalculo = t;
        constroi(k, campo);
        EXPECT_EQ(k.campos().at(0).codigo, codigos[t - 1]);
        EXPECT_EQ(k.campos().at(0).fonte, "QTDE");
        EXPECT_EQ(k.fatos().at(0).campo, "");
    }
}

// Blanks around the number are ignored and halves round to the even neighbour, so 2.5 gives 2 but
// 3.5 gives 4. Text that is no number must throw.
TEST(ConstroiDescritor, ColoursConvertAsTheyWouldToALong)
{
    EXPECT_EQ(CorComoLong("16711680"), 16711680);
    EXPECT_EQ(CorComoLong(" 255"), 255);
    EXPECT_EQ(CorComoLong("2.5"), 2);
    EXPECT_EQ(CorComoLong("3.5"), 4);
    try {
        CorComoLong("azul");
        ADD_FAILURE() << "a colour that is no number";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), 13);
    }
}
