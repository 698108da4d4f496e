// A scripted user interface for tests: every box and error dialog the code under test shows is
// recorded, and each is answered from a queue of expected answers. A box that nobody scripted fails
// the test (and is answered "No"/"CANCELAR" so the code under test still ends).
#pragma once

#include <deque>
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
    }

    // Answers to give, in order. A plain OK box takes no scripted answer while aceitaOk is true;
    // questions always do.
    std::deque<int> respostasCaixa;
    std::deque<std::string> respostasErro;
    bool aceitaOk = true;

    std::vector<CaixaMensagem> caixas;
    std::vector<PedidoErro> erros;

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
