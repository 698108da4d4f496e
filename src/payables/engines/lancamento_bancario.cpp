// The bank-posting engine (see lancamento_bancario.h).
#include "payables/engines/lancamento_bancario.h"

#include <optional>
#include <vector>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/engines/debito_fornecedor.h"
#include "payables/engines/exclui_lancamento.h"
#include "payables/engines/matrizes.h"
#include "payables/engines/origens_bancarias.h"
#include "payables/engines/rateio.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Writes bank postings from a matrix of rows and ties them to what they settle.
// GeraLancamentoBancario looks up the origin's entry, lets verificaEntrada refuse bad input before
// a write, and deletes the old posting when a key is passed in. It then inserts one BC_LANC row
// per matrix row, calling the origin's aposLancamento after each one and its vinculos once at the
// end. Apportionment and a supplier debit for a returned invoice come in between. The branch,
// posting key and batch date are references that the run fills in for its caller.
std::string seisDigitos(long long v)
{
    std::string t = Sql(v);
    // Pads with zeros on the left: 42 becomes 000042. A number of six or more digits is left as it
    // is, never cut.
    return t.size() >= 6 ? t : std::string(6 - t.size(), '0') + t;
}

// Drops the time and gives the Brazilian text form, the same form in which the lock check and the
// batch date are handled.
std::string dataDaLinha(const db::Recordset& rs)
{
    return rs["Dt_Lancto"].dataHora().soData().textoBr();
}

// Builds a one-row recordset in memory holding just the posting's key, the shape in which the
// apportionment routines take the record their lines are linked to.
db::Recordset vinculoLancamento(long cdBcLanc)
{
    db::Recordset rs;
    rs.acrescentaCampo("CD_BC_LANC", db::TipoCampo::Decimal);
    rs.abre();
    rs.addNew();
    rs["CD_BC_LANC"] = db::Valor(static_cast<long long>(cdBcLanc));
    rs.update();
    return rs;
}

// Every check that can refuse the run, before anything is written.
void verificaEntrada(db::Recordset& lanc, db::Recordset& vinc, const OrigemBancaria* origem, long tipo,
                     const std::string& dtLote, db::Recordset* devolucoes)
{
    std::vector<std::string> colunas = {"Cd_Filial", "Cd_Cnt",    "Vlr_Lanc",      "Hist",    "Cd_Doc",
                                        "Cred_Deb",  "Dt_Lancto", "Hist_Lanc_Cpl", "Sld_Ini", "Cd_Tp_Lanc"};
    // Kinds 1 and 9 settle payables, so each of their rows must also name its title.
    if (tipo == 1 || tipo == 9) colunas.push_back("Cd_Pg_Cred");
    VerificaCamposObrigatorios(lanc, colunas, "Matriz informada para a Geração lançamento bancário,");
    // Has to come before the first use of origem: the lookup result is not tested again, here or
    // in GeraLancamentoBancario.
    if (!origem) RecusaFinanceira("Tipo de origem do lançamento bancário não encontrado: " + Sql(tipo) + ".");
    VerificaCamposObrigatorios(vinc, origem->colunasVinculo,
                               "Matriz informada para a geração do vinculo bancário,");
    // Origins without variosLancamentos take one row, and the date choice in
    // GeraLancamentoBancario relies on that.
    if (!origem->variosLancamentos && lanc.recordCount() > 1)
        RecusaFinanceira("A origem " + Sql(tipo) +
                         " do lançamento bancário admite um só lançamento por vez.");
    if (devolucoes && devolucoes->recordCount() > 1)
        RecusaFinanceira("Informe uma só nota fiscal de devolução por lançamento bancário.");

    // The links the steps will need.
    if ((tipo == 0 || tipo == 1 || tipo == 9 || tipo == 12) && vinc.recordCount() == 0)
        RecusaFinanceira("Relação de duplicatas para geração do bancário não informada.");
    if (tipo == 10 && vinc.recordCount() == 0)
        RecusaFinanceira("Valores em dinheiro para consolidação não informado.");
    if (tipo == 5 && vinc.eof())
        RecusaFinanceira("Relação de cheques para quitação da duplicata não informada.");
    if (origem->variosLancamentos) {
        // Each posting pairs with a link row of its own.
        std::vector<long> ocupados;
        for (lanc.moveFirst(); !lanc.eof(); lanc.moveNext()) {
            // Looks for a link row of the same branch and title whose position is not yet in
            // ocupados. Two postings of one title thus need two link rows; with only one, the
            // second search returns 0 and the run is refused. Positions count from 1, which leaves
            // 0 free to mean none.
            long pos = BuscaVinculoLivre(vinc, origem->colunaTitulo, InteiroCelula(lanc["Cd_Filial"]),
                                         InteiroCelula(lanc[origem->colunaTitulo]), ocupados);
            if (pos == 0)
                RecusaFinanceira(
                    "Lançamento bancário sem duplicata correspondente na relação informada (filial " +
                    Sql(InteiroCelula(lanc["Cd_Filial"])) + ", título " +
                    Sql(InteiroCelula(lanc[origem->colunaTitulo])) + ").");
            ocupados.push_back(pos);
        }
    }
    // A blank batch date is allowed and means that the postings' own dates decide. Only a text
    // that is not a valid date is refused, and kind 12 differs just in the message.
    if (!Apara(dtLote).empty() && !DataHora::deTextoBr(Apara(dtLote))) {
        if (tipo == 12) RecusaFinanceira("Data do lote de baixa de duplicata inválido.");
        RecusaFinanceira("Data do lote de duplicata inválido.");
    }

    // Every posting carries its amount: a missing one is refused as a missing date is, never posted as 0.
    for (lanc.moveFirst(); !lanc.eof(); lanc.moveNext())
        if (lanc["Vlr_Lanc"].nulo())
            RecusaFinanceira("Valor do lançamento bancário não informado (Vlr_Lanc), linha " +
                             Sql(lanc.absolutePosition()) + " da matriz de lançamentos.");

    // No posting is written on or before a reconciliation lock: every date the run will write.
    if (!Apara(dtLote).empty() && ExisteBloqueioConciliacao(Apara(dtLote))) RecusaDataConciliacao();
    // Covers the run with a blank batch date too, since the date it then uses is taken from these
    // rows.
    for (lanc.moveFirst(); !lanc.eof(); lanc.moveNext())
        if (ExisteBloqueioConciliacao(dataDaLinha(lanc))) RecusaDataConciliacao();
}
} // namespace

// Finds the default account of a type for a branch. A branch of 0 is replaced by the current one,
// and the caller sees the change through the reference. When none is registered it shows a warning
// and returns 0 instead of raising, so the caller must test the result.
long BuscaContaCaixaPadrao(long& lCdFilial, long lTpCnt)
{
    if (lCdFilial == 0) lCdFilial = gCodFilial;
    std::string cond = "BC_CONTAS.CD_EMP = " + EmpSql() + " AND BC_CONTAS.TP_CNT = " + Sql(lTpCnt) +
                       " AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = " + Sql(lCdFilial);
    // Only type 0 is narrowed to the account flagged as default cash; for another type, any
    // account of that type linked to the branch's group qualifies.
    if (lTpCnt == 0) cond += " AND BC_CONTAS.CNT_CX_PD = 1";
    // Accounts are not tied to a branch directly: the path runs from the branch to its group and
    // from the group to the accounts.
    db::Recordset rs = SelecionaFinanceiro(
        "PRC_GRP_ECON_PRC_FILIAL INNER JOIN BC_CONTAS_PRC_GRP_ECON ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = "
        "BC_CONTAS_PRC_GRP_ECON.CD_EMP AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = "
        "BC_CONTAS_PRC_GRP_ECON.CD_GRP_ECON"
        " INNER JOIN BC_CONTAS ON BC_CONTAS.CD_EMP = BC_CONTAS_PRC_GRP_ECON.CD_EMP AND BC_CONTAS.CD_CNT = "
        "BC_CONTAS_PRC_GRP_ECON.CD_CNT",
        "BC_CONTAS.CD_CNT", cond, "BC_CONTAS.CD_CNT", true);
    if (rs.aberto() && !rs.eof() && rs["CD_CNT"].inteiroOu(0) != 0)
        return static_cast<long>(rs["CD_CNT"].inteiro());
    MostraAdvertencia(lTpCnt == 0
                          ? "Solicite ao Depto financeiro o cadastramento da conta C A I X A padrão."
                          : "Solicite ao Depto financeiro o cadastramento da conta C H E Q U E S padrão.");
    return 0;
}

bool GeraLancamentoBancario(db::Recordset& RsLancamentos, db::Recordset& RsVinculos, db::Recordset& RsRateio,
                            long& lCdFilial, long lTipoOrigem, long& lCdBcLanc, int iOrigLanc,
                            std::string& sDtLote, bool iGeraCnabPendente, db::Recordset* RsDevolucoes)
{
    const OrigemBancaria* origem = BuscaOrigemBancaria(lTipoOrigem);
    if (lCdFilial == 0) lCdFilial = gCodFilial;
    // Stays ahead of the delete and the inserts, so refused input leaves an existing posting
    // untouched. It also guarantees that origem is not null from here on.
    verificaEntrada(RsLancamentos, RsVinculos, origem, lTipoOrigem, sDtLote, RsDevolucoes);

    // A copy, because the search takes the branch by reference and may rewrite it. The account
    // found is not used for the postings; it only has to exist for the run to go on.
    long filialConta = lCdFilial;
    if (BuscaContaCaixaPadrao(filialConta, 0) <= 0) return false;
    // A key passed in means the posting is being rewritten: the old one goes with what hangs on
    // it, and the new one is inserted under the same key. A locked date or a cleared cheque is
    // refused in there.
    if (lCdBcLanc != 0 && !ExcluiLancamentoBancario(lCdBcLanc)) return false;

    ExecucaoLancamentoBancario x{RsLancamentos, RsVinculos, RsRateio, lCdFilial, lCdBcLanc, sDtLote};
    // The checks walked the matrix to its end, so the cursor has to be brought back before the
    // batch text and the loop use it.
    RsLancamentos.moveFirst();
    if (lTipoOrigem == 9 || lTipoOrigem == 12) {
        // Kinds 9 and 12 draw a batch number, payables from PG_DEB_LOTE and receivables from
        // RC_CRED_LOTE, and keep it in x for the origin's steps.
        x.lote = std::stoll(lTipoOrigem == 9
                                ? GeraSequencia("PG_DEB_LOTE", "CD_PG_DEB_LOTE", "CD_EMP=" + EmpSql())
                                : GeraSequencia("RC_CRED_LOTE", "CD_RC_CRED_LOTE", "CD_EMP=" + EmpSql()));
        // Must run before the loop, which copies Hist into the posting. With batch 42 the text
        // gains " LOTE DE NR.: 000042" at its end, on the first row of the matrix.
        GravaTextoCelula(RsLancamentos["Hist"],
                         RsLancamentos["Hist"].textoOu("") + " LOTE DE NR.: " + seisDigitos(x.lote));
        RsLancamentos.update();
    }

    // Without a batch date the run takes the first posting's; kinds 0 and 1 date each posting with
    // its own date.
    const bool semLote = Apara(sDtLote).empty();
    long ultimaChave = 0;
    for (; !RsLancamentos.eof(); RsLancamentos.moveNext()) {
        // A new key is drawn only while the current one is 0, so a key given by the caller is used
        // again for the first posting.
        if (lCdBcLanc == 0)
            lCdBcLanc = static_cast<long>(
                std::stoll(GeraSequencia("BC_LANC", "CD_BC_LANC", "BC_LANC.CD_EMP = " + EmpSql())));
        if (Apara(sDtLote).empty()) sDtLote = dataDaLinha(RsLancamentos);
        // With no batch date and rows dated 05/03 and 07/03, an origin that admits several
        // postings writes each with its own date. With a batch date, that date goes on every
        // posting. An origin with a single posting gets the same date either way.
        const std::string data =
            semLote && origem->variosLancamentos ? dataDaLinha(RsLancamentos) : Apara(sDtLote);
        // An account of 0 ends the run with false. Earlier rows of the matrix may already be
        // written by then, so the caller must not commit.
        const long long conta = InteiroCelula(RsLancamentos["Cd_Cnt"]);
        if (conta == 0) return false;
        // Dt_Comp is an optional column: a matrix without it passes an empty value for DT_COMP.
        // The other columns read here were checked by verificaEntrada.
        if (!IncluiPares("BC_LANC", {{"CD_EMP", EmpSql()},
                                     {"CD_BC_LANC", Sql(lCdBcLanc)},
                                     {"VLR_LANC", NumeroSql(DecimalCelula(RsLancamentos["Vlr_Lanc"]))},
                                     {"CD_CNT", Sql(conta)},
                                     {"HIST_LANC", TextoSql(RsLancamentos["Hist"].textoOu(""))},
                                     {"CD_DOC", Sql(InteiroCelula(RsLancamentos["Cd_Doc"]))},
                                     {"TP_LANC", Sql(InteiroCelula(RsLancamentos["Cred_Deb"]))},
                                     {"DT_LANCTO", FormataDataSql(data)},
                                     {"CD_USU", Sql(gCodUsuario)},
                                     {"DT_CAD", FormataDataSql()},
                                     {"HIST_LANC_CPL", TextoSql(RsLancamentos["Hist_Lanc_Cpl"].textoOu(""))},
                                     {"SLD_INI", NumeroSql(DecimalCelula(RsLancamentos["Sld_Ini"]))},
                                     {"CD_TP_LANC", Sql(InteiroCelula(RsLancamentos["Cd_Tp_Lanc"]))},
                                     {"ORIG_LANC", Sql(iOrigLanc)},
                                     {"DT_COMP", RsLancamentos.temCampo("Dt_Comp")
                                                     ? DataCelulaSql(RsLancamentos["Dt_Comp"])
                                                     : ""}}))
            return false;
        if (iGeraCnabPendente &&
            !IncluiPares("BC_LANC_CNAB_PEND", {{"CD_EMP", EmpSql()}, {"CD_BC_LANC", Sql(lCdBcLanc)}}))
            return false;
        // Keeps the key just written for the supplier debit after the loop, even if the origin's
        // step changes lCdBcLanc for the next posting.
        ultimaChave = lCdBcLanc;
        if (!origem->aposLancamento(x)) return false;
    }

    RsLancamentos.moveFirst();
    // Only kinds 6 and 11 are apportioned here, and only when Sld_Ini is zero. Cred_Deb decides
    // which side: 1 writes expense lines, another value revenue lines.
    if ((lTipoOrigem == 6 || lTipoOrigem == 11) && DecimalCelula(RsLancamentos["Sld_Ini"]).zero()) {
        db::Recordset vinculo = vinculoLancamento(lCdBcLanc);
        RsRateio.moveFirst();
        bool ok = InteiroCelula(RsLancamentos["Cred_Deb"]) == 1
                      ? GeraRateioDespesa(RsRateio, vinculo, lCdFilial, kVincDespBancario)
                      : GeraRateioReceita(RsRateio, vinculo, lCdFilial, 1);
        if (!ok) return false;
    }

    if (RsDevolucoes && RsDevolucoes->recordCount() > 0) {
        // The debit belongs to the last posting written.
        db::Recordset& dev = *RsDevolucoes;
        dev.moveFirst();
        long cdDebForn = 0;
        const std::string nrNf = dev.temCampo("Nr_Nf") ? dev["Nr_Nf"].textoOu("") : std::string();
        // The debit is dated with the server's current day, not the posting's date. Its new key
        // comes back in cdDebForn, which the link row below needs.
        if (!GravaDebitoFornecedor(cdDebForn, static_cast<long>(InteiroCelula(dev["Cd_Forn"])),
                                   HojeServidor().textoBr(), DecimalCelula(dev["Vlr_Lanc"]),
                                   "Pgto. Por vinculação com a devolução de compras nota fiscal " + nrNf +
                                       " bancario.: " + Sql(ultimaChave),
                                   static_cast<int>(InteiroCelula(dev["Cd_Filial"])),
                                   static_cast<long>(InteiroCelula(dev["Cd_Nf"])),
                                   DecimalCelula(dev["Vlr_Nota_Fiscal"]), 0, 0, 0))
            return false;
        const long long credito = dev.temCampo("Cd_Cred_Forn") ? InteiroCelula(dev["Cd_Cred_Forn"]) : 0;
        // ExcluiLancamentoBancario finds the debit through this row; without it, deleting the
        // posting would leave the debit behind.
        if (!IncluiPares("PG_DEB_FORN_BC_LANC", {{"CD_EMP", EmpSql()},
                                                 {"CD_BC_LANC", Sql(ultimaChave)},
                                                 {"CD_DEB_FORN", Sql(cdDebForn)},
                                                 {"CD_CRED_FORN", Sql(credito)},
                                                 {"VLR_LANC", NumeroSql(DecimalCelula(dev["Vlr_Lanc"]))}}))
            return false;
    }
    // The origin's closing step runs once, after all the postings exist, and its result is the
    // result of the run.
    return origem->vinculos(x);
}

} // namespace ambrel
