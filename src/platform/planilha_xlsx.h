// A small writer of one-sheet Excel workbooks (.xlsx) over libxlsxwriter: texts, numbers with a
// number format, bold and colour, merged cells and column widths. The file is written under a
// temporary name in its folder and renamed to its name when complete.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace ambrel {

struct EstiloXlsx {
    bool negrito = false;
    std::optional<long> cor; // blue-green-red
    std::string formato;     // number format ("#,##0.00"); empty = general
    bool centro = false;
    bool fundo = false; // a header's grey background
};

class PlanilhaXlsx {
  public:
    static constexpr long kMaxLinhas = 1048576, kMaxColunas = 16384;

    explicit PlanilhaXlsx(std::string caminho);
    ~PlanilhaXlsx();
    PlanilhaXlsx(const PlanilhaXlsx&) = delete;
    PlanilhaXlsx& operator=(const PlanilhaXlsx&) = delete;

    using Estilo = EstiloXlsx;
    void texto(int linha, int coluna, const std::string& texto, const Estilo& estilo = {});
    void numero(int linha, int coluna, double valor, const Estilo& estilo = {});
    void mescla(int linha, int coluna, int ultimaLinha, int ultimaColuna, const std::string& texto,
                const Estilo& estilo = {});
    void largura(int coluna, double caracteres);
    // Writes the workbook; a failure raises ErroSistema and leaves no file under the name.
    void fecha();

  private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};

} // namespace ambrel
