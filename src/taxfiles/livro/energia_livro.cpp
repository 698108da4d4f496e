// The electronic book's electricity invoices C700: one line per received invoice of movement type 45.
//
// A document is (branch, CD_DOC): the line is written from its first item row, and the order keeps
// each document's rows together.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <optional>
#include <utility>

namespace ambrel::fiscal {

// Glues TIPO_PART and CD_ORIG into one participant code, so FOR and 12 become FOR12. Ordering by
// branch, document and item puts a document's first item on top and keeps its rows adjacent; the
// writer below depends on that, since it compares a row only with the document before it.
std::string SqlLivroC700(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string c = Concat();
    return "SELECT CAST(TIPO_PART AS VARCHAR) " + c +
           " CAST(CD_ORIG AS VARCHAR) AS COD_PART_LIVRO, CD_FILIAL, CD_DOC, STS_NF, SERIE, NR_DOC, DT_EMI_NF,"
           " DT_ENT_SAI, CFOP, VLR_NF, VLR_DESC, VLR_MERC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_CAB, "
           "VLR_ICMS_CAB"
           " FROM V_SPED_EST_NF_ENT" +
           FiltroNotasLivro(o, FiliaisSql(filiais)) +
           " AND TP_MOV = 45 ORDER BY IND_OPER, CD_FILIAL, CD_DOC, NUM_ITEM";
}

// Status 1 is a cancelled invoice: situation 02, no participant, amounts of 0. Status 0 alone
// carries the participant; another status keeps situation 00 and its amounts but leaves the
// participant empty. The dates are demanded whatever the status.
Registro RegistroLivroC700(const db::Leitor& rs)
{
    const std::string onde = NotaEnergiaLivro(rs);
    const long long sts = ExigeValor(rs["STS_NF"], onde).inteiro();
    const bool cancelada = sts == 1;
    // the bill's amounts as stored, none below 0 (their difference may be)
    auto montante = [&](const char* coluna) {
        // A NULL discount counts as zero, while the other amounts must have a value. The
        // string_view makes this a comparison of text, not of pointers.
        const Decimal v = coluna == std::string_view("VLR_DESC") ? rs[coluna].decimalOu(Decimal())
                                                                 : DecimalExigido(rs, coluna, onde);
        return NaoNegativoLivro(v, coluna, "da " + onde);
    };
    auto valor = [&](const char* coluna) {
        // A cancelled invoice returns before its amount is read, so a missing or negative one
        // there does not stop the file.
        return cancelada ? std::string("0") : formataValor(montante(coluna));
    };
    std::string diferenca = "0";
    // Each side is checked on its own and the subtraction may go below zero: merchandise of 100.00
    // with a base of 120.00 gives -20.00.
    if (!cancelada) diferenca = formataValor(montante("VLR_MERC") - montante("VLR_BASE_ICMS_CAB"));
    Registro r("C700");
    r.campo("0")
        .campo("1")
        .campo(sts == 0 ? rs["COD_PART_LIVRO"].textoOu("") : "")
        .campo("06")
        .campo(cancelada ? "02" : "00")
        .campo(SerieLivro(rs["SERIE"].textoOu(""), onde, kTamanhoSerieEnergiaLivro))
        .campoVazio()
        .campo("99")
        .campo(rs["NR_DOC"].textoOu(""))
        .campoData(ExigeValor(rs["DT_EMI_NF"], onde).dataHora())
        .campoData(ExigeValor(rs["DT_ENT_SAI"], onde).dataHora())
        .campoDigitos(rs["CFOP"].textoOu(""))
        .campo(valor("VLR_NF"))
        .campo(valor("VLR_DESC"))
        .campo(valor("VLR_MERC"))
        .campo(diferenca)
        .campo("0")
        .campo(valor("VLR_OUTRAS_DESP_CAB"))
        .campo(valor("VLR_BASE_ICMS_CAB"))
        .campo(valor("VLR_ICMS_CAB"))
        .campoVazio();
    return r;
}

void GeraReg_Livro_C700_NF_EnergiaEletrica(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: C700 -Documento Fiscal de Entrada de Energia Elétrica e Água Canalizada - "
                    "Pesquisando... Filial(is) " +
                    filiais);
    const std::string sql = SqlLivroC700(o, filiais);
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (!rs.eof()) tela.iniciaProgresso(TotalLinhas(sql, rs));
    // Empty until the first row, so that row always differs and is written.
    std::optional<std::pair<long long, long long>> documento;
    // The advance sits in the loop header so that skipped item rows also move the progress bar,
    // whose total counts rows and not invoices.
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        const std::pair<long long, long long> chave{
            rs["CD_FILIAL"].inteiroOu(0),
            ExigeValor(rs["CD_DOC"], "nota fiscal de energia (CD_DOC)").inteiro()};
        // Rows (1, 50), (1, 50), (1, 51) give two lines, one for each document.
        if (documento == chave) continue;
        documento = chave;
        escreveLinha(g, RegistroLivroC700(rs));
    }
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
