// Row counts of statements.
#include "platform/db/contagem_sql.h"

#include <cctype>
#include <string_view>

namespace ambrel::db {

// Scans once from left to right, keeping the position of the last ORDER BY at parenthesis depth
// zero, and cuts from there. In "SELECT A FROM T ORDER BY A" the match is at 16, so "SELECT A FROM
// T " comes back with its trailing space.
std::string SemOrdenacaoSql(const std::string& sql)
{
    auto espaco = [&](std::size_t i) { return std::isspace(static_cast<unsigned char>(sql[i])) != 0; };
    auto eh = [&](std::size_t i, std::string_view palavra) {
        if (i + palavra.size() > sql.size()) return false;
        for (std::size_t k = 0; k < palavra.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(sql[i + k])) != palavra[k]) return false;
        return true;
    };
    int profundidade = 0;
    bool aspas = false;
    std::size_t ultima = std::string::npos;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A doubled quote inside a literal flips the flag twice, so the scan stays inside the
        // literal.
        if (c == '\'') aspas = !aspas;
        if (aspas) continue;
        if (c == '(') ++profundidade;
        if (c == ')') --profundidade;
        const bool inicioPalavra = i == 0 || espaco(i - 1) || sql[i - 1] == ')';
        // The size test must precede espaco(i + 5), which indexes the text unchecked.
        if (profundidade != 0 || !inicioPalavra || !eh(i, "ORDER") || i + 5 >= sql.size() || !espaco(i + 5))
            continue;
        std::size_t j = i + 5;
        while (j < sql.size() && espaco(j))
            ++j;
        if (eh(j, "BY")) ultima = i;
    }
    return ultima == std::string::npos ? sql : sql.substr(0, ultima);
}

std::string SqlContagem(const std::string& sql)
{
    return "SELECT COUNT(*) AS QTD_LINHAS FROM (" + SemOrdenacaoSql(sql) + ") CONTAGEM";
}

} // namespace ambrel::db
