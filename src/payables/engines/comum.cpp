// Shared pieces of the finance engines (see comum.h).
#include "payables/engines/comum.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "platform/erro.h"

namespace ambrel {

// Gives the finance engines their common ways to raise a refusal, write values and conditions as
// SQL text, read cells with a default for null, and run selects, inserts and updates. The SQL is
// joined from the pieces as they come, so callers pass values already in SQL form. IncluiPares and
// AtualizaPares share the global lists gNomesCampos and gValoresCampos and refill them on each
// call.
void RecusaFinanceira(const std::string& mensagem, const std::string& origem)
{
    gMsgErro = mensagem;
    throw ErroSistema(kErroBancoDados, mensagem, origem);
}

DataHora HojeServidor()
{
    // The time is dropped so that comparisons with other date-only values go by the day alone.
    return gRelogioServidor().soData();
}

std::string EmpSql()
{
    return std::to_string(gCodEmpresa);
}

std::string Sql(long long v)
{
    return std::to_string(v);
}

std::string CondicaoEmpresa(const char* tabela)
{
    return (tabela ? std::string(tabela) + "." : std::string()) + "CD_EMP = " + EmpSql();
}

std::string CondicaoLancamentoTitulo(const char* colunaTitulo, long long filial, long long titulo,
                                     long long lanc)
{
    // The columns carry no table prefix, so this condition suits a statement where those names are
    // not ambiguous.
    return CondicaoEmpresa() + " AND CD_FILIAL = " + Sql(filial) + " AND " + colunaTitulo + " = " +
           Sql(titulo) + " AND CD_DP_LANC = " + Sql(lanc);
}

long long InteiroDe(const db::Recordset& rs, const char* nome)
{
    return InteiroCelula(rs[nome]);
}

std::string NumeroSql(const Decimal& v)
{
    return v.texto();
}

Decimal DecimalCelula(const db::Campo& c)
{
    return c.decimalOu(Decimal(0));
}

long long InteiroCelula(const db::Campo& c)
{
    // Null is tested before the cell is converted, so an unset cell never reaches decimal().
    return c.nulo() ? 0 : c.decimal().paraInteiro();
}

std::string DataCelulaSql(const db::Campo& c)
{
    return c.nulo() ? std::string() : FormataDataSql(std::optional<DataHora>(c.dataHora()));
}

db::Recordset SelecionaFinanceiro(const std::string& tabela, const std::string& campos,
                                  const std::string& condicao, const std::string& ordem, bool top1)
{
    // SQL Server takes DISTINCT before TOP: "SELECT DISTINCT TOP 1 ...", never "TOP 1 DISTINCT".
    std::string lista = campos, distinto;
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // accented letters can give as plain char.
    auto maiuscula = [](unsigned char c) { return static_cast<char>(std::toupper(c)); };
    std::string inicio = lista.substr(0, 9);
    std::transform(inicio.begin(), inicio.end(), inicio.begin(), maiuscula);
    // The nine characters include the blank, so a column whose name merely starts with DISTINCT
    // does not match. With top1, "distinct CD_DOC" becomes "Select DISTINCT top 1 CD_DOC"; without
    // top1 the list is left untouched.
    if (top1 && inicio == "DISTINCT ") {
        distinto = "DISTINCT ";
        lista = lista.substr(9);
    }
    std::string sql = (top1 ? "Select " + distinto + "top 1 " : std::string("Select ")) + lista + " From " + tabela;
    if (!condicao.empty()) sql += " Where " + condicao;
    if (!ordem.empty()) sql += " Order By " + ordem;
    return AbreConsulta(sql);
}

bool IncluiPares(const std::string& tabela, const ParesCampos& pares)
{
    // Both lists are emptied first, or columns from an earlier write would go into this row.
    gNomesCampos.clear();
    gValoresCampos.clear();
    for (const auto& [n, v] : pares) {
        gNomesCampos.push_back(n);
        gValoresCampos.push_back(v);
    }
    return IncluiRegistro(tabela, gNomesCampos, gValoresCampos);
}

bool AtualizaPares(const std::string& tabela, const ParesCampos& pares, const std::string& condicao)
{
    long long afetadas = 0;
    return AtualizaPares(tabela, pares, condicao, afetadas);
}

bool AtualizaPares(const std::string& tabela, const ParesCampos& pares, const std::string& condicao,
                   long long& afetadas)
{
    gNomesCampos.clear();
    gValoresCampos.clear();
    for (const auto& [n, v] : pares) {
        gNomesCampos.push_back(n);
        gValoresCampos.push_back(v);
    }
    return AtualizaRegistro(tabela, gNomesCampos, gValoresCampos, condicao, afetadas);
}

} // namespace ambrel
