// Test helper: reads a PDF file's text back through poppler, page by page, as a person would read
// it: each page's text in reading order, and its words with their places for tests that check
// what stands beside what.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

struct PalavraPdf {
    std::string texto;
    double x = 0, y = 0; // top-left corner, in points from the page's top-left corner
};

class LeitorPdf {
  public:
    // Raises std::runtime_error when the file is no readable PDF.
    explicit LeitorPdf(const std::filesystem::path& caminho);

    int numPaginas() const { return static_cast<int>(paginas_.size()); }
    // A page's text (from 0) with its layout kept: one text line per line.
    const std::string& texto(int pagina) const { return paginas_.at(static_cast<size_t>(pagina)); }
    // Every page's text, joined.
    std::string tudo() const;
    const std::vector<PalavraPdf>& palavras(int pagina) const
    {
        return palavras_.at(static_cast<size_t>(pagina));
    }
    // The page's lines with their blanks squeezed to one and the ends trimmed.
    std::vector<std::string> linhas(int pagina) const;

  private:
    std::vector<std::string> paginas_;
    std::vector<std::vector<PalavraPdf>> palavras_;
};

} // namespace ambrel::teste
