// The bank-slip panel of the payable-title screen PG_CRED: the look-up link beside the bar-code box
// (picCdStoneBanking, inside the digital-account area, so it shows only while the feature is on), the
// account picker pfContaStone / FLX_CONTA_STONE and the slip panel pfBoletoStoneBanking, built into
// the screen's hidden containers; and the refresh of a located title's active payment order. The
// screen owns the panel; the handlers are named after the controls whose events they answer.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

class QTableWidget;

namespace ambrel {

class PG_CRED;

// The picker's mark pictures (the screen's picture resources 101 and 102) as the row value.
inline constexpr int kImagemDesmarcada = 101;
inline constexpr int kImagemMarcada = 102;

class PainelBoletoStone : public QObject {
  public:
    explicit PainelBoletoStone(PG_CRED& tela);

    void lblStoneBanking_Click();
    void picCodigoBarras_Click() { lblStoneBanking_Click(); }
    void FLX_CONTA_STONE_Click(int linha);
    void CmdConsultar_Click();
    void picFechaPfContaStone_Click();
    void picFechaPFBoletoStoneBanking_Click();

    void LimparPFBoletoStoneBanking();
    void ConsultaBoletoStoneBanking(const std::string& idConta);
    // Fills and shows the slip panel from the bank's answer to the dry-run payment: its status code
    // and text (201: the slip found; any other code: "Boleto não localizado").
    void MostraRespostaBoleto(int status, const std::string& texto);
    void AtualizaOrdemPagamentoStone(long cdPgCred);
    // What the refresh of the title `cdPgCred` of branch `filial` gave its display to say once (a
    // settlement taken as the record of a payment), handed over once: the screen says it with the title
    // shown. "" for another title or nothing.
    std::string TomaAvisoUnico(long filial, long cdPgCred);

    // The row value of a picker row: 1 marked, 0 not.
    static int valorLinha(const QTableWidget* grade, int linha);

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

  private:
    void montaLink();
    void montaSeletor();
    void montaPainelBoleto();
    void marcaLinha(int linha, bool marcada);
    void mostraPainel(const char* nome);
    // The picker or the slip panel disables the screen's editable controls: their state is kept first
    // (once per look-up: the picker's, when the slip follows it), and given back when the look-up ends,
    // by a close picture or without a panel. A look-up that disabled nothing gives back nothing, and
    // neither does one over which the screen has since been cleared or has shown another title: the
    // screen then set its controls itself.
    void desabilitaTela();
    void restauraTela();
    void fimSemPainel() { restauraTela(); }

    PG_CRED& tela_;
    QTableWidget* grade_ = nullptr;
    struct EstadoTela {
        std::vector<bool> editaveis;
        int modo = 0;
        long titulo = 0;
    };
    std::optional<EstadoTela> estadoAntes_;
    struct AvisoUnico {
        long filial = 0;
        long titulo = 0;
        std::string texto;
    };
    AvisoUnico avisoUnico_;
};

} // namespace ambrel
