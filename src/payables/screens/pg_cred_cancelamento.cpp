// Cancelling a payable title: the shown instalment (or the whole duplicate of an inbound invoice)
// gets status 3, the payables of its withheld taxes that nobody paid are cancelled with it, and its
// bar code, DDA link and return debits go; one transaction.
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/engines/vinculos.h"
#include "payables/screens/linha_conferida.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/caixa_mascara.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

long PG_CRED::filialCarregada() const
{
    return mFilialCarregada;
}

long PG_CRED::filialGravacao() const
{
    return mCdPgCredCarregado != 0 ? mFilialCarregada : numeroTexto(controle<QLineEdit>("TXT_FILIAL")->text());
}

long PG_CRED::anoGravacao() const
{
    return mCdPgCredCarregado != 0 ? mAnoCarregado : numeroTexto(controle<QLineEdit>("TXT_ANO")->text());
}

long PG_CRED::nrDpGravacao() const
{
    return mCdPgCredCarregado != 0 ? mNrDpCarregado : numeroTexto(controle<QLineEdit>("TxtDUP")->text());
}

namespace {

// The title's row as the screen keeps it: every column of PG_CRED but the key (the screen shows most
// of them; a save deletes the row and writes it again, so none may have changed unseen), and the bar
// code of its own table.
const ColunaConferida kLinhaTitulo[] = {
    {"ANO", Conferencia::Inteiro},
    {"NR_DP", Conferencia::Inteiro},
    {"PARC", Conferencia::Inteiro},
    {"CD_FORN", Conferencia::Inteiro},
    {"NR_TIT", Conferencia::Texto},
    {"VLR_DP", Conferencia::Valor},
    {"VLR_DESC", Conferencia::Valor, "VLR_DESC_GRAVADO"},
    {"VLR_DEVOLUCAO", Conferencia::Valor, "VLR_DEVOLUCAO_GRAVADO"},
    {"VLR_JUROS", Conferencia::Valor},
    {"VLR_DESP_OUTR", Conferencia::Valor},
    {"SLD_DP", Conferencia::Valor},
    {"STS_DP", Conferencia::Inteiro},
    {"TP_DP", Conferencia::Inteiro},
    {"COB", Conferencia::Inteiro},
    {"NR_BOLETA", Conferencia::Texto},
    {"ORIG_LANC", Conferencia::Inteiro},
    {"CD_HIST", Conferencia::Inteiro},
    {"HIST", Conferencia::Texto},
    {"NR_DOC", Conferencia::Texto},
    {"CD_BC", Conferencia::Inteiro},
    {"DT_EMIS", Conferencia::Data},
    {"DT_VENCTO", Conferencia::Data},
    {"DT_CAD", Conferencia::Data},
    {"DT_ULT_ALT", Conferencia::Data},
    {"CD_USU", Conferencia::Inteiro},
    {"TIPO_FATURA", Conferencia::Inteiro},
    {"CD_NF", Conferencia::Inteiro, "CD_NF_GRAVADO"},
    {"VLR_NF", Conferencia::Valor},
    {"CD_BARRAS_BOLETA", Conferencia::Texto, "CD_BARRAS_BOLETA_GRAVADO"},
    // The load reads it as '' when the title has none.
    {"PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA", Conferencia::Texto, "CD_BARRAS_BOLETA",
     "ISNULL((SELECT B.CD_BARRAS_BOLETA FROM PG_CRED_CD_BARRAS B WHERE B.CD_EMP = PG_CRED.CD_EMP AND "
     "B.CD_FILIAL = PG_CRED.CD_FILIAL AND B.CD_PG_CRED = PG_CRED.CD_PG_CRED), '')"},
};

} // namespace

void PG_CRED::guardaLinhaCarregada(const db::Recordset& r)
{
    mLinhaCarregada = GuardaLinhaConferida(r, kLinhaTitulo);
}

bool PG_CRED::reservaTituloCarregado()
{
    if (mCdPgCredCarregado == 0) return false;
    // Read with an update lock: on the server the row is held until the transaction ends, so no other
    // workstation changes it between this check and the writes that follow. Every value the title was
    // shown with must still be there: a change made elsewhere to any of them is refused, not
    // overwritten by the write.
    const std::string condicao =
        condicaoTituloCarregado("PG_CRED") + CondicaoLinhaConferida("PG_CRED", kLinhaTitulo, mLinhaCarregada);
    db::Recordset rs = SelecionaFinanceiro("PG_CRED WITH (UPDLOCK, ROWLOCK)", "PG_CRED.CD_PG_CRED", condicao);
    if (rs.aberto() && rs.recordCount() == 1) return true;
    MostraInconsistencia(kTituloAlterado);
    return false;
}

bool PG_CRED::possuiBaixaDuplicata()
{
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED INNER JOIN V_PG_DEB_HIST ON PG_CRED.CD_EMP = V_PG_DEB_HIST.CD_EMP AND PG_CRED.CD_FILIAL = "
        "V_PG_DEB_HIST.CD_FILIAL AND PG_CRED.CD_PG_CRED = V_PG_DEB_HIST.CD_PG_CRED",
        "PG_CRED.CD_PG_CRED", condicaoDuplicataCarregada("PG_CRED"), "", true);
    return rs.aberto() && !rs.eof();
}

bool PG_CRED::temNotaEntrada()
{
    db::Recordset nota =
        SelecionaFinanceiro("PG_CRED_EST_NF_ENT", "CD_NF", condicaoDuplicataCarregada("PG_CRED_EST_NF_ENT"));
    return nota.aberto() && !nota.eof();
}

std::string PG_CRED::ordemQueRetem(const std::string& condicao)
{
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED INNER JOIN PG_CRED_ORDEM_PGTO_STONE O ON PG_CRED.CD_EMP = O.CD_EMP AND PG_CRED.CD_FILIAL = "
        "O.CD_FILIAL AND PG_CRED.CD_PG_CRED = O.CD_PG_CRED",
        "PG_CRED.CD_FILIAL, PG_CRED.CD_PG_CRED, PG_CRED.NR_DP, PG_CRED.PARC, O.CD_PG_CRED_ORDEM, "
        "O.ID_ORDEM_STONE, O.CD_STATUS",
        condicao + " AND " + CondicaoOrdemRetemTitulo("O"), "PG_CRED.PARC, O.CD_PG_CRED_ORDEM");
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        // A refunded order holds its payable only while the payable holds a settlement made for it.
        std::string baixa;
        if (rs["CD_STATUS"].inteiroOu(0) == kOrdemDevolvida) {
            baixa = BaixasRetidasPelaOrdem(static_cast<long>(rs["CD_FILIAL"].inteiro()),
                                           static_cast<long>(rs["CD_PG_CRED"].inteiro()),
                                           static_cast<int16_t>(rs["CD_PG_CRED_ORDEM"].inteiro()));
            if (baixa.empty()) continue;
        }
        const std::string id = Apara(rs["ID_ORDEM_STONE"].textoOu(""));
        const std::string status = rs["CD_STATUS"].nulo()
                                       ? std::string("sem status")
                                       : TextoStatusOrdem(static_cast<int>(rs["CD_STATUS"].inteiro()));
        return std::string(kOrdemPagamentoVinculada) + "\r\nOrdem de Pagamento" +
               (id.empty() ? "" : " de ID " + id) + " da duplicata " + rs["NR_DP"].textoOu("") + "/" +
               zeros(rs["PARC"].inteiroOu(0), 2) + ": " +
               (status.empty() ? "status " + rs["CD_STATUS"].texto() : status) +
               (baixa.empty()                 ? ""
                : baixa.rfind("as ", 0) == 0 ? "; " + baixa + ", feitas para ela, continuam na duplicata"
                                             : "; " + baixa + ", feita para ela, continua na duplicata") +
               ".";
    }
    return "";
}

bool PG_CRED::recusaOrdemPagamentoAtiva(long filial, const std::string& titulos)
{
    // A payable the bank is paying is not cancelled under it, as the title cancel refuses its own.
    const std::string recusa =
        ordemQueRetem("PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + Sql(filial) +
                      " AND PG_CRED.CD_PG_CRED " + titulos);
    if (recusa.empty()) return false;
    MostraAdvertencia(recusa);
    return true;
}

bool PG_CRED::cancelaParcela()
{
    // The shown instalment by its key: the same number and instalment of another year stays.
    const std::string chave = condicaoTituloCarregado("PG_CRED");
    db::Recordset atual = SelecionaFinanceiro("PG_CRED", "NR_TIT", chave);
    if (!atual.aberto() || atual.eof()) return false;
    return AtualizaPares(
        "PG_CRED",
        {{"STS_DP", "3"},
         {"DT_ULT_ALT", FormataDataSql()},
         {"CD_USU", Sql(gCodUsuario)},
         {"NR_TIT", TextoSql(atual["NR_TIT"].textoOu("") + " CANCELADA EM " + FormataDataSql(true, true))}},
        chave);
}

bool PG_CRED::cancelaDuplicataNotaEntrada()
{
    if (!ExcluiRegistro("PG_CRED_EST_NF_ENT", condicaoDuplicataCarregada("PG_CRED_EST_NF_ENT"))) return false;
    const std::string hist = Apara(controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString());
    const std::string texto =
        !hist.empty() ? controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString() +
                            "  / DUPLICATA CANCELADA REFERENTE A NOTA FISCAL Nº "
                      : "CANCELAMENTO DE DUPLICATA PROVENIENTE DE LANÇAMENTO DE NOTAS FISCAIS DE COMPRAS.";
    if (!AtualizaPares("PG_CRED",
                       {{"STS_DP", "3"},
                        {"DT_ULT_ALT", FormataDataSql()},
                        {"CD_USU", Sql(gCodUsuario)},
                        {"HIST", TextoSql(texto)}},
                       condicaoDuplicataCarregada("PG_CRED")))
        return false;
    if (!ExcluiRegistro("PG_CRED_CD_BARRAS", condicaoTituloCarregado("PG_CRED_CD_BARRAS")) ||
        !ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO",
                        condicaoTituloCarregado("STONE_BANKING_TITULO_DDA_VINCULO")))
        return false;
    return ExcluiVinculoDevolucaoNota(static_cast<int>(filialCarregada()), mCdNfEntrada);
}

bool PG_CRED::cancelaDuplicatasImpostosRetidos()
{
    // A tax payable that was paid keeps its status: only the unpaid ones go with the title.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED_PG_CRED_IMP_RETIDO V", "V.CD_PG_CRED_IMP",
        condicaoTituloCarregado("V") +
            " AND NOT EXISTS (SELECT 1 FROM PG_DEB WHERE PG_DEB.CD_EMP = V.CD_EMP AND PG_DEB.CD_FILIAL = "
            "V.CD_FILIAL AND PG_DEB.CD_PG_CRED = V.CD_PG_CRED_IMP)");
    std::string lista;
    for (; rs.aberto() && !rs.eof(); rs.moveNext())
        lista += (lista.empty() ? "" : ",") + Sql(rs["CD_PG_CRED_IMP"].inteiroOu(0));
    if (lista.empty()) return true;
    const std::string cond = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filialCarregada()) +
                             " AND CD_PG_CRED IN (" + lista + ")";
    if (recusaOrdemPagamentoAtiva(filialCarregada(), "IN (" + lista + ")")) return false;
    if (!AtualizaPares("PG_CRED",
                       {{"STS_DP", "3"}, {"DT_ULT_ALT", FormataDataSql()}, {"CD_USU", Sql(gCodUsuario)}},
                       cond))
        return false;
    if (!ExcluiRegistro("PG_CRED_CD_BARRAS", cond)) return false;
    return ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO", cond);
}

bool PG_CRED::excluiDebitosFornecedor(long cdFilial, long cdPgCred)
{
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB_FORN INNER JOIN PG_DEB_FORN_PG_CRED L ON PG_DEB_FORN.CD_EMP = L.CD_EMP AND "
        "PG_DEB_FORN.CD_DEB_FORN = "
        "L.CD_DEB_FORN LEFT JOIN PG_DEB_FORN_EST_NF_SAI S ON PG_DEB_FORN.CD_EMP = S.CD_EMP AND "
        "PG_DEB_FORN.CD_DEB_FORN = S.CD_DEB_FORN",
        "PG_DEB_FORN.CD_DEB_FORN, ISNULL(S.CD_DEB_FORN, 0) AS CONCILIADO",
        "L.CD_EMP = " + EmpSql() + " AND L.CD_FILIAL = " + Sql(cdFilial) +
            " AND L.CD_PG_CRED = " + Sql(cdPgCred));
    if (!rs.aberto() || rs.eof()) return true;
    const std::string debito =
        "CD_EMP = " + EmpSql() + " AND CD_DEB_FORN = " + Sql(rs["CD_DEB_FORN"].inteiro());
    // Only this title's links go: another instalment keeps its part of the debit.
    if (!ExcluiRegistro("PG_DEB_FORN_PG_CRED",
                        debito + " AND CD_FILIAL = " + Sql(cdFilial) + " AND CD_PG_CRED = " + Sql(cdPgCred)))
        return false;
    if (rs["CONCILIADO"].inteiroOu(0) <= 0) return true;
    db::Recordset outros = SelecionaFinanceiro("PG_DEB_FORN_PG_CRED", "CD_PG_CRED", debito, "", true);
    if (outros.aberto() && !outros.eof()) return true;
    if (!ExcluiRegistro("PG_DEB_FORN_EST_NF_SAI", debito)) return false;
    return ExcluiRegistro("PG_DEB_FORN", debito);
}

void PG_CRED::Excluir()
{
    if (mOcupado) return;
    try {
        // The title is cancelled where it was loaded: a branch, year or number typed over it would
        // cancel another title.
        if (recusaChaveAlterada("cancelar")) return;
        // A title being typed is no stored title: there is nothing to cancel.
        if (mCdPgCredCarregado == 0) return;
        AbreConexao(gConexao);
        if (MostraPergunta("Confirma cancelamento desta duplicata?") != vbYes) {
            Limpar();
            return;
        }
        auto emissao = DataHora::deTextoBr(controle<CaixaMascara>("MSK_DTEMISSAO")->Text());
        if (!emissao) throw ErroSistema(13, "Type mismatch");
        const long filial = filialCarregada();
        if (ExisteBloqueioContabil(*emissao, filial, "", 0, false)) return;
        bool soParcela = false;
        if (possuiBaixaDuplicata()) {
            if (MostraPergunta("Duplicata com baixa nas parcelas,\r\nDeseja cancelar apenas essa parcela") !=
                vbYes) {
                MostraAdvertencia("Duplicata com baixa nas parcelas,\r\nOperação não efetuada.");
                return;
            }
            soParcela = true;
        }
        // An order the bank ended without paying holds nothing, nor a refunded one whose settlement is
        // gone; an active or finished one holds the duplicate, named in the refusal with its status.
        if (const std::string recusa = ordemQueRetem(condicaoDuplicataCarregada("PG_CRED"));
            !recusa.empty()) {
            MostraAdvertencia(recusa);
            return;
        }
        // The question of an inbound invoice's duplicate is asked before the transaction: no row is held
        // while it waits. Declined, nothing is written and the title stays.
        const bool daNota = !soParcela && temNotaEntrada();
        if (daNota &&
            MostraPergunta("Duplicata gerada por uma entrada de mercadoria,\r\nDeseja continuar com a "
                           "operação?") != vbYes)
            return;
        MostraAmpulheta();
        mOcupado = true;
        AtualizaBarraFerramentas(0, false);
        // What the cancel shows inside its transaction waits until it has ended.
        CaixasAdiadas adiadas;
        gConexao.iniciaTransacao();
        mTransacaoOk = false;
        bool alterado = false;
        try {
            // Each way holds the title as it was shown before it writes: changed or removed elsewhere,
            // nothing of the cancel runs.
            // An order that came to hold the duplicate since the check above (finished, refunded with
            // its settlement) is said, and nothing is cancelled.
            const auto ordemRetem = [this] {
                const std::string recusa = ordemQueRetem(condicaoDuplicataCarregada("PG_CRED"));
                if (!recusa.empty()) MostraAdvertencia(recusa);
                return !recusa.empty();
            };
            if (soParcela) {
                if (controle<QLabel>("LBL_SIT")->text() == u("NÃO LIQUIDADA")) {
                    alterado = !reservaTituloCarregado() || ordemRetem();
                    mTransacaoOk = !alterado && cancelaParcela();
                }
            } else if (!reservaTituloCarregado() || ordemRetem()) {
                alterado = true;
            } else if (possuiBaixaDuplicata() || temNotaEntrada() != daNota) {
                // An instalment settled, or the invoice link changed, at another workstation since the
                // checks above: the whole duplicate is not cancelled over it.
                MostraInconsistencia(kTituloAlterado);
                alterado = true;
            } else {
                bool limpa = false;
                if (daNota) {
                    mTransacaoOk = cancelaDuplicataNotaEntrada();
                    limpa = true;
                } else if (cancelaParcela()) {
                    mTransacaoOk = cancelaDuplicatasImpostosRetidos();
                    limpa = true;
                }
                if (limpa) {
                    const std::string chave = condicaoTituloCarregado("PG_CRED_CD_BARRAS");
                    if (!ExcluiRegistro("PG_CRED_CD_BARRAS", chave)) mTransacaoOk = false;
                    if (!ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO",
                                        condicaoTituloCarregado("STONE_BANKING_TITULO_DDA_VINCULO")))
                        mTransacaoOk = false;
                    if (!excluiDebitosFornecedor(filial, mCdPgCredCarregado)) mTransacaoOk = false;
                }
            }
        } catch (...) {
            mOcupado = false;
            // Undone before the held boxes and the error dialog show.
            while (gConexao.profundidadeTransacao() > 0)
                gConexao.desfaz();
            throw;
        }
        mOcupado = false;
        if (mTransacaoOk) {
            gConexao.confirma();
            adiadas.solta();
            Limpar();
        } else {
            gConexao.desfaz();
            adiadas.solta();
            if (alterado) MostraTransacaoNaoEfetuada();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        mOcupado = false;
        bool conexao = false;
        TrataErro(e, true, false, gConexao.profundidadeTransacao() > 0, conexao, false, "");
        while (gConexao.profundidadeTransacao() > 0)
            gConexao.desfaz();
    }
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

} // namespace ambrel
