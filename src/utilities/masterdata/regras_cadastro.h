// The master-data editor's parameter string and its per-table rules: one table keyed by the exact table
// name, which the screen asks at each step (clearing, list, lookup, validation, save, delete).
#pragma once

#include <string>
#include <vector>

namespace ambrel {

// The parameter string of GLB_COMUM, parsed.
struct ParametrosCadastro {
    std::string entidade, titulo, artigo, tabela, campoCodigo, mascaraCodigo, campoDescricao,
        tamanhoDescricao;
    int tabelaGlobal = 0;      // 0: a company table (CD_EMP = gCodEmpresa); other: no company column
    bool camposExtras = false; // the table's extra columns
    bool mantemCaixa = false;  // typed letters keep their case
    bool global() const { return tabelaGlobal != 0; }
    // "'" for a text code (the mask holds "&"), empty for a numeric one.
    std::string delimitador() const { return mascaraCodigo.find('&') != std::string::npos ? "'" : ""; }
};

// Splits at "," and converts the fields. Raises ErroSistema: fewer than ten fields (9, as the index
// out of range), a field that is not a number or a Boolean where one is needed (13), a table or
// column name that is not a plain identifier (letters, digits, "_"), extra columns asked for a table
// without rules for them, and PRC_REGIAO_FISCAL or GLB_ESPECIALIDADES as a company table (5): the
// names are spliced into the statements.
ParametrosCadastro InterpretaParametrosCadastro(const std::string& parametros);

enum class TipoRegra {
    Nenhuma,
    TipoFornecedor, // PG_TP_FORN: TP_FORN
    Banco,          // BC_BANCO: STS_BANCO, QTD_NF_IMPRESSAO_BOLETO
    GrupoEconomico, // PRC_GRP_ECON: STS_GRP_ECON
    Papel,          // EST_ARV_MERC_PAPEL: TP_PAPEL
    RegiaoFiscal,   // PRC_REGIAO_FISCAL: regime, freight and withheld-tax flags (global only)
    Especialidade,  // GLB_ESPECIALIDADES: SIGLA, DT_CAD, DT_ULT_ALT (global only)
    Ecommerce,      // unique descriptions
    EmUso,          // EST_PROD_GVT, EST_PROD_PRT: not deleted while referred to
    PrecoDesconto,  // EST_PROD_PRECO_DESC_CLAS_CLIENTE: user, date and flag on insert
};

struct RegraCadastro {
    const char* tabela;
    TipoRegra tipo;
    bool camposExtras;  // a table of the extra-columns group
    bool somenteGlobal; // its extra columns exist only as a global table
    // Ecommerce: the columns the duplicate check reads and compares.
    const char* colunaCodigo;
    const char* colunaDescricao;
    // EmUso: the in-use query's fields, tables and condition (company and code follow).
    const char* usoCampos;
    const char* usoTabelas;
    const char* usoCondicao;
    const char* usoCodigo;
};

// The rule of a table by its exact name (upper case as listed); none for every other name.
const RegraCadastro* RegraDaTabela(const std::string& tabela);
// Every table with a rule, in the order of the table.
const std::vector<RegraCadastro>& RegrasCadastro();

// A column of another table that holds a code of a master-data table: the code is not deleted while
// a row there holds it. Taken from the embedded schema, which declares no references of its own.
struct ReferenciaCadastro {
    const char* tabela;
    const char* coluna;
    bool comEmpresa; // the row's CD_EMP must be the company's too (a company master table)
};
// The columns that hold a code of `tabela` (exact name as listed); empty for a table nobody refers to.
const std::vector<ReferenciaCadastro>& ReferenciasDaTabela(const std::string& tabela);

// Item lists of the extra controls.
const std::vector<std::string>& ItensStatus();         // "0 - Ativo", "1 - Inativo"
const std::vector<std::string>& ItensTipoFornecedor(); // "0 - Mercadorias" .. "9 - Não Definido"
const std::vector<std::string>& ItensPapel();
const std::vector<std::string>& ItensRegime();
const std::vector<std::string>& ItensSimNao();
// The list cells of PRC_REGIAO_FISCAL: regime text and "Não"/"Sim"; "" outside the list.
std::string TextoRegime(long long regime);
std::string TextoSimNao(long long valor);

} // namespace ambrel
