// GeraContasPagar's last stage: what the title kind adds once every title is written (links to
// entry invoices or purchase orders, copies of the documents in PG_CRED_NF, the expense
// apportionment, DAR links, the forecast marker).
#include <optional>
#include <set>

#include "data/data_sql.h"
#include "data/globais.h"
#include "payables/engines/comum.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/rateio.h"
#include "payables/engines/vinculos.h"

namespace ambrel {

namespace {

// The one-row link record set of the duplicate (NR_DP, ANO) for the apportionment writer.
db::Recordset vinculoDuplicata(long long nrDp, int ano)
{
    // The fields are declared before the set is opened, and update stores the row, so each caller
    // gets a finished one-row set to hand to GeraRateioDespesa.
    db::Recordset rs;
    rs.acrescentaCampo("NR_DP", db::TipoCampo::Decimal);
    rs.acrescentaCampo("ANO", db::TipoCampo::Decimal);
    rs.abre();
    rs.addNew();
    rs["NR_DP"] = db::Valor(nrDp);
    rs["ANO"] = db::Valor(static_cast<long long>(ano));
    rs.update();
    return rs;
}

// The key columns shared by the PG_CRED_NF rows written here; the callers append the document's
// own columns to the returned list. The number is taken from e.nrDp, the one the titles stage
// settled on, because a.nrDp counts only when blnNumeroInformado is set.
ParesCampos cabecalhoDocumento(const ArgumentosContasPagar& a, const EstadoContasPagar& e)
{
    return {
        {"CD_EMP", EmpSql()}, {"CD_FILIAL", Sql(a.cdFilial)}, {"NR_DP", Sql(e.nrDp)}, {"ANO", Sql(a.anoDp)}};
}

// The typed documents of kinds 2, 4 and 5.
bool gravaDocumentos(db::Recordset& rsDocumentos, const ArgumentosContasPagar& a, const EstadoContasPagar& e)
{
    // A duplicate without typed documents is normal, so an empty matrix succeeds and the cursor is
    // not touched.
    if (rsDocumentos.recordCount() == 0) return true;
    for (rsDocumentos.moveFirst(); !rsDocumentos.eof(); rsDocumentos.moveNext()) {
        ParesCampos p = cabecalhoDocumento(a, e);
        p.insert(p.end(), {{"NR_NF", Sql(InteiroCelula(rsDocumentos["NR_NF"]))},
                           {"DT_EMI_NF", DataCelulaSql(rsDocumentos["DT_EMI_NF"])},
                           {"VLR_NF", NumeroSql(DecimalCelula(rsDocumentos["VLR_NF"]))},
                           {"PARC", Sql(InteiroCelula(rsDocumentos["PARC"]))}});
        // The first failed insert ends the stage. Rows already inserted stay in the transaction
        // until the caller rolls it back.
        if (!IncluiPares("PG_CRED_NF", p)) return false;
    }
    return true;
}

// The entry invoice's instalment that the duplicate now pays, copied into PG_CRED_NF (kinds 0 and 3;
// kind 0 also keeps the invoice's CD_NF).
bool gravaNotaVinculada(long long cdNf, long long parc, bool comCodigo, const ArgumentosContasPagar& a,
                        const EstadoContasPagar& e)
{
    // The filter names the invoice and the instalment but not the duplicate, so an instalment
    // linked to several duplicates matches several link rows. DISTINCT folds these into one row,
    // and PG_CRED_NF gets one copy. Both callers run GravaVinculoDuplicataNota for the same pair
    // first.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED_EST_NF_ENT INNER JOIN EST_NF_ENT ON PG_CRED_EST_NF_ENT.CD_EMP = EST_NF_ENT.CD_EMP"
        " AND PG_CRED_EST_NF_ENT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND PG_CRED_EST_NF_ENT.CD_NF = "
        "EST_NF_ENT.CD_NF",
        "DISTINCT EST_NF_ENT.NR_NF, EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.VLR_NF, EST_NF_ENT.CD_NF, "
        "PG_CRED_EST_NF_ENT.PARC",
        "PG_CRED_EST_NF_ENT.CD_EMP = " + EmpSql() + " AND PG_CRED_EST_NF_ENT.CD_FILIAL = " + Sql(a.cdFilial) +
            " AND PG_CRED_EST_NF_ENT.CD_NF = " + Sql(cdNf) + " AND PG_CRED_EST_NF_ENT.PARC = " + Sql(parc));
    // No matching row means no copy is written, and the result is still true.
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        ParesCampos p = cabecalhoDocumento(a, e);
        p.insert(p.end(), {{"NR_NF", Sql(rs["NR_NF"].inteiroOu(0))},
                           {"DT_EMI_NF", DataCelulaSql(rs["DT_EMI_NF"])},
                           {"VLR_NF", NumeroSql(rs["VLR_NF"].decimalOu(0))}});
        // Kind 3 leaves the column out of the insert altogether instead of writing a zero.
        if (comCodigo) p.push_back({"CD_NF", Sql(rs["CD_NF"].inteiroOu(0))});
        p.push_back({"PARC", Sql(rs["PARC"].inteiroOu(0))});
        if (!IncluiPares("PG_CRED_NF", p)) return false;
    }
    return true;
}
} // namespace

// Dispatches on tpDuplicata and returns false at the first write that fails. It undoes nothing
// itself, so after a false the caller must roll back the titles together with the partial links.
bool GravaComplementosPorTipo(db::Recordset& rsDespesas, db::Recordset& rsDocumentos,
                              const ArgumentosContasPagar& a, const EstadoContasPagar& e)
{
    switch (a.tpDuplicata) {
    case kTpNotaEntrada:
        // Each line stands for one instalment of one invoice and is handled as it comes. There is
        // no check for repeats as in kind 3, so the matrix should name each pair once.
        for (rsDespesas.moveFirst(); !rsDespesas.eof(); rsDespesas.moveNext()) {
            const long long cdNf = InteiroCelula(rsDespesas["CD_DOC"]),
                            parc = InteiroCelula(rsDespesas["PARC"]);
            if (!GravaVinculoDuplicataNota(a.cdFilial, e.nrDp, a.anoDp, static_cast<long>(cdNf), e.termo,
                                           static_cast<int>(parc)))
                return false;
            if (!gravaNotaVinculada(cdNf, parc, true, a, e)) return false;
        }
        // The loop leaves the cursor past the last row; the rewind hands the caller's matrix back
        // on its first line.
        rsDespesas.moveFirst();
        return true;

    case kTpPedidoCompra:
        for (rsDespesas.moveFirst(); !rsDespesas.eof(); rsDespesas.moveNext()) {
            const long long cdPed = InteiroCelula(rsDespesas["CD_DOC"]);
            if (!GravaVinculoPedidoCompra(a.cdFilial, e.nrDp, static_cast<long>(cdPed))) return false;
            // The purchase order takes the place of the invoice in PG_CRED_NF: its code becomes
            // NR_NF, its issue date DT_EMI_NF and its whole value VLR_NF. PARC is not written,
            // since the link is to the order and not to an instalment.
            db::Recordset rs =
                SelecionaFinanceiro("EST_PED_CP", "CD_PED, VLR_PED, DT_EMI",
                                    "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(a.cdFilial) +
                                        " AND CD_PED = " + Sql(cdPed));
            for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
                ParesCampos p = cabecalhoDocumento(a, e);
                p.insert(p.end(), {{"NR_NF", Sql(rs["CD_PED"].inteiroOu(0))},
                                   {"DT_EMI_NF", DataCelulaSql(rs["DT_EMI"])},
                                   {"VLR_NF", NumeroSql(rs["VLR_PED"].decimalOu(0))}});
                if (!IncluiPares("PG_CRED_NF", p)) return false;
            }
        }
        return true;

    case kTpProvisao:
    case kTpPrevisao:
        // Both conditions concern the apportionment alone. The typed documents below are written
        // even when there are no expense lines or the caller set blnSemRateio.
        if (rsDespesas.recordCount() > 0 && a.blnSemRateio == 0) {
            db::Recordset vinculo = vinculoDuplicata(e.nrDp, a.anoDp);
            rsDespesas.moveFirst();
            if (!GeraRateioDespesa(rsDespesas, vinculo, a.cdFilial, kVincDespPagar)) return false;
        }
        if (!gravaDocumentos(rsDocumentos, a, e)) return false;
        // Only kind 5 goes on to the marker, whose row carries the key of the last title written,
        // so one call adds one marker row.
        if (a.tpDuplicata == kTpPrevisao)
            return IncluiPares("PG_CRED_PREVISAO", {{"CD_EMP", EmpSql()},
                                                    {"CD_FILIAL", Sql(a.cdFilial)},
                                                    {"CD_PG_CRED", Sql(e.cdPgCredUltimo)}});
        return true;

    case kTpNotaEntradaRateio: {
        // Each instalment of an invoice once per call (its lines carry one expense each), also when
        // its lines are not consecutive.
        std::set<std::pair<long long, long long>> tratadas;
        for (rsDespesas.moveFirst(); !rsDespesas.eof(); rsDespesas.moveNext()) {
            const long long cdNf = InteiroCelula(rsDespesas["CD_DOC"]);
            const long long parc = InteiroCelula(rsDespesas["PARC"]);
            // insert reports false for a pair already in the set. With lines (10, 1), (10, 2) and
            // (10, 1), the first two are linked and copied and the third is skipped.
            if (!tratadas.insert({cdNf, parc}).second) continue;
            if (!GravaVinculoDuplicataNota(a.cdFilial, e.nrDp, a.anoDp, static_cast<long>(cdNf), e.termo,
                                           static_cast<int>(parc)))
                return false;
            if (!gravaNotaVinculada(cdNf, parc, false, a, e)) return false;
        }
        // The apportionment starts again from the first line and gets the whole matrix, including
        // the lines skipped above, because each of them carries an expense of its own.
        rsDespesas.moveFirst();
        if (rsDespesas.recordCount() > 0 && a.blnSemRateio == 0) {
            db::Recordset vinculo = vinculoDuplicata(e.nrDp, a.anoDp);
            return GeraRateioDespesa(rsDespesas, vinculo, a.cdFilial, kVincDespPagar);
        }
        return true;
    }

    case kTpDar: {
        if (!gravaDocumentos(rsDocumentos, a, e)) return false;
        // Kind 4 reads CD_NF and CD_DAR from its lines, not CD_DOC and PARC as the invoice kinds
        // do, so the matrix must have been built with those columns.
        for (rsDespesas.moveFirst(); !rsDespesas.eof(); rsDespesas.moveNext()) {
            ParesCampos p = {{"CD_EMP", EmpSql()},
                             {"CD_FILIAL", Sql(a.cdFilial)},
                             {"CD_NF", Sql(InteiroCelula(rsDespesas["CD_NF"]))},
                             {"NR_DP", Sql(e.nrDp)},
                             {"ANO", Sql(a.anoDp)},
                             {"CD_DAR", Sql(InteiroCelula(rsDespesas["CD_DAR"]))}};
            if (!IncluiPares("PG_CRED_EST_NF_ENT_DAR", p)) return false;
        }
        db::Recordset vinculo = vinculoDuplicata(e.nrDp, a.anoDp);
        // The lines of this kind name DARs and not expenses, so a single expense line is made up
        // here: 100 percent of the first title's value on the DAR expense account. The reference
        // month is the first day of the emission month, so an emission on 17 May gives 1 May.
        db::Recordset linha = CriaMatrizDespesas();
        linha.addNew();
        linha["CD_DESP"] = db::Valor(static_cast<long long>(e.cdDespesaDar));
        linha["PERC_DESP"] = db::Valor(Decimal(100));
        linha["VLR_DESP"] = db::Valor(e.vlrPrimeiro);
        linha["MES_ANO_REF"] = db::Valor(e.emissaoPrimeiro.primeiroDiaMes());
        linha["CD_RAT_DESP"] = db::Valor(Decimal(0));
        linha.update();
        // The link type is kVincDespDar, unlike the other kinds, which pass kVincDespPagar. With
        // blnSemRateio set, the line built above is dropped.
        if (a.blnSemRateio == 0 && !GeraRateioDespesa(linha, vinculo, a.cdFilial, kVincDespDar)) return false;
        return true;
    }

    // A kind without a case has nothing to add, so the titles stand alone and the call succeeds.
    default:
        return true;
    }
}

} // namespace ambrel
