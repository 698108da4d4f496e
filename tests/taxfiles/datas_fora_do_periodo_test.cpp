// A month's checks of the sales, the GIA's analysis, the outputs and the entries read the month's rows
// and those whose date no period holds: a date NULL, not a text, or a text outside the dates' range stops the
// run of every month; a text inside that range that is no date stops the run of the month whose period holds
// it as text, and no other month's.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/gia/pesquisa_gia.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"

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

namespace {

// The checks of a run from `inicio` to `fim` over branch 1's outputs (the file's, ExigeSaidasLidas) and
// entries (the procedure's rows staged and checked, ExigeDatasEntradasLidas).
void verificaSaidas(const char* inicio, const char* fim)
{
    OpcoesGeracao o;
    o.MSK_DT1 = inicio;
    o.MSK_DT2 = fim;
    ContextoGeracao g;
    g.mCodVersao = "019";
    ExigeSaidasLidas(g, o, "1", 0);
}

void verificaEntradas(const char* inicio, const char* fim)
{
    OpcoesGeracao o;
    o.MSK_DT1 = inicio;
    o.MSK_DT2 = fim;
    ContextoGeracao g;
    ExigeDatasEntradasLidas(g, o, "1");
}

} // namespace

// An output's or an entry's date as the sales' and the GIA's: a text no period's range can place stops
// the run of every month (its own, December's whose range holds '2025-3-25', February's), naming the
// text as stored, the column and the document, in a stop of the user's data under the window's
// caption; so does an output or entry without an entry date whose issue date is such a text. A text
// inside the range that is no date, without an issue date, stops the month whose range holds it alone,
// a stop of the user's data too; the engine's own forms are read in their month. Output 1501 and entry 102
// (NF 7710) of branch 1, of March 2025.
TEST(DatasForaDoPeriodo, AnOutputsOrAnEntrysDateNoPeriodPlacesStopsEveryMonthNamingIt)
{
    const char* const periodos[][2] = {
        {"01/03/2025", "31/03/2025"}, {"01/12/2025", "31/12/2025"}, {"01/02/2024", "29/02/2024"}};
    const struct {
        std::string entrada, emissao; // the dates, as SQL ("" keeps the demo's)
        std::array<bool, 3> para;     // stops each period
        std::string texto;            // the text the stop shows, "" for the conversion's own stop
    } casos[] = {
        {"' 2025-03-DD'", "", {true, true, true}, " 2025-03-DD"},
        {"'2025-3-DD'", "", {true, true, true}, "2025-3-DD"},
        {"'DD/03/2025'", "", {true, true, true}, "DD/03/2025"},
        {"'2025-3-DD'", "NULL", {true, true, true}, "2025-3-DD"},
        // without an entry date: the issue date that no period places keeps it in every month
        {"NULL", "' 2025-03-DD'", {true, true, true}, ""},
        {"NULL", "'2025-3-DD'", {true, true, true}, ""},
        // inside February 2024's range, no date, without an issue date
        {"'2024-02-30'", "NULL", {false, false, true}, ""},
        // the engine's own forms; 't' sorts as 'T' and is no date: March's alone, a conversion's stop
        {"'2025-03-DD 18:00:00'", "", {false, false, false}, ""},
        {"'2025-03-DDT18:00:00'", "", {false, false, false}, ""},
        {"'2025-03-DD   '", "", {false, false, false}, ""},
        {"'2025-03-DDt18:00'", "", {true, false, false}, ""},
    };
    const struct {
        std::function<void(const char*, const char*)> verifica;
        std::string tabela, documento, dia, nomeia;
    } fontes[] = {
        {verificaSaidas, "V_SPED_EST_NF_SAI", "CD_DOC = 1501", "25", "NF de saída 1501 da filial 1"},
        {verificaEntradas, "EST_NF_ENT_IT_SPED", "CD_DOC = 102", "18", "NF 7710 da filial 1"},
    };
    for (const auto& f : fontes)
        for (const auto& c : casos) {
            auto comDia = [&](std::string t) {
                if (const std::size_t p = t.find("DD"); p != std::string::npos) t.replace(p, 2, f.dia);
                return t;
            };
            const std::string sql = "UPDATE " + f.tabela + " SET DT_ENT_SAI = " + comDia(c.entrada) +
                                    (c.emissao.empty() ? "" : ", DT_EMI_NF = " + comDia(c.emissao)) +
                                    " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND " + f.documento;
            SCOPED_TRACE(sql);
            teste::BancoTeste banco(teste::sqlDemo() + ";" + sql);
            gCodEmpresa = 1;
            for (std::size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(periodos[i][0]);
                try {
                    f.verifica(periodos[i][0], periodos[i][1]);
                    EXPECT_FALSE(c.para[i]);
                } catch (const ErroSistema& e) {
                    EXPECT_TRUE(c.para[i]) << e.descricao();
                    EXPECT_NE(e.descricao().find("coluna DT_ENT_SAI do documento " + f.nomeia),
                              std::string::npos)
                        << e.descricao();
                    const bool semPeriodo = !c.texto.empty();
                    EXPECT_EQ(e.descricao().find("Data \"" + comDia(c.texto) +
                                                 "\" que o programa não pode situar em um período") !=
                                  std::string::npos,
                              semPeriodo)
                        << e.descricao();
                    // a stop of the user's data under the window's caption, but a NULL's own
                    if (c.entrada == "NULL") {
                        EXPECT_EQ(e.numero(), kErroValorNulo) << e.descricao();
                    } else {
                        EXPECT_EQ(e.numero(), kErroBancoDados) << e.descricao();
                        EXPECT_EQ(e.origem(), kTituloJanelaGeracao);
                    }
                }
            }
        }
}

// The entry procedure takes the rows no period places by the condition the checks name, as they write it.
TEST(DatasForaDoPeriodo, TheEntryProcedureNamesTheChecksConditionAsWritten)
{
    teste::BancoTeste banco(teste::sqlDemo());
    for (const char* nome : {"P_V_SPED_EST_NF_ENT", "P_V_SPED_EST_NF_ENT_DANFE"}) {
        db::Recordset rs = AbreConsulta(
            std::string("SELECT CORPO FROM SYS_PROCEDIMENTOS WHERE NOME = '") + nome + "'", true);
        ASSERT_FALSE(rs.eof()) << nome;
        const std::string corpo = rs["CORPO"].texto();
        for (const char* coluna : {"DT_ENT_SAI", "DT_EMI_NF"})
            EXPECT_NE(corpo.find(SemDataForaDoIntervaloSql(coluna)), std::string::npos)
                << nome << " " << coluna;
    }
}
