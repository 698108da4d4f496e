// SPED block C output documents: invoices, NFC-e and SAT coupons.
#pragma once

#include "platform/db/leitor.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ambrel::fiscal {

void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao& g, const OpcoesGeracao& o,
                                             const std::string& filiais, int16_t mGeraExportacao);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                                         const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(ContextoGeracao& g, const OpcoesGeracao& o,
                                                  const std::string& filiais);
void GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       const std::string& filiais);

// --- Output invoices ---

// What a valid output invoice hands to its analytic lines when they are written from its own items:
// the codes of its last valid item and the sums of all its valid items.
struct AcumuladorSaida {
    std::string cfop;
    int16_t tpMov = 0, notaCupom = 0, difal = 0, isento = 0, icms = 0, buscarC190 = 0;
    std::string cstIcms;
    Decimal aliqIcms;
    Decimal vlrItem, vlrOutrasDespesas, vlrBaseIcms, vlrIcmsIt, vlrProdFrete, vlrIpiIt, vlrFecopSt,
        vlrBaseSubs, vlrIcmsSubs, vlrIcmsRet;
};

// What the branch's return rule made of a purchase return's analytic lines, when it rewrote at least one
// of its groups (an ICMS-ST item reported as CST x60 without ICMS): the sums of the C190 lines written for
// it, which its C100 then carries, and whether the rule cleared their ICMS-ST too (the groups read from
// the database; the summed values keep theirs).
struct SomasC190Devolucao {
    Decimal baseIcms, icms, baseSt, icmsSt;
    bool zeraSt = false;
};

// The analytic lines (C190 and their C195/C197) of a valid output invoice: read from the database by
// the invoice's key, or written from the summed values; the sums of a return the rule rewrote.
std::optional<SomasC190Devolucao> GeraReg_Sped_C190_Registro_Analitico(ContextoGeracao& g,
                                                                       const OpcoesGeracao& o,
                                                                       long long filial, long long documento,
                                                                       int16_t indOper, int16_t notaCupom,
                                                                       int16_t exportacao);
std::optional<SomasC190Devolucao> GeraReg_Sped_C190_Registro_Analitico_Sem_Pesquisa(ContextoGeracao& g,
                                                                                    const OpcoesGeracao& o,
                                                                                    const AcumuladorSaida& a,
                                                                                    int16_t exportacao);
// Whether the return rule rewrites the summed values' line (setting 1, a purchase return whose last
// valid item has a CST ending in 10, 30 or 70).
bool RegraDevolucaoSemPesquisa(const ContextoGeracao& g, const AcumuladorSaida& a);

// The query of an invoice's analytic groups, by the variant its kind asks for: 'A' coupon invoice of an
// export file, 'B' coupon invoice outside Paraná (CST 90), 'C' coupon invoice in Paraná, 'D' ordinary
// invoice with the return rule (the ICMS-ST items of purchase returns as CST x60 without ICMS, each such
// group marked by NA_REGRA_DEVOLUCAO 1), 'E' ordinary invoice. Rows ordered by CST, CFOP and rate.
char VarianteC190Saida(const ContextoGeracao& g, int16_t notaCupom, int16_t exportacao);
std::string Sql_Saidas_C190(const ContextoGeracao& g, long long filial, long long documento,
                            int16_t notaCupom, int16_t exportacao);

// One row of that query.
struct GrupoC190Saida {
    std::string cst, cfop;
    Decimal aliquota, operacao, baseIcms, icms, baseSubs, icmsSubs, ipi, outrasDespesas, frete, fecopSt;
};
// The C190 of one group, and the C190 of the summed values (whose codes and values the state rules
// adjust first, as the closing steps then read them).
LinhaAnalitica LinhaC190Saida(const ContextoGeracao& g, const OpcoesGeracao& o, const GrupoC190Saida& c,
                              int16_t indOper, int16_t notaCupom, int16_t exportacao);
LinhaAnalitica LinhaC190SaidaSemPesquisa(const ContextoGeracao& g, const OpcoesGeracao& o, AcumuladorSaida& a,
                                         int16_t exportacao);

// One C197 line per row of the DIFAL record set, under the observation just written; adds their ICMS to
// mVlTotalC197.
void GeraReg_Sped_C197_Ajustes(ContextoGeracao& g, const std::string& codAjuste,
                               const std::string& descricao);

// The query of the period's analytic groups of one variant, for the valid documents of the outputs'
// walk that are coupon invoices (`cupons`) or not: the per-invoice query's rows, with the invoice's
// branch and number (FILIAL_C190, NF_C190) first, ordered by them.
std::string Sql_Saidas_C190_Periodo(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                    bool cupons, int16_t exportacao);

// The two analytic writers as the output-invoice writer calls them (a test may record the calls).
// Once `lePeriodo` has read the period's groups, `pesquisa` takes an invoice's groups from them
// (invoices in branch and number order) instead of querying them. Each gives the sums of a return the
// rule rewrote (SomasC190Devolucao).
struct AnaliticosSaida {
    virtual ~AnaliticosSaida();
    virtual void lePeriodo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                           int16_t exportacao);
    virtual std::optional<SomasC190Devolucao> pesquisa(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       long long filial, long long documento, int16_t indOper,
                                                       int16_t notaCupom, int16_t exportacao);
    virtual std::optional<SomasC190Devolucao> semPesquisa(ContextoGeracao& g, const OpcoesGeracao& o,
                                                          const AcumuladorSaida& a, int16_t exportacao)
    {
        return GeraReg_Sped_C190_Registro_Analitico_Sem_Pesquisa(g, o, a, exportacao);
    }

  private:
    struct Periodo {
        LinhasPorDocumento cupons, outras;
    };
    std::unique_ptr<Periodo> periodo_;
};
void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao& g, const OpcoesGeracao& o,
                                             const std::string& filiais, int16_t mGeraExportacao,
                                             AnaliticosSaida& analiticos);

// The output documents of the file's branches and period that the writer reads (`alias` prefixes each
// column, e.g. "TEMP."), and of those the item rows that get a C170 line: the items of valid
// non-electronic invoices, and in an export file every item. Block 0 declares what these rows name.
// SaidasForaDoArquivoSql is the part of that condition by which the file's settings leave documents
// out (" AND ..." terms, empty when none): the cancelled outputs of an export file under
// CHK_REG_CANC_EXP, the electronic ones without a key under BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED, and
// the denied and voided ones from layout 017 outside the export file or under
// BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA. The denied and voided flags read a NULL as 0 always
// (SemDenegadaInutilizadaSql), as the C100 line reads them. `nuloComoZero`: the status and the series
// kind (STS_NF, TP_SR_NFE) left NULL read as 0 too, so that only the documents whose flags say so are
// left out; otherwise those terms are the output query's own.
std::string SaidasForaDoArquivoSql(const ContextoGeracao& g, const OpcoesGeracao& o, int16_t exportacao,
                                   const std::string& alias, bool nuloComoZero = false);
std::string CondicaoSaidasC100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               int16_t exportacao, const std::string& alias);
std::string CondicaoSaidasC170(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               int16_t exportacao, const std::string& alias);
// The join that keeps the output items (`itens`: V_EST_NF_SAI or its alias) of the valid documents
// (STS_NF 0) of those, each document once; `tipoMov` narrows the documents (" AND S.TP_MOV = 28"). The
// month's documents lead and each seeks its own items: a month costs its own rows, not its rows times
// the items the tables hold.
std::string JuncaoDocumentosSaida(const ContextoGeracao& g, const OpcoesGeracao& o,
                                  const std::string& filiais, int16_t exportacao, const std::string& tipoMov,
                                  const std::string& itens);
// The movements no output writer declares (freight 29, electricity and gas 45, water 46, communication 47
// and 63): their output documents are left out of the output query, so that one of them in the period
// (or without a readable DT_ENT_SAI, issued in it or without a readable issue date) of the file's
// branches stops the run before any file is written, naming its branch, number, movement and model.
// The file's settings (`g`: layout, branch settings; `exportacao`) leave out what they leave out of the
// output query (SaidasForaDoArquivoSql): such a document is in no file whatever its movement.
std::string SqlSaidaSemRegistro(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                int16_t exportacao);
void ExigeSaidasComRegistro(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            int16_t exportacao);
// Those documents and the ones the period would drop for want of a readable DT_ENT_SAI (issued in the
// period or without a readable issue date): a NULL in a column the writer requires stops the file.
void ExigeSaidasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                      int16_t exportacao);
// Their dates alone: the check of a month the run writes no file of (no movement of the branch, or the
// file without movement), where an output the period places only by a date that is no date
// ('2024-02-30'), or by none, must still stop the run.
void ExigeDatasSaidasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                           int16_t exportacao);

// The output items of the file's branches and period, one row per item, ordered by branch, document
// and item.
std::string Sql_Saidas_C100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                            int16_t exportacao);
// The coupons an invoice issued for coupons refers to: sales linked directly (codPed 0) or the sales
// of its grouped order.
std::string Sql_Cupons_C114(long long filial, long long documento, long long codPed);
// One valid invoice issued for coupons (STS_NF 0, movement type 28) of the file's C100 lines whose C110
// "999" and C114 lines will be written: it refers to coupons as Sql_Cupons_C114 finds them. Rows when the
// file's block 0 declares the information 999 and the coupon-link observation.
std::string Sql_Existe_Nota_Cupons(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// SER of an output invoice: "U" for a series that starts with U, else its digits, at least three
// (never cut: a longer series stops the file at C100's field size); empty without digits.
std::string SerieSaida(const std::string& serie);

// The C100 line of the document whose first item row `rs` stands on, and its C101 when it has one.
Registro RegistroC100Saida(const db::Leitor& rs, const ContextoGeracao& g, int16_t exportacao);
std::optional<Registro> RegistroC101Saida(const db::Leitor& rs, const ContextoGeracao& g);

// The C170 line of an output item (37 fields before layout 013, 38 from 013) and its C173 lot line.
Registro RegistroC170Saida(const db::Leitor& rs, const ContextoGeracao& g, int16_t exportacao);
std::optional<Registro> RegistroC173Saida(const db::Leitor& rs, const OpcoesGeracao& o);

// The DIFAL record set of the invoice being written: emptied per invoice, one row per product in the
// order the products come, and the C197 lines of its rows.
void CriaRecordset_C197(ContextoGeracao& g);
// `base`, `icms` and `aliquota` are the DIFAL ones for a DIFAL item, the ordinary ones otherwise.
void AcrescentaDifalC197(ContextoGeracao& g, long long nota, long long prod, bool itemDifal,
                         const Decimal& base, const Decimal& icms, const Decimal& aliquota,
                         const Decimal& vlrItem);

} // namespace ambrel::fiscal
