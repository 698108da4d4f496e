// The entry-document writer's queries and line mappings, apart from its loop so that each can be run
// or checked on its own: the source query of the entry items, the C101 query, the C100 and C101
// lines of a document's first row, and the entry C190 line of one pre-aggregated group.
#pragma once

#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::fiscal {

// The entry items of the file's branches and period, one row per item, ordered by branch, document
// and item, with the per-document totals joined to every row.
std::string Sql_Entradas_C100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                              int16_t exportacao);

// The DAR values of an output invoice linked to an entry, each DAR row once.
std::string Sql_C101(long long filial, long long cdNfSai);

// The branch's internal ICMS rate (EST_TRIB_ALIQ_ICMS, origin and destination the branch's UF); 0
// when there is no row or its rate is NULL.
Decimal AliquotaInternaFilial(const ContextoGeracao& g);

// "NF <number> da filial <branch>": how messages name an entry document.
std::string NomeDocumentoEntrada(const db::Recordset& rs);

// What the C100 of a document leaves for the rest of the document.
struct CabecalhoEntrada {
    Registro c100{"C100"};
    Decimal totalDocumento;        // VL_DOC read back; 0 for the short line
    bool documentoRegular = false; // COD_SIT was set to "00" or "06" (the C101 gate)
};

// The C100 line of the document whose first item row `rs` stands on.
CabecalhoEntrada RegistroC100Entrada(const db::Recordset& rs, const ContextoGeracao& g,
                                     const OpcoesGeracao& o, int16_t exportacao);

// Whether the C101 query runs for the document (version, DIFAL apuração, linked output invoice, the
// regular-document mark).
bool ConsultaC101(const db::Recordset& rs, const ContextoGeracao& g, bool documentoRegular);
// The C101 line from the source row and the C101 query's VLR_DAR_ORIG and VLR_DAR_DEST; nullopt when
// VLR_DAR_ORIG is not above 0.
std::optional<Registro> RegistroC101Entrada(const db::Recordset& rs, const Decimal& vlrDarOrig,
                                            const Decimal& vlrDarDest);

// The arguments of the entry C190 writer: one pre-aggregated group of a document.
struct EntradaC190 {
    int16_t notaCupom = 0;
    std::string cst;
    std::string cfop;
    Decimal aliquota, vlrOperacao, vlrOutrasDespesas, vlrBaseIcms, vlrIcms, vlrIcmsSubs, vlrIpi, vlrFecopSt,
        vlrFrete, icmsDare, vlrIcmsDesonerado, vlrBaseSubs;
    int16_t indOper = 0;
    int16_t flagDesoneradoDesconto = 0;
    int16_t flagMicroEmpresa = 0;
};

// The group read from a pre-aggregated row (NULL amounts stop the file, naming the document).
EntradaC190 LeEntradaC190(const db::Recordset& rs, int16_t indOper, int16_t flagDesoneradoDesconto,
                          std::string_view documento);

// The C190 fields of one group as an analytic line (amounts in layout order: VL_OPR, VL_BC_ICMS, VL_ICMS,
// VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC, VL_IPI).
LinhaAnalitica LinhaC190Entrada(const EntradaC190& e, const ContextoGeracao& g);
Registro RegistroC190(const LinhaAnalitica& l);

// Writes the C190 line of one group.
void GeraReg_Sped_C190_Registro_Analitico_Entrada(ContextoGeracao& g, const EntradaC190& e);

} // namespace ambrel::fiscal
