// The searches of a period and forecast replication's checks list what they listed before they were
// made to start at the period's rows: each statement against the form it had, kept here, on the demo
// with a few rows more (a second company, another year's duplicate of the same number, a second
// instalment issued another day, a cancelled one, a bank posting's line, lines of one account that tie
// on the account's number).
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "payables/engines/comum.h"
#include "payables/screens/consultas_rateio.h"
#include "payables/screens/pg_cred_replicacao.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {

using Linhas = std::vector<std::string>;

// The statements as they were.
std::string antigaCentroCusto(const DataHora& inicio, const DataHora& fim, const FiltroCentroCusto& f)
{
    // The joining operator comes from a global instead of being written out, so the text is built
    // with the one set for the connected engine.
    const std::string& mais = gOperadorConcat;
    // Branch and origin document in one text, such as "1 - 2500001-2025". It is not an aggregate,
    // so the same expression has to stand in the SELECT and again in the GROUP BY.
    const std::string doc =
        "CAST(V.CD_FILIAL AS VARCHAR(10)) " + mais + " ' - ' " + mais + " CAST(V.DOC_ORIGEM AS VARCHAR(20))";
    const char* colunaData = f.porMesReferencia ? "V.MES_ANO_REF" : "V.DT_EMIS";
    std::string condicao = "V.CD_EMP = " + EmpSql() + " AND " + colunaData + " BETWEEN " +
                           FormataDataSql(inicio) + " AND " + FormataDataSql(fim, false, false, true) +
                           " AND V.RATEIO_CENTRO_CUSTO = 1";
    const std::string existe =
        "EXISTS (SELECT 1 FROM PG_DESP_RAT_CTB_CENTRO_CUSTO C WHERE C.CD_EMP = V.CD_EMP AND "
        "C.CD_RAT_DESP = V.CD_RAT_DESP)";
    // The two filters exclude each other: if both were set, the lines without a centre would win.
    // With neither, the condition is not added.
    if (f.semCentro)
        condicao += " AND NOT " + existe;
    else if (f.comCentro)
        condicao += " AND " + existe;
    // Zero means no centre was asked for. The reduced code is looked up within the current company
    // and turned into the internal codes that the view carries.
    if (f.centroReduzido != 0)
        condicao += " AND V.CD_CENTRO_CTB IN (SELECT CD_CENTRO_CTB FROM CTB_CENTRO_CUSTO WHERE CD_EMP = " +
                    EmpSql() + " AND CD_CENTRO_CTB_REDU = " + Sql(f.centroReduzido) + ")";
    // V keeps a row for each centre of a line, while R holds one total per line. The outer SUM
    // therefore adds that total once per centre: a line with two centres and shares of 540 in all
    // shows 1080 beside its own value of 540, which is grouped and not summed.
    std::string sql =
        "SELECT V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        " AS DOC_ORIG, SUM(R.VLR_RAT_DESP) AS VLR_RAT_DESP, V.VLR_DESP FROM (SELECT DISTINCT CD_EMP, "
        "CD_FILIAL, "
        "CD_RAT_DESP, NR_CNT, DS_DESP_REC, DT_EMIS, TIPO_LANCTO, DOC_ORIGEM, VLR_DESP, RATEIO_CENTRO_CUSTO, "
        "MES_ANO_REF, CD_CENTRO_CTB FROM V_PG_DESP_RAT_CENTRO_CUSTO) V LEFT JOIN (SELECT CD_EMP, "
        "CD_RAT_DESP, "
        "SUM(VLR_RAT_DESP) AS VLR_RAT_DESP FROM PG_DESP_RAT_CTB_CENTRO_CUSTO GROUP BY CD_RAT_DESP, CD_EMP) R "
        "ON "
        "R.CD_EMP = V.CD_EMP AND R.CD_RAT_DESP = V.CD_RAT_DESP WHERE " +
        condicao + " GROUP BY V.CD_RAT_DESP, V.NR_CNT, V.DS_DESP_REC, V.DT_EMIS, V.TIPO_LANCTO, " + doc +
        ", V.VLR_DESP";
    if (f.rateioDiferente)
        sql += " HAVING ROUND(SUM(V.VLR_DESP), 2) <> ROUND(ISNULL(SUM(R.VLR_RAT_DESP), 0), 2)";
    // The account's number is the only key. It is NULL on the five lines expected for March, so
    // the order among those is not fixed by this clause.
    return sql + " ORDER BY V.NR_CNT";
}

// Titles with no apportionment line, from two halves that cannot overlap: those with an incoming
// invoice whose movement asks for apportionment and has products, and those with no invoice at
// all. The dates arrive already formatted as SQL, and are pasted in as they are.
std::string antigaSemRateio(const std::string& inicio, const std::string& fim)
{
    const std::string emp = EmpSql();
    // The key has the year but not the instalment. Without the year, duplicate 2500011 of 2024
    // would match the links of 2025; without the instalment, one link answers for every instalment
    // of its duplicate.
    const std::string chave =
        " ON %1.CD_EMP = PG_CRED.CD_EMP AND %1.CD_FILIAL = PG_CRED.CD_FILIAL AND %1.NR_DP = "
        "PG_CRED.NR_DP AND %1.ANO = PG_CRED.ANO";
    // QString::arg replaces every %1 in the text, so one call fills in the table's name in all
    // four comparisons.
    auto junta = [&](const char* t) { return QString::fromStdString(chave).arg(t).toStdString(); };
    // A LEFT JOIN followed by "ANO IS NULL" keeps the titles that found no link: ANO is part of
    // the join, so a row that did match cannot have it null. Nothing was apportioned, hence the
    // constant 0 and a difference equal to the title's full value. Status 3, the cancelled titles,
    // is left out of both halves.
    return "SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
           "PG_CRED.VLR_DP AS "
           "VLR_DIF FROM PG_CRED INNER JOIN PG_CRED_EST_NF_ENT" +
           junta("PG_CRED_EST_NF_ENT") +
           " INNER JOIN EST_NF_ENT ON EST_NF_ENT.CD_EMP = PG_CRED_EST_NF_ENT.CD_EMP AND EST_NF_ENT.CD_FILIAL = "
           "PG_CRED_EST_NF_ENT.CD_FILIAL AND EST_NF_ENT.CD_NF = PG_CRED_EST_NF_ENT.CD_NF INNER JOIN GLB_MOV_OP "
           "ON "
           "EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" +
           junta("PG_DESP_RAT_PG_CRED") +
           " WHERE GLB_MOV_OP.RAT_DESP = 1 AND PG_DESP_RAT_PG_CRED.ANO IS NULL AND GLB_MOV_OP.POSSUI_PROD = 1 "
           "AND "
           "PG_CRED.STS_DP <> 3 AND PG_CRED.CD_EMP = " +
           emp + " AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " UNION ALL SELECT PG_CRED.CD_EMP, PG_CRED.CD_FILIAL, PG_CRED.NR_DP, PG_CRED.VLR_DP, 0 AS VLR_DESP, "
           "PG_CRED.VLR_DP AS VLR_DIF FROM PG_CRED LEFT OUTER JOIN PG_CRED_EST_NF_ENT" +
           junta("PG_CRED_EST_NF_ENT") + " LEFT OUTER JOIN PG_DESP_RAT_PG_CRED" + junta("PG_DESP_RAT_PG_CRED") +
           " WHERE PG_DESP_RAT_PG_CRED.ANO IS NULL AND PG_CRED.CD_EMP = " + emp +
           " AND PG_CRED_EST_NF_ENT.CD_NF IS NULL AND PG_CRED.DT_EMIS BETWEEN " + inicio + " AND " + fim +
           " AND PG_CRED.STS_DP <> 3";
}

// Sets the apportioned sum of a duplicate beside the sum of its instalments. Each side is grouped
// before the join; joined row by row, two lines and two instalments would count every value twice.
// Equal sums are listed too, since nothing here compares them.
std::string antigaDiferencas(const std::string& inicio, const std::string& fim, bool porMes)
{
    const std::string rat =
        "(SELECT PG_DESP_RAT_PG_CRED.CD_EMP, PG_DESP_RAT_PG_CRED.CD_FILIAL, PG_DESP_RAT_PG_CRED.NR_DP, "
        "PG_DESP_RAT_PG_CRED.ANO, SUM(PG_DESP_RAT.VLR_DESP) AS VLR_DESP FROM PG_DESP_RAT INNER JOIN "
        "PG_DESP_RAT_PG_CRED ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND "
        "PG_DESP_RAT_PG_CRED.CD_RAT_DESP = "
        "PG_DESP_RAT.CD_RAT_DESP" +
        std::string(porMes ? " WHERE PG_DESP_RAT.MES_ANO_REF BETWEEN " + inicio + " AND " + fim : "") +
        " GROUP BY PG_DESP_RAT_PG_CRED.CD_EMP, PG_DESP_RAT_PG_CRED.CD_FILIAL, PG_DESP_RAT_PG_CRED.NR_DP, "
        "PG_DESP_RAT_PG_CRED.ANO) RAT";
    // The flag says whether some instalment was issued in the period, while the sum takes them
    // all. Once one instalment falls inside, the 150 issued on 20/03/2025 counts even if the
    // period ends earlier; a date condition in the WHERE would lose it. The cancelled instalment
    // of 70 enters neither the flag nor the sum.
    const std::string pagar =
        "(SELECT CD_EMP, CD_FILIAL, NR_DP, ANO, MAX(CASE WHEN DT_EMIS BETWEEN " + inicio + " AND " + fim +
        " THEN 1 ELSE 0 END) AS NO_PERIODO, SUM(VLR_DP) AS VLR_DP FROM PG_CRED WHERE STS_DP <> 3 GROUP BY "
        "CD_EMP, CD_FILIAL, NR_DP, ANO) PAGAR";
    // The inner join drops duplicates that have no lines. NO_PERIODO is only tested when the
    // period was not already applied to the lines by month. The year is not among the sort keys,
    // so 2500011 of 2024 and of 2025 tie.
    return "Select PAGAR.CD_FILIAL, PAGAR.NR_DP, ISNULL(PAGAR.VLR_DP, 0) AS VLR_DP, ISNULL(RAT.VLR_DESP, 0) AS "
           "VLR_DESP From " +
           rat + " INNER JOIN " + pagar +
           " ON PAGAR.CD_EMP = RAT.CD_EMP AND PAGAR.CD_FILIAL = RAT.CD_FILIAL AND PAGAR.NR_DP = RAT.NR_DP AND "
           "PAGAR.ANO = RAT.ANO Where PAGAR.CD_EMP = " +
           EmpSql() + (porMes ? std::string() : " AND PAGAR.NO_PERIODO = 1") + " Order By RAT.CD_FILIAL, RAT.NR_DP";
}

const char* kMaisLinhas = R"SQL(
INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, STS_CNT, TP_DESP_REC, TP, RATEIO_CENTRO_CUSTO) VALUES
    (2, 400, 'ALUGUEL', 0, 0, 0, 1);
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, SLD_DP, STS_DP, TP_DP,
                     DT_EMIS, DT_VENCTO, DT_CAD, CD_USU) VALUES
    (1, 1, 40, 2025, 2500011, 2, 10, 'NF 4511', 150, 150, 0, 2, '2025-03-20', '2025-04-10', '2025-03-20', 1),
    (1, 1, 41, 2025, 2500011, 3, 10, 'NF 4511', 70, 70, 3, 2, '2025-03-12', '2025-04-10', '2025-03-12', 1),
    (1, 1, 39, 2024, 2500011, 1, 10, 'NF 3511', 90, 90, 0, 2, '2025-03-12', '2025-04-10', '2025-03-12 08:30:00', 1),
    (1, 2, 42, 2025, 2500020, 1, 10, 'NF 9', 60, 60, 0, 2, '2025-03-12', '2025-04-10', '2025-03-12 18:00:00', 1),
    (2, 1, 1, 2025, 2500011, 1, 10, 'NF 4511', 500, 500, 0, 2, '2025-03-12', '2025-04-10', '2025-03-12', 1);
INSERT INTO PG_CRED_NF (CD_EMP, CD_FILIAL, NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF, PARC) VALUES
    (1, 1, 2500011, 2024, 3511, '2025-03-12', 90, 1), (1, 2, 2500020, 2025, 9, '2025-03-12', 60, 1),
    (1, 1, 2500011, 2025, 4512, '2025-03-12', 100, 1);
INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC, PERC_DESP, VLR_DESP, MES_ANO_REF, DT_CAD) VALUES
    (1, 1, 6, 400, 100, 90, '2025-02-01', '2025-03-12 10:00:00'),
    (1, 1, 7, 400, 100, 40, '2025-03-01', '2025-03-14 10:00:00'),
    (1, 1, 8, 400, 100, 25, '2025-02-01', '2025-03-12 10:00:00'),
    (2, 1, 4, 400, 100, 500, '2025-03-01', '2025-03-12 10:00:00');
INSERT INTO PG_DESP_RAT_PG_CRED (CD_EMP, CD_FILIAL, NR_DP, ANO, CD_RAT_DESP) VALUES
    (1, 1, 2500011, 2024, 6), (1, 1, 2500011, 2025, 8), (2, 1, 2500011, 2025, 4);
UPDATE GLB_MOV_OP SET RAT_DESP = 1 WHERE CD_MOV_OP IN (SELECT CD_NT_MOV FROM EST_NF_ENT WHERE CD_EMP = 1 AND
    CD_FILIAL = 1 AND CD_NF = 101);
INSERT INTO PG_DESP_RAT_BC_LANC (CD_EMP, CD_RAT_DESP, CD_BC_LANC) VALUES (1, 7, 3);
INSERT INTO PG_DESP_RAT_CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP, DT_CAD, CD_USU) VALUES
    (1, 10, 7, 40, '2025-03-14', 1), (1, 11, 6, 30, '2025-03-12', 1), (2, 10, 4, 500, '2025-03-12', 1);
)SQL";

// Every row, every column, as text.
Linhas linhas(const std::string& sql)
{
    // Comparing two of these lists checks the number of rows, their order and each column at once.
    Linhas r;
    for (db::Recordset rs = AbreConsulta(sql); !rs.eof(); rs.moveNext()) {
        std::string l;
        // A null is written as NULL, so it cannot pass for an empty text or a zero.
        for (size_t i = 0; i < rs.numCampos(); ++i)
            l += (i ? "|" : "") + rs.campo(i).textoOu("NULL");
        r.push_back(l);
    }
    return r;
}

// GoogleTest builds a new fixture for each test, so the database object is constructed again from
// the script. The tests that drop indexes or insert titles rely on this.
class PeriodoPagar : public ::testing::Test {
  protected:
    // The extra rows go after the demo's because they build on them: the UPDATE looks for an
    // invoice that is already there.
    BancoTeste banco{sqlDemo() + kMaisLinhas};
    UIRoteirizada ui;
    // The statements take no company argument and get it through EmpSql(), so the global has to be
    // set before a statement is built, not just before it runs.
    void SetUp() override { gCodEmpresa = 1; }
    // The cases walk both companies: the next test starts as company 1 again.
    void TearDown() override { gCodEmpresa = 1; }
};

// The days and months the searches are asked for.
const std::pair<DataHora, DataHora> kPeriodos[] = {
    {{2025, 3, 3}, {2025, 3, 3}},  {{2025, 3, 12}, {2025, 3, 12}}, {{2025, 3, 14}, {2025, 3, 14}},
    {{2025, 3, 1}, {2025, 3, 31}}, {{2025, 2, 1}, {2025, 2, 28}},  {{2025, 1, 1}, {2025, 12, 31}},
    {{2025, 3, 1}, {2025, 3, 1}},
};

} // namespace

// Two companies, seven periods and eight filters make 112 comparisons. The lists are not sorted
// first, so a change of order fails as well.
TEST_F(PeriodoPagar, TheCostCentreSearchListsTheSameLinesInTheSameOrder)
{
    // The filters are filled by position: reference month, without centre, with centre, differing
    // apportionment, reduced code. Reordering the fields of FiltroCentroCusto would change these
    // cases without a compile error wherever the types still fit.
    const FiltroCentroCusto semFiltro, porMes{true}, semCentro{false, true}, comCentro{false, false, true},
        diferente{false, false, false, true}, centro10{false, false, false, false, 10},
        centro11PorMes{true, false, false, true, 11}, comCentroPorMes{true, false, true};
    // Two empty lists are equal, so the rows of the old form are counted to show that the
    // comparisons had something to compare.
    size_t listadas = 0;
    for (int empresa : {1, 2}) {
        gCodEmpresa = empresa;
        for (const auto& [inicio, fim] : kPeriodos)
            for (const FiltroCentroCusto& f :
                 {semFiltro, porMes, semCentro, comCentro, diferente, centro10, centro11PorMes, comCentroPorMes}) {
                // Names the failing case by company, period and filter. The flags print as digits
                // followed by the centre: centro11PorMes reads 100111.
                SCOPED_TRACE(std::to_string(empresa) + " " + inicio.textoBr() + "-" + fim.textoBr() + " " +
                             std::to_string(f.porMesReferencia) + std::to_string(f.semCentro) +
                             std::to_string(f.comCentro) + std::to_string(f.rateioDiferente) +
                             std::to_string(f.centroReduzido));
                const Linhas antes = linhas(antigaCentroCusto(inicio, fim, f));
                EXPECT_EQ(linhas(SqlFiltroCentroCusto(inicio, fim, f)), antes);
                listadas += antes.size();
            }
    }
    EXPECT_GT(listadas, 40u);
    // the month's lines: the payables' lines and the bank posting's, those of one account in the
    // order of their codes
    gCodEmpresa = 1;
    EXPECT_EQ(linhas(SqlFiltroCentroCusto({2025, 3, 1}, {2025, 3, 31}, semFiltro)),
              (Linhas{"1|NULL|ALUGUEL|03/03/2025|PAGAR|1 - 2500001-2025|1080|540",
                      "4|NULL|ALUGUEL|12/03/2025|PAGAR|1 - 2500011-2025|NULL|300",
                      "6|NULL|ALUGUEL|12/03/2025|PAGAR|1 - 2500011-2024|30|90",
                      "7|NULL|ALUGUEL|14/03/2025|BANCÁRIO|1 - 3|40|40",
                      "8|NULL|ALUGUEL|12/03/2025|PAGAR|1 - 2500011-2025|NULL|25"}));
}

TEST_F(PeriodoPagar, TheAnalysisListsTheSameTitles)
{
    size_t listadas = 0;
    for (int empresa : {1, 2}) {
        gCodEmpresa = empresa;
        for (const auto& [inicio, fim] : kPeriodos) {
            // Formatted once and handed to both forms, so a difference can only come from the
            // statements. The end of the period takes the same flags as in the cost centre search.
            const std::string de = FormataDataSql(inicio), ate = FormataDataSql(fim, false, false, true);
            SCOPED_TRACE(std::to_string(empresa) + " " + de + " " + ate);
            for (bool porMes : {false, true}) {
                // Compared unsorted, since this statement has an ORDER BY.
                const Linhas antes = linhas(antigaDiferencas(de, ate, porMes));
                EXPECT_EQ(linhas(SqlDiferencasRateio(de, ate, porMes)), antes) << porMes;
                listadas += antes.size();
            }
            // This list has no order of its own: the engine's followed the index it chose (the title
            // numbers'), now the period's. The same rows.
            Linhas antes = linhas(antigaSemRateio(de, ate)), depois = linhas(SqlTitulosSemRateio(de, ate));
            // Sorting keeps repeated rows, so a title listed twice by one form and once by the
            // other still fails.
            std::sort(antes.begin(), antes.end());
            std::sort(depois.begin(), depois.end());
            EXPECT_EQ(depois, antes);
            listadas += antes.size();
        }
    }
    EXPECT_GT(listadas, 40u);
}

// The payables search by a due or an entry date: what the dialog lists, with the period's indexes
// and without them.
TEST_F(PeriodoPagar, ThePayablesSearchByDateListsTheSameTitlesInTheSameOrder)
{
    // The field as the dialog's combo shows it, the start and the end. An empty end asks for a
    // single day. The last case is a day on which no title falls due.
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"Data Vencto", "10/04/2025", ""},           {"Data Vencto", "01/03/2025", "30/04/2025"},
        {"Data Vencto", "05/04/2025", "06/04/2025"}, {"Data Digitação", "12/03/2025", ""},
        {"Data Digitação", "01/03/2025", "31/03/2025"}, {"Data Vencto", "01/03/2025", ""},
    };
    // Runs every case through the real dialog and returns one list of rows per case, so that the
    // same searches can be repeated after the indexes are gone.
    auto pesquisa = [&] {
        std::vector<Linhas> r;
        // The hook is global and its replacement captures locals of this call by reference. It has
        // to be put back before returning, or a later search would write to a list that no longer
        // exists.
        const auto exibe = gExibePesquisa;
        gExibePesquisa = [&](FRM_PESQUISA& dialogo) {
            auto* campo = dialogo.findChild<QComboBox*>("CBO_CAMPO");
            for (const auto& [titulo, de, ate] : casos) {
                // The titles have accents, so they are read as UTF-8; otherwise "Data Digitação"
                // would not be found in the combo.
                campo->setCurrentIndex(campo->findText(QString::fromUtf8(titulo)));
                dialogo.findChild<QLineEdit*>("TXT_PESQUISA")->setText(de);
                dialogo.findChild<QLineEdit*>("TXT_ATE")->setText(ate);
                EXPECT_TRUE(dialogo.Pesquisa());
                Linhas l;
                // The grid is read after the search has run, as the text it displays, so the test
                // sees column order and formatting as well as the rows.
                const QAbstractItemModel* m = dialogo.findChild<QAbstractItemView*>("GRD_RESULTADO")->model();
                for (int i = 0; i < m->rowCount(); ++i) {
                    std::string t;
                    for (int c = 0; c < m->columnCount(); ++c)
                        t += m->index(i, c).data().toString().toStdString() + "|";
                    l.push_back(t);
                }
                r.push_back(l);
            }
        };
        int16_t layout = 0;
        // Opens the search, which hands its dialog to the hook above; the results are filled in
        // during this call.
        PesquisaContasPagar(layout, 0);
        gExibePesquisa = exibe;
        return r;
    };
    const std::vector<Linhas> comIndices = pesquisa();
    // Stops the test if the hook did not run for every case, since the next lines index the
    // results directly.
    ASSERT_EQ(comIndices.size(), std::size(casos));
    // The first case must find titles and the last must find none, so a search that ignores its
    // dates cannot pass.
    EXPECT_FALSE(comIndices[0].empty());
    EXPECT_TRUE(comIndices[5].empty());
    // The rows stay as they are and only the access path changes, so the second run must find the
    // same titles.
    for (const char* i : {"IX_PG_CRED_VENCIMENTO", "IX_PG_CRED_CADASTRO"})
        gConexao.executa(std::string("DROP INDEX ") + i);
    const std::vector<Linhas> semIndices = pesquisa();
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(std::get<0>(casos[i]) + std::string(" ") + std::get<1>(casos[i]) + " " + std::get<2>(casos[i]));
        // A due day lists in the same order. A period of days lists day by day, and an entry day by the
        // time of entry, each time in the same order: the same rows.
        Linhas a = comIndices[i], b = semIndices[i];
        // Only a single due day is held to the exact order, which here means the first case and
        // the empty last one.
        if (std::string(std::get<2>(casos[i])).empty() && std::string(std::get<0>(casos[i])) == "Data Vencto") {
            EXPECT_EQ(a, b);
        } else {
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b);
        }
    }
}

// The forecasts of a title, found by the pattern alone (where the embedded engine gives it no range) and
// by the check's condition as the embedded engine runs it (with the range its translation adds), among
// titles that differ from them in case, accents, wildcards, blanks and the characters about "-", and
// titles of digits.
TEST_F(PeriodoPagar, TheReplicatedForecastsAreFoundAsByThePatternAlone)
{
    // "," and "." are the characters on either side of "-", and "/" follows, so these titles sit
    // right at the edges of a range built around the hyphen. "NF 123-ÿ" tests its far end.
    // "NFX123-1", "50X-1" and "AXB-1" are what "_", "%" or a backslash would catch if taken as
    // wildcards.
    const char* titulos[] = {"NF 123",    "nf 123-2",  "NF 123-10",  "NF 123-",   "NF 123- ",   "Nf 123-ABC",
                             "NF 123.-1", "NF 1234-1", "NF 12-3",    "NF 123 -1", "NF 123,1",   "NF 123/1",
                             "NF 123-ÿ",  "NF_123-1",  "NFX123-1",   "ÁGUA-1",    "água-2",     "agua-3",
                             "50%-1",     "50X-1",     "A\\B-1",     "AXB-1",     "-1",         "NF 123--",
                             "9001",      "9001-1",    "9001-",      "9001.-1",   "90011-1",    "9002-1",
                             "000123-1",  "000124-1",  "2025-001-1", "2025-001",  "2025-0011-1"};
    std::string sql;
    // Incremented before use, so the titles get codes 101 to 135 in the order of the array.
    // Sorting by code then gives both queries the same fixed order.
    int codigo = 100;
    for (const char* t : titulos) {
        const std::string k = std::to_string(++codigo);
        sql += "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, ANO, NR_DP, PARC, CD_FORN, NR_TIT, VLR_DP, STS_DP, "
               "TP_DP) VALUES (1, 9, " +
               k + ", 2025, " + k + ", 1, 12, " + TextoSql(t) + ", 10, 0, 5);";
    }
    gConexao.executa(sql);
    size_t achados = 0;
    for (const char* titulo : {"NF 123", "nf 123", "NF 123 ", "água", "AGUA", "NF_123", "50%", "A\\B", "",
                               "NF 123-", "9001", "000123", "2025-001"}) {
        SCOPED_TRACE(titulo);
        const std::string condicao = "CD_EMP = 1 AND CD_FILIAL = 9 AND ";
        // Inside the CASE, the LIKE is a value to compute and not a condition the engine can turn
        // into a range, so each title of the branch is tested against the pattern. ESCAPE lets a
        // title's own "%" or "_" be matched literally.
        const Linhas antes = linhas("SELECT NR_TIT FROM PG_CRED WHERE " + condicao +
                                    "CASE WHEN NR_TIT LIKE " + TextoSql(PadraoReplicas(titulo)) +
                                    " ESCAPE '\\' THEN 1 ELSE 0 END = 1 ORDER BY CD_PG_CRED");
        EXPECT_EQ(linhas("SELECT NR_TIT FROM PG_CRED WHERE " + condicao + CondicaoReplicas("NR_TIT", titulo) +
                         " ORDER BY CD_PG_CRED"),
                  antes);
        achados += antes.size();
    }
    // Guards against a pattern that finds nothing, for which both queries would agree on empty
    // lists.
    EXPECT_GT(achados, 16u);
}

// The replication button's lines of a duplicate, grouped by the duplicate's own links.
TEST_F(PeriodoPagar, TheReplicationButtonReadsTheSameLinesOfTheDuplicate)
{
    // Builds the same statement grouped by the line's code from either table. The inner join makes
    // the two columns equal, so the groups must be the same whichever is used.
    auto botao = [](const char* coluna, int emp, int filial, long dp, int ano) {
        const bool novo = std::string(coluna) == "PG_DESP_RAT_PG_CRED";
        // The leading + leaves the number unchanged but makes it an expression instead of a bare
        // column. The same text goes into the SELECT, GROUP BY and ORDER BY so that they agree.
        const std::string chave = (novo ? "+" : "") + std::string(coluna) + ".CD_RAT_DESP";
        return "SELECT " + chave +
               " AS CD_RAT_DESP, ISNULL(SUM(PG_DESP_RAT.VLR_DESP), 0) AS VLR_DESP, "
               "ISNULL(SUM(PG_DESP_RAT_CTB_CENTRO_CUSTO.VLR_RAT_DESP), 0) AS VLR_RAT_DESP FROM PG_DESP_RAT_PG_CRED "
               "INNER JOIN PG_DESP_RAT ON PG_DESP_RAT_PG_CRED.CD_EMP = PG_DESP_RAT.CD_EMP AND "
               "PG_DESP_RAT_PG_CRED.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP INNER JOIN GLB_DESP_REC ON "
               "PG_DESP_RAT.CD_EMP = GLB_DESP_REC.CD_EMP AND PG_DESP_RAT.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC "
               "LEFT OUTER JOIN PG_DESP_RAT_CTB_CENTRO_CUSTO ON PG_DESP_RAT.CD_EMP = "
               "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP AND PG_DESP_RAT.CD_RAT_DESP = "
               "PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP WHERE PG_DESP_RAT_PG_CRED.CD_EMP = " +
               std::to_string(emp) + " AND PG_DESP_RAT_PG_CRED.CD_FILIAL = " + std::to_string(filial) +
               " AND PG_DESP_RAT_PG_CRED.NR_DP = " + std::to_string(dp) + " AND PG_DESP_RAT_PG_CRED.ANO = " +
               std::to_string(ano) + " AND GLB_DESP_REC.RATEIO_CENTRO_CUSTO = 1 GROUP BY " + chave + " ORDER BY " + chave;
    };
    size_t listadas = 0;
    // The company is passed in here, so the global is not touched. The numbers need their L: the
    // tuples must have one common type for the list to be deduced.
    for (auto [emp, filial, dp, ano] : {std::tuple{1, 1, 2500001L, 2025}, std::tuple{1, 1, 2500011L, 2025},
                                        std::tuple{1, 1, 2500011L, 2024}, std::tuple{2, 1, 2500011L, 2025},
                                        std::tuple{1, 1, 2500009L, 2025}}) {
        const Linhas antes = linhas(botao("PG_DESP_RAT", emp, filial, dp, ano));
        EXPECT_EQ(linhas(botao("PG_DESP_RAT_PG_CRED", emp, filial, dp, ano)), antes) << dp << " " << ano;
        listadas += antes.size();
    }
    EXPECT_EQ(listadas, 5u);
}
