// SPED block 1: other information (1010) and the card and electronic-payment totals per card
// administrator's customer (1600 up to layout 015, 1601 from 017). 1250/1255 are written with the entry
// documents. The card totals read the period's card payments through the one filter of 0150
// (cartoes_sql.h), so every participant they name is declared there; without an economic group
// selected 0150 declares none, and 1600/1601 write nothing.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// What block 1 writes after 1010, which two of its answers follow: card totals (1600 or 1601) and the
// Rio Grande do Sul restitution totals (1250).
struct Bloco1Escrito {
    bool cartoes = false, restituicao = false;
};
// Reads it as the writers will: the card totals only when the window's card answer is "Sim" (none in
// layout 016), 1250 only for a branch that has not opted for the RS regime.
Bloco1Escrito Bloco1AEscrever(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// The 1010 answers, cut to the layout version's field count: the window's answers, but IND_CART and
// IND_REST_RESSARC_COMPL_ICMS say what the file holds, so that an "S" always has its register and an
// "N" none.
Registro Registro1010(const ContextoGeracao& g, const OpcoesGeracao& o, const Bloco1Escrito& escrito);

// Card totals per administrator's customer: credit and debit (1600), gross (1601); empty text when no
// economic group is selected.
std::string Sql1600(const OpcoesGeracao& o, const std::string& filiais);
std::string Sql1601(const OpcoesGeracao& o, const std::string& filiais);

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
// Both always return false, as the assembler ignores their result.
bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao& g, const OpcoesGeracao& o,
                                       const std::string& filiais);
bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao& g, const OpcoesGeracao& o,
                                              const std::string& filiais);

// Whether the branches have a card payment in the period (administrator types 0 to 3).
bool VendasCartao(const OpcoesGeracao& o, const std::string& filiais);

// The net card receipts of one branch in the period per administrator's customer, "DEB" (debit card
// payments of sales by the administrator's date, and card receipts of non-fiscal coupons) and "CRED"
// (credit payments of sales): each instalment value less the administrator's fee, by customer code.
std::string SqlOperacoesCartao(const OpcoesGeracao& o, int16_t filial);
// Opens mRsOperacoesCartao with them; true when it has rows. No generation step calls it.
bool GeraReg_Sped_Operacoes_Com_Cartao(ContextoGeracao& g, const OpcoesGeracao& o, int16_t filial);

} // namespace ambrel::fiscal
