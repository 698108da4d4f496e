// Test support: a tax-file window door that keeps the status texts and the path it was shown.
#pragma once

#include "taxfiles/driver/tela_geracao.h"

#include <string>
#include <vector>

namespace ambrel::teste {

struct TelaRegistro : fiscal::TelaGeracao {
    std::vector<std::string> status;
    std::string caminho;
    void LBL_STATUS(const std::string& t) override { status.push_back(t); }
    void LBL_CAMINHO(const std::string& t) override { caminho = t; }
    void mostraMapas(const std::string&, const std::string&, const std::string&) override {}
    void escondeMapas() override {}
    void CHK_SAT_INCLUI(bool) override {}
    void LBL_CPF_REG_C460(bool) override {}
    void zeraProgresso() override {}
    void Frame1(bool) override {}
    void Limpar() override {}
};

} // namespace ambrel::teste
