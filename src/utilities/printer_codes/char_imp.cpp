// CharImp (see char_imp.h).
#include "utilities/printer_codes/char_imp.h"

#include "platform/erro.h"

namespace ambrel {

namespace {
// Supplies the byte sequences that switch print modes in either of two printer languages. Each
// property hands both candidates to escolhe, which picks by impressora_; its initial 0 picks
// neither, so Impressora must be set first.
const std::string ESC = "\x1B", SI = "\x0F", DC2 = "\x12";
// ESC must stay defined above these, as objects of one file are initialised in order.
const std::string kPcl16 = ESC + "(s16.67H", kPcl10 = ESC + "(s10H", kPclNegrito = ESC + "(s3B",
                  kPclSemNegrito = ESC + "(s-3B";
} // namespace

std::string CharImp::escolhe(std::string linguagem1, std::string linguagem2) const
{
    if (impressora_ == 1) return linguagem1;
    if (impressora_ == 2) return linguagem2;
    throw ErroSistema(94, "Uso inválido de Nulo");
}

std::string CharImp::Comp17Lig() const
{
    return escolhe(SI, kPcl16);
}
std::string CharImp::Comp17Desl() const
{
    return escolhe(DC2, kPcl10);
}
std::string CharImp::Comp20Lig() const
{
    return escolhe(ESC + "M" + SI, kPcl16);
}
std::string CharImp::Comp20Desl() const
{
    return escolhe(DC2 + ESC + "P", kPcl10);
}
std::string CharImp::Comp12Lig() const
{
    return escolhe(ESC + "M", ESC + "(s12H");
}
std::string CharImp::Comp12Desl() const
{
    return escolhe(ESC + "P", kPcl10);
}
std::string CharImp::EnfLig() const
{
    return escolhe(ESC + "E", kPclNegrito);
}
std::string CharImp::EnfDesl() const
{
    return escolhe(ESC + "F", kPclSemNegrito);
}
std::string CharImp::ExpLig() const
{
    // Language 2 uses the same sequences here as EnfLig and EnfDesl, so there the two modes cannot
    // be switched independently.
    return escolhe(ESC + "W" + std::string(1, '\x01'), kPclNegrito);
}
std::string CharImp::ExpDesl() const
{
    // Built by count, because a literal would end at the NUL.
    return escolhe(ESC + "W" + std::string(1, '\0'), kPclSemNegrito);
}
std::string CharImp::Lin8Lig() const
{
    return escolhe(ESC + "0", ESC + "(s1P");
}
std::string CharImp::Lin8Desl() const
{
    return escolhe(ESC + "2", ESC + "(s0P");
}
std::string CharImp::LandsLig() const
{
    // Language 1 gets an empty string, not an error.
    return escolhe("", ESC + "&l1O");
}
std::string CharImp::LandsDesl() const
{
    return escolhe("", ESC + "&l0O");
}

} // namespace ambrel
