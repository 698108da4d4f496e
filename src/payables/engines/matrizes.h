// The in-memory record sets ("matrices") through which callers hand payable titles and apportionment
// lines to the finance engines, the title kinds that decide which of them are read, and the shared
// required-column check.
//
// gCamposObrigatorios is the required-name table of the check in progress: its rows are the names,
// plus one empty row after the last (the check never examines the table's last row, so the engines
// make it one row longer than the number of names: DefineCamposObrigatorios does that).
#pragma once

#include <string>
#include <vector>

#include "platform/db/recordset.h"

namespace ambrel {

// Title kinds of GeraContasPagar (stored in PG_CRED.TP_DP).
enum TipoDuplicata : int {
    kTpNotaEntrada = 0,       // inbound invoices
    kTpPedidoCompra = 1,      // purchase orders
    kTpProvisao = 2,          // payment provision
    kTpNotaEntradaRateio = 3, // inbound invoices with expense apportionment
    kTpDar = 4,               // DAR of inbound invoices
    kTpPrevisao = 5,          // payment forecast
};

extern std::vector<std::string> gCamposObrigatorios;
extern std::string gCamposAusentes;

// Fills gCamposObrigatorios with the names and one empty row after them.
void DefineCamposObrigatorios(const std::vector<std::string>& nomes);

// The required names (rows 0 to the last but one) that the record set lacks, each upper-cased and
// followed by CR LF, in list order; "" when none is missing. Names compare without regard to case.
std::string RetornaCamposAusentes(const db::Recordset& rsMatriz, const std::vector<std::string>& listaCampos);

// The engines' check: fills gCamposObrigatorios, stores the result in gCamposAusentes and, when a name
// is missing, refuses with `primeiraLinha` CR LF `segundaLinha` CR LF and the missing names.
inline constexpr const char* kLinhaAusencia = "com ausencia do(s) seguinte(s) campo(s) obrigatorio(s):";
inline constexpr const char* kLinhaAusenciaAcento = "com ausência do(s) seguinte(s) campo(s) obrigatorio(s):";
void VerificaCamposObrigatorios(const db::Recordset& rs, const std::vector<std::string>& nomes,
                                const std::string& primeiraLinha,
                                const std::string& segundaLinha = kLinhaAusencia);

// First lines of the payables writer's messages.
inline constexpr const char* kMatrizTitulos = "  Matriz informada para a geração contas a pagar,";
inline constexpr const char* kMatrizOrigem =
    "Matriz informada para a vinculação do Contas a pagar com os doc. de origem,";
inline constexpr const char* kMatrizDocumentos =
    "Matriz informada para a vinculação do contas a pagar com os de doc. origem,";
inline constexpr const char* kMatrizImpostos = "Matriz informada de retenção de impostos,";

// Required columns by record set and kind.
std::vector<std::string> CamposObrigatoriosTitulos();
std::vector<std::string> CamposObrigatoriosDespesas(int tpDuplicata);
std::vector<std::string> CamposObrigatoriosDocumentos();
std::vector<std::string> CamposObrigatoriosImpostos();

// Empty matrices with the columns and types the callers declare (titles, expense lines, documents,
// taxes), open and ready for rows.
db::Recordset CriaMatrizTitulos();
db::Recordset CriaMatrizDespesas();
db::Recordset CriaMatrizDocumentos();
db::Recordset CriaMatrizImpostos();

} // namespace ambrel
