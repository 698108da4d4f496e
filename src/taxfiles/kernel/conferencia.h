// The check of a written tax file before it gets its final name. Each file kind has its checker
// (confere_sped.h, confere_livro.h, confere_gia.h), fed one line at a time: the file is read line by
// line and nothing but a few tables (the codes block 0 declares, the counts) is kept, so memory stays
// flat in the file's size.
//
// An error is what the authority's validator would reject or what the file contradicts inside itself;
// a warning (sums that may legitimately differ, fields required only under conditions) refuses nothing.
//
//     ResultadoConferencia r = ConfereArquivoFiscal(temporario, TipoArquivoFiscal::Sped);
//     if (!r.aprovado()) GravaInconsistencias(CaminhoInconsistencias(destino), destino, r);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {
class ArquivoGravado;
}

namespace ambrel::fiscal {

// SpedExportacao: the SPED file written for another system ("_EXP"), checked as a SPED file save that
// its cancelled documents may keep their values and items, and that its apuração (E110, E210) short of
// its analytic lines by what they carry by design only warns.
enum class TipoArquivoFiscal { Sped, Livro, Gia, SpedExportacao };

struct Inconsistencia {
    long linha = 0;        // 1-based line of the file; 0 when it is about the whole file
    std::string registro;  // "C170", "CR05"; "" when none
    std::string campo;     // "COD_ITEM"; "" when the rule is about the line or the file
    std::string regra;     // what is wrong, with the value (cut when long)
    std::string documento; // "documento 4401", "item 1002": what the line names; "" when nothing
    bool aviso = false;    // a warning refuses nothing
    bool prioritaria = false; // a warning always listed, before the others (the saved apuração's)

    // "linha 12, registro C170, campo COD_ITEM: <regra> (documento 4401)"
    std::string texto() const;
};

// The problems found in a file: it passes when it has no error.
struct ResultadoConferencia {
    std::vector<Inconsistencia> inconsistencias; // in line order; at most the limit of each kind
    long erros = 0;
    long avisos = 0;
    long naoListadas = 0; // beyond the list's limit: errorsNaoListados + avisosNaoListados
    long errosNaoListados = 0;
    long avisosNaoListados = 0;
    long linhas = 0;
    double segundos = 0; // time the check took
    bool aprovado() const { return erros == 0; }
};

// How many problems of each kind the list keeps; the rest are only counted. Warnings are many in a
// sound file (a month of conditional fields) and refuse nothing: the first ones show their kinds. A
// warning marked `prioritaria` (a few per file) is always listed, whatever the count.
inline constexpr std::size_t kMaxErrosListados = 50000;
inline constexpr std::size_t kMaxAvisosListados = 2000;

// A checker of one file kind, fed line by line.
class Conferencia {
  public:
    virtual ~Conferencia() = default;
    // One line: its Windows-1252 bytes without the CR LF; `numero` counts from 1.
    virtual void linha(long numero, std::string_view bytes) = 0;
    // After the last line.
    virtual void fim() = 0;
    // A second reading of the file, when the first one leaves something it can settle only so (a key
    // that may repeat an earlier line's): the lines again, in order, then fimDaReleitura().
    virtual bool releitura() const { return false; }
    virtual void linhaRelida(long /*numero*/, std::string_view /*bytes*/) {}
    virtual void fimDaReleitura() {}

    ResultadoConferencia& resultado() { return resultado_; }
    // Records a problem.
    void registra(Inconsistencia i);

  protected:
    void erro(long linha, std::string_view registro, std::string_view campo, std::string regra,
              std::string documento = {});
    void aviso(long linha, std::string_view registro, std::string_view campo, std::string regra,
               std::string documento = {});
    // A warning the list never leaves out and shows before the others.
    void avisoPrioritario(long linha, std::string_view registro, std::string_view campo, std::string regra,
                          std::string documento = {});

  private:
    ResultadoConferencia resultado_;
    long errosListados_ = 0, avisosListados_ = 0;
};

// The checker of a kind.
std::unique_ptr<Conferencia> NovaConferencia(TipoArquivoFiscal tipo);

// A value of the file (Windows-1252 bytes) for a message: decoded, in quotes, cut past 40 characters.
std::string ValorCitado(std::string_view bytes);

// Checks a file on disk, reading it line by line: every line ends with CR LF (the last one too), no
// other CR or LF, no byte outside Windows-1252, then the kind's checker.
ResultadoConferencia ConfereArquivoFiscal(const std::filesystem::path& arquivo, TipoArquivoFiscal tipo);
// The same on a file's bytes (tests, and files already in memory).
ResultadoConferencia ConfereBytesFiscais(std::string_view bytes, TipoArquivoFiscal tipo);

// "<file>.inconsistencias.txt" beside the file.
std::filesystem::path CaminhoInconsistencias(const std::filesystem::path& destino);
// Writes the full list of a failed check (UTF-8 with its byte-order mark, CR LF) to `relatorio`; with
// `publicado`, the warnings of a file that passed, in the same form. The errors come first, then the
// warnings always listed, then the others; a list cut at its limits ends saying how many errors and
// warnings it leaves out. The list is written beside its
// name and replaces an earlier list only when whole. Raises ErroSistema when it cannot be written (a
// full disk named as such); an earlier list then stays as it was.
void GravaInconsistencias(const std::filesystem::path& relatorio, const std::filesystem::path& destino,
                          const ResultadoConferencia& r, bool publicado = false);
// The same list written whole beside `relatorio` but not yet under its name: publica() puts it there
// (once the file it speaks of is published); dropped unpublished, it leaves an earlier list intact.
std::unique_ptr<ArquivoGravado> PreparaInconsistencias(const std::filesystem::path& relatorio,
                                                       const std::filesystem::path& destino,
                                                       const ResultadoConferencia& r, bool publicado);
// The status that ends a file or a run, "<inicio> concluída com sucesso." or, when the check listed
// warnings, "<inicio> concluída com 3 advertência(s); a lista está em <file>." (each file's list).
struct ListaDeAvisos {
    std::filesystem::path lista;
    long avisos = 0;
};
std::string StatusConcluido(const std::string& inicio, const std::vector<ListaDeAvisos>& listas);
// The message of a refused file: how many problems, the first `primeiras` errors and where the full
// list is.
std::string MensagemArquivoRecusado(const std::filesystem::path& destino, const std::filesystem::path& relatorio,
                                    const ResultadoConferencia& r, std::size_t primeiras = 10);

// Whether ArquivoFiscal checks the files that ask for it before publishing them: always in the program.
// The unit tests of single writers switch it off, their fixtures holding only what their block needs
// (the checks have tests of their own and the demo runs keep it on).
void DefineConferenciaAntesDePublicar(bool ativa);
bool ConferenciaAntesDePublicar();

// Seconds spent checking files in this process so far (the benchmark prints it).
double TempoConferencias();

} // namespace ambrel::fiscal
