// The date columns of the server's tables, read from its catalog once per run.
#include "taxfiles/sped/datas_servidor.h"

#include "data/conexao.h"
#include "data/consultas.h"

#include <cctype>
#include <optional>

namespace ambrel::fiscal {

namespace {

struct Catalogo {
    int execucoes = 0;
    std::optional<std::set<std::string>> colunas;
};

Catalogo& catalogo()
{
    static Catalogo c;
    return c;
}

std::string maiusculas(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool sqlServer()
{
    const std::string tipo = maiusculas(gConexao.tipoBanco());
    return tipo == "SQL SERVER" || tipo == "MSDE";
}

// The columns of the base tables that are a date type in every schema that has a table or view of
// that name: an unqualified name may reach any of them.
std::set<std::string> leCatalogo()
{
    db::Recordset rs = AbreConsulta(
        "SELECT C.TABLE_NAME, C.COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS C INNER JOIN"
        " INFORMATION_SCHEMA.TABLES T ON T.TABLE_CATALOG = C.TABLE_CATALOG AND T.TABLE_SCHEMA ="
        " C.TABLE_SCHEMA AND T.TABLE_NAME = C.TABLE_NAME GROUP BY C.TABLE_NAME, C.COLUMN_NAME"
        " HAVING MIN(CASE WHEN T.TABLE_TYPE = 'BASE TABLE' AND C.DATA_TYPE IN ('date', 'datetime',"
        " 'datetime2', 'smalldatetime', 'datetimeoffset') THEN 1 ELSE 0 END) = 1",
        true);
    std::set<std::string> r;
    for (; !rs.eof(); rs.moveNext())
        r.insert(maiusculas(rs["TABLE_NAME"].textoOu("")) + "." + maiusculas(rs["COLUMN_NAME"].textoOu("")));
    return r;
}

} // namespace

std::string SemDataSql(const std::string& fonte, const std::string& coluna)
{
    Catalogo& c = catalogo();
    if (c.execucoes > 0 && sqlServer()) {
        if (!c.colunas) c.colunas = leCatalogo();
        const std::size_t ponto = coluna.rfind('.');
        const std::string nome = ponto == std::string::npos ? coluna : coluna.substr(ponto + 1);
        if (c.colunas->count(maiusculas(fonte) + "." + maiusculas(nome))) return "(" + coluna + " IS NULL)";
    }
    return "(" + coluna + " IS NULL OR ISDATE(" + coluna + ") = 0)";
}

ExecucaoDatasServidor::ExecucaoDatasServidor()
{
    ++catalogo().execucoes;
}

ExecucaoDatasServidor::ExecucaoDatasServidor(std::set<std::string> colunasData)
{
    ++catalogo().execucoes;
    catalogo().colunas = std::move(colunasData);
}

ExecucaoDatasServidor::~ExecucaoDatasServidor()
{
    if (--catalogo().execucoes == 0) catalogo().colunas.reset();
}

} // namespace ambrel::fiscal
