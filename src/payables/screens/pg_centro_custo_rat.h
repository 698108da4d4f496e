// PG_CENTRO_CUSTO_RAT: "Contas a pagar - Rateio de centro de custo", the screen that splits expense
// apportionment lines (PG_DESP_RAT) over cost centres. Its upper list holds the lines found by its
// own filters or handed over by a caller that has just written them (InicializaVariaveis); the lower
// grid edits the split of the selected line and saves it into PG_DESP_RAT_CTB_CENTRO_CUSTO.
//
// The arithmetic of the grid (equal shares, the caps of a row, the save check) lives in plain
// functions below, so it is tested without the screen.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/array_grade.h"
#include "platform/data_hora.h"
#include "platform/db/valor.h"
#include "platform/decimal.h"
#include "shell/tela_protocolo.h"

class QTableWidget;

namespace ambrel {

class GradeDados;
struct EdicaoCelula;

// A percentage typed on a line of `valorDespesa`: at most 100; the value it gives.
struct ParteRateio {
    Decimal percentual;
    Decimal valor;
};
ParteRateio RateioPorPercentual(const Decimal& percentual, const Decimal& valorDespesa);
// A value typed on a line: at most the line's value; the percentage it gives.
ParteRateio RateioPorValor(const Decimal& valor, const Decimal& valorDespesa);
// The share of each of `escolhidos` cost centres, with no remainder taken by any of them.
ParteRateio RateioIgual(const Decimal& valorDespesa, int escolhidos);
// The save check: the message of the first failure, nullopt when the split may be saved.
std::optional<std::string> ValidaRateioCentroCusto(long cdRatDesp, bool gradePreenchida,
                                                   const Decimal& valorDespesa, const Decimal& totalRateio);
// True when a share (a value, or a percentage taken as a share of a positive line) has the sign
// opposite to the line's value: it would charge one cost centre what the line gives to the others.
bool ParteContraLinha(const Decimal& parte, const Decimal& valorDespesa);
inline constexpr const char* kParteContraLinha =
    "O rateio do centro de custo não pode ter sinal contrário ao valor da despesa.";
// The grid's rows that the save writes are those whose "Código red." (column 1) is filled.
bool LinhaCentroCusto(const ArrayGrade& centros, int linha);
// The total of the split: the "Valor Rateio" (column 4) of the rows that the save writes.
Decimal TotalRateioCentroCusto(const ArrayGrade& centros);

class PG_CENTRO_CUSTO_RAT : public QWidget, public TelaProtocolo {
    Q_OBJECT
  public:
    static constexpr const char* kNome = "PG_CENTRO_CUSTO_RAT";
    explicit PG_CENTRO_CUSTO_RAT(QWidget* parent = nullptr);
    ~PG_CENTRO_CUSTO_RAT() override;

    void Form_Load();

    // Callers that make the split mandatory set these before InicializaVariaveis.
    bool boolObrigaCentroCusto = false;
    bool CentroCustoPrimeiroPlano = false;

    // Lists the lines of those keys of one origin (0 payables, 1 bank postings, 2 agreement
    // write-offs) and keeps them pending until the last one is saved. The text form takes the comma
    // list that a save wrote; an item that is not a whole number refuses the whole list (false).
    bool InicializaVariaveis(const std::string& cdLanctos, long tipoLanc);
    void InicializaVariaveis(const std::vector<long long>& codigos, long tipoLanc);

    void Limpar() override;
    void Acao_momento() override;
    void Fechar() override;
    void Libera_Frm() override;
    void Desabilita_frm() override;
    void Gravar();
    // The search by the screen's filters.
    void Pesquisar() override;
    void Excluir() override {}

    // Selecting a line of the list (double-click or Space on the current row).
    void SelecionaLinha();
    // The right-click menu of the list on its current row.
    void MenuLista();
    // The cost centres picked in the search dialog, added with an equal share.
    void CarregaCentrosSelecionados();
    void txtCdCentro_LostFocus();

    int mEstado = 1;
    bool mRateioPendente = false;
    bool mCancelaPesquisa = false;
    int mLinhaSelecionada = 0;
    long mCdRatDesp = 0;
    Decimal mVlrDespesa;
    // The selected line's account (CD_DESP_REC) and value (VLR_DESP) as read when it was selected
    // (null: none read).
    db::Valor mContaCarregada, mValorCarregado;
    ArrayGrade mArrCentroCusto;

    template <class T> T* controle(const char* nome) const { return findChild<T*>(nome); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaTela();
    void defineModo(int modo);
    void pesquisa(const std::string& consulta);
    std::optional<std::string> consultaFiltro();
    void CarregaRateioCentroCusto();
    void totaliza();
    void antesAtualizar(EdicaoCelula& e);
    bool gravaCentrosCusto();
    // Inside the save's transaction: holds the selected line and tells whether it is still stored
    // under its key with the account and value it was selected with. Shows nothing.
    bool reservaLinhaCarregada();
    void marcaLinha(int linha, bool marcada);
    void habilitaPgCred(bool habilitado);
    // The selected line's month (MES_ANO_REF) and branch, read afresh, with an update lock inside
    // the save's transaction; false when the line is gone.
    bool leMesLinha(bool reserva, std::vector<DataHora>& meses, long& filial);
    bool fechando_ = false;
    // "Visualizar dados da duplicata" is bringing or has brought the title screen to the front: its
    // activation is the user's own request, not a move away from an unfinished split. Set before the
    // title opens, cleared when this screen is active again.
    bool tituloVisualizado_ = false;
};

// The screen as a child of the main window, one instance, made and loaded on first use.
PG_CENTRO_CUSTO_RAT& AbrePgCentroCustoRat(QWidget* pai);

} // namespace ambrel
