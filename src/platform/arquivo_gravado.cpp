// Files published whole: QSaveFile plus the record of a failed write, which QSaveFile only keeps for
// its own writes, and the message that names a full disk.
#include "platform/arquivo_gravado.h"

#include <cerrno>

#include "platform/erro.h"

namespace ambrel {

namespace {
qint64 gDiscoCheioApos = -1;
} // namespace

void ArquivoGravado::simulaDiscoCheioApos(qint64 bytes)
{
    gDiscoCheioApos = bytes;
}

ArquivoGravado::ArquivoGravado(const std::string& caminho, const std::string& origem)
    : QSaveFile(QString::fromStdString(caminho)), caminho_(caminho), origem_(origem)
{
    if (!open(QIODevice::WriteOnly))
        throw ErroSistema(
            75, "Path/File access error: " + caminho_ + " (" + errorString().toStdString() + ")", origem_);
}

qint64 ArquivoGravado::writeData(const char* dados, qint64 tamanho)
{
    if (erroGravacao_) return -1;
    qint64 n = tamanho;
    if (gDiscoCheioApos >= 0 && escritos_ + tamanho > gDiscoCheioApos) {
        n = -1;
        errno = ENOSPC;
    } else {
        errno = 0;
        n = QSaveFile::writeData(dados, tamanho);
    }
    if (n != tamanho) {
        erroGravacao_ = errno ? errno : EIO;
        return -1;
    }
    escritos_ += n;
    return n;
}

void ArquivoGravado::falhou() const
{
    if (erroGravacao_ == ENOSPC || erroGravacao_ == EDQUOT)
        throw ErroSistema(
            kErroDiscoCheio,
            "Disco cheio: não há espaço para gravar " + caminho_ + ". O arquivo não foi gravado.", origem_);
    throw ErroSistema(75, "Path/File access error: " + caminho_ + " (" + errorString().toStdString() + ")",
                      origem_);
}

void ArquivoGravado::grava(const char* bytes, qint64 tamanho)
{
    if (write(bytes, tamanho) != tamanho || erroGravacao_) falhou();
}

void ArquivoGravado::publica()
{
    // The last buffered bytes go out here: a full disk may show only now.
    errno = 0;
    if (!erroGravacao_ && !flush()) erroGravacao_ = errno ? errno : EIO;
    if (erroGravacao_) {
        cancelWriting();
        commit(); // discards the temporary file
        falhou();
    }
    errno = 0;
    if (!commit()) {
        erroGravacao_ = errno == ENOSPC || errno == EDQUOT ? errno : EIO;
        falhou();
    }
}

} // namespace ambrel
