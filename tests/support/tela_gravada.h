// Test support: the window's door (TelaGeracao) as a record of what a writer showed, so that a test
// can check the status texts and the progress bar's moves of any writer:
//     teste::TelaGravada tela;
//     TelaDaExecucao porta(g, tela);
//     GeraReg_...(g, ...);
//     EXPECT_EQ(tela.status, (std::vector<std::string>{"Registro: X - Pesquisando...", ...}));
#pragma once

#include "taxfiles/driver/tela_geracao.h"

#include <string>
#include <vector>

namespace ambrel::teste {

struct TelaGravada : fiscal::TelaGeracao {
    std::vector<std::string> status; // every LBL_STATUS text, in order
    std::vector<std::string> barra;  // "inicia N", "zera", and one "avanca" per step, in order
    long passos = 0;                 // "avanca" since the last "inicia"

    void LBL_STATUS(const std::string& t) override { status.push_back(t); }
    void LBL_CAMINHO(const std::string&) override {}
    void mostraMapas(const std::string&, const std::string&, const std::string&) override {}
    void escondeMapas() override {}
    void CHK_SAT_INCLUI(bool) override {}
    void LBL_CPF_REG_C460(bool) override {}
    void zeraProgresso() override { barra.push_back("zera"); }
    void iniciaProgresso(long maximo) override
    {
        barra.push_back("inicia " + std::to_string(maximo));
        passos = 0;
    }
    void avancaProgresso() override
    {
        barra.push_back("avanca");
        ++passos;
    }
    void Frame1(bool) override {}
    void Limpar() override {}
};

} // namespace ambrel::teste
