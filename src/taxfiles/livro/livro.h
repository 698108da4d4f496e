// The electronic-book file (Distrito Federal): blocks 0, A, B, C, D, E, H, 8 and 9.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

// Writes one book for the branch list (one branch, or the branches of one CNPJ) under
// "C:\LIVRO_FISCAL" (mapped under the root folder), named after mFilialAtual and the period;
// `semMovimento` 1 writes the file without movement. The file takes its name only when complete: an
// error leaves no file and an earlier one of that name untouched.
void GeraArquivo_Livro(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                       int16_t semMovimento, TelaGeracao& tela);

// "C:\LIVRO_FISCAL\Filial_fff_dd-mm-yyyy_a_dd-mm-yyyy.txt".
std::string CaminhoArquivoLivro(const ContextoGeracao& g, const OpcoesGeracao& o);

// Whether the branches have service-tax movement in the period (issued or received service
// invoices, reductions Z with service tax): blocks A and B then carry content.
std::string SqlExisteMovimentoISS(const OpcoesGeracao& o, const std::string& filiais);
bool ExisteMovimentoISS(const OpcoesGeracao& o, const std::string& filiais);

// New, empty totals of a file (mRsTotaisCfop, mRsTotaisUf, mRsIssAliquota, mRsIssCfps), and the
// per-CFOP-and-rate table that nothing fills.
void CriaRecordsets_Totais_Livro(ContextoGeracao& g);
void CriaRecordset_Cfop_Aliquota(ContextoGeracao& g);

} // namespace ambrel::fiscal
