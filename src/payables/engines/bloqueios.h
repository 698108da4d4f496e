// Movement-date validation and the financial locks that other modules record: stock closings and
// counts, fiscal exports, accounting locks, branch start dates, inventories, blocked due dates of
// payables and the bank-reconciliation lock. The tests read the database afresh and write nothing;
// a failed read is raised to the caller, never taken for "no lock".
//
// Dates travel as "dd/mm/yyyy" texts (the screens' masks), except ExisteBloqueioContabil's. Today
// is the database server's date.
#pragma once

#include <string>

#include "platform/data_hora.h"

namespace ambrel {

// True when the stock of the branch is closed for the date's month. Branch 0 is gCodFilial (and the
// argument receives it). Unless quiet it warns by message kind (0 or 1).
bool ExisteFechamentoEstoque(const std::string& data, int silencioso, int tipoMensagem, long& cdFilial);
// True when a stock count of gCodFilial lies on or after the date (strict: after it, status 2).
bool ExisteBalanco(const std::string& data, int silencioso, int tipoMensagem, bool estrito);
// Export kind 0: a fiscal export of the branch covers the date; any other kind: the accounting lock.
bool ExisteExportacaoFiscal(long cdFilial, const std::string& data, int tpExportacao, int tipoMensagem,
                            const std::string& mensagem, bool dataExata);
// The accounting lock of the branch (0 = the head office) covers the date.
bool ExisteBloqueioContabil(const DataHora& data, long cdFilial, const std::string& mensagem,
                            int tipoMensagem, bool dataExata);
// The head office's branch code, -1 when the company has none.
long BuscaFilialMatriz();
// The branch's DT_INI_SISTEMA as text, "" when null or without a row.
std::string BuscaDataInicioFilial(long cdFilial);
// True when no row of the branch has a start date on or before the date.
bool VerificaDataAnteriorInicio(long cdFilial, const std::string& data);
// True when an inventory of the branch is dated on or after the date.
bool ExisteInventario(long cdFilial, const std::string& data);
// True when the due date is blocked for new titles (any company); with `avisa`, after its inconsistency
// box (a caller holding a transaction, or with a text of its own, passes false).
bool ExisteBloqueioVencimento(const std::string& data, bool avisa = true);
// True when the reconciliation lock covers the date (any company); shows nothing.
bool ExisteBloqueioConciliacao(const std::string& data);

// The checks of ValidaDataMovimento, each run only when set.
struct ChecagensDataMovimento {
    bool naoPosteriorHoje = false;   // the date not after today
    bool fechamentoEstoque = false;  // stock closing of the date's month (gCodFilial)
    bool exportacaoContabil = false; // accounting lock
    bool exportacaoFiscal = false;   // fiscal export
    bool conciliacao = false;        // bank-reconciliation lock
    bool vencimentoPagar = false;    // blocked due dates, tested on the end date
    bool balanco = false;            // stock count (gCodFilial)
    int tipoMensagem = 0;            // message kind of the export tests, quiet flag of the stock closing
    bool naoAnteriorHoje = false;    // the date not before today
    int inicioFilial = 0;            // non-zero: the branch's start date
    int modoDataExportacao = 0;      // 1: the export tests look at the exact date
    bool inventario = false;         // an inventory on or after the date
    bool balancoEstrito = false;     // strict stock count
    bool posteriorHoje = false;      // the date must be after today
    bool textoPesquisa = false;      // wording of the not-after-today message
};

// Checks a movement date (and, with a non-blank end date, a period) in a fixed order and stops at the
// first failure, whose reason goes into `mensagem`. True when every requested check passes.
bool ValidaDataMovimento(long cdFilial, const std::string& dataInicial, const std::string& dataFinal,
                         std::string& mensagem, const ChecagensDataMovimento& c);

} // namespace ambrel
