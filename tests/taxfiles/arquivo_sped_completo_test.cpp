// The whole-file check of complete SPED files: a sound file passes, and each broken file (one fault,
// with its closers and block 9 recounted so that only that fault remains) is reported.
#include "support/arquivo_sped_completo.h"

#include "support/conferencia_teste.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/sped_alterado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

using namespace ambrel;

namespace {

std::vector<std::string> exemplo()
{
    return teste::exemploSpedRs();
}

using teste::comDv;
using teste::muda;
using teste::Mudanca;
using teste::recontado;

void troca(std::vector<std::string>& linhas, const std::string& de, const std::string& para)
{
    auto it =
        std::find_if(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.rfind(de, 0) == 0; });
    ASSERT_NE(it, linhas.end()) << de;
    *it = para + it->substr(de.size());
}

} // namespace

TEST(ArquivoSpedCompleto, SoundFilePasses)
{
    EXPECT_EQ(teste::confereSpedCompleto(exemplo()), std::vector<std::string>{});
    EXPECT_EQ(teste::confereSpedCompleto(recontado(exemplo())), std::vector<std::string>{});
    EXPECT_EQ(teste::confereArquivoSpedCompleto(std::filesystem::path(AMBREL_TEST_DIR) /
                                                "fixtures/sped/completo/filial_rs.txt"),
              std::vector<std::string>{});
}

TEST(ArquivoSpedCompleto, EachFaultIsReported)
{
    struct Caso {
        const char* de;         // beginning of the line to change ("" = none)
        const char* para;       // its new beginning ("" = the line goes)
        const char* acrescenta; // a line added after it ("" = none)
        const char* mensagem;   // part of the expected message
    };
    const Caso casos[] = {
        // references to block 0
        {"|C170|1|1002|", "|C170|1|9999|", "", "registro C170, campo COD_ITEM: \"9999\" não declarado no registro 0200"},
        {"|C100|0|1|FOR-903|", "|C100|0|1|FOR-999|", "", "registro C100, campo COD_PART: \"FOR-999\" não declarado no registro 0150"},
        {"|H010|1002|UN|", "|H010|1002|KG|", "", "registro H010, campo UNID: \"KG\" não declarado no registro 0190"},
        {"|1255|RS100|", "|1255|RS100|", "", ""}, // unchanged: control case
        {"|0400|003|", "|0400|001|", "", "registro 0400, campo COD_NAT: \"001\" já declarado"},
        // hierarchy and cards
        {"|E110|", "|E110|", "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "registro E110: ocorre mais de 1 vez(es) sob o mesmo E100"},
        {"|E110|", "", "", "registro E100: falta o registro E110"},
        {"|C100|0|1|", "", "", "registro C170: registro de nível 3 sem um registro pai de nível 2"},
        {"|0005|", "|0005|",
         "|0005|Ambrel Moinhos|90570000|RUA PADRE CHAGAS 200|||MOINHOS DE VENTO|5132221000||x@y.br|",
         "registro 0005: ocorre mais de 1 vez(es)"},
        // sums
        {"|C190|060|1403|0|600,00|", "|C190|060|1403|0|599,00|", "", "registro C100, campo VL_DOC: 600,00, a soma de VL_OPR dos C190 é 599,00"},
        {"|H005|28022025|708,00|", "|H005|28022025|709,00|", "", "registro H005, campo VL_INV: \"709,00\""},
        {"|E110|0|", "|E110|5|", "", "registro E110, campo VL_SLD_APURADO: \"0\", a fórmula"},
        {"|E110|", "|E110|", "|E116|000|1,00|10042025|X|||||032025|", "registro E110, campo VL_ICMS_RECOLHER: VL_ICMS_RECOLHER + DEB_ESP somam 0,00, a soma de VL_OR dos E116 é 1,00"},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> l = exemplo();
        auto it =
            std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.de, 0) == 0; });
        ASSERT_NE(it, l.end()) << c.de;
        if (*c.acrescenta) it = l.insert(it + 1, c.acrescenta) - 1;
        if (!*c.para)
            l.erase(it);
        else
            troca(l, c.de, c.para);
        std::vector<std::string> p = teste::confereSpedCompleto(recontado(l));
        if (!*c.mensagem) {
            EXPECT_TRUE(p.empty()) << c.de << ": " << (p.empty() ? "" : p.front());
            continue;
        }
        EXPECT_TRUE(std::any_of(p.begin(), p.end(),
                                [&](const std::string& m) { return m.find(c.mensagem) != std::string::npos; }))
            << c.de << " -> " << c.para << ": " << (p.empty() ? std::string("nada") : p.front());
    }
}

TEST(ArquivoSpedCompleto, SumsCanBeLeftOutAndDocumentsExempted)
{
    std::vector<std::string> l = exemplo();
    troca(l, "|H005|28022025|708,00|", "|H005|28022025|709,00|");
    troca(l, "|C190|060|1403|0|600,00|", "|C190|060|1403|0|599,00|");
    l = recontado(l);
    EXPECT_EQ(teste::confereSpedCompleto(l, {.somas = false, .documentosSemSoma = {}}),
              std::vector<std::string>{});
    std::vector<std::string> p =
        teste::confereSpedCompleto(l, {.somas = true, .documentosSemSoma = {"4401"}});
    ASSERT_EQ(p.size(), 1u) << p.front();
    EXPECT_NE(p.front().find("registro H005"), std::string::npos) << p.front();
}

// The program's check refuses each bad value a database can bring into a file, naming the line, the
// register and the field (and the document the line belongs to); sums that may legitimately differ
// and a 9900 count of 0 for an absent register are only warnings.
TEST(ArquivoSpedCompleto, TheProgramsCheckNamesLineRegisterAndFieldOfEachBadValue)
{
    struct Caso {
        const char* de;   // beginning of the line to change
        std::string para; // its new beginning
        const char* registro;
        const char* campo;
        const char* documento; // part of what the problem names ("" = nothing asked)
    };
    const std::string comprido(300, '9');
    const Caso casos[] = {
        {"|C170|1|1002|", "|C170|1|" + comprido + "|", "C170", "COD_ITEM", "documento 4401"},
        {"|C170|1|1002|", "|C170|1||", "C170", "COD_ITEM", "documento 4401"},
        {"|C170|1|1002|", "|C170|1|0|", "C170", "COD_ITEM", "documento 4401"},
        {"|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|",
         "|C100|0|1|FOR-903|55|00|001|4401|53 25 X|", "C100", "CHV_NFE", "documento 4401"},
        {"|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|",
         "|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044017|", "C100", "CHV_NFE",
         "documento 4401"},
        {"|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|", "|C170|1|1002|PARACETAMOL 750MG 20 COMP|-100|", "C170",
         "QTD", "documento 4401"},
        {"|E110|0|", "|E110|5|", "E110", "VL_SLD_APURADO", ""},
        {"|0200|1002|PARACETAMOL 750MG 20 COMP|", "|0200|1002||", "0200", "DESCR_ITEM", "item 1002"},
        {"|H010|1002|UN|120|", "|H010|1002|UN|120,1234|", "H010", "QTD", "item 1002"},
        {"|0005|Ambrel Moinhos|90570000|RUA PADRE CHAGAS 200|",
         "|0005|Ambrel Moinhos|90570000|RUA PADRE CHAGAS 200 |", "0005", "END", ""},
        {"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|",
         "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000182|", "0150", "CNPJ", "FOR-903"},
        {"|C100|0|1|FOR-903|55|00|001|4401|", "|C100|0|1|FOR-903|55|00|001|4401,5|", "C100", "NUM_DOC", ""},
        {"|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|06032025|",
         "|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|31022025|", "C100",
         "DT_DOC", "documento 4401"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.para.substr(0, 60));
        std::vector<std::string> l = exemplo();
        troca(l, c.de, c.para);
        l = recontado(l);
        const auto linha = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.para, 0) == 0; });
        ASSERT_NE(linha, l.end());
        const long numero = static_cast<long>(linha - l.begin()) + 1;
        const fiscal::ResultadoConferencia r = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
        EXPECT_FALSE(r.aprovado());
        const auto achado = std::find_if(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
            return !i.aviso && i.linha == numero && i.registro == c.registro && i.campo == c.campo;
        });
        ASSERT_NE(achado, r.inconsistencias.end()) << ::testing::PrintToString(teste::textos(r));
        EXPECT_NE(achado->documento.find(c.documento), std::string::npos) << achado->texto();
        const std::string texto = achado->texto();
        for (const std::string& parte : {"linha " + std::to_string(numero), std::string("registro ") + c.registro,
                                        std::string("campo ") + c.campo})
            EXPECT_NE(texto.find(parte), std::string::npos) << texto;
    }

    for (const auto& [de, para] : {std::pair{"|C190|060|1403|0|600,00|", "|C190|060|1403|0|599,00|"},
                                   std::pair{"|E110|", "|E110|"}}) {
        std::vector<std::string> l = exemplo();
        troca(l, de, para);
        if (std::string(de) == "|E110|") {
            const auto e110 = std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("|E110|", 0) == 0; });
            l.insert(e110 + 1, "|E116|000|1,00|10042025|X|||||032025|");
        }
        // a document's VL_DOC against its analytic lines warns; the obligations against the balance
        // to pay refuse the file, as the guide makes them
        const fiscal::ResultadoConferencia r = teste::confereLinhas(recontado(l), fiscal::TipoArquivoFiscal::Sped);
        const bool e110 = std::string(de) == "|E110|";
        EXPECT_EQ(r.aprovado(), !e110) << ::testing::PrintToString(teste::textos(r));
        EXPECT_EQ(e110 ? r.erros : r.avisos, 1) << de;
    }
}

// The program's own block 9 may list a register the file lacks with a count of 0: that count agrees
// with the file's lines, so it is neither an error nor a warning the user could act on.
TEST(Conferencia, ABlock9CountOfZeroForAnAbsentRegisterIsNotListed)
{
    std::vector<std::string> l = recontado(exemplo());
    const fiscal::ResultadoConferencia antes = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
    std::string ausente;
    for (const char* reg : {"H005", "K200", "1400", "D100"})
        if (std::none_of(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(std::string("|") + reg + "|", 0) == 0; })) {
            ausente = reg;
            break;
        }
    ASSERT_FALSE(ausente.empty());
    auto soma = [&](const std::string& prefixo) {
        auto it = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(prefixo, 0) == 0; });
        ASSERT_NE(it, l.end()) << prefixo;
        *it = prefixo + std::to_string(std::stol(it->substr(prefixo.size())) + 1) + "|";
    };
    l.insert(std::find_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("|9990|", 0) == 0; }),
             "|9900|" + ausente + "|0|");
    for (const char* prefixo : {"|9900|9900|", "|9990|", "|9999|"})
        soma(prefixo);
    const fiscal::ResultadoConferencia r = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
    EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(teste::textos(r));
    EXPECT_EQ(r.avisos, antes.avisos) << ::testing::PrintToString(teste::textos(r));
    // a count other than 0 for it is still an error
    auto linha = std::find(l.begin(), l.end(), "|9900|" + ausente + "|0|");
    *linha = "|9900|" + ausente + "|2|";
    EXPECT_EQ(teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped).erros, 1);
}

// The list of a check keeps its errors apart from its warnings: thousands of warnings (conditional
// fields of a month's lines) are counted, the first kept, and never push an error out of the list.
TEST(Conferencia, AFloodOfWarningsIsCountedAndNeverHidesAnError)
{
    struct Sempre : fiscal::Conferencia {
        void linha(long, std::string_view) override {}
        void fim() override {}
    } c;
    const long avisos = static_cast<long>(fiscal::kMaxAvisosListados) + 1000;
    for (long n = 1; n <= avisos; ++n)
        c.registra({n, "C170", "COD_CTA", "campo obrigatório vazio", "", true});
    c.registra({avisos + 1, "C170", "QTD", "valor negativo não admitido", "documento 1", false});
    const fiscal::ResultadoConferencia& r = c.resultado();
    EXPECT_EQ(r.avisos, avisos);
    EXPECT_EQ(r.erros, 1);
    EXPECT_FALSE(r.aprovado());
    EXPECT_EQ(r.naoListadas, 1000);
    ASSERT_EQ(r.inconsistencias.size(), fiscal::kMaxAvisosListados + 1);
    EXPECT_EQ(r.inconsistencias.back().campo, "QTD");
}

// A list cut at its limit keeps every error and every warning of the apuração (a few a file): the errors
// first, then the apuração's warnings, then the others in line order, and its last line says how many of
// each kind it leaves out, as a month of thousands of conditional warnings needs.
TEST(Conferencia, AListCutKeepsItsErrorsAndApuracaoWarningsFirstAndCountsWhatItLeavesOut)
{
    struct Sempre : fiscal::Conferencia {
        void linha(long, std::string_view) override {}
        void fim() override {}
        void apuracao(long n)
        {
            avisoPrioritario(
                n, "E110", "VL_TOT_DEBITOS",
                "\"22,32\", a soma do ICMS dos analíticos de saída dos documentos do período dá 24,90");
        }
    } c;
    const long avisos = static_cast<long>(fiscal::kMaxAvisosListados) + 2005;
    for (long n = 1; n <= avisos; ++n)
        c.registra({n, "C170", "COD_CTA", "campo obrigatório vazio", "", true});
    c.apuracao(avisos + 1);
    c.registra({avisos + 2, "E110", "VL_TOT_CREDITOS",
                "\"0,00\", a soma do ICMS dos analíticos de entrada dá 8,50", "", false});
    const fiscal::ResultadoConferencia& r = c.resultado();
    EXPECT_EQ(r.avisos, avisos + 1);
    EXPECT_EQ(r.erros, 1);
    EXPECT_EQ(r.naoListadas, 2005);
    EXPECT_EQ(r.avisosNaoListados, 2005);
    EXPECT_EQ(r.errosNaoListados, 0);
    teste::PastaTemporaria pasta;
    fiscal::GravaInconsistencias(pasta / "arquivo.txt.inconsistencias.txt", pasta / "arquivo.txt", r);
    std::vector<std::string> linhas;
    std::istringstream lista(teste::leBytes(pasta / "arquivo.txt.inconsistencias.txt"));
    for (std::string l; std::getline(lista, l);)
        linhas.push_back(l.substr(0, l.size() - 1)); // without its CR
    ASSERT_EQ(linhas.size(), fiscal::kMaxAvisosListados + 5);
    EXPECT_EQ(linhas[1],
              std::to_string(1) + " erro(s) e " + std::to_string(avisos + 1) + " aviso(s) em 0 linha(s).");
    EXPECT_EQ(linhas[2],
              "erro: linha " + std::to_string(avisos + 2) +
                  ", registro E110, campo VL_TOT_CREDITOS: \"0,00\", a soma do ICMS dos analíticos de "
                  "entrada dá 8,50");
    EXPECT_EQ(linhas[3].rfind("aviso: linha " + std::to_string(avisos + 1) +
                                  ", registro E110, campo VL_TOT_DEBITOS: ",
                              0),
              0u)
        << linhas[3];
    EXPECT_EQ(linhas[4], "aviso: linha 1, registro C170, campo COD_CTA: campo obrigatório vazio");
    EXPECT_EQ(linhas.back(), "... e mais 2005 aviso(s) não listado(s).");
}

namespace {

// A reduction Z of a sound file, one coupon of one item: the lines after the last C190, each changed by
// its beginning.
const std::vector<std::string> kEcf = {
    "|C400|2D|MP-4000 TH FI|BE091010100011200101|1|",   "|C405|05032025|1|41|2310|15062,80|12,90|",
    "|C420|T1800|12,90|1||",                             "|C460|2D|00|1001|05032025|12,90|0,08|0,39|||",
    "|C470|1002|1|0|UN|12,90|000|5102|18,00|0,08|0,39|", "|C490|000|5102|18,00|12,90|12,90|2,32||"};

std::vector<Mudanca> ecf(const std::vector<std::pair<std::string, std::string>>& trocas = {})
{
    std::vector<Mudanca> m;
    std::string depois = "|C190|060|1411|";
    for (std::string l : kEcf) {
        for (const auto& [de, para] : trocas)
            if (l.rfind(de, 0) == 0) l = para;
        m.push_back({depois, depois, l});
        depois = l.substr(0, 6);
    }
    return m;
}

const std::string kC500 = "|C500|0|1|FOR-903|06|00|1||01|77321|15032025|17032025|300,00|0,00|300,00|0,00|0,00|0,00|"
                          "300,00|48,00|0,00|0,00||1,95|9,00||||||||||||||||";
const std::string kD100 = "|D100|0|1|FOR-903|57|00|001||5001|53250333444555000181570010000050011000050012|03032025|"
                          "04032025|0||150,00|0,00|0|150,00|150,00|18,00||||4314902|4314902|";
// An E310 with these debits, balance before deductions and amount to collect; the rest 0.
std::string e310(const std::string& debitos, const std::string& saldo, const std::string& recolher)
{
    return "|E310|1|0,00|" + debitos + "|0,00|0,00|0,00|" + saldo + "|0,00|" + recolher +
           "|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|";
}

const std::string kC100Terceiros = "|C100|0|1|FOR-903|55|00|001|4401|";
const std::string kChaveTerceiros = "43250366777888000181550010000044011000044016";
const std::string kC100Proprio = "|C100|0|0|FOR-903|55|00|001|4402|";
const std::string kChaveProprio = "43250311222333000424550010000044021000044020";

} // namespace

// The guide's rules on what the fields say, one case per kind of rule: each bad value is refused (or
// warned about where the guide says "Advertência") naming its line, register and field.
// The branch's own document as an output of its item (CFOP 5411) with the item's C185 and a C186, in
// place of the entry's C181.
std::vector<Mudanca> restituicaoNaSaida(const std::string& c185, const std::string& c186)
{
    const std::string c170 = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|0,00|0|060|";
    return {{kC100Proprio, "|C100|1|0|FOR-903|55|00|001|4402|", ""},
            {c170 + "1411|", c170 + "5411|", c186},
            {c170, c170, c185},
            {"|C181|", "", ""},
            {"|C190|060|1411|", "|C190|060|5411|", ""},
            // the C181's restitution leaves the totals of block 1 with it
            {"|1250|10,20|5,10|", "|1250|10,20|4,10|", ""},
            {"|1255|RS800|", "", ""}};
}

TEST(ArquivoSpedCompleto, TheGuidesRulesOnWhatTheFieldsSayAreApplied)
{
    struct Caso {
        std::vector<Mudanca> mudancas;
        std::string linha; // beginning of the line the problem is on
        const char* registro;
        const char* campo;
        const char* trecho; // part of the rule's text
        bool aviso = false; // a warning only (the file passes)
    };
    const std::string c170 = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0|";
    const std::string b020 = "|B020|0|1|FOR-903|01|00|1|3101||08032025|4314902|350,00|0,00|0,00|0,00|0,00|350,00|"
                             "0,00|0,00|17,50||";
    // the branch's own document as an output, its item with CST 000 (ICMS due)
    const Mudanca saida = {kC100Proprio, "|C100|1|0|FOR-903|55|00|001|4402|", ""};
    const std::string c170Saida = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|0,00|0|000|5411|003|";
    const Mudanca itemSaida = {"|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|0,00|0|060|1411|003|", c170Saida, ""};
    // two documents of model 01 of the same supplier, series and number
    const std::string c100Modelo01 = "|C100|0|1|FOR-903|01|00|001|7001||06032025|07032025|10,00|1|0,00|0,00|10,00|9|"
                                     "0,00|0|0,00|0,00|0,00|0|0|0|0,00|0,00|0|0|";
    // an NFC-e of services of the branch naming a participant
    const std::string b020Nfce = "|B020|0|0|FOR-903|65|00|001|3101|" +
                                 comDv("4325031122233300042465001000003101100003101") +
                                 "|08032025|4314902|35,00|0,00|0,00|0,00|0,00|35,00|0,00|0,00|1,75||";
    // DIFAL: the participant moved to Santa Catarina, the branch's output to it with its C101, and an
    // E300 of a UF with an E310 of zeros
    const Mudanca participanteSc = {"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|",
                                    "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4205407|", ""};
    auto saidaComC101 = [&](const std::string& sit, const std::string& c101) {
        return Mudanca{kC100Proprio, "|C100|1|0|FOR-903|55|" + sit + "|001|4402|", c101};
    };
    auto e300 = [](const std::string& uf) {
        return std::vector<Mudanca>{{"|E110|", "|E110|", "|E300|" + uf + "|01032025|31032025|"},
                                    {"|E300|", "|E300|", e310("0,00", "0,00", "0,00")}};
    };
    auto com = [](std::vector<Mudanca> m, const std::vector<Mudanca>& mais) {
        m.insert(m.end(), mais.begin(), mais.end());
        return m;
    };
    // the ICMS-ST restitution: the entry's C181 (motive 8), and the branch's document as an output with
    // its item's C185 and the C186 of a returned entry
    const std::string c181 = "|C181|RS800|4|01|55||||43250211222333000424550010000043011000043019|20022025|";
    const std::vector<Mudanca> restituicaoSaida = restituicaoNaSaida(
        "|C185|1|1002|060|5405|RS000|4|01|6,00|||1,02|1,43||||||",
        "|C186|1|1002|060|5411|RS400|4|01|55|||" + kChaveTerceiros + "|06032025|1|6,00|1,02|8,40|1,43|0,00|");
    const Caso casos[] = {
        // codes in their tables
        {{{c170 + "060|", c170 + "099|", ""}}, c170, "C170", "CST_ICMS", "tabela 4.3.1"},
        {{{"|C190|060|1403|", "|C190|060|1999|", ""}}, "|C190|060|1999|", "C190", "CFOP", "fora da tabela de CFOP"},
        {{{"|C190|060|1403|", "|C190|060|5403|", ""}}, "|C190|060|5403|", "C190", "CFOP", "de saída num documento de entrada"},
        // the same first digit for all the items of a document (the item lines: C170 and the like)
        {{{"|C180|", "|C180|",
           "|C170|2|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0|060|2403|001|0,00|0,00|0,00|0|0|0||||0|0|"
           "0||0,00|0|||0,00||0,00|0,00|||0,00||0|"},
          {"|C190|060|1403|", "|C190|060|1403|", "|C190|060|2403|0|600,00|0,00|0,00|0|0|0|0||"}},
         "|C170|2|", "C170", "CFOP", "o primeiro dígito difere"},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|",
           kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|7|", ""}},
         kC100Terceiros, "C100", "IND_PGTO", "fora dos valores válidos (0, 1, 2, 9)"},
        // access keys against their document
        {{{kC100Terceiros + kChaveTerceiros, kC100Terceiros + comDv(kChaveTerceiros.substr(0, 20) + "65" + kChaveTerceiros.substr(22, 21)), ""}},
         kC100Terceiros, "C100", "CHV_NFE", "modelo 65"},
        {{{kC100Terceiros + kChaveTerceiros, kC100Terceiros + comDv(kChaveTerceiros.substr(0, 25) + "000004409" + kChaveTerceiros.substr(34, 9)), ""}},
         kC100Terceiros, "C100", "CHV_NFE", "NUM_DOC"},
        {{{kC100Terceiros + kChaveTerceiros, kC100Terceiros + comDv(kChaveTerceiros.substr(0, 22) + "002" + kChaveTerceiros.substr(25, 18)), ""}},
         kC100Terceiros, "C100", "CHV_NFE", "SER"},
        {{{kC100Proprio + kChaveProprio, kC100Proprio + comDv(kChaveProprio.substr(0, 6) + "66777888000181" + kChaveProprio.substr(20, 23)), ""}},
         kC100Proprio, "C100", "CHV_NFE", "de outra empresa"},
        {{{kC100Proprio + kChaveProprio, kC100Proprio + comDv("53" + kChaveProprio.substr(2, 41)), ""}},
         kC100Proprio, "C100", "CHV_NFE", "UF RS"},
        // dates
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|", kC100Terceiros + kChaveTerceiros + "|01042025|07042025|", ""}},
         kC100Terceiros, "C100", "DT_DOC", "depois do fim do período"},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|", kC100Terceiros + kChaveTerceiros + "|06032025|05032025|", ""}},
         kC100Terceiros, "C100", "DT_E_S", "anterior à data do documento"},
        {{{"|0150|FOR-903|", "|0150|FOR-903|", "|0175|28022025|03|GAUCHA ANTIGA|"}}, "|0175|", "0175", "DT_ALT", "fora do período"},
        {{{"|0200|1002|", "|0200|1002|", "|0205|PARACETAMOL|01012025|31032025||"}}, "|0205|", "0205", "DT_FIM", "anterior ao fim"},
        // values
        {{{"|B001|1|", "|B001|0|", "|B025|350,00|350,00|10,00|35,00|0,00|1701|"}, {"|B001|0|", "|B001|0|", b020}},
         "|B025|", "B025", "ALIQ_ISS", "no máximo 5"},
        {{{c170, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|0|CX|600,00|0,00|0|", ""}}, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|0|",
         "C170", "QTD", "maior que zero"},
        // participants
        {{{"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|", "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058||", ""}},
         "|0150|", "0150", "CNPJ", "sem CNPJ nem CPF"},
        {{{"|B001|1|", "|B001|0|", b020Nfce}}, "|B020|", "B020", "COD_PART", "não tem participante"},
        {{{"|B001|1|", "|B001|0|",
           "|B020|0|0||65|00|001|3101|" + comDv("4325031122233300042465001000003101100003101") +
               "|08032025|4314902|35,00|0,00|0,00|0,00|0,00|35,00|35,00|1,75|1,75||"}},
         "|B020|", "B020", "VL_ISS_RT", "deve ser zero numa NFC-e"},
        // amounts by CST: ICMS due on an output, no ST amounts without substitution, the base reduction of a
        // reduced situation, FCP only where the analytic line's CST admits it
        {{saida, itemSaida}, c170Saida, "C170", "VL_BC_ICMS", "com CST_ICMS 000 deve ser maior que zero"},
        {{saida, itemSaida, {c170Saida + "0,00|0,00|0,00|0|", c170Saida + "24,00|17,00|4,08|24,00|", ""}}, c170Saida, "C170",
         "VL_BC_ICMS_ST", "sem substituição tributária (CST_ICMS 000) deve ser zero"},
        {{{"|C190|060|1403|", "|C190|020|1403|", ""}}, "|C190|020|1403|", "C190", "VL_RED_BC",
         "com CST_ICMS 020 deve ser maior que zero"},
        {{{"|C190|060|1403|", "|C190|060|1403|", "|C191|1,00|0|0|"}}, "|C191|", "C191", "VL_FCP_OP",
         "só pode ser preenchido com CST_ICMS x00/x10/x20/x51/x70/x90"},
        // duplicate keys: in the file, within a document, with a warning where the guide gives one, periods
        {{{"|C190|060|1403|", "|C190|060|1403|",
           kC100Terceiros + kChaveTerceiros + "|05032025|07032025|600,00|1|0,00|0,00|600,00|9|0,00|0|0,00|0,00|0,00|0|0|0|"
                                              "0,00|0,00|0|0|"}},
         kC100Terceiros + kChaveTerceiros + "|05032025|", "C100", "IND_OPER", "repete a combinação de IND_OPER, IND_EMIT, COD_PART"},
        {{{c170, c170, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|50|CX|300,00|0,00|0|060|1403|001|0,00|0,00|0,00|0|0|0|"
                       "|||0|0|0||0,00|0|||0,00||0,00|0,00|||0,00||0|"}},
         "|C170|1|1002|PARACETAMOL 750MG 20 COMP|50|", "C170", "NUM_ITEM", "repete a combinação de NUM_ITEM da linha"},
        {{{"|C190|060|1403|", "|C190|060|1403|", c100Modelo01},
          {c100Modelo01, c100Modelo01, "|C100|0|1|FOR-903|04|" + c100Modelo01.substr(21)},
          {"|C100|0|1|FOR-903|04|", "|C100|0|1|FOR-903|04|", "|C190|090|1102|0|10,00|0,00|0,00|0|0|0|0||"},
          {c100Modelo01, c100Modelo01, "|C190|090|1102|0|10,00|0,00|0,00|0|0|0|0||"}},
         "|C100|0|1|FOR-903|04|", "C100", "IND_EMIT", "mesma combinação de IND_EMIT, COD_SIT, COD_PART, SER, NUM_DOC", true},
        {{{"|0200|1002|", "|0200|1002|", "|0205|PARACETAMOL 750|15012025|10022025||"},
          {"|0200|1002|", "|0200|1002|", "|0205|PARACETAMOL|01012025|31012025||"}},
         "|0205|PARACETAMOL 750|", "0205", "DT_INI", "sobrepõe o do 0205 da linha"},
        {{{"|E100|01032025|31032025|", "|E100|01032025|20032025|", ""}}, "|E100|", "E100", "DT_FIN",
         "falta a apuração de 21/03/2025 a 31/03/2025"},
        // ranges of document numbers: in order, not overlapping in a series, holding their cancelled numbers
        {{{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1008|1020|06032025|100,00|0,00|0,00||"},
          {"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|100,00|0,00|0,00||"}},
         "|C300|02|1||1008|", "C300", "NUM_DOC_INI", "sobrepõe o intervalo 1001 a 1010 da linha"},
        {{{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1010|1001|05032025|100,00|0,00|0,00||"}},
         "|C300|", "C300", "NUM_DOC_FIN", "deve ser maior ou igual a NUM_DOC_INI"},
        {{{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|100,00|0,00|0,00||"},
          {"|C300|", "|C300|", "|C310|1011|"}},
         "|C310|", "C310", "NUM_DOC_CANC", "fora do intervalo 1001 a 1010 do C300"},
        {{{"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|",
           "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181||0963012345|4314902|", ""}},
         "|0150|", "0150", "IE", "inválida para a UF RS"},
        // codes declared and never used
        {{{"|0190|UN|", "|0190|UN|", "|0190|KG|QUILOGRAMA|"}}, "|0190|KG|", "0190", "UNID", "não é usado"},
        {{{"|0400|003|", "|0400|003|", "|0400|009|OUTRAS|"}}, "|0400|009|", "0400", "COD_NAT", "não é usado"},
        // sums and totals: a document against its lines
        {{{"|C190|060|1403|0|600,00|0,00|", "|C190|060|1403|0|600,00|5,00|", ""}}, "|C190|060|1403|", "C190",
         "VL_BC_ICMS", "\"5,00\", a soma de VL_BC_ICMS dos C170 da mesma combinação dá 0,00"},
        {{{"|C190|060|1403|0|", "|C190|060|1403|12|", ""}}, "|C190|060|1403|", "C190", "", "sem item (C170)"},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|9|0,00|0|0,00|0,00|",
           kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|9|0,00|0|0,00|10,00|", ""}},
         kC100Terceiros, "C100", "VL_BC_ICMS", "\"10,00\", a soma de VL_BC_ICMS dos C190 é 0,00", true},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|",
           "|C100|0|1|FOR-903|01|00|001|4401||06032025|07032025|600,00|1|0,00|0,00|500,00|", ""}},
         "|C100|0|1|FOR-903|01|", "C100", "VL_MERC", "\"500,00\", a soma de VL_ITEM dos C170 é 600,00"},
        {ecf({{"|C405|", "|C405|05032025|1|41|2310|15062,80|20,00|"}}), "|C405|", "C405", "VL_BRT",
         "\"20,00\", a soma de VLR_ACUM_TOT dos C420 é 12,90"},
        // a reduction Z with gross sales and no totalizer: C420 is required under C405
        {[] {
             std::vector<Mudanca> m = ecf();
             m.push_back({"|C420|", "", ""});
             return m;
         }(),
         "|C405|", "C405", "VL_BRT", "\"12,90\", a soma de VLR_ACUM_TOT dos C420 é 0,00 (nenhum C420 sob este C405"},
        {ecf({{"|C460|", "|C460|2D|00|1001|05032025|15,00|0,08|0,39|||"}}), "|C460|", "C460", "VL_DOC",
         "a soma de VL_ITEM dos C470 é 12,90"},
        {ecf({{"|C490|", "|C490|000|5102|18,00|12,90|10,00|2,32||"}}), "|C490|", "C490", "VL_BC_ICMS",
         "a soma de VL_ITEM dos C470 da mesma combinação dá 12,90"},
        // amounts that are a base times a rate, or at most that
        {ecf({{"|C490|", "|C490|000|5102|18,00|12,90|12,90|2,50||"}}), "|C490|", "C490", "VL_ICMS",
         "\"2,50\", o produto VL_BC_ICMS x ALIQ_ICMS / 100 dá 2,32"},
        {{{"|1255|RS800|", "|1255|RS800|", "|1960|01|10,00|0|100,00|0|50,00|40,00|0|40,00|4,50|4,50|45,50|"}}, "|1960|",
         "1960", "G1_09", "deve ser no máximo o produto G1_08 x G1_01 / 100, que dá 4,00"},
        {{{"|C190|060|1411|", "|C190|060|1411|", kC500},
          {"|C500|", "|C500|", "|C590|000|1253|18|300,00|300,00|40,00|0,00|0,00|||"}},
         "|C500|", "C500", "VL_ICMS", "a soma de VL_ICMS dos C590 é 40,00"},
        {{{"|C190|060|1411|", "|C190|060|1411|",
           "|C500|0|1|FOR-903|06|00|1||01|77321|15032025|17032025|300,00|0,00|300,00|5,00|0,00|0,00|" +
               kC500.substr(kC500.find("|0,00|0,00|0,00|") + 16)},
          {"|C500|", "|C500|", "|C590|000|1253|18|300,00|300,00|48,00|0,00|0,00|||"}},
         "|C500|", "C500", "VL_DOC", "VL_FORN + VL_DA + VL_SERV_NT + VL_TERC - VL_DESC - ENER_INJET - OUTRAS_DED dá 305,00"},
        {{{"|C190|060|1411|", "|C190|060|1411|",
           "|C800|59|00|81|21032025|20,00||||900004321|" + comDv("4325031122233300042459900004321000081000008") +
               "|0,00|20,00|0,00|3,60|||"},
          {"|C800|", "|C800|", "|C850|000|5102|18|20,00|20,00|3,00||"}},
         "|C800|", "C800", "VL_ICMS", "a soma de VL_ICMS dos C850 é 3,00"},
        {{{"|C190|060|1411|", "|C190|060|1411|",
           "|C800|59|00|81|21032025|20,00||||900004321|" + comDv("3525031122233300042459900004321000081000008") +
               "|0,00|20,00|0,00|3,60|0,00|0,00|"},
          {"|C800|", "|C800|", "|C850|000|5102|18|20,00|20,00|3,60||"}},
         "|C800|", "C800", "CHV_CFE", "é da UF de código 35, o registro 0000 é da UF RS"},
        {{{"|D001|1|", "|D001|0|", kD100}, {"|D100|", "|D100|", "|D190|000|1353|12,00|150,00|150,00|10,00|0||"}},
         "|D100|", "D100", "VL_ICMS", "a soma de VL_ICMS dos D190 é 10,00"},
        // a cancelled CT-e keeps only its identification, and no analytic line
        {{{"|D001|1|", "|D001|0|", kD100}, {"|D100|0|1|FOR-903|57|00|", "|D100|0|1|FOR-903|57|02|", ""}},
         "|D100|", "D100", "VL_DOC", "\"150,00\": deve ficar vazio com COD_SIT 02"},
        {{{"|D001|1|", "|D001|0|", "|D100|0|1||57|02|001||5001|53250333444555000181570010000050011000050012|" +
                                       std::string(15, '|')},
          {"|D100|", "|D100|", "|D190|000|1353|12,00|150,00|150,00|18,00|0||"}},
         "|D190|", "D190", "", "o documento de COD_SIT 02 (D100) não tem registros filhos"},
        // block B: its documents and its totals
        {{{"|B001|1|", "|B001|0|", "|B025|300,00|350,00|5,00|17,50|0,00|1701|"}, {"|B001|0|", "|B001|0|", b020}},
         "|B020|", "B020", "VL_CONT", "a soma de VL_CONT_P dos B025 é 300,00"},
        {{{"|B001|1|", "|B001|0|", "|B440|0|FOR-903|300,00|0,00|0,00|"},
          {"|B001|0|", "|B001|0|", "|B025|350,00|350,00|5,00|17,50|0,00|1701|"},
          {"|B001|0|", "|B001|0|", b020}},
         "|B440|", "B440", "VL_CONT_RT", "a soma de VL_CONT dos B020 da mesma operação e participante dá 350,00"},
        {{{"|B001|1|", "|B001|0|", "|B420|100,00|100,00|5,00|0,00|5,00|1701|"}}, "|B420|", "B420", "VL_CONT",
         "dos B025 de prestação, B035 e B350 da mesma alíquota e item dá 0,00"},
        {{{"|B001|1|", "|B001|0|", "|B470|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "|B470|", "B470", "VL_CONT", "a soma de VL_CONT dos B420 dá 0,00"},
        // the apuração: adjustments, balances and obligations
        {{{"|E110|", "|E110|", "|E111|RS020001|CREDITO PRESUMIDO|100,00|"}}, "|E110|", "E110", "VL_TOT_AJ_CREDITOS",
         "0,00, a soma de VL_AJ_APUR dos E111 com código de ajuste deste campo é 100,00"},
        {{{"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|0|0|0|0|5,00|0|0|0|0|0|0|0|5,00|0|", ""}}, "|E110|", "E110", "VL_TOT_CREDITOS",
         "\"5,00\", a soma do ICMS dos analíticos de entrada dos documentos do período dá 0,00"},
        {{{"|E110|", "|E110|", "|E200|RS|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|80,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "|E210|", "E210", "VL_SLD_DEV_ANT_ST", "\"0,00\", a fórmula do leiaute"},
        {{{"|E110|", "|E110|", "|E200|RS|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|80,00|0,00|0,00|80,00|0,00|80,00|0,00|0,00|"},
          {"|E210|", "|E210|", "|E250|001|70,00|09042025|063-2|||||032025|"}},
         "|E210|", "E210", "VL_ICMS_RECOL_ST", "somam 80,00, a soma de VL_OR dos E250 é 70,00"},
        {{{"|C190|060|1411|", "", ""}}, "|C100|0|0|FOR-903|55|00|001|4402|", "C100", "",
         "falta o registro analítico C190 do documento"},
        {{{"|E110|", "|E110|", "|E200|XX|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "|E200|", "E200", "UF", "\"XX\" não é a sigla de uma UF"},
        {{{"|1010|", "", ""}}, "|1001|", "1001", "", "falta o registro 1010, que o bloco 1 sempre tem"},
        // units: the inventory's is the item's stock unit; a document's other unit wants its conversion
        {{{"|H010|1002|UN|", "|H010|1002|CX|", ""}}, "|H010|", "H010", "UNID", "deve ser a unidade de estoque do item"},
        {{{"|0220|CX|", "", ""}}, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|", "C170", "UNID",
         "\"CX\": o item 1002 tem a unidade de estoque UN e nenhuma conversão (0220) para esta unidade"},
        {{{"|0220|01|", "", ""}}, "|C180|", "C180", "UNID", "\"01\": o item 1002 tem a unidade de estoque UN"},
        // required fields of the documents, the inventory and the obligations; a coupon item not all cancelled
        {ecf({{"|C470|", "|C470|1002|1|1|UN|12,90|000|5102|18,00|0,08|0,39|"}}), "|C470|", "C470", "QTD_CANC",
         "deve ser menor que QTD"},
        // a coupon of value without its items (every item cancelled, the coupon not)
        {[] {
             std::vector<Mudanca> m = ecf();
             m.push_back({"|C470|", "", ""});
             return m;
         }(),
         "|C460|", "C460", "", "falta o registro de itens C470 do documento"},
        {{{"|C190|060|1403|", "|C190|060||", ""}}, "|C190|060||", "C190", "CFOP", "campo obrigatório vazio numa linha"},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|9|",
           kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|5|", ""}},
         kC100Terceiros, "C100", "IND_FRT", "\"5\" fora dos valores válidos (0, 1, 2, 3, 4, 9)"},
        {{{"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|",
           "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||0531490|", ""}},
         "|0150|", "0150", "COD_MUN", "\"0531490\": não é um município do IBGE (não há UF de código 05)"},
        {{{"|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|000000000|AV FARRAPOS 1000|",
           "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|000000000||", ""}}, "|0150|", "0150", "END",
         "campo obrigatório vazio"},
        {{{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|", kC100Terceiros + kChaveTerceiros + "|06032025||",
           ""}},
         kC100Terceiros + kChaveTerceiros + "|06032025||", "C100", "DT_E_S", "campo obrigatório vazio numa entrada"},
        {{{"|H005|28022025|", "|H005|01042025|", ""}}, "|H005|", "H005", "DT_INV", "depois do fim do período"},
        {{{"|H005|28022025|708,00|06|", "|H005|28022025|708,00|01|", ""}}, "|C180|", "C180", "",
         "deve ter o inventário (H005) de MOT_INV 06 com DT_INV no dia anterior ao início do período"},
        {{{"|E110|", "|E110|", "|E116|000|0,00|10042025|X|||||042025|"}}, "|E116|", "E116", "MES_REF",
         "\"042025\": depois do mês do início do período"},
        {{{"|C100|0|1|FOR-903|55|00|001|4401|", "|C100|0|1|FOR-903|55|00|1|4401|", ""}}, "|C100|0|1|FOR-903|55|00|1|",
         "C100", "SER", "\"1\": a série do modelo 55 tem três posições"},
        // the ICMS-ST of the UF's documents: an entry's is another credit; an output's a retention; a UF
        // whose documents carry it has its E200
        {{{"|C190|060|1403|0|600,00|0,00|0,00|0|0|", "|C190|060|1403|0|600,00|0,00|0,00|600,00|108,00|", ""},
          {"|E110|", "|E110|", "|E200|RS|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "|E210|", "E210", "VL_OUT_CRED_ST", "o ICMS-ST da UF dos documentos do período somam 108,00"},
        {{{"|E110|", "|E110|", "|E200|RS|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|30,00|0,00|0,00|30,00|0,00|30,00|0,00|0,00|"},
          {"|E210|", "|E210|", "|E250|001|30,00|09042025|063-2|||||032025|"}},
         "|E210|", "E210", "VL_RETENCAO_ST", "a soma do ICMS-ST dos analíticos da UF RS dos documentos do período dá 0,00"},
        {{{"|C190|060|1403|0|600,00|", "|C190|060|1403|0|600,00|", "|C197|RS01000001||1002|||5,00||"}}, "|E001|",
         "E001", "", "falta o E200 da UF RS: há ajustes de ICMS-ST (C197, D197)"},
        {{{"|C190|060|1411|0|24,00|0,00|0,00|0|0|", "|C190|060|1411|0|24,00|0,00|0,00|24,00|4,32|", ""}}, "|E001|", "E001", "",
         "falta o E200 da UF RS: o ICMS-ST dos analíticos dos documentos do período soma 4,32"},
        {{{"|E110|", "|E110|", "|E300|SC|01032025|31032025|"},
          {"|E300|", "|E300|", e310("0,00", "0,00", "0,00")},
          {"|E310|", "|E310|", "|E316|000|10,00|15042025|10009|||||032025|"}},
         "|E310|", "E310", "VL_RECOL_DIFAL", "a soma de VL_OR dos E316 é 10,00"},
        // the obligations name the UF of their apuração
        {{{"|E110|", "|E110|", "|E300|BA|01032025|31032025|"},
          {"|E300|", "|E300|", e310("0,00", "0,00", "0,00")},
          {"|E310|", "|E310|", "|E316|000|12,75|15042025|10009|||||032025|"}},
         "|E310|", "E310", "VL_RECOL_DIFAL", "somam 0,00, a soma de VL_OR dos E316 é 12,75, que cabe à UF BA"},
        {{{"|E110|", "|E110|", "|E200|RS|01032025|31032025|"},
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
          {"|E210|", "|E210|", "|E250|001|7,00|09042025|063-2|||||032025|"}},
         "|E210|", "E210", "VL_ICMS_RECOL_ST", "somam 0,00, a soma de VL_OR dos E250 é 7,00, que cabe à UF RS"},
        {{{"|E110|", "|E110|", "|E300|SC|01032025|31032025|"},
          {"|E300|", "|E300|", e310("45,00", "40,00", "40,00")},
          {"|E310|", "|E310|", "|E316|000|40,00|15042025|10009|||||032025|"}},
         "|E310|", "E310", "VL_SLD_DEV_ANT_DIFAL", "\"40,00\", a fórmula do leiaute"},
        // E310 against the period's C101 and D101 of its UF: an output's DIFAL to the participant's UF, an
        // entry's FCP to the UF that returns the sale, a transport to its COD_MUN_DEST, a late output in
        // DEB_ESP; an E300 for each UF the documents give DIFAL or FCP, and for a UF of 0015
        {com({participanteSc, saidaComC101("00", "|C101|0,00|10,00|0,00|"), itemSaida}, e300("SC")), "|E310|",
         "E310", "VL_TOT_DEBITOS_DIFAL",
         "\"0,00\", a soma de VL_ICMS_UF_REM e VL_ICMS_UF_DEST que cabe à UF SC nos C101 e D101 de saída dos "
         "documentos do período dá 10,00"},
        {com({participanteSc, {kC100Terceiros, kC100Terceiros, "|C101|2,00|0,00|3,00|"}}, e300("SC")), "|E310|", "E310",
         "VL_TOT_CRED_FCP", "a soma de VL_FCP_UF_DEST que cabe à UF SC nos C101 e D101 de entrada dos documentos do "
                            "período dá 2,00"},
        {com({{"|D001|1|", "|D001|0|", kD100.substr(0, kD100.size() - 8) + "4205407|"},
              {"|D100|", "|D100|", "|D190|000|1353|12,00|150,00|150,00|18,00|0||"},
              {"|D100|", "|D100|", "|D101|0,00|5,00|0,00|"}},
             e300("SC")),
         "|E310|", "E310", "VL_TOT_CREDITOS_DIFAL", "que cabe à UF SC nos C101 e D101 de entrada dos documentos do período dá 5,00"},
        {com({saidaComC101("01", "|C101|0,00|10,00|0,00|"), itemSaida}, e300("RS")), "|E310|", "E310", "DEB_ESP_DIFAL",
         "no primeiro período da UF RS, de VL_ICMS_UF_REM e VL_ICMS_UF_DEST dos C101 e D101 de saída extemporâneos "
         "(COD_SIT 01, 07) dos documentos do período dá 10,00"},
        {{participanteSc, saidaComC101("00", "|C101|1,00|10,00|0,00|"), itemSaida}, "|C101|", "C101", "VL_ICMS_UF_DEST",
         "\"10,00\" cabe à UF SC, que não tem apuração do DIFAL e do FCP (E300)"},
        {{{"|E110|", "|E110|", "|E300|RS|01032025|15032025|"},
          {"|E300|", "|E300|", "|E310|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|5,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|5,00|0,00|"},
          {"|E310|", "|E310|", "|E300|RS|16032025|31032025|"},
          {"|E300|RS|16032025|", "|E300|RS|16032025|", e310("0,00", "0,00", "0,00")}},
         "|E310|1|", "E310", "VL_SLD_CRED_ANT_FCP",
         "o período anterior da UF RS transporta VL_SLD_CRED_TRANSPORTAR_FCP \"5,00\""},
        {{{"|0005|", "|0005|", "|0015|SC|251040275|"}}, "|0015|", "0015", "UF_ST",
         "a UF SC tem inscrição de substituto (0015) e não tem apuração do DIFAL e do FCP (E300)"},
        {{{"|K001|1|", "|K001|0|", "|K010|0|"}, {"|K010|", "|K010|", "|K100|01032025|31032025|"},
          {"|K100|", "|K100|", "|K200|30032025|1002|10|0||"}},
         "|K200|", "K200", "DT_EST", "deve ser o fim do período do K100"},
        // a consumer-invoice summary against its items' totals, through the analytic line between them
        {{{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|100,00|0,00|0,00||"},
          {"|C300|", "|C300|", "|C320|000|5102|18,00|90,00|90,00|16,20|0,00||"},
          {"|C320|", "|C320|", "|C321|1002|10|UN|90,00|0,00|90,00|16,20|0,00|0,00|"}},
         "|C300|", "C300", "VL_DOC", "\"100,00\", a soma de VL_ITEM dos C321 é 90,00"},
        {{{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|90,00|0,00|0,00||"},
          {"|C300|", "|C300|", "|C320|000|5102|18,00|90,00|90,00|16,20|0,00||"},
          {"|C320|", "|C320|", "|C321|1002|10|UN|90,00|0,00|80,00|14,40|0,00|0,00|"}},
         "|C320|", "C320", "VL_ICMS", "\"16,20\", a soma de VL_ICMS dos C321 é 14,40"},
        // an energy bill's analytic line against its items of the same combination
        {{{"|C190|060|1411|", "|C190|060|1411|", kC500},
          {"|C500|", "|C500|", "|C590|000|1253|18|300,00|300,00|48,00|0,00|0,00|||"},
          {"|C500|", "|C500|", "|C510|1|1002||1|UN|300,00|0,00|000|1253|250,00|18,00|45,00|0,00||0,00|0|||||"}},
         "|C590|", "C590", "VL_BC_ICMS", "a soma de VL_BC_ICMS dos C510 da mesma combinação dá 250,00"},
        {{{"|1250|10,20|5,10|", "|1250|10,20|6,10|", ""}}, "|1250|", "1250", "VL_ICMS_ST_REST",
         "\"6,10\", a soma de VL_ICMS_ST_REST_MOT dos 1255 é 5,10"},
        // field rules: a buyer's CPF or CNPJ, a receipt not after its invoice, a kit's contents, the third
        // party of a stock, a taxed totalizer's number
        {ecf({{"|C460|", "|C460|2D|00|1001|05032025|12,90|0,08|0,39|123456789|FULANO|"}}), "|C460|", "C460", "CPF_CNPJ",
         "deve ter 11 dígitos (CPF) ou 14 (CNPJ)"},
        {{{kC100Terceiros, kC100Terceiros, "|C110|1|INFORMACAO|"},
          {"|C110|", "|C110|", "|C114|2D|BE091010100011200101|1|1001|08032025|"}},
         "|C114|", "C114", "DT_DOC", "08/03/2025 depois da data do documento (DT_DOC 06/03/2025 do C100)"},
        {{{"|0200|1002|", "|0200|1002|", "|0221|1002|2|"}}, "|0221|", "0221", "QTD_CONTIDA",
         "deve ser 1 quando o item atômico é o próprio item"},
        {{{"|0200|1002|", "|0200|1002|", "|0221|1003|0,5|"}}, "|0221|", "0221", "QTD_CONTIDA", "maior ou igual a 1"},
        {{{"|H010|1002|UN|120|5,90|708,00|0|||", "|H010|1002|UN|120|5,90|708,00|2|||", ""}}, "|H010|", "H010",
         "COD_PART", "campo obrigatório com IND_PROP 2"},
        {{{"|K001|1|", "|K001|0|", "|K010|0|"}, {"|K010|", "|K010|", "|K100|01032025|31032025|"},
          {"|K100|", "|K100|", "|K200|31032025|1002|10|1||"}},
         "|K200|", "K200", "COD_PART", "campo obrigatório com IND_EST 1"},
        {ecf({{"|C420|", "|C420|02T1800|12,90|1||"}}), "|C420|", "C420", "NR_TOT", "deve ser o número 2 do totalizador"},
        {ecf({{"|C420|", "|C420|T1800|12,90||ALIQUOTA 18|"}}), "|C420|", "C420", "NR_TOT", "campo obrigatório"},
        {ecf({{"|C420|", "|C420|F1|0,00||SUBSTITUICAO|"}, {"|C405|", "|C405|05032025|1|41|2310|15062,80|0,00|"}}),
         "|C420|", "C420", "DESCR_NR_TOT", "só deve ser informado com NR_TOT preenchido"},
        // the ICMS-ST restitution: the motive's third character, the unit values it asks for and forbids,
        // the returned document's fields by its model, its date
        {{{"|C181|RS800|", "|C181|RS900|", ""}}, "|C181|", "C181", "COD_MOT_REST_COMPL",
         "\"RS900\": o terceiro caractere do motivo no C181 deve ser 5, 6, 7, 8"},
        {{{"|C181|RS800|", "|C181|RS500|", ""}}, "|C181|", "C181", "VL_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA",
         "\"1,68\": não deve ser preenchido com o motivo \"RS500\""},
        {restituicaoSaida, "|C185|", "C185", "VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV",
         "campo obrigatório vazio com o motivo \"RS000\""},
        // an own NF-e lists only the items it must (C100's Exceção 2): another item's C185 only warns (the
        // item in the inventory of motive 06, as every item of a C185)
        {com(restituicaoNaSaida("|C185|1|1002|060|5405|RS000|4|01|6,00|||1,02|1,43|0,00|||||",
                                "|C186|1|1002|060|5411|RS400|4|01|55|||" + kChaveTerceiros +
                                    "|06032025|1|6,00|1,02|8,40|1,43|0,00|"),
             {{"|C185|1|1002|", "|C185|1|1001|", ""},
                                {"|0220|CX|", "|0220|CX|", "|0200|1001|DIPIRONA 500MG 10 COMP|||UN|00|30049099||||17||"},
                                {"|0200|1001|", "|0200|1001|", "|0220|CX|1||"},
                                {"|H005|28022025|708,00|06|", "|H005|28022025|718,00|06|", ""},
                                {"|H030|", "|H030|", "|H010|1001|UN|10|1,00|10,00|0|||0||"},
                                {"|H010|1001|", "|H010|1001|", "|H030|0,10|0,50|0,09|0,00|"}}),
         "|C185|", "C185", "COD_ITEM", "\"1001\": não é item (C170) do documento", true},
        {{{"|C181|RS800|4|01|55||||", "|C181|RS800|4|01|55|||4301|", ""}}, "|C181|", "C181", "NUM_DOC_SAIDA",
         "só é preenchido com COD_MOD_SAIDA 01, 1B, 02, 2D ou 04"},
        {com(restituicaoSaida, {{"|C186|1|1002|060|5411|RS400|4|01|55|||" + kChaveTerceiros,
                                 "|C186|1|1002|060|5411|RS400|4|01|55|||", ""}}),
         "|C186|", "C186", "CHV_DFE_ENTRADA", "campo obrigatório vazio com COD_MOD_ENTRADA 55"},
        // a motive's restituted ICMS-ST is its lines' unit amount times quantity (C185: 10 × 0,41)
        {{{"|1255|RS100|10,20|4,10|", "|1255|RS100|10,20|4,20|", ""}}, "|1255|RS100|", "1255",
         "VL_ICMS_ST_REST_MOT", "\"4,20\", os registros de restituição do motivo somam 4,10"},
        {{{c181, c181.substr(0, c181.size() - 9) + "01042025|", ""}}, "|C181|", "C181", "DT_DOC_SAIDA",
         "depois do fim do período"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.substr(0, 60) + " " + c.campo);
        const std::vector<std::string> l = muda(c.mudancas);
        const auto linha = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.linha, 0) == 0; });
        ASSERT_NE(linha, l.end());
        const long numero = static_cast<long>(linha - l.begin()) + 1;
        const fiscal::ResultadoConferencia r = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
        EXPECT_NE(r.aprovado(), !c.aviso) << ::testing::PrintToString(teste::textos(r));
        const auto achado = std::find_if(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
            return i.aviso == c.aviso && i.linha == numero && i.registro == c.registro && i.campo == c.campo &&
                   i.regra.find(c.trecho) != std::string::npos;
        });
        EXPECT_NE(achado, r.inconsistencias.end()) << ::testing::PrintToString(teste::textos(r));
    }
}

// What a sound writer writes passes the guide's rules: a participant abroad, one with a CPF, a
// zero-amount document, a cancelled document with its short C100, and a month cut short (only a
// warning: activities may start or stop within the month).
TEST(ArquivoSpedCompleto, SoundCasesOfTheGuidesRulesPass)
{
    const std::string c100 = kC100Proprio + kChaveProprio + "|19032025|19032025|24,00|1|0,00|0,00|24,00|";
    const std::string participante = "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|";
    struct Caso {
        const char* nome;
        std::vector<Mudanca> mudancas;
        bool aviso;
    };
    // DEB_ESP_DIFAL and the FCP fields of an E310
    std::string fcpZero;
    for (int i = 0; i < 11; ++i)
        fcpZero += "0,00|";
    // the coupons' ICMS in E110, met by the credit of the month before
    std::vector<Mudanca> cupomComApuracao = ecf();
    cupomComApuracao.push_back({"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|2,32|0|0|0|0|0|0|0|2,32|0|0|0|0|0|", ""});
    // a C490 whose ICMS is a cent off its base times its rate (the coupons' taxes rounded one by one)
    std::vector<Mudanca> cupomArredondado = ecf({{"|C490|", "|C490|000|5102|18,00|12,90|12,90|2,33||"}});
    cupomArredondado.push_back({"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|2,33|0|0|0|0|0|0|0|2,33|0|0|0|0|0|", ""});
    const Caso casos[] = {
        {"exterior", {{participante, "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|00639||||9999999|", ""}}, false},
        {"exterior sem município", {{participante, "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|00639|||||", ""}}, false},
        {"CPF", {{participante, "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|1058||12345678909||4314902|", ""}}, false},
        {"IE", {{participante, "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181||0963012347|4314902|", ""}},
         false},
        {"valor zero",
         {{c100, kC100Proprio + kChaveProprio + "|19032025|19032025|0,00|1|0,00|0,00|0,00|", ""},
          {"|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|", "|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|0,00|", ""},
          {"|C190|060|1411|0|24,00|", "|C190|060|1411|0|0,00|", ""}},
         false},
        {"cancelado",
         {{c100 + "9|0,00|0|0,00|0,00|0,00|0|0|0|0,00|0,00|0|0|",
           "|C100|0|0||55|02|001|4402|" + kChaveProprio + "|" + std::string(20, '|'), ""},
          {"|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|", "", ""},
          {"|C181|", "", ""},
          {"|C190|060|1411|", "", ""},
          {"|0400|003|", "", ""},
          {"|1250|10,20|5,10|", "|1250|10,20|4,10|", ""},
          {"|1255|RS800|", "", ""}},
         false},
        // a reduced base with its reduction; the former description and the former code of one item over
        // the same months (the periods overlap only for the same field)
        {"redução da base",
         {{"|C190|060|1403|0|600,00|0,00|0,00|0|0|0|0|", "|C190|020|1403|0|600,00|0,00|0,00|0|0|100,00|0|", ""},
          {"|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0|060|",
           "|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0|020|", ""}},
         false},
        // own transport by the sender, a freight kind since 2018
        {"transporte próprio",
         {{kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|9|",
           kC100Terceiros + kChaveTerceiros + "|06032025|07032025|600,00|1|0,00|0,00|600,00|3|", ""}},
         false},
        // an item for use and consumption bought in boxes needs no conversion in its C170
        {"uso e consumo",
         {{"|0200|1002|PARACETAMOL 750MG 20 COMP|||UN|00|", "|0200|1002|PARACETAMOL 750MG 20 COMP|||UN|07|", ""},
          {"|0220|CX|", "", ""}},
         false},
        {"0205 de campos diferentes",
         {{"|0200|1002|", "|0200|1002|", "|0205||01012025|28022025|1002A|"},
          {"|0200|1002|", "|0200|1002|", "|0205|PARACETAMOL|01012025|31012025||"}},
         false},
        {"cupom fiscal", cupomComApuracao, false},
        {"produto arredondado", cupomArredondado, false},
        // a summary of tickets of series 9999, whose first number is 0
        {"série 9999",
         {{"|D001|1|", "|D001|0|", "|D400|FOR-903|18|00|1||1|10032025|10,00|0,00|10,00|0,00|0,00|0,00|0,00||"},
          {"|D400|", "|D400|", "|D410|13|9999||0|5|10032025|040|5357|0|10,00|0,00|10,00|0,00|0,00|"}},
         false},
        // ranges that meet without overlapping, of another series, a cancelled number within its range
        {"intervalos",
         {{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|2||1005|1011|05032025|70,00|0,00|0,00||"},
          {"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1011|1020|06032025|100,00|0,00|0,00||"},
          {"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|100,00|0,00|0,00||"},
          {"|C300|02|1||1001|", "|C300|02|1||1001|", "|C310|1010|"}},
         false},
        // a returned sale's DIFAL credited in the second of two DIFAL periods of the UF, by its date of entry
        // (07/03)
        {"DIFAL em dois períodos",
         {{kC100Terceiros, kC100Terceiros, "|C101|0,00|0,00|10,00|"},
          {"|E110|", "|E110|", "|E300|RS|01032025|06032025|"},
          {"|E300|", "|E300|", "|E310|0|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|" + fcpZero},
          {"|E310|", "|E310|", "|E300|RS|07032025|31032025|"},
          {"|E300|RS|07032025|", "|E300|RS|07032025|", "|E310|1|0,00|0,00|0,00|10,00|0,00|0,00|0,00|0,00|10,00|" + fcpZero}},
         false},
        // a late entry (COD_SIT 01) credited in the UF's first period whatever its date, and a debit outside
        // the apuração (E311 of kind 25) in DEB_ESP_DIFAL with its obligation
        {"DIFAL extemporâneo",
         {{kC100Terceiros, "|C100|0|1|FOR-903|55|01|001|4401|", "|C101|0,00|0,00|10,00|"},
          {"|E110|", "|E110|", "|E300|RS|01032025|06032025|"},
          {"|E300|", "|E300|", "|E310|1|0,00|0,00|0,00|10,00|0,00|0,00|0,00|0,00|10,00|5,00|" + fcpZero.substr(5)},
          {"|E310|", "|E310|", "|E316|000|5,00|15042025|10009|||||032025|"},
          {"|E310|", "|E310|", "|E311|RS250001|DEBITO ESPECIAL|5,00|"},
          {"|E316|", "|E316|", "|E300|RS|07032025|31032025|"},
          {"|E300|RS|07032025|", "|E300|RS|07032025|", "|E310|0|10,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|10,00|" + fcpZero}},
         false},
        // a consumer-invoice summary whose items make its totals, an energy bill's two items of one
        // combination, a receipt of the invoice's day, a kit holding one unit of its own item, goods held by
        // a named third party, a totalizer with its number
        {"totais dos itens e campos condicionais",
         {{"|C190|060|1411|", "|C190|060|1411|", "|C300|02|1||1001|1010|05032025|90,00|0,00|0,00||"},
          {"|C300|", "|C300|", "|C320|000|5102|18,00|90,00|90,00|16,20|0,00||"},
          {"|C320|", "|C320|", "|C321|1002|10|UN|90,00|0,00|90,00|16,20|0,00|0,00|"},
          {"|C190|060|1411|", "|C190|060|1411|", kC500},
          {"|C500|", "|C500|", "|C590|000|1253|18|300,00|300,00|48,00|0,00|0,00|||"},
          {"|C500|", "|C500|", "|C510|1|1002||1|UN|100,00|0,00|000|1253|100,00|18,00|16,00|0,00||0,00|0|||||"},
          // (an entry's item line: IND_REC, required of outputs only, may be empty)
          {"|C500|", "|C500|", "|C510|2|1002||1|UN|200,00|0,00|000|1253|200,00|18,00|32,00|0,00||0,00||||||"},
          {"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|0|0|0|0|48,00|0|0|0|0|0|0|0|48,00|0|", ""},
          {kC100Terceiros, kC100Terceiros, "|C110|1|INFORMACAO|"},
          {"|C110|", "|C110|", "|C114|2D|BE091010100011200101|1|1001|06032025|"},
          {"|0400|003|", "|0400|003|", "|0450|1|INFORMACAO|"},
          {"|0200|1002|", "|0200|1002|", "|0221|1002|1|"},
          {"|H010|1002|UN|120|5,90|708,00|0|||", "|H010|1002|UN|120|5,90|708,00|1|FOR-903||", ""}},
         false},
        // an output's C185 of motive 0 with the stock's unit values only, and its C186 of a returned NF-e
        {"restituição na saída",
         restituicaoNaSaida("|C185|1|1002|060|5405|RS000|4|01|6,00|||1,02|1,43|0,00|||||",
                            "|C186|1|1002|060|5411|RS400|4|01|55|||" + kChaveTerceiros +
                                "|06032025|1|6,00|1,02|8,40|1,43|0,00|"),
         false},
        {"mês parcial",
         {{"|0000|019|0|01032025|31032025|", "|0000|019|0|01032025|20032025|", ""},
          {"|E100|01032025|31032025|", "|E100|01032025|20032025|", ""}},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(c.mudancas), fiscal::TipoArquivoFiscal::Sped);
        EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(teste::textos(r));
        const bool avisoDoMes = std::any_of(r.inconsistencias.begin(), r.inconsistencias.end(), [](const auto& i) {
            return i.aviso && i.registro == "0000" && i.campo == "DT_FIN";
        });
        EXPECT_EQ(avisoDoMes, c.aviso) << ::testing::PrintToString(teste::textos(r, [](const auto&) { return true; }));
    }
}

// A cancelled coupon in the guide's short form (COD_MOD, COD_SIT and NUM_DOC, no C470) is sound: its
// empty date and amount are no warning. A value kept or an item under it is refused.
TEST(ArquivoSpedCompleto, ACancelledCouponInItsShortFormIsNoWarning)
{
    struct Caso {
        const char* nome;
        std::vector<std::string> cupom; // the lines after the month's coupon and its item
        const char* erro;               // part of the error on the cancelled coupon; nullptr: sound
    };
    const Caso casos[] = {
        {"forma curta", {"|C460|2D|02|1002|||||||"}, nullptr},
        {"extemporâneo", {"|C460|2D|03|1002|||||||"}, nullptr},
        {"valor mantido", {"|C460|2D|02|1002||5,00|||||"}, "deve ficar vazio com COD_SIT 02"},
        {"com item", {"|C460|2D|02|1002|||||||", "|C470|1002|1|0|UN|0,00|000|5102|18,00|0,00|0,00|"},
         "não tem registros filhos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<Mudanca> m = ecf();
        m.push_back({"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|2,32|0|0|0|0|0|0|0|2,32|0|0|0|0|0|", ""});
        std::string depois = "|C470|";
        for (const std::string& l : c.cupom) {
            m.push_back({depois, depois, l});
            depois = l;
        }
        const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(m), fiscal::TipoArquivoFiscal::Sped);
        const auto doCupom = [&](const fiscal::Inconsistencia& i) {
            return (i.registro == "C460" || i.registro == "C470") && i.regra.find("1001") == std::string::npos;
        };
        const auto todas = teste::textos(r, [](const auto&) { return true; });
        if (!c.erro) {
            EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(todas);
            EXPECT_EQ(std::count_if(r.inconsistencias.begin(), r.inconsistencias.end(), doCupom), 0)
                << ::testing::PrintToString(todas);
            continue;
        }
        EXPECT_FALSE(r.aprovado());
        EXPECT_TRUE(std::any_of(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
            return !i.aviso && doCupom(i) && i.regra.find(c.erro) != std::string::npos;
        })) << ::testing::PrintToString(todas);
    }
}

// The export file (for another system) carries by design in its analytic lines what the saved apuração
// leaves out (the service notes' tax, CFOP x933, a coupon invoice's own ICMS, COD_SIT 08, the entries'
// ICMS-ST): there an apuração short of the analytic lines by no more than those is a warning beside the
// published file, always listed, while the file for the authority refuses it. A saved apuração above its
// analytic lines, short of them by more than what the layout adds, the outputs' ICMS-ST and every other
// rule of the apuração refuse both.
TEST(ArquivoSpedCompleto, TheExportFilesApuracaoShortOfWhatItsLayoutAddsOnlyWarns)
{
    struct Caso {
        std::vector<Mudanca> mudancas;
        const char* registro;
        const char* campo;
        const char* trecho;       // part of the rule's text
        bool avisoNaExportacao;   // a warning in the export file (an error in the other)
    };
    const Mudanca e200 = {"|E110|", "|E110|", "|E200|RS|01032025|31032025|"};
    const std::string c170 = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0";
    // output 4403's analytic line with ICMS, as a service (5933) or with its own operation (5102)
    const std::string c190Saida = "|C190|060|5405|0|99,00|0,00|0,00|";
    auto saida = [&](const char* cfop, const char* icms) {
        return Mudanca{c190Saida, std::string("|C190|000|") + cfop + "|5,00|99,00|99,00|" + icms + "|", ""};
    };
    const Mudanca cupom = {"|C100|1|0|CLI-63|55|00|", "|C100|1|0|CLI-63|55|08|", ""};
    const Mudanca servicoEOperacao = {c190Saida, "|C190|000|5102|5,00|49,00|49,00|2,45|",
                                      "|C190|000|5933|5,00|50,00|50,00|2,50|0,00|0,00|0|0,00||"};
    const Caso casos[] = {
        // a debit or credit the analytic lines do not have: the saved apuração raised
        {{{"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|5,00|0|0|0|0|0|0|0|5,00|0|0|0|0|0|", ""}},
         "E110",
         "VL_TOT_DEBITOS",
         "\"5,00\", a soma do ICMS dos analíticos de saída dos documentos do período dá 0,00",
         false},
        {{{"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|0|0|0|0|5,00|0|0|0|0|0|0|0|5,00|0|", ""}},
         "E110",
         "VL_TOT_CREDITOS",
         "\"5,00\", a soma do ICMS dos analíticos de entrada dos documentos do período dá 0,00",
         false},
        // a service's tax and a coupon invoice's own ICMS in the analytic lines, without the apuração
        {{saida("5933", "4,95")},
         "E110",
         "VL_TOT_DEBITOS",
         "\"0\", a soma do ICMS dos analíticos de saída dos documentos do período dá 4,95",
         true},
        {{cupom, saida("5102", "4,95")},
         "E110",
         "VL_TOT_DEBITOS",
         "\"0\", a soma do ICMS dos analíticos de saída dos documentos do período dá 4,95",
         true},
        {{{"|C190|060|1411|0|24,00|0,00|0,00|", "|C190|000|1933|5,00|24,00|24,00|1,20|", ""}},
         "E110",
         "VL_TOT_CREDITOS",
         "\"0\", a soma do ICMS dos analíticos de entrada dos documentos do período dá 1,20",
         true},
        // an output's own ICMS the apuração lacks
        {{saida("5102", "4,95")},
         "E110",
         "VL_TOT_DEBITOS",
         "\"0\", a soma do ICMS dos analíticos de saída dos documentos do período dá 4,95",
         false},
        // a service of 2,50 beside an own operation of 2,45: the apuração with the operation only, or
        // short of the analytic lines by more than the service's tax
        {{servicoEOperacao,
          {"|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|", "|E110|2,45|0|0|0|0|0|0|0|2,45|0|0|0|0|0|", ""}},
         "E110",
         "VL_TOT_DEBITOS",
         "\"2,45\", a soma do ICMS dos analíticos de saída dos documentos do período dá 4,95",
         true},
        {{servicoEOperacao},
         "E110",
         "VL_TOT_DEBITOS",
         "\"0\", a soma do ICMS dos analíticos de saída dos documentos do período dá 4,95",
         false},
        // an entry's ICMS-ST in its item and analytic line: other credit of the UF's E210, or an E200 missing
        {{{c170 + "|060|1403|001|0,00|0,00|0,00|0|0|0|",
           c170 + "|060|1403|001|0,00|0,00|0,00|600,00|18,00|108,00|", ""},
          {"|C190|060|1403|0|600,00|0,00|0,00|0|0|", "|C190|060|1403|0|600,00|0,00|0,00|600,00|108,00|", ""},
          e200,
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "E210",
         "VL_OUT_CRED_ST",
         "0,00, os E220 deste campo e o ICMS-ST da UF dos documentos do período somam 108,00",
         true},
        {{e200,
          {"|E200|", "|E200|",
           "|E210|1|0,00|0,00|0,00|0,00|0,00|30,00|0,00|0,00|30,00|0,00|30,00|0,00|0,00|"},
          {"|E210|", "|E210|", "|E250|001|30,00|09042025|063-2|||||032025|"}},
         "E210",
         "VL_RETENCAO_ST",
         "a soma do ICMS-ST dos analíticos da UF RS dos documentos do período dá 0,00",
         false},
        {{{"|C190|060|1411|0|24,00|0,00|0,00|0|0|", "|C190|060|1411|0|24,00|0,00|0,00|24,00|4,32|", ""}},
         "E001",
         "",
         "falta o E200 da UF RS: o ICMS-ST dos analíticos dos documentos do período soma 4,32",
         true},
        // an output's ICMS-ST retained for the UF: its E200 is required in either file
        {{{c190Saida + "0,00|0,00|", "|C190|060|5405|0|99,00|0,00|0,00|99,00|4,00|", ""}},
         "E001",
         "",
         "falta o E200 da UF RS: o ICMS-ST dos analíticos dos documentos do período soma 4,00",
         false},
        // what the apuração's own lines and the documents' adjustments say refuses the export file too
        {{{"|C190|060|1403|0|600,00|", "|C190|060|1403|0|600,00|", "|C197|RS01000001||1002|||5,00||"}},
         "E001",
         "",
         "falta o E200 da UF RS: há ajustes de ICMS-ST (C197, D197)",
         false},
        {{{"|E110|", "|E110|", "|E111|RS020001|CREDITO PRESUMIDO|100,00|"}},
         "E110",
         "VL_TOT_AJ_CREDITOS",
         "0,00, a soma de VL_AJ_APUR dos E111 com código de ajuste deste campo é 100,00",
         false},
        {{e200,
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"},
          {"|E210|", "|E210|", "|E250|001|7,00|09042025|063-2|||||032025|"}},
         "E210",
         "VL_ICMS_RECOL_ST",
         "somam 0,00, a soma de VL_OR dos E250 é 7,00",
         false},
        {{e200,
          {"|E200|", "|E200|", "|E210|1|0,00|0,00|0,00|0,00|0,00|80,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|"}},
         "E210",
         "VL_SLD_DEV_ANT_ST",
         "\"0,00\", a fórmula do leiaute",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.registro) + " " + c.campo + ": " + c.trecho);
        const std::vector<std::string> l = muda(c.mudancas);
        for (const fiscal::TipoArquivoFiscal tipo :
             {fiscal::TipoArquivoFiscal::Sped, fiscal::TipoArquivoFiscal::SpedExportacao}) {
            const bool exportacao = tipo == fiscal::TipoArquivoFiscal::SpedExportacao;
            SCOPED_TRACE(exportacao ? "exportação" : "arquivo da autoridade");
            const bool aviso = exportacao && c.avisoNaExportacao;
            const fiscal::ResultadoConferencia r = teste::confereLinhas(l, tipo);
            const auto todas = teste::textos(r, [](const auto&) { return true; });
            EXPECT_EQ(r.aprovado(), aviso) << ::testing::PrintToString(todas);
            EXPECT_TRUE(std::any_of(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
                return i.aviso == aviso && i.registro == c.registro && i.campo == c.campo &&
                       i.regra.find(c.trecho) != std::string::npos;
            })) << ::testing::PrintToString(todas);
        }
    }
}
