// "Consulta dinâmica de vendas" over a period read once into the cube's columns: each branch and day
// shows what the engine sums over the same rows, the statement seeks every branch's days by the date
// index whatever the number of branches, and a reading stopped (by the user, or for want of memory)
// leaves no window and no rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <map>

#include "data/consultas.h"
#include "data/globais.h"
#include "reports/cube/consulta_dinamica.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/leitura_cubo.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "support/ui_roteirizada.h"

using namespace ambrel;

namespace {

// `filiais` branches selling `itens` items a day (five a sale, one sale in seven cancelled, one item in
// eleven cancelled, one discount in four missing, sales at ten past the hour) on every day from
// `inicio` for `dias` days; the second company sells the same.
std::string VendasCadeia(int filiais, int itens, const char* inicio, int dias)
{
    const std::string vendas = std::to_string(filiais * dias * std::max(1, itens / 5));
    const std::string n =
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < " + vendas + " - 1) ";
    const std::string dia = "DATE('" + std::string(inicio) + "', '+' || (I / " +
                            std::to_string(filiais * std::max(1, itens / 5)) + ") || ' days')";
    const std::string filial = "1 + I % " + std::to_string(filiais);
    std::string sql;
    for (const char* emp : {"1", "2"}) {
        sql += n + "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, ST_VD) SELECT " + emp + ", " +
               filial + ", I, " + dia +
               " || ' ' || printf('%02d', I % 24) || ':10:00', CASE WHEN I % 7 = 3 THEN 1 ELSE 0 END "
               "FROM N;";
        sql +=
            n +
            ", J(K) AS (SELECT 1 UNION ALL SELECT K + 1 FROM J WHERE K < 5) INSERT INTO PDV_VD_IT (CD_EMP, "
            "CD_FILIAL, CD_VD, CD_IT, DT_VD, CD_PROD, ST_IT, TOT_IT, VLR_DESC_TOT_RAT) SELECT " +
            emp + ", " + filial + ", I, K, " + dia +
            ", 100 + (I * 7 + K) % 37, CASE WHEN (I * 5 + K) % 11 = 0 THEN 2 ELSE 1 END, ((I * 13 + K) % "
            "9000) / "
            "100.0, CASE WHEN (I + K) % 4 = 0 THEN NULL ELSE (K % 3) / 10.0 END FROM N, J;";
    }
    return sql;
}

// The engine's own sums of the period's valid items by branch and day, against the cube's cell of
// each branch and day (the days opened), fact by fact; and no cell of the cube beyond them.
void confereSomasPorFilialEDia(const PeriodoRelatorio& periodo, size_t itensEsperados)
{
    teste::UIRoteirizada ui;
    CUBOAPRESENTACAO* janela = AbreConsultaDinamica(periodo);
    ASSERT_NE(janela, nullptr);
    cubo::Cubo& c = janela->ContourCubeX1->cubo();
    EXPECT_EQ(c.numRegistros(), itensEsperados);
    c.defineNivelAberto(cubo::kEixoColunas, 1); // the days
    const cubo::Grade& g = c.grade();
    std::map<std::string, int> linhas, colunas, fatos;
    for (int i = 0; i < g.numLinhas(); ++i)
        linhas[c.rotuloMembro(cubo::kEixoLinhas, g.linhas[static_cast<size_t>(i)], 0)] = i;
    for (size_t j = 0; j < g.colunas.size(); ++j)
        colunas[c.rotuloMembro(cubo::kEixoColunas, g.colunas[j], 0)] = static_cast<int>(j);
    for (size_t k = 0; k < g.fatos.size(); ++k)
        fatos[c.fatos()[static_cast<size_t>(g.fatos[k])].titulo()] = static_cast<int>(k);
    const int nf = static_cast<int>(g.fatos.size());

    db::Recordset sql = AbreConsulta(
        "SELECT V.CD_FILIAL, CONVERT(DATE, V.DT_VD) AS DIA, SUM(I.TOT_IT) AS VENDA, "
        "SUM(ISNULL(I.VLR_DESC_TOT_RAT, 0)) AS DESCONTO, COUNT(*) AS ITENS FROM PDV_VD V INNER JOIN "
        "PDV_VD_IT I "
        "ON I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL AND I.CD_VD = V.CD_VD WHERE V.CD_EMP = 1 AND "
        "V.DT_VD >= '" +
        periodo.inicio.iso().substr(0, 10) + "' AND V.DT_VD < '" +
        periodo.fim.maisDias(1).iso().substr(0, 10) +
        "' AND V.ST_VD = 0 AND I.ST_IT = 1 GROUP BY V.CD_FILIAL, CONVERT(DATE, V.DT_VD)");
    int grupos = 0;
    long long itens = 0;
    for (; !sql.eof(); sql.moveNext(), ++grupos) {
        const std::string filial = sql["CD_FILIAL"].valor().texto();
        const std::string dia = sql["DIA"].valor().dataHora().textoBr();
        SCOPED_TRACE(filial + " " + dia);
        ASSERT_TRUE(linhas.count(filial) && colunas.count(dia));
        const double venda = sql["VENDA"].valor().decimal().paraDouble();
        const double desconto = sql["DESCONTO"].valor().decimal().paraDouble();
        const long long n = sql["ITENS"].valor().inteiro();
        itens += n;
        const struct {
            const char* fato;
            double valor;
        } esperados[] = {{"Valor venda", venda},
                         {"Desconto", desconto},
                         {"Valor médio por item", venda / static_cast<double>(n)},
                         {"Valor líquido", venda - desconto}};
        for (const auto& f : esperados)
            EXPECT_NEAR(g.valor(linhas[filial], colunas[dia] * nf + fatos[f.fato]), f.valor, 1e-9) << f.fato;
    }
    EXPECT_GT(grupos, 0);
    EXPECT_EQ(static_cast<size_t>(itens), itensEsperados);
    // Every branch-day cell the cube shows is one the engine grouped.
    int cheias = 0;
    for (int i = 0; i < g.numLinhas(); ++i)
        for (size_t j = 0; j < g.colunas.size(); ++j)
            if (!g.linhas[static_cast<size_t>(i)].total && !g.colunas[j].total &&
                !std::isnan(g.valor(i, static_cast<int>(j) * nf + fatos["Valor venda"])))
                ++cheias;
    EXPECT_EQ(cheias, grupos);
    EXPECT_TRUE(ui.erros.empty());
    janela->close();
}

const PeriodoRelatorio kMarco2025{DataHora{2025, 3, 1}, DataHora{2025, 3, 31}};

// The cube windows shown, and the reading's progress windows.
int janelasVisiveis()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((qobject_cast<CUBOAPRESENTACAO*>(w) || qobject_cast<QProgressDialog*>(w)) && !w->isHidden()) ++n;
    return n;
}

} // namespace

TEST(ConsultaDinamicaLeitura, EachBranchAndDayIsWhatTheEngineSums)
{
    {
        SCOPED_TRACE("the demo's month");
        teste::BancoTeste banco(teste::sqlDemo());
        const long long itens =
            AbreConsulta("SELECT COUNT(*) AS N FROM PDV_VD V INNER JOIN PDV_VD_IT I ON "
                         "I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL AND I.CD_VD = "
                         "V.CD_VD WHERE V.CD_EMP = 1 AND V.ST_VD = 0 AND I.ST_IT = 1")["N"]
                .inteiro();
        confereSomasPorFilialEDia(kMarco2025, static_cast<size_t>(itens));
    }
    {
        SCOPED_TRACE("five branches' month with two years before it");
        teste::BancoTeste banco(VendasCadeia(5, 10, "2023-03-01", 365 + 366 + 31));
        const long long itens =
            AbreConsulta("SELECT COUNT(*) AS N FROM PDV_VD V INNER JOIN PDV_VD_IT I ON "
                         "I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL AND I.CD_VD = "
                         "V.CD_VD WHERE V.CD_EMP = 1 AND V.DT_VD >= '2025-03-01' AND V.ST_VD = 0 "
                         "AND I.ST_IT = 1")["N"]
                .inteiro();
        ASSERT_GT(itens, 0);
        confereSomasPorFilialEDia(kMarco2025, static_cast<size_t>(itens));
    }
}

// With one, four or forty branches, each branch's sales of the month are sought by the sales' date
// index and their items by the sale's key: no branch's history is walked.
TEST(ConsultaDinamicaLeitura, TheMonthsStatementSeeksTheDateIndexWhateverTheBranches)
{
    teste::BancoTeste banco;
    for (long long n : {1, 4, 40}) {
        std::vector<long long> filiais(static_cast<size_t>(n));
        for (long long f = 0; f < n; ++f)
            filiais[static_cast<size_t>(f)] = f + 1;
        const std::vector<std::string> passos =
            teste::planoConsulta(SqlConsultaDinamica(kMarco2025, filiais));
        std::string todos;
        for (const std::string& p : passos)
            todos += "\n  " + p;
        SCOPED_TRACE(std::to_string(n) + " branches:" + todos);
        const auto conta = [&](const std::string& passo) {
            return std::count(passos.begin(), passos.end(), passo);
        };
        EXPECT_EQ(conta("SEARCH V USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)"), n);
        EXPECT_EQ(
            conta("SEARCH I USING INDEX sqlite_autoindex_PDV_VD_IT_1 (CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)"),
            n);
        for (const std::string& p : passos) {
            EXPECT_NE(p.rfind("SCAN", 0), 0u) << p;
            EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p; // no sort of the period
        }
    }
}

// The user stops the reading once some items were read: nothing is kept. Stopped while the items are
// read or while the cube is built, no window opens, no message, and the reading's window is gone; a
// reading that would not fit the memory given stops with a message and opens nothing either.
TEST(ConsultaDinamicaLeitura, AStoppedReadingLeavesNoWindowAndNoRows)
{
    teste::BancoTeste banco(VendasCadeia(3, 100, "2025-03-01", 31));
    {
        teste::UIRoteirizada ui;
        LeituraCubo leitura("Consulta dinâmica de vendas");
        std::optional<cubo::ColunasCubo> linhas;
        QTimer parada;
        parada.setInterval(0);
        QObject::connect(&parada, &QTimer::timeout, [&] {
            if (leitura.linhas() > 0) leitura.janela()->cancel();
        });
        parada.start();
        linhas = LeConsultaDinamica(kMarco2025, leitura);
        EXPECT_FALSE(linhas.has_value());
        EXPECT_TRUE(leitura.interrompida());
        EXPECT_GT(leitura.linhas(), 0u);
        EXPECT_LT(leitura.linhas(), 3u * 100 * 31);
    }
    const struct {
        const char* nome;
        size_t limite;
        const char* paraEm; // the progress text at which the user stops; "": never
    } casos[] = {{"stopped while the items are read", 0, "Lendo as vendas: "},
                 {"stopped while the cube is built", 0, "Montando a consulta: "},
                 {"more than the memory given", 64 * 1024, ""}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        teste::UIRoteirizada ui;
        QTimer parada;
        parada.setInterval(0);
        int paradas = 0;
        QObject::connect(&parada, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w);
                    p && !p->isHidden() && *k.paraEm && p->labelText().startsWith(QString::fromUtf8(k.paraEm)))
                    ++paradas, p->cancel();
        });
        parada.start();
        EXPECT_EQ(AbreConsultaDinamica(kMarco2025, k.limite), nullptr);
        parada.stop();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(janelasVisiveis(), 0);
        if (*k.paraEm) {
            EXPECT_EQ(paradas, 1);
            EXPECT_TRUE(ui.caixas.empty());
        } else {
            ASSERT_EQ(ui.caixas.size(), 1u);
            EXPECT_EQ(ui.caixas[0].titulo, "Consulta dinâmica de vendas");
            EXPECT_EQ(ui.caixas[0].texto.rfind("As vendas do período não cabem na memória livre", 0), 0u)
                << ui.caixas[0].texto;
        }
        EXPECT_TRUE(ui.erros.empty());
    }
}
