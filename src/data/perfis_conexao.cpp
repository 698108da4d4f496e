// Profile lists and profile resolution of the connection section (see perfis_conexao.h).
#include "data/perfis_conexao.h"

#include "data/codifica.h"
#include "platform/erro.h"
#include "platform/ini.h"

#include <charconv>
#include <limits>

namespace ambrel {

namespace fs = std::filesystem;

namespace {

// Turns the parallel profile lists of the INI file's connection section into one connection
// profile. LeListasPerfis splits each key into entries, and entries at the same position belong to
// the same profile. ResolvePerfilConexao lets the selector choose when there are two or more
// servers and takes the first entries otherwise. The chosen Security entry then decides the last
// step: 0 means plain credentials, which are written back scrambled, and another value means they
// are decoded for use.
constexpr const char* kOrigem = "ResolvePerfilConexao";

// Strips only the blank character, so a tab stays. The result is a view into the caller's text and
// lives no longer than it.
std::string_view aparaBrancos(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// `perfil` counts from 1, as the message shows it to the user; callers with a zero-based index
// pass k + 1.
[[noreturn]] void valorInvalido(std::string_view chave, std::size_t perfil, std::string_view valor,
                                const fs::path& ini)
{
    throw ErroSistema(kErroBancoDados,
                      "O valor \"" + std::string(valor) + "\" da chave \"" + std::string(chave) +
                          "\" do perfil " + std::to_string(perfil) + " da seção \"" +
                          std::string(kSecaoBancoDados) + "\" de \"" + ini.string() +
                          "\" não é um número inteiro válido.",
                      kOrigem);
}

std::int16_t comoInt16(long long v, std::string_view chave, std::size_t perfil, std::string_view valor,
                       const fs::path& ini)
{
    // The range is checked before the cast, which would otherwise change the number silently:
    // 32767 passes, 40000 raises the error.
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        valorInvalido(chave, perfil, valor, ini);
    return static_cast<std::int16_t>(v);
}

// The number at the start of an entry ("1", " 1 ", "1x" -> 1), 0 when it starts with none. Only the
// integer part is taken.
std::int16_t numeroInicial(std::string_view entrada, std::string_view chave, std::size_t perfil,
                           const fs::path& ini)
{
    std::string_view s = entrada;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    bool negativo = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negativo = s.front() == '-';
        s.remove_prefix(1);
    }
    long long v = 0;
    // Stops at the first character that is not a digit, so "2.7" gives 2 and "-5x" gives -5.
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Checked at each digit so that a long run of digits cannot overflow `v`. A value such as
        // 99999 gets past this limit and is refused by comoInt16.
        if (v > 100000) valorInvalido(chave, perfil, entrada, ini);
    }
    return comoInt16(negativo ? -v : v, chave, perfil, entrada, ini);
}

// A "Conexao" entry as a 16-bit integer; an empty entry counts as 0.
std::int16_t conexaoOdbc(std::string_view entrada, std::size_t perfil, const fs::path& ini)
{
    std::string_view s = aparaBrancos(entrada);
    if (s.empty()) return 0;
    // std::from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    if (s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Unlike numeroInicial, the whole entry must be a number: "1x", a lone "+" or a number too
    // large for `v` is refused.
    if (s.empty() || erro != std::errc() || fim != s.data() + s.size())
        valorInvalido("Conexao", perfil, entrada, ini);
    return comoInt16(v, "Conexao", perfil, entrada, ini);
}

// Rewrites entry `posicao` (1-based) of the four credential lists scrambled and its "Security" entry
// as 1. Returns false, writing nothing, when the result would not read back as the same profiles.
bool gravaPerfilCodificado(const ListasPerfis& listas, std::size_t posicao, const fs::path& ini)
{
    struct Lista {
        const char* chave;
        std::vector<std::string> entradas;
        bool credencial;
    };
    // The order in which the keys are written.
    std::vector<Lista> novas{{"User Name", listas.userName, true},
                             {"Password", listas.password, true},
                             {"Arquivo Dados", listas.arquivoDados, true},
                             {"Servidor", listas.servidor, true},
                             {"Security", listas.security, false}};
    // Values are only gathered in the loop and written in one call after all five keys have
    // passed, so a refusal halfway leaves the file untouched. The changes are made on copies, and
    // `listas` keeps what was read.
    std::vector<std::pair<std::string, std::string>> valores;
    for (Lista& l : novas) {
        // The file must hold exactly the list that was read: a value cut by the 255-character read
        // would otherwise be written back without its tail.
        if (LeIni(kSecaoBancoDados, l.chave, ini, std::numeric_limits<std::size_t>::max()) !=
            JuntaPerfis(l.entradas))
            return false;
        // A single profile may lack an entry in some list: it is written as empty.
        if (l.entradas.size() < posicao) l.entradas.resize(posicao);
        std::string& entrada = l.entradas[posicao - 1];
        if (l.credencial) {
            try {
                entrada = CodificaTexto(entrada);
            } catch (const ErroSistema&) {
                return false;
            }
            // A separator inside the scrambled text would split the entry in two at the next read
            // and shift the profiles after it.
            if (entrada.find(kSeparadorPerfis) != std::string::npos) return false;
        } else {
            // Marks this profile as scrambled, so the next resolution decodes it instead of
            // scrambling it again.
            entrada = "1";
        }
        std::string valor = JuntaPerfis(l.entradas);
        if (!ValorIniPreservado(valor)) return false;
        valores.emplace_back(l.chave, std::move(valor));
    }
    try {
        GravaIni(kSecaoBancoDados, valores, ini);
    } catch (const ErroSistema&) {
        return false;
    }
    return true;
}

} // namespace

// An empty value gives no entries, not one empty entry, so a missing server counts as zero
// profiles. Otherwise there is one entry more than there are separators, and a separator at the
// end gives a last empty entry.
std::vector<std::string> SeparaPerfis(std::string_view valor)
{
    std::vector<std::string> entradas;
    if (valor.empty()) return entradas;
    while (true) {
        const std::size_t sep = valor.find(kSeparadorPerfis);
        entradas.emplace_back(valor.substr(0, sep));
        if (sep == std::string_view::npos) break;
        valor.remove_prefix(sep + kSeparadorPerfis.size());
    }
    return entradas;
}

// Reverses SeparaPerfis, except that a single empty entry and no entries both give the empty text.
std::string JuntaPerfis(const std::vector<std::string>& entradas)
{
    std::string valor;
    for (std::size_t i = 0; i < entradas.size(); ++i) {
        if (i > 0) valor += kSeparadorPerfis;
        valor += entradas[i];
    }
    return valor;
}

// The lists may differ in length; nothing is checked here, and ResolvePerfilConexao decides which
// differences it accepts.
ListasPerfis LeListasPerfis(const fs::path& arquivoIni)
{
    const auto le = [&](std::string_view chave) {
        return SeparaPerfis(LeIni(kSecaoBancoDados, chave, arquivoIni));
    };
    ListasPerfis l;
    l.servidor = le("Servidor");
    l.arquivoDados = le("Arquivo Dados");
    l.ambiente = le("Ambiente");
    l.userName = le("User Name");
    l.password = le("Password");
    l.conexao = le("Conexao");
    l.autenticaWindows = le("Autentica Windows");
    l.security = le("Security");
    return l;
}

ResultadoPerfil ResolvePerfilConexao(PerfilConexao& perfil, const ListasPerfis& listas,
                                     const fs::path& arquivoIni, SeletorBanco& seletor)
{
    // Works on a copy so that an early return or an exception leaves the caller's profile
    // unchanged. Fields not set below keep the caller's values.
    PerfilConexao p = perfil;
    // Stays -1 when there is no choice to make; with several profiles it becomes the chosen
    // position, counted from 1.
    p.gIndiceBanco = -1;
    p.gTipoBanco = LeIni(kSecaoBancoDados, "Nome", arquivoIni);
    std::int16_t seguranca = 0;
    const std::size_t n = listas.servidor.size();

    if (n >= 2) {
        // "Ambiente" is not checked: a profile without its entry gets an empty label.
        for (const auto* l : {&listas.arquivoDados, &listas.userName, &listas.password, &listas.conexao,
                              &listas.autenticaWindows, &listas.security})
            if (l->size() != n) return {SituacaoPerfil::ErroConfiguracao};

        // The selector shows server and database, decoded for profiles whose Security is 1. The
        // lists themselves stay as read, because gravaPerfilCodificado compares them with the
        // file.
        std::vector<std::pair<std::string, std::string>> linhas;
        for (std::size_t k = 0; k < n; ++k) {
            if (numeroInicial(listas.security[k], "Security", k + 1, arquivoIni) == 1)
                linhas.emplace_back(DecodificaTexto(listas.servidor[k]),
                                    DecodificaTexto(listas.arquivoDados[k]));
            else
                linhas.emplace_back(listas.servidor[k], listas.arquivoDados[k]);
        }
        const int escolha = seletor.SelecionaBanco(linhas);
        // The selector answers from 1 to n; a number outside that range counts as no choice.
        if (escolha < 1 || static_cast<std::size_t>(escolha) > n) return {SituacaoPerfil::NenhumSelecionado};

        // Choice 2 reads index 1 of each list, while gIndiceBanco keeps 2.
        const std::size_t k = static_cast<std::size_t>(escolha) - 1;
        p.gIndiceBanco = escolha;
        p.gServidor = listas.servidor[k];
        p.gBancoDados = listas.arquivoDados[k];
        p.gAmbiente = k < listas.ambiente.size() ? listas.ambiente[k] : std::string();
        p.gUsuarioBD = listas.userName[k];
        p.gSenhaBD = listas.password[k];
        p.gConexaoOdbc = conexaoOdbc(listas.conexao[k], k + 1, arquivoIni);
        p.gAutenticaWindows =
            numeroInicial(listas.autenticaWindows[k], "Autentica Windows", k + 1, arquivoIni);
        seguranca = numeroInicial(listas.security[k], "Security", k + 1, arquivoIni);
    } else {
        // With no server or just one, only first entries are used. A missing text entry leaves the
        // caller's value in place, but a missing number becomes 0.
        if (!listas.servidor.empty()) p.gServidor = listas.servidor[0];
        if (!listas.userName.empty()) p.gUsuarioBD = listas.userName[0];
        if (!listas.password.empty()) p.gSenhaBD = listas.password[0];
        if (!listas.arquivoDados.empty()) p.gBancoDados = std::string(aparaBrancos(listas.arquivoDados[0]));
        if (!listas.ambiente.empty()) p.gAmbiente = std::string(aparaBrancos(listas.ambiente[0]));
        p.gConexaoOdbc = listas.conexao.empty() ? 0 : conexaoOdbc(listas.conexao[0], 1, arquivoIni);
        p.gAutenticaWindows =
            listas.autenticaWindows.empty()
                ? 0
                : numeroInicial(listas.autenticaWindows[0], "Autentica Windows", 1, arquivoIni);
        seguranca =
            listas.security.empty() ? 0 : numeroInicial(listas.security[0], "Security", 1, arquivoIni);
    }

    ResultadoPerfil resultado;
    if (seguranca == 0) {
        // Raised only when Security is 0 as well: there is then no entry to scramble and write
        // back.
        if (n == 0)
            throw ErroSistema(
                kErroBancoDados,
                "Nenhum servidor de banco de dados está configurado: a chave \"Servidor\" da seção \"" +
                    std::string(kSecaoBancoDados) + "\" de \"" + arquivoIni.string() + "\" está vazia.",
                kOrigem);
        // A single profile has gIndiceBanco -1, which is no position in a list, so 1 is given for
        // it.
        const std::size_t posicao = n == 1 ? 1 : static_cast<std::size_t>(p.gIndiceBanco);
        // `p` already holds the plain values and needs no decoding. A failed rewrite does not stop
        // the connection; it is only reported in the result.
        resultado.credenciaisEmTextoSimples = !gravaPerfilCodificado(listas, posicao, arquivoIni);
    } else {
        p.gSenhaBD = DecodificaTexto(p.gSenhaBD);
        p.gUsuarioBD = DecodificaTexto(p.gUsuarioBD);
        // Trimmed after decoding, since blanks around the name can only be seen in the decoded
        // text.
        p.gBancoDados = std::string(aparaBrancos(DecodificaTexto(p.gBancoDados)));
        p.gServidor = DecodificaTexto(p.gServidor);
    }
    // The caller's profile is replaced only here, once every step that can fail is over.
    perfil = std::move(p);
    return resultado;
}

} // namespace ambrel
