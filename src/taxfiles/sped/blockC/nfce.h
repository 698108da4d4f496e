// The consumer sales of block C documented by NFC-e (model 65) and by CF-e SAT (model 59): the one
// selection of sales that their writers share, the documents read from it, and the key, series and
// situation of a document.
//
// A selection row is one group of one sale's items (tax code, CFOP, rate, item status, tax kind and the
// tax code's flags) with the sale's header repeated, or one voided number. The rows of one document
// are adjacent (ordered by branch, document and kind of document); the writers read one document at a
// time and write its analytic lines through the analytic-line merger.
#pragma once

#include "platform/data_hora.h"
#include "platform/db/leitor.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// Which sales a selection reads and which rules it applies to their items.
struct SelecaoVendas {
    enum class Origem {
        Periodo,      // the period's own sales (PDV_VD by DT_VD)
        VinculoSat,   // sales with a type-1 SAT link whose DT_VENDA falls in the period
        Extemporanea, // PDV_VD_SPEED by DT_REF
    };
    Origem origem = Origem::Periodo;
    // The items' rules of the plain NFC-e writer and the SAT coupons: the item's own CFOP first, the
    // Simples Nacional rule, a service item without base, rate or tax, and the rate only for codes
    // ending in 00, 20 or 02. Without them: the CFOP from the tax code and every item's rate.
    bool regrasCompletas = true;
    // The plain writer's tax-code table (EST_TRIB of the branch's regime, its ISENTO and ICMS flags;
    // an item whose code has no row is left out, unless it is marked as billed on a service receipt), the
    // reduced base and the tax rounded per item.
    bool tabelaTributos = false;
    // Without the table: the ISENTO and ICMS flags of the item's code when it has its row (a code without
    // it gives ISENTO 1, so that it adds nothing to São Paulo's exempt-and-other total).
    bool flagsTributos = false;
    // The items billed on a service receipt (declared by the receipt alone) as groups of their own,
    // RECIBO_SERVICO 1, whatever their tax: the writers leave them out of the analytic lines and take
    // their share off the sale's C100; a sale with nothing else active is not declared.
    bool marcaRecibosServico = false;
    bool somenteIcms = false;         // items of ICMS only (TIPO_IMPOSTO 0 or NULL)
    bool bloqueiaCancelados = false;  // leaves out sales whose NFC-e has a cancellation record (TP_EMIS)
    bool excluiXml = false;           // leaves out the sales held in TMP_ZBT_CUPONS_ICMS
    // leaves out the sales the XML writer declares: held in TMP_ZBT_CUPONS_ICMS and dated in the period
    // (less those "Retira" leaves out for a type-0 link)
    bool excluiDeclaradasXml = false;
    bool retiraSatTipo0 = false;      // leaves out sales with a type-0 SAT link
    bool excluiVinculadasSat = false; // leaves out sales that the SAT-linked selection brings
    bool cupomSat = false;            // CF-e SAT coupons: NR_MFE above 0, model 59 in the sale's key
};

// The grouped selection of `s` for the file's branches and period: one row per group of a sale's
// items. Columns: CD_DOC, TIPO_DOC (0 sale, 1 extemporaneous sale, 2 voided number), CD_FILIAL,
// NR_DOC, MODELO, CHAVE, CHAVE_PDV, SERIE, DT_EMI_NF, VLR_MERC, VLR_DESC, VLR_DESC_RATEIO,
// VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, STS_NF, INUTILIZADO, EXTEMP, NR_MFE, CST_ICMS, CFOP, TX_ICMS_IT,
// VLR_CONT, VLR_BASE_ICMS_IT, VLR_ICMS_IT, VL_RED_BC, ST_IT, TIPO_IMPOSTO, ISENTO, ICMS,
// VENDA_FLAG_RESS, RECIBO_SERVICO. Without ORDER BY, so that selections can be joined by UNION ALL.
std::string Sql_Vendas_NFCe(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            const SelecaoVendas& s);
// The voided numbers of the branches in the period, with the columns of Sql_Vendas_NFCe: only those
// of a series that a till of their branch uses.
std::string Sql_Inutilizadas_NFCe(const OpcoesGeracao& o, const std::string& filiais);
// The order of every selection of documents.
inline const char* kOrdemVendasNFCe = " ORDER BY CD_FILIAL, CD_DOC, TIPO_DOC";

// The selection of the plain writer: the period's sales (less those with a type-0 SAT link when
// "Retira" is ticked) and, unless the layout version or the branch setting leaves them out, the voided
// numbers. Every NFC-e writer leaves the items billed on a service receipt out of its analytic lines
// and their share out of the C100 (these selections mark them) and, from layout 017 or when the branch
// blocks them, the sales whose NFC-e was denied or voided.
std::string Sql_NFCe(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// The selection of the SAT-linked writer: the period's sales (less those that a type-1 link brings
// into the second half), the SAT-linked sales (less those the XML writer declares in the same file) and,
// when the company asks for the extemporaneous sales (FLAG_GERA_VENDAS_EXTEMPORANEAS not empty), the
// text of mSqlNFCeExtemporanea.
std::string Sql_NFCe_Sat(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// mSqlNFCeExtemporanea: " UNION ALL " and the extemporaneous sales of the period.
void Monta_Sql_NFCe_Extemporanea(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// The selection of the SAT coupons (C800/C850).
std::string Sql_Cupons_SAT(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// The sales held in TMP_ZBT_CUPONS_ICMS, one row per sale, with the XML discount, base and ICMS, and
// the value (VLR_SERVICO_RPS) and discount (VLR_DESC_RPS) of their items billed on a service receipt.
// A sale whose items, or whose active items, are all on a service receipt is left out.
std::string Sql_NFCe_Xml(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// The analytic groups of the period's XML sales, one row per group, ordered by branch and sale (CD_FILIAL,
// CD_VD, CST_ICMS, CFOP, TX_ICMS_IT, VLR_CONT, VLR_BASE_ICMS, VLR_ICMS_IT and VLR_ISENTOS, its São Paulo
// exempt-and-other value): from the XML items, and the fallback from the sales' own items.
std::string Sql_NFCe_Xml_Itens(const OpcoesGeracao& o, const std::string& filiais);
std::string Sql_NFCe_Xml_Itens_Venda(const OpcoesGeracao& o, const std::string& filiais);

// The export file's item rows (V_PDV_VD_NFCE), ordered by branch, sale and item.
std::string Sql_NFCe_Export(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// The items of the NFC-e sales that `condicao` selects (over PDV_VD and PDV_VD_IT), each with the
// values of its analytic group: CD_EMP, CD_FILIAL, CD_VD, VLR_CONT, CST_ICMS (the code's last two
// characters), CFOP, VLR_TOT_BASE, TX_ICMS_IT (the effective rate) and VLR_IMPOSTO. A sale counts only
// with an NFC-e, once however many it links.
std::string Sql_Itens_C190_NFCe(const std::string& condicao);
// The analytic groups of one NFC-e sale computed from its items (C190 of a sale by CST, CFOP and rate).
std::string Sql_C190_NFCe_Venda(long long filial, long long venda);

// One group of a document's items.
struct GrupoNFCe {
    std::string cst, cfop;
    Decimal aliquota;
    db::Valor vlrCont, vlrBase, vlrIcms, vlRedBc;
    Decimal descRateio;
    long long stIt = 0, tipoImposto = 0, isento = 0, icms = 0;
    bool ress = false;
    bool recibo = false; // items billed on a service receipt (RECIBO_SERVICO)
};

// One document of the selection: its header (from its first row) and its groups.
struct DocumentoNFCe {
    long long filial = 0, codigo = 0, tipoDoc = 0;
    std::string nrDoc, modelo, chave, chavePdv, serie;
    db::Valor data, vlrMerc;
    Decimal vlrDesc, baseCab, icmsCab;
    long long stsNf = 0, inutilizado = 0, extemp = 0, nrMfe = 0;
    long long cfeC800 = 0; // 1 when the SAT coupons' writer declares the sale (CFE_C800)
    std::vector<GrupoNFCe> grupos;

    // "NFC-e 77321 série 1 da filial 3" (a CF-e by its number) for the messages that stop the file.
    std::string nome() const;
    // The sale's discount on the items plus the discount shares of its groups (not those billed on a
    // service receipt).
    Decimal descontoTotal() const;
};

// Walks the reader's rows one document at a time (break on branch, kind and code), advancing the
// window's progress bar per row.
void PercorreDocumentosNFCe(ContextoGeracao& g, db::Leitor& rs,
                            const std::function<void(const DocumentoNFCe&)>& documento);

// Opens a selection of the consumer-sale writers with the window's texts ("Pesquisando...", then
// `gerando` and the first row's branch in three digits); false, with the progress bar reset, when it
// has no row.
bool AbreVendasNFCe(ContextoGeracao& g, db::Leitor& rs, const std::string& sql, const std::string& filiais,
                    const std::string& gerando);

// The key digits a document declares: the linked document's key, else the sale's own.
std::string ChaveDocumentoNFCe(const DocumentoNFCe& d);

// A CF-e SAT is declared in C800/C850 alone, at every layout the program writes: true for a sale whose
// declared key has model 59, which the NFC-e writers then leave out. Such a sale that the SAT coupons' writer does not
// declare (no CF-e number, or outside its selection) stops the file naming the branch and the sale.
bool CFeSomenteNoC800(const ContextoGeracao& g, const DocumentoNFCe& d);

// Key, series and situation of a document.
struct SituacaoNFCe {
    std::string chave; // the key digits written in CHV_NFE (empty when the rule clears it)
    std::string serie; // three digits, or empty
    std::string codSit;
    bool marcaCurta = false; // the short-key cancellation mark: a short record without analytic lines
    // Fields 10 to 22 of the C100 are filled.
    bool completo(const DocumentoNFCe& d) const { return d.stsNf == 0 && !marcaCurta; }
};
enum class RegraSituacao {
    Plana,      // the plain writer: by layout version; model 59 marks the document
    VinculoSat, // the SAT-linked and XML writers: 01 and 03 for extemporaneous documents
};
SituacaoNFCe SituacaoDocumentoNFCe(const DocumentoNFCe& d, RegraSituacao regra, int versao);

// The model-65 C100 of a sale; VL_DESC, VL_BC_ICMS and VL_ICMS as given (the XML writer's come from
// the XML).
Registro RegistroC100NFCe(const DocumentoNFCe& d, const SituacaoNFCe& s, const Decimal& vlDesc,
                          const Decimal& baseCab, const Decimal& icmsCab);

// The company's setting GERA_SPED_XML (0 when absent) into mGeraSpedXml: the XML writer runs when it
// is above 0.
void LeGeraSpedXml(ContextoGeracao& g);

// The C190 lines of one NFC-e sale computed from its items, one per CST, CFOP and rate. No step of the
// generation calls it: the NFC-e writers write their analytic lines themselves.
void GeraReg_Sped_C190_Registro_Analitico_NFCe(ContextoGeracao& g, long long filial, long long venda);

// The analytic line of a pre-aggregated row (CST_ICMS, CFOP, TX_ICMS_IT, VLR_CONT and the base and ICMS
// columns named): VL_OPR, VL_BC_ICMS and VL_ICMS, "0" for the rest.
LinhaAnalitica LinhaAnaliticaNFCe(const db::Recordset& rs, std::string_view cst, std::string_view base,
                                  std::string_view icms, const std::string& documento);

// The analytic lines of a merger (C190, C850): codes, rate, amounts and an empty COD_OBS.
void EscreveAnaliticasNFCe(ContextoGeracao& g, std::string_view registro, MescladorAnalitico& m);

// The C800 of a CF-e SAT coupon; a cancelled one in its short form (COD_SIT 05 for a voided coupon in an
// export file, which keeps its values).
Registro RegistroC800(const DocumentoNFCe& d, int16_t exportacao);

constexpr const char* kStatusPesquisaNFCe =
    "Registro: NFC-e Nota Fiscal ao Consumidor Eletrônica - Pesquisando... Filial(is) ";
constexpr const char* kStatusGeraNFCe =
    "Registro: Registro: NFC-e Nota Fiscal ao Consumidor Eletrônica - Gerando... Filial ";

} // namespace ambrel::fiscal
