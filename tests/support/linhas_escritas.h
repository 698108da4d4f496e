// Test support: the lines that a register writer writes into a fresh SPED file.
#pragma once

#include "support/layout_efd.h"
#include "taxfiles/kernel/arquivo_fiscal.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ambrel::teste {

// Opens `destino` as the context's file, runs `escreve`, concludes the file and returns its lines;
// with `confereLayout` each line's field count is checked against the layout tables.
inline std::vector<std::string> linhasEscritas(fiscal::ContextoGeracao& g,
                                               const std::filesystem::path& destino,
                                               const std::function<void()>& escreve,
                                               bool confereLayout = true)
{
    fiscal::ArquivoFiscal arquivo(destino);
    g.mNumArquivo = &arquivo;
    escreve();
    arquivo.conclui();
    g.mNumArquivo = nullptr;
    std::vector<std::string> linhas = leLinhasFiscais(destino);
    const LayoutEfd* layout = LayoutEfd::carrega();
    if (layout && confereLayout) {
        EXPECT_EQ(layout->confere(linhas), std::vector<std::string>{});
    }
    return linhas;
}

} // namespace ambrel::teste
