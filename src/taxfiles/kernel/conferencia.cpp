// The check of a written tax file: reading it line by line, the list of problems and its report.
#include "taxfiles/kernel/conferencia.h"

#include "platform/arquivo_gravado.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "taxfiles/kernel/confere_gia.h"
#include "taxfiles/kernel/confere_livro.h"
#include "taxfiles/kernel/confere_sped.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace ambrel::fiscal {

namespace {

// Total time of the checks in nanoseconds, which confere adds to and TempoConferencias reads. It
// is atomic so that checks running on different threads can add to it without losing time.
std::atomic<long long> gNanossegundos{0};
// The check starts switched on. confere does not consult this flag: whoever publishes a file has
// to ask ConferenciaAntesDePublicar first.
std::atomic<bool> gConferenciaAtiva{true};

// Feeds the lines of a file's bytes to a checker, checking the line ends and the code page on the way
// (on the second reading, which the checker may ask for, only the lines). Bytes arrive in chunks; a line
// split between two chunks is joined before it is checked.
class Leitor {
  public:
    explicit Leitor(Conferencia& c, bool releitura = false) : c_(c), releitura_(releitura) {}

    void bytes(std::string_view b)
    {
        while (!b.empty()) {
            // Each turn consumes one line up to its LF. With "ab\r" in one chunk and "\ncd" in the
            // next, the first goes to resto_, the LF at position 0 of the second completes it, and
            // "cd" then waits in resto_.
            std::size_t lf = b.find('\n');
            if (lf == std::string_view::npos) {
                resto_.append(b);
                return;
            }
            if (resto_.empty()) {
                // A line that lies whole within the chunk is checked in place, without a copy.
                linha(b.substr(0, lf), true);
            } else {
                resto_.append(b.substr(0, lf));
                // The line is passed as a view of resto_, so resto_ can be cleared only after the
                // call returns.
                linha(resto_, true);
                resto_.clear();
            }
            b.remove_prefix(lf + 1);
        }
    }

    // Must be called once after the last chunk: only here is a final line without LF checked, and
    // only here does the checker learn that the file has ended. A file that ends in LF leaves
    // resto_ empty and gains no extra line.
    void fim()
    {
        if (!resto_.empty()) linha(resto_, false);
        if (releitura_) {
            c_.fimDaReleitura();
            return;
        }
        if (numero_ == 0) erro(0, "arquivo vazio");
        c_.fim();
        c_.resultado().linhas = numero_;
    }

  private:
    void linha(std::string_view l, bool comLf)
    {
        ++numero_;
        // The second reading counts lines from 1 again, so numbers match the first. It returns
        // before the checks below, which would otherwise register the same problems twice.
        if (releitura_) {
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            c_.linhaRelida(numero_, l);
            return;
        }
        // A last line without LF gets only this message, whether or not it ends in CR.
        if (!comLf)
            erro(numero_, "a última linha não termina em CR LF");
        else if (l.empty() || l.back() != '\r')
            erro(numero_, "a linha termina em LF sem CR");
        // The checker receives the line without its ending, and the CR that belongs to the ending
        // must not be taken for a loose one in the loop below.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // The byte must be unsigned: as a signed char, an accented letter would be negative and
        // fall into the control character test. The loop stops at the first bad byte, so a line
        // yields at most one of these three errors.
        for (unsigned char b : l) {
            if (b >= 32 && b < 127) continue; // printable ASCII, nearly every byte of a file
            if (b == '\r' || b == '\n') {
                erro(numero_, "CR solto no meio da linha");
                break;
            }
            if (b < 32 || b == 127) {
                erro(numero_, "caractere de controle na linha");
                break;
            }
            if (enc::indefinidoCp1252(b)) {
                erro(numero_, "byte fora da página de código Windows-1252");
                break;
            }
        }
        c_.linha(numero_, l);
    }

    void erro(long n, std::string regra)
    {
        Inconsistencia i;
        i.linha = n;
        i.regra = std::move(regra);
        c_.registra(std::move(i));
    }

    Conferencia& c_;
    bool releitura_;
    std::string resto_;
    long numero_ = 0;
};

// alimenta must be able to deliver the same bytes from the start each time it is called, because a
// checker that asks for a second reading makes it run twice.
template <class Alimenta>
ResultadoConferencia confere(TipoArquivoFiscal tipo, Alimenta alimenta)
{
    const auto inicio = std::chrono::steady_clock::now();
    std::unique_ptr<Conferencia> c = NovaConferencia(tipo);
    Leitor leitor(*c);
    alimenta(leitor);
    leitor.fim();
    if (c->releitura()) {
        Leitor outra(*c, true);
        alimenta(outra);
        outra.fim();
    }
    // The result is moved out of the checker, which must not be used after this point.
    ResultadoConferencia r = std::move(c->resultado());
    std::stable_sort(r.inconsistencias.begin(), r.inconsistencias.end(),
                     [](const Inconsistencia& a, const Inconsistencia& b) { return a.linha < b.linha; });
    const auto gasto = std::chrono::steady_clock::now() - inicio;
    r.segundos = std::chrono::duration<double>(gasto).count();
    gNanossegundos += std::chrono::duration_cast<std::chrono::nanoseconds>(gasto).count();
    return r;
}

} // namespace

std::string Inconsistencia::texto() const
{
    std::string t;
    if (linha > 0) t = "linha " + std::to_string(linha);
    if (!registro.empty()) t += (t.empty() ? "" : ", ") + std::string("registro ") + registro;
    if (!campo.empty()) t += (t.empty() ? "" : ", ") + std::string("campo ") + campo;
    t += (t.empty() ? "" : ": ") + regra;
    if (!documento.empty()) t += " (" + documento + ")";
    return t;
}

void Conferencia::erro(long linha, std::string_view registro, std::string_view campo, std::string regra,
                       std::string documento)
{
    registra({linha, std::string(registro), std::string(campo), std::move(regra), std::move(documento), false});
}

void Conferencia::aviso(long linha, std::string_view registro, std::string_view campo, std::string regra,
                        std::string documento)
{
    registra({linha, std::string(registro), std::string(campo), std::move(regra), std::move(documento), true});
}

void Conferencia::avisoPrioritario(long linha, std::string_view registro, std::string_view campo,
                                   std::string regra, std::string documento)
{
    registra({linha, std::string(registro), std::string(campo), std::move(regra), std::move(documento), true,
              true});
}

// Every problem passes through here. The totals count it even when the list is full, so erros and
// avisos can exceed what is listed.
void Conferencia::registra(Inconsistencia i)
{
    ResultadoConferencia& r = resultado_;
    (i.aviso ? r.avisos : r.erros) += 1;
    // A priority warning is listed without using up a place in the warnings' limit.
    if (i.aviso && i.prioritaria) {
        r.inconsistencias.push_back(std::move(i));
        return;
    }
    // Errors and warnings have a list size each: a flood of warnings never hides an error.
    long& listados = i.aviso ? avisosListados_ : errosListados_;
    // The places go to the first problems registered, not to the lowest lines, since sorting
    // happens only after the reading.
    if (listados < static_cast<long>(i.aviso ? kMaxAvisosListados : kMaxErrosListados)) {
        ++listados;
        r.inconsistencias.push_back(std::move(i));
    } else {
        ++r.naoListadas;
        ++(i.aviso ? r.avisosNaoListados : r.errosNaoListados);
    }
}

std::unique_ptr<Conferencia> NovaConferencia(TipoArquivoFiscal tipo)
{
    switch (tipo) {
    case TipoArquivoFiscal::Sped:
        return std::make_unique<ConferenciaSped>();
    case TipoArquivoFiscal::Livro:
        return std::make_unique<ConferenciaLivro>();
    case TipoArquivoFiscal::Gia:
        return std::make_unique<ConferenciaGia>();
    case TipoArquivoFiscal::SpedExportacao:
        return std::make_unique<ConferenciaSped>(true);
    }
    // Reached only by a value that matches none of the cases.
    return std::make_unique<ConferenciaSped>();
}

std::string ValorCitado(std::string_view bytes)
{
    constexpr std::size_t kMaximo = 40;
    // The cut is made before the conversion, while one byte is still one character, so it cannot
    // split an accented letter. A value of 45 bytes shows its first 40, then "..." and "(45
    // caracteres)".
    std::string texto = enc::deCp1252(bytes.substr(0, kMaximo));
    return "\"" + texto + (bytes.size() > kMaximo ? "...\" (" + std::to_string(bytes.size()) + " caracteres)" : "\"");
}

ResultadoConferencia ConfereArquivoFiscal(const std::filesystem::path& arquivo, TipoArquivoFiscal tipo)
{
    std::FILE* f = std::fopen(arquivo.c_str(), "rb");
    if (!f)
        throw ErroSistema(75, "Não foi possível ler o arquivo " + arquivo.string() + " para conferi-lo.",
                          "ConfereArquivoFiscal");
    // Closes the file on every way out, including an exception thrown while reading or checking.
    struct Fecha {
        std::FILE* f;
        ~Fecha() { std::fclose(f); }
    } fecha{f};
    return confere(tipo, [&](Leitor& leitor) {
        std::rewind(f); // a second reading starts again from the top
        std::string buffer(1 << 16, '\0');
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            leitor.bytes(std::string_view(buffer.data(), n));
        // fread returns 0 both at the end and on failure. Without this test a file read only in
        // part would be judged as if it were complete.
        if (std::ferror(f))
            throw ErroSistema(57, "Erro ao ler o arquivo " + arquivo.string() + " para conferi-lo.",
                              "ConfereArquivoFiscal");
    });
}

ResultadoConferencia ConfereBytesFiscais(std::string_view bytes, TipoArquivoFiscal tipo)
{
    return confere(tipo, [&](Leitor& leitor) { leitor.bytes(bytes); });
}

std::filesystem::path CaminhoInconsistencias(const std::filesystem::path& destino)
{
    std::filesystem::path p = destino;
    // The suffix is added to the whole name and the extension stays: "efd.txt" becomes
    // "efd.txt.inconsistencias.txt".
    p += ".inconsistencias.txt";
    return p;
}

// Returns the report written but not yet published, so the caller chooses when to call publica().
std::unique_ptr<ArquivoGravado> PreparaInconsistencias(const std::filesystem::path& relatorio,
                                                       const std::filesystem::path& destino,
                                                       const ResultadoConferencia& r, bool publicado)
{
    // UTF-8 with its byte-order mark, so that any text editor shows the accents right
    std::string texto = "\xEF\xBB\xBF";
    auto linha = [&](const std::string& utf8) { texto += utf8 + "\r\n"; };
    linha(publicado ? "Advertências do arquivo " + destino.filename().string() +
                          ", que foi gerado: confira-as antes de transmiti-lo"
                    : "Inconsistências do arquivo " + destino.filename().string() + ", que não foi gerado");
    linha(std::to_string(r.erros) + " erro(s) e " + std::to_string(r.avisos) + " aviso(s) em " +
          std::to_string(r.linhas) + " linha(s).");
    // the errors, which refused the file, before the warnings always listed, then the others; each kind
    // in line order
    for (int tipo : {0, 1, 2})
        for (const Inconsistencia& i : r.inconsistencias)
            if ((i.aviso ? (i.prioritaria ? 1 : 2) : 0) == tipo)
                linha(std::string(i.aviso ? "aviso: " : "erro: ") + i.texto());
    // Only kinds that overflowed are named: 5 errors and 2 warnings left out give "5 erro(s) e 2
    // aviso(s)", and 2 warnings alone give "2 aviso(s)".
    if (r.naoListadas > 0) {
        std::string fora;
        if (r.errosNaoListados > 0) fora = std::to_string(r.errosNaoListados) + " erro(s)";
        if (r.avisosNaoListados > 0)
            fora += (fora.empty() ? "" : " e ") + std::to_string(r.avisosNaoListados) + " aviso(s)";
        linha("... e mais " + fora + " não listado(s).");
    }
    auto arquivo = std::make_unique<ArquivoGravado>(relatorio.string(), "GravaInconsistencias");
    arquivo->grava(texto);
    arquivo->descarrega();
    return arquivo;
}

void GravaInconsistencias(const std::filesystem::path& relatorio, const std::filesystem::path& destino,
                          const ResultadoConferencia& r, bool publicado)
{
    PreparaInconsistencias(relatorio, destino, r, publicado)->publica();
}

// inicio has to be a feminine noun phrase, to agree with "concluída". Lists of 3, 0 and 2 warnings
// give 5 in total and name two paths, the empty list being skipped.
std::string StatusConcluido(const std::string& inicio, const std::vector<ListaDeAvisos>& listas)
{
    long avisos = 0, comAvisos = 0;
    std::string onde;
    for (const ListaDeAvisos& l : listas) {
        if (l.avisos == 0) continue;
        avisos += l.avisos;
        ++comAvisos;
        onde += (onde.empty() ? "" : ", ") + l.lista.string();
    }
    if (avisos == 0) return inicio + " concluída com sucesso.";
    // The plural follows the number of lists that have warnings, not the number of warnings.
    const bool varias = comAvisos > 1;
    return inicio + " concluída com " + std::to_string(avisos) + " advertência(s); " +
           (varias ? "as listas estão em " : "a lista está em ") + onde + ".";
}

std::string MensagemArquivoRecusado(const std::filesystem::path& destino, const std::filesystem::path& relatorio,
                                    const ResultadoConferencia& r, std::size_t primeiras)
{
    std::string m = "O arquivo " + destino.string() + " não foi gerado: a conferência encontrou " +
                    std::to_string(r.erros) + " erro(s) com o leiaute ou com os seus próprios totais.";
    std::size_t n = 0;
    for (const Inconsistencia& i : r.inconsistencias) {
        if (i.aviso) continue;
        // n ends one past primeiras when a further error exists, hence the min below. With
        // primeiras 3 and 5 errors, three are shown and 3 < 5 adds the "..."; with exactly 3
        // errors nothing is added. Comparing with r.erros also counts errors that were never
        // listed.
        if (n++ == primeiras) break;
        m += "\n" + i.texto();
    }
    if (static_cast<long>(std::min(n, primeiras)) < r.erros) m += "\n...";
    m += "\nA lista completa está em " + relatorio.string() + ".";
    return m;
}

void DefineConferenciaAntesDePublicar(bool ativa)
{
    gConferenciaAtiva = ativa;
}

bool ConferenciaAntesDePublicar()
{
    return gConferenciaAtiva;
}

double TempoConferencias()
{
    return static_cast<double>(gNanossegundos.load()) / 1e9;
}

} // namespace ambrel::fiscal
