// The entry-document writer's queries and line mappings, apart from its loop so that each can be run
// or checked on its own: the source query of the entry items, the C100 and C101
// lines of a document's first row, and the entry C190 line of one pre-aggregated group.
#pragma once

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// The entry items of the file's branches and period, one row per item, ordered by branch, document
// and item, with the per-document totals joined to every row; when the file can have C101 lines
// (ApuraC101), also VLR_DAR_ORIG: the DAR to the destination of the output invoice linked to the
// entry (CD_NF_SAI), each DAR row once, 0 without one.
std::string Sql_Entradas_C100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                              int16_t exportacao);

// Whether the file's documents (entries and outputs) can have a C101 line: the layout's (from 010),
// whether or not the month has a saved DIFAL apuração, so that a document's DIFAL always reaches the file
// and a month without its E300 is refused by the check rather than published without both.
bool ApuraC101(const ContextoGeracao& g);

// The ICMS rate from one state to another (EST_TRIB_ALIQ_ICMS; the internal rate when both are the
// same); nullopt when there is no row or its rate is NULL.
std::optional<Decimal> AliquotaIcms(const std::string& ufOrigem, const std::string& ufDestino);

// "NF <number> da filial <branch>": how messages name an entry document.
std::string NomeDocumentoEntrada(const db::Leitor& rs);

// What the C100 of a document leaves for the rest of the document.
struct CabecalhoEntrada {
    Registro c100{"C100"};
    Decimal totalDocumento;        // VL_DOC read back; 0 for the short line
    bool documentoRegular = false; // COD_SIT was set to "00" or "06" (the C101 gate)
    bool curta = false;            // the short line (C100EntradaCurta): no child line outside the export
};

// Whether an entry's C100 is the short line of a cancelled (not in the export file), denied or unused
// number (layouts before 017; from 017 only a cancelled one): its identification only and, outside the
// export file, no child line (CondicaoEntradaComFilhos says which documents keep theirs, in SQL).
bool C100EntradaCurta(int versao, int16_t exportacao, long long sts, long long denegada, long long inutilizado);

// The C100 line of the document whose first item row `rs` stands on.
CabecalhoEntrada RegistroC100Entrada(const db::Leitor& rs, const ContextoGeracao& g, const OpcoesGeracao& o,
                                     int16_t exportacao);

// Whether the document can have a C101 (ApuraC101, linked output invoice, the regular-document mark).
bool ConsultaC101(const db::Leitor& rs, const ContextoGeracao& g, bool documentoRegular);
// The C101 line from the source row and its VLR_DAR_ORIG and VLR_DAR_DEST; nullopt when VLR_DAR_ORIG
// is not above 0.
std::optional<Registro> RegistroC101Entrada(const db::Leitor& rs, const Decimal& vlrDarOrig,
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
EntradaC190 LeEntradaC190(const db::Leitor& rs, int16_t indOper, int16_t flagDesoneradoDesconto,
                          std::string_view documento);

// The C190 fields of one group as an analytic line (amounts in layout order: VL_OPR, VL_BC_ICMS, VL_ICMS,
// VL_BC_ICMS_ST, VL_ICMS_ST, VL_RED_BC, VL_IPI).
LinhaAnalitica LinhaC190Entrada(const EntradaC190& e, const ContextoGeracao& g);
Registro RegistroC190(const LinhaAnalitica& l);

// Writes the C190 line of one group.
void GeraReg_Sped_C190_Registro_Analitico_Entrada(ContextoGeracao& g, const EntradaC190& e);

// The complements of a document, on its first row: the late-cancellation group (C110 "CANNFE", C111)
// and, outside MG with CHK_NF_COMPL_DARE ticked, the DARE group (C110 "DARE", C111, C112). VALOR_DARE is
// a Brazilian number; any other text stops the file naming the document.
std::vector<Registro> RegistrosComplementoEntrada(const db::Leitor& rs, const ContextoGeracao& g,
                                                  const OpcoesGeracao& o);

// The C170 line of an entry item: the normal layout (37 fields before layout 013, 38 from 013) or the
// export layout. An item with a DARE has its ICMS-ST left out of this line only.
Registro RegistroC170Entrada(const db::Leitor& rs, const ContextoGeracao& g, bool exportacao);
void GeraReg_Sped_C170_Itens_Entrada(ContextoGeracao& g, const db::Leitor& rs, bool exportacao);

// A lot number that C173 reports: the trimmed text is not empty and is not a number of 0 or less
// ("AB12" yes; "0", "-1", "" and NULL no).
bool LoteInformado(const db::Valor& nrLote);
// The C173 line of the item's lot, when the lot rule writes one (box unticked, a medicine of a lot
// operator, a lot number).
std::optional<Registro> RegistroC173(const db::Leitor& rs, const OpcoesGeracao& o);

// The values of a finished document that its closing reads (from its last item row).
struct DocumentoEntrada {
    long long filial = 0;
    long long documento = 0;
    std::string nome;
    int16_t indOper = 0;
    int16_t stsNf = 0;
    int16_t tpMov = 0;
    Decimal aliquotaInterna; // the item internal rate ALIQ_ICMS_INTERNO
    Decimal totalDocumento;  // VL_DOC of its C100; 0 for a short line
    std::string uf;          // the participant's state
    int16_t microEmpresa = 0;
    Decimal baseSimples, valorSimples, aliquotaSimples;
    int32_t possuiDare = 0;
    int16_t desoneradoDesconto = 0;
};

// The C195/C197 lines of a finished document by the branch's state (PR and RO: DIFAL and Simples; MG:
// DARE; SP: retained and substituted ICMS). `aliquotaInternaFilial` is the branch's internal rate, or
// nullopt when EST_TRIB_ALIQ_ICMS has none: a DIFAL line that needs a missing rate, or an internal rate
// of 100, stops the file naming the document and the two states.
//
// What the adjustments read from the database is read before the items' walk (LeAjustesEntrada), as
// no statement may go while the items' rows are pending: the interstate rates into the branch's state
// and, by document, the DARE items (MG) and the CFOP sums (SP), few rows a month.
struct LeiturasAjustesEntrada {
    std::map<std::string, std::optional<Decimal>> aliquotas; // by the origin state
    LinhasPorDocumento dare, cfops;
};
LeiturasAjustesEntrada LeAjustesEntrada(const ContextoGeracao& g);
void AjustesEntrada(ContextoGeracao& g, const DocumentoEntrada& d,
                    const std::optional<Decimal>& aliquotaInternaFilial, LeiturasAjustesEntrada& leituras);

// DIFAL of the PR and RO rule, exact: R_int/100 x (V - V x R_inter/100) / (1 - R_int/100) - R_inter/100 x V.
Decimal DifalEntrada(const Decimal& v, const Decimal& aliquotaInterna, const Decimal& aliquotaInterestadual);

// The conditions of the entry writer's source on the staging table under `alias` ("SPED."): what the
// writer reads, for the probes that block 0 makes of it.
std::string CondicaoEntradasC100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 int16_t exportacao, const std::string& alias);

// The denied and unused entries the entry writer leaves out (from layout 017 outside the export file, or
// when the branch setting asks it), as " AND ..." on the staging table under `alias`; empty when it
// writes them. Block 0 applies it too, so that no code only such a document names is declared.
std::string FiltroDenegadasEntradas(const ContextoGeracao& g, int16_t exportacao, const std::string& alias);
// The entries of a file for the authority whose C100 the entry writer writes with its items, as " AND ..."
// on the staging table under `alias`: neither left out (FiltroDenegadasEntradas) nor written short
// (CondicaoEntradaComFilhos, from C100EntradaCurta). Block 0 declares the units, items and natures of
// these only, in every layout.
std::string FiltroEntradasComItens(const ContextoGeracao& g, const std::string& alias);

} // namespace ambrel::fiscal
