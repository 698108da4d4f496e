// SPED observation register 0460 of the state rules and the rule fields it leaves for block C.
#include "taxfiles/sped/block0/observacoes.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"

#include <array>
#include <limits>

namespace ambrel::fiscal {

namespace {

constexpr std::array<std::string_view, 5> kFlagsRegra = {"DIFAL_ATIVO_PERMANENTE", "DIFAL_USO_CONSUMO",
                                                         "ICMS_EMIT_SIMPLES", "DIFAL", "VINC_CUPOM"};

// The staging question of the entry rules: the common conditions plus the rule's own.
std::string sqlEntrada(const OpcoesGeracao& o, std::string_view filiais, const std::string& condicao)
{
    return "SELECT TOP 1 CD_EMP FROM #ENTRADAS_C100 WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
           " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND STS_NF = 0 AND " +
           PeriodoSql("DT_ENT_SAI", o) +
           " AND " + condicao;
}

// Clears the rule, then takes its candidate (when there is one): sets the fields, writes the line.
void escreveRegra(ContextoGeracao& g, RegraObservacao& regra, std::string_view flag)
{
    regra = RegraObservacao();
    db::Recordset rs = AbreConsulta(SqlRegra0460(flag), true);
    if (rs.eof()) return;
    if (rs["CD_OBS"].nulo())
        throw ErroSistema(kErroBancoDados,
                          "Observação de ajuste sem código (#REG_0460, regra " + std::string(flag) + ").",
                          "GeraReg_Sped_0460_OBS_Ajustes");
    long long cd = rs["CD_OBS"].inteiro();
    if (cd < std::numeric_limits<int16_t>::min() || cd > std::numeric_limits<int16_t>::max())
        throw ErroSistema(kErroEstouro,
                          "Código de observação " + std::to_string(cd) + " fora do limite (regra " +
                              std::string(flag) + ").",
                          "GeraReg_Sped_0460_OBS_Ajustes");
    regra.Cod = static_cast<int16_t>(cd);
    regra.Texto = rs["DS_OBS"].textoOu("");
    regra.Ajuste = rs["COD_AJUSTE"].textoOu("");
    EscreveObs0460(g, regra.Cod, regra.Texto);
}

// Runs one entry rule: the staging question first.
void regraEntrada(ContextoGeracao& g, RegraObservacao& regra, std::string_view flag, const std::string& sql)
{
    regra = RegraObservacao();
    if (AbreConsulta(sql, true).eof()) return;
    escreveRegra(g, regra, flag);
}

} // namespace

bool AplicaGrupoObs0460(GrupoObs0460 grupo, std::string_view uf)
{
    switch (grupo) {
    case GrupoObs0460::Entradas:
        return uf == "PR" || uf == "RO";
    case GrupoObs0460::DifalSaidas:
        return uf == "GO" || uf == "MG";
    case GrupoObs0460::VincCupom:
        return uf == "PR";
    }
    return false;
}

Registro Registro0460(int16_t cdObs, std::string_view dsObs)
{
    Registro r("0460");
    r.campoCodigo(cdObs, "000000").campo(dsObs);
    return r;
}

bool EscreveObs0460(ContextoGeracao& g, int16_t cdObs, std::string_view dsObs)
{
    if (g.mCodObs0460Escritos.contains(cdObs)) return false;
    escreveLinha(g, Registro0460(cdObs, dsObs));
    g.mCodObs0460Escritos.insert(cdObs);
    return true;
}

std::string SqlRegra0460(std::string_view colunaFlag)
{
    bool conhecida = false;
    for (std::string_view f : kFlagsRegra)
        conhecida = conhecida || f == colunaFlag;
    if (!conhecida)
        throw ErroSistema(5, "Regra de observação desconhecida: " + std::string(colunaFlag), "SqlRegra0460");
    return "SELECT CD_OBS, DS_OBS, COD_AJUSTE FROM #REG_0460 WHERE " + std::string(colunaFlag) +
           " = 1 AND REGISTRO = '0460' ORDER BY CD_OBS";
}

std::string SqlEntradaDifalAtivo0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                     std::string_view filiais)
{
    return sqlEntrada(o, filiais, "TP_MOV = 27 AND UF_DESTINATARIO <> " + TextoSql(g.mUfFilial));
}

std::string SqlEntradaDifalUsoConsumo0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                          std::string_view filiais)
{
    return sqlEntrada(o, filiais, "TP_MOV = 21 AND UF_DESTINATARIO <> " + TextoSql(g.mUfFilial));
}

std::string SqlEntradaIcmsSimples0460(const ContextoGeracao& g, const OpcoesGeracao& o,
                                      std::string_view filiais)
{
    // a document the entry writer gives the Simples C197: the writer's rows, its values from the last item
    return Sql_Existe_Entrada_Ajuste(g, o, std::string(filiais),
                                     "SPED.PART_FLAG_MICRO_EMPRESA = 1 AND SPED.BASE_ICMS_SIMPLES > 0"
                                     " AND SPED.ALIQ_SIMPLES > 0 AND SPED.VLR_ICMS_SIMPLES > 0");
}

void GeraReg_Sped_0460_OBS_Ajustes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                   GrupoObs0460 grupo)
{
    if (!AplicaGrupoObs0460(grupo, g.mUfFilial)) return;
    switch (grupo) {
    case GrupoObs0460::Entradas: {
        // a DIFAL observation is declared only where an entry's C195 names it: the question of its rule,
        // and a document the entry writer gives the DIFAL lines (another state, the branch's internal rate
        // not the item's)
        const Decimal aliquotaFilial = AliquotaIcms(g.mUfFilial, g.mUfFilial).value_or(Decimal(0));
        auto difal = [&](RegraObservacao& regra, std::string_view flag, const std::string& sql, int tpMov) {
            regra = RegraObservacao();
            if (AbreConsulta(sql, true).eof()) return;
            regraEntrada(g, regra, flag, Sql_Existe_Entrada_Difal(g, o, std::string(filiais), tpMov, aliquotaFilial));
        };
        difal(g.mObsDifalAtivo, "DIFAL_ATIVO_PERMANENTE", SqlEntradaDifalAtivo0460(g, o, filiais), 27);
        difal(g.mObsDifalUsoConsumo, "DIFAL_USO_CONSUMO", SqlEntradaDifalUsoConsumo0460(g, o, filiais), 21);
        regraEntrada(g, g.mObsIcmsSimples, "ICMS_EMIT_SIMPLES", SqlEntradaIcmsSimples0460(g, o, filiais));
        break;
    }
    case GrupoObs0460::DifalSaidas:
        escreveRegra(g, g.mObsDifal, "DIFAL");
        break;
    case GrupoObs0460::VincCupom:
        escreveRegra(g, g.mObsVincCupom, "VINC_CUPOM");
        break;
    }
}

} // namespace ambrel::fiscal
