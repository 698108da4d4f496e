// The check of an electronic fiscal book, line by line.
#include "taxfiles/kernel/confere_livro.h"

#include "taxfiles/kernel/cnpj_cpf.h"
#include "taxfiles/kernel/inscricao_estadual.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <optional>

namespace ambrel::fiscal {

namespace {

// Reads a fiscal book one line at a time and reports where its structure, fields or totals
// disagree. Each call to linha splits a line into f_, runs the field checks when the count fits
// the layout, then updates the block, register and total counters. Checks that need later lines
// wait: an E020 is compared once its E025 lines have ended, and the book's totals are compared in
// fim, which must be called after the last line. The register 0000 and the block 0 codes are used
// by later lines, so lines must arrive in file order.
constexpr std::string_view kOrdemBlocos = "0ABCDEH89";

// Block 0 opens with "0000"; for another block the letter is followed by "001", so 'A' gives
// "A001".
std::string abertura(char bloco)
{
    return bloco == '0' ? "0000" : std::string(1, bloco) + "001";
}

// "1234,50", "-3,00" or "0" in cents; nullopt for anything else.
std::optional<long long> centavos(const std::string& s)
{
    // Without a comma the text is whole units, so "00" is appended to reach cents: "12" becomes
    // "1200". An empty field becomes "00" the same way and reads as zero.
    const std::size_t virgula = s.find(',');
    std::string digitos = virgula == std::string::npos ? s + "00" : s.substr(0, virgula) + s.substr(virgula + 1);
    // Exactly two digits must follow the comma. In "1234,50" the comma is at 4 and the size is 7,
    // and 7 - 4 = 3 passes; "1234,5" gives 2 and is refused.
    if (virgula != std::string::npos && s.size() - virgula != 3) return std::nullopt;
    // The sign is taken off before the digit test, so a second minus or one in the middle makes
    // the text unreadable.
    const bool negativo = !digitos.empty() && digitos[0] == '-';
    if (negativo) digitos.erase(0, 1);
    // The cap of 17 digits, cents included, keeps std::stoll within the range of long long, so it
    // cannot throw here.
    if (digitos.empty() || digitos.size() > 17 || digitos.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long v = std::stoll(digitos);
    return negativo ? -v : v;
}

// Formats cents the way the book writes them. The sign is added separately because a small
// negative has no whole part to carry it: -5 gives a = 5, cent "05" and the text "-0,05".
std::string texto(long long c)
{
    const long long a = c < 0 ? -c : c;
    std::string cent = std::to_string(a % 100);
    if (cent.size() < 2) cent = "0" + cent;
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "," + cent;
}

// Pads to two digits for the month in a message, so 3 gives "03".
std::string texto2(int v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Reads a line or register count made of digits only. The callers compare the optional directly
// with a number, and nullopt differs from any number, so an unreadable count is reported as a
// mismatch.
std::optional<long> contagem(const std::string& s)
{
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(s);
}

// "ddmmaaaa" as yyyymmdd when it is a real date; nullopt otherwise.
std::optional<int> dataLivro(const std::string& s)
{
    if (s.size() != 8 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int d = std::stoi(s.substr(0, 2)), m = std::stoi(s.substr(2, 2)), a = std::stoi(s.substr(4));
    // February is given 29 days here, and the leap year test below takes the 29th away in other
    // years: "29022023" passes the table but is refused because 2023 is not a leap year.
    static const int dias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = a % 4 == 0 && (a % 100 != 0 || a % 400 == 0);
    // The month range is tested before dias[m - 1] is read; reversing the order would index
    // outside the table for month 00 or 13.
    if (a < 1900 || m < 1 || m > 12 || d < 1 || d > dias[m - 1] || (m == 2 && d == 29 && !bissexto))
        return std::nullopt;
    // Packing as yyyymmdd lets dates be compared as plain integers: "05032024" becomes 20240305.
    return a * 10000 + m * 100 + d;
}

// The book writes a state registration with zeros on the left up to its 14 characters: it is valid when
// it, or it without some of those zeros, is a registration of the state.
bool inscricaoLivro(std::string_view uf, std::string_view ie)
{
    if (ie.size() > 14) return false;
    // Tries the text as it stands, then with one leading zero fewer each time. "0012" is tried as
    // "0012", "012" and "12", then the loop stops at the '1', since only zeros may be dropped. An
    // empty text is never tried and gives false.
    for (std::size_t z = 0; z < ie.size(); ++z) {
        if (InscricaoEstadualValida(uf, ie.substr(z))) return true;
        if (ie[z] != '0') break;
    }
    return false;
}

// The registers whose amounts the layout keeps at zero or above: documents, items, energy bills' entries,
// service-tax totals and the inventory.
bool semNegativos(std::string_view reg)
{
    // The transparent comparator std::less<> lets the set be searched with a string_view without
    // building a string.
    static const std::set<std::string, std::less<>> r = {"A020", "A200", "B020", "B025", "B420", "B430",
                                                         "B440", "B470", "B480", "B490", "C020", "C300",
                                                         "C605", "E020", "E025", "E100", "E105", "H020",
                                                         "H025"};
    return r.count(reg) > 0;
}

// A number of the file: digits with a decimal comma, an optional minus sign.
bool numero(const std::string& s)
{
    // The sign is skipped only when it comes first, and something must follow it, so a lone "-" is
    // not a number. A true result also guarantees a non-empty text, which lets conteudo read its
    // first character.
    const std::size_t ini = !s.empty() && s[0] == '-' ? 1 : 0;
    return s.size() > ini && s.find_first_not_of("0123456789,", ini) == std::string::npos;
}

} // namespace

const std::map<std::string, int, std::less<>>& CamposRegistrosLivro()
{
    // The counts leave out the register id, while f_ includes it, so linha compares them with
    // f_.size() - 1. The table is built on the first call and the returned reference stays valid
    // for the rest of the program.
    static const std::map<std::string, int, std::less<>> t = {
        {"0000", 17}, {"0001", 1},  {"0005", 11}, {"0100", 15}, {"0125", 6},  {"0140", 8},  {"0110", 5},
        {"0111", 5},  {"0150", 13}, {"0175", 9},  {"0200", 4},  {"0400", 2},  {"0450", 2},  {"0990", 1},
        {"A001", 2},  {"A020", 25}, {"A200", 11}, {"A350", 26}, {"A360", 17}, {"A990", 1},  {"B001", 2},
        {"B020", 22}, {"B025", 5},  {"B040", 27}, {"B045", 12}, {"B050", 22}, {"B055", 13}, {"B400", 3},
        {"B420", 7},  {"B430", 10}, {"B440", 6},  {"B450", 6},  {"B470", 15}, {"B480", 3},  {"B490", 9},
        {"B990", 1},  {"C001", 1},  {"C020", 24}, {"C030", 6},  {"C035", 3},  {"C050", 4},  {"C300", 23},
        {"C305", 1},  {"C600", 26}, {"C605", 19}, {"C700", 21}, {"C990", 1},  {"D001", 1},  {"D990", 1},
        {"E001", 1},  {"E020", 23}, {"E025", 13}, {"E060", 28}, {"E065", 13}, {"E080", 22}, {"E085", 15},
        {"E100", 20}, {"E105", 7},  {"E300", 2},  {"E310", 8},  {"E320", 9},  {"E330", 8},  {"E340", 7},
        {"E360", 21}, {"E990", 1},  {"H001", 1},  {"H020", 2},  {"H025", 10}, {"H990", 1},  {"8001", 2},
        {"8990", 1},  {"9001", 1},  {"9900", 2},  {"9990", 1},  {"9999", 1}};
    return t;
}

// Takes one line with its number n. Numbers must start at 1, because 0 in linha9999_, e360_ or
// linhaB470_ means that the register has not been seen, and 0 passed to erro marks a finding that
// belongs to no line.
void ConferenciaLivro::linha(long n, std::string_view bytes)
{
    // Counted before any rejection, since the 9999 total is compared with all lines, malformed
    // ones included.
    ++total_;
    if (bytes.size() < 2 || bytes.front() != '|' || bytes.back() != '|') {
        erro(n, "", "", "linha fora da forma |REG|...|: " + ValorCitado(bytes));
        return;
    }
    const std::string l(bytes.substr(1, bytes.size() - 2)); // Windows-1252 bytes, decoded for messages only
    f_.clear();
    std::size_t ini = 0;
    // Cuts at each bar and keeps empty fields, so positions match the layout: "9900|C020|12" gives
    // f_[0] = "9900", f_[1] = "C020", f_[2] = "12". The piece after the last bar is added after
    // the loop.
    for (std::size_t p; (p = l.find('|', ini)) != std::string::npos; ini = p + 1)
        f_.push_back(l.substr(ini, p - ini));
    f_.push_back(l.substr(ini));
    const std::string reg = f_[0];
    // The code below reads reg[0] and reg.compare(1, 3, ...), so an id of another length stops
    // here and enters no block or register count.
    if (reg.size() != 4) {
        erro(n, "", "", "registro " + ValorCitado(reg) + " fora do leiaute");
        return;
    }
    ultimoReg_ = reg;
    const char bloco = reg[0];
    // An unknown register or a wrong field count skips conteudo, which indexes f_ without testing
    // its size. The line still goes through the counters, apuracao and lancamentos, which test
    // sizes themselves.
    auto c = CamposRegistrosLivro().find(reg);
    if (c == CamposRegistrosLivro().end())
        erro(n, reg, "", "registro fora do leiaute do livro");
    else if (c->second != static_cast<int>(f_.size()) - 1)
        erro(n, reg, "",
             std::to_string(f_.size()) + " campos, o leiaute tem " + std::to_string(c->second + 1));
    else
        conteudo(n, reg); // its fields are where the layout puts them
    // A letter is added to ordem_ when the block changes, not for each line. A block that returns
    // is added again, so A, B, A leaves "ABA" at the end and fim also finds the order different.
    if (ordem_.empty() || ordem_.back() != bloco) {
        if (ordem_.find(bloco) != std::string::npos)
            erro(n, reg, "", std::string("o bloco ") + bloco + " aparece de novo");
        ordem_ += bloco;
        if (reg != abertura(bloco)) erro(n, reg, "", "o bloco deve começar pelo registro " + abertura(bloco));
    }
    ++porRegistro_[reg];
    // These registers mark the book as having movement, which makes fim warn when no E360 was
    // read.
    if (reg == "C020" || reg == "C600" || reg == "C700" || reg == "E020" || reg == "E080")
        comMovimento_ = true;
    // The counter already includes the current line, which is what the closer comparison below
    // relies on.
    const long noBloco = ++porBloco_[bloco];
    if (linha9999_ > 0) erro(n, reg, "", "linha depois do registro 9999");
    if (reg.compare(1, 3, "990") == 0 && f_.size() == 2) {
        // a closer counts its block with itself; 9990 also the 9999 line after it
        const long esperado = noBloco + (bloco == '9' ? 1 : 0);
        if (contagem(f_[1]) != esperado)
            erro(n, reg, "", ValorCitado(f_[1]) + " linhas, o bloco tem " + std::to_string(esperado));
    }
    if (reg == "9900" && f_.size() == 3) {
        auto ja = listados_.find(f_[1]);
        // The first 9900 for a register is the one kept for fim; a repeated one is reported with
        // the line of the first and otherwise ignored.
        if (ja != listados_.end())
            erro(n, reg, "REG_BLC", "9900 repetido para " + f_[1] + " (linha " + std::to_string(ja->second.first) + ")");
        else
            listados_.emplace(f_[1], std::pair<long, long>{n, contagem(f_[2]).value_or(-1)});
    }
    if (reg == "9999") {
        linha9999_ = n;
        // With a wrong number of fields the quantity is left empty, contagem gives nullopt for it,
        // and fim reports the total as different.
        q9999_ = f_.size() == 2 ? f_[1] : std::string();
    }
    // The positions here are the indexes of chaves_, and declarado uses the same order. Changing
    // one list without the other would look codes up in the wrong register.
    static const char* chave[] = {"0150", "0200", "0400"};
    // insert runs only for the matching register, and its second member is false when the code was
    // already there, which is how a duplicate is found.
    for (int k = 0; k < 3; ++k)
        if (reg == chave[k] && f_.size() > 1 && !chaves_[k].insert(f_[1]).second)
            erro(n, reg, "", "código " + ValorCitado(f_[1]) + " declarado mais de uma vez");
    apuracao(n, reg);
    lancamentos(n, reg);
}

// Reads seven consecutive amounts starting at index primeiro of f_. A missing or unreadable one is
// reported and counts as zero, so the sums can go on. Messages number fields from 1 with the
// register id as the first, hence the + 1.
ConferenciaLivro::Valores ConferenciaLivro::valores(long n, const std::string& reg, std::size_t primeiro)
{
    Valores v{};
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::optional<long long> c = primeiro + i < f_.size() ? centavos(f_[primeiro + i]) : std::nullopt;
        if (!c)
            erro(n, reg, std::to_string(primeiro + i + 1),
                 "valor ilegível " + ValorCitado(primeiro + i < f_.size() ? f_[primeiro + i] : std::string()));
        v[i] = c.value_or(0);
    }
    return v;
}

// Collects what fim compares: E330 totals, sums of E320 and E310, 0450 and E340 codes and the
// first E360. The keys "4" and "8" are the E330 directions, and the other two registers are mapped
// onto them.
void ConferenciaLivro::apuracao(long n, const std::string& reg)
{
    auto soma = [](Valores& a, const Valores& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
    };
    if (reg == "E330" && f_.size() > 1 && (f_[1] == "4" || f_[1] == "8")) {
        if (totais_.count(f_[1])) erro(n, reg, "", "E330 " + f_[1] + " repetido");
        // A repeated E330 is reported and its values replace the earlier ones, so fim compares
        // with the last.
        totais_[f_[1]] = {n, valores(n, reg, 2)};
    } else if (reg == "E320" && f_.size() > 1) {
        // A direction's first use creates an entry of seven zeros in the map, so adding needs no
        // preparation.
        soma(porUf_[f_[1] == "0" ? "4" : "8"], valores(n, reg, 3));
    } else if (reg == "E310" && f_.size() > 1 && !f_[1].empty()) {
        // The first digit of the CFOP picks the direction: 1102 is added under "4" and 5102 under
        // "8".
        soma(porCfop_[f_[1][0] <= '3' ? "4" : "8"], valores(n, reg, 2));
    } else if (reg == "0450" && f_.size() > 1) {
        codigos0450_.insert(f_[1]);
    } else if (reg == "E340" && f_.size() > 7) {
        // Only stored with its line number; the lookup among the 0450 codes is made in fim.
        codigosE340_.emplace_back(n, f_[7]);
        // an adjustment code begins with the UF of the book's branch
        if (!uf_.empty() && f_[1].compare(0, 2, uf_) != 0)
            erro(n, reg, "COD_AJ",
                 "código de ajuste " + ValorCitado(f_[1]) + " de outra UF (o livro é de " + uf_ + ")",
                 "ajuste " + f_[7]);
    } else if (reg == "E360") {
        if (e360_ > 0) erro(n, reg, "", "E360 repetido (primeiro na linha " + std::to_string(e360_) + ")");
        // VL_01 must be saved before e360_ is set, because e360_ == 0 is the test for the first
        // E360. Later ones are reported and do not replace it.
        if (e360_ == 0) vl01_ = {n, f_.size() > 1 ? f_[1] : std::string()};
        if (e360_ == 0) e360_ = n;
    }
}

// Groups an E020 with the E025 lines that follow it. A new E020 or another register closes the
// open document; an E025 with no open E020 is left out of the sums.
void ConferenciaLivro::lancamentos(long n, const std::string& reg)
{
    if (reg == "E020") {
        fechaE020();
        e020_ = f_;
        linhaE020_ = n;
        somasE025_.assign(6, Decimal());
    } else if (reg == "E025" && !e020_.empty()) {
        // These are layout field numbers with the register id as field 1, so one is subtracted to
        // index f_: field 3 is f_[2]. Position i here pairs with position i of deE020 in
        // fechaE020, so E025 field 3 is summed against E020 field 12.
        static const int deE025[] = {3, 4, 6, 7, 9, 10};
        // The size test keeps field 10, at index 9, inside f_; a shorter line adds nothing.
        for (int i = 0; i < 6 && f_.size() >= 10; ++i)
            somasE025_[static_cast<std::size_t>(i)] +=
                Decimal::deTextoBr(f_[static_cast<std::size_t>(deE025[i] - 1)]).value_or(Decimal());
    } else if (reg != "E025") {
        fechaE020();
    }
}

// Compares the open E020 with the sums of its E025 lines and leaves no document open, so calling
// it again does nothing.
void ConferenciaLivro::fechaE020()
{
    if (e020_.empty()) return;
    const std::vector<std::string> e020 = std::move(e020_);
    // A moved-from vector has no guaranteed content, and an empty e020_ is what marks that no
    // document is open, so it is cleared explicitly.
    e020_.clear();
    // The highest field compared is 19, at index 18, so a shorter record cannot be read.
    if (e020.size() < 19) return; // its field count is reported
    static const int deE020[] = {12, 13, 14, 15, 18, 19};
    const bool cancelado = e020[5] == "02";
    const std::string documento = "documento " + e020[7] + (e020[6].empty() ? "" : " série " + e020[6]);
    // The findings are given linhaE020_, the document's own line, because by now the current line
    // is a later one.
    for (int i = 0; i < 6; ++i) {
        const std::string& campo = e020[static_cast<std::size_t>(deE020[i] - 1)];
        const Decimal& soma = somasE025_[static_cast<std::size_t>(i)];
        if (cancelado && !campo.empty())
            erro(linhaE020_, "E020", std::to_string(deE020[i]),
                 ValorCitado(campo) + " num documento cancelado, que o deixa vazio", documento);
        else if (!cancelado && Decimal::deTextoBr(campo).value_or(Decimal()) != soma)
            erro(linhaE020_, "E020", std::to_string(deE020[i]),
                 ValorCitado(campo) + ", a soma dos E025 é " + soma.textoFixo(2, ','), documento);
    }
}

// What a line's fields say, for a line with the layout's field count.
void ConferenciaLivro::conteudo(long n, const std::string& reg)
{
    // Runs first; for 0000 it stores the period and the UF that checks on later lines use.
    cadastros(n, reg);
    if (reg == "A020" || reg == "B020") {
        documento_ = "documento " + f_[8] + (f_[6].empty() ? "" : " série " + f_[6]);
        declarado(n, reg, 3, 0, "COD_PART");
        datasDocumento(n, reg, 9, 0);
    } else if (reg == "C020" || reg == "E020") {
        documento_ = "documento " + f_[7] + (f_[6].empty() ? "" : " série " + f_[6]);
        // a cancelled document keeps only its key; any other says its direction, issuer and model
        if (f_[5] != "02")
            for (const auto& [i, nome] :
                 {std::pair{1, "IND_OPER"}, std::pair{2, "IND_EMIT"}, std::pair{4, "COD_MOD"}})
                if (f_[static_cast<std::size_t>(i)].empty())
                    erro(n, reg, nome, "campo vazio num documento de situação " + ValorCitado(f_[5]),
                         documento_);
        declarado(n, reg, 3, 0, "COD_PART");
        // The entry or exit date is at index 9 in C020 and at index 10 in E020; the issue date is
        // at index 8 in both.
        const std::size_t dtES = reg == "C020" ? 9 : 10;
        datasDocumento(n, reg, 8, dtES);
        // the same document in C020 and in E020 has the same dates
        const DatasDocumentos::Chave chave = {f_[1], f_[2], f_[3], f_[4], f_[6], f_[7]};
        if (reg == "C020") {
            datasC020_.insere(chave, f_[8], f_[9]);
            declarado(n, reg, 10, 2, "COD_NAT");
        } else if (auto c = datasC020_.busca(chave)) {
            if (c->first != f_[8])
                erro(n, reg, "DT_DOC",
                     ValorCitado(f_[8]) + ", o C020 do documento tem " + ValorCitado(c->first),
                     documento_);
            if (c->second != f_[10])
                erro(n, reg, "DT_E_S",
                     ValorCitado(f_[10]) + ", o C020 do documento tem " + ValorCitado(c->second),
                     documento_);
        }
    } else if (reg == "C300" || reg == "A200" || reg == "C605") {
        declarado(n, reg, 2, 1, "COD_ITEM");
        if (reg == "C300" && f_[12].empty()) erro(n, reg, "CST", "CST vazio", documento_);
        if (reg == "C605" && !CstIcmsValido(f_[12]))
            erro(n, reg, "CST",
                 f_[12].empty()
                     ? std::string("CST vazio")
                     : "CST " + ValorCitado(f_[12]) + " fora da tabela de CST do ICMS (três dígitos)",
                 documento_);
    } else if (reg == "C600" || reg == "A350") {
        // documento_ keeps its value until another register replaces it, so the lines that follow
        // can name this coupon in their messages.
        documento_ = "cupom " + f_[9] + " do caixa " + f_[5] + " de " + f_[10];
    } else if (reg == "C700" || reg == "E100") {
        documento_ = "nota de energia " + f_[9] + (f_[6].empty() ? "" : " série " + f_[6]);
    } else if (reg == "E105") {
        // an energy bill is an entry: its CFOP is one of entries
        if (f_[1].empty() || f_[1][0] < '1' || f_[1][0] > '3')
            erro(n, reg, "CFOP",
                 "CFOP " + ValorCitado(f_[1]) +
                     " numa nota de energia, que é de entrada (deve começar por 1, 2 ou 3)",
                 documento_);
    } else if (reg == "E060" || reg == "B040") {
        documento_ = "redução Z " + f_[5] + " do caixa " + f_[2] + " de " + f_[reg == "E060" ? 6 : 8];
    } else if (reg == "E080" || reg == "B050") {
        documento_ = "redução Z " + f_[2] + " de " + f_[reg == "E080" ? 4 : 3];
    } else if (reg == "H020") {
        // The date is kept for the H025 lines below, and documento_ must be set before
        // inventarioNoPeriodo, which uses it in its message.
        inventario_ = f_[1];
        documento_ = "inventário de " + f_[1];
        inventarioNoPeriodo(n);
        // the literal the book writes for a date without inventory rows: an inventory asked for and empty
        if (f_[2] == "0")
            aviso(n, reg, "VL_INV",
                  "inventário de " + f_[1] +
                      " sem nenhum item: o H020 traz 0; confira se o inventário da data "
                      "foi gravado",
                  documento_);
    } else if (reg == "H025") {
        documento_ = "item " + f_[5] + " do inventário de " + inventario_;
        declarado(n, reg, 5, 1, "COD_ITEM");
    } else if (reg == "E025") {
        // the CFOP is in its table and of its document's direction (E020 IND_OPER 0 entry, 1 exit)
        const char direcao = DirecaoCfop(f_[1]);
        const std::string operacao = e020_.size() > 1 ? e020_[1] : std::string();
        if (direcao == '\0')
            erro(n, reg, "CFOP", "CFOP " + ValorCitado(f_[1]) + " fora da tabela de CFOP", documento_);
        else if ((operacao == "0" && direcao != 'E') || (operacao == "1" && direcao != 'S'))
            erro(n, reg, "CFOP",
                 "CFOP " + ValorCitado(f_[1]) +
                     (operacao == "0" ? " de saída num documento de entrada (E020 IND_OPER 0; deve começar por 1, 2 ou 3)"
                                      : " de entrada num documento de saída (E020 IND_OPER 1; deve começar por 5, 6 ou 7)"),
                 documento_);
    }
    if (semNegativos(reg))
        for (std::size_t i = 1; i < f_.size(); ++i)
            if (numero(f_[i]) && f_[i][0] == '-')
                erro(n, reg, std::to_string(i + 1),
                     "valor negativo " + ValorCitado(f_[i]) + ", que o leiaute não admite",
                     reg[0] == 'B' && reg != "B020" && reg != "B025" ? std::string() : documento_);
    totaisIss(n, reg);
}

// The company, accountant and participant registers: CNPJ, CPF, IE, municipality, the period.
void ConferenciaLivro::cadastros(long n, const std::string& reg)
{
    // Takes field positions, since they differ by register: 10 and 11 in 0000, 2 and 3 in 0100 and
    // 0125, 4 and 5 in 0150. The validators' answer is compared with the text "True", and an empty
    // field is skipped.
    auto documentos = [&](std::size_t cnpj, std::size_t cpf, const std::string& quem) {
        if (!f_[cnpj].empty() && ValidaCnpj(f_[cnpj], true) != "True")
            erro(n, reg, "CNPJ", "CNPJ " + ValorCitado(f_[cnpj]) + " com dígitos verificadores errados",
                 quem);
        if (!f_[cpf].empty() && ValidaCpf(f_[cpf], true) != "True")
            erro(n, reg, "CPF", "CPF " + ValorCitado(f_[cpf]) + " com dígitos verificadores errados", quem);
    };
    // "ISENTO" and an empty IE are what the field allows for a participant without one
    auto inscricao = [&](std::size_t uf, std::size_t ie, const std::string& quem) {
        const std::string& v = f_[ie];
        if (v.empty() || v == "ISENTO") return;
        // inscricaoLivro would also refuse a longer text; testing the length first gives it a
        // message of its own.
        if (v.size() > 14)
            erro(n, reg, "IE", "IE " + ValorCitado(v) + " com mais de 14 caracteres", quem);
        else if (!inscricaoLivro(f_[uf], v))
            erro(n, reg, "IE",
                 "IE " + ValorCitado(v) + " não é uma inscrição de " + ValorCitado(f_[uf]) +
                     " (tamanho, início ou dígitos verificadores)",
                 quem);
    };
    if (reg == "0000") {
        const std::optional<int> ini = dataLivro(f_[5]), fin = dataLivro(f_[6]);
        if (!ini) erro(n, reg, "DT_INI", "data inválida " + ValorCitado(f_[5]));
        if (!fin) erro(n, reg, "DT_FIN", "data inválida " + ValorCitado(f_[6]));
        if (ini && fin && *fin < *ini) erro(n, reg, "DT_FIN", ValorCitado(f_[6]) + " antes de DT_INI");
        // An unreadable date is stored as 0. The period checks test for a value above 0, so a bad
        // start or end is reported here without adding a finding for each later document.
        dtIni_ = ini.value_or(0);
        dtFin_ = fin.value_or(0);
        // Must follow the two assignments above, because it reads dtIni_ and dtFin_ and not the
        // fields.
        periodoDeUmMes(n);
        uf_ = f_[13];
        documentos(10, 11, "");
        inscricao(13, 14, "");
    } else if (reg == "0100" || reg == "0125") {
        documentos(2, 3, "contabilista");
    } else if (reg == "0150") {
        const std::string quem = "participante " + f_[1];
        documentos(4, 5, quem);
        inscricao(8, 9, quem);
        const std::string_view ufMunicipio = UfDoCodigoIbge(f_[11]);
        if (f_[11].size() == 7 && ufMunicipio.empty() && f_[11] != "9999999")
            erro(n, reg, "COD_MUN",
                 ValorCitado(f_[11]) + ": não é um município do IBGE (não há UF de código " + f_[11].substr(0, 2) + ")",
                 quem);
        else if (f_[11].size() == 7 && !ufMunicipio.empty() && !f_[8].empty() && ufMunicipio != f_[8])
            erro(n, reg, "COD_MUN", "município " + ValorCitado(f_[11]) + " fora da UF " + ValorCitado(f_[8]),
                 quem);
        // the IBGE table: a code absent from it with a wrong check digit is none; with a right one it may
        // be a municipality newer than the table
        if (f_[11] == "9999999") return;
        if (MunicipioIbge(f_[11]) == Municipio::DigitoErrado)
            erro(n, reg, "COD_MUN",
                 ValorCitado(f_[11]) + ": não é um município do IBGE (fora da tabela de municípios e com o dígito "
                                       "verificador errado)",
                 quem);
        else if (MunicipioIbge(f_[11]) == Municipio::ForaDaTabela)
            aviso(n, reg, "COD_MUN",
                  ValorCitado(f_[11]) + ": fora da tabela de municípios do IBGE do programa (de junho de 2024), com "
                                        "o dígito verificador certo; confira o código do município",
                  quem);
    }
}

// A book is one month's: its apuração (E340, E360) and its due dates are the month's of DT_INI.
void ConferenciaLivro::periodoDeUmMes(long n)
{
    // Dividing by 100 drops the day: 20240301 and 20240430 give 202403 and 202404, which differ
    // and are reported. An end before the start is excluded because cadastros has already reported
    // it.
    if (dtIni_ > 0 && dtFin_ >= dtIni_ && dtFin_ / 100 != dtIni_ / 100)
        erro(n, "0000", "DT_FIN", "o período não termina no mês de DT_INI");
}

// The inventory a book states is one taken by the end of its period, never a later one.
void ConferenciaLivro::inventarioNoPeriodo(long n)
{
    const std::optional<int> data = dataLivro(f_[1]);
    if (data && dtFin_ > 0 && *data > dtFin_)
        erro(n, "H020", "DT_INV", ValorCitado(f_[1]) + " depois do fim do período", documento_);
}

// A document's issue date (`dtDoc`) not after the period; its entry or exit date (`dtES`, 0 when the
// register has none) within the period and not before the issue.
void ConferenciaLivro::datasDocumento(long n, const std::string& reg, std::size_t dtDoc, std::size_t dtES)
{
    // Both dates are parsed independently, so a bad issue date does not stop the checks of the
    // other one against the period; only the comparison between the two needs both.
    const std::optional<int> doc = dataLivro(f_[dtDoc]);
    if (!doc) {
        erro(n, reg, "DT_DOC", "data inválida " + ValorCitado(f_[dtDoc]), documento_);
    } else if (dtFin_ > 0 && *doc > dtFin_) {
        erro(n, reg, "DT_DOC", ValorCitado(f_[dtDoc]) + " depois do fim do período", documento_);
    }
    // Index 0 holds the register id and can never be a date, which makes 0 usable as the mark for
    // no such field.
    if (dtES == 0) return;
    const std::optional<int> es = dataLivro(f_[dtES]);
    if (!es)
        erro(n, reg, "DT_E_S", "data inválida " + ValorCitado(f_[dtES]), documento_);
    else if (dtIni_ > 0 && (*es < dtIni_ || *es > dtFin_))
        erro(n, reg, "DT_E_S", ValorCitado(f_[dtES]) + " fora do período", documento_);
    else if (doc && *es < *doc)
        erro(n, reg, "DT_E_S", ValorCitado(f_[dtES]) + " antes de DT_DOC " + ValorCitado(f_[dtDoc]),
             documento_);
}

// A code that a line names declared in block 0: `tabela` 0 = 0150, 1 = 0200, 2 = 0400.
void ConferenciaLivro::declarado(long n, const std::string& reg, std::size_t campo, int tabela,
                                 const char* nome)
{
    static const char* registros[] = {"0150", "0200", "0400"};
    const std::string& codigo = f_[campo];
    // The code must already have been declared when the line is read, as nothing is looked up
    // again at the end. An empty code is accepted.
    if (!codigo.empty() && !chaves_[tabela].count(codigo))
        erro(n, reg, nome, "código " + ValorCitado(codigo) + " sem registro " + registros[tabela],
             documento_);
}

// The service-tax registers: rates and the sums their totals compare.
void ConferenciaLivro::totaisIss(long n, const std::string& reg)
{
    // Amounts and rates are both read in hundredths, with an unreadable one counting as zero. The
    // limit of 500 is thus 5,00: "5,00" gives 500 and passes, "5,01" gives 501 and is reported.
    auto v = [&](std::size_t i) { return centavos(f_[i]).value_or(0); };
    auto aliquota = [&](std::size_t i) {
        if (v(i) > 500) erro(n, reg, "ALIQ_ISS", "alíquota de ISS " + ValorCitado(f_[i]) + " acima de 5,00");
    };
    // B420 and B430 are summed apart into the same three positions, so fechaTotaisIss can compare
    // them index by index although their fields sit in different places.
    if (reg == "B420") {
        aliquota(3);
        b420_[0] += v(1);
        b420_[1] += v(2);
        b420_[2] += v(7);
    } else if (reg == "B430") {
        // With several B430 lines the last one is kept, and a difference in the totals is reported
        // on it.
        linhaB430_ = n;
        b430_[0] += v(2);
        b430_[1] += v(3);
        b430_[2] += v(8);
    } else if (reg == "B440") {
        aliquota(5);
        if (f_[1] == "0") issB440Aquisicao_ += v(6);
    } else if (reg == "B480") {
        aliquota(1);
        issB480_ += v(2);
    } else if (reg == "B020") {
        if (f_[10] == "8001" && f_[5] != "02") issB020Aquisicao_ += v(20);
    } else if (reg == "B470") {
        linhaB470_ = n;
        // Assigned, not added: B470 already states the totals, and a later B470 would replace
        // them.
        b470Prestado_ = v(9);
        b470Adquirido_ = v(13);
    } else if (reg == "B490") {
        b490_.emplace_back(n, f_[1], v(2));
    }
}

void ConferenciaLivro::fechaTotaisIss()
{
    static const char* nomes[] = {"VL_CONT", "VL_BC_ISS", "VL_ISS"};
    for (std::size_t i = 0; i < 3; ++i)
        if (b420_[i] != b430_[i])
            erro(linhaB430_, "B430", nomes[i],
                 "total dos B430 " + texto(b430_[i]) + ", dos B420 " + texto(b420_[i]));
    // The comparisons below all take B470 as their reference, so without that register there is
    // nothing to compare.
    if (linhaB470_ == 0) return;
    const std::pair<const char*, long long> adquirido[] = {{"B480", issB480_},
                                                           {"B440 de aquisição", issB440Aquisicao_},
                                                           {"B020 de serviço tomado", issB020Aquisicao_}};
    // Three separate sums of the acquired ISS must equal the B470 value, and each that differs
    // gets its own finding.
    for (const auto& [nome, soma] : adquirido)
        if (soma != b470Adquirido_)
            erro(linhaB470_, "B470", "VL_ISS_ST",
                 "ISS dos serviços tomados " + texto(b470Adquirido_) + ", o total dos " + nome + " é " +
                     texto(soma));
    bool prestado = false;
    // "01" is compared with the acquired ISS and "00" with the rendered ISS; other codes are
    // passed over. The flag prestado remembers whether a "00" was seen, for the test after the
    // loop.
    for (const auto& [n, cod, valor] : b490_) {
        const bool tomado = cod == "01";
        prestado = prestado || cod == "00";
        const long long b470 = tomado ? b470Adquirido_ : b470Prestado_;
        if ((tomado || cod == "00") && valor != b470)
            erro(n, "B490", "VL_OR",
                 texto(valor) + ", o ISS " + (tomado ? "dos serviços tomados" : "dos serviços prestados") +
                     " no B470 é " + texto(b470));
    }
    if (b470Prestado_ != 0 && !prestado)
        erro(linhaB470_, "B470", "VL_ISS",
             "ISS dos serviços prestados " + texto(b470Prestado_) + " sem a obrigação B490 \"00\"");
}

void ConferenciaLivro::fim()
{
    // A document is normally closed by the line after its E025 lines; this closes one still open
    // when the book stops there.
    fechaE020();
    fechaTotaisIss();
    if (ordem_ != kOrdemBlocos)
        erro(0, "", "", "blocos " + ordem_ + ", o leiaute pede " + std::string(kOrdemBlocos));
    if (ultimoReg_ != "9999") erro(total_, ultimoReg_, "", "a última linha deve ser o registro 9999");
    if (linha9999_ > 0 && contagem(q9999_) != total_)
        erro(linha9999_, "9999", "", ValorCitado(q9999_) + " linhas, o arquivo tem " + std::to_string(total_));
    for (const auto& [reg, l] : listados_) {
        auto it = porRegistro_.find(reg);
        // A register listed in 9900 but absent from the book counts as 0, so a listed quantity of
        // 0 agrees with it.
        const long real = it == porRegistro_.end() ? 0 : it->second;
        if (real != l.second)
            erro(l.first, "9900", "QTD_REG_BLC",
                 "registro " + reg + ": " + std::to_string(l.second) + ", o arquivo tem " + std::to_string(real));
    }
    for (const auto& [reg, qtd] : porRegistro_)
        if (reg[0] != '9' && !listados_.count(reg)) erro(0, reg, "", "sem linha 9900");

    for (const char* direcao : {"4", "8"}) {
        auto total = totais_.find(direcao);
        for (const auto& [nome, somas] : {std::pair{"E320", &porUf_}, std::pair{"E310", &porCfop_}}) {
            const auto s = somas->find(direcao);
            const bool tem = s != somas->end();
            // Reports when just one side exists, lines without an E330 or an E330 without lines.
            // When both are missing the direction has no movement and passes.
            if (tem != (total != totais_.end())) {
                erro(0, nome, "",
                     std::string(tem ? "linhas sem o E330 " : "E330 sem as linhas da direção ") + direcao);
                continue;
            }
            if (!tem) continue;
            for (std::size_t i = 0; i < s->second.size(); ++i)
                if (s->second[i] != total->second.second[i])
                    erro(total->second.first, "E330", std::to_string(i + 3),
                         std::string("o E330 ") + direcao + " tem " + texto(total->second.second[i]) + ", os " +
                             nome + " somam " + texto(s->second[i]));
        }
    }
    if (e360_ == 0 && comMovimento_) {
        const std::string mes =
            dtIni_ > 0 ? texto2(dtIni_ / 100 % 100) + "/" + std::to_string(dtIni_ / 10000) : "";
        aviso(0, "E360", "",
              "livro com movimento sem a apuração do ICMS (E360) do mês " + mes +
                  ": confira se a apuração do mês foi gravada para a filial");
    }
    if (e360_ > 0) {
        // Position 2 is the third of the seven amounts, field 5 of the E330 "8" line. Without that
        // line the exits' ICMS is taken as zero, and VL_01 must then be zero too.
        const long long icmsSaidas = totais_.count("8") ? totais_["8"].second[2] : 0;
        if (centavos(vl01_.second) != icmsSaidas)
            erro(vl01_.first, "E360", "VL_01",
                 ValorCitado(vl01_.second) + ", o ICMS das saídas no E330 é " + texto(icmsSaidas));
    }
    for (const auto& [n, c] : codigosE340_)
        if (!codigos0450_.count(c)) erro(n, "E340", "8", "código " + ValorCitado(c) + " sem linha 0450");
}

} // namespace ambrel::fiscal
