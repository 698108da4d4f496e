// The guide's duplicate-key rules: "não podem ser informados dois ou mais registros com a mesma
// combinação de valores dos campos ...". A key is unique under its parent line: for a register of
// level 2 that is the block's opening (the whole file), for a document's child the document. The
// sets are cleared when the parent changes, so the children's sets stay small; a set that grows with
// the file keeps only its keys' hashes, and the keys it may have seen are settled by a second reading
// (chaves_repetidas.h).
#include "taxfiles/kernel/confere_sped.h"

#include "platform/data_hora.h"
#include "platform/encoding.h"

#include <algorithm>

namespace ambrel::fiscal {

// One register's key: its fields, blank-separated; for own issue (IND_EMIT 0) another list where the
// guide gives one.
struct RegraChave {
    const char* registro;
    const char* campos;
    const char* camposProprio;
};

namespace {

constexpr const char* kAnalitica = "CST_ICMS CFOP ALIQ_ICMS";

// C190 is not here: its key (CST, CFOP, rate per document) is checked with the document's codes.
constexpr RegraChave kRegrasChave[] = {
    {"0210", "COD_ITEM_COMP", nullptr},
    {"0221", "COD_ITEM_ATOMICO", nullptr},
    {"0600", "DT_ALT COD_CCUS", nullptr},
    {"B020", "IND_OPER COD_PART COD_MOD SER NUM_DOC DT_DOC", nullptr},
    {"B025", "ALIQ_ISS COD_SERV", nullptr},
    {"B030", "COD_MOD SER NUM_DOC_INI NUM_DOC_FIN DT_DOC", nullptr},
    {"B035", "ALIQ_ISS COD_SERV", nullptr},
    {"B350", "COD_CTD CTA_COSIF COD_SERV ALIQ_ISS", nullptr},
    {"B420", "ALIQ_ISS COD_SERV", nullptr},
    {"B440", "IND_OPER COD_PART", nullptr},
    {"B510", "CPF", nullptr},
    {"C100", "IND_OPER IND_EMIT COD_PART COD_MOD COD_SIT SER NUM_DOC CHV_NFE",
     "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC CHV_NFE"},
    {"C110", "COD_INF", nullptr},
    {"C111", "NUM_PROC", nullptr},
    {"C113", "IND_EMIT COD_PART COD_MOD SER NUM_DOC", "IND_EMIT COD_MOD SER NUM_DOC"},
    {"C114", "ECF_FAB NUM_DOC DT_DOC", nullptr},
    {"C116", "NR_SAT NUM_CFE DT_DOC", nullptr},
    {"C120", "NUM_DOC_IMP NUM_ACDRAW", nullptr},
    {"C141", "NUM_PARC", nullptr},
    {"C165", "COD_PART VEIC_ID", nullptr},
    {"C170", "NUM_ITEM", nullptr},
    {"C171", "NUM_TANQUE", nullptr},
    {"C173", "LOTE_MED QTD_ITEM", nullptr},
    {"C174", "NUM_ARM", nullptr},
    {"C175", "CHASSI_VEIC", nullptr},
    {"C300", "SER SUB NUM_DOC_INI NUM_DOC_FIN", nullptr},
    {"C321", "COD_ITEM", nullptr},
    {"C400", "COD_MOD ECF_MOD ECF_FAB", nullptr},
    {"C420", "COD_TOT_PAR NR_TOT", nullptr},
    {"C425", "COD_ITEM", nullptr},
    {"C460", "COD_MOD NUM_DOC DT_DOC", nullptr},
    {"C490", kAnalitica, nullptr},
    {"C495", "COD_ITEM ALIQ_ICMS", nullptr},
    {"C500", "IND_OPER IND_EMIT COD_PART SER SUB NUM_DOC DT_DOC CHV_DOCE", nullptr},
    {"C510", "NUM_ITEM COD_ITEM", nullptr},
    {"C590", kAnalitica, nullptr},
    {"C600", "COD_MOD COD_MUN COD_CONS", nullptr},
    {"C610", "COD_CLASS COD_ITEM ALIQ_ICMS", nullptr},
    {"C690", kAnalitica, nullptr},
    {"C700", "SER NRO_ORD_INI NRO_ORD_FIN", nullptr},
    {"C790", kAnalitica, nullptr},
    {"C850", kAnalitica, nullptr},
    {"C860", "COD_MOD NR_SAT DOC_INI DOC_FIM", nullptr},
    {"C890", kAnalitica, nullptr},
    {"D100", "IND_EMIT NUM_DOC COD_MOD SER SUB COD_PART CHV_CTE", "IND_EMIT NUM_DOC COD_MOD SER SUB CHV_CTE"},
    {"D110", "NUM_ITEM", nullptr},
    {"D300", "COD_MOD SER SUB NUM_DOC_INI NUM_DOC_FIN", nullptr},
    {"D310", "COD_MUN_ORIG", nullptr},
    {"D365", "COD_TOT_PAR NR_TOT", nullptr},
    {"D390", kAnalitica, nullptr},
    {"D400", "COD_PART SER NUM_DOC DT_DOC", nullptr},
    {"D410", "COD_MOD SER SUB NUM_DOC_INI NUM_DOC_FIN CST_ICMS CFOP ALIQ_ICMS", nullptr},
    {"D500", "IND_OPER IND_EMIT COD_PART SER SUB NUM_DOC DT_DOC", nullptr},
    {"D510", "NUM_ITEM COD_ITEM COD_CLASS", nullptr},
    {"D590", kAnalitica, nullptr},
    {"D600", "COD_MOD COD_MUN SER SUB COD_CONS DT_DOC", nullptr},
    {"D610", "COD_ITEM CST_ICMS CFOP ALIQ_ICMS", nullptr},
    {"D690", kAnalitica, nullptr},
    {"D695", "COD_MOD SER NRO_ORD_INI NRO_ORD_FIN", nullptr},
    {"D696", kAnalitica, nullptr},
    // D700: an empty COD_PART drops out of the key by itself
    {"D700", "IND_OPER IND_EMIT COD_PART SER NUM_DOC DT_DOC", nullptr},
    {"D730", kAnalitica, nullptr},
    {"D750", "COD_MOD SER DT_DOC IND_PREPAGO", nullptr},
    {"D760", kAnalitica, nullptr},
    {"E100", "DT_INI DT_FIN", nullptr},
    {"E200", "UF DT_INI DT_FIN", nullptr},
    {"E510", "CFOP CST_IPI", nullptr},
    {"G125", "COD_IND_BEM TIPO_MOV", nullptr},
    {"G130", "IND_EMIT COD_PART COD_MOD SERIE NUM_DOC CHV_NFE_CTE", nullptr},
    {"G140", "NUM_ITEM COD_ITEM", nullptr},
    // block K: "a chave deste registro são os campos ..."; an order not identified (empty) drops out
    {"K210", "COD_DOC_OS COD_ITEM_ORI", nullptr},
    {"K215", "COD_ITEM_DES", nullptr},
    {"K220", "DT_MOV COD_ITEM_ORI COD_ITEM_DEST", nullptr},
    {"K230", "COD_DOC_OP COD_ITEM", nullptr},
    {"K235", "DT_SAIDA COD_ITEM COD_INS_SUBST", nullptr},
    {"K250", "DT_PROD COD_ITEM", nullptr},
    {"K255", "DT_CONS COD_ITEM COD_INS_SUBST", nullptr},
    {"K260", "COD_OP_OS COD_ITEM DT_RET", nullptr},
    {"K265", "COD_ITEM", nullptr},
    {"K270", "DT_INI_AP DT_FIN_AP COD_OP_OS COD_ITEM ORIGEM", nullptr},
    {"K275", "COD_ITEM", nullptr},
    {"K280", "DT_EST COD_ITEM IND_EST COD_PART", nullptr},
    {"K290", "COD_DOC_OP", nullptr},
    {"K291", "COD_ITEM", nullptr},
    {"K292", "COD_ITEM", nullptr},
    {"K301", "COD_ITEM", nullptr},
    {"K302", "COD_ITEM", nullptr},
    {"1390", "COD_PROD", nullptr},
    {"1391", "DT_REGISTRO COD_ITEM", nullptr},
    {"1900", "IND_APUR_ICMS", nullptr},
    {"1910", "DT_INI DT_FIN", nullptr},
    {"1960", "IND_AP", nullptr},
    {"1970", "IND_AP", nullptr},
    {"1975", "ALIQ_IMP_BASE", nullptr},
};

// The positions of a blank-separated list of fields in the register's layout; a field this layout
// version lacks (CHV_DOCE before 2020 ...) is left out.
std::vector<int> posicoes(const std::vector<CampoLeiaute>& campos, std::string_view lista)
{
    std::vector<int> p;
    while (!lista.empty()) {
        const std::size_t fim = std::min(lista.find(' '), lista.size());
        const std::string_view nome = lista.substr(0, fim);
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (campos[i].codigo == nome) p.push_back(static_cast<int>(i));
        lista.remove_prefix(std::min(fim + 1, lista.size()));
    }
    return p;
}

std::string nomes(const std::vector<CampoLeiaute>& campos, const std::vector<int>& posicoes)
{
    std::string t;
    for (int p : posicoes)
        t += (t.empty() ? "" : ", ") + campos[static_cast<std::size_t>(p)].codigo;
    return t;
}

int aaaammdd(std::string_view s)
{
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(std::string(s.substr(4, 4)) + std::string(s.substr(2, 2)) + std::string(s.substr(0, 2)));
}

std::string ddmmaaaa(int d)
{
    const std::string s = std::to_string(d);
    return s.size() == 8 ? s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4) : s;
}

} // namespace

int DiaSeguinteAaaammdd(int d)
{
    const int dia = d % 100, mes = d / 100 % 100, ano = d / 10000;
    if (dia < DataHora::diasNoMes(mes, ano)) return d + 1;
    return mes < 12 ? ano * 10000 + (mes + 1) * 100 + 1 : (ano + 1) * 10000 + 101;
}

void ConferenciaSped::preparaChaves(Registro& r)
{
    const auto regra = std::find_if(std::begin(kRegrasChave), std::end(kRegrasChave),
                                    [&](const RegraChave& c) { return r.codigo == c.registro; });
    preparaIntervalos(r);
    if (regra == std::end(kRegrasChave)) return;
    r.chavesVistas = ChavesDoRegistro(filtroChaves_);
    r.camposChave = posicoes(*r.campos, regra->campos);
    if (regra->camposProprio) r.camposChaveProprio = posicoes(*r.campos, regra->camposProprio);
    // C100: the guide's warning on the same issuer, situation, participant, series and number
    if (r.codigo == "C100") r.camposChaveAviso = posicoes(*r.campos, "IND_EMIT COD_SIT COD_PART SER NUM_DOC");
}

void ConferenciaSped::chavesRepetidas(long n, Registro& r, const std::string& doc)
{
    if (r.codigo == "0205") periodos0205(n, r, doc);
    if (r.codigo == "E100" || r.codigo == "E200" || r.codigo == "E300" || r.codigo == "1910")
        periodoDeApuracao(n, r);
    intervalos(n, r, doc);
    if (r.camposChave.empty()) return;
    const int nivel = r.info->nivel;
    const std::size_t nv = static_cast<std::size_t>(std::max(nivel, 1));
    const long pai = pilha_.size() >= nv && pilha_[nv - 1].registro ? pilha_[nv - 1].linha : 0;
    bool proprio = false;
    const bool comAviso = chavesDaLinha(r, proprio);
    const ChaveRepetida p = r.chavesVistas.linha(n, pai, chave_, comAviso ? &chaveAviso_ : nullptr, proprio, doc);
    if (p.anterior) chaveRepetida(r, p);
}

// The line's key in chave_ (for own issue the guide's other list, where it gives one) and, where the
// register has one and the document's model asks for it (none of 55 and 65), its warning key in
// chaveAviso_: true when it has one.
bool ConferenciaSped::chavesDaLinha(const Registro& r, bool& proprio)
{
    auto monta = [&](const std::vector<int>& campos, std::string& chave) {
        chave.clear();
        for (int p : campos) {
            chave += v_[static_cast<std::size_t>(p)];
            chave += '|';
        }
    };
    proprio = !r.camposChaveProprio.empty() && r.indEmit >= 0 && v_[static_cast<std::size_t>(r.indEmit)] == "0";
    monta(proprio ? r.camposChaveProprio : r.camposChave, chave_);
    if (r.camposChaveAviso.empty()) return false;
    const std::string_view mod = r.codMod >= 0 ? v_[static_cast<std::size_t>(r.codMod)] : std::string_view();
    if (mod == "55" || mod == "65") return false;
    monta(r.camposChaveAviso, chaveAviso_);
    return true;
}

// A repeated key, an error, or a repeated warning key, a warning; the problem names the key's first field.
void ConferenciaSped::chaveRepetida(const Registro& r, const ChaveRepetida& p)
{
    const std::vector<int>& campos = p.aviso ? r.camposChaveAviso : p.proprio ? r.camposChaveProprio : r.camposChave;
    const std::string& primeiro = (*r.campos)[static_cast<std::size_t>(campos.front())].codigo;
    if (p.aviso)
        aviso(p.linha, r.codigo, primeiro,
              "mesma combinação de " + nomes(*r.campos, campos) + " da linha " + std::to_string(p.anterior),
              p.documento);
    else
        erro(p.linha, r.codigo, primeiro,
             "repete a combinação de " + nomes(*r.campos, campos) + " da linha " + std::to_string(p.anterior),
             p.documento);
}

void ConferenciaSped::fechaChaves()
{
    for (auto& [codigo, r] : registros_)
        r.chavesVistas.fim();
}

bool ConferenciaSped::releitura() const
{
    return std::any_of(registros_.begin(), registros_.end(), [](const auto& r) { return r.second.chavesVistas.emDuvida(); });
}

// The second reading: the lines of the registers with keys in doubt, each read as the first reading read
// it (a line whose fields the first reading did not check has no key).
void ConferenciaSped::linhaRelida(long n, std::string_view l)
{
    if (l.size() < 2 || l.front() != '|' || l.back() != '|') return;
    separa(l);
    const auto it = registros_.find(reg_);
    if (it == registros_.end() || !it->second.info || !it->second.chavesVistas.emDuvida()) return;
    Registro& r = it->second;
    const std::optional<int> esperado =
        codVer_.empty() ? leiaute_.numCampos(r.codigo) : leiaute_.numCampos(r.codigo, codVer_);
    if (!esperado || v_.size() != static_cast<std::size_t>(*esperado) || !lidaPeloLeiauteAtual(r)) return;
    bool proprio = false;
    const bool comAviso = chavesDaLinha(r, proprio);
    r.chavesVistas.relida(n, chave_, comAviso ? &chaveAviso_ : nullptr);
}

void ConferenciaSped::fimDaReleitura()
{
    for (auto& [codigo, r] : registros_)
        for (const ChaveRepetida& p : r.chavesVistas.resolvidas())
            chaveRepetida(r, p);
}

// 0205: the periods of the former descriptions (field 02) and those of the former codes (field 05) of
// one item do not overlap.
void ConferenciaSped::periodos0205(long n, const Registro& r, const std::string& doc)
{
    const long pai = pilha_.size() >= 3 && pilha_[2].registro ? pilha_[2].linha : 0;
    if (pai != pai0205_) {
        periodos0205_.clear();
        pai0205_ = pai;
    }
    const int ini = aaaammdd(valor(r, "DT_INI")), fim = aaaammdd(valor(r, "DT_FIM"));
    if (ini == 0 || fim == 0) return;
    for (int campo : {0, 1}) {
        if (valor(r, campo == 0 ? "DESCR_ANT_ITEM" : "COD_ANT_ITEM").empty()) continue;
        for (const Periodo0205& p : periodos0205_)
            if (p.campo == campo && ini <= p.fim && p.ini <= fim)
                erro(n, r.codigo, "DT_INI",
                     std::string("o período sobrepõe o do 0205 da linha ") + std::to_string(p.linha) +
                         " para o mesmo " + (campo == 0 ? "DESCR_ANT_ITEM" : "COD_ANT_ITEM"),
                     doc);
        periodos0205_.push_back({campo, ini, fim, n});
    }
}

// The apuração periods (E100; E200 and E300 of each UF; 1910 of each 1900) cover the file's period
// without gaps or overlaps.
void ConferenciaSped::periodoDeApuracao(long n, const Registro& r)
{
    const int ini = aaaammdd(valor(r, "DT_INI")), fim = aaaammdd(valor(r, "DT_FIN"));
    if (ini == 0 || fim == 0 || fim < ini) return;
    std::string grupo = r.codigo;
    if (r.codigo == "E200" || r.codigo == "E300") grupo += "|" + std::string(valor(r, "UF"));
    if (r.codigo == "1910")
        grupo += "|" + std::to_string(pilha_.size() >= 3 && pilha_[2].registro ? pilha_[2].linha : 0);
    apuracoes_[grupo].push_back({ini, fim, n});
}

void ConferenciaSped::fechaPeriodosDeApuracao()
{
    if (dtIni_ == 0 || dtFin_ < dtIni_) return;
    for (auto& [grupo, periodos] : apuracoes_) {
        const std::string reg = grupo.substr(0, 4);
        std::sort(periodos.begin(), periodos.end(),
                  [](const PeriodoApuracao& a, const PeriodoApuracao& b) { return a.ini < b.ini; });
        int esperado = dtIni_; // the first day not yet covered
        long anterior = 0;
        for (const PeriodoApuracao& p : periodos) {
            if (p.ini > esperado)
                erro(p.linha, reg, "DT_INI",
                     "falta a apuração de " + ddmmaaaa(esperado) + " até o dia anterior a " + ddmmaaaa(p.ini),
                     "");
            else if (anterior > 0 && p.ini < esperado)
                erro(p.linha, reg, "DT_INI", "o período sobrepõe o da linha " + std::to_string(anterior), "");
            esperado = std::max(esperado, DiaSeguinteAaaammdd(p.fim));
            anterior = p.linha;
        }
        if (!periodos.empty() && esperado <= dtFin_)
            erro(periodos.back().linha, reg, "DT_FIN",
                 "falta a apuração de " + ddmmaaaa(esperado) + " a " + ddmmaaaa(dtFin_) +
                     " (DT_FIN do registro 0000)",
                 "");
    }
}

} // namespace ambrel::fiscal
