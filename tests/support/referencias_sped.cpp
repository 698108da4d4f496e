// Test support: the block 0 cross-reference part of the program's SPED check.
#include "support/referencias_sped.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

// Runs the SPED check on block 0's lines alone and keeps the errors about declarations, units and
// an item's child lines, leaving out warnings and other rules.
std::vector<std::string> confereReferenciasBloco0(const std::vector<std::string>& linhas)
{
    std::vector<std::string> bloco0;
    // The register's code follows the leading bar, so l[1] is its first character: '0' in
    // "|0200|".
    for (const std::string& l : linhas)
        if (l.size() > 5 && l[1] == '0') bloco0.push_back(l);
    return textos(confereLinhas(bloco0, fiscal::TipoArquivoFiscal::Sped), [](const fiscal::Inconsistencia& i) {
        if (i.aviso || i.registro.empty() || i.registro[0] != '0') return false;
        for (const char* regra : {"não declarado", "já declarado", "própria unidade", "repetida no mesmo item"})
            if (i.regra.find(regra) != std::string::npos) return true;
        // an item's children outside an item
        return i.registro >= "0205" && i.registro <= "0221" &&
               (i.regra.find("deve estar sob") != std::string::npos ||
                i.regra.find("sem um registro pai") != std::string::npos);
    });
}

} // namespace ambrel::teste
