// The branch list written once: on the embedded engine a list of two or more branches is sent one part
// a branch joined by UNION ALL, each part seeking its branch's period, with the rows, order and first row
// of the one statement; one branch and a server get the one statement's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/conexao.h"
#include "data/consultas.h"
#include "platform/erro.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

const std::string kMarco = "DT_VD >= '2025-03-01' AND DT_VD < '2025-04-01'";

// Every row of a statement, its columns joined: "1|10;1|11;..."
std::string linhas(const std::string& sql)
{
    std::string r;
    for (db::Recordset rs = AbreConsulta(sql, true); !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < static_cast<int>(rs.numCampos()); ++i)
            r += rs.campo(i).textoOu("nulo") + "|";
        r += ";";
    }
    return r;
}

} // namespace

TEST(UniaoFiliais, EveryFormReadsTheRowsOfTheOneStatementAndSeeksEachBranchsPeriod)
{
    teste::BancoTeste banco(teste::sqlDemo() +
                            ";INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, DT_VD, CD_CX, ST_VD)"
                            " SELECT CD_EMP, 3, CD_VD, DT_VD, CD_CX, ST_VD FROM PDV_VD WHERE CD_FILIAL = 1");
    auto vendas = [](const std::string& f) {
        return "CD_FILIAL, CD_VD, CD_CX FROM PDV_VD WHERE CD_EMP = 1 AND CD_FILIAL IN (" + f + ") AND " +
               kMarco;
    };
    auto caixas = [](const std::string& f) {
        return "CD_CX, COUNT(*) AS N FROM PDV_VD WHERE CD_EMP = 1 AND CD_FILIAL IN (" + f + ") AND " +
               kMarco + " GROUP BY CD_CX";
    };
    auto distintos = [](const std::string& f) {
        return "CD_CX FROM PDV_VD WHERE CD_EMP = 1 AND CD_FILIAL IN (" + f + ") AND " + kMarco;
    };
    const struct {
        const char* nome;
        std::function<std::string(const std::string&)> corpo;
        FormaFiliais forma;
    } casos[] = {
        {"every row, ordered", vendas, FormaFiliais().ordenada("CD_FILIAL, CD_VD")},
        {"first row", vendas, FormaFiliais().primeiras(1).ordenada("CD_FILIAL DESC, CD_VD")},
        {"first rows", vendas, FormaFiliais().primeiras(3).ordenada("CD_CX, CD_FILIAL, CD_VD")},
        {"distinct over the branches", distintos, FormaFiliais().distintas().ordenada("CD_CX")},
        {"summed over the branches", caixas,
         FormaFiliais().ordenada("CD_CX").somada("CD_CX, SUM(N) AS N", "CD_CX")},
    };
    const std::string busca =
        "SEARCH PDV_VD USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)";
    for (const auto& c : casos)
        for (const char* filiais : {"1", "1,2", "2,1,3", "1, 2, 3"}) {
            SCOPED_TRACE(std::string(c.nome) + ", branches " + filiais);
            const std::string sql = UniaoFiliaisSql(filiais, c.corpo, c.forma);
            const std::string distinta = c.forma.distinta ? "DISTINCT " : "";
            const std::string topo = c.forma.topo ? "TOP " + std::to_string(c.forma.topo) + " " : "";
            // the one statement, as a server gets it
            const std::string uma =
                "SELECT " + distinta + topo + c.corpo(filiais) + " ORDER BY " + c.forma.ordem;
            EXPECT_EQ(linhas(sql), linhas(uma));
            EXPECT_NE(linhas(sql), "");
            if (std::string(filiais) == "1") {
                EXPECT_EQ(sql, uma);
            }
            EXPECT_EQ(FiliaisEmPartes(filiais), std::string(filiais) != "1");
            const std::vector<std::string> passos = teste::planoConsulta(sql);
            for (const std::string& p : passos)
                if (p.find("PDV_VD ") != std::string::npos && p.rfind("SEARCH", 0) == 0) {
                    EXPECT_EQ(p, busca) << sql;
                }
            const std::string motor = gPerfil.gTipoBanco;
            gPerfil.gTipoBanco = "SQL SERVER";
            EXPECT_EQ(UniaoFiliaisSql(filiais, c.corpo, c.forma), uma);
            EXPECT_FALSE(FiliaisEmPartes(filiais));
            gPerfil.gTipoBanco = motor;
        }
    // without an order the parts alone; a list that is no branch codes never reaches the SQL
    EXPECT_EQ(UniaoFiliaisSql("1,2", distintos),
              "SELECT " + distintos("1") + " UNION ALL SELECT " + distintos("2"));
    EXPECT_THROW(UniaoFiliaisSql("1) OR (1=1", distintos), ErroSistema);
}
