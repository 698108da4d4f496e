// Files published whole: QSaveFile plus the record of a failed write, which QSaveFile only keeps for
// its own writes, and the message that names a full disk.
#include "platform/arquivo_gravado.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/erro.h"

namespace ambrel {

namespace {
qint64 gDiscoCheioApos = -1;

bool discoCheio(int erro)
{
    return erro == ENOSPC || erro == EDQUOT;
}

std::string semEspaco(const std::string& caminho)
{
    return "Disco cheio: não há espaço para gravar " + caminho + ".";
}

[[noreturn]] void erroDeAcesso(const std::string& caminho, const std::string& motivo, const std::string& origem)
{
    throw ErroSistema(75, "Path/File access error: " + caminho + " (" + motivo + ")", origem);
}
} // namespace

void ArquivoGravado::simulaDiscoCheioApos(qint64 bytes)
{
    gDiscoCheioApos = bytes;
}

ArquivoGravado::ArquivoGravado(const std::string& caminho, const std::string& origem)
    : QSaveFile(QString::fromStdString(caminho)), caminho_(caminho), origem_(origem)
{
    if (!open(QIODevice::WriteOnly)) erroDeAcesso(caminho_, errorString().toStdString(), origem_);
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
    if (discoCheio(erroGravacao_))
        throw ErroSistema(kErroDiscoCheio, semEspaco(caminho_) + " O arquivo não foi gravado.", origem_);
    erroDeAcesso(caminho_, errorString().toStdString(), origem_);
}

void ArquivoGravado::grava(const char* bytes, qint64 tamanho)
{
    if (write(bytes, tamanho) != tamanho || erroGravacao_) falhou();
}

void ArquivoGravado::descarrega()
{
    // The last buffered bytes go out here: a full disk may show only now.
    errno = 0;
    if (!erroGravacao_ && !flush()) erroGravacao_ = errno ? errno : EIO;
    if (erroGravacao_) {
        cancelWriting();
        commit(); // discards the temporary file
        falhou();
    }
}

void ArquivoGravado::publica()
{
    descarrega();
    errno = 0;
    if (!commit()) {
        erroGravacao_ = discoCheio(errno) ? errno : EIO;
        falhou();
    }
}

void AcrescentaInteiro(const std::string& caminho, std::string_view bytes, const std::string& origem)
{
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) erroDeAcesso(caminho, std::strerror(errno), origem);
    int erro = 0;
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) {
            const std::string motivo = std::strerror(errno);
            ::close(fd);
            erroDeAcesso(caminho, motivo, origem);
        }
    // Under the lock no other writer appends: the size now is where these bytes begin.
    struct stat st {};
    if (::fstat(fd, &st) != 0) erro = errno;
    std::size_t escritos = 0;
    while (erro == 0 && escritos < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + escritos, bytes.size() - escritos);
        if (n > 0)
            escritos += static_cast<std::size_t>(n);
        else if (n == 0)
            erro = EIO;
        else if (errno != EINTR)
            erro = errno;
    }
    // A part written is cut off; should the cut fail too, the write's error is still the one told.
    const bool inteiro = erro == 0 || escritos == 0 || ::ftruncate(fd, st.st_size) == 0;
    static_cast<void>(inteiro);
    ::close(fd); // releases the lock
    if (erro == 0) return;
    if (discoCheio(erro)) throw ErroSistema(kErroDiscoCheio, semEspaco(caminho), origem);
    throw ErroSistema(57, "Erro de entrada/saída ao gravar " + caminho + ": " + std::strerror(erro), origem);
}

} // namespace ambrel
