// The electronic book's fiscal entries E020/E025: the pass's selection, one E025 line's amounts, the
// totals of a document and the two lines. The writer GeraReg_Livro_E020_LancamentoFiscal is declared
// with the other block E writers in blocos_livro.h.
#pragma once

#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// The invoices of `tipo` (0 entries, 1 exits) of the branches and period, one row per document and
// tax group (CFOP, rate, series kind, movement type and, for entries, the DAR part), each document's
// rows together.
std::string SqlLivroE020(const OpcoesGeracao& o, const std::string& filiais, int16_t tipo);

// The amounts of the E025 line of the current row, to the cent as written: accounting value (field 3),
// base (4), rate (5), ICMS (6), ICMS-ST (7; `temSt` false writes "0" and adds 0), exempt (9) and other
// value (10).
struct ValoresE025 {
    Decimal contabil, base, aliquota, icms, st, isento, outros;
    bool temSt = false;
};
ValoresE025 ValoresLivroE025(const db::Recordset& rs);
Registro RegistroLivroE025(const db::Recordset& rs, const ValoresE025& v);

// The totals of one document's E020: the sums of its E025 lines' fields 3, 4, 6, 7, 9 and 10.
struct TotaisDocumentoE020 {
    Decimal contabil, base, icms, st, isento, outros;
};
// The totals of the document whose first row is at 0-based `posicao`; leaves the set after its last row.
TotaisDocumentoE020 CalculaTotais_E025(db::Recordset& rs, long posicao);

// The E020 of the document of the current row: its amounts empty when cancelled (STS_NF 1).
Registro RegistroLivroE020(const db::Recordset& rs, const TotaisDocumentoE020& t);

} // namespace ambrel::fiscal
