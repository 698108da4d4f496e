// Test support: EFD ICMS/IPI layout field counts and the reading of written tax files.
#include "support/layout_efd.h"

#include "platform/encoding.h"

#include <fstream>
#include <sstream>

namespace ambrel::teste {

namespace {

// The cells of one CSV line: commas separate, quotes enclose, a doubled quote is a quote.
std::vector<std::string> celulas(const std::string& linha)
{
    std::vector<std::string> r(1);
    bool aspas = false;
    for (std::size_t i = 0; i < linha.size(); ++i) {
        char c = linha[i];
        if (aspas) {
            if (c == '"' && i + 1 < linha.size() && linha[i + 1] == '"')
                r.back() += linha[++i];
            else if (c == '"')
                aspas = false;
            else
                r.back() += c;
        } else if (c == '"') {
            aspas = true;
        } else if (c == ',') {
            r.emplace_back();
        } else if (c != '\r') {
            r.back() += c;
        }
    }
    return r;
}

} // namespace

std::filesystem::path LayoutEfd::pasta()
{
    // Beside the main tree (<root>/main, <root>/shared), or beside a work tree (<root>/wt/<name>).
    for (const char* relativo : {"/../shared/layouts/efd_icms_ipi", "/../../shared/layouts/efd_icms_ipi"}) {
        std::filesystem::path p =
            std::filesystem::path(AMBREL_SOURCE_DIR + std::string(relativo)).lexically_normal();
        if (std::filesystem::exists(p / "fields.csv")) return p;
    }
    return std::filesystem::path(AMBREL_SOURCE_DIR "/../shared/layouts/efd_icms_ipi").lexically_normal();
}

const LayoutEfd* LayoutEfd::carrega()
{
    static const std::optional<LayoutEfd> layout = []() -> std::optional<LayoutEfd> {
        std::ifstream in(pasta() / "fields.csv");
        if (!in) return std::nullopt;
        LayoutEfd l;
        std::string linha;
        std::getline(in, linha); // header: register, index, code, ...
        while (std::getline(in, linha)) {
            std::vector<std::string> c = celulas(linha);
            if (c.size() < 2 || c[0].empty()) continue;
            // index 2 is the first field after REG; the count is the highest index less one
            int indice = std::stoi(c[1]);
            int& n = l.campos_[c[0]];
            if (indice - 1 > n) n = indice - 1;
        }
        if (l.campos_.empty()) return std::nullopt;
        return l;
    }();
    return layout ? &*layout : nullptr;
}

std::optional<int> LayoutEfd::numCampos(std::string_view registro) const
{
    auto it = campos_.find(registro);
    if (it == campos_.end()) return std::nullopt;
    return it->second;
}

bool LayoutEfd::incompleto(std::string_view registro)
{
    for (std::string_view r :
         {"E210", "C181", "C185", "C186", "C330", "C380", "C430", "C480", "C815", "C880"})
        if (r == registro) return true;
    return false;
}

std::vector<std::string> LayoutEfd::confere(const std::vector<std::string>& linhas) const
{
    std::vector<std::string> problemas;
    for (const std::string& linha : linhas) {
        std::optional<LinhaFiscal> l = analisaLinha(linha);
        std::optional<int> n = l ? numCampos(l->registro) : std::nullopt;
        if (!l)
            problemas.push_back("linha sem as barras: " + linha);
        else if (!n)
            problemas.push_back("registro fora do leiaute: " + linha);
        else if (l->numCampos != *n && !(incompleto(l->registro) && l->numCampos > *n))
            problemas.push_back(std::to_string(l->numCampos) + " campos, o leiaute tem " +
                                std::to_string(*n) + ": " + linha);
    }
    return problemas;
}

std::optional<LinhaFiscal> analisaLinha(std::string_view linha)
{
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') return std::nullopt;
    std::string_view miolo = linha.substr(1, linha.size() - 2);
    LinhaFiscal r;
    std::size_t barra = miolo.find('|');
    r.registro = std::string(miolo.substr(0, barra));
    for (std::size_t p = barra; p != std::string_view::npos; p = miolo.find('|', p + 1))
        ++r.numCampos;
    return r;
}

std::vector<std::string> leLinhasFiscais(const std::filesystem::path& arquivo)
{
    std::string texto = enc::deCp1252(leBytes(arquivo));
    std::vector<std::string> linhas;
    std::size_t ini = 0;
    for (std::size_t fim; (fim = texto.find("\r\n", ini)) != std::string::npos; ini = fim + 2)
        linhas.push_back(texto.substr(ini, fim - ini));
    if (ini < texto.size()) linhas.push_back(texto.substr(ini));
    return linhas;
}

std::vector<std::string> camposLinha(const std::string& linha)
{
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') return {};
    std::vector<std::string> r;
    std::string_view miolo(linha);
    miolo = miolo.substr(1, miolo.size() - 2);
    std::size_t ini = 0;
    for (std::size_t p; (p = miolo.find('|', ini)) != std::string_view::npos; ini = p + 1)
        r.emplace_back(miolo.substr(ini, p - ini));
    r.emplace_back(miolo.substr(ini));
    return r;
}

} // namespace ambrel::teste
