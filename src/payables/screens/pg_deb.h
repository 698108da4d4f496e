// PG_DEB: "Contas a pagar - Consulta\Exclusão de baixa de duplicatas ", the screen that shows one
// payable instalment with the settlements recorded for it and cancels its last settlement through the
// reversal engine, inside one transaction of its own. The refusals that come before the reversal are
// plain functions (VerificaAcessoBaixa, VerificaVinculosBaixa) so that they are tested without the
// screen.
#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>

#include "platform/data_hora.h"
#include "platform/db/valor.h"
#include "shell/tela_protocolo.h"

namespace ambrel {

// Why a settlement may not be cancelled here: the message and the box it goes in. A refusal whose
// box was already shown by the check itself (the accounting lock) has an empty message.
struct RecusaBaixa {
    int ordem = 0;
    std::string mensagem;
    bool informacao = false; // information box; otherwise a warning
};

// The refusal checks, first to last, for the last settlement of the title `cdPgCred` of the branch:
// its number (0: none), its payment date; nullopt when the settlement may be cancelled. The first
// three (the user's right, a settlement to cancel, the accounting lock, whose check shows its own box)
// run before the reversal's transaction:
std::optional<RecusaBaixa> VerificaAcessoBaixa(long filial, long cdDpLanc,
                                               const std::optional<DataHora>& dataPagamento);
// the others (company cheque, CNAB batch, payment batch, fund verba, finished payment order, the
// settlement's bank posting under the bank-reconciliation lock) inside it, once the title is held and
// the settlement found as it was shown.
std::optional<RecusaBaixa> VerificaVinculosBaixa(long filial, long cdPgCred, long cdDpLanc);

class PG_DEB : public QWidget, public TelaProtocolo {
    Q_OBJECT
  public:
    static constexpr const char* kNome = "PG_DEB";
    explicit PG_DEB(QWidget* parent = nullptr);
    ~PG_DEB() override;

    // Registration, clearing and the right to open (refused: the screen closes).
    void Form_Load();

    long Cd_dp = 0;
    int mEstado = 1;

    // Commits the branch field; a title shown of another branch is cleared.
    void TXT_FILIAL_LostFocus();
    void TxtParc_LostFocus();
    void TxtDUP_LostFocus();
    void TxtCd_Forn_LostFocus();
    void Txt_Titulo_GotFocus();
    void Txt_Titulo_LostFocus();
    // The title of that CD_PG_CRED in the branch field's branch, or (0) the typed keys.
    void BuscaDadosDuplicata(long cdPgDeb);
    void Mostra_Dados();
    void Acao_momento() override;
    void Limpar() override;
    void Libera_Frm() override;
    void Desabilita_frm() override;
    void Fechar() override;
    void Pesquisar() override;
    void Excluir() override;

    // The branch the title on show was read with (0 when none).
    long filialTitulo() const { return mFilialTitulo; }

    template <class T> T* controle(const char* nome) const { return findChild<T*>(nome); }

  protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaTela();
    void defineModo(int modo);
    void limpa(bool manterFilial);
    bool leTitulo(const std::string& tabela, const std::string& campos, const std::string& condicao);
    void mostraStatus(const QString& texto, const char* cor);
    long filialCampo() const;
    // The branch field committed: three digits, the branch's name, the user's right to it, its group.
    void confirmaFilial();
    long mGrupoEconomico = 0;
    long mFilialLida = 0;
    long mFilialTitulo = 0;
    // The title's last settlement as the grid showed it (empty when it has none): the reversal goes on
    // only while it is still stored so and is still the last (reservaBaixaCarregada).
    std::map<std::string, db::Valor> mBaixaCarregada;
    // Inside the reversal's transaction: holds the title's row and tells whether settlement `lanc` is
    // still the one loaded and no later settlement of the title exists. Shows nothing.
    bool reservaBaixaCarregada(long lanc);
    std::string mTituloAoEntrar;
    bool fechando_ = false;
};

// Opens the screen as a child of the main window: the open one as it is, otherwise a new one,
// loaded and cleared (a closed screen is released).
PG_DEB& AbrePgDeb(QWidget* pai);

} // namespace ambrel
