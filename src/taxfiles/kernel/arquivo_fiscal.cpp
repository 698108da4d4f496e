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
#include <unistd.h>
#include <utility>

namespace ambrel::fiscal {

namespace {

constexpr const char* kOrigem = "ArquivoFiscal";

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
    // "x" refuses a name that is already taken (a stale file of another run) and the next is tried.
    std::string base = destino_.filename().string() + "." + std::to_string(::getpid()) + ".";
    for (int n = 0; n < 1000 && !arquivo_; ++n) {
        temporario_ = destino_.parent_path() / (base + std::to_string(n) + ".tmp");
        arquivo_ = std::fopen(temporario_.c_str(), "w+bx");
        if (!arquivo_ && errno != EEXIST) break;
    }
    if (!arquivo_)
        throw ErroSistema(kErroAcessoArquivo,
                          "Não foi possível criar o arquivo " + temporario_.string() + ": " + motivo(errno),
                          kOrigem);
}

ArquivoFiscal::~ArquivoFiscal()
{
    if (!concluido_) abandona();
}

void ArquivoFiscal::grava(std::string_view linha)
{
    if (!arquivo_)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
    std::string bytes = bytesDaLinha(linha);
    if (std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size()) falhaGravacao(errno);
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
    return arquivo_ ? std::ftell(arquivo_) : -1;
}

void ArquivoFiscal::substitui(long posicao, const Registro& registro)
{
    if (!arquivo_)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
    std::string bytes = bytesDaLinha(registro.linha());
    // Pending bytes go to the disk first: a failure there is a write error with its reason, not a line
    // that cannot be read back.
    if (std::fflush(arquivo_) != 0) falhaGravacao(errno);
    std::string atual(bytes.size(), '\0');
    long fim = std::ftell(arquivo_);
    bool lido = posicao >= 0 && posicao + static_cast<long>(bytes.size()) <= fim &&
                std::fseek(arquivo_, posicao, SEEK_SET) == 0 &&
                std::fread(atual.data(), 1, atual.size(), arquivo_) == atual.size();
    if (!lido || atual.rfind("|" + registro.id() + "|", 0) != 0 || atual.substr(atual.size() - 2) != "\r\n") {
        std::fseek(arquivo_, 0, SEEK_END);
        throw ErroSistema(5, "Linha " + registro.id() + " não pode ser substituída", kOrigem);
    }
    bool ok = std::fseek(arquivo_, posicao, SEEK_SET) == 0 &&
              std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) == bytes.size() &&
              std::fseek(arquivo_, 0, SEEK_END) == 0;
    if (!ok) falhaGravacao(errno);
}

void ArquivoFiscal::insere(long posicao, const std::vector<Registro>& registros)
{
    if (!arquivo_)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
    std::string bytes;
    for (const Registro& r : registros)
        bytes += bytesDaLinha(r.linha());
    if (std::fflush(arquivo_) != 0) falhaGravacao(errno);
    const long fim = std::ftell(arquivo_);
    char antes[2] = {};
    const bool inicioDeLinha =
        posicao == 0 || (posicao >= 2 && posicao <= fim && std::fseek(arquivo_, posicao - 2, SEEK_SET) == 0 &&
                         std::fread(antes, 1, 2, arquivo_) == 2 && antes[0] == '\r' && antes[1] == '\n');
    if (!inicioDeLinha) {
        std::fseek(arquivo_, 0, SEEK_END);
        throw ErroSistema(5, "Linhas não podem ser inseridas no meio de uma linha", kOrigem);
    }
    // The lines after the point move forward by the new bytes.
    desloca(posicao, fim, static_cast<long>(bytes.size()));
    if (std::fseek(arquivo_, posicao, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size() ||
        std::fseek(arquivo_, 0, SEEK_END) != 0)
        falhaGravacao(errno != 0 ? errno : EIO);
    for (const Registro& r : registros) {
        ++porRegistro_[r.id()];
        ++porBloco_[r.bloco()];
        ++total_;
    }
}

void ArquivoFiscal::reescreve(long posicao, const Registro& registro)
{
    if (!arquivo_)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
    const std::string bytes = bytesDaLinha(registro.linha());
    if (std::fflush(arquivo_) != 0) falhaGravacao(errno);
    const long fim = std::ftell(arquivo_);
    // the line written at `posicao`, up to its CR LF: one of the register's
    std::string atual;
    if (posicao >= 0 && posicao < fim && std::fseek(arquivo_, posicao, SEEK_SET) == 0)
        for (int c; (c = std::fgetc(arquivo_)) != EOF;) {
            atual.push_back(static_cast<char>(c));
            if (atual.size() >= 2 && atual.compare(atual.size() - 2, 2, "\r\n") == 0) break;
        }
    if (atual.rfind("|" + registro.id() + "|", 0) != 0 || atual.size() < 2 ||
        atual.compare(atual.size() - 2, 2, "\r\n") != 0) {
        std::fseek(arquivo_, 0, SEEK_END);
        throw ErroSistema(5, "Linha " + registro.id() + " não pode ser reescrita", kOrigem);
    }
    const long seguinte = posicao + static_cast<long>(atual.size());
    const long deslocamento = static_cast<long>(bytes.size()) - static_cast<long>(atual.size());
    desloca(seguinte, fim, deslocamento);
    if (std::fseek(arquivo_, posicao, SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), arquivo_) != bytes.size() || std::fflush(arquivo_) != 0 ||
        (deslocamento < 0 && ::ftruncate(::fileno(arquivo_), fim + deslocamento) != 0) ||
        std::fseek(arquivo_, 0, SEEK_END) != 0)
        falhaGravacao(errno != 0 ? errno : EIO);
}

void ArquivoFiscal::desloca(long de, long fim, long deslocamento)
{
    std::string bloco(std::size_t{1} << 20, '\0');
    auto move = [&](long inicio, long ate) {
        const std::size_t n = static_cast<std::size_t>(ate - inicio);
        if (std::fseek(arquivo_, inicio, SEEK_SET) != 0 || std::fread(bloco.data(), 1, n, arquivo_) != n ||
            std::fseek(arquivo_, inicio + deslocamento, SEEK_SET) != 0 ||
            std::fwrite(bloco.data(), 1, n, arquivo_) != n)
            falhaGravacao(errno != 0 ? errno : EIO);
    };
    const long tamanho = static_cast<long>(bloco.size());
    // Each block is read before anything is written over it: forward, the last block first; backward,
    // the first.
    if (deslocamento > 0)
        for (long ate = fim; ate > de;) {
            const long inicio = std::max(de, ate - tamanho);
            move(inicio, ate);
            ate = inicio;
        }
    else if (deslocamento < 0)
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
    if (!arquivo_)
        throw ErroSistema(kErroGravacaoArquivo, "O arquivo " + destino_.string() + " não está aberto",
                          kOrigem);
    std::FILE* f = std::exchange(arquivo_, nullptr);
    int erro = 0;
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) erro = errno;
    if (std::fclose(f) != 0 && erro == 0) erro = errno;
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
    if (arquivo_) std::fclose(std::exchange(arquivo_, nullptr));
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
