// The electronic book's accountant registers 0100 and 0125.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/conexao.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/abertura_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <algorithm>

namespace ambrel::fiscal {

// Writes the accountant's two lines, 0100 and 0125, from a single record read once, so both carry
// the same data. Both builders split the stored document by its length after formataDigitos: 12
// characters or more, such as a 14-digit CNPJ, fill the CNPJ field, and fewer, such as an 11-digit
// CPF, fill the CPF field, the other staying empty. When no record is found, a second query looks
// for an accountant of the book without a valid city and throws if there is one; otherwise nothing
// is written.
DocumentoContabilista DocumentoDoContabilista(std::string_view cgcCpf)
{
    std::string digitos = formataDigitos(cgcCpf);
    if (digitos.size() >= 12) return {digitos, {}};
    return {{}, digitos};
}

Registro RegistroLivro0100(const DadosContabilista0100& d)
{
    std::string cep = RemoveCaracteresEspeciais(d.CEP);
    // Spaces are erased in a step of their own, wherever they stand in the CEP.
    std::erase(cep, ' ');
    const DocumentoContabilista doc = DocumentoDoContabilista(d.CGC_CPF);
    Registro r("0100");
    // Cutting comes before trimming, so a space left at the end by the cut is removed too. The
    // empty fields further down hold their positions in the line and cannot be dropped.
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
    // Name, document and phones are treated just as in 0100, so a change to one builder belongs in
    // the other as well.
    r.campo(Texto(d.RZ_CONTABILISTA).cortado(120).aparado())
        .campo(doc.cnpj)
        .campo(doc.cpf)
        .campo(TelefoneContabilista(d.TEL))
        .campo(TelefoneContabilista(d.FAX))
        .campo(Texto(d.EMAIL).aparado());
    return r;
}

namespace {

// The accountant's city is joined by an inner join: an accountant of the book whose city is NULL or
// unknown would leave 0100 and 0125 out of a file that the layout requires them in.
void exigeCidadeContabilista(const ContextoGeracao& g)
{
    // One row is enough, since the first hit stops the file. A NULL FLAG_SPED counts as 0, which
    // leaves that accountant out of the check.
    db::Recordset rs = gConexao.consulta(
        "SELECT TOP 1 RZ_CONTABILISTA, CGC_CPF, CD_CID FROM FP_CONTABILISTA WHERE CD_EMP = " +
        std::to_string(gCodEmpresa) +
        " AND ISNULL(FLAG_SPED, 0) = 1 AND (CD_CID IS NULL OR NOT EXISTS (SELECT 1 FROM GLB_CID C WHERE"
        " C.CD_CID = FP_CONTABILISTA.CD_CID))");
    if (rs.eof()) return;
    const std::string contabilista = "contabilista " + rs["RZ_CONTABILISTA"].textoOu("sem nome") +
                                     " (CPF/CNPJ " + rs["CGC_CPF"].textoOu("") +
                                     ", FP_CONTABILISTA) da filial " + std::to_string(g.mFilialAtual);
    // NULL is tested first because the second message quotes the code itself.
    if (rs["CD_CID"].nulo())
        throw ErroSistema(kErroValorNulo,
                          "Valor nulo na coluna CD_CID do " + contabilista +
                              ": os registros 0100 e 0125 ficariam fora do arquivo, que não pode "
                              "ser gerado.");
    throw ErroSistema(kErroValorNulo, "Código " + rs["CD_CID"].texto() + " na coluna CD_CID do " +
                                          contabilista +
                                          " sem cadastro em GLB_CID: o arquivo não pode ser gerado.");
}

} // namespace

void GeraReg_Livro_0100_Contabilista(ContextoGeracao& g)
{
    std::optional<DadosContabilista0100> d = LeDadosContabilista0100(gConexao, gCodEmpresa);
    // This call either throws or returns to the plain exit below, where the company simply has no
    // accountant to write.
    if (!d) exigeCidadeContabilista(g);
    if (!d) return;
    escreveLinha(g, RegistroLivro0100(*d));
    escreveLinha(g, RegistroLivro0125(*d));
}

} // namespace ambrel::fiscal
