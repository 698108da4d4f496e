// A masked edit box in the manner of the old MaskEdBox: a fixed mask of digit places ('#') and
// literal characters ("##/##/####", "##/####"). Its text always holds the whole mask, with a blank in
// every place not yet typed ("  /  /    " when empty), which is what the screens compare and store.
#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

namespace ambrel {

class CaixaMascara : public QLineEdit {
    Q_OBJECT
  public:
    // `mascara` uses '#' for a digit place; every other character is a literal.
    explicit CaixaMascara(std::string_view mascara, QWidget* parent = nullptr);

    // The text with blanks in the untyped places ("01/02/2024", "  /  /    ").
    std::string Text() const;
    // Sets the text; anything without digits empties the box.
    void defineText(std::string_view texto);
    // The typed digits only (the text without the mask's literals and blanks).
    std::string ClipText() const;
    // The empty text of the mask ("  /  /    ").
    const std::string& textoVazio() const { return vazio_; }
    void esvazia() { defineText(vazio_); }

  signals:
    // GotFocus / LostFocus: the focus moved into or out of the box from or to another control of the
    // program; not when the window is (de)activated or a context menu opens or closes.
    void ganhouFoco();
    void perdeuFoco();

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    std::string mascara_;
    std::string vazio_;
};

} // namespace ambrel
