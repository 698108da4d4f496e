// The writers of the electronic book's blocks A, B, C and E that the assembler calls in their places,
// block H and block 9. Each writes its lines to the open file through escreveLinha.
#pragma once

#include "platform/data_hora.h"
#include "platform/db/leitor.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// --- Block A: service invoices and service coupons ---
std::string SqlLivroA020(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// The A020 line of the document of the current row, and the A200 line of its item `item`.
Registro RegistroLivroA020(const db::Recordset& rs, const std::string& codMunicipio);
Registro RegistroLivroA200(const db::Recordset& rs, int item);
void GeraReg_Livro_A020_NotaFiscalServico(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais, const std::string& codMunicipio,
                                          TelaGeracao& tela);
std::string SqlLivroA350(const OpcoesGeracao& o, const std::string& filiais);
// The A350 line of the coupon of the current row (its buyer's document through the CNPJ/CPF check,
// whose message goes through the UI door), and the A360 line of its service item `item`.
Registro RegistroLivroA350(const db::Recordset& rs);
Registro RegistroLivroA360(const db::Recordset& rs, long item);
void GeraReg_Livro_A350_CuponsServico(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      TelaGeracao& tela);

// --- Block B: service tax ---
// "|B001|" + indicator + "|" + municipality code + "|".
void GeraReg_Livro_B001_Abertura(ContextoGeracao& g, int indicador, const std::string& codMunicipio);
std::string SqlLivroB020(const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Livro_B020_MovimentoFiscal_Entrada(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais, const std::string& codMunicipio,
                                                TelaGeracao& tela);
// The service tax of an issued invoice's rate row or a reduction Z's rate, added to the totals per
// rate (key and label the rate's text, TX_ISS the rate).
void AcumulaIssAliquota(ContextoGeracao& g, const Decimal& aliquota, const Decimal& contabil,
                        const Decimal& base, const Decimal& iss);
// The reductions Z of the period with an accounting value (B040), and those that also have a
// service-tax base (B050); the complement rows of one map, by its key.
std::string SqlLivroB040(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlLivroB050(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlLivroImpostosMapa(long long filial, long long ctr);
void GeraReg_Livro_B040_ReducaoZ(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela);
void GeraReg_Livro_B050_ReducaoZ(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela);
void GeraReg_Livro_B420_Valores_Aliquota(ContextoGeracao& g);
void GeraReg_Livro_B430_Valores_CFPS(ContextoGeracao& g);
// The service invoices of the period, one entry per document and rate: the header values for a
// document of one rate, each rate's sums of its items for a document of several (the views repeat
// the header on every item row). Cancelled documents (STS_NF 1) are left out. `aliquotaSaidas` names
// the exits' rate column.
struct ValorServicoLivro {
    bool saida = false;
    long long IND_OPER = 0, IND_EMIT = 0, CD_ORIG = 0;
    std::string TIPO_PART;
    Decimal aliquota, nota, base, iss;
    Decimal baseDocumento; // the document's own base (its header), whatever its rates
};
// The ISS rate of a service invoice, which the book writes only in its totals (B420, B440, B480): a rate
// above 5 % stops the file naming the branch, the invoice (`onde`) and the column.
void ExigeAliquotaIss(const Decimal& aliquota, long long filial, const std::string& onde, const char* coluna);
std::string SqlValoresServicoLivro(const OpcoesGeracao& o, const std::string& filiais,
                                   const char* aliquotaSaidas);
// Each entry in the query's order, handed to `recebe` as it is read (one document's rows in memory);
// `recebe` sends no statement.
void ValoresServicoLivro(const OpcoesGeracao& o, const std::string& filiais, const char* aliquotaSaidas,
                         const std::function<void(const ValorServicoLivro&)>& recebe);
void GeraReg_Livro_B440_Valores_Retidos(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais, TelaGeracao& tela);
// The service movement of the period that B470 and B490 write: services rendered (issued invoices
// and the reductions Z's service tax, each complement row's tax to the cent) and acquired (received
// invoices, their base as value); `prestado`/`adquirido` tell whether each kind has any row.
struct MovimentoIssLivro {
    bool prestado = false, adquirido = false;
    Decimal notaPrestado, issPrestado, notaAdquirido, issAdquirido;
};
MovimentoIssLivro LeMovimentoIssLivro(const OpcoesGeracao& o, const std::string& filiais);
// B490's due date, "ddmmyyyy": the 20th of the month after the period's last month.
std::string VencimentoIssLivro(const OpcoesGeracao& o);
std::string SqlLivroIssReducoes(const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Livro_B470_Saldos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               TelaGeracao& tela);
void GeraReg_Livro_B480_Valores_Recolher_Municipios(ContextoGeracao& g, const OpcoesGeracao& o,
                                                    const std::string& filiais,
                                                    const std::string& codMunicipio, TelaGeracao& tela);
void GeraReg_Livro_B490_Obrigacoes_Recolher(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& codMunicipio, const std::string& filiais,
                                            TelaGeracao& tela);
// The retained tax of the services acquired per issuer and rate; the book does not call it.
void GeraReg_Livro_B450_Valores_Retidos_Municipios(ContextoGeracao& g, const OpcoesGeracao& o,
                                                   const std::string& filiais,
                                                   const std::string& codMunicipio, TelaGeracao& tela);

// --- Block C: documents, fiscal-printer coupons, energy invoices ---
// The invoices of the view of `tipo` (0 entries, 1 exits) other than services and energy, one row
// per item, each document's rows together.
std::string SqlLivroC020(const OpcoesGeracao& o, const std::string& filiais, int16_t tipo);
// mSqlDuplicatasLivro: the instalment query without its condition, one row per instalment of a title
// with the title's invoice (VLR_NF) and the title's key when it has tax rows (CD_PG_CRED, else 0).
void Monta_Sql_Duplicatas_Livro(ContextoGeracao& g);
// The instalments of entry invoice `cdDoc` of the branch (kept in mSqlDuplicatasLivro), in order.
std::string SqlLivroC030(ContextoGeracao& g, long long filial, long long cdDoc);
// The retained PIS and COFINS rows of the title `cdPgCred` of the branch.
std::string SqlLivroC050(long long filial, long long cdPgCred);
// The C020 line of the document of the current row, and its item `item`'s C300 and C305 lines.
Registro RegistroLivroC020(const db::Leitor& rs);
Registro RegistroLivroC300(const db::Leitor& rs, int item);
Registro RegistroLivroC305(const db::Leitor& rs);
// `tipo` 0 entries, 1 exits.
void GeraReg_Livro_C020_DocumentoFiscal(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais, int16_t tipo, TelaGeracao& tela);
// The sale days of the period (in date order), and one day's coupon rows, one per item.
std::string SqlLivroC600Dias(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlLivroC600(const std::string& filiais, const DataHora& dia);
// The C600 line of the coupon of the current row (its buyer's document through the CNPJ/CPF check),
// and the C605 line of its item `item`.
Registro RegistroLivroC600(const db::Leitor& rs);
Registro RegistroLivroC605(const db::Leitor& rs, int item);
// C605's tax situation of a coupon item's CD_TRIB_FC: a three-digit code as stored; a till's totalizer
// code (T1800, F0060) "0" followed by its last two characters. A code that does not end in two digits
// stops the file naming it and `onde` (the item and its coupon).
std::string CstCupomLivro(const std::string& trib, const std::string& onde);
void GeraReg_Livro_C600_CuponsFiscais_Icms(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, TelaGeracao& tela);
// mSqlAuxiliar: the company's coupon totals of one branch, till and day ("dd/mm/yyyy") per ICMS rate
// and CFOP ("5.405" substitution, else "5.102"), rates in descending order within a CFOP.
void Monta_Sql_Cupons_Cfop(ContextoGeracao& g, int16_t filial, const std::string& dia, int16_t caixa);
std::string SqlLivroC700(const OpcoesGeracao& o, const std::string& filiais);
Registro RegistroLivroC700(const db::Leitor& rs);
void GeraReg_Livro_C700_NF_EnergiaEletrica(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, TelaGeracao& tela);

// --- Block E: fiscal entries and the apuração ---
void GeraReg_Livro_E020_LancamentoFiscal(ContextoGeracao& g, const OpcoesGeracao& o,
                                         const std::string& filiais, int16_t tipo, TelaGeracao& tela);
// The reduction-Z maps of the period (E060/E065 and E080/E085), one per map with an accounting
// value, read once: the map's own amounts and its complement rows grouped per tax kind and rate.
struct GrupoMapaLivro {
    long long TIPO_IMPOSTO = 0;     // 0 ICMS (also when the row has none), 1 service tax
    std::optional<Decimal> TX_ICMS; // none when the row has no rate (or the map no complement row)
    Decimal VLR_BASE_ICMS_CFOP;     // the group's bases
    Decimal VLR_ICMS_CFOP;          // the group's bases times the rate, to the cent
};
struct MapaResumoLivro {
    long long CD_FILIAL = 0, CD_CTR = 0;
    std::string CD_CX, NR_SERIE_IMP, CONT_REINICIO, CRZ, CONT_ORD_OP_INI, CONT_ORD_OP_FIN;
    DataHora DT_DOC;
    Decimal VLR_GT_INI, VLR_GT_FIN, VLR_BRUTO_MAPA, VLR_ISSQN_MAPA, CANC_ICMS_MAPA, CANC_ISSQN_MAPA,
        DESC_ICMS_MAPA, DESC_ISSQN_MAPA, CONTAB_MAPA, VLR_ICMS_MAPA, VLR_ISENTAS_MAPA, VLR_N_TRIB_MAPA,
        BASE_SUBS_MAPA;
    // The bases of the ICMS complement rows (0 without any).
    Decimal BASE_ICMS_CAB;
    // The complement rows per tax kind and rate: other kinds first, then the ICMS rates in ascending
    // order; one group without rate and base when the map has no complement row.
    std::vector<GrupoMapaLivro> grupos;
};
std::string SqlLivroE080(const OpcoesGeracao& o, const std::string& filiais);
// The maps of the file's branches in the order of the day, the map's key and the reduction counter;
// each map's complement rows are read by its key (the last query is left in mSqlAuxiliar).
std::vector<MapaResumoLivro> LeMapasResumoLivro(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais);
void GeraReg_Livro_E060_MapaResumo(ContextoGeracao& g, const std::vector<MapaResumoLivro>& mapas,
                                   TelaGeracao& tela);
// E060/E065 of every map, then E080/E085 of every map, adding each E085 to the totals.
void GeraReg_Livro_E080_MapaResumo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                   TelaGeracao& tela);
// The electricity invoices the branches received in the period (movement type 45), one row per item,
// each document's rows together; the CFOP analysis of one of them (branch, number, entry date and, when
// the view holds it, the key), first by CFOP; the E100 line of the document of the current row.
std::string SqlLivroE100(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlLivroE105(long long filial, long long nrDoc, const DataHora& entrada,
                         std::optional<long long> cdNf);
Registro RegistroLivroE100(const db::Leitor& rs);
void GeraReg_Livro_E100_LancamentoFiscalEnergia(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais, TelaGeracao& tela);
// Adds a fiscal entry's amounts (accounting value, ICMS base, ICMS, ST, exempt, other) to the totals
// of its CFOP (digits) and of its operation (0 entries, 1 exits) in the branch's UF; VL_COMPL stays 0.
void AcumulaTotaisIcmsLivro(ContextoGeracao& g, const std::string& cfop, char indicador,
                            const std::vector<Decimal>& valores);
void GeraReg_Livro_E310_ValoresCfop(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                    TelaGeracao& tela);
void GeraReg_Livro_E320_ValoresUf(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                  TelaGeracao& tela);
void GeraReg_Livro_E330_Totalizadores(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      TelaGeracao& tela);
void GeraReg_Livro_E340_Ajustes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                TelaGeracao& tela);
// The month's saved apuração of the file's branches, added up (QTD_APURACOES: rows found).
std::string SqlLivroE360(const OpcoesGeracao& o, const std::string& filiais);
// Whether the month of the period's start has a saved apuração for the file's branches.
bool ExisteApuracaoLivro(const OpcoesGeracao& o, const std::string& filiais);
// Whether the period runs from the first to the last day of one month.
bool PeriodoEhMesInteiro(const OpcoesGeracao& o);
// A period shorter than its month whose month has a saved apuração: a document of the month outside the
// period, by the date its register selects on (C020 and C700 the views' DT_ENT_SAI, E020 exits
// DT_EMI_NF and entries and E100 DT_ENT, C600 the sale's DT_VD, E080 the map's DT_ECF), stops the file
// naming E340 and E360, the period, the document and its date.
void ExigeApuracaoDoPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais);
// E360 of the month's saved apuração. A NULL credit total, balance brought forward or deduction stops
// the file; a NULL adjustment total (other debits, credit reversals, other credits, debit reversals)
// reads 0 unless the branch's E340 lists an adjustment of its kind above 0. A saved debit other than
// the book's (E330's exits) at two decimals is a warning beside the file naming both debits and both
// credits to carry.
void GeraReg_Livro_E360_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela);

// --- Block H: inventory ---
struct ItemInventarioLivro {
    long long CD_FILIAL = 0;
    long long CD_PROD = 0;
    std::string NR_NCM;
    Decimal QT_EST;
    Decimal VLR_PROD;
};
std::string SqlLivroH025(const std::string& filiais, const std::string& dataRef);
// The inventory rows of the date ("dd/mm/yyyy"), read before block 0 so that 0200 declares their items:
// a row without its EST_PROD row, or a stock below 0, stops the file naming branch, product and date.
std::vector<ItemInventarioLivro> LeItensInventarioLivro(const std::string& filiais,
                                                        const std::string& dataRef);
// The item's value as H025 field 9 writes it (quantity times unit value, to the cent).
Decimal ValorItemInventarioLivro(const ItemInventarioLivro& item);
Registro RegistroLivroH025(const ItemInventarioLivro& item);
// H001, H020 (the inventory date and the sum of the H025 values), the H025 lines, H990.
void GeraReg_Livro_Bloco_H(ContextoGeracao& g, const std::vector<ItemInventarioLivro>& itens);
void GeraReg_Livro_H025_Itens_Inventario(ContextoGeracao& g, const std::vector<ItemInventarioLivro>& itens);

// --- Block 9 ---
struct Linha9900Livro {
    std::string registro;
    int32_t qtd = 0;
    friend bool operator==(const Linha9900Livro&, const Linha9900Livro&) = default;
};
// The 9900 list of a file with movement, in block 9's order, with the counts of the open file.
std::vector<Linha9900Livro> Lista9900Livro(const ContextoGeracao& g);
// 9001, the 9900 list and 9990 (the 9999 line is the assembler's).
void GeraReg_Livro_9900_Totalizadores(ContextoGeracao& g);
// The body of a file without movement, after the opening and accountant: the fixed body from 0990 to
// 9999, with the inventory's rows when the date asked holds some (their 0200 items, H020 with its
// total, H025) and the month's saved apuração when there is one (0450, E300, E340, E360), as the file
// with movement writes them.
void GeraArquivo_Livro_SemMovimento(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                    TelaGeracao& tela);

} // namespace ambrel::fiscal
