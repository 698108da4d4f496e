// The test of a date column without a readable date: IS NULL alone only for a date column of a server's
// table, read from the catalog of the run; ISDATE everywhere else.
#include "taxfiles/sped/datas_servidor.h"

#include "data/conexao.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::fiscal;

TEST(SemDataSql, IsNullAloneOnlyForAServersDateColumnDuringARun)
{
    teste::BancoTeste banco;
    const std::string isdate = "(S.DT_EMI_NF IS NULL OR ISDATE(S.DT_EMI_NF) = 0)";
    struct Tipo {
        explicit Tipo(const char* t) { gConexao.defineTipoBanco(t); }
        ~Tipo() { gConexao.defineTipoBanco("SQLITE"); }
    };
    {
        Tipo servidor("SQL SERVER");
        EXPECT_EQ(SemDataSql("EST_NF_SAI", "S.DT_EMI_NF"), isdate); // outside a run
        ExecucaoDatasServidor execucao({"EST_NF_SAI.DT_EMI_NF", "PDV_VD.DT_VD"});
        EXPECT_EQ(SemDataSql("EST_NF_SAI", "S.DT_EMI_NF"), "(S.DT_EMI_NF IS NULL)");
        EXPECT_EQ(SemDataSql("pdv_vd", "DT_VD"), "(DT_VD IS NULL)");
        // a view's column, a temporary table's, a column the catalog does not declare a date
        EXPECT_EQ(SemDataSql("V_SPED_EST_NF_SAI", "DT_ENT_SAI"), "(DT_ENT_SAI IS NULL OR ISDATE(DT_ENT_SAI) = 0)");
        EXPECT_EQ(SemDataSql("#ENTRADAS_C100", "DT_VD"), "(DT_VD IS NULL OR ISDATE(DT_VD) = 0)");
        EXPECT_EQ(SemDataSql("", "DT_VD"), "(DT_VD IS NULL OR ISDATE(DT_VD) = 0)");
    }
    // the embedded engine keeps any value in a date column: ISDATE, even during a run
    ExecucaoDatasServidor execucao({"EST_NF_SAI.DT_EMI_NF"});
    EXPECT_EQ(SemDataSql("EST_NF_SAI", "S.DT_EMI_NF"), isdate);
}
