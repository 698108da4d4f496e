// The check before publishing against the guide's own words, both ways: files the guide accepts pass
// (with a warning where it says "Advertência"), and a late document (COD_SIT 01), a regular one, keeps the
// regular rules. Each file is the sound example changed line by line and recounted.
#include "support/conferencia_teste.h"
#include "support/sped_alterado.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using teste::muda;
using teste::Mudanca;

namespace {

const std::string kC100Terceiros = "|C100|0|1|FOR-903|55|00|001|4401|";
const std::string kE110Zero = "|E110|0|0|0|0|0|0|0|0|0|0|0|0|0|0|";
const std::string kItemProprio = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|0,00|0|060|1411|003|0,00|0,00|0,00|";

// A change of the sound file the check refuses: the error of the line that begins with `linha` (of the
// whole file when empty), its register and field, with a part of its rule.
struct Recusa {
    std::vector<Mudanca> mudancas;
    std::string linha;
    const char* registro;
    const char* campo;
    const char* trecho;
};

void confereRecusa(const Recusa& c)
{
    SCOPED_TRACE(c.linha + " " + c.registro + " " + c.campo);
    const std::vector<std::string> l = muda(c.mudancas);
    long numero = 0;
    if (!c.linha.empty()) {
        const auto linha =
            std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.linha, 0) == 0; });
        ASSERT_NE(linha, l.end());
        numero = static_cast<long>(linha - l.begin()) + 1;
    }
    const fiscal::ResultadoConferencia r = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
    EXPECT_FALSE(r.aprovado());
    const auto achado = std::find_if(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
        return !i.aviso && i.linha == numero && i.registro == c.registro && i.campo == c.campo &&
               i.regra.find(c.trecho) != std::string::npos;
    });
    EXPECT_NE(achado, r.inconsistencias.end()) << ::testing::PrintToString(teste::textos(r));
}

// The warnings of a result, as "register field" pairs.
std::vector<std::string> avisos(const fiscal::ResultadoConferencia& r)
{
    std::vector<std::string> v;
    for (const auto& i : r.inconsistencias)
        if (i.aviso) v.push_back(i.registro + " " + i.campo);
    return v;
}

} // namespace

// Files the guide accepts: each passes the whole check, with exactly the warnings the guide announces.
TEST(ConferenciaGuia, FilesTheGuideAcceptsPass)
{
    struct Caso {
        const char* nome;
        std::vector<Mudanca> mudancas;
        std::vector<std::string> avisos; // "register field" of each warning expected (in any order)
    };
    const Caso casos[] = {
        // other debits of 100,00 and deductions of 150,00: nothing to collect, 50,00 carried forward
        {"deduções acima do saldo",
         {{kE110Zero, "|E110|0|0|100,00|0|0|0|0|0|0|100,00|150,00|0|50,00|0|", ""},
          {"|E110|", "|E110|", "|E111|RS040001|DEDUCAO DO IMPOSTO|150,00|"},
          {"|E110|", "|E110|", "|E111|RS000001|OUTROS DEBITOS|100,00|"}},
         {}},
        // a credit balance of 30,00 over debits of 20,00, and a deduction of 5,00 carried with it
        {"saldo credor com dedução",
         {{kE110Zero, "|E110|0|0|20,00|0|0|0|0|0|30,00|0|5,00|0|15,00|0|", ""},
          {"|E110|", "|E110|", "|E111|RS040001|DEDUCAO DO IMPOSTO|5,00|"},
          {"|E110|", "|E110|", "|E111|RS000001|OUTROS DEBITOS|20,00|"}},
         {}},
        // a late entry (COD_SIT 01) with a credit adjustment and a deduction of its document: both in the
        // first E100 (E110 fields 07 and 12)
        {"ajuste de documento extemporâneo",
         {{kC100Terceiros, "|C100|0|1|FOR-903|55|01|001|4401|", ""},
          {"|0400|003|", "|0400|003|", "|0460|001|CREDITO EXTEMPORANEO|"},
          {"|C190|060|1403|", "|C190|060|1403|", "|C195|001||"},
          {"|C195|001|", "|C195|001|", "|C197|RS60000001||1002|0,00|0,00|4,00|0,00|"},
          {"|C195|001|", "|C195|001|", "|C197|RS00000001||1002|0,00|0,00|10,00|0,00|"},
          {kE110Zero, "|E110|0|0|0|0|0|10,00|0|0|0|0|4,00|0|14,00|0|", ""}},
         {}},
        // a Rio Grande do Sul branch's own NF-e (a customer's return) lists the item with restitution lines
        // (C170 and C181), not the other one, whose combination is in C190 only
        {"devolução RS com item sem restituição",
         {{"|C190|060|1411|", "|C190|060|1411|", "|C190|000|1411|12,00|10,00|10,00|1,20|0|0|0|0||"},
          {kE110Zero, "|E110|0|0|0|0|1,20|0|0|0|0|0|0|0|1,20|0|", ""}},
         {"C190 ", "C100 VL_BC_ICMS", "C100 VL_ICMS", "C100 VL_DOC"}},
        // the same with both items in one combination: C190 sums more than its one C170
        {"devolução RS com itens na mesma combinação",
         {{kItemProprio, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|CX|24,00|0,00|0|000|1411|003|24,00|12,00|2,88|",
           ""},
          {"|C190|060|1411|0|24,00|0,00|0,00|", "|C190|000|1411|12,00|34,00|34,00|4,08|", ""},
          {kE110Zero, "|E110|0|0|0|0|4,08|0|0|0|0|0|0|0|4,08|0|", ""}},
         {"C190 VL_BC_ICMS", "C190 VL_ICMS", "C100 VL_BC_ICMS", "C100 VL_ICMS", "C100 VL_DOC"}},
        // a document of a special regime issued after its entry: the guide's "Advertência" (Exceção 5)
        {"COD_SIT 08 emitido depois da entrada",
         {{kC100Terceiros + "43250366777888000181550010000044011000044016|06032025|07032025|",
           "|C100|0|1|FOR-903|55|08|001|4401|43250366777888000181550010000044011000044016|08032025|07032025|", ""}},
         {"C100 DT_E_S"}},
        // analytic lines of an own NF-e with two first digits (the rule is the items'), and a freight
        // document without freight (IND_FRT 9) whose D130 amounts are zero, booked after the period (a
        // D100's DT_A_P has no period-end rule)
        {"primeiro dígito dos analíticos e D130 sem frete",
         {{"|C190|060|1411|", "|C190|060|1411|", "|C190|000|2411|12,00|10,00|10,00|1,20|0|0|0|0||"},
          {kE110Zero, "|E110|0|0|0|0|1,20|0|0|0|0|0|0|0|1,20|0|", ""},
          {"|D001|1|", "|D001|0|",
           "|D100|0|1|FOR-903|08|00|001||5001||03032025|01042025|||150,00|0,00|9|150,00|0,00|0,00|150,00|||4314902|"
           "4314902|"},
          {"|D100|", "|D100|", "|D190|041|1353|0|150,00|0,00|0,00|0||"},
          {"|D100|", "|D100|", "|D130|||9|4314902|4314902||0,00|0,00|0,00|0,00|0,00|0,00||"}},
         {"C190 ", "C100 VL_BC_ICMS", "C100 VL_ICMS", "C100 VL_DOC"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(c.mudancas), fiscal::TipoArquivoFiscal::Sped);
        EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(teste::textos(r));
        std::vector<std::string> vistos = avisos(r), esperados = c.avisos;
        std::sort(vistos.begin(), vistos.end());
        std::sort(esperados.begin(), esperados.end());
        EXPECT_EQ(vistos, esperados) << ::testing::PrintToString(teste::textos(r, [](const auto&) { return true; }));
    }
}

// A late document (COD_SIT 01) is a regular one written late: its required fields refuse when empty, as
// a regular document's do; a third party's NF-e still lists all its items.
TEST(ConferenciaGuia, ALateDocumentKeepsTheRegularRules)
{
    const Recusa casos[] = {
        {{{kC100Terceiros + "43250366777888000181550010000044011000044016|06032025|",
           "|C100|0|1|FOR-903|55|01|001|4401|43250366777888000181550010000044011000044016||", ""}},
         "|C100|0|1|FOR-903|55|01|", "C100", "DT_DOC", "campo obrigatório vazio"},
        {{{"|C100|1|0|CLI-63|55|00|001|4403|43250311222333000424550010000044031000044035|18032025|18032025|99,00|0|",
           "|C100|1|0|CLI-63|55|01|001|4403|43250311222333000424550010000044031000044035|18032025|18032025|99,00||",
           ""}},
         "|C100|1|0|CLI-63|55|01|", "C100", "IND_PGTO", "campo obrigatório vazio"},
        {{{kC100Terceiros, "|C100|0|1|FOR-903|55|01|001|4401|", ""},
          {"|C190|060|1403|", "|C190|060|1403|", "|C190|000|1403|12,00|10,00|10,00|1,20|0|0|0|0||"}},
         "|C190|000|1403|", "C190", "", "sem item (C170)"},
    };
    for (const Recusa& c : casos)
        confereRecusa(c);
}

// What a file would say other than the database, or leave unsaid, is refused naming the register, the
// field and the document: a file without one of the registers every file has once; a restitution motive
// or a document's adjustment code of another UF than the informant's; an item of the restitution lines
// without its H010 in the inventory of motive 06; an NFC-e item whose CFOP is not an internal output.
TEST(ConferenciaGuia, WhatTheFileWouldSayOtherwiseIsRefused)
{
    const std::string c100Nfce = "|C100|1|0||65|00|001|4403|" +
                                 teste::comDv("4325031122233300042465001000004403100004403") + "|";
    const std::string itemNfce =
        "|C170|1|1002|PARACETAMOL 750MG 20 COMP|10|01|99,00|0,00|0|060|6102|003|0,00|0,00|0,00|0|0|0||||0|0|0||0,00|"
        "0|||0,00||0,00|0,00|||0,00||0|";
    const Mudanca nfce = {"|C100|1|0|CLI-63|55|00|001|4403|43250311222333000424550010000044031000044035|", c100Nfce,
                          itemNfce};
    // a second item, declared as the first one is, in the C185 of the sale
    const std::vector<Mudanca> outroItem = {{"|0220|CX|", "|0220|CX|", "|0200|1003|DIPIRONA 500MG|||UN|00|30049099||||17||"},
                                            {"|0200|1003|", "|0200|1003|", "|0220|CX|1||"},
                                            {"|0200|1003|", "|0200|1003|", "|0220|01|1||"}};
    auto com = [](std::vector<Mudanca> a, const std::vector<Mudanca>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Recusa casos[] = {
        {{{"|0100|", "", ""}}, "", "0100", "", "falta o registro 0100"},
        {{{"|C185|1|1002|060|5405|RS100|", "|C185|1|1002|060|5405|SC100|", ""}},
         "|C185|",
         "C185",
         "COD_MOT_REST_COMPL",
         "\"SC100\": código de motivo da UF SC, o informante do arquivo é da UF RS"},
        {{{"|C181|RS800|", "|C181|SC800|", ""}}, "|C181|", "C181", "COD_MOT_REST_COMPL", "da UF SC"},
        {{{"|1255|RS800|", "|1255|SC800|", ""}}, "|1255|SC800|", "1255", "COD_MOT_REST_COMPL", "da UF SC"},
        {{{"|0400|003|", "|0400|003|", "|0460|001|CREDITO|"},
          {"|C190|060|1403|", "|C190|060|1403|", "|C195|001||"},
          {"|C195|001|", "|C195|001|", "|C197|PR70000001||1002|0,00|0,00|0,00|0,00|"}},
         "|C197|",
         "C197",
         "COD_AJ",
         "\"PR70000001\": código de ajuste da UF PR"},
        // an item of C185 (from 2020) and of C180 (the item of its C170) without an H010 under motive 06
        {com(outroItem, {{"|C185|1|1002|", "|C185|1|1003|", ""}}), "|C185|", "C185", "COD_ITEM",
         "o item \"1003\" não tem H010 no inventário (H005) de MOT_INV 06"},
        {com(outroItem, {{"|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|", "|C170|1|1003|DIPIRONA 500MG|100|", ""}}),
         "|C180|",
         "C180",
         "",
         "o item \"1003\" não tem H010"},
        {com(outroItem, {{"|C170|1|1002|PARACETAMOL 750MG 20 COMP|4|", "|C170|1|1003|DIPIRONA 500MG|4|", ""}}),
         "|C181|",
         "C181",
         "",
         "o item \"1003\" não tem H010"},
        {{nfce}, "|C170|1|1002|PARACETAMOL 750MG 20 COMP|10|", "C170", "CFOP",
         "\"6102\" no item \"1\" (código \"1002\"): a NFC-e só admite CFOP iniciado por 5"},
    };
    for (const Recusa& c : casos)
        confereRecusa(c);

    // the rules refuse only what they say: an inventory of motive 06 whose VL_INV is zero asks for no
    // item, and an NFC-e item of an internal output is no fault
    auto erros = [](const std::vector<Mudanca>& m, const char* registro, const char* campo) {
        const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(m), fiscal::TipoArquivoFiscal::Sped);
        std::vector<std::string> v;
        for (const auto& i : r.inconsistencias)
            if (!i.aviso && i.registro == registro && i.campo == campo) v.push_back(i.regra);
        return v;
    };
    EXPECT_EQ(erros({{"|H005|28022025|708,00|06|", "|H005|28022025|0,00|06|", ""}, {"|H010|", "", ""}, {"|H030|", "", ""}},
                    "C185", "COD_ITEM"),
              std::vector<std::string>{});
    Mudanca interna = nfce;
    interna.acrescenta.replace(interna.acrescenta.find("|6102|"), 6, "|5405|");
    EXPECT_EQ(erros({interna}, "C170", "CFOP"), std::vector<std::string>{});
}

// D100's DT_DOC: a document of the transport models 07, 09, 10, 11, 26 and 27 is dated before 01/01/2019;
// model 08 at any date.
TEST(ConferenciaGuia, RetiredTransportModelsOnlyBefore2019)
{
    struct Caso {
        const char *modelo, *data;
        bool aceito;
    };
    const Caso casos[] = {
        {"07", "31122018", true},  {"07", "01012019", false}, {"27", "03032025", false},
        {"10", "01012019", false}, {"08", "03032025", true},  {"8B", "03032025", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.data);
        const std::vector<Mudanca> frete = {
            {"|D001|1|", "|D001|0|",
             "|D100|0|1|FOR-903|" + std::string(c.modelo) + "|00|1||5001||" + c.data +
                 "|04032025|||150,00|0,00|9|150,00|0,00|0,00|150,00|||4314902|4314902|"},
            {"|D100|", "|D100|", "|D190|041|1353|0|150,00|0,00|0,00|0||"}};
        if (!c.aceito) {
            confereRecusa({frete, "|D100|", "D100", "DT_DOC", "deve ter data anterior a 01/01/2019"});
            continue;
        }
        const fiscal::ResultadoConferencia r =
            teste::confereLinhas(muda(frete), fiscal::TipoArquivoFiscal::Sped);
        EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(teste::textos(r));
    }
}

// Profile B: a C420 with an amount whose totalizer is Tnnnn, xxTnnnn, Fn, In or Nn lists its items
// (C425), or the file is refused at the C420 naming the printer's till and the day; the other
// totalizers, a zero amount and profile A ask for none.
TEST(ConferenciaGuia, AProfileBTotalizerListsItsItems)
{
    const std::string perfilA = "|0000|019|0|01032025|31032025|DROGARIA AMBREL LTDA|11222333000424||RS|0963012347|"
                                "4314902|||A|1|";
    const std::string perfilB = perfilA.substr(0, perfilA.size() - 4) + "B|1|";
    struct Caso {
        const char* totalizador;
        const char* nrTot;
        const char* valor;
        bool perfilB, itens, aceito;
    };
    const Caso casos[] = {
        {"T1800", "1", "10,00", true, true, true},   {"T1800", "1", "10,00", true, false, false},
        {"02T1800", "2", "10,00", true, false, false}, {"F1", "", "10,00", true, false, false},
        {"I1", "", "10,00", true, false, false},     {"N1", "", "10,00", true, false, false},
        {"T1800", "1", "10,00", false, false, true},  {"DT", "", "10,00", true, false, true},
        {"S0500", "1", "10,00", true, false, true},   {"NS1", "", "10,00", true, false, true},
        {"T1800", "1", "0,00", true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.totalizador) + " " + c.valor + (c.perfilB ? " perfil B" : " perfil A") +
                     (c.itens ? " com C425" : " sem C425"));
        const std::string c420 = std::string("|C420|") + c.totalizador + "|" + c.valor + "|" + c.nrTot + "||";
        std::vector<Mudanca> m = {
            {perfilA, c.perfilB ? perfilB : perfilA, ""},
            {"|C190|060|5405|", "|C190|060|5405|", "|C400|2D|ECF-IF|BE0000000025|5|"},
            {"|C400|", "|C400|", std::string("|C405|05032025|1|12|4321|8000,00|") + c.valor + "|"},
            {"|C405|", "|C405|", c420}};
        if (c.itens) m.push_back({"|C420|", "|C420|", "|C425|1002|1|01|10,00|0,00|0,00|"});
        if (!c.aceito) {
            const std::string regra = "o totalizador \"" + std::string(c.totalizador) +
                                      "\" não tem o registro C425 dos seus itens, obrigatório no perfil B";
            confereRecusa({m, "|C420|", "C420", "COD_TOT_PAR", regra.c_str()});
            const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(m), fiscal::TipoArquivoFiscal::Sped);
            EXPECT_TRUE(std::any_of(r.inconsistencias.begin(), r.inconsistencias.end(), [](const auto& i) {
                return i.registro == "C420" && i.documento == "ECF do caixa 5, redução Z do dia 05/03/2025";
            })) << ::testing::PrintToString(teste::textos(r));
            continue;
        }
        const fiscal::ResultadoConferencia r = teste::confereLinhas(muda(m), fiscal::TipoArquivoFiscal::Sped);
        EXPECT_TRUE(r.aprovado()) << ::testing::PrintToString(teste::textos(r));
    }
}
