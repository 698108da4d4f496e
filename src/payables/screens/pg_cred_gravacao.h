// What the payable-title screen checks and builds before a save, as plain functions over the
// screen's values and grid arrays: the validation with its questions and refusals, and the four
// record sets that the central payables writer takes. The screen (pg_cred_salvar.cpp) gathers the
// values, shows where a refusal points and runs the transaction.
#pragma once

#include <optional>
#include <string>

#include "payables/engines/bloqueios.h"
#include "platform/array_grade.h"
#include "platform/db/recordset.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"

namespace ambrel {

// The stored value of a duplicate's instalments other than the one shown: all of them, and those not
// cancelled (status 3).
struct DemaisParcelas {
    Decimal todas;
    Decimal naoCanceladas;
};

// The title as the screen holds it: texts as typed or shown, the bearer's bound value, the arrays.
struct DadosDuplicata {
    bool provisao = true;        // "Provisão de pagamento" chosen
    long cdPgCred = 0;           // the shown title (0: a new one)
    long cdPgCredLocalizado = 0; // the title found by the last load
    std::string filial, ano, dup, parcLanc;
    std::string fornecedor, titulo;
    std::string valor, desconto, devolucao, despOutr, juros, liquido;
    db::Valor banco;
    std::string historico, histTexto;
    std::string emissao, vencimento;   // the date masks' texts
    std::string codigoBarras;          // as typed, not trimmed
    std::string codigoBarrasCarregado; // as the shown title's load gave it ("" for a new title)
    std::string cdImposto;
    int cobranca = 0, tipoFatura = 0;
    const ArrayGrade* notas = nullptr;    // number, date, value, link, CD_NF
    const ArrayGrade* despesas = nullptr; // code, name, %, value, month/year, date
    const ArrayGrade* impostos = nullptr; // code, name, base, %, value, deduction, rate
    // For a stored instalment of a duplicate of several: the stored value of the other instalments.
    // Its documents are the whole duplicate's and may total it, with this instalment's value, whether
    // or not the cancelled instalments count.
    std::optional<DemaisParcelas> demaisParcelas;
};

// How a check ended: the control to focus ("" for none), the screen to clear, the year to write back,
// the tab of the middle tab set to bring forward (-1 for none).
struct ResultadoValidacao {
    bool ok = false;
    std::string foco;
    bool limpa = false;
    std::string anoCorrigido;
    int abaSSTab2 = -1;
};

// The locks a title's issue date is checked against on a save (ValidaDataMovimento with the title's
// branch): the accounting lock, the fiscal export and the bank-reconciliation lock; a provision's date
// also no later than today (a forecast's may lie ahead). The blocked due dates are read on the period
// up to the due date, when one is given.
ChecagensDataMovimento ChecagensEmissaoTitulo(bool provisao);

// The stored value of the duplicate's instalments other than the title (cdFilial, cdPgCred) of the
// branch, number and year, with and without the cancelled ones; nullopt when the duplicate has no
// other instalment.
std::optional<DemaisParcelas> ValorDemaisParcelas(long cdFilial, long nrDp, long ano, long cdPgCred);

// The checks before a save, in their fixed order; each refusal shows its own message (the questions
// and warnings go through the message boxes).
ResultadoValidacao ValidaDuplicata(const DadosDuplicata& d);

// The amount written in a bar code (44 characters or fewer), or in a typed line of 45-47 or 48.
std::string ValorCodigoBarras(const std::string& codigo);
// The net value's digits in ten places.
std::string ValorLiquidoDezDigitos(const std::string& liquido);

// The sum of the cells of an array column that read as amounts (Brazilian form).
Decimal SomaColunaValores(const ArrayGrade& a, int coluna);

// What a row of the withheld-tax array withholds: its "Valor Retido" when it has a tax code and the
// value reads above 0, else 0 (such a row is neither saved nor given a payable). And the title's total.
Decimal ValorRetido(const ArrayGrade& impostos, int linha);
Decimal TotalImpostosRetidos(const ArrayGrade& impostos);

// Whether another live title of the company (any branch, status not 3) carries the digits that the
// writer would store for this bar-code text; the title (cdFilial, cdPgCred) is set apart. A text with
// no digits but zeros is no bar code.
bool CodigoBarrasEmOutroTitulo(const std::string& codigo, long cdFilial, long cdPgCred);
inline constexpr const char* kCodigoBarrasDuplicado =
    "Código de barras já informado anteriormente.\r\nNão é permitido lançar código de barras duplicado.";

// The four record sets of the writer. A refusal (message shown) leaves `ok` false and names the
// control to focus.
struct RecordsetsDuplicata {
    bool ok = false;
    std::string foco;
    db::Recordset titulos, despesas, documentos, impostos;
};
// `emissaoServidor` is the server's date when the company setting "Data_lancamento_Contas_a_pagar" is on,
// else empty; `comRateioEDocumentos` is false for a duplicate of several instalments.
RecordsetsDuplicata MontaRecordsetsDuplicata(const DadosDuplicata& d, const std::string& emissaoServidor,
                                             bool comRateioEDocumentos);

// Why a stored title may not be written again (it would lose its key): a settlement, an active payment
// order, a tax payable of it in an active order, with the bank or scheduled there (status 5 or 6), or
// a settled tax payable of it. Empty when it may.
std::string ImpedimentoRegravacao(long cdFilial, long cdPgCred);

} // namespace ambrel
