// PG_DEB: "Contas a pagar - Consulta\Exclusão de baixa de duplicatas ", the screen that shows one
// payable instalment with the settlements recorded for it and cancels its last settlement through the
// reversal engine, inside one transaction of its own. The refusals that come before the reversal are
// plain functions (VerificaExclusaoBaixa) so that they are tested without the screen.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "platform/data_hora.h"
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
// its number (0: none), its payment date. nullopt when the settlement may be cancelled.
std::optional<RecusaBaixa> VerificaExclusaoBaixa(long filial, long cdPgCred, long cdDpLanc,
                                                 const std::optional<DataHora>& dataPagamento);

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
    long mGrupoEconomico = 0;
    long mFilialLida = 0;
    long mFilialTitulo = 0;
    std::string mTituloAoEntrar;
    bool fechando_ = false;
};

// Opens the screen as a child of the main window: the open one as it is, otherwise a new one,
// loaded and cleared (a closed screen is released).
PG_DEB& AbrePgDeb(QWidget* pai);

} // namespace ambrel
