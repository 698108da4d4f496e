// The master-data editor's parameter string and per-table rules (see regras_cadastro.h).
#include "utilities/masterdata/regras_cadastro.h"

#include <cctype>
#include <charconv>
#include <map>

#include "platform/db/sqlite_funcoes.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Turns the editor's comma-separated parameter string into checked fields and answers, from
// constant tables, which rules, references and item lists belong to a table.
// InterpretaParametrosCadastro drives the parsing: it splits the string, converts numbers and
// Booleans, checks the names and then asks RegraDaTabela whether the flags fit the table. The
// tables are function-local statics handed out by const reference, so pointers into them stay
// valid between calls. Bad input leaves as ErroSistema with one of the numbers below.
constexpr int kErroIndice = 9;    // subscript out of range
constexpr int kErroTipo = 13;     // type mismatch
constexpr int kErroArgumento = 5; // invalid procedure call or argument

// Keeps empty fields, because positions carry the meaning: "a,,b" gives "a", "" and "b", and an
// empty text gives one empty field.
std::vector<std::string> divide(const std::string& texto)
{
    std::vector<std::string> campos;
    std::size_t inicio = 0;
    for (;;) {
        const std::size_t virgula = texto.find(',', inicio);
        // Without a further comma virgula is npos; the length npos - inicio still exceeds what is
        // left, so substr takes the rest of the text.
        campos.push_back(texto.substr(inicio, virgula - inicio));
        if (virgula == std::string::npos) return campos;
        inicio = virgula + 1;
    }
}

// Strips blanks only; a tab or line break stays and makes a later conversion fail.
std::string apara(const std::string& s)
{
    const std::size_t i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// The whole trimmed text must be one integer: "12" passes, while "", "12x", "+5" and a value too
// large for long long fail. On "12x" valor already holds 12, so a caller must look at the result
// before using it.
bool numero(const std::string& texto, long long& valor)
{
    const std::string t = apara(texto);
    const char* fim = t.data() + t.size();
    const auto r = std::from_chars(t.data(), fim, valor);
    return !t.empty() && r.ec == std::errc() && r.ptr == fim;
}

// Tries the words first and then a number, where anything but 0 is true, so "-1" counts as true.
// campo only serves the error text.
bool booleano(const std::string& texto, const char* campo)
{
    const std::string t = db::MaiusculasLatin1(apara(texto));
    if (t == "TRUE" || t == "VERDADEIRO") return true;
    if (t == "FALSE" || t == "FALSO") return false;
    long long v = 0;
    if (!numero(t, v)) throw ErroSistema(kErroTipo, std::string("Tipo incompatível: ") + campo, "GLB_COMUM");
    return v != 0;
}

// The name is tested untrimmed, so a blank beside a comma is enough to reject it.
void identificador(const std::string& nome, const char* campo)
{
    bool ok = !nome.empty();
    // unsigned char matters here: std::isalnum is undefined for the negative values a plain char
    // may hold for accented letters.
    for (unsigned char c : nome)
        ok = ok && (std::isalnum(c) || c == '_');
    if (!ok)
        throw ErroSistema(kErroArgumento,
                          std::string("Nome inválido para ") + campo + ": \"" + nome +
                              "\" (só letras, dígitos e \"_\").",
                          "GLB_COMUM");
}

// The aliases A, B and C are used by the other query pieces of the EST_PROD_GVT rule, so they must
// change together. The left joins keep a row of A that has no partner, with nulls in B or C.
const char* const kFromGvt =
    " EST_PROD_GVT A LEFT JOIN EST_PROD_CPL B ON A.CD_EMP=B.CD_EMP AND A.CD_GVT=B.GAV "
    "LEFT JOIN EST_PROD_GVT_PRC_FILIAL C ON C.CD_EMP=A.CD_EMP AND C.CD_GVT=A.CD_GVT";
// Alias D is the extra join here; the EST_PROD_PRT condition adds its CD_EMP to the sum.
const char* const kFromPrt =
    " EST_PROD_PRT A LEFT JOIN EST_PROD_CPL B ON A.CD_EMP=B.CD_EMP AND A.CD_PRT=B.PRAT "
    "LEFT JOIN EST_PROD_PRT_PRC_FILIAL C ON C.CD_EMP=A.CD_EMP AND C.CD_PRT=A.CD_PRT "
    "LEFT JOIN EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL D ON D.CD_EMP=A.CD_EMP AND D.CD_PRT=A.CD_PRT";

} // namespace

const std::vector<RegraCadastro>& RegrasCadastro()
{
    // Each row fills RegraCadastro by position, so a member added in the middle of the struct
    // shifts the values. In the in-use conditions ISNULL turns an unmatched join into 0; with one
    // match for company 3 the sum is 3, above 0, and the row counts as in use.
    static const std::vector<RegraCadastro> regras = {
        {"PG_TP_FORN", TipoRegra::TipoFornecedor, true, false, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"BC_BANCO", TipoRegra::Banco, true, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
        {"PRC_GRP_ECON", TipoRegra::GrupoEconomico, true, false, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"EST_ARV_MERC_PAPEL", TipoRegra::Papel, true, false, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        {"PRC_REGIAO_FISCAL", TipoRegra::RegiaoFiscal, true, true, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {"GLB_ESPECIALIDADES", TipoRegra::Especialidade, true, true, nullptr, nullptr, nullptr, nullptr,
         nullptr, nullptr},
        {"EST_PROD_DEPARTAMENTO_ECOMMERCE", TipoRegra::Ecommerce, false, false, "CD_DPTO", "DS_DPTO", nullptr,
         nullptr, nullptr, nullptr},
        {"EST_PROD_CATEGORIA_ECOMMERCE", TipoRegra::Ecommerce, false, false, "CD_CATEG", "DS_CATEG", nullptr,
         nullptr, nullptr, nullptr},
        {"EST_PROD_SUB_CATEGORIA_ECOMMERCE", TipoRegra::Ecommerce, false, false, "CD_SUB_CATEG",
         "DS_SUB_CATEG", nullptr, nullptr, nullptr, nullptr},
        {"EST_PROD_GVT", TipoRegra::EmUso, false, false, nullptr, nullptr, " TOP 1 A.CD_GVT", kFromGvt,
         " AND (ISNULL(B.CD_EMP,0) + ISNULL(C.CD_EMP,0)) > 0", " AND A.CD_GVT = "},
        {"EST_PROD_PRT", TipoRegra::EmUso, false, false, nullptr, nullptr, " TOP 1 A.CD_PRT", kFromPrt,
         " AND (ISNULL(B.CD_EMP,0) + ISNULL(C.CD_EMP,0) + ISNULL(D.CD_EMP,0)) > 0", " AND A.CD_PRT = "},
        {"EST_PROD_PRECO_DESC_CLAS_CLIENTE", TipoRegra::PrecoDesconto, false, false, nullptr, nullptr,
         nullptr, nullptr, nullptr, nullptr},
    };
    return regras;
}

const std::vector<ReferenciaCadastro>& ReferenciasDaTabela(const std::string& tabela)
{
    // The tables of the menu "&Cadastro" and where their codes are held; the master tables of the
    // other items (supplier types, paper roles, specialties, e-commerce trees, price classes) have
    // no column holding their code elsewhere.
    static const std::map<std::string, std::vector<ReferenciaCadastro>> referencias = {
        {"BC_BANCO",
         {{"PG_CRED", "CD_BC", true},
          {"PRC_FILIAL", "CD_BC", true},
          {"BC_CONTAS", "CD_BC", true},
          {"PG_DEB_PAGFOR_LOTE", "CD_BC", true},
          {"PG_DEB_PAGFOR_CONTROLE", "CD_BC", true},
          {"PG_CRED_DAR_FORN_DESP_REC", "CD_BANCO", true}}},
        {"PRC_GRP_ECON",
         {{"PRC_GRP_ECON_PRC_FILIAL", "CD_GRP_ECON", false},
          {"GLB_USU_PRC_GRP_ECON", "CD_GRP_ECON", false},
          {"BC_CONTAS_PRC_GRP_ECON", "CD_GRP_ECON", false},
          {"BC_LANC_PDV_VD_FECHA_MOV_TES", "CD_GRP_ECON", false},
          {"RC_CLI_CONV_GLOSA", "CD_GRP_ECON", false},
          {"RC_CLI_CONV_GLOSA_PG_DESP_RAT", "CD_GRP_ECON", false},
          {"RC_CLI_CONV_GLOSA_BC_LANC", "CD_GRP_ECON", false},
          {"RC_CLI_CONV_GLOSA_RC_CRED", "CD_GRP_ECON", false}}},
        {"PRC_REGIAO_FISCAL", {{"PRC_REGIAO_FISCAL_PRC_FILIAL", "CD_REGIAO_FISCAL", false}}},
        {"EST_PROD_GVT", {{"EST_PROD_CPL", "GAV", true}, {"EST_PROD_GVT_PRC_FILIAL", "CD_GVT", true}}},
        {"EST_PROD_PRT",
         {{"EST_PROD_CPL", "PRAT", true},
          {"EST_PROD_PRT_PRC_FILIAL", "CD_PRT", true},
          {"EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL", "CD_PRT", true}}},
    };
    // The function returns a reference, so the "no references" answer needs an object that
    // outlives the call; callers can loop over it without a test.
    static const std::vector<ReferenciaCadastro> nenhuma;
    const auto it = referencias.find(tabela);
    return it == referencias.end() ? nenhuma : it->second;
}

const RegraCadastro* RegraDaTabela(const std::string& tabela)
{
    // The comparison is exact, so "bc_banco" finds nothing. The pointer aims into the static list
    // and must not be deleted.
    for (const RegraCadastro& r : RegrasCadastro())
        if (tabela == r.tabela) return &r;
    return nullptr;
}

ParametrosCadastro InterpretaParametrosCadastro(const std::string& parametros)
{
    const std::vector<std::string> c = divide(parametros);
    // Indexes 0 to 9 are read below without another check. An eleventh field is optional, and
    // further ones are ignored.
    if (c.size() < 10)
        throw ErroSistema(kErroIndice,
                          "Subscrito fora do intervalo: a cadeia de parâmetros tem " +
                              std::to_string(c.size()) + " campos, são precisos 10.",
                          "GLB_COMUM");
    ParametrosCadastro p;
    p.entidade = c[0];
    p.titulo = c[1];
    p.artigo = c[2];
    p.tabela = c[3];
    p.campoCodigo = c[4];
    p.mascaraCodigo = c[5];
    p.campoDescricao = c[6];
    p.tamanhoDescricao = c[7];
    long long global = 0;
    // The range test comes before the cast to int, so the narrowing cannot change the value.
    if (!numero(c[8], global) || global < 0 || global > 255)
        throw ErroSistema(kErroTipo, "Tipo incompatível: tabela global \"" + c[8] + "\"", "GLB_COMUM");
    p.tabelaGlobal = static_cast<int>(global);
    p.camposExtras = booleano(c[9], "campos extras");
    // The size test must stay on the left, as it guards c[10]. A missing field means false, but a
    // trailing comma yields an empty eleventh field, which raises error 13.
    p.mantemCaixa = c.size() > 10 && booleano(c[10], "mantém caixa");
    identificador(p.tabela, "a tabela");
    identificador(p.campoCodigo, "a coluna do código");
    identificador(p.campoDescricao, "a coluna da descrição");
    long long tamanho = 0;
    // A blank length is accepted; otherwise it must be a positive integer. The number is only a
    // check, since the field itself stays text.
    if (!apara(p.tamanhoDescricao).empty() && (!numero(p.tamanhoDescricao, tamanho) || tamanho <= 0))
        throw ErroSistema(kErroTipo, "Tipo incompatível: tamanho \"" + p.tamanhoDescricao + "\"",
                          "GLB_COMUM");
    // Looked up after the name check; null means a table without rules, which is still accepted as
    // long as it asks for no extra columns.
    const RegraCadastro* regra = RegraDaTabela(p.tabela);
    if (p.camposExtras && !(regra && regra->camposExtras))
        throw ErroSistema(kErroArgumento, "A tabela " + p.tabela + " não tem campos extras neste cadastro.",
                          "GLB_COMUM");
    // global() reads tabelaGlobal, so that field has to be set before this test.
    if (regra && regra->somenteGlobal && !p.global())
        throw ErroSistema(kErroArgumento, "A tabela " + p.tabela + " é global: não tem coluna de empresa.",
                          "GLB_COMUM");
    return p;
}

const std::vector<std::string>& ItensStatus()
{
    // The position in the list equals the code at the start of the text, here and in the lists
    // below.
    static const std::vector<std::string> itens = {"0 - Ativo", "1 - Inativo"};
    return itens;
}

const std::vector<std::string>& ItensTipoFornecedor()
{
    static const std::vector<std::string> itens = {
        "0 - Mercadorias", "1 - Serviços", "2 - Energia",      "3 - Gas",          "4 - Telefone",
        "5 - Outros",      "6 - Água",     "7 - Não Definido", "8 - Não Definido", "9 - Não Definido"};
    return itens;
}

const std::vector<std::string>& ItensPapel()
{
    static const std::vector<std::string> itens = {"0 - Normal", "1 - Papel especial (necessário permissão)"};
    return itens;
}

const std::vector<std::string>& ItensRegime()
{
    // Entry 0 carries no number, yet it holds position 0, so the positions still match the codes
    // TextoRegime uses.
    static const std::vector<std::string> itens = {"<< Não definido >>", "1 - Simples Nacional",
                                                   "2 - Simples Nacional - Excesso", "3 - Lucro Presumido",
                                                   "4 - Lucro Real"};
    return itens;
}

const std::vector<std::string>& ItensSimNao()
{
    static const std::vector<std::string> itens = {"0 - Não", "1 - Sim"};
    return itens;
}

std::string TextoRegime(long long regime)
{
    static const char* const textos[] = {"Não definido", "Simples Nacional", "Simples Nacional - Excesso",
                                         "Lucro Presumido", "Lucro Real"};
    // The range test protects the array access: 4 gives "Lucro Real", while -1 and 5 give "".
    return regime >= 0 && regime <= 4 ? textos[regime] : "";
}

std::string TextoSimNao(long long valor)
{
    return valor == 0 ? "Não" : valor == 1 ? "Sim" : "";
}

} // namespace ambrel
