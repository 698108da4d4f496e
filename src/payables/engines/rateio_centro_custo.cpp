// The cost-centre split of the expense lines a payable save replaces (see rateio_centro_custo.h).
#include "payables/engines/rateio_centro_custo.h"

#include <algorithm>
#include <map>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "payables/engines/comum.h"
#include "payables/engines/rateio.h"

namespace ambrel {

namespace {

// Keeps a null date apart from a real one, so that mesmoMes can compare it and a null DT_CAD is
// not written back as a date.
std::optional<DataHora> dataDe(const db::Campo& c)
{
    if (c.nulo()) return std::nullopt;
    return c.dataHora();
}

// The day is ignored: the 3rd and the 28th of one March match, the same March a year later does
// not. Two missing months match each other, a missing one matches no real month.
bool mesmoMes(const std::optional<DataHora>& a, const std::optional<DataHora>& b)
{
    if (!a || !b) return !a && !b;
    return a->ano == b->ano && a->mes == b->mes;
}

// The deleted lines' splits, read before the delete.
std::vector<LinhaRateioGuardada> leLinhas(const std::vector<long long>& chaves)
{
    std::vector<LinhaRateioGuardada> linhas;
    const std::string lista = ListaCodigosSql(chaves);
    // The outer join keeps a line whose account is no longer registered; its description is then
    // empty and the account number stands in for it in the warning.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DESP_RAT LEFT OUTER JOIN GLB_DESP_REC ON GLB_DESP_REC.CD_EMP = PG_DESP_RAT.CD_EMP AND "
        "GLB_DESP_REC.CD_DESP_REC = PG_DESP_RAT.CD_DESP_REC",
        "PG_DESP_RAT.CD_RAT_DESP, PG_DESP_RAT.CD_DESP_REC, PG_DESP_RAT.VLR_DESP, PG_DESP_RAT.MES_ANO_REF, "
        "GLB_DESP_REC.DS_DESP_REC",
        "PG_DESP_RAT.CD_EMP = " + EmpSql() + " AND PG_DESP_RAT.CD_RAT_DESP IN (" + lista + ")",
        "PG_DESP_RAT.CD_RAT_DESP");
    // Holds positions, not pointers, because the vector may move its elements while it grows.
    std::map<long long, size_t> porChave;
    for (; !rs.eof(); rs.moveNext()) {
        LinhaRateioGuardada l;
        l.cdRatDesp = rs["CD_RAT_DESP"].inteiro();
        l.conta = rs["CD_DESP_REC"].inteiroOu(0);
        l.descricao = rs["DS_DESP_REC"].textoOu("");
        l.valor = rs["VLR_DESP"].decimalOu(Decimal(0));
        l.mes = dataDe(rs["MES_ANO_REF"]);
        porChave[l.cdRatDesp] = linhas.size();
        linhas.push_back(std::move(l));
    }
    db::Recordset c = SelecionaFinanceiro("PG_DESP_RAT_CTB_CENTRO_CUSTO",
                                          "CD_RAT_DESP, CD_CENTRO_CTB, VLR_RAT_DESP, DT_CAD, CD_USU",
                                          "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP IN (" + lista + ")");
    for (; !c.eof(); c.moveNext()) {
        // The cost-centre rows come in no set order, so each finds its line by key. A row whose
        // line was not read above is left out.
        auto l = porChave.find(c["CD_RAT_DESP"].inteiro());
        if (l == porChave.end()) continue;
        CentroRateioGuardado centro;
        centro.cdCentroCtb = c["CD_CENTRO_CTB"].inteiro();
        centro.valor = c["VLR_RAT_DESP"].decimalOu(Decimal(0));
        centro.cadastro = dataDe(c["DT_CAD"]);
        // A null user stays unset and is not turned into 0, so the column is left out when the row
        // is written again.
        if (!c["CD_USU"].nulo()) centro.usuario = c["CD_USU"].inteiro();
        linhas[l->second].centros.push_back(centro);
    }
    return linhas;
}

// Clears what the writer gave a newly inserted line, before its old split is put back or when the
// split has to be made again.
bool excluiCentros(long long cdRatDesp)
{
    return ExcluiRegistro("PG_DESP_RAT_CTB_CENTRO_CUSTO",
                          "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(cdRatDesp));
}

} // namespace

// The links are the only tie between the duplicate and its lines, so the keys must be collected
// before anything is deleted.
bool ExcluiRateioDuplicata(long cdFilial, long long nrDp, long long ano,
                           std::vector<LinhaRateioGuardada>* guardadas)
{
    const std::string doTitulo = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) +
                                 " AND NR_DP = " + Sql(nrDp) + " AND ANO = " + Sql(ano);
    // Unordered, so the engine seeks the duplicate's links; the keys are put in order here.
    db::Recordset rs = SelecionaFinanceiro("PG_DESP_RAT_PG_CRED", "CD_RAT_DESP", doTitulo);
    std::vector<long long> chaves;
    for (; !rs.eof(); rs.moveNext())
        chaves.push_back(rs["CD_RAT_DESP"].inteiro());
    std::sort(chaves.begin(), chaves.end());
    // A duplicate without linked lines is no failure: nothing is deleted and `guardadas` stays as
    // it was.
    if (chaves.empty()) return true;
    if (guardadas) {
        std::vector<LinhaRateioGuardada> lidas = leLinhas(chaves);
        // Added at the end and not replacing what is there, so one list can gather the lines of
        // several duplicates.
        guardadas->insert(guardadas->end(), lidas.begin(), lidas.end());
    }
    // The split first: a key drawn again later must not inherit it.
    const std::string lista = ListaCodigosSql(chaves);
    // The && chain stops at the first delete that reports failure. The lines go last, after the
    // rows that carry their keys.
    return ExcluiRegistro("PG_DESP_RAT_PG_CRED", doTitulo) &&
           ExcluiRegistro("PG_DESP_RAT_CTB_CENTRO_CUSTO",
                          "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP IN (" + lista + ")") &&
           ExcluiRegistro("PG_DESP_RAT", "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP IN (" + lista + ")");
}

// Must run after the writer, whose new keys it reads from CD_RAT_DESP, and with lines kept by
// ExcluiRateioDuplicata, since the old splits are gone from the database by then.
bool TransfereRateiosCentroCusto(db::Recordset& linhas, const std::vector<LinhaRateioGuardada>& guardadas,
                                 RateiosTransferidos& resultado)
{
    resultado = {};
    if (guardadas.empty() || linhas.recordCount() == 0) return true;
    struct Escrita {
        long long chave, conta;
        Decimal valor;
        std::optional<DataHora> mes;
        bool tratada = false;
    };
    // The lines are copied out first because both passes go over them; the caller's cursor is left
    // on the first row.
    std::vector<Escrita> escritas;
    for (linhas.moveFirst(); !linhas.eof(); linhas.moveNext())
        escritas.push_back({InteiroCelula(linhas["CD_RAT_DESP"]), InteiroCelula(linhas["CD_DESP"]),
                            DecimalCelula(linhas["VLR_DESP"]), dataDe(linhas["MES_ANO_REF"])});
    linhas.moveFirst();
    // A stored split serves one new line at most. Two stored lines alike in account, value and
    // month are handed out in order, one to each new line.
    std::vector<bool> usada(guardadas.size(), false);

    // First the lines written again unchanged, so that a changed line never takes an unchanged one's
    // split where an account has two lines.
    for (Escrita& e : escritas)
        for (size_t g = 0; g < guardadas.size() && !e.tratada; ++g) {
            const LinhaRateioGuardada& antiga = guardadas[g];
            if (usada[g] || antiga.centros.empty() || antiga.conta != e.conta || antiga.valor != e.valor ||
                !mesmoMes(antiga.mes, e.mes))
                continue;
            usada[g] = e.tratada = true;
            // The writer's default centre has to go first. A line of 100 split 60 and 40 would
            // otherwise keep the default row of 100 beside them and add up to 200.
            if (!excluiCentros(e.chave)) return false;
            for (const CentroRateioGuardado& c : antiga.centros) {
                ParesCampos pares = {{"CD_EMP", EmpSql()},
                                     {"CD_CENTRO_CTB", Sql(c.cdCentroCtb)},
                                     {"CD_RAT_DESP", Sql(e.chave)},
                                     {"VLR_RAT_DESP", NumeroSql(c.valor)}};
                // The date and user are those of the stored split, not of this save; when one was
                // null its column is left out.
                if (c.cadastro) pares.push_back({"DT_CAD", FormataDataSql(c.cadastro)});
                if (c.usuario) pares.push_back({"CD_USU", Sql(*c.usuario)});
                if (!IncluiPares("PG_DESP_RAT_CTB_CENTRO_CUSTO", pares)) return false;
            }
            resultado.mantidos.push_back(e.chave);
        }
    // Then the changed lines of an account that had a split: it is made again, not replaced by the
    // account's default centre.
    for (Escrita& e : escritas)
        for (size_t g = 0; g < guardadas.size() && !e.tratada; ++g) {
            const LinhaRateioGuardada& antiga = guardadas[g];
            if (usada[g] || antiga.centros.empty() || antiga.conta != e.conta) continue;
            usada[g] = e.tratada = true;
            // The stored split is used up even when the account no longer requires one; the line
            // then keeps the writer's default centre and is not reported.
            if (!ExisteRateioCentroCusto(std::to_string(e.chave))) continue;
            if (!excluiCentros(e.chave)) return false;
            resultado.desfeitos.push_back(e.chave);
            // Filled side by side with `desfeitos`, one name to each key, so an account with two
            // changed lines appears twice.
            resultado.nomesDesfeitos.push_back(antiga.descricao.empty() ? std::to_string(antiga.conta)
                                                                        : antiga.descricao);
        }
    return true;
}

std::string AvisoRateiosDesfeitos(const RateiosTransferidos& t)
{
    // The wording follows the number of lines, not of accounts: two changed lines of one account
    // use the plural and repeat its name.
    if (t.desfeitos.empty()) return "";
    std::string nomes;
    for (const std::string& n : t.nomesDesfeitos)
        nomes += (nomes.empty() ? "" : ", ") + n;
    if (t.desfeitos.size() == 1)
        return "A despesa " + nomes +
               " teve o valor ou o mês alterado: o seu rateio de centro de custo foi desfeito e deve ser "
               "feito novamente.";
    return "As despesas " + nomes +
           " tiveram o valor ou o mês alterado: os seus rateios de centro de custo foram desfeitos e devem "
           "ser feitos novamente.";
}

} // namespace ambrel
