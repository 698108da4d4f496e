// Finance lookups (see consultas_financeiras.h).
#include "payables/engines/consultas_financeiras.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/data_hora.h"
#include "platform/erro.h"

namespace ambrel {

// Answers small finance questions with one select each, taking the first row and giving 0, false
// or an empty text when there is none. The lookups do not depend on each other. The due date one
// goes further: it works out a month and day from the tax's settings, fits them to the calendar
// and moves a past date up to the server's today.
long BuscaGrupoEconomicoFilial(long& cdFilial)
{
    if (cdFilial == 0) cdFilial = gCodFilial;
    db::Recordset rs = SelecionaFinanceiro(
        "PRC_GRP_ECON_PRC_FILIAL", "CD_GRP_ECON",
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + std::to_string(cdFilial), "CD_GRP_ECON");
    // The select is ordered by CD_GRP_ECON, so taking the first row is what picks one group when
    // the branch has several.
    return rs.aberto() && !rs.eof() ? static_cast<long>(rs["CD_GRP_ECON"].inteiroOu(0)) : 0;
}

long BuscaCodigoDocumento(long tpDoc, bool silencioso)
{
    db::Recordset rs = SelecionaFinanceiro(
        "GLB_DOC", "CD_DOC", "CD_EMP = " + EmpSql() + " AND TP_DOC = " + std::to_string(tpDoc), "CD_DOC");
    long cd = rs.aberto() && !rs.eof() ? static_cast<long>(rs["CD_DOC"].inteiroOu(0)) : 0;
    // A code of 0 stands for no row as well as for an unset CD_DOC; the message only informs, and
    // the caller still receives 0.
    if (cd == 0 && !silencioso) MostraInformacao("Tipo de Documento Não Cadastrado");
    return cd;
}

bool ExisteBloqueioDuplicata(long cdFilial, long cdPgCred)
{
    db::Recordset rs =
        SelecionaFinanceiro("PG_CRED_BLQ", "DT_CAD",
                            "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + std::to_string(cdFilial) +
                                " AND CD_PG_CRED = " + std::to_string(cdPgCred));
    return rs.aberto() && !rs.eof();
}

std::string CalculaVencimentoImposto(const std::string& dataBase, int cdImposto)
{
    const DataHora hoje = HojeServidor();
    auto base = DataHora::deTextoBr(Apara(dataBase));
    // A base text that is not a date raises error 13 before the tax is read, so it is never
    // mistaken for the empty result of a tax without a row.
    if (!base) throw ErroSistema(13, "Tipos incompatíveis: \"" + dataBase + "\" não é uma data");
    db::Recordset rs = SelecionaFinanceiro("GLB_IMPOSTOS", "DIA_VENCTO, FLAG_MES_IMPOSTO",
                                           "CD_CTR = " + std::to_string(cdImposto));
    if (!rs.aberto() || rs.eof()) return {};
    const int dia = static_cast<int>(rs["DIA_VENCTO"].inteiroOu(0));
    const int flag = static_cast<int>(rs["FLAG_MES_IMPOSTO"].inteiroOu(0));
    // Flags 1 and 2 both mean the next month. Flag 0 means the base month unless its due day has
    // gone by: base 20/03 with due day 15 falls in April, with due day 20 it stays in March.
    int meses = flag == 2 ? 1 : flag;
    if (flag == 0 && dia < base->dia) meses = 1;
    // Months carry into years as the calendar does (a flag above 2 adds that many months).
    const int total = base->mes - 1 + meses;
    // total counts months from zero: December plus one month is 11 + 1 = 12, which gives month 1
    // of the following year.
    const int mes = total % 12 + 1, ano = base->ano + total / 12;

    DataHora vencimento{ano, mes, dia};
    if (!vencimento.valida()) {
        // A due day the month lacks: day 30 of that month, or the end of February of that year.
        vencimento = DataHora{ano, mes, 30};
        if (!vencimento.valida()) vencimento = DataHora{ano, mes, DataHora::diasNoMes(mes, ano)};
    }
    // Applied last, so that the adjusted day is what gets compared with today.
    if (vencimento < hoje) vencimento = hoje;
    return vencimento.textoBr();
}

} // namespace ambrel
