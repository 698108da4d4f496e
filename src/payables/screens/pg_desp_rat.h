// PG_DESP_RAT: "Contas a pagar - Rateio de despesas". A payable title is looked up by branch and
// number and shown with its instalments and invoice total; its expense apportionment lines are edited
// in TDBGridDespesa and saved in one transaction through the apportionment writer, handing the lines
// that need a cost-centre split to PG_CENTRO_CUSTO_RAT. The same screen lists the titles of a period
// without apportionment or with a difference (pg_desp_rat_analise.cpp), corrects a title's invoice
// documents and changes an instalment's issue date.
//
// The default percentage and the checks before saving are plain functions over the line array.
#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "payables/engines/rateio_centro_custo.h"
#include "platform/array_grade.h"
#include "platform/data_hora.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"
#include "shell/tela_protocolo.h"

class QGridLayout;

namespace ambrel {

struct EdicaoCelula;

// The line array's columns (1 account code, 2 description, 3 "% Perc", 4 "Valor Rateio", 5 "Mês/Ano").
inline constexpr int kRatCodigo = 1, kRatDescricao = 2, kRatPercentual = 3, kRatValor = 4, kRatMes = 5;

// The percentage proposed for a line being added (its code written, no percentage yet): 100 less the
// percentages of the lines from row 1 down to the first row without a code, or, when they add up to
// nothing, 100 shared by the accounts picked; two decimals.
Decimal GeraPercDesp(const ArrayGrade& linhas, int escolhidas);

// A failed check before saving: its message, whether it is the critical box (else a warning), and
// whether the focus goes to the history field (else to the grid).
struct FalhaRateio {
    std::string mensagem;
    bool critica = false;
    bool focoHistorico = false;
};
// The checks before saving, on the rows that the save writes (every row whose code is filled); the
// last one, that every line's month makes a date, runs here so that the save's transaction never waits
// on its box.
std::optional<FalhaRateio> ValidaRateio(const ArrayGrade& linhas, const std::string& historico,
                                        const Decimal& totalNotas);

class PG_DESP_RAT : public QWidget, public TelaProtocolo {
    Q_OBJECT
  public:
    static constexpr const char* kNome = "PG_DESP_RAT";
    explicit PG_DESP_RAT(QWidget* parent = nullptr);
    ~PG_DESP_RAT() override;

    void Form_Load();

    void Limpar() override;
    void Acao_momento() override;
    void Fechar() override;
    void TxtAno_LostFocus();
    void Mostra_Dados();
    void Libera_Frm() override;
    void Desabilita_frm() override;
    void Gravar();
    // The period analysis.
    void Pesquisar() override;
    void Excluir() override {}
    Decimal GeraPercDesp() const;

    void TXT_FILIAL_LostFocus();
    void TxtDUP_LostFocus();
    void TXT_CD_HIST_LostFocus();
    void CmdVisualizarDup_Click();
    // The account search of the lines grid and the accounts it brought.
    void PesquisaContas();
    void CarregaContasSelecionadas();
    void CarregaParcelas();
    // A double-click on the current row of the analysis list.
    void AnaliseDuploClique();
    // The document panel.
    void cmdCorrigir_Click();
    void CmdGravar_Click();
    void CmdFechar_Click();
    // The instalment grid's right-click menu on its current row.
    void MenuParcelas();
    void AlteraDataEmissao(int comando);

    int mEstado = 1;
    ArrayGrade mArrDespesas, mArrNotas;
    int mContasEscolhidas = 0;

    template <class T> T* controle(const char* nome) const { return findChild<T*>(nome); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaTela();
    void montaAnalise(QGridLayout* l, QWidget* dono);
    void montaPainelNotas();
    void defineModo(int modo);
    long filial() const;
    long numero() const;
    long ano() const;
    Decimal totalNotas() const;
    Decimal BuscaValorNotas();
    void CarregaRateio();
    void antesAtualizarDespesa(EdicaoCelula& e);
    void antesAtualizarNota(EdicaoCelula& e);
    void TotalizaNotasFiscais();
    bool GravaNotasFiscais();
    bool ExcluiRateio(std::vector<LinhaRateioGuardada>& apagadas);
    bool GravaRateio(const std::vector<LinhaRateioGuardada>& apagadas, RateiosTransferidos& centros);
    // After the save: false, with the cost-centre screen opened, when a line still needs its split.
    bool VerificaRateioCentroCusto(const RateiosTransferidos& centros);
    // The stored lines of the title of the screen's branch, number and year (their link rows joined to
    // the lines), by CD_RAT_DESP; held with an update lock when `reserva`.
    std::vector<std::map<std::string, db::Valor>> leRateioGravado(bool reserva);
    // Inside the save's transaction: holds the title's lines and tells whether they are still the ones
    // loaded (the same number of lines, each with its key, account, percentage, amount and month), for
    // the title loaded. Shows nothing.
    bool reservaRateioCarregado();
    // The months of the lines a save deletes (those loaded, which the save finds still stored) and of
    // the lines it writes (the first day of each typed "Mês/Ano").
    std::vector<DataHora> mesesRateio() const;
    // The title whose lines were loaded (branch, number, year) and those lines as stored; none loaded
    // while `mRateioLido` is false.
    bool mRateioLido = false;
    long mRateioFilial = 0, mRateioNumero = 0, mRateioAno = 0;
    std::vector<std::map<std::string, db::Valor>> mRateioCarregado;
    void PesquisaSemRateio(const std::string& inicio, const std::string& fim);
    void PesquisaDiferencas(const std::string& inicio, const std::string& fim);
    void recarregaGrade(const char* nome);
    bool fechando_ = false;

    // The title shown: its key as the lookup found it, its supplier, kind and value (the sum of its
    // instalments not cancelled), kept once its figures were read. The corrections act on it, and only
    // while the header still names it.
    struct TituloMostrado {
        long filial = 0, numero = 0, ano = 0;
        long fornecedor = 0;
        int tipo = 2;
        Decimal valor;
    };
    std::optional<TituloMostrado> mTitulo;
    // The title shown, when the header's branch, number and year still name it; otherwise none, after
    // a message.
    std::optional<TituloMostrado> tituloDoCabecalho();
    // The documents the correction panel loaded, as stored (number, date and value); none read while
    // `mNotasLidas` is false.
    bool mNotasLidas = false;
    std::vector<std::map<std::string, db::Valor>> mNotasCarregadas;
    // The stored documents of the title, by number, date and value; held with an update lock when
    // `reserva`.
    std::vector<std::map<std::string, db::Valor>> leNotasGravadas(const TituloMostrado& t, bool reserva);
    // Inside the document save's transaction: holds the title's instalments and documents and tells
    // whether they are still those the panel was loaded with (the same documents, the same value of
    // the title). Shows nothing.
    bool reservaNotasCarregadas(const TituloMostrado& t);
    // The dates the issue-date change of the instalment `cdPgCred` touches: its stored issue date, the
    // new one and the stored month of every line of the title it moves; held with an update lock when
    // `reserva`. None when the instalment is no longer one of the title's.
    std::optional<std::vector<DataHora>> datasAlteracaoEmissao(const TituloMostrado& t, long cdPgCred,
                                                               const DataHora& nova, bool reserva);
    // After the issue-date change moved the title's stored lines to `nova`: each line of the grid that
    // still shows a loaded line's account and stored month shows the new month, and the lines loaded
    // hold it too, so that a save that changes nothing writes them in that month with their split.
    // What the user typed otherwise stays.
    void MostraMesMovido(const DataHora& nova);
    // The analysis' period has both dates typed.
    bool periodoInformado() const;
};

// The screen as a child of the main window, one instance, made and loaded on first use.
PG_DESP_RAT& AbrePgDespRat(QWidget* pai);

} // namespace ambrel
