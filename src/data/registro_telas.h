// How a screen of the data layer (the parameters screen) takes part in the screen frame of the shell:
// the form registry, the main window's list of open screens and the user-rights check. The shell
// installs it; while nothing is installed such a screen opens unregistered and allowed.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ambrel {

struct RegistroTelas {
    // On opening: registers the screen (its objectName and windowTitle), lists it as open and returns
    // whether the user may open it (procedure `procedimento`, described by `descricao`).
    std::function<bool(QWidget& tela, int procedimento, const std::string& descricao)> abre;
    // On closing: takes the screen's caption off the list of open screens.
    std::function<void(QWidget& tela)> fecha;
};

RegistroTelas& RegistroTelasInstalado();

} // namespace ambrel
