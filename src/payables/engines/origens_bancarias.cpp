// The origin kinds of the bank-posting engine (see origens_bancarias.h).
#include "payables/engines/origens_bancarias.h"

#include <algorithm>

#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "payables/engines/rateio.h"

namespace ambrel {

namespace {

// Writes to the row under the cursor and commits it with update(), so the caller must have
// positioned the record set first.
void gravaChave(db::Recordset& rs, long chave)
{
    rs["Cd_Bc_Lanc"] = db::Valor(static_cast<long long>(chave));
    rs.update();
}

// Kinds 0, 1, 9, 12: the posting's link row receives its key; kinds 0 and 1 draw a new key next.
std::function<bool(ExecucaoLancamentoBancario&)> pareia(const char* colunaTitulo, bool renovaChave)
{
    // The closure keeps the bare pointer colunaTitulo, which therefore has to outlive the table;
    // the string literals passed in origens() do.
    return [=](ExecucaoLancamentoBancario& x) {
        // The search leaves the cursor on the row it found, and gravaChave relies on that. Two
        // postings of the same branch and title take successive rows, because the first row no
        // longer holds 0. With no free row nothing is written, the key is kept and the step still
        // succeeds.
        if (BuscaVinculoLivre(x.vinculos, colunaTitulo, InteiroDe(x.lancamentos, "Cd_Filial"),
                              InteiroDe(x.lancamentos, colunaTitulo)) > 0) {
            gravaChave(x.vinculos, x.cdBcLanc);
            // This clears the engine's own key through the reference, which is why umPorVinculo
            // reads Cd_Bc_Lanc from each link row and not from x.cdBcLanc.
            if (renovaChave) x.cdBcLanc = 0;
        }
        return true;
    };
}

bool nada(ExecucaoLancamentoBancario&)
{
    // Stands in for a step with no work, since calling an empty std::function would throw.
    return true;
}

// The current link row receives the key (kinds 3, 13, 14).
bool chaveNaLinhaAtual(ExecucaoLancamentoBancario& x)
{
    // The links steps of these kinds read Cd_Bc_Lanc back from this same row, so the cursor must
    // not move between the two steps.
    gravaChave(x.vinculos, x.cdBcLanc);
    return true;
}

// Every link row receives the key (kinds 6, 10).
bool chaveEmTodas(ExecucaoLancamentoBancario& x)
{
    // An empty set passes here; kind 10 refuses it later in fechamentoCaixa, while kind 6 accepts
    // a posting without cheques.
    if (x.vinculos.recordCount() == 0) return true;
    for (x.vinculos.moveFirst(); !x.vinculos.eof(); x.vinculos.moveNext())
        gravaChave(x.vinculos, x.cdBcLanc);
    // The loop ends past the last row and cheques() starts wherever the cursor stands. Without
    // this rewind kind 6 would insert no cheque row and still report success.
    x.vinculos.moveFirst();
    return true;
}

// One row per link row, from the first (kinds 0, 1).
std::function<bool(ExecucaoLancamentoBancario&)> umPorVinculo(const char* tabela, const char* colunaTitulo)
{
    return [=](ExecucaoLancamentoBancario& x) {
        if (x.vinculos.recordCount() == 0)
            RecusaFinanceira("Relação de duplicatas para geração do bancário não informada.");
        // The first insert that fails ends the step with false; rows already inserted are left to
        // the caller's transaction.
        for (x.vinculos.moveFirst(); !x.vinculos.eof(); x.vinculos.moveNext())
            if (!IncluiPares(tabela, {{"CD_EMP", EmpSql()},
                                      {"CD_FILIAL", Sql(InteiroDe(x.vinculos, "Cd_Filial"))},
                                      {colunaTitulo, Sql(InteiroDe(x.vinculos, colunaTitulo))},
                                      {"CD_DP_LANC", Sql(InteiroDe(x.vinculos, "Cd_Dp_Lanc"))},
                                      {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))}}))
                return false;
        return true;
    };
}

// The company cheques, from the current link row to the last (kinds 5, 6).
std::function<bool(ExecucaoLancamentoBancario&)> cheques(bool exigeCheque)
{
    return [=](ExecucaoLancamentoBancario& x) {
        // True for an empty set and also for a cursor already past the last row, so whatever runs
        // before must leave it on the first cheque wanted.
        if (x.vinculos.eof()) {
            if (exigeCheque) RecusaFinanceira("Relação de cheques para quitação da duplicata não informada.");
            return true;
        }
        // All cheques are tied to the one key of the run, taken from x.cdBcLanc because kind 5
        // link rows need not carry Cd_Bc_Lanc.
        for (; !x.vinculos.eof(); x.vinculos.moveNext())
            if (!IncluiPares("BC_LANC_BC_CHQ_LANC",
                             {{"CD_EMP", EmpSql()},
                              {"CD_BC_LANC", Sql(x.cdBcLanc)},
                              {"CD_CHQ_LANC", Sql(InteiroDe(x.vinculos, "Cd_Chq_Lanc"))}}))
                return false;
        return true;
    };
}

// A batch: the batch row, its posting and one row per link row (kinds 9, 12).
struct Lote {
    // Refusal text for a dtLote that does not parse as a date.
    const char* msgData;
    const char* tabela;
    // Name of the batch number column, which has to be the same in all three tables below.
    const char* chave;
    const char* tabelaBcLanc;
    const char* tabelaItens;
    // Serves both as the column of tabelaItens and as the column read from the link rows, so the
    // two names must match.
    const char* colunaTitulo;
};
std::function<bool(ExecucaoLancamentoBancario&)> lote(Lote l)
{
    // The descriptor is copied into the closure, so the temporary passed in origens() need not
    // survive.
    return [=](ExecucaoLancamentoBancario& x) {
        // Dereferencing `data` further down relies on RecusaFinanceira raising and not returning
        // when the text is no valid date.
        auto data = DataHora::deTextoBr(Apara(x.dtLote));
        if (!data) RecusaFinanceira(l.msgData);
        if (x.vinculos.recordCount() == 0)
            RecusaFinanceira("Relação de duplicatas para geração do bancário não informada.");
        x.vinculos.moveFirst();
        // The batch row goes in before the rows that refer to its number.
        if (!IncluiPares(l.tabela, {{"CD_EMP", EmpSql()},
                                    {l.chave, Sql(x.lote)},
                                    {"DT_LANCTO", FormataDataSql(std::optional<DataHora>(*data))},
                                    {"CD_USU", Sql(gCodUsuario)},
                                    {"DT_CAD", FormataDataSql()}}))
            return false;
        // The key comes from the first link row, where moveFirst left the cursor, so the pairing
        // step must have written it there.
        if (!IncluiPares(l.tabelaBcLanc, {{"CD_EMP", EmpSql()},
                                          {l.chave, Sql(x.lote)},
                                          {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))}}))
            return false;
        // Goes on from that same first row; a cursor move added above would drop titles from the
        // batch.
        for (; !x.vinculos.eof(); x.vinculos.moveNext())
            if (!IncluiPares(l.tabelaItens, {{"CD_EMP", EmpSql()},
                                             {l.chave, Sql(x.lote)},
                                             {"CD_FILIAL", Sql(InteiroDe(x.vinculos, "Cd_Filial"))},
                                             {l.colunaTitulo, Sql(InteiroDe(x.vinculos, l.colunaTitulo))},
                                             {"CD_DP_LANC", Sql(InteiroDe(x.vinculos, "Cd_Dp_Lanc"))}}))
                return false;
        return true;
    };
}

bool glosa(ExecucaoLancamentoBancario& x)
{
    // Read from the current link row, with no loop: one posting covers one pair of CD_GRP_ECON and
    // CD_CONV.
    const long long grupo = InteiroDe(x.vinculos, "CD_GRP_ECON"), convenio = InteiroDe(x.vinculos, "CD_CONV");
    if (!IncluiPares("RC_CLI_CONV_GLOSA_BC_LANC", {{"CD_EMP", EmpSql()},
                                                   {"CD_GRP_ECON", Sql(grupo)},
                                                   {"CD_CONV", Sql(convenio)},
                                                   {"CD_BC_LANC", Sql(x.cdBcLanc)}}))
        return false;
    // Reached only once the link row is inserted, so a failed insert leaves the balance untouched.
    // All of this happens right after the posting; the links step of kind 11 does nothing.
    return AtualizaSaldoGlosa(static_cast<long>(grupo), static_cast<long>(convenio),
                              DecimalCelula(x.vinculos["VLR_GLOSA"]), 0);
}

bool fechamentoCaixa(ExecucaoLancamentoBancario& x)
{
    if (x.vinculos.recordCount() == 0)
        RecusaFinanceira("Valores em dinheiro para consolidação não informado.");
    // Each row already holds the key, since chaveEmTodas ran after the posting.
    for (x.vinculos.moveFirst(); !x.vinculos.eof(); x.vinculos.moveNext())
        if (!IncluiPares("BC_LANC_PDV_VD_FECHA_MOV_TES",
                         {{"CD_EMP", EmpSql()},
                          {"CD_FILIAL", Sql(InteiroDe(x.vinculos, "Cd_Filial"))},
                          {"CD_GRP_ECON", Sql(InteiroDe(x.vinculos, "Cd_Grp_Econ"))},
                          {"DT_MOV", DataCelulaSql(x.vinculos["Dt_Mov"])},
                          {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))}}))
            return false;
    // GeraRateioReceita receives the posting key through a record set, so a one-row set is built
    // for it; the column must be declared before abre().
    db::Recordset vinculo;
    vinculo.acrescentaCampo("CD_BC_LANC", db::TipoCampo::Decimal);
    vinculo.abre();
    vinculo.addNew();
    vinculo["CD_BC_LANC"] = db::Valor(static_cast<long long>(x.cdBcLanc));
    vinculo.update();
    // Rewinds the apportionment rows in case earlier reading moved the cursor; the outcome of
    // GeraRateioReceita becomes the result of the kind.
    x.rateio.moveFirst();
    return GeraRateioReceita(x.rateio, vinculo, x.cdFilial, 1);
}

const std::vector<OrigemBancaria>& origens()
{
    // Built once, on first use, and constant afterwards. Each entry gives, in order, the kind,
    // required link columns, several-postings flag, pairing column, step after a posting and final
    // links step. Kinds 2, 4 and 8 have no entry. Kind 7 has two empty steps, so it adds nothing
    // beyond its posting.
    static const std::vector<OrigemBancaria> tabela = {
        {0,
         {"Cd_Filial", "Cd_Rc_Deb", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         true,
         "Cd_Rc_Deb",
         pareia("Cd_Rc_Deb", true),
         umPorVinculo("RC_CRED_BC_LANC", "CD_RC_DEB")},
        {1,
         {"Cd_Filial", "Cd_Pg_Cred", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         true,
         "Cd_Pg_Cred",
         pareia("Cd_Pg_Cred", true),
         umPorVinculo("PG_DEB_BC_LANC", "CD_PG_CRED")},
        {3,
         {"Cd_Chq_Lanc", "Ano", "Cd_Bc_Lanc"},
         false,
         nullptr,
         chaveNaLinhaAtual,
         [](ExecucaoLancamentoBancario& x) {
             // One row for the current link row, with the key that chaveNaLinhaAtual has just
             // stored in it; kinds 13 and 14 work the same way.
             return IncluiPares("BC_LANC_CHQ_LANC",
                                {{"CD_EMP", EmpSql()},
                                 {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))},
                                 {"ANO", Sql(InteiroDe(x.vinculos, "Ano"))},
                                 {"CD_CHQ_LANC", Sql(InteiroDe(x.vinculos, "Cd_Chq_Lanc"))}});
         }},
        {5, {"Cd_Chq_Lanc"}, false, nullptr, nada, cheques(true)},
        {6,
         {"Cd_Chq_Lanc", "Cd_Bc_Lanc"},
         false,
         nullptr,
         [](ExecucaoLancamentoBancario& x) {
             // Kind 6 replaces the caller's branch with that of the posting before the keys are
             // spread.
             x.cdFilial = static_cast<long>(InteiroDe(x.lancamentos, "Cd_Filial"));
             return chaveEmTodas(x);
         },
         cheques(false)},
        {7, {"Cd_Ctr"}, false, nullptr, nada, nada},
        {9,
         {"Cd_Filial", "Cd_Pg_Cred", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         false,
         "Cd_Pg_Cred",
         pareia("Cd_Pg_Cred", false),
         lote({"Data do lote de duplicata inválido.", "PG_DEB_LOTE", "CD_PG_DEB_LOTE", "PG_DEB_LOTE_BC_LANC",
               "PG_DEB_LOTE_PG_DEB", "CD_PG_CRED"})},
        {10,
         {"Cd_Filial", "Cd_Grp_Econ", "Dt_Mov", "Cd_Bc_Lanc"},
         false,
         nullptr,
         chaveEmTodas,
         fechamentoCaixa},
        {11, {"CD_GRP_ECON", "CD_CONV", "VLR_GLOSA"}, false, nullptr, glosa, nada},
        {12,
         {"Cd_Filial", "Cd_Rc_Deb", "Cd_Dp_Lanc", "Cd_Bc_Lanc"},
         false,
         "Cd_Rc_Deb",
         pareia("Cd_Rc_Deb", false),
         lote({"Data do lote de baixa de duplicata inválido.", "RC_CRED_LOTE", "CD_RC_CRED_LOTE",
               "RC_CRED_LOTE_BC_LANC", "RC_CRED_LOTE_RC_CRED", "CD_RC_DEB"})},
        {13,
         {"CD_CTR", "CD_BC_LANC"},
         false,
         nullptr,
         chaveNaLinhaAtual,
         [](ExecucaoLancamentoBancario& x) {
             return IncluiPares("BC_LANC_RC_ADM_CARTAO_MOV",
                                {{"CD_EMP", EmpSql()},
                                 {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))},
                                 {"CD_CTR", Sql(InteiroDe(x.vinculos, "CD_CTR"))}});
         }},
        {14,
         {"CD_EMP", "CD_CTR", "CD_BC_LANC", "CD_FILIAL", "CD_RC_DEB"},
         false,
         nullptr,
         chaveNaLinhaAtual,
         [](ExecucaoLancamentoBancario& x) {
             // CD_EMP is required among the link columns, yet the value stored is EmpSql(), not
             // the one in the link row.
             return IncluiPares("RC_VD_CONV_RC_DEB_BC_LANC",
                                {{"CD_EMP", EmpSql()},
                                 {"CD_CTR", Sql(InteiroDe(x.vinculos, "CD_CTR"))},
                                 {"CD_BC_LANC", Sql(InteiroDe(x.vinculos, "Cd_Bc_Lanc"))},
                                 {"CD_FILIAL", Sql(InteiroDe(x.vinculos, "CD_FILIAL"))},
                                 {"CD_RC_DEB", Sql(InteiroDe(x.vinculos, "CD_RC_DEB"))}});
         }},
    };
    return tabela;
}
} // namespace

const OrigemBancaria* BuscaOrigemBancaria(long tipo)
{
    // The pointer leads into the static table, so it stays valid for the whole run of the program
    // and must not be freed.
    for (const auto& o : origens())
        if (o.tipo == tipo) return &o;
    return nullptr;
}

long BuscaVinculoLivre(db::Recordset& vinculos, const char* colunaTitulo, long long filial, long long titulo,
                       const std::vector<long>& ocupados)
{
    // Each search restarts at the first row. `ocupados` lets a caller set rows aside before their
    // key is written: if rows 1 and 2 both match and hold 0, the result is 1, and with {1} passed
    // it is 2.
    for (vinculos.moveFirst(); !vinculos.eof(); vinculos.moveNext()) {
        const long pos = vinculos.absolutePosition();
        if (InteiroDe(vinculos, "Cd_Filial") == filial && InteiroDe(vinculos, colunaTitulo) == titulo &&
            InteiroDe(vinculos, "Cd_Bc_Lanc") == 0 &&
            std::find(ocupados.begin(), ocupados.end(), pos) == ocupados.end())
            return pos;
    }
    // The cursor is now past the last row, so reposition it before reading the link set.
    return 0;
}

void GravaTextoCelula(db::Campo c, const std::string& texto)
{
    // A declared size of 0 means no limit and the text goes in whole. There is no update() here,
    // so committing the row is up to the caller.
    c = db::Valor(c.tamanho() > 0 ? Corta(texto, static_cast<size_t>(c.tamanho())) : texto);
}

} // namespace ambrel
