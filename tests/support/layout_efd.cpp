// Test support: EFD ICMS/IPI layout field counts and the reading of written tax files.
#include "support/layout_efd.h"

#include "platform/encoding.h"
#include "taxfiles/kernel/leiaute_efd.h"


namespace ambrel::teste {

std::filesystem::path LayoutEfd::pasta()
{
    return std::filesystem::path(AMBREL_SOURCE_DIR "/src/taxfiles/kernel/layouts/efd_icms_ipi");
}

const LayoutEfd* LayoutEfd::carrega()
{
    // Called for its effect alone: unreadable tables fail here, before a caller holds the pointer.
    fiscal::LeiauteEfd::efd(); // raises when the tables cannot be read
    // The object has no data of its own; its methods ask the kernel's tables. One shared instance
    // is enough, and callers must not delete it.
    static const LayoutEfd layout;
    return &layout;
}

std::optional<int> LayoutEfd::numCampos(std::string_view registro) const
{
    return fiscal::LeiauteEfd::efd().numCampos(registro);
}

// Checks line by line without stopping at the first problem. Each line gives at most one message:
// not framed by bars, register not in the layout, or a different field count, tried in that order.
std::vector<std::string> LayoutEfd::confere(const std::vector<std::string>& linhas,
                                            std::string_view codVer) const
{
    const fiscal::LeiauteEfd& leiaute = fiscal::LeiauteEfd::efd();
    std::vector<std::string> problemas;
    for (const std::string& linha : linhas) {
        std::optional<LinhaFiscal> l = analisaLinha(linha);
        std::optional<int> n;
        // An empty `codVer` means the current layout; otherwise the register is looked up as that
        // version has it.
        if (l) n = codVer.empty() ? leiaute.numCampos(l->registro) : leiaute.numCampos(l->registro, codVer);
        if (!l)
            problemas.push_back("linha sem as barras: " + linha);
        else if (!n)
            problemas.push_back("registro fora do leiaute" +
                                (codVer.empty() ? std::string() : " " + std::string(codVer)) + ": " + linha);
        else if (l->numCampos != *n)
            problemas.push_back(std::to_string(l->numCampos) + " campos, o leiaute" +
                                (codVer.empty() ? std::string() : " " + std::string(codVer)) + " tem " +
                                std::to_string(*n) + ": " + linha);
    }
    return problemas;
}

const std::map<std::string, RegistroLeiauteEfd>& registrosLeiauteEfd()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::map<std::string, RegistroLeiauteEfd> r = [] {
        std::map<std::string, RegistroLeiauteEfd> m;
        const fiscal::LeiauteEfd& l = fiscal::LeiauteEfd::efd();
        // Registers with a negative level are left out of the map. The pointer is tested before
        // its level is read.
        for (const std::string& reg : l.registros())
            if (const fiscal::RegistroLeiaute* info = l.registro(reg); info && info->nivel >= 0)
                m[reg] = {info->nivel, info->ocorrencia};
        return m;
    }();
    return r;
}

const std::map<std::string, std::string>& paisRegistrosEfd()
{
    static const std::map<std::string, std::string> r = [] {
        std::map<std::string, std::string> p;
        const fiscal::LeiauteEfd& l = fiscal::LeiauteEfd::efd();
        // A register without a parent gets no entry, so callers should look it up with find or
        // count rather than at.
        for (const std::string& reg : l.registros())
            if (const fiscal::RegistroLeiaute* info = l.registro(reg); info && !info->pai.empty())
                p[reg] = info->pai;
        return p;
    }();
    return r;
}

std::optional<LinhaFiscal> analisaLinha(std::string_view linha)
{
    // The length test guards front and back on an empty text and refuses a lone "|", which would
    // otherwise pass as both opening and closing bar.
    if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') return std::nullopt;
    std::string_view miolo = linha.substr(1, linha.size() - 2);
    LinhaFiscal r;
    std::size_t barra = miolo.find('|');
    r.registro = std::string(miolo.substr(0, barra));
    // Each bar left inside the frame opens one field: "|C100|0|1|" is cut to "C100|0|1", whose two
    // bars give 2. "|E001|" has none inside, so the whole text is the register and the count is 0.
    for (std::size_t p = barra; p != std::string_view::npos; p = miolo.find('|', p + 1))
        ++r.numCampos;
    return r;
}

std::string completaLinha(const std::string& linha)
{
    std::optional<LinhaFiscal> l = analisaLinha(linha);
    // A line without its bars or with an unknown register leaves `n` empty, and the loop below
    // then adds nothing.
    std::optional<int> n = l ? fiscal::LeiauteEfd::efd().numCampos(l->registro) : std::nullopt;
    std::string r = linha;
    // The line already ends in a bar, so each bar added makes one empty field: with 1 field of 3,
    // "|X|a|" becomes "|X|a|||". A line with too many fields is returned unchanged.
    for (int i = l ? l->numCampos : 0; n && i < *n; ++i)
        r += "|";
    return r;
}

std::vector<std::string> leLinhasFiscais(const std::filesystem::path& arquivo)
{
    std::string texto = enc::deCp1252(leBytes(arquivo));
    std::vector<std::string> linhas;
    std::size_t ini = 0;
    // Only the CR LF pair splits; a CR or LF on its own stays inside the line's text.
    for (std::size_t fim; (fim = texto.find("\r\n", ini)) != std::string::npos; ini = fim + 2)
        linhas.push_back(texto.substr(ini, fim - ini));
    // Text after the last CR LF is kept as a line, so a file cut short still shows its end.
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
    // The last field has no bar after it once the frame is removed, so the loop leaves it for
    // here. Empty fields are kept: "|A||b|" gives A, an empty text and b.
    r.emplace_back(miolo.substr(ini));
    return r;
}

} // namespace ambrel::teste
