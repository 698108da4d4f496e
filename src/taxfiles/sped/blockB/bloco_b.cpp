// SPED block B: B020/B025, B030/B035 and B440.
#include "taxfiles/sped/blockB/bloco_b.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockE/apuracao_sql.h"
#include "taxfiles/sped/percorre_registros.h"

#include <algorithm>
#include <functional>

namespace ambrel::fiscal {

namespace {

// Writes the service documents of block B: B020 with B025 for entries and NFC-e sales, B030 with
// B035 for simplified outputs, and the B440 totals per participant. The document writers walk
// ordered rows and hold a document until its branch or code changes, because its lines need sums
// over rows still to come. NFC-e items come from the sales tables; the rest comes from
// #ENTRADAS_C100, which must be filled beforehand, and NotaSimplificadaSql parts its rows between
// B020 and B030. A NULL in an amount or date that a line needs throws an error naming the document
// or participant.
const char* kServicoPadrao = "0407";

// A service document as the user knows it: its kind, number and series, and its branch.
std::string nomeDocumento(const std::string& tipo, const std::string& numero, const std::string& serie,
                          long long filial)
{
    // Number 123, series 1, branch 2 gives "NF de serviço 123 série 1 da filial 2"; an empty
    // series is left out with its word.
    std::string nome = tipo + " " + numero;
    if (!serie.empty()) nome += " série " + serie;
    return nome + " da filial " + std::to_string(filial);
}

// It always throws, and [[noreturn]] tells the compiler so: callers dereference the optional right
// after the call without an else.
[[noreturn]] void nulo(const std::string& documento, const std::string& coluna, const char* origem)
{
    throw ErroSistema(kErroBancoDados, "Bloco B: " + documento + ": a coluna " + coluna + " está nula.",
                      origem);
}

// The one gate from an optional amount to a written one. NULL is refused and not taken as 0, which
// would put a wrong total in the file without a word.
Decimal exige(const std::optional<Decimal>& v, const LinhaB020& l, const char* coluna)
{
    if (!v) nulo(NomeDocumentoB020(l), coluna, "GeraReg_Sped_B020_Nota_Fiscal_Servico");
    return *v;
}

// Keeps NULL apart from 0 and puts off the refusal until a line really uses the value. NFC-e rows
// carry VL_CONT and VL_ISNT_ISS_CAB as NULL by design, so refusing here would stop every sale.
template <class Linha> std::optional<Decimal> decimalOpcional(const Linha& rs, const char* coluna)
{
    if (rs[coluna].nulo()) return std::nullopt;
    return rs[coluna].decimal();
}

// Takes the alias without its dot, "SPED", while NotaSimplificadaSql and the denied-note filters
// take it with the dot, "SPED.".
std::string empresaFiliais(const std::string& alias, const std::string& filiais)
{
    return alias + ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + alias + ".CD_FILIAL IN (" +
           FiliaisSql(filiais) + ")";
}

// From layout 017 denied and voided notes are left out whatever the option says; up to 016 only
// when mBloqueiaDenegadaInutilizada is 1.
bool semDenegadas(const ContextoGeracao& g)
{
    return NumeroVersao(g.mCodVersao) >= 17 || g.mBloqueiaDenegadaInutilizada == 1;
}

// Both queries must return this same set of column names. `parte` is 0 for an entry and 1 for an
// NFC-e sale, and the later rules on totals and retained ISS hang on it. NULL texts become empty
// and NULL codes 0, while the amounts and the date keep their NULL.
LinhaB020 leLinhaB020(const db::Leitor& rs, int parte)
{
    LinhaB020 l;
    l.parte = parte;
    l.CD_DOC = rs["CD_DOC"].inteiro();
    l.CD_FILIAL = rs["CD_FILIAL"].inteiro();
    l.IND_OPER = rs["IND_OPER"].textoOu("");
    l.IND_EMIT = rs["IND_EMIT"].textoOu("");
    l.COD_PART = rs["COD_PART"].textoOu("");
    l.TIPO_PART = rs["TIPO_PART"].textoOu("");
    l.COD_MOD = rs["COD_MOD"].textoOu("");
    l.COD_SIT = rs["COD_SIT"].inteiroOu(0);
    l.SER = rs["SER"].textoOu("");
    l.TP_SR_NFE = rs["TP_SR_NFE"].inteiroOu(0);
    l.NUM_DOC = rs["NUM_DOC"].textoOu("");
    l.NOTA_DENEGADA = rs["NOTA_DENEGADA"].inteiroOu(0);
    l.CHV_NFE = rs["CHV_NFE"].textoOu("");
    if (!rs["DT_DOC"].nulo()) l.DT_DOC = rs["DT_DOC"].dataHora();
    l.COD_MUN_SERV = rs["COD_MUN_SERV"].textoOu("");
    l.VL_CONT = decimalOpcional(rs, "VL_CONT");
    l.VL_ISNT_ISS_CAB = decimalOpcional(rs, "VL_ISNT_ISS_CAB");
    l.COD_SERV = rs["COD_SERV"].textoOu("");
    l.VL_CONT_P = decimalOpcional(rs, "VL_CONT_P");
    l.VL_BASE_ISS_P = decimalOpcional(rs, "VL_BASE_ISS_P");
    l.ALIQ_ISS = decimalOpcional(rs, "ALIQ_ISS");
    l.VL_ISS_P = decimalOpcional(rs, "VL_ISS_P");
    l.VL_ISNT_ISS_P = decimalOpcional(rs, "VL_ISNT_ISS_P");
    l.FLAG_MOV_OP_NFE_CPL = rs["FLAG_MOV_OP_NFE_CPL"].inteiroOu(0);
    return l;
}

// The rows of B020's two queries (entries, then NFC-e sales), grouped per document on (part, branch,
// code) as they come (each query is ordered by branch and code). One search for both: "Pesquisando"
// with the branch list, then "Gerando" with the first row's branch in three digits, and the bar
// counting the rows of both.
void porDocumento(ContextoGeracao& g, const std::string& entradas, const std::string& nfce,
                  const std::string& filiais,
                  const std::function<void(const std::vector<LinhaB020>&)>& documento)
{
    mostraStatus(g, "Registro: Notas Fiscais de Serviço - Pesquisando... Filial(is) " + filiais);
    bool gerando = false;
    // The bar's maximum counts both parts before the walk; no statement goes while a part's rows are
    // pending, so the second part is counted and let go first, and opened again after the first.
    long nfceLinhas = 0;
    {
        db::Leitor contagem = AbreLeitorContado(nfce, true);
        nfceLinhas = TotalLinhas(nfce, contagem);
    }
    // The second reader is only a placeholder until the entries have been walked to their end.
    db::Leitor partes[] = {AbreLeitorContado(entradas, true), db::Leitor()};
    for (int parte = 0; parte < 2; ++parte) {
        if (parte == 1) partes[1] = AbreLeitorContado(nfce, true);
        db::Leitor& rs = partes[parte];
        if (rs.eof()) continue;
        // Runs once, at the first part that has rows. When there are no entries, the status names
        // the branch of the first sale.
        if (!gerando) {
            const long entradasLinhas = TotalLinhas(entradas, partes[0]);
            // A negative count means the total is not known, and then the sum is not known either:
            // -1 and 40 must give -1, not 39.
            iniciaProgresso(g, entradasLinhas < 0 || nfceLinhas < 0 ? -1 : entradasLinhas + nfceLinhas);
            mostraStatus(g, "Registro: Notas Fiscais de Serviço - Gerando... Filial " +
                                formataCodigo(rs["CD_FILIAL"].inteiro(), "000"));
            gerando = true;
        }
        // Rows are gathered anew for each part, so an entry and a sale with the same branch and
        // code never join into one document.
        std::vector<LinhaB020> atual;
        for (; !rs.eof(); rs.moveNext()) {
            LinhaB020 l = leLinhaB020(rs, parte);
            // Rows (1, 10), (1, 10), (1, 11) hand over a document of two rows at the third row and
            // one of a single row after the loop. The branch is compared too, as the same code may
            // occur in two branches.
            if (!atual.empty() &&
                (atual.front().CD_FILIAL != l.CD_FILIAL || atual.front().CD_DOC != l.CD_DOC)) {
                documento(atual);
                atual.clear();
            }
            atual.push_back(std::move(l));
            avancaProgresso(g);
        }
        // The last document has no following row to close it.
        if (!atual.empty()) documento(atual);
    }
    zeraProgresso(g);
}

// The item value of an NFC-e service item and its parts by the item's ICMS code.
std::string itensNfce()
{
    // With a total of 100, a discount of 10, code '20', rate 18 and TX_RED_IT 40, VALOR and BASE
    // are 90, ALIQ is 18 * 40 / 100 = 7.2 and IMPOSTO is 90 * 0.4 * 0.18 = 6.48. The reduction
    // thus sits in the rate and not in the base, and base times rate still gives the tax.
    const std::string valor = "(PDV_VD_IT.TOT_IT - ISNULL(PDV_VD_IT.VLR_DESC_TOT_RAT, 0))";
    // The ICMS code is the last two characters of CD_TRIB_FC, "020" giving "20". A code in neither
    // list below leaves both BASE and ISENTO at 0.
    const std::string cst = "RIGHT(PDV_VD_IT.CD_TRIB_FC, 2)";
    const std::string reduzida = "ISNULL(PDV_VD_IT.TX_RED_IT, 0) > 0 AND " + cst + " = '20'";
    return valor + " AS VALOR, CASE WHEN " + cst + " IN ('20', '00') THEN " + valor +
           " ELSE 0 END AS BASE, CASE WHEN " + reduzida +
           " THEN PDV_VD_IT.TX_ICMS_IT * PDV_VD_IT.TX_RED_IT / 100 ELSE PDV_VD_IT.TX_ICMS_IT END AS ALIQ,"
           " CASE WHEN " +
           reduzida + " THEN " + valor +
           " * (PDV_VD_IT.TX_RED_IT / 100) * (PDV_VD_IT.TX_ICMS_IT / 100) ELSE " + valor +
           " * PDV_VD_IT.TX_ICMS_IT / 100 END AS IMPOSTO, CASE WHEN " + cst +
           " IN ('40', '41', '60', '10', '70') THEN " + valor + " ELSE 0 END AS ISENTO";
}

} // namespace

// `a` is a table prefix with its dot. SqlB020Entradas keeps the rows where this is 0 and SqlB030
// those where it is 1, so no row can be in both; change the rule here and both follow.
std::string NotaSimplificadaSql(const std::string& a)
{
    // A CASE, so that a row whose operation or model is NULL goes to B020, where its empty field is
    // refused, and never to neither.
    return "CASE WHEN " + a + "IND_OPER = 1 AND " + a + "COD_MOD = '3A' THEN 1 ELSE 0 END";
}

std::string NomeDocumentoB020(const LinhaB020& l)
{
    return nomeDocumento(l.parte == 1 ? "NFC-e" : "NF de serviço", l.NUM_DOC, Texto(l.SER).aparado().str(),
                         l.CD_FILIAL);
}

// RegistroB020 empties the participant and the fields after the key by this test, and B020ComItens
// decides by it whether B025 lines follow.
bool CanceladoOuDenegado(const LinhaB020& l)
{
    return l.COD_SIT == 1 || l.NOTA_DENEGADA == 1;
}

// A cancelled or denied document has its B025 lines only when `exportacao` is 1. Those lines still
// require their amounts, though the B020 above them leaves its own empty.
bool B020ComItens(const LinhaB020& l, int16_t exportacao)
{
    return exportacao == 1 || !CanceladoOuDenegado(l);
}

// A key stored on a document whose series is not electronic is ignored, and a key of blanks counts
// as none. The situation and series rules rely on that empty text.
std::string ChaveB020(const LinhaB020& l)
{
    return l.TP_SR_NFE == 1 ? Texto(l.CHV_NFE).aparado().str() : std::string();
}

// The order of the tests matters. SqlB020Nfce marks its sales with TP_SR_NFE 1, so the electronic
// test placed first would turn a 65 into a 55, and an electronic 1B likewise.
std::string ModeloB020(const LinhaB020& l)
{
    if (l.COD_MOD == "1B") return "1B";
    // a sale's NFC-e keeps its model: its key says 65
    if (l.COD_MOD == "65") return "65";
    if (l.TP_SR_NFE == 1) return "55";
    return formataCodigo(l.COD_MOD, "00");
}

// The first match wins: a complementary note is "06" even when cancelled, and a denied one comes
// before a cancelled one. A cancelled electronic document without a key is taken as a voided
// number: "05" when `exportacao` is 1, otherwise "02", the same code as a plain cancellation.
std::string SituacaoB020(const LinhaB020& l, int16_t exportacao)
{
    if (l.FLAG_MOV_OP_NFE_CPL == 1) return "06";
    if (l.NOTA_DENEGADA == 1) return exportacao == 1 ? "04" : "02";
    if (ChaveB020(l).empty() && l.COD_SIT == 1 && l.TP_SR_NFE == 1) return exportacao == 1 ? "05" : "02";
    if (l.COD_SIT == 0) return "00";
    return "02";
}

std::string SerieB020(const LinhaB020& l)
{
    const std::string chave = ChaveB020(l);
    // In the 44-digit key the series is the three digits after the first 22 (state, year and
    // month, CNPJ, model). The length test keeps substr from throwing on a short key, which then
    // gives an empty series to format.
    if (!chave.empty()) return formataCodigo(chave.size() >= 25 ? chave.substr(22, 3) : std::string(), "000");
    return formataSerie(l.SER);
}

Registro RegistroB020(const std::vector<LinhaB020>& documento, int16_t exportacao)
{
    // `documento` must hold at least one row. The header fields are read from the first, as they
    // repeat on the rows of a document.
    const LinhaB020& l = documento.front();
    const bool cancelado = CanceladoOuDenegado(l);
    const std::string modelo = ModeloB020(l);
    Registro r("B020");
    // an NFC-e (model 65) names no participant: the official validator refuses one
    r.campo(l.IND_OPER)
        .campo(l.IND_EMIT)
        .campo(cancelado || modelo == "65" ? std::string() : l.TIPO_PART + "-" + l.COD_PART)
        .campo(modelo)
        .campo(SituacaoB020(l, exportacao))
        .campo(SerieB020(l))
        .campo(l.NUM_DOC)
        .campo(ChaveB020(l));
    // The twelve empty fields match the twelve that the full path writes after the key, so the
    // line keeps its length. Returning here also means that a cancelled or denied document may
    // lack its date and amounts without being refused.
    if (cancelado) {
        for (int i = 9; i <= 20; ++i)
            r.campoVazio();
        return r;
    }
    if (!l.DT_DOC) nulo(NomeDocumentoB020(l), "DT_DOC", "GeraReg_Sped_B020_Nota_Fiscal_Servico");
    // An entry carries its document value; a sale the sum of its rows. The base and the ISS are those of
    // every row, as the B025 lines carry them.
    Decimal contabil, isento, base, iss;
    // Base and ISS are summed over the rows for both kinds of document. The document value and the
    // exempt value are summed only for a sale, whose header columns are NULL.
    for (const LinhaB020& x : documento) {
        base = base + exige(x.VL_BASE_ISS_P, x, "VL_BASE_ISS_P");
        iss = iss + exige(x.VL_ISS_P, x, "VL_ISS_P");
        if (l.parte == 1) {
            contabil = contabil + exige(x.VL_CONT_P, x, "VL_CONT_P");
            isento = isento + exige(x.VL_ISNT_ISS_P, x, "VL_ISNT_ISS_P");
        }
    }
    // VL_CONT repeats the whole document value on each item row, so it is read once: an entry of
    // 300 with three items would otherwise be written as 900.
    if (l.parte == 0) {
        contabil = exige(l.VL_CONT, l, "VL_CONT");
        isento = exige(l.VL_ISNT_ISS_CAB, l, "VL_ISNT_ISS_CAB");
    }
    // The two Decimal() values and the "0" are amounts this writer has no source for; they go out
    // as zero to keep the later fields in their places.
    r.campoData(*l.DT_DOC)
        .campo(l.COD_MUN_SERV)
        .campoValor(contabil)
        .campoValor(Decimal())
        .campoValor(Decimal())
        .campoValor(isento)
        .campo("0")
        .campoValor(base);
    // B440 totals the ISS of every service entry as retained, so the entry's B020 carries it as retained
    // too (the official validator compares the two)
    if (l.parte == 0)
        r.campoValor(base).campoValor(iss);
    else
        r.campo("0").campo("0");
    // The ISS itself is written for both kinds, after the retained pair; the last field stays
    // empty.
    r.campoValor(iss).campoVazio();
    return r;
}

// Any NULL amount is refused here as well. Rows coming through RegistrosB025 already have their
// values checked and their service code filled in, so the fallback to kServicoPadrao serves a
// direct call.
Registro RegistroB025(const LinhaB020& l)
{
    return Registro("B025")
        .campoNumero(exige(l.VL_CONT_P, l, "VL_CONT_P"))
        .campoNumero(exige(l.VL_BASE_ISS_P, l, "VL_BASE_ISS_P"))
        .campoNumero(exige(l.ALIQ_ISS, l, "ALIQ_ISS"))
        .campoNumero(exige(l.VL_ISS_P, l, "VL_ISS_P"))
        .campoNumero(exige(l.VL_ISNT_ISS_P, l, "VL_ISNT_ISS_P"))
        .campo(l.COD_SERV.empty() ? kServicoPadrao : l.COD_SERV);
}

std::vector<Registro> RegistrosB025(const std::vector<LinhaB020>& documento)
{
    // One B025 per rate and service code: the official validator refuses two of a B020 with the same
    // pair, so the rows of a pair are summed, in the order each pair first comes.
    std::vector<LinhaB020> pares;
    // Rows of 100 at 5% with code "0407", 50 at 5% with no code and 30 at 2% with "0407" give two
    // lines, 150 at 5% and 30 at 2%. The same rows feed the base and ISS sums of RegistroB020, so
    // the lines add up to their B020.
    for (const LinhaB020& l : documento) {
        LinhaB020 x = l;
        // Checking the five amounts on the copy first is what lets the comparison and the sums
        // below dereference them freely.
        x.VL_CONT_P = exige(l.VL_CONT_P, l, "VL_CONT_P");
        x.VL_BASE_ISS_P = exige(l.VL_BASE_ISS_P, l, "VL_BASE_ISS_P");
        x.ALIQ_ISS = exige(l.ALIQ_ISS, l, "ALIQ_ISS");
        x.VL_ISS_P = exige(l.VL_ISS_P, l, "VL_ISS_P");
        x.VL_ISNT_ISS_P = exige(l.VL_ISNT_ISS_P, l, "VL_ISNT_ISS_P");
        // The default must be filled in before the search, or an empty code and an explicit "0407"
        // would become two lines with the same written pair.
        if (x.COD_SERV.empty()) x.COD_SERV = kServicoPadrao;
        auto par = std::find_if(pares.begin(), pares.end(), [&](const LinhaB020& p) {
            return *p.ALIQ_ISS == *x.ALIQ_ISS && p.COD_SERV == x.COD_SERV;
        });
        if (par == pares.end()) {
            pares.push_back(std::move(x));
            continue;
        }
        // The rate is part of the pair and is not summed.
        par->VL_CONT_P = *par->VL_CONT_P + *x.VL_CONT_P;
        par->VL_BASE_ISS_P = *par->VL_BASE_ISS_P + *x.VL_BASE_ISS_P;
        par->VL_ISS_P = *par->VL_ISS_P + *x.VL_ISS_P;
        par->VL_ISNT_ISS_P = *par->VL_ISNT_ISS_P + *x.VL_ISNT_ISS_P;
    }
    std::vector<Registro> linhas;
    for (const LinhaB020& p : pares)
        linhas.push_back(RegistroB025(p));
    return linhas;
}

std::string SqlB020Entradas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // The ISS values of an entry are read from the item's ICMS columns, and the exempt amounts are
    // a constant 0. The aliases are the names leLinhaB020 reads, shared with SqlB020Nfce.
    std::string s =
        "SELECT SPED.CD_DOC, SPED.CD_FILIAL, SPED.IND_OPER, SPED.IND_EMIT, SPED.COD_PART, SPED.TIPO_PART,"
        " SPED.COD_MOD, SPED.STS_NF AS COD_SIT, SPED.SERIE AS SER, SPED.TP_SR_NFE, SPED.NR_DOC AS NUM_DOC,"
        " SPED.NOTA_DENEGADA, SPED.CHAVE_NFE AS CHV_NFE, SPED.DT_ENT_SAI AS DT_DOC, SPED.COD_IBGE AS "
        "COD_MUN_SERV,"
        " SPED.VLR_NF AS VL_CONT, 0 AS VL_ISNT_ISS_CAB, SPED.NR_SERV AS COD_SERV, SPED.VLR_ITEM AS VL_CONT_P,"
        " SPED.VLR_BASE_ICMS AS VL_BASE_ISS_P, SPED.ALIQ_ICMS AS ALIQ_ISS, SPED.VLR_ICMS_IT AS VL_ISS_P,"
        " 0 AS VL_ISNT_ISS_P, SPED.FLAG_MOV_OP_NFE_CPL FROM #ENTRADAS_C100 SPED WHERE " +
        empresaFiliais("SPED", filiais) + " AND " + PeriodoSql("SPED.DT_ENT_SAI", o) +
        " AND SPED.TP_MOV = 32 AND " + NotaSimplificadaSql("SPED.") + " = 0";
    // With the option set in an export run, cancelled entries are left out altogether and get no
    // B020 line.
    if (g.mGeraExportacao == 1 && o.CHK_REG_CANC_EXP) s += " AND SPED.STS_NF = 0";
    if (semDenegadas(g)) s += " AND " + SemDenegadaInutilizadaSql("SPED.");
    // porDocumento needs the rows of a document side by side, hence branch and code first. The
    // item number then settles the order in which the B025 pairs appear.
    return s + " ORDER BY SPED.CD_FILIAL, SPED.CD_DOC, SPED.NUM_ITEM";
}

// Returns the text from FROM to the end of the WHERE, so the caller puts its column list in front.
// SqlB020Nfce and itensNfce name these aliases: GLB_MUNICIPIO is the client's municipality and
// MUN_FIL the branch's. A NULL TIPO_IMPOSTO or ST_IMPORT counts as 0, so those rows stay. A
// register without a series keeps its sales, while a sale without its PDV_CX row is left out.
std::string FonteItensServicoNfce(const OpcoesGeracao& o, const std::string& filiais)
{
    // The period's NFC-e sales of the branches lead, taken DISTINCT by their key and apart (the
    // engine seeks them by the date's index, never the branches' sales in the order of the key that
    // the grouping and the order would draw it to), each seeking its own sale row and then its items by
    // key: CROSS JOIN with the keys in the WHERE keeps that order on the embedded engine, and the same
    // rows on any server.
    return " FROM (SELECT DISTINCT V.CD_EMP AS EMP_VD, V.CD_FILIAL AS FILIAL_VD, V.CD_VD AS VD_NFCE"
           " FROM PDV_VD V WHERE " +
           empresaFiliais("V", filiais) + " AND " + PeriodoSql("V.DT_VD", o) +
           " AND V.FLAG_NFCE = 1) NFCE CROSS JOIN PDV_VD CROSS JOIN PDV_VD_IT"
           " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = PDV_VD_IT.CD_EMP AND EST_PROD_CPL.CD_FILIAL = "
           "PDV_VD_IT.CD_FILIAL AND EST_PROD_CPL.CD_PROD = PDV_VD_IT.CD_PROD"
           " INNER JOIN EST_PROD ON EST_PROD.CD_EMP = PDV_VD_IT.CD_EMP AND EST_PROD.CD_PROD = "
           "PDV_VD_IT.CD_PROD"
           // the client and its city give only the service's municipality: an anonymous sale stays
           " LEFT JOIN RC_CLI ON RC_CLI.CD_EMP = PDV_VD.CD_EMP AND RC_CLI.CD_CLI = PDV_VD.CD_CLI"
           " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = RC_CLI.CD_CID"
           " LEFT JOIN GLB_CID_GLB_MUNICIPIO ON GLB_CID_GLB_MUNICIPIO.CD_CID = GLB_CID.CD_CID"
           " LEFT JOIN GLB_MUNICIPIO ON GLB_MUNICIPIO.CD_MUNICIPIO = GLB_CID_GLB_MUNICIPIO.CD_MUNICIPIO"
           // the branch's municipality, as 0000 reads it
           " LEFT JOIN PRC_FILIAL FIL ON FIL.CD_EMP = PDV_VD.CD_EMP AND FIL.CD_FILIAL = PDV_VD.CD_FILIAL"
           " LEFT JOIN GLB_CID CID_FIL ON CID_FIL.CD_CID = FIL.CD_CID"
           " LEFT JOIN GLB_CID_GLB_MUNICIPIO CM_FIL ON CM_FIL.CD_CID = CID_FIL.CD_CID"
           " LEFT JOIN GLB_MUNICIPIO MUN_FIL ON MUN_FIL.CD_MUNICIPIO = CM_FIL.CD_MUNICIPIO"
           " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL AND "
           "PDV_CX.CD_CX = PDV_VD.CD_CX"
           " LEFT JOIN PDV_CX_EST_NF_SERIE ON PDV_CX_EST_NF_SERIE.CD_EMP = PDV_CX.CD_EMP AND "
           "PDV_CX_EST_NF_SERIE.CD_FILIAL = PDV_CX.CD_FILIAL AND PDV_CX_EST_NF_SERIE.CD_CX = PDV_CX.CD_CX"
           " LEFT JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = PDV_CX_EST_NF_SERIE.CD_EMP AND "
           "EST_NF_SERIE.CD_CTR = "
           "PDV_CX_EST_NF_SERIE.CD_CTR_SERIE WHERE PDV_VD.CD_EMP = NFCE.EMP_VD"
           " AND PDV_VD.CD_FILIAL = NFCE.FILIAL_VD AND PDV_VD.CD_VD = NFCE.VD_NFCE"
           " AND PDV_VD_IT.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_IT.CD_FILIAL ="
           " PDV_VD.CD_FILIAL AND PDV_VD_IT.CD_VD = PDV_VD.CD_VD AND " +
           empresaFiliais("PDV_VD", filiais) + " AND " + PeriodoSql("PDV_VD.DT_VD", o) +
           " AND ISNULL(PDV_VD_IT.TIPO_IMPOSTO, 0) = 0 AND PDV_VD.FLAG_NFCE = 1 AND ISNULL(PDV_VD.ST_IMPORT, "
           "0) = 0"
           " AND EST_PROD_CPL.TP_PROD IN (10, 11)";
}

std::string SqlB020Nfce(const OpcoesGeracao& o, const std::string& filiais)
{
    // The sale's key, or that of its first NFC-e (the lowest CD_NFCE linked to it).
    const std::string chave =
        "COALESCE(NULLIF(PDV_VD.CHV_NFCE, ''), (SELECT PDV_VD_NFCE.CH_NFE FROM PDV_VD_NFCE WHERE "
        "PDV_VD_NFCE.CD_EMP = PDV_VD.CD_EMP AND PDV_VD_NFCE.CD_FILIAL = PDV_VD.CD_FILIAL AND "
        "PDV_VD_NFCE.CD_NFCE = "
        "(SELECT MIN(L.CD_NFCE) FROM PDV_VD_PDV_VD_NFCE L WHERE L.CD_EMP = PDV_VD.CD_EMP AND L.CD_FILIAL = "
        "PDV_VD.CD_FILIAL AND L.CD_VD = PDV_VD.CD_VD)), '')";
    // The items are a query of their own so that the grouping outside can name the computed
    // columns, such as the key, the municipality and the rate, by their aliases.
    auto itens = [&](const std::string& lista) {
        return "SELECT PDV_VD.CD_VD, PDV_VD.CD_FILIAL, PDV_VD.CD_CLI, PDV_VD.ST_VD, PDV_VD.NR_ECF, " + chave +
               " AS CHV_NFE, ISNULL(EST_NF_SERIE.SERIE, '') AS SER, PDV_VD.DT_VD,"
               // a sale without a client, a client row or its city is served where the branch is; a client's
               // city without its municipal code stays "0", which the check refuses
               " CASE WHEN GLB_CID.CD_CID IS NULL THEN CAST(ISNULL(MUN_FIL.COD_MUNICIPIO_SINTEGRA, 0) AS "
               "VARCHAR(10))"
               " ELSE CAST(ISNULL(GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA, 0) AS VARCHAR(10)) END AS COD_MUN,"
               " ISNULL(EST_PROD.NR_SERV, '') AS COD_SERV, " +
               itensNfce() + FonteItensServicoNfce(o, lista);
    };
    // A plain column of the outer SELECT must also be listed here. What splits a sale into several
    // rows is mainly the service code and the rate, the same pair that B025 is written by.
    const std::string grupo =
        "I.CD_VD, I.CD_FILIAL, I.CD_CLI, I.ST_VD, I.SER, I.NR_ECF, I.CHV_NFE, I.DT_VD, I.COD_MUN,"
        " I.COD_SERV, I.ALIQ";
    // a sale's rows are grouped within its branch: one part a branch over a list (UniaoFiliaisSql)
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            // Rounding comes after the sum: three taxes of 0.333 give 1.00, where rounding each
            // first would give 0.99. The header amounts are NULL because RegistroB020 sums the
            // sale's rows itself. NOTA_DENEGADA and FLAG_MOV_OP_NFE_CPL are constant 0, so a sale
            // is never situation "06" or "04".
            return "I.CD_VD AS CD_DOC, I.CD_FILIAL, 1 AS IND_OPER, 0 AS IND_EMIT, I.CD_CLI AS COD_PART,"
                   " 'CLI' AS TIPO_PART, '65' AS COD_MOD, I.ST_VD AS COD_SIT, I.SER, 1 AS TP_SR_NFE, "
                   "I.NR_ECF AS "
                   "NUM_DOC,"
                   " 0 AS NOTA_DENEGADA, I.CHV_NFE, I.DT_VD AS DT_DOC, I.COD_MUN AS COD_MUN_SERV, NULL AS "
                   "VL_CONT,"
                   " NULL AS VL_ISNT_ISS_CAB, I.COD_SERV, ROUND(SUM(I.VALOR), 2) AS VL_CONT_P,"
                   " ROUND(SUM(I.BASE), 2) AS VL_BASE_ISS_P, I.ALIQ AS ALIQ_ISS, ROUND(SUM(I.IMPOSTO), 2) AS "
                   "VL_ISS_P,"
                   " ROUND(SUM(I.ISENTO), 2) AS VL_ISNT_ISS_P, 0 AS FLAG_MOV_OP_NFE_CPL FROM (" +
                   itens(lista) + ") I GROUP BY " + grupo;
        },
        FormaFiliais().ordenada("I.CD_FILIAL, I.CD_VD, I.COD_SERV, I.ALIQ",
                                "CD_FILIAL, CD_DOC, COD_SERV, ALIQ_ISS"));
}

void GeraReg_Sped_B020_Nota_Fiscal_Servico(ContextoGeracao& g, const OpcoesGeracao& o,
                                           const std::string& filiais, int16_t mGeraExportacao)
{
    // Setting the counts first leaves both registers with an entry of 0 when no document is found.
    g.mQtdReg["B020"] = 0;
    g.mQtdReg["B025"] = 0;
    // The B020 goes out before its B025 lines. These rules use the mGeraExportacao parameter,
    // whereas SqlB020Entradas looks at g.mGeraExportacao, so a caller has to keep the two in step.
    auto escreve = [&](const std::vector<LinhaB020>& documento) {
        const LinhaB020& l = documento.front();
        escreveLinha(g, RegistroB020(documento, mGeraExportacao), NomeDocumentoB020(l));
        if (!B020ComItens(l, mGeraExportacao)) return;
        for (const Registro& b025 : RegistrosB025(documento))
            escreveLinha(g, b025);
    };
    porDocumento(g, SqlB020Entradas(g, o, filiais), SqlB020Nfce(o, filiais), filiais, escreve);
}

// --- B030 / B035 ---

std::string SqlB030(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // The rows are taken by issue date, the date B030 writes, while SqlB020Entradas goes by
    // DT_ENT_SAI. The _CAB columns are document totals repeated on each row; VLR_ITEM,
    // VLR_BASE_ICMS and VLR_ICMS_IT belong to the item and feed the B035 lines.
    std::string s =
        "SELECT SPED.CD_FILIAL, SPED.SERIE AS SER, SPED.CD_DOC AS NUM_DOC_INI_FIN, SPED.DT_EMI_NF AS DT_DOC,"
        " SPED.STS_NF AS QTD_CANC, SPED.VLR_NF AS VL_CONT, SPED.VLR_ISENTAS_CAB AS VL_ISNT_ISS,"
        " SPED.VLR_BASE_ICMS_CAB AS VL_BC_ISS, SPED.VLR_ICMS_CAB AS VL_ISS, SPED.ALIQ_ICMS AS ALIQ_ISS,"
        " SPED.VLR_ITEM, SPED.VLR_BASE_ICMS, SPED.VLR_ICMS_IT, SPED.NR_DOC FROM #ENTRADAS_C100 SPED WHERE " +
        empresaFiliais("SPED", filiais) + " AND " + PeriodoSql("SPED.DT_EMI_NF", o);
    if (g.mGeraExportacao == 1 && o.CHK_REG_CANC_EXP) s += " AND SPED.STS_NF = 0";
    return s + " AND SPED.TP_MOV = 32 AND " + NotaSimplificadaSql("SPED.") +
           " = 1 ORDER BY SPED.CD_FILIAL, SPED.CD_DOC, SPED.NUM_ITEM";
}

void GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(ContextoGeracao& g, const OpcoesGeracao& o,
                                                        const std::string& filiais)
{
    g.mQtdReg["B030"] = 0;
    g.mQtdReg["B035"] = 0;
    struct Aliquota {
        Decimal aliq, valor, base, imposto;
    };
    // The note being gathered: its header is fixed by the first row, and `aliquotas` grows with
    // the rows, in the order the rates first come.
    struct Nota {
        long long filial = 0, doc = 0;
        std::string serie, nome;
        std::optional<DataHora> data;
        long long cancelada = 0;
        Decimal contabil, isento, base, imposto;
        std::vector<Aliquota> aliquotas;
    };
    // Empty until the first row, then it holds the note whose rows are still coming.
    std::optional<Nota> nota;
    auto escreve = [&](const Nota& n) {
        // Unlike B020, a cancelled note needs its date too.
        if (!n.data) nulo(n.nome, "DT_DOC", "GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada");
        // Each note is written as a range of one, so its CD_DOC is both the first and the last
        // number. NR_DOC serves only the name used in messages.
        const std::string numero = std::to_string(n.doc);
        escreveLinha(g,
                     Registro("B030")
                            .campo("3A")
                            .campo(n.serie)
                            .campo(numero)
                            .campo(numero)
                            .campoData(*n.data)
                            .campo(n.cancelada == 1 ? "1" : "0")
                            .campoNumero(n.contabil)
                            .campoNumero(n.isento)
                            .campoNumero(n.base)
                            .campoNumero(n.imposto)
                            .campoVazio(),
                     n.nome);
        // One B035 per rate, the document's exempt value on the first.
        for (size_t i = 0; i < n.aliquotas.size(); ++i) {
            // The exempt value exists per document only; put on every rate it would be counted
            // several times, so the later lines carry zero.
            const Aliquota& a = n.aliquotas[i];
            escreveLinha(g, Registro("B035")
                                .campoNumero(a.valor)
                                .campoNumero(a.base)
                                .campoNumero(a.aliq)
                                .campoNumero(a.imposto)
                                .campoNumero(i == 0 ? n.isento : Decimal())
                                .campo(kServicoPadrao));
        }
    };
    // "Gerando" names the first row's branch, and the bar stays at its last value.
    PercorreRegistrosComStatus(
        g, "Notas Fiscais de Serviço Simplificada", SqlB030(g, o, filiais),
        [&](const db::Leitor& rs) {
            const long long filial = rs["CD_FILIAL"].inteiro(), doc = rs["NUM_DOC_INI_FIN"].inteiro();
            const std::string nome = nomeDocumento("NF de serviço simplificada", rs["NR_DOC"].textoOu(""),
                                                   Texto(rs["SER"].textoOu("")).aparado().str(), filial);
            // Reads an amount of the current row or throws with the note and column named. It is
            // used on cancelled notes as well, so none of their amounts may be NULL.
            auto valor = [&](const char* coluna) {
                if (rs[coluna].nulo()) nulo(nome, coluna, "GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada");
                return rs[coluna].decimal();
            };
            // A change of branch or code closes the note before the current row is used, and the
            // reset makes the next block start a new one.
            if (nota && (nota->filial != filial || nota->doc != doc)) {
                escreve(*nota);
                nota.reset();
            }
            if (!nota) {
                // The header totals are read from the first row alone, since adding the repeated
                // values would multiply them by the number of items.
                Nota n;
                n.filial = filial;
                n.doc = doc;
                n.serie = rs["SER"].textoOu("");
                n.nome = nome;
                if (!rs["DT_DOC"].nulo()) n.data = rs["DT_DOC"].dataHora();
                n.cancelada = rs["QTD_CANC"].inteiroOu(0);
                n.contabil = valor("VL_CONT");
                n.isento = valor("VL_ISNT_ISS");
                n.base = valor("VL_BC_ISS");
                n.imposto = valor("VL_ISS");
                nota = std::move(n);
            }
            // Items of 100 at 5%, 50 at 2% and 30 at 5% become two entries, 130 at 5% and 50 at
            // 2%.
            const Decimal aliq = valor("ALIQ_ISS");
            auto it = std::find_if(nota->aliquotas.begin(), nota->aliquotas.end(),
                                   [&](const Aliquota& a) { return a.aliq == aliq; });
            // The iterator is taken anew from insert, because growing the vector invalidates the
            // one find_if returned.
            if (it == nota->aliquotas.end())
                it = nota->aliquotas.insert(nota->aliquotas.end(), Aliquota{aliq, {}, {}, {}});
            it->valor = it->valor + valor("VLR_ITEM");
            it->base = it->base + valor("VLR_BASE_ICMS");
            it->imposto = it->imposto + valor("VLR_ICMS_IT");
        },
        " Filial(is) " + filiais,
        [](const db::Leitor& rs) { return " Filial " + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000"); },
        false);
    // The walk writes a note only when the next one begins, so the last is written here; with no
    // rows nothing is pending and nothing is written.
    if (nota) escreve(*nota);
}

// --- B440 ---

std::string SqlB440(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // The concatenation operator depends on the database engine. The text built, kind, hyphen and
    // code, has the same form as the participant in RegistroB020. No test on NotaSimplificadaSql
    // is made, so simplified notes count in these totals too.
    const std::string c = Concat();
    std::string s = "SELECT SPED.IND_OPER, CAST(SPED.TIPO_PART AS VARCHAR) " + c + " '-' " + c +
                    " CAST(SPED.COD_PART AS VARCHAR) AS COD_PART, SUM(SPED.VLR_ITEM) AS VL_CONT_P,"
                    " SUM(SPED.VLR_BASE_ICMS) AS VL_BASE_ISS_P, SUM(SPED.VLR_ICMS_IT) AS VL_ISS_P"
                    " FROM #ENTRADAS_C100 SPED WHERE " +
                    empresaFiliais("SPED", filiais) + " AND " + PeriodoSql("SPED.DT_ENT_SAI", o) +
                    " AND SPED.TP_MOV = 32 AND SPED.STS_NF = 0 AND " + DenegadaSql("SPED.") + " = 0";
    // The participants 0150 declares: from layout 017 voided numbers are left out there too.
    if (NumeroVersao(g.mCodVersao) > 16) s += " AND " + InutilizadoSql("SPED.") + " = 0";
    // Rows are grouped by participant and not by branch, so one participant served by three
    // branches gets a single line per IND_OPER.
    return s +
           " GROUP BY SPED.IND_OPER, SPED.TIPO_PART, SPED.COD_PART ORDER BY SPED.IND_OPER, SPED.TIPO_PART,"
           " SPED.COD_PART";
}

void GeraReg_Sped_B440_TotaisValoresRetidos(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& filiais)
{
    g.mQtdReg["B440"] = 0;
    // The rows carry no branch, so the status names the whole branch list and ignores the row it
    // is given.
    PercorreRegistrosComStatus(
        g, "Totalização dos valores retidos", SqlB440(g, o, filiais),
        [&](const db::Leitor& rs) {
            const std::string participante = rs["COD_PART"].textoOu("");
            // SQL's SUM skips NULLs and is NULL only when a group has no value at all; that is the
            // case refused here.
            auto valor = [&](const char* coluna) {
                if (rs[coluna].nulo())
                    throw ErroSistema(kErroBancoDados,
                                      "Bloco B: participante " + participante + ": a coluna " + coluna +
                                          " está nula.",
                                      "GeraReg_Sped_B440_TotaisValoresRetidos");
                return rs[coluna].decimal();
            };
            escreveLinha(g, Registro("B440")
                                .campo(rs["IND_OPER"].textoOu(""))
                                .campo(participante)
                                .campoValor(valor("VL_CONT_P"))
                                .campoValor(valor("VL_BASE_ISS_P"))
                                .campoValor(valor("VL_ISS_P")));
        },
        " Filial(is) " + filiais, [&](const db::Leitor&) { return " Filial " + FiliaisStatus(filiais); }, true);
}

} // namespace ambrel::fiscal
