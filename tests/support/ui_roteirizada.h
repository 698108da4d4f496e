// A scripted user interface for tests: every box and error dialog the code under test shows is
// recorded, and each is answered from a queue of expected answers. A box that nobody scripted fails
// the test (and is answered "No"/"CANCELAR" so the code under test still ends).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/interface_usuario.h"

namespace ambrel::teste {

class UIRoteirizada : public InterfaceUsuario {
  public:
    UIRoteirizada() { anterior_ = DefineUI(this); }
    ~UIRoteirizada() override
    {
        DefineUI(anterior_);
        EXPECT_TRUE(respostasCaixa.empty()) << "unused scripted box answers";
        EXPECT_TRUE(respostasErro.empty()) << "unused scripted error answers";
        EXPECT_TRUE(respostasMenu.empty()) << "unused scripted menu answers";
        EXPECT_TRUE(respostasEntrada.empty()) << "unused scripted input answers";
        EXPECT_TRUE(respostasArquivo.empty()) << "unused scripted file dialog answers";
        EXPECT_TRUE(respostasPeriodo.empty()) << "unused scripted period answers";
    }

    // Answers to give, in order. A plain OK box takes no scripted answer while aceitaOk is true;
    // questions always do.
    std::deque<int> respostasCaixa;
    std::deque<std::string> respostasErro;
    // Popup menus: the command to choose (0 = dismissed). Input boxes: the text typed ("" = cancelled).
    std::deque<int> respostasMenu;
    std::deque<std::string> respostasEntrada;
    // File dialogs: the path chosen ("" = cancelled).
    std::deque<std::string> respostasArquivo;
    std::vector<DialogoArquivo> dialogosArquivo;
    // Period dialogs: the two dates typed (nullopt = cancelled), and each dialog as it was asked.
    std::deque<std::optional<RespostaPeriodo>> respostasPeriodo;
    std::vector<PedidoPeriodo> periodos;
    // Files handed to the desktop's program.
    std::vector<std::string> arquivosAbertos;
    bool aceitaOk = true;

    std::vector<CaixaMensagem> caixas;
    std::vector<PedidoErro> erros;
    std::vector<std::vector<ItemMenu>> menus;
    struct Entrada {
        std::string prompt, titulo, padrao;
    };
    std::vector<Entrada> entradas;

    int mostraMenu(const std::vector<ItemMenu>& itens) override
    {
        menus.push_back(itens);
        if (respostasMenu.empty()) {
            ADD_FAILURE() << "unexpected popup menu of " << itens.size() << " entries";
            return 0;
        }
        int r = respostasMenu.front();
        respostasMenu.pop_front();
        return r;
    }

    std::string mostraEntrada(const std::string& prompt, const std::string& titulo,
                              const std::string& padrao) override
    {
        entradas.push_back({prompt, titulo, padrao});
        if (respostasEntrada.empty()) {
            ADD_FAILURE() << "unexpected input box: " << titulo << ": " << prompt;
            return {};
        }
        std::string r = respostasEntrada.front();
        respostasEntrada.pop_front();
        return r;
    }

    int mostraCaixa(const CaixaMensagem& c) override
    {
        caixas.push_back(c);
        if (!c.simNao && aceitaOk) return vbOK;
        if (respostasCaixa.empty()) {
            ADD_FAILURE() << "unexpected box: " << c.titulo << ": " << c.texto;
            return c.simNao ? vbNo : vbOK;
        }
        int r = respostasCaixa.front();
        respostasCaixa.pop_front();
        return r;
    }

    std::string mostraErro(const PedidoErro& p) override
    {
        erros.push_back(p);
        if (respostasErro.empty()) {
            ADD_FAILURE() << "unexpected error dialog: " << p.titulo << ": " << p.detalhes;
            return kRespostaCancelar;
        }
        std::string r = respostasErro.front();
        respostasErro.pop_front();
        return r;
    }

    void abreComProgramaPadrao(const std::string& caminho) override { arquivosAbertos.push_back(caminho); }

    std::string mostraDialogoArquivo(const DialogoArquivo& d) override
    {
        dialogosArquivo.push_back(d);
        if (respostasArquivo.empty()) {
            ADD_FAILURE() << "unexpected file dialog: " << d.titulo;
            return {};
        }
        std::string r = respostasArquivo.front();
        respostasArquivo.pop_front();
        return r;
    }

    std::optional<RespostaPeriodo> mostraPeriodo(const PedidoPeriodo& p) override
    {
        periodos.push_back(p);
        if (respostasPeriodo.empty()) {
            ADD_FAILURE() << "unexpected period dialog: " << p.titulo;
            return std::nullopt;
        }
        std::optional<RespostaPeriodo> r = respostasPeriodo.front();
        respostasPeriodo.pop_front();
        return r;
    }

    // Texts of every box shown so far.
    std::vector<std::string> textos() const
    {
        std::vector<std::string> t;
        for (const auto& c : caixas)
            t.push_back(c.texto);
        return t;
    }

  private:
    InterfaceUsuario* anterior_ = nullptr;
};

} // namespace ambrel::teste
