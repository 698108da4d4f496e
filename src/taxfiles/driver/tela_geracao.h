// What the generation driver, the assemblers and every register writer show on the tax-file window, as
// one small door: the window implements it over its labels, check boxes and progress bar; tests and
// tools implement it over plain values. Message boxes and the error dialog go through the UI door
// (UI()), not here. Writers reach it through their context (ContextoGeracao::mTela) with the null-safe
// helpers of contexto_geracao.h: mostraStatus, iniciaProgresso, avancaProgresso, zeraProgresso.
#pragma once

#include <string>

namespace ambrel::fiscal {

class TelaGeracao {
  public:
    virtual ~TelaGeracao() = default;

    virtual void LBL_STATUS(const std::string& texto) = 0;
    virtual void LBL_CAMINHO(const std::string& texto) = 0;
    // LBL_MAPA, LBL_MAPA_2 and LBL_MAPA_3: shown with their captions, or all three hidden.
    virtual void mostraMapas(const std::string& mapa, const std::string& mapa2, const std::string& mapa3) = 0;
    virtual void escondeMapas() = 0;
    virtual void CHK_SAT_INCLUI(bool marcado) = 0;
    virtual void LBL_CPF_REG_C460(bool visivel) = 0;
    virtual void zeraProgresso() = 0; // PB back to 0
    // PB's range 0..maximo with its value at 0; a negative maximum (a forward-only reader, whose row
    // count is not known before its last row) shows the bar's busy animation instead.
    virtual void iniciaProgresso(long maximo) { (void)maximo; }
    // PB's value plus 1 (repainted when the bar moves visibly).
    virtual void avancaProgresso() {}
    virtual void Frame1(bool habilitado) = 0;
    // Clears the window back to its defaults (after an error).
    virtual void Limpar() = 0;
};

} // namespace ambrel::fiscal
