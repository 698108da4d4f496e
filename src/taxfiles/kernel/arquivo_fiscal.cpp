// Output file of a tax file: temporary name, Windows-1252 lines with CR LF, counts, final rename.
#include "taxfiles/kernel/arquivo_fiscal.h"

#include "platform/arquivo_gravado.h"
#include "platform/encoding.h"
#include "platform/erro.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ambrel::fiscal {

namespace {

constexpr const char* kOrigem = "ArquivoFiscal";

// The pending bytes are written to the disk once they reach this size.
constexpr std::size_t kPendenteMaximo = std::size_t{1} << 16;
// The most bytes a rewrite or an insertion brings back from the disk to change in memory; past it they
// are moved on the disk, in blocks of this size.
constexpr long kRecuoMaximo = 1L << 20;

std::string motivo(int erro)
{
    return std::strerror(erro);
}

// Removes the temporaries that earlier runs left in the folder of `destino` ("<name>.<pid>.<n>.tmp",
// whatever file they were for) whose process is gone (killed, or stopped by a file-size limit); those
// of a live process are another run's, and a name of any other form is not ours.
void removeTemporariosOrfaos(const std::filesystem::path& destino)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator
             it(destino.parent_path().empty() ? "." : destino.parent_path(), ec),
         fim;
         !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.size() < 4 || nome.compare(nome.size() - 4, 4, ".tmp") != 0) continue;
        const std::string resto = nome.substr(0, nome.size() - 4); // "<name>.<pid>.<n>"
        const std::size_t pontoN = resto.rfind('.');
        if (pontoN == std::string::npos || pontoN + 1 == resto.size() ||
            resto.find_first_not_of("0123456789", pontoN + 1) != std::string::npos)
            continue;
        const std::size_t pontoPid = resto.rfind('.', pontoN - 1);
        if (pontoPid == std::string::npos || pontoPid == 0 || pontoN - pontoPid - 1 == 0 ||
            pontoN - pontoPid - 1 > 10 ||
            resto.find_first_not_of("0123456789", pontoPid + 1) != pontoN)
            continue;
        const long long pid = std::stoll(resto.substr(pontoPid + 1, pontoN - pontoPid - 1));
        if (pid > 0 && pid <= std::numeric_limits<pid_t>::max() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH) {
            std::error_code ignorado;
            std::filesystem::remove(it->path(), ignorado);
        }
    }
}

} // namespace

ArquivoFiscal::ArquivoFiscal(std::filesystem::path destino) : destino_(std::move(destino))
{
    std::error_code ec;
    std::filesystem::path pasta = destino_.parent_path();
    if (!pasta.empty()) std::filesystem::create_directories(pasta, ec);
    if (ec)
        throw ErroSistema(kErroAcessoArquivo,
                          "Não foi possível criar a pasta " + pasta.string() + ": " + ec.message(), kOrigem);
    removeTemporariosOrfaos(destino_);
    // A name of our own next to the destination, so the final rename stays within one file system;
    // O_EXCL refuses a name that is already taken (a stale file of another run) and the next is tried.
    std::string base = destino_.filename().string() + "." + std::to_string(::getpid()) + ".";
    for (int n = 0; n < 1000 && arquivo_ < 0; ++n) {
        temporario_ = destino_.parent_path() / (base + std::to_string(n) + ".tmp");
        arquivo_ = ::open(temporario_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (arquivo_ < 0 && errno != EEXIST) break;
    }
    if (arquivo_ < 0)
        throw ErroSistema(kErroAcessoArquivo,
                          "Não foi possível criar o arquivo " + temporario_.string() + ": " + motivo(errno),
                          kOrigem);
    pendente_.reserve(kPendenteMaximo);
}

ArquivoFiscal::~ArquivoFiscal()
{
    if (!concluido_) abandona();
}

void ArquivoFiscal::exigeAberto() const
{
    if (arquivo_ < 0)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
}

void ArquivoFiscal::grava(std::string_view linha)
{
    exigeAberto();
    pendente_ += bytesDaLinha(linha);
    if (pendente_.size() >= kPendenteMaximo) descarrega();
}

void ArquivoFiscal::descarrega()
{
    if (pendente_.empty()) return;
    gravaNoDisco(emDisco_, pendente_);
    emDisco_ += static_cast<long>(pendente_.size());
    pendente_.clear();
}

void ArquivoFiscal::gravaNoDisco(long de, std::string_view bytes)
{
    // every byte that reaches the disk goes through here: how far the disk holds them is recorded here,
    // whatever moved them, so that conclui() cuts what a shorter line left past the end
    extensaoDisco_ = std::max(extensaoDisco_, de + static_cast<long>(bytes.size()));
    for (std::size_t feito = 0; feito < bytes.size();) {
        const ssize_t n = ::pwrite(arquivo_, bytes.data() + feito, bytes.size() - feito,
                                   static_cast<off_t>(de) + static_cast<off_t>(feito));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) falhaGravacao(n < 0 ? errno : EIO);
        feito += static_cast<std::size_t>(n);
    }
}

bool ArquivoFiscal::leDoDisco(long de, std::size_t n, char* destino)
{
    for (std::size_t feito = 0; feito < n;) {
        const ssize_t r =
            ::pread(arquivo_, destino + feito, n - feito, static_cast<off_t>(de) + static_cast<off_t>(feito));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) falhaGravacao(errno);
        if (r == 0) return false;
        feito += static_cast<std::size_t>(r);
    }
    return true;
}

bool ArquivoFiscal::recua(long inicio)
{
    if (inicio >= emDisco_) return true;
    const long n = emDisco_ - inicio;
    if (inicio < 0 || n > kRecuoMaximo) return false;
    std::string bytes(static_cast<std::size_t>(n), '\0');
    if (!leDoDisco(inicio, bytes.size(), bytes.data())) falhaGravacao(EIO); // the disk lost what it took
    pendente_.insert(0, bytes);
    emDisco_ = inicio;
    return true;
}

bool ArquivoFiscal::inicioDeLinha(long inicio)
{
    if (inicio == 0) return true;
    if (inicio < 2 || inicio > posicao()) return false;
    auto byte = [&](long p) {
        char c = 0;
        if (p >= emDisco_)
            c = pendente_[static_cast<std::size_t>(p - emDisco_)];
        else
            leDoDisco(p, 1, &c);
        return c;
    };
    return byte(inicio - 2) == '\r' && byte(inicio - 1) == '\n';
}

std::string ArquivoFiscal::linhaEm(long inicio)
{
    if (!inicioDeLinha(inicio) || inicio == posicao()) return {};
    if (inicio >= emDisco_) {
        const std::size_t de = static_cast<std::size_t>(inicio - emDisco_);
        const std::size_t fim = pendente_.find("\r\n", de);
        return fim == std::string::npos ? std::string() : pendente_.substr(de, fim + 2 - de);
    }
    descarrega();
    std::string linha;
    for (long lido = inicio; lido < emDisco_;) {
        const std::size_t antes = linha.size(),
                          n = static_cast<std::size_t>(std::min(4096L, emDisco_ - lido));
        linha.resize(antes + n);
        if (!leDoDisco(lido, n, linha.data() + antes)) return {};
        lido += static_cast<long>(n);
        // a CR read at the end of the previous block may end the line with this block's LF
        const std::size_t fim = linha.find("\r\n", antes > 0 ? antes - 1 : 0);
        if (fim != std::string::npos) {
            linha.resize(fim + 2);
            return linha;
        }
    }
    return {};
}

void ArquivoFiscal::escreveLinhaPronta(std::string_view linha)
{
    for (char c : linha)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            throw ErroSistema(5, "Linha com caractere de controle não pode ser gravada", kOrigem);
    grava(linha);
    ++total_;
}

void ArquivoFiscal::escreve(const Registro& registro)
{
    escreve(registro, registro.linha());
}

void ArquivoFiscal::escreve(const Registro& registro, std::string_view linha)
{
    grava(linha);
    auto it = porRegistro_.find(registro.id());
    if (it == porRegistro_.end())
        porRegistro_.emplace(registro.id(), 1);
    else
        ++it->second;
    ++porBloco_[registro.bloco()];
    ++total_;
}

long ArquivoFiscal::posicao() const
{
    return arquivo_ >= 0 ? emDisco_ + static_cast<long>(pendente_.size()) : -1;
}

void ArquivoFiscal::substitui(long inicio, const Registro& registro)
{
    exigeAberto();
    const std::string bytes = bytesDaLinha(registro.linha());
    const std::string atual = linhaEm(inicio);
    if (atual.size() != bytes.size() || atual.rfind("|" + registro.id() + "|", 0) != 0)
        throw ErroSistema(5, "Linha " + registro.id() + " não pode ser substituída", kOrigem);
    if (inicio >= emDisco_)
        pendente_.replace(static_cast<std::size_t>(inicio - emDisco_), bytes.size(), bytes);
    else
        gravaNoDisco(inicio, bytes); // linhaEm wrote the pending bytes
}

void ArquivoFiscal::insere(long inicio, const std::vector<Registro>& registros)
{
    exigeAberto();
    std::string bytes;
    for (const Registro& r : registros)
        bytes += bytesDaLinha(r.linha());
    if (!inicioDeLinha(inicio))
        throw ErroSistema(5, "Linhas não podem ser inseridas no meio de uma linha", kOrigem);
    if (recua(inicio)) {
        pendente_.insert(static_cast<std::size_t>(inicio - emDisco_), bytes);
    } else {
        // The lines after the point move forward by the new bytes.
        desloca(inicio, static_cast<long>(bytes.size()));
        gravaNoDisco(inicio, bytes);
        emDisco_ += static_cast<long>(bytes.size());
    }
    for (const Registro& r : registros) {
        ++porRegistro_[r.id()];
        ++porBloco_[r.bloco()];
        ++total_;
    }
}

void ArquivoFiscal::reescreve(long inicio, const Registro& registro)
{
    exigeAberto();
    const std::string bytes = bytesDaLinha(registro.linha());
    // A line written a little earlier (a document's C100 once its analytic lines are written) and the
    // lines after it are changed in memory, at most the bytes from it to the end read back from the disk;
    // only a line followed by more than kRecuoMaximo bytes moves them on the disk.
    const bool emMemoria = recua(inicio);
    const std::string atual = linhaEm(inicio);
    if (atual.rfind("|" + registro.id() + "|", 0) != 0)
        throw ErroSistema(5, "Linha " + registro.id() + " não pode ser reescrita", kOrigem);
    if (emMemoria) {
        pendente_.replace(static_cast<std::size_t>(inicio - emDisco_), atual.size(), bytes);
        return;
    }
    const long deslocamento = static_cast<long>(bytes.size()) - static_cast<long>(atual.size());
    desloca(inicio + static_cast<long>(atual.size()), deslocamento);
    gravaNoDisco(inicio, bytes);
    emDisco_ += deslocamento;
}

void ArquivoFiscal::desloca(long de, long deslocamento)
{
    descarrega();
    const long fim = emDisco_;
    if (deslocamento == 0 || de >= fim) return;
    std::string bloco(static_cast<std::size_t>(std::min(kRecuoMaximo, fim - de)), '\0');
    const long tamanho = static_cast<long>(bloco.size());
    auto move = [&](long inicio, long ate) {
        const std::size_t n = static_cast<std::size_t>(ate - inicio);
        if (!leDoDisco(inicio, n, bloco.data())) falhaGravacao(EIO);
        gravaNoDisco(inicio + deslocamento, std::string_view(bloco.data(), n));
    };
    // Each block is read before anything is written over it: forward, the last block first; backward,
    // the first.
    if (deslocamento > 0)
        for (long ate = fim; ate > de;) {
            const long inicio = std::max(de, ate - tamanho);
            move(inicio, ate);
            ate = inicio;
        }
    else
        for (long inicio = de; inicio < fim;) {
            const long ate = std::min(fim, inicio + tamanho);
            move(inicio, ate);
            inicio = ate;
        }
}

std::string ArquivoFiscal::bytesDaLinha(std::string_view linha) const
{
    std::string bytes = enc::paraCp1252(linha);
    for (unsigned char b : bytes)
        if (enc::indefinidoCp1252(b))
            throw ErroSistema(kErroGravacaoArquivo,
                              "A linha \"" + std::string(linha) +
                                  "\" tem um caractere fora da página de código "
                                  "Windows-1252 e não pode ser gravada no arquivo " +
                                  destino_.string() + ".",
                              kOrigem);
    bytes += "\r\n";
    return bytes;
}

void ArquivoFiscal::falhaGravacao(int erro)
{
    abandona();
    throw ErroSistema(kErroGravacaoArquivo,
                      "Erro ao gravar o arquivo " + destino_.string() + ": " + motivo(erro), kOrigem);
}

void ArquivoFiscal::conclui()
{
    exigeAberto();
    descarrega();
    int erro = 0;
    // bytes left past the end by a line rewritten shorter
    if (extensaoDisco_ > emDisco_ && ::ftruncate(arquivo_, static_cast<off_t>(emDisco_)) != 0) erro = errno;
    if (erro == 0 && ::fsync(arquivo_) != 0) erro = errno;
    if (::close(std::exchange(arquivo_, -1)) != 0 && erro == 0) erro = errno;
    if (erro != 0) falhaGravacao(erro);
    const bool conferido = conferencia_ && ConferenciaAntesDePublicar();
    if (conferido) confere();
    std::error_code ec;
    std::filesystem::rename(temporario_, destino_, ec); // replaces an earlier file in one step
    if (ec) {
        abandona(); // the earlier file keeps its list
        avisos_ = {};
        throw ErroSistema(kErroAcessoArquivo,
                          "Não foi possível gravar o arquivo " + destino_.string() + ": " + ec.message(),
                          kOrigem);
    }
    concluido_ = true;
    if (conferido) publicaLista();
}

void ArquivoFiscal::publicaLista()
{
    const std::filesystem::path relatorio = CaminhoInconsistencias(destino_);
    std::error_code ec;
    if (!listaPendente_) {
        std::filesystem::remove(relatorio, ec); // the list of an earlier run of this file
        return;
    }
    const std::unique_ptr<ArquivoGravado> lista = std::move(listaPendente_);
    try {
        lista->publica(); // written whole already: only its rename is left
    } catch (const ErroSistema& e) {
        std::filesystem::remove(relatorio, ec); // an earlier list would speak of another file
        avisos_ = {};
        throw ErroSistema(e.numero(),
                          "O arquivo " + destino_.string() +
                              " foi gerado, mas a lista de suas advertências não foi gravada: " + e.descricao(),
                          kOrigem);
    }
}

void ArquivoFiscal::confereAntesDePublicar(TipoArquivoFiscal tipo, std::string origem)
{
    conferencia_ = tipo;
    origem_ = std::move(origem);
}

void ArquivoFiscal::confere()
{
    const std::filesystem::path relatorio = CaminhoInconsistencias(destino_);
    ResultadoConferencia r;
    try {
        r = ConfereArquivoFiscal(temporario_, *conferencia_);
    } catch (...) {
        abandona();
        throw;
    }
    segundosConferencia_ = r.segundos;
    r.avisos += static_cast<long>(avisosDaGeracao_.size());
    r.inconsistencias.insert(r.inconsistencias.begin(), avisosDaGeracao_.begin(), avisosDaGeracao_.end());
    for (Inconsistencia& i : r.inconsistencias) {
        if (!origem_.empty()) i.documento = i.documento.empty() ? origem_ : origem_ + ", " + i.documento;
        if (auto n = notas_.find(i.registro); n != notas_.end())
            i.documento = i.documento.empty() ? n->second : i.documento + "; " + n->second;
    }
    if (r.aprovado() && r.avisos == 0) return;
    if (r.aprovado()) {
        // the file is published: its warnings stay beside it, for the user to read before filing it
        try {
            listaPendente_ = PreparaInconsistencias(relatorio, destino_, r, true);
        } catch (...) {
            abandona();
            throw;
        }
        avisos_ = {relatorio, r.avisos};
        return;
    }
    abandona();
    GravaInconsistencias(relatorio, destino_, r);
    throw ErroSistema(kErroBancoDados, MensagemArquivoRecusado(destino_, relatorio, r), kOrigem);
}

void ArquivoFiscal::avisa(Inconsistencia aviso)
{
    aviso.aviso = true;
    avisosDaGeracao_.push_back(std::move(aviso));
}

void ArquivoFiscal::anotaRegistro(std::string registro, std::string nota)
{
    std::string& n = notas_[std::move(registro)];
    n = n.empty() ? std::move(nota) : n + "; " + nota;
}

void ArquivoFiscal::abandona() noexcept
{
    listaPendente_.reset(); // its temporary goes with it
    if (arquivo_ >= 0) ::close(std::exchange(arquivo_, -1));
    pendente_.clear();
    if (!concluido_ && !temporario_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporario_, ec);
    }
}

long ArquivoFiscal::qtdRegistro(std::string_view id) const
{
    auto it = porRegistro_.find(id);
    return it == porRegistro_.end() ? 0 : it->second;
}

long ArquivoFiscal::qtdBloco(char bloco) const
{
    auto it = porBloco_.find(bloco);
    return it == porBloco_.end() ? 0 : it->second;
}

} // namespace ambrel::fiscal
