// The guide's sums and cross-register totals of a SPED Fiscal file that the file alone decides: a
// document's amounts against its analytic or item lines, block B's totals against its documents, the
// apuração fields against their adjustments and the balance formulas of E210 and E310. Read in the same
// pass as the other rules: each group keeps a few amounts while it is open and is compared when it closes;
// block B's totals keep one entry per participant and per rate and service.
#include "taxfiles/kernel/confere_sped.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace ambrel::fiscal {

namespace {

constexpr int kMaxCampos = 5;

// "The parent's field equals the sum of its children's field": the parent register, its child, the
// field pairs (parent, child) it sums, and which of them only warn (bit i for pair i).
struct RegraSoma {
    const char* pai;
    const char* filho;
    std::array<std::pair<const char*, const char*>, kMaxCampos> campos;
    unsigned avisos = 0;
};

const RegraSoma kRegras[] = {
    // warnings: the writers make C100 and its C190 differ by design (an entry's DARE amounts in C100,
    // movement type 58, an output's ICMS-ST and IPI written as 0 in C100)
    {"C100", "C190",
     {{{"VL_BC_ICMS", "VL_BC_ICMS"},
       {"VL_ICMS", "VL_ICMS"},
       {"VL_BC_ICMS_ST", "VL_BC_ICMS_ST"},
       {"VL_ICMS_ST", "VL_ICMS_ST"},
       {"VL_IPI", "VL_IPI"}}},
     0x1F},
    // only for a third party's document of another model than 55 (the guide's condition)
    {"C100", "C170", {{{"VL_MERC", "VL_ITEM"}}}},
    {"C405", "C420", {{{"VL_BRT", "VLR_ACUM_TOT"}}}},
    {"C300", "C321", {{{"VL_DOC", "VL_ITEM"}}}},
    {"C320", "C321", {{{"VL_BC_ICMS", "VL_BC_ICMS"}, {"VL_ICMS", "VL_ICMS"}}}},
    {"C460", "C470", {{{"VL_DOC", "VL_ITEM"}}}},
    {"C500", "C590", {{{"VL_ICMS", "VL_ICMS"}, {"VL_ICMS_ST", "VL_ICMS_ST"}}}},
    {"C800", "C850", {{{"VL_CFE", "VL_OPR"}, {"VL_ICMS", "VL_ICMS"}}}},
    {"D100", "D190", {{{"VL_BC_ICMS", "VL_BC_ICMS"}, {"VL_ICMS", "VL_ICMS"}}}},
    {"1250", "1255",
     {{{"VL_CREDITO_ICMS_OP", "VL_CREDITO_ICMS_OP_MOT"},
       {"VL_ICMS_ST_REST", "VL_ICMS_ST_REST_MOT"},
       {"VL_FCP_ST_REST", "VL_FCP_ST_REST_MOT"},
       {"VL_ICMS_ST_COMPL", "VL_ICMS_ST_COMPL_MOT"},
       {"VL_FCP_ST_COMPL", "VL_FCP_ST_COMPL_MOT"}}}},
    {"B020", "B025",
     {{{"VL_CONT", "VL_CONT_P"}, {"VL_ISNT_ISS", "VL_ISNT_ISS_P"}, {"VL_BC_ISS", "VL_BC_ISS_P"}, {"VL_ISS", "VL_ISS_P"}}}},
    {"B030", "B035",
     {{{"VL_CONT", "VL_CONT_P"}, {"VL_ISNT_ISS", "VL_ISNT_ISS_P"}, {"VL_BC_ISS", "VL_BC_ISS_P"}, {"VL_ISS", "VL_ISS_P"}}}},
};
constexpr std::size_t kQtdRegras = std::size(kRegras);

// The C420 totalizers the guide leaves out of C405's VL_BRT.
bool foraDaVendaBruta(std::string_view totalizador)
{
    for (std::string_view t : {"AT", "AS", "OPNF", "DO", "AO", "Can-O", "IOF"})
        if (totalizador == t) return true;
    return false;
}

// A cancelled, denied or unused number carries no amounts.
bool semValores(std::string_view codSit)
{
    return codSit == "02" || codSit == "03" || codSit == "04" || codSit == "05";
}

// ICMS situations without ICMS of their own operation: their base stays zero.
bool semBaseIcms(std::string_view cst)
{
    if (cst.size() < 2) return false;
    const std::string_view s = cst.substr(cst.size() - 2);
    return s == "30" || s == "40" || s == "41" || s == "50" || s == "60";
}

std::string moeda(const Decimal& d)
{
    return d.textoFixo(2, ',');
}

Decimal lido(std::string_view s)
{
    return s.empty() ? Decimal(0) : Decimal::deTextoBr(s).value_or(Decimal(0));
}

Decimal positivo(const Decimal& d)
{
    return d > Decimal(0) ? d : Decimal(0);
}

// An adjustment code's third and fourth characters (E111, E220, E311: UF + kind + use + sequence).
bool ajusteDo(std::string_view codigo, char terceiro, std::string_view quartos)
{
    return codigo.size() >= 4 && codigo[2] == terceiro && quartos.find(codigo[3]) != std::string_view::npos;
}

// ddmmaaaa as aaaammdd; 0 when it is not eight digits.
int diaDe(std::string_view s)
{
    if (s.size() != 8) return 0;
    int v = 0;
    for (std::size_t i : {4u, 5u, 6u, 7u, 2u, 3u, 0u, 1u}) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The ICMS the documents carry into E110, by day of entry or output: VL_TOT_DEBITOS, VL_TOT_CREDITOS,
// VL_AJ_DEBITOS, VL_AJ_CREDITOS and the documents' part of VL_TOT_DED; and the part of the debits and
// credits that an export file's analytic lines carry by design and the saved apuração leaves out (a
// service's tax, CFOP x933, and a coupon invoice's own ICMS, an output's C100 of COD_SIT 08).
enum ParcelaE110 {
    kDebitos,
    kCreditos,
    kAjDebitos,
    kAjCreditos,
    kDeducoes,
    kDebitosDoLeiaute,
    kCreditosDoLeiaute,
    kParcelasE110
};

// The ICMS-ST the documents carry into E210: VL_DEVOL_ST, VL_RESSARC_ST, the documents' part of
// VL_OUT_CRED_ST, VL_AJ_CREDITOS_ST, VL_RETENCAO_ST, VL_AJ_DEBITOS_ST and the documents' part of
// VL_DEDUCOES_ST.
enum ParcelaE210 { kDevolSt, kRessarcSt, kOutCredSt, kAjCredSt, kRetencaoSt, kAjDebSt, kDedSt, kParcelasE210 };
const char* const kCamposE210[kParcelasE210] = {"VL_DEVOL_ST",      "VL_RESSARC_ST",   "VL_OUT_CRED_ST",
                                                "VL_AJ_CREDITOS_ST", "VL_RETENCAO_ST", "VL_AJ_DEBITOS_ST",
                                                "VL_DEDUCOES_ST"};

// A service taxed by the ISS (1933, 2933, 5933, 6933): what an analytic line carries for it is the
// service's tax, never ICMS of the apuração.
bool servicoIss(std::string_view cfop)
{
    return cfop.size() == 4 && cfop.substr(1) == "933";
}

// The CFOPs whose ICMS-ST is a return of goods under substitution (E210 VL_DEVOL_ST).
bool devolucaoSt(std::string_view cfop)
{
    static const std::set<std::string_view> kCfops = {"1410", "1411", "1414", "1415", "1660", "1661", "1662",
                                                      "2410", "2411", "2414", "2415", "2660", "2661", "2662"};
    return kCfops.count(cfop) > 0;
}

// The totals a key has gathered (zeros when none), and the entry to add to (made when new).
template <class Mapa>
typename Mapa::mapped_type totalDe(const Mapa& m, const std::string& chave)
{
    auto it = m.find(chave);
    return it == m.end() ? typename Mapa::mapped_type{} : it->second;
}

template <class Mapa>
typename Mapa::mapped_type& entradaDe(Mapa& m, const std::string& chave)
{
    auto it = m.find(chave);
    if (it == m.end()) it = m.emplace(chave, typename Mapa::mapped_type{}).first;
    return it->second;
}

// The amounts of a (CST, CFOP, rate) combination of one document's items.
struct Combinacao {
    std::string cst, cfop; // short texts: kept in place, no allocation
    Decimal aliquota;
    std::array<Decimal, 4> valores{};
};

// The combinations of the open document, reused from one document to the next.
struct Combinacoes {
    std::vector<Combinacao> itens;
    std::size_t qtd = 0;

    void limpa() { qtd = 0; }
    Combinacao* acha(std::string_view cst, std::string_view cfop, const Decimal& aliquota)
    {
        for (std::size_t i = 0; i < qtd; ++i)
            if (itens[i].cst == cst && itens[i].cfop == cfop && itens[i].aliquota == aliquota) return &itens[i];
        return nullptr;
    }
    Combinacao& obtem(std::string_view cst, std::string_view cfop, const Decimal& aliquota)
    {
        if (Combinacao* c = acha(cst, cfop, aliquota)) return *c;
        if (qtd == itens.size()) itens.emplace_back();
        Combinacao& c = itens[qtd++];
        c.cst.assign(cst);
        c.cfop.assign(cfop);
        c.aliquota = aliquota;
        c.valores.fill(Decimal(0));
        return c;
    }
};

} // namespace

struct ConferenciaSped::Somas {
    struct Grupo {
        bool aberto = false;
        long linha = 0;
        int nivel = 0;
        long filhos = 0;
        std::string documento;
        std::array<Decimal, kMaxCampos> informado{}, soma{};
        std::array<std::string, kMaxCampos> texto{};
    };
    std::array<Grupo, kQtdRegras> grupos;

    // C190 against the items of its C100 (C590 against the C510 of its bill); C490 against the C470 of
    // its reduction Z
    Combinacoes itensC170, itensC470;
    bool docComItens = false, docComValores = false;
    // an own-issued NF-e or an NFC-e lists only some of its items (those with C176, C177, C180, C181 or
    // C185: C100's Exceções 2, 6, 9 and 10); any other document of COD_SIT 00 or 01 lists them all
    bool itensParciais = false, itensExigidos = false;
    bool perfilA = false;

    // block B: B020 by operation and participant (B440), the services by rate and item (B420), and the
    // totals B470 sums
    std::map<std::string, std::array<Decimal, 3>, std::less<>> porParticipante;
    std::map<std::string, std::array<Decimal, 4>, std::less<>> porServico;
    std::string chave;
    char operacaoB020 = 0;
    std::array<Decimal, 4> b420{};          // VL_CONT, VL_ISNT_ISS, VL_BC_ISS, VL_ISS
    std::array<Decimal, 2> b440Prestacao{}; // VL_BC_ISS_RT, VL_ISS_RT of IND_OPER 1
    Decimal b440AquisicaoRt, b460Proprio, b460St;

    // the apuração being read: E110 with its E111, E210 with E220/E250, E310 with E311/E316
    struct Apuracao {
        bool aberto = false;
        long linha = 0;
        std::string registro;
        std::array<Decimal, 6> informado{}, ajustes{};
        Decimal recolher, obrigacoes;
        std::string uf; // E200's or E300's, which its obligations (E250, E316) are owed to
    } apuracao;

    std::string k100Fim;

    // the documents' ICMS by day, for E110; a late document (COD_SIT 01, 07) counts its credits in the
    // first apuração and its debits in none
    std::map<int, std::array<Decimal, kParcelasE110>> porDia;
    std::array<Decimal, kParcelasE110> extemporaneos{};
    int diaDoc = 0;
    bool docExtemporaneo = false;
    bool docCupom = false; // a coupon invoice (an output's C100 of COD_SIT 08)
    int e100Ini = 0, e100Fin = 0;
    bool primeiroE100 = true;
    std::array<Decimal, kParcelasE110> e110Docs{};

    // the documents' ICMS-ST by UF (the participant's, or the informant's without one) and day, for E210;
    // a late document counts its credits in the UF's first E200 and its debits in none
    using ParcelasSt = std::array<Decimal, kParcelasE210>;
    std::map<std::pair<std::string, int>, ParcelasSt> stPorUfDia;
    std::map<std::string, ParcelasSt, std::less<>> stExtemporaneos;
    std::set<std::string, std::less<>> ufsComE200, ufsComAjusteSt;
    std::string ufDoc, ufE200;
    int e200Ini = 0, e200Fin = 0;
    long linhaE001 = 0;
    ParcelasSt e210Docs{};
};

void ConferenciaSped::ApagaSomas::operator()(Somas* s) const
{
    delete s;
}

// The saved apuração against the ICMS of the analytic lines: the export file's analytic lines carry by
// design what the apuração leaves out (the service notes' tax, a coupon invoice's own ICMS, the entries'
// ICMS-ST: `doLeiaute` of `esperado`), so there an apuração short of the analytic lines by no more than
// that is a warning beside the published file, always listed; any other difference (a debit raised, a
// document's ICMS the apuração lacks), and any difference in another file, refuses it.
void ConferenciaSped::somaContraApuracao(long n, std::string_view registro, std::string_view campo,
                                         std::string regra, const Decimal& informado, const Decimal& esperado,
                                         const Decimal& doLeiaute)
{
    if (informado == esperado) return;
    const Decimal falta = esperado - informado;
    if (exportacao_ && falta > Decimal(0) && falta <= doLeiaute)
        avisoPrioritario(n, registro, campo, std::move(regra));
    else
        erro(n, registro, campo, std::move(regra));
}

// A document's analytic line or adjustment in the ICMS-ST of its UF (E210).
void ConferenciaSped::somaSt(Somas& s, const Registro& r)
{
    const CodigoRegistro& reg = r.codigo;
    Decimal v;
    ParcelaE210 p = kParcelasE210;
    if (reg == "C197" || reg == "D197") {
        v = numero(r, "VL_ICMS");
        // any adjustment of ICMS-ST asks for its UF's E200, whatever its amount
        const std::string_view codigo = valor(r, "COD_AJ");
        if (codigo.size() >= 4 && codigo[3] == '1') s.ufsComAjusteSt.insert(s.ufDoc);
        switch (ParcelaDoAjusteE210(valor(r, "COD_AJ"))) {
        case ParcelaAjuste::Credito: p = kAjCredSt; break;
        case ParcelaAjuste::Debito: p = kAjDebSt; break;
        case ParcelaAjuste::Deducao: p = kDedSt; break;
        case ParcelaAjuste::Nenhuma: return;
        }
    } else {
        const std::string_view cfop = valor(r, "CFOP");
        if (cfop.empty()) return;
        if (reg == "C190" || reg == "C590") {
            v = numero(r, "VL_ICMS_ST");
        } else if (reg == "D590") {
            v = numero(r, "VL_ICMS_UF");
        } else {
            return;
        }
        if (cfop[0] == '5' || cfop[0] == '6')
            p = kRetencaoSt;
        else if (reg != "C190")
            return;
        else if (devolucaoSt(cfop))
            p = kDevolSt;
        else if (cfop == "1603" || cfop == "2603")
            p = kRessarcSt;
        else if (cfop[0] == '1' || cfop[0] == '2')
            p = kOutCredSt;
        else
            return;
    }
    if (v == Decimal(0)) return;
    const bool debito = p == kRetencaoSt || p == kAjDebSt;
    if (!s.docExtemporaneo)
        s.stPorUfDia[{s.ufDoc, s.diaDoc}][p] += v;
    else if (!debito)
        s.stExtemporaneos[s.ufDoc][p] += v;
}

void ConferenciaSped::somasDoGuia(long n, const Registro& r, const std::string& doc)
{
    if (!somas_) somas_.reset(new Somas());
    Somas& s = *somas_;
    const CodigoRegistro& reg = r.codigo;

    // the field against what the file gives it; the text (origem + fim) is made only for a difference
    auto comparaCom = [&](std::string_view campo, const Decimal& esperado, std::string_view origem,
                          bool soAviso = false, std::string_view fim = {}) {
        std::string_view texto = valor(r, campo);
        if (lido(texto) == esperado) return;
        std::string regra = ValorCitado(texto) + ", ";
        regra.append(origem).append(fim).append(" dá ").append(moeda(esperado));
        if (soAviso)
            aviso(n, reg, campo, std::move(regra), doc);
        else
            erro(n, reg, campo, std::move(regra), doc);
    };

    // the saved apuração's field against the analytic lines, of which `doLeiaute` is the export file's by
    // design (somaContraApuracao)
    auto contraApuracao = [&](std::string_view campo, const Decimal& esperado, const Decimal& doLeiaute,
                              std::string_view origem, std::string_view fim) {
        std::string_view texto = valor(r, campo);
        const Decimal informado = lido(texto);
        if (informado == esperado) return;
        std::string regra = ValorCitado(texto) + ", ";
        regra.append(origem).append(fim).append(" dá ").append(moeda(esperado));
        somaContraApuracao(n, reg, campo, std::move(regra), informado, esperado, doLeiaute);
    };

    // a parent opens its groups, a child adds to them
    for (std::size_t i = 0; i < kQtdRegras; ++i) {
        const RegraSoma& regra = kRegras[i];
        Somas::Grupo& g = s.grupos[i];
        if (reg == regra.pai) {
            g.aberto = false;
            const std::string_view sit = valor(r, "COD_SIT");
            // every B020 of a file for the authority: a cancelled one's empty amounts cannot hold B025
            // lines with amounts (the export file keeps them)
            const bool todos = reg == "B020" && !exportacao_;
            if (!todos && (semValores(sit) || valor(r, regra.campos[0].first).empty())) continue;
            if (reg == "C100" && regra.filho == std::string_view("C170") &&
                (valor(r, "COD_MOD") == "55" || valor(r, "IND_EMIT") != "1" || (sit != "00" && sit != "01")))
                continue;
            g.aberto = true;
            g.linha = n;
            g.nivel = r.info->nivel;
            g.filhos = 0;
            // a reduction Z is named by its till and day (the C400 and C405 name no document)
            g.documento = reg == "C405" && doc.empty() ? reducaoZAberta() : doc;
            for (int c = 0; c < kMaxCampos && regra.campos[c].first; ++c) {
                g.texto[c].assign(valor(r, regra.campos[c].first));
                g.informado[c] = lido(g.texto[c]);
                g.soma[c] = Decimal(0);
            }
        } else if (reg == regra.filho && g.aberto) {
            ++g.filhos;
            if (reg == "C420" && foraDaVendaBruta(valor(r, "COD_TOT_PAR"))) continue;
            for (int c = 0; c < kMaxCampos && regra.campos[c].second; ++c)
                g.soma[c] += numero(r, regra.campos[c].second);
        }
    }

    if (reg == "0000") {
        s.perfilA = valor(r, "IND_PERFIL") == "A";
    } else if (reg == "C100" || reg == "C500") {
        s.itensC170.limpa();
        s.docComItens = false;
        s.docComValores = !semValores(valor(r, "COD_SIT")) && !valor(r, "VL_DOC").empty();
        const std::string_view sit = valor(r, "COD_SIT"), mod = valor(r, "COD_MOD");
        s.itensParciais = reg == "C100" && (mod == "65" || (mod == "55" && valor(r, "IND_EMIT") == "0"));
        s.itensExigidos = reg == "C500" || (!s.itensParciais && (sit == "00" || sit == "01"));
    } else if (reg == "C170" || reg == "C510") {
        s.docComItens = true;
        Combinacao& c = s.itensC170.obtem(valor(r, "CST_ICMS"), valor(r, "CFOP"), numero(r, "ALIQ_ICMS"));
        c.valores[0] += numero(r, "VL_BC_ICMS");
        c.valores[1] += numero(r, "VL_ICMS");
        c.valores[2] += numero(r, "VL_BC_ICMS_ST");
        c.valores[3] += numero(r, "VL_ICMS_ST");
    } else if ((reg == "C190" || reg == "C590") && s.docComItens && s.docComValores &&
               !valor(r, "CST_ICMS").empty() && !valor(r, "CFOP").empty()) {
        // the combination of CST, CFOP and rate must be the items' own (C170, or C510 where an energy or
        // water bill has them), where the document must list its items ("quando este registro for
        // exigido"), with the sums of the items it lists; where it lists only some, a combination or a
        // sum of items the document leaves out only warns
        const bool c190 = reg == "C190";
        const Combinacao* c = s.itensC170.acha(valor(r, "CST_ICMS"), valor(r, "CFOP"), numero(r, "ALIQ_ICMS"));
        if (!c) {
            std::string texto = std::string("combinação de CST_ICMS, CFOP e ALIQ_ICMS sem item (") +
                                (c190 ? "C170" : "C510") + ") no documento";
            if (!s.itensExigidos)
                aviso(n, reg, "", std::move(texto), doc);
            else
                erro(n, reg, "", std::move(texto), doc);
        } else {
            const char* campos[] = {"VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "VL_ICMS_ST"};
            const char* origens[] = {"a soma de VL_BC_ICMS", "a soma de VL_ICMS", "a soma de VL_BC_ICMS_ST",
                                     "a soma de VL_ICMS_ST"};
            for (std::size_t i = 0; i < 4; ++i)
                comparaCom(campos[i], c->valores[i], origens[i], s.itensParciais,
                           c190 ? " dos C170 da mesma combinação" : " dos C510 da mesma combinação");
        }
    } else if (reg == "C405") {
        s.itensC470.limpa();
        const Decimal gt = numero(r, "GT_FIN"), bruto = numero(r, "VL_BRT");
        if (gt < bruto)
            aviso(n, reg, "GT_FIN", moeda(gt) + " menor que VL_BRT " + moeda(bruto) + " (só com reinício de operação)",
                  doc);
    } else if (reg == "C470") {
        Combinacao& c = s.itensC470.obtem(valor(r, "CST_ICMS"), valor(r, "CFOP"), numero(r, "ALIQ_ICMS"));
        c.valores[0] += numero(r, "VL_ITEM");
    } else if (reg == "C490") {
        const std::string_view cst = valor(r, "CST_ICMS");
        const Combinacao* c = s.itensC470.acha(cst, valor(r, "CFOP"), numero(r, "ALIQ_ICMS"));
        if (s.itensC470.qtd > 0 && !c)
            erro(n, reg, "", "combinação de CST_ICMS, CFOP e ALIQ_ICMS sem item (C470) na redução Z", doc);
        // a situation without ICMS keeps its base at zero (the CST rule), whatever the items sum
        else if (c && s.perfilA && !semBaseIcms(cst))
            comparaCom("VL_BC_ICMS", c->valores[0], "a soma de VL_ITEM dos C470 da mesma combinação");
    }

    // the documents' ICMS for E110: the date that books the document, then its analytic lines
    if (reg == "C500" && !semValores(valor(r, "COD_SIT")) && !valor(r, "VL_DOC").empty())
        comparaCom("VL_DOC",
                   numero(r, "VL_FORN") + numero(r, "VL_DA") + numero(r, "VL_SERV_NT") + numero(r, "VL_TERC") -
                       numero(r, "VL_DESC") - numero(r, "ENER_INJET") - numero(r, "OUTRAS_DED"),
                   "VL_FORN + VL_DA + VL_SERV_NT + VL_TERC - VL_DESC - ENER_INJET - OUTRAS_DED");
    if (reg == "C100" || reg == "C500" || reg == "D100" || reg == "D500" || reg == "C405" || reg == "C800") {
        std::string_view dia = reg == "C405" || reg == "C800" ? valor(r, "DT_DOC")
                               : reg[0] == 'D'                ? valor(r, "DT_A_P")
                                                              : valor(r, "DT_E_S");
        if (dia.empty()) dia = valor(r, "DT_DOC");
        const std::string_view sit = valor(r, "COD_SIT");
        s.diaDoc = semValores(sit) ? 0 : diaDe(dia);
        s.docExtemporaneo = sit == "01" || sit == "07";
        const std::string_view part = ufDoParticipante(valor(r, "COD_PART"));
        s.ufDoc = part.empty() ? uf0000_ : std::string(part);
        s.docCupom = reg == "C100" && sit == "08" && valor(r, "IND_OPER") == "1";
    } else if (s.diaDoc && (reg == "C190" || reg == "C590" || reg == "D190" || reg == "D590" || reg == "C490" ||
                            reg == "C850" || reg == "C197" || reg == "D197")) {
        somaSt(s, r);
        std::array<Decimal, kParcelasE110>& d = s.docExtemporaneo ? s.extemporaneos : s.porDia[s.diaDoc];
        if (reg == "C197" || reg == "D197") {
            const std::string_view codigo = valor(r, "COD_AJ");
            const Decimal v = numero(r, "VL_ICMS");
            // a late document's debit adjustments go to DEB_ESP (left out here), its credit adjustments and
            // deductions to the first apuração (E110 fields 07 and 12)
            switch (ParcelaDoAjusteE110(codigo)) {
            case ParcelaAjuste::Debito:
                if (!s.docExtemporaneo) d[kAjDebitos] += v;
                break;
            case ParcelaAjuste::Credito: d[kAjCreditos] += v; break;
            case ParcelaAjuste::Deducao: d[kDeducoes] += v; break;
            case ParcelaAjuste::Nenhuma: break;
            }
        } else {
            // the CFOP tells the direction; 1605 and 5605 (the transfer of a debit balance) swap sides
            const std::string_view cfop = valor(r, "CFOP");
            const bool debito = (!cfop.empty() && cfop[0] >= '5') != (cfop == "1605" || cfop == "5605");
            if (!debito || !s.docExtemporaneo) {
                const Decimal icms = numero(r, "VL_ICMS");
                d[debito ? kDebitos : kCreditos] += icms;
                if (reg == "C190" && (s.docCupom || servicoIss(cfop)))
                    d[debito ? kDebitosDoLeiaute : kCreditosDoLeiaute] += icms;
            }
        }
    }
    if (reg == "E100") {
        s.e100Ini = diaDe(valor(r, "DT_INI"));
        s.e100Fin = diaDe(valor(r, "DT_FIN"));
    } else if (reg == "E200") {
        s.ufE200.assign(valor(r, "UF"));
        s.e200Ini = diaDe(valor(r, "DT_INI"));
        s.e200Fin = diaDe(valor(r, "DT_FIN"));
    } else if (reg == "E001") {
        s.linhaE001 = n;
    }

    // block B: the keys of B440 (operation and participant) and B420 (rate and service)
    auto chave = [&](std::string_view primeiro, std::string_view segundo) -> const std::string& {
        s.chave.assign(primeiro);
        s.chave += '|';
        s.chave.append(segundo);
        return s.chave;
    };
    auto chaveServico = [&] { return chave(numero(r, "ALIQ_ISS").textoFixo(2, ','), valor(r, "COD_SERV")); };
    auto chaveParticipante = [&] { return chave(valor(r, "IND_OPER"), valor(r, "COD_PART")); };
    if (reg == "B020") {
        s.operacaoB020 = valor(r, "IND_OPER").empty() ? 0 : valor(r, "IND_OPER").front();
        std::array<Decimal, 3>& t = entradaDe(s.porParticipante, chaveParticipante());
        t[0] += numero(r, "VL_CONT");
        t[1] += numero(r, "VL_BC_ISS_RT");
        t[2] += numero(r, "VL_ISS_RT");
    } else if (reg == "B030") {
        s.operacaoB020 = 0;
    } else if ((reg == "B025" && s.operacaoB020 == '1') || reg == "B035" || reg == "B350") {
        const bool b350 = reg == "B350";
        std::array<Decimal, 4>& t = entradaDe(s.porServico, chaveServico());
        const Decimal cont = numero(r, b350 ? "VL_CONT" : "VL_CONT_P");
        const Decimal base = numero(r, b350 ? "VL_BC_ISS" : "VL_BC_ISS_P");
        t[0] += cont;
        t[1] += base;
        t[2] += b350 ? cont - base : numero(r, "VL_ISNT_ISS_P");
        t[3] += numero(r, b350 ? "VL_ISS" : "VL_ISS_P");
    } else if (reg == "B420") {
        const std::array<Decimal, 4> t = totalDe(s.porServico, chaveServico());
        const std::string_view origem = " dos B025 de prestação, B035 e B350 da mesma alíquota e item";
        comparaCom("VL_CONT", t[0], "a soma do valor contábil", false, origem);
        comparaCom("VL_BC_ISS", t[1], "a soma da base do ISS", false, origem);
        comparaCom("VL_ISNT_ISS", t[2], "a soma do valor isento", false, origem);
        comparaCom("VL_ISS", t[3], "a soma do ISS", false, origem);
        s.b420[0] += numero(r, "VL_CONT");
        s.b420[1] += numero(r, "VL_ISNT_ISS");
        s.b420[2] += numero(r, "VL_BC_ISS");
        s.b420[3] += numero(r, "VL_ISS");
    } else if (reg == "B440") {
        const std::array<Decimal, 3> t = totalDe(s.porParticipante, chaveParticipante());
        const std::string_view origem = " dos B020 da mesma operação e participante";
        comparaCom("VL_CONT_RT", t[0], "a soma de VL_CONT", false, origem);
        comparaCom("VL_BC_ISS_RT", t[1], "a soma de VL_BC_ISS_RT", false, origem);
        comparaCom("VL_ISS_RT", t[2], "a soma de VL_ISS_RT", false, origem);
        if (valor(r, "IND_OPER") == "1") {
            s.b440Prestacao[0] += numero(r, "VL_BC_ISS_RT");
            s.b440Prestacao[1] += numero(r, "VL_ISS_RT");
        } else if (valor(r, "IND_OPER") == "0") {
            s.b440AquisicaoRt += numero(r, "VL_ISS_RT");
        }
    } else if (reg == "B460") {
        if (valor(r, "IND_OBR") == "0") s.b460Proprio += numero(r, "VL_DED");
        if (valor(r, "IND_OBR") == "1") s.b460St += numero(r, "VL_DED");
    } else if (reg == "B470") {
        comparaCom("VL_CONT", s.b420[0], "a soma de VL_CONT dos B420");
        comparaCom("VL_ISNT", s.b420[1], "a soma de VL_ISNT_ISS dos B420");
        comparaCom("VL_BC_ISS", s.b420[2], "a soma de VL_BC_ISS dos B420");
        comparaCom("VL_ISS", s.b420[3], "a soma de VL_ISS dos B420");
        comparaCom("VL_BC_ISS_RT", s.b440Prestacao[0], "a soma de VL_BC_ISS_RT dos B440 de prestação");
        comparaCom("VL_ISS_RT", s.b440Prestacao[1], "a soma de VL_ISS_RT dos B440 de prestação");
        comparaCom("VL_DED", s.b460Proprio, "a soma de VL_DED dos B460 do ISS próprio");
        comparaCom("VL_DED_BC",
                   numero(r, "VL_MAT_TERC") + numero(r, "VL_MAT_PROP") + numero(r, "VL_SUB") + numero(r, "VL_ISNT"),
                   "VL_MAT_TERC + VL_MAT_PROP + VL_SUB + VL_ISNT");
        comparaCom("VL_ISS_REC", positivo(numero(r, "VL_ISS") - numero(r, "VL_ISS_RT") - numero(r, "VL_DED")),
                   "VL_ISS - VL_ISS_RT - VL_DED, se positivo,");
        comparaCom("VL_ISS_ST", positivo(s.b440AquisicaoRt - s.b460St),
                   "o ISS retido dos B440 de aquisição menos as deduções do ISS substituto (B460), se positivo,");
    }

    // the apuração: formulas on the line, adjustments and obligations summed until it closes
    auto& a = s.apuracao;
    if (reg == "E110" || reg == "E210" || reg == "E310") {
        a = Somas::Apuracao{};
        a.aberto = true;
        a.linha = n;
        a.registro = reg;
        a.uf = reg == "E210" ? s.ufE200 : reg == "E310" ? ufE300_ : std::string();
        if (reg == "E110") {
            const char* campos[] = {"VL_TOT_AJ_DEBITOS", "VL_ESTORNOS_CRED", "VL_TOT_AJ_CREDITOS", "VL_ESTORNOS_DEB",
                                    "VL_TOT_DED"};
            for (std::size_t i = 0; i < 5; ++i)
                a.informado[i] = numero(r, campos[i]);
            // the documents of the apuração's days: the apuração saved by the screens must be the one
            // the file's documents make
            std::array<Decimal, kParcelasE110>& t = s.e110Docs;
            t.fill(Decimal(0));
            for (auto it = s.porDia.lower_bound(s.e100Ini); it != s.porDia.end() && it->first <= s.e100Fin; ++it)
                for (std::size_t i = 0; i < t.size(); ++i)
                    t[i] += it->second[i];
            if (s.primeiroE100)
                for (const ParcelaE110 p : {kCreditos, kAjCreditos, kDeducoes, kCreditosDoLeiaute})
                    t[p] += s.extemporaneos[p];
            s.primeiroE100 = false;
            const std::string_view origem = " dos documentos do período";
            // the totals of the analytic lines, of which the export file's carry a part by design
            contraApuracao("VL_TOT_DEBITOS", t[kDebitos], t[kDebitosDoLeiaute],
                           "a soma do ICMS dos analíticos de saída", origem);
            contraApuracao("VL_TOT_CREDITOS", t[kCreditos], t[kCreditosDoLeiaute],
                           "a soma do ICMS dos analíticos de entrada", origem);
            comparaCom("VL_AJ_DEBITOS", t[kAjDebitos], "a soma do ICMS dos ajustes a débito (C197, D197)", false,
                       origem);
            comparaCom("VL_AJ_CREDITOS", t[kAjCreditos], "a soma do ICMS dos ajustes a crédito (C197, D197)", false,
                       origem);
        } else if (reg == "E210") {
            const Decimal devedor = numero(r, "VL_RETENCAO_ST") + numero(r, "VL_OUT_DEB_ST") +
                                    numero(r, "VL_AJ_DEBITOS_ST") -
                                    (numero(r, "VL_SLD_CRED_ANT_ST") + numero(r, "VL_DEVOL_ST") +
                                     numero(r, "VL_RESSARC_ST") + numero(r, "VL_OUT_CRED_ST") +
                                     numero(r, "VL_AJ_CREDITOS_ST"));
            const Decimal deducoes = numero(r, "VL_DEDUCOES_ST");
            comparaCom("VL_SLD_DEV_ANT_ST", positivo(devedor), "a fórmula do leiaute (débitos menos créditos, se positivo)");
            comparaCom("VL_ICMS_RECOL_ST", positivo(numero(r, "VL_SLD_DEV_ANT_ST") - deducoes),
                       "VL_SLD_DEV_ANT_ST - VL_DEDUCOES_ST");
            comparaCom("VL_SLD_CRED_ST_TRANSPORTAR", positivo(deducoes - devedor),
                       "a fórmula do leiaute (créditos e deduções menos débitos, se positivo)");
            a.informado[0] = numero(r, "VL_OUT_DEB_ST");
            a.informado[1] = numero(r, kCamposE210[kOutCredSt]);
            a.informado[2] = deducoes;
            a.recolher = numero(r, "VL_ICMS_RECOL_ST") + numero(r, "DEB_ESP_ST");
            // the documents of the UF and days of the E200
            Somas::ParcelasSt& t = s.e210Docs;
            t.fill(Decimal(0));
            for (auto it = s.stPorUfDia.lower_bound({s.ufE200, s.e200Ini});
                 it != s.stPorUfDia.end() && it->first.first == s.ufE200 && it->first.second <= s.e200Fin; ++it)
                for (std::size_t i = 0; i < t.size(); ++i)
                    t[i] += it->second[i];
            if (s.ufsComE200.insert(s.ufE200).second) {
                const auto late = s.stExtemporaneos.find(s.ufE200);
                if (late != s.stExtemporaneos.end())
                    for (std::size_t i = 0; i < t.size(); ++i)
                        t[i] += late->second[i];
            }
            const std::string origem = " da UF " + s.ufE200 + " dos documentos do período";
            // the entries' ICMS-ST of the analytic lines (returns, refunds) is the export file's by design,
            // the outputs' not
            for (const ParcelaE210 p : {kDevolSt, kRessarcSt, kAjCredSt, kRetencaoSt, kAjDebSt}) {
                if (p == kAjCredSt || p == kAjDebSt)
                    comparaCom(kCamposE210[p], t[p], "a soma do ICMS dos ajustes de ICMS-ST (C197, D197)",
                               false, origem);
                else
                    contraApuracao(kCamposE210[p], t[p], p == kRetencaoSt ? Decimal(0) : t[p],
                                   "a soma do ICMS-ST dos analíticos", origem);
            }
        } else {
            const Decimal difal = numero(r, "VL_TOT_DEBITOS_DIFAL") + numero(r, "VL_OUT_DEB_DIFAL") -
                                  (numero(r, "VL_SLD_CRED_ANT_DIFAL") + numero(r, "VL_TOT_CREDITOS_DIFAL") +
                                   numero(r, "VL_OUT_CRED_DIFAL"));
            const Decimal fcp = numero(r, "VL_TOT_DEB_FCP") + numero(r, "VL_OUT_DEB_FCP") -
                                (numero(r, "VL_SLD_CRED_ANT_FCP") + numero(r, "VL_TOT_CRED_FCP") +
                                 numero(r, "VL_OUT_CRED_FCP"));
            const std::string_view formula = "a fórmula do leiaute (débitos menos créditos, se positivo)";
            comparaCom("VL_SLD_DEV_ANT_DIFAL", positivo(difal), formula);
            comparaCom("VL_RECOL_DIFAL", positivo(numero(r, "VL_SLD_DEV_ANT_DIFAL") - numero(r, "VL_DEDUCOES_DIFAL")),
                       "VL_SLD_DEV_ANT_DIFAL - VL_DEDUCOES_DIFAL, se positivo,");
            comparaCom("VL_SLD_CRED_TRANSPORTAR_DIFAL", positivo(numero(r, "VL_DEDUCOES_DIFAL") - difal),
                       "a fórmula do leiaute (créditos e deduções menos débitos, se positivo)");
            comparaCom("VL_SLD_DEV_ANT_FCP", positivo(fcp), formula);
            comparaCom("VL_RECOL_FCP", positivo(numero(r, "VL_SLD_DEV_ANT_FCP") - numero(r, "VL_DEDUCOES_FCP")),
                       "VL_SLD_DEV_ANT_FCP - VL_DEDUCOES_FCP, se positivo,");
            comparaCom("VL_SLD_CRED_TRANSPORTAR_FCP", positivo(numero(r, "VL_DEDUCOES_FCP") - fcp),
                       "a fórmula do leiaute (créditos e deduções menos débitos, se positivo)");
            const char* campos[] = {"VL_OUT_DEB_DIFAL", "VL_OUT_CRED_DIFAL", "VL_DEDUCOES_DIFAL",
                                    "VL_OUT_DEB_FCP",   "VL_OUT_CRED_FCP",   "VL_DEDUCOES_FCP"};
            for (std::size_t i = 0; i < 6; ++i)
                a.informado[i] = numero(r, campos[i]);
            // the layouts up to 2016 name the amount to collect VL_RECOL
            const bool recolDifal = std::any_of(r.campos->begin(), r.campos->end(),
                                                [](const CampoLeiaute& c) { return c.codigo == "VL_RECOL_DIFAL"; });
            a.recolher = numero(r, recolDifal ? "VL_RECOL_DIFAL" : "VL_RECOL") + numero(r, "DEB_ESP_DIFAL") +
                         numero(r, "VL_RECOL_FCP") + numero(r, "DEB_ESP_FCP");
        }
    } else if (a.aberto && (reg == "E111" || reg == "E220" || reg == "E311")) {
        const std::string_view codigo = valor(r, "COD_AJ_APUR");
        const Decimal v = numero(r, "VL_AJ_APUR");
        if (reg == "E111") {
            for (std::size_t i = 0; i < 5; ++i)
                if (ajusteDo(codigo, '0', std::string_view("01234").substr(i, 1))) a.ajustes[i] += v;
        } else if (reg == "E220") {
            if (ajusteDo(codigo, '1', "01")) a.ajustes[0] += v;
            if (ajusteDo(codigo, '1', "23")) a.ajustes[1] += v;
            if (ajusteDo(codigo, '1', "4")) a.ajustes[2] += v;
        } else {
            const std::string_view usos[] = {"01", "23", "4"};
            for (std::size_t i = 0; i < 3; ++i) {
                if (ajusteDo(codigo, '2', usos[i])) a.ajustes[i] += v;
                if (ajusteDo(codigo, '3', usos[i])) a.ajustes[3 + i] += v;
            }
        }
    } else if (a.aberto && (reg == "E250" || reg == "E316")) {
        a.obrigacoes += numero(r, "VL_OR");
    }

    if (reg == "K100") {
        s.k100Fim.assign(valor(r, "DT_FIN"));
    } else if (reg == "K200" && !s.k100Fim.empty() && valor(r, "DT_EST") != s.k100Fim) {
        erro(n, reg, "DT_EST", ValorCitado(valor(r, "DT_EST")) + ", deve ser o fim do período do K100 (" +
                                   ValorCitado(s.k100Fim) + ")",
             doc);
    }
}

void ConferenciaSped::fechaSomasDoGuia(const Registro& r)
{
    if (!somas_) return;
    Somas& s = *somas_;
    const int nivel = r.info->nivel;
    for (std::size_t i = 0; i < kQtdRegras; ++i) {
        Somas::Grupo& g = s.grupos[i];
        const RegraSoma& regra = kRegras[i];
        if (!g.aberto || (r.codigo[0] == regra.pai[0] && (nivel < 0 || nivel > g.nivel))) continue;
        g.aberto = false;
        // A missing child is the hierarchy's to report, except under C405: C420 is required there and the
        // hierarchy counts only maximum occurrences, so a reduction Z with gross sales and no totalizer
        // sums 0 here.
        if (g.filhos == 0 && regra.filho != std::string_view("C420")) continue;
        for (int c = 0; c < kMaxCampos && regra.campos[c].first; ++c) {
            if (g.informado[c] == g.soma[c]) continue;
            std::string texto = ValorCitado(g.texto[c]) + ", a soma de " + regra.campos[c].second + " dos " +
                                regra.filho + " é " + moeda(g.soma[c]);
            if (g.filhos == 0)
                texto += std::string(" (nenhum ") + regra.filho + " sob este " + regra.pai + ", onde é obrigatório)";
            if (regra.avisos & (1u << c))
                aviso(g.linha, regra.pai, regra.campos[c].first, std::move(texto), g.documento);
            else
                erro(g.linha, regra.pai, regra.campos[c].first, std::move(texto), g.documento);
        }
    }

    auto& a = s.apuracao;
    if (!a.aberto || (r.codigo[0] == 'E' && nivel > 3)) return;
    a.aberto = false;
    const std::string_view reg = a.registro;
    // the adjustments below the apuração, summed by the kind their code's third and fourth characters give
    auto confere = [&](std::size_t i, const char* campo, const char* ajustes) {
        if (a.informado[i] != a.ajustes[i])
            erro(a.linha, reg, campo, moeda(a.informado[i]) + ", a soma de VL_AJ_APUR dos " + ajustes +
                                " com código de ajuste deste campo é " + moeda(a.ajustes[i]));
    };
    if (reg == "E110") {
        const char* campos[] = {"VL_TOT_AJ_DEBITOS", "VL_ESTORNOS_CRED", "VL_TOT_AJ_CREDITOS", "VL_ESTORNOS_DEB"};
        for (std::size_t i = 0; i < 4; ++i)
            confere(i, campos[i], "E111");
        const Decimal deducoes = a.ajustes[4] + s.e110Docs[kDeducoes];
        if (a.informado[4] != deducoes)
            erro(a.linha, reg, "VL_TOT_DED",
                  moeda(a.informado[4]) + ", as deduções dos E111 e dos ajustes dos documentos do período somam " +
                      moeda(deducoes));
        return;
    }
    if (reg == "E210") {
        confere(0, "VL_OUT_DEB_ST", "E220");
        // other credits and deductions: the E220 of their kind and the documents' ICMS-ST
        const std::pair<std::size_t, ParcelaE210> partes[] = {{1, kOutCredSt}, {2, kDedSt}};
        for (const auto& [i, p] : partes) {
            const Decimal esperado = a.ajustes[i] + s.e210Docs[p];
            if (a.informado[i] == esperado) continue;
            std::string regra = moeda(a.informado[i]) +
                                ", os E220 deste campo e o ICMS-ST da UF dos documentos do período somam " +
                                moeda(esperado);
            // the other credits take the entries' ICMS-ST of the analytic lines, the deductions none
            if (p == kOutCredSt)
                somaContraApuracao(a.linha, reg, kCamposE210[p], std::move(regra), a.informado[i], esperado,
                                   s.e210Docs[p]);
            else
                erro(a.linha, reg, kCamposE210[p], std::move(regra));
        }
    } else {
        const char* campos[] = {"VL_OUT_DEB_DIFAL", "VL_OUT_CRED_DIFAL", "VL_DEDUCOES_DIFAL",
                                "VL_OUT_DEB_FCP",   "VL_OUT_CRED_FCP",   "VL_DEDUCOES_FCP"};
        for (std::size_t i = 0; i < 6; ++i)
            confere(i, campos[i], "E311");
    }
    if (a.obrigacoes != a.recolher)
        erro(a.linha, reg, reg == "E210" ? "VL_ICMS_RECOL_ST" : "VL_RECOL_DIFAL",
             std::string(reg == "E210" ? "VL_ICMS_RECOL_ST + DEB_ESP_ST" : "VL_RECOL_DIFAL + DEB_ESP_DIFAL + VL_RECOL_FCP + DEB_ESP_FCP") +
                 " somam " + moeda(a.recolher) + ", a soma de VL_OR dos " + (reg == "E210" ? "E250" : "E316") +
                 " é " + moeda(a.obrigacoes) + ", que cabe à UF " + a.uf);
}

void ConferenciaSped::fimDasSomasDoGuia()
{
    // the end of the file closes what is open, as a register of another block would
    static const RegistroLeiaute semNivel{};
    Registro fim;
    fim.codigo = "9999";
    fim.info = &semNivel;
    fechaSomasDoGuia(fim);
    if (!somas_) return;
    // E200 is required for a UF whose documents carry ICMS-ST: the outputs' (retained) and the entries'
    // (returns, refunds, other credits), the latter the export file's by design
    Somas& s = *somas_;
    std::map<std::string_view, std::pair<Decimal, Decimal>> semE200; // the outputs' and the entries'
    for (const auto& [chave, t] : s.stPorUfDia)
        if (!s.ufsComE200.count(chave.first)) {
            auto& [saidas, entradas] = semE200[chave.first];
            saidas += t[kRetencaoSt];
            entradas += t[kDevolSt] + t[kRessarcSt] + t[kOutCredSt];
        }
    for (const std::string& uf : s.ufsComAjusteSt)
        if (!s.ufsComE200.count(uf)) semE200.try_emplace(uf);
    for (const auto& [uf, v] : semE200) {
        const auto& [saidas, entradas] = v;
        if (s.ufsComAjusteSt.count(uf))
            erro(s.linhaE001, "E001", "", "falta o E200 da UF " + std::string(uf) + ": há ajustes de ICMS-ST (C197, D197) dos documentos do período");
        else if (saidas + entradas != Decimal(0))
            somaContraApuracao(s.linhaE001, "E001", "",
                               "falta o E200 da UF " + std::string(uf) +
                                   ": o ICMS-ST dos analíticos dos documentos do período soma " +
                                   moeda(saidas + entradas),
                               Decimal(0), saidas + entradas, saidas == Decimal(0) ? entradas : Decimal(0));
    }
}

} // namespace ambrel::fiscal
