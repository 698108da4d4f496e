// PG_CRED: "Contas a pagar - Lançamento de duplicatas contas a pagar", the screen on which one payable
// title (one instalment) is located, shown and entered. This file holds the frame: every control by
// its name, the modes, clearing, the main action, closing, the bearer list, and locating, loading and
// showing a title. What the screen decides without widgets lives in pg_cred_regras.h.
#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "payables/engines/rateio_centro_custo.h"
#include "payables/screens/pg_cred_gravacao.h"
#include "payables/screens/pg_cred_replicacao.h"
#include "platform/array_grade.h"
#include "platform/db/recordset.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"
#include "shell/tela_protocolo.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QGroupBox;

namespace ambrel {

class CaixaMascara;
class DataCombo;
class GradeDados;
class PainelBoletoStone;
struct EdicaoCelula;

class PG_CRED : public QWidget, public TelaProtocolo {
    Q_OBJECT
  public:
    static constexpr const char* kNome = "PG_CRED";
    explicit PG_CRED(QWidget* parent = nullptr);
    ~PG_CRED() override;

    // Load steps: bearer list, registration, grid arrays, Limpar, the branch's default bank, the right
    // to open (refused: the screen closes).
    void Form_Load();

    void Limpar() override;
    void Acao_momento() override;
    // Cancels the shown instalment and what hangs on it (pg_cred_cancelamento.cpp).
    void Excluir() override;
    void Pesquisar() override;
    void Fechar() override;
    void Libera_Frm() override;
    void Desabilita_frm() override;
    // Each editable control's own enabled flag, as Libera_Frm and Desabilita_frm switch them, and the
    // state given back: a panel that disables the screen leaves it as it found it (a title shown read
    // only stays so). The restore puts the focus where Libera_Frm does, when it may.
    std::vector<bool> EstadoEditaveis() const;
    void RestauraEditaveis(const std::vector<bool>& estado);
    void Seta_Combos();

    // Loads the title with that key in the branch of TXT_FILIAL, or (0) the one typed in the header.
    void BuscaPgCred(long cdPgCred);
    // Puts the current row of gRecordset on the screen and decides the mode.
    void Mostra_Dados();
    // The payments tab; a partly settled title without payments is stored and shown as open.
    void BuscaCredDuplicata();
    // Digital-account payment order refresh and the bank-slip panel (painel_boleto_stone.h).
    void AtualizaOrdemPagamentoStone(long cdPgCred);
    void LimparPFBoletoStoneBanking();
    PainelBoletoStone* mPainelBoletoStone = nullptr;

    // The tabs of a shown title (pg_cred_abas.cpp), keyed on TXT_FILIAL, TxtDUP, TXT_ANO and mCdPgCred.
    // Expense lines: mode 1 only tells whether the duplicate has lines; mode 0 also fills the grid.
    bool CarregaDespesas(int modo, int stsDp);
    void CarregaNotasFiscais();
    void CarregaImpostos();
    void CarregaCentrosCusto();
    void CarregaRemessasCnab();
    void CarregaOcorrenciasCnab();
    void CarregaDuplicatasImpostos();
    // The change audit, and the payments total under the payments tab.
    void CarregaAlteracoesAuditoria();
    void CarregaLoteLiberacao();
    // The events of the shown title's payment orders.
    void CarregaOcorrenciasStone();
    // The tax the title pays: 1 shows a stored link, 0 a typed code (due date and expense line follow).
    void BuscaImpostoVinculado(int exibicao);
    // The stored withheld taxes of the duplicate's lowest instalment, on that instalment only.
    double calculaIrrfRateado(const std::string& nrdp);
    // The stored withheld taxes of the shown title.
    double buscaIRRF();
    // Documents and expense totals, then each withheld tax from the documents total.
    void CalculaImpostos();
    void TotalizaImpostos();
    std::string PegaNumeroPrimeiraNotaFiscal() const;
    // Sums of the percentage and value columns of the expense lines, up to the first line without a code.
    Decimal SomaPercDespesas() const;
    Decimal SomaValorDespesas() const;

    // The documents grid (pg_cred_documentos.cpp): its cell checks, and whether another active title
    // of the supplier, branch and kind already holds a document of that number and date.
    bool ExisteNotaFiscalDuplicata(const std::string& numero, const std::string& data, int tipo);
    void TDBGridNotasFiscais_BeforeColUpdate(EdicaoCelula& e);
    void TDBGridNotasFiscais_AfterColUpdate(int coluna);
    void TDBGridNotasFiscais_KeyDownEnter();
    void TDBGridNotasFiscais_MouseUp(int botao, int linha);

    // The expense grid (pg_cred_despesas.cpp): the accounts chosen in gContasSelecionadas shared over
    // the documents total, the cell checks, the default percentage, and the delete button that removes
    // the duplicate's saved apportionment and opens it on the apportionment screen.
    void PreencheDespesasSelecionadas();
    void TDBGridDespesas_BeforeColUpdate(EdicaoCelula& e);
    void TDBGridDespesas_ButtonClick();
    void TDBGridDespesas_KeyDownEnter();
    Decimal GeraPercDesp() const;
    bool ExcluiRateioDespesas();
    void CmdExcluirDespesas_Click();

    // Saving (pg_cred_salvar.cpp): confirm, validate, then the tax panel or the title transaction.
    void Gravar();
    void GravarDuplicatas();
    // Inside the caller's transaction: the forecast transfer, the old rows' delete and the writer.
    bool MontaGravacaoDuplicata();
    bool ExcluiDependenciasDuplicata();
    // The screen's title as plain values for the validation and the record sets.
    DadosDuplicata dadosDuplicata() const;

    // The withheld-tax grid and the tax link (pg_cred_impostos.cpp).
    void DBG_IMPOSTO_BeforeColUpdate(EdicaoCelula& e);
    // The grid's search (F2 or the code cell's button): the multiple-choice tax search in modes 2 and 4.
    void DBG_IMPOSTO_ButtonClick();
    // Adds the taxes chosen in gContasSelecionadas to the grid.
    void SelecionaImpostos();
    void CmdPesquisaImposto_Click();

    // Payables for withheld taxes (pg_cred_impostos_pagar.cpp): the proposal panel shown by the save,
    // its save and cancel, and the tab of a shown title's tax payables with its cancel command.
    void MostraPainelDupImpostos();
    void GeraGridDupPagarImpostos();
    void CMD_EFETUAR_GRAVACAO_Click();
    void CMD_CANCELAR_GRAVACAO_Click();
    // Inside the caller's transaction: one payable per complete row of the proposal and its link.
    // False with `mensagem` (or an empty one for the default text) when the save must be undone.
    bool GravaDuplicatasImpostos(std::string& mensagem);
    bool GeraAssociacaoDuplicatasDupImpRetidos(long lCdDpDup, long lCdDpImposto, int codImposto);
    void MSHFlexGridDuplicataImposto_MouseUp(int botao);
    bool CancelaDuplicataImposto(long filial, long chave);
    bool ExcluiVinculoDupImposto(long filial, long chave);
    // Appends the cancel's note to the title's history; `historico` gets the text written.
    bool RegistraCancelamentoDupImposto(long filial, std::string& historico);

    // The grids' popup commands: 1 cancels the tax payable of the tax-payables tab's current row, 2 the
    // settlement screen, 3 the settlement's discount, 4 a negative balance as interest (5, of the
    // documents menu, does nothing).
    void ExecutaAcaoMenu(int comando);
    // Runs a command chosen from a grid's popup menu: a failure goes to the error dialog and rolls back.
    void ExecutaComandoMenu(int comando);
    void MSHFlexGridPagamentos_Click();
    void MSHFlexGridPagamentos_MouseUp(int botao);

    // Header field rules (pg_cred_campos.cpp), run when each field is left.
    void TXT_FILIAL_LostFocus();
    void TxtDUP_LostFocus();
    void TxtParc_LostFocus() { BuscaPgCred(0); }
    void Txt_Titulo_GotFocus();
    void Txt_Titulo_LostFocus();
    void MSK_DTEMISSAO_LostFocus();
    void MSK_DTVENCTO_LostFocus();
    void TXT_CD_HIST_LostFocus();
    void TxtCd_Forn_LostFocus();
    void Txt_Parc_Lanc_LostFocus();
    void CMD_FILIAL_Click();
    void CMD_PESQ_FORN_Click();
    void CMD_PESQ_HIST_Click();
    void StatusBar1_DblClick();
    // Value fields (14.123): normalised on leaving; the principal also resets the documents.
    void ValorSaiu(const char* campo);
    void CalculaValorLiquido();
    // The money boxes the user types (the principal, discount, fees and interest): a text that reads
    // as no amount is refused with a warning naming the box, which gets the focus back with the value
    // the program last wrote in it. True when the box (each box) reads as an amount or is empty.
    bool confereCaixaValor(const char* campo);
    bool confereCaixasValor();

    // Forecast replication, the panel PFProvisionamento (pg_cred_replicacao_painel.cpp): the panel's
    // button, its two list generators (the base-date button and leaving the quantity), its save, run
    // also by the toolbar's save while the panel is open, and closing it.
    void CMD_DUPL_Click();
    void GeraVencimentosReplicacao();
    void TxtParcela_LostFocus();
    void CMD_GRV_Click();
    // True when forecasts replicated from the shown title (not the title itself) are stored.
    bool ExisteProvisaoTitulo();
    // What every save of the forecasts asks before its transaction (the panel's "Gravar" and the
    // withheld-tax panel's save alike): no series already stored for the shown title, and each
    // forecast's issue date (its due date) clear of the locks the title save checks, on the title's
    // branch. A refusal shows its message and gives true; nothing is written.
    bool recusaReplicacao();
    // Inside the caller's transaction: one forecast per list row. mCdPgCredGravado becomes the key of
    // the first forecast written (0 when none was), the title the tax payables are linked to.
    bool GravaReplicacaoPrevisao();
    void CMD_VLT_DUPL_Click();

    // Title import, the panel PFImportacao (pg_cred_importacao_painel.cpp): opening it, choosing and
    // loading the file, the layout box and the save of the accepted rows in one transaction.
    void CmdImportaTitulos_Click();
    void cmdpegaarquivo_Click();
    void btnPesquisarTitulos_Click();
    bool CarregaArquivoTitulos();
    void CmdLayout_Click();
    void CmdGravarTitulos_Click();
    bool BuscaHistoricoPadrao();
    // Writes one imported title (instalment 1 of a new duplicate, kind 2); `numero` is the stored form.
    bool GravaTituloImportado(long fornecedor, long portador, long filial, const Decimal& valor,
                              const DataHora& vencimento, const DataHora& emissao, const Decimal& desconto,
                              const std::string& numero, const std::string& observacao,
                              const Decimal& tarifa);
    int mCdHistImportacao = 0;

    int mEstado = 1;
    long mCdPgCred = 0;
    long mCdPgCredLocalizado = 0;
    // The title shown, as its load returned it: branch, year, duplicate number, instalment and key. Set
    // only when a load returns its row and cleared by Limpar (all 0: no title loaded). Every write,
    // delete or screen opened for the shown title takes its keys from here, whatever the header's
    // boxes hold by then; a search whose load fails leaves mCdPgCred on the searched key while the
    // screen still shows the earlier title, and every write refuses while the two differ.
    long mFilialCarregada = 0, mAnoCarregado = 0, mNrDpCarregado = 0, mParcCarregada = 0;
    long mCdPgCredCarregado = 0;
    // The title's row as it was shown, by column name (after the load's repair of a partly settled
    // title without payments): every column of PG_CRED but its key, and the bar code. A write goes on
    // only while the row still holds them all (reservaTituloCarregado); a write of the screen's own on
    // the row it keeps loaded puts the values it wrote here. Empty when no title is loaded.
    std::map<std::string, db::Valor> mLinhaCarregada;
    bool mContaDigitalHabilitada = false;
    std::string mUsuarioContaDigital;
    bool mParcelaUnica = true;
    long mCdNfEntrada = 0;
    int mQtdParcelas = 0;
    bool mTituloPrevisao = false;
    std::string mTituloAnterior;
    long mCdPgCredGravado = 0;
    bool mTransacaoOk = false;
    std::string mListaRatDesp;
    // Within a save: the expense lines its delete took away, with their cost-centre splits; and the
    // warning for the lines whose split it undid, shown after the commit ("" for none).
    std::vector<LinhaRateioGuardada> mRateiosApagados;
    std::string mAvisoRateios;
    // A save, cancel or popup command is running: the toolbar is off and further commands are ignored.
    bool mOcupado = false;
    ArrayGrade mArrayDespesas, mArrayReplicacao, mArrayNotasFiscais, mArrayImpostos, mArrayDupImpostos;
    ArrayGrade mArrayOcorrenciasStone;

    // Controls by name (the same objects are found with findChild).
    template <class T> T* controle(const char* nome) const { return findChild<T*>(nome); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaTela();
    void defineModo(int modo);
    bool carregaTitulo(const std::string& condicao);
    // The payment order of the first title meeting the condition refreshed, before the title is read
    // (the callers ask for it with the digital-account features on).
    void atualizaOrdemDoTitulo(const std::string& condicao);
    void saiDaFilial();
    void ligaCampos();
    bool trataEventoCampo(QObject* alvo, QEvent* evento);
    bool saindo_ = false;
    bool possuiBaixaDuplicata();
    // The refusal of a cancel (kOrdemPagamentoVinculada, with the order, its payable and its status)
    // when a payable of the condition (on PG_CRED's columns) has a payment order that holds it: active,
    // not ended by the bank without paying, and when refunded, with a settlement made for it still on
    // the payable (named in the refusal). "" when none holds them.
    std::string ordemQueRetem(const std::string& condicao);
    // The duplicate shown was generated by an inbound invoice (a PG_CRED_EST_NF_ENT row).
    bool temNotaEntrada();
    // A payable of the branch whose CD_PG_CRED meets `titulos` ("= 7", "IN (7, 8)") has a payment order
    // that holds it: shows the refusal of ordemQueRetem and gives true.
    bool recusaOrdemPagamentoAtiva(long filial, const std::string& titulos);
    bool cancelaParcela();
    bool cancelaDuplicataNotaEntrada();
    bool cancelaDuplicatasImpostosRetidos();
    bool excluiDebitosFornecedor(long cdFilial, long cdPgCred);
    void preparaGradesFlex();
    void ligaImpostos();
    // The tax grid's own event filter, removed before the controls are destroyed.
    QObject* eventosImpostos_ = nullptr;
    // What the tax grid knows of a row beyond its cells, by tax code: the tax came from the tax list
    // (its own rate is the user's, so a rate typed in "% cobrado" may become it), and the withheld value
    // the user typed, which the recalculation keeps while the row still shows it. Forgotten whenever
    // the rows are replaced (Limpar, a stored title's or a supplier's taxes, the list's replacement).
    struct MarcaImposto {
        bool daLista = false;
        std::string valorDigitado;
    };
    std::map<long, MarcaImposto> marcasImpostos_;
    // A flat-rate tax's withheld value the program computed (0, or the row's base x rate to two
    // decimals, and not typed by the user): the recalculation takes it from the new base.
    bool valorRetidoCalculado(int linha) const;
    // A title not yet saved: no stored title is shown, so its withheld taxes are the grid's.
    bool tituloNaoGravado() const { return mCdPgCredCarregado == 0; }
    void montaPainelDupImpostos();
    void cancelaDupImpostoMenu();
    bool gravandoDupImpostos_ = false;
    // The stored title shown has tax payables linked to it (a re-save deletes them).
    bool temDuplicatasImpostos();
    // Company, the branch of TXT_FILIAL and the typed duplicate and year / the shown title's key.
    std::string condicaoDuplicata(const char* tabela) const;
    std::string condicaoTitulo(const char* tabela) const;
    // The shown title's key as loaded, for the deletes of a re-save.
    std::string condicaoTituloCarregado(const char* tabela) const;
    std::string condicaoDuplicataCarregada(const char* tabela) const;
    long filialCarregada() const; // the loaded title's branch; 0 when none is loaded
    // The branch, year and duplicate number a save writes: the loaded title's for a stored title, the
    // header's as typed for a new one.
    long filialGravacao() const;
    long anoGravacao() const;
    long nrDpGravacao() const;
    // Inside the caller's transaction: holds the loaded title's row while it is still stored under its
    // branch and key with every value it was shown with (mLinhaCarregada). Otherwise (another
    // workstation changed or removed it) shows kTituloAlterado and gives false; false without a message
    // when no title is loaded.
    bool reservaTituloCarregado();
    // Keeps the row of the title being shown (the load's current row) in mLinhaCarregada.
    void guardaLinhaCarregada(const db::Recordset& r);
    // The panels over a title (withheld-tax payables, forecast replication, import) hidden.
    void escondePaineis();
    // A header box of a stored title typed over: names it with its message ("" when none).
    std::string chaveAlterada(std::string& mensagem, const char* acao) const;
    // Shows chaveAlterada's message and puts the focus on its box; true when the action must stop.
    bool recusaChaveAlterada(const char* acao);
    bool fechando_ = false;
    // The events of the documents and expense grids (their own files).
    void ligaDocumentos();
    void ligaDespesas();
    // The documents total: the sum of the documents' values.
    Decimal totalDocumentos() const;
    int linhaNotaEditada_ = 0;
    void montaPainelReplicacao();
    void limpaPainelReplicacao();
    void preencheReplicacao(const std::vector<VencimentoReplicacao>& lista, int folga);
    void totalizaReplicacao();
    void montaPainelImportacao();
    void limpaPainelImportacao();
    // A load that stopped half-way: its rows are shown but "Gravar" is off until a file is read whole.
    void defineImportacaoParcial(bool parcial);
    bool importacaoParcial_ = false;
};

// Opens the screen as a child of the main window and shown in front: the open one as it is, otherwise a new one,
// loaded and cleared (a closed screen is released).
PG_CRED& AbrePgCred(QWidget* pai);

// The statement that loads a title on the screen: every column the screen shows, for `condicao` (on
// PG_CRED's columns), in the order of CD_PG_CRED.
std::string SqlTituloPgCred(const std::string& condicao);
// The key of the first title meeting `condicao` (in the order of CD_PG_CRED): the title whose payment
// order is refreshed before the statement above reads it.
std::string SqlChaveTituloPgCred(const std::string& condicao);
// The first instalment (its CD_PG_CRED) of duplicate `numero` of year `ano` of branch `filial` (a SQL
// number), by which the apportioned withholding is read.
std::string SqlPrimeiraParcelaPgCred(const std::string& filial, long long numero, long ano);

} // namespace ambrel
