// GeraBaixaDuplicatas: settles instalments of payable titles. For each row of the settlement record
// set it writes a PG_DEB settlement, recomputes the title's balance and status and copies its
// withheld taxes; then it completes the run by kind (payment batch and supplier debit, fund verba,
// cheque) and posts the cash movement through the bank-posting engine.
//
// It runs inside the caller's transaction and begins nothing. A missing setting or column is a
// warning and False; a refusal is raised as error 9999; a failed read is raised, never taken for a
// zero balance. Each row's title is read with an update lock before its balance; a cancelled title, a
// negative amount, a payment of zero or a cash amount not above zero, a payment above the balance,
// and a batch posted as one (kinds 2 and 3) whose rows name different accounts are refused.
#pragma once

#include <string>

#include "platform/db/recordset.h"
#include "platform/decimal.h"

namespace ambrel {

// Settlement kinds.
enum TipoBaixa : int {
    kBaixaTitulos = 0,           // one posting per settlement, or one for the cheque
    kBaixaCreditoFornecedor = 1, // supplier credits of purchase returns: a batch and a supplier debit
    kBaixaLote = 2,              // a payment batch: one posting for the whole batch
    kBaixaVerba = 3,             // a supplier fund verba
};

// Settlement rows: Cd_Filial, Cd_Pg_Cred, Dt_Pagto, Vlr_Pgto, Vlr_Juros, Vlr_Desc, Vlr_Imp, Cd_Hist,
// Cd_Doc, Cd_Cnt, Hist, Cd_Dp_Lanc, Vlr_Devo (and AUTENTICACAO when present). Hist and Cd_Dp_Lanc are
// written back. The second record set: cheques (kinds 0, 2), supplier credits (1), fund verba (3).
bool GeraBaixaDuplicatas(db::Recordset& RsBaixas, db::Recordset& RsComplemento, long CdFilial,
                         int SemLancamentoBancario, int TipoBaixa, const std::string& DtLote,
                         int GeraCnabPend);

// The title's open balance from V_PG_DEB (0 without a row).
Decimal BuscaSaldoDuplicata(long cdFilial, long cdPgCred);
// The legal name of a client (0), supplier (1) or branch (2); "" without a row.
std::string BuscaRazaoSocial(long codigo, int tipo);
bool ExisteLancamentoCheque(const std::string& nrChq, const std::string& serie, long ano, long cdCnt);
bool ExisteCampo(const db::Recordset& rs, const std::string& nome);
// The lines that name a title in a refusal: branch, duplicate, instalment and the party under its
// label ("Fornecedor", "Cliente").
std::string LinhasTitulo(long long filial, long long nrDp, long long parc, const std::string& rotulo,
                         const std::string& razao);

// What the follow-up by kind hands to the bank postings.
struct ExecucaoBaixa {
    db::Recordset& baixas;
    db::Recordset& complemento;
    long cdFilial;
    int tipo;
    std::string dtLote;
    int geraCnabPend;
    long long classificacao = 0; // CD_TP_LANC of the postings
    long long cheque = 0;        // CD_CHQ_LANC written by the run, 0 when none
};

// The follow-up by kind (batch and supplier debit, fund verba, cheque and its links). Kind 1 ends
// the run: `encerra` is set.
bool GravaComplementosBaixa(ExecucaoBaixa& x, bool& encerra);
// The bank postings of the run; the bank-posting engine's answer.
bool GeraLancamentosBaixa(ExecucaoBaixa& x);

} // namespace ambrel
