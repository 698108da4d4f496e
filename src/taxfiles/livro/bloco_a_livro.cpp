// The electronic book's service invoices of block A: A020 per document, A200 per item.
//
// A document is (view, branch, CD_DOC): an issued and a received invoice of one code, or two
// branches' invoices of one code, are two documents, and the order keeps each one's rows together.
// Items without a positive tax base write nothing; a document's A020 comes from its first item with a
// positive base, so every A200 follows the A020 of its own document.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/leitura_por_documento_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <optional>
#include <tuple>

namespace ambrel::fiscal {

namespace {

// Builds one half of the union. Both halves must select the same columns in the same order, so
// what differs comes in as parameters: the view, the ORIGEM number that marks its rows, the CTPS
// literal written in A020, and whether the key filter applies. Movement type 32 is the one kept
// here.
std::string metade(const OpcoesGeracao& o, const std::string& lista, const char* visao, const char* ctps,
                   int origem, bool filtraChave)
{
    std::string s = std::string("SELECT ") + std::to_string(origem) +
                    " AS ORIGEM, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,"
                    " SERIE, NR_DOC, DT_EMI_NF, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB,"
                    " VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, CD_NT_OP, POSSUI_DUPL, TP_SR_NFE, NUM_ITEM, COD_ITEM,"
                    " QT_IT, VLR_DESC_IT, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS_IT, VLR_ITEM, '" +
                    ctps + "' AS CTPS FROM " + visao + FiltroNotasLivro(o, lista) + " AND TP_MOV IN (32)";
    // a NULL kind without a key is paper, kept as the C020 and the SPED file keep it
    if (filtraChave) s += " AND " + ComChaveOuPapelSql("");
    return s;
}

// For amounts a line must have; `onde` names the row in the error. Columns where NULL simply means
// zero go through desconto instead.
Decimal valor(const db::Recordset& rs, const char* coluna, const std::string& onde)
{
    return DecimalExigido(rs, coluna, onde);
}

Decimal desconto(const db::Recordset& rs, const char* coluna)
{
    return rs[coluna].decimalOu(Decimal());
}

} // namespace

std::string SqlLivroA020(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string lista = FiliaisSql(filiais);
    // The constant ORIGEM keeps UNION from merging equal rows of the two views. The sort is
    // required, not cosmetic: the writer compares a row only with the document before it, so
    // scattered rows would repeat an A020. The key filter touches the issued half alone, and only
    // when mBloqueiaNfSaiSemChave is filled.
    return metade(o, lista, "V_SPED_EST_NF_SAI", "9101", 1, !g.mBloqueiaNfSaiSemChave.empty()) + " UNION " +
           metade(o, lista, "V_SPED_EST_NF_ENT", "8001", 2, false) +
           " ORDER BY ORIGEM, CD_FILIAL, CD_DOC, NUM_ITEM";
}

// Reads the document's header columns from whichever item row the recordset stands on. A cancelled
// document keeps its number, date, series and model but leaves participant and amounts blank.
Registro RegistroLivroA020(const db::Recordset& rs, const std::string& codMunicipio)
{
    const std::string onde =
        "nota fiscal de serviço " + rs["NR_DOC"].textoOu("") + " (CD_DOC " + rs["CD_DOC"].textoOu("") + ")";
    const long long sts = ExigeValor(rs["STS_NF"], onde).inteiro();
    // Only status 1 is cancelled; every other status is written as 00 with its amounts.
    const bool cancelada = sts == 1;
    // Blanking the text is not enough for required amounts: the calls below also test `cancelada`
    // before calling valor, so a cancelled document is not held to amounts it will not show.
    auto dinheiro = [&](const Decimal& v) { return cancelada ? std::string() : formataValor(v); };
    const std::string zero = cancelada ? "" : "0,00";
    Registro r("A020");
    // The merchandise field adds the discount back: VLR_MERC 95,00 with VLR_DESC 5,00 gives
    // 100,00.
    r.campo(rs["IND_OPER"].textoOu(""))
        .campo(rs["IND_EMIT"].textoOu(""))
        .campo(cancelada ? "" : rs["TIPO_PART"].textoOu("") + rs["CD_ORIG"].textoOu(""))
        .campo(rs["TP_SR_NFE"].inteiroOu(0) == 1 ? "55" : formataCodigo(rs["COD_MOD"].textoOu(""), "00"))
        .campo(cancelada ? "02" : "00")
        .campo(SerieLivro(rs["SERIE"].textoOu(""), onde + " da filial " + rs["CD_FILIAL"].textoOu("")))
        .campoVazio()
        .campo(rs["NR_DOC"].textoOu(""))
        .campoData(ExigeValor(rs["DT_EMI_NF"], onde).dataHora())
        .campo(rs["CTPS"].texto())
        .campo(codMunicipio)
        .campoCodigo(rs["CD_NT_OP"].textoOu(""), "000")
        .campo(dinheiro(cancelada ? Decimal() : valor(rs, "VLR_NF", onde)))
        .campo(rs["POSSUI_DUPL"].inteiroOu(0) == 1 ? "1" : "0")
        .campo(zero)
        .campo(dinheiro(desconto(rs, "VLR_DESC")))
        .campo(zero)
        .campo(zero)
        .campo(zero)
        .campo(dinheiro(cancelada ? Decimal() : valor(rs, "VLR_OUTRAS_DESP_CAB", onde)))
        .campo(dinheiro(cancelada ? Decimal() : valor(rs, "VLR_BASE_ICMS_CAB", onde)))
        .campo(dinheiro(cancelada ? Decimal() : valor(rs, "VLR_ICMS_CAB", onde)))
        .campo(dinheiro(cancelada ? Decimal() : valor(rs, "VLR_MERC", onde) + desconto(rs, "VLR_DESC")))
        .campo(zero)
        .campoVazio();
    return r;
}

// `item` is the caller's running number, while error texts carry NUM_ITEM so the source row can be
// found. The total is computed, not read: 3 units at 12,50 give 37,50, with the discount left in
// its own field.
Registro RegistroLivroA200(const db::Recordset& rs, int item)
{
    const std::string onde = "item " + rs["NUM_ITEM"].textoOu("") + " da nota fiscal de serviço " +
                             rs["NR_DOC"].textoOu("") + " (CD_DOC " + rs["CD_DOC"].textoOu("") + ")";
    const Decimal qt = valor(rs, "QT_IT", onde);
    const Decimal vlr = valor(rs, "VLR_ITEM", onde);
    Registro r("A200");
    r.campo(std::to_string(item))
        .campoCodigo(ExigeValor(rs["COD_ITEM"], onde).inteiro(), "0000000000")
        .campoValor3(vlr, onde)
        .campoValor3(qt, onde)
        .campo("UN")
        .campoValor(qt * vlr)
        .campoValor(desconto(rs, "VLR_DESC_IT"))
        .campo("00")
        .campoValor(valor(rs, "VLR_BASE_ICMS", onde))
        .campoValor(valor(rs, "ALIQ_ICMS", onde))
        .campoValor(valor(rs, "VLR_ICMS_IT", onde));
    return r;
}

void GeraReg_Livro_A020_NotaFiscalServico(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais, const std::string& codMunicipio,
                                          TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Saida Serviço - Pesquisando... Filial(is) " + filiais);
    db::Leitor lidas = AbreLeitor(SqlLivroA020(g, o, filiais), true);
    // Kept outside the lambda so the current document and its item count outlive a single call.
    // Being empty at first, it differs from any key, so the first row kept opens an A020.
    std::optional<std::tuple<long long, long long, long long>> documento;
    int item = 0;
    PorDocumentoLivro(lidas, DocumentoServicoLido, [&](db::Recordset& rs) {
        for (; !rs.eof(); rs.moveNext()) {
            // A NULL base counts as zero. Skipping before the key is compared means a document
            // with no positive base, even a cancelled one, leaves no A020.
            if (rs["VLR_BASE_ICMS"].decimalOu(Decimal()) <= Decimal()) continue;
            const std::tuple<long long, long long, long long> chave{
                rs["ORIGEM"].inteiro(), rs["CD_FILIAL"].inteiroOu(0),
                ExigeValor(rs["CD_DOC"], "nota fiscal de serviço (CD_DOC)").inteiro()};
            // With bases 0, 100 and 50 on items 1 to 3, the A020 comes from item 2, and items 2
            // and 3 become A200 numbers 1 and 2.
            if (documento != chave) {
                escreveLinha(g, RegistroLivroA020(rs, codMunicipio));
                documento = chave;
                item = 0;
            }
            // Only status 0 lists items, so a cancelled document is its A020 alone. The counter
            // moves only when a line is written, which keeps the numbering without gaps.
            if (rs["STS_NF"].inteiroOu(-1) == 0) escreveLinha(g, RegistroLivroA200(rs, ++item));
        }
    });
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
