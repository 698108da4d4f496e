// The error that procedures raise to their caller: a number, a description and the source that
// raised it, as the central error handler shows them. Data and business errors use number 9999.
#pragma once

#include <stdexcept>
#include <string>

namespace ambrel {

constexpr int kErroBancoDados = 9999; // "Erro banco de dados" and business refusals

class ErroSistema : public std::runtime_error {
  public:
    ErroSistema(int numero, std::string descricao, std::string origem = {})
        : std::runtime_error(descricao), numero_(numero), descricao_(std::move(descricao)),
          origem_(std::move(origem))
    {
    }
    int numero() const { return numero_; }
    const std::string& descricao() const { return descricao_; }
    const std::string& origem() const { return origem_; }

  private:
    int numero_;
    std::string descricao_;
    std::string origem_;
};

} // namespace ambrel
