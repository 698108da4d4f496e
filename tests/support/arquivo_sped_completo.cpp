// Test support: the program's whole-file check of SPED files with the sums the tests ask for.
#include "support/arquivo_sped_completo.h"

#include "support/conferencia_teste.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

namespace ambrel::teste {

namespace {

// The sums a test may leave out: C100 against its C190 lines (warnings), H005's VL_INV and E110's
// formulas and obligations.
bool ehSoma(const fiscal::Inconsistencia& i)
{
    return (i.registro == "C100" && i.aviso && i.regra.find("a soma") != std::string::npos) ||
           (i.registro == "H005" && i.campo == "VL_INV") ||
           (i.registro == "E110" && ((i.aviso && i.campo == "VL_ICMS_RECOLHER") ||
                                     i.regra.find("fórmula") != std::string::npos));
}

// The C100 document a problem names, by NUM_DOC.
bool doDocumento(const fiscal::Inconsistencia& i, const std::set<std::string>& documentos)
{
    for (const std::string& d : documentos) {
        const std::string nome = "documento " + d;
        const std::size_t p = i.documento.find(nome);
        if (p != std::string::npos &&
            (p + nome.size() == i.documento.size() || i.documento[p + nome.size()] == ' ' ||
             i.documento[p + nome.size()] == ','))
            return true;
    }
    return false;
}

std::vector<std::string> filtra(const fiscal::ResultadoConferencia& r, const OpcoesArquivoCompleto& opcoes)
{
    return textos(r, [&](const fiscal::Inconsistencia& i) {
        if (ehSoma(i)) return opcoes.somas && !(i.registro == "C100" && doDocumento(i, opcoes.documentosSemSoma));
        return !i.aviso;
    });
}

} // namespace

std::vector<std::string> confereSpedCompleto(const std::vector<std::string>& linhas,
                                             const OpcoesArquivoCompleto& opcoes)
{
    return filtra(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Sped), opcoes);
}

std::vector<std::string> confereArquivoSpedCompleto(const std::filesystem::path& arquivo,
                                                    const OpcoesArquivoCompleto& opcoes)
{
    return filtra(fiscal::ConfereArquivoFiscal(arquivo, fiscal::TipoConferenciaSped(arquivo)), opcoes);
}

} // namespace ambrel::teste
