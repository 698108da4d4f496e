// Test support: the program's check of SPED Fiscal files on the tests' lines.
#include "support/estrutura_sped.h"

#include "support/conferencia_teste.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

namespace ambrel::teste {

namespace {

// The rules about the data a file names rather than about its shape: codes declared in block 0, check
// digits, required and fixed-size fields. A writer's fixture holds only what its block needs (no item
// or participant tables, made-up keys); the whole-file checks of the demo month keep them.
bool ehRegraDeDados(const fiscal::Inconsistencia& i)
{
    for (const char* regra : {"não declarado no registro", "dígitos verificadores errados",
                              "dígito verificador errado", "campo obrigatório vazio", "deve ter exatamente",
                              // the guide's rules on what the fields say
                              "fora dos valores válidos", "fora da tabela", "num documento de", "primeiro dígito difere",
                              "a chave ", "falta a chave", "só existe para NF-e", "não tem participante",
                              "documento de terceiros", "fim do período", "início do período", "fora do período",
                              "anterior à data do documento", "maior que zero", "no máximo 5", "sem CNPJ nem CPF",
                              "sem o código do município", "participante no exterior", "inscrição estadual",
                              "não é usado", "só admite CFOP",
                              // amounts by CST (the fixtures' made-up items)
                              "deve ser zero", "só pode ser preenchido", "o primeiro caractere deve ser 0",
                              // E110 against the documents (a writer's fixture saves no apuração of them)
                              "dos documentos do período"})
        if (i.regra.find(regra) != std::string::npos) return true;
    return false;
}

bool ehEstrutural(const fiscal::Inconsistencia& i) { return !i.aviso && !ehRegraDeDados(i); }

} // namespace

std::vector<std::string> confereEstruturaSped(const std::vector<std::string>& linhas)
{
    if (linhas.empty()) return {"arquivo vazio"};
    return textos(confereLinhas(linhas, fiscal::TipoArquivoFiscal::Sped), ehEstrutural);
}

std::vector<std::string> confereArquivoSped(const std::filesystem::path& arquivo)
{
    return textos(fiscal::ConfereArquivoFiscal(arquivo, fiscal::TipoConferenciaSped(arquivo)), ehEstrutural);
}

} // namespace ambrel::teste
