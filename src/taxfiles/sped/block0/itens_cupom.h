// SPED item register 0200 of the coupons-only file: the products of the point-of-sale sales view, one
// 0200 line per product, unit "01", no child registers.
#pragma once

#include "platform/decimal.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// One row of the coupon item list.
struct ItemCupom0200 {
    long long TP_PROD = 0;
    long long CD_PROD = 0;
    std::optional<std::string> DS_PROD;
    std::optional<std::string> COD_BARRA; // written as stored
    std::optional<std::string> COD_NCM;
    std::string NR_CEST;       // empty text when missing
    Decimal ALIQ_INTERNA_PROD; // the branch state's internal rate, 0 when missing
};

// The coupon 0200 line: as the full file's, with the bar code as stored and UNID_INV "01".
Registro Registro0200Reducao(const ItemCupom0200& item, std::string_view codVersao,
                             int16_t filialNaoOptanteRotRS);

// The statement over V_SPED_PDV_VD, ordered by product code. ErroSistema 5 when `Filiais` is not a
// list of branch codes.
std::string Sql0200ProdutosReducao(const ContextoGeracao& g, const OpcoesGeracao& o,
                                   const std::string& Filiais, int16_t FlagExport, int16_t Servico);

// Writes the coupons-only file's 0200 lines (one per product code). Resets mQtdReg0200. With
// `SomenteCupom` other than 1 it writes nothing. A query failure is raised (ErroSistema 9999).
void GeraReg_Sped_0200_Produtos_Reducao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& Filiais, int16_t SomenteCupom, int16_t FlagExport,
                                        int16_t Servico);

} // namespace ambrel::fiscal
