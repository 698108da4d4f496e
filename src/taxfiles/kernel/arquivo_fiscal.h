// The tax-file kernel (this folder): the output file, the register line and its field formats, the
// CNPJ/CPF check digits and the EFD ICMS/IPI layout tables built into the program (layouts/).
//
// The output file of one tax file (SPED Fiscal or electronic book) and its line counts.
//
// The file is written under a temporary name in the target folder and takes its final name only in
// conclui(), replacing an earlier file of that name only then; a file that is not concluded (an error,
// an abandoned run, the object destroyed) is removed and an earlier good file stays untouched. Lines
// are Windows-1252 and end with CR LF, the last one too. Each line written adds one to the count of
// its register, of its block and of the whole file, so closers and block 9 are computed from what
// was really written. A failure to create, write or rename raises ErroSistema with the system's reason
// (no space left, permission denied) and the file. No byte outside Windows-1252 (81, 8D, 8F, 90, 9D)
// is ever written: such a line is refused.
#pragma once

#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/kernel/registro.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

constexpr int kErroAcessoArquivo = 75;   // creating, renaming or removing the file
constexpr int kErroGravacaoArquivo = 57; // writing or closing it

class ArquivoFiscal {
  public:
    // Creates the folder of `destino` when missing, removes the temporaries that runs whose process is
    // gone left in it (for any file), and opens the temporary file next to it.
    explicit ArquivoFiscal(std::filesystem::path destino);
    // Abandons the file when it was not concluded.
    ~ArquivoFiscal();
    ArquivoFiscal(const ArquivoFiscal&) = delete;
    ArquivoFiscal& operator=(const ArquivoFiscal&) = delete;

    // Appends the register's line and counts it.
    void escreve(const Registro& registro);
    // The same with the line the caller already built (registro.linha()).
    void escreve(const Registro& registro, std::string_view linha);
    // Appends a whole record of a fixed-column file (the GIA), built by its own record builder; it
    // counts in the file's total only. A control character in it is a writer's mistake (ErroSistema 5).
    void escreveLinhaPronta(std::string_view linha);

    // Byte offset at which the next line will start.
    long posicao() const;
    // Rewrites the line that starts at `posicao` with a register of the same id whose line has the
    // same length (an opener's indicator known only after its block is written). Counts are unchanged.
    // ErroSistema 5 when the lengths differ.
    void substitui(long posicao, const Registro& registro);
    // Puts the registers' lines, in order and counted, at `posicao`, the start of a line written
    // earlier (or the end of the file); the lines from there on follow them unchanged. For lines whose
    // content is known only once later blocks are written (a declaration that depends on what they
    // used). ErroSistema 5 when `posicao` is not the start of a line.
    void insere(long posicao, const std::vector<Registro>& registros);
    // Replaces the line that starts at `posicao`, a line of the same register written earlier, with the
    // register's line, whatever its length; the lines after it follow it unchanged. For a value known
    // only once the lines after it are written (a document's totals of its analytic lines). Counts are
    // unchanged. ErroSistema 5 when no line of that register starts at `posicao`.
    void reescreve(long posicao, const Registro& registro);

    // Has conclui() check the file as a file of `tipo` before it gets its final name. `origem` ("filial
    // 1") is put before what each problem names. A file with an error is not published: the earlier
    // file stays as it was, the full list goes to CaminhoInconsistencias(destino()) and conclui() raises
    // ErroSistema with the first problems. A file that passes with warnings is published with the list
    // of its warnings there (avisos(), listaDeAvisos()); one without removes an earlier list.
    void confereAntesDePublicar(TipoArquivoFiscal tipo, std::string origem = {});

    // A fact about the source of a register's lines that the check's problems on that register should
    // name (an amount read as 0 because its column was NULL): added to what each such problem names.
    void anotaRegistro(std::string registro, std::string nota);

    // A warning of the run itself about the file (what the database holds, not what a line says):
    // listed with the check's warnings beside the published file.
    void avisa(Inconsistencia aviso);

    // Closes the file (checked, when asked) and gives it its final name.
    void conclui();
    // Closes and removes the temporary file (and the pending warnings list); the destination and an
    // earlier list are left as they were. Never throws.
    void abandona() noexcept;

    // Lines written so far for a register id, for a block (the id's first character), in all.
    long qtdRegistro(std::string_view id) const;
    long qtdBloco(char bloco) const;
    long totalLinhas() const { return total_; }
    // Count of each register written, by id.
    const std::map<std::string, long, std::less<>>& qtdRegistros() const { return porRegistro_; }

    const std::filesystem::path& destino() const { return destino_; }
    const std::filesystem::path& temporario() const { return temporario_; }
    bool concluido() const { return concluido_; }
    // Seconds the check of conclui() took (0 when there was none).
    double segundosConferencia() const { return segundosConferencia_; }
    // The warnings of the published file's check and the list beside it (no list without warnings).
    ListaDeAvisos listaDeAvisos() const { return avisos_; }

  private:
    void grava(std::string_view linha);
    // Raises when the file is not open (concluded or abandoned).
    void exigeAberto() const;
    // Writes the pending bytes at their place in the file.
    void descarrega();
    // Brings the bytes of the file from `posicao` (a position already written to the disk) back into the
    // pending bytes, so that a line there is changed in memory, when they are at most kRecuoMaximo;
    // false (nothing done) when they are more. Those bytes stay on the disk until written over or cut.
    bool recua(long posicao);
    // Reads `n` bytes of the disk at `de` into `destino`; false when fewer are there.
    bool leDoDisco(long de, std::size_t n, char* destino);
    // Writes the bytes at `de` of the disk.
    void gravaNoDisco(long de, std::string_view bytes);
    // Whether a line starts at `posicao`: the file's start or just after a CR LF, its end included.
    bool inicioDeLinha(long posicao);
    // The line (CR LF included) that starts at `posicao`, read from the pending bytes or from the disk;
    // empty when no whole line starts there.
    std::string linhaEm(long posicao);
    // Moves the bytes of the disk from `de` to its end by `deslocamento` bytes, forward or back, in
    // blocks of at most kRecuoMaximo (the pending bytes are written first).
    void desloca(long de, long deslocamento);
    // The check of conclui(): raises, with the file abandoned, when it finds an error; the list of the
    // warnings of a file that passes is written, to be put under its name with the file.
    void confere();
    // After the file got its name: its warnings list under its own, or an earlier list removed.
    void publicaLista();
    // The line's Windows-1252 bytes with CR LF; a byte outside the code page is refused (ErroSistema 57).
    std::string bytesDaLinha(std::string_view linha) const;
    // Abandons the file and raises the write error with the system's reason.
    [[noreturn]] void falhaGravacao(int erro);

    std::filesystem::path destino_;
    std::filesystem::path temporario_;
    int arquivo_ = -1; // the temporary's descriptor
    // The bytes written after those on the disk (emDisco_ of them, from the file's start), kept until
    // they fill kPendenteMaximo: a line written shortly before (a document's C100) is replaced in them.
    std::string pendente_;
    long emDisco_ = 0;
    // How far the disk holds bytes, recorded by every write to it (gravaNoDisco): past emDisco_ when
    // bytes were brought back into the pending ones, or a line on the disk was rewritten, and replaced by
    // fewer; the file is cut to its length when it is concluded.
    long extensaoDisco_ = 0;
    bool concluido_ = false;
    std::map<std::string, long, std::less<>> porRegistro_;
    std::map<char, long> porBloco_;
    long total_ = 0;
    std::optional<TipoArquivoFiscal> conferencia_;
    std::string origem_;
    std::map<std::string, std::string, std::less<>> notas_; // by register
    std::vector<Inconsistencia> avisosDaGeracao_;
    double segundosConferencia_ = 0;
    ListaDeAvisos avisos_;
    std::unique_ptr<ArquivoGravado> listaPendente_; // the warnings list, written, not yet published
};

} // namespace ambrel::fiscal
