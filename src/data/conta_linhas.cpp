// Row counts of generation queries.
#include "data/conta_linhas.h"

#include "data/consultas.h"

#include <cctype>
#include <set>
#include <string_view>

namespace ambrel {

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
        if (c == '\'') aspas = !aspas;
        if (aspas) continue;
        if (c == '(') ++profundidade;
        if (c == ')') --profundidade;
        const bool inicioPalavra = i == 0 || espaco(i - 1) || sql[i - 1] == ')';
        if (profundidade != 0 || !inicioPalavra || !eh(i, "ORDER") || i + 5 >= sql.size() || !espaco(i + 5))
            continue;
        std::size_t j = i + 5;
        while (j < sql.size() && espaco(j))
            ++j;
        if (eh(j, "BY")) ultima = i;
    }
    return ultima == std::string::npos ? sql : sql.substr(0, ultima);
}

namespace {

// A column a derived table accepts: a plain name ("CD_DOC", also for "SPED.CD_DOC" without alias), not
// an expression's text, and not the name of an earlier column.
bool colunasNomeadas(const db::Leitor& rs)
{
    std::set<std::string> vistos;
    for (std::size_t i = 0; i < rs.numCampos(); ++i) {
        std::string nome = rs.definicao(i).nome;
        if (nome.empty() || std::isdigit(static_cast<unsigned char>(nome[0]))) return false;
        for (char& c : nome) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (!vistos.insert(nome).second) return false;
    }
    return true;
}

} // namespace

long ContaLinhas(const std::string& sql, const db::Leitor& aberto)
{
    if (!colunasNomeadas(aberto)) return -1;
    db::Recordset rs =
        AbreConsulta("SELECT COUNT(*) AS QTD_LINHAS FROM (" + SemOrdenacaoSql(sql) + ") CONTAGEM", true);
    return rs.eof() ? 0 : static_cast<long>(rs["QTD_LINHAS"].inteiroOu(0));
}

long TotalLinhas(const std::string& sql, const db::Leitor& rs)
{
    if (auto total = rs.totalLinhas()) return static_cast<long>(*total);
    return ContaLinhas(sql, rs);
}

} // namespace ambrel
