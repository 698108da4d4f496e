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
    struct Caso {
        std::vector<Mudanca> mudancas;
        std::string linha;
        const char* registro;
        const char* campo;
        const char* trecho;
    };
    const Caso casos[] = {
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
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha + " " + c.campo);
        const std::vector<std::string> l = muda(c.mudancas);
        const auto linha = std::find_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(c.linha, 0) == 0; });
        ASSERT_NE(linha, l.end());
        const long numero = static_cast<long>(linha - l.begin()) + 1;
        const fiscal::ResultadoConferencia r = teste::confereLinhas(l, fiscal::TipoArquivoFiscal::Sped);
        EXPECT_FALSE(r.aprovado());
        const auto achado = std::find_if(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
            return !i.aviso && i.linha == numero && i.registro == c.registro && i.campo == c.campo &&
                   i.regra.find(c.trecho) != std::string::npos;
        });
        EXPECT_NE(achado, r.inconsistencias.end()) << ::testing::PrintToString(teste::textos(r));
    }
}
