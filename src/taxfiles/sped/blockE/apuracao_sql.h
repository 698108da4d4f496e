// The SQL fragments the block E writers share: the filter of the file's branches and month, and the
// column sums of a CNPJ group's saved rows.
#pragma once

#include "taxfiles/sped/blockE/apuracao.h"

#include <initializer_list>
#include <string>

namespace ambrel::fiscal {

// "<tabela>.CD_EMP = <company> AND <tabela>.CD_FILIAL IN (<branches>) AND <tabela>.<mes> = m AND
// <tabela>.<ano> = y"; the branch list is checked to hold branch codes only.
std::string FiltroApuracao(const std::string& tabela, const MesApuracao& m, const std::string& filiais,
                           const char* colunaMes = "MES", const char* colunaAno = "ANO");

// "SUM(ISNULL(<t>.c, 0)) AS c, ..." for each column; an entry "c AS n" names the sum n.
std::string SomaColunas(const std::string& tabela, std::initializer_list<const char*> colunas);
// The rows that SomaColunas sums, each column as it is stored: a value beyond MONEY's range, which
// would overflow the sum, stops the file naming the branch, the month and the column. `filtro` is the
// FiltroApuracao of `tabela`.
void ExigeColunasApuracao(const std::string& tabela, std::initializer_list<const char*> colunas,
                          const std::string& filtro, const char* colunaMes);
// The columns of the rows that SomaColunas sums that are NULL (read as 0): "" when none, else a text
// that names them with their branch and month, for the check's problems on the register they fill.
std::string ColunasNulasApuracao(const std::string& tabela, std::initializer_list<const char*> colunas,
                                 const std::string& filtro, const char* colunaMes);
// The VALOR of the month's adjustment or obligation rows of `tabela` (columns MES and ANO), written
// one by one: a value beyond MONEY's range stops as above instead of taking more digits than its field.
void ExigeValoresApuracao(const std::string& tabela, const MesApuracao& m, const std::string& filiais);

// An adjustment row of E111 or E311 (COD_ARRECADACAO only where the query has it).
template <class Linha> AjusteApuracao LeAjusteApuracao(const Linha& rs)
{
    AjusteApuracao a;
    a.COD_AJUSTE = rs["COD_AJUSTE"].textoOu("");
    a.DS_AJUSTE = rs["DS_AJUSTE"].textoOu("");
    a.VALOR = rs["VALOR"].decimal();
    if (rs.temCampo("COD_ARRECADACAO")) a.COD_ARRECADACAO = rs["COD_ARRECADACAO"].textoOu("");
    return a;
}

// The status text's branch list: a single branch code in three digits.
std::string FiliaisStatus(const std::string& filiais);

// The reference month of an obligation: "mm" + "yyyy".
std::string MesReferencia(int mes, int ano);

} // namespace ambrel::fiscal
