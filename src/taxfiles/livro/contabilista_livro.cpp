// The electronic book's accountant registers 0100 and 0125.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/conexao.h"
#include "data/globais.h"
#include "data/texto.h"
#include "taxfiles/sped/block0/abertura_sql.h"

#include <algorithm>

namespace ambrel::fiscal {

DocumentoContabilista DocumentoDoContabilista(std::string_view cgcCpf)
{
    std::string digitos = formataDigitos(cgcCpf);
    if (digitos.size() >= 12) return {digitos, {}};
    return {{}, digitos};
}

Registro RegistroLivro0100(const DadosContabilista0100& d)
{
    std::string cep = RemoveCaracteresEspeciais(d.CEP);
    std::erase(cep, ' ');
    const DocumentoContabilista doc = DocumentoDoContabilista(d.CGC_CPF);
    Registro r("0100");
    r.campo(Texto(d.RZ_CONTABILISTA).cortado(120).aparado())
        .campo(doc.cnpj)
        .campo(doc.cpf)
        .campo(d.CRC)
        .campo(d.UF)
        .campo(cep)
        .campo(Texto(d.END_CONTABILISTA).cortado(60).aparado())
        .campoVazio()
        .campoVazio()
        .campo(Texto(d.BAIRRO).limpo().aparado())
        .campoVazio()
        .campoVazio()
        .campo(TelefoneContabilista(d.TEL))
        .campo(TelefoneContabilista(d.FAX))
        .campo(Texto(d.EMAIL).aparado());
    return r;
}

Registro RegistroLivro0125(const DadosContabilista0100& d)
{
    const DocumentoContabilista doc = DocumentoDoContabilista(d.CGC_CPF);
    Registro r("0125");
    r.campo(Texto(d.RZ_CONTABILISTA).cortado(120).aparado())
        .campo(doc.cnpj)
        .campo(doc.cpf)
        .campo(TelefoneContabilista(d.TEL))
        .campo(TelefoneContabilista(d.FAX))
        .campo(Texto(d.EMAIL).aparado());
    return r;
}

void GeraReg_Livro_0100_Contabilista(ContextoGeracao& g)
{
    std::optional<DadosContabilista0100> d = LeDadosContabilista0100(gConexao, gCodEmpresa);
    if (!d) return;
    escreveLinha(g, RegistroLivro0100(*d));
    escreveLinha(g, RegistroLivro0125(*d));
}

} // namespace ambrel::fiscal
