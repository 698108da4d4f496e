// The guide's rules on the ICMS-ST restitution and complement registers C181, C185 and C186: the
// motive's third character, the unit values that motive asks for and those it forbids, and the
// identification of the returned document by its model; and the inventory of motive 06 that lists
// their items. Whether a motive is in the state's table 5.7 needs that table, which the file does not
// carry: only its UF (confere_sped_tabelas.cpp) and its third character are checked.
#include "taxfiles/kernel/confere_sped.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace ambrel::fiscal {

namespace {

// The unit values a motive's third character asks for and forbids, by field number (01 = REG); a
// field in neither list may be filled or not.
struct CamposDoMotivo {
    char terceiro;
    std::initializer_list<int> preenchidos, vazios;
};

const CamposDoMotivo kMotivosC181[] = {
    {'5', {13, 14, 15}, {16, 17, 18, 19, 20, 21}},
    {'6', {13, 14, 15, 16, 20, 21}, {17, 18, 19}},
    {'7', {13, 14, 15, 17, 20, 21}, {18, 19}},
    {'8', {13, 14, 15, 16, 18, 19}, {17, 20, 21}},
};

const CamposDoMotivo kMotivosC185[] = {
    {'0', {12, 13, 14}, {10, 11, 15, 16, 17, 18}},
    {'1', {10, 12, 13, 14, 15, 16}, {11, 17, 18}},
    {'2', {12, 13, 14, 15, 16}, {10, 17, 18}}, // 11 as each state's law says
    {'3', {10, 12, 13, 14, 17, 18}, {11, 15, 16}},
};

bool umDe(std::string_view v, std::initializer_list<std::string_view> lista)
{
    return std::find(lista.begin(), lista.end(), v) != lista.end();
}

} // namespace

void ConferenciaSped::inventarioRestituicao(const Registro& r, long n, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    if (reg == "H005") {
        const std::optional<Decimal> vlInv = Decimal::deTextoBr(valor(r, "VL_INV"));
        h005ComValor06_ = valor(r, "MOT_INV") == "06" && vlInv && *vlInv > Decimal(0);
        inventario06ComValor_ = inventario06ComValor_ || h005ComValor06_;
        return;
    }
    if (reg == "H010") {
        if (h005ComValor06_) itensInventario06_.emplace(valor(r, "COD_ITEM"));
        return;
    }
    // C180 and C185 from January 2020, C181 and C186 from January 2021; C180 and C181 are about the item
    // of the C170 above them
    const bool desde2020 = reg == "C180" || reg == "C185", desde2021 = reg == "C181" || reg == "C186";
    if (!(desde2020 && dtIni_ >= 20200101) && !(desde2021 && dtIni_ >= 20210101)) return;
    const std::string_view item = reg == "C185" || reg == "C186" ? valor(r, "COD_ITEM") : std::string_view(itemC170_);
    if (!item.empty() && !itensRestituicao_.count(item))
        itensRestituicao_.emplace(std::string(item), ItemRestituicao{n, r.codigo, doc});
}

void ConferenciaSped::fechaInventarioRestituicao()
{
    // the guide spares the inventory whose VL_INV is zero; a file without any inventory of motive 06 is
    // refused once by the rule on its H005
    if (!inventario06ComValor_) return;
    for (const auto& [item, l] : itensRestituicao_)
        if (!itensInventario06_.count(item))
            erro(l.linha, l.registro, l.registro == "C185" || l.registro == "C186" ? "COD_ITEM" : "",
                 "o item " + ValorCitado(item) +
                     " não tem H010 no inventário (H005) de MOT_INV 06 com VL_INV maior que zero, que deve listar "
                     "os itens dos registros C180, C181, C185 e C186",
                 l.documento);
}

void ConferenciaSped::restituicao(long n, const Registro& r, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    inventarioRestituicao(r, n, doc);
    if (r.info->nivel <= 2)
        itensDoDocumento_.clear();
    else if (reg == "C170")
        itensDoDocumento_.emplace(valor(r, "COD_ITEM"));
    static constexpr const char* kValores1255[] = {"VL_ICMS_ST_REST_MOT", "VL_FCP_ST_REST_MOT",
                                                   "VL_ICMS_ST_COMPL_MOT", "VL_FCP_ST_COMPL_MOT"};
    static constexpr const char* kUnitarios[] = {"VL_UNIT_ICMS_ST_CONV_REST", "VL_UNIT_FCP_ST_CONV_REST",
                                                 "VL_UNIT_ICMS_ST_CONV_COMPL", "VL_UNIT_FCP_ST_CONV_COMPL"};
    if (reg == "1255") {
        // each amount of a motive: the sum of its restitution lines' unit amount times quantity, within
        // what rounding each line's unit amount to the cent moves it (half a cent per unit) and a cent per
        // line
        const auto soma = somaMotivos_.find(valor(r, "COD_MOT_REST_COMPL"));
        const SomaMotivo vazia;
        const SomaMotivo& s = soma == somaMotivos_.end() ? vazia : soma->second;
        const Decimal margem = Decimal::deTextoBr("0,01").value_or(Decimal(0)) * Decimal(std::max(1L, s.linhas)) +
                               Decimal::deTextoBr("0,005").value_or(Decimal(0)) * s.quantidade;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::optional<Decimal> informado = Decimal::deTextoBr(valor(r, kValores1255[i]));
            if (informado && (*informado - s.valores[i]).abs() > margem)
                erro(n, reg, kValores1255[i],
                     ValorCitado(valor(r, kValores1255[i])) + ", os registros de restituição do motivo somam " +
                         s.valores[i].textoFixo(2, ','),
                     doc);
        }
        return;
    }
    const bool c181 = reg == "C181", c185 = reg == "C185", c186 = reg == "C186";
    if (c181 || c185 || reg == "C330" || reg == "C380" || reg == "C430" || reg == "C480" || reg == "C815" ||
        reg == "C880") {
        const std::optional<Decimal> qtd = Decimal::deTextoBr(valor(r, "QUANT_CONV"));
        SomaMotivo& s = somaMotivos_[std::string(valor(r, "COD_MOT_REST_COMPL"))];
        ++s.linhas;
        if (qtd) s.quantidade += qtd->abs();
        for (std::size_t i = 0; i < 4; ++i)
            if (const std::optional<Decimal> unit = Decimal::deTextoBr(valor(r, kUnitarios[i])); unit && qtd)
                s.valores[i] += *unit * *qtd;
    }
    if (!c181 && !c185 && !c186) return;
    // a field by its number in the guide (01 is REG); empty beyond the line
    auto campo = [&](int numero) {
        const auto i = static_cast<std::size_t>(numero - 2);
        return i < v_.size() ? v_[i] : std::string_view();
    };
    auto nome = [&](int numero) -> std::string {
        const auto i = static_cast<std::size_t>(numero - 2);
        return i < r.campos->size() ? (*r.campos)[i].codigo : std::to_string(numero);
    };

    const std::string_view motivo = valor(r, "COD_MOT_REST_COMPL");
    const std::string_view aceitos = c181 ? "5678" : c185 ? "0123" : "4";
    const char terceiro = motivo.size() >= 3 ? motivo[2] : '\0';
    if (!motivo.empty() && (terceiro == '\0' || aceitos.find(terceiro) == std::string_view::npos)) {
        std::string lista;
        for (char c : aceitos)
            lista += std::string(lista.empty() ? "" : ", ") + c;
        erro(n, reg, "COD_MOT_REST_COMPL",
             ValorCitado(motivo) + ": o terceiro caractere do motivo no " + reg + " deve ser " + lista, doc);
    }
    if (!c186) {
        const std::span<const CamposDoMotivo> motivos = c181 ? std::span<const CamposDoMotivo>(kMotivosC181)
                                                             : std::span<const CamposDoMotivo>(kMotivosC185);
        for (const CamposDoMotivo& m : motivos) {
            if (m.terceiro != terceiro) continue;
            for (int f : m.preenchidos)
                if (campo(f).empty())
                    erro(n, reg, nome(f),
                         "campo obrigatório vazio com o motivo " + ValorCitado(motivo) +
                             " (terceiro caractere " + std::string(1, terceiro) + ")",
                         doc);
            for (int f : m.vazios)
                if (!campo(f).empty())
                    erro(n, reg, nome(f),
                         ValorCitado(campo(f)) + ": não deve ser preenchido com o motivo " +
                             ValorCitado(motivo) + " (terceiro caractere " + std::string(1, terceiro) + ")",
                         doc);
        }
    }

    // C185's item is one of its document's, when the document lists its items (C170); an own-issued NF-e
    // or an NFC-e lists only some (C100's Exceções 2 and 9), so there the file cannot tell: a warning
    if (c185 && !itensDoDocumento_.empty() && !itensDoDocumento_.count(valor(r, "COD_ITEM"))) {
        std::string texto = ValorCitado(valor(r, "COD_ITEM")) + ": não é item (C170) do documento";
        if (modDoc_ == "65" || (modDoc_ == "55" && emitenteDoc_ == '0'))
            aviso(n, reg, "COD_ITEM", std::move(texto), doc);
        else
            erro(n, reg, "COD_ITEM", std::move(texto), doc);
    }

    // the returned document: its identification by model, its date not after the period
    if (c181) {
        const std::string_view mod = valor(r, "COD_MOD_SAIDA");
        auto soCom = [&](std::string_view nomeCampo, std::initializer_list<std::string_view> modelos,
                         std::string_view texto) {
            const std::string_view v = valor(r, nomeCampo);
            if (!v.empty() && !umDe(mod, modelos))
                erro(n, reg, nomeCampo,
                     ValorCitado(v) + ": só é preenchido com COD_MOD_SAIDA " + std::string(texto) +
                         " (aqui " + ValorCitado(mod) + ")",
                     doc);
        };
        soCom("SERIE_SAIDA", {"01", "1B", "04"}, "01, 1B ou 04");
        soCom("ECF_FAB_SAIDA", {"02", "2D"}, "02 ou 2D");
        soCom("NUM_DOC_SAIDA", {"01", "1B", "02", "2D", "04"}, "01, 1B, 02, 2D ou 04");
        if (umDe(mod, {"55", "59", "60", "65"}) && valor(r, "CHV_DFE_SAIDA").empty())
            erro(n, reg, "CHV_DFE_SAIDA", "campo obrigatório vazio com COD_MOD_SAIDA " + std::string(mod),
                 doc);
    } else if (c186) {
        const std::string_view mod = valor(r, "COD_MOD_ENTRADA");
        if (mod == "55") {
            for (const char* c : {"SERIE_ENTRADA", "NUM_DOC_ENTRADA"})
                if (!valor(r, c).empty())
                    erro(n, reg, c, ValorCitado(valor(r, c)) + ": não é preenchido com COD_MOD_ENTRADA 55",
                         doc);
            if (valor(r, "CHV_DFE_ENTRADA").empty())
                erro(n, reg, "CHV_DFE_ENTRADA", "campo obrigatório vazio com COD_MOD_ENTRADA 55", doc);
        }
    }
    if (dtFin_ > 0 && !c185) {
        const char* nomeData = c181 ? "DT_DOC_SAIDA" : "DT_DOC_ENTRADA";
        const std::string_view d = valor(r, nomeData);
        if (d.size() == 8 && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const int aaaammdd = std::stoi(std::string(d.substr(4, 4))) * 10000 +
                                 std::stoi(std::string(d.substr(2, 2))) * 100 +
                                 std::stoi(std::string(d.substr(0, 2)));
            if (aaaammdd > dtFin_)
                erro(n, reg, nomeData, ValorCitado(d) + " depois do fim do período (DT_FIN do registro 0000)",
                     doc);
        }
    }
}

} // namespace ambrel::fiscal
