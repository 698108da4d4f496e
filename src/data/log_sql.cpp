// SQL log files.
#include "data/log_sql.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <vector>

#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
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
        std::ofstream f(ArquivoLog(agora("%d%m%Y")), std::ios::binary | std::ios::app);
        if (!f) throw ErroSistema(75, "Erro de caminho/acesso ao arquivo de log");
        std::string entrada = std::string(100, '-') + "\r\n" + agora("%Y-%m-%d %H:%M:%S") + " - " +
                              MascaraSegredos(texto) + "\r\n";
        f << enc::paraCp1252(entrada);
        f.close();
        if (!f) throw ErroSistema(57, "Erro de entrada/saída ao gravar o log");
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

// Tables whose password column an INSERT without a column list fills at a position the log cannot
// tell: every value of such an INSERT is masked.
bool tabelaComSenha(const std::string& tabela)
{
    return tabela == "GLB_USU";
}

class Mascara {
  public:
    explicit Mascara(const std::string& sql) : sql_(sql), t_(tokens(sql)), mascarar_(t_.size(), false)
    {
        // A statement that names a password setting (ACESSO_SENHA_BANCO_DE_DADOS) holds its value in
        // the settings' VALOR column.
        for (const Token& k : t_)
            chaveSecreta_ = chaveSecreta_ || (k.tipo == Tipo::Texto && nomeDeSegredo(k.valor));
    }

    std::string aplica()
    {
        for (std::size_t k = 0; k < t_.size(); ++k) {
            if (segredo(k)) comparacaoAdiante(k);
            if (valor(k)) comparacaoInvertida(k);
            if (nome(k, "INSERT")) insercao(k);
        }
        std::string r;
        std::size_t copiado = 0;
        for (std::size_t k = 0; k < t_.size(); ++k) {
            if (!mascarar_[k]) continue;
            r += sql_.substr(copiado, t_[k].ini - copiado);
            const bool prefixoN = t_[k].tipo == Tipo::Texto && sql_[t_[k].ini] != '\'';
            r += prefixoN ? sql_.substr(t_[k].ini, 1) + "'***'" : std::string("'***'");
            copiado = t_[k].fim;
        }
        return r + sql_.substr(copiado);
    }

  private:
    bool nome(std::size_t k, const char* palavra) const
    {
        return k < t_.size() && t_[k].tipo == Tipo::Nome && t_[k].valor == palavra;
    }
    bool sinal(std::size_t k, const char* c) const
    {
        return k < t_.size() && t_[k].tipo == Tipo::Sinal && t_[k].valor == c;
    }
    bool valor(std::size_t k) const
    {
        return k < t_.size() && (t_[k].tipo == Tipo::Texto || t_[k].tipo == Tipo::Numero);
    }
    bool segredo(std::size_t k) const
    {
        return k < t_.size() && t_[k].tipo == Tipo::Nome &&
               (nomeDeSegredo(t_[k].valor) || (chaveSecreta_ && t_[k].valor == "VALOR"));
    }
    bool comparacao(std::size_t k) const
    {
        return k < t_.size() && (t_[k].tipo == Tipo::Operador || nome(k, "LIKE"));
    }

    // Masks every literal from k to the parenthesis that closes the one at k (k itself when it is
    // no parenthesis); returns the position after.
    std::size_t mascaraAteFechar(std::size_t k)
    {
        int nivel = 0;
        for (; k < t_.size(); ++k) {
            if (valor(k)) mascarar_[k] = true;
            if (sinal(k, "(")) ++nivel;
            if (sinal(k, ")")) --nivel;
            if (nivel <= 0) return k + 1;
        }
        return k;
    }

    // The value after a comparison: a literal (signed or not), or a call whose literals are masked.
    std::size_t mascaraValor(std::size_t k)
    {
        if (sinal(k, "-") || sinal(k, "+")) ++k;
        if (valor(k)) {
            mascarar_[k] = true;
            return k + 1;
        }
        if (k < t_.size() && t_[k].tipo == Tipo::Nome && sinal(k + 1, "(")) return mascaraAteFechar(k + 1);
        if (sinal(k, "(")) return mascaraAteFechar(k);
        return k;
    }

    // SENHA = 'x', <>, LIKE, NOT LIKE, IN (...), NOT IN (...), BETWEEN 'a' AND 'b'.
    void comparacaoAdiante(std::size_t k)
    {
        std::size_t j = k + 1;
        if (nome(j, "NOT")) ++j;
        if (comparacao(j)) {
            mascaraValor(j + 1);
        } else if (nome(j, "IN")) {
            mascaraAteFechar(j + 1);
        } else if (nome(j, "BETWEEN")) {
            j = mascaraValor(j + 1);
            if (nome(j, "AND")) mascaraValor(j + 1);
        }
    }

    // 'x' = SENHA, 'x' = T.SENHA.
    void comparacaoInvertida(std::size_t k)
    {
        if (!comparacao(k + 1)) return;
        std::size_t j = k + 2;
        while (j + 2 < t_.size() && t_[j].tipo == Tipo::Nome && sinal(j + 1, "."))
            j += 2;
        if (segredo(j)) mascarar_[k] = true;
    }

    // INSERT [INTO] table [(columns)] VALUES (...), (...): the values of password columns; without a
    // column list, every value when the table has a password column or the row names a password
    // setting (the setting's name itself stays).
    void insercao(std::size_t k)
    {
        std::size_t j = k + 1;
        if (nome(j, "INTO")) ++j;
        std::string tabela;
        while (j < t_.size() && t_[j].tipo == Tipo::Nome && !nome(j, "VALUES")) {
            tabela = t_[j].valor;
            j += sinal(j + 1, ".") ? 2 : 1;
        }
        std::vector<bool> colunas;
        const bool comLista = sinal(j, "(");
        if (comLista) {
            for (++j; j < t_.size() && !sinal(j, ")"); ++j)
                if (t_[j].tipo == Tipo::Nome && !sinal(j + 1, ".")) colunas.push_back(segredo(j));
            ++j;
        }
        if (!nome(j, "VALUES")) return;
        ++j;
        while (sinal(j, "(")) {
            const std::size_t inicio = j + 1;
            std::size_t fim = inicio;
            int nivel = 1;
            bool linhaSecreta = tabelaComSenha(tabela);
            for (; fim < t_.size(); ++fim) {
                if (sinal(fim, "(")) ++nivel;
                if (sinal(fim, ")") && --nivel == 0) break;
                if (t_[fim].tipo == Tipo::Texto && nomeDeSegredo(t_[fim].valor)) linhaSecreta = true;
            }
            std::size_t posicao = 0;
            nivel = 0;
            for (std::size_t v = inicio; v < fim; ++v) {
                if (sinal(v, "(")) ++nivel;
                if (sinal(v, ")")) --nivel;
                if (nivel == 0 && sinal(v, ",")) ++posicao;
                if (!valor(v)) continue;
                if (comLista ? posicao < colunas.size() && colunas[posicao]
                             : linhaSecreta && !(t_[v].tipo == Tipo::Texto && nomeDeSegredo(t_[v].valor)))
                    mascarar_[v] = true;
            }
            j = fim + 1;
            if (!sinal(j, ",")) break;
            ++j;
        }
    }

    const std::string& sql_;
    std::vector<Token> t_;
    std::vector<bool> mascarar_;
    bool chaveSecreta_ = false;
};

} // namespace

std::string MascaraSegredos(const std::string& sql)
{
    return Mascara(sql).aplica();
}

} // namespace ambrel
