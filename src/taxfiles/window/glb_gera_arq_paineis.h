// The floating panels of the tax-file window: framed children with a caption bar and a close image,
// shown in front at a place given in twips, as the old floating forms were.
#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/twips.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace ambrel {

// Names a child widget by its control name and returns it.
template <class T> T* nomeia(T* w, const char* nome)
{
    w->setObjectName(nome);
    return w;
}

class PainelFlutuante : public QFrame {
  public:
    // `nomeImagem` is the close image's control name (Image, Image1, Image2, ...).
    PainelFlutuante(const char* nome, const QString& titulo, const char* nomeImagem, QWidget* pai);

    QWidget* corpo() const { return corpo_; }
    void defineTitulo(const QString& titulo);
    QString titulo() const;
    // Shows the panel in front, its top-left corner at (top, left) twips of the window.
    void mostra(int topTwips, int leftTwips);
    void mostraNoTopo(int topTwips);
    // What the close image does (default: hide the panel).
    std::function<void()> aoFechar;

  private:
    QLabel* titulo_ = nullptr;
    QToolButton* fechar_ = nullptr;
    QWidget* corpo_ = nullptr;
};

// The real path that a Windows path of the program stands for ("C:\SPED_FISCAL\" -> <root>/C/...),
// for labels that show a path.
std::string TextoCaminho(std::string_view caminhoWindows);

// Item data of the ticked items of a check-box list, in list order.
std::vector<long long> CodigosSelecionados(const QListWidget* lista);

} // namespace ambrel
