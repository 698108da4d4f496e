// Block A service invoices (A100) and the NF-e situation lookup.
#include "taxfiles/sped/blockA/servicos_a100.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <map>
#include <tuple>
#include <vector>

namespace ambrel::fiscal {

// Writes an A100 line for each service invoice entered in the period, with the access key of the
// electronic ones. The rows of SqlA100 are read twice: ChavesNfeA100 first picks out the
// electronic invoices and asks BuscaSituacaoNfe for their keys, then the writer opens the same
// query again and takes the keys from that map. Both passes lean on the order by branch and
// invoice, because a new document is told from a further item by a change in those two. The
// situation lookup ranks an invoice's status tables in one union and takes the first row.
std::string SqlSituacaoNfe(int32_t filial, int32_t cdNf, bool saida)
{
    const std::string p = saida ? "EST_NF_SAI_NFE" : "EST_NF_ENT_NFE";
    // The filter is shared by the parts, so each of them must give the alias X to a table that
    // holds CD_EMP, CD_FILIAL and CD_NF; the supplier part gives it to the link table for that
    // reason.
    const std::string chave = " WHERE X.CD_EMP = " + std::to_string(gCodEmpresa) +
                              " AND X.CD_FILIAL = " + std::to_string(filial) +
                              " AND X.CD_NF = " + std::to_string(cdNf);
    // True for an invoice that has no row in the status table with this suffix; the parts use it
    // to shut each other out.
    auto semLinha = [&](const std::string& sufixo) {
        return " AND NOT EXISTS (SELECT 1 FROM " + p + sufixo +
               " Y WHERE Y.CD_EMP = X.CD_EMP AND Y.CD_FILIAL = X.CD_FILIAL AND Y.CD_NF = X.CD_NF)";
    };
    auto parte = [&](int ordem, const char* codigo, const std::string& tabela, const std::string& nrChave,
                     const std::string& condicao) {
        return "SELECT " + std::to_string(ordem) + " AS ORDEM, CASE WHEN X.CD_EMP = 1 THEN '" + codigo +
               "' ELSE '' END AS SITUACAO, " + nrChave + " AS NR_CHAVE FROM " + tabela + " X" + chave +
               condicao;
    };
    // A contingency row shuts out parts 1, 2, 3 and 5, so "A" comes first whenever there is one.
    // An invoice both pending and cancelled gives two rows, and the pending one wins by its lower
    // ORDEM. A pending row whose PEND_SOLUC is neither 0 nor 1 gives no row itself but still keeps
    // part 3 out.
    std::vector<std::string> partes = {
        parte(1, "0", p + "_PEND", "''", " AND X.PEND_SOLUC = 0" + semLinha("_CONTG")),
        parte(2, "2", p + "_PEND", "''", " AND X.PEND_SOLUC = 1" + semLinha("_CONTG")),
        parte(3, "3", p, "X.NR_AUTORIZADOR", semLinha("_CONTG") + semLinha("_CANCEL") + semLinha("_PEND")),
        parte(4, "A", p + "_CONTG", "X.NR_AUTORIZADOR", ""),
        parte(5, "5", p + "_CANCEL", "X.NR_AUTORIZADOR", semLinha("_CONTG")),
    };
    // An entry can also be known through its supplier's validation, reached over the link table by
    // CD_CTR. With ORDEM 6 it answers only when none of the invoice's own status tables does.
    if (!saida)
        partes.push_back(
            "SELECT 6 AS ORDEM, CASE WHEN V.CD_EMP = 1 THEN '3' ELSE '' END AS SITUACAO,"
            " V.NR_AUTORIZADOR AS NR_CHAVE FROM EST_NF_ENT_EST_NF_ENT_NFE_FORN_VALID X INNER JOIN"
            " EST_NF_ENT_NFE_FORN_VALID V ON V.CD_EMP = X.CD_EMP AND V.CD_FILIAL = X.CD_FILIAL AND"
            " V.CD_CTR = X.CD_CTR" +
            chave);
    std::string s;
    for (const std::string& x : partes)
        s += (s.empty() ? "" : " UNION ALL ") + x;
    // UNION ALL promises no order of its own; the outer ORDER BY ORDEM is what makes the first row
    // the one of highest rank.
    return "SELECT SITUACAO, NR_CHAVE FROM (" + s + ") SITUACOES ORDER BY ORDEM";
}

std::pair<std::string, std::string> BuscaSituacaoNfe(int32_t filial, int32_t cdNf, int16_t saida)
{
    // Any non-zero `saida` means an output invoice. The rows after the first are not read, and a
    // NULL code or key comes back as empty text.
    db::Recordset rs = AbreConsulta(SqlSituacaoNfe(filial, cdNf, saida != 0), true);
    if (rs.eof()) return {"", ""};
    return {rs["SITUACAO"].textoOu(""), rs["NR_CHAVE"].textoOu("")};
}

std::string SqlA100(const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches one part a branch (UniaoFiliaisSql): the rows of a document are alike but
    // for their item, so the order by branch and document over the parts reads the same rows in turn
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            // The inner join to the items gives a row per item and leaves out an invoice that has
            // none. PIS and COFINS come by a LEFT JOIN, so an invoice without them stays, with
            // NULLs that the writer turns into 0. IND_EMIT is 0 when a EST_NF_ENT_EF_NF_CTR_NF row
            // points to the invoice, otherwise 1. The period is tested on the entry date DT_ENT,
            // not on the issue date.
            return "EST_NF_ENT.CD_FILIAL, EST_NF_ENT.CD_NF, 0 AS IND_OPER, CASE WHEN EXISTS (SELECT 1 FROM"
                   " EST_NF_ENT_EF_NF_CTR_NF C WHERE C.CD_EMP = EST_NF_ENT.CD_EMP AND C.CD_FILIAL = "
                   "EST_NF_ENT.CD_FILIAL"
                   " AND C.CD_NF_ENT = EST_NF_ENT.CD_NF AND C.CD_NF_ENT > 0) THEN 0 ELSE 1 END AS IND_EMIT,"
                   " EST_NF_ENT.CD_FORN AS COD_PART, EST_NF_ENT.STS_NF, EST_NF_SERIE.TP_SR_NFE, "
                   "EST_NF_SERIE.SERIE,"
                   " EST_NF_ENT.NR_NF AS NR_DOC, EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.DT_ENT AS DT_ENT_SAI, "
                   "EST_NF_ENT.VLR_NF,"
                   " 0 AS IND_PAGTO, EST_NF_ENT.VLR_DESC_CAB AS VLR_DESC, V.BASE_PIS_NF, V.PIS_NF, "
                   "V.BASE_COFINS_NF,"
                   " V.COFINS_NF FROM EST_NF_ENT INNER JOIN EST_NF_ENT_IT ON EST_NF_ENT_IT.CD_EMP = "
                   "EST_NF_ENT.CD_EMP AND"
                   " EST_NF_ENT_IT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND EST_NF_ENT_IT.CD_NF = "
                   "EST_NF_ENT.CD_NF"
                   " INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_ENT.CD_EMP AND "
                   "EST_NF_SERIE.CD_NF_SERIE "
                   "="
                   " EST_NF_ENT.CD_NF_SERIE INNER JOIN GLB_MOV_OP ON EST_NF_ENT.CD_NT_MOV = "
                   "GLB_MOV_OP.CD_MOV_OP"
                   " LEFT JOIN V_EST_NF_ENT_IMPOSTOS_PIS_COFINS V ON V.CD_EMP = EST_NF_ENT.CD_EMP AND "
                   "V.CD_FILIAL ="
                   " EST_NF_ENT.CD_FILIAL AND V.CD_NF = EST_NF_ENT.CD_NF WHERE EST_NF_ENT.CD_EMP = " +
                   std::to_string(gCodEmpresa) + " AND EST_NF_ENT.CD_FILIAL IN (" + FiliaisSql(lista) +
                   ") AND " + PeriodoSql("EST_NF_ENT.DT_ENT", o) + " AND GLB_MOV_OP.TP_MOV = 32";
        },
        FormaFiliais().ordenada("EST_NF_ENT.CD_FILIAL, EST_NF_ENT.CD_NF, EST_NF_ENT_IT.CD_PROD",
                                "CD_FILIAL, CD_NF"));
}

namespace {

// The access keys of the period's electronic service invoices, by branch and number: a first pass over
// the documents collects their keys, then each situation is asked, before the walk opens (no statement
// goes while the walk's rows are pending).
std::map<std::pair<long long, long long>, std::string> ChavesNfeA100(const std::string& sql)
{
    // The documents are kept aside here so that the reader below is closed, at the end of its
    // block, before the first situation query goes out.
    std::vector<std::tuple<long long, long long, int16_t>> eletronicas;
    {
        db::Leitor rs = AbreLeitor(sql, true);
        QuebraDocumento quebra;
        for (; !rs.eof(); rs.moveNext()) {
            const long long filial = rs["CD_FILIAL"].inteiro(), cdNf = rs["CD_NF"].inteiro();
            const bool novo = quebra.novo(filial, cdNf);
            quebra.avanca(filial, cdNf);
            // Just the first item row of an electronic invoice adds it, so an invoice with five
            // items costs one lookup. IND_OPER is the constant 0 in SqlA100 and is passed on as
            // `saida`, so the entry tables are asked.
            if (novo && rs["TP_SR_NFE"].inteiroOu(0) == 1)
                eletronicas.emplace_back(filial, cdNf, static_cast<int16_t>(rs["IND_OPER"].inteiro()));
        }
    }
    // Each collected invoice gets an entry, with an empty key when no status table speaks of it;
    // the writer's at() counts on that.
    std::map<std::pair<long long, long long>, std::string> chaves;
    for (const auto& [filial, cdNf, indOper] : eletronicas)
        chaves[{filial, cdNf}] =
            BuscaSituacaoNfe(static_cast<int32_t>(filial), static_cast<int32_t>(cdNf), indOper).second;
    return chaves;
}

} // namespace

void GeraReg_Sped_A100_NF_Servico(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string sql = SqlA100(o, filiais);
    // The keys must be complete before the reader below opens, since the lookups are statements of
    // their own.
    const auto chaves = ChavesNfeA100(sql);
    db::Leitor rs = AbreLeitorContado(sql, true);
    // Without rows, A001 says "1" (no data) and the progress bar is never started.
    if (rs.eof()) {
        escreveLinha(g, Registro("A001").campo("1"));
        return;
    }
    iniciaProgresso(g, TotalLinhas(sql, rs));
    mostraStatus(g, "Exportando Notas Fiscais... Aguarde!!!");
    escreveLinha(g, Registro("A001").campo("0"));
    QuebraDocumento quebra;
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), cdNf = rs["CD_NF"].inteiro();
        // The break is tested before it moves on to the current row. In the other order no row
        // would ever look new.
        const bool novo = quebra.novo(filial, cdNf);
        quebra.avanca(filial, cdNf);
        if (!novo) continue;
        const std::string doc = "filial " + std::to_string(filial) + ", nota " + std::to_string(cdNf);
        std::string chave;
        // at() throws if the invoice is not in the map, so this test must stay the same as the one
        // in ChavesNfeA100.
        if (rs["TP_SR_NFE"].inteiroOu(0) == 1) chave = chaves.at({filial, cdNf});
        // A NULL discount, or a missing PIS/COFINS row, is written as zero. The two dates and
        // VLR_NF go through the DataExigida and ValorExigido reads instead, with `doc` to name the
        // invoice.
        auto numero = [&](const char* c) { return formataNumero(rs[c].decimalOu(Decimal(0))); };
        // The header fields come from the invoice's first row. STS_NF 0 or NULL gives situation
        // "00" and any other value "02".
        escreveLinha(g, Registro("A100")
                            .campo(rs["IND_OPER"].texto())
                            .campo(rs["IND_EMIT"].texto())
                            .campo(rs["COD_PART"].textoOu(""))
                            .campo(rs["STS_NF"].inteiroOu(0) == 0 ? "00" : "02")
                            .campo(rs["SERIE"].textoOu(""))
                            .campoVazio()
                            .campo(rs["NR_DOC"].textoOu(""))
                            .campo(chave)
                            .campoData(DataExigida(rs["DT_EMI_NF"], "DT_EMI_NF", doc))
                            .campoData(DataExigida(rs["DT_ENT_SAI"], "DT_ENT", doc))
                            .campoNumero(ValorExigido(rs["VLR_NF"], "VLR_NF", doc))
                            .campo(rs["IND_PAGTO"].texto())
                            .campo(numero("VLR_DESC"))
                            .campo(numero("BASE_PIS_NF"))
                            .campo(numero("PIS_NF"))
                            .campo(numero("BASE_COFINS_NF"))
                            .campo(numero("COFINS_NF"))
                            .campoVazio()
                            .campoVazio()
                            .campoVazio());
        avancaProgresso(g);
    }
    zeraProgresso(g);
}

} // namespace ambrel::fiscal
