// SPED block E: the ICMS-ST apuração per state (E200, E210, E250) and the DIFAL/FCP apuração per state
// (E300, E310, E311, E316).
#include "taxfiles/sped/blockE/apuracao.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "platform/erro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockE/apuracao_sql.h"
#include "taxfiles/sped/percorre_registros.h"

namespace ambrel::fiscal {

namespace {

// An obligation of `tabela` (the state `uf`, the month `m`); a NULL code stops naming them and its
// branch.
ObrigacaoUf leObrigacao(const db::Recordset& rs, const char* tabela, const std::string& uf, const MesApuracao& m)
{
    // Shared by E250 and E316, whose queries both go through sqlObrigacoes; that is what
    // guarantees the CD_FILIAL_OR column the error text relies on.
    ObrigacaoUf ob;
    ob.VALOR = rs["VALOR"].decimal();
    ob.DT_VENCTO = rs["DT_VENCTO"].dataHora();
    ob.COD_RECEITA = rs["COD_RECEITA"].textoOu("");
    // The code is mandatory in the line and has no sensible default: read as 0 it would go out as
    // "000". The insert turns "032024" into "03/2024" for the message.
    if (rs["COD_OBRIGACAO"].nulo())
        throw ErroSistema(kErroValorNulo,
                          "Valor nulo na coluna COD_OBRIGACAO (" + std::string(tabela) + ") da filial " +
                              rs["CD_FILIAL_OR"].textoOu("") + ", UF " + uf + ", apuração de " +
                              MesReferencia(m.mes, m.ano).insert(2, "/") + ": o arquivo não pode ser gerado.",
                          "GeraReg_Sped_E200_Apuracao_ST");
    ob.COD_OBRIGACAO = rs["COD_OBRIGACAO"].inteiro();
    // Only the E316 query selects MES and ANO. For E250 both stay 0 and are not used, as
    // RegistroE250 takes the month from the period's last date.
    if (rs.temCampo("MES")) {
        ob.MES = static_cast<int>(rs["MES"].inteiro());
        ob.ANO = static_cast<int>(rs["ANO"].inteiro());
    }
    return ob;
}

// E250 and E316: code, value, due date, revenue code, four empty process fields, reference month.
Registro registroObrigacao(const char* id, const std::string& codigo, const ObrigacaoUf& o,
                           const std::string& mesReferencia)
{
    // The reference month is a parameter because the two registers take it from different places;
    // the rest of the layout is the same, so a change here alters both.
    return Registro(id)
        .campo(codigo)
        .campoValor(o.VALOR)
        .campoData(o.DT_VENCTO)
        .campo(o.COD_RECEITA)
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campo(mesReferencia);
}

// The obligations of one state: due date, then code, then branch and key.
std::string sqlObrigacoes(const std::string& tabela, const std::string& colunas, const MesApuracao& m,
                          const std::string& filiais, const std::string& uf)
{
    // The column list must include VALOR, DT_VENCTO, COD_RECEITA and COD_OBRIGACAO, which
    // leObrigacao reads by name. The inner join leaves out an obligation whose revenue key is not
    // in TBL_ICMS_RECEITA.
    return "SELECT " + colunas + ", " + tabela + ".CD_FILIAL AS CD_FILIAL_OR FROM " + tabela +
           " INNER JOIN TBL_ICMS_RECEITA ON TBL_ICMS_RECEITA.CD_CTR = " + tabela + ".CD_CTR_RECEITA WHERE " +
           FiltroApuracao(tabela, m, filiais) + " AND " + tabela + ".UF = " + TextoSql(uf) + " ORDER BY " +
           tabela + ".DT_VENCTO, " + tabela + ".COD_OBRIGACAO, " + tabela + ".CD_FILIAL, " + tabela +
           ".CD_CTR";
}

// Writes everything that hangs from one E300, in the order the hierarchy needs: the E310, its E311
// lines, then the E316 lines. The flag picks both the layout and whether the FCP enters the
// balance, so the two cannot disagree.
void escreveE310(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                 const std::string& uf, bool ate2016)
{
    const MesApuracao m = MesApuracaoDe(o);
    db::Recordset rs = AbreConsulta(SqlE310(m, filiais, uf), true);
    // The count is the real test, since the aggregate returns a row even when nothing matched.
    // Leaving here writes no line and keeps mVlDifalUf as it was.
    if (rs.eof() || rs["QTD"].inteiroOu(0) == 0) return;
    ApuracaoDifal a;
    a.VLR_SLD_CREDOR_ANT = rs["VLR_SLD_CREDOR_ANT"].decimal();
    a.VLR_TOT_DEBITO = rs["VLR_TOT_DEBITO"].decimal();
    a.VLR_AJ_DEBITO = rs["VLR_AJ_DEBITO"].decimal();
    a.VLR_DEB_FECOP = rs["VLR_DEB_FECOP"].decimal();
    a.VLR_TOT_CREDITO = rs["VLR_TOT_CREDITO"].decimal();
    a.VLR_CRED_FECOP = rs["VLR_CRED_FECOP"].decimal();
    a.VLR_AJ_CREDITO = rs["VLR_AJ_CREDITO"].decimal();
    a.VLR_TOT_DED = rs["VLR_TOT_DED"].decimal();
    a.VLR_SLD_CREDOR_TRANSPORTAR = rs["VLR_SLD_CREDOR_TRANSPORTAR"].decimal();
    // The old layout has a single balance for DIFAL and FCP, the new one a balance for each, hence
    // the same flag for both choices. With debits of 1000.00, credits of 700.00 and FCP debits of
    // 50.00 the balance is 350.00 in the old layout and 300.00 in the new. The context holds the
    // value of the latest state only.
    g.mVlDifalUf = SaldoDifal(a, ate2016);
    if (ate2016) {
        escreveLinha(g, RegistroE310Ate2016(a, g.mVlDifalUf));
    } else {
        // the adjustments the E311 lines below write, summed by their code's kind, read apart first:
        // the E310 precedes them
        std::vector<AjusteApuracao> ajustes;
        // The same query runs again when the E311 lines are written. Both passes must keep the
        // same filter and the same reader, or the totals in E310 would differ from the lines
        // beneath it.
        for (db::Recordset aj = AbreConsulta(SqlE311(m, filiais, uf), true); !aj.eof(); aj.moveNext())
            ajustes.push_back(LeAjusteApuracao(aj));
        escreveLinha(g, RegistroE310(a, g.mVlDifalUf, SomaAjustesDifal(ajustes)));
    }
    GeraReg_Sped_E311_Ajustes_Difal(g, o, filiais, uf);
    // One E316 per obligation: a state's DIFAL and its FCP are two obligations.
    for (db::Recordset ob = AbreConsulta(SqlE316(m, filiais, uf), true); !ob.eof(); ob.moveNext())
        escreveLinha(g, RegistroE316(leObrigacao(ob, "CTB_APURA_ICMS_DIFAL_RECOLHER", uf, m)));
}

} // namespace

// --- ICMS-ST ---

const std::initializer_list<const char*> kSomasE210 = {"VLR_SLD_CREDOR_ANT_ST",
                                                       "VLR_DEVOL_ST",
                                                       "VLR_RESSARC_ST",
                                                       "VLR_OUT_CRED_ST",
                                                       "VLR_AJ_CRED_ST",
                                                       "VLR_RETENCAO_ST",
                                                       "VLR_OUT_DEB_ST",
                                                       "VLR_AJ_DEB_ST",
                                                       "VLR_SLD_DEV_ANT_ST",
                                                       "VLR_DEDUCOES_ST",
                                                       "VLR_ICMS_RECOL_ST",
                                                       "VLR_SLD_CRED_ST_TRANSPORTAR",
                                                       "DEB_ESP_ST"};

// Grouping by state merges the branches of a CNPJ group into one row per state. With GROUP BY, no
// saved row means no result row, so no QTD is needed here.
std::string SqlE200(const MesApuracao& m, const std::string& filiais)
{
    return "SELECT CTB_APURA_ICMS_ST.UF, " + SomaColunas("CTB_APURA_ICMS_ST", kSomasE210) +
           " FROM CTB_APURA_ICMS_ST WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_ST", m, filiais, "MES_APURAC", "ANO_APURAC") +
           " GROUP BY CTB_APURA_ICMS_ST.UF ORDER BY CTB_APURA_ICMS_ST.UF";
}

// MES and ANO are left out on purpose of the column list, as E250 does not take its reference
// month from the row.
std::string SqlE250(const MesApuracao& m, const std::string& filiais, const std::string& uf)
{
    return sqlObrigacoes("CTB_APURA_ICMS_RECOLHER_ST",
                         "CTB_APURA_ICMS_RECOLHER_ST.COD_OBRIGACAO, TBL_ICMS_RECEITA.COD_RECEITA,"
                         " CTB_APURA_ICMS_RECOLHER_ST.VALOR, CTB_APURA_ICMS_RECOLHER_ST.DT_VENCTO",
                         m, filiais, uf);
}

// The thirteen amounts go out exactly as summed, with no floor and no recalculation, in the order
// of kSomasE210, which is also the order of the register's fields.
Registro RegistroE210(const ApuracaoSt& a)
{
    return Registro("E210")
        .campo("1")
        .campoValor(a.VLR_SLD_CREDOR_ANT_ST)
        .campoValor(a.VLR_DEVOL_ST)
        .campoValor(a.VLR_RESSARC_ST)
        .campoValor(a.VLR_OUT_CRED_ST)
        .campoValor(a.VLR_AJ_CRED_ST)
        .campoValor(a.VLR_RETENCAO_ST)
        .campoValor(a.VLR_OUT_DEB_ST)
        .campoValor(a.VLR_AJ_DEB_ST)
        .campoValor(a.VLR_SLD_DEV_ANT_ST)
        .campoValor(a.VLR_DEDUCOES_ST)
        .campoValor(a.VLR_ICMS_RECOL_ST)
        .campoValor(a.VLR_SLD_CRED_ST_TRANSPORTAR)
        .campoValor(a.DEB_ESP_ST);
}

// A period ending 31/03/2024 with saved code 1 gives code "001" and month "032024". The months in
// the struct are ignored.
Registro RegistroE250(const ObrigacaoUf& o, const std::string& MSK_DT2)
{
    const DataHora fim = LeData(MSK_DT2);
    return registroObrigacao("E250", formataCodigo(o.COD_OBRIGACAO, "000"), o, MesReferencia(fim.mes, fim.ano));
}

std::vector<std::string> GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       const std::string& filiais)
{
    std::vector<std::string> ufs;
    const MesApuracao m = MesApuracaoDe(o);
    const DataHora ini = LeData(o.MSK_DT1), fim = LeData(o.MSK_DT2);
    // Both checks cover all the states at once, before the loop, so that a value out of range
    // stops the file before the first E200 rather than between two states.
    ExigeColunasApuracao("CTB_APURA_ICMS_ST", kSomasE210,
                         FiltroApuracao("CTB_APURA_ICMS_ST", m, filiais, "MES_APURAC", "ANO_APURAC"),
                         "MES_APURAC");
    ExigeValoresApuracao("CTB_APURA_ICMS_RECOLHER_ST", m, filiais);
    for (db::Recordset rs = AbreConsulta(SqlE200(m, filiais), true); !rs.eof(); rs.moveNext()) {
        ApuracaoSt a;
        a.UF = rs["UF"].textoOu("");
        a.VLR_SLD_CREDOR_ANT_ST = rs["VLR_SLD_CREDOR_ANT_ST"].decimal();
        a.VLR_DEVOL_ST = rs["VLR_DEVOL_ST"].decimal();
        a.VLR_RESSARC_ST = rs["VLR_RESSARC_ST"].decimal();
        a.VLR_OUT_CRED_ST = rs["VLR_OUT_CRED_ST"].decimal();
        a.VLR_AJ_CRED_ST = rs["VLR_AJ_CRED_ST"].decimal();
        a.VLR_RETENCAO_ST = rs["VLR_RETENCAO_ST"].decimal();
        a.VLR_OUT_DEB_ST = rs["VLR_OUT_DEB_ST"].decimal();
        a.VLR_AJ_DEB_ST = rs["VLR_AJ_DEB_ST"].decimal();
        a.VLR_SLD_DEV_ANT_ST = rs["VLR_SLD_DEV_ANT_ST"].decimal();
        a.VLR_DEDUCOES_ST = rs["VLR_DEDUCOES_ST"].decimal();
        a.VLR_ICMS_RECOL_ST = rs["VLR_ICMS_RECOL_ST"].decimal();
        a.VLR_SLD_CRED_ST_TRANSPORTAR = rs["VLR_SLD_CRED_ST_TRANSPORTAR"].decimal();
        a.DEB_ESP_ST = rs["DEB_ESP_ST"].decimal();
        // E210 and the E250 lines belong to the E200 above them, so each state's group is finished
        // before the next one starts.
        escreveLinha(g, Registro("E200").campo(a.UF).campoData(ini).campoData(fim));
        escreveLinha(g, RegistroE210(a));
        // The query is limited to this state, so an obligation saved for a state without an ST
        // apuração is not reached by this loop.
        for (db::Recordset ob = AbreConsulta(SqlE250(m, filiais, a.UF), true); !ob.eof(); ob.moveNext())
            escreveLinha(g, RegistroE250(leObrigacao(ob, "CTB_APURA_ICMS_RECOLHER_ST", a.UF, m), o.MSK_DT2));
        ufs.push_back(a.UF);
    }
    return ufs;
}

// --- DIFAL / FCP ---

std::string SqlE300(const MesApuracao& m, const std::string& filiais)
{
    // DISTINCT is needed because each branch of the group may have its own row for a state: two
    // branches with SP must give one E300, whose E310 then sums both.
    return "SELECT DISTINCT CTB_APURA_ICMS_DIFAL.UF FROM CTB_APURA_ICMS_DIFAL WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_DIFAL", m, filiais, "MES_APURAC", "ANO_APURAC") +
           // a row without a state is no state's apuração: E300 would name none and have no E310
           " AND ISNULL(CTB_APURA_ICMS_DIFAL.UF, '') <> '' ORDER BY CTB_APURA_ICMS_DIFAL.UF";
}

// The names after " AS " are the ones escreveE310 reads, so renaming one means changing it there
// too. The range check uses the names before it.
const std::initializer_list<const char*> kSomasE310 = {"VLR_SLD_CREDOR_ANT",
                                                       "VLR_TOT_DEBITO",
                                                       "VLR_TOT_AJ_DEBITO AS VLR_AJ_DEBITO",
                                                       "VLR_TOT_CREDITO",
                                                       "VLR_TOT_AJ_CREDITO AS VLR_AJ_CREDITO",
                                                       "VLR_TOT_DED",
                                                       "VLR_SLD_CREDOR_TRANSPORTAR",
                                                       "VLR_TOT_DEB_FECOP AS VLR_DEB_FECOP",
                                                       "VLR_TOT_CRED_FECOP AS VLR_CRED_FECOP"};

// The filter has to stay the same as in SqlE300, plus the state. Were it narrower, an E300 could
// be written with no E310 under it.
std::string SqlE310(const MesApuracao& m, const std::string& filiais, const std::string& uf)
{
    return "SELECT COUNT(*) AS QTD, " + SomaColunas("CTB_APURA_ICMS_DIFAL", kSomasE310) +
           " FROM CTB_APURA_ICMS_DIFAL WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_DIFAL", m, filiais, "MES_APURAC", "ANO_APURAC") +
           " AND CTB_APURA_ICMS_DIFAL.UF = " + TextoSql(uf);
}

// It has no COD_ARRECADACAO, so LeAjusteApuracao leaves that field empty. The month columns here
// are MES and ANO, the default ones of FiltroApuracao, not MES_APURAC and ANO_APURAC as in the
// apuração table.
std::string SqlE311(const MesApuracao& m, const std::string& filiais, const std::string& uf)
{
    return "SELECT TBL_ICMS_AJUSTES.COD_AJUSTE, CTB_APURA_ICMS_AJUSTES_DIFAL.CD_FILIAL,"
           " CTB_APURA_ICMS_AJUSTES_DIFAL.VALOR, CTB_APURA_ICMS_AJUSTES_DIFAL.CD_CTR, "
           "TBL_ICMS_AJUSTES.DS_AJUSTE,"
           " CTB_APURA_ICMS_AJUSTES_DIFAL.UF FROM CTB_APURA_ICMS_AJUSTES_DIFAL INNER JOIN TBL_ICMS_AJUSTES"
           " ON TBL_ICMS_AJUSTES.CD_CTR = CTB_APURA_ICMS_AJUSTES_DIFAL.CD_CTR_AJUSTE WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_AJUSTES_DIFAL", m, filiais) +
           " AND CTB_APURA_ICMS_AJUSTES_DIFAL.UF = " + TextoSql(uf) +
           " ORDER BY CTB_APURA_ICMS_AJUSTES_DIFAL.CD_FILIAL, CTB_APURA_ICMS_AJUSTES_DIFAL.CD_CTR";
}

// Selects MES and ANO, unlike SqlE250, because E316 takes its reference month from the obligation
// itself.
std::string SqlE316(const MesApuracao& m, const std::string& filiais, const std::string& uf)
{
    return sqlObrigacoes("CTB_APURA_ICMS_DIFAL_RECOLHER",
                         "CTB_APURA_ICMS_DIFAL_RECOLHER.VALOR, CTB_APURA_ICMS_DIFAL_RECOLHER.COD_OBRIGACAO,"
                         " TBL_ICMS_RECEITA.COD_RECEITA, CTB_APURA_ICMS_DIFAL_RECOLHER.DT_VENCTO,"
                         " CTB_APURA_ICMS_DIFAL_RECOLHER.MES, CTB_APURA_ICMS_DIFAL_RECOLHER.ANO",
                         m, filiais, uf);
}

namespace {

// Floors a balance at zero: -10.00 gives 0 and 25.00 stays. The opposite side of a negative
// balance has its own field, the credit to carry.
Decimal positivo(const Decimal& d)
{
    return d > Decimal(0) ? d : Decimal(0);
}

} // namespace

// The floor comes last, after the FCP, so in the old layout an FCP credit can reduce the DIFAL
// owed. Debits of 1000.00 and 50.00 against credits of 200.00, 700.00 and 100.00 leave 50.00; FCP
// debits of 20.00 less credits of 80.00 bring that to -10.00, written as 0.
Decimal SaldoDifal(const ApuracaoDifal& a, bool comFcp)
{
    Decimal saldo = a.VLR_TOT_DEBITO + a.VLR_AJ_DEBITO - (a.VLR_SLD_CREDOR_ANT + a.VLR_TOT_CREDITO + a.VLR_AJ_CREDITO);
    if (comFcp) saldo += a.VLR_DEB_FECOP - a.VLR_CRED_FECOP;
    return positivo(saldo);
}

// A code starting "SP25" adds to the DIFAL's special debits and one starting "SP31" to the FCP's
// other debits. One starting "SP23" adds to nothing, because E310 takes the DIFAL's other debits,
// other credits and deductions from the saved columns; summing them here as well would offer a
// second source for the same field.
AjustesDifal SomaAjustesDifal(const std::vector<AjusteApuracao>& ajustes)
{
    // UF + "2" (DIFAL) or "3" (FCP) + the use: 0/1 other debits, 2/3 other credits, 4 deductions, 5
    // special debits
    auto de = [](const std::string& codigo, char tributo, std::string_view usos) {
        // The length is tested first, so a code shorter than four characters matches no kind
        // instead of being read past its end.
        return codigo.size() >= 4 && codigo[2] == tributo && usos.find(codigo[3]) != std::string_view::npos;
    };
    AjustesDifal t;
    for (const AjusteApuracao& a : ajustes) {
        // The lists of uses do not overlap within a tax, so each adjustment lands in one total at
        // most and none is counted twice.
        if (de(a.COD_AJUSTE, '2', "5")) t.debEspDifal += a.VALOR;
        if (de(a.COD_AJUSTE, '3', "01")) t.outDebFcp += a.VALOR;
        if (de(a.COD_AJUSTE, '3', "23")) t.outCredFcp += a.VALOR;
        if (de(a.COD_AJUSTE, '3', "4")) t.deducoesFcp += a.VALOR;
        if (de(a.COD_AJUSTE, '3', "5")) t.debEspFcp += a.VALOR;
    }
    return t;
}

// The DIFAL half comes from the saved columns and the balance passed in, the FCP half is worked
// out here. FCP debits of 100.00 and credits of 30.00 leave 70.00 owed; deductions of 90.00 bring
// the amount to collect to 0, and the credit to carry is 30.00 + 90.00 - 100.00 = 20.00.
Registro RegistroE310(const ApuracaoDifal& a, const Decimal& vlDifalUf, const AjustesDifal& aj)
{
    // The DIFAL deductions as saved (the layout before 2017 writes them too); the FCP's other debits,
    // other credits and deductions and both special debits as the E311 lines below carry them; the
    // balances by the layout's formulas, so that the guide's sums and the E316 agree with the lines.
    const Decimal zero;
    // One name feeds both the field and the sum of credits, so the line and its formula use the
    // same earlier credit.
    const Decimal credAntFcp = zero;
    const Decimal debitosFcp = a.VLR_DEB_FECOP + aj.outDebFcp;
    const Decimal creditosFcp = credAntFcp + a.VLR_CRED_FECOP + aj.outCredFcp;
    // Floored before the deductions are taken off, as this is a field of its own. The credit to
    // carry starts again from the unfloored debits and credits, otherwise any excess of credit
    // would be lost.
    const Decimal devedorFcp = positivo(debitosFcp - creditosFcp);
    return Registro("E310")
        .campo("1")
        .campoValor(a.VLR_SLD_CREDOR_ANT)
        .campoValor(a.VLR_TOT_DEBITO)
        .campoValor(a.VLR_AJ_DEBITO)
        .campoValor(a.VLR_TOT_CREDITO)
        .campoValor(a.VLR_AJ_CREDITO)
        .campoValor(vlDifalUf)
        .campoValor(a.VLR_TOT_DED)
        .campoValor(positivo(vlDifalUf - a.VLR_TOT_DED))
        .campoValor(a.VLR_SLD_CREDOR_TRANSPORTAR)
        .campoValor(aj.debEspDifal)
        .campoValor(credAntFcp)
        .campoValor(a.VLR_DEB_FECOP)
        .campoValor(aj.outDebFcp)
        .campoValor(a.VLR_CRED_FECOP)
        .campoValor(aj.outCredFcp)
        .campoValor(devedorFcp)
        .campoValor(aj.deducoesFcp)
        .campoValor(positivo(devedorFcp - aj.deducoesFcp))
        .campoValor(positivo(creditosFcp + aj.deducoesFcp - debitosFcp))
        .campoValor(aj.debEspFcp);
}

// The FCP's debits and credits sit among the DIFAL's fields here, which is why the balance passed
// in must have been computed with the FCP included. Special debits are written as zero, and the
// E311 sums are not used.
Registro RegistroE310Ate2016(const ApuracaoDifal& a, const Decimal& vlDifalUf)
{
    return Registro("E310")
        .campo("1")
        .campoValor(a.VLR_SLD_CREDOR_ANT)
        .campoValor(a.VLR_TOT_DEBITO)
        .campoValor(a.VLR_AJ_DEBITO)
        .campoValor(a.VLR_DEB_FECOP)
        .campoValor(a.VLR_TOT_CREDITO)
        .campoValor(a.VLR_CRED_FECOP)
        .campoValor(a.VLR_AJ_CREDITO)
        .campoValor(vlDifalUf)
        .campoValor(a.VLR_TOT_DED)
        .campoValor(positivo(vlDifalUf - a.VLR_TOT_DED))
        .campoValor(a.VLR_SLD_CREDOR_TRANSPORTAR)
        .campoValor(Decimal());
}

// E111 writes its description as read; only this register trims it.
Registro RegistroE311(const AjusteApuracao& a)
{
    return Registro("E311").campo(a.COD_AJUSTE).campo(Texto(a.DS_AJUSTE).aparado()).campoValor(a.VALOR);
}

// The month comes from the obligation's own row. The query keeps only rows of the month of
// MSK_DT1, so in a file it is that month, while E250 uses the month of MSK_DT2.
Registro RegistroE316(const ObrigacaoUf& o)
{
    return registroObrigacao("E316", formataCodigo(o.COD_OBRIGACAO, "000"), o, MesReferencia(o.MES, o.ANO));
}

void GeraReg_Sped_E300_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Clears what an earlier run may have left in the context, so that a period without any DIFAL
    // state ends with a balance of zero.
    g.mVlDifalUf = Decimal();
    const DataHora ini = LeData(o.MSK_DT1), fim = LeData(o.MSK_DT2);
    // The E310 layout follows the period's first date, not the layout version of its last date.
    const bool ate2016 = ini < DataHora{2017, 1, 1};
    // The three tables are checked for all states before the first E300, the adjustments and
    // obligations included, though their lines are written much further down in escreveE310.
    ExigeColunasApuracao(
        "CTB_APURA_ICMS_DIFAL", kSomasE310,
        FiltroApuracao("CTB_APURA_ICMS_DIFAL", MesApuracaoDe(o), filiais, "MES_APURAC", "ANO_APURAC"),
        "MES_APURAC");
    ExigeValoresApuracao("CTB_APURA_ICMS_AJUSTES_DIFAL", MesApuracaoDe(o), filiais);
    ExigeValoresApuracao("CTB_APURA_ICMS_DIFAL_RECOLHER", MesApuracaoDe(o), filiais);
    // Each state found gets its E300 here and the rest of its group from the call below, which
    // must end before the next state begins.
    for (db::Recordset rs = AbreConsulta(SqlE300(MesApuracaoDe(o), filiais), true); !rs.eof();
         rs.moveNext()) {
        const std::string uf = rs["UF"].textoOu("");
        escreveLinha(g, Registro("E300").campo(uf).campoData(ini).campoData(fim));
        if (ate2016)
            GeraReg_Sped_E310_Difal_Ate2016(g, o, filiais, uf);
        else
            GeraReg_Sped_E310_Difal(g, o, filiais, uf);
    }
}

// Passing false selects the 22 fields and also keeps the FCP out of the DIFAL balance.
void GeraReg_Sped_E310_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                             const std::string& uf)
{
    escreveE310(g, o, filiais, uf, false);
}

// Passing true selects the 14 fields and also adds the FCP to the balance.
void GeraReg_Sped_E310_Difal_Ate2016(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     const std::string& uf)
{
    escreveE310(g, o, filiais, uf, true);
}

// Called from escreveE310 once the E310 is out, since the adjustments belong under it. It checks
// no amounts itself: GeraReg_Sped_E300_Difal has done that for all states, so another caller would
// have to run that check first.
void GeraReg_Sped_E311_Ajustes_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     const std::string& uf)
{
    PercorreRegistros(
        g, "E311 - Ajustes de apuração do ICMS", SqlE311(MesApuracaoDe(o), filiais, uf),
        [&](const db::Leitor& rs) { escreveLinha(g, RegistroE311(LeAjusteApuracao(rs))); },
        " Filial " + FiliaisStatus(filiais));
}

} // namespace ambrel::fiscal
