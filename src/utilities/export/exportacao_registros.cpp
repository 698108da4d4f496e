// Record-set export to CSV, HTML and Excel.
#include "utilities/export/exportacao_registros.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "data/interface_usuario.h"
#include "platform/arquivo_gravado.h"
#include "platform/csv_seguro.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "platform/planilha_xlsx.h"
#include "shell/controles.h"

namespace ambrel {

namespace {

// These numbers reach the listener as erro.numero. Each must differ from 0, because passo reads 0
// after the listener has run as a cleared error and lets the export go on.
constexpr int kErroObjetoNaoDefinido = 91;
constexpr int kErroArquivoAberto = 55;
constexpr int kErroNomeArquivo = 52;
constexpr int kErroAcessoArquivo = 75;
// The cast turns the unsigned constant into a negative 32-bit int, -2130706113, and that is the
// number a listener has to compare with.
constexpr int kErroMuitoExtensoPlanilha = static_cast<int>(0x8100013Fu); // as the cube's export

// The CSV and HTML exports share one output file slot, as the platform's file numbers did: a second
// one started from a window event while one is writing fails at its opening.
bool gArquivoEmUso = false;

// Text without the blanks around it.
std::string aparado(const std::string& s)
{
    // Just the space character is cut, so tabs and line breaks at the ends stay. For two blanks,
    // ab and one blank, i is 2 and the last position 3, which gives a length of 2.
    const auto i = s.find_first_not_of(' ');
    // A text of blanks alone has no first position, and substr would throw on npos.
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Each source character is looked at once, so the ampersand of an entity just added is not escaped
// again: a<b&c becomes a&lt;b&amp;c. Bytes of multi-byte UTF-8 characters match no case and pass
// unchanged.
std::string escapaHtml(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&':
            r += "&amp;";
            break;
        case '<':
            r += "&lt;";
            break;
        case '>':
            r += "&gt;";
            break;
        case '"':
            r += "&quot;";
            break;
        default:
            r += c;
        }
    }
    return r;
}

// A value in double quotes, inner quotes doubled so that the row keeps its fields.
std::string entreAspas(const std::string& s)
{
    std::string r = "\"";
    for (char c : s) {
        r += c;
        // The quote was already copied by the line above and this adds its twin: a"b leaves as
        // "a""b".
        if (c == '"') r += '"';
    }
    return r + '"';
}

} // namespace

// Shared by the CSV fields, the HTML cells and the column widths of the workbook. Just a null and
// a decimal get a form of their own here; the other types keep what texto() gives.
std::string TextoValorExportacao(const db::Valor& v)
{
    switch (v.tipo()) {
    case db::TipoValor::Nulo:
        return {};
    case db::TipoValor::Decimal: {
        // Every digit, never through a double: a comma for the point, no exponent.
        std::string t = v.decimal().texto();
        // 1234.50 becomes 1234,50, and a decimal without a point stays as it is. In the CSV this
        // comma is also the field separator, so the value has to go through entreAspas there.
        if (const auto p = t.find('.'); p != std::string::npos) t[p] = ',';
        return t;
    }
    default:
        return v.texto();
    }
}

// One run of an export: the error frame, the output file, the progress bar and the per-row yield.
class DatabaseExport::Execucao {
  public:
    // Thrown by passo to leave an export from any depth and caught at the end of each export
    // method. It does not derive from std::exception, so handlers for that type do not take it for
    // a failed step.
    struct Parada {};

    Execucao(DatabaseExport& dono, int formato) : dono_(dono), formato_(formato) {}
    ~Execucao()
    {
        // arquivo_ is set only in the run that took the slot. A run refused at its opening
        // therefore does not free the slot of the one still writing.
        if (arquivo_) gArquivoEmUso = false; // an unfinished file is dropped: nothing under the name
    }

    // Runs one step; false when it failed and the listener cleared the error (the export goes on).
    template <class F> bool passo(F&& f)
    {
        ErroExportacao erro;
        try {
            f();
            return true;
        } catch (const ErroSistema& e) {
            // A system error keeps its own number and origin for the listener, while any other
            // standard exception is reported below under kErroAcessoArquivo.
            erro = {e.numero(), e.descricao(), e.origem()};
        } catch (const std::exception& e) {
            erro = {kErroAcessoArquivo, e.what(), "DatabaseExport"};
        }
        // The record is passed by reference, and the test below reads what the listener left in
        // it. With no listener the number stays as it was and the export stops.
        if (dono_.aoErro) dono_.aoErro(formato_, erro);
        if (erro.numero != 0) throw Parada{};
        // Stays set for the rest of the run, so one cleared failure is enough for conclui to
        // report False even when the later steps succeed.
        falhou_ = true;
        return false;
    }

    // Call this inside passo: the error for an absent record set is an ErroSistema, and the export
    // methods themselves catch only Parada.
    db::Recordset& rs() const
    {
        if (!dono_.rs_)
            throw ErroSistema(kErroObjetoNaoDefinido, "Object variable or With block variable not set");
        return *dono_.rs_;
    }

    // The loop condition: a record set that cannot answer ends the loop after its failure is reported.
    bool fim()
    {
        // Starts as true because a failed step leaves it unassigned. Starting from false, a record
        // set that keeps failing under a listener that clears errors would loop without end.
        bool eof = true;
        passo([&] { eof = rs().eof(); });
        return eof;
    }

    void preparaProgresso()
    {
        if (!dono_.barra_) return;
        // The three calls are one step: if recordCount fails and the error is cleared, the maximum
        // and the value stay as they were.
        passo([&] {
            dono_.barra_->defineMinimo(0);
            dono_.barra_->defineMaximo(static_cast<double>(rs().recordCount()));
            dono_.barra_->defineValor(0);
        });
    }

    void avancaProgresso()
    {
        if (!dono_.barra_) return;
        // The bar itself holds the count: its value is read back and raised by one, so nothing
        // else should move it during an export.
        passo([&] { dono_.barra_->defineValor(dono_.barra_->valor() + 1); });
    }

    // Lets pending window events run now and then, so that a long export keeps the window painted;
    // between passes a row costs one clock read.
    void processaEntradaPendente()
    {
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultimaPassagem_ < std::chrono::milliseconds(100)) return;
        // Noted before the events run, so the 100 ms are counted from the start of a pass and not
        // from its end.
        ultimaPassagem_ = agora;
        // An exception from a window handler ends here; it is not a failed step and does not reach
        // aoErro.
        try {
            UI().processaEventos();
        } catch (...) {
        }
    }

    // The file is written beside its name and put under it only when complete: a failed export
    // leaves an earlier file of that name as it was.
    void abreArquivo()
    {
        passo([&] {
            if (gArquivoEmUso) throw ErroSistema(kErroArquivoAberto, "File already open");
            arquivo_ = std::make_unique<ArquivoGravado>(dono_.caminho_, "DatabaseExport");
            // Taken only after the file object exists. If its construction throws, the slot stays
            // free and arquivo_ stays null.
            gArquivoEmUso = true;
        });
    }

    // The opening of the text exports: progress, file, first row; returns the field count.
    size_t iniciaArquivo()
    {
        preparaProgresso();
        abreArquivo();
        // Stays 0 when the step below fails and the error is cleared; the export then goes on with
        // rows that hold no fields.
        size_t n = 0;
        passo([&] {
            rs().moveFirst();
            n = rs().numCampos();
        });
        return n;
    }

    // Writes text (UTF-8 inside, Windows-1252 in the file).
    void escreve(const std::string& texto)
    {
        passo([&] {
            // This is the case after an opening that failed and was cleared: every later write
            // fails as a step of its own, and the listener hears of each one.
            if (!arquivo_) throw ErroSistema(kErroNomeArquivo, "Bad file name or number");
            arquivo_->grava(enc::paraCp1252(texto));
        });
    }
    void linha(const std::string& texto) { escreve(texto + "\r\n"); }

    void fechaArquivo()
    {
        passo([&] {
            if (!arquivo_) throw ErroSistema(kErroNomeArquivo, "Bad file name or number");
            // Moved to a local first, so that the slot is free and arquivo_ empty even when
            // publica throws. The destructor then has nothing left to release.
            auto arquivo = std::move(arquivo_);
            gArquivoEmUso = false;
            arquivo->publica();
        });
    }

    void conclui()
    {
        // Reached only when no step threw Parada, so a stopped export never gets here.
        if (dono_.aoConcluir) dono_.aoConcluir(formato_, !falhou_);
    }

  private:
    // The callbacks, the record set and the bar are read through this reference at every step. The
    // DatabaseExport must therefore outlive the run, window events handled midway included.
    DatabaseExport& dono_;
    int formato_;
    bool falhou_ = false;
    std::unique_ptr<ArquivoGravado> arquivo_;
    std::chrono::steady_clock::time_point ultimaPassagem_ = std::chrono::steady_clock::now();
};

void DatabaseExport::ExportToCSV(bool imprimeCabecalho)
{
    // Runs before the error frame exists, so an exception from this listener goes straight to the
    // caller.
    if (aoIniciar) aoIniciar(kExportaCsv);
    Execucao x(*this, kExportaCsv);
    try {
        const size_t n = x.iniciaArquivo();
        if (imprimeCabecalho) {
            std::string cab;
            x.passo([&] {
                for (size_t i = 0; i < n; ++i)
                    cab += (i ? "," : "") + x.rs().definicao(i).nome;
            });
            x.linha(cab);
        }
        while (!x.fim()) {
            for (size_t i = 0; i < n; ++i) {
                // Declared anew for each field: when the step below fails and is cleared, the
                // field goes out empty instead of repeating its neighbour.
                std::string campo;
                x.passo([&] {
                    // A null leaves the field with no quotes at all, while other values are
                    // quoted. Text is trimmed before TextoCsvSeguro, so that function sees the
                    // text as it will stand in the field; numbers and dates do not pass through
                    // it.
                    const db::Valor& v = x.rs().campo(i).valor();
                    if (v.tipo() == db::TipoValor::Texto)
                        campo = entreAspas(TextoCsvSeguro(aparado(v.texto())));
                    else if (!v.nulo())
                        campo = entreAspas(aparado(TextoValorExportacao(v)));
                });
                // The separator is written even for an empty field, which keeps the columns
                // aligned: 1, null and 3 give "1",,"3".
                x.escreve(i + 1 < n ? campo + "," : campo);
            }
            x.processaEntradaPendente();
            x.escreve("\r\n");
            x.passo([&] { x.rs().moveNext(); });
            x.avancaProgresso();
        }
        x.fechaArquivo();
        // Comes after the closing, so a listener told of success finds the file under its final
        // name.
        x.conclui();
    } catch (const Execucao::Parada&) {
    }
}

void DatabaseExport::ExportToHTML(const OpcoesHtml& o)
{
    if (aoIniciar) aoIniciar(kExportaHtml);
    Execucao x(*this, kExportaHtml);
    try {
        const size_t n = x.iniciaArquivo();
        // The title is escaped once and used twice, in the page's TITLE and in the table's first
        // row. The fonts and colours are inserted as given and must already be valid attribute
        // text.
        const std::string q = "\"", titulo = escapaHtml(o.titulo);
        x.linha("<HTML><HEAD><TITLE>" + titulo + "</TITLE></HEAD>");
        x.linha("<meta name=\"GENERATEDBY\" content=\"DatabaseExport\">");
        x.linha("<meta name=\"GENERATEDINFO\" content=\"Exportação de registros\">");
        x.linha("<BODY BGCOLOR= " + q + o.corFundoPagina + q + " Text = " + q + o.corTextoRegistros + q +
                ">");
        x.linha("<TABLE BORDER= " + q + std::to_string(o.borda) + q + " CellPadding = " + q +
                std::to_string(o.espacamentoInterno) + q + " CellSpacing = " + q +
                std::to_string(o.espacamentoCelulas) + q + " BODERCOLOR = " + o.corBorda + " BGCOLOR = " + q +
                o.corFundoTabela + q + " Width = " + q + "100%" + q + ">");
        // The title row is a single cell spanning the n field columns, so five fields give
        // COLSPAN="5".
        x.linha("<TR><TD WIDTH=\"100%\" COLSPAN=" + q + std::to_string(n) + q + " BGCOLOR=" + q +
                o.corFundoTitulo + q + ">");
        x.linha("<FONT COLOR = " + q + o.corTextoTitulo + q + "FACE=" + o.fonteTitulo + " SIZE=" + q +
                std::to_string(o.tamanhoFonteTitulo) + q + "><B>" + titulo + "</B></FONT></TD></TR>");
        x.linha("");
        x.linha("<!-- Database Headers are are listed below -->");
        x.linha("");
        x.linha("     <TR>");
        for (size_t i = 0; i < n; ++i) {
            // A name that cannot be read leaves this empty, but its cell is still written, so the
            // headings stay above their columns.
            std::string nome;
            x.passo([&] { nome = escapaHtml(x.rs().definicao(i).nome); });
            x.linha("          <TD BGCOLOR=" + o.corFundoCabecalho + "><B>");
            x.linha("          <FONT COLOR=" + o.corTextoTabela + q + " FACE=" + q + o.fonteCabecalho + q +
                    " SIZE=" + q + std::to_string(o.tamanhoFonteCabecalho) + q + ">" + nome +
                    "</FONT></B></TD>");
        }
        x.linha("     </TR>");
        x.linha("");
        x.linha("<!-- Database Records are are listed below -->");
        x.linha("");
        while (!x.fim()) {
            x.linha("  <TR>");
            for (size_t i = 0; i < n; ++i) {
                std::string valor;
                // Unlike the CSV fields, the values keep their outer blanks; a null gives an empty
                // cell.
                x.passo([&] { valor = escapaHtml(TextoValorExportacao(x.rs().campo(i).valor())); });
                x.linha("    <TD>" + valor + "</TD>");
            }
            x.linha("  </TR>");
            x.avancaProgresso();
            x.passo([&] { x.rs().moveNext(); });
            x.processaEntradaPendente();
        }
        x.linha("</TABLE></BODY></HTML>");
        x.fechaArquivo();
        x.conclui();
    } catch (const Execucao::Parada&) {
    }
}

namespace {

// The stock-count divergence workbook's titles, columns A to AA of row 1.
constexpr const char* kCabecalhosBalanco[] = {"CdEmp",
                                              "CodFilial",
                                              "CodBalanco",
                                              "CodProduto",
                                              "QtEstAntesBalanco",
                                              "ValorVendaAntesBalanco",
                                              "Descricao",
                                              "Fabricante",
                                              "Linha",
                                              "Equivalencia",
                                              "Apresentacao",
                                              "Curva",
                                              "QtEstAposBalanco",
                                              "ValorVendaAposBalanco",
                                              "ValorCustoMDAposBalanco",
                                              "ValorCustoMDAntesBalanco",
                                              "QtdeDivergencia",
                                              "ValorDivergenciaVenda",
                                              "ValorDivergenciaCustoMD",
                                              "TipoDivergencia",
                                              "Endereco",
                                              "Diferenca",
                                              "QtdeSku",
                                              "Categoria",
                                              "Departamento",
                                              "AreaAtendimento",
                                              "CodBarras"};

// A workbook being built: typed cells and the widths that fit them.
class Pasta {
  public:
    // Without a path the cells are only checked: nothing is written.
    // The rows stream to disk as they are written, in order.
    explicit Pasta(const std::string& caminho)
        : p_(caminho.empty() ? nullptr : std::make_unique<PlanilhaXlsx>(caminho, true))
    {
    }

    void cabecalho(int coluna, const std::string& texto, const std::string& fonte, double tamanho)
    {
        EstiloXlsx e;
        e.negrito = true;
        e.fonte = fonte;
        e.tamanho = tamanho;
        if (p_) p_->texto(0, coluna, texto, e);
        // Widths are counted in characters of an 11-point font and larger titles are scaled up:
        // CodFilial, 9 characters at size 12, counts as about 9.8, while at size 10 it stays 9.
        ajusta(coluna, texto.size() * (tamanho > 11 ? tamanho / 11 : 1.0));
    }

    void valor(int linha, int coluna, const db::Valor& v)
    {
        if (!p_) return;
        switch (v.tipo()) {
        // The cell is left unwritten and the column width untouched.
        case db::TipoValor::Nulo:
            return;
        case db::TipoValor::Inteiro:
        case db::TipoValor::Decimal:
            // A sheet cell holds a double, so very long decimals are rounded here, while the text
            // exports keep every digit.
            p_->numero(linha, coluna, v.decimal().paraDouble());
            break;
        case db::TipoValor::DataHora: {
            const DataHora d = v.dataHora();
            const bool comHora = d.hora || d.minuto || d.segundo;
            EstiloXlsx e;
            e.formato = comHora ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy";
            // Excel counts days, and 25569 is its serial for 1 January 1970, so diasEpoca must
            // count from that day. The time is a fraction of a day: 2 January 1970 at 06:00 gives
            // 1 + 25569 + 0.25 = 25570.25.
            p_->numero(linha, coluna,
                       static_cast<double>(d.diasEpoca()) + 25569.0 +
                           (d.hora * 3600 + d.minuto * 60 + d.segundo) / 86400.0,
                       e);
            break;
        }
        default:
            p_->texto(linha, coluna, v.texto());
            break;
        }
        // Counts characters, not UTF-8 bytes, so an accented letter adds one to the width.
        ajusta(coluna, static_cast<double>(enc::codepoints(TextoValorExportacao(v)).size()));
    }

    void fecha(const OpcoesExcel& o)
    {
        // The widths wait until here because the longest text of a column is known only after the
        // last row. Call this only on a Pasta built with a path, since p_ is used without a test.
        for (const auto& [coluna, largura] : larguras_)
            p_->largura(coluna, largura + 1.5);
        if (o.recomendaSomenteLeitura) p_->recomendaSomenteLeitura();
        p_->fecha();
    }

  private:
    void ajusta(int coluna, double caracteres)
    {
        // A column seen for the first time starts at 0, and from then on its width only grows.
        double& l = larguras_[coluna];
        if (caracteres > l) l = caracteres;
    }
    std::unique_ptr<PlanilhaXlsx> p_;
    std::map<int, double> larguras_;
};

// Where the workbook goes: the target path when it is saved, a temporary file when it is only shown,
// nowhere when neither.
std::string destinoPasta(const OpcoesExcel& o, const std::string& caminho)
{
    // Saving wins when both options are set: the workbook goes to the target path and is opened
    // from there.
    if (o.salvaArquivo) return caminho;
    if (!o.instanciaVisivel) return {};
    std::string modelo = (std::filesystem::temp_directory_path() / "exportacao_XXXXXX").string();
    // mkdtemp replaces the six X in place, so modelo then names a new directory. Having its own
    // directory lets every run use the same file name, Pasta1.xlsx.
    if (!::mkdtemp(modelo.data())) throw ErroSistema(kErroAcessoArquivo, "Path/File access error: " + modelo);
    return (std::filesystem::path(modelo) / "Pasta1.xlsx").string();
}

} // namespace

void DatabaseExport::exportaPasta(const OpcoesExcel& o, bool balanco)
{
    if (aoIniciar) aoIniciar(kExportaExcel);
    Execucao x(*this, kExportaExcel);
    try {
        x.passo([&] { x.rs().moveFirst(); });
        // A record set the sheet cannot hold whole is refused before anything is written: the
        // refusal always stops the export, whatever the listener says.
        bool cabe = true;
        x.passo([&] {
            // With the default limit, 1048575 records plus the names' row fill the sheet exactly;
            // one record more is refused.
            const long long linhas = x.rs().recordCount() + 1; // the names' row above
            // The 27 is the number of entries in kCabecalhosBalanco and is used again in the title
            // loop below; the three must change together.
            const long long colunas = balanco ? 27 : static_cast<long long>(x.rs().numCampos());
            if (linhas > maxLinhasPlanilha || colunas > maxColunasPlanilha) {
                // Set before the throw, because passo merely returns false when the listener
                // clears the error, and the export would otherwise carry on.
                cabe = false;
                throw ErroSistema(kErroMuitoExtensoPlanilha,
                                  "Arquivo muito extenso para exportação: " + std::to_string(linhas) +
                                      " linhas e " + std::to_string(colunas) +
                                      " colunas; a planilha comporta " + std::to_string(maxLinhasPlanilha) +
                                      " linhas e " + std::to_string(maxColunasPlanilha) +
                                      " colunas. Exportação não efetuada.",
                                  "DatabaseExport");
            }
        });
        if (!cabe) return;
        std::unique_ptr<Pasta> pasta;
        std::string destino;
        x.passo([&] {
            destino = destinoPasta(o, caminho_);
            pasta = std::make_unique<Pasta>(destino);
        });
        // When the creation above failed and was cleared, pasta is null; this turns each later use
        // into a reported error instead of a null access.
        auto naPasta = [&]() -> Pasta& {
            if (!pasta)
                throw ErroSistema(kErroObjetoNaoDefinido, "Object variable or With block variable not set");
            return *pasta;
        };
        size_t n = 0;
        if (balanco) {
            for (int k = 0; k < 27; ++k)
                x.passo([&] { naPasta().cabecalho(k, kCabecalhosBalanco[k], "Tahoma", 12); });
            x.passo([&] { n = x.rs().numCampos(); });
            // Every remaining row from A2 on, in the record set's order.
            int linha = 1;
            while (!x.fim()) {
                // Field i goes into column i whatever its name, so the record set must supply its
                // fields in the order of kCabecalhosBalanco.
                for (size_t i = 0; i < n; ++i)
                    x.passo([&] { naPasta().valor(linha, static_cast<int>(i), x.rs().campo(i).valor()); });
                ++linha;
                x.passo([&] { x.rs().moveNext(); });
            }
        } else {
            x.passo([&] { n = x.rs().numCampos(); });
            for (size_t i = 0; i < n; ++i)
                x.passo([&] {
                    naPasta().cabecalho(static_cast<int>(i), x.rs().definicao(i).nome, o.fonteCabecalho,
                                        o.tamanhoFonteCabecalho);
                });
            x.preparaProgresso();
            while (!x.fim()) {
                for (size_t i = 0; i < n; ++i)
                    x.passo([&] {
                        // Positions count from 1 and sheet rows from 0, so record 1 lands on row
                        // 1, just below the titles. A position under 1 would fall on the title row
                        // or outside the sheet.
                        const long p = x.rs().absolutePosition();
                        if (p < 1)
                            throw ErroSistema(3251, "Current Recordset does not support this operation.");
                        naPasta().valor(static_cast<int>(p), static_cast<int>(i), x.rs().campo(i).valor());
                    });
                x.avancaProgresso();
                x.processaEntradaPendente();
                x.passo([&] { x.rs().moveNext(); });
            }
        }
        // An empty destination means neither saving nor showing was asked: the rows have been
        // read, there is no workbook to close, and conclui still runs.
        if (!destino.empty()) {
            x.passo([&] {
                // The writer cannot protect a workbook: a protected one asked for is never written open.
                if (!o.senha.empty() || !o.senhaGravacao.empty())
                    throw ErroSistema(kErroAcessoArquivo, "proteção por senha não disponível", "Excel");
                // The workbook must be closed before the next line hands it to another program.
                naPasta().fecha(o);
                if (o.instanciaVisivel) UI().abreComProgramaPadrao(destino);
            });
        }
        // Releases the writer before the listener of aoConcluir runs.
        pasta.reset();
        if (balanco) MostraCursorNormal();
        x.conclui();
    } catch (const Execucao::Parada&) {
    }
}

void DatabaseExport::ExportToExcel(const OpcoesExcel& opcoes)
{
    exportaPasta(opcoes, false);
}

// Uses the fixed stock-count titles in Tahoma 12, so the heading font and size in the options have
// no effect here.
void DatabaseExport::ExportarParaExcel(const OpcoesExcel& opcoes)
{
    exportaPasta(opcoes, true);
}

bool DatabaseExport::ShowSave(int modo, const std::string& titulo)
{
    std::string filtro;
    switch (modo) {
    case kExportaCsv:
        filtro = "Arquivo CSV (*.csv)|*.csv|Text Files (*.txt)|*.txt|";
        break;
    case kExportaHtml:
        filtro = "Arquivo HTML (*.htm,*.html)|*.htm;*.html|";
        break;
    case kExportaExcel:
        filtro = "Microsoft Excel (*.xlsx)|*.xlsx|";
        break;
    default:
        break;
    }
    // Each preset ends with a bar, so this pair can follow directly; an unknown mode offers this
    // filter alone.
    filtro += "Todos os arquivos (*.*)|*.*";
    try {
        DialogoArquivo d;
        d.titulo = titulo;
        d.filtro = filtro;
        d.salvar = true;
        caminho_ = UI().mostraDialogoArquivo(d);
    } catch (...) {
        // A dialog that fails counts as a cancelled one, and a path chosen earlier is dropped too.
        caminho_.clear();
        return false;
    }
    return !caminho_.empty();
}

} // namespace ambrel
