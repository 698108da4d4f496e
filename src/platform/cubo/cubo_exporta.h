// The cube's grid as shown (title, header lines, nested headers, formatted cells) written to files
// and printed: HTML, Excel (.xlsx), CSV (RFC 4180), PDF, and a printer. Every file is written under a
// temporary name in its folder and renamed when complete; a failure raises ErroSistema and leaves
// nothing under the chosen name.
#pragma once

#include <string>

#include "platform/cubo/cubo.h"

class QPagedPaintDevice;

namespace ambrel::cubo {

// The export format codes.
inline constexpr int kExportaHtml = 0, kExportaExcel = 1, kExportaCsv = 3;
// The error raised when the grid does not fit the format (rows or columns of a sheet).
inline constexpr int kErroMuitoExtenso = static_cast<int>(0x8100013Fu);

// The sheet limits checked before an Excel export (the format's; tests lower them).
struct LimitesPlanilha {
    long linhas = 1048576;
    long colunas = 16384;
};
extern LimitesPlanilha gLimitesPlanilha;

void Exporta(const Cubo& cubo, const std::string& caminho, const std::string& reservado, int formato);
void ExportaPdf(const Cubo& cubo, const std::string& caminho);

// Print settings: four margins in millimetres and the switch that repeats the title and the header
// lines on every page.
struct OpcoesImpressao {
    double margemEsquerda = 10, margemDireita = 10, margemTopo = 10, margemBase = 10;
    bool repeteTitulo = false;
};
// Paints the grid on a paged device (a printer, a PDF writer), page after page.
void PintaCubo(const Cubo& cubo, QPagedPaintDevice& dispositivo, const OpcoesImpressao& opcoes);

} // namespace ambrel::cubo
