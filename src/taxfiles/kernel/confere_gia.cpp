// The check of a GIA file, record by record.
#include "taxfiles/kernel/confere_gia.h"

#include "taxfiles/kernel/cnpj_cpf.h"
#include "taxfiles/kernel/inscricao_estadual.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include "taxfiles/gia/registros_gia.h"

namespace ambrel::fiscal {

namespace {

// The count at a record's 1-based column; -1 when it is not digits.
long contagem(std::string_view linha, std::size_t coluna, std::size_t largura)
{
    // The length test keeps substr from throwing or returning a shortened field: column 27 with
    // width 4 needs 30 characters.
    if (linha.size() < coluna - 1 + largura) return -1;
    std::string_view s = linha.substr(coluna - 1, largura);
    if (s.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    // The callers ask for at most four digits, so the conversion cannot overflow. The -1 of an
    // unreadable count never equals a real count, so the closing checks report it.
    return std::stol(std::string(s));
}

std::string registroDe(std::string_view linha)
{
    return "CR" + std::string(linha.substr(0, 2));
}

// The digits of a Digitos field: up to its first blank.
std::string digitosDe(std::string_view linha, std::size_t coluna, std::size_t largura)
{
    std::string_view s = linha.substr(coluna - 1, largura);
    return std::string(s.substr(0, s.find(' ')));
}

} // namespace

void ConferenciaGia::linha(long n, std::string_view l)
{
    ++linhas_;
    // A record that does not fit its table is reported once and goes no further: it is not counted
    // and does not become anterior_. The branches below read fixed columns without length tests of
    // their own, so this check has to come first.
    if (auto p = ConfereRegistroGia(l)) {
        erro(n, l.size() >= 2 ? registroDe(l) : "", "", *p);
        legivel_ = false;
        return;
    }
    const std::string tipo(l.substr(0, 2));
    const std::string reg = registroDe(l);
    if (n == 1 && tipo != "01") erro(n, reg, "", "a primeira linha deve ser o CR01");
    if (tipo == "01") {
        if (linhaCr01_ > 0) erro(n, reg, "", "CR01 repetido (primeiro na linha " + std::to_string(linhaCr01_) + ")");
        // Only the first CR01 supplies the announced count; a repeated one is reported but does
        // not replace it.
        if (linhaCr01_ == 0) {
            linhaCr01_ = n;
            qtdCr01_ = contagem(l, 27, 4);
        }
    } else if (tipo == "05") {
        // Both open records are closed before anything is overwritten, because their messages use
        // cnpj_ and their comparisons use the counters reset below.
        fechaCr10();
        fechaCr05();
        ++cr05_;
        linhaCr05_ = n;
        esperaCr07_ = contagem(l, 146, 4);
        esperaCr10_ = contagem(l, 150, 4);
        cr07_ = cr10_ = 0;
        cfopsCr05_.clear();
        // substr counts from 0 while contagem and digitosDe count columns from 1, so this is
        // columns 15 to 28.
        cnpj_ = std::string(l.substr(14, 14));
        const std::string digitos = cnpj_.substr(0, cnpj_.find(' '));
        if (digitos.size() != 14)
            erro(n, reg, "CNPJ", "CNPJ \"" + digitos + "\" sem 14 dígitos", "CNPJ " + digitos);
        else if (ValidaCnpj(digitos, false) != "True")
            erro(n, reg, "CNPJ", "CNPJ \"" + digitos + "\" com dígitos verificadores errados", "CNPJ " + digitos);
        const std::string ie = digitosDe(l, 3, 12);
        if (!InscricaoEstadualValida("SP", ie))
            erro(n, reg, "IE",
                 "inscrição estadual \"" + ie + "\" não é de SP (12 dígitos e seus verificadores)",
                 "CNPJ " + digitos);
    } else if (tipo == "07") {
        if (anterior_ != "05")
            erro(n, reg, "", "CR07 fora do seu CR05", "CNPJ " + cnpj_);
        // A misplaced CR07 still counts towards the open CR05, so its position and its quantity
        // are judged separately.
        if (linhaCr05_ > 0) ++cr07_;
    } else if (tipo == "10") {
        fechaCr10();
        if (linhaCr05_ == 0) erro(n, reg, "", "CR10 antes de um CR05");
        ++cr10_;
        linhaCr10_ = n;
        esperaCr14_ = contagem(l, 144, 4);
        cr14_ = 0;
        // Six characters are kept and all six form the key in cfopsCr05_, though the messages
        // about the CFOP show the first four. Two records that differ only in the last two
        // characters are therefore not repeats.
        cfop_ = std::string(l.substr(2, 6));
        if (DirecaoCfop(cfop_.substr(0, 4)) == '\0')
            erro(n, reg, "CFOP", "CFOP " + cfop_.substr(0, 4) + " fora da tabela de CFOP", documentoCr10());
        // emplace leaves an existing entry alone, so a third occurrence also names the line of the
        // first.
        if (linhaCr05_ > 0)
            if (auto [p, novo] = cfopsCr05_.emplace(cfop_, n); !novo)
                erro(n, reg, "CFOP",
                     "CFOP " + cfop_.substr(0, 4) + " repetido no mesmo CR05 (primeiro CR10 na linha " +
                         std::to_string(p->second) + ")",
                     documentoCr10());
    } else if (tipo == "14") {
        // Several CR14 may follow one CR10, so the previous record may also be a CR14.
        if (anterior_ != "10" && anterior_ != "14")
            erro(n, reg, "", "CR14 fora do seu CR10", "CNPJ " + cnpj_);
        if (linhaCr10_ > 0) ++cr14_;
        // only an operation with another state is detailed: never abroad, never SP itself
        const std::string uf(l.substr(2, 2));
        const std::string_view sigla = UfDoCodigoGia(static_cast<int16_t>(contagem(l, 3, 2)));
        if (sigla.empty() || sigla == "SP")
            erro(n, reg, "UF", "código de UF " + uf + (sigla.empty() ? " não é de um estado" : " é o de SP"),
                 documentoCr10());
        // Judged only while a CR10 is open, because cfop_ otherwise belongs to no current record.
        // CFOP 6102 passes; 5102 is reported.
        if (linhaCr10_ > 0 && cfop_[0] != '2' && cfop_[0] != '6')
            erro(n, reg, "", "CR14 sob o CFOP " + cfop_.substr(0, 4) + ", que não é interestadual",
                 documentoCr10());
    }
    anterior_ = tipo;
}

std::string ConferenciaGia::documentoCr10() const
{
    return "CNPJ " + cnpj_.substr(0, cnpj_.find(' ')) + ", CFOP " + cfop_;
}

void ConferenciaGia::fechaCr05()
{
    if (linhaCr05_ == 0) return;
    const std::string doc = "CNPJ " + cnpj_.substr(0, cnpj_.find(' '));
    // An announced 0003 followed by two records gives "conta 3 CR07, seguem 2".
    if (cr07_ != esperaCr07_)
        erro(linhaCr05_, "CR05", "QTD_CR07",
             "conta " + std::to_string(esperaCr07_) + " CR07, seguem " + std::to_string(cr07_), doc);
    if (cr10_ != esperaCr10_)
        erro(linhaCr05_, "CR05", "QTD_CR10",
             "conta " + std::to_string(esperaCr10_) + " CR10, seguem " + std::to_string(cr10_), doc);
    linhaCr05_ = 0;
}

void ConferenciaGia::fechaCr10()
{
    if (linhaCr10_ == 0) return;
    if (cr14_ != esperaCr14_)
        erro(linhaCr10_, "CR10", "QTD_CR14",
             "conta " + std::to_string(esperaCr14_) + " CR14, seguem " + std::to_string(cr14_),
             documentoCr10());
    // Marks the record as closed, so its count is not reported twice and later CR14 records are
    // not counted until another CR10 opens.
    linhaCr10_ = 0;
}

void ConferenciaGia::fim()
{
    if (!legivel_) return; // the records that do not fit their table are what matters
    // The last CR10 and CR05 have no later record to close them, so it happens here.
    fechaCr10();
    fechaCr05();
    if (linhaCr01_ == 0) {
        // An empty file gives no error; without a CR01 there is no announced total to compare.
        if (linhas_ > 0) erro(1, "CR01", "", "o arquivo não começa pelo CR01");
        return;
    }
    if (qtdCr01_ != cr05_)
        erro(linhaCr01_, "CR01", "QTD_CR05",
             "conta " + std::to_string(qtdCr01_) + " CR05, o arquivo tem " + std::to_string(cr05_));
}

} // namespace ambrel::fiscal
