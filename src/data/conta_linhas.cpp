// Row counts of generation queries.
#include "data/conta_linhas.h"

#include "data/consultas.h"

#include <cctype>
#include <set>

namespace ambrel {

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
        AbreConsulta(db::SqlContagem(sql), true);
    return rs.eof() ? 0 : static_cast<long>(rs["QTD_LINHAS"].inteiroOu(0));
}

long TotalLinhas(const std::string& sql, const db::Leitor& rs)
{
    if (auto total = rs.totalLinhas()) return static_cast<long>(*total);
    return ContaLinhas(sql, rs);
}

} // namespace ambrel
