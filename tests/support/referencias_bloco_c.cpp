// Test support: the block C part of the program's SPED check.
#include "support/referencias_bloco_c.h"

#include "support/conferencia_teste.h"

namespace ambrel::teste {

namespace {

// Block 0's declarations and block C of the lines: what the block C part needs.
std::vector<std::string> blocos0eC(const std::vector<std::string>& linhas)
{
    std::vector<std::string> r;
    for (const std::string& l : linhas)
        if (l.size() > 5 && (l[1] == '0' || l[1] == 'C')) r.push_back(l);
    return r;
}

} // namespace

std::vector<std::string> confereReferenciasBlocoC(const std::vector<std::string>& linhas)
{
    return textos(confereLinhas(blocos0eC(linhas), fiscal::TipoArquivoFiscal::Sped),
                  [](const fiscal::Inconsistencia& i) {
                      if (i.aviso || i.registro.empty() || i.registro[0] != 'C') return false;
                      // codes of the goods documents (the bills' C500 family reads participants and items
                      // its writers' fixtures do not hold)
                      if (i.regra.find("não declarado") != std::string::npos)
                          return i.registro.rfind("C5", 0) != 0;
                      for (const char* regra : {"deve estar sob", "ocorre mais de", "C190 repetido"})
                          if (i.regra.find(regra) != std::string::npos) return true;
                      // a child without its parent (the openers of a block alone do not count)
                      return i.regra.find("sem um registro pai de nível") != std::string::npos &&
                             i.regra.find("pai de nível 1") == std::string::npos;
                  });
}

std::vector<std::string> confereSomasC190(const std::vector<std::string>& linhas,
                                          const std::set<std::string>& documentosIgnorados)
{
    return textos(confereLinhas(blocos0eC(linhas), fiscal::TipoArquivoFiscal::Sped),
                  [&](const fiscal::Inconsistencia& i) {
                      if (i.registro != "C100" || !i.aviso || (i.campo != "VL_DOC" && i.campo != "VL_ICMS") ||
                          i.regra.find("a soma") == std::string::npos)
                          return false;
                      for (const std::string& d : documentosIgnorados) {
                          const std::string nome = "documento " + d;
                          if (i.documento == nome || i.documento.rfind(nome + " ", 0) == 0) return false;
                      }
                      return true;
                  });
}

} // namespace ambrel::teste
