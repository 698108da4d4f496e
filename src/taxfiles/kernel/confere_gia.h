// The check of a São Paulo GIA file, record by record: each record against the GIA field table
// (ConfereRegistroGia), CR01 first and only once, counting the CR05 records; each CR05 counting the
// CR07 and CR10 records that follow it, each CR10 its CR14 records; CR07 right after its CR05, CR14
// after its CR10; the CNPJ of every CR05 with its 14 digits; a CFOP once under its CR05.
#pragma once

#include "taxfiles/kernel/conferencia.h"

#include <map>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

class ConferenciaGia : public Conferencia {
  public:
    void linha(long numero, std::string_view bytes) override;
    void fim() override;

  private:
    void fechaCr05();
    void fechaCr10();
    std::string documentoCr10() const;

    bool legivel_ = true;
    long linhas_ = 0;
    long qtdCr01_ = -1, linhaCr01_ = 0, cr05_ = 0;
    std::string anterior_;
    // the open CR05 and CR10 with what they announce and what followed
    long linhaCr05_ = 0, esperaCr07_ = 0, esperaCr10_ = 0, cr07_ = 0, cr10_ = 0;
    std::string cnpj_;
    std::map<std::string, long> cfopsCr05_; // CFOP -> line of its CR10
    long linhaCr10_ = 0, esperaCr14_ = 0, cr14_ = 0;
    std::string cfop_;
};

} // namespace ambrel::fiscal
