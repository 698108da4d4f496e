// The electronic book's line form and field array.
#include "taxfiles/livro/linha_livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/cnpj_cpf.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"

namespace ambrel::fiscal {

// `n` is the highest index, not the count: 10 gives eleven elements, 0 to 10. Every old value is
// dropped, so a line cannot inherit fields from the one before it.
void RedimensionaLinha(ContextoGeracao& g, int16_t n)
{
    g.mLinha.assign(static_cast<std::size_t>(n) + 1, std::string());
}

Registro RegistroDaLinha(const std::vector<std::string>& linha, ConvencaoLinha convencao)
{
    const std::size_t idPos = convencao == ConvencaoLinha::BlocoB ? 0 : 1;
    // Checked before the id is read: block A needs at least two elements, block B one.
    if (linha.size() <= idPos) throw ErroSistema(5, "Linha do livro sem registro", "RegistroDaLinha");
    Registro r(linha[idPos]);
    // Empty elements become empty fields too, so the array's size fixes how many fields the line
    // has. With block A and indices 0 to 5, the id is element 1 and four fields follow.
    for (std::size_t i = idPos + 1; i < linha.size(); ++i)
        r.campo(linha[i]);
    return r;
}

void EscreveLinhaLivro(ContextoGeracao& g, ConvencaoLinha convencao)
{
    escreveLinha(g, RegistroDaLinha(g.mLinha, convencao));
}

void LinhaLivro(ContextoGeracao& g, const char* id, std::initializer_list<std::string> campos)
{
    Registro r(id);
    for (const std::string& c : campos)
        r.campo(c);
    escreveLinha(g, r);
}

int32_t QtdRegLivro(const ContextoGeracao& g, std::string_view registro)
{
    // With no file object there is nothing to count, and the result is 0.
    return g.mNumArquivo ? static_cast<int32_t>(g.mNumArquivo->qtdRegistro(registro)) : 0;
}

int32_t QtdBlocoLivro(const ContextoGeracao& g, char bloco)
{
    return g.mNumArquivo ? static_cast<int32_t>(g.mNumArquivo->qtdBloco(bloco)) : 0;
}

void FechaBlocoLivro(ContextoGeracao& g, char bloco)
{
    const std::string id = std::string(1, bloco) + "990";
    // The count is taken before the closer is written, hence the 1 added: after B001, B400 and
    // B470 it writes 4.
    LinhaLivro(g, id.c_str(), {std::to_string(QtdBlocoLivro(g, bloco) + 1)});
}

std::string FiltroNotasLivro(const OpcoesGeracao& o, const std::string& lista)
{
    // The text starts with a space so that it can follow a view's name directly. `lista` goes into
    // the IN as given and must hold at least one branch code.
    return " WHERE CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + lista +
           ") AND " + PeriodoSql("DT_ENT_SAI", o);
}

std::string
FontesNotasLivro(const OpcoesGeracao& o,
                 const std::function<std::string(const char* visao, bool servicos, int ordem)>& fonte)
{
    std::string s =
        fonte("V_SPED_EST_NF_ENT", false, 1) + " UNION ALL " + fonte("V_SPED_EST_NF_SAI", false, 2);
    // These parts read the same two views again, so `fonte` must use its `servicos` argument to
    // split the rows: UNION ALL would keep an invoice selected by both parts twice.
    if (!o.CHK_GERAR_ISS)
        s += " UNION ALL " + fonte("V_SPED_EST_NF_ENT", true, 3) + " UNION ALL " +
             fonte("V_SPED_EST_NF_SAI", true, 4);
    return s;
}

void BlocosAeBSemConteudo(ContextoGeracao& g, const std::string& dt1, const std::string& dt2)
{
    // The closers carry literal counts, 2 for A001 and A990, 4 for the B lines, so adding or
    // removing a line here means changing them as well.
    LinhaLivro(g, "A001", {"1", g.mCodMunicipioFilial});
    LinhaLivro(g, "A990", {"2"});
    LinhaLivro(g, "B001", {"0", g.mCodMunicipioFilial});
    LinhaLivro(g, "B400", {dt1, dt2, "1"});
    LinhaLivro(g, "B470", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
    LinhaLivro(g, "B990", {"4"});
}

std::string SerieLivro(std::string_view serie, std::string_view documento, std::size_t tamanho)
{
    std::string s = formataSerie(serie);
    // The length is that of the formatted series, not of the column's text; one of exactly
    // `tamanho` characters passes.
    if (s.size() > tamanho)
        throw ErroSistema(kErroBancoDados,
                          "Livro Eletrônico: " + std::string(documento) + ", campo SER (coluna SERIE): a série \"" +
                              s + "\" tem " + std::to_string(s.size()) + " caracteres e o leiaute admite " +
                              std::to_string(tamanho) + ". O arquivo não foi gerado.",
                          "SerieLivro");
    return s;
}

Registro RegistroCupomLivro(const char* id, const CupomLivro& c)
{
    std::string cpf, cnpj;
    const std::string d = formataDigitos(c.cgcCpf);
    // The empty test comes first, so a sale without a buyer's document never reaches the check or
    // its message.
    if (!d.empty() && ValidaCnpjCpf(c.cgcCpf)) {
        if (d.size() == 11) cpf = d;
        if (d.size() == 14) cnpj = d;
    }
    Registro r(id);
    r.campo(cpf)
        .campo(cnpj)
        .campo("2D")
        .campo(c.normal ? "00" : "02")
        .campo(c.caixa)
        .campo(c.serie)
        .campo(c.reinicio)
        .campo(c.reducaoZ)
        .campo(c.numero)
        .campoData(c.data);
    // The id is field 1 and the ten fields above are 2 to 11, so sixteen blanks complete the line.
    // For a normal sale the caller appends the rest.
    if (!c.normal)
        for (int i = 12; i <= 27; ++i)
            r.campoVazio();
    return r;
}

void VendasReducaoZLivro(Registro& r, const Decimal& vendasIcms, const Decimal& cancelIss,
                         const Decimal& canc, const Decimal& descIss, const Decimal& desc)
{
    // The service sales must already be subtracted from `vendasIcms`, as registroE060 does. Each
    // pair is followed by its sum: cancellations of 10.00 and 2.50 give 12.50.
    r.campoValor(vendasIcms)
        .campoValor(cancelIss)
        .campoValor(canc)
        .campoValor(cancelIss + canc)
        .campoValor(descIss)
        .campoValor(desc)
        .campoValor(descIss + desc);
}

std::string DataLivro(std::string_view data)
{
    return formataData(LeData(data));
}

const db::Campo& ExigeValor(const db::Campo& campo, std::string_view onde)
{
    // Only NULL stops the file; an empty text or a zero passes. The result is the argument itself,
    // valid only as long as that field lives.
    if (campo.nulo())
        throw ErroSistema(kErroBancoDados,
                          "Livro Eletrônico: " + std::string(onde) + " sem valor na coluna " + campo.nome() +
                              ": o arquivo não pode ser gerado.",
                          "GeraArquivo_Livro");
    return campo;
}

template <class Linha> Decimal DecimalExigido(const Linha& rs, std::string_view coluna, std::string_view onde)
{
    db::Campo c = rs[coluna];
    return ExigeValor(c, onde).decimal();
}
// The template's body is in this source file, so another row type needs its own instantiation
// here.
template Decimal DecimalExigido(const db::Recordset&, std::string_view, std::string_view);
template Decimal DecimalExigido(const db::Leitor&, std::string_view, std::string_view);

std::string TextoExigido(const db::Recordset& rs, std::string_view coluna, std::string_view onde)
{
    db::Campo c = rs[coluna];
    return ExigeValor(c, onde).texto();
}

Decimal NaoNegativoLivro(const Decimal& v, std::string_view coluna, std::string_view onde)
{
    // Zero passes, and the value returns unchanged, so a call can wrap a read, as leGruposMapa
    // does with TX_ICMS.
    if (v.negativo())
        throw ErroSistema(kErroBancoDados, "Valor negativo " + formataValor(v) + " na coluna " +
                                               std::string(coluna) + " " + std::string(onde) +
                                               ": o livro não admite esse valor. O arquivo não pode ser gerado.");
    return v;
}

template <class Linha> std::string NotaEnergiaLivro(const Linha& rs)
{
    const std::string nota =
        "nota fiscal de energia " +
        (rs["NR_DOC"].nulo() ? "sem número (CD_DOC " + rs["CD_DOC"].textoOu("") + ")" : rs["NR_DOC"].texto());
    const std::string filial = " da filial " + rs["CD_FILIAL"].textoOu("");
    // Naming a bill can itself stop the file: a series over four characters raises SerieLivro's
    // error, which names the bill without its series.
    const std::string serie = SerieLivro(rs["SERIE"].textoOu(""), nota + filial, kTamanhoSerieEnergiaLivro);
    return nota + (serie.empty() ? std::string() : " série " + serie) + filial;
}
template std::string NotaEnergiaLivro(const db::Recordset&);
template std::string NotaEnergiaLivro(const db::Leitor&);

} // namespace ambrel::fiscal
