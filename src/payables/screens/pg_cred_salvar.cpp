// Saving a payable title: confirmation, validation, the title transaction (the forecast transfer, the
// old rows' delete and the central writer), the cost-centre apportionment after it; and the payments
// grid's popup commands.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>
#include <optional>

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/rateio.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "payables/screens/pg_cred_regras.h"
#include "payables/screens/pg_deb.h"
#include "platform/caixa_mascara.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

namespace {

// One command at a time: the toolbar off, further commands ignored, the mode's toolbar afterwards.
class Ocupado {
  public:
    explicit Ocupado(PG_CRED& t) : t_(t)
    {
        t_.mOcupado = true;
        AtualizaBarraFerramentas(0, false);
    }
    ~Ocupado()
    {
        t_.mOcupado = false;
        AtualizaBarraFerramentas(t_.mEstado, false);
        MostraCursorNormal();
    }
    Ocupado(const Ocupado&) = delete;
    Ocupado& operator=(const Ocupado&) = delete;

  private:
    PG_CRED& t_;
};

// The rows keyed by a title that a re-save deletes (its key is drawn again by the next title).
bool excluiChavesTitulo(long cdFilial, long cdPgCred)
{
    const std::string chave =
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) + " AND CD_PG_CRED = " + Sql(cdPgCred);
    for (const char* t : {"PG_CRED_LIB_PGTO_PG_CRED", "PG_CRED_CD_BARRAS", "STONE_BANKING_TITULO_DDA_VINCULO",
                          "PG_CRED_HISTORICO_CPL", "PG_CRED_IMPOSTO_VINCULADO", "PG_CRED_PREVISAO"})
        if (!ExcluiRegistro(t, chave)) return false;
    return true;
}

// The title's part of the supplier debits of its return; a debit left with no link goes.
bool retiraDevolucaoTitulo(long cdFilial, long cdPgCred)
{
    const std::string emp = EmpSql();
    // The title's part of each debit it is linked to: its stored return.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DEB_FORN_PG_CRED L INNER JOIN PG_CRED ON L.CD_EMP = PG_CRED.CD_EMP AND L.CD_FILIAL = "
        "PG_CRED.CD_FILIAL AND L.CD_PG_CRED = PG_CRED.CD_PG_CRED",
        "L.CD_DEB_FORN, ISNULL(PG_CRED.VLR_DEVOLUCAO, 0) AS VLR_DEVOLUCAO",
        "L.CD_EMP = " + emp + " AND L.CD_FILIAL = " + Sql(cdFilial) + " AND L.CD_PG_CRED = " + Sql(cdPgCred));
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        const std::string debito =
            "CD_EMP = " + emp + " AND CD_DEB_FORN = " + Sql(rs["CD_DEB_FORN"].inteiro());
        if (!ExcluiRegistro("PG_DEB_FORN_PG_CRED", debito + " AND CD_FILIAL = " + Sql(cdFilial) +
                                                       " AND CD_PG_CRED = " + Sql(cdPgCred)) ||
            !AtualizaPares("PG_DEB_FORN",
                           {{"VLR_DEB", "VLR_DEB - " + NumeroSql(rs["VLR_DEVOLUCAO"].decimalOu(0))}}, debito))
            return false;
        // Another instalment's part, or a link of the debit's own, keeps the debit.
        bool vinculado = false;
        for (const char* t : {"PG_DEB_FORN_PG_CRED", "PG_DEB_FORN_EST_NF_SAI", "PG_DEB_FORN_PG_DEB",
                              "PG_DEB_FORN_BC_LANC", "PG_DEB_FORN_PG_CRED_FORN"}) {
            db::Recordset v = SelecionaFinanceiro(t, "CD_DEB_FORN", debito, "", true);
            if (v.aberto() && !v.eof()) vinculado = true;
        }
        if (vinculado) continue;
        if (!ExcluiRegistro("PG_DEB_FORN_EST_NF_ENT", debito) || !ExcluiRegistro("PG_DEB_FORN", debito))
            return false;
    }
    return true;
}

} // namespace

void pgcred::trataErroTransacao(const ErroSistema& e)
{
    bool conexao = false;
    TrataErro(e, true, false, gConexao.profundidadeTransacao() > 0, conexao, false, "");
    while (gConexao.profundidadeTransacao() > 0)
        gConexao.desfaz();
}

bool pgcred::executaEvento(const std::function<void()>& evento)
{
    try {
        evento();
        return true;
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, PG_CRED::kNome);
        return false;
    }
}

DadosDuplicata PG_CRED::dadosDuplicata() const
{
    DadosDuplicata d;
    auto t = [this](const char* n) { return controle<QLineEdit>(n)->text().toStdString(); };
    d.provisao = controle<QRadioButton>("OptProvisao")->isChecked();
    d.cdPgCred = mCdPgCred;
    d.cdPgCredLocalizado = mCdPgCredLocalizado;
    d.filial = t("TXT_FILIAL");
    d.ano = t("TXT_ANO");
    d.dup = t("TxtDUP");
    d.parcLanc = t("Txt_Parc_Lanc");
    d.fornecedor = t("TxtCd_Forn");
    d.titulo = t("Txt_Titulo");
    d.valor = t("Txt_Valor");
    d.desconto = t("TXT_VLR_DESC");
    d.devolucao = t("TXT_VLR_DEVO");
    d.despOutr = t("TXT_VLR_DESP_OUTR");
    d.juros = t("Txt_Vl_Juros");
    d.liquido = t("Txt_Vl_Liq");
    d.banco = controle<DataCombo>("Cbo_Banc")->BoundText();
    d.historico = t("TXT_CD_HIST");
    d.histTexto = controle<QTextEdit>("TXT_HIST")->toPlainText().toStdString();
    d.emissao = controle<CaixaMascara>("MSK_DTEMISSAO")->Text();
    d.vencimento = controle<CaixaMascara>("MSK_DTVENCTO")->Text();
    d.codigoBarras = t("TXT_CD_BARRAS");
    // The slip the shown title was loaded with (kept with its row).
    if (auto b = mLinhaCarregada.find("PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA");
        b != mLinhaCarregada.end() && !b->second.nulo())
        d.codigoBarrasCarregado = b->second.texto();
    d.cdImposto = t("TxtCdImposto");
    d.cobranca = controle<QComboBox>("CboForma_cob")->currentIndex();
    d.tipoFatura = controle<QComboBox>("cboTipoFatura")->currentIndex();
    d.notas = &mArrayNotasFiscais;
    d.despesas = &mArrayDespesas;
    d.impostos = &mArrayImpostos;
    return d;
}

void PG_CRED::Gravar()
{
    if (mOcupado) return;
    Ocupado ocupado(*this);
    try {
        mTransacaoOk = false;
        for (const char* g : {"DBG_IMPOSTO", "TDBGridDespesas", "TDBGridNotasFiscais"})
            controle<GradeDados>(g)->confirmaEdicao();
        controle<GradeDados>("TDBGridReplicacaoDuplicata")->confirmaEdicao();
        // An amount still in its box, never left (the save started from the keyboard), is read as
        // on leaving: one that reads as none stops the save before anything is asked or recomputed
        // (a new title's net value is recomputed from the boxes with its taxes).
        if (!confereCaixasValor()) return;
        TotalizaImpostos();
        if (MostraPergunta("Deseja gravar a duplicata atual?") != vbYes) return;
        // A stored title is saved where it was loaded: a branch, year or number typed over it would
        // have the save delete and overwrite another title.
        if (recusaChaveAlterada("gravar")) return;
        DadosDuplicata dados = dadosDuplicata();
        if (mCdPgCredCarregado > 0)
            dados.demaisParcelas =
                ValorDemaisParcelas(mFilialCarregada, mNrDpCarregado, mAnoCarregado, mCdPgCredCarregado);
        ResultadoValidacao v = ValidaDuplicata(dados);
        if (!v.anoCorrigido.empty()) controle<QLineEdit>("TXT_ANO")->setText(u(v.anoCorrigido));
        if (!v.ok) {
            if (v.limpa) Limpar();
            if (v.abaSSTab2 >= 0) controle<QTabWidget>("SSTab2")->setCurrentIndex(v.abaSSTab2);
            if (!v.foco.empty()) SetaFoco(controle<QWidget>(v.foco.c_str()));
            return;
        }
        // A stored title is written again under a new key: one with settlements or a payment order
        // would lose them (asked here before the tax panel, and again inside the save's transaction).
        if (const std::string motivo = ImpedimentoRegravacao(filialGravacao(), mCdPgCred); !motivo.empty()) {
            MostraInconsistencia(motivo);
            return;
        }
        // The panel counts as open while it is not hidden (also before the screen is first shown).
        if (!controle<QWidget>("PIC_GERAR_DUP_IMPOSTOS")->isHidden()) {
            CMD_EFETUAR_GRAVACAO_Click();
            return;
        }
        // Any tax withheld has its payable offered, whatever the other rows read.
        if (TotalImpostosRetidos(mArrayImpostos) > Decimal(0)) {
            MostraPainelDupImpostos();
            return;
        }
        GravarDuplicatas();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        trataErroTransacao(e);
    }
}

void PG_CRED::GravarDuplicatas()
{
    if (controle<QWidget>("PFProvisionamento")->isVisible()) {
        CMD_GRV_Click();
        return;
    }
    controle<GradeDados>("TDBGridDespesas")->confirmaEdicao();
    AtualizaBarraFerramentas(0, false);
    MostraAmpulheta();
    // A failed save keeps the title on the screen with its own keys.
    const long cdPgCred = mCdPgCred;
    const bool parcelaUnica = mParcelaUnica;
    auto restaura = [&] {
        mCdPgCred = cdPgCred;
        mParcelaUnica = parcelaUnica;
    };
    // The boxes the save's checks show (a title changed elsewhere, a refused write) wait for the
    // commit or the rollback: no box opens while the transaction holds the rows.
    std::optional<CaixasAdiadas> adiadas(std::in_place);
    try {
        gConexao.iniciaTransacao();
        mTransacaoOk = MontaGravacaoDuplicata();
        if (mTransacaoOk) {
            gConexao.confirma();
            adiadas.reset();
            MostraInformacao("Registro gravado com sucesso.");
            if (!mAvisoRateios.empty()) MostraAdvertencia(mAvisoRateios);
            const std::string lista = mListaRatDesp;
            Limpar();
            if (!lista.empty() && ExisteRateioCentroCusto(lista)) {
                // The lines' cost centres are required: that screen stays in front until they are split.
                PG_CENTRO_CUSTO_RAT& centros = AbrePgCentroCustoRat(parentWidget());
                centros.boolObrigaCentroCusto = true;
                centros.CentroCustoPrimeiroPlano = true;
                centros.InicializaVariaveis(lista, 0);
            }
        } else {
            gConexao.desfaz();
            adiadas.reset();
            restaura();
            MostraTransacaoNaoEfetuada();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        restaura();
        trataErroTransacao(e);
        adiadas.reset();
    }
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

bool PG_CRED::MontaGravacaoDuplicata()
{
    const long filial = filialGravacao();
    if (mCdPgCred > 0) {
        // The stored title as it was shown, held for this transaction: changed or removed by another
        // workstation since its load, it is not written over.
        if (mCdPgCred != mCdPgCredCarregado || !reservaTituloCarregado()) return false;
        // Raised, not shown: the caller's handler undoes the transaction before the message opens.
        if (const std::string motivo = ImpedimentoRegravacao(filial, mCdPgCred); !motivo.empty())
            RecusaFinanceira(motivo);
    }
    // A forecast saved as a provision: the forecast stays, cancelled, and a new provision is written.
    if (mTituloPrevisao && controle<QRadioButton>("OptProvisao")->isChecked()) {
        if (mCdPgCred == 0) return false;
        if (!AtualizaPares("PG_CRED",
                           {{"STS_DP", "3"},
                            {"DT_ULT_ALT", FormataDataSql()},
                            {"CD_USU", Sql(gCodUsuario)},
                            {"HIST", TextoSql("TRANSF. EM PROVISAO")}},
                           condicaoTituloCarregado("PG_CRED")) ||
            !ExcluiRegistro("PG_CRED_CD_BARRAS", condicaoTituloCarregado("PG_CRED_CD_BARRAS")) ||
            !ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO",
                            condicaoTituloCarregado("STONE_BANKING_TITULO_DDA_VINCULO")))
            return false;
        mCdPgCred = 0;
    }
    const long regravado = mCdPgCred;
    mRateiosApagados.clear();
    mAvisoRateios.clear();
    if (mCdPgCred > 0 && !ExcluiDependenciasDuplicata()) return false;
    QLineEdit* imposto = controle<QLineEdit>("TxtCdImposto");
    bool numerico = false;
    imposto->text().trimmed().toLong(&numerico);
    if (!numerico) imposto->setText("0");

    const std::string config = Apara(BuscaConfiguracao(kNome, "Data_lancamento_Contas_a_pagar"));
    const bool emissaoDoServidor = numeroTexto(u(config)) != 0;
    const DadosDuplicata dados = dadosDuplicata();
    RecordsetsDuplicata rs =
        MontaRecordsetsDuplicata(dados, emissaoDoServidor ? HojeServidor().textoBr() : "", mParcelaUnica);
    if (!rs.ok) {
        if (!rs.foco.empty()) SetaFoco(controle<QWidget>(rs.foco.c_str()));
        return false;
    }
    // The slip may have been stored on another live title since the check before the question (the
    // tax panel waits on the user); the box waits for the rollback.
    if (CodigoBarrasEmOutroTitulo(dados.codigoBarras, filial, regravado)) {
        MostraInconsistencia(kCodigoBarrasDuplicado);
        SetaFoco(controle<QWidget>("TXT_CD_BARRAS"));
        return false;
    }
    gRecordset = rs.titulos;
    ArgumentosContasPagar a;
    a.cdFilial = filial;
    a.cdForn = numeroTexto(controle<QLineEdit>("TxtCd_Forn")->text());
    a.tpCobranca = dados.cobranca;
    a.tpDuplicata = controle<QRadioButton>("OptProvisao")->isChecked() ? 2 : 5;
    a.cdBanco =
        static_cast<long>(dados.banco.nulo() ? 0 : ValorExibidoOuZero(dados.banco.texto()).paraInteiro());
    a.nrDp = nrDpGravacao();
    a.anoDp = static_cast<int>(anoGravacao());
    a.blnNumeroInformado = mCdPgCred > 0 ? 1 : 0;
    a.tipoFatura = dados.tipoFatura;
    mCdPgCredGravado = 0;
    if (!GeraContasPagar(gRecordset, rs.despesas, rs.documentos, rs.impostos, a)) return false;
    mCdPgCredGravado = a.cdPgCredParc1;
    // A tax payable written again: its parent's link follows it to the new key.
    if (regravado > 0 && a.cdPgCredParc1 > 0 &&
        !AtualizaPares("PG_CRED_PG_CRED_IMP_RETIDO", {{"CD_PG_CRED_IMP", Sql(a.cdPgCredParc1)}},
                       "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial) +
                           " AND CD_PG_CRED_IMP = " + Sql(regravado)))
        return false;
    // A line written again unchanged takes back the split it had; a changed one has it made again.
    RateiosTransferidos centros;
    if (mParcelaUnica && !TransfereRateiosCentroCusto(rs.despesas, mRateiosApagados, centros)) return false;
    mAvisoRateios = AvisoRateiosDesfeitos(centros);
    // The lines written now go to the cost-centre apportionment, but those that kept their split;
    // none when the save wrote none.
    mListaRatDesp.clear();
    if (mParcelaUnica && rs.despesas.recordCount() > 0)
        for (rs.despesas.moveFirst(); !rs.despesas.eof(); rs.despesas.moveNext()) {
            const long long chave = rs.despesas["CD_RAT_DESP"].decimalOu(0).paraInteiro();
            if (std::find(centros.mantidos.begin(), centros.mantidos.end(), chave) != centros.mantidos.end())
                continue;
            if (!mListaRatDesp.empty()) mListaRatDesp += ",";
            mListaRatDesp += std::to_string(chave);
        }
    return true;
}

bool PG_CRED::ExcluiDependenciasDuplicata()
{
    // The title as loaded; with none loaded every condition has branch and key 0 and matches nothing.
    const std::string emp = EmpSql(), filial = Sql(mFilialCarregada), dup = Sql(mNrDpCarregado),
                      ano = Sql(mAnoCarregado);
    auto daDuplicata = [&](const char* t, const std::string& nrDp) {
        const std::string p = std::string(t) + ".";
        return p + "CD_EMP = " + emp + " AND " + p + "CD_FILIAL = " + filial + " AND " + p +
               "NR_DP = " + nrDp + " AND " + p + "ANO = " + ano;
    };
    db::Recordset parcelas = SelecionaFinanceiro("PG_CRED", "PARC", daDuplicata("PG_CRED", dup));
    if (parcelas.aberto() && !parcelas.eof()) {
        mParcelaUnica = false;
        if (parcelas.recordCount() == 1) {
            mParcelaUnica = true;
            // The lines go with their links and splits (kept aside for the lines written again).
            if (!ExcluiRegistro("PG_CRED_NF", daDuplicata("PG_CRED_NF", dup)) ||
                !ExcluiRateioDuplicata(mFilialCarregada, mNrDpCarregado, mAnoCarregado, &mRateiosApagados))
                return false;
        }
    }
    const std::string titulo = condicaoTituloCarregado("PG_CRED");
    auto doTitulo = [&](const char* t) { return condicaoTituloCarregado(t); };
    // The deleted keys are drawn again by the next title of the branch: nothing may stay keyed by them.
    if (!ExcluiRegistro("PG_CRED_IMPOSTO", doTitulo("PG_CRED_IMPOSTO")) ||
        !excluiChavesTitulo(mFilialCarregada, mCdPgCredCarregado) ||
        !retiraDevolucaoTitulo(mFilialCarregada, mCdPgCredCarregado))
        return false;
    db::Recordset retidos = SelecionaFinanceiro("PG_CRED_PG_CRED_IMP_RETIDO", "CD_PG_CRED_IMP",
                                                doTitulo("PG_CRED_PG_CRED_IMP_RETIDO"));
    for (; retidos.aberto() && !retidos.eof(); retidos.moveNext()) {
        const long long chave = retidos["CD_PG_CRED_IMP"].inteiroOu(0);
        const std::string imp = Sql(chave);
        if (!ExcluiRegistro("PG_CRED_PG_CRED_IMP_RETIDO",
                            doTitulo("PG_CRED_PG_CRED_IMP_RETIDO") + " AND CD_PG_CRED_IMP = " + imp))
            return false;
        const std::string daImp = "PG_CRED.CD_EMP = " + emp + " AND PG_CRED.CD_FILIAL = " + filial +
                                  " AND PG_CRED.CD_PG_CRED = " + imp;
        db::Recordset nr = SelecionaFinanceiro("PG_CRED", "NR_DP", daImp);
        const long long nrDp = nr.aberto() && !nr.eof() ? nr["NR_DP"].inteiroOu(0) : 0;
        if (nrDp > 0 && (!ExcluiRegistro("PG_CRED_NF", daDuplicata("PG_CRED_NF", Sql(nrDp))) ||
                         !ExcluiRateioDuplicata(mFilialCarregada, nrDp, mAnoCarregado)))
            return false;
        if (!excluiChavesTitulo(mFilialCarregada, static_cast<long>(chave)) ||
            !ExcluiRegistro("PG_CRED", daImp))
            return false;
    }
    return ExcluiRegistro("PG_CRED", titulo);
}

void PG_CRED::MSHFlexGridPagamentos_Click()
{
    QTableWidget* g = controle<QTableWidget>("MSHFlexGridPagamentos");
    QTableWidgetItem* it = g->currentRow() > 0 ? g->item(g->currentRow(), 12) : nullptr;
    controle<QLabel>("LBL_INF")->setText(it ? it->text() : QString());
}

void PG_CRED::MSHFlexGridPagamentos_MouseUp(int botao)
{
    if (botao != 2 || mOcupado) return;
    QTableWidget* g = controle<QTableWidget>("MSHFlexGridPagamentos");
    const int linha = g->currentRow();
    auto texto = [&](int c) {
        QTableWidgetItem* it = linha > 0 ? g->item(linha, c) : nullptr;
        return it ? it->text() : QString();
    };
    if (numeroTexto(texto(1)) <= 0) return;
    std::vector<ItemMenu> itens{{2, "Visualizar baixa da duplicata"}};
    if (linha == 1) {
        if (valorTela(controle<QLineEdit>("TXT_VLR_DESC")->text()) != valorTela(texto(6)))
            itens.push_back({3, "Analisar desconto da duplicata com a baixa"});
        if (valorTela(controle<QLineEdit>("Txt_Saldo")->text()) < Decimal(0))
            itens.push_back({4, "Analisar pagamento com o saldo negativo"});
    }
    const int comando = UI().mostraMenu(itens);
    ExecutaComandoMenu(comando);
}

void PG_CRED::ExecutaComandoMenu(int comando)
{
    try {
        ExecutaAcaoMenu(comando);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        trataErroTransacao(e);
    }
    MostraCursorNormal();
}

void PG_CRED::ExecutaAcaoMenu(int comando)
{
    if (mOcupado || comando < 1 || comando > 4) return;
    // Every command acts on the title shown, by its keys as loaded: a header typed over it, or a search
    // whose load failed, is refused before anything is sent; with no title loaded nothing runs.
    const char* acao = comando == 1   ? "cancelar a duplicata de imposto"
                       : comando == 2 ? "visualizar a baixa"
                                      : "alterar o título";
    if (recusaChaveAlterada(acao) || mCdPgCredCarregado == 0) return;
    if (comando == 1) {
        cancelaDupImpostoMenu();
        return;
    }
    if (comando == 2) {
        PG_DEB& baixas = AbrePgDeb(parentWidget());
        baixas.controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(mFilialCarregada, 3)));
        baixas.TXT_FILIAL_LostFocus();
        baixas.BuscaDadosDuplicata(mCdPgCredCarregado);
        baixas.show();
        baixas.raise();
        return;
    }
    QTableWidget* g = controle<QTableWidget>("MSHFlexGridPagamentos");
    const int linha = g->currentRow();
    auto texto = [&](int c) {
        QTableWidgetItem* it = linha > 0 ? g->item(linha, c) : nullptr;
        return it ? it->text() : QString();
    };
    const std::string chave = "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(mFilialCarregada) +
                              " AND CD_PG_CRED = " + Sql(mCdPgCredCarregado);
    bool ok = false;
    {
        // Both corrections run in one transaction and every write is checked; the title must still be
        // as it was shown (its balance is what command 4 writes from).
        Ocupado ocupado(*this);
        std::optional<CaixasAdiadas> adiadas(std::in_place);
        gConexao.iniciaTransacao();
        try {
            if (comando == 3) {
                ok = reservaTituloCarregado() &&
                     AtualizaPares("PG_CRED", {{"VLR_DESC", NumeroSql(valorTela(texto(6)))}}, chave);
            } else if (reservaTituloCarregado()) {
                const Decimal saldo = valorTela(controle<QLineEdit>("Txt_Saldo")->text());
                ok = AtualizaPares("PG_CRED", {{"VLR_JUROS", NumeroSql(-saldo)}}, chave) &&
                     AtualizaPares(
                         "PG_DEB",
                         {{"VL_PGTO", NumeroSql(valorTela(controle<QLineEdit>("Txt_Valor")->text()) +
                                                valorTela(controle<QLineEdit>("TXT_VLR_DESP_OUTR")->text()))},
                          {"VL_JUR", NumeroSql(-saldo)}},
                         chave + " AND CD_DP_LANC = " + Sql(numeroTexto(texto(1))));
            }
        } catch (const ErroSistema& e) {
            // A failing write leaves neither row: the error, then the usual word on the transaction.
            gConexao.desfaz();
            adiadas.reset();
            bool conexao = false;
            TrataErro(e, true, false, false, conexao, false, "");
            MostraTransacaoNaoEfetuada();
            return;
        }
        if (ok) {
            gConexao.confirma();
            adiadas.reset();
        } else {
            gConexao.desfaz();
            adiadas.reset();
            MostraTransacaoNaoEfetuada();
        }
    }
    if (ok) BuscaPgCred(mCdPgCredCarregado);
}

} // namespace ambrel
