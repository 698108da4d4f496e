// The check of a month filed in an older layout: a line of 0200, C170, C500, D100 or 1010 with the fewer
// fields of its COD_VER is today's line cut at its count, and is checked as one (field checks, the guide's
// rules, the sums, E110's credits, the conversions of each item), its missing fields absent.
#include "support/arquivo_sped_completo.h"
#include "support/sped_alterado.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;

namespace {

// The line with its first `campos` fields (REG counted), as the older layout writes it.
std::string cortada(const std::string& linha, int campos)
{
    std::size_t fim = 0;
    for (int i = 0; i < campos; ++i)
        fim = linha.find('|', fim + 1);
    return linha.substr(0, fim + 1);
}

std::string comAno(std::string linha, int ano)
{
    for (std::size_t p = linha.find("2025"); p != std::string::npos; p = linha.find("2025", p + 4))
        linha.replace(p, 4, std::to_string(ano));
    return linha;
}

// The field count (REG counted) of a register in the year's layout.
struct Contagens {
    int c170, c500, d100, r1010;
};
Contagens contagensDoAno(int ano)
{
    if (ano <= 2017) return {37, 27, 23, 10}; // 010, 011
    if (ano == 2018) return {37, 27, 25, 10}; // 012
    if (ano == 2019) return {38, 27, 25, 13}; // 013
    if (ano <= 2021) return {38, 33, 25, 14}; // 014, 015
    return {38, 40, 25, 14};
}

const std::string kC100 = "|C100|0|1|FOR-903|55|00|001|4401|43250366777888000181550010000044011000044016|06032025|"
                          "07032025|600,00|1|0,00|0,00|600,00|9|0,00|0|0,00|600,00|72,00|0|0|0|0,00|0,00|0|0|";
const std::string kC170 = "|C170|1|1002|PARACETAMOL 750MG 20 COMP|100|CX|600,00|0,00|0|000|1102|001|600,00|12,00|72,00|0|0|0|"
                          "|||0|0|0||0,00|0|||0,00||0,00|0,00|||0,00||0|";
const std::string kC190 = "|C190|000|1102|12|600,00|600,00|72,00|0|0|0|0||";
const std::string kC500 = "|C500|0|1|FOR-903|06|00|1||01|77321|15032025|17032025|300,00|0,00|300,00|0,00|0,00|0,00|"
                          "300,00|48,00|0,00|0,00||1,95|9,00||||||||||||||||";
const std::string kD100 = "|D100|0|1|FOR-903|57|00|001||5001|53250333444555000181570010000050011000050012|03032025|"
                          "04032025|0||150,00|0,00|0|150,00|150,00|18,00||||4314902|4314902|";

struct Mes {
    int ano = 2019;
    bool entrada = false; // an entry invoice with its item (C100, C170, C190) before the energy bill
    bool energia = true;  // the energy bill (C500, ICMS 48,00 in two C590)
    std::string creditos; // E110 VL_TOT_CREDITOS
    std::string vlDocEnergia = "300,00";
    std::string icmsItem = "72,00";
    std::string cartao = "N"; // 1010 IND_CART
    bool outroItem = false;   // item 1001, converting CX too, before the entry's item 1002
    int conversoesCx = 1;     // the 0220 lines of CX under item 1002
};

// A sound month of the RS branch in the year's layout.
std::vector<std::string> mes(const Mes& m)
{
    const Contagens c = contagensDoAno(m.ano);
    const std::string ver = "0" + std::to_string(m.ano - 2006); // 010 for 2016 .. 016 for 2022
    std::vector<std::string> l = {
        std::string("|0000|") + ver + "|0|01032025|31032025|DROGARIA AMBREL LTDA|11222333000424||RS|0963012347|4314902|||A|1|",
        "|0001|0|",
        "|0005|Ambrel Moinhos|90570000|RUA PADRE CHAGAS 200|||MOINHOS DE VENTO|5132221000||moinhos@ambrel.com.br|",
        "|0100|Conceicao Contabilidade|12345678909|DF-012345/O-6||70000000|SCS QUADRA 2 BLOCO C SALA 304|||ASA SUL|"
        "6132245566||contador@ambrel.com.br|5300108|",
        "|0150|FOR-903|GAUCHA DISTRIBUIDORA LTDA|01058|66777888000181|||4314902|000000000|AV FARRAPOS 1000||||"};
    if (m.entrada) {
        // 0200 without CEST before 2017 (layout 010)
        const auto item = [&](const std::string& linha) { return m.ano <= 2016 ? cortada(linha, 12) : linha; };
        const std::string cx = m.ano >= 2022 ? "|0220|CX|1||" : "|0220|CX|1|";
        l.insert(l.end(), {"|0190|CX|CX|", "|0190|UN|UN|"});
        if (m.outroItem) l.insert(l.end(), {item("|0200|1001|DIPIRONA 500MG 10 COMP|||UN|00|30049099||||17||"), cx});
        l.push_back(item("|0200|1002|PARACETAMOL 750MG 20 COMP|||UN|00|30049099||||17||"));
        l.insert(l.end(), static_cast<std::size_t>(m.conversoesCx), cx);
        l.push_back("|0400|001|COMPRA PARA COMERCIALIZACAO|");
    }
    if (m.ano >= 2019) l.push_back("|B001|1|");
    l.push_back(m.entrada || m.energia ? "|C001|0|" : "|C001|1|");
    if (m.entrada) {
        std::string item = kC170;
        item.replace(item.find("|72,00|"), 7, "|" + m.icmsItem + "|");
        l.insert(l.end(), {kC100, cortada(item, c.c170), kC190});
    }
    if (m.energia) {
        std::string conta = kC500;
        conta.replace(conta.find("|300,00|"), 8, "|" + m.vlDocEnergia + "|");
        l.insert(l.end(), {cortada(conta, c.c500), "|C590|000|1253|12|100,00|100,00|12,00|0,00|0,00|||",
                           "|C590|000|1253|18|200,00|200,00|36,00|0,00|0,00|||"});
    }
    l.insert(l.end(), {"|D001|0|", cortada(kD100, c.d100), "|D190|090|1353|12,00|150,00|150,00|18,00|0||", "|E001|0|",
                       "|E100|01032025|31032025|",
                       "|E110|0,00|0,00|0,00|0,00|" + m.creditos + "|0,00|0,00|0,00|0,00|0,00|0,00|0,00|" + m.creditos +
                           "|0,00|",
                       "|G001|1|", "|H001|1|", "|K001|1|", "|1001|0|"});
    std::string r1010 = "|1010|N|N|N|N|N|N|" + m.cartao + "|N|N|N|N|N|N|";
    l.push_back(cortada(r1010, c.r1010));
    for (std::string& x : l)
        x = comAno(x, m.ano);
    return teste::recontado(l);
}

} // namespace

TEST(ConfereLeiautesAnteriores, EachLayoutsLinesAreCheckedAsTodaysCutAtTheirCount)
{
    struct Caso {
        Mes mes;
        const char* mensagem; // part of the one problem expected ("" = the month passes)
    };
    const std::string credito18 = "\"18,00\", a soma do ICMS dos analíticos de entrada dos documentos do período dá 66,00";
    const std::string vlDoc = "registro C500, campo VL_DOC: \"310,00\", VL_FORN + VL_DA + VL_SERV_NT + VL_TERC - VL_DESC - "
                              "ENER_INJET - OUTRAS_DED dá 300,00";
    const Caso casos[] = {
        // the energy bill's C590 and the CT-e's D190 are E110's credits in every layout
        {{.ano = 2019, .creditos = "66,00"}, ""},
        {{.ano = 2019, .creditos = "18,00"}, credito18.c_str()},
        {{.ano = 2020, .creditos = "66,00"}, ""},
        {{.ano = 2020, .creditos = "18,00"}, credito18.c_str()},
        {{.ano = 2021, .creditos = "66,00"}, ""},
        {{.ano = 2021, .creditos = "18,00"}, credito18.c_str()},
        {{.ano = 2022, .creditos = "66,00"}, ""},
        {{.ano = 2022, .creditos = "18,00"}, credito18.c_str()},
        // D100 of 23 fields (layout 011)
        {{.ano = 2017, .energia = false, .creditos = "18,00"}, ""},
        {{.ano = 2017, .energia = false, .creditos = "0,00"}, "a soma do ICMS dos analíticos de entrada dos documentos do período dá 18,00"},
        {{.ano = 2017, .creditos = "66,00"}, ""},
        // C500 of 27 and 33 fields whose VL_DOC is not its parts, as at 40
        {{.ano = 2019, .creditos = "66,00", .vlDocEnergia = "310,00"}, vlDoc.c_str()},
        {{.ano = 2020, .creditos = "66,00", .vlDocEnergia = "310,00"}, vlDoc.c_str()},
        {{.ano = 2022, .creditos = "66,00", .vlDocEnergia = "310,00"}, vlDoc.c_str()},
        // C170 of 37 fields: its sums against C190; 1010 of 10 fields: its answers against block 1
        {{.ano = 2018, .entrada = true, .creditos = "138,00"}, ""},
        {{.ano = 2018, .entrada = true, .creditos = "138,00", .icmsItem = "70,00"},
         "registro C190, campo VL_ICMS: \"72,00\", a soma de VL_ICMS dos C170 da mesma combinação dá 70,00"},
        {{.ano = 2017, .entrada = true, .creditos = "138,00", .cartao = "S"},
         "registro 1010, campo IND_CART: \"S\", mas o arquivo não tem o registro 1601 ou 1600"},
        // 0200 of 12 fields (layout 010) opens its item: two items may convert the same unit, one may not
        // convert it twice
        {{.ano = 2016, .entrada = true, .creditos = "138,00", .outroItem = true}, ""},
        {{.ano = 2016, .entrada = true, .creditos = "138,00", .outroItem = true, .conversoesCx = 2},
         "registro 0220, campo UNID_CONV: unidade \"CX\" repetida no mesmo item (item 1002)"},
        {{.ano = 2019, .entrada = true, .creditos = "138,00", .outroItem = true}, ""},
    };
    for (const Caso& c : casos) {
        const std::vector<std::string> linhas = mes(c.mes);
        const std::vector<std::string> p = teste::confereSpedCompleto(linhas);
        std::string todos;
        for (const std::string& m : p)
            todos += m + "\n";
        SCOPED_TRACE(std::to_string(c.mes.ano) + " créditos " + c.mes.creditos + "\n" + todos);
        if (!*c.mensagem) {
            EXPECT_TRUE(p.empty());
            continue;
        }
        ASSERT_EQ(p.size(), 1u);
        EXPECT_NE(p.front().find(c.mensagem), std::string::npos) << c.mensagem;
    }
}
