// Queries of the SPED opening registers and the accountant, and the writers built on them.
#include "taxfiles/sped/block0/abertura_sql.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/sped/blockC/documentos_c.h"

namespace ambrel::fiscal {

namespace {

// NULL stays apart from empty text: a NULL column gives nullopt, a column holding '' gives an
// empty string. The line mappings depend on this, as Registro0100 does when it writes an empty
// field for a missing COD_IBGE.
std::optional<std::string> texto(const db::Recordset& rs, std::string_view coluna)
{
    db::Campo c = rs[coluna];
    if (c.nulo()) return std::nullopt;
    return c.texto();
}

} // namespace

// The company comes from the global gCodEmpresa, so that must be set before the call. The joins
// are all LEFT, so a branch with no city or municipality link still returns its row: UF is then
// NULL and COD_MUNICIPIO_SINTEGRA reads 0. LeDadosFilial0000 fetches the columns by these exact
// names, END_FILILAL included, so a rename has to be made in both places.
std::string SqlAbertura0000(int16_t filial)
{
    return "SELECT PRC_FILIAL.RZ_FILIAL, PRC_FILIAL.CGC, GLB_CID.UF,"
           " ISNULL(GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA, 0) AS COD_MUNICIPIO_SINTEGRA,"
           " PRC_FILIAL.NM_FANT, PRC_FILIAL.CEP, PRC_FILIAL.END_FILILAL, PRC_FILIAL.BAIRRO, PRC_FILIAL.TEL,"
           " PRC_FILIAL.FAX, PRC_FILIAL.EMAIL, PRC_FILIAL.INSC_EST, PRC_FILIAL.INSC_MUNI,"
           " PRC_FILIAL.PERFIL_SPED_FISCAL, '' AS NUMERO, '' AS COMPL"
           " FROM PRC_FILIAL"
           " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = PRC_FILIAL.CD_CID"
           " LEFT JOIN GLB_PAIS ON GLB_PAIS.CD_PAIS = GLB_CID.CD_PAIS"
           " LEFT JOIN GLB_CID_GLB_MUNICIPIO ON GLB_CID_GLB_MUNICIPIO.CD_CID = GLB_CID.CD_CID"
           " LEFT JOIN GLB_MUNICIPIO ON GLB_MUNICIPIO.CD_MUNICIPIO = GLB_CID_GLB_MUNICIPIO.CD_MUNICIPIO"
           " WHERE PRC_FILIAL.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND PRC_FILIAL.CD_FILIAL = " + std::to_string(filial);
}

// The key is the one text value in the statement and goes in through TextoSql; company and branch
// are integers and are concatenated directly.
std::string SqlConfiguracaoFilial(int16_t empresa, int16_t filial, std::string_view chave)
{
    return "SELECT VALOR FROM PRC_FILIAL_CONFIG WHERE CD_EMP = " + std::to_string(empresa) +
           " AND CD_FILIAL = " + std::to_string(filial) + " AND CD_CHAVE = " + TextoSql(chave);
}

// The INNER JOIN drops a flagged accountant whose CD_CID is NULL or unknown to GLB_CID, and
// ExigeCidadeContabilista later looks for exactly those rows. A missing municipality only leaves
// COD_IBGE NULL, which is why that column has no ISNULL. A NULL FLAG_SPED counts as not flagged.
std::string SqlContabilista0100(int16_t empresa)
{
    return "SELECT ISNULL(FP_CONTABILISTA.RZ_CONTABILISTA, '') AS RZ_CONTABILISTA,"
           " ISNULL(FP_CONTABILISTA.CGC_CPF, '') AS CGC_CPF, ISNULL(FP_CONTABILISTA.CRC, '') AS CRC,"
           " ISNULL(FP_CONTABILISTA.CEP, '') AS CEP,"
           " ISNULL(FP_CONTABILISTA.END_CONTABILISTA, '') AS END_CONTABILISTA,"
           " ISNULL(FP_CONTABILISTA.BAIRRO, '') AS BAIRRO, ISNULL(FP_CONTABILISTA.TEL, '') AS TEL,"
           " ISNULL(FP_CONTABILISTA.FAX, '') AS FAX, ISNULL(FP_CONTABILISTA.EMAIL, '') AS EMAIL,"
           " GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA AS COD_IBGE, ISNULL(GLB_CID.UF, '') AS UF"
           " FROM FP_CONTABILISTA"
           " INNER JOIN GLB_CID ON GLB_CID.CD_CID = FP_CONTABILISTA.CD_CID"
           " LEFT JOIN GLB_CID_GLB_MUNICIPIO ON GLB_CID_GLB_MUNICIPIO.CD_CID = GLB_CID.CD_CID"
           " LEFT JOIN GLB_MUNICIPIO ON GLB_MUNICIPIO.CD_MUNICIPIO = GLB_CID_GLB_MUNICIPIO.CD_MUNICIPIO"
           " WHERE FP_CONTABILISTA.CD_EMP = " +
           std::to_string(empresa) + " AND ISNULL(FP_CONTABILISTA.FLAG_SPED, 0) = 1";
}

std::optional<DadosFilial0000> LeDadosFilial0000(db::Conexao& con, int16_t filial)
{
    db::Recordset rs = con.consulta(SqlAbertura0000(filial));
    if (rs.eof()) return std::nullopt;
    DadosFilial0000 d;
    d.CD_FILIAL = filial;
    d.RZ_FILIAL = texto(rs, "RZ_FILIAL");
    d.CGC = texto(rs, "CGC");
    d.UF = texto(rs, "UF");
    d.COD_MUNICIPIO_SINTEGRA = texto(rs, "COD_MUNICIPIO_SINTEGRA");
    d.NM_FANT = texto(rs, "NM_FANT");
    d.CEP = texto(rs, "CEP");
    d.END_FILILAL = texto(rs, "END_FILILAL");
    d.BAIRRO = texto(rs, "BAIRRO");
    d.TEL = texto(rs, "TEL");
    d.FAX = texto(rs, "FAX");
    d.EMAIL = texto(rs, "EMAIL");
    d.INSC_EST = texto(rs, "INSC_EST");
    d.INSC_MUNI = texto(rs, "INSC_MUNI");
    d.PERFIL_SPED_FISCAL = texto(rs, "PERFIL_SPED_FISCAL");
    return d;
}

// Text columns fall back to an empty string, while COD_IBGE goes through texto() so that its NULL
// reaches Registro0100.
std::optional<DadosContabilista0100> LeDadosContabilista0100(db::Conexao& con, int16_t empresa)
{
    db::Recordset rs = con.consulta(SqlContabilista0100(empresa));
    if (rs.eof()) return std::nullopt;
    DadosContabilista0100 d;
    d.RZ_CONTABILISTA = rs["RZ_CONTABILISTA"].textoOu("");
    d.CGC_CPF = rs["CGC_CPF"].textoOu("");
    d.CRC = rs["CRC"].textoOu("");
    d.CEP = rs["CEP"].textoOu("");
    d.END_CONTABILISTA = rs["END_CONTABILISTA"].textoOu("");
    d.BAIRRO = rs["BAIRRO"].textoOu("");
    d.TEL = rs["TEL"].textoOu("");
    d.FAX = rs["FAX"].textoOu("");
    d.EMAIL = rs["EMAIL"].textoOu("");
    d.COD_IBGE = texto(rs, "COD_IBGE");
    d.UF = rs["UF"].textoOu("");
    return d;
}

ResultadoAbertura GeraReg_Sped_0000_Abertura(ContextoGeracao& g, const OpcoesGeracao& opcoes,
                                             db::Conexao& con, int16_t filial)
{
    // Cleared before the first query, so an error raised below cannot leave the line of an earlier
    // register in mUltimaLinha.
    g.mUltimaLinha.clear();
    std::optional<DadosFilial0000> d = LeDadosFilial0000(con, filial);
    // Checked before g takes any branch data and before any line is written, so a branch without a
    // row adds nothing to the file.
    if (!d)
        throw ErroSistema(kErroBancoDados,
                          "A filial " + std::to_string(filial) +
                              " não tem cadastro (PRC_FILIAL): o arquivo SPED desta filial não foi gerado.",
                          "GeraReg_Sped_0000_Abertura");
    // Has to come before the profile test below, which reads the mPerfilSped of this branch.
    AplicaDadosFilial(g, *d);
    ResultadoAbertura r;
    // For any other profile the setting is not queried and r keeps its nullopt, which tells the
    // window to leave the label alone.
    if (g.mPerfilSped == "A") {
        db::Recordset rs =
            con.consulta(SqlConfiguracaoFilial(gCodEmpresa, filial, "FLAG_CPF_CUPOM_SPED_FISCAL"));
        // A missing setting row gives 0, and a NULL VALOR is interpreted as empty text. The label
        // is shown for the value 1 and hidden for every other value.
        g.mCpfCupom = rs.eof() ? 0 : ValorFlagCpfCupom(rs["VALOR"].textoOu(""));
        r.LBL_CPF_REG_C460_visivel = g.mCpfCupom == 1;
    }
    // The lines are written last, once mCpfCupom is settled, so a settings query that fails stops
    // the run before 0000 is written.
    EscreveAbertura(g, opcoes, *d);
    return r;
}

// The WHERE is the complement of the city join in SqlContabilista0100: it finds flagged
// accountants that the join drops. ORDER BY with TOP 1 picks the first by name when several
// qualify. The branch number serves only the message, since accountants belong to the company.
void ExigeCidadeContabilista(db::Conexao& con, int16_t empresa, int filial)
{
    db::Recordset rs = con.consulta(
        "SELECT TOP 1 RZ_CONTABILISTA, CD_CID FROM FP_CONTABILISTA WHERE CD_EMP = " +
        std::to_string(empresa) +
        " AND ISNULL(FLAG_SPED, 0) = 1 AND (CD_CID IS NULL OR NOT EXISTS (SELECT 1 FROM GLB_CID C WHERE"
        " C.CD_CID = FP_CONTABILISTA.CD_CID)) ORDER BY RZ_CONTABILISTA");
    // No such row means that no accountant is flagged at all, which is not an error here.
    if (rs.eof()) return;
    const std::string contabilista =
        " (FP_CONTABILISTA) do contabilista \"" + rs["RZ_CONTABILISTA"].textoOu("sem nome") + "\" da filial " +
        std::to_string(filial);
    // The two causes get separate messages: a NULL city has no code to show, while a code without
    // a GLB_CID row is quoted below. The NULL case must be ruled out first because the second
    // message reads CD_CID as text.
    if (rs["CD_CID"].nulo())
        throw ErroSistema(kErroValorNulo,
                          "Valor nulo na coluna CD_CID" + contabilista + ": o arquivo não pode ser gerado.",
                          "GeraReg_Sped_0100_Contabilista");
    throw ErroSistema(kErroValorNulo,
                      "Código " + rs["CD_CID"].texto() + " na coluna CD_CID" + contabilista +
                          " sem cadastro em GLB_CID: o arquivo não pode ser gerado.",
                      "GeraReg_Sped_0100_Contabilista");
}

bool GeraReg_Sped_0100_Contabilista(ContextoGeracao& g, db::Conexao& con)
{
    std::optional<DadosContabilista0100> d = LeDadosContabilista0100(con, gCodEmpresa);
    // The city check runs only after an empty read, so it costs no query when an accountant was
    // found.
    if (!d) {
        // no line read: a marked accountant that the join to its city dropped is named
        ExigeCidadeContabilista(con, gCodEmpresa, g.mFilialAtual);
        return false;
    }
    EscreveContabilista(g, *d);
    return true;
}

} // namespace ambrel::fiscal
