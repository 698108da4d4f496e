/*
 * Does all the parsing in the constructor: shared strings and style tables come first, because the
 * sheet's cells point into both by index, then one pass over the sheet's XML fills the maps of
 * cells and widths and the list of merged ranges. The lookups read only those members, so the zip
 * is open during construction alone. Cells are keyed by (row, column) from 0, which sorts them row
 * by row; linha and numLinhas depend on that order.
 */
#include "support/leitor_xlsx.h"

#include <QString>
#include <QXmlStreamReader>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ambrel::teste {
namespace {

// The bytes of one part of the package; empty when the part is missing.
std::string leParte(zip_t* z, const char* nome)
{
    zip_stat_t st;
    // A failed lookup counts as a missing part, so a workbook without shared strings or styles
    // still loads; the constructor insists only on the sheet.
    if (zip_stat(z, nome, 0, &st) != 0) return {};
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(z, nome, 0), &zip_fclose);
    if (!f) throw std::runtime_error(std::string("xlsx: cannot open part ") + nome);
    std::string bytes(static_cast<size_t>(st.size), '\0');
    // Fewer bytes than the recorded size raise an error, or the XML reader would be given a part
    // padded with zero bytes.
    if (zip_fread(f.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
        throw std::runtime_error(std::string("xlsx: short part ") + nome);
    return bytes;
}

// A missing attribute comes back as "", which callers must test before converting an optional one
// to a number.
std::string atributo(const QXmlStreamReader& x, const char* nome)
{
    return x.attributes().value(QString::fromLatin1(nome)).toString().toStdString();
}

// "B12" -> (11, 1)
std::pair<int, int> posicao(const std::string& ref)
{
    // Letters are digits from 1 to 26, not from 0: "AB" gives 1 * 26 + 2 = 28, so column 27 from
    // 0.
    int coluna = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        coluna = coluna * 26 + (ref[i] - 'A' + 1);
    return {std::stoi(ref.substr(i)) - 1, coluna - 1};
}

// One font of the styles part; its place in the list is the number a style's fontId refers to.
struct Fonte {
    bool negrito = false;
    std::string nome;
    double tamanho = 0;
};
// One entry of cellXfs, the table a cell's "s" attribute indexes: a place in the font list and a
// number format id.
struct Estilo {
    size_t fonte = 0;
    int formato = 0;
};

// The built-in number formats a test may meet.
std::string formatoEmbutido(int id)
{
    // The file stores only the id of a built-in format, not its code. An id not listed still gives
    // a distinct text, such as "builtin 9", that shows up in a failed comparison.
    switch (id) {
    case 0:
        return "General";
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 14:
        return "mm-dd-yy";
    case 22:
        return "m/d/yy h:mm";
    default:
        return "builtin " + std::to_string(id);
    }
}

} // namespace

bool CelulaXlsx::ehData() const
{
    if (tipo != Tipo::Numero) return false;
    // Letters between quotes are literal text: dd/mm/yyyy makes a date, while 0 "dias" does not,
    // its d being quoted.
    bool entreAspas = false, data = false;
    for (char c : formato) {
        if (c == '"')
            entreAspas = !entreAspas;
        else if (!entreAspas && (c == 'd' || c == 'm' || c == 'y' || c == 'D' || c == 'M' || c == 'Y'))
            data = true;
    }
    return data;
}

LeitorXlsx::LeitorXlsx(const std::filesystem::path& caminho)
{
    int erro = 0;
    // The archive is only read, so discarding it is enough to release it, on a throw as well.
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(caminho.c_str(), ZIP_RDONLY, &erro),
                                                     &zip_discard);
    if (!z) throw std::runtime_error("xlsx: not a zip file: " + caminho.string());

    std::vector<std::string> compartilhados;
    {
        QXmlStreamReader x(QByteArray::fromStdString(leParte(z.get(), "xl/sharedStrings.xml")));
        std::string atual;
        bool dentro = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                atual.clear();
                dentro = true;
            } else if (x.isStartElement() && x.name() == u"t" && dentro) {
                // Rich text splits one string into several runs, joined here: "Total " and "geral"
                // make one entry.
                atual += x.readElementText().toStdString();
            } else if (x.isEndElement() && x.name() == u"si") {
                // Pushed even when empty, because cells refer to strings by position and a skipped
                // entry would shift all the later ones.
                compartilhados.push_back(atual);
                dentro = false;
            }
        }
    }

    std::vector<Fonte> fontes;
    std::vector<Estilo> estilos;
    std::map<int, std::string> formatos;
    {
        QXmlStreamReader x(QByteArray::fromStdString(leParte(z.get(), "xl/styles.xml")));
        // The same element names occur in other style tables (xf in cellStyleXfs, font in dxfs).
        // Counting those would shift the indices, so entries are taken only inside fonts and
        // cellXfs.
        bool emFontes = false, emCelulas = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"fonts")
                    emFontes = true;
                else if (x.name() == u"cellXfs")
                    emCelulas = true;
                else if (x.name() == u"numFmt")
                    formatos[std::stoi(atributo(x, "numFmtId"))] = atributo(x, "formatCode");
                else if (emFontes && x.name() == u"font")
                    fontes.emplace_back();
                else if (emFontes && x.name() == u"b")
                    fontes.back().negrito = atributo(x, "val") != "0";
                else if (emFontes && x.name() == u"sz")
                    fontes.back().tamanho = std::stod(atributo(x, "val"));
                else if (emFontes && x.name() == u"name")
                    fontes.back().nome = atributo(x, "val");
                else if (emCelulas && x.name() == u"xf") {
                    Estilo e;
                    // An omitted id means 0: the first font, and the format General unless the
                    // file defines id 0 itself.
                    const std::string f = atributo(x, "fontId"), n = atributo(x, "numFmtId");
                    e.fonte = f.empty() ? 0 : std::stoul(f);
                    e.formato = n.empty() ? 0 : std::stoi(n);
                    estilos.push_back(e);
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"fonts")
                    emFontes = false;
                else if (x.name() == u"cellXfs")
                    emCelulas = false;
            }
        }
    }

    {
        QXmlStreamReader x(QByteArray::fromStdString(leParte(z.get(), "xl/workbook.xml")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"fileSharing") {
                // XML booleans may be written either way; without this element the member stays
                // false.
                const std::string r = atributo(x, "readOnlyRecommended");
                somenteLeitura_ = r == "1" || r == "true";
            }
        }
    }

    const std::string folha = leParte(z.get(), "xl/worksheets/sheet1.xml");
    if (folha.empty()) throw std::runtime_error("xlsx: no first sheet in " + caminho.string());
    QXmlStreamReader x(QByteArray::fromStdString(folha));
    // State of the cell being read, gathered from its start tag and children and used at its end
    // tag.
    std::string ref, tipo;
    size_t estilo = 0;
    bool temValor = false;
    std::string valor, inline_;
    auto aplicaEstilo = [&](CelulaXlsx& c) {
        // A style index outside the table leaves the cell's default font and format.
        if (estilo >= estilos.size()) return;
        const Estilo& e = estilos[estilo];
        if (e.fonte < fontes.size()) {
            c.negrito = fontes[e.fonte].negrito;
            c.fonte = fontes[e.fonte].nome;
            c.tamanho = fontes[e.fonte].tamanho;
        }
        // A format defined in the file wins over the built-in one with the same id.
        auto it = formatos.find(e.formato);
        c.formato = it != formatos.end() ? it->second : formatoEmbutido(e.formato);
    };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"c") {
                ref = atributo(x, "r");
                tipo = atributo(x, "t");
                const std::string s = atributo(x, "s");
                estilo = s.empty() ? 0 : std::stoul(s);
                // Cleared at each cell, or a blank one would take over the value of the cell
                // before it.
                temValor = false;
                valor.clear();
                inline_.clear();
            } else if (x.name() == u"v") {
                valor = x.readElementText().toStdString();
                temValor = true;
            } else if (x.name() == u"t") {
                inline_ += x.readElementText().toStdString();
                temValor = true;
            } else if (x.name() == u"mergeCell") {
                mesclas_.push_back(atributo(x, "ref"));
            } else if (x.name() == u"col") {
                // The range counts from 1 and includes both ends: min 2 and max 4 set the keys 1,
                // 2 and 3.
                const int de = std::stoi(atributo(x, "min")), ate = std::stoi(atributo(x, "max"));
                for (int k = de; k <= ate; ++k)
                    larguras_[k - 1] = std::stod(atributo(x, "width"));
            }
        } else if (x.isEndElement() && x.name() == u"c") {
            CelulaXlsx c;
            aplicaEstilo(c);
            if (!temValor) {
                // A styled cell without a value: merged cells' blanks. Kept as an empty text.
            } else if (tipo == "s") {
                // Here the value is an index into the shared strings; one past the table makes
                // at() throw.
                c.texto = compartilhados.at(std::stoul(valor));
            } else if (tipo == "inlineStr" || tipo == "str") {
                // "str" is a formula's text result, held in the v element; "inlineStr" keeps its
                // text in t elements.
                c.texto = tipo == "str" ? valor : inline_;
            } else if (tipo == "b") {
                c.tipo = CelulaXlsx::Tipo::Logico;
                c.numero = std::stod(valor);
            } else {
                c.tipo = CelulaXlsx::Tipo::Numero;
                c.numero = std::stod(valor);
            }
            // Only a cell with a value enters the map, so a styled blank reads as nullopt and does
            // not lengthen linha or numLinhas.
            if (temValor) celulas_[posicao(ref)] = c;
        }
    }
    // The loop also ends at malformed XML, so without this test a broken sheet would pass for a
    // shorter one.
    if (x.hasError()) throw std::runtime_error("xlsx: bad sheet XML: " + x.errorString().toStdString());
}

std::string LeitorXlsx::referencia(int linha, int coluna)
{
    std::string letras;
    // Inverse of posicao. As the digits run from 1 to 26, one is subtracted before each division:
    // column 27 starts as 28, gives 'B', then 1 gives 'A', so "AB".
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26)
        letras.insert(letras.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letras + std::to_string(linha + 1);
}

std::optional<CelulaXlsx> LeitorXlsx::celula(const std::string& ref) const
{
    auto it = celulas_.find(posicao(ref));
    if (it == celulas_.end()) return std::nullopt;
    return it->second;
}

std::optional<CelulaXlsx> LeitorXlsx::celula(int linha, int coluna) const
{
    // Goes through the text form so that both overloads share one lookup: (11, 1) becomes "B12"
    // and back.
    return celula(referencia(linha, coluna));
}

std::vector<std::string> LeitorXlsx::linha(int linha) const
{
    std::vector<std::string> r;
    // Starts at the row's first stored cell, or at a later row when it has none, which ends the
    // loop at once.
    for (auto it = celulas_.lower_bound({linha, 0}); it != celulas_.end() && it->first.first == linha; ++it) {
        // Growing to the cell's column fills the gaps with "": cells in A and C give three
        // entries, the middle one empty.
        r.resize(static_cast<size_t>(it->first.second) + 1);
        const CelulaXlsx& c = it->second;
        if (c.tipo == CelulaXlsx::Tipo::Texto) {
            r.back() = c.texto;
        } else {
            char b[32];
            // Fifteen significant digits hide binary rounding noise: 0.1 prints as "0.1" and
            // 1234.50 as "1234.5". Logical cells come out as "1" or "0".
            std::snprintf(b, sizeof b, "%.15g", c.numero);
            r.back() = b;
        }
    }
    return r;
}

int LeitorXlsx::numLinhas() const
{
    // The last key holds the highest row, so blank rows above it count too.
    return celulas_.empty() ? 0 : celulas_.rbegin()->first.first + 1;
}

std::optional<double> LeitorXlsx::largura(int coluna) const
{
    auto it = larguras_.find(coluna);
    if (it == larguras_.end()) return std::nullopt;
    return it->second;
}

} // namespace ambrel::teste
