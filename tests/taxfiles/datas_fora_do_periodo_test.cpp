// A month's checks of the sales and of the GIA's analysis read the month's rows and those whose date no
// period holds: a date NULL, not a text, or a text outside the dates' range stops the run of every month;
// a text inside that range that is no date stops the run of the month whose period holds it as text,
// and no other month's.
#include <gtest/gtest.h>

#include <functional>

#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "taxfiles/gia/pesquisa_gia.h"
#include "taxfiles/sped/colunas_lidas.h"

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

struct Caso {
    const char* data;   // the date column's value, as SQL
    bool paraMarco;     // stops the run of March 2025
    bool paraFevereiro; // stops the run of February 2024
};

const Caso kCasos[] = {
    {"NULL", true, true},
    {"20240229", true, true},      // a number, not a text
    {"'sem data'", true, true},    // a text after the dates
    {"' 2024-02-30'", true, true}, // a text before them
    {"'31/03/2025'", true, true},  // a date not written as the engine writes one
    {"'2024-02-30'", false, true}, // no date, inside February 2024
    {"'2025-03-32'", true, false}, // no date, inside March 2025
    {"'2024-02-29 10:00:00'", false, false},
    // the engine's own forms, read in March 2025
    {"'2025-03-31 18:00:00'", false, false},
    {"'2025-03-31T18:00:00'", false, false},
    {"'2025-03-31   '", false, false},
};

// Whether `verifica` stops for the period from `inicio` to `fim`, and its message names `nomeia`.
template <class Verifica>
bool para(Verifica verifica, const char* inicio, const char* fim, const std::string& nomeia)
{
    try {
        verifica(inicio, fim);
        return false;
    } catch (const ErroSistema& e) {
        EXPECT_NE(e.descricao().find(nomeia), std::string::npos) << e.descricao();
        return true;
    }
}

// The checks of a run from `inicio` to `fim`: the sales' (branch 1) and the GIA's analysis (branch 7).
void verificaVendas(const char* inicio, const char* fim)
{
    OpcoesGeracao o;
    o.MSK_DT1 = inicio;
    o.MSK_DT2 = fim;
    ExigeVendasLidas(o, "1");
}

void verificaGia(const char* inicio, const char* fim)
{
    (void)PesquisaGia({1, {7}, inicio, fim});
}

// A row of each source dated `data` (SQL), every column filled or, `incompleta`, the sale without its
// till and status, the GIA row without its kind.
std::string venda(const std::string& data, bool incompleta = false)
{
    return "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES (1, 1, "
           "9001, " +
           std::string(incompleta ? "NULL" : "1") + ", " + data + ", " + (incompleta ? "NULL" : "0") + ", 0)";
}

std::string vendaAtrasada(const std::string& data)
{
    return "INSERT INTO PDV_VD_SPEED (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_REF) VALUES (1, 1, 9002, 1, " +
           data + ")";
}

std::string linhaGia(const std::string& data, bool incompleta = false)
{
    return "INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, NR_DOC, DT_ENT, TIPO, CFOP, UF_FILIAL, "
           "UF_DEST,"
           " FLAG_NAO_GERA_GIA, VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS,"
           " VLR_BASE_SUBS, VLR_ICMS_SUBS) VALUES (1, 7, 9003, " +
           data + (incompleta ? ", NULL" : ", 'SAIDA'") +
           ", '5.102', 'SP', 'SP', 0, 10, 10, 1.8, 0, 0, 0, 0)";
}

} // namespace

TEST(DatasForaDoPeriodo, ASaleOrAGiaRowStopsTheMonthsItsDateCannotBeKeptFrom)
{
    teste::BancoTeste banco(teste::sqlDemo());
    gCodEmpresa = 1;
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.data);
        const struct {
            std::function<void(const char*, const char*)> verifica;
            std::string insere, apaga, nomeia;
        } fontes[] = {
            {verificaVendas, venda(c.data), "DELETE FROM PDV_VD WHERE CD_VD = 9001",
             "venda 9001 da filial 1"},
            {verificaVendas, // the late sales are checked with the sales
             vendaAtrasada(c.data), "DELETE FROM PDV_VD_SPEED WHERE CD_VD = 9002", "9002 da filial 1"},
            {verificaGia, linhaGia(c.data), "DELETE FROM V_EST_ANALISE_CFOP WHERE NR_DOC = 9003",
             "NF 9003 da filial 7"},
        };
        for (const auto& f : fontes) {
            SCOPED_TRACE(f.insere);
            gConexao.executa(f.insere);
            EXPECT_EQ(para(f.verifica, "01/03/2025", "31/03/2025", f.nomeia), c.paraMarco);
            EXPECT_EQ(para(f.verifica, "01/02/2024", "29/02/2024", f.nomeia), c.paraFevereiro);
            gConexao.executa(f.apaga);
        }
    }
}

// A date text that reads as a date but is not written as the engine writes one sorts in another month
// or in none ('2025-3-31' in December 2025, ' 2025-03-31' in no month): it stops the run of every month,
// naming the date column and the document, whatever the row's other columns (a sale without its till,
// a GIA row without its kind), and says that no period can place it.
TEST(DatasForaDoPeriodo, ADateNotWrittenAsTheEngineWritesOneStopsEveryMonthNamingIt)
{
    teste::BancoTeste banco(teste::sqlDemo());
    gCodEmpresa = 1;
    const char* const textos[] = {"' 2025-03-31'", "'2025-3-31'",   "'2024-11-5'",  "'02025-03-31'",
                                  "'2025-003-31'", "'2025-03-005'", "'2025-03-5 '", "'31/03/2025'"};
    const char* const periodos[][2] = {{"01/03/2025", "31/03/2025"},
                                       {"01/12/2025", "31/12/2025"},
                                       {"01/02/2025", "28/02/2025"},
                                       {"01/11/2024", "30/11/2024"}};
    const std::string mensagem = "que o programa não pode situar em um período na coluna ";
    for (const char* data : textos) {
        SCOPED_TRACE(data);
        const struct {
            std::function<void(const char*, const char*)> verifica;
            std::string insere, apaga, nomeia;
        } fontes[] = {
            {verificaVendas, venda(data), "DELETE FROM PDV_VD WHERE CD_VD = 9001",
             mensagem + "DT_VD do documento venda 9001 da filial 1"},
            {verificaVendas, venda(data, true), "DELETE FROM PDV_VD WHERE CD_VD = 9001",
             mensagem + "DT_VD do documento venda 9001 da filial 1"},
            {verificaVendas, vendaAtrasada(data), "DELETE FROM PDV_VD_SPEED WHERE CD_VD = 9002",
             mensagem + "DT_REF do documento venda extemporânea 9002 da filial 1"},
            {verificaGia, linhaGia(data), "DELETE FROM V_EST_ANALISE_CFOP WHERE NR_DOC = 9003",
             mensagem + "DT_ENT do documento NF 9003 da filial 7"},
            {verificaGia, linhaGia(data, true), "DELETE FROM V_EST_ANALISE_CFOP WHERE NR_DOC = 9003",
             mensagem + "DT_ENT do documento NF 9003 da filial 7"},
        };
        for (const auto& f : fontes) {
            SCOPED_TRACE(f.insere);
            gConexao.executa(f.insere);
            for (const auto& p : periodos) {
                SCOPED_TRACE(p[0]);
                EXPECT_TRUE(para(f.verifica, p[0], p[1], f.nomeia));
            }
            gConexao.executa(f.apaga);
        }
    }
}
