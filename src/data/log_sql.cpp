// SQL log files.
#include "data/log_sql.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/arquivo_gravado.h"
#include "platform/caminhos.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "platform/ini.h"

namespace ambrel {

namespace {
std::string agora(const char* formato)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

std::optional<bool> gSwitchLog; // read once per opening of the connection
bool gLogFalhou = false;        // the run goes on without the log after its first failure

} // namespace

std::filesystem::path ArquivoLog(const std::string& data)
{
    return DiretorioPrograma() / "Logs" / ("Ambrel-" + std::string(kTituloPrograma) + "-" + data + ".log");
}

void CriaPastaLog()
{
    std::filesystem::create_directories(DiretorioPrograma() / "Logs");
}

bool LogLigado()
{
    if (!gSwitchLog)
        gSwitchLog =
            std::llround(ValorInicial(LeIni("Outros Parametros", "Gerar Log Consulta", gCaminhoIni))) != 0;
    return *gSwitchLog;
}

void ReleSwitchLog()
{
    gSwitchLog.reset();
}

void ReiniciaLogSql()
{
    gSwitchLog.reset();
    gLogFalhou = false;
}

void GravaLog(const std::string& texto)
{
    try {
        if (gLogFalhou || gCaminhoIni.empty() || !LogLigado()) return;
        CriaPastaLog();
        const std::string entrada = std::string(100, '-') + "\r\n" + agora("%Y-%m-%d %H:%M:%S") + " - " +
                                    MascaraSegredos(texto) + "\r\n";
        // Whole or not at all, and never mixed with another instance's entry.
        AcrescentaInteiro(ArquivoLog(agora("%d%m%Y")).string(), enc::paraCp1252(entrada), "GravaLog");
    } catch (const ErroSistema& e) {
        gLogFalhou = true;
        MostraInconsistencia("Erro ao registrar o log do Sistema.\r\nErro : " + std::to_string(e.numero()) +
                             "-" + e.descricao());
    } catch (const std::exception& e) {
        gLogFalhou = true;
        MostraInconsistencia("Erro ao registrar o log do Sistema.\r\nErro : 75-" + std::string(e.what()));
    }
}

namespace {

// The statement as tokens, for MascaraSegredos. Blanks and comments are not tokens: the text between
// tokens is copied as it is.
enum class Tipo { Nome, Texto, Numero, Operador, Sinal };

struct Token {
    Tipo tipo;
    std::size_t ini, fim; // the token's bytes in the statement
    std::string valor;    // upper-cased name (without brackets or quotes), or a literal's content
};

bool ehPalavra(unsigned char c)
{
    return std::isalnum(c) || c == '_' || c == '#' || c == '@' || c == '$' || c >= 0x80;
}

// Up to the closing `fecha` (doubled, it stands for itself); returns the position after it.
std::size_t fechamento(const std::string& s, std::size_t i, char fecha)
{
    while (i < s.size()) {
        if (s[i] == fecha) {
            if (i + 1 < s.size() && s[i + 1] == fecha) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return s.size();
}

std::vector<Token> tokens(const std::string& s)
{
    std::vector<Token> t;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) i = n;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? n : i + 2;
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            const std::size_t abre = c == '\'' ? i : i + 1;
            const std::size_t fim = fechamento(s, abre + 1, '\'');
            t.push_back({Tipo::Texto, i, fim, db::MaiusculasLatin1(s.substr(abre + 1, fim - abre - 1))});
            i = fim;
        } else if (c == '[' || c == '"') {
            const std::size_t fim = fechamento(s, i + 1, c == '[' ? ']' : '"');
            t.push_back({Tipo::Nome, i, fim, db::MaiusculasLatin1(s.substr(i + 1, fim - i - 2))});
            i = fim;
        } else if (std::isdigit(c)) {
            std::size_t fim = i;
            while (fim < n && (ehPalavra(static_cast<unsigned char>(s[fim])) || s[fim] == '.'))
                ++fim;
            t.push_back({Tipo::Numero, i, fim, {}});
            i = fim;
        } else if (ehPalavra(c)) {
            std::size_t fim = i;
            while (fim < n && ehPalavra(static_cast<unsigned char>(s[fim])))
                ++fim;
            t.push_back({Tipo::Nome, i, fim, db::MaiusculasLatin1(s.substr(i, fim - i))});
            i = fim;
        } else if (c == '<' || c == '>' || c == '=' || c == '!') {
            std::size_t fim = i + 1;
            for (const char* dois : {"<>", "<=", ">=", "!=", "!<", "!>", "=="})
                if (s.compare(i, 2, dois) == 0) fim = i + 2;
            t.push_back({Tipo::Operador, i, fim, s.substr(i, fim - i)});
            i = fim;
        } else {
            t.push_back({Tipo::Sinal, i, i + 1, s.substr(i, 1)});
            ++i;
        }
    }
    return t;
}

bool nomeDeSegredo(const std::string& nome)
{
    for (const char* p : {"SENHA", "PASSWORD", "PWD"})
        if (nome.find(p) != std::string::npos) return true;
    return false;
}

// Tables with a password column: a statement on them may fill it without naming it (an INSERT
// without a column list).
bool tabelaComSenha(const std::string& tabela)
{
    return tabela == "GLB_USU";
}

// A setting's name that stands for a password (ACESSO_SENHA_BANCO_DE_DADOS): a key-like text naming
// a password; its value is in the same statement.
bool chaveDeSenha(const Token& t)
{
    if (t.tipo != Tipo::Texto || !nomeDeSegredo(t.valor)) return false;
    for (unsigned char c : t.valor)
        if (!std::isupper(c) && !std::isdigit(c) && c != '_' && c != '\'') return false; // its closing quote
    return true;
}

} // namespace

std::string MascaraSegredos(const std::string& sql)
{
    // A statement that names a password column (or a table holding one) has every literal masked,
    // whatever its form: the value may sit in a comparison, a function, a CASE, a concatenation or
    // a SELECT that feeds an INSERT. A statement naming a password setting has every literal but
    // the setting's name masked.
    const std::vector<Token> t = tokens(sql);
    bool coluna = false, chave = false;
    for (const Token& k : t) {
        coluna = coluna || (k.tipo == Tipo::Nome && (nomeDeSegredo(k.valor) || tabelaComSenha(k.valor)));
        chave = chave || chaveDeSenha(k);
    }
    if (!coluna && !chave) return sql;
    std::string r;
    std::size_t copiado = 0;
    for (const Token& k : t) {
        if (k.tipo != Tipo::Texto && k.tipo != Tipo::Numero) continue;
        if (!coluna && chaveDeSenha(k)) continue;
        r += sql.substr(copiado, k.ini - copiado);
        const bool prefixoN = k.tipo == Tipo::Texto && sql[k.ini] != '\'';
        r += prefixoN ? sql.substr(k.ini, 1) + "'***'" : std::string("'***'");
        copiado = k.fim;
    }
    return r + sql.substr(copiado);
}

} // namespace ambrel
