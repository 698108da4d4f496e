// The guide's rules on what the fields of a SPED Fiscal file say, for the rules the file alone can
// decide. The IBGE municipalities and CEST are read in confere_sped_tabelas.cpp; rules that need another
// table outside the file (countries, NCM, the adjustment codes of each state, the service list 4.6.3)
// are not applied.
#include "taxfiles/kernel/confere_sped.h"

#include "platform/encoding.h"
#include "taxfiles/kernel/inscricao_estadual.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <algorithm>
#include <cstdio>

namespace ambrel::fiscal {

namespace {

struct CampoDoRegistro {
    const char* registro;
    const char* campo;
};

// Fields the guide wants above zero whenever they are filled ("deve ser maior que “0” (zero)").
constexpr CampoDoRegistro kMaioresQueZero[] = {
    {"0220", "FAT_CONV"},      {"B020", "NUM_DOC"},        {"B030", "NUM_DOC_INI"},   {"C100", "NUM_DOC"},
    {"C112", "VL_DA"},         {"C113", "NUM_DOC"},        {"C114", "ECF_CX"},        {"C171", "QTDE"},
    {"C173", "VL_TAB_MAX"},    {"C176", "NUM_DOC_ULT_E"},  {"C176", "QUANT_ULT_E"},   {"C176", "VL_UNIT_ULT_E"},
    {"C176", "VL_UNIT_BC_ST"}, {"C176", "NUM_ITEM_ULT_E"}, {"C176", "ALIQ_ST_ULT_E"}, {"C180", "QUANT_CONV"},
    {"C181", "QUANT_CONV"},    {"C185", "QUANT_CONV"},     {"C186", "QUANT_CONV"},    {"C300", "NUM_DOC_INI"},
    {"C300", "NUM_DOC_FIN"},   {"C321", "VL_ITEM"},        {"C330", "QUANT_CONV"},    {"C380", "QUANT_CONV"},
    {"C405", "CRO"},           {"C405", "CRZ"},            {"C405", "NUM_COO_FIN"},   {"C425", "QTD"},
    {"C425", "VL_ITEM"},       {"C430", "QUANT_CONV"},     {"C460", "NUM_DOC"},       {"C460", "VL_DOC"},
    {"C465", "NUM_CCF"},       {"C470", "QTD"},            {"C470", "VL_ITEM"},       {"C480", "QUANT_CONV"},
    {"C500", "NUM_DOC"},       {"C600", "QTD_CONS"},       {"C601", "NUM_DOC_CANC"},  {"C610", "QTD"},
    {"C700", "NRO_ORD_INI"},   {"C815", "QUANT_CONV"},     {"C870", "QTD"},           {"C880", "QUANT_CONV"},
    {"D100", "NUM_DOC"},       {"D130", "VL_LIQ_FRT"},     {"D130", "VL_FRT"},        {"D162", "NUM_DOC"},
    {"D162", "VL_MERC"},       {"D180", "NUM_DOC"},        {"D300", "NUM_DOC_INI"},   {"D300", "NUM_DOC_FIN"},
    {"D300", "VL_OPR"},        {"D300", "VL_SERV"},        {"D301", "NUM_DOC_CANC"},  {"D350", "ECF_CX"},
    {"D355", "CRO"},           {"D355", "CRZ"},            {"D355", "NUM_COO_FIN"},   {"D400", "NUM_DOC"},
    {"D400", "VL_DOC"},        {"D410", "NUM_DOC_INI"},    {"D410", "NUM_DOC_FIN"},   {"D411", "NUM_DOC_CANC"},
    {"D500", "NUM_DOC"},       {"D600", "QTD_CONS"},       {"D700", "NUM_DOC"},       {"E113", "NUM_DOC"},
    {"E220", "VL_AJ_APUR"},    {"E240", "NUM_DOC"},        {"E311", "VL_AJ_APUR"},    {"E313", "NUM_DOC"},
    {"E313", "VL_AJ_ITEM"},    {"E531", "NUM_DOC"},        {"K220", "QTD_ORI"},       {"K220", "QTD_DEST"},
    {"K291", "QTD"},           {"K292", "QTD"},            {"K301", "QTD"},           {"K302", "QTD"},
    {"1105", "NUM_DOC"},       {"1110", "NUM_DOC"},        {"1110", "QTD"},           {"1400", "VALOR"},
    {"1500", "NUM_DOC"},       {"1500", "VL_DOC"},         {"1500", "VL_FORN"},       {"1923", "NUM_DOC"},
    {"C420", "NR_TOT"},
};

// Dates the guide wants within DT_INI .. DT_FIN of 0000.
constexpr CampoDoRegistro kNoPeriodo[] = {
    {"0175", "DT_ALT"}, {"B030", "DT_DOC"}, {"C700", "DT_DOC_INI"}, {"E100", "DT_INI"}, {"E100", "DT_FIN"},
    {"E200", "DT_INI"}, {"E200", "DT_FIN"}, {"E300", "DT_INI"},     {"E300", "DT_FIN"}, {"E500", "DT_INI"},
    {"E500", "DT_FIN"}, {"K100", "DT_INI"}, {"K100", "DT_FIN"},
};

// Dates the guide wants not after DT_FIN of 0000 ("menor ou igual ao valor do campo DT_FIN"): only the
// registers whose field text says so (a D100's DT_A_P, a C113's or E113's DT_DOC have no such rule).
constexpr CampoDoRegistro kAteFim[] = {
    {"0500", "DT_ALT"},     {"0600", "DT_ALT"}, {"B020", "DT_DOC"}, {"C100", "DT_DOC"},     {"C100", "DT_E_S"},
    {"C300", "DT_DOC"},     {"C405", "DT_DOC"}, {"C500", "DT_DOC"}, {"C500", "DT_E_S"},     {"C600", "DT_DOC"},
    {"C700", "DT_DOC_FIN"}, {"C800", "DT_DOC"}, {"C860", "DT_DOC"}, {"D100", "DT_DOC"},     {"D162", "DT_DOC"},
    {"D180", "DT_DOC"},     {"D300", "DT_DOC"}, {"D355", "DT_DOC"}, {"D400", "DT_DOC"},     {"D410", "DT_DOC"},
    {"D500", "DT_DOC"},     {"D530", "DT_INI_SERV"}, {"D530", "DT_FIN_SERV"}, {"D600", "DT_DOC"},
    {"D695", "DT_DOC_INI"}, {"D695", "DT_DOC_FIN"}, {"D700", "DT_DOC"}, {"D700", "DT_E_S"},  {"1100", "DT_DE"},
    {"1100", "DT_RE"},      {"1100", "DT_CHC"}, {"1100", "DT_AVB"}, {"1105", "DT_DOC"},     {"1391", "DT_REGISTRO"},
    {"1500", "DT_DOC"},
};

// The item registers whose CFOP's first digit is the same for all the items of a document (the guide
// says it of C170, C185, C510, D510, D610 and 1510, not of the analytic lines).
constexpr const char* kMesmoDigitoCfop[] = {"C170", "C185", "C510", "D510", "D610", "1510"};

// Registers of outputs only, whose CFOP starts with 5, 6 or 7 (C185: the guide's outputs of C180's
// items; the ECF, CF-e and their analytics: 5 only, checked as outputs).
constexpr const char* kSoSaidas[] = {"C185", "C320", "C321", "C390", "C470", "C490", "C850", "C870", "C890",
                                     "D300", "D390", "D410", "D490"};

bool tem(const CampoDoRegistro* de, const CampoDoRegistro* ate, std::string_view reg, std::string_view campo)
{
    return std::any_of(de, ate, [&](const CampoDoRegistro& c) { return reg == c.registro && campo == c.campo; });
}

bool soSaidas(std::string_view reg)
{
    return std::any_of(std::begin(kSoSaidas), std::end(kSoSaidas), [&](const char* c) { return reg == c; });
}

bool digitos(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ddmmaaaa as aaaammdd; 0 when it is not eight digits (the form check reports that).
int aaaammdd(std::string_view s)
{
    if (s.size() != 8 || !digitos(s)) return 0;
    auto n = [&](std::size_t p, std::size_t t) {
        int v = 0;
        for (std::size_t i = p; i < p + t; ++i)
            v = v * 10 + (s[i] - '0');
        return v;
    };
    return n(4, 4) * 10000 + n(2, 2) * 100 + n(0, 2);
}

std::string dataBr(int d)
{
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
    return b;
}

// A number of the file ("1234,56") compared with zero: -1, 0, 1; 0 for an unreadable one.
int sinal(std::string_view s)
{
    bool negativo = !s.empty() && s.front() == '-';
    for (char c : s)
        if (c >= '1' && c <= '9') return negativo ? -1 : 1;
    return 0;
}

// A rate of the file compared with a whole number of percent: the part before the comma, then the
// decimals.
bool acimaDe(std::string_view s, int limite)
{
    if (s.empty() || s.front() == '-') return false;
    const std::size_t virgula = s.find(',');
    std::string_view inteira = s.substr(0, virgula);
    while (inteira.size() > 1 && inteira.front() == '0')
        inteira.remove_prefix(1);
    if (!digitos(inteira)) return false;
    const std::string lim = std::to_string(limite);
    if (inteira.size() != lim.size()) return inteira.size() > lim.size();
    if (inteira != lim) return inteira > std::string_view(lim);
    return virgula != std::string_view::npos && sinal(s.substr(virgula + 1)) > 0;
}

// The value of a number without the zeros on its left ("001" -> "1", "000" -> "0").
std::string_view semZeros(std::string_view s)
{
    while (s.size() > 1 && s.front() == '0')
        s.remove_prefix(1);
    return s;
}

// The registers of the ICMS-ST restitution and complement, which ask for an inventory of motive 06.
bool restituicaoSt(std::string_view reg)
{
    for (const char* r : {"C180", "C181", "C185", "C186", "C330", "C380", "C430", "C480", "C815", "C870"})
        if (reg == r) return true;
    return false;
}

// The totalizers whose C425 the guide makes required: Tnnnn, xxTnnnn, Fn, In and Nn.
bool totalizadorComItens(std::string_view tot)
{
    if (tot.size() == 5 && tot[0] == 'T') return digitos(tot.substr(1));
    if (tot.size() == 7 && tot[2] == 'T') return digitos(tot.substr(0, 2)) && digitos(tot.substr(3));
    return tot.size() >= 2 && (tot[0] == 'F' || tot[0] == 'I' || tot[0] == 'N') && digitos(tot.substr(1));
}

std::string lista(const std::vector<std::string>& v)
{
    std::string t;
    for (const std::string& s : v)
        t += (t.empty() ? "" : ", ") + s;
    return t;
}

} // namespace

std::string ConferenciaSped::reducaoZAberta() const
{
    return "ECF do caixa " + ecfCaixa_ + ", redução Z do dia " +
           (aaaammdd(ecfDia_) ? dataBr(aaaammdd(ecfDia_)) : ValorCitado(ecfDia_));
}

void ConferenciaSped::preparaRegras(Registro& r)
{
    for (std::size_t i = 0; i < r.campos->size(); ++i) {
        const std::string& c = (*r.campos)[i].codigo;
        const int pos = static_cast<int>(i);
        if (const std::vector<std::string>* v = ValoresValidosEfd(r.codigo, c)) r.valoresValidos.emplace_back(pos, v);
        if (tem(std::begin(kMaioresQueZero), std::end(kMaioresQueZero), r.codigo, c)) r.maiorQueZero.push_back(pos);
        if (tem(std::begin(kNoPeriodo), std::end(kNoPeriodo), r.codigo, c))
            r.noPeriodo.push_back(pos);
        else if (tem(std::begin(kAteFim), std::end(kAteFim), r.codigo, c))
            r.ateFim.push_back(pos);
        if (c.rfind("COD_MUN", 0) == 0) r.municipios.push_back(pos);
        if (c == "CFOP") r.cfop = pos;
        if (c == "CST_ICMS") r.cst = pos;
        if (c == "IND_OPER") r.indOper = pos;
        if (c == "IND_EMIT") r.indEmit = pos;
        if (c == "COD_MOD") r.codMod = pos;
        if (c == "DT_DOC") r.dtDoc = pos;
        if (c == "DT_E_S") r.dtES = pos;
        if (c == "QTD") r.quantidade = pos;
        if (c == "ALIQ_ICMS" || c == "ALIQ_ISS") r.aliquota = pos;
        if (r.chaveDoc < 0 && (c == "CHV_NFE" || c == "CHV_CTE" || c == "CHV_CFE" || c == "CHV_DOCE"))
            r.chaveDoc = pos;
    }
    r.documento = r.info && r.info->nivel == 2 && (r.indOper >= 0 || r.codMod >= 0);
    r.soSaidas = soSaidas(r.codigo);
    r.leiauteDeSaidas =
        std::none_of(r.campos->begin(), r.campos->end(), [](const CampoLeiaute& c) { return c.exigidoEntrada; }) &&
        std::any_of(r.campos->begin(), r.campos->end(), [](const CampoLeiaute& c) { return c.exigidoSaida; });
    preparaProdutos(r);
}

// The document the following lines belong to: its direction, model, situation, issuer, date and
// freight, read by the current layout's positions. Without `posicoesAtuais` (a line of an older layout
// whose fields moved) the lines below know nothing of it, never the document before it.
void ConferenciaSped::abreDocumento(const Registro& r, bool posicoesAtuais)
{
    operacao_ = 0;
    modDoc_.clear();
    sitDoc_.clear();
    digitoCfop_ = 0;
    dtDocDoc_ = 0;
    freteDoc_.clear();
    emitenteDoc_ = 0;
    if (!r.documento || !posicoesAtuais) return;
    auto em = [&](int pos) {
        return pos >= 0 && static_cast<std::size_t>(pos) < v_.size() ? v_[static_cast<std::size_t>(pos)]
                                                                     : std::string_view();
    };
    freteDoc_.assign(valor(r, "IND_FRT"));
    const std::string_view emit = em(r.indEmit);
    emitenteDoc_ = emit.size() == 1 ? emit[0] : 0;
    std::string_view op = em(r.indOper);
    operacao_ = op.size() == 1 ? op[0] : 0;
    modDoc_ = std::string(em(r.codMod));
    sitDoc_ = std::string(em(r.codSit));
    dtDocDoc_ = aaaammdd(em(r.dtDoc));
}

void ConferenciaSped::regrasDoGuia(long n, Registro& r, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    auto em = [&](int pos) { return pos >= 0 ? v_[static_cast<std::size_t>(pos)] : std::string_view(); };
    auto nome = [&](int pos) -> const std::string& { return (*r.campos)[static_cast<std::size_t>(pos)].codigo; };
    const int nivel = r.info->nivel;

    if (nivel >= 0 && nivel <= 2) abreDocumento(r, true);

    // The guide's list for C100 IND_FRT predates 2018; its field table adds own transport (3, 4) from then.
    static const std::vector<std::string> kFrete2018 = {"0", "1", "2", "3", "4", "9"};
    for (auto [pos, valores] : r.valoresValidos) {
        std::string_view v = em(pos);
        if (reg == "C100" && nome(pos) == "IND_FRT" && dtIni_ >= 20180101) valores = &kFrete2018;
        if (!v.empty() && std::find(valores->begin(), valores->end(), v) == valores->end())
            erro(n, reg, nome(pos), ValorCitado(v) + " fora dos valores válidos (" + lista(*valores) + ")", doc);
    }

    // D410 of series "9999": the guide wants its first number zero instead
    const bool semSerie = reg == "D410" && em(r.serie) == "9999";
    for (int pos : r.maiorQueZero) {
        std::string_view v = em(pos);
        if (semSerie && nome(pos) == "NUM_DOC_INI") {
            if (sinal(v) != 0) erro(n, reg, nome(pos), ValorCitado(v) + ": com SER 9999 deve ser zero", doc);
        } else if (reg == "D130" && freteDoc_ == "9") {
            continue; // without freight (D100 IND_FRT 9) the guide asks nothing of D130's amounts
        } else if (!v.empty() && sinal(v) <= 0) {
            erro(n, reg, nome(pos), ValorCitado(v) + ": deve ser maior que zero", doc);
        }
    }

    // the tax situation and the operation of an analytic or item line are never empty
    for (const int pos : {r.cst, r.cfop})
        if (pos >= 0 && em(pos).empty() && r.info->nivel >= 3)
            erro(n, reg, nome(pos), "campo obrigatório vazio numa linha de documento", doc);

    // codes in their tables
    std::string_view cst = em(r.cst);
    if (!cst.empty() && !CstIcmsValido(cst))
        erro(n, reg, "CST_ICMS", ValorCitado(cst) + " fora da tabela 4.3.1 (origem e tributação, ou código do Simples)",
             doc);
    std::string_view cfop = em(r.cfop);
    if (!cfop.empty()) {
        const char direcao = DirecaoCfop(cfop);
        const bool saida = r.soSaidas || (nivel >= 3 && operacao_ == '1');
        const bool entrada = !r.soSaidas && nivel >= 3 && operacao_ == '0';
        if (!direcao)
            erro(n, reg, "CFOP", ValorCitado(cfop) + " fora da tabela de CFOP", doc);
        else if (entrada && direcao != 'E')
            erro(n, reg, "CFOP", ValorCitado(cfop) + " de saída num documento de entrada (deve começar por 1, 2 ou 3)",
                 doc);
        else if (saida && direcao != 'S')
            erro(n, reg, "CFOP", ValorCitado(cfop) + " de entrada num documento de saída (deve começar por 5, 6 ou 7)",
                 doc);
        else if (modDoc_ == "65" && (reg == "C190" || reg == "C170") && cfop[0] != '5')
            // an item names itself: the analytic groups of an NFC-e it would fall into all start with 5
            erro(n, reg, "CFOP",
                 ValorCitado(cfop) +
                     (reg == "C170" ? " no item " + ValorCitado(valor(r, "NUM_ITEM")) + " (código " +
                                          ValorCitado(valor(r, "COD_ITEM")) + ")"
                                    : std::string()) +
                     ": a NFC-e só admite CFOP iniciado por 5",
                 doc);
        else if ((entrada || saida) && operacao_ &&
                 std::any_of(std::begin(kMesmoDigitoCfop), std::end(kMesmoDigitoCfop),
                             [&](const char* item) { return reg == item; })) {
            if (!digitoCfop_) {
                digitoCfop_ = cfop[0];
                linhaCfop_ = n;
            } else if (cfop[0] != digitoCfop_) {
                erro(n, reg, "CFOP",
                     ValorCitado(cfop) + ": o primeiro dígito difere do CFOP do item da linha " +
                         std::to_string(linhaCfop_) + " do mesmo documento (" + std::string(1, digitoCfop_) + "...)",
                     doc);
            }
        }
    }

    // conditional values of the items
    if (reg == "C170") {
        std::string_view qtd = em(r.quantidade);
        if (!qtd.empty() && (sitDoc_ == "06" || sitDoc_ == "07" ? sinal(qtd) < 0 : sinal(qtd) <= 0))
            erro(n, reg, "QTD", ValorCitado(qtd) + ": deve ser maior que zero", doc);
        std::string_view aliq = em(r.aliquota);
        const std::string_view trib = cst.size() == 3 ? cst.substr(1) : std::string_view();
        if (operacao_ == '1' && (trib == "00" || trib == "10" || trib == "20" || trib == "70") && sinal(aliq) <= 0)
            erro(n, reg, "ALIQ_ICMS",
                 ValorCitado(aliq) + ": numa saída com CST_ICMS " + std::string(cst) + " a alíquota deve ser maior que zero",
                 doc);
        // the tax is its base times its rate, to the cent: a warning, as the guide gives no rule
        const std::string_view base = valor(r, "VL_BC_ICMS"), icms = valor(r, "VL_ICMS");
        if (!base.empty() && !aliq.empty() && !icms.empty()) {
            const Decimal calculado = numero(r, "VL_BC_ICMS") * numero(r, "ALIQ_ICMS") / Decimal(100);
            const Decimal diferenca = numero(r, "VL_ICMS") - calculado;
            if (diferenca.abs() > *Decimal::deTexto("0.01"))
                aviso(n, reg, "VL_ICMS",
                      ValorCitado(icms) + ": VL_BC_ICMS " + ValorCitado(base) + " vezes ALIQ_ICMS " + ValorCitado(aliq) +
                          " dá " + calculado.arredondado(2).textoFixo(2, ','),
                      doc);
        }
    }
    // municipalities, CEST, K200, H005 of motive 01, adjustment codes and 1010 (confere_sped_tabelas.cpp)
    regrasDasTabelas(n, r, doc);
    // an NFC-e retains no ISS
    if (reg == "B020" && valor(r, "COD_MOD") == "65" && sinal(valor(r, "VL_ISS_RT")) != 0)
        erro(n, reg, "VL_ISS_RT", ValorCitado(valor(r, "VL_ISS_RT")) + ": deve ser zero numa NFC-e (COD_MOD 65)", doc);
    // the UF of the informant, of a collection document and of the ST and DIFAL apurações
    if (reg == "0000" || reg == "C112" || reg == "E200" || reg == "E300") {
        const std::string_view uf = valor(r, "UF");
        if (!uf.empty() && !UfValida(uf)) erro(n, reg, "UF", ValorCitado(uf) + " não é a sigla de uma UF", doc);
    }
    if (reg == "C112" && valor(r, "NUM_DA").empty() && valor(r, "COD_AUT").empty()) {
        erro(n, reg, "COD_AUT", "campo obrigatório quando NUM_DA está vazio", doc);
    } else if (reg == "C470") {
        const auto qtd = Decimal::deTextoBr(valor(r, "QTD")), canc = Decimal::deTextoBr(valor(r, "QTD_CANC"));
        if (qtd && canc && !(*canc < *qtd))
            erro(n, reg, "QTD_CANC",
                 ValorCitado(valor(r, "QTD_CANC")) + ": deve ser menor que QTD (" + std::string(valor(r, "QTD")) + ")",
                 doc);
    } else if (reg == "C800" && !valor(r, "CNPJ_CPF").empty()) {
        erro(n, reg, "CNPJ_CPF", ValorCitado(valor(r, "CNPJ_CPF")) + ": este campo não deve ser informado", doc);
    } else if (reg == "C460") {
        // 14 digits are a CNPJ, 11 a CPF (their check digits are checked with every CNPJ and CPF)
        const std::string_view adquirente = valor(r, "CPF_CNPJ");
        if (!adquirente.empty() && (!digitos(adquirente) || (adquirente.size() != 11 && adquirente.size() != 14)))
            erro(n, reg, "CPF_CNPJ", ValorCitado(adquirente) + ": deve ter 11 dígitos (CPF) ou 14 (CNPJ)", doc);
    } else if (reg == "C114") {
        const int dia = aaaammdd(valor(r, "DT_DOC"));
        if (dia > 0 && dtDocDoc_ > 0 && dia > dtDocDoc_)
            erro(n, reg, "DT_DOC", dataBr(dia) + " depois da data do documento (DT_DOC " + dataBr(dtDocDoc_) + " do C100)",
                 doc);
    } else if (reg == "C420") {
        // a taxed totalizer ("xxTnnnn", "xxSnnnn") carries its number xx in NR_TOT, 1 when it has none
        const std::string_view tot = valor(r, "COD_TOT_PAR"), nr = valor(r, "NR_TOT");
        const std::size_t letra = tot.find_first_of("TS");
        const bool tributado = letra != std::string_view::npos && letra <= 2 && tot.size() == letra + 5 &&
                               digitos(tot.substr(letra + 1)) && (letra == 0 || digitos(tot.substr(0, letra)));
        const std::string_view numero = letra == 0 ? std::string_view("1") : tot.substr(0, letra);
        if (tributado && nr.empty())
            erro(n, reg, "NR_TOT", "campo obrigatório para o totalizador tributado " + ValorCitado(tot), doc);
        else if (tributado && letra > 0 && semZeros(nr) != semZeros(numero))
            erro(n, reg, "NR_TOT",
                 ValorCitado(nr) + ": deve ser o número " + std::string(semZeros(numero)) + " do totalizador " +
                     ValorCitado(tot),
                 doc);
        if (nr.empty() && !valor(r, "DESCR_NR_TOT").empty())
            erro(n, reg, "DESCR_NR_TOT", "só deve ser informado com NR_TOT preenchido", doc);
        // its items follow it (C425) in profile B: checked when the totalizer closes
        if (perfil_ == "B" && sinal(valor(r, "VLR_ACUM_TOT")) > 0 && totalizadorComItens(tot) && !pilha_.empty() &&
            pilha_.back().linha == n) {
            pilha_.back().totalizadorComItens.assign(tot);
            pilha_.back().reducaoZ = reducaoZAberta();
        }
    } else if (reg == "C400") {
        ecfCaixa_.assign(valor(r, "ECF_CX"));
        ecfDia_.clear();
    } else if (reg == "C405") {
        ecfDia_.assign(valor(r, "DT_DOC"));
    } else if (reg == "0221") {
        // at least 1 item; exactly 1 when the atomic item is the 0200's own
        const std::string_view qtd = valor(r, "QTD_CONTIDA");
        const auto q = Decimal::deTextoBr(qtd);
        if (q && *q < Decimal(1))
            erro(n, reg, "QTD_CONTIDA", ValorCitado(qtd) + ": deve ser maior ou igual a 1", doc);
        else if (q && *q != Decimal(1) && valor(r, "COD_ITEM_ATOMICO") == item0200_)
            erro(n, reg, "QTD_CONTIDA",
                 ValorCitado(qtd) + ": deve ser 1 quando o item atômico é o próprio item do 0200", doc);
    } else if ((reg == "K200" && (valor(r, "IND_EST") == "1" || valor(r, "IND_EST") == "2")) ||
               (reg == "H010" && (valor(r, "IND_PROP") == "1" || valor(r, "IND_PROP") == "2"))) {
        // goods held by or owned by a third party name that party
        const char* indicador = reg == "K200" ? "IND_EST" : "IND_PROP";
        if (valor(r, "COD_PART").empty())
            erro(n, reg, "COD_PART",
                 std::string("campo obrigatório com ") + indicador + " " + std::string(valor(r, indicador)) +
                     " (estoque de ou com terceiros)",
                 doc);
    }
    if (reg == "B025") {
        std::string_view aliq = em(r.aliquota);
        if (acimaDe(aliq, 5)) erro(n, reg, "ALIQ_ISS", ValorCitado(aliq) + ": a alíquota do ISS é no máximo 5", doc);
    }
    if (reg == "0220" || reg == "0205" || reg == "0221") {
        auto d = declarados_.find("0200");
        if (d != declarados_.end()) {
            auto it = d->second.find(item0200_);
            if (it != d->second.end()) it->second.usado = true;
        }
    } else if (reg == "0200") {
        item0200_ = v_.empty() ? std::string() : std::string(v_[0]);
    }
    if (reg == "0200") {
        unidadesItem_[item0200_].estoque.assign(valor(r, "UNID_INV"));
        unidadesItem_[item0200_].tipo.assign(valor(r, "TIPO_ITEM"));
    } else if (reg == "0220") {
        unidadesItem_[item0200_].convertidas.emplace(valor(r, "UNID_CONV"));
    } else if (reg == "C170" || reg == "C425") {
        if (reg == "C170") itemC170_.assign(valor(r, "COD_ITEM"));
        confereUnidade(n, r, valor(r, "COD_ITEM"), doc);
    } else if (reg == "C180" || reg == "C181" || reg == "C185" || reg == "C186") {
        confereUnidade(n, r, itemC170_, doc);
    } else if (reg == "H010") {
        const auto it = unidadesItem_.find(valor(r, "COD_ITEM"));
        if (it != unidadesItem_.end() && valor(r, "UNID") != it->second.estoque)
            erro(n, reg, "UNID",
                 ValorCitado(valor(r, "UNID")) + ": deve ser a unidade de estoque do item no 0200 (" +
                     it->second.estoque + ")",
                 doc);
    }

    // dates against the period
    if (dtFin_ > 0) {
        for (int pos : r.ateFim) {
            const int d = aaaammdd(em(pos));
            // B020's services rendered fall within the period, those acquired only up to its end
            const bool periodo = reg == "B020" && em(r.indOper) == "1";
            if (d > dtFin_)
                erro(n, reg, nome(pos), dataBr(d) + " depois do fim do período (DT_FIN " + dataBr(dtFin_) + ")", doc);
            else if (periodo && d > 0 && d < dtIni_)
                erro(n, reg, nome(pos), dataBr(d) + " antes do início do período (DT_INI " + dataBr(dtIni_) + ")", doc);
        }
        for (int pos : r.noPeriodo) {
            const int d = aaaammdd(em(pos));
            if (d > 0 && (d < dtIni_ || d > dtFin_))
                erro(n, reg, nome(pos),
                     dataBr(d) + " fora do período " + dataBr(dtIni_) + " a " + dataBr(dtFin_) + " do registro 0000", doc);
        }
        if (reg == "H005") {
            const int inv = aaaammdd(valor(r, "DT_INV"));
            if (inv > dtFin_)
                erro(n, reg, "DT_INV", dataBr(inv) + " depois do fim do período (DT_FIN " + dataBr(dtFin_) + ")", doc);
            if (valor(r, "MOT_INV") == "06" && inv > 0 && DiaSeguinteAaaammdd(inv) == dtIni_) inventario06_ = true;
        } else if (restituicaoSt(reg) && !linhaRestituicao_) {
            linhaRestituicao_ = n;
            regRestituicao_ = reg;
        } else if (reg == "E116" || reg == "E250" || reg == "E316") {
            // the month of reference (mmaaaa) is not after the period's first month
            const std::string_view mes = valor(r, "MES_REF");
            if (mes.size() == 6 && digitos(mes)) {
                const int aaaamm = std::stoi(std::string(mes.substr(2))) * 100 + std::stoi(std::string(mes.substr(0, 2)));
                if (aaaamm > dtIni_ / 100)
                    erro(n, reg, "MES_REF", ValorCitado(mes) + ": depois do mês do início do período", doc);
            }
        }
        if (reg == "0205") {
            const int fim = aaaammdd(valor(r, "DT_FIM"));
            if (fim >= dtFin_)
                erro(n, reg, "DT_FIM", dataBr(fim) + ": deve ser anterior ao fim do período (DT_FIN " + dataBr(dtFin_) + ")",
                     doc);
        }
    }
    // an entry's date of entry: required of a regular document (00, 01); a complementary one's (06, 07)
    // only where the UF books by that date, a special regime's (08) optional (Exceções 3 and 4), which
    // the required fields' rule warns about
    if (reg == "C100" && em(r.indOper) == "0" && em(r.dtES).empty() && (sitDoc_ == "00" || sitDoc_ == "01"))
        erro(n, reg, "DT_E_S", "campo obrigatório vazio numa entrada", doc);
    const int dtDoc = aaaammdd(em(r.dtDoc)), dtES = aaaammdd(em(r.dtES));
    if (dtDoc > 0 && dtES > 0 && dtES < dtDoc) {
        // a document of a special regime (COD_SIT 08) may be issued after its entry or output: the
        // guide's "Advertência" (C100, Exceção 5)
        std::string texto = dataBr(dtES) + " anterior à data do documento (DT_DOC " + dataBr(dtDoc) + ")";
        if (sitDoc_ == "08")
            aviso(n, reg, "DT_E_S", std::move(texto) + ", admitida com COD_SIT 08 (regime especial)", doc);
        else
            erro(n, reg, "DT_E_S", std::move(texto), doc);
    }

    // D100's DT_DOC: "Se o Campo “COD_MOD” for igual a 07, 09, 10, 11, 26 ou 27, a data informada deverá
    // ser menor que 01/01/2019."
    if (reg == "D100") {
        const std::string_view mod = valor(r, "COD_MOD");
        const int dia = aaaammdd(valor(r, "DT_DOC"));
        if (dia >= 20190101 &&
            (mod == "07" || mod == "09" || mod == "10" || mod == "11" || mod == "26" || mod == "27"))
            erro(n, reg, "DT_DOC",
                 dataBr(dia) + ": um documento do modelo " + std::string(mod) +
                     " (COD_MOD) deve ter data anterior a 01/01/2019",
                 doc);
    }

    // the document's own fields
    if (reg == "C100" || reg == "B020" || reg == "C113") {
        if (em(r.indEmit) == "1" && em(r.indOper) == "1")
            erro(n, reg, "IND_EMIT", "documento de terceiros (IND_EMIT 1) só numa entrada (IND_OPER 0)", doc);
    }
    if (reg == "C100" || reg == "B020" || reg == "D100") {
        const std::string_view mod = em(r.codMod), sit = r.codSit >= 0 ? em(r.codSit) : std::string_view();
        const bool eletronico = mod == "55" || mod == "65" || (reg == "B020" && mod == "66") ||
                                (reg == "D100" && (mod == "57" || mod == "63" || mod == "67"));
        if (eletronico && sit != "05" && em(r.chaveDoc).empty())
            erro(n, reg, nome(r.chaveDoc), "falta a chave de acesso do documento eletrônico modelo " + std::string(mod),
                 doc);
        if (reg == "C100" && (sit == "04" || sit == "05") && mod != "55" && mod != "65")
            erro(n, reg, "COD_SIT", "situação " + std::string(sit) + " só existe para NF-e e NFC-e", doc);
        // (the export file's NFC-e names its declared consumer by design)
        if ((reg == "B020" || (reg == "C100" && !exportacao_)) && mod == "65" && !valor(r, "COD_PART").empty())
            erro(n, reg, "COD_PART", "a NFC-e (modelo 65) não tem participante", doc);
        // NF-e, NF3-e, NFC-e of own issue, CT-e and CT-e OS: a series of three positions, "000" without one
        const bool serieDeTres = mod == "55" || (mod == "65" && valor(r, "IND_EMIT") == "0") ||
                                 (reg == "B020" && mod == "66") || (reg == "D100" && (mod == "57" || mod == "67"));
        const std::string_view ser = valor(r, "SER");
        if (serieDeTres && ser.size() != 3)
            erro(n, reg, "SER",
                 ValorCitado(ser) + ": a série do modelo " + std::string(mod) + " tem três posições (000 sem série)",
                 doc);
    }

    // access keys against their own document
    std::string_view chave = em(r.chaveDoc);
    if (r.documento && chave.size() == 44 && digitos(chave)) confereChaveDoDocumento(n, r, chave, doc);

    // participants and state registrations
    if (reg == "0000") {
        dtIni_ = aaaammdd(valor(r, "DT_INI"));
        dtFin_ = aaaammdd(valor(r, "DT_FIN"));
        cnpj0000_ = std::string(valor(r, "CNPJ"));
        perfil_ = std::string(valor(r, "IND_PERFIL"));
        uf0000_ = std::string(valor(r, "UF"));
        std::string_view ie = valor(r, "IE");
        if (!ie.empty() && !InscricaoEstadualValida(uf0000_, ie))
            erro(n, reg, "IE", "inscrição estadual " + ValorCitado(ie) + " inválida para a UF " + ValorCitado(uf0000_), doc);
    } else if (reg == "0150") {
        confereParticipante(n, r, doc);
    } else if (reg == "0015") {
        std::string_view ie = valor(r, "IE_ST"), uf = valor(r, "UF_ST");
        if (!ie.empty() && !InscricaoEstadualValida(uf, ie))
            erro(n, reg, "IE_ST", "inscrição estadual " + ValorCitado(ie) + " inválida para a UF " + ValorCitado(uf), doc);
    }
    produtos(n, r, doc);
}

void ConferenciaSped::confereChaveDoDocumento(long n, const Registro& r, std::string_view chave, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    const std::string& campo = (*r.campos)[static_cast<std::size_t>(r.chaveDoc)].codigo;
    auto problema = [&](const std::string& texto) {
        erro(n, reg, campo, "a chave " + ValorCitado(chave) + " " + texto, doc);
    };
    std::string_view mod = r.codMod >= 0 ? v_[static_cast<std::size_t>(r.codMod)] : std::string_view();
    if (reg == "C800") mod = "59";
    if (!mod.empty() && chave.substr(20, 2) != mod)
        problema("é de um documento modelo " + std::string(chave.substr(20, 2)) + ", o registro diz COD_MOD " +
                 ValorCitado(mod));
    if (reg == "C800") {
        // CF-e SAT: the informant's whole CNPJ and UF, the SAT's serial number, the coupon number and the
        // month
        std::string_view num = valor(r, "NUM_CFE"), sat = valor(r, "NR_SAT"), dt = valor(r, "DT_DOC");
        if (!cnpj0000_.empty() && chave.substr(6, 14) != cnpj0000_)
            problema("tem o CNPJ " + std::string(chave.substr(6, 14)) + ", o do registro 0000 é " + cnpj0000_);
        if (!uf0000_.empty() && UfDoCodigoIbge(chave.substr(0, 2)) != uf0000_)
            problema("é da UF de código " + std::string(chave.substr(0, 2)) + ", o registro 0000 é da UF " + uf0000_);
        if (!num.empty() && semZeros(chave.substr(31, 6)) != semZeros(num))
            problema("tem o número " + std::string(chave.substr(31, 6)) + ", o registro diz NUM_CFE " + ValorCitado(num));
        if (!sat.empty() && semZeros(chave.substr(22, 9)) != semZeros(sat))
            problema("tem o SAT " + std::string(chave.substr(22, 9)) + ", o registro diz NR_SAT " + ValorCitado(sat));
        if (dt.size() == 8 && (chave.substr(2, 2) != dt.substr(6, 2) || chave.substr(4, 2) != dt.substr(2, 2)))
            problema("é do mês " + std::string(chave.substr(4, 2)) + "/" + std::string(chave.substr(2, 2)) +
                     ", o documento é de " + ValorCitado(dt));
        return;
    }
    std::string_view num = r.numDoc >= 0 ? v_[static_cast<std::size_t>(r.numDoc)] : std::string_view();
    std::string_view ser = r.serie >= 0 ? v_[static_cast<std::size_t>(r.serie)] : std::string_view();
    if (!num.empty() && semZeros(chave.substr(25, 9)) != semZeros(num))
        problema("tem o número " + std::string(chave.substr(25, 9)) + ", o registro diz NUM_DOC " + ValorCitado(num));
    const std::string_view serieChave = semZeros(chave.substr(22, 3));
    if ((ser.empty() ? serieChave != "0" : semZeros(ser) != serieChave))
        problema("tem a série " + std::string(chave.substr(22, 3)) + ", o registro diz SER " + ValorCitado(ser));
    if (r.indEmit >= 0 && v_[static_cast<std::size_t>(r.indEmit)] == "0") {
        if (cnpj0000_.size() == 14 && chave.substr(6, 8) != std::string_view(cnpj0000_).substr(0, 8))
            problema("de emissão própria tem o CNPJ " + std::string(chave.substr(6, 14)) +
                     ", de outra empresa que a do registro 0000 (" + cnpj0000_ + ")");
        if (!uf0000_.empty() && UfDoCodigoIbge(chave.substr(0, 2)) != uf0000_)
            problema("de emissão própria é da UF de código " + std::string(chave.substr(0, 2)) +
                     ", o registro 0000 é da UF " + uf0000_);
    }
}

// A document's unit other than the item's stock unit needs the item's conversion (0220) to it; a C170
// of an item for use and consumption (TIPO_ITEM 07) is spared.
void ConferenciaSped::confereUnidade(long n, const Registro& r, std::string_view item, const std::string& doc)
{
    const std::string_view unid = valor(r, "UNID");
    const auto it = unidadesItem_.find(item);
    if (unid.empty() || it == unidadesItem_.end() || unid == it->second.estoque ||
        it->second.convertidas.count(unid) || (r.codigo == "C170" && it->second.tipo == "07"))
        return;
    erro(n, r.codigo, "UNID",
          ValorCitado(unid) + ": o item " + std::string(item) + " tem a unidade de estoque " + it->second.estoque +
              " e nenhuma conversão (0220) para esta unidade",
          doc);
}

std::string_view ConferenciaSped::ufDoParticipante(std::string_view codPart) const
{
    const auto p = ufParticipante_.find(codPart);
    return p == ufParticipante_.end() ? std::string_view() : std::string_view(p->second);
}

void ConferenciaSped::confereParticipante(long n, const Registro& r, const std::string& doc)
{
    std::string_view pais = valor(r, "COD_PAIS"), mun = valor(r, "COD_MUN"), ie = valor(r, "IE");
    const std::string_view uf = UfDoCodigoIbge(mun);
    if (!uf.empty()) ufParticipante_.emplace(std::string(valor(r, "COD_PART")), std::string(uf));
    const bool brasil = pais == "01058" || pais == "1058";
    if (brasil) {
        if (valor(r, "CNPJ").empty() && valor(r, "CPF").empty())
            erro(n, "0150", "CNPJ", "participante no Brasil (COD_PAIS " + std::string(pais) + ") sem CNPJ nem CPF", doc);
        if (mun.empty())
            erro(n, "0150", "COD_MUN", "participante no Brasil sem o código do município", doc);
    } else if (!pais.empty() && !mun.empty() && mun != "9999999") {
        erro(n, "0150", "COD_MUN",
             ValorCitado(mun) + ": participante no exterior (COD_PAIS " + std::string(pais) + ") tem o município vazio ou 9999999",
             doc);
    }
    if (ie.empty()) return;
    if (uf.empty())
        erro(n, "0150", "IE", "inscrição estadual " + ValorCitado(ie) + " sem um município (COD_MUN) de um estado", doc);
    else if (!InscricaoEstadualValida(uf, ie))
        erro(n, "0150", "IE",
             "inscrição estadual " + ValorCitado(ie) + " inválida para a UF " + std::string(uf) + " do município " +
                 std::string(mun),
             doc);
}

void ConferenciaSped::codigosSemUso()
{
    for (const auto& [alvo, codigos] : declarados_) {
        auto r = registros_.find(alvo);
        if (r == registros_.end() || r->second.campos->empty()) continue;
        const std::string& campo = r->second.campos->front().codigo; // the code is the first field
        for (const auto& [codigo, d] : codigos)
            if (!d.usado)
                erro(d.linha, alvo, campo,
                     ValorCitado(codigo) + " não é usado em nenhum outro registro do arquivo", d.documento);
    }
}

} // namespace ambrel::fiscal
