// The state table and the block 0 registers 0140, 0111 and 0110, which no file writes.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "taxfiles/livro/linha_livro.h"

#include <array>

namespace ambrel::fiscal {

namespace {

// Looks up Brazilian states in a fixed table and builds register lines from the company's own
// database rows. Each register writer runs one query on gCodEmpresa, returns without writing when
// no row comes back, and otherwise fills a Registro in field order and hands it to escreveLinha.
// 0111 and 0110 go through one shared writer and differ just in the code passed to it. The 0140
// writer also changes shared state: it clears g.mUltimaLinha and sets g.mUfFilial.
struct Estado {
    const char* uf;
    const char* nome; // as the table spells it
    const char* capitalIbge;
};

// The size is fixed at 27: a missing row would leave null pointers at the end, which the
// comparison in BuscaDadosIBGE must not meet.
constexpr std::array<Estado, 27> kEstados = {{
    {"RO", "RONDONIA", "1100205"},
    {"AC", "ACRE", "1200401"},
    {"AM", "AMAZONAS", "1302603"},
    {"RR", "RORAIMA", "1400100"},
    {"PA", "PARA", "1501402"},
    {"AP", "AMAPA", "1600105"},
    {"TO", "TOCANTIS", "1721000"},
    {"MA", "MARANHAO", "2111300"},
    {"PI", "PIAUI", "2211001"},
    {"CE", "CEARA", "2304400"},
    {"RN", "RIO GRANDE DO NORTE", "2408102"},
    {"PB", "PARAIBA", "2507507"},
    {"PE", "PERNANBUCO", "2611606"},
    {"AL", "ALAGOAS", "2704302"},
    {"SE", "SERGIPE", "2800308"},
    {"BA", "BAHIA", "2927408"},
    {"MG", "MINAS GERAIS", "3106200"},
    {"ES", "ESPIRITO SANTO", "3205309"},
    {"RJ", "RIO DE JANEIRO", "3304557"},
    {"SP", "SAO PAULO", "3550308"},
    {"PR", "PARANA", "4106902"},
    {"SC", "SANTA CATARINA", "4205407"},
    {"RS", "RIO GRANDE DO SUL", "4314902"},
    {"MS", "MATO GROSSO DO SUL", "5002704"},
    {"MT", "MATO GROSSO", "5103403"},
    {"GO", "GOIAS", "5208707"},
    {"DF", "DISTRITO FEDERAL", "5300108"},
}};

// The inner join drops an accountant without a city in GLB_CID, so the writer then sees an empty
// result. `registro` is pasted between quotes and must stay a plain literal.
std::string SqlContabilistaCadastro(const char* registro)
{
    return std::string("SELECT '") + registro +
           "' AS REG, FP_CONTABILISTA.RZ_CONTABILISTA, FP_CONTABILISTA.CGC_CPF, FP_CONTABILISTA.CRC,"
           " FP_CONTABILISTA.CNPJ_ESCR_CONT, FP_CONTABILISTA.CEP FROM FP_CONTABILISTA"
           " INNER JOIN GLB_CID ON GLB_CID.CD_CID = FP_CONTABILISTA.CD_CID"
           " LEFT JOIN GLB_PAIS ON GLB_PAIS.CD_PAIS = GLB_CID.CD_PAIS WHERE FP_CONTABILISTA.CD_EMP = " +
           std::to_string(gCodEmpresa);
}

void EscreveCadastroContabilista(ContextoGeracao& g, const char* registro)
{
    db::Recordset rs = AbreConsulta(SqlContabilistaCadastro(registro), true);
    if (rs.eof()) return;
    const char* onde = "contabilista";
    Registro r(registro);
    // Name, CRC and office CNPJ may be NULL and become empty fields; the document and the CEP are
    // read through TextoExigido, with `onde` as their place.
    r.campo(Texto(rs["RZ_CONTABILISTA"].textoOu("")).cortado(120))
        .campoDigitos(TextoExigido(rs, "CGC_CPF", onde))
        .campo(rs["CRC"].textoOu(""))
        .campo(rs["CNPJ_ESCR_CONT"].textoOu(""))
        .campo(RemoveCaracteresEspeciais(TextoExigido(rs, "CEP", onde)));
    escreveLinha(g, r);
}

} // namespace

// `selecao` 0 gives the capital's code and any other value the name: "SP" gives "3550308" or "SAO
// PAULO". The match is exact and case-sensitive, and an unknown UF gives an empty string.
std::string BuscaDadosIBGE(std::string_view uf, int16_t selecao)
{
    for (const Estado& e : kEstados)
        if (uf == e.uf) return selecao != 0 ? e.nome : e.capitalIbge;
    return {};
}

std::string SqlLivro0140()
{
    // Left joins keep the company's row even when its city or municipality link is absent; the
    // municipality code then reads 0.
    return "SELECT '0140' AS REG, '1' AS COD_EST, PRC_EMP.RZ_EMP AS NOME, PRC_EMP.CGC_EMP AS CNPJ,"
           " PRC_EMP.INSC_EST AS IE, GLB_CID.UF, ISNULL(GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA, 0) AS"
           " COD_MUNICIPIO_SINTEGRA, PRC_EMP.INSC_MUNI, '' AS SUFRAMA FROM PRC_EMP"
           " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = PRC_EMP.CD_CID"
           " LEFT JOIN GLB_PAIS ON GLB_PAIS.CD_PAIS = GLB_CID.CD_PAIS"
           " LEFT JOIN GLB_CID_GLB_MUNICIPIO ON GLB_CID_GLB_MUNICIPIO.CD_CID = GLB_CID.CD_CID"
           " LEFT JOIN GLB_MUNICIPIO ON GLB_MUNICIPIO.CD_MUNICIPIO = GLB_CID_GLB_MUNICIPIO.CD_MUNICIPIO"
           " WHERE PRC_EMP.CD_EMP = " +
           std::to_string(gCodEmpresa) + " ORDER BY PRC_EMP.CD_EMP";
}

void GeraReg0140_Cad_Estabelecimento(ContextoGeracao& g)
{
    // Cleared before the query, so that a company without a row does not leave an earlier line
    // here.
    g.mUltimaLinha.clear();
    db::Recordset rs = AbreConsulta(SqlLivro0140(), true);
    if (rs.eof()) return;
    const char* onde = "cadastro da empresa";
    const std::string uf = TextoExigido(rs, "UF", onde);
    Registro r("0140");
    r.campo("1")
        .campo(rs["NOME"].textoOu(""))
        .campoDigitos(TextoExigido(rs, "CNPJ", onde))
        .campo(uf)
        .campoDigitos(TextoExigido(rs, "IE", onde))
        .campo(rs["COD_MUNICIPIO_SINTEGRA"].textoOu("0"))
        .campo(rs["INSC_MUNI"].textoOu(""))
        .campoVazio();
    // Set after the fields are built: an exception while reading them leaves the previous UF in
    // place.
    g.mUfFilial = uf;
    escreveLinha(g, r);
}

void GeraReg0111_Receita_Bruta_Mensal(ContextoGeracao& g)
{
    EscreveCadastroContabilista(g, "0111");
}

void GeraReg_Sped_0110_Apur_Cont_Social(ContextoGeracao& g)
{
    EscreveCadastroContabilista(g, "0110");
}

} // namespace ambrel::fiscal
