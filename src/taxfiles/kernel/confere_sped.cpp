// The check of a SPED Fiscal file, line by line.
#include "taxfiles/kernel/confere_sped.h"

#include "platform/data_hora.h"
#include "platform/encoding.h"
#include "taxfiles/kernel/cnpj_cpf.h"

#include <algorithm>

namespace ambrel::fiscal {

namespace {

// The position of a letter is its rank: estrutura uses find both to tell whether a block exists
// and to compare two blocks, so 'C' (2) after 'D' (3) is out of order. A new block goes in at its
// place in the sequence, not at the end.
constexpr std::string_view kOrdemBlocos = "0BCDEGHK19";
// The blocks required whatever the layout version; fim adds K from version 10 and B from version
// 13 to a copy of this list.
constexpr std::string_view kBlocosSempre = "0CDEGH19";

// The codes block 0 declares: declaring register -> the field that declares them.
const std::map<std::string, std::string, std::less<>>& declaracoes()
{
    // The field name serves twice: declara puts it in its error, and registro uses it to keep the
    // declaring field from being taken as a reference to itself. std::less<> lets find take a
    // string_view without building a string.
    static const std::map<std::string, std::string, std::less<>> d = {
        {"0150", "COD_PART"}, {"0190", "UNID"},    {"0200", "COD_ITEM"},
        {"0400", "COD_NAT"},  {"0450", "COD_INF"}, {"0460", "COD_OBS"}};
    return d;
}

// The register of block 0 that declares the code a field names; "" when the field names none.
std::string alvoDaReferencia(std::string_view codigo)
{
    // substr clamps at the end of the text, so a name shorter than the prefix compares unequal and
    // does not throw.
    auto comeca = [&](std::string_view p) { return codigo.substr(0, p.size()) == p; };
    if (comeca("COD_PART")) return "0150";
    // The prefix takes in the variants of COD_ITEM; COD_ITEM_IPM starts the same way and has to be
    // excluded by name, or its values would be looked up among the items.
    if ((comeca("COD_ITEM") && codigo != "COD_ITEM_IPM") || codigo == "COD_INS_SUBST") return "0200";
    if (codigo == "UNID" || codigo == "UNID_INV" || codigo == "UNID_CONV") return "0190";
    if (codigo == "COD_NAT") return "0400";
    // COD_INF_OBS points to 0460 although its name starts like COD_INF. The comparisons here and
    // in the next test are of whole names, so neither takes the other's fields.
    if (codigo == "COD_OBS" || codigo == "COD_INF_OBS") return "0460";
    if (codigo == "COD_INF") return "0450";
    return {};
}

// An apuração period and the apuração it must hold.
const std::map<std::string, std::string, std::less<>>& filhosObrigatorios()
{
    // fechaAncestrais reads this when the period on the left is closed, as only then is it known
    // which children it had.
    static const std::map<std::string, std::string, std::less<>> f = {
        {"E100", "E110"}, {"E200", "E210"}, {"E300", "E310"}, {"E500", "E520"}};
    return f;
}

// The analytic register every document with values has below it.
const std::map<std::string, std::string, std::less<>>& analiticosObrigatorios()
{
    // Also read by fechaAncestrais, which spares the documents whose COD_SIT is 02 to 05. For C460
    // the required child is the item register C470, and the message words it so.
    static const std::map<std::string, std::string, std::less<>> f = {
        {"C100", "C190"}, {"C460", "C470"}, {"C500", "C590"}, {"C800", "C850"}, {"D100", "D190"}, {"D500", "D590"}};
    return f;
}

// An empty text is not a number: all_of alone would accept it. Callers rely on this to skip empty
// fields and to call stoi or stol on the text without an exception for a bad character.
bool digitos(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A count field: digits only; -1 otherwise.
long contagem(std::string_view s)
{
    // More than 12 digits gives -1 as well. As no real count is negative, a caller that compares
    // the result with its own count reports an unreadable one as a mismatch, with no separate
    // test.
    if (!digitos(s) || s.size() > 12) return -1;
    return std::stol(std::string(s));
}

struct Data {
    int dia = 0, mes = 0, ano = 0;
};

// ddmmaaaa; nullopt when it is not a date.
std::optional<Data> data(std::string_view s)
{
    // Length and digits are settled first, so the substr and stoi calls below get two, two and
    // four digits.
    if (s.size() != 8 || !digitos(s)) return std::nullopt;
    Data d{std::stoi(std::string(s.substr(0, 2))), std::stoi(std::string(s.substr(2, 2))),
           std::stoi(std::string(s.substr(4)))};
    // The month range is tested before diasNoMes is called with that month. 30022024 gives day 30
    // against the 29 days of February 2024, so the result is nullopt.
    if (d.ano < 1 || d.mes < 1 || d.mes > 12 || d.dia < 1 || d.dia > DataHora::diasNoMes(d.mes, d.ano))
        return std::nullopt;
    return d;
}

// Tells whether a text is one character repeated. An empty text gives true without calling front,
// because the lambda does not run.
bool repetido(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [&](char c) { return c == s.front(); });
}

// Repeated digits are refused apart from the check digits, since a number such as fourteen zeros
// satisfies the arithmetic. ValidaCnpj answers with a text, which is why it is compared with
// "True".
bool cnpjValido(std::string_view v)
{
    return v.size() == 14 && digitos(v) && !repetido(v) && ValidaCnpj(v, true) == "True";
}

// The same order of tests as for the CNPJ: 11111111111 has consistent check digits and is turned
// away only by repetido.
bool cpfValido(std::string_view v)
{
    return v.size() == 11 && digitos(v) && !repetido(v) && ValidaCpf(v, true) == "True";
}

// The 44-digit access key of an electronic document: modulo 11 of the first 43 digits, weights 2 to 9
// from the right.
bool chaveValida(std::string_view v)
{
    // The length and digit tests come first because DigitoChaveAcesso reads 43 characters without
    // checking that they exist or are digits.
    return v.size() == 44 && digitos(v) && DigitoChaveAcesso(v.substr(0, 43)) == v[43];
}

// 0xA0 is the no-break space in Windows-1252. The cast is needed because char may be signed, and
// the byte would then be negative and not equal to 0xA0.
bool branco(char c)
{
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 0xA0;
}

// The problem of a filled value against its field's form; "" when it fits.
std::string formato(const CampoLeiaute& c, std::string_view v)
{
    // Dates leave here, before the size rules, because data fixes both their length and their
    // content.
    if (c.natureza == 'D') return data(v) ? std::string() : ValorCitado(v) + " não é uma data ddmmaaaa";
    // An exact size holds for texts and numbers alike and counts the characters as written, so a
    // sign or a comma in a number counts too.
    if (c.tamanhoValorExato && c.tamanhoValor > 0 && v.size() != static_cast<std::size_t>(c.tamanhoValor))
        return ValorCitado(v) + " deve ter exatamente " + std::to_string(c.tamanhoValor) + " caracteres";
    if (c.natureza == 'C') {
        if (c.tamanhoValor > 0 && v.size() > static_cast<std::size_t>(c.tamanhoValor))
            return ValorCitado(v) + " tem mais de " + std::to_string(c.tamanhoValor) + " caracteres";
        return {};
    }
    // From here on the value is a number. "-1234,50" loses its sign and splits into inteira "1234"
    // and casas "50"; without a comma, inteira is the whole and casas is empty.
    std::string_view corpo = v;
    const bool negativo = !corpo.empty() && corpo.front() == '-';
    if (negativo) corpo.remove_prefix(1);
    const std::size_t virgula = corpo.find(',');
    std::string_view inteira = corpo.substr(0, virgula);
    std::string_view casas = virgula == std::string_view::npos ? std::string_view() : corpo.substr(virgula + 1);
    // Both sides of a comma need digits, so ",5" and "12," are refused. "1.234,50" fails because
    // inteira is "1.234", and the point in it selects the message about separators.
    if (!digitos(inteira) || (virgula != std::string_view::npos && !digitos(casas))) {
        if (v.find('.') != std::string_view::npos) return ValorCitado(v) + ": use \",\" e nenhum separador de milhar";
        return ValorCitado(v) + " não é um número";
    }
    if (negativo && !c.negativoPermitido) return ValorCitado(v) + ": valor negativo não admitido";
    // A negative casasValor sets no limit of decimals; zero admits none.
    if (c.casasValor >= 0 && casas.size() > static_cast<std::size_t>(c.casasValor))
        return ValorCitado(v) + " tem " + std::to_string(casas.size()) + " casas decimais, o leiaute admite " +
               std::to_string(c.casasValor);
    // The maximum counts digits only, without sign and comma: "-1234,50" uses 6. A field of exact
    // size was already measured above and is left out.
    if (c.tamanhoValor > 0 && !c.tamanhoValorExato &&
        inteira.size() + casas.size() > static_cast<std::size_t>(c.tamanhoValor))
        return ValorCitado(v) + " tem mais de " + std::to_string(c.tamanhoValor) + " dígitos";
    return {};
}

// The fields stay in the file's Windows-1252 bytes while they are compared; they are converted
// only when they go into the text of a message.
std::string textoDe(std::string_view bytes)
{
    return enc::deCp1252(bytes);
}

std::string moeda(const Decimal& d)
{
    return d.textoFixo(2, ',');
}

} // namespace

// The caller must pass at least 43 characters, all digits, as chaveValida does.
char DigitoChaveAcesso(std::string_view primeiros43)
{
    int soma = 0;
    // i runs from the rightmost digit and 2 + i % 8 repeats the weights: i = 0 gives 2, i = 7
    // gives 9 and i = 8 starts again at 2.
    for (int i = 0; i < 43; ++i)
        soma += (primeiros43[static_cast<std::size_t>(42 - i)] - '0') * (2 + i % 8);
    // A remainder of 0 or 1 would give 11 or 10, which do not fit one digit, so the next line
    // turns both into 0. A remainder of 5 gives 6.
    const int dv = 11 - soma % 11;
    return static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

ConferenciaSped::ConferenciaSped() : leiaute_(LeiauteEfd::efd()) {}

// Returns the entry of a register code and builds it on first use, with the positions of the
// fields that later checks need, so that names are not searched on each line. ultimo_ and pilha_
// keep pointers to entries, so registros_ must be a container whose elements stay where they are
// when others are added.
ConferenciaSped::Registro* ConferenciaSped::registro(std::string_view codigo)
{
    // Registers often come in runs, so the entry of the preceding line is tried before the map.
    if (ultimo_ && ultimo_->codigo == codigo) return ultimo_;
    auto it = registros_.find(codigo);
    if (it == registros_.end()) {
        Registro r;
        r.codigo = std::string(codigo);
        // For a code outside the layout info is null, and the entry still exists to count its
        // lines. Code that reads info has to test it first, as linha does.
        r.info = leiaute_.registro(codigo);
        r.campos = &leiaute_.campos(codigo);
        for (std::size_t i = 0; i < r.campos->size(); ++i) {
            const CampoLeiaute& c = (*r.campos)[i];
            const int pos = static_cast<int>(i);
            // A negative position means the register lacks the field. The test for it also makes
            // the first field of a name win.
            if (c.codigo == "NUM_DOC" && r.numDoc < 0) r.numDoc = pos;
            if (c.codigo == "SER" && r.serie < 0) r.serie = pos;
            if (c.codigo == "COD_SIT" && r.codSit < 0) r.codSit = pos;
            std::string alvo = alvoDaReferencia(c.codigo);
            auto d = declaracoes().find(r.codigo);
            // The declaring field is left out: COD_ITEM in 0200 declares an item. UNID_INV in the
            // same register is a reference to 0190 and is kept.
            if (!alvo.empty() && !(d != declaracoes().end() && d->second == c.codigo))
                r.referencias.emplace_back(pos, alvo);
            if (c.codigo.find("CNPJ") != std::string::npos || c.codigo.find("CPF") != std::string::npos)
                r.cnpjCpf.push_back(pos);
            // every access key (the 32-character digest CHV_COD_DIG is none)
            if (c.codigo.rfind("CHV_", 0) == 0 && c.codigo != "CHV_COD_DIG")
                r.chaves.push_back(pos);
        }
        // The rules are prepared only for registers of the layout, after the loop has filled in
        // the positions.
        if (r.info) {
            preparaRegras(r);
            preparaCst(r);
            preparaChaves(r);
        }
        // The pair builds its key before its value, so the code is copied before the move empties
        // r.
        it = registros_.emplace(r.codigo, std::move(r)).first;
    }
    ultimo_ = &it->second;
    return ultimo_;
}

// Finds a field of the current line by name. A missing field and an empty one both give an empty
// view, and the view is valid only while the current line's text is. The loop stops at the shorter
// of layout and line, because hierarquia calls this before the number of fields is checked.
std::string_view ConferenciaSped::valor(const Registro& r, std::string_view codigo) const
{
    if (codigo.empty()) return {};
    const std::size_t n = std::min(r.campos->size(), v_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& c = (*r.campos)[i].codigo; // the first letter tells most names apart
        // Sizes are compared before c[0] is read; codigo is not empty here, so a name of equal
        // size has a first letter.
        if (c.size() == codigo.size() && c[0] == codigo[0] && c == codigo) return v_[i];
    }
    return {};
}

// Empty and unreadable values count as 0, so a sum can go on. A value that is not a number is
// reported by formato and not here.
Decimal ConferenciaSped::numero(const Registro& r, std::string_view codigo) const
{
    std::string_view s = valor(r, codigo);
    return s.empty() ? Decimal(0) : Decimal::deTextoBr(s).value_or(Decimal(0));
}

// Takes one line through the checks. The order matters: block structure first, then the sums that
// this line ends, its place in the hierarchy and its declaration, then the number of fields, and
// only after that the checks that index fields by position. reg_ and v_ are views into l, so what
// must outlast the line is copied.
void ConferenciaSped::linha(long n, std::string_view l)
{
    // Blank lines and lines without the outer bars return before totalLinhas_ grows, so they are
    // not in the count compared with 9999.
    if (l.empty()) {
        erro(n, "", "", "linha em branco");
        return;
    }
    // The minimum of two characters matters for a lone "|", which is both first and last; separa
    // subtracts 2 from the size.
    if (l.size() < 2 || l.front() != '|' || l.back() != '|') {
        erro(n, "", "", "linha fora da forma |REG|...|: " + ValorCitado(l));
        return;
    }
    separa(l);
    ++totalLinhas_;
    // Four characters from 0-9 and A-Z are required before anything else reads the code, since
    // later code takes reg[0] as the block and compares the three characters after it.
    const bool formaRegistro =
        reg_.size() == 4 && std::all_of(reg_.begin(), reg_.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        });
    if (!formaRegistro) {
        erro(n, "", "", "registro " + ValorCitado(reg_) + " fora do leiaute");
        return;
    }
    Registro& r = *registro(reg_);
    ++r.qtd;
    ultimaLinha_ = n;
    ultimoReg_ = r.codigo;
    if (totalLinhas_ == 1 && r.codigo != "0000") erro(n, r.codigo, "", "a primeira linha deve ser o registro 0000");
    // Only the first 9999 is remembered. Each later line is reported against it, a second 9999
    // included.
    if (linha9999_ > 0)
        erro(n, r.codigo, "", "linha depois do registro 9999 (linha " + std::to_string(linha9999_) + ")");
    else if (r.codigo == "9999")
        linha9999_ = n;

    // Runs before the test of info, so a register outside the layout still counts as a line of its
    // block.
    estrutura(n, r.codigo);
    if (!r.info) {
        erro(n, r.codigo, "", "registro fora do leiaute");
        return;
    }
    // Must come before somas: a new C100 would otherwise overwrite the totals of the preceding one
    // before they are compared.
    fechaSomas(r);
    // The label that names the line in its errors. If it stays empty, hierarquia gives back the
    // label of the parent, so an item line is reported under its document.
    std::string documento;
    if (r.codigo == "0200" && !v_.empty())
        documento = "item " + textoDe(v_[0]);
    else if (r.codigo == "0150" && !v_.empty())
        documento = "participante " + textoDe(v_[0]);
    else if ((r.codigo == "H010" || r.codigo == "K200") && !v_.empty())
        documento = "item " + textoDe(r.codigo == "H010" ? v_[0] : v_[1]); // the stock lines name their item
    else if (r.numDoc >= 0 && static_cast<std::size_t>(r.numDoc) < v_.size() && !v_[r.numDoc].empty())
        documento = "documento " + textoDe(v_[r.numDoc]) +
                    (r.serie >= 0 && static_cast<std::size_t>(r.serie) < v_.size() && !v_[r.serie].empty()
                         ? " série " + textoDe(v_[r.serie])
                         : "");
    documento = hierarquia(n, r, documento);
    // Comes before the field count is checked, so a 0200 with a wrong number of fields still
    // declares its item and the lines that use it are not reported too.
    declara(n, r, documento); // the code is the first field in every layout
    if (!confereQtdCampos(n, r)) return;
    // A line of an older layout whose fields moved keeps only its count checked.
    if (!lidaPeloLeiauteAtual(r)) {
        if (r.info->nivel >= 0 && r.info->nivel <= 2) abreDocumento(r, false);
        return;
    }
    // From here v_ has as many entries as the layout has fields, which is what lets the checks
    // index it by stored positions without testing the size. conteudo also sets codVer_ from 0000,
    // so it governs the lines after that one.
    confereCampos(n, r, documento);
    conteudo(n, r, documento);
    regrasDoGuia(n, r, documento);
    formasCurtas(n, r, documento);
    restituicao(n, r, documento);
    regrasCst(n, r, documento);
    chavesRepetidas(n, r, documento);
    somas(n, r, documento);
    somasDoGuia(n, r, documento);
    difalDoGuia(n, r, documento);
}

// "|0190|UN|UNIDADE|" gives reg_ "0190" and v_ with "UN" and "UNIDADE". The code is not in v_, so
// v_[0] is the first field after it. An empty last field is kept: "|C100||" gives one empty entry.
// No text is copied.
void ConferenciaSped::separa(std::string_view l)
{
    v_.clear();
    std::string_view miolo = l.substr(1, l.size() - 2);
    std::size_t barra = miolo.find('|');
    reg_ = miolo.substr(0, barra);
    while (barra != std::string_view::npos) {
        std::size_t proxima = miolo.find('|', barra + 1);
        v_.push_back(miolo.substr(barra + 1, proxima == std::string_view::npos ? proxima : proxima - barra - 1));
        barra = proxima;
    }
}

// Follows the blocks. atual_ is the open one, vistos_ those that appeared, fechados_ those whose
// 990 was read, and aberturaEsperada_ the opening register still awaited. The line counts kept
// here are what the 990 registers and the IND_MOV indicators are compared with.
void ConferenciaSped::estrutura(long n, const CodigoRegistro& reg)
{
    const char bloco = reg[0];
    // 0000 belongs to block 0 but comes before its opening register, so it is treated apart: it
    // counts as a line of the block, not as data, and 0001 is expected next.
    if (reg == "0000") {
        if (totalLinhas_ != 1) erro(n, reg, "", "o registro 0000 só pode ser a primeira linha");
        atual_ = '0';
        aberturaEsperada_ = "0001";
        if (vistos_.find('0') == std::string::npos) vistos_ += '0';
        ++linhasBloco_['0'];
        fechaAncestrais(0);
        return;
    }
    // A line of an unknown block leaves atual_ as it was, so the known block around it goes on
    // without a false change of block.
    if (kOrdemBlocos.find(bloco) == std::string_view::npos) {
        erro(n, reg, "", std::string("bloco ") + bloco + " desconhecido");
        return;
    }
    if (bloco != atual_) {
        if (atual_ && fechados_.find(atual_) == std::string::npos)
            erro(n, reg, "",
                 std::string("o bloco ") + atual_ + " não foi encerrado por " + atual_ + "990 antes do bloco " + bloco);
        // Leaving block 0 completes it even when its 0990 is missing, or the references that wait
        // for it would stay unresolved until fim.
        if (atual_ == '0') bloco0Fechado();
        if (vistos_.find(bloco) != std::string::npos) {
            erro(n, reg, "", std::string("o bloco ") + bloco + " aparece de novo depois do bloco " + atual_);
            // A block that comes back is open again: without this, each of its lines would also be
            // reported as following its 990, and its missing second closing would pass.
            fechados_.erase(std::remove(fechados_.begin(), fechados_.end(), bloco), fechados_.end());
        } else {
            // Only the rank against the block just left counts, so a skipped block is no error of
            // order; fim reports the absent ones.
            if (atual_ && kOrdemBlocos.find(bloco) < kOrdemBlocos.find(atual_))
                erro(n, reg, "",
                     std::string("o bloco ") + bloco + " está fora de ordem depois do bloco " + atual_ +
                         " (ordem 0, B, C, D, E, G, H, K, 1, 9)");
            vistos_ += bloco;
        }
        atual_ = bloco;
        aberturaEsperada_ = std::string(1, bloco) + "001";
        fechaAncestrais(1);
    } else if (fechados_.find(bloco) != std::string::npos && reg != "9999") {
        erro(n, reg, "", std::string("registro depois do ") + bloco + "990");
    }
    // The expectation is dropped after the first line of the block, right or wrong, so a missing
    // opening gives one error and not one for each line.
    if (!aberturaEsperada_.empty()) {
        if (reg != aberturaEsperada_) erro(n, reg, "", "o bloco deve começar pelo registro " + aberturaEsperada_);
        aberturaEsperada_.clear();
    }
    // Counts the opening and closing lines too, and this happens before conteudo compares a 990
    // with it.
    ++linhasBloco_[bloco];
    if (reg.compare(1, 3, "990") == 0) {
        // 0990 also resolves the pending references. In block 9 the code 9990 matches this test,
        // while 9900 does not and counts as data.
        fechados_ += bloco;
        if (bloco == '0') bloco0Fechado();
    } else if (reg.compare(1, 3, "001") != 0 && reg != "9999") {
        ++dadosBloco_[bloco];
    }
}

// Closes open registers from the deepest until nivel of them are left. The index in pilha_ is the
// level, so fechaAncestrais(2) keeps levels 0 and 1. Missing children are looked for here because
// only now can no more arrive, and the error goes to the line of the parent.
void ConferenciaSped::fechaAncestrais(std::size_t nivel)
{
    while (pilha_.size() > nivel) {
        Ancestral& a = pilha_.back();
        // A slot without a register only fills a level that was not opened, and has nothing to
        // check.
        if (a.registro) {
            auto o = filhosObrigatorios().find(a.registro->codigo);
            if (o != filhosObrigatorios().end() && !a.filhos.count(o->second))
                erro(a.linha, a.registro->codigo, "", "falta o registro " + o->second + " deste período",
                     a.documento);
            // a document with values has its analytic lines (a coupon its items); a cancelled, denied or
            // unused one has none
            auto d = analiticosObrigatorios().find(a.registro->codigo);
            // A register without COD_SIT has an empty text here and so needs its analytic lines
            // like a regular document.
            const std::string& sit = a.codSit;
            if (d != analiticosObrigatorios().end() && !a.filhos.count(d->second) && sit != "02" && sit != "03" &&
                sit != "04" && sit != "05")
                erro(a.linha, a.registro->codigo, "",
                     std::string("falta o registro ") + (d->second == "C470" ? "de itens " : "analítico ") +
                         d->second + " do documento",
                     a.documento);
            if (!a.totalizadorComItens.empty() && !a.filhos.count("C425"))
                erro(a.linha, "C420", "COD_TOT_PAR",
                     "o totalizador " + ValorCitado(a.totalizadorComItens) +
                         " não tem o registro C425 dos seus itens, obrigatório no perfil B",
                     a.reducaoZ);
        }
        // Comes last, since a refers to the element that is removed.
        pilha_.pop_back();
    }
}

// Finds the parent of a line, checks its place and its number of occurrences, and makes it the
// open register of its level. Returns the line's own label or, if that is empty, the parent's.
std::string ConferenciaSped::hierarquia(long n, Registro& r, const std::string& documentoProprio)
{
    const int nivel = r.info->nivel;
    // A negative level leaves the open registers alone: the line has no known place among them.
    if (nivel < 0) return documentoProprio;
    if (nivel <= 1) {
        if (r.qtd > 1) erro(n, r.codigo, "", "o registro " + r.codigo + " só pode ocorrer uma vez no arquivo");
        // The opening register of a block becomes the parent of its level 2 lines. Slot 0 stays
        // empty, as level 0 is not used as a parent, and the closing registers of level 1 are not
        // put on the stack.
        if (nivel == 1 && r.codigo.compare(1, 3, "001") == 0) {
            fechaAncestrais(1);
            pilha_.resize(2);
            pilha_[1] = Ancestral{&r, n, {}, {}, {}, {}, {}};
        }
        return documentoProprio;
    }
    const std::size_t nv = static_cast<std::size_t>(nivel);
    // The parent of a level 3 line is in slot 2. The slot may be absent or empty when that level
    // was skipped, and pai is then null.
    Ancestral* pai = pilha_.size() >= nv && pilha_[nv - 1].registro ? &pilha_[nv - 1] : nullptr;
    std::string documento = documentoProprio;
    if (!pai) {
        erro(n, r.codigo, "",
             "registro de nível " + std::to_string(nivel) + " sem um registro pai de nível " +
                 std::to_string(nivel - 1) + " aberto");
    } else {
        if (!r.info->pai.empty() && pai->registro->codigo != r.info->pai)
            erro(n, r.codigo, "",
                 "deve estar sob o registro " + r.info->pai + ", está sob o " + pai->registro->codigo + " (linha " +
                     std::to_string(pai->linha) + ")",
                 pai->documento);
        // The count is also what fechaAncestrais consults for required children, so it grows even
        // when the parent is the wrong one or the limit is exceeded.
        const int vezes = ++pai->filhos[r.codigo];
        const std::string& card = r.info->ocorrencia;
        // 0 stands for no limit, which also covers occurrence texts not listed here.
        const int limite = card == "1" || card == "1:1" || card == "1 por arquivo" ? 1 : card == "1:4" ? 4 : 0;
        // Equality reports the excess once: with "1:4" the fifth occurrence gives the error and
        // the sixth is silent.
        if (limite > 0 && vezes == limite + 1)
            erro(n, r.codigo, "",
                 "ocorre mais de " + std::to_string(limite) + " vez(es) sob o mesmo " + pai->registro->codigo +
                     " (ocorrência " + card + ")",
                 pai->documento);
        if (documento.empty()) documento = pai->documento;
    }
    // Everything that uses pai comes before this point, because closing and adding elements of
    // pilha_ can leave the pointer dangling. A level 3 line closes the open registers of level 3
    // and deeper.
    fechaAncestrais(nv);
    // Adds empty slots if levels were skipped, so that the new element lands at the index equal to
    // its level.
    pilha_.resize(nv);
    pilha_.push_back(Ancestral{&r, n, documento, {}, std::string(valor(r, "COD_SIT")), {}, {}});
    return documento;
}

// The registers whose older layouts are today's field list cut at their count (0200 before CEST; 0220
// before COD_BARRA; C170 before VL_ABAT_NT; C500 before its NF3e fields; D100 before COD_MUN_ORIG and
// COD_MUN_DEST; 1010 before the GIAF answers): such a line is read as a current one whose missing fields
// are absent. They are appended empty to v_, which makes them 0 in a sum and skips a rule that needs them;
// camposNaLinha_ keeps where the line ended, so that none of them is required. A 0200 must be read so:
// the item it opens is what its 0220 conversions are kept per.
bool ConferenciaSped::lidaPeloLeiauteAtual(const Registro& r)
{
    // Set for each line that gets here, including the complete ones, as confereCampos takes its
    // upper bound from it.
    camposNaLinha_ = v_.size();
    if (v_.size() == r.campos->size()) return true;
    const CodigoRegistro& reg = r.codigo;
    const bool cortado =
        reg == "0200" || reg == "0220" || reg == "C170" || reg == "C500" || reg == "D100" || reg == "1010";
    // A line longer than the current list cannot be one cut at its end, and the registers not
    // named above may have had fields moved.
    if (!cortado || v_.size() > r.campos->size()) return false;
    v_.resize(r.campos->size());
    return true;
}

bool ConferenciaSped::confereQtdCampos(long n, Registro& r)
{
    const int tem = static_cast<int>(v_.size());
    // codVer_ is empty until the content of 0000 has been read, so 0000 itself is counted against
    // the layout without a version.
    std::optional<int> esperado = codVer_.empty() ? leiaute_.numCampos(r.codigo)
                                                                        : leiaute_.numCampos(r.codigo, codVer_);
    if (!esperado) {
        erro(n, r.codigo, "", "registro que o leiaute " + codVer_ + " não tem");
        return false;
    }
    if (tem != *esperado) {
        // Both figures include the register code, which v_ leaves out: a 0190 with two values is
        // shown as 3 fields.
        erro(n, r.codigo, "",
             std::to_string(tem + 1) + " campos, o leiaute" + (codVer_.empty() ? "" : " " + codVer_) + " tem " +
                 std::to_string(*esperado + 1));
        return false;
    }
    return true;
}

void ConferenciaSped::confereCampos(long n, Registro& r, const std::string& doc)
{
    // A document's lines take its situation and its direction (IND_OPER), which says which of the
    // layout's columns (entries, outputs) requires a field; a line without one is an output where the
    // layout requires its fields only of outputs. Only a regular document's (COD_SIT 00, or 01, a regular
    // document written late: the late cancelled and complementary ones are 03 and 07) empty required
    // field is an error: one that is not (cancelled, denied, unused, complementary, special regime)
    // leaves required fields empty, a warning. COD_PART is left out of
    // the errors (the guide spares it for consumers, NFC-e, BP-e and more), as are a BP-e's SUB and
    // IND_FRT, which it must leave empty.
    const bool filho = !r.documento && r.info->nivel >= 3;
    const std::string_view sit =
        r.codSit >= 0 ? v_[static_cast<std::size_t>(r.codSit)] : filho ? std::string_view(sitDoc_) : std::string_view();
    const bool regular = sit.empty() || sit == "00" || sit == "01";
    // 0 means that the direction is not known, and the layout's general requirement then decides.
    char op = filho ? operacao_ : 0;
    if (r.documento && r.indOper >= 0 && v_[static_cast<std::size_t>(r.indOper)].size() == 1)
        op = v_[static_cast<std::size_t>(r.indOper)][0];
    if (op == 0 && (r.soSaidas || r.leiauteDeSaidas)) op = '1';
    const bool bpe = r.codigo == "D100" && r.codMod >= 0 && v_[static_cast<std::size_t>(r.codMod)] == "63";
    // an NFC-e names no participant in C100
    const bool nfce = r.codigo == "C100" && r.codMod >= 0 && v_[static_cast<std::size_t>(r.codMod)] == "65";
    // The bound is where the line really ended and not v_.size(), which would take the appended
    // fields for empty ones.
    for (std::size_t i = 0; i < camposNaLinha_; ++i) {
        const CampoLeiaute& c = (*r.campos)[i];
        std::string_view v = v_[i];
        if (v.empty()) {
            if (vazioNaFormaCurta(r, c.codigo)) continue; // the guide's short form has it empty
            if (nfce && c.codigo == "COD_PART") continue;
            // An entry and an output each read their own column. Example: a field required only of
            // outputs is no problem in a line with op '0'.
            const bool exigido = op == '0' ? c.exigidoEntrada : op == '1' ? c.exigidoSaida : c.exigidoSempre;
            if (exigido && regular && c.codigo != "COD_PART" && !(bpe && (c.codigo == "SUB" || c.codigo == "IND_FRT")))
                erro(n, r.codigo, c.codigo, "campo obrigatório vazio", doc);
            else if (exigido || (c.obrigatorio && op != '0' && op != '1'))
                aviso(n, r.codigo, c.codigo, "campo obrigatório vazio", doc);
            continue;
        }
        // Surrounding blanks end the check of the field, as formato would report the same value
        // again, for example as not being a number.
        if (branco(v.front()) || branco(v.back())) {
            erro(n, r.codigo, c.codigo, ValorCitado(v) + " tem brancos no início ou no fim", doc);
            continue;
        }
        std::string problema = formato(c, v);
        if (!problema.empty()) erro(n, r.codigo, c.codigo, std::move(problema), doc);
    }
}

// Checks what the values mean and keeps what later lines need: the version from 0000, the item for
// its 0220, and the lines of block 9. It relies on v_ being as long as the field list.
void ConferenciaSped::conteudo(long n, Registro& r, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    for (const auto& [pos, alvo] : r.referencias) {
        std::string_view v = v_[static_cast<std::size_t>(pos)];
        if (v.empty()) continue;
        // Once block 0 is complete, a known code is marked as used here without building a
        // Referencia, which copies several strings. A code not found goes on to confereReferencia,
        // which reports it.
        if (bloco0Completo_) {
            auto d = declarados_.find(alvo);
            if (d != declarados_.end()) {
                auto c = d->second.find(v);
                if (c != d->second.end()) {
                    c->second.usado = true;
                    continue;
                }
            }
        }
        // The value is copied because a pending reference is checked after the text of its line is
        // gone.
        Referencia ref{n, reg, (*r.campos)[static_cast<std::size_t>(pos)].codigo, alvo, std::string(v), doc};
        if (bloco0Completo_)
            confereReferencia(ref);
        else
            pendentes_.push_back(std::move(ref));
    }
    for (int pos : r.cnpjCpf) {
        std::string_view v = v_[static_cast<std::size_t>(pos)];
        const std::string& campo = (*r.campos)[static_cast<std::size_t>(pos)].codigo;
        // Skips empty values and those with other characters. The length then decides the kind: 14
        // digits are checked as a CNPJ and 11 as a CPF, whatever the field is called.
        if (!digitos(v)) continue;
        if (v.size() == 14 && !cnpjValido(v))
            erro(n, reg, campo, "CNPJ " + ValorCitado(v) + " com dígitos verificadores errados", doc);
        else if (v.size() == 11 && !cpfValido(v))
            erro(n, reg, campo, "CPF " + ValorCitado(v) + " com dígitos verificadores errados", doc);
    }
    for (int pos : r.chaves) {
        std::string_view v = v_[static_cast<std::size_t>(pos)];
        const CampoLeiaute& c = (*r.campos)[static_cast<std::size_t>(pos)];
        const bool tamanhoConferido = c.tamanhoValor == 44 && c.tamanhoValorExato; // the form check says it
        // With a fixed size of 44, formato already reported any other length, so only the digit is
        // checked here. In a field without that size, a wrong length is reported by this test.
        if (!v.empty() && (v.size() == 44 || !tamanhoConferido) && !chaveValida(v))
            erro(n, reg, (*r.campos)[static_cast<std::size_t>(pos)].codigo,
                 "chave de acesso " + ValorCitado(v) + " com dígito verificador errado ou caracteres que não são dígitos",
                 doc);
    }

    if (reg == "0000" || reg == "0150") {
        std::string_view cnpj = valor(r, "CNPJ"), cpf = valor(r, "CPF");
        if (!cnpj.empty() && !cpf.empty()) erro(n, reg, "CPF", "CNPJ e CPF não podem ser ambos informados", doc);
        if (reg == "0000" && cnpj.empty() && cpf.empty()) erro(n, reg, "CNPJ", "informe o CNPJ ou o CPF", doc);
    }
    if (reg == "0000") {
        codVer_ = std::string(valor(r, "COD_VER"));
        // A version that is not a number gives -1, which fails the tests for a minimum version and
        // leaves out the rules tied to one.
        versao_ = static_cast<int>(contagem(codVer_));
        std::optional<Data> ini = data(valor(r, "DT_INI")), fin = data(valor(r, "DT_FIN"));
        // A period shorter than its month is allowed when activities start or stop, which the file cannot
        // tell: only a warning. A period across months is an error.
        if (ini && ini->dia != 1) aviso(n, reg, "DT_INI", "o período não começa no primeiro dia do mês");
        // The tests go from the worst to the mildest and at most one is reported. 01012024 to
        // 05022024 is an error of month, while 01012024 to 30012024 only warns, as January has 31
        // days.
        if (ini && fin && (fin->mes != ini->mes || fin->ano != ini->ano))
            erro(n, reg, "DT_FIN", "o período não termina no mês de DT_INI");
        else if (ini && fin && fin->dia < ini->dia)
            erro(n, reg, "DT_FIN", "o período termina antes de começar");
        else if (ini && fin && fin->dia != DataHora::diasNoMes(fin->mes, fin->ano))
            aviso(n, reg, "DT_FIN", "o período não termina no último dia do mês");
        // Outside these years COD_VER is not compared with the period.
        if (fin && fin->ano >= 2012 && fin->ano <= 2026) {
            const std::string esperada = CodVersaoLeiaute(DataHora{fin->ano, fin->mes, fin->dia});
            if (codVer_ != esperada)
                erro(n, reg, "COD_VER",
                     "versão " + ValorCitado(codVer_) + ", o leiaute em vigor no período é o " + esperada);
        }
    }
    if (reg == "0200") {
        // The 0220 lines that follow are checked against this unit and this set, so both start
        // anew with each 0200.
        unidItem_ = std::string(valor(r, "UNID_INV"));
        conversoesItem_.clear();
    }
    if (reg == "0220") {
        std::string_view u = valor(r, "UNID_CONV");
        if (!u.empty() && u == unidItem_)
            erro(n, reg, "UNID_CONV", "converte a própria unidade do item " + ValorCitado(u), doc);
        if (!u.empty() && !conversoesItem_.insert(std::string(u)).second)
            erro(n, reg, "UNID_CONV", "unidade " + ValorCitado(u) + " repetida no mesmo item", doc);
    }
    if (reg == "C100") analiticasDoc_.clear();
    if (reg == "C190") {
        // The bar cannot occur inside a field, as it separates them, so joining the three values
        // with it cannot make two different combinations equal.
        std::string chave = std::string(valor(r, "CST_ICMS")) + "|" + std::string(valor(r, "CFOP")) + "|" +
                            std::string(valor(r, "ALIQ_ICMS"));
        if (!analiticasDoc_.insert(chave).second)
            erro(n, reg, "", "C190 repetido para o mesmo CST, CFOP e alíquota do documento", doc);
    }

    // frames and block 9
    if (r.info->nivel == 1 && !v_.empty()) {
        const char bloco = reg[0];
        if (reg.compare(1, 3, "001") == 0) {
            aberturas_[bloco] = {n, std::string(v_[0])};
        } else if (bloco == '9') {
            // 9999 still adds a line to block 9 after this register, so its count is kept for fim.
            // The other 990 registers are compared at once.
            q9990_ = {n, std::string(v_[0])};
        } else if (reg.compare(1, 3, "990") == 0 && contagem(v_[0]) != linhasBloco_[bloco]) {
            erro(n, reg, "", std::string("o bloco ") + bloco + " tem " + std::to_string(linhasBloco_[bloco]) +
                                 " linhas, o " + reg + " diz " + ValorCitado(v_[0]));
        }
    }
    // The counts are compared in fim, since 9990 and 9999 come after these lines and are counted
    // as well.
    if (reg == "9900" && v_.size() >= 2) linhas9900_.emplace_back(n, std::string(v_[0]), std::string(v_[1]));
    if (reg == "9999" && !v_.empty()) q9999_ = {n, std::string(v_[0])};
}

void ConferenciaSped::declara(long n, const Registro& r, const std::string& doc)
{
    auto d = declaracoes().find(r.codigo);
    if (d == declaracoes().end() || v_.empty() || v_[0].empty()) return;
    auto& codigos = declarados_[r.codigo];
    auto ja = codigos.find(v_[0]);
    // The first declaration stays, with its line and its mark of use; the repeated one is only
    // reported.
    if (ja != codigos.end())
        erro(n, r.codigo, d->second, ValorCitado(v_[0]) + " já declarado na linha " + std::to_string(ja->second.linha),
             doc);
    else
        codigos.emplace(std::string(v_[0]), Declarado{n, false, doc});
}

// Marks the declared code as used or reports the reference at the line where it was made, which
// may be far above the current one.
void ConferenciaSped::confereReferencia(const Referencia& ref)
{
    auto d = declarados_.find(ref.alvo);
    if (d != declarados_.end()) {
        auto c = d->second.find(ref.valor);
        if (c != d->second.end()) {
            c->second.usado = true;
            return;
        }
    }
    erro(ref.linha, ref.registro, ref.campo, ValorCitado(ref.valor) + " não declarado no registro " + ref.alvo,
         ref.documento);
}

void ConferenciaSped::bloco0Fechado()
{
    // Block 0 can be closed by 0990, by the change to another block and by fim; only the first
    // call does the work.
    if (bloco0Completo_) return;
    bloco0Completo_ = true;
    // References made inside block 0 wait until here because the register that declares the code
    // may come after its use.
    for (const Referencia& ref : pendentes_)
        confereReferencia(ref);
    pendentes_.clear();
    pendentes_.shrink_to_fit();
}

void ConferenciaSped::fechaSomas(const Registro& r)
{
    const int nivel = r.info->nivel;
    // A group ends when the line is of another block or at a level no deeper than the given one.
    // For C100 the limit is 2: a C190, at level 3, keeps it open, while the next C100 or C990
    // closes it.
    auto fecha = [&](char bloco, int nivelPai) { return r.codigo[0] != bloco || (nivel >= 0 && nivel <= nivelPai); };
    if (c100_.aberto && fecha('C', 2)) fechaC100();
    if (h005_.aberto && fecha('H', 2)) fechaH005();
    if (e110_.aberto && fecha('E', 3)) fechaE110();
    fechaSomasDoGuia(r);
    fechaDifal(r);
}

void ConferenciaSped::somas(long n, Registro& r, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    if (reg == "C100") {
        const std::string_view sit = r.codSit >= 0 ? v_[static_cast<std::size_t>(r.codSit)] : std::string_view();
        // cancelled, denied and unused numbers carry no amounts; a short C100 (special regime, COD_SIT 08)
        // leaves VL_DOC empty while its C190 still sum the items
        if (sit == "02" || sit == "03" || sit == "04" || sit == "05" || valor(r, "VL_DOC").empty()) return;
        c100_ = GrupoC100{};
        c100_.aberto = true;
        c100_.linha = n;
        c100_.documento = doc;
        c100_.doc = numero(r, "VL_DOC");
    } else if (reg == "C190" && c100_.aberto) {
        c100_.opr += numero(r, "VL_OPR");
        ++c100_.filhos;
    } else if (reg == "H005") {
        h005_ = GrupoH005{};
        h005_.aberto = true;
        h005_.linha = n;
        h005_.dtInv = std::string(valor(r, "DT_INV"));
        // Both texts are copied for the message of fechaH005, which runs when the H005 line is no
        // longer current.
        h005_.vlInvTexto = std::string(valor(r, "VL_INV"));
        h005_.vlInv = numero(r, "VL_INV");
    } else if (reg == "H010" && h005_.aberto) {
        h005_.itens += numero(r, "VL_ITEM");
    } else if (reg == "E110") {
        const Decimal debitos = numero(r, "VL_TOT_DEBITOS") + numero(r, "VL_AJ_DEBITOS") +
                                numero(r, "VL_TOT_AJ_DEBITOS") + numero(r, "VL_ESTORNOS_CRED");
        const Decimal creditos = numero(r, "VL_TOT_CREDITOS") + numero(r, "VL_AJ_CREDITOS") +
                                 numero(r, "VL_TOT_AJ_CREDITOS") + numero(r, "VL_ESTORNOS_DEB") +
                                 numero(r, "VL_SLD_CREDOR_ANT");
        // the guide's fields 11, 13 and 14: the deductions lower the ICMS to collect down to zero, and what
        // they exceed it by is carried forward with the credit balance (as E210 and E310 do)
        const Decimal zero(0);
        const Decimal deducoes = numero(r, "VL_TOT_DED");
        // With debits 1000, credits 700 and deductions 400, apurado is 300, recolher is 0 because
        // the deductions exceed it, and transportar is 700 + 400 - 1000 = 100.
        const Decimal apurado = debitos > creditos ? debitos - creditos : zero;
        const Decimal recolher = apurado > deducoes ? apurado - deducoes : zero;
        const Decimal transportar = creditos + deducoes > debitos ? creditos + deducoes - debitos : zero;
        auto exige = [&](std::string_view campo, const Decimal& esperado, const char* formula) {
            // An empty field reads as 0 and so agrees with an expected 0.
            if (numero(r, campo) != esperado)
                erro(n, reg, campo,
                     ValorCitado(valor(r, campo)) + ", a fórmula do leiaute (" + formula + ") dá " + moeda(esperado),
                     doc);
        };
        exige("VL_SLD_APURADO", apurado, "débitos menos créditos, se positivo");
        exige("VL_ICMS_RECOLHER", recolher, "VL_SLD_APURADO - VL_TOT_DED, se positivo");
        exige("VL_SLD_CREDOR_TRANSPORTAR", transportar, "créditos e deduções menos débitos, se positivo");
        e110_ = GrupoE110{};
        e110_.aberto = true;
        e110_.linha = n;
        // Takes the amount the line declares and not the one computed above, so an error in the
        // formula does not bring a second one for the E116 lines.
        e110_.esperado = numero(r, "VL_ICMS_RECOLHER") + numero(r, "DEB_ESP");
    } else if (reg == "E116" && e110_.aberto) {
        e110_.e116 += numero(r, "VL_OR");
        ++e110_.filhos;
    }
}

void ConferenciaSped::fechaC100()
{
    c100_.aberto = false;
    // the taxes against C190 are errors (confere_sped_somas.cpp); the total is the guide's warning
    if (c100_.filhos == 0) return;
    // One cent for each C190, as each may have been rounded: three lines allow a difference of up
    // to 0,03, that value included.
    const Decimal tolerancia = Decimal::deTextoBr("0,01").value_or(Decimal(0)) * Decimal(c100_.filhos);
    auto difere = [&](const Decimal& a, const Decimal& b) { return (a > b ? a - b : b - a) > tolerancia; };
    if (difere(c100_.doc, c100_.opr))
        aviso(c100_.linha, "C100", "VL_DOC",
              moeda(c100_.doc) + ", a soma de VL_OPR dos C190 é " + moeda(c100_.opr), c100_.documento);
}

void ConferenciaSped::fechaH005()
{
    h005_.aberto = false;
    // The comparison is exact and has no test for missing items: an H005 without H010 passes only
    // if its VL_INV is 0.
    if (h005_.vlInv != h005_.itens)
        erro(h005_.linha, "H005", "VL_INV",
             ValorCitado(h005_.vlInvTexto) + ", a soma de VL_ITEM dos H010 é " + moeda(h005_.itens),
             "inventário de " + textoDe(h005_.dtInv));
}

void ConferenciaSped::fechaE110()
{
    e110_.aberto = false;
    // An E110 that owes nothing needs no E116, since both sides are then 0.
    if (e110_.esperado != e110_.e116)
        erro(e110_.linha, "E110", "VL_ICMS_RECOLHER",
              "VL_ICMS_RECOLHER + DEB_ESP somam " + moeda(e110_.esperado) + ", a soma de VL_OR dos E116 é " +
                  moeda(e110_.e116));
}

// Ends the check: closes what the last line left open, then makes the comparisons that need the
// whole file. The open sums and registers come first, as no later line will close them.
void ConferenciaSped::fim()
{
    if (c100_.aberto) fechaC100();
    if (h005_.aberto) fechaH005();
    if (e110_.aberto) fechaE110();
    fimDasSomasDoGuia();
    fimDoDifal();
    fechaChaves();
    fechaAncestrais(0);
    // Must come before codigosSemUso, because resolving the pending references is what marks their
    // codes as used.
    bloco0Fechado();
    codigosSemUso();
    fechaPeriodosDeApuracao();
    fechaIntervalos();
    // block 1 always has its 1010, in the layouts that have it
    const auto bloco1 = aberturas_.find('1');
    const auto r1010 = registros_.find("1010");
    // An entry can exist with no line counted in it, so qtd is tested besides presence. The call
    // to numCampos is a question here: it has a value only when the layout has the register.
    if (bloco1 != aberturas_.end() && (r1010 == registros_.end() || r1010->second.qtd == 0) &&
        (codVer_.empty() ? leiaute_.numCampos("1010") : leiaute_.numCampos("1010", codVer_)))
        erro(bloco1->second.first, "1001", "", "falta o registro 1010, que o bloco 1 sempre tem");
    fecha1010();
    // from layout 017 a block K with data has its K010
    const auto blocoK = aberturas_.find('K');
    const auto rK010 = registros_.find("K010");
    if (blocoK != aberturas_.end() && blocoK->second.second == "0" && versao_ >= 17 &&
        (rK010 == registros_.end() || rK010->second.qtd == 0))
        erro(blocoK->second.first, "K001", "", "falta o registro K010, obrigatório quando o K001 tem IND_MOV 0");
    // the registers every file has exactly once (a second one is refused where it is read)
    if (totalLinhas_ > 0)
        for (const char* reg : {"0000", "0001", "0005", "0100", "0990"}) {
            const auto it = registros_.find(reg);
            if (it == registros_.end() || it->second.qtd == 0)
                erro(0, reg, "", std::string("falta o registro ") + reg + ", que todo arquivo tem uma vez");
        }
    fechaInventarioRestituicao();
    if (linhaRestituicao_ && !inventario06_)
        erro(linhaRestituicao_, regRestituicao_, "",
             "um arquivo com registros de ressarcimento ou complemento do ICMS-ST deve ter o inventário (H005) de "
             "MOT_INV 06 com DT_INV no dia anterior ao início do período");
    if (totalLinhas_ > 0 && ultimoReg_ != "9999") erro(ultimaLinha_, ultimoReg_, "", "a última linha deve ser o registro 9999");
    // Goes through the blocks that appeared. One without its 001 register is still checked for its
    // closing, but has no indicator to compare.
    for (char bloco : vistos_) {
        if (fechados_.find(bloco) == std::string::npos)
            erro(ultimaLinha_, std::string(1, bloco) + "990", "", std::string("o bloco ") + bloco + " não tem encerramento");
        auto a = aberturas_.find(bloco);
        if (a == aberturas_.end()) continue;
        const auto& [linhaAbertura, indicador] = a->second;
        const std::string abertura = std::string(1, bloco) + "001";
        const long dados = dadosBloco_[bloco];
        // An indicator other than 0 or 1 is reported alone; the two others are held against
        // dadosBloco_, which leaves out the opening and closing lines. IND_MOV 1 with 3 data lines
        // is an error, and so is 0 with none.
        if (indicador != "0" && indicador != "1")
            erro(linhaAbertura, abertura, "IND_MOV", "indicador " + ValorCitado(indicador) + ", deve ser 0 ou 1");
        else if (indicador == "1" && dados > 0)
            erro(linhaAbertura, abertura, "IND_MOV",
                 "indicador 1 (sem dados), mas o bloco tem " + std::to_string(dados) + " linha(s) de dados");
        else if (indicador == "0" && dados == 0)
            erro(linhaAbertura, abertura, "IND_MOV", "indicador 0 (com dados), mas o bloco não tem linha de dados");
    }
    if (totalLinhas_ > 0) {
        // Version 9 needs only the fixed blocks, version 12 also K, and version 13 also B. An
        // unreadable version, -1, adds none.
        std::string exigidos(kBlocosSempre);
        if (versao_ >= 10) exigidos += 'K';
        if (versao_ >= 13) exigidos += 'B';
        for (char bloco : kOrdemBlocos)
            if (exigidos.find(bloco) != std::string::npos && vistos_.find(bloco) == std::string::npos)
                erro(0, std::string(1, bloco) + "001", "", std::string("falta o bloco ") + bloco);
        if (versao_ >= 0 && versao_ < 13) {
            auto b = registros_.find("B001");
            if (b != registros_.end()) erro(0, "B001", "", "o bloco B não existe no leiaute " + codVer_);
        }
    }

    // block 9: one 9900 per register present, each with its count
    std::map<std::string, long, std::less<>> primeira;
    // primeira keeps the first 9900 of each register. A repeated one is reported and skipped, so
    // only the first count is compared.
    for (const auto& [n, reg, qtd] : linhas9900_) {
        auto ja = primeira.find(reg);
        if (ja != primeira.end()) {
            erro(n, "9900", "REG_BLC", "9900 repetido para " + reg + " (primeiro na linha " + std::to_string(ja->second) + ")");
            continue;
        }
        primeira.emplace(reg, n);
        auto it = registros_.find(reg);
        const long real = it == registros_.end() ? 0 : it->second.qtd;
        if (real == 0) {
            // a count of 0 for a register the file lacks agrees with its lines: nothing to act on
            if (contagem(qtd) != 0)
                erro(n, "9900", "QTD_REG_BLC", "registro " + ValorCitado(reg) + " não ocorre no arquivo, o 9900 diz " + ValorCitado(qtd));
        } else if (contagem(qtd) != real) {
            // A QTD_REG_BLC that is not a number reads as -1 and is reported here too, with its
            // text as written.
            erro(n, "9900", "QTD_REG_BLC",
                 "registro " + reg + ": " + ValorCitado(qtd) + ", o arquivo tem " + std::to_string(real) + " linha(s)");
        }
    }
    // When block 9 has neither 9001 nor a 9900, listing each register would bury the error about
    // the block itself. Registers outside the layout are passed over, as their lines were already
    // reported.
    if (!linhas9900_.empty() || registros_.count("9001"))
        for (const auto& [reg, r] : registros_)
            if (r.qtd > 0 && r.info && !primeira.count(reg))
                erro(ultimaLinha_, reg, "", "sem linha 9900 para as " + std::to_string(r.qtd) + " linha(s) do registro");
    // A line number of 0 means that no 9990 was read. The count includes 9999: one 9001, five
    // 9900, one 9990 and one 9999 make 8.
    if (q9990_.first > 0 && contagem(q9990_.second) != linhasBloco_['9'])
        erro(q9990_.first, "9990", "QTD_LIN_9",
             "o bloco 9 tem " + std::to_string(linhasBloco_['9']) + " linhas, o 9990 diz " + ValorCitado(q9990_.second));
    // totalLinhas_ includes the 9999 line itself and the lines whose register was refused, as they
    // have the outer bars.
    if (q9999_.first > 0 && contagem(q9999_.second) != totalLinhas_)
        erro(q9999_.first, "9999", "QTD_LIN",
             "o arquivo tem " + std::to_string(totalLinhas_) + " linhas, o 9999 diz " + ValorCitado(q9999_.second));
}

} // namespace ambrel::fiscal
