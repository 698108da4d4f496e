// Stand-ins for the writers of this folder that are not built yet, so that the block sequence calls
// every writer where its place is. Each writes nothing; each is replaced by its own definition.
#include "taxfiles/sped/blockC/entradas.h"

namespace ambrel::fiscal {

void Monta_Sql_C181(ContextoGeracao& g, const OpcoesGeracao&, const std::string&)
{
    // no source rows until the writer lands
    g.mSqlC181 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C181 WHERE 1 = 0";
}

void Monta_Sql_C185(ContextoGeracao& g, const OpcoesGeracao&, const std::string&, int16_t)
{
    // no source rows until the writer lands
    g.mSqlC185 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C185 WHERE 1 = 0";
}

void Monta_Sql_C186(ContextoGeracao& g, const OpcoesGeracao&, const std::string&)
{
    // no source rows until the writer lands
    g.mSqlC186 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C186 WHERE 1 = 0";
}

bool GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(ContextoGeracao&, const OpcoesGeracao&,
                                                                 const std::string&)
{
    return false;
}

} // namespace ambrel::fiscal
