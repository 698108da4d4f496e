// The EFD ICMS/IPI layout tables built into the program, combined as their SOURCE.md says, and lines
// of the line builder checked against them.
#include "support/layout_efd.h"

#include "platform/erro.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/kernel/registro.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;
using ambrel::teste::LayoutEfd;

// The combined table completes the registers the extracted one lacked or had wrong.
TEST(LeiauteEfd, CombinedTablesGiveEveryRegisterItsFields)
{
    const LeiauteEfd& l = LeiauteEfd::efd();
    struct Caso {
        const char* registro;
        int campos; // after REG
    };
    for (Caso c : {Caso{"0000", 14}, Caso{"0190", 2}, Caso{"C100", 28}, Caso{"9999", 1}, Caso{"E210", 14},
                   Caso{"C181", 20}, Caso{"C185", 17}, Caso{"C186", 18}, Caso{"B035", 6}, Caso{"E990", 1},
                   Caso{"E310", 21}, Caso{"C177", 1}})
        EXPECT_EQ(l.numCampos(c.registro), c.campos) << c.registro;
    EXPECT_EQ(l.numCampos("ZZZZ"), std::nullopt);
    EXPECT_TRUE(l.campos("ZZZZ").empty());

    EXPECT_EQ(l.campo("E310", 2)->codigo, "IND_MOV_FCP_DIFAL");
    EXPECT_EQ(l.campo("C177", 2)->codigo, "COD_INF_ITEM");
    const CampoLeiaute* cep = l.campo("0100", 6);
    ASSERT_TRUE(cep);
    EXPECT_EQ(cep->codigo, "CEP");
    EXPECT_EQ(cep->tamanho, 8);
    EXPECT_TRUE(cep->exato);
    const CampoLeiaute* nome = l.campo("0000", 6);
    EXPECT_EQ(nome->codigo, "NOME");
    EXPECT_EQ(nome->tamanho, 100);
    EXPECT_FALSE(nome->exato);
    EXPECT_EQ(l.campo("C100", 12)->tipo, TipoCampoLeiaute::Numero);
    EXPECT_EQ(l.campo("C100", 12)->decimais, 2);
    EXPECT_EQ(l.campo("0000", 4)->tipo, TipoCampoLeiaute::Data);
    EXPECT_EQ(l.campo("0190", 99), nullptr);

    // every register's fields run 2..N without gaps (combina refuses otherwise)
    for (const std::string& r : l.registros())
        for (std::size_t i = 0; i < l.campos(r).size(); ++i)
            ASSERT_EQ(l.campos(r)[i].indice, static_cast<int>(i) + 2) << r;
}

TEST(LeiauteEfd, FieldCountsByVersion)
{
    const LeiauteEfd& l = LeiauteEfd::efd();
    struct Caso {
        const char* registro;
        const char* versao;
        std::optional<int> campos;
    };
    for (Caso c : {Caso{"C177", "012", 2}, Caso{"C177", "013", 1}, Caso{"0200", "010", 11},
                   Caso{"0200", "011", 12}, Caso{"1010", "012", 9}, Caso{"1010", "019", 13},
                   Caso{"1600", "015", 3}, Caso{"1600", "016", std::nullopt},
                   Caso{"1601", "015", std::nullopt}, Caso{"C181", "014", std::nullopt},
                   Caso{"0190", "002", 2}, Caso{"0000", "020", 14}, Caso{"1010", "020", 13},
                   Caso{"1310", "019", 9}, Caso{"1310", "020", 10}})
        EXPECT_EQ(l.numCampos(c.registro, c.versao), c.campos) << c.registro << " " << c.versao;
}

TEST(LeiauteEfd, AMissingOrBrokenTableIsAnError)
{
    std::vector<TabelaEmbutida> tabelas = TabelasLeiauteEfd();
    for (std::size_t i = 0; i < tabelas.size(); ++i) {
        // the code tables built in beside the layout are read by the checks, not by the layout
        const std::string_view nome = tabelas[i].nome;
        if (nome == "cfop.csv" || nome == "cst-icms.csv") continue;
        std::vector<TabelaEmbutida> sem = tabelas;
        sem.erase(sem.begin() + static_cast<long>(i));
        try {
            LeiauteEfd::combina(sem);
            ADD_FAILURE() << "combined without " << tabelas[i].nome;
        } catch (const ErroSistema& e) {
            EXPECT_NE(e.descricao().find(tabelas[i].nome), std::string::npos) << e.descricao();
        }
    }
    // a gap in a register's fields
    std::vector<TabelaEmbutida> lacuna = tabelas;
    for (TabelaEmbutida& t : lacuna)
        if (std::string_view(t.nome) == "fields-supplement.csv")
            t.texto = "\"register\",\"index\",\"code\",\"type\",\"length\",\"decimal\",\"spec_required\","
                      "\"spec_in\",\"spec_out\"\n\"0190\",\"5\",\"X\",\"char\",\"\",\"\",\"O\",\"\",\"\"\n";
    EXPECT_THROW(LeiauteEfd::combina(lacuna), ErroSistema);
}

TEST(LayoutEfd, LinesOfTheLineBuilderAgainstTheLayout)
{
    const LayoutEfd* layout = LayoutEfd::carrega();
    ASSERT_TRUE(layout);
    std::vector<std::string> linhas = {
        Registro("0190").campo("UN").campo("Unidade").linha(),
        Registro("G001").campo("1").linha(),
        Registro("9999").campoNumero(12.0).linha(),
    };
    EXPECT_TRUE(layout->confere(linhas).empty());
    EXPECT_EQ(layout->confere({Registro("0190").campo("UN").linha()}).size(), 1u);
    std::string c177 = Registro("C177").campo("00000001").linha();
    EXPECT_TRUE(layout->confere({c177}, "019").empty());
    EXPECT_EQ(layout->confere({c177}, "012").size(), 1u);
    EXPECT_EQ(layout->confere({Registro("1601").campo("1").linha()}, "015").size(), 1u); // not yet in 015
}

TEST(LayoutEfd, AnalisaLinha)
{
    auto l = teste::analisaLinha("|0460|994|ICMS ST Interna - RE|");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->registro, "0460");
    EXPECT_EQ(l->numCampos, 2);
    EXPECT_EQ(teste::analisaLinha("|E250|001|||||")->numCampos, 5);
    EXPECT_FALSE(teste::analisaLinha("0460|994"));
}

// The layout's sizes applied to a SPED line: free texts are cut, any other overlong value stops the
// file naming the register, the field, the branch and the value; shorter values and registers whose
// fields changed in the file's version pass as they are.
TEST(LeiauteEfd, FieldSizesCutFreeTextsAndRefuseOverlongCodes)
{
    const std::string longo(201, 'X');
    EXPECT_EQ(TamanhoCampoEfd("0100", 10), 60); // BAIRRO
    EXPECT_EQ(TamanhoCampoEfd("0190", 99), 0);

    Registro r0100("0100");
    r0100.campo(Texto("Contador")).campo("12345678909").campo("CRC-1").campoVazio().campo("70000000");
    r0100.campo(Texto("Rua")).campoVazio().campoVazio().campo(Texto(longo + "É"));
    AplicaTamanhosLeiaute(r0100, "019", 7);
    EXPECT_EQ(r0100.campos()[8], std::string(60, 'X')); // BAIRRO cut to 60 characters
    EXPECT_EQ(r0100.campos()[2], "CRC-1");

    struct Caso {
        Registro registro;
        const char* campo;
    };
    std::vector<Caso> casos = {
        Caso{Registro("0190").campo(longo).campo("Unidade"), "(UNID)"},
        Caso{Registro("0100").campo("N").campo("1").campo(longo), "(CRC)"},
        Caso{Registro("0100").campo("N").campo("1").campo("C").campoVazio().campo("700000001"), "(CEP)"},
        Caso{
            Registro("C112").campo("1").campo("DF").campo("1").campoVazio().campo("1,00").campo("10/03/2024"),
            "(DT_VCTO)"}};
    for (Caso& c : casos) {
        try {
            AplicaTamanhosLeiaute(c.registro, "019", 7);
            ADD_FAILURE() << c.campo;
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), kErroBancoDados);
            for (std::string parte :
                 {"Registro " + c.registro.id(), std::string(c.campo), std::string("filial 7")})
                EXPECT_NE(e.descricao().find(parte), std::string::npos) << e.descricao();
        }
    }
    // C177 of layout 012 (two fields) is not measured against the current one-field table
    Registro c177("C177");
    c177.campo("SELO-123456789").campo("1");
    EXPECT_NO_THROW(AplicaTamanhosLeiaute(c177, "012", 7));
}
