// The SPED layout version of a run (its code by the period's final date is the kernel's
// CodVersaoLeiaute) and the version tests that the writers apply to it. Every rule that depends on
// the version is a named predicate here, so a writer never compares version codes by hand.
#pragma once

#include "platform/data_hora.h"
#include "taxfiles/kernel/leiaute_efd.h" // CodVersaoLeiaute

#include <string>
#include <string_view>

namespace ambrel::fiscal {

struct ContextoGeracao;

// Captions of LBL_REG_1600_1601: card totals (register 1600) up to "016", electronic payment
// instruments (register 1601) from "017".
inline constexpr std::string_view kLegendaCartao = "Realizou vendas com Cartão de Crédito ou de Débito";
inline constexpr std::string_view kLegendaInstrumentos =
    "Realizou vendas com instrumentos de pagamentos eletrônicos";

// Sets mCodVersao from the final date text of MSK_DT2 ("dd/mm/yyyy") and returns the caption that
// LBL_REG_1600_1601 must show. ErroSistema 13 when the text is not a date (nothing is changed then).
std::string DefineVersaoLeiaute(ContextoGeracao& g, std::string_view textoDataFinal);

// The numeric value of a version code ("017" -> 17). ErroSistema 13 for a code that is not three
// digits (a version that was never set).
int numeroVersao(std::string_view codVersao);
// The code compared as a three-character text, as some rules are written ("013" > "012").
bool versaoTextoAcima(std::string_view codVersao, std::string_view limite);

// Block B (ISS of the Federal District) exists from "013".
bool versaoTemBlocoB(std::string_view codVersao);
// Registers C101 and E300 to E316 (DIFAL) exist from "010".
bool versaoTemDifal(std::string_view codVersao);
// Register C191 exists from "013".
bool versaoTemC191(std::string_view codVersao);
// Block K is listed in block 9 from version 10; K010 from 17.
bool versaoTemBlocoK(std::string_view codVersao);
bool versaoTemK010(std::string_view codVersao);
// Register 1010 exists from version 6; its field count after REG is the layout table's for the version
// (9 up to 012, 12 in 013, 13 from 014).
bool versaoTem1010(std::string_view codVersao);
int camposRegistro1010(std::string_view codVersao);
// 0220's COD_BARRA exists from "016" (three fields before it); 0221 from "017".
bool versaoTemCodBarra0220(std::string_view codVersao);
bool versaoTem0221(std::string_view codVersao);
// H005's motive 06 (the Rio Grande do Sul restitution stock) and its H030 exist from "014".
bool versaoTemH030(std::string_view codVersao);
// The NF3e (model 66) and its key in C500 (CHV_DOCE) exist from "014" (periods from January 2020).
bool versaoTemNF3e(std::string_view codVersao);
// Card totals: 1600 up to version 15, 1601 from 17; version 16 has neither.
bool versaoTem1600(std::string_view codVersao);
bool versaoTem1601(std::string_view codVersao);
// From "017" (periods from January 2023) the guide no longer has COD_SIT 04 and 05: a voided NFC-e
// number is not declared.
bool versaoSemNumerosInutilizados(std::string_view codVersao);
// A CF-e SAT (model 59) is declared in C800/C850 only, never in a C100 (whose models never include 59):
// in every layout that has C800, that is from "005".
bool versaoCFeSomenteC800(std::string_view codVersao);

} // namespace ambrel::fiscal
