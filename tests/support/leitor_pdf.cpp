/*
 * Reads a PDF through poppler and keeps its text, so that tests can compare it as plain strings.
 * The constructor does all the extraction: for each page it stores the text in its physical layout
 * and the words with their positions, and the document is released when it ends. The other methods
 * here work on those stored texts and don't open the file again. Both kinds of text pass through
 * the same conversion, so a ligature in the font doesn't hide a word from a search.
 */
#include "support/leitor_pdf.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace ambrel::teste {
namespace {

std::string utf8(const poppler::ustring& u)
{
    // The bytes carry no terminating zero, so the string is built from the range and not from a
    // pointer.
    const poppler::byte_array b = u.to_utf8();
    std::string s(b.begin(), b.end());
    // The fonts' ligatures read as the letters they join.
    for (const auto& [ligadura, letras] : {std::pair{"\uFB00", "ff"},
                                           {"\uFB01", "fi"},
                                           {"\uFB02", "fl"},
                                           {"\uFB03", "ffi"},
                                           {"\uFB04", "ffl"}})
        for (size_t p; (p = s.find(ligadura)) != std::string::npos;)
            s.replace(p, std::string(ligadura).size(), letras);
    return s;
}

} // namespace

LeitorPdf::LeitorPdf(const std::filesystem::path& caminho)
{
    std::unique_ptr<poppler::document> d(poppler::document::load_from_file(caminho.string()));
    // A document still locked by a password is refused like one that can't be opened, so no test
    // goes on with missing text.
    if (!d || d->is_locked()) throw std::runtime_error("pdf: cannot read " + caminho.string());
    for (int i = 0; i < d->pages(); ++i) {
        std::unique_ptr<poppler::page> p(d->create_page(i));
        if (!p) throw std::runtime_error("pdf: cannot read a page of " + caminho.string());
        // An empty rectangle asks for the whole page.
        paginas_.push_back(utf8(p->text(poppler::rectf(), poppler::page::physical_layout)));
        std::vector<PalavraPdf> ps;
        for (const poppler::text_box& t : p->text_list())
            ps.push_back({utf8(t.text()), t.bbox().x(), t.bbox().y()});
        palavras_.push_back(std::move(ps));
    }
}

std::string LeitorPdf::tudo() const
{
    std::string r;
    for (const std::string& p : paginas_)
        r += p + "\n";
    return r;
}

// Makes lines comparable whatever the layout's spacing: "  Total \t 10 " becomes "Total 10". Blank
// lines are dropped, so an index in the result is not the line's position on the page.
std::vector<std::string> LeitorPdf::linhas(int pagina) const
{
    std::vector<std::string> r;
    std::istringstream in(texto(pagina));
    std::string l;
    while (std::getline(in, l)) {
        std::string s;
        for (char c : l) {
            const bool branco = c == ' ' || c == '\t' || c == '\r' || c == '\f';
            if (branco) {
                // A blank is added only after a non-blank character, which removes leading blanks
                // and turns a run into one space.
                if (!s.empty() && s.back() != ' ') s += ' ';
            } else {
                s += c;
            }
        }
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        if (!s.empty()) r.push_back(s);
    }
    return r;
}

} // namespace ambrel::teste
