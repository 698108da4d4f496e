// GLB_ERR_SIST: the modal error dialog of the central error handler. It explains the error, shows
// its details and the last SQL statement, and returns the user's decision.
#pragma once

#include <QDialog>
#include <string>

#include "data/interface_usuario.h"
#include "platform/twips.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace ambrel {

class GLB_ERR_SIST : public QDialog {
    Q_OBJECT
  public:
    explicit GLB_ERR_SIST(const PedidoErro& pedido, QWidget* parent = nullptr);

    // Collapses or expands the details.
    void btnDetalhes_Click();
    // The answer chosen ("CANCELAR" until a button says otherwise).
    const std::string& resposta() const { return resposta_; }

    // The original heights (8490 and 2925 twips) are of the whole window; Qt's fixed height is the
    // inside, so the title bar and borders (25 pixels) come off. Collapsed, the details box lies
    // wholly below the edge.
    static constexpr int kMolduraOriginal = 375;
    static constexpr int kAlturaExpandida = Pixels(8490 - kMolduraOriginal);
    static constexpr int kAlturaRecolhida = Pixels(2925 - kMolduraOriginal);

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void responde(const char* resposta);

    PedidoErro pedido_;
    std::string resposta_ = kRespostaCancelar;
    QLabel* imgFigura_ = nullptr;
    QPlainTextEdit* lblErro_ = nullptr;
    QPlainTextEdit* txtErro_ = nullptr;
    QPushButton* btnCancelar_ = nullptr;
    QPushButton* btnDetalhes_ = nullptr;
    QTimer* timer1_ = nullptr;
};

} // namespace ambrel
