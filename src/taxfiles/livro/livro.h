// The electronic-book file (Distrito Federal): blocks 0, A, B, C, D, E, H, 8 and 9.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"

#include <cstdint>
#include <string>

namespace ambrel::fiscal {

void GeraArquivo_Livro(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                       int16_t semMovimento, TelaGeracao& tela);

} // namespace ambrel::fiscal
