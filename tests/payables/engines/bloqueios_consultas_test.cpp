// Movement-date validation, the financial locks and the finance lookups.
#include <gtest/gtest.h>

#include "fixture_pagar.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/consultas_financeiras.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class BloqueiosPagar : public BancoPagar {};

TEST_F(BloqueiosPagar, ValidaDataMovimentoChecksInOrderAndStopsAtTheFirstFailure)
{
    // Each lock covers every date up to its own; the later a check runs, the later its lock.
    AbreConsulta(
        "INSERT INTO PRC_FILIAL_EST_FECHA (CD_EMP, CD_FILIAL, ANO_FECHA, MES_FECHA) VALUES (1, 1, 2024, 3)");
    // Only the first row locks. The other two lie later, on 20 and 21 December, and would refuse
    // the accepted 01/11/2023 if a null LIBERADO or a TP_EXP of 1 counted as a fiscal lock.
    AbreConsulta("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES "
                 "(1, 1, '2023-09-10', 0, 'N'), (1, 1, '2023-12-20', 0, NULL), (1, 1, '2023-12-21', 1, 'N')");
    // Ten days after the fiscal lock, so 15/09/2023 gets past the fiscal check and stops at this
    // one, while 05/09/2023 is under both and reports the fiscal one.
    AbreConsulta("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                 "(1, 1, '2023-09-20', 'N')");
    AbreConsulta("INSERT INTO EST_PROD_BALAN (CD_EMP, CD_FILIAL, CD_BALAN, DT_CAD, STS_BALAN) VALUES "
                 "(1, 1, 1, '2023-09-30', 1)");
    AbreConsulta("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2023-10-10')");
    AbreConsulta("INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2023-10-20')");
    AbreConsulta("INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF) VALUES (1, 1, 1, "
                 "'2023-10-31')");

    ChecagensDataMovimento todas;
    todas.fechamentoEstoque = todas.exportacaoContabil = todas.exportacaoFiscal = todas.conciliacao =
        todas.vencimentoPagar = todas.balanco = todas.inventario = true;
    todas.tipoMensagem = 1; // the stock closing stays quiet
    todas.inicioFilial = 1;
    // An empty expected text means the date is accepted. The stock closing of March 2024 holds for
    // its own month, so 01/03 and 31/03 are refused and 29/02 passes. The due-date lock of
    // 20/10/2023 looks at the end date: 15/10 to 20/10 stops there, while an end of 21/10 or none
    // goes on to the inventory lock of 31/10.
    struct Caso {
        std::string inicio, fim, esperado;
        ChecagensDataMovimento c;
    } casos[] = {
        {"15/03/2024", "", "", {}},
        {"32/03/2024", "", "Data inicial inválida!", {}},
        {"10/03/2024", "09/03/2024", "Data inicial maior que a data final.", {}},
        {"10/03/2024", "10/03/2024", "", {}},
        {"10/03/2024", "31/02/2024", "Data final inválida.", {}},
        {"01/03/2024", "", "Data com fechamento de estoque.", todas},
        {"31/03/2024", "", "Data com fechamento de estoque.", todas},
        {"29/02/2024", "", "", todas},
        {"05/09/2023", "", "Data com exportação fiscal já realizada.", todas},
        {"15/09/2023", "", "Data com exportação contábil já realizada.", todas},
        {"25/09/2023", "", "Data com balanço eletrônico.", todas},
        {"05/10/2023", "", "Data com fechamento de conciliação bancária.", todas},
        {"15/10/2023", "20/10/2023", "Data com fechamento de contas a pagar.", todas},
        {"15/10/2023", "", "Data com fechamento de estoque realizado.", todas},
        {"15/10/2023", "21/10/2023", "Data com fechamento de estoque realizado.", todas},
        {"01/11/2023", "", "", todas},
        {"01/10/2019", "",
         "Data de pesquisa inferior ao de inicio das atividades da filial,\r\n consulta não "
         "podera ser inferior a.: 01/01/2020",
         [&] {
             // Only the start-date check is switched on here. With all of them on, a date in 2019
             // would already be stopped by one of the locks.
             ChecagensDataMovimento c;
             c.inicioFilial = 1;
             return c;
         }()},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.inicio + " " + c.fim);
        std::string msg;
        EXPECT_EQ(ValidaDataMovimento(1, c.inicio, c.fim, msg, c.c), c.esperado.empty());
        EXPECT_EQ(msg, c.esperado);
    }

    // Today against the start date.
    ChecagensDataMovimento hoje;
    // The three rules are on together, and today is 15/03/2024. Today itself passes the first two
    // and fails the last, the 16th fails as later than today, and the 14th fails as earlier.
    hoje.naoPosteriorHoje = hoje.naoAnteriorHoje = hoje.posteriorHoje = true;
    std::string msg = "kept";
    EXPECT_FALSE(ValidaDataMovimento(1, "15/03/2024", "", msg, hoje));
    EXPECT_EQ(msg, "Data de lançamento deverá ser superior a data atual.");
    EXPECT_FALSE(ValidaDataMovimento(1, "16/03/2024", "", msg, hoje));
    EXPECT_EQ(msg, "Data de lançamento não poderá ser superior a data atual.");
    // This flag changes the wording for a date after today; the message for an earlier date stays
    // the same.
    hoje.textoPesquisa = true;
    EXPECT_FALSE(ValidaDataMovimento(1, "16/03/2024", "", msg, hoje));
    EXPECT_EQ(msg, "Data pesquisada não poderá ser superior a data atual.");
    EXPECT_FALSE(ValidaDataMovimento(1, "14/03/2024", "", msg, hoje));
    EXPECT_EQ(msg, "Data de lançamento não poderá ser inferior a data atual.");
    // A text that is no date at all is refused without touching the message, unlike 32/03/2024
    // above, so a caller cannot count on a reason being given.
    msg = "kept";
    EXPECT_FALSE(ValidaDataMovimento(1, "x", "", msg, {}));
    EXPECT_EQ(msg, "kept");

    // A branch without a start date leaves its note and goes on.
    ChecagensDataMovimento inicio;
    inicio.inicioFilial = 1;
    // The message must be emptied first, as it still holds the text from the previous check.
    // Afterwards a True result comes with a note, so the return value and not the message decides.
    msg.clear();
    EXPECT_TRUE(ValidaDataMovimento(2, "15/03/2024", "", msg, inicio));
    EXPECT_EQ(msg, "Data de inicio das atividades da filial nao informado.");
}

TEST_F(BloqueiosPagar, LockTestsTheirBoxesAndAFailedReadRaises)
{
    AbreConsulta("INSERT INTO CTB_EXP_CTR (CD_EMP, CD_FILIAL, DT_EXP, TP_EXP, LIBERADO) VALUES "
                 "(1, 1, '2024-05-10', 0, 'N'), (1, 2, '2024-05-10', 0, NULL)");
    // The lock covers its own day and the days before it. The last argument narrows the test to
    // the exact date.
    EXPECT_TRUE(ExisteExportacaoFiscal(1, "10/05/2024", 0, 0, "", false));
    EXPECT_TRUE(ExisteExportacaoFiscal(1, "01/05/2024", 0, 0, "", false));
    EXPECT_FALSE(ExisteExportacaoFiscal(1, "11/05/2024", 0, 0, "", false));
    EXPECT_FALSE(ExisteExportacaoFiscal(1, "01/05/2024", 0, 0, "", true)); // exact date only
    EXPECT_FALSE(ExisteExportacaoFiscal(2, "10/05/2024", 0, 0, "", true)); // null LIBERADO is released
    EXPECT_TRUE(ui.caixas.empty());
    // The fourth argument selects the box: the calls with 0 stayed silent, while 2 shows the text
    // that ends with the cancellation notice.
    EXPECT_TRUE(ExisteExportacaoFiscal(1, "10/05/2024", 0, 2, "", false));
    EXPECT_EQ(ui.caixas.back().texto,
              "Data de movimentação com exportação fiscal já realizada.\r\nCancelamento não efetuado!");

    // The accounting lock of the head office; a company without one finds none.
    AbreConsulta("INSERT INTO CTB_CONTROLE_EXPORTACAO (CD_EMP, CD_FILIAL, DT_EXPORT, LIBERADO) VALUES "
                 "(1, 1, '2024-01-31', 'N')");
    EXPECT_TRUE(ExisteBloqueioContabil(DataHora{2024, 1, 31}, 0, "", 0, false));
    EXPECT_EQ(ui.caixas.back().texto,
              "Esta data está bloqueada pela contabilidade\r\nFilial.: 001\r\nNão é possível "
              "gerar/alterar movimentos para esta data");
    // No branch is marked as head office any more, and the lookup answers -1. The accounting lock
    // row is still there, but there is no branch to look it up for.
    AbreConsulta("UPDATE PRC_FILIAL SET FILIAL_MTZ = 0");
    EXPECT_EQ(BuscaFilialMatriz(), -1);
    EXPECT_FALSE(ExisteBloqueioContabil(DataHora{2024, 1, 31}, 0, "", 0, false));

    // Locks of any company count for due dates and reconciliation; one covers the dates up to its own.
    AbreConsulta("INSERT INTO PG_CRED_VENCTO_BLQ (DT_VENCTO) VALUES ('2024-03-31')");
    AbreConsulta("INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-03-31')");
    EXPECT_TRUE(ExisteBloqueioVencimento("31/03/2024"));
    EXPECT_FALSE(ExisteBloqueioVencimento("01/04/2024"));
    EXPECT_TRUE(ExisteBloqueioConciliacao("15/03/2024"));
    EXPECT_FALSE(ExisteBloqueioConciliacao("01/04/2024"));

    // A lock table the database lacks is an error, never "no lock".
    AbreConsulta("DROP TABLE BC_LANC_DT_CONC_BLQ");
    ChecagensDataMovimento c;
    // Only the reconciliation check is requested, so the error can come from no other table than
    // the dropped one.
    c.conciliacao = true;
    std::string msg;
    EXPECT_THROW(ValidaDataMovimento(1, "15/03/2024", "", msg, c), ErroSistema);
    AbreConsulta("DROP TABLE PG_CRED_BLQ");
    EXPECT_THROW(ExisteBloqueioDuplicata(1, 1), ErroSistema);
}

TEST_F(BloqueiosPagar, FinanceLookups)
{
    AbreConsulta(
        "INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 1, 8)"); // with the
                                                                                                  // fixture's
                                                                                                  // group 4
    AbreConsulta("INSERT INTO GLB_DOC (CD_EMP, CD_DOC, TP_DOC) VALUES (1, 12, 6)");
    AbreConsulta(
        "INSERT INTO PG_CRED_BLQ (CD_EMP, CD_FILIAL, CD_PG_CRED, DT_CAD) VALUES (1, 1, 5, '2024-03-01')");
    // The branch is passed by reference: 0 is replaced with branch 1. That branch belongs to
    // groups 4 and 8, and 4 is the one returned.
    long filial = 0;
    EXPECT_EQ(BuscaGrupoEconomicoFilial(filial), 4);
    EXPECT_EQ(filial, 1);
    // A branch without a group gives 0, and no error is raised.
    filial = 2;
    EXPECT_EQ(BuscaGrupoEconomicoFilial(filial), 0);
    EXPECT_EQ(BuscaCodigoDocumento(6, true), 12);
    // A missing document type gives 0 either way; the flag only decides whether the user sees a
    // box.
    EXPECT_EQ(BuscaCodigoDocumento(1, true), 0);
    EXPECT_TRUE(ui.caixas.empty());
    EXPECT_EQ(BuscaCodigoDocumento(1, false), 0);
    EXPECT_EQ(ui.caixas.back().texto, "Tipo de Documento Não Cadastrado");
    EXPECT_TRUE(ExisteBloqueioDuplicata(1, 5));
    // The lock belongs to the branch and title together, so title 5 of another branch is free.
    EXPECT_FALSE(ExisteBloqueioDuplicata(2, 5));
}

TEST_F(BloqueiosPagar, CalculaVencimentoImposto)
{
    // Taxes: 1 day 20 flag 0; 2 day 20 flag 1; 3 day 20 flag 2; 4 day 31 flag 1; 5 day 29 flag 1;
    // 6 day 20 flag 14; 7 day 31 flag 0.
    gRelogioServidor = [] { return DataHora{2025, 3, 10}; };
    gRelogioMaquina = [] { return DataHora{2031, 7, 1}; }; // the workstation's year plays no part
    // With flag 0 the due day stays in the base month until it has passed: 20/03 keeps 20/03,
    // 21/03 moves to 20/04. Flag 1 goes to the next month, across the year end if needed, as
    // 15/12/2025 gives 20/01/2026. A result before today becomes today, so 01/01/2025 gives
    // 10/03/2025 instead of 20/01/2025. An unknown tax gives an empty text.
    struct Caso {
        std::string base;
        int imposto;
        std::string esperado;
    } casos[] = {
        {"15/03/2025", 1, "20/03/2025"},
        {"20/03/2025", 1, "20/03/2025"},
        {"21/03/2025", 1, "20/04/2025"},
        {"25/03/2025", 1, "20/04/2025"},
        {"15/03/2025", 2, "20/04/2025"},
        {"15/03/2025", 3, "20/04/2025"},
        {"15/12/2025", 2, "20/01/2026"},
        {"01/01/2025", 1, "10/03/2025"},
        {"15/03/2025", 4, "30/04/2025"},
        // February: a due day it lacks becomes its last day, of the built year.
        {"15/01/2026", 5, "28/02/2026"},
        {"15/01/2028", 5, "29/02/2028"},
        {"15/01/2026", 4, "28/02/2026"},
        {"15/01/2025", 5, "10/03/2025"}, // that day has passed: today
        // fourteen months carry a real year
        {"15/03/2025", 6, "20/05/2026"},
        {"15/03/2025", 99, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CalculaVencimentoImposto(c.base, c.imposto), c.esperado) << c.base << " tax " << c.imposto;
    // With today in January the built month stays.
    gRelogioServidor = [] { return DataHora{2026, 1, 5}; };
    // Day 31 does not exist in April, so both calls end on the 30th: tax 4 reaches April from a
    // March base, tax 7 stays in the April of its base.
    EXPECT_EQ(CalculaVencimentoImposto("15/03/2026", 4), "30/04/2026");
    EXPECT_EQ(CalculaVencimentoImposto("10/04/2026", 7), "30/04/2026");
}
