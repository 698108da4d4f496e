// The entry-document staging table #ENTRADAS_C100 and the statements that create and fill it.
#include "taxfiles/sped/entradas_c100.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

namespace {

// The procedure stages every company's documents of the branches; the run's company alone is its file's.
std::string empresaEntradas()
{
    return "CD_EMP = " + std::to_string(gCodEmpresa);
}

} // namespace

const std::vector<ColunaEntradas>& ColunasEntradasC100()
{
    static const std::vector<ColunaEntradas> colunas = {
        {"CD_EMP", "INT"},
        {"CD_FILIAL", "INT"},
        {"CD_DOC", "INT"},
        {"IND_OPER", "INT"},
        {"IND_EMIT", "INT"},
        {"CD_ORIG", "INT NULL"},
        {"COD_MOD", "VARCHAR(30)"},
        {"TP_SR_NFE", "INT"},
        {"SERIE", "VARCHAR(100)"},
        {"NR_DOC", "INT"},
        {"CHAVE_NFE", "VARCHAR(150)"},
        {"DT_EMI_NF", "DATETIME NULL"},
        {"DT_ENT_SAI", "DATETIME NULL"},
        {"VLR_NF", "MONEY"},
        {"IND_PAGTO", "INT"},
        {"VLR_DESC", "MONEY"},
        {"VLR_ABAT", "MONEY"},
        {"VLR_MERC", "MONEY NULL"},
        {"TP_FRETE", "INT"},
        {"VLR_FRETE", "MONEY"},
        {"VLR_SEG", "MONEY"},
        {"VLR_OUTRAS_DESP_CAB", "MONEY"},
        {"VLR_BASE_ICMS_CAB", "MONEY NULL"},
        {"VLR_ICMS_CAB", "MONEY NULL"},
        {"VLR_BASE_ICMS_SUBS_CAB", "MONEY"},
        {"VLR_ICMS_SUBS_CAB", "MONEY"},
        {"VLR_IPI_CAB", "MONEY"},
        {"VLR_ISENTAS_CAB", "MONEY"},
        {"CGC_CPF", "VARCHAR(30)"},
        {"STS_NF", "INT"},
        {"VLR_SERV_NT", "MONEY"},
        {"VLR_BASE_ISSQN_CAB", "MONEY"},
        {"VLR_ISSQN_CAB", "MONEY"},
        {"VLR_BASE_IRRF_CAB", "MONEY"},
        {"VLR_IRRF_CAB", "MONEY"},
        {"CD_TRANSP", "INT"},
        {"QT_VOL", "MONEY"},
        {"PESO_BRT", "MONEY"},
        {"PESO_LIQ", "MONEY"},
        {"POSSUI_DUPL", "INT"},
        {"TP_MOV", "INT"},
        {"TP_MOV_OP_TRANSA", "INT"},
        {"DEST_ORIG", "INT"},
        {"TIPO_PART", "VARCHAR(30)"},
        {"NUM_ITEM", "INT"},
        {"COD_ITEM", "INT"},
        {"TIPO_ITEM", "INT"},
        {"DS_PROD", "VARCHAR(200)"},
        {"QT_IT", "MONEY"},
        {"VLR_IT", "MONEY"},
        {"VLR_ITEM", "MONEY NULL"},
        {"CST_ICMS", "VARCHAR(80)"},
        {"TRIB_FC_ELETRONICO", "VARCHAR(100)"},
        {"CFOP", "VARCHAR(100)"},
        {"VLR_BASE_ICMS", "MONEY"},
        {"ALIQ_ICMS", "MONEY"},
        {"VLR_ICMS_IT", "MONEY"},
        {"VLR_BASE_SUBS", "MONEY"},
        {"VLR_ICMS_SUBS", "MONEY"},
        {"VLR_IPI_IT", "MONEY"},
        {"PERC_IPI", "MONEY"},
        {"VLR_ISENTO_IT", "MONEY"},
        {"CST_PIS", "INT"},
        {"CST_COFINS", "INT"},
        {"VLR_BASE_PIS", "MONEY"},
        {"PERC_ALIQ_PIS", "MONEY"},
        {"VLR_PIS", "MONEY"},
        {"VLR_BASE_COFINS", "MONEY"},
        {"PERC_ALIQ_COFINS", "MONEY"},
        {"VLR_COFINS", "MONEY"},
        {"VLR_OUTRAS_DESPESAS_IT", "MONEY NULL"},
        {"VLR_BASE_ISSQN", "MONEY"},
        {"VLR_ISSQN", "MONEY"},
        {"ALIQ_ISSQN", "MONEY"},
        {"COD_PART", "INT NULL"},
        {"COD_IMP_ALMOX", "INT"},
        {"LISTA_PROD", "INT NULL"},
        {"SUBS_TRIB", "INT"},
        {"SUBS_TRIB_ANT", "INT"},
        {"CD_NT_OP", "INT"},
        {"ICMS", "INT"},
        {"ICMS_RD", "INT"},
        {"FLAG_OPERADOR_LOG", "INT"},
        {"QTDE_PROD", "MONEY"},
        {"NR_LOTE", "NVARCHAR(100)"},
        {"DT_VALID", "DATETIME"},
        {"DT_FABR", "DATETIME"},
        {"VLR_TABELA", "MONEY NULL"},
        {"PROD_MEDICAM", "INT"},
        {"TIPO_MEDIC", "INT"},
        {"NOME_PART", "VARCHAR(200)"},
        {"ENDERECO", "VARCHAR(300)"},
        {"BAIRRO", "VARCHAR(300)"},
        {"NUMERO", "VARCHAR(150)"},
        {"INSC_EST", "VARCHAR(50)"},
        {"UF", "VARCHAR(10)"},
        {"TEL", "VARCHAR(50)"},
        {"CD_PAIS", "INT"},
        {"COD_IBGE", "VARCHAR(150)"},
        {"CEP", "VARCHAR(20)"},
        {"TP_PROD", "INT"},
        {"COD_BARRA", "VARCHAR(50)"},
        {"COD_NCM", "VARCHAR(50)"},
        {"VLR_DESC_IT", "MONEY"},
        {"PIS_NF", "MONEY"},
        {"COFINS_NF", "MONEY"},
        {"DS_NT_OP", "VARCHAR(300)"},
        {"CD_MOV_OP", "INT"},
        {"FLAG_NAO_GERAR_ARQ_SPED", "INT NULL"},
        {"CD_TRIB", "INT"},
        {"CANCEL_FORA_PRAZO", "INT"},
        {"PROTOCOLO_CANCEL", "VARCHAR(50)"},
        {"POSSUI_DARE", "INT"},
        {"NUM_DARE", "VARCHAR(20)"},
        {"VALOR_DARE", "VARCHAR(50)"},
        {"DT_VENCTO_DARE", "VARCHAR(10)"},
        {"DT_RECOLHIMENTO_DARE", "VARCHAR(20)"},
        {"FLAG_MOV_OP_NFE_CPL", "INT"},
        {"NOTA_DENEGADA", "INT"},
        {"VLR_FRETE_CABE_RATEIO", "FLOAT NULL"},
        {"CD_NF_SAI", "INT"},
        {"VLR_FECOP", "MONEY NULL"},
        {"NR_CEST", "VARCHAR(20)"},
        {"COD_IBGE_MUNICIPIO_DESTINATARIO", "VARCHAR(50)"},
        {"END_DESTINATARIO", "VARCHAR(300)"},
        {"BAIRRO_DESTINATARIO", "VARCHAR(300)"},
        {"CEP_DESTINATARIO", "VARCHAR(50)"},
        {"CIDADE_DESTINATARIO", "VARCHAR(300)"},
        {"CNPJ_DESTINATARIO", "VARCHAR(50)"},
        {"INSC_ESTADUAL_DESTINATARIO", "VARCHAR(50)"},
        {"RZ_DESTINATARIO", "VARCHAR(300)"},
        {"UF_DESTINATARIO", "VARCHAR(10)"},
        {"CD_CID_DESTINATARIO", "INT"},
        {"ALIQ_ICMS_INTERNO", "MONEY"},
        {"VLR_ICMS_DESONERADO", "MONEY NULL"},
        {"PART_FLAG_MICRO_EMPRESA", "INT"},
        {"BASE_ICMS_SIMPLES", "MONEY NULL"},
        {"ALIQ_SIMPLES", "MONEY NULL"},
        {"VLR_ICMS_SIMPLES", "MONEY NULL"},
        {"VLR_CUSTO_MD", "MONEY NULL"},
        {"VLR_ICMS_DESONERADO_IT", "MONEY NULL"},
        {"VLR_FECOP_ST", "MONEY NULL"},
        {"VLR_FECOP_ST_RET", "MONEY NULL"},
        {"VLR_FECOP_IT", "MONEY NULL"},
        {"VLR_FECOP_ST_IT", "MONEY NULL"},
        {"VLR_FECOP_ST_RET_IT", "MONEY NULL"},
        {"NR_SERV", "VARCHAR(10)"},
        {"FLAG_VLR_ICMS_DESONERADO_DESCONTO", "INT NULL"},
        {"VLR_ICMS_RET_IT", "MONEY NULL"},
        {"VLR_BASE_ICMS_RET_IT", "MONEY NULL"},
        {"VLR_ICMS_OP_IT", "MONEY NULL"},
        {"ALIQ_INTERNA_PROD", "MONEY NULL"},
        {"VLR_BASE_SUBS_CONV_IT", "MONEY NULL"},
        {"VLR_ICMS_SUBS_CONV_IT", "MONEY NULL"},
        {"APRES_QT_CP", "MONEY NULL"},
        {"FLAG_CST_60_PARA_SPED", "INT NULL"},
        {"INUTILIZADO", "INT NULL"},
        {"UN_MED", "VARCHAR(10)"},
    };
    return colunas;
}

std::string SqlCriaEntradasC100()
{
    std::string sql = std::string("CREATE TABLE ") + kTabelaEntradasC100 + " (";
    bool primeira = true;
    for (const auto& c : ColunasEntradasC100()) {
        std::string tipo = c.tipo;
        // character columns carry the server collation, before a NULL of the declaration
        if (tipo.find("CHAR") != std::string::npos) {
            auto nulo = tipo.find(" NULL");
            std::string base = tipo.substr(0, nulo);
            tipo = base + " COLLATE SQL_Latin1_General_CP1_CI_AS" +
                   (nulo == std::string::npos ? "" : tipo.substr(nulo));
        }
        sql += (primeira ? "" : ", ") + std::string(c.nome) + " " + tipo;
        primeira = false;
    }
    return sql + ")";
}

std::string SqlIndiceEntradasC100()
{
    return std::string("CREATE INDEX IX_ENTRADAS_C100 ON ") + kTabelaEntradasC100 +
           " (CD_EMP, CD_FILIAL, CD_DOC, NUM_ITEM); CREATE INDEX IX_ENTRADAS_C100_C190 ON " + kTabelaEntradasC100 +
           " (CD_EMP, CD_FILIAL, CD_DOC, CST_ICMS, CFOP, ALIQ_ICMS, PART_FLAG_MICRO_EMPRESA,"
           " FLAG_VLR_ICMS_DESONERADO_DESCONTO, TP_MOV, VLR_NF, FLAG_CST_60_PARA_SPED)";
}

std::string ProcedimentoEntradas(int16_t entradasDadosDanfe)
{
    return entradasDadosDanfe != 0 ? "P_V_SPED_EST_NF_ENT_DANFE" : "P_V_SPED_EST_NF_ENT";
}

std::string SqlInsereEntradasC100(int16_t entradasDadosDanfe, std::string_view dt1, std::string_view dt2,
                                  std::string_view filiais)
{
    return std::string("INSERT INTO ") + kTabelaEntradasC100 + " EXEC " +
           ProcedimentoEntradas(entradasDadosDanfe) + " " + FormataDataSql(dt1) + "," + FormataDataSql(dt2) +
           "," + TextoSql(filiais);
}

std::string SqlColunasEntradas(int16_t entradasDadosDanfe)
{
    // a period of 1900 and branch 1: the columns alone, no row read (a site's own procedure may build
    // IN (@FILIAIS), which an empty list breaks; the embedded body reads nothing before 1901)
    const std::string data = FormataDataSql(std::string_view("01/01/1900"));
    return "EXEC " + ProcedimentoEntradas(entradasDadosDanfe) + " " + data + "," + data + ",'1'";
}

std::string SqlCodigoItemInvalido()
{
    // On SQL Server the INT column holds integers only; the embedded engine keeps whatever the
    // procedure returned, so the texts are compared with the code read back as an integer.
    return std::string("SELECT TOP 1 CD_FILIAL, CD_DOC, NR_DOC, COD_ITEM FROM ") + kTabelaEntradasC100 +
           " WHERE " + empresaEntradas() +
           " AND (COD_ITEM > 2147483647 OR COD_ITEM < -2147483648"
           " OR CAST(CAST(COD_ITEM AS BIGINT) AS VARCHAR(40)) <> CAST(COD_ITEM AS VARCHAR(40)))"
           " ORDER BY CD_FILIAL, CD_DOC, NUM_ITEM";
}

void ConfereCodigosItemEntradas()
{
    db::Recordset rs = AbreConsulta(SqlCodigoItemInvalido(), true);
    if (rs.eof()) return;
    std::string codigo = rs["COD_ITEM"].textoOu("");
    if (ContaCaracteres(codigo) > 20) codigo = Corta(codigo, 20) + "...";
    throw ErroSistema(kErroCodigoItemEntrada, "Código de item \"" + codigo + "\" da NF " +
                                                  rs["NR_DOC"].textoOu("") + " (documento " +
                                                  rs["CD_DOC"].textoOu("") + ") da filial " +
                                                  rs["CD_FILIAL"].textoOu("") +
                                                  " não é um código inteiro de item: o arquivo não pode ser gerado.");
}

std::string SqlMontanteForaDoLimiteEntradasC100()
{
    // MONEY's own range: SQL Server refuses such a value on the insert; the embedded engine keeps it.
    const std::string limite = "922337203685477.5807";
    std::string fora, qual;
    for (const auto& c : ColunasEntradasC100()) {
        if (std::string_view(c.tipo).substr(0, 5) != "MONEY") continue;
        const std::string teste =
            std::string("(") + c.nome + " > " + limite + " OR " + c.nome + " < -" + limite + ")";
        fora += (fora.empty() ? "" : " OR ") + teste;
        qual += " WHEN " + teste + " THEN '" + c.nome + "'";
    }
    return std::string("SELECT TOP 1 CD_FILIAL, CD_DOC, NR_DOC, CASE") + qual + " END AS COLUNA FROM " +
           kTabelaEntradasC100 + " WHERE " + empresaEntradas() + " AND (" + fora +
           ") ORDER BY CD_FILIAL, CD_DOC, NUM_ITEM";
}

void ConfereMontantesEntradasC100()
{
    db::Recordset rs = AbreConsulta(SqlMontanteForaDoLimiteEntradasC100(), true);
    if (rs.eof()) return;
    throw ErroSistema(kErroEstouro, "Estouro: valor fora do limite na coluna " + rs["COLUNA"].textoOu("") +
                                        " do documento NF " + rs["NR_DOC"].textoOu("") + " da filial " +
                                        rs["CD_FILIAL"].textoOu("") + " (documento " +
                                        rs["CD_DOC"].textoOu("") + "): o arquivo não pode ser gerado.");
}

namespace {

// The staging table emptied, or made, and filled by the entry-document procedure.
void preencheEntradasC100(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    if (ExisteTabela(kTabelaEntradasC100))
        ExecutaComando(std::string("TRUNCATE TABLE ") + kTabelaEntradasC100);
    else
        ExecutaComando(SqlCriaEntradasC100() + "; " + SqlIndiceEntradasC100());
    ExecutaComando(SqlInsereEntradasC100(g.mEntradasDadosDanfe, o.MSK_DT1, o.MSK_DT2, filiais), true);
}

} // namespace

void ExigeDatasEntradasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    preencheEntradasC100(g, o, filiais);
    VerificaDatasEntradasC100();
}

bool CriaTabela_Entradas_C100(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                              TelaGeracao& tela)
{
    tela.LBL_STATUS("Preparando Registros...");
    preencheEntradasC100(g, o, filiais);
    // the checks and the writers read the company's rows: a row without its company would be no file's
    ExigeEmpresaFilialLidas(LidasEntradasC100(), filiais, "1 = 1");
    ConfereCodigosItemEntradas();
    ConfereMontantesEntradasC100();
    VerificaDatasEntradasC100();
    ExigeColunasLidas(LidasEntradasC100(), empresaEntradas());
    ExigeSituacaoEntradasLidas(g, o, filiais);
    ExecutaComando(SqlZeraMontantesNulosEntradasC100(), true);
    // the view's series kind as the entry writers read it (TipoSerieSql): a NULL is paper without a key;
    // the bills of C500 and the transport documents of block D other than movement 29 do not read it
    ExigeTipoSerieLido(LidasEntradasC100(), empresaEntradas() + " AND TP_MOV NOT IN (45, 46, 47, 63)");
    ExecutaComando(std::string("UPDATE ") + kTabelaEntradasC100 + " SET TP_SR_NFE = 0 WHERE TP_SR_NFE IS NULL",
                   true);
    return true;
}

std::string SemSituacaoLidaSql(const ContextoGeracao& g)
{
    // An export file keeps its denied and voided entries, whose C190 and 0150 read the status, unless the
    // blocking setting leaves them out there too.
    if (g.mGeraExportacao == 1 && g.mBloqueiaDenegadaInutilizada != 1) return {};
    // From layout 017, or under the blocking setting, the writers leave out an entry with either flag
    // other than 0 (FiltroDenegadasEntradas); up to 016 they write short one whose flag is 1.
    const int versao = NumeroVersao(g.mCodVersao);
    const std::string marcada = versao >= 17 || g.mBloqueiaDenegadaInutilizada == 1 ? " <> 0" : " = 1";
    // Up to layout 016 block B reads a voided service note's status (B020's COD_SIT, B440's sums).
    const std::string inutilizada =
        InutilizadoSql("") + marcada + (g.mGeraBlocoB == 1 && versao <= 16 ? " AND TP_MOV <> 32" : "");
    // A CASE, so that a row without its movement stays tested.
    return " AND CASE WHEN TP_MOV NOT IN (45, 46, 29, 47, 63) AND (" + DenegadaSql("") + marcada + " OR (" +
           inutilizada + ")) THEN 1 ELSE 0 END = 0";
}

void ExigeSituacaoEntradasLidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    std::string lidas = PeriodoSql("DT_ENT_SAI", o);
    // a service entry is read only where the file reads services (as 0150 decides it)
    if (g.mGeraExportacao != 1 && g.mGeraBlocoB != 1 && g.mEnviaNfeServicosEntC100 != 1)
        lidas += " AND TP_MOV <> 32";
    lidas += SemSituacaoLidaSql(g);
    // B030 reads every simplified service note of the branch's own by its issue date, whatever its flags
    // (its QTD_CANC, and the export file's cancelled-documents filter, read the status)
    if (g.mGeraBlocoB == 1)
        lidas = "(" + lidas + " OR (TP_MOV = 32 AND " + NotaSimplificadaSql("") + " = 1 AND " +
                PeriodoSql("DT_EMI_NF", o) + "))";
    const ColunasLidas situacao{
        kTabelaEntradasC100, "NF de entrada", "CD_DOC", {}, {"STS_NF"}, {}, {}, false, "NR_DOC", "SERIE"};
    ExigeColunasLidas(situacao,
                      empresaEntradas() + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + lidas);
}

std::string SqlZeraMontantesNulosEntradasC100()
{
    // Only the amounts the table declares NULL read 0; a NULL in any other stops the writer that reads it.
    std::string zera, onde;
    for (const auto& c : ColunasEntradasC100()) {
        const std::string_view tipo = c.tipo;
        const bool montante = tipo.substr(0, 5) == "MONEY" || tipo.substr(0, 5) == "FLOAT";
        if (!montante || tipo.size() < 5 || tipo.substr(tipo.size() - 5) != " NULL") continue;
        zera += (zera.empty() ? "" : ", ") + std::string(c.nome) + " = ISNULL(" + c.nome + ", 0)";
        onde += (onde.empty() ? "" : " OR ") + std::string(c.nome) + " IS NULL";
    }
    return std::string("UPDATE ") + kTabelaEntradasC100 + " SET " + zera + " WHERE " + onde;
}

void VerificaDatasEntradasC100()
{
    // the entry date that placed the row, and the key of every register of its document
    const ColunasLidas datas{kTabelaEntradasC100, "NF", "NR_DOC", {"DT_ENT_SAI"}, {"CD_DOC"}, {}, {}, false};
    ExigeColunasLidasSituadas(datas, empresaEntradas());
}

} // namespace ambrel::fiscal
