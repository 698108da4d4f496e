// The settlement engine's follow-up by kind (payment batch and supplier debit, fund verba, cheque and
// its links) and the bank postings of a settlement (see baixa_duplicatas.h).
#include <optional>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/comum.h"
#include "payables/engines/debito_fornecedor.h"
#include "payables/engines/lancamento_bancario.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/origens_bancarias.h"

namespace ambrel {

namespace {

// The cash that leaves the account for one settlement row.
Decimal liquido(const db::Recordset& b)
{
    // Vlr_Pgto 100 and Vlr_Juros 5 with Vlr_Desc 3, Vlr_Imp 2 and Vlr_Devo 10 give 105 - 15 = 90.
    return DecimalCelula(b["Vlr_Pgto"]) + DecimalCelula(b["Vlr_Juros"]) -
           (DecimalCelula(b["Vlr_Desc"]) + DecimalCelula(b["Vlr_Imp"]) + DecimalCelula(b["Vlr_Devo"]));
}

std::optional<DataHora> dataOpcional(const db::Recordset& rs, const char* nome)
{
    // A field that the recordset lacks and a null one both count as no date; the presence test has
    // to come first, before the field is read.
    if (!rs.temCampo(nome) || rs[nome].nulo()) return std::nullopt;
    return rs[nome].dataHora();
}

std::string literal(const std::optional<DataHora>& d)
{
    return FormataDataSql(d);
}

// Writes the batch, its link to each settlement row, the supplier debit and last the row joining
// batch, debit and credit. The order matters because later rows carry the numbers made earlier.
// The first failure returns false, and nothing here undoes the rows already written, so the caller
// has to deal with them.
bool creditoFornecedor(ExecucaoBaixa& x)
{
    db::Recordset& b = x.baixas;
    db::Recordset& c = x.complemento;
    b.moveFirst();
    c.moveFirst();
    const long long lote = std::stoll(GeraSequencia("PG_DEB_LOTE", "CD_PG_DEB_LOTE", "CD_EMP=" + EmpSql()));
    if (!IncluiPares("PG_DEB_LOTE", {{"CD_EMP", EmpSql()},
                                     {"CD_PG_DEB_LOTE", Sql(lote)},
                                     {"DT_LANCTO", DataCelulaSql(b["Dt_Pagto"])},
                                     {"CD_USU", Sql(gCodUsuario)},
                                     {"DT_CAD", FormataDataSql()}}))
        return false;
    // Taken from the first row before the loop runs to the end. The debit and the closing link use
    // this one branch, while each batch link carries the branch of its own row.
    const long long filial = InteiroDe(b, "Cd_Filial");
    for (; !b.eof(); b.moveNext())
        if (!IncluiPares("PG_DEB_LOTE_PG_DEB", {{"CD_EMP", EmpSql()},
                                                {"CD_PG_DEB_LOTE", Sql(lote)},
                                                {"CD_FILIAL", Sql(InteiroDe(b, "Cd_Filial"))},
                                                {"CD_PG_CRED", Sql(InteiroDe(b, "Cd_Pg_Cred"))},
                                                {"CD_DP_LANC", Sql(InteiroDe(b, "Cd_Dp_Lanc"))}}))
            return false;
    b.moveFirst();
    // Passed to GravaDebitoFornecedor as a variable because the closing link needs the number of
    // the debit as CD_DEB_FORN.
    long debito = 0;
    // The number only feeds the debit's description, so a missing field leaves a gap in the text
    // and does not stop the settlement.
    const std::string nota = c.temCampo("NotaFiscal") ? c["NotaFiscal"].textoOu("") : std::string();
    if (!GravaDebitoFornecedor(debito, static_cast<long>(InteiroDe(c, "CdForn")), HojeServidor().textoBr(),
                               DecimalCelula(c["VlrLanc"]),
                               "Pgto. Por vinculação com a devolução de compras nota fiscal " + nota +
                                   " lote pagto.: " + Sql(lote),
                               static_cast<int>(filial), static_cast<long>(InteiroDe(c, "CdNF")),
                               DecimalCelula(c["VlrNotaFiscal"]), 0, 0, 0))
        return false;
    return IncluiPares("PG_DEB_FORN_PG_DEB", {{"CD_EMP", EmpSql()},
                                              {"CD_FILIAL", Sql(filial)},
                                              {"CD_PG_DEB_LOTE", Sql(lote)},
                                              {"CD_DEB_FORN", Sql(debito)},
                                              {"CD_CRED_FORN", Sql(InteiroDe(c, "CdCredForn"))},
                                              {"VLR_LANC", NumeroSql(DecimalCelula(c["VlrLanc"]))}});
}
} // namespace

// Picks one follow-up: supplier credit, fund verba, or a cheque when the complement has rows.
// Other settlements write nothing and return true. It has to run before GeraLancamentosBaixa,
// which reads the x.cheque set here.
bool GravaComplementosBaixa(ExecucaoBaixa& x, bool& encerra)
{
    db::Recordset& b = x.baixas;
    db::Recordset& c = x.complemento;
    encerra = false;
    if (x.tipo == kBaixaCreditoFornecedor) {
        // Set before the write, so encerra is true even when creditoFornecedor fails; the caller
        // needs the return value as well.
        encerra = true;
        return creditoFornecedor(x);
    }
    // Tested before the record count, since a verba complement has rows too and would otherwise be
    // written as a cheque. Only the first row of each recordset is linked.
    if (x.tipo == kBaixaVerba) {
        b.moveFirst();
        c.moveFirst();
        if (!IncluiPares("CG_FND_VERBA_EST_NF_ENT_PG_DEB",
                         {{"CD_EMP", EmpSql()},
                          {"CD_FND_VERBA", Sql(InteiroDe(c, "CD_FND_VERBA"))},
                          {"CD_FILIAL", Sql(InteiroDe(c, "CD_FILIAL"))},
                          {"CD_NF", Sql(InteiroDe(c, "Cd_Nf"))},
                          {"CD_PG_CRED", Sql(InteiroDe(b, "Cd_Pg_Cred"))},
                          {"CD_DP_LANC", Sql(InteiroDe(b, "Cd_Dp_Lanc"))}}))
            return false;
    } else if (c.recordCount() > 0) {
        c.moveFirst();
        // Kept in x and not in a local: the link loop below and GeraLancamentosBaixa both take the
        // cheque path when it is above zero.
        x.cheque = std::stoll(GeraSequencia("BC_CHQ_LANC", "CD_CHQ_LANC", "CD_EMP=" + EmpSql()));
        if (!IncluiPares("BC_CHQ_LANC",
                         {{"CD_EMP", EmpSql()},
                          {"CD_CHQ_LANC", Sql(x.cheque)},
                          {"NR_CHQ", TextoSql(Sql(InteiroDe(c, "Nr_Chq")))},
                          {"SERIE_CHQ", TextoSql(c.temCampo("Serie_Chq") ? c["Serie_Chq"].textoOu("") : "")},
                          {"ANO_CHQ", Sql(InteiroDe(c, "Ano_Chq"))},
                          {"CD_CNT", Sql(InteiroDe(c, "Cd_Cnt"))},
                          {"DT_EMI_CHQ", DataCelulaSql(c["Dt_Pagto"])},
                          {"VLR_CHQ", NumeroSql(DecimalCelula(c["Vlr_Chq"]))},
                          {"CD_USU", Sql(gCodUsuario)},
                          {"DT_CAD", FormataDataSql()},
                          {"DT_VENCTO_CHQ", literal(dataOpcional(c, "Dt_Vencto_Chq"))},
                          {"DT_PREV_COMP_CHQ", literal(dataOpcional(c, "DT_COMP_CHQ"))}}))
            return false;
    }
    // Tests the number and not the branch taken above, so a cheque number that x already carried
    // is linked as well.
    if (x.cheque > 0) {
        for (b.moveFirst(); !b.eof(); b.moveNext()) {
            // The link needs the number of a recorded settlement, so each row must have its
            // Cd_Dp_Lanc before this runs. A row without one fails the whole follow-up.
            if (InteiroDe(b, "Cd_Dp_Lanc") <= 0) return false;
            if (!IncluiPares("BC_CHQ_LANC_CPL", {{"CD_EMP", EmpSql()},
                                                 {"CD_CHQ_LANC", Sql(x.cheque)},
                                                 {"CD_FILIAL", Sql(InteiroDe(b, "Cd_Filial"))},
                                                 {"CD_PG_CRED", Sql(InteiroDe(b, "Cd_Pg_Cred"))},
                                                 {"CD_DP_LANC", Sql(InteiroDe(b, "Cd_Dp_Lanc"))}}))
                return false;
        }
    }
    return true;
}

// Builds the postings and their links in memory, then hands both to GeraLancamentoBancario in one
// call. Both halves branch on x.cheque and x.tipo and must stay in step, or the postings would go
// out with links of another kind.
bool GeraLancamentosBaixa(ExecucaoBaixa& x)
{
    db::Recordset& b = x.baixas;
    db::Recordset devolucoes;
    for (const char* n : {"Cd_Forn", "Cd_Filial", "Cd_Nf", "Vlr_Lanc", "Vlr_Nota_Fiscal"})
        devolucoes.acrescentaCampo(n, db::TipoCampo::Decimal);
    // Gets its fields but no rows: the final call receives an empty set of returns.
    devolucoes.abre();

    db::Recordset lanc;
    for (const char* n : {"Cd_Filial", "Cd_Pg_Cred", "Cd_Cnt", "Vlr_Lanc"})
        lanc.acrescentaCampo(n, db::TipoCampo::Decimal);
    lanc.acrescentaCampo("HIST", db::TipoCampo::Texto, 150);
    lanc.acrescentaCampo("CD_DOC", db::TipoCampo::Decimal);
    lanc.acrescentaCampo("Cred_Deb", db::TipoCampo::Decimal);
    lanc.acrescentaCampo("DT_Lancto", db::TipoCampo::DataHora);
    lanc.acrescentaCampo("HIST_LANC_CPL", db::TipoCampo::Texto, 150);
    lanc.acrescentaCampo("SLD_INI", db::TipoCampo::Decimal);
    lanc.acrescentaCampo("CD_TP_LANC", db::TipoCampo::Decimal);
    lanc.acrescentaCampo("DT_COMP", db::TipoCampo::DataHora);
    lanc.abre();
    // Branch, account, document and date come from the row on which b stands at the call, so b
    // must be on a valid row each time.
    auto acrescenta = [&](long long titulo, const Decimal& valor, const std::string& hist,
                          const db::Valor& comp) {
        lanc.addNew();
        lanc["Cd_Filial"] = db::Valor(InteiroDe(b, "Cd_Filial"));
        lanc["Cd_Pg_Cred"] = db::Valor(titulo);
        lanc["Cd_Cnt"] = db::Valor(InteiroDe(b, "Cd_Cnt"));
        lanc["Vlr_Lanc"] = db::Valor(valor);
        GravaTextoCelula(lanc["HIST"], hist);
        lanc["CD_DOC"] = db::Valor(InteiroDe(b, "Cd_Doc"));
        lanc["Cred_Deb"] = db::Valor(1LL);
        lanc["DT_Lancto"] = b["Dt_Pagto"].valor();
        lanc["HIST_LANC_CPL"] = db::Valor(std::string());
        lanc["SLD_INI"] = db::Valor(Decimal(0));
        lanc["CD_TP_LANC"] = db::Valor(x.classificacao);
        lanc["DT_COMP"] = comp;
        lanc.update();
    };

    b.moveFirst();
    if (x.cheque > 0) {
        x.complemento.moveFirst();
        const db::Valor comp =
            x.complemento.temCampo("DT_COMP_CHQ") ? x.complemento["DT_COMP_CHQ"].valor() : db::Valor();
        // One posting for the whole cheque, with its face value and not the sum of the rows. The
        // title is 0 because a cheque can cover several; BC_CHQ_LANC_CPL holds those links.
        acrescenta(0, DecimalCelula(x.complemento["Vlr_Chq"]), b["Hist"].textoOu(""), comp);
    } else if (x.tipo == kBaixaTitulos) {
        // One posting per title: rows of 90 and 50 give two postings, where the branch below gives
        // a single one of 140.
        for (; !b.eof(); b.moveNext())
            acrescenta(InteiroDe(b, "Cd_Pg_Cred"), liquido(b), b["Hist"].textoOu(""), b["Dt_Pagto"].valor());
    } else {
        Decimal total;
        for (; !b.eof(); b.moveNext())
            total += liquido(b);
        // The sum left b past its last row, and acrescenta reads the current one. The single
        // posting therefore carries the first row's title, account and date.
        b.moveFirst();
        // A batch date that cannot be parsed does not stop the posting; the description then ends
        // after "EM ".
        auto lote = DataHora::deTextoBr(Apara(x.dtLote));
        acrescenta(InteiroDe(b, "Cd_Pg_Cred"), total,
                   "PAGTO DE DUPLICATAS DIVERSAS EM " + (lote ? lote->textoBr() : std::string()),
                   b["Dt_Pagto"].valor());
    }

    db::Recordset rateio = CriaMatrizDespesas();
    db::Recordset vinculos;
    // Has no initial value, so each branch below must set it: 5 for a cheque, 1 for kBaixaTitulos,
    // 9 for the other kinds.
    long origem;
    std::string dtLote;
    if (x.cheque > 0) {
        vinculos.acrescentaCampo("Cd_Chq_Lanc", db::TipoCampo::Decimal);
        vinculos.abre();
        vinculos.addNew();
        vinculos["Cd_Chq_Lanc"] = db::Valor(x.cheque);
        vinculos.update();
        origem = 5;
    } else {
        for (const char* n : {"Cd_Filial", "Cd_Pg_Cred", "Cd_Dp_Lanc", "Cd_Bc_Lanc"})
            vinculos.acrescentaCampo(n, db::TipoCampo::Decimal);
        vinculos.abre();
        for (b.moveFirst(); !b.eof(); b.moveNext()) {
            vinculos.addNew();
            vinculos["Cd_Filial"] = db::Valor(InteiroDe(b, "Cd_Filial"));
            vinculos["Cd_Pg_Cred"] = db::Valor(InteiroDe(b, "Cd_Pg_Cred"));
            vinculos["Cd_Dp_Lanc"] = db::Valor(InteiroDe(b, "Cd_Dp_Lanc"));
            // Zero because the bank postings are still only rows in lanc and have no number yet.
            vinculos["Cd_Bc_Lanc"] = db::Valor(0LL);
            vinculos.update();
        }
        vinculos.moveFirst();
        origem = x.tipo == kBaixaTitulos ? 1 : 9;
        // Only origin 9 passes the batch date on; for origins 1 and 5 it stays empty.
        if (origem == 9) dtLote = x.dtLote;
    }
    // Local variables, so whatever the call puts in them does not reach x or the caller, who gets
    // only the success flag.
    long filial = x.cdFilial, chave = 0;
    return GeraLancamentoBancario(lanc, vinculos, rateio, filial, origem, chave, 0, dtLote,
                                  x.geraCnabPend != 0, &devolucoes);
}

} // namespace ambrel
