// Supplier debits and their links (see debito_fornecedor.h).
#include "payables/engines/debito_fornecedor.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/formato_exibicao.h"

namespace ambrel {

namespace {

// Serves both invoice link tables, which share these column names. The branch is not part of the
// test, so a link stored under another branch with the same debit and CD_NF counts as existing.
bool existeVinculo(const std::string& tabela, long lCdDebForn, long lCdNf)
{
    db::Recordset rs = SelecionaFinanceiro(tabela, "CD_EMP",
                                           "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(lCdDebForn) +
                                               " AND CD_NF = " + Sql(lCdNf));
    return rs.aberto() && !rs.eof();
}
} // namespace

bool GravaDebitoFornecedor(long& lCdDebForn, long lCdForn, const std::string& sDtDeb, const Decimal& dVlrDeb,
                           const std::string& sHistorico, int iCdFilial, long lCdNfSai,
                           const Decimal& dVlrNotaFiscal, long lCdCredForn, long lCdNfEnt, int iCdFilialNfEnt)
{
    // Prepared once so that the insert and the update store the same text. TextoSql comes last
    // because its result goes into the statement as it is.
    const std::string historico = TextoSql(FormataNomeProprio(Apara(sHistorico)));
    db::Recordset rs = SelecionaFinanceiro("PG_DEB_FORN", "CD_EMP",
                                           "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(lCdDebForn));
    if (!rs.aberto() || rs.eof()) {
        // The new key replaces the caller's variable before the insert, and the link calls below
        // depend on it. The sequence runs per company, matching the key used in the look-up above.
        lCdDebForn =
            static_cast<long>(std::stoll(GeraSequencia("PG_DEB_FORN", "CD_DEB_FORN", "CD_EMP =" + EmpSql())));
        if (!IncluiPares("PG_DEB_FORN", {{"CD_EMP", EmpSql()},
                                         {"CD_DEB_FORN", Sql(lCdDebForn)},
                                         {"CD_FORN", Sql(lCdForn)},
                                         {"DT_DEB", FormataDataSql(sDtDeb)},
                                         {"VLR_DEB", NumeroSql(dVlrDeb)},
                                         {"CD_USU", Sql(gCodUsuario)},
                                         {"DT_CAD", FormataDataSql()},
                                         {"DT_ULT_ALT", FormataDataSql()},
                                         {"DS_HIST", historico}}))
            return false;
    } else if (!AtualizaPares("PG_DEB_FORN",
                              {{"CD_FORN", Sql(lCdForn)},
                               {"VLR_DEB", NumeroSql(dVlrDeb)},
                               {"DT_DEB", FormataDataSql(sDtDeb)},
                               {"DT_ULT_ALT", FormataDataSql()},
                               {"DS_HIST", historico}},
                              "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(lCdDebForn))) {
        return false;
    }
    // The links come after the debit row because they carry its key. This one can also raise a
    // refusal when the debit is already written, so the caller must roll back on the error and not
    // only on false. The whole debit value is what gets settled against the return invoice.
    if (lCdNfSai > 0 && !VinculaDebitoNotaSaida(iCdFilial, lCdDebForn, lCdNfSai, dVlrNotaFiscal, dVlrDeb))
        return false;
    // This link has no check for an existing row, unlike the two invoice links, so saving the same
    // debit again with a credit key adds another row.
    if (lCdCredForn > 0 && !VinculaDebitoCredito(iCdFilial, lCdDebForn, lCdCredForn, dVlrDeb)) return false;
    if (lCdNfEnt > 0 && !VinculaDebitoNotaEntrada(iCdFilialNfEnt, lCdDebForn, lCdNfEnt)) return false;
    return true;
}

bool VinculaDebitoNotaSaida(int iCdFilial, long lCdDebForn, long lCdNf, const Decimal& dVlrNotaFiscal,
                            const Decimal& dVlrBaixado)
{
    // An existing link keeps the amount it was stored with, and the limit below is not tested
    // again.
    if (existeVinculo("PG_DEB_FORN_EST_NF_SAI", lCdDebForn, lCdNf)) return true;
    // No return invoice is set against debits beyond its total. What the invoice already settled is
    // held with an update lock (the range too, so that no other workstation adds a link meanwhile)
    // until the caller's transaction ends.
    db::Recordset baixados = SelecionaFinanceiro(
        "PG_DEB_FORN_EST_NF_SAI WITH (UPDLOCK, HOLDLOCK)", "VLR_BAIXADO",
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(iCdFilial) + " AND CD_NF = " + Sql(lCdNf));
    Decimal usado;
    for (; baixados.aberto() && !baixados.eof(); baixados.moveNext()) {
        // A null amount cannot be added up, and counting it as zero would understate what is
        // settled and let the invoice be exceeded. The whole operation is refused instead.
        if (baixados["VLR_BAIXADO"].nulo())
            RecusaFinanceira("Nota fiscal de devolução " + Sql(lCdNf) + " da filial " + Sql(iCdFilial) +
                             " com vínculo de débito do fornecedor sem valor baixado.");
        usado += baixados["VLR_BAIXADO"].decimal();
    }
    // The three figures are rounded to the cent before they are compared, so fractions below a
    // cent cannot cause a refusal. With a total of 1,000.00 and 700.00 already settled, a further
    // 300.00 is accepted because equality passes, while 300.01 is refused.
    const Decimal total = dVlrNotaFiscal.arredondado(2), ja = usado.arredondado(2),
                  novo = dVlrBaixado.arredondado(2);
    if (ja + novo > total)
        RecusaFinanceira("Valor baixado maior que o valor da nota fiscal de devolução " + Sql(lCdNf) +
                         " da filial " + Sql(iCdFilial) + ".\r\nValor da nota fiscal........: " +
                         FormataExibicao(total.paraDouble(), "#,##0.00") +
                         "\r\nValor já baixado..........: " + FormataExibicao(ja.paraDouble(), "#,##0.00") +
                         "\r\nValor desta baixa.........: " + FormataExibicao(novo.paraDouble(), "#,##0.00"));
    // The row is written from the arguments as received; the rounded figures serve only the check
    // and its message.
    return IncluiPares("PG_DEB_FORN_EST_NF_SAI", {{"CD_EMP", EmpSql()},
                                                  {"CD_FILIAL", Sql(iCdFilial)},
                                                  {"CD_DEB_FORN", Sql(lCdDebForn)},
                                                  {"CD_NF", Sql(lCdNf)},
                                                  {"VLR_NOTA_FISCAL", NumeroSql(dVlrNotaFiscal)},
                                                  {"VLR_BAIXADO", NumeroSql(dVlrBaixado)}});
}

bool VinculaDebitoNotaEntrada(int iCdFilial, long lCdDebForn, long lCdNf)
{
    // The inbound link only records which invoice the debit belongs to. It carries no amount, so
    // there is no total to check, and finding it already present is a success.
    if (existeVinculo("PG_DEB_FORN_EST_NF_ENT", lCdDebForn, lCdNf)) return true;
    return IncluiPares("PG_DEB_FORN_EST_NF_ENT", {{"CD_EMP", EmpSql()},
                                                  {"CD_FILIAL", Sql(iCdFilial)},
                                                  {"CD_DEB_FORN", Sql(lCdDebForn)},
                                                  {"CD_NF", Sql(lCdNf)}});
}

// The branch argument is not stored: the row is identified by company, debit and credit. VLR_BAIXA
// is written as passed, without a check against the credit's balance here.
bool VinculaDebitoCredito(int, long lCdDebForn, long lCdCredForn, const Decimal& dVlrBaixa)
{
    return IncluiPares("PG_DEB_FORN_PG_CRED_FORN", {{"CD_EMP", EmpSql()},
                                                    {"CD_DEB_FORN", Sql(lCdDebForn)},
                                                    {"CD_CRED_FORN", Sql(lCdCredForn)},
                                                    {"VLR_BAIXA", NumeroSql(dVlrBaixa)}});
}

} // namespace ambrel
