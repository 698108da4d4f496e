// Test helper: reads an .xlsx workbook back (the zip through libzip, the parts through Qt's XML
// reader), so tests check what a spreadsheet program would see: cell values with their types, the
// font and number format of each cell, merged ranges, column widths and the workbook's settings.
// Only the first sheet is read.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::teste {

struct CelulaXlsx {
    enum class Tipo { Numero, Texto, Logico } tipo = Tipo::Texto;
    std::string texto; // a text cell's text (shared or inline)
    double numero = 0;
    // From the cell's style.
    bool negrito = false;
    std::string fonte;
    double tamanho = 0;
    std::string formato; // number format code; "General" when none
    bool ehNumero() const { return tipo == Tipo::Numero; }
    // A number shown as a date: its format has day, month or year and no text to show instead.
    bool ehData() const;
};

class LeitorXlsx {
  public:
    // Raises std::runtime_error when the file is no readable workbook.
    explicit LeitorXlsx(const std::filesystem::path& caminho);

    // By reference ("B3") or by position from 0; nullopt for an empty cell.
    std::optional<CelulaXlsx> celula(const std::string& referencia) const;
    std::optional<CelulaXlsx> celula(int linha, int coluna) const;
    // Every cell of a row (from 0) as text: numbers in their shortest form, "" for an empty cell, up
    // to the last cell written in that row.
    std::vector<std::string> linha(int linha) const;
    int numLinhas() const; // rows up to the last one with a cell
    const std::vector<std::string>& mesclas() const { return mesclas_; } // "A1:C1"
    std::optional<double> largura(int coluna) const;
    bool somenteLeituraRecomendada() const { return somenteLeitura_; }

    static std::string referencia(int linha, int coluna);

  private:
    std::map<std::pair<int, int>, CelulaXlsx> celulas_;
    std::vector<std::string> mesclas_;
    std::map<int, double> larguras_;
    bool somenteLeitura_ = false;
};

} // namespace ambrel::teste
