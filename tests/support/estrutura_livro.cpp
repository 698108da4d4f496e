// The structural check of an electronic book.
#include "support/estrutura_livro.h"

#include "support/apuracao_livro.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"

#include <fstream>
#include <set>
#include <sstream>

namespace ambrel::teste {

namespace {

const std::string kOrdemBlocos = "0ABCDEH89";

std::string abertura(char bloco)
{
    return bloco == '0' ? "0000" : std::string(1, bloco) + "001";
}

} // namespace

std::string fixtureLivro(const std::string& nome)
{
    return leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/livro" / nome);
}

const std::map<std::string, int>& camposLivro()
{
    static const std::map<std::string, int> tabela = [] {
        std::map<std::string, int> t;
        std::ifstream in(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/livro/campos_livro.txt");
        for (std::string linha; std::getline(in, linha);) {
            if (linha.empty() || linha[0] == '#') continue;
            std::istringstream s(linha);
            std::string reg;
            int n = 0;
            if (s >> reg >> n) t[reg] = n;
        }
        return t;
    }();
    return tabela;
}

std::vector<std::string> confereEstruturaLivro(const std::vector<std::string>& linhas)
{
    std::vector<std::string> p;
    std::map<std::string, long> porRegistro;
    std::map<char, long> porBloco;
    std::map<std::string, long> listados;
    std::set<std::string> chaves[3]; // 0150, 0200, 0400
    std::string ordem;               // blocks in the order they appear
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string& l = linhas[i];
        const std::string onde = "linha " + std::to_string(i + 1) + " " + l;
        auto a = analisaLinha(l);
        if (!a || a->registro.size() != 4) {
            p.push_back("linha fora da forma |REG|...|: " + onde);
            continue;
        }
        const std::string& reg = a->registro;
        const char bloco = reg[0];
        auto c = camposLivro().find(reg);
        if (c == camposLivro().end())
            p.push_back("registro fora da tabela de campos: " + onde);
        else if (c->second != a->numCampos)
            p.push_back("esperados " + std::to_string(c->second) + " campos: " + onde);
        if (ordem.empty() || ordem.back() != bloco) {
            if (ordem.find(bloco) != std::string::npos) p.push_back("bloco fora de ordem: " + onde);
            ordem += bloco;
            if (reg != abertura(bloco)) p.push_back("bloco sem abertura: " + onde);
        }
        ++porRegistro[reg];
        ++porBloco[bloco];
        std::vector<std::string> f = camposLinha(l);
        if (reg.substr(1) == "990" && f.size() == 2) {
            // a closer counts its block with itself; 9990 also the 9999 line after it
            const long esperado = porBloco[bloco] + (bloco == '9' ? 1 : 0);
            if (f[1] != std::to_string(esperado))
                p.push_back("encerramento com " + f[1] + ", esperado " + std::to_string(esperado) + ": " +
                            onde);
        }
        if (reg == "9900" && f.size() == 3) {
            if (listados.count(f[1])) p.push_back("9900 repetido: " + onde);
            listados[f[1]] = std::stol(f[2]);
        }
        if (reg == "9999" && f.size() == 2 && f[1] != std::to_string(linhas.size()))
            p.push_back("9999 com " + f[1] + ", o arquivo tem " + std::to_string(linhas.size()) + " linhas");
        if (reg == "9999" && i + 1 != linhas.size()) p.push_back("9999 antes do fim: " + onde);
        const char* chave[] = {"0150", "0200", "0400"};
        for (int k = 0; k < 3; ++k)
            if (reg == chave[k] && f.size() > 1 && !chaves[k].insert(f[1]).second)
                p.push_back("chave repetida: " + onde);
    }
    if (ordem != kOrdemBlocos) p.push_back("blocos " + ordem + ", esperados " + kOrdemBlocos);
    if (linhas.empty() || linhas.back().rfind("|9999|", 0) != 0) p.push_back("sem 9999 no fim");
    for (const auto& [reg, n] : listados) {
        long real = porRegistro.count(reg) ? porRegistro[reg] : 0;
        if (real != n)
            p.push_back("9900 de " + reg + " com " + std::to_string(n) + ", linhas " + std::to_string(real));
    }
    for (const auto& [reg, n] : porRegistro)
        if (reg[0] != '9' && !listados.count(reg)) p.push_back("registro sem 9900: " + reg);
    for (std::string& s : confereApuracaoLivro(linhas))
        p.push_back(std::move(s));
    return p;
}

std::vector<std::string> confereArquivoLivro(const std::filesystem::path& arquivo)
{
    std::vector<std::string> p;
    const std::string bytes = leBytes(arquivo);
    if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") p.push_back("última linha sem CR LF");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))
            p.push_back("CR sem LF no byte " + std::to_string(i));
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            p.push_back("LF sem CR no byte " + std::to_string(i));
    }
    for (std::string& s : confereEstruturaLivro(leLinhasFiscais(arquivo)))
        p.push_back(std::move(s));
    return p;
}

} // namespace ambrel::teste
