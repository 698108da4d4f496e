// The generation context: lines counted as they are written, and the per-file reset.
#include "taxfiles/sped/contexto_geracao.h"

#include "platform/erro.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

TEST(ContextoGeracao, EscreveLinhaCountsByRegisterAndBlock)
{
    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "f.txt");
    ContextoGeracao g;
    EXPECT_THROW(escreveLinha(g, Registro("0001").campo("0")), ErroSistema); // no file open yet
    g.mNumArquivo = &arquivo;
    escreveLinha(g, Registro("C001").campo("0"));
    escreveLinha(g, Registro("C100").campo("a|b"));
    escreveLinha(g, Registro("C100").campo("c"));
    EXPECT_EQ(g.qtdReg("C100"), 2);
    EXPECT_EQ(g.qtdReg("C170"), 0);
    EXPECT_EQ(g.qtdLinBloco('C'), 3);
    EXPECT_EQ(g.qtdLinBloco('0'), 0);
    EXPECT_EQ(g.mUltimaLinha, "|C100|c|");
    EXPECT_EQ(arquivo.totalLinhas(), 3);
}

TEST(ContextoGeracao, EscreveLinhaRefusesACounterOverflow)
{
    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "f.txt");
    ContextoGeracao g;
    g.mNumArquivo = &arquivo;
    g.mQtdReg["C170"] = std::numeric_limits<int32_t>::max();
    try {
        escreveLinha(g, Registro("C170"));
        FAIL() << "overflow not raised";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroEstouro);
    }
    EXPECT_EQ(arquivo.totalLinhas(), 0); // nothing written when it cannot be counted
}

// Two files in one run: what the first file counted does not reach the second.
TEST(ContextoGeracao, ZeraContadoresResetsWhatBelongsToAFile)
{
    ContextoGeracao g;
    for (const char* r :
         {"0100", "B020", "B440", "C100", "E110", "H005", "K001", "1601", "A020", "B040", "B490"})
        g.mQtdReg[r] = 3;
    g.mQtdLinBloco['0'] = 7;
    g.mQtdLinBloco['K'] = 2;
    g.mVlIcmsStDare = Decimal(15);
    g.mAjustesDocumentos = {Decimal(7), Decimal(3), "00"};
    g.mObsDifal = {12, "DIFAL", "MG10000"};
    g.mCodVersao = "017";
    g.mUfFilial = "MG";
    g.mUnidades0190 = {"UN", "CX"};

    ZeraContadores(g);

    for (const char* r : {"0100", "B020", "B440", "C100", "E110", "H005", "K001", "1601"})
        EXPECT_EQ(g.qtdReg(r), 0) << r;
    for (const char* r : {"A020", "B040", "B490"}) // the electronic book's writers reset these themselves
        EXPECT_EQ(g.qtdReg(r), 3) << r;
    EXPECT_EQ(g.qtdLinBloco('0'), 0);
    EXPECT_EQ(g.qtdLinBloco('K'), 0);
    EXPECT_TRUE(g.mVlIcmsStDare.zero());
    EXPECT_TRUE(g.mAjustesDocumentos.debitos.zero() && g.mAjustesDocumentos.creditos.zero());
    EXPECT_TRUE(g.mUnidades0190.empty()); // the units a file declared are not the next file's
    EXPECT_EQ(g.mObsDifal.Cod, 12); // observation rules carry over between files
    EXPECT_EQ(g.mCodVersao, "017");
    EXPECT_EQ(g.mUfFilial, "MG");
}

// E110's adjustment fields follow the file's own C197 and D197 lines, by the kind their code names; a
// late or cancelled document's adjustments count in neither.
TEST(ContextoGeracao, DocumentAdjustmentsAreSummedByTheirCodesKind)
{
    teste::PastaTemporaria pasta;
    ArquivoFiscal arquivo(pasta / "f.txt");
    ContextoGeracao g;
    g.mNumArquivo = &arquivo;
    auto documento = [&](const char* reg, const char* codSit) {
        escreveLinha(g, Registro(reg).campo("0").campo("1").campo("FOR-1").campo("55").campo(codSit));
    };
    auto ajuste = [&](const char* reg, const char* codigo, const char* icms) {
        escreveLinha(g, Registro(reg).campo(codigo).campo("").campo("").campo("").campo("").campo(icms).campo(""));
    };
    documento("C100", "00");
    ajuste("C197", "SP10090719", "108,00"); // kind 1, use 0: a credit
    ajuste("C197", "PR50000001", "3,60");   // kind 5: a debit
    ajuste("C197", "SP10090721", "");       // other amounts only
    ajuste("C197", "MG70000001", "38,88");  // kind 7: informative
    ajuste("C197", "SP11090001", "9,00");   // use 1: ICMS-ST, not E110
    ajuste("C197", "DF60000001", "2,00");   // kind 6: a deduction, not these fields
    documento("D100", "08");
    ajuste("D197", "DF20000001", "1,50");
    documento("C100", "01"); // extemporaneous: DEB_ESP or the first apuração
    ajuste("C197", "SP40000001", "50,00");
    documento("C100", "02");
    ajuste("C197", "SP00000001", "50,00");
    EXPECT_EQ(g.mAjustesDocumentos.creditos, *Decimal::deTexto("109.5"));
    EXPECT_EQ(g.mAjustesDocumentos.debitos, *Decimal::deTexto("3.6"));
}
