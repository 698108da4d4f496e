// E310's totals against the period's C101 and D101 of a SPED Fiscal file, by the UF of its E300, and an
// E300 for each UF the documents give DIFAL or FCP. Read in the same pass as the other rules: block 0
// gives each participant's UF, each C101/D101 adds its amounts to the UFs its document names (by day of
// entry or output), and each E310 compares its fields with the days of its E300.
//
// Who gets what (the guide's reading of each field): a C100 output goes from the informant's UF (0000)
// to the participant's, an entry from the participant's UF to the informant's; a D100 goes from the UF of
// COD_MUN_ORIG to that of COD_MUN_DEST. VL_ICMS_UF_REM belongs to the origin, VL_ICMS_UF_DEST to the
// destination, and VL_FCP_UF_DEST to the destination of an output and to the origin of an entry (the UF
// that receives a returned sale). A late document (COD_SIT 01, 07) counts only in the first period of
// each UF: an output in DEB_ESP_DIFAL / DEB_ESP_FCP, an entry in the credits. A later period of a UF
// starts with the FCP credit the period before carries.
#include "taxfiles/kernel/confere_sped.h"
#include "taxfiles/kernel/inscricao_estadual.h"

#include <algorithm>
#include <array>

namespace ambrel::fiscal {

namespace {

enum ParcelaDifal { kDebDifal, kCredDifal, kDebFcp, kCredFcp, kEspDifal, kEspFcp, kParcelasDifal };
using Parcelas = std::array<Decimal, kParcelasDifal>;

// ddmmaaaa as aaaammdd; 0 when it is not eight digits (the form check reports that).
int diaDoTexto(std::string_view s)
{
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(std::string(s.substr(4, 4)) + std::string(s.substr(2, 2)) + std::string(s.substr(0, 2)));
}

Decimal lido(std::string_view s)
{
    return s.empty() ? Decimal(0) : Decimal::deTextoBr(s).value_or(Decimal(0));
}

bool temCampo(const std::vector<CampoLeiaute>& campos, std::string_view codigo)
{
    return std::any_of(campos.begin(), campos.end(), [&](const CampoLeiaute& c) { return c.codigo == codigo; });
}

// E311's COD_AJ_APUR: UF, then 2 (DIFAL) or 3 (FCP), then 5 for a debit outside the apuração (DEB_ESP).
bool debitoEspecial(std::string_view codigo, char tributo)
{
    return codigo.size() >= 4 && codigo[2] == tributo && codigo[3] == '5';
}

} // namespace

struct ConferenciaSped::Difal {
    struct PorUf {
        std::map<int, Parcelas> porDia; // aaaammdd of the date that books the document
        Parcelas extemporaneos{};       // COD_SIT 01, 07: the first period's
        bool temE300 = false;
        std::string transporteFcp; // VL_SLD_CRED_TRANSPORTAR_FCP of its last E310, for the next period's
        // the first amount that makes the UF's E300 required
        long linha = 0;
        std::string registro, campo, texto, documento;
    };
    std::map<std::string, PorUf, std::less<>> ufs;
    std::map<std::string, long, std::less<>> ufs0015;               // 0015 UF_ST -> its line

    // the document being read
    bool docAberto = false, saida = false, extemporaneo = false;
    int dia = 0;
    std::string origem, destino;

    // the E300 being read and its E310 until its E311 and E316 are read
    bool e300Aberto = false, primeiroPeriodo = false;
    std::string uf;
    int ini = 0, fin = 0;
    struct E310 {
        bool aberto = false;
        long linha = 0;
        std::string uf;
        std::array<bool, 2> existe{};         // DEB_ESP_DIFAL, DEB_ESP_FCP in the line's layout
        std::array<std::string, 2> informado; // as written
        std::array<Decimal, 2> esperado{};
    } e310;
};

void ConferenciaSped::ApagaDifal::operator()(Difal* d) const
{
    delete d;
}

void ConferenciaSped::difalDoGuia(long n, const Registro& r, const std::string& doc)
{
    if (!difal_) difal_.reset(new Difal());
    Difal& d = *difal_;
    const CodigoRegistro& reg = r.codigo;
    const int nivel = r.info->nivel;
    if (nivel >= 0 && nivel <= 2) {
        if (reg != "C100" && reg != "D100") d.docAberto = false;
        if (reg != "E300") d.e300Aberto = false;
    }

    if (reg == "0015") {
        d.ufs0015.emplace(std::string(valor(r, "UF_ST")), n);
    } else if (reg == "C100" || reg == "D100") {
        const std::string_view sit = valor(r, "COD_SIT"), oper = valor(r, "IND_OPER");
        // cancelled, denied and unused numbers carry no amounts
        d.docAberto = (oper == "0" || oper == "1") && sit != "02" && sit != "03" && sit != "04" && sit != "05";
        if (!d.docAberto) return;
        d.saida = oper == "1";
        d.extemporaneo = sit == "01" || sit == "07";
        std::string_view dia = valor(r, reg == "C100" ? "DT_E_S" : "DT_A_P");
        d.dia = diaDoTexto(dia.empty() ? valor(r, "DT_DOC") : dia);
        if (reg == "C100") {
            const std::string participante(ufDoParticipante(valor(r, "COD_PART")));
            d.origem = d.saida ? uf0000_ : participante;
            d.destino = d.saida ? participante : uf0000_;
        } else {
            d.origem = std::string(UfDoCodigoIbge(valor(r, "COD_MUN_ORIG")));
            d.destino = std::string(UfDoCodigoIbge(valor(r, "COD_MUN_DEST")));
        }
    } else if ((reg == "C101" || reg == "D101") && d.docAberto) {
        // the amounts of one UF; one that is not the origin's since 2019 makes its E300 required
        auto soma = [&](const std::string& uf, ParcelaDifal parcela, const char* campo, bool exigeE300) {
            const Decimal v = numero(r, campo);
            if (uf.empty() || !(v > Decimal(0))) return;
            Difal::PorUf& u = d.ufs[uf];
            if (d.extemporaneo) {
                // an output's debit goes to DEB_ESP, an entry's credit to the credits
                u.extemporaneos[parcela == kDebDifal ? kEspDifal : parcela == kDebFcp ? kEspFcp : parcela] += v;
            } else if (d.dia > 0) {
                u.porDia[d.dia][parcela] += v;
            }
            if (exigeE300 && u.linha == 0) {
                u.linha = n;
                u.registro = reg;
                u.campo = campo;
                u.texto = std::string(valor(r, campo));
                u.documento = doc;
            }
        };
        const bool origemExige = dtIni_ > 0 && dtIni_ < 20190101;
        if (d.saida) {
            soma(d.origem, kDebDifal, "VL_ICMS_UF_REM", origemExige);
            soma(d.destino, kDebDifal, "VL_ICMS_UF_DEST", true);
            soma(d.destino, kDebFcp, "VL_FCP_UF_DEST", true);
        } else {
            soma(d.destino, kCredDifal, "VL_ICMS_UF_DEST", true);
            soma(d.origem, kCredDifal, "VL_ICMS_UF_REM", origemExige);
            soma(d.origem, kCredFcp, "VL_FCP_UF_DEST", true);
        }
    } else if (reg == "E300") {
        d.e300Aberto = true;
        d.uf = std::string(valor(r, "UF"));
        d.ini = diaDoTexto(valor(r, "DT_INI"));
        d.fin = diaDoTexto(valor(r, "DT_FIN"));
        Difal::PorUf& u = d.ufs[d.uf];
        d.primeiroPeriodo = !u.temE300;
        u.temE300 = true;
    } else if (reg == "E310" && d.e300Aberto && d.ini > 0 && d.fin > 0) {
        // the documents of the E300's days, and the late ones in the UF's first period
        Difal::PorUf& u = d.ufs[d.uf];
        Parcelas t{};
        for (auto it = u.porDia.lower_bound(d.ini); it != u.porDia.end() && it->first <= d.fin; ++it)
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] += it->second[i];
        if (d.primeiroPeriodo)
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] += u.extemporaneos[i];
        const std::string uf = " que cabe à UF " + d.uf + " nos C101 e D101 de ";
        auto confere = [&](const char* campo, ParcelaDifal parcela, const std::string& origem) {
            if (!temCampo(*r.campos, campo) || numero(r, campo) == t[parcela]) return;
            erro(n, reg, campo,
                 ValorCitado(valor(r, campo)) + ", a soma de " + origem + " dos documentos do período dá " +
                     t[parcela].textoFixo(2, ','));
        };
        confere("VL_TOT_DEBITOS_DIFAL", kDebDifal, "VL_ICMS_UF_REM e VL_ICMS_UF_DEST" + uf + "saída");
        confere("VL_TOT_CREDITOS_DIFAL", kCredDifal, "VL_ICMS_UF_DEST e VL_ICMS_UF_REM" + uf + "entrada");
        confere("VL_TOT_DEB_FCP", kDebFcp, "VL_FCP_UF_DEST" + uf + "saída");
        confere("VL_TOT_CRED_FCP", kCredFcp, "VL_FCP_UF_DEST" + uf + "entrada");
        // the FCP credit carried from the UF's period before, when the file has it
        if (!d.primeiroPeriodo && temCampo(*r.campos, "VL_SLD_CRED_ANT_FCP") &&
            numero(r, "VL_SLD_CRED_ANT_FCP") != lido(u.transporteFcp))
            erro(n, reg, "VL_SLD_CRED_ANT_FCP",
                 ValorCitado(valor(r, "VL_SLD_CRED_ANT_FCP")) + ", o período anterior da UF " + d.uf +
                     " transporta VL_SLD_CRED_TRANSPORTAR_FCP " + ValorCitado(u.transporteFcp));
        u.transporteFcp = std::string(valor(r, "VL_SLD_CRED_TRANSPORTAR_FCP"));
        // DEB_ESP waits for the E311 of debits outside the apuração
        Difal::E310& e = d.e310;
        e = Difal::E310{};
        e.aberto = true;
        e.linha = n;
        e.uf = d.uf;
        const char* campos[] = {"DEB_ESP_DIFAL", "DEB_ESP_FCP"};
        for (std::size_t i = 0; i < 2; ++i) {
            e.existe[i] = temCampo(*r.campos, campos[i]);
            e.informado[i] = std::string(valor(r, campos[i]));
        }
        e.esperado = {t[kEspDifal], t[kEspFcp]};
    } else if (reg == "E311" && d.e310.aberto) {
        const std::string_view codigo = valor(r, "COD_AJ_APUR");
        if (debitoEspecial(codigo, '2')) d.e310.esperado[0] += numero(r, "VL_AJ_APUR");
        if (debitoEspecial(codigo, '3')) d.e310.esperado[1] += numero(r, "VL_AJ_APUR");
    }
}

void ConferenciaSped::fechaDifal(const Registro& r)
{
    if (!difal_ || !difal_->e310.aberto || (r.codigo[0] == 'E' && r.info->nivel > 3)) return;
    Difal::E310& e = difal_->e310;
    e.aberto = false;
    const char* campos[] = {"DEB_ESP_DIFAL", "DEB_ESP_FCP"};
    const char* origens[] = {"VL_ICMS_UF_REM e VL_ICMS_UF_DEST", "VL_FCP_UF_DEST"};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& texto = e.informado[i];
        if (!e.existe[i] || lido(texto) == e.esperado[i]) continue;
        erro(e.linha, "E310", campos[i],
             ValorCitado(texto) + ", a soma de VL_AJ_APUR dos E311 de débito especial e, no primeiro período da UF " +
                 e.uf + ", de " + origens[i] + " dos C101 e D101 de saída extemporâneos (COD_SIT 01, 07) dos "
                 "documentos do período dá " + e.esperado[i].textoFixo(2, ','));
    }
}

void ConferenciaSped::fimDoDifal()
{
    if (!difal_) return;
    static const RegistroLeiaute semNivel{};
    Registro fim;
    fim.codigo = "9999";
    fim.info = &semNivel;
    fechaDifal(fim);
    // the UFs the documents give DIFAL or FCP, and those of 0015, have their apuração
    for (const auto& [uf, u] : difal_->ufs)
        if (u.linha > 0 && !u.temE300)
            erro(u.linha, u.registro, u.campo,
                 ValorCitado(u.texto) + " cabe à UF " + uf + ", que não tem apuração do DIFAL e do FCP (E300): o E300 "
                 "é obrigatório para a UF com valores nos C101 e D101 dos documentos do período",
                 u.documento);
    for (const auto& [uf, linha] : difal_->ufs0015) {
        auto u = difal_->ufs.find(uf);
        if (!uf.empty() && (u == difal_->ufs.end() || !u->second.temE300))
            erro(linha, "0015", "UF_ST",
                 "a UF " + uf + " tem inscrição de substituto (0015) e não tem apuração do DIFAL e do FCP (E300)");
    }
}

} // namespace ambrel::fiscal
