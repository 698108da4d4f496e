// Movement-date validation and financial locks (see bloqueios.h).
#include "payables/engines/bloqueios.h"

#include <optional>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Raises error 13 for a text that is not a date, so a typing error is never answered as "no lock".
// The time of day is dropped, which makes the comparisons below work on whole days.
DataHora dataObrigatoria(const std::string& texto)
{
    auto d = DataHora::deTextoBr(Apara(texto));
    if (!d) throw ErroSistema(13, "Tipos incompatíveis: \"" + texto + "\" não é uma data");
    return d->soData();
}

std::string literal(const DataHora& d)
{
    return FormataDataSql(std::optional<DataHora>(d));
}

// Takes a const reference so that it can also test the temporary record set returned directly by a
// query.
bool temLinha(const db::Recordset& rs)
{
    return rs.aberto() && !rs.eof();
}

std::string tresDigitos(long v)
{
    std::string t = Sql(v);
    return t.size() >= 3 ? t : std::string(3 - t.size(), '0') + t;
}
} // namespace

bool ExisteFechamentoEstoque(const std::string& data, int silencioso, int tipoMensagem, long& cdFilial)
{
    // Writes the branch back into the caller's variable, so a caller that reuses it for another
    // test must expect the 0 to be gone.
    if (cdFilial == 0) cdFilial = gCodFilial;
    DataHora d = dataObrigatoria(data);
    // Closings are kept by year and month, so the day plays no part: the 2nd and the 30th of one
    // month get the same answer.
    db::Recordset rs = SelecionaFinanceiro("PRC_FILIAL_EST_FECHA", "PRC_FILIAL_EST_FECHA.MES_FECHA",
                                           "PRC_FILIAL_EST_FECHA.CD_EMP = " + EmpSql() +
                                               " AND PRC_FILIAL_EST_FECHA.CD_FILIAL = " + Sql(cdFilial) +
                                               " AND PRC_FILIAL_EST_FECHA.ANO_FECHA = " + Sql(d.ano) +
                                               " AND PRC_FILIAL_EST_FECHA.MES_FECHA = " + Sql(d.mes),
                                           "", true);
    if (!temLinha(rs)) return false;
    if (silencioso != 0) return true;
    // A kind other than 0 or 1 shows no box, but the answer is still true. The result never
    // depends on whether something was shown.
    if (tipoMensagem == 0)
        MostraAdvertencia("Data com fechamento de estoque já realizado.");
    else if (tipoMensagem == 1)
        MostraAdvertencia("  Data de entrada da nota fiscal com fechamento de estoque já realizado.\r\n"
                          "                             Cancelamento não efetuado!");
    return true;
}

bool ExisteBalanco(const std::string& data, int silencioso, int tipoMensagem, bool estrito)
{
    std::string cond = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(gCodFilial);
    // The two modes differ in more than the day itself. With a count dated the 10th, the plain
    // test catches a movement on the 10th whatever the count's status; the strict one catches only
    // movements up to the 9th, and only when the status is 2.
    cond += estrito ? " AND DT_CAD > " + literal(dataObrigatoria(data)) + " AND STS_BALAN = 2"
                    : " AND DT_CAD >= " + literal(dataObrigatoria(data));
    if (!temLinha(SelecionaFinanceiro("EST_PROD_BALAN", "CD_BALAN", cond, "", true))) return false;
    if (silencioso != 0) return true;
    if (tipoMensagem == 0)
        MostraAdvertencia(
            "Data com balanço realizado posterior a ela.\r\nInforme data posterior ao balanço!");
    else if (tipoMensagem == 1)
        MostraAdvertencia("  Data de entrada da nota fiscal com balanço realizado posterior a ela.\r\n"
                          "Cancelamento não efetuado!");
    return true;
}

bool ExisteExportacaoFiscal(long cdFilial, const std::string& data, int tpExportacao, int tipoMensagem,
                            const std::string& mensagem, bool dataExata)
{
    // Any kind but 0 is answered by the accounting test, which takes the same values in another
    // order, with the date already converted.
    if (tpExportacao != 0)
        return ExisteBloqueioContabil(dataObrigatoria(data), cdFilial, mensagem, tipoMensagem, dataExata);
    std::string lit = literal(dataObrigatoria(data));
    std::string cond = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial);
    // A period lock reaches backwards: an unreleased export dated the 20th blocks the 5th and the
    // 20th, but not the 21st. In exact mode the release flag is not part of the condition, so it
    // has to be judged on the row that comes back.
    cond += dataExata ? " AND DT_EXP = " + lit : " AND DT_EXP >= " + lit + " AND LIBERADO = 'N'";
    cond += " AND TP_EXP = 0";
    db::Recordset rs = SelecionaFinanceiro("CTB_EXP_CTR", "ISNULL(LIBERADO,'S') AS LIBERADO", cond);
    // A null flag arrives as 'S' through ISNULL and counts as released; only an explicit 'N'
    // blocks.
    if (!temLinha(rs) || rs["LIBERADO"].textoOu("") != "N") return false;
    const std::string bloqueio =
        "Data com bloqueio fiscal.\r\nPara liberar, deverá efetuar desbloqueio, igual e "
        "superior a data ";
    switch (tipoMensagem) {
    case 1:
        MostraAdvertencia("Data de movimentação com exportação fiscal já realizada.");
        break;
    case 2:
        MostraAdvertencia(
            "Data de movimentação com exportação fiscal já realizada.\r\nCancelamento não efetuado!");
        break;
    case 3:
        MostraAdvertencia(Apara(mensagem));
        break;
    case 4:
        MostraAdvertencia(bloqueio + "selecionada.");
        break;
    case 5:
        MostraAdvertencia(bloqueio + "original da fatura.");
        break;
    // Kind 0 also lands here: the lock is reported by the return value alone, unlike in the
    // accounting test, where kind 0 shows a box.
    default:
        break;
    }
    return true;
}

bool ExisteBloqueioContabil(const DataHora& data, long cdFilial, const std::string& mensagem,
                            int tipoMensagem, bool dataExata)
{
    // Resolved before the condition is built, so the message below shows the head office's code
    // and not 000.
    if (cdFilial == 0) cdFilial = BuscaFilialMatriz();
    std::string lit = literal(data.soData());
    std::string cond = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial);
    cond += dataExata ? " AND DT_EXPORT = " + lit : " AND DT_EXPORT >= " + lit + " AND LIBERADO = 'N'";
    db::Recordset rs = SelecionaFinanceiro("CTB_CONTROLE_EXPORTACAO", "LIBERADO", cond);
    // There is no ISNULL in this query; a null flag becomes an empty text, which differs from "N"
    // and so does not block.
    if (!temLinha(rs) || rs["LIBERADO"].textoOu("") != "N") return false;
    switch (tipoMensagem) {
    case 0:
        // The caller's text replaces the standard one only for kind 0. Kinds 4 and 5 have fixed
        // wording and ignore it.
        if (Apara(mensagem).empty())
            MostraAdvertencia(
                "Esta data está bloqueada pela contabilidade\r\nFilial.: " + tresDigitos(cdFilial) +
                "\r\nNão é possível gerar/alterar movimentos para esta data");
        else
            MostraAdvertencia(mensagem);
        break;
    case 4:
        MostraAdvertencia(
            "Data com bloqueio pela contabilidade.\r\nPara liberar, deverá efetuar desbloqueio, "
            "igual e superior a data selecionada.");
        break;
    case 5:
        MostraAdvertencia("Data com bloqueio fiscal.\r\nPara liberar, deverá efetuar desbloqueio, igual e "
                          "superior a data original da fatura.");
        break;
    default:
        break;
    }
    return true;
}

long BuscaFilialMatriz()
{
    // Ordered by code, so if several branches are flagged as head office the lowest code is the
    // one returned.
    db::Recordset rs = SelecionaFinanceiro("PRC_FILIAL", "CD_FILIAL",
                                           "CD_EMP = " + EmpSql() + " AND FILIAL_MTZ = 1", "CD_FILIAL");
    return temLinha(rs) ? static_cast<long>(rs["CD_FILIAL"].inteiroOu(-1)) : -1;
}

std::string BuscaDataInicioFilial(long cdFilial)
{
    db::Recordset rs = SelecionaFinanceiro("PRC_FILIAL", "DT_INI_SISTEMA",
                                           "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial));
    return temLinha(rs) ? rs["DT_INI_SISTEMA"].textoOu("") : std::string();
}

bool VerificaDataAnteriorInicio(long cdFilial, const std::string& data)
{
    UI().processaEventos();
    // The answer is the negation of "a start date on or before this day exists". A branch without
    // a row, or with a null start date, therefore also gives true, and a caller that must tell
    // these apart has to read the start date first.
    return !temLinha(SelecionaFinanceiro("PRC_FILIAL", "DT_INI_SISTEMA",
                                         "DT_INI_SISTEMA <= " + literal(dataObrigatoria(data)) +
                                             " AND CD_EMP = " + EmpSql() +
                                             " AND CD_FILIAL = " + Sql(cdFilial),
                                         "", true));
}

bool ExisteInventario(long cdFilial, const std::string& data)
{
    UI().processaEventos();
    // An inventory dated the 31st blocks that day and all earlier ones; the 1st of the next month
    // is free.
    return temLinha(SelecionaFinanceiro("EST_PROD_INVENTARIO", "DT_REF",
                                        "DT_REF >= " + literal(dataObrigatoria(data)) +
                                            " AND CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial),
                                        "", true));
}

bool ExisteBloqueioVencimento(const std::string& data, bool avisa)
{
    if (!temLinha(SelecionaFinanceiro("PG_CRED_VENCTO_BLQ", "DT_VENCTO",
                                      "DT_VENCTO >= " + literal(dataObrigatoria(data)), "", true)))
        return false;
    // The return value is the same with or without the box, so passing false changes only what the
    // user sees.
    if (!avisa) return true;
    MostraInconsistencia(
        "Data de vencimento bloqueada para lançamento de títtulos.\r\n"
        "Caminho da tela:Contas a pagar>>Lançamentos>>Bloqueio de data de vencimento para lançamento.");
    return true;
}

bool ExisteBloqueioConciliacao(const std::string& data)
{
    return temLinha(SelecionaFinanceiro("BC_LANC_DT_CONC_BLQ", "DT_LANCTO",
                                        "DT_LANCTO >= " + literal(dataObrigatoria(data)), "", true));
}

// The cheap comparisons with today and between the two dates run before the lock queries, and the
// first failure returns at once. Later checks can therefore rely on a valid start date.
bool ValidaDataMovimento(long cdFilial, const std::string& dataInicial, const std::string& dataFinal,
                         std::string& mensagem, const ChecagensDataMovimento& c)
{
    // Always returns false, so that a refusal and its reason fit in a single return statement.
    auto falha = [&](const std::string& texto) {
        mensagem = texto;
        return false;
    };
    // Parsed here without raising, so a bad start date becomes a refusal with a message. The lock
    // tests below would throw on the same text.
    auto inicio = DataHora::deTextoBr(Apara(dataInicial));
    if (!inicio) {
        // A text the caller has already placed in mensagem wins over the standard one, in this
        // case only.
        if (mensagem.empty()) mensagem = "Data inicial inválida!";
        return false;
    }
    const DataHora ini = inicio->soData();
    // Read once, so that the three comparisons below use the same day even around midnight.
    const DataHora hoje = HojeServidor();
    if (c.naoPosteriorHoje && hoje < ini)
        return falha(c.textoPesquisa ? "Data pesquisada não poderá ser superior a data atual."
                                     : "Data de lançamento não poderá ser superior a data atual.");
    if (c.naoAnteriorHoje && ini < hoje)
        return falha("Data de lançamento não poderá ser inferior a data atual.");
    // Today itself is refused here, while the two tests above accept it. If today is the 10th,
    // then the 10th passes both of those and only the 11th onwards passes this one.
    if (c.posteriorHoje && ini <= hoje) return falha("Data de lançamento deverá ser superior a data atual.");
    // Stays empty when the end date is blank, which also switches off the due-date test further
    // down. An end date equal to the start is accepted.
    std::optional<DataHora> fim;
    if (!Apara(dataFinal).empty()) {
        fim = DataHora::deTextoBr(Apara(dataFinal));
        if (!fim) return falha("Data final inválida.");
        if (fim->soData() < ini) return falha("Data inicial maior que a data final.");
    }
    if (c.fechamentoEstoque) {
        // A local 0, because the test writes the branch into its argument. It makes the closing be
        // looked up for gCodFilial and leaves cdFilial as it was for the checks that follow.
        long filialEstoque = 0;
        // The message kind goes in as the quiet flag: 0 shows the box, any other value only fills
        // mensagem.
        if (ExisteFechamentoEstoque(dataInicial, c.tipoMensagem, 0, filialEstoque))
            return falha("Data com fechamento de estoque.");
    }
    const bool exata = c.modoDataExportacao == 1;
    if (c.exportacaoFiscal && ExisteExportacaoFiscal(cdFilial, dataInicial, 0, c.tipoMensagem, "", exata))
        return falha("Data com exportação fiscal já realizada.");
    if (c.exportacaoContabil && ExisteExportacaoFiscal(cdFilial, dataInicial, 1, c.tipoMensagem, "", exata))
        return falha("Data com exportação contábil já realizada.");
    if (c.balanco && ExisteBalanco(dataInicial, 0, 0, c.balancoEstrito))
        return falha("Data com balanço eletrônico.");
    if (c.conciliacao && ExisteBloqueioConciliacao(dataInicial))
        return falha("Data com fechamento de conciliação bancária.");
    if (c.inicioFilial != 0) {
        // The start date is read before the comparison because VerificaDataAnteriorInicio alone
        // would report a branch without one as "too early". Read first, that case passes and the
        // refusal can quote the date.
        std::string inicioFilial = BuscaDataInicioFilial(cdFilial);
        auto dInicio = DataHora::deTextoBr(inicioFilial);
        if (!dInicio) {
            // Left in the message; the validation goes on (callers read it only on a refusal).
            mensagem = "Data de inicio das atividades da filial nao informado.";
        } else if (VerificaDataAnteriorInicio(cdFilial, dataInicial)) {
            return falha("Data de pesquisa inferior ao de inicio das atividades da filial,\r\n"
                         " consulta não podera ser inferior a.: " +
                         dInicio->textoBr());
        }
    }
    // Tests the end date, the only check of a lock that does, and shows its own box besides
    // filling mensagem.
    if (c.vencimentoPagar && fim && ExisteBloqueioVencimento(dataFinal))
        return falha("Data com fechamento de contas a pagar.");
    if (c.inventario && ExisteInventario(cdFilial, dataInicial))
        return falha("Data com fechamento de estoque realizado.");
    return true;
}

} // namespace ambrel
