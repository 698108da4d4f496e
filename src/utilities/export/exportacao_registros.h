// DatabaseExport: writes the rows of a record set to a CSV text file, to an HTML page holding one
// table, or to an Excel workbook (the plain one and the stock-count divergence workbook), and offers
// the save dialog preset for each form. The caller follows an export through three callbacks.
//
// Every step of an export (opening the file, each write, each move of the record set) runs under one
// error frame: a failing step calls `aoErro` with the error record; a listener that clears it
// (numero = 0) lets the export go on with the next step and end with Success False; a listener that
// leaves it (or no listener) stops the export at once, without `aoConcluir`. A file is written beside
// its name and put under it only when complete: a stopped or failed export leaves an earlier file of
// that name intact. A workbook too large for a sheet is refused before it is begun (the refusal
// always stops), and a cell the sheet refuses fails its step.
#pragma once

#include <functional>
#include <string>

#include "platform/db/recordset.h"

namespace ambrel {

// The export form: ExportingFormat of the callbacks and ExportMode of ShowSave.
constexpr int kExportaCsv = 0, kExportaHtml = 1, kExportaExcel = 2;

struct ErroExportacao {
    long numero = 0;
    std::string descricao;
    std::string origem;
};

// The progress bar an export drives (minimum 0, maximum the row count, value + 1 per row).
class BarraProgresso {
  public:
    virtual ~BarraProgresso() = default;
    virtual void defineMinimo(double v) = 0;
    virtual void defineMaximo(double v) = 0;
    virtual void defineValor(double v) = 0;
    virtual double valor() const = 0;
};

// The page parameters of ExportToHTML; colours are the hexadecimal texts of the colour attributes.
struct OpcoesHtml {
    std::string titulo;
    std::string fonteTitulo = "Tahoma";
    std::string fonteCabecalho = "Tahoma";
    unsigned char tamanhoFonteTitulo = 4;
    unsigned char tamanhoFonteCabecalho = 2;
    short borda = 1, espacamentoInterno = 1, espacamentoCelulas = 1;
    std::string corFundoPagina = "FFFFFF";
    std::string corFundoTitulo = "800000";
    std::string corTextoTitulo = "FFFFFF";
    std::string corFundoCabecalho = "FFFFEF";
    std::string corTextoCabecalho = "111111"; // accepted; the page does not use it
    std::string corTextoRegistros = "111111";
    std::string corFundoTabela = "FFFFFF";
    std::string corTextoTabela = "111111";
    std::string corBorda = "111111";
};

// The workbook parameters of ExportToExcel and ExportarParaExcel.
struct OpcoesExcel {
    bool salvaArquivo = true;
    bool instanciaVisivel = false;
    std::string senha;         // password to open: not available, a non-empty one fails the export
    std::string senhaGravacao; // password to write: likewise
    bool recomendaSomenteLeitura = false;
    std::string fonteCabecalho = "Tahoma";
    short tamanhoFonteCabecalho = 10;
};

class DatabaseExport {
  public:
    void defineRecordset(db::Recordset* rs) { rs_ = rs; }
    void defineBarraProgresso(BarraProgresso* barra) { barra_ = barra; }
    const std::string& filePath() const { return caminho_; }
    void defineFilePath(std::string caminho) { caminho_ = std::move(caminho); }

    std::function<void(int formato)> aoIniciar;
    std::function<void(int formato, ErroExportacao& erro)> aoErro;
    std::function<void(int formato, bool sucesso)> aoConcluir;

    // The sheet's size: a record set with more rows (its names' row included) or columns is refused
    // before the workbook is begun. The format's own; tests lower them.
    long long maxLinhasPlanilha = 1048576, maxColunasPlanilha = 16384;

    void ExportToCSV(bool imprimeCabecalho);
    void ExportToHTML(const OpcoesHtml& opcoes);
    void ExportToExcel(const OpcoesExcel& opcoes);
    void ExportarParaExcel(const OpcoesExcel& opcoes);
    // The save dialog preset for the form; stores the chosen path (empty when cancelled) and returns
    // true when one was chosen.
    bool ShowSave(int modo, const std::string& titulo = "Export Recordset to...");

  private:
    class Execucao;
    void exportaPasta(const OpcoesExcel& opcoes, bool balanco);
    db::Recordset* rs_ = nullptr;
    BarraProgresso* barra_ = nullptr;
    std::string caminho_;
};

// A field value as text in Brazilian form: decimal comma, dd/mm/yyyy dates; empty for a null.
std::string TextoValorExportacao(const db::Valor& v);

} // namespace ambrel
