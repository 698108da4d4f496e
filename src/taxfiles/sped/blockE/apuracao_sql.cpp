// Shared SQL fragments of the block E writers.
#include "taxfiles/sped/blockE/apuracao_sql.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

// Builds the WHERE clause, the column sums and the checks from one table name and one column list,
// so that what is checked is what is summed. The month comes from the period's first date and the
// company from the global gCodEmpresa, which must be set before any filter is built. Column lists
// must not be empty, or the SQL put together from them would be malformed.
MesApuracao MesApuracaoDe(const OpcoesGeracao& o)
{
    DataHora d = LeData(o.MSK_DT1);
    return {d.mes, d.ano};
}

// Every column carries its table's name because some callers join a second table.
std::string FiltroApuracao(const std::string& tabela, const MesApuracao& m, const std::string& filiais,
                           const char* colunaMes, const char* colunaAno)
{
    return tabela + ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + tabela + ".CD_FILIAL IN (" +
           FiliaisSql(filiais) + ") AND " + tabela + "." + colunaMes + " = " + std::to_string(m.mes) +
           " AND " + tabela + "." + colunaAno + " = " + std::to_string(m.ano);
}

std::string SomaColunas(const std::string& tabela, std::initializer_list<const char*> colunas)
{
    std::string s;
    for (std::string_view c : colunas) {
        if (!s.empty()) s += ", ";
        // "VLR_DEB_ESP AS DEB_ESP" splits into the stored column and the result name, giving
        // SUM(ISNULL(t.VLR_DEB_ESP, 0)) AS DEB_ESP. Without " AS " the search gives npos, substr
        // takes the whole entry, and column and result share the name.
        const size_t as = c.find(" AS ");
        const std::string coluna(c.substr(0, as));
        const std::string nome(as == std::string_view::npos ? c : c.substr(as + 4));
        s += "SUM(ISNULL(" + tabela + "." + coluna + ", 0)) AS " + nome;
    }
    return s;
}

void ExigeColunasApuracao(const std::string& tabela, std::initializer_list<const char*> colunas,
                          const std::string& filtro, const char* colunaMes)
{
    ColunasLidas l{tabela, "apuração " + tabela + ", mês", colunaMes, {}, {}, {}, {}};
    for (std::string_view c : colunas)
        l.opcionais.emplace_back(c.substr(0, c.find(" AS ")));
    ExigeColunasLidas(l, filtro);
}

std::string ColunasNulasApuracao(const std::string& tabela, std::initializer_list<const char*> colunas,
                                 const std::string& filtro, const char* colunaMes)
{
    std::vector<std::string> nomes;
    std::string lidas, algum;
    // The alias is cut off because these are plain reads of stored columns, not sums.
    for (std::string_view c : colunas) {
        nomes.emplace_back(c.substr(0, c.find(" AS ")));
        lidas += ", " + tabela + "." + nomes.back();
        algum += (algum.empty() ? "" : " OR ") + tabela + "." + nomes.back() + " IS NULL";
    }
    std::string nota;
    for (db::Recordset rs = AbreConsulta("SELECT " + tabela + ".CD_FILIAL, " + tabela + "." + colunaMes +
                                             lidas + " FROM " + tabela + " WHERE " + filtro + " AND (" +
                                             algum + ") ORDER BY " + tabela + ".CD_FILIAL",
                                         true);
         !rs.eof(); rs.moveNext()) {
        std::string nulas;
        // The query returns a row when at least one column is NULL; this loop finds which, so each
        // row adds one text with its columns separated by commas, and rows are separated by
        // semicolons.
        for (const std::string& c : nomes)
            if (rs[c].nulo()) nulas += (nulas.empty() ? "" : ", ") + c;
        nota += (nota.empty() ? "" : "; ") + std::string("valor nulo, lido como 0, na(s) coluna(s) ") +
                nulas + " da apuração " + tabela + " da filial " + rs["CD_FILIAL"].textoOu("") + ", mês " +
                rs[colunaMes].textoOu("");
    }
    return nota;
}

void ExigeValoresApuracao(const std::string& tabela, const MesApuracao& m, const std::string& filiais)
{
    ExigeColunasApuracao(tabela, {"VALOR"}, FiltroApuracao(tabela, m, filiais), "MES");
}

std::string FiliaisStatus(const std::string& filiais)
{
    return formataCodigo(filiais, "000");
}

// March 2024 gives "032024"; the padding keeps it at six digits.
std::string MesReferencia(int mes, int ano)
{
    return formataCodigo(mes, "00") + formataCodigo(ano, "0000");
}

} // namespace ambrel::fiscal
