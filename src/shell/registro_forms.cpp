// Form registry, user rights and audit. Texts that reach the audit row or the registry (captions,
// the computer name, procedure descriptions) are quoted literals, never spliced.
#include "shell/registro_forms.h"

#include <QSysInfo>
#include <QTreeWidget>
#include <QWidget>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/log_sql.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "data/versao.h"
#include "shell/autorizacao.h"
#include "shell/controles.h"

namespace ambrel {

namespace {

// The authorisation screen's request for a procedure of a screen.
PedidoAutorizacao pedidoAutorizacao(int32_t codigo, const std::string& descricao, int16_t modo,
                                    const std::string& nomeTela)
{
    // The discount fields (vendedor, desconto) and the simples flag are not filled here; the
    // discount branch of ValidaAcessoUsuario sets them on the returned request before it opens the
    // dialog.
    PedidoAutorizacao p;
    p.codigoProcedimento = codigo;
    p.descricao = descricao;
    p.modo = modo;
    p.nomeTela = nomeTela;
    return p;
}

// Goes through QString so that accented letters change case too: "seção" becomes "SEÇÃO", where a
// byte-by-byte conversion of the UTF-8 text would leave them as they were.
std::string maiusculas(const std::string& s)
{
    return QString::fromStdString(s).toUpper().toStdString();
}

// The privileged-group query of a user; True when a row came back.
bool grupoPrivilegiado(int32_t usuario)
{
    // Overwrites the shared gSqlCampos, gSqlTabela, gSqlCondicao and gRecordset, so a caller must
    // set up its own query after this call, not before it. One group with TD_PRIV = 1 is enough.
    gSqlCampos = "GLB_GRP_USU.TD_PRIV";
    gSqlTabela = "GLB_GRP_USU,GLB_USU_GRP";
    gSqlCondicao =
        "GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND GLB_GRP_USU.TD_PRIV = 1 AND GLB_USU_GRP.CD_USU =" +
        std::to_string(usuario);
    return AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao);
}

// Names and values are paired by position, so a new column must go into both lists at the same
// place. ACAO_FRM joins screen and action, for example "CADASTRO=> Abrir".
void gravaAuditoria(int32_t usuario, const std::string& nomeTela, const std::string& textoAcao)
{
    std::vector<std::string> nomes = {"CD_USU", "ACAO_FRM", "MAQUINA", "SISTEMA", "VERSAO", "CD_FILIAL"};
    std::vector<std::string> valores = {std::to_string(usuario),
                                        TextoSql(Apara(nomeTela) + "=> " + Apara(textoAcao)),
                                        TextoSql(FormataNomeProprio(NomeComputador())),
                                        TextoSql(kTituloPrograma),
                                        TextoSql(TextoVersao()),
                                        std::to_string(gCodFilial)};
    IncluiRegistro("GLB_USU_AUDITORIA", nomes, valores);
}

// Adds the procedure to the catalogue and links it to the screen, looking before each insert so
// that repeated calls add no second row.
void registraOutroProcedimento(int32_t codigo, const std::string& descricao, const std::string& nomeTela)
{
    std::string cod = std::to_string(codigo);
    if (!AbreRecordset(gRecordset, "GLB_PROCD_OUTR", "*", "CD_OUTR_PROCD = " + cod))
        IncluiRegistro("GLB_PROCD_OUTR", {"CD_OUTR_PROCD", "DS_OUTR_PROCD"}, {cod, TextoSql(descricao)});
    long long frm =
        BuscaValorCampo("GLB_FRMS", "GLB_FRMS.CD_FRM", " NM_FRM=" + TextoSql(maiusculas(nomeTela)))
            .inteiroOu(0);
    // Without a GLB_FRMS row there is no form code to link to; the catalogue row added above
    // stays, and a later call can make the link once the screen is registered.
    if (frm == 0) return;
    std::string f = std::to_string(frm);
    if (BuscaValorCampo("GLB_PROCD_OUTR_GLB_FRMS", "CD_FRM", "CD_FRM = " + f + " AND CD_OUTR_PROCD = " + cod)
            .inteiroOu(0) == 0)
        IncluiRegistro("GLB_PROCD_OUTR_GLB_FRMS", {"CD_FRM", "CD_OUTR_PROCD"}, {f, cod});
}

std::string textoNumero(double v)
{
    // The platform's plain number text: no trailing zeros, a leading blank for 0 or more.
    std::string t = Decimal::deDouble(v).texto();
    return v >= 0 ? " " + t : t;
}

} // namespace

// With "glb_comum" and "Cores" the result is "GLB_COMUM_CORES", so the uses of that shared form
// get separate registry rows. For other forms subNome is ignored.
std::string NomeRegistroForm(const std::string& nomeForm, const std::string& subNome)
{
    std::string nome = maiusculas(nomeForm);
    if (nome == "GLB_COMUM") nome += "_" + maiusculas(subNome);
    return nome;
}

// The first opening inserts the row; later ones write to the database just when the caption has
// changed. tipo goes into TP_FRM on insertion and is not updated afterwards.
void RegistraForm(const QWidget* form, const std::string& subNome, bool tipo)
{
    std::string nome = NomeRegistroForm(form->objectName().toStdString(), subNome);
    std::string caption = form->windowTitle().toStdString();
    std::string legenda = TextoSql(FormataNomeProprio(Apara(caption)));
    gSqlCampos = "GLB_FRMS.CD_FRM,GLB_FRMS.DS_CAPTION,GLB_FRMS.QT_ACESSOS";
    gSqlTabela = "GLB_FRMS";
    gSqlCondicao = " NM_FRM=" + TextoSql(nome);
    if (!AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao)) {
        // std::stoll throws if the sequence text does not begin with a number, so no row is
        // inserted in that case.
        long long cd = std::stoll(GeraSequencia("GLB_FRMS", "CD_FRM", ""));
        gNomesCampos = {"CD_Frm", "NM_Frm", "DS_Caption", "TP_FRM", "QT_ACESSOS", "DT_ULT_ALT"};
        gValoresCampos = {std::to_string(static_cast<int32_t>(cd)),
                          TextoSql(nome),
                          legenda,
                          tipo ? "1" : "0",
                          "1",
                          FormataDataSql()};
        IncluiRegistro("GLB_FRMS", gNomesCampos, gValoresCampos);
        return;
    }
    // The stored caption has passed through FormataNomeProprio while the window title has not, so
    // both are upper-cased first; a difference in case alone causes no update.
    if (maiusculas(gRecordset["DS_CAPTION"].textoOu("")) != maiusculas(caption)) {
        std::string cd = gRecordset["Cd_Frm"].texto();
        gNomesCampos = {"DS_CAPTION"};
        gValoresCampos = {legenda};
        long long afetadas = 0;
        AtualizaRegistro("GLB_FRMS", gNomesCampos, gValoresCampos, " CD_FRM=" + cd, afetadas);
    }
}

// Codes outside the list, 6 among them, give an empty text, and the audit row then shows nothing
// after "=> ".
std::string TextoAcao(int32_t acao, const std::string& descricaoProcedimento)
{
    switch (acao) {
    case 1:
        return "Abrir";
    case 2:
        return "Inclusão";
    case 3:
        return "Alteração";
    case 4:
        return "Pesquisa";
    case 5:
        return "Exclui";
    case 7:
        return descricaoProcedimento;
    default:
        return "";
    }
}

// Checks run in a fixed order: master user, privileged-only mode, discount limit (procedure 9),
// audit row, privileged group, then the group's right to the procedure or screen. resultado
// carries a discount verdict through the later steps, so passing a rights query does not by itself
// turn a refused discount into a yes.
bool ValidaAcessoUsuario(int32_t usuario, int32_t acao, const std::string& nomeTela,
                         int32_t codigoProcedimento, const std::string& descricaoProcedimento,
                         bool pedeAutorizacao, int16_t modoAutorizacao, int16_t vendedor, double desconto,
                         int16_t mostraRecusa, int32_t produto, bool* saida, bool descontoBloqueado,
                         int16_t somentePrivilegiado, bool semPassePrivilegiado)
{
    if (saida) *saida = false;
    bool resultado = true;
    // Tests the signed-in user, not the usuario argument. It stands before the hourglass is shown,
    // so this return has no cursor to restore.
    if (gCodUsuario == 1) return true;
    MostraAmpulheta();
    UI().processaEventos();
    // Once the hourglass is on, leave through fim; a plain return would keep the wait cursor on
    // screen.
    auto fim = [&](bool r) {
        MostraCursorNormal();
        return r;
    };
    const std::string acaoTexto = TextoAcao(acao, descricaoProcedimento);

    // In this mode group membership alone decides: screen rights are not consulted, no
    // authorisation is requested, and an audit row is written when access is granted.
    if (somentePrivilegiado == 1) {
        if (grupoPrivilegiado(usuario) && !semPassePrivilegiado)
            gravaAuditoria(usuario, nomeTela, acaoTexto);
        else
            resultado = false;
        return fim(resultado);
    }

    // Placed ahead of the privileged-group test, so members of such groups are held to the
    // discount limit as well.
    if (codigoProcedimento == 9) {
        if (descontoBloqueado) return fim(false);
        if (vendedor == 0) {
            MostraInformacao("Deve ser passado como parametro o código do vendedor.");
            return fim(false);
        }
        // Stays 0 for a control type other than 0 or 1, which makes a discount above zero exceed
        // it.
        double limite = 0;
        int16_t tipo = BuscaTipoControleDesconto();
        if (tipo == 0) {
            limite = BuscaPercDescFuncionario(vendedor);
        } else if (tipo == 1) {
            // Zero asks BuscaPercDescPadrao for the current branch; a variable is needed because
            // that function writes the branch back through its reference parameter.
            int32_t filial = 0;
            limite = BuscaPercDescPadrao(produto, filial, 0, 0);
        }
        // The limit itself is allowed: with a limit of 5, a discount of 5 returns here without an
        // audit row, while 5.5 goes on to the warning, which shows "5,00".
        if (desconto <= limite) return fim(true);
        std::string padrao = Decimal::deDouble(limite).textoFixo(2, ',');
        MostraAdvertencia("Percentual de desconto não permitido.\r\nPercentual máximo permitido : " + padrao);
        resultado = false;
        if (pedeAutorizacao) {
            PedidoAutorizacao p =
                pedidoAutorizacao(codigoProcedimento, descricaoProcedimento, modoAutorizacao, nomeTela);
            p.vendedor = vendedor;
            p.desconto = desconto;
            // With mode 0 or less the answer comes from gAutorizacaoAcao and ends the check at
            // once. With a positive mode it comes from gAutorizacaoProcedimento, and the audit and
            // rights steps below still run.
            if (modoAutorizacao <= 0) {
                p.simples = true;
                MostraCursorNormal();
                gTelaAutorizacao(p);
                return fim(gAutorizacaoAcao != 0);
            }
            MostraCursorNormal();
            gTelaAutorizacao(p);
            resultado = gAutorizacaoProcedimento != 0;
        }
    }

    if (acao == 7) registraOutroProcedimento(codigoProcedimento, descricaoProcedimento, nomeTela);
    // Written before the rights are decided, so the audit holds refused attempts as well as
    // granted ones.
    gravaAuditoria(usuario, nomeTela, acaoTexto);
    // Returns resultado rather than true, so a discount refused above stays refused for a
    // privileged user.
    if (grupoPrivilegiado(usuario) && !semPassePrivilegiado) return fim(resultado);

    const std::string u = std::to_string(usuario);
    if (acao == 7) {
        if (descricaoProcedimento.empty()) {
            MostraAdvertencia("Informe a descrição do procedimento.");
            return fim(false);
        }
        // Action 7 looks for the right in GLB_GRP_USU_AUTR, by procedure code and the user's
        // groups; the screen name plays no part in this query.
        gSqlCampos = "GLB_USU_GRP.CD_GRP";
        gSqlTabela = "GLB_USU_GRP,GLB_GRP_USU_AUTR";
        gSqlCondicao = "GLB_USU_GRP.CD_GRP = GLB_GRP_USU_AUTR.CD_GRP  AND GLB_USU_GRP.CD_USU = " + u +
                       " AND GLB_GRP_USU_AUTR.CD_PROCD = " + std::to_string(codigoProcedimento) +
                       " AND GLB_GRP_USU_AUTR.TP_PROCD = 1 ";
        if (AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao)) return fim(resultado);
        resultado = false;
        // The group lacks the right, but someone may still grant it in the dialog; a non-zero
        // gAutorizacaoProcedimento means yes.
        if (pedeAutorizacao) {
            PedidoAutorizacao p =
                pedidoAutorizacao(codigoProcedimento, descricaoProcedimento, modoAutorizacao, nomeTela);
            gTelaAutorizacao(p);
            resultado = gAutorizacaoProcedimento != 0;
        }
        return fim(resultado);
    }
    // For the other actions, one active group (STS_GRP = 0) holding an enabled right (STS_PROCD =
    // 1) for this action on this screen is enough.
    gSqlCampos = "GLB_PROCD.STS_PROCD";
    gSqlTabela = "GLB_GRP_USU, GLB_USU_GRP, GLB_PROCD, GLB_FRMS";
    gSqlCondicao = "GLB_GRP_USU.CD_GRP = GLB_USU_GRP.CD_GRP AND GLB_GRP_USU.CD_GRP = GLB_PROCD.CD_GRP AND"
                   " GLB_PROCD.CD_FRM = GLB_FRMS.CD_FRM AND GLB_USU_GRP.CD_USU =" +
                   u + " AND GLB_GRP_USU.STS_GRP = 0 AND GLB_PROCD.STS_PROCD= 1 AND GLB_PROCD.PROCD = " +
                   std::to_string(acao) + " AND GLB_FRMS.NM_FRM =" + TextoSql(Apara(nomeTela));
    if (AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao)) return fim(resultado);
    // mostraRecusa governs the message alone; the refusal is returned either way.
    if (mostraRecusa == 1) MostraAdvertencia("Usuário não autorizado.");
    return fim(false);
}

// A privileged user passes before the account is looked at, so company and status are not tested
// for them. Others need an account of the current company with STS_CNT = 0, linked to an active
// group they belong to.
bool ValidaAcessoConta(int32_t conta, int32_t usuario)
{
    if (grupoPrivilegiado(usuario)) return true;
    gSqlCampos =
        "GLB_DESP_REC.CD_DESP_REC, GLB_DESP_REC.NR_CNT, GLB_DESP_REC.DS_DESP_REC, GLB_DESP_REC.DS_HIST";
    gSqlTabela = "GLB_DESP_REC, GLB_GRP_USU_GLB_DESP_REC, GLB_GRP_USU";
    gSqlCondicao = "GLB_DESP_REC.CD_EMP =" + std::to_string(gCodEmpresa) +
                   " AND GLB_GRP_USU_GLB_DESP_REC.CD_EMP = GLB_DESP_REC.CD_EMP"
                   " AND GLB_GRP_USU_GLB_DESP_REC.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC"
                   " AND GLB_GRP_USU.CD_GRP = GLB_GRP_USU_GLB_DESP_REC.CD_GRP AND GLB_GRP_USU.STS_GRP = 0"
                   " AND GLB_GRP_USU_GLB_DESP_REC.Cd_Grp IN (SELECT CD_GRP FROM GLB_USU_GRP WHERE CD_USU = " +
                   std::to_string(usuario) +
                   ")  AND GLB_DESP_REC.STS_CNT=0 AND GLB_DESP_REC.CD_DESP_REC=" + std::to_string(conta);
    return AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao);
}

// Distinguishes two failures: "Não definido" when the user has no row, and an empty text when a
// database error was not resolved. It reads into a local recordset, leaving gRecordset as the
// caller had it.
std::string BuscaNomeUsuario(int32_t usuario)
{
    const std::string sql =
        "SELECT GLB_USU.NM_USU FROM GLB_USU WHERE GLB_USU.CD_USU=" + std::to_string(usuario);
    for (;;) {
        try {
            gUltimoSql = sql;
            AbreConexao(gConexao);
            db::Recordset rs = gConexao.consulta(sql);
            if (rs.eof()) return "Não definido";
            return Corta(Apara(rs.campo(size_t{0}).textoOu("")), 20);
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            bool conexao = false;
            // When TrataErro returns true the loop starts over, calling AbreConexao again before
            // the query.
            if (!TrataErro(e, true, false, false, conexao, false, "")) return "";
        }
    }
}

double BuscaPercDescFuncionario(int16_t funcionario)
{
    // A null or empty percentage counts as 0, so an employee without one may give no discount; the
    // test also keeps empty text away from the decimal conversion.
    db::Valor v = BuscaValorCampo("FP_FUNC", "PERC_DESC", "FP_FUNC.CD_FUN=" + std::to_string(funcionario));
    return v.nulo() || v.textoOu("").empty() ? 0 : v.decimal().paraDouble();
}

int16_t BuscaTipoControleDesconto()
{
    // Null or empty gives 0, the type for which ValidaAcessoUsuario uses the employee's own limit.
    db::Valor v =
        BuscaValorCampo("PRC_EMP", "TP_CTR_PERC_DESC", "PRC_EMP.CD_EMP=" + std::to_string(gCodEmpresa));
    return v.nulo() || v.textoOu("").empty() ? 0 : static_cast<int16_t>(v.inteiro());
}

double BuscaPercDescPadrao(int32_t produto, int32_t& filial, double valor, int32_t codigo)
{
    // The replacement is visible to the caller, whose variable holds the branch actually used
    // after the call.
    if (filial == 0) filial = gCodFilial;
    // The table function takes the place of a table name, with its arguments in fixed order.
    // Company 1, branch 12, product 500 and zeros for the rest give "(1,12,500, 0,0)", the blank
    // coming from textoNumero.
    std::string fonte = " dbo.UFD_BUSCA_EST_PROD_TBL_DESC_PADRAO (" + std::to_string(gCodEmpresa) + "," +
                        std::to_string(filial) + "," + std::to_string(produto) + "," + textoNumero(valor) +
                        "," + std::to_string(codigo) + ")";
    db::Valor v = BuscaValorCampo(fonte, "PERC_DESC", "");
    return v.nulo() || v.textoOu("").empty() ? 0 : v.decimal().paraDouble();
}

std::string NomeComputador()
{
    return QSysInfo::machineHostName().toStdString();
}

// Entries are unique by form name, kept in the item's user data: a second call for the same form
// returns early and leaves caption and selection alone.
void IncluiFormAberto(const std::string& caption, const std::string& nomeForm, QTreeWidget* lista)
{
    if (!lista) return;
    const QString chave = QString::fromStdString(nomeForm);
    for (int i = 0; i < lista->topLevelItemCount(); ++i)
        if (lista->topLevelItem(i)->data(0, Qt::UserRole).toString() == chave) return;
    auto* item = new QTreeWidgetItem(lista);
    const QString c = QString::fromStdString(caption);
    item->setData(0, Qt::UserRole, chave);
    item->setText(0, c);
    item->setToolTip(0, c);
    // Column 1 holds the marked caption that RetiraFormAberto searches for; the two must build it
    // the same way or closed screens stay in the list.
    item->setText(1, "***" + c + "***");
    lista->setCurrentItem(item);
}

// Compares column 1 exactly, case included, among top-level items, so texto must carry the
// asterisks. The match becomes the current item, which RetiraFormAberto relies on. Unlike its
// neighbours it does not accept a null list.
bool LocalizaItemLista(QTreeWidget* lista, const std::string& texto)
{
    const QString t = QString::fromStdString(texto);
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lista->topLevelItem(i);
        if (item->text(1) == t) {
            lista->scrollToItem(item);
            lista->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

void RetiraFormAberto(const std::string& caption, QTreeWidget* lista)
{
    if (!lista) return;
    // Deleting a QTreeWidgetItem also takes it out of its tree. The caption must equal the one
    // given to IncluiFormAberto, otherwise nothing is removed; if two entries share it, the first
    // goes.
    if (LocalizaItemLista(lista, "***" + caption + "***")) delete lista->currentItem();
}

} // namespace ambrel
