// The guide's rules that read a table from outside the file (the IBGE municipalities, CEST) or a period
// or register of another part of the file: COD_MUN in the municipality table and in the UF of the
// register that names one; 0200's CEST; K200's item types; H005's inventory of motive 01 not filed
// after the second month following it; E111's and E311's adjustment codes of their apuração's UF, the
// documents' adjustment codes (C197, C597, D197) and the restitution motives (C181, C185, C186, 1255)
// of the informant's UF; and 1010's answers against the registers block 1 holds.
//
// A table that lags behind new municipalities or CEST codes only warns for a code absent from it; a
// code the table cannot hold (a wrong IBGE check digit, a CEST segment outside 01-28) is refused.
#include "taxfiles/kernel/confere_sped.h"

#include "taxfiles/kernel/inscricao_estadual.h"
#include "taxfiles/kernel/tabelas_efd.h"

namespace ambrel::fiscal {

namespace {

// 1010's answers and the registers each one asks for. The program writes only 1250 and 1600/1601: an
// "S" for any other register is the user's to complete in the official program.
struct Resposta1010 {
    const char* campo;
    const char* registro;
    const char* outro; // a second register that answers the same question (1600 before layout 016)
    bool escrito;      // a register the program writes: its answer agrees with the file both ways
};
constexpr Resposta1010 kRespostas1010[] = {
    {"IND_EXP", "1100", nullptr, false},   {"IND_CCRF", "1200", nullptr, false},
    {"IND_COMB", "1300", nullptr, false},  {"IND_USINA", "1390", nullptr, false},
    {"IND_VA", "1400", nullptr, false},    {"IND_EE", "1500", nullptr, false},
    {"IND_CART", "1601", "1600", true},    {"IND_FORM", "1700", nullptr, false},
    {"IND_AER", "1800", nullptr, false},   {"IND_GIAF1", "1960", nullptr, false},
    {"IND_GIAF3", "1970", nullptr, false}, {"IND_GIAF4", "1980", nullptr, false},
    {"IND_REST_RESSARC_COMPL_ICMS", "1250", nullptr, true},
};

// aaaamm of a ddmmaaaa date counted in months; -1 when it is not eight digits.
long meses(std::string_view d)
{
    if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string_view::npos) return -1;
    return std::stol(std::string(d.substr(4, 4))) * 12 + std::stol(std::string(d.substr(2, 2))) - 1;
}

} // namespace

void ConferenciaSped::municipios(long n, const Registro& r, const std::string& doc)
{
    for (int pos : r.municipios) {
        const std::string_view m = v_[static_cast<std::size_t>(pos)];
        const std::string& campo = (*r.campos)[static_cast<std::size_t>(pos)].codigo;
        if (m.empty() || m == "9999999") continue; // abroad
        switch (MunicipioIbge(m)) {
        case Municipio::Ilegivel: continue; // the field's form is checked with every field
        case Municipio::SemUf:
            erro(n, r.codigo, campo,
                 ValorCitado(m) + ": não é um município do IBGE (não há UF de código " + std::string(m.substr(0, 2)) + ")",
                 doc);
            continue;
        case Municipio::DigitoErrado:
            erro(n, r.codigo, campo,
                 ValorCitado(m) + ": não é um município do IBGE (fora da tabela de municípios e com o dígito "
                                  "verificador errado, que seria " +
                     std::string(1, DigitoMunicipioIbge(m.substr(0, 6))) + ")",
                 doc);
            continue;
        case Municipio::ForaDaTabela:
            aviso(n, r.codigo, campo,
                  ValorCitado(m) + ": fora da tabela de municípios do IBGE do programa (de junho de 2024), com o "
                                   "dígito verificador certo; confira o código do município",
                  doc);
            break;
        case Municipio::NaTabela: break;
        }
        // a register that carries its own UF (0000) names a municipality of that UF
        const std::string_view uf = valor(r, "UF");
        const std::string_view ufMunicipio = UfDoCodigoIbge(m.substr(0, 2));
        if (campo == "COD_MUN" && !uf.empty() && ufMunicipio != uf)
            erro(n, r.codigo, campo,
                 ValorCitado(m) + ": município da UF " + std::string(ufMunicipio) + ", o registro é da UF " +
                     ValorCitado(uf),
                 doc);
    }
}

void ConferenciaSped::regrasDasTabelas(long n, const Registro& r, const std::string& doc)
{
    const CodigoRegistro& reg = r.codigo;
    municipios(n, r, doc);
    if (reg == "0200") {
        const std::string_view cest = valor(r, "CEST");
        if (cest.size() == 7 && cest.find_first_not_of("0123456789") == std::string_view::npos) {
            const int segmento = (cest[0] - '0') * 10 + (cest[1] - '0');
            if (segmento < 1 || segmento > 28)
                erro(n, reg, "CEST",
                     ValorCitado(cest) + ": o segmento " + std::string(cest.substr(0, 2)) +
                         " não existe na tabela CEST (segmentos 01 a 28)",
                     doc);
            else if (!CestNaTabela(cest))
                aviso(n, reg, "CEST",
                      ValorCitado(cest) + ": fora da tabela CEST do programa; confira o código", doc);
        }
    } else if (reg == "K200") {
        // only goods of the stock kinds 00 to 06 and 10 (TIPO_ITEM of the item's 0200)
        const std::string_view item = valor(r, "COD_ITEM");
        const auto it = unidadesItem_.find(item);
        static const std::set<std::string, std::less<>> kTipos = {"00", "01", "02", "03", "04", "05", "06", "10"};
        if (it != unidadesItem_.end() && !kTipos.count(it->second.tipo))
            erro(n, reg, "COD_ITEM",
                 "o item " + ValorCitado(item) + " é de TIPO_ITEM " + ValorCitado(it->second.tipo) +
                     " no 0200; o K200 só admite os tipos 00 a 06 e 10",
                 doc);
    } else if (reg == "H005" && valor(r, "MOT_INV") == "01") {
        // the inventory of the period's end is filed at the latest with the second month after it
        const std::string_view dtInv = valor(r, "DT_INV");
        const long inventario = meses(dtInv);
        const long inicio = dtIni_ > 0 ? (dtIni_ / 10000) * 12 + (dtIni_ / 100 % 100) - 1 : -1;
        if (inventario >= 0 && inicio >= 0 && inicio - inventario > 2)
            erro(n, reg, "DT_INV",
                 ValorCitado(dtInv) + ": o inventário de MOT_INV 01 não pode ser apresentado depois do 2º mês "
                                      "seguinte a DT_INV",
                 doc);
    } else if (reg == "E300") {
        ufE300_.assign(valor(r, "UF"));
    } else if (reg == "E111" || reg == "E311") {
        const std::string_view codigo = valor(r, "COD_AJ_APUR");
        const std::string& uf = reg == "E111" ? uf0000_ : ufE300_;
        if (codigo.size() >= 2 && !uf.empty() && codigo.substr(0, 2) != uf)
            erro(n, reg, "COD_AJ_APUR",
                 ValorCitado(codigo) + ": código de ajuste da UF " + std::string(codigo.substr(0, 2)) + ", a apuração é da UF " +
                     uf + (reg == "E111" ? " (registro 0000)" : " (registro E300)"),
                 doc);
    } else if (reg == "C197" || reg == "C597" || reg == "D197" || reg == "C181" || reg == "C185" || reg == "C186" ||
               reg == "1255") {
        // the documents' adjustment codes (table 5.3) and the restitution motives (table 5.7) are those of
        // the informant's UF
        const bool ajuste = reg == "C197" || reg == "C597" || reg == "D197";
        const char* campo = ajuste ? "COD_AJ" : "COD_MOT_REST_COMPL";
        const std::string_view codigo = valor(r, campo);
        if (codigo.size() >= 2 && !uf0000_.empty() && codigo.substr(0, 2) != uf0000_)
            erro(n, reg, campo,
                 ValorCitado(codigo) + ": código " + (ajuste ? "de ajuste" : "de motivo") + " da UF " +
                     std::string(codigo.substr(0, 2)) + ", o informante do arquivo é da UF " + uf0000_ +
                     " (registro 0000)",
                 doc);
    } else if (reg == "1010") {
        linha1010_ = n;
        respostas1010_.clear();
        for (const Resposta1010& p : kRespostas1010)
            respostas1010_.emplace_back(p.campo, std::string(valor(r, p.campo)));
    }
}

void ConferenciaSped::fecha1010()
{
    if (!linha1010_) return;
    auto qtd = [&](const char* reg) -> long {
        if (!reg) return 0;
        const auto it = registros_.find(reg);
        return it == registros_.end() ? 0 : it->second.qtd;
    };
    for (const Resposta1010& p : kRespostas1010) {
        std::string_view resposta;
        for (const auto& [campo, valor] : respostas1010_)
            if (campo == p.campo) resposta = valor;
        const long linhas = qtd(p.registro) + qtd(p.outro);
        const std::string registro = std::string(p.registro) + (p.outro ? std::string(" ou ") + p.outro : "");
        if (resposta == "S" && linhas == 0 && p.escrito)
            erro(linha1010_, "1010", p.campo, "\"S\", mas o arquivo não tem o registro " + registro);
        else if (resposta == "S" && linhas == 0)
            aviso(linha1010_, "1010", p.campo,
                  "\"S\": o programa não gera o registro " + registro + "; complete-o no programa oficial");
        else if (resposta == "N" && linhas > 0 && p.escrito)
            erro(linha1010_, "1010", p.campo,
                 "\"N\", mas o arquivo tem " + std::to_string(linhas) + " linha(s) do registro " + registro);
    }
}

} // namespace ambrel::fiscal
