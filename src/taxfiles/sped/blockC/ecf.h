// The fiscal-printer group of block C (C400 to C490): the map preparation that brings the daily
// summary maps (PDV_MAPA_RESUMO) into line with the point-of-sale sales, and the writers of each
// printer, its reductions Z, their totalizers, coupons and analytic totals. The top writer
// GeraReg_Sped_C400_EquipamentoECF is declared in ecf_energia.h; these are its parts, public so that
// each query and line rule is tested on its own.
//
// Call chain per file: C400 per printer -> C405 per reduction Z (with C410) -> C420 per totalizer
// (C425 under it in profile B) -> C460/C470 (profile A) -> C490.
#pragma once

#include "platform/data_hora.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// One reduction Z as the writers below it receive it: branch, till, day and the map's key (null for
// a map stored without one: its totalizers are then read by branch, till and day).
struct ReducaoZ {
    int32_t filial = 0;
    int32_t caixa = 0;
    DataHora dia;
    std::optional<long long> cdCtr;
};

// --- Queries (company gCodEmpresa; the branch list is checked and rebuilt from integers) ---
std::string SqlExisteReducao(const OpcoesGeracao& o, const std::string& filiais);
// The conditions (on PDV_MAPA_RESUMO) of the company's maps of the period that the preparation sets:
// marked as NFC-e while their till printed a coupon that day, and unmarked while their till sold that
// day by NFC-e only.
std::string CondicaoMapasComCupom(const OpcoesGeracao& o, const std::string& filiais);
std::string CondicaoMapasSomenteNfce(const OpcoesGeracao& o, const std::string& filiais);
// The company's maps of the period whose till sold nothing on their day.
std::string SqlMapasSemVenda(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlC400(const OpcoesGeracao& o, const std::string& filiais);
std::string SqlC405(const OpcoesGeracao& o, int32_t filial, int32_t caixa);
std::string SqlC410(const ReducaoZ& z);
std::string SqlC420(const ReducaoZ& z, int16_t geraServico);
// The day's items of a totalizer, summed per product. A T or S totalizer of a rate takes the items of
// that nominal rate, and the reduced-base items ("20" with TX_RED_IT above 0) of that effective rate
// (ROUND(TX_ICMS_IT * TX_RED_IT / 100, 2)) when the day's map has a totalizer at the effective rate:
// those go under it instead of their nominal rate's.
std::string SqlC425(const ReducaoZ& z, std::string_view tipoTrib, const Decimal& aliquota,
                    int16_t geraServico);
std::string SqlC460(const ReducaoZ& z, int16_t servico);
std::string SqlC490(const ReducaoZ& z);

// --- Line rules ---
// Totalizer code of C420: "T"/"S" and the rate x 100 in four digits (T0700, T1250, S0500); F1, I1, N1,
// NS1, IS1; DT, DS, CAN-T, CAN-S.
std::string CodigoTotalizador(std::string_view idCod, const Decimal& codTotPar);
// C405 VL_BRT: the gross sales, less the ISS part of the day when services are not written.
struct ValoresIss {
    Decimal VLR_ISSQN, VLR_N_INCIDENCIA_ISSQN, VLR_ISENTAS_ISSQN, VLR_DESC_ISSQN, VLR_CANCEL_ISSQN;
    Decimal total() const
    {
        return VLR_ISSQN + VLR_N_INCIDENCIA_ISSQN + VLR_ISENTAS_ISSQN + VLR_DESC_ISSQN + VLR_CANCEL_ISSQN;
    }
};
Registro RegistroC405(const DataHora& dia, long long cro, long long crz, long long cooFin,
                      const Decimal& gtFin, const Decimal& vlBrt, const ValoresIss& iss, int16_t geraServ);
// C410 from the day's sums (null = no item rows): the zero line unless one sum is above 0.
Registro RegistroC410(const std::optional<Decimal>& pis, const std::optional<Decimal>& cofins);

// The item of a coupon as C470 writes it.
struct ItemCupom {
    long long CD_PROD = 0;
    std::string R; // last two characters of CD_TRIB_FC
    Decimal QT_IT, QTDE_ITENS_CANC, TOT_IT, TX_ICMS_IT, TX_RED_IT, VLR_PIS, VLR_COFINS;
};
Registro RegistroC470(const ItemCupom& it);
// CST of a fiscal-printer tax code ending R ("20" reads as "000") and its CFOP.
std::string CstCupom(std::string_view r);
std::string CfopCupom(std::string_view r);
// C460 buyer number: the digits of CGC_CPF, empty for all-zero numbers or when mCpfCupom is not 1.
std::string CpfCnpjCupom(std::string_view cgcCpf, int16_t mCpfCupom);

// --- Writers below C400 ---
// The preparation of the period's maps: a map whose till sold that day by NFC-e only is marked (left
// out of the group), a map whose till printed a coupon that day is a fiscal-printer map whatever its
// flag said, and a map of a day without sales is deleted. Maps outside the period are not touched. A
// failing statement stops the file; what ran before stays.
void PreparaMapasResumo(const OpcoesGeracao& o, const std::string& filiais);
bool ExisteReducao(const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_C405_MapaResumo(ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial, int32_t caixa,
                                  int16_t geraServ);
void GeraReg_Sped_C420_Mapa_Totalizador(ContextoGeracao& g, const ReducaoZ& z, int16_t geraServico);
void GeraReg_Sped_C425_TotItensMapaResumo(ContextoGeracao& g, const ReducaoZ& z, std::string_view tipoTrib,
                                          const Decimal& aliquota, int16_t geraServico);
void GeraReg_Sped_C460_Cupons(ContextoGeracao& g, const ReducaoZ& z, int16_t servico);
void GeraReg_Sped_C490_Tot_Cupom(ContextoGeracao& g, const ReducaoZ& z);

} // namespace ambrel::fiscal
