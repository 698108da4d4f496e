// PG_CRED: "Contas a pagar - Lançamento de duplicatas contas a pagar", the screen on which one payable
// title (one instalment) is located, shown and entered. This file holds the frame: every control by
// its name, the modes, clearing, the main action, closing, the bearer list, and locating, loading and
// showing a title. What the screen decides without widgets lives in pg_cred_regras.h.
#pragma once

#include <QWidget>
#include <map>
#include <string>

#include "platform/array_grade.h"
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
    void Excluir() override {}
    void Pesquisar() override;
    void Fechar() override;
    void Libera_Frm() override;
    void Desabilita_frm() override;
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

    int mEstado = 1;
    long mCdPgCred = 0;
    long mCdPgCredLocalizado = 0;
    bool mContaDigitalHabilitada = false;
    std::string mUsuarioContaDigital;
    bool mParcelaUnica = true;
    long mCdNfEntrada = 0;
    int mQtdParcelas = 0;
    bool mTituloPrevisao = false;
    ArrayGrade mArrayDespesas, mArrayReplicacao, mArrayNotasFiscais, mArrayImpostos, mArrayDupImpostos;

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
    std::string buscaTitulo(const std::string& condicao) const;
    void saiDaFilial();
    bool fechando_ = false;
};

// Opens the screen as a child of the main window, one instance, made on first use.
PG_CRED& AbrePgCred(QWidget* pai);

} // namespace ambrel
