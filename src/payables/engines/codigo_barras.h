// A payable title's bank-slip bar code and the change audit of a title. Setting a bar code audits
// the title's old one, removes it with the title's DDA link, refuses digits that another title of
// the branch already carries, and stores the new digits.
#pragma once

#include <optional>
#include <string>

#include "platform/data_hora.h"
#include "platform/decimal.h"

namespace ambrel {

// One row of PG_CRED_ALT_AUDIT. TP_MOV_REGISTRO 0 = manual (1 DDA inclusion, 2 DDA reversal,
// anything else a DDA change).
struct AuditoriaDuplicata {
    int cdFilial = 0;
    std::string nrDp;
    Decimal vlrPrincipal, vlrDesc, vlrDev, vlrNovaDev, vlrJuros, vlrTaxa, vlrImposto, vlrLiquido;
    std::optional<DataHora> dtVencto;
    long cdUsu = 0;
    std::string cdBarrasBoleta;
    long cdPgCred = 0;
    int tpMovRegistro = 0;
    std::string caminhoNomeArquivo;
};

bool GravaAuditoriaDuplicata(const AuditoriaDuplicata& a);

// The bar codes joined to their titles, for a lookup by code or by title.
inline constexpr const char* kCodigosBarrasTitulos =
    "PG_CRED_CD_BARRAS INNER JOIN PG_CRED ON PG_CRED_CD_BARRAS.CD_EMP = PG_CRED.CD_EMP AND "
    "PG_CRED_CD_BARRAS.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_CRED_CD_BARRAS.CD_PG_CRED = PG_CRED.CD_PG_CRED";

// The digits a title stores for a bar-code text; empty when it holds none but zeros (no bar code).
std::string DigitosCodigoBarras(const std::string& codigoBarras);

// Sets or replaces the title's bar code; an empty text, or one without a digit other than 0, only
// removes the old one. Digits on another title of the branch raise error 9999 ("Advertência").
bool GravaCodigoBarras(int cdFilial, long cdPgCred, const std::string& codigoBarras);

} // namespace ambrel
