// Rio Grande do Sul ICMS-ST restitution and complement: the lines C180, C181, C185 and C186, the
// unit-value lookup, the entry item rules (paths A and B) and the rounding of quantities. The three
// sources and the 1250/1255 totals are declared with the entry writer (entradas.h).
//
// The registers exist from layout 014 (C180, C185, 1250, 1255) and 015 (C181, C186): below those
// versions they are not written and their sources are not queried.
#pragma once

#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// Whether the file's layout version has the register (the version table of the layout).
bool RegistroNoLeiaute(const ContextoGeracao& g, std::string_view registro);

// A quantity or item number as a whole number: halves to the even neighbour (2.5 -> 2, 3.5 -> 4), in
// 64 bits (40000 stays 40000).
long long InteiroPar(const Decimal& v);

// C180: the entry item's ST data; QUANT_CONV as held (six decimals at most); the unit value is the net
// value over that quantity ("0,00" for a quantity of 0).
Registro RegistroC180(long long codRespRet, const Decimal& quantidade, const Decimal& vlrItemLiq,
                      const Decimal& vlrIcmsOp, const Decimal& vlrBaseIcmsSt, const Decimal& vlrIcmsSt,
                      const Decimal& vlrFecopSt, std::string_view nrDare);

// C181 of an entry item, from one row of the C181 source and the entry's model.
Registro RegistroC181(const db::Recordset& rs, std::string_view codMod);
// The returned document of a C181 or C186 of an electronic model (55, 59, 60, 65) is named by its key:
// a row without one stops the file, naming the column and the document with its branch.
void ExigeChaveDoDevolvido(std::string_view chave, std::string_view codMod, std::string_view registro,
                           std::string_view coluna, std::string_view documento);

// The values of a C185 or C186 line, as the output writers read them from the sources' rows.
struct ValoresC185 {
    long long item = 0, produto = 0;
    Decimal quantidade; // QUANT_CONV as the database holds it (the layout takes 6 decimals)
    std::string cst, cfop, motivo;
    Decimal unitConv, icmsNaOperacao, icmsOperacao, icmsOpEstoque, icmsStEstoque, fecopStEstoque, icmsStRest,
        fecopStRest, icmsStCompl, fecopStCompl;
};
ValoresC185 LeC185(const db::Recordset& rs);
Registro RegistroC185(const ValoresC185& v);
void GeraReg_Sped_C185_Compl_ICMS_ST(ContextoGeracao& g, const ValoresC185& v);

struct ValoresC186 {
    long long itemSaida = 0, produtoSaida = 0, itemEntrada = 0;
    Decimal quantidadeSaida; // QUANT_CONV as the database holds it (the layout takes 6 decimals)
    std::string cstSaida, cfopSaida, motivo, chaveEntrada;
    std::optional<DataHora> dataEntrada;
    Decimal unitConv, icmsOp, baseIcmsSt, icmsSt, fecopSt;
};
ValoresC186 LeC186(const db::Recordset& rs);
Registro RegistroC186(const ValoresC186& v);
void GeraReg_Sped_C186_Compl_ICMS_ST(ContextoGeracao& g, const ValoresC186& v);

// The average unit ICMS-ST and ST base of a product on the Rio Grande do Sul reference date (the last
// day of the month before the period's final date, as the item list computes it), into
// mVlUnitIcmsStRS and mVlUnitBcIcmsStRS; 0 and 0 without a row.
void BuscaValoresUnitarios_RS(ContextoGeracao& g, const OpcoesGeracao& o, long long filial,
                              long long produto);
// Reads those values of every product of the branches into mValoresUnitariosRS (the first row of a
// branch and product counts), so that BuscaValoresUnitarios_RS sends no statement.
void LeValoresUnitarios_RS(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// COD_RESP_RET of an entry item on the staging table under `alias` ("SPED."), as SQL: 1 direct sender
// (CST ending 10, 30 or 70; CSOSN 201 to 203), 2 indirect sender (ending 60; CSOSN 500 of a micro
// company), 3 the declarant (a DARE with an ST base), 0 none.
std::string ResponsavelRetencaoSql(const std::string& alias);
// The condition, as SQL on the staging table under `alias`, of an entry item that is no return and has
// a C180: the layout has the register, the movement's own rule (CD_MOV_OP 0) or a CFOP of goods under
// ST, and a party responsible for the retention. The entry writer reads it from its query
// (ITEM_C180_RS) and block 0 declares the item's codes by it: one definition for both.
std::string CondicaoC180RS(const ContextoGeracao& g, const std::string& alias);

// The item rules of an entry item of a branch with the setting on: path A after the item's C170
// (documents whose items have one), path B for the other documents (it writes the C170 itself before
// a C180 or the C181 lines). `c181` indexes g.mRsC181 by COD_CONTROLE.
void ItemRioGrandeDoSul(ContextoGeracao& g, const OpcoesGeracao& o, const db::Leitor& rs,
                        const IndiceChaves& c181, bool caminhoB);

// A return among the entry movements (TP_MOV): its own-issued items get a C170 only with C181 lines.
bool DevolucaoRS(long long tpMov);

// The condition, on the staging table under `alias` ("TEMP."), of an electronic entry row whose item
// ItemRioGrandeDoSul lists in C170: a third party's, an own-issued one that is no return with its C180
// (CondicaoC180RS), or a returned item with its C181 lines in the period. The other own-issued items
// are in C190 only, so block 0 declares no code for them alone.
std::string CondicaoItemListadoRS(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& alias);

} // namespace ambrel::fiscal
