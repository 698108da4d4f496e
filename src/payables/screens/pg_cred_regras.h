// The rules of the payable-title screen that need no widget: the status caption and mode of a shown
// title, the edit policy that decides the final mode, the net value and the discount shown, the DDA
// line, the fee of each payment row, the payments' "Total Pago", the audit kinds, the approval label
// and the step of the screen's main action.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "payables/screens/linha_conferida.h"
#include "platform/data_hora.h"
#include "platform/decimal.h"

namespace ambrel {

// Screen modes: 0 closed, 1 cleared, 2 new or opened for entry, 3 read-only but cancellable,
// 4 shown and editable, 5 shown and not editable.
enum ModoTela : int {
    kModoFechado = 0,
    kModoLimpo = 1,
    kModoInclusao = 2,
    kModoSoCancela = 3,
    kModoAlteracao = 4,
    kModoConsulta = 5
};

inline constexpr const char* kSitBloqueada = "DUPLICATA BLOQUEADA";
// A payable with an active payment order at the bank is not cancelled.
inline constexpr const char* kOrdemPagamentoVinculada =
    "Esta duplicata possui uma Ordem de Pagamento vinculada. Não será possível realizar sua exclusão.";

// The status line by STS_DP: caption, whether the entry groups open, and the mode. An unknown status
// leaves caption and mode as they were (conhecida false).
struct SituacaoTitulo {
    std::string legenda;
    bool liberaFrm = false;
    int modo = kModoConsulta;
    bool conhecida = false;
};
SituacaoTitulo SituacaoPorStatus(int stsDp);

// The edit policy that ends the display of a title.
struct EntradaEdicao {
    bool desbloqueiaEdicao = false; // company setting FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO is "1"
    bool provisao = false;          // OptProvisao set
    bool previsao = false;          // OptPrevisao set
    std::string legenda;            // LBL_SIT as it stands
    int statusOrdem = 0;            // status of the active bank payment order, 0 when none
    bool bloqueada = false;         // the title has a PG_CRED_BLQ row
    int modoAtual = kModoConsulta;
};
struct DecisaoEdicao {
    bool altera = false; // false: nothing changes (setting off and no option set)
    int modo = kModoConsulta;
    bool areasHabilitadas = false;  // header, amounts, bar code and kind frame
    bool pesquisaHistorico = false; // CMD_PESQ_HIST
    bool desabilitaImposto = false; // DBG_IMPOSTO and the tax-link controls disabled
    bool desabilitaCodigoBarras = false;
};
// A blocked title stays in mode 5 with its areas closed, whatever the setting says: a save would
// write it again under a new key and leave its block behind. So does a cancelled forecast.
DecisaoEdicao DecideEdicao(const EntradaEdicao& e);

// The discount field shows the stored discount less the returns it holds.
Decimal DescontoMostrado(const Decimal& vlrDesc, const Decimal& vlrDevolucao);
// Value + other charges + interest - returns - discount shown - withheld income tax.
Decimal ValorLiquido(const Decimal& valor, const Decimal& outras, const Decimal& juros,
                     const Decimal& devolucao, const Decimal& descontoMostrado, const Decimal& irrf);

// LBL_DUP_CONC: nothing (nullopt: the label keeps its text) without a DDA file.
std::optional<std::string> LinhaDda(const std::string& caminho, bool conciliada);

// The fee shown on each payment row: the title's other charges on the first row, 0 on the later ones;
// a row whose history holds "DEVOLUÇÃO" repeats the fee of the row before it.
std::vector<Decimal> TaxasPagamentos(const std::vector<std::string>& historicos, const Decimal& taxaTitulo);
// VL_PGTO + VL_JUR - VL_DESC - VLR_DEVOLUCAO - VL_IMP.
Decimal TotalPago(const Decimal& pgto, const Decimal& juros, const Decimal& desconto, const Decimal& imposto,
                  const Decimal& devolucao);

// TIPO_MOVIMENTO of an audit row.
std::string TipoMovimentoAuditoria(int tpMovRegistro);

// LblLoteLiberacaoAlcada for the first approval batch row.
std::string RotuloLoteLiberacao(long cdLibPgto, long cdUsu, const std::string& nmUsu,
                                const DataHora& hrLibPgto, const std::string& hist);
inline constexpr const char* kSemLoteLiberacao =
    "Duplicata não possui lote alçada de liberação para pagamento";

// The instalment arrows: previous enabled, next enabled.
struct SetasParcela {
    bool anterior = false, proxima = false;
};
SetasParcela SetasDeParcela(int qtParc, int parc);

// The main action by mode: open a new title for entry (from mode 1; a title still shown is cleared
// first, so a settled or cancelled title is never opened for entry), save (2, 4), or go back to
// mode 1 (0, 3, 5), leaving the shown data.
enum class AcaoMomento { AbreInclusao, Grava, VoltaLimpo };
AcaoMomento AcaoDoModo(int modo);

} // namespace ambrel
