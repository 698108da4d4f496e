// A small writer of one-sheet Excel workbooks (.xlsx) over libxlsxwriter: texts, numbers with a
// number format, bold and colour, merged cells and column widths. The file is written under a
// temporary name in its folder and renamed to its name when complete. A cell the format refuses (past
// the sheet's last row or column, a text over 32,767 characters, a row behind the streamed ones)
// raises ErroSistema: no workbook is ever written without a cell it was given.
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
    std::string fonte;  // font name; empty = the workbook's default
    double tamanho = 0; // font size in points; 0 = the default
};

class PlanilhaXlsx {
  public:
    static constexpr long kMaxLinhas = 1048576, kMaxColunas = 16384;

    // With `linhasEmOrdem` the rows go to disk as they are finished (memory flat in the row count):
    // they must then be written in order, each row's cells before the next row's.
    explicit PlanilhaXlsx(std::string caminho, bool linhasEmOrdem = false);
    ~PlanilhaXlsx();
    PlanilhaXlsx(const PlanilhaXlsx&) = delete;
    PlanilhaXlsx& operator=(const PlanilhaXlsx&) = delete;

    using Estilo = EstiloXlsx;
    void texto(int linha, int coluna, const std::string& texto, const Estilo& estilo = {});
    void numero(int linha, int coluna, double valor, const Estilo& estilo = {});
    void mescla(int linha, int coluna, int ultimaLinha, int ultimaColuna, const std::string& texto,
                const Estilo& estilo = {});
    void largura(int coluna, double caracteres);
    // The saved workbook recommends being opened read-only.
    void recomendaSomenteLeitura();
    // Writes the workbook; a failure raises ErroSistema and leaves no file under the name.
    void fecha();

  private:
    void confere(int resultado, int linha, int coluna) const;
    struct Dados;
    std::unique_ptr<Dados> d_;
};

} // namespace ambrel
