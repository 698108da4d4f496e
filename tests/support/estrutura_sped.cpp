// Test support: structural check of SPED Fiscal files.
#include "support/estrutura_sped.h"

#include "support/layout_efd.h"

#include <map>
#include <set>
#include <string_view>

namespace ambrel::teste {

namespace {

bool inteiro(const std::string& s, long& v)
{
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    if (s.size() > 1 && s[0] == '0') return false; // counts have no leading zeros
    v = std::stol(s);
    return true;
}

constexpr std::string_view kOrdemBlocos = "0BCDEGHK19";

} // namespace

std::vector<std::string> confereEstruturaSped(const std::vector<std::string>& linhas)
{
    std::vector<std::string> p;
    if (linhas.empty()) return {"arquivo vazio"};

    std::vector<std::vector<std::string>> regs;
    for (const std::string& l : linhas) {
        if (l.size() < 2 || l.front() != '|' || l.back() != '|') {
            p.push_back("linha sem as barras: " + l);
            return p;
        }
        regs.push_back(camposLinha(l));
        if (regs.back()[0].size() != 4) {
            p.push_back("registro sem 4 caracteres: " + l);
            return p;
        }
    }

    // Opening and version.
    int versao = 0;
    if (regs.front()[0] != "0000" || regs.front().size() < 2)
        p.push_back("a primeira linha não é 0000: " + linhas.front());
    else
        versao = std::atoi(regs.front()[1].c_str());
    if (regs.size() < 2 || regs[1][0] != "0001") p.push_back("a segunda linha não é 0001");
    if (regs.back()[0] != "9999") p.push_back("a última linha não é 9999: " + linhas.back());

    // Field counts, by the file's layout version.
    std::string codVer = regs.front().size() >= 2 ? regs.front()[1] : std::string();
    for (const std::string& m : LayoutEfd::carrega()->confere(linhas, codVer))
        p.push_back(m);

    // Blocks: contiguous, in file order, each once; opener, closer and their values.
    std::map<std::string, long> qtd;
    for (const auto& r : regs)
        ++qtd[r[0]];
    std::size_t i = 0;
    std::size_t ultimaPosicao = 0;
    std::set<char> vistos;
    while (i < regs.size()) {
        char b = regs[i][0][0];
        std::size_t j = i;
        while (j < regs.size() && regs[j][0][0] == b)
            ++j;
        std::string nome(1, b);
        std::size_t pos = kOrdemBlocos.find(b);
        if (pos == std::string_view::npos) {
            p.push_back("bloco desconhecido " + nome);
        } else if (vistos.count(b)) {
            p.push_back("bloco " + nome + " aparece mais de uma vez");
        } else if (pos < ultimaPosicao) {
            p.push_back("bloco " + nome + " fora de ordem");
        }
        vistos.insert(b);
        if (pos != std::string_view::npos) ultimaPosicao = pos;
        long linhasBloco = static_cast<long>(j - i);

        if (b == '9') {
            if (regs[i][0] != "9001" || regs[i].size() != 2 || regs[i][1] != "0")
                p.push_back("bloco 9 não abre com |9001|0|");
            std::size_t fim = regs.back()[0] == "9999" ? j - 1 : j; // 9990 is the last before 9999
            long v = 0;
            if (fim == 0 || regs[fim - 1][0] != "9990" || regs[fim - 1].size() != 2 ||
                !inteiro(regs[fim - 1][1], v))
                p.push_back("bloco 9 não fecha com 9990");
            else if (v != linhasBloco)
                p.push_back("9990 diz " + std::to_string(v) + ", o bloco 9 tem " +
                            std::to_string(linhasBloco));
        } else {
            std::size_t abre = b == '0' ? i + 1 : i;
            std::string abertura = nome + "001";
            if (abre >= j || regs[abre][0] != abertura || regs[abre].size() != 2) {
                p.push_back("bloco " + nome + " não abre com " + abertura);
            } else {
                long dados = linhasBloco - (b == '0' ? 3 : 2);
                std::string esperado = dados > 0 ? "0" : "1";
                if (regs[abre][1] != esperado)
                    p.push_back(abertura + " indica " + regs[abre][1] + ", o bloco tem " +
                                std::to_string(dados) + " linha(s) de dados");
            }
            long v = 0;
            const auto& fecho = regs[j - 1];
            if (fecho[0] != nome + "990" || fecho.size() != 2 || !inteiro(fecho[1], v))
                p.push_back("bloco " + nome + " não fecha com " + nome + "990");
            else if (v != linhasBloco)
                p.push_back(nome + "990 diz " + std::to_string(v) + ", o bloco tem " +
                            std::to_string(linhasBloco));
        }
        i = j;
    }
    for (char b : std::string_view("0CDEGH19"))
        if (!vistos.count(b)) p.push_back(std::string("bloco ") + b + " ausente");
    if (versao >= 13 && !vistos.count('B'))
        p.push_back("bloco B ausente na versão " + std::to_string(versao));
    if (versao > 0 && versao < 13 && vistos.count('B'))
        p.push_back("bloco B na versão " + std::to_string(versao));

    // 9900: one line per register present, each count equal to the lines of its register.
    std::map<std::string, long> declarados;
    for (const auto& r : regs) {
        if (r[0] != "9900") continue;
        long v = 0;
        if (r.size() != 3 || !inteiro(r[2], v)) {
            p.push_back("9900 mal formado");
            continue;
        }
        if (declarados.count(r[1])) p.push_back("9900 repetido para " + r[1]);
        declarados[r[1]] = v;
    }
    for (const auto& [reg, v] : declarados) {
        long real = qtd.count(reg) ? qtd[reg] : 0;
        if (v != real)
            p.push_back("9900 de " + reg + " diz " + std::to_string(v) + ", o arquivo tem " +
                        std::to_string(real));
    }
    for (const auto& [reg, n] : qtd)
        if (!declarados.count(reg)) p.push_back("registro " + reg + " sem linha 9900");

    // 9999: the lines of the whole file.
    long total = 0;
    if (regs.back()[0] == "9999" && (regs.back().size() != 2 || !inteiro(regs.back()[1], total)))
        p.push_back("9999 mal formado");
    else if (regs.back()[0] == "9999" && total != static_cast<long>(linhas.size()))
        p.push_back("9999 diz " + std::to_string(total) + ", o arquivo tem " + std::to_string(linhas.size()));
    return p;
}

std::vector<std::string> confereArquivoSped(const std::filesystem::path& arquivo)
{
    std::string bytes = leBytes(arquivo);
    std::vector<std::string> p;
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n")
        p.push_back("a última linha não termina em CR LF");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (crlf) {
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            p.push_back("CR ou LF solto na posição " + std::to_string(i));
            break;
        }
    }
    for (std::string& m : confereEstruturaSped(leLinhasFiscais(arquivo)))
        p.push_back(std::move(m));
    return p;
}

} // namespace ambrel::teste
