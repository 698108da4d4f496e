// The payables settlement engine: checks and the settlement of each row (see baixa_duplicatas.h).
// The follow-up by kind and the bank postings are in baixa_complementos.cpp.
#include "payables/engines/baixa_duplicatas.h"

#include <optional>

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/origens_bancarias.h"
#include "platform/db/valor.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Pads on the left and never cuts: 7 at width 3 gives "007", while 1234 at width 3 stays "1234".
// The length is tested first because the subtraction is unsigned and would wrap to a huge count
// for a longer number.
std::string zeros(long long v, size_t largura)
{
    std::string t = Sql(v);
    return t.size() >= largura ? t : std::string(largura - t.size(), '0') + t;
}

const char* kOrigemBaixa = "Erro na baixa de duplicata do contas a pagar";

// The warning of a record set without a required column; False when one is missing.
bool temColunas(const db::Recordset& rs, const std::vector<std::string>& nomes,
                const std::string& primeiraLinha)
{
    // The names travel through the global gCamposObrigatorios, which the next line reads, so the
    // list has to be set before the record set is examined.
    DefineCamposObrigatorios(nomes);
    gCamposAusentes = RetornaCamposAusentes(rs, gCamposObrigatorios);
    if (Apara(gCamposAusentes).empty()) return true;
    MostraAdvertencia(primeiraLinha + "\r\n" + kLinhaAusencia + "\r\n" + gCamposAusentes);
    return false;
}

// What the refusals and the history text say about the row being settled. The zeros and empty
// texts remain when the join with the supplier finds no row, so a refusal can still be worded.
struct Titulo {
    long long nrDp = 0, parc = 0, cdForn = 0;
    std::string nrTit, razao;
};

// The detail lines of the settlement refusals.
std::string detalhe(long long filial, const Titulo& t)
{
    return LinhasTitulo(filial, t.nrDp, t.parc, "Fornecedor", t.razao);
}
} // namespace

std::string LinhasTitulo(long long filial, long long nrDp, long long parc, const std::string& rotulo,
                         const std::string& razao)
{
    // Starts with a line break so that it can be appended straight to a sentence. Branch 3,
    // duplicate 152, instalment 1 become "003", "000152" and "000001" on their own lines.
    return "\r\nFilial.: " + zeros(filial, 3) + "\r\nDuplicata.: " + zeros(nrDp, 6) +
           "\r\nParcela.: " + zeros(parc, 6) + "\r\n" + rotulo + ".: " + razao;
}

Decimal BuscaSaldoDuplicata(long cdFilial, long cdPgCred)
{
    // A SUM without GROUP BY gives one row even when nothing matches, with a null total. The
    // fallback inside decimalOu covers that case, and the test outside it covers a record set
    // without rows.
    db::Recordset rs =
        SelecionaFinanceiro("V_PG_DEB", "SUM(VLR_SLD) AS VLR_SLD",
                            "V_PG_DEB.CD_EMP = " + EmpSql() + " AND V_PG_DEB.CD_FILIAL = " + Sql(cdFilial) +
                                " AND V_PG_DEB.CD_PG_CRED = " + Sql(cdPgCred));
    return rs.aberto() && !rs.eof() ? rs["VLR_SLD"].decimalOu(0) : Decimal(0);
}

std::string BuscaRazaoSocial(long codigo, int tipo)
{
    // Three parallel arrays indexed by tipo: 1 reads RZ_FORN from PG_FORN by CD_FORN. A new kind
    // needs an entry in all three and a wider range test below, which keeps the index inside them.
    const char* tabelas[] = {"RC_CLI", "PG_FORN", "PRC_FILIAL"};
    const char* colunas[] = {"RZ_CLI", "RZ_FORN", "RZ_FILIAL"};
    const char* chaves[] = {"CD_CLI", "CD_FORN", "CD_FILIAL"};
    if (tipo < 0 || tipo > 2) return {};
    db::Recordset rs =
        SelecionaFinanceiro(tabelas[tipo], colunas[tipo],
                            std::string(chaves[tipo]) + " = " + Sql(codigo) + " AND CD_EMP = " + EmpSql());
    // Read by position because the column's name changes with tipo.
    return rs.aberto() && !rs.eof() ? rs.campo(size_t{0}).textoOu("") : std::string();
}

bool ExisteLancamentoCheque(const std::string& nrChq, const std::string& serie, long ano, long cdCnt)
{
    // A cheque is identified by company, number, series, year and account. The branch takes no
    // part, so the same cheque entered through another branch is found too.
    db::Recordset rs = SelecionaFinanceiro("BC_CHQ_LANC", "CD_CHQ_LANC",
                                           "CD_EMP = " + EmpSql() + " AND NR_CHQ = " + TextoSql(nrChq) +
                                               " AND SERIE_CHQ = " + TextoSql(serie) +
                                               " AND ANO_CHQ = " + Sql(ano) + " AND CD_CNT = " + Sql(cdCnt));
    return rs.aberto() && !rs.eof();
}

bool ExisteCampo(const db::Recordset& rs, const std::string& nome)
{
    return rs.temCampo(nome);
}

// Checks on the whole run come first, then each row is checked, inserted and its title updated
// before the next row is looked at. A refusal on the third row therefore comes after the first two
// were written, and only the caller's rollback undoes them. The same holds for a false answer
// after the loop has started: the caller must not commit on either.
bool GeraBaixaDuplicatas(db::Recordset& RsBaixas, db::Recordset& RsComplemento, long CdFilial,
                         int SemLancamentoBancario, int TipoBaixa, const std::string& DtLote,
                         int GeraCnabPend)
{
    auto classificacao = Decimal::deTexto(
        Apara(BuscaConfiguracao(kFormSettingsFinanceiro, "CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR")));
    // A missing setting, a text that is not a number and a plain 0 all end as 0 and get the same
    // warning, before any row is touched.
    const long long cdTpLanc = classificacao ? classificacao->paraInteiro() : 0;
    if (cdTpLanc == 0) {
        MostraAdvertencia(
            "Código de classificação não encontrado.\r\nInforme-o no cadastro de parâmetros da "
            "Empresa.\r\nCaminho: Ambrel Estoque >> Cadastro >> Cadastros especiais >> Empresa >> "
            "Configurações >> Empresa\r\nConfigure a Chave: CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR ");
        return false;
    }
    // The columns are proved present here because the code below reads these cells by name without
    // testing for them. Only AUTENTICACAO is tested at the point of use.
    if (!temColunas(RsBaixas,
                    {"Cd_Filial", "Cd_Pg_Cred", "Dt_Pagto", "Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp",
                     "Cd_Hist", "Cd_Doc", "Cd_Cnt", "Hist", "Cd_Dp_Lanc", "Vlr_Devo"},
                    "  Matriz informada para a geração da baixa de duplicatas,"))
        return false;
    const char* segunda = "  Matriz informada para geração da baixa de duplicatas,";
    if (TipoBaixa == kBaixaTitulos &&
        !temColunas(RsComplemento, {"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Dt_Pagto", "Vlr_Chq"},
                    segunda))
        return false;
    if (TipoBaixa == kBaixaCreditoFornecedor &&
        !temColunas(RsComplemento, {"CD_FILIAL", "CDCREDFORN"}, segunda))
        return false;

    // A run settles at least one row and carries at most one cheque or supplier credit.
    if (RsBaixas.recordCount() == 0)
        RecusaFinanceira("Nenhuma duplicata informada para a baixa.", kOrigemBaixa);
    // For kinds 1 and 3 the second record set is the source of the payment, so it cannot be empty.
    // For kinds 0 and 2 an empty one is a normal run without a cheque.
    if ((TipoBaixa == kBaixaCreditoFornecedor || TipoBaixa == kBaixaVerba) &&
        RsComplemento.recordCount() == 0)
        RecusaFinanceira(TipoBaixa == kBaixaVerba ? "Verba do fundo do fornecedor não informada para a baixa."
                                                  : "Crédito do fornecedor não informado para a baixa.",
                         kOrigemBaixa);
    // The range covers kinds 0, 1 and 2 by their numeric order, so renumbering the enum would
    // change who is limited. Kind 3 is left out and may bring several rows.
    if (TipoBaixa >= kBaixaTitulos && TipoBaixa <= kBaixaLote && RsComplemento.recordCount() > 1)
        RecusaFinanceira(TipoBaixa == kBaixaCreditoFornecedor
                             ? "Informe um só crédito do fornecedor por baixa."
                             : "Informe um só cheque por baixa.",
                         kOrigemBaixa);

    // Kinds 2 and 3 pay the whole run with one posting, on one account: rows that name different
    // accounts would all be posted on the first one's.
    if ((TipoBaixa == kBaixaLote || TipoBaixa == kBaixaVerba) && SemLancamentoBancario == 0) {
        // This pass runs before the first write, so a mixed batch is refused with nothing
        // recorded. Accounts 5, 5 and 7 stop at the third row, and the message names 5 and 7. The
        // test is skipped when the caller asks for no bank posting, since no single account is
        // then charged.
        RsBaixas.moveFirst();
        const long long conta = InteiroCelula(RsBaixas["Cd_Cnt"]);
        for (; !RsBaixas.eof(); RsBaixas.moveNext())
            if (InteiroCelula(RsBaixas["Cd_Cnt"]) != conta)
                RecusaFinanceira("Lote de pagamento com duplicatas de contas diferentes (conta " +
                                     Sql(conta) + " e conta " + Sql(InteiroCelula(RsBaixas["Cd_Cnt"])) +
                                     ").\r\nInforme uma só conta para todas as duplicatas do lote.",
                                 kOrigemBaixa);
    }

    // Starts with moveFirst because the account pass above leaves the cursor at the end.
    for (RsBaixas.moveFirst(); !RsBaixas.eof(); RsBaixas.moveNext()) {
        const long long filial = InteiroCelula(RsBaixas["Cd_Filial"]),
                        titulo = InteiroCelula(RsBaixas["Cd_Pg_Cred"]);
        // The title's row is held before its balance is read: on the server no other workstation
        // settles it between this check and the writes below (the embedded database locks the file
        // at the first write).
        const std::string chaveTitulo = "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " +
                                        Sql(filial) + " AND PG_CRED.CD_PG_CRED = " + Sql(titulo);
        // The lock lasts until the caller's transaction ends. A second run on the same title waits
        // here, so it reads the balance only after this run has finished. Moving this query below
        // the balance read would let both runs see the same open amount.
        db::Recordset reservado =
            SelecionaFinanceiro("PG_CRED WITH (UPDLOCK, ROWLOCK)", "PG_CRED.STS_DP", chaveTitulo);
        Titulo t;
        db::Recordset rs =
            SelecionaFinanceiro("PG_CRED INNER JOIN PG_FORN ON PG_CRED.CD_EMP = PG_FORN.CD_EMP AND "
                                "PG_CRED.CD_FORN = PG_FORN.CD_FORN",
                                "PG_CRED.NR_DP, PG_CRED.PARC, PG_CRED.CD_FORN, PG_CRED.NR_TIT", chaveTitulo);
        if (rs.aberto() && !rs.eof()) {
            t.nrDp = rs["NR_DP"].inteiroOu(0);
            t.parc = rs["PARC"].inteiroOu(0);
            t.cdForn = rs["CD_FORN"].inteiroOu(0);
            t.nrTit = Apara(rs["NR_TIT"].textoOu(""));
            t.razao = db::maiusculasCi(Corta(BuscaRazaoSocial(static_cast<long>(t.cdForn), 1), 25));
        }
        // A cancelled title is never settled, whatever balance it still shows.
        if (!reservado.eof() && reservado["STS_DP"].inteiroOu(0) == 3)
            RecusaFinanceira("Duplicata do contas a pagar cancelada." + detalhe(filial, t), kOrigemBaixa);
        // Read again for each row, not once per title, because the same title may appear twice in
        // a run. With 100 open and rows of 60 and 50, the second row finds 40 and is refused.
        const Decimal saldo = BuscaSaldoDuplicata(static_cast<long>(filial), static_cast<long>(titulo));
        if (saldo <= Decimal(0))
            RecusaFinanceira("Saldo da duplicata do contas a pagar menor ou igual a zero." +
                                 detalhe(filial, t),
                             kOrigemBaixa);

        // An unknown kind, such as 4, is thrown on the first row, ahead of every write of the run.
        if (TipoBaixa < kBaixaTitulos || TipoBaixa > kBaixaVerba)
            throw ErroSistema(kErroBancoDados, "Tipo de lançamento não classificado.", kOrigemBaixa);
        // Kinds 0 and 2 replace the caller's Hist with a text built here. Kinds 1 and 3 keep the
        // one they were given.
        if (TipoBaixa == kBaixaTitulos || TipoBaixa == kBaixaLote) {
            std::string hist;
            // With a cheque, the history names the cheque and not the title, so all rows of the
            // run share one text.
            if (RsComplemento.recordCount() > 0) {
                RsComplemento.moveFirst();
                const std::string nrChq = Sql(InteiroCelula(RsComplemento["Nr_Chq"]));
                // Serie_Chq is not among the required columns, so its presence is tested before it
                // is read.
                const std::string serie = RsComplemento.temCampo("Serie_Chq")
                                              ? RsComplemento["Serie_Chq"].textoOu("")
                                              : std::string();
                // Repeated for each row without tripping over this run's own cheque: the loop
                // writes no cheque row, so a match can only come from an earlier entry.
                if (ExisteLancamentoCheque(nrChq, serie,
                                           static_cast<long>(InteiroCelula(RsComplemento["Ano_Chq"])),
                                           static_cast<long>(InteiroCelula(RsComplemento["Cd_Cnt"]))))
                    throw ErroSistema(kErroBancoDados, "Cheque com lançamento efetuado.",
                                      "Erro baixa duplicata do contas a pagar");
                hist = "PAGTO DUPLICATA ATRAVES CHEQUE Nº " +
                       zeros(InteiroCelula(RsComplemento["Nr_Chq"]), 7) + " SERIE: " + serie;
            } else if (t.nrDp >= 1) {
                // Duplicate 12, instalment 3 of branch 1 gives "0012-03" and "FIL.: 001". The
                // widths here, 4 and 2, differ from the 6 and 6 of the refusal lines.
                hist = "PGTO DUP.  Nº " + zeros(t.nrDp, 4) + "-" + zeros(t.parc, 2) + " TITULO.: " + t.nrTit +
                       " FIL.: " + zeros(filial, 3) + " - " + t.razao;
                if (TipoBaixa == kBaixaLote) hist += " LOTE DE PGTO.";
            }
            // Has to precede the insert below, which takes HIST from this cell and not from the
            // local text.
            GravaTextoCelula(RsBaixas["Hist"], hist);
            RsBaixas.update();
        }

        const Decimal pago = DecimalCelula(RsBaixas["Vlr_Pgto"]),
                      juros = DecimalCelula(RsBaixas["Vlr_Juros"]),
                      desconto = DecimalCelula(RsBaixas["Vlr_Desc"]),
                      imposto = DecimalCelula(RsBaixas["Vlr_Imp"]),
                      devolucao = DecimalCelula(RsBaixas["Vlr_Devo"]);
        // Signs are tested one by one before the total is formed, because a negative deduction
        // would raise the cash: a discount of -10 would add 10. With valid signs, 100 paid plus 5
        // interest, less 10 discount and 20 tax, leaves 75 of cash and passes. A payment of 30
        // with a discount of 30 leaves 0 and is refused.
        if (pago < Decimal(0) || juros < Decimal(0) || desconto < Decimal(0) || imposto < Decimal(0) ||
            devolucao < Decimal(0))
            RecusaFinanceira("Valor negativo informado na baixa de duplicata." + detalhe(filial, t),
                             kOrigemBaixa);
        // The cash that leaves the account (the bank posting's amount) must be above zero: the tax and
        // the returns are kept back from it, as the discount is.
        if (pago.zero() || pago + juros - desconto - imposto - devolucao <= Decimal(0))
            RecusaFinanceira("Valor de pagamento de duplicata menor ou igual a zero." + detalhe(filial, t),
                             "Valor de pagamento de duplicata menor ou igual a zero");
        // No settlement pays more than the title still owes: the balance read for this row, exactly.
        if (pago > saldo)
            RecusaFinanceira("Valor de pagamento de duplicata maior que o saldo." + detalhe(filial, t),
                             kOrigemBaixa);

        // The number is drawn within company, branch and title, so each title has its own series
        // and CD_DP_LANC alone does not identify a settlement. The lock taken above keeps another
        // run on this title from drawing the same number meanwhile.
        const long long numero = std::stoll(GeraSequencia("PG_DEB", "CD_DP_LANC",
                                                          "PG_DEB.CD_EMP = " + EmpSql() +
                                                              " AND PG_DEB.CD_FILIAL = " + Sql(filial) +
                                                              " AND PG_DEB.CD_PG_CRED =" + Sql(titulo)));
        // Each value is already SQL text, so free text must pass through TextoSql and amounts
        // through NumeroSql. VL_PGTO holds the payment alone; interest, discount, tax and returns
        // go to their own columns and are not netted into it.
        ParesCampos pares = {{"CD_EMP", EmpSql()},
                             {"CD_FILIAL", Sql(filial)},
                             {"CD_PG_CRED", Sql(titulo)},
                             {"CD_DP_LANC", Sql(numero)},
                             {"DT_PAG", DataCelulaSql(RsBaixas["Dt_Pagto"])},
                             {"VL_PGTO", NumeroSql(pago)},
                             {"VL_JUR", NumeroSql(juros)},
                             {"VL_DESC", NumeroSql(desconto)},
                             {"CD_HIST", Sql(InteiroCelula(RsBaixas["Cd_Hist"]))},
                             {"CD_USU", Sql(gCodUsuario)},
                             {"CD_DOC", Sql(InteiroCelula(RsBaixas["Cd_Doc"]))},
                             {"CD_CNT", Sql(InteiroCelula(RsBaixas["Cd_Cnt"]))},
                             {"HIST", TextoSql(RsBaixas["Hist"].textoOu(""))},
                             {"VL_IMP", NumeroSql(imposto)},
                             {"VLR_DEVOLUCAO", NumeroSql(devolucao)}};
        if (ExisteCampo(RsBaixas, "AUTENTICACAO"))
            pares.push_back({"AUTENTICACAO", TextoSql(RsBaixas["AUTENTICACAO"].textoOu(""))});
        if (!IncluiPares("PG_DEB", pares))
            RecusaFinanceira("Erro na gravação da baixa da duplicata no contas a pagar." + detalhe(filial, t),
                             "Erro na gravação");
        // Hands the new number back through the row, so that whoever reads the record set after
        // the loop can reach this settlement.
        RsBaixas["Cd_Dp_Lanc"] = db::Valor(numero);
        RsBaixas.update();

        // The balance now includes this settlement; paid in full only when it is exactly 0.
        const Decimal restante = BuscaSaldoDuplicata(static_cast<long>(filial), static_cast<long>(titulo));
        // Status and balance are written together from the same reading so that they cannot
        // disagree: a rest of 0 gives status 1, a rest of 0.01 gives status 2.
        if (!AtualizaPares("PG_CRED",
                           {{"STS_DP", restante.zero() ? "1" : "2"}, {"SLD_DP", NumeroSql(restante)}},
                           "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + Sql(filial) +
                               " AND PG_CRED.CD_PG_CRED = " + Sql(titulo)))
            RecusaFinanceira("Erro na alteração do status da duplicata no contas a pagar." +
                                 detalhe(filial, t),
                             "Erro na gravação");

        // Vlr_Imp only decides whether the copy is made. The tax rows keep the base, rate and
        // amount recorded on the title, under the number of this settlement.
        if (imposto > Decimal(0)) {
            db::Recordset imps =
                SelecionaFinanceiro("PG_CRED_IMPOSTO", "CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP",
                                    "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial) +
                                        " AND CD_PG_CRED = " + Sql(titulo),
                                    "CD_IMP");
            for (; imps.aberto() && !imps.eof(); imps.moveNext())
                if (!IncluiPares("PG_DEB_IMPOSTO", {{"CD_EMP", EmpSql()},
                                                    {"CD_FILIAL", Sql(filial)},
                                                    {"CD_PG_CRED", Sql(titulo)},
                                                    {"CD_DP_LANC", Sql(numero)},
                                                    {"CD_IMP", Sql(imps["CD_IMP"].inteiroOu(0))},
                                                    {"VLR_BASE", NumeroSql(imps["VLR_BASE"].decimalOu(0))},
                                                    {"VLR_IMP", NumeroSql(imps["VLR_IMP"].decimalOu(0))},
                                                    {"PERC_IMP", NumeroSql(imps["PERC_IMP"].decimalOu(0))}}))
                    return false;
        }
    }

    // Holds references to both record sets, so it sees the Hist and Cd_Dp_Lanc cells filled above
    // and must not outlive this call.
    ExecucaoBaixa x{RsBaixas, RsComplemento, CdFilial, TipoBaixa, DtLote, GeraCnabPend, cdTpLanc};
    bool encerra = false;
    // Comes before the postings because both steps share x, and the cheque code it may carry is 0
    // until the follow-up sets it.
    if (!GravaComplementosBaixa(x, encerra)) return false;
    // The follow-up is done even when the caller wants no bank posting; the flag leaves out only
    // the last step.
    if (encerra || SemLancamentoBancario != 0) return true;
    return GeraLancamentosBaixa(x);
}

} // namespace ambrel
