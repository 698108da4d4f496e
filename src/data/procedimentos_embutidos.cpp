// P_CONTROLE_SEQUENCIA(company, table, column, condition): the next value after the column's current
// maximum under the condition, whose apostrophes travel as ">".
#include "data/procedimentos_embutidos.h"

#include <cctype>

#include "platform/db/motor_sqlite.h"
#include "platform/erro.h"

namespace ambrel {

namespace {
// Table and column names come from the program, but they are spliced into SQL: accept names only.
bool nomeValido(const std::string& s, bool temporaria)
{
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool ok = std::isalnum(c) || c == '_' || (c == '.' && i > 0) || (temporaria && i == 0 && c == '#');
        if (!ok) return false;
    }
    return true;
}

db::Recordset controleSequencia(db::Conexao& con, const std::vector<db::Valor>& args)
{
    if (args.size() < 3) throw ErroSistema(kErroBancoDados, "P_CONTROLE_SEQUENCIA: argumentos insuficientes");
    std::string tabela = args[1].textoOu(""), coluna = args[2].textoOu("");
    std::string condicao = args.size() > 3 ? args[3].textoOu("") : "";
    if (!nomeValido(tabela, true) || !nomeValido(coluna, false))
        throw ErroSistema(kErroBancoDados, "P_CONTROLE_SEQUENCIA: nome de tabela ou coluna inválido");
    for (char& c : condicao)
        if (c == '>') c = '\'';
    std::string sql = "SELECT ISNULL(MAX(" + coluna + "),0)+1 AS RetValor FROM " + tabela;
    if (condicao.find_first_not_of(' ') != std::string::npos) sql += " WHERE " + condicao;
    return con.consulta(sql);
}
} // namespace

void RegistraProcedimentosEmbutidos()
{
    db::RegistraProcedimentoNativo("P_CONTROLE_SEQUENCIA", controleSequencia);
}

} // namespace ambrel
