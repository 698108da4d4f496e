// The electronic book's invoices of block C: C020 per document, for a regular entry invoice with
// payable instalments C030 with one C035 per instalment (and C050 after an instalment whose title
// has retained PIS or COFINS), and C300/C305 per item of a regular invoice.
//
// A document is (branch, CD_DOC): two branches' invoices of one code are two documents, and the order
// keeps each one's rows together. The payables hold the titles of entry invoices only, so an exit
// invoice writes its C020 (with its payment indicator) and no instalments. The instalment query
// reduces the title's tax and invoice-link rows to one row per instalment.
#include "taxfiles/livro/blocos_livro.h"

#include "data/conta_linhas.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace ambrel::fiscal {

namespace {

// For amounts the register can't do without: the column goes through ExigeValor with `onde`, the
// text naming the document or item, instead of being defaulted as in `desconto`.
Decimal valor(const db::Leitor& rs, const char* coluna, const std::string& onde)
{
    return ExigeValor(rs[coluna], onde).decimal();
}

// A NULL discount counts as none and falls back to the default Decimal, unlike the columns read
// through `valor`.
Decimal desconto(const db::Leitor& rs, const char* coluna)
{
    return rs[coluna].decimalOu(Decimal());
}

// Every part is read with textoOu, so the text can be built even when the column being complained
// about is itself NULL, as with CD_DOC in the walk of GeraReg_Livro_C020_DocumentoFiscal.
std::string ondeDocumento(const db::Leitor& rs)
{
    return "nota fiscal " + rs["NR_DOC"].textoOu("") + " (CD_DOC " + rs["CD_DOC"].textoOu("") +
           " da filial " + rs["CD_FILIAL"].textoOu("") + ")";
}

// The order of the tests matters: a series flagged TP_SR_NFE = 1 gives "55" even when the movement
// type is 47. A NULL in either column reads as 0 and falls through towards "01".
std::string modelo(const db::Leitor& rs)
{
    if (rs["TP_SR_NFE"].inteiroOu(0) == 1) return "55";
    if (rs["TP_MOV"].inteiroOu(0) == 47) return "22";
    return "01";
}

} // namespace

// One row per item, with the document's header columns repeated on each. COD_PART_LIVRO is the
// participant type followed directly by its code, so type 2 and code 15 give "215". The text of
// FiltroNotasLivro has to carry the WHERE, because an AND is appended straight after it. A NULL
// TP_MOV fails the NOT IN and would drop the row, which is why ExigeDocumentosLidosLivro demands
// that column beforehand. The ORDER BY is a contract with the writer, which detects a new document
// by a change of key between neighbouring rows.
std::string SqlLivroC020(const OpcoesGeracao& o, const std::string& filiais, int16_t tipo)
{
    const std::string c = Concat();
    return "SELECT CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, CAST(TIPO_PART AS VARCHAR) " + c +
           " CAST(CD_ORIG AS VARCHAR) AS COD_PART_LIVRO, STS_NF, TP_SR_NFE, TP_MOV, SERIE, NR_DOC, DT_EMI_NF,"
           " DT_ENT_SAI, CFOP, VLR_NF, Vlr_Desc, VLR_MERC, VLR_FRETE, VLR_OUTRAS_DESP_CAB, Tp_Frete,"
           " VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, VLR_BASE_ICMS_SUBS_CAB, VLR_ICMS_SUBS_CAB, VLR_IPI_CAB,"
           " POSSUI_DUPL, NUM_ITEM, COD_ITEM, COD_NCM, DS_PROD, QT_IT, VLR_IT, Vlr_Desc_IT, CST_ICMS,"
           " TRIB_FC_ELETRONICO, VLR_BASE_ICMS, Aliq_Icms, Vlr_Icms_It, VLR_BASE_SUBS, VLR_ICMS_SUBS, "
           "Perc_Ipi,"
           " vlr_ipi_it FROM " +
           std::string(tipo == 0 ? "V_SPED_EST_NF_ENT" : "V_SPED_EST_NF_SAI") +
           FiltroNotasLivro(o, FiliaisSql(filiais)) +
           " AND TP_MOV NOT IN (32, 45) ORDER BY IND_OPER, CD_FILIAL, CD_DOC, NUM_ITEM";
}

// Assigns the whole text afresh, so the conditions SqlLivroC030 appends for one document never
// pile up on those of the previous one. CD_PG_CRED comes from the tax table and not from the
// title: 0 therefore means that the title has no tax row, and no C050 query is made for it.
void Monta_Sql_Duplicatas_Livro(ContextoGeracao& g)
{
    g.mSqlDuplicatasLivro =
        "SELECT DISTINCT PG_CRED_DUP_NR_CTR.NR_DP, PG_CRED.ANO, PG_CRED.VLR_DP, PG_CRED.PARC, "
        "PG_CRED.DT_VENCTO,"
        " PG_CRED_DUP_NR_CTR.CD_FILIAL, PG_CRED_EST_NF_ENT.CD_NF, V_EST_NF_ENT_CAB.VLR_NF,"
        " ISNULL(PG_CRED_IMPOSTO.CD_PG_CRED, 0) AS CD_PG_CRED"
        " FROM PG_CRED INNER JOIN PG_CRED_DUP_NR_CTR ON PG_CRED_DUP_NR_CTR.CD_EMP = PG_CRED.CD_EMP"
        " AND PG_CRED_DUP_NR_CTR.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_CRED_DUP_NR_CTR.NR_DP = PG_CRED.NR_DP"
        " AND PG_CRED_DUP_NR_CTR.ANO = PG_CRED.ANO"
        " LEFT JOIN PG_CRED_EST_NF_ENT ON PG_CRED_EST_NF_ENT.CD_EMP = PG_CRED_DUP_NR_CTR.CD_EMP"
        " AND PG_CRED_EST_NF_ENT.CD_FILIAL = PG_CRED_DUP_NR_CTR.CD_FILIAL"
        " AND PG_CRED_EST_NF_ENT.NR_DP = PG_CRED_DUP_NR_CTR.NR_DP AND PG_CRED_EST_NF_ENT.ANO = "
        "PG_CRED_DUP_NR_CTR.ANO"
        " LEFT JOIN V_EST_NF_ENT_CAB ON V_EST_NF_ENT_CAB.CD_EMP = PG_CRED_EST_NF_ENT.CD_EMP"
        " AND V_EST_NF_ENT_CAB.CD_FILIAL = PG_CRED_EST_NF_ENT.CD_FILIAL"
        " AND V_EST_NF_ENT_CAB.CD_NF = PG_CRED_EST_NF_ENT.CD_NF"
        " LEFT JOIN PG_CRED_IMPOSTO ON PG_CRED_IMPOSTO.CD_EMP = PG_CRED.CD_EMP"
        " AND PG_CRED_IMPOSTO.CD_FILIAL = PG_CRED.CD_FILIAL AND PG_CRED_IMPOSTO.CD_PG_CRED = "
        "PG_CRED.CD_PG_CRED"
        " LEFT JOIN GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.Cd_Ctr";
}

// Leaves the finished statement in g.mSqlDuplicatasLivro as well as returning it. The condition on
// V_EST_NF_ENT_CAB.CD_NF cancels the effect of that view's LEFT JOIN: titles not linked to this
// invoice have NULL there and fall out. Ordering by title, year and instalment also decides which
// title number reaches C030, since that is taken from the first row.
std::string SqlLivroC030(ContextoGeracao& g, long long filial, long long cdDoc)
{
    Monta_Sql_Duplicatas_Livro(g);
    g.mSqlDuplicatasLivro += " WHERE PG_CRED.CD_EMP = " + std::to_string(gCodEmpresa) +
                             " AND PG_CRED.CD_FILIAL = " + std::to_string(filial) +
                             " AND V_EST_NF_ENT_CAB.CD_NF = " + std::to_string(cdDoc) +
                             " ORDER BY PG_CRED_DUP_NR_CTR.NR_DP, PG_CRED.ANO, PG_CRED.PARC";
    return g.mSqlDuplicatasLivro;
}

// Only taxes of types 1 and 2 are kept, so a title whose retained taxes are all of other types
// returns no row and gets no C050. The order by CD_IMP fixes which row comes first when several
// COFINS rows exist, and that row supplies the rate written.
std::string SqlLivroC050(long long filial, long long cdPgCred)
{
    return "SELECT PG_CRED_IMPOSTO.CD_IMP, PG_CRED_IMPOSTO.VLR_IMP, PG_CRED_IMPOSTO.PERC_IMP FROM "
           "PG_CRED_IMPOSTO"
           " INNER JOIN GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.Cd_Ctr"
           " WHERE GLB_IMPOSTOS.TIPO_IMPOSTO IN (1, 2) AND PG_CRED_IMPOSTO.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND PG_CRED_IMPOSTO.CD_FILIAL = " + std::to_string(filial) +
           " AND PG_CRED_IMPOSTO.CD_PG_CRED = " + std::to_string(cdPgCred) +
           " ORDER BY PG_CRED_IMPOSTO.CD_IMP";
}

// Built from the first item row of the document, so CFOP here is that item's. The participant is
// written only for status 0, and status 1 turns the situation into "02". Counting the register
// name as field 1, CFOP is field 11.
Registro RegistroLivroC020(const db::Leitor& rs)
{
    const std::string onde = ondeDocumento(rs);
    const long long sts = ExigeValor(rs["STS_NF"], onde).inteiro();
    const bool possuiDupl = rs["POSSUI_DUPL"].inteiroOu(0) == 1;
    Registro r("C020");
    r.campo(rs["IND_OPER"].textoOu(""))
        .campo(rs["IND_EMIT"].textoOu(""))
        .campo(sts == 0 ? rs["COD_PART_LIVRO"].textoOu("") : "")
        .campo(modelo(rs))
        .campo(sts == 1 ? "02" : "00")
        .campo(SerieLivro(rs["SERIE"].textoOu(""), onde))
        .campo(ExigeValor(rs["NR_DOC"], onde).texto())
        .campoData(ExigeValor(rs["DT_EMI_NF"], onde).dataHora())
        .campoData(ExigeValor(rs["DT_ENT_SAI"], onde).dataHora())
        .campoDigitos(rs["CFOP"].textoOu(""));
    // Status 1 carries no amounts, but the line must keep its width: fields 12 to 16 are written
    // here and 17 to 25 by the loop, 14 in all, the same number as the regular branch below. A
    // field added to one branch has to be added to the other.
    if (sts == 1) {
        r.campoVazio().campo("0").campoVazio().campoVazio().campo("0");
        for (int i = 17; i <= 25; ++i)
            r.campoVazio();
        return r;
    }
    r.campoValor(valor(rs, "VLR_NF", onde))
        .campo(possuiDupl ? "1" : "0")
        .campoValor(desconto(rs, "Vlr_Desc"))
        .campoValor(valor(rs, "VLR_MERC", onde))
        .campo(rs["Tp_Frete"].textoOu(""))
        .campoValor(valor(rs, "VLR_FRETE", onde))
        .campo("0")
        .campoValor(valor(rs, "VLR_OUTRAS_DESP_CAB", onde))
        .campoValor(valor(rs, "VLR_BASE_ICMS_CAB", onde))
        .campoValor(valor(rs, "VLR_ICMS_CAB", onde))
        .campoValor(valor(rs, "VLR_BASE_ICMS_SUBS_CAB", onde))
        .campoValor(valor(rs, "VLR_ICMS_SUBS_CAB", onde))
        .campoValor(valor(rs, "VLR_IPI_CAB", onde))
        .campoVazio();
    return r;
}

// `item` is the caller's running count and not NUM_ITEM, so items stored as 10 and 20 go out as 1
// and 2. NUM_ITEM appears only in `onde`, where it points to the database row.
Registro RegistroLivroC300(const db::Leitor& rs, int item)
{
    const std::string onde = "item " + rs["NUM_ITEM"].textoOu("") + " da " + ondeDocumento(rs);
    const Decimal vlr = valor(rs, "VLR_IT", onde);
    const Decimal qt = valor(rs, "QT_IT", onde);
    const Decimal percIpi = valor(rs, "Perc_Ipi", onde);
    const Decimal ipi = valor(rs, "vlr_ipi_it", onde);
    const std::string tribEletronico = rs["TRIB_FC_ELETRONICO"].textoOu("");
    // TRIB_FC_ELETRONICO takes precedence, and CST_ICMS is used only when it is NULL or empty.
    // ExigeDocumentosLidosLivro demands CST_ICMS under this same condition, so the two must change
    // together.
    const std::string cst = tribEletronico.empty() ? rs["CST_ICMS"].textoOu("") : tribEletronico;
    const db::Campo codItem = rs["COD_ITEM"];
    Registro r("C300");
    // The item total is worked out as unit value times quantity, for example 2.50 x 4 = 10.00. The
    // discount goes in its own field and is not taken off that total.
    r.campo(std::to_string(item))
        .campo(codItem.nulo() ? std::string() : formataCodigo(codItem.inteiro(), "0000000000"))
        .campoValor3(vlr, onde)
        .campoValor3(qt, onde)
        .campo("UN")
        .campoValor(vlr * qt)
        .campoValor(desconto(rs, "Vlr_Desc_IT"))
        .campo("0")
        .campo(rs["COD_NCM"].textoOu(""))
        .campoVazio()
        .campoVazio()
        .campoCodigo(cst, "000")
        .campoDigitos(rs["CFOP"].textoOu(""))
        .campoValor(valor(rs, "VLR_BASE_ICMS", onde))
        .campoValor(valor(rs, "Aliq_Icms", onde))
        .campoValor(valor(rs, "Vlr_Icms_It", onde))
        .campoValor(valor(rs, "VLR_BASE_SUBS", onde))
        .campo("0,00")
        .campoValor(valor(rs, "VLR_ICMS_SUBS", onde))
        .campo("03")
        .campoValor(percIpi * ipi)
        .campoValor(percIpi)
        .campoValor(ipi);
    return r;
}

Registro RegistroLivroC305(const db::Leitor& rs)
{
    return Registro("C305").campo(rs["DS_PROD"].textoOu(""));
}

namespace {

// The duplicates of the entry documents and each instalment's taxes, by branch and document / by
// branch and CD_PG_CRED, read before the documents' walk: no statement goes while its rows are
// pending. Few rows: the month's entry invoices with payables.
struct DuplicatasLidas {
    std::map<std::pair<long long, long long>, db::Recordset> duplicatas, impostos;
};

// A NULL status reads as -1 and so is not mistaken for the regular status 0. The walk that writes
// the documents repeats this test before calling `duplicatas`; if the two differ, instalments are
// read but not written, or looked up and not found.
bool temDuplicatas(const db::Leitor& rs, int16_t tipo)
{
    return tipo == 0 && rs["STS_NF"].inteiroOu(-1) == 0 && rs["POSSUI_DUPL"].inteiroOu(0) == 1;
}

// Walks the same statement the writer will walk later, first collecting only the document keys and
// then querying each one. Exits return empty maps at once.
DuplicatasLidas leDuplicatas(ContextoGeracao& g, const std::string& sql, int16_t tipo)
{
    DuplicatasLidas l;
    if (tipo != 0) return l;
    std::vector<std::pair<long long, long long>> documentos;
    // The reader lives only inside this loop, so it is gone before the first instalment query
    // below is opened.
    for (db::Leitor rs = AbreLeitor(sql, true); !rs.eof(); rs.moveNext())
        if (!rs["CD_DOC"].nulo() && temDuplicatas(rs, tipo)) {
            const std::pair<long long, long long> chave{rs["CD_FILIAL"].inteiroOu(0), rs["CD_DOC"].inteiro()};
            // Collapses the consecutive item rows of one document: three items of CD_DOC 50 add a
            // single key.
            if (documentos.empty() || documentos.back() != chave) documentos.push_back(chave);
        }
    std::set<std::pair<long long, long long>> lidos;
    for (const auto& chave : documentos) {
        // The list drops only neighbouring repeats, and the rows are ordered by IND_OPER before
        // the document; the set catches a key that comes back later.
        if (!lidos.insert(chave).second) continue;
        db::Recordset dup = AbreConsulta(SqlLivroC030(g, chave.first, chave.second), true);
        // a document without duplicates writes nothing: only those with rows are kept
        if (dup.eof()) continue;
        for (; !dup.eof(); dup.moveNext()) {
            const long long cdPgCred = dup["CD_PG_CRED"].inteiroOu(0);
            // Several instalments can carry the same CD_PG_CRED; its taxes are queried once and
            // shared through the map.
            if (cdPgCred > 0 && !l.impostos.count({chave.first, cdPgCred}))
                l.impostos[{chave.first, cdPgCred}] = AbreConsulta(SqlLivroC050(chave.first, cdPgCred), true);
        }
        // The loop above left the set at its end. Without the rewind `duplicatas` would see eof()
        // and write no instalments.
        dup.moveFirst();
        l.duplicatas[chave] = std::move(dup);
    }
    return l;
}

// C030 and, per instalment, C035 and C050: only for a regular entry invoice with payable instalments.
void duplicatas(ContextoGeracao& g, const db::Leitor& doc, DuplicatasLidas& lidas)
{
    // The key must be built as in leDuplicatas, including 0 for a NULL branch, or the lookup
    // misses.
    const long long filial = doc["CD_FILIAL"].inteiroOu(0);
    const auto achada = lidas.duplicatas.find({filial, doc["CD_DOC"].inteiro()});
    // The instalments are consumed as they are written, so a second call for the same document
    // stops here and does not repeat C030.
    if (achada == lidas.duplicatas.end() || achada->second.eof()) return;
    db::Recordset& dup = achada->second;
    const std::string onde = "duplicata " + dup["NR_DP"].textoOu("") + " da " + ondeDocumento(doc);
    // One C030 per invoice, even when several titles are linked to it: the number is that of the
    // first row, and the instalments of all the titles follow as C035.
    escreveLinha(g, Registro("C030")
                        .campo(doc["IND_EMIT"].textoOu(""))
                        .campo("00")
                        .campoVazio()
                        .campo(dup["NR_DP"].textoOu(""))
                        .campo("1")
                        .campoValor(DecimalExigido(dup, "VLR_NF", onde)));
    for (; !dup.eof(); dup.moveNext()) {
        const std::string ondeParcela = "parcela " + dup["PARC"].textoOu("") + " da " + onde;
        escreveLinha(g, Registro("C035")
                            .campo(dup["PARC"].textoOu(""))
                            .campoData(ExigeValor(dup["DT_VENCTO"], ondeParcela).dataHora())
                            .campoValor(DecimalExigido(dup, "VLR_DP", ondeParcela)));
        const long long cdPgCred = dup["CD_PG_CRED"].inteiroOu(0);
        if (cdPgCred <= 0) continue;
        const auto impostos = lidas.impostos.find({filial, cdPgCred});
        // An empty set is possible, when none of the title's taxes is of the types SqlLivroC050
        // accepts.
        if (impostos == lidas.impostos.end() || impostos->second.recordCount() == 0) continue;
        db::Recordset& imp = impostos->second;
        // An earlier instalment with the same CD_PG_CRED may have left this shared set at its end.
        imp.moveFirst();
        // PIS is tax 1, COFINS any other; each kind sums its rows and keeps the rate of its first.
        std::optional<Decimal> taxaPis, taxaCofins;
        Decimal pis, cofins;
        for (; !imp.eof(); imp.moveNext()) {
            const bool ehPis = imp["CD_IMP"].inteiroOu(0) == 1;
            std::optional<Decimal>& taxa = ehPis ? taxaPis : taxaCofins;
            if (!taxa) taxa = DecimalExigido(imp, "PERC_IMP", "imposto retido da " + ondeParcela);
            (ehPis ? pis : cofins) += DecimalExigido(imp, "VLR_IMP", "imposto retido da " + ondeParcela);
        }
        // A kind without rows goes out with the default rate and sum. With a single PIS row of
        // rate 0.65 and value 6.50, the line has 0.65 and 6.50, followed by zeros for COFINS.
        escreveLinha(g, Registro("C050")
                            .campoNumero(taxaPis.value_or(Decimal()))
                            .campoNumero(pis)
                            .campoNumero(taxaCofins.value_or(Decimal()))
                            .campoNumero(cofins));
    }
}

} // namespace

// Writes each document as C020, then its C030, C035 and C050 lines if it has instalments, then a
// C300 and C305 pair per item. `tipo` 0 takes the entries; other values take the exits.
void GeraReg_Livro_C020_DocumentoFiscal(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais, int16_t tipo, TelaGeracao& tela)
{
    tela.LBL_STATUS(std::string("Registro: C020 -Documento Fiscal de ") + (tipo == 0 ? "Entrada" : "Saída") +
                    " - Pesquisando... Filial(is) " + filiais);
    const std::string sql = SqlLivroC020(o, filiais, tipo);
    // Must come before the reader below is opened, because it runs statements of its own.
    DuplicatasLidas lidas = leDuplicatas(g, sql, tipo);
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) {
        tela.zeraProgresso();
        return;
    }
    tela.iniciaProgresso(TotalLinhas(sql, rs));
    // Starts empty, which compares unequal to any key, so the first row opens a document.
    std::optional<std::pair<long long, long long>> documento;
    int item = 0;
    long long sts = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const std::pair<long long, long long> chave{rs["CD_FILIAL"].inteiroOu(0),
                                                    ExigeValor(rs["CD_DOC"], ondeDocumento(rs)).inteiro()};
        // Rows (1, 50), (1, 50), (1, 51) give C020 with items 1 and 2, then another C020 with its
        // item back at 1.
        if (documento != chave) {
            documento = chave;
            item = 0;
            escreveLinha(g, RegistroLivroC020(rs));
            // RegistroLivroC020 has already passed STS_NF through ExigeValor, so it is read here
            // without a default. The status of the first row then holds for all the document's
            // items.
            sts = rs["STS_NF"].inteiro();
            if (tipo == 0 && sts == 0 && rs["POSSUI_DUPL"].inteiroOu(0) == 1) duplicatas(g, rs, lidas);
        }
        // Documents of any other status keep their C020 alone, though their item rows are still
        // walked and counted in the progress.
        if (sts == 0) {
            escreveLinha(g, RegistroLivroC300(rs, ++item));
            escreveLinha(g, RegistroLivroC305(rs));
        }
        tela.avancaProgresso();
    }
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
