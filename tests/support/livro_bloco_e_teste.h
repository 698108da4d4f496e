// Test support: a book writer's test on the Federal District fixture plus a month of its own, with the
// totals per CFOP and per UF ready for block E's writers and the lines they write into a fresh file.
#pragma once

#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/estrutura_livro.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/tela_teste_livro.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/livro/totais_livro.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ambrel::teste {

class LivroBlocoETeste : public ::testing::Test {
  protected:
    // `fixture` is loaded after livro_df.sql; the period runs from `inicio` to `fim` (dd/mm/yyyy).
    LivroBlocoETeste(const std::string& fixture, const char* inicio, const char* fim)
        : banco_(fixtureLivro("livro_df.sql") + fixtureLivro(fixture))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = inicio;
        o.MSK_DT2 = fim;
        g.mUfFilial = "DF";
        g.mRsTotaisCfop = fiscal::NovoTotaisCfop();
        g.mRsTotaisUf = fiscal::NovoTotaisUf();
    }

    std::vector<std::string> escreve(const std::function<void()>& escritor)
    {
        return linhasEscritas(g, pasta_.caminho() / "e.txt", escritor, false);
    }

    BancoTeste banco_;
    PastaTemporaria pasta_;
    fiscal::ContextoGeracao g;
    fiscal::OpcoesGeracao o;
    TelaRegistro tela;
};

} // namespace ambrel::teste
