// Structural check of a GIA file.
#include "support/estrutura_gia.h"

#include "taxfiles/gia/registros_gia.h"

#include <string_view>

namespace ambrel::teste {

namespace {

// The count at a record's 1-based column.
long contagem(const std::string& linha, size_t coluna, size_t largura)
{
    return std::stol(linha.substr(coluna - 1, largura));
}

} // namespace

std::vector<std::string> ConfereArquivoGia(const std::string& bytes)
{
    std::vector<std::string> problemas;
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t fim = bytes.find("\r\n", i);
        if (fim == std::string::npos) {
            problemas.push_back("linha " + std::to_string(linhas.size() + 1) + " sem CR LF");
            fim = bytes.size();
        }
        linhas.push_back(bytes.substr(i, fim - i));
        i = fim + 2;
    }
    bool estruturaLegivel = true;
    for (size_t n = 0; n < linhas.size(); ++n)
        if (auto p = fiscal::ConfereRegistroGia(linhas[n])) {
            problemas.push_back("linha " + std::to_string(n + 1) + ": " + *p);
            estruturaLegivel = false;
        }
    if (!estruturaLegivel || linhas.empty()) {
        if (linhas.empty()) problemas.push_back("arquivo vazio");
        return problemas;
    }

    auto tipo = [&](size_t n) { return n < linhas.size() ? linhas[n].substr(0, 2) : std::string(); };
    if (tipo(0) != "01") problemas.push_back("linha 1 não é o CR01");
    long cr05 = 0;
    for (size_t n = 1; n < linhas.size(); ++n) {
        const std::string& l = linhas[n];
        const std::string t = tipo(n);
        if (t == "01") problemas.push_back("linha " + std::to_string(n + 1) + ": CR01 repetido");
        if (t == "05") {
            ++cr05;
            long cr07 = 0, cr10 = 0;
            size_t k = n + 1;
            for (; k < linhas.size() && tipo(k) == "07"; ++k)
                ++cr07;
            for (; k < linhas.size() && tipo(k) != "05"; ++k)
                if (tipo(k) == "10") ++cr10;
            if (cr07 != contagem(l, 146, 4))
                problemas.push_back("linha " + std::to_string(n + 1) + ": CR05 conta " + l.substr(145, 4) +
                                    " CR07, seguem " + std::to_string(cr07));
            if (cr10 != contagem(l, 150, 4))
                problemas.push_back("linha " + std::to_string(n + 1) + ": CR05 conta " + l.substr(149, 4) +
                                    " CR10, seguem " + std::to_string(cr10));
        }
        if (t == "07" && tipo(n - 1) != "05")
            problemas.push_back("linha " + std::to_string(n + 1) + ": CR07 fora do seu CR05");
        if (t == "10") {
            long cr14 = 0;
            for (size_t k = n + 1; k < linhas.size() && tipo(k) == "14"; ++k)
                ++cr14;
            if (cr14 != contagem(l, 144, 4))
                problemas.push_back("linha " + std::to_string(n + 1) + ": CR10 conta " + l.substr(143, 4) +
                                    " CR14, seguem " + std::to_string(cr14));
        }
        if (t == "14" && tipo(n - 1) != "10" && tipo(n - 1) != "14")
            problemas.push_back("linha " + std::to_string(n + 1) + ": CR14 fora do seu CR10");
    }
    if (cr05 != contagem(linhas[0], 27, 4))
        problemas.push_back("CR01 conta " + linhas[0].substr(26, 4) + " CR05, o arquivo tem " +
                            std::to_string(cr05));
    return problemas;
}

} // namespace ambrel::teste
