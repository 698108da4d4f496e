// Test support: the apuração part of the program's book check.
#include "support/apuracao_livro.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

// Runs the whole Livro check, then keeps the text of each error, never a warning, whose rule
// contains one of the listed fragments; the match is on wording, so an error phrased otherwise is
// left out.
std::vector<std::string> confereApuracaoLivro(const std::vector<std::string>& linhas)
{
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Livro), [](const fiscal::Inconsistencia& i) {
        if (i.aviso) return false;
        for (const char* regra : {"somam", "sem as linhas", "linhas sem o E330", "E330 4 repetido", "E330 8 repetido",
                                  "E360 repetido", "ICMS das saídas", "sem linha 0450", "valor ilegível"})
            if (i.regra.find(regra) != std::string::npos) return true;
        return false;
    });
}

} // namespace ambrel::teste
