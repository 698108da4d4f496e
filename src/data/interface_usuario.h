// The one door through which the data layer and the screens talk to the person at the keyboard:
// message boxes and the error dialog. The program installs the Qt implementation; tests install a
// scripted one that answers from a queue, so every path can be driven without a person.
#pragma once

#include <optional>

#include <string>
#include <utility>
#include <vector>

namespace ambrel {

enum class Icone { Critico, Exclamacao, Informacao, Pergunta, Nenhum };

// The platform's answer codes of a message box.
inline constexpr int vbOK = 1;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct CaixaMensagem {
    std::string titulo;
    std::string texto;
    Icone icone = Icone::Informacao;
    bool simNao = false;    // Yes and No buttons instead of OK
    bool padraoNao = false; // with simNao: No is the default button
};

// What the error dialog shows and which ways out it offers.
struct PedidoErro {
    std::string titulo;    // the error's source text (window caption)
    std::string nomeTela;  // screen or procedure name, trimmed
    std::string resumo;    // summary chosen by error number
    std::string detalhes;  // number + " - " + description
    std::string versao;    // "Versão.: ..." label
    std::string ultimoSql; // what "S&ql" shows
    bool cancelarHabilitado = true;
    bool repetirHabilitado = true;
    bool conexaoHabilitado = true;
    bool abortarHabilitado = true;
};

// The answers of the error dialog.
inline constexpr const char* kRespostaRepetir = "REPETIR";
inline constexpr const char* kRespostaCancelar = "CANCELAR";
inline constexpr const char* kRespostaAbortar = "ABORTAR";
inline constexpr const char* kRespostaConexao = "CONEXAO";

// One entry of a popup menu: the command it returns when chosen and its caption.
struct ItemMenu {
    int comando = 0;
    std::string texto;
    bool habilitado = true;
    bool marcado = false;
    bool separador = false; // a line between entries; never chosen
};

// The common file dialog: title, filter in the platform's form ("HTML files|*.html", pairs of a
// description and a pattern separated by "|"), default extension and starting file name.
struct DialogoArquivo {
    std::string titulo;
    std::string filtro;
    std::string extensaoPadrao;
    std::string nomeArquivo;
    bool salvar = true; // the save dialog; false: the open dialog
};

// A period asked as two dates: the dialog's title and the texts ("dd/mm/yyyy") its boxes start with.
struct PedidoPeriodo {
    std::string titulo;
    std::string inicial;
    std::string final;
};
// The two texts typed (start, end), as the boxes hold them.
using RespostaPeriodo = std::pair<std::string, std::string>;

class InterfaceUsuario {
  public:
    virtual ~InterfaceUsuario() = default;
    // Shows a modal box; returns vbOK, vbYes or vbNo.
    virtual int mostraCaixa(const CaixaMensagem& caixa) = 0;
    // Shows the modal error dialog; returns one of the four answers (closing the window is "CANCELAR").
    virtual std::string mostraErro(const PedidoErro& pedido) = 0;
    // Shows a popup menu at the mouse pointer and returns the command chosen, 0 when it is dismissed.
    virtual int mostraMenu(const std::vector<ItemMenu>& itens)
    {
        (void)itens;
        return 0;
    }
    // An input box: prompt, title and the text it starts with; returns the text typed, or the empty
    // text when the box is cancelled (as the platform's InputBox does).
    virtual std::string mostraEntrada(const std::string& prompt, const std::string& titulo,
                                      const std::string& padrao)
    {
        (void)prompt, (void)titulo, (void)padrao;
        return {};
    }
    // Shows the file dialog; returns the chosen path, or the empty text when it is cancelled.
    virtual std::string mostraDialogoArquivo(const DialogoArquivo& dialogo)
    {
        (void)dialogo;
        return {};
    }
    // Opens a file with the desktop's program for its kind.
    virtual void abreComProgramaPadrao(const std::string& caminho) { (void)caminho; }
    // Busy and normal mouse pointer; letting pending window messages run.
    virtual void ponteiroOcupado() {}
    virtual void ponteiroNormal() {}
    virtual void processaEventos() {}
    // Asks a period as two dates; nothing when the dialog is cancelled. The texts are not checked here.
    virtual std::optional<RespostaPeriodo> mostraPeriodo(const PedidoPeriodo& pedido)
    {
        (void)pedido;
        return std::nullopt;
    }
};

// The installed implementation (never null once the program or a test has installed one).
InterfaceUsuario& UI();
// Installs an implementation and returns the previous one (not owned).
InterfaceUsuario* DefineUI(InterfaceUsuario* ui);

// Ending the program: unwinds to main(), which closes every window and exits. Tests catch it.
struct ProgramaEncerrado {
    int codigo = 0;
};
[[noreturn]] void EncerraPrograma(int codigo = 0);

// An end asked for where it could not unwind to main() (inside an event handler, which Qt's dispatch
// cannot cross): kept until main() returns, so no window opens after it. VerificaEncerramento raises
// ProgramaEncerrado again while one is kept; the code after each modal window calls it.
void GuardaEncerramento(int codigo);
void VerificaEncerramento();
// The exit code of the end kept, if any.
std::optional<int> EncerramentoGuardado();
// Forgets a kept end (tests that ask for one).
void EsqueceEncerramento();

} // namespace ambrel
