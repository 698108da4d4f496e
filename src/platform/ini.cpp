// Private-profile INI reader and writer; the rules are listed in ini.h. All matching and trimming is
// done on the Windows-1252 bytes of the file, which are converted to UTF-8 only for the value read.
#include "platform/ini.h"

#include "platform/encoding.h"
#include "platform/erro.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ambrel {

namespace fs = std::filesystem;

namespace {

struct Linha {
    std::string texto; // without its line break
    std::string fim;   // "\r\n", "\n" or "" (last line without a break)
};

bool ehBranco(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view apara(std::string_view s)
{
    while (!s.empty() && ehBranco(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && ehBranco(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Lower case of a Windows-1252 letter, accented ones included ("×" and "÷" are not letters).
unsigned char minuscula(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F) return 0xFF;
    return c;
}

bool mesmoNome(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscula(static_cast<unsigned char>(a[i])) != minuscula(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The lines of a file. A file that starts with the UTF-8 byte-order mark holds UTF-8 text: it is read
// as Windows-1252 like any other (a character without a byte becomes "?") and written back as UTF-8
// with its mark. A line ends at CR LF, LF or a lone CR.
struct Conteudo {
    std::vector<Linha> linhas;
    bool utf8 = false;
};

constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";

// The bytes of a file, or the errno of a file that exists but cannot be read (a missing file, or one
// under a missing folder, reads as empty).
struct Leitura {
    std::string bytes;
    int erro = 0;
};

Leitura leArquivo(const fs::path& arquivo)
{
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, errno == ENOENT || errno == ENOTDIR ? 0 : errno};
    Leitura l;
    char bloco[8192];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            l = {{}, errno};
            break;
        }
        if (n == 0) break;
        l.bytes.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return l;
}

std::string textoFalhaLeitura(const fs::path& arquivo, int erro)
{
    return "Não foi possível ler o arquivo \"" + arquivo.string() + "\": " + std::strerror(erro) + ".";
}

Conteudo linhasDe(std::string bytes)
{
    Conteudo c;
    if (std::string_view(bytes).substr(0, kMarcaUtf8.size()) == kMarcaUtf8) {
        c.utf8 = true;
        bytes = enc::paraCp1252(std::string_view(bytes).substr(kMarcaUtf8.size()));
    }
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t fim = bytes.find_first_of("\r\n", pos);
        if (fim == std::string::npos) {
            c.linhas.push_back({bytes.substr(pos), ""});
            break;
        }
        Linha l{bytes.substr(pos, fim - pos), bytes[fim] == '\n' ? "\n" : "\r"};
        if (bytes[fim] == '\r' && fim + 1 < bytes.size() && bytes[fim + 1] == '\n') l.fim = "\r\n";
        pos = fim + l.fim.size();
        c.linhas.push_back(std::move(l));
    }
    return c;
}

// The section name of a "[name]" line.
std::optional<std::string_view> secaoDaLinha(std::string_view linha)
{
    linha = apara(linha);
    if (linha.empty() || linha.front() != '[') return std::nullopt;
    const std::size_t fecha = linha.find(']');
    if (fecha == std::string_view::npos) return std::nullopt;
    return apara(linha.substr(1, fecha - 1));
}

struct Entrada {
    std::string_view chave;
    std::string_view valor;
};

// A "key=value" line (or a bare "key"); none for blanks, comments and section lines.
std::optional<Entrada> entradaDaLinha(std::string_view linha)
{
    linha = apara(linha);
    if (linha.empty() || linha.front() == ';' || linha.front() == '[') return std::nullopt;
    const std::size_t igual = linha.find('=');
    if (igual == std::string_view::npos) return Entrada{linha, {}};
    return Entrada{apara(linha.substr(0, igual)), apara(linha.substr(igual + 1))};
}

// Where a section starts (its header line) and ends (the next header or the end of the file).
struct Faixa {
    std::size_t cabecalho;
    std::size_t fim;
};

std::optional<Faixa> achaSecao(const std::vector<Linha>& linhas, std::string_view secao)
{
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const auto nome = secaoDaLinha(linhas[i].texto);
        if (!nome || !mesmoNome(*nome, secao)) continue;
        std::size_t fim = i + 1;
        while (fim < linhas.size() && !secaoDaLinha(linhas[fim].texto))
            ++fim;
        return Faixa{i, fim};
    }
    return std::nullopt;
}

std::optional<std::size_t> achaChave(const std::vector<Linha>& linhas, Faixa faixa, std::string_view chave)
{
    for (std::size_t i = faixa.cabecalho + 1; i < faixa.fim; ++i) {
        const auto e = entradaDaLinha(linhas[i].texto);
        if (e && mesmoNome(e->chave, chave)) return i;
    }
    return std::nullopt;
}

[[noreturn]] void falha(const std::string& descricao)
{
    throw ErroSistema(kErroBancoDados, descricao, "GravaIni");
}

[[noreturn]] void falhaGravacao(const fs::path& arquivo, int erro)
{
    falha("Não foi possível gravar o arquivo \"" + arquivo.string() + "\": " + std::strerror(erro) + ".");
}

std::string paraArquivo(std::string_view texto, std::string_view oQue, const fs::path& arquivo)
{
    auto bytes = enc::paraCp1252Estrito(texto);
    if (!bytes)
        falha(std::string(oQue) + " não pode ser gravado em \"" + arquivo.string() +
              "\": há caracteres sem representação em Windows-1252.");
    if (bytes->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
        falha(std::string(oQue) + " não pode ser gravado em \"" + arquivo.string() +
              "\": há uma quebra de linha no texto.");
    return std::move(*bytes);
}

// Replaces the file by one holding `linhas`, through a temporary file of the same folder.
void substituiArquivo(const fs::path& arquivo, const Conteudo& texto)
{
    std::string conteudo;
    for (const Linha& l : texto.linhas)
        conteudo += l.texto + l.fim;
    if (texto.utf8) conteudo = std::string(kMarcaUtf8) + enc::deCp1252(conteudo);

    const fs::path pasta = arquivo.parent_path().empty() ? fs::path(".") : arquivo.parent_path();
    std::string modelo = (pasta / ("." + arquivo.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) falhaGravacao(arquivo, errno);

    struct stat atual {};
    if (::stat(arquivo.c_str(), &atual) == 0) ::fchmod(fd, atual.st_mode & 07777);

    bool ok = true;
    std::size_t escrito = 0;
    while (ok && escrito < conteudo.size()) {
        const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            escrito += static_cast<std::size_t>(n);
    }
    int erro = ok ? 0 : errno;
    const auto passo = [&](bool sucesso) {
        if (ok && !sucesso) {
            ok = false;
            erro = errno;
        }
    };
    if (ok) passo(::fsync(fd) == 0);
    passo(::close(fd) == 0);
    if (ok) passo(::rename(modelo.c_str(), arquivo.c_str()) == 0); // the earlier file stays whole until here
    if (!ok) {
        ::unlink(modelo.c_str());
        falhaGravacao(arquivo, erro);
    }
}

// The exclusive hold on "<file>.lock" that every write of the file keeps from its reading to its
// rename. Its own descriptor, so two writers of one process exclude each other as two processes do.
class Trava {
  public:
    explicit Trava(const fs::path& arquivo)
    {
        fs::path nome = arquivo;
        nome += ".lock";
        fd_ = ::open(nome.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const int erro = errno;
        // A lock file made by another user may be read-only for this one: a read-only descriptor
        // takes the lock as well.
        if (fd_ < 0 && (erro == EACCES || erro == EROFS || erro == EPERM))
            fd_ = ::open(nome.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) falhaGravacao(arquivo, erro);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd_);
            falhaGravacao(arquivo, e);
        }
    }
    ~Trava() { ::close(fd_); } // releases the lock; the file stays for the next writer
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;

  private:
    int fd_ = -1;
};

void gravaNaLista(std::vector<Linha>& linhas, const std::string& secao, const std::string& chave,
                  const std::string& valor)
{
    const auto faixa = achaSecao(linhas, secao);
    if (!faixa) {
        if (!linhas.empty() && linhas.back().fim.empty()) linhas.back().fim = "\r\n";
        if (!linhas.empty() && !apara(linhas.back().texto).empty()) linhas.push_back({"", "\r\n"});
        linhas.push_back({"[" + secao + "]", "\r\n"});
        linhas.push_back({chave + "=" + valor, "\r\n"});
        return;
    }
    if (const auto i = achaChave(linhas, *faixa, chave)) {
        linhas[*i].texto = std::string(entradaDaLinha(linhas[*i].texto)->chave) + "=" + valor;
        return;
    }
    std::size_t depois = faixa->cabecalho; // the section's last non-blank line
    for (std::size_t i = faixa->cabecalho + 1; i < faixa->fim; ++i)
        if (!apara(linhas[i].texto).empty()) depois = i;
    if (linhas[depois].fim.empty()) linhas[depois].fim = "\r\n";
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(depois + 1),
                  Linha{chave + "=" + valor, "\r\n"});
}

} // namespace

std::string LeIni(std::string_view secao, std::string_view chave, const fs::path& arquivo, std::size_t limite)
{
    // A name without Windows-1252 bytes cannot be in the file.
    const auto s = enc::paraCp1252Estrito(secao);
    const auto c = enc::paraCp1252Estrito(chave);
    if (!s || !c) return {};
    const std::vector<Linha> linhas = linhasDe(leArquivo(arquivo).bytes).linhas;
    const auto faixa = achaSecao(linhas, apara(*s));
    if (!faixa) return {};
    const auto i = achaChave(linhas, *faixa, apara(*c));
    if (!i) return {};
    std::string_view valor = entradaDaLinha(linhas[*i].texto)->valor;
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        valor = valor.substr(1, valor.size() - 2);
    return enc::deCp1252(valor.substr(0, limite));
}

void GravaIni(const std::vector<SecaoIni>& secoes, const fs::path& arquivo)
{
    // Every text is checked and converted before the lock is taken: a refused one writes nothing.
    struct Convertida {
        std::string secao;
        std::vector<std::pair<std::string, std::string>> valores;
    };
    std::vector<Convertida> convertidas;
    for (const SecaoIni& secao : secoes) {
        Convertida c{std::string(apara(paraArquivo(secao.secao, "O nome da seção", arquivo))), {}};
        if (c.secao.empty() || c.secao.find(']') != std::string::npos)
            falha("O nome da seção \"" + secao.secao + "\" não pode ser gravado em \"" + arquivo.string() +
                  "\".");
        for (const auto& [chave, valor] : secao.valores) {
            std::string k(apara(paraArquivo(chave, "O nome da chave", arquivo)));
            if (k.empty() || k.find('=') != std::string::npos || k.front() == ';' || k.front() == '[')
                falha("O nome da chave \"" + chave + "\" não pode ser gravado em \"" + arquivo.string() +
                      "\".");
            c.valores.emplace_back(std::move(k),
                                   paraArquivo(valor, "O valor da chave \"" + chave + "\"", arquivo));
        }
        convertidas.push_back(std::move(c));
    }

    const Trava trava(arquivo);
    Leitura lida = leArquivo(arquivo);
    if (lida.erro != 0) falha(textoFalhaLeitura(arquivo, lida.erro)); // never replaced by the keys alone
    Conteudo conteudo = linhasDe(std::move(lida.bytes));
    for (const Convertida& c : convertidas)
        for (const auto& [chave, valor] : c.valores)
            gravaNaLista(conteudo.linhas, c.secao, chave, valor);
    substituiArquivo(arquivo, conteudo);
}

void GravaIni(std::string_view secao, const std::vector<std::pair<std::string, std::string>>& valores,
              const fs::path& arquivo)
{
    GravaIni(std::vector<SecaoIni>{{std::string(secao), valores}}, arquivo);
}

void GravaIni(std::string_view secao, std::string_view chave, std::string_view valor, const fs::path& arquivo)
{
    GravaIni(secao, {{std::string(chave), std::string(valor)}}, arquivo);
}

std::optional<std::string> FalhaLeituraIni(const fs::path& arquivo)
{
    const int erro = leArquivo(arquivo).erro;
    if (erro == 0) return std::nullopt;
    return textoFalhaLeitura(arquivo, erro);
}

bool ValorIniPreservado(std::string_view valor)
{
    const auto bytes = enc::paraCp1252Estrito(valor);
    if (!bytes || bytes->size() > kLimiteLeituraIni) return false;
    if (bytes->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
    if (bytes->empty()) return true;
    const unsigned char primeiro = static_cast<unsigned char>(bytes->front());
    const unsigned char ultimo = static_cast<unsigned char>(bytes->back());
    if (ehBranco(primeiro) || ehBranco(ultimo)) return false;
    return !(bytes->size() >= 2 && (primeiro == '"' || primeiro == '\'') && ultimo == primeiro);
}

} // namespace ambrel
