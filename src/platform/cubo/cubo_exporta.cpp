// Exports and printing of the cube's grid, from one table of the grid as shown.
#include "platform/cubo/cubo_exporta.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "platform/arquivo_gravado.h"
#include "platform/csv_seguro.h"
#include "platform/cubo/cubo_visao.h"
#include "platform/planilha_xlsx.h"

namespace ambrel::cubo {

// Turns a computed cube's grid into HTML, CSV, .xlsx or PDF files and paints it on paged devices.
// The writers and the painter start from monta, which copies the texts ModeloCubo would display,
// plus the merges from MesclasCubo, into a Tabela. They then walk that table row by row and go
// back to the cube for a fact's style or, in the workbook, for the raw number. Exporta picks a
// writer by format code, while ExportaPdf gives PintaCubo a PDF writer to paint on. The limits
// held here are read by exportaExcel before it creates its file.
LimitesPlanilha gLimitesPlanilha;

namespace {

// The grid as shown: every cell's text, and for data cells their value and fact.
struct Tabela {
    int linhas = 0, colunas = 0, linhasCabecalho = 0, colunasCabecalho = 0;
    std::vector<QString> textos;
    std::vector<Mescla> mesclas;
    // Like textos and origemMescla, this is indexed row by row as l * colunas + c, so the three
    // vectors must keep the same size.
    std::vector<char> coberta;     // inside a merge, not its first cell
    std::vector<int> origemMescla; // index into mesclas of a merge's first cell, -1 otherwise
    const QString& texto(int l, int c) const { return textos[static_cast<size_t>(l * colunas + c)]; }
    // The corner counts as header too, since it meets both conditions. Only cells past both header
    // bands may be turned into data coordinates.
    bool cabecalho(int l, int c) const { return l < linhasCabecalho || c < colunasCabecalho; }
};

// Builds a model of its own instead of using a view's, so an export needs no widget. The texts are
// copied out, so the table stays usable after the model is gone.
Tabela monta(const Cubo& cubo)
{
    ModeloCubo modelo(cubo);
    Tabela t;
    t.linhas = modelo.rowCount();
    t.colunas = modelo.columnCount();
    t.linhasCabecalho = modelo.linhasCabecalho();
    t.colunasCabecalho = modelo.colunasCabecalho();
    t.textos.reserve(static_cast<size_t>(t.linhas * t.colunas));
    // The row loop must stay outside and the column loop inside: push_back fills the positions
    // that texto later computes. With 5 columns, cell (2, 3) is the 14th pushed, at index 13.
    for (int l = 0; l < t.linhas; ++l)
        for (int c = 0; c < t.colunas; ++c)
            t.textos.push_back(modelo.data(modelo.index(l, c), Qt::DisplayRole).toString());
    t.mesclas = MesclasCubo(cubo, modelo);
    t.coberta.assign(t.textos.size(), 0);
    t.origemMescla.assign(t.textos.size(), -1);
    // Marks the whole rectangle as covered, then clears its first cell and gives that cell the
    // merge's index. For a merge at row 0, column 2, one row by three columns, cells 2 to 4 are
    // marked; cell 2 is then cleared and remains the one that carries the text.
    for (size_t i = 0; i < t.mesclas.size(); ++i) {
        const Mescla& m = t.mesclas[i];
        for (int l = m.linha; l < m.linha + m.linhas; ++l)
            for (int c = m.coluna; c < m.coluna + m.colunas; ++c)
                t.coberta[static_cast<size_t>(l * t.colunas + c)] = 1;
        size_t o = static_cast<size_t>(m.linha * t.colunas + m.coluna);
        t.coberta[o] = 0;
        t.origemMescla[o] = static_cast<int>(i);
    }
    return t;
}

// Gives the lines that stand above the grid: the title first, if there is one, then the cube's
// header split at CRLF, blank lines in between included. It is unrelated to
// Tabela::linhasCabecalho, which counts the grid's own header rows. Callers detect the title by
// index 0 together with a non-empty title text, because without a title the first header line
// takes index 0.
std::vector<QString> linhasCabecalho(const Cubo& c)
{
    std::vector<QString> r;
    if (!c.titulo.texto.empty()) r.push_back(QString::fromStdString(c.titulo.texto));
    if (!c.cabecalho.texto.empty())
        for (const QString& l : QString::fromStdString(c.cabecalho.texto).split("\r\n"))
            r.push_back(l);
    return r;
}

// Takes the finished content in one piece. Publishing comes last, so an exception while writing
// leaves the function before the file gets its chosen name.
void grava(const std::string& caminho, const QByteArray& conteudo)
{
    ArquivoGravado f(caminho, "Cubo");
    f.grava(conteudo.constData(), conteudo.size());
    f.publica();
}

// Used for the title, the header lines and the cell texts, so a member called A<B shows as text
// and does not open a tag.
QString escapaHtml(const QString& s)
{
    return s.toHtmlEscaped();
}

void exportaHtml(const Cubo& cubo, const std::string& caminho)
{
    const Tabela t = monta(cubo);
    const Grade& g = cubo.grade();
    QString h = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                escapaHtml(QString::fromStdString(cubo.titulo.texto)) + "</title></head><body>\n";
    if (!cubo.titulo.texto.empty())
        h += "<h1 style=\"text-align:center\">" + escapaHtml(QString::fromStdString(cubo.titulo.texto)) +
             "</h1>\n";
    if (!cubo.cabecalho.texto.empty()) {
        QStringList ls;
        for (const QString& l : QString::fromStdString(cubo.cabecalho.texto).split("\r\n"))
            ls << escapaHtml(l);
        h += "<p>" + ls.join("<br>") + "</p>\n";
    }
    h += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    for (int l = 0; l < t.linhas; ++l) {
        h += "<tr>";
        for (int c = 0; c < t.colunas; ++c) {
            const size_t i = static_cast<size_t>(l * t.colunas + c);
            // The rowspan or colspan of the merge's first cell already fills this place; another
            // cell here would push the rest of the row to the right.
            if (t.coberta[i]) continue;
            const bool cab = t.cabecalho(l, c);
            QString atributos;
            if (t.origemMescla[i] >= 0) {
                const Mescla& m = t.mesclas[static_cast<size_t>(t.origemMescla[i])];
                if (m.linhas > 1) atributos += QString(" rowspan=\"%1\"").arg(m.linhas);
                if (m.colunas > 1) atributos += QString(" colspan=\"%1\"").arg(m.colunas);
            }
            QString estilo;
            if (!cab) {
                // Facts repeat along the columns, so the style is looked up by data column, with
                // the row headers' columns taken off first.
                const Fato& f = cubo.fatoDaColuna(c - t.colunasCabecalho);
                estilo = "text-align:right";
                if (f.negrito) estilo += ";font-weight:bold";
                // The colour keeps red in its lowest byte, the reverse of HTML order, so the bytes
                // are written from low to high: 0x0080FF becomes #ff8000.
                if (f.cor)
                    estilo += QString(";color:#%1%2%3")
                                  .arg(*f.cor & 0xFF, 2, 16, QChar('0'))
                                  .arg((*f.cor >> 8) & 0xFF, 2, 16, QChar('0'))
                                  .arg((*f.cor >> 16) & 0xFF, 2, 16, QChar('0'));
            }
            if (!estilo.isEmpty()) atributos += " style=\"" + estilo + "\"";
            const char* tag = cab ? "th" : "td";
            // All three values go in with a single arg call, so a cell text that itself contains
            // %1 is not taken for a place marker.
            h += QString("<%1%2>%3</%1>").arg(tag, atributos, escapaHtml(t.texto(l, c)));
        }
        h += "</tr>\n";
    }
    (void)g;
    h += "</table>\n</body></html>\n";
    grava(caminho, h.toUtf8());
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a,"b" becomes "a,""b""". The replacement works on a copy because s is const.
QString campoCsv(const QString& s)
{
    if (!s.contains(',') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
    return "\"" + QString(s).replace("\"", "\"\"") + "\"";
}

// A text of the grid (title, header lines, members), never read back as a formula.
QString textoCsv(const QString& s)
{
    return campoCsv(QString::fromStdString(TextoCsvSeguro(s.toStdString())));
}

void exportaCsv(const Cubo& cubo, const std::string& caminho)
{
    const Tabela t = monta(cubo);
    QString s;
    // Each title or header line becomes a record with a single field, so these records can be
    // shorter than the grid's rows below them.
    for (const QString& l : linhasCabecalho(cubo))
        s += textoCsv(l) + "\r\n";
    for (int l = 0; l < t.linhas; ++l) {
        QStringList campos;
        for (int c = 0; c < t.colunas; ++c) {
            // A covered cell still yields an empty field, which keeps the columns aligned: a row
            // with A and then X merged over three columns comes out as A,X,, with all four fields.
            const QString texto =
                t.coberta[static_cast<size_t>(l * t.colunas + c)] ? QString() : t.texto(l, c);
            campos << (t.cabecalho(l, c) ? textoCsv(texto) : campoCsv(texto)); // a value may be negative
        }
        s += campos.join(',') + "\r\n";
    }
    grava(caminho, s.toUtf8());
}

// Data cells are written as numbers with the fact's format, unlike the HTML and CSV exports, which
// write the displayed text. The grid starts right below the title lines, so its rows are offset by
// base.
void exportaExcel(const Cubo& cubo, const std::string& caminho)
{
    const Tabela t = monta(cubo);
    const auto titulo = linhasCabecalho(cubo);
    // The title lines use up sheet rows as well: 3 of them above 1048574 grid rows make 1048577,
    // one more than the default limit.
    const long linhas = static_cast<long>(titulo.size()) + t.linhas;
    if (linhas > gLimitesPlanilha.linhas || t.colunas > gLimitesPlanilha.colunas)
        throw ErroSistema(kErroMuitoExtenso, "The grid is too large for the file format", "Cubo");
    const Grade& g = cubo.grade();
    PlanilhaXlsx p(caminho);
    // Widths start at 8 and grow with the longest unmerged text, at 1.1 per character plus 1. Ten
    // characters give 12; six give 7.6, so the column stays at 8.
    std::vector<double> larguras(static_cast<size_t>(t.colunas), 8);
    int base = 0;
    for (const QString& l : titulo) {
        EstiloXlsx e;
        // Tested before base is incremented, so only the first line can be bold, and only when it
        // really is the title.
        e.negrito = base == 0 && !cubo.titulo.texto.empty();
        p.texto(base++, 0, l.toStdString(), e);
    }
    for (int l = 0; l < t.linhas; ++l)
        for (int c = 0; c < t.colunas; ++c) {
            const size_t i = static_cast<size_t>(l * t.colunas + c);
            if (t.coberta[i]) continue;
            const QString& texto = t.texto(l, c);
            EstiloXlsx e;
            if (t.cabecalho(l, c)) {
                e.fundo = true;
                // Bold goes to the fact captions alone: the last header row, to the right of the
                // row headers. ModeloCubo and PintaCubo apply the same rule, so a change here
                // belongs in all three.
                e.negrito = l == t.linhasCabecalho - 1 && c >= t.colunasCabecalho;
                if (t.origemMescla[i] >= 0) {
                    const Mescla& m = t.mesclas[static_cast<size_t>(t.origemMescla[i])];
                    e.centro = m.colunas > 1;
                    p.mescla(base + l, c, base + l + m.linhas - 1, c + m.colunas - 1, texto.toStdString(), e);
                    // Leaves before the width step, so a long caption spread over several columns
                    // does not widen the first of them.
                    continue;
                }
                p.texto(base + l, c, texto.toStdString(), e);
                larguras[static_cast<size_t>(c)] =
                    std::max(larguras[static_cast<size_t>(c)], texto.size() * 1.1 + 1);
                continue;
            }
            const double v = g.valor(l - t.linhasCabecalho, c - t.colunasCabecalho);
            if (!std::isfinite(v)) continue; // an empty cell, never a number the sheet cannot hold
            const Fato& f = cubo.fatoDaColuna(c - t.colunasCabecalho);
            e.negrito = f.negrito;
            e.cor = f.cor;
            e.formato = f.formato;
            p.numero(base + l, c, v, e);
            larguras[static_cast<size_t>(c)] =
                std::max(larguras[static_cast<size_t>(c)], texto.size() * 1.1 + 1);
        }
    for (int c = 0; c < t.colunas; ++c)
        p.largura(c, larguras[static_cast<size_t>(c)]);
    p.fecha();
}

} // namespace

// The third argument is ignored. An unknown code raises the error before any file is created.
void Exporta(const Cubo& cubo, const std::string& caminho, const std::string&, int formato)
{
    switch (formato) {
    case kExportaHtml:
        exportaHtml(cubo, caminho);
        break;
    case kExportaExcel:
        exportaExcel(cubo, caminho);
        break;
    case kExportaCsv:
        exportaCsv(cubo, caminho);
        break;
    default:
        throw ErroSistema(kErroCubo, "Unknown export format " + std::to_string(formato), "Cubo");
    }
}

void PintaCubo(const Cubo& cubo, QPagedPaintDevice& dispositivo, const OpcoesImpressao& o)
{
    const Tabela t = monta(cubo);
    const auto titulo = linhasCabecalho(cubo);
    // Set before the painter starts and before the page rectangle is read, since that rectangle is
    // the area left inside the margins.
    dispositivo.setPageMargins(QMarginsF(o.margemEsquerda, o.margemTopo, o.margemDireita, o.margemBase),
                               QPageLayout::Millimeter);
    QPainter p(&dispositivo);
    if (!p.isActive()) throw ErroSistema(75, "The printer or file could not be opened", "Cubo");
    // Only the size of the printable area is kept; the origin is put at zero because the painter's
    // coordinates already start inside the margins.
    const QRectF pagina(QPointF(0, 0),
                        dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX()).size());
    QFont fonte("Sans Serif");
    fonte.setPointSizeF(8);
    p.setFont(fonte);
    const QFontMetricsF fm(fonte, &dispositivo);
    const double altura = fm.height() * 1.5, folga = fm.horizontalAdvance("  ");

    // Column widths from the texts; a grid wider than the page is scaled down to fit it.
    std::vector<double> larguras(static_cast<size_t>(t.colunas), 0);
    // Merged cells are left out, as their text has several columns to spread over. Covered cells
    // are skipped because nothing is drawn for them.
    for (int l = 0; l < t.linhas; ++l)
        for (int c = 0; c < t.colunas; ++c)
            if (!t.coberta[static_cast<size_t>(l * t.colunas + c)] &&
                t.origemMescla[static_cast<size_t>(l * t.colunas + c)] < 0)
                larguras[static_cast<size_t>(c)] =
                    std::max(larguras[static_cast<size_t>(c)], fm.horizontalAdvance(t.texto(l, c)) + folga);
    double total = 0;
    for (double w : larguras)
        total += w;
    const double escala = total > pagina.width() ? pagina.width() / total : 1.0;
    p.scale(escala, escala);
    // Drawing happens in unscaled units, so the page grows as the content shrinks. A grid 4000
    // wide on a page of 3000 by 2100 gets a scale of 0.75 and a usable height of 2800.
    const double alturaPagina = pagina.height() / escala;

    // Takes y by reference and moves it below the lines it paints plus half a row, so the caller
    // goes on from there.
    auto pintaTitulo = [&](double& y) {
        for (size_t i = 0; i < titulo.size(); ++i) {
            QFont f = fonte;
            const bool principal = i == 0 && !cubo.titulo.texto.empty();
            if (principal) {
                f.setPointSizeF(14);
                f.setBold(true);
            }
            p.setFont(f);
            const double h = QFontMetricsF(f, &dispositivo).height() * 1.3;
            p.drawText(QRectF(0, y, pagina.width() / escala, h),
                       (principal ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, titulo[i]);
            y += h;
        }
        p.setFont(fonte);
        y += altura / 2;
    };
    auto pintaLinha = [&](int l, double y) {
        double x = 0;
        for (int c = 0; c < t.colunas; ++c) {
            const size_t i = static_cast<size_t>(l * t.colunas + c);
            const double w = larguras[static_cast<size_t>(c)];
            // Nothing is drawn, yet x must still advance or the cells after the merge would shift
            // left. A cell merged over several rows was already painted at full height from its
            // first row.
            if (t.coberta[i]) {
                x += w;
                continue;
            }
            double largura = w, alturaCelula = altura;
            if (t.origemMescla[i] >= 0) {
                const Mescla& m = t.mesclas[static_cast<size_t>(t.origemMescla[i])];
                largura = 0;
                for (int k = c; k < c + m.colunas; ++k)
                    largura += larguras[static_cast<size_t>(k)];
                alturaCelula = altura * m.linhas;
            }
            const QRectF r(x, y, largura, alturaCelula);
            const bool cab = t.cabecalho(l, c);
            if (cab) p.fillRect(r, QColor(0xE4, 0xE4, 0xE4));
            p.drawRect(r);
            QFont f = fonte;
            QColor cor = Qt::black;
            if (!cab) {
                const Fato& fato = cubo.fatoDaColuna(c - t.colunasCabecalho);
                f.setBold(fato.negrito);
                if (fato.cor)
                    cor =
                        QColor(static_cast<int>(*fato.cor & 0xFF), static_cast<int>((*fato.cor >> 8) & 0xFF),
                               static_cast<int>((*fato.cor >> 16) & 0xFF));
            } else {
                f.setBold(l == t.linhasCabecalho - 1 && c >= t.colunasCabecalho);
            }
            p.setFont(f);
            p.setPen(cor);
            p.drawText(r.adjusted(folga / 2, 0, -folga / 2, 0),
                       (cab ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, t.texto(l, c));
            p.setPen(Qt::black);
            x += w;
        }
        p.setFont(fonte);
    };

    double y = 0;
    pintaTitulo(y);
    for (int l = 0; l < t.linhasCabecalho; ++l, y += altura)
        pintaLinha(l, y);
    for (int l = t.linhasCabecalho; l < t.linhas; ++l) {
        // Checked before each data row, so no data row is split. With rows 50 high and a page of
        // 1000, a row at y = 960 would end at 1010 and moves to a new page. The grid's header rows
        // are painted again on every new page, whereas the title depends on repeteTitulo.
        if (y + altura > alturaPagina) {
            dispositivo.newPage();
            y = 0;
            if (o.repeteTitulo) pintaTitulo(y);
            for (int k = 0; k < t.linhasCabecalho; ++k, y += altura)
                pintaLinha(k, y);
        }
        pintaLinha(l, y);
        y += altura;
    }
    p.end();
}

void ExportaPdf(const Cubo& cubo, const std::string& caminho)
{
    // The writer paints into a file the export owns: QPdfWriter reports no failed write, and a cut
    // file must never reach the name.
    ArquivoGravado arquivo(caminho, "Cubo");
    {
        QPdfWriter pdf(&arquivo);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // PintaCubo measures the page and its fonts at this resolution. A4 landscape is 297 mm
        // wide; less the two default margins of 10 mm, that leaves 277 mm, or about 3271 pixels at
        // 300 dpi.
        pdf.setResolution(300);
        pdf.setTitle(QString::fromStdString(cubo.titulo.texto));
        PintaCubo(cubo, pdf, {}); // the trailer is written when its painter ends
    }
    arquivo.publica();
}

} // namespace ambrel::cubo
