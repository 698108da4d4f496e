// GeraContasPagar: entry checks, numbering and the titles loop (see contas_pagar.h). The stage by
// kind is in contas_pagar_tipos.cpp.
#include "payables/engines/contas_pagar.h"

#include <optional>

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/codigo_barras.h"
#include "payables/engines/comum.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/numeracao.h"
#include "payables/engines/vinculos.h"

namespace ambrel {

namespace {

// Enters the titles of one duplicate in accounts payable. GeraContasPagar checks the record sets,
// settles the number, then inserts each title with its bar code, taxes and supplier debit, and
// ends with GravaComplementosPorTipo for the stage by kind. EstadoContasPagar carries what the
// loop learns to that stage, while the arguments take values back to the caller. A failed write
// returns false and a broken rule throws, in both cases possibly after earlier rows were written,
// so the caller must roll back.
std::string data(const DataHora& d)
{
    return FormataDataSql(std::optional<DataHora>(d));
}

// A setting that is missing or not a number counts as 0, which below means that the 500-day limit
// holds and the due date is not recounted.
long configuracaoInteira(const char* chave)
{
    auto v = Decimal::deTexto(Apara(BuscaConfiguracao(kFormSettingsFinanceiro, chave)));
    return v ? static_cast<long>(v->paraInteiro()) : 0;
}

// CD_DOC of the second record set's current row; no current row or an unset cell is 0.
long long documentoAtual(const db::Recordset& rs)
{
    if (!rs.aberto() || rs.eof() || rs.bof()) return 0;
    return InteiroCelula(rs["CD_DOC"]);
}

// Origin given to the two due date refusals; the others in this function use the default one.
const char* kErroGravacaoPagar = "Erro gravação contas a pagar";
} // namespace

// The order matters: everything that can be refused from the arguments and the DAR settings is
// tested before a number is generated, and the number is settled before the first title. The call
// writes into its arguments: branch, bank, supplier, the key of instalment 1 and the flag for long
// terms may all differ afterwards.
bool GeraContasPagar(db::Recordset& rsTitulos, db::Recordset& rsDespesas, db::Recordset& rsDocumentos,
                     db::Recordset& rsImpostos, ArgumentosContasPagar& a)
{
    // The loop moves through this clone, and the history code is set on it. rsDespesas and
    // rsImpostos are used directly, so their current rows move for the caller too.
    db::Recordset titulos = rsTitulos.clone();
    a.lReservado = 0;
    if (a.cdFilial == 0) a.cdFilial = gCodFilial;
    const int tipo = a.tpDuplicata;
    EstadoContasPagar e;

    VerificaCamposObrigatorios(titulos, CamposObrigatoriosTitulos(), kMatrizTitulos);
    // The DAR settings are read before the bank check below because they supply the bank. Their
    // bank replaces the one passed in, while their supplier is used only when none was given.
    if (tipo == kTpDar) {
        db::Recordset dar = SelecionaFinanceiro("PG_CRED_DAR_FORN_DESP_REC", "CD_FORN, CD_DESP_REC, CD_BANCO",
                                                "CD_EMP =" + EmpSql() + " AND CD_FILIAL =" + Sql(a.cdFilial));
        if (!dar.aberto() || dar.eof())
            RecusaFinanceira("Parâmetros de configuração de geração de DAR não encontrado,\r\n"
                             "Solicite cadastramento para continuar com a transação!");
        a.cdBanco = static_cast<long>(dar["CD_BANCO"].inteiroOu(0));
        if (a.cdForn == 0) a.cdForn = static_cast<long>(dar["CD_FORN"].inteiroOu(0));
        e.cdDespesaDar = static_cast<long>(dar["CD_DESP_REC"].inteiroOu(0));
    }
    VerificaCamposObrigatorios(rsDespesas, CamposObrigatoriosDespesas(tipo), kMatrizOrigem);
    if (tipo == kTpProvisao || tipo == kTpDar || tipo == kTpPrevisao)
        VerificaCamposObrigatorios(rsDocumentos, CamposObrigatoriosDocumentos(), kMatrizDocumentos);
    if (tipo == kTpProvisao || tipo == kTpPrevisao)
        VerificaCamposObrigatorios(rsImpostos, CamposObrigatoriosImpostos(), kMatrizImpostos);
    // Tested before numbering, so a missing bank does not use up a number.
    if (a.cdBanco == 0) RecusaFinanceira("Portador dos títulos a prazo não cadastro.");

    // A number supplied by the caller is taken as it is, without GravaControleDuplicata; only a
    // generated one is registered there.
    if (a.blnNumeroInformado != 0) {
        e.nrDp = a.nrDp;
    } else {
        e.nrDp = Decimal::deTexto(GeraNumeroDuplicata(a.cdFilial, a.anoDp, tipo))
                     .value_or(Decimal(0))
                     .paraInteiro();
        if (!GravaControleDuplicata(a.cdFilial, e.nrDp, a.anoDp, tipo)) return false;
    }

    const std::string filial = Sql(a.cdFilial);
    // These flags live across the whole loop: the taxes are written once, one supplier debit
    // serves all the titles, and the first title's data are kept for the stage by kind.
    bool impostosGravados = false, debitoExiste = false, primeiro = true;
    long long cdDebForn = 0;
    for (titulos.moveFirst(); !titulos.eof(); titulos.moveNext()) {
        // Times are dropped before comparing; otherwise a title issued at 14:00 and due the same
        // day at 00:00 would be refused as due before its emission.
        DataHora vencimento = titulos["DT_VENCTO"].dataHora().soData();
        const DataHora emissao = titulos["DT_EMIS"].dataHora().soData();
        const Decimal vlrDp = DecimalCelula(titulos["VLR_DP"]);
        // An unset value reads as 0 and is refused here as well.
        if (vlrDp <= Decimal(0))
            RecusaFinanceira("Valor da duplicata no contas a pagar menor ou igual a zero.");
        if (vencimento < emissao)
            RecusaFinanceira("Data de vencimento da duplicata menor que a data de emissão da mesma.");

        // Each title gets its own key, sequenced within company and branch; the titles of this
        // call share the number and year and are told apart by PARC.
        const long cdPgCred = static_cast<long>(std::stoll(
            GeraSequencia("PG_CRED", "CD_PG_CRED", "CD_EMP=" + EmpSql() + " AND CD_FILIAL =" + filial)));
        const long long parc = InteiroCelula(titulos["PARC"]);
        // Keeps its incoming value when no title has PARC 1.
        if (parc == 1) a.cdPgCredParc1 = cdPgCred;

        // A DAR has its history code looked up even if the title brings one; the two entry-note
        // kinds look it up only when the title has none. The code is put in the row because the
        // insert below reads it from there.
        if (tipo == kTpDar || ((tipo == kTpNotaEntrada || tipo == kTpNotaEntradaRateio) &&
                               InteiroCelula(titulos["CD_HIST"]) == 0)) {
            const long hist = BuscaHistoricoPorTipo(tipo == kTpDar ? 6 : 0);
            titulos["CD_HIST"] = db::Valor(static_cast<long long>(hist));
            if (hist == 0)
                RecusaFinanceira(tipo == kTpDar ? "Código de histórico de geração de DAR não encontrado,\r\n"
                                                  "Solicite o cadastramento para continuar com a transação."
                                                : "Código de histórico de compras não encontrado,\r\n"
                                                  "Solicite o cadastramento para continuar com a transação.");
        }

        const DataHora hoje = HojeServidor();
        // The entry date is the later of emission and today: a title issued on 10/05 and entered
        // on 08/05 is dated 10/05, so it is never entered before its emission.
        const DataHora cadastro = emissao > hoje ? emissao : hoje;

        // The 500-day and blocked-date checks look at the due date the title brings; the refusal's text
        // is the caller's to show, once the transaction is undone.
        if (ExisteBloqueioVencimento(vencimento.textoBr(), false))
            RecusaFinanceira(
                "Data de vencimento bloqueada para lançamento,\r\nEntre em contato com o setor financeiro.",
                kErroGravacaoPagar);
        // The setting works as a switch, not as a new limit: any value above 500 lifts the check
        // altogether, so with 600 a term of 900 days passes.
        const long permite = configuracaoInteira("FLAG_PERMITE_DT_VENC_MAIOR");
        a.blnVencMaiorPermitido = permite > 500 ? 1 : 0;
        // Taken before the due date may be replaced below, since the recount needs the original
        // term. Issued 01/03 and due 31/03 is 30 days; entered on 05/03, the title then falls due
        // on 04/04.
        const long prazo = vencimento.diasEpoca() - emissao.diasEpoca();
        if (permite <= 500 && prazo > 500)
            RecusaFinanceira(
                "Vencimento da duplicata superior à 500 dias,\r\nEntre em contato com o setor financeiro.",
                kErroGravacaoPagar);
        // One title due after its emission is enough to set this for the whole duplicate; later
        // titles do not clear it.
        if (emissao < vencimento) e.termo = 1;
        // The term counted from the day the title is entered instead of from its emission.
        if (configuracaoInteira("FLAG_GERAR_FINANCEIRO_APARTIR_DT_ENT") == 1)
            vencimento = cadastro.maisDias(prazo);

        const Decimal outras = DecimalCelula(titulos["VLR_DESP_OUTR"]);
        const Decimal devolucao = DecimalCelula(titulos["VLR_DEVOLUCAO"]);
        // The opening balance is the title's value plus other expenses, so 100 with 5 of expenses
        // opens at 105; discount, return and interest go only to their own columns. CD_NF comes
        // from the current row of rsDespesas, which therefore has to stand on a row for each
        // title.
        if (!IncluiPares("PG_CRED", {{"CD_EMP", EmpSql()},
                                     {"CD_FILIAL", filial},
                                     {"CD_PG_CRED", Sql(cdPgCred)},
                                     {"CD_FORN", Sql(a.cdForn)},
                                     {"CD_NF", Sql(documentoAtual(rsDespesas))},
                                     {"VLR_DP", NumeroSql(vlrDp)},
                                     {"PARC", Sql(parc)},
                                     {"DT_VENCTO", data(vencimento)},
                                     {"DT_CAD", data(cadastro)},
                                     {"NR_DP", Sql(e.nrDp)},
                                     {"COB", Sql(a.tpCobranca)},
                                     {"SLD_DP", NumeroSql(vlrDp + outras)},
                                     {"CD_BC", Sql(a.cdBanco)},
                                     {"CD_USU", Sql(gCodUsuario)},
                                     {"VLR_NF", NumeroSql(a.vlrNf)},
                                     {"ANO", Sql(a.anoDp)},
                                     {"VLR_DESC", NumeroSql(DecimalCelula(titulos["VLR_DESC"]))},
                                     {"NR_TIT", TextoSql(Apara(titulos["NR_TIT"].textoOu("")))},
                                     {"ORIG_LANC", tipo == kTpProvisao ? "1" : "0"},
                                     {"DT_EMIS", data(emissao)},
                                     {"CD_HIST", Sql(InteiroCelula(titulos["CD_HIST"]))},
                                     {"HIST", TextoSql(titulos["HIST"].textoOu(""))},
                                     {"VLR_DESP_OUTR", NumeroSql(outras)},
                                     {"VLR_DEVOLUCAO", NumeroSql(devolucao)},
                                     {"VLR_JUROS", NumeroSql(DecimalCelula(titulos["VLR_JUROS"]))},
                                     {"TP_DP", Sql(tipo)},
                                     {"TIPO_FATURA", Sql(a.tipoFatura)}}))
            return false;
        // Overwritten on each pass, so after the loop it holds the key of the last title.
        e.cdPgCredUltimo = cdPgCred;
        if (primeiro) {
            e.vlrPrimeiro = vlrDp;
            e.emissaoPrimeiro = emissao;
            primeiro = false;
        }

        // Comes after the title's insert because the bar code search goes through PG_CRED. Two
        // titles of the same call with the same code collide here: the second finds the first and
        // the call throws.
        if (!GravaCodigoBarras(static_cast<int>(a.cdFilial), cdPgCred, titulos["CD_BARRAS"].textoOu("")))
            return false;
        const long long imposto = InteiroCelula(titulos["CD_IMPOSTO"]);
        if (imposto > 0 && !IncluiPares("PG_CRED_IMPOSTO_VINCULADO", {{"CD_EMP", EmpSql()},
                                                                      {"CD_FILIAL", filial},
                                                                      {"CD_PG_CRED", Sql(cdPgCred)},
                                                                      {"CD_IMP", Sql(imposto)}}))
            return false;

        // The withheld taxes belong to the first title of the duplicate.
        if (!impostosGravados && rsImpostos.recordCount() > 0) {
            // Each tax row is tied to the title of this pass, and any failed insert ends the whole
            // call.
            for (rsImpostos.moveFirst(); !rsImpostos.eof(); rsImpostos.moveNext())
                if (!IncluiPares("PG_CRED_IMPOSTO",
                                 {{"CD_EMP", EmpSql()},
                                  {"CD_FILIAL", filial},
                                  {"CD_PG_CRED", Sql(cdPgCred)},
                                  {"CD_IMP", Sql(InteiroCelula(rsImpostos["CD_IMP"]))},
                                  {"VLR_BASE", NumeroSql(DecimalCelula(rsImpostos["VLR_BASE"]))},
                                  {"PERC_IMP", NumeroSql(DecimalCelula(rsImpostos["PERC_IMP"]))},
                                  {"VLR_IMP", NumeroSql(DecimalCelula(rsImpostos["VLR_IMP"]))}}))
                    return false;
            // Called once after the tax rows, and only when there are any; it is given the
            // duplicate's number and year, not the title's key.
            if (!GravaRetencaoImpostoPendente(gCodEmpresa, static_cast<int>(a.cdFilial),
                                              static_cast<long>(e.nrDp), a.anoDp))
                return false;
        }
        // Set even when there were no taxes, so the question is settled by the first title.
        impostosGravados = true;

        // Returns are gathered in one supplier debit. With 30 on the first title and 20 on the
        // second, the first pass inserts a debit of 30, the second raises it to 50, and each title
        // gets its own link row.
        if (devolucao > Decimal(0)) {
            bool ok;
            if (!debitoExiste) {
                // The debit key is sequenced by company alone, without the branch.
                cdDebForn = std::stoll(GeraSequencia("PG_DEB_FORN", "CD_DEB_FORN", "CD_EMP =" + EmpSql()));
                ok = IncluiPares("PG_DEB_FORN", {{"CD_EMP", EmpSql()},
                                                 {"CD_DEB_FORN", Sql(cdDebForn)},
                                                 {"CD_FORN", Sql(a.cdForn)},
                                                 {"DT_DEB", FormataDataSql()},
                                                 {"VLR_DEB", NumeroSql(devolucao)},
                                                 {"CD_USU", Sql(gCodUsuario)},
                                                 {"DT_CAD", FormataDataSql()}});
            } else {
                // The value is an SQL expression, so the database adds to the amount it already
                // holds.
                ok = AtualizaPares("PG_DEB_FORN", {{"VLR_DEB", "VLR_DEB + " + NumeroSql(devolucao)}},
                                   "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(cdDebForn));
            }
            if (!ok) return false;
            if (!IncluiPares("PG_DEB_FORN_PG_CRED", {{"CD_EMP", EmpSql()},
                                                     {"CD_FILIAL", filial},
                                                     {"CD_DEB_FORN", Sql(cdDebForn)},
                                                     {"CD_PG_CRED", Sql(cdPgCred)}}))
                return false;
            // The notes are linked only on the pass that creates the debit; repeating this for
            // later titles would link the same notes again.
            if (!debitoExiste) {
                for (rsDespesas.moveFirst(); !rsDespesas.eof(); rsDespesas.moveNext())
                    if (!GravaVinculoDevolucaoNota(static_cast<int>(a.cdFilial),
                                                   static_cast<long>(InteiroCelula(rsDespesas["CD_DOC"])),
                                                   devolucao, static_cast<long>(cdDebForn)))
                        RecusaFinanceira("Erro na gravação do débito da devolução do fornecedor.");
                // The walk leaves rsDespesas past its end, where documentoAtual would give 0 as
                // CD_NF for the next title.
                rsDespesas.moveFirst();
                // Set only now, because the insert and the note links above both test it.
                debitoExiste = true;
            }
        }
    }
    // Runs after the last title because it receives the state gathered over the whole loop; its
    // result is the result of the call.
    return GravaComplementosPorTipo(rsDespesas, rsDocumentos, a, e);
}

} // namespace ambrel
