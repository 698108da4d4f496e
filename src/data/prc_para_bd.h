// PRC_PARA_BD: the parameters screen. It edits VEMO2.INI in the Windows folder (the workstation's
// database connection, date format, update address, printers and cheque-printer port), shows the
// machine's folders and memory and what it knows of the database server, and compacts the embedded
// database (the repair button). The connection routine shows it modally (InstalaTelaParametros).
//
// The screen edits one connection profile: every value is shown and written as one text. A file that
// holds several profiles ("×" in a value) is shown entry by entry unscrambled, but not saved from
// here: saving would merge the profiles into one.
#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ambrel {

inline constexpr const char* kEnviarImpressoesDiversas = "Enviar para Impressões diversas";
inline constexpr const char* kPortaImpressoesDiversas = "99";
inline constexpr const char* kTipoBancoArquivo = "SQLITE"; // the file-based type (browse, repair)
inline constexpr const char* kMsgVariosPerfisTela =
    "O arquivo de configuração possui mais de um banco de dados e não pode ser alterado por esta tela.";

// The database types the connection can open here (Cbo_BD and CboBancoPdv).
const std::vector<std::string>& TiposBancoTela();

// Memory of the machine in kilobytes (physical = RAM; virtual = RAM plus swap).
struct MemoriaSistema {
    long long fisicaTotal = 0, fisicaDisponivel = 0;
    long long virtualTotal = 0, virtualDisponivel = 0;
};
// Read from /proc/meminfo (or another file of its format); nullopt when it cannot be read.
std::optional<MemoriaSistema> LeMemoriaSistema(const std::filesystem::path& arquivo = "/proc/meminfo");
// Widths, in twips, of the memory bars (a full bar is 2655 twips); 0 when a total is 0.
int LarguraBarraFisica(const MemoriaSistema& m);
int LarguraBarraVirtual(const MemoriaSistema& m);
inline constexpr int kLarguraBarraCheia = 2655;

// What a save of the screen writes, as the controls hold it (the four credentials in plain text).
struct ParametrosIni {
    std::string tipo, servidor, formatoData, arquivoDados, usuario, senha;
    int indiceConexao = -1; // the list index of the connection kind; -1 when its text is no entry
    std::string endereco;
    // "Nota Fiscal", "Boleta", "Duplicata", "Pedido", "Escrita Fiscal", "Diversos", "Ordem Servico"
    std::array<std::string, 7> impressoras;
    std::string bancoPdv;
    int pesquisaBaseLocal = 0;
    std::string portaCheque; // "99" for kEnviarImpressoesDiversas
};

// Writes the screen's keys into `ini`, the credentials scrambled with "Security" 1, in one replacement
// of the file under its lock: all or nothing. Raises ErroSistema (nothing written) when a scrambled
// credential would not read back as written, or when GravaIni refuses.
void GravaParametrosIni(const ParametrosIni& parametros, const std::filesystem::path& ini);

class PRC_PARA_BD : public QDialog {
    Q_OBJECT
  public:
    // The load handler: registration with the shell, Limpar, the rights check.
    explicit PRC_PARA_BD(QWidget* parent = nullptr);
    ~PRC_PARA_BD() override;

    void MostraParametros();
    void Limpar();
    // Checks the required fields and writes VEMO2.INI; false (nothing written) on a failed check.
    bool Valida();
    void Mostra_Impressora();

    // Event handlers.
    void Cmd_Grv_Click();
    void CMD_REPA_BD_Click();
    void BTProc_Click();
    void Cbo_BD_Click();
    void Form_Activate();
    void Timer1_Timer();

    // False when the rights check refused the opening (the screen is then not shown).
    bool autorizada() const { return autorizada_; }
    // The path of VEMO2.INI the screen edits.
    static std::filesystem::path ArquivoIni();
    // Every way the screen closes (the unload handler).
    void done(int resultado) override;

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

  private:
    void montaConexao(QWidget* aba);
    void montaImpressoras(QWidget* aba);
    void montaSistema(QWidget* aba);
    void montaBanco(QWidget* aba);
    void montaOutros(QWidget* aba);
    void mostraInformacoes();
    void mostraInf(const QString& texto);
    std::vector<QComboBox*> combosImpressora() const;

    QTabWidget* SSTab1_ = nullptr;
    QComboBox* Cbo_BD_ = nullptr;
    QLineEdit* Txt_Servidor_ = nullptr;
    QComboBox* Cbo_Fomat_Data_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLineEdit* Txt_Local_BD_ = nullptr;
    QPushButton* BTProc_ = nullptr;
    QLineEdit* Txt_User_ = nullptr;
    QLineEdit* Txt_Senha_ = nullptr;
    QComboBox* CBO_TP_CON_ = nullptr;
    QLineEdit* Txt_End_Serv_ = nullptr;
    QComboBox* CboImp_NF_ = nullptr;
    QComboBox* CboImp_DUPL_ = nullptr;
    QComboBox* CboImp_Boleta_ = nullptr;
    QComboBox* CboImp_Ped_ = nullptr;
    QComboBox* Cbo_Imp_EF_ = nullptr;
    QComboBox* CboImp_Diversos_ = nullptr;
    QComboBox* CboImp_OS_ = nullptr;
    QComboBox* CboImp_Chq_ = nullptr;
    QLabel* lblWindows_ = nullptr;
    QLabel* lblSystem_ = nullptr;
    QLabel* lblTemp_ = nullptr;
    QLabel* lblMemFisica_ = nullptr;
    QLabel* lblMemFisicaDisp_ = nullptr;
    QLabel* lblMemVirtual_ = nullptr;
    QLabel* lblMemVirtualDisp_ = nullptr;
    QFrame* barraFisica_ = nullptr;
    QFrame* barraVirtual_ = nullptr;
    QLabel* imgDisco_ = nullptr;
    std::vector<QPixmap> imgFiguras_;
    int figura_ = 0; // the animation counter of Timer1
    QTimer* Timer1_ = nullptr;
    QLabel* lblConectadoBanco_ = nullptr;
    QLabel* lblNomeServidor_ = nullptr;
    QLabel* lblVersaoBanco_ = nullptr;
    QLabel* lblDataCriacaoBanco_ = nullptr;
    QLabel* lblSysdate_ = nullptr;
    QComboBox* CboBancoPdv_ = nullptr;
    QComboBox* CboPesqBaseLocal_ = nullptr;
    QPushButton* Cmd_Grv_ = nullptr;
    QPushButton* CMD_REPA_BD_ = nullptr;
    QLabel* LBLInf_ = nullptr;
    bool autorizada_ = true;
};

// Installs the screen as the connection's gMostraParametros (shown modally).
void InstalaTelaParametros();

} // namespace ambrel
