// The table of 0460 observation rules of the branch's state.
#include "taxfiles/sped/reg_0460.h"

#include "data/consultas.h"

namespace ambrel::fiscal {

// Fills the temporary table #REG_0460 with one state's observation rules and notes in the context
// whether a DIFAL rule is among them. mUfFilial must be set before CriaTabela_Reg_0460 runs.
std::string SqlPreencheReg0460(std::string_view uf)
{
    // The INSERT names no columns, so this list must keep the order of the CREATE TABLE below.
    return "INSERT INTO #REG_0460 "
           " SELECT  CD_OBS, DS_OBS, REGISTRO,COD_AJUSTE "
           " , VINC_CUPOM "
           ", DIFAL   "
           ", DARE   "
           ", DIFAL_ATIVO_PERMANENTE  "
           ", DIFAL_USO_CONSUMO  "
           ", ICMS_EMIT_SIMPLES"
           " FROM TBL_ICMS_AJUSTES_OBS INNER JOIN "
           " TBL_ICMS_AJUSTES ON  "
           " TBL_ICMS_AJUSTES_OBS.CD_CTR = TBL_ICMS_AJUSTES.CD_CTR"
           " WHERE UF = " +
           TextoSql(uf) + " AND REGISTRO = '0460'";
}

void CriaTabela_Reg_0460(ContextoGeracao& g)
{
    // The table lasts as long as the connection, so a later file finds it and must empty it.
    if (ExisteTabela("#REG_0460"))
        ExecutaComando("TRUNCATE TABLE #REG_0460");
    else
        ExecutaComando(
            "CREATE TABLE #REG_0460 ( CD_OBS INT , DS_OBS VARCHAR(240) COLLATE "
            "SQL_Latin1_General_CP1_CI_AS, REGISTRO VARCHAR(4) COLLATE SQL_Latin1_General_CP1_CI_AS, "
            "COD_AJUSTE VARCHAR(15) COLLATE SQL_Latin1_General_CP1_CI_AS, VINC_CUPOM INT, DIFAL INT, "
            "DARE INT, DIFAL_ATIVO_PERMANENTE INT, DIFAL_USO_CONSUMO INT, ICMS_EMIT_SIMPLES INT)");
    g.mSqlAuxiliar = SqlPreencheReg0460(g.mUfFilial);
    ExecutaComando(g.mSqlAuxiliar, true);

    g.mExisteObsDifal = 0;
    gRecordset =
        AbreConsulta(" SELECT TOP 1 CD_OBS  FROM #REG_0460 WHERE DIFAL = 1   AND REGISTRO = '0460' ", true);
    // A NULL in DIFAL does not equal 1, so such a rule leaves the flag at 0.
    if (!gRecordset.eof()) g.mExisteObsDifal = 1;
}

} // namespace ambrel::fiscal
