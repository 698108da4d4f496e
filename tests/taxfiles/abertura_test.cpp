// Opening registers 0000, 0001, 0005 and the accountant 0100: one expected line per rule.
#include "taxfiles/sped/block0/abertura.h"

#include "platform/erro.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/filial_exemplo.h"
#include "taxfiles/sped/block0/contabilista.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// Builds the 0000 line in the program's own order: the layout version is derived from the final
// date alone and put in the context, and the record then reads it from there. Without that step
// the record would get whatever version the context started with.
std::string linha0000(const char* inicio, const char* fim, bool original = true)
{
    ContextoGeracao g;
    OpcoesGeracao op{inicio, fim, original, false};
    DefineVersaoLeiaute(g, op.MSK_DT2);
    return Registro0000(teste::filialExemplo(), g.mCodVersao, op).linha();
}

} // namespace

TEST(Abertura0000, VersionAndPeriodByFinalDate)
{
    // The fields after the period come from the sample branch only, so one tail serves all the
    // cases.
    const std::string resto = "|FARMÁCIA BOA SAÚDE LTDA|11222333000181||DF|0712345600123|5300108|||A|1|";
    struct Caso {
        const char* inicio;
        const char* fim;
        const char* inicioFim; // COD_VER|COD_FIN|DT_INI|DT_FIN
    };
    // June and July 2012 sit on either side of a version change (005 to 006), while December 2012
    // shows that 006 still holds at the end of that year.
    for (Caso c : {Caso{"01/06/2012", "30/06/2012", "005|0|01062012|30062012"},
                   Caso{"01/07/2012", "31/07/2012", "006|0|01072012|31072012"},
                   Caso{"01/12/2012", "31/12/2012", "006|0|01122012|31122012"},
                   Caso{"01/02/2022", "28/02/2022", "016|0|01022022|28022022"},
                   Caso{"01/12/2023", "31/12/2023", "017|0|01122023|31122023"},
                   Caso{"01/01/2026", "31/01/2026", "020|0|01012026|31012026"}})
        EXPECT_EQ(linha0000(c.inicio, c.fim), std::string("|0000|") + c.inicioFim + resto) << c.fim;

    // Sixteen characters reach just past the purpose field, into the day and month of the initial
    // date: here a non-original file gives 1 where the cases above give 0.
    EXPECT_EQ(linha0000("01/03/2023", "31/03/2023", false).substr(0, 16), "|0000|017|1|0103"); // Retificadora
}

TEST(Abertura0000, FieldRules)
{
    DadosFilial0000 d = teste::filialExemplo();
    d.RZ_FILIAL = " Razão  com brancos ";    // as stored
    d.COD_MUNICIPIO_SINTEGRA = std::nullopt; // city without a municipality
    d.INSC_MUNI = std::nullopt;              // written as stored: NULL is empty
    d.PERFIL_SPED_FISCAL = "B";
    OpcoesGeracao op{"01/03/2023", "31/03/2023", true, false};
    EXPECT_EQ(Registro0000(d, "017", op).linha(),
              "|0000|017|0|01032023|31032023| Razão  com brancos |11222333000181||DF|0712345600123|0|||B|1|");
    // The limit counts characters, not bytes: 99 R plus É makes 100, although É takes two bytes in
    // UTF-8, so a byte cut would split it. Index 5 is the name, as the register code is field 0.
    d.RZ_FILIAL = std::string(99, 'R') + "ÉXYZ"; // cut to the layout's 100 characters
    EXPECT_EQ(teste::camposLinha(Registro0000(d, "017", op).linha())[5], std::string(99, 'R') + "É");

    ContextoGeracao g;
    // Starts at 1 so that the 0 expected below can only come from the call resetting it.
    g.mCpfCupom = 1;
    AplicaDadosFilial(g, d);
    EXPECT_EQ(g.mUfFilial, "DF");
    EXPECT_EQ(g.mPerfilSped, "B");
    EXPECT_EQ(g.mCpfCupom, 0);
}

TEST(Abertura0005, CutThenTrimAndDigits)
{
    DadosFilial0000 d = teste::filialExemplo();
    // The text has 61 characters. Trimming before the cut would leave the blank at position 60 in
    // the field.
    d.NM_FANT = std::string(59, 'N') + " X"; // cut to 60 leaves a trailing blank, then trimmed
    d.END_FILILAL = std::nullopt;
    d.BAIRRO = "Águas Claras"; // no cleaning in this register
    d.FAX = "61 3322.4456";
    EXPECT_EQ(Registro0005(d).linha(),
              "|0005|" + std::string(59, 'N') +
                  "|70390100||||Águas Claras|6133224455|6133224456|fiscal@boasaude.com.br|");
    d.TEL = std::nullopt; // optional in the layout: empty fields
    d.FAX = std::nullopt;
    EXPECT_EQ(Registro0005(d).linha(),
              "|0005|" + std::string(59, 'N') + "|70390100||||Águas Claras|||fiscal@boasaude.com.br|");
}

TEST(Abertura0000, NullInAConvertedColumnStopsBeforeAnyLine)
{
    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "f.txt");
    ContextoGeracao g;
    g.mNumArquivo = &arquivo;
    g.mCodVersao = "017";
    OpcoesGeracao op{"01/03/2023", "31/03/2023", true, false};
    // Each pass nulls one required column through its member pointer. CEP is written in 0005, not
    // 0000, so its case shows that the columns of both registers are checked before the first line
    // goes out.
    for (auto coluna : {&DadosFilial0000::CGC, &DadosFilial0000::UF, &DadosFilial0000::INSC_EST,
                        &DadosFilial0000::PERFIL_SPED_FISCAL, &DadosFilial0000::CEP}) {
        // A fresh copy keeps the previous pass's null from causing this pass's error.
        DadosFilial0000 d = teste::filialExemplo();
        d.CD_FILIAL = 7;
        d.*coluna = std::nullopt;
        try {
            EscreveAbertura(g, op, d);
            ADD_FAILURE() << "NULL accepted";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroUsoInvalidoNulo);
            EXPECT_NE(e.descricao().find("filial 7 "), std::string::npos) << e.descricao();
        }
    }
    // All five attempts share this file, so a single line written by any of them would show here.
    EXPECT_EQ(arquivo.totalLinhas(), 0);
}

TEST(Abertura0000, WritesThreeCountedLinesOfTheLayout)
{
    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "f.txt");
    ContextoGeracao g;
    g.mNumArquivo = &arquivo;
    g.mCodVersao = "017";
    EscreveAbertura(g, {"01/03/2023", "31/03/2023", true, false}, teste::filialExemplo());
    EscreveContabilista(g, teste::contabilistaExemplo());
    // Three lines from the opening (0000, 0001 and 0005) plus the accountant's 0100.
    EXPECT_EQ(g.qtdLinBloco('0'), 4);
    EXPECT_EQ(g.qtdReg("0100"), 1);
    EXPECT_EQ(g.qtdReg("0001"), 1);
    arquivo.conclui();
    std::vector<std::string> linhas = teste::leLinhasFiscais(pasta / "f.txt");
    // Stops the test here on a wrong count, since the next check indexes the second line.
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[1], "|0001|0|");
    for (const std::string& p : teste::LayoutEfd::carrega()->confere(linhas))
        ADD_FAILURE() << p;
}

TEST(Abertura0000, FlagCpfCupomSetting)
{
    EXPECT_EQ(ValorFlagCpfCupom(""), 0);
    EXPECT_EQ(ValorFlagCpfCupom(" 1 "), 1);
    EXPECT_EQ(ValorFlagCpfCupom("0"), 0);
    EXPECT_EQ(ValorFlagCpfCupom("x"), 0);
}

TEST(Contabilista0100, FieldRules)
{
    EXPECT_EQ(
        Registro0100(teste::contabilistaExemplo()).linha(),
        "|0100|José da Conceição Contabilidade|12345678909|DF-012345/O-6||70000000|"
        "SCS QUADRA 2 BLOCO C SALA 304|||ASA NORTE CENTRO|6132245566||contador@exemplo.com.br|5300108|");

    // Members left unset, such as the address, must come out as empty fields.
    DadosContabilista0100 c;
    c.RZ_CONTABILISTA =
        std::string(99, 'C') + " Z";  // first 100 characters (the layout's width), then trimmed
    c.CGC_CPF = "11.222.333/0001-81"; // a CNPJ stays in the CPF field
    c.CEP = " 70390-100 ";
    c.BAIRRO = "  São Sebastião  "; // cleaned and trimmed, not cut
    // The first eleven characters are 06132245566, so the extension falls outside the cut.
    c.TEL = "(061) 3224-5566 r.20"; // digits and what the cleaning leaves, 11 characters
    c.FAX = "(61)3224-5567";
    c.EMAIL = " a@b.c ";
    c.COD_IBGE = "530010"; // padded to seven digits
    EXPECT_EQ(Registro0100(c).linha(),
              "|0100|" + std::string(99, 'C') +
                  "|11222333000181|||70390100||||Sao Sebastiao|06132245566|6132245567|a@b.c|0530010|");
    // A null code stays empty: the zero padding applies only to a code that is present.
    c.COD_IBGE = std::nullopt;
    EXPECT_EQ(Registro0100(c).campos().back(), "");
}
