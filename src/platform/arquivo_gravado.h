// A file written beside its name and put under the name only once every byte is on disk: a failed
// or abandoned writing leaves nothing new under the name and an earlier file of that name intact.
// A QIODevice, so that painters (the PDF writer) write into it too. A full disk is named as such.
#pragma once

#include <QSaveFile>

#include <string>
#include <string_view>

namespace ambrel {

constexpr int kErroDiscoCheio = 61; // "Disk full"

class ArquivoGravado : public QSaveFile {
  public:
    // Opens the temporary file beside `caminho`; raises ErroSistema (75) when it cannot.
    ArquivoGravado(const std::string& caminho, const std::string& origem);

    // Writes all of `bytes`; raises on a failed write.
    void grava(const char* bytes, qint64 tamanho);
    void grava(const std::string& bytes) { grava(bytes.data(), static_cast<qint64>(bytes.size())); }

    // Sends every buffered byte to the temporary file, so a full disk shows before the caller
    // publishes what goes with this file; raises (the temporary discarded) when any write failed.
    void descarrega();
    // Puts the file under its name; raises (nothing published) when any write failed.
    void publica();

    // Tests: every ArquivoGravado then fails, as on a full disk, once it has written `bytes` (-1 = never).
    static void simulaDiscoCheioApos(qint64 bytes);

  protected:
    qint64 writeData(const char* dados, qint64 tamanho) override;

  private:
    [[noreturn]] void falhou() const;
    std::string caminho_, origem_;
    qint64 escritos_ = 0;
    int erroGravacao_ = 0; // errno of the first failed write
};

// Appends `bytes` to the file `caminho` (created when missing) in one write, under an exclusive
// advisory lock (flock) on the file, so the entries of two processes never mix. A write that fails
// or stops short cuts the file back to its size before, while the lock is still held: the file never
// keeps part of `bytes`. Raises ErroSistema: 75 when the file cannot be opened or locked, 61 on a
// full disk (named as such), 57 on another failed write.
void AcrescentaInteiro(const std::string& caminho, std::string_view bytes, const std::string& origem);

} // namespace ambrel
