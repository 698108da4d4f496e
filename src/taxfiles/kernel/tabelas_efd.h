// The code tables of the EFD ICMS/IPI that the file check reads, from the program's own copy beside the
// layout tables (kernel/layouts/efd_icms_ipi/, SOURCE.md there): the CFOP table with each code's
// direction, table 4.3.1 of the ICMS tax situation (and the Simples Nacional codes) and the guide's
// "Valores válidos" lists, by register and field; the IBGE municipalities and the CEST codes.
//
//     DirecaoCfop("5102");                      // 'S'; 'E' for 1102; 0 for a code outside the table
//     CstIcmsValido("060");                     // true; "099" and "0600" are not
//     ValoresValidosEfd("C100", "IND_PGTO");    // {"0", "1", "2", "9"}; nullptr when the guide gives none
//     MunicipioIbge("5300108");                 // Municipio::NaTabela; 5300109: DigitoErrado
#pragma once

#include "taxfiles/kernel/leiaute_efd.h"

#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// The code tables as built into the program (cfop.csv, cst-icms.csv, valores-validos.csv,
// municipios-ibge.csv, cest.csv).
const std::vector<TabelaEmbutida>& TabelasCodigosEfd();

// 'E' for an entry CFOP (first digit 1, 2 or 3), 'S' for an output one (5, 6 or 7); 0 when the code is
// not in the table.
char DirecaoCfop(std::string_view cfop);

// An ICMS CST of three characters: origin (table A) and situation (table B), or a Simples Nacional code.
bool CstIcmsValido(std::string_view cst);

// A document's situation (table 4.1.2, COD_SIT) when it is written late: regular 00 becomes 01, cancelled
// 02 becomes 03, complementary 06 becomes 07; the others have no late form.
std::string SituacaoExtemporanea(std::string_view codSit);

// A cancelled, denied or unused number (table 4.1.2, COD_SIT 02 to 05): the guide has the document
// written in its short form, without amounts nor child lines.
bool SituacaoSemValores(std::string_view codSit);

// The values the guide admits in a field; nullptr when it lists none.
const std::vector<std::string>* ValoresValidosEfd(std::string_view registro, std::string_view campo);

// A seven-digit IBGE municipality code against the table: in it; absent but with a right check digit (a
// municipality created after the table's date: the table may lag); absent with a wrong check digit;
// its first two digits no state's code; not seven digits. The table wins: its nine codes that do not
// follow the check digit are in it.
enum class Municipio { NaTabela, ForaDaTabela, DigitoErrado, SemUf, Ilegivel };
Municipio MunicipioIbge(std::string_view codigo);
// The IBGE check digit of a municipality from its first six digits: weights 1, 2, 1, 2, 1, 2, the
// digits of each product summed, (10 - sum mod 10) mod 10.
char DigitoMunicipioIbge(std::string_view primeiros6);
// The state (UF) of a municipality of the table; empty when it is not in it.
std::string_view UfDoMunicipioIbge(std::string_view codigo);

// A CEST code of the table (seven digits).
bool CestNaTabela(std::string_view cest);

// The apuração field that takes the ICMS of a document's adjustment (C197, D197) by its code (table 5.3,
// UF + kind + use + sequence): kind 0, 1 or 2 a credit (E110 VL_AJ_CREDITOS), 3, 4 or 5 a debit
// (VL_AJ_DEBITOS), each with use 0 or 3 to 8; kind 6 with use 0 a deduction (VL_TOT_DED). Informative
// codes: none. ParcelaDoAjusteE210: the same kinds with use 1 (ICMS-ST), for E210's VL_AJ_CREDITOS_ST,
// VL_AJ_DEBITOS_ST and VL_DEDUCOES_ST.
enum class ParcelaAjuste { Nenhuma, Debito, Credito, Deducao };
ParcelaAjuste ParcelaDoAjusteE110(std::string_view codigo);
ParcelaAjuste ParcelaDoAjusteE210(std::string_view codigo);

} // namespace ambrel::fiscal
