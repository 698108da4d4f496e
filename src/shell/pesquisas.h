// The lookups that configure the suite's search dialog for one kind of record each and show it;
// the choice comes back in gRetornoPesquisa (gRetornoPesquisa2) or gContasSelecionadas.
#pragma once

#include <cstdint>
#include <string>

namespace ambrel {

void PesquisaImposto(int16_t modo);
void PesquisaCentroCusto(int16_t modo);
void PesquisaFilial(int16_t modo);
void PesquisaDespesaReceita(int16_t modo, int16_t tipoConta);
void PesquisaDespesaReceitaUsuario(int16_t modo, int16_t tipoConta);
void PesquisaFornecedor(int16_t modo, int16_t incluiInativos, const std::string& condicaoExtra);
void PesquisaHistorico();
// Kind 2 becomes 1, in the caller's variable too.
void PesquisaContasPagar(int16_t& tipoLayout, float fornecedor);

} // namespace ambrel
