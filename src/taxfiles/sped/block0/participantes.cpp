// SPED participant register 0150: the participant queries and the two writers.
//
// Invariant: one line per participant code in a file. The rows come ordered by code (the database's
// case-insensitive order) and, within a code, by source in the order the sources are listed and then
// by their columns, so the row that gives a code's line is always the same one.
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/percorre_registros.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/block1/cartoes_sql.h"

namespace ambrel::fiscal {

namespace {

// Selected economic groups as an IN list, or empty when none is selected.
std::string gruposSql(const OpcoesGeracao& o)
{
    return o.LST_GRP_ECON.empty() ? std::string() : ListaCodigosSql(o.LST_GRP_ECON);
}

// The code of a document participant as every register repeats it: TIPO_PART + "-" + number.
std::string codigoDocumento()
{
    const std::string c = Concat();
    return "CAST(TIPO_PART AS VARCHAR) " + c + " '-' " + c + " CAST(COD_PART AS VARCHAR)";
}

std::string codigoCliente(std::string_view coluna)
{
    const std::string c = Concat();
    return "'CLI' " + c + " '-' " + c + " CAST(" + std::string(coluna) + " AS VARCHAR)";
}

// Entry documents of the staging table.
std::string fonteEntradas(const OpcoesGeracao& o, const std::string& filiais, bool servicos,
                          bool semDenegadas, bool exportacao)
{
    std::string s = "SELECT " + codigoDocumento() +
                    " AS ID_PARTICIPANTE, NOME_PART, ISNULL(CGC_CPF, '') AS CGC_CPF,"
                    " ISNULL(INSC_EST, '') AS INSC_EST, COD_IBGE, ENDERECO, BAIRRO, '' AS NUMERO, CD_PAIS,";
    if (exportacao) s += " 0 AS CONS_FINAL,";
    s += " 1 AS ORDEM_FONTE FROM #ENTRADAS_C100 WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
         " AND CD_FILIAL IN (" + filiais + ") AND " + PeriodoSql("DT_ENT_SAI", o) + " AND STS_NF = 0";
    if (!servicos) s += " AND TP_MOV <> 32";
    if (semDenegadas) s += " AND " + SemDenegadaInutilizadaSql("");
    return s;
}

// Output invoices: the delivery address of the invoice wins over the participant's own.
std::string fonteSaidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                        bool servicos, bool semDenegadas, bool exportacao)
{
    // a source of the participants' UNION: over a list of branches one part a branch (UniaoFiliaisSql)
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            std::string s = codigoDocumento() +
                            " AS ID_PARTICIPANTE, NOME_PART, ISNULL(CGC_CPF, '') AS CGC_CPF, "
                            "ISNULL(INSC_EST, '') AS INSC_EST,"
                            " CASE WHEN ISNULL(CD_CID_DESTINATARIO, 0) = 0 THEN COD_IBGE ELSE "
                            "COD_IBGE_MUNICIPIO_DESTINATARIO END"
                            " AS COD_IBGE,"
                            " CASE WHEN END_DESTINATARIO IS NULL OR END_DESTINATARIO = '' THEN ENDERECO ELSE "
                            "END_DESTINATARIO END"
                            " AS ENDERECO,"
                            " CASE WHEN BAIRRO_DESTINATARIO IS NULL OR BAIRRO_DESTINATARIO = '' THEN BAIRRO"
                            " ELSE BAIRRO_DESTINATARIO END AS BAIRRO, '' AS NUMERO, CD_PAIS,";
            if (exportacao) s += " 0 AS CONS_FINAL,";
            s += " 2 AS ORDEM_FONTE FROM V_SPED_EST_NF_SAI WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
                 " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT_SAI", o) + " AND STS_NF = 0";
            if (!servicos) s += " AND TP_MOV <> 32";
            if (!g.mBloqueiaNfSaiSemChave.empty()) s += " AND " + ComChaveOuPapelSql("");
            if (semDenegadas) s += " AND " + SemDenegadaInutilizadaSql("");
            return s;
        },
        FormaFiliais().semRepetidas());
}

// The client columns of the card and point-of-sale sources. In the export variant a final consumer
// is written with the document number of the sale.
std::string colunasCliente(bool exportacao)
{
    std::string s = exportacao ? " " + DocumentoClienteSql("PDV_VD.CGC_CPF") + " AS CGC_CPF,"
                               : " ISNULL(RC_CLI.CGC_CPF, '') AS CGC_CPF,";
    s += " ISNULL(RC_CLI.INSC_EST, '') AS INSC_EST,"
         " CAST(ISNULL(GLB_MUNICIPIO.COD_MUNICIPIO_SINTEGRA, 0) AS VARCHAR) AS COD_IBGE,"
         " ISNULL(RC_CLI.END_CLI, '') AS ENDERECO, ISNULL(RC_CLI.BAIRRO, '') AS BAIRRO,"
         " ISNULL(RC_CLI.NUMERO, '') AS NUMERO, GLB_CID.CD_PAIS,";
    if (exportacao) s += " " + ConsumidorFinalClienteSql() + " AS CONS_FINAL,";
    return s;
}

const char* kJoinMunicipioCliente =
    " LEFT JOIN GLB_CID ON GLB_CID.CD_CID = RC_CLI.CD_CID"
    " LEFT JOIN GLB_CID_GLB_MUNICIPIO ON GLB_CID_GLB_MUNICIPIO.CD_CID = GLB_CID.CD_CID"
    " LEFT JOIN GLB_MUNICIPIO ON GLB_MUNICIPIO.CD_MUNICIPIO = GLB_CID_GLB_MUNICIPIO.CD_MUNICIPIO";

// The clients that stand for the card administrators of the period's card sales (the filter of the
// 1600 and 1601 registers, so that each of their participants is declared here).
std::string fonteCartoes(const OpcoesGeracao& o, const std::string& filiais, bool exportacao)
{
    const FontePagamentosCartao f = PagamentosCartaoSql(o, filiais, &o.LST_GRP_ECON, "0, 1, 2, 3");
    return "SELECT " + codigoCliente("RC_ADM_CARTAO_RC_CLI.CD_CLI") +
           " AS ID_PARTICIPANTE, RC_CLI.RZ_CLI AS NOME_PART," + colunasCliente(exportacao) +
           " 3 AS ORDEM_FONTE FROM PDV_VD" + f.joins + kJoinMunicipioCliente + " WHERE " + f.condicao;
}

// Export variant: the client of every point-of-sale sale of the period (cancelled NFC-e sales included).
std::string fonteVendasPdv(const OpcoesGeracao& o, const std::string& filiais, const std::string& grupos)
{
    // a source of the participants' UNION: over a list of branches one part a branch (UniaoFiliaisSql)
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            return codigoCliente("PDV_VD.CD_CLI") + " AS ID_PARTICIPANTE, RC_CLI.RZ_CLI AS NOME_PART," +
                   colunasCliente(true) +
                   " 4 AS ORDEM_FONTE FROM PDV_VD"
                   " INNER JOIN PRC_GRP_ECON_PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = PDV_VD.CD_EMP"
                   " AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = PDV_VD.CD_FILIAL"
                   " INNER JOIN RC_CLI ON RC_CLI.CD_EMP = PDV_VD.CD_EMP AND RC_CLI.CD_CLI = PDV_VD.CD_CLI" +
                   std::string(kJoinMunicipioCliente) + " WHERE PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN (" +
                   grupos + ") AND PDV_VD.CD_EMP = " + std::to_string(gCodEmpresa) +
                   " AND PDV_VD.CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("PDV_VD.DT_VD", o) +
                   // the export file's NFC-e C100 names the consumer of a cancelled sale too
                   (o.CHK_REG_CANC_EXP ? " AND PDV_VD.ST_VD = 0"
                                       : " AND (PDV_VD.ST_VD = 0 OR PDV_VD.FLAG_NFCE = 1)");
        },
        FormaFiliais().semRepetidas());
}

// The union ordered by code, then source, then the row's own columns.
std::string ordenada(const std::string& uniao)
{
    return "SELECT * FROM (" + uniao +
           ") P ORDER BY ID_PARTICIPANTE COLLATE SQL_Latin1_General_CP1_CI_AS, ORDEM_FONTE, NOME_PART,"
           " CGC_CPF, INSC_EST, COD_IBGE, ENDERECO, BAIRRO, NUMERO, CD_PAIS";
}

DadosParticipante0150 leParticipante(const db::Leitor& rs)
{
    if (rs["ID_PARTICIPANTE"].nulo())
        throw ErroSistema(
            kErroBancoDados,
            "Participante sem código (TIPO_PART ou número nulo): o registro 0150 não pode ser gerado.",
            "GeraReg_Sped_0150_Participantes");
    DadosParticipante0150 d;
    d.ID_PARTICIPANTE = rs["ID_PARTICIPANTE"].texto();
    d.NOME_PART = rs["NOME_PART"].textoOu("");
    d.CGC_CPF = rs["CGC_CPF"].textoOu("");
    d.INSC_EST = rs["INSC_EST"].textoOu("");
    d.COD_IBGE = rs["COD_IBGE"].textoOu("");
    d.ENDERECO = rs["ENDERECO"].textoOu("");
    d.BAIRRO = rs["BAIRRO"].textoOu("");
    d.NUMERO = rs["NUMERO"].textoOu("");
    d.CD_PAIS = PaisParticipante(rs["CD_PAIS"].inteiroOu(0));
    return d;
}

// Runs the query and writes the first row of each code; `passa` tells the rows the export variant
// passes over (they do not take the code).
template <class Passa> void escreveParticipantes(ContextoGeracao& g, const std::string& sql, Passa passa)
{
    std::string ultimo;
    bool algum = false;
    PercorreRegistros(g, "Participantes", sql, [&](const db::Leitor& rs) {
        DadosParticipante0150 d = leParticipante(rs);
        if (passa(rs, d)) return;
        if (algum && db::ComparaLatin1CiAs(d.ID_PARTICIPANTE, ultimo) == 0) return;
        escreveLinha(g, Registro0150(d));
        ultimo = d.ID_PARTICIPANTE;
        algum = true;
    });
}

// The state registration's digits; a São Paulo rural producer's keeps its leading "P" ("P-01100424.3/002"
// is "P011004243002"), without which its check digits fail.
std::string inscricaoEstadual(std::string_view ie)
{
    const std::string aparada = Apara(ie);
    const bool produtorRural = !aparada.empty() && (aparada[0] == 'P' || aparada[0] == 'p');
    return (produtorRural ? "P" : "") + RetornaSomenteNumeros(aparada);
}

} // namespace

std::string ConsumidorFinalClienteSql()
{
    return "ISNULL(RC_CLI.CONS_FINAL, 0)";
}

std::string DocumentoClienteSql(const std::string& cpfVenda)
{
    return "CASE WHEN " + ConsumidorFinalClienteSql() + " = 1 THEN ISNULL(" + cpfVenda +
           ", '') ELSE ISNULL(RC_CLI.CGC_CPF, '') END";
}

bool ClienteDeclaradoExport(long long consFinal, std::string_view documento)
{
    return consFinal == 0 || !RetornaSomenteNumeros(documento).empty();
}

Registro Registro0150(const DadosParticipante0150& d)
{
    // A participant abroad has no CNPJ, CPF, state registration or Brazilian municipality.
    const bool brasil = d.CD_PAIS == kPaisBrasil;
    const std::string digitos = brasil ? RetornaSomenteNumeros(d.CGC_CPF) : std::string();
    Registro r("0150");
    // NOME holds at most 100 characters in the layout: a longer name makes the file invalid.
    r.campo(d.ID_PARTICIPANTE)
        .campo(Texto(d.NOME_PART).aparado().cortado(100))
        .campo(formataPais(d.CD_PAIS))
        .campo(digitos.size() == 14 ? digitos : std::string())
        .campo(digitos.size() == 11 ? digitos : std::string())
        .campo(brasil ? inscricaoEstadual(d.INSC_EST) : std::string())
        .campo(brasil ? formataCodigo(d.COD_IBGE, "0000000") : std::string())
        .campo("000000000")
        .campo(Texto(d.ENDERECO).aparado().cortado(60).aparado())
        .campo(Texto(d.NUMERO).aparado())
        .campoVazio()
        .campo(Texto(d.BAIRRO).limpo().aparado().cortado(60));
    return r;
}

std::string Sql0150(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const bool exportacao = g.mGeraExportacao == 1;
    const bool blocoB = g.mGeraBlocoB == 1;
    // A denied or unused document's C100 names no participant (COD_SIT 04, 05), so it declares none.
    std::string s = fonteEntradas(o, lista, exportacao || blocoB || g.mEnviaNfeServicosEntC100 == 1, true, false) +
                    " UNION " + fonteSaidas(g, o, lista, exportacao || blocoB, true, false);
    const std::string grupos = gruposSql(o);
    if (g.mCodVersao != "016" && o.OPT_IND_CART_SIM && !grupos.empty())
        s += " UNION " + fonteCartoes(o, lista, false);
    return ordenada(s);
}

std::string Sql0150Export(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const bool blocoB = g.mGeraBlocoB == 1;
    const bool semDenegadas = g.mBloqueiaDenegadaInutilizada == 1;
    std::string s = fonteEntradas(o, lista, blocoB || g.mEnviaNfeServicosEntC100 == 1, semDenegadas, true) +
                    " UNION " + fonteSaidas(g, o, lista, blocoB, semDenegadas, true);
    const std::string grupos = gruposSql(o);
    if (!grupos.empty()) {
        if (o.OPT_IND_CART_SIM) s += " UNION " + fonteCartoes(o, lista, true);
        s += " UNION " + fonteVendasPdv(o, lista, grupos);
    }
    return ordenada(s);
}

void GeraReg_Sped_0150_Participantes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais)
{
    escreveParticipantes(g, Sql0150(g, o, filiais),
                         [](const db::Leitor&, const DadosParticipante0150&) { return false; });
}

void GeraReg_Sped_0150_Participantes_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                            std::string_view filiais)
{
    escreveParticipantes(
        g, Sql0150Export(g, o, filiais), [](const db::Leitor& rs, const DadosParticipante0150& d) {
            return !ClienteDeclaradoExport(rs["CONS_FINAL"].inteiroOu(0), d.CGC_CPF);
        });
}

} // namespace ambrel::fiscal
