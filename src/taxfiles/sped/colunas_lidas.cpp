// The columns each writer reads, required or optional, and the check of the rows a read would drop.
#include "taxfiles/sped/colunas_lidas.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/sped/datas_servidor.h"

#include <algorithm>

namespace ambrel::fiscal {

const ColunasLidas& LidasSaidasSped()
{
    static const ColunasLidas l{
        "V_SPED_EST_NF_SAI",
        "NF de saída",
        "NR_DOC",
        {"DT_ENT_SAI"},
        {"CD_DOC", "STS_NF"},
        {"VLR_NF",
         "VLR_MERC",
         "VLR_DESC",
         "VLR_ABAT",
         "VLR_FRETE",
         "VLR_OUTRAS_DESP_CAB",
         "VLR_BASE_ICMS_CAB",
         "VLR_ICMS_CAB",
         "VLR_BASE_ICMS_SUBS_CAB",
         "VLR_ICMS_SUBS_CAB",
         "VLR_IPI_CAB",
         "QT_IT",
         "VLR_ITEM",
         "VLR_DESC_IT",
         "VLR_BASE_ICMS",
         "ALIQ_ICMS",
         "VLR_ICMS_IT",
         "VLR_BASE_SUBS",
         "VLR_ICMS_SUBS",
         "VLR_IPI_IT",
         "PERC_IPI",
         "VLR_BASE_PIS",
         "VLR_PIS",
         "VLR_BASE_COFINS",
         "PERC_ALIQ_COFINS",
         "VLR_COFINS",
         "PIS_NF",
         "COFINS_NF"},
        // the amounts that apply to some documents only, declared NULL in the
        // entries' staging table as well; the PIS rate, which C170 writes as stored (empty when NULL)
        {"VLR_FECOP", "VLR_FECOP_ST", "VLR_ICMS_RET", "VLR_OUTRAS_DESPESAS", "VLR_TABELA", "VLR_DAR_DEST",
         "PERC_ALIQ_PIS"}};
    return l;
}

const ColunasLidas& LidasAnaliticosSaida()
{
    static const ColunasLidas l{"V_EST_NF_SAI",
                                "NF de saída, documento",
                                "CD_NF",
                                {},
                                {"CD_TRIB_FC", "CD_NT_OP_FC"},
                                {"ALIQ_ICMS", "VLR_TOT_IT", "VLR_BASE_ICMS_IT", "VLR_ICMS_IT",
                                 "VLR_BASE_SUBS", "VLR_ICMS_SUBS", "VLR_IPI_IT"},
                                {"VLR_OUTROS_DESPESAS", "VLR_PROD_FRETE", "VLR_FECOP_ST_IT", "VLR_ICMS_RET"},
                                true};
    return l;
}

const ColunasLidas& LidasEntradasC100()
{
    // The amounts of the staging table that the writers read and that it declares without NULL (those
    // declared NULL are set to 0 in the table); the writers sum and compare them in SQL as well.
    static const ColunasLidas l{"#ENTRADAS_C100",
                                "NF",
                                "NR_DOC",
                                {},
                                {},
                                {"VLR_NF",
                                 "VLR_DESC",
                                 "VLR_ABAT",
                                 "VLR_FRETE",
                                 "VLR_OUTRAS_DESP_CAB",
                                 "VLR_BASE_ICMS_SUBS_CAB",
                                 "VLR_ICMS_SUBS_CAB",
                                 "VLR_IPI_CAB",
                                 "VLR_ISENTAS_CAB",
                                 "VLR_SERV_NT",
                                 "QT_IT",
                                 "VLR_IT",
                                 "VLR_DESC_IT",
                                 "VLR_BASE_ICMS",
                                 "ALIQ_ICMS",
                                 "VLR_ICMS_IT",
                                 "VLR_BASE_SUBS",
                                 "VLR_ICMS_SUBS",
                                 "VLR_IPI_IT",
                                 "VLR_ISENTO_IT",
                                 "VLR_BASE_PIS",
                                 "PERC_ALIQ_PIS",
                                 "VLR_PIS",
                                 "VLR_BASE_COFINS",
                                 "PERC_ALIQ_COFINS",
                                 "VLR_COFINS",
                                 "PIS_NF",
                                 "COFINS_NF",
                                 "ALIQ_ICMS_INTERNO"},
                                {},
                                true};
    return l;
}

namespace {

bool contem(const std::vector<std::string>& v, const std::string& c)
{
    return std::find(v.begin(), v.end(), c) != v.end();
}

// A date column of `fonte` that is NULL or no date; without a source (a condition some views share),
// the ISDATE test.
std::string semData(const std::string& c, const std::string& fonte = "")
{
    return SemDataSql(fonte, c);
}

std::string empresaFiliais(const std::string& filiais)
{
    return "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ")";
}

// The rate rows (PDV_MAPA_RESUMO_CPL) of the maps M of `mapas` (a condition on M that names their
// company, branches and days): the maps lead, each seeking its own rate rows by its control, so the
// check reads the period's maps and not every rate row of the branches. The maps' columns are renamed:
// the rate rows' own names stay unambiguous in the statement.
std::string taxasDosMapas(const std::string& mapas)
{
    return "PDV_MAPA_RESUMO_CPL INNER JOIN (SELECT DISTINCT M.CD_EMP AS EMP_MAPA, M.CD_FILIAL AS FILIAL_MAPA,"
           " M.CD_CTR AS CTR_MAPA FROM PDV_MAPA_RESUMO M WHERE " +
           mapas +
           ") MAPAS ON PDV_MAPA_RESUMO_CPL.CD_EMP = MAPAS.EMP_MAPA AND PDV_MAPA_RESUMO_CPL.CD_FILIAL ="
           " MAPAS.FILIAL_MAPA AND PDV_MAPA_RESUMO_CPL.CD_CTR = MAPAS.CTR_MAPA";
}

// The maps M of the company's branches and period.
std::string mapasDoPeriodo(const OpcoesGeracao& o, const std::string& filiais)
{
    return "M.CD_EMP = " + std::to_string(gCodEmpresa) + " AND M.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND " + PeriodoSql("M.DT_ECF", o);
}

// The amounts the book reads from the invoice views (C020 and its items, the service invoices that B020
// and B440 sum per rate): their NULLs stop at the read, a value beyond MONEY's range stops here.
std::vector<std::string> montantesNotasLivro()
{
    return {"VLR_NF",
            "VLR_DESC",
            "VLR_MERC",
            "VLR_FRETE",
            "VLR_OUTRAS_DESP_CAB",
            "VLR_BASE_ICMS_CAB",
            "VLR_ICMS_CAB",
            "VLR_BASE_ICMS_SUBS_CAB",
            "VLR_ICMS_SUBS_CAB",
            "VLR_IPI_CAB",
            "QT_IT",
            "VLR_IT",
            "VLR_DESC_IT",
            "VLR_BASE_ICMS",
            "ALIQ_ICMS",
            "VLR_ICMS_IT",
            "VLR_BASE_SUBS",
            "VLR_ICMS_SUBS",
            "PERC_IPI",
            "VLR_IPI_IT",
            "VLR_ITEM"};
}

} // namespace

const ColunasLidas& LidasEntradasLivro()
{
    static const ColunasLidas l{"V_SPED_EST_NF_ENT",
                                "NF",
                                "NR_DOC",
                                {"DT_ENT_SAI"},
                                {"STS_NF"},
                                montantesNotasLivro(),
                                {}};
    return l;
}

const ColunasLidas& LidasSaidasLivro()
{
    static const ColunasLidas l{"V_SPED_EST_NF_SAI",
                                "NF de saída",
                                "NR_DOC",
                                {"DT_ENT_SAI"},
                                {"STS_NF"},
                                montantesNotasLivro(),
                                {}};
    return l;
}

const ColunasLidas& LidasItensEntradaLivro()
{
    static const ColunasLidas l{
        "EST_NF_ENT_IT",
        "NF de entrada, documento",
        "CD_NF",
        {},
        {},
        {"ALIQ_ICMS", "QT_IT", "VLR_IT", "VLR_TOT_IT", "VLR_BASE_ICMS", "VLR_ICMS_IT", "VLR_ICMS_SUBS"},
        {"VLR_DESC", "VLR_OUTRAS_DESPESAS", "VLR_ICMS_DESONERADO"},
        true};
    return l;
}

const ColunasLidas& LidasItensDarLivro()
{
    static const ColunasLidas l{"EST_NF_ENT_DAR_IT",
                                "NF de entrada com DAR, documento",
                                "CD_NF",
                                {},
                                {},
                                {"PERC_ICMS", "VLR_BASE_ICMS", "VLR_ICMS", "VLR_ICMS_SUBS"},
                                {},
                                true};
    return l;
}

const ColunasLidas& LidasEntradasDarLivro()
{
    static const ColunasLidas l{"V_EST_NF_ENT",
                                "NF de entrada com DAR, documento",
                                "CD_NF",
                                {},
                                {},
                                {"VLR_TOT_IT", "VLR_ISENTO_IT"},
                                {"VLR_DESC_IT", "VLR_OUTRAS_DESPESAS", "VLR_ICMS_DESONERADO"},
                                true};
    return l;
}

const ColunasLidas& LidasItensVenda()
{
    // The status that the coupons' writers filter by and the product they join and group by are
    // required; the amounts are read through ISNULL:
    // only a value beyond MONEY's range stops. The quantity is required on the fiscal-printer coupons
    // (ExigeVendasLidas), whose C425 and C470 write it.
    static const ColunasLidas l{"PDV_VD_IT",
                                "venda",
                                "CD_VD",
                                {},
                                {"ST_IT", "CD_PROD"},
                                {},
                                {"QT_IT", "VLR_IT", "TOT_IT", "VLR_DESC_TOT_RAT", "TX_DESC", "TX_ICMS_IT",
                                 "TX_RED_IT", "VLR_PIS", "VLR_COFINS"},
                                true};
    return l;
}

const ColunasLidas& LidasVendas()
{
    // the day that places a sale, the till that ties it to its map and the status its CASEs test
    static const ColunasLidas l{"PDV_VD", "venda", "CD_VD", {"DT_VD"}, {"CD_CX", "ST_VD"}, {}, {}, false};
    return l;
}

const ColunasLidas& LidasVisaoItensVenda()
{
    static const ColunasLidas l{
        "V_PDV_VD_IT", "venda", "CD_VD", {}, {}, {}, {"TOT_IT", "VLR_PIS", "VLR_COFINS"}, true};
    return l;
}

const ColunasLidas& LidasMapasResumo()
{
    static const ColunasLidas l{"PDV_MAPA_RESUMO",
                                "redução Z, controle",
                                "CD_CTR",
                                {},
                                {},
                                {},
                                {"VLR_GT_INI", "VLR_GT_FIN", "VLR_VEND_BRUTA", "VLR_CONTAB", "VLR_ICMS",
                                 "VLR_ISSQN", "VLR_CANC", "VLR_CANCEL_ISSQN", "VLR_DESC", "VLR_DESC_ISSQN",
                                 "VLR_ISENTAS", "VLR_N_TRIB", "VLR_BASE_ICMS_SUBS", "VLR_N_INCIDENCIA_ISSQN",
                                 "VLR_ISENTAS_ISSQN"},
                                true};
    return l;
}

const ColunasLidas& LidasTaxasMapasResumo()
{
    static const ColunasLidas l{
        "PDV_MAPA_RESUMO_CPL", "redução Z, controle", "CD_CTR", {}, {}, {}, {"TX_ICMS", "BASE_CALC"}, true};
    return l;
}

const ColunasLidas& LidasMapasResumoLivro()
{
    // VLR_ISSQN stays optional: the book's service-tax reading of the maps leaves its NULL open, and
    // the SPED file reads it through ISNULL. The counters E060 writes as stored and the key of the rate
    // rows are required.
    static const ColunasLidas l = [] {
        ColunasLidas m = LidasMapasResumo();
        m.documento = "redução Z"; // by its counter, as the book's writers name a map
        m.numero = "CONT_RED_Z";
        m.montantes = {"VLR_GT_INI",       "VLR_GT_FIN",  "VLR_VEND_BRUTA", "VLR_CANC",
                       "VLR_CANCEL_ISSQN", "VLR_DESC",    "VLR_DESC_ISSQN", "VLR_CONTAB",
                       "VLR_ICMS",         "VLR_ISENTAS", "VLR_N_TRIB",     "VLR_BASE_ICMS_SUBS"};
        m.chaves = {"CD_CTR", "CONT_RED_Z", "CONT_REINICIO", "CONT_ORD_OP_INI", "CONT_ORD_OP_FIN", "CD_CX"};
        std::erase_if(m.opcionais, [&](const std::string& c) { return contem(m.montantes, c); });
        return m;
    }();
    return l;
}

const ColunasLidas& LidasTaxasMapasResumoLivro()
{
    static const ColunasLidas l{"PDV_MAPA_RESUMO_CPL", "redução Z, controle",    "CD_CTR", {},
                                {"TIPO_IMPOSTO"},      {"TX_ICMS", "BASE_CALC"}, {},       true};
    return l;
}

const ColunasLidas& LidasItensSaidaLivro()
{
    static const ColunasLidas l{
        "EST_NF_SAI_IT",
        "NF de saída, documento",
        "CD_NF",
        {},
        {},
        {"ALIQ_ICMS", "QT_IT", "VLR_IT", "VLR_TOT_IT", "VLR_BASE_ICMS_IT", "VLR_ICMS_IT", "VLR_ICMS_SUBS"},
        {"VLR_DESC_IT", "VLR_OUTROS_DESPESAS", "VLR_ICMS_DESONERADO"},
        true};
    return l;
}

const ColunasLidas& LidasInventario()
{
    static const ColunasLidas l{
        "EST_PROD_INVENTARIO", "inventário, produto", "CD_PROD", {}, {}, {"QT_EST", "VLR_PROD"}, {}, true};
    return l;
}

const ColunasLidas& LidasGia()
{
    // VLR_ICMS_RET is summed through ISNULL by the CR10 query: the only optional amount.
    static const ColunasLidas l{"V_EST_ANALISE_CFOP",
                                "NF",
                                "NR_DOC",
                                {"DT_ENT"},
                                {"CFOP"},
                                {"VLR_CONTAB", "VLR_BASE_ICMS", "VLR_ICMS", "VLR_ISENTO",
                                 "VLR_OUTRAS_DESPESAS", "VLR_BASE_SUBS", "VLR_ICMS_SUBS"},
                                {"VLR_ICMS_RET"},
                                true};
    return l;
}

std::string CondicaoPeriodoOuSemData(const std::string& data, const std::string& dataAlternativa,
                                     const OpcoesGeracao& o)
{
    return "(" + PeriodoSql(data, o) + " OR " + semData(data) + " AND (" + PeriodoSql(dataAlternativa, o) +
           " OR " + semData(dataAlternativa) + "))";
}

const ColunasLidas& LidasRestituicaoEntradasRS()
{
    // values above 0 only, each read through a CASE: only a value beyond MONEY's range stops
    static const ColunasLidas l{"V_SPED_FISCAL_REG_C181",
                                "C181, NF de entrada",
                                "NR_NF_ENT",
                                {},
                                {},
                                {},
                                {"QUANT_CONV", "VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA",
                                 "VL_UNIT_ICMS_ST_CONV_REST", "VL_UNIT_FCP_ST_CONV_REST",
                                 "VL_UNIT_ICMS_ST_CONV_COMPL", "VL_UNIT_FCP_ST_CONV_COMPL"},
                                true};
    return l;
}

const ColunasLidas& LidasRestituicaoSaidasRS()
{
    static const ColunasLidas l{"V_SPED_FISCAL_REG_C185",
                                "C185, controle",
                                "COD_CONTROLE",
                                {},
                                {},
                                {},
                                {"QUANT_CONV", "VL_UNIT_ICMS_OP_ESTOQUE_CONV", "VL_UNIT_ICMS_ST_CONV_REST",
                                 "VL_UNIT_FCP_ST_CONV_REST", "VL_UNIT_ICMS_ST_CONV_COMPL",
                                 "VL_UNIT_FCP_ST_CONV_COMPL"},
                                true};
    return l;
}

void ExigeVendasLidas(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string filtro = empresaFiliais(filiais) + " AND ";
    // the period's sales and those no period holds, each sought: never every sale of the branches
    ExigeColunasLidasPeriodo(LidasVendas(), "DT_VD", empresaFiliais(filiais), o);
    ColunasLidas atrasadas{"PDV_VD_SPEED", "venda extemporânea", "CD_VD", {"DT_REF"}, {}, {}, {}, false};
    ExigeColunasLidasPeriodo(atrasadas, "DT_REF", empresaFiliais(filiais), o);
    // an NFC-e's items are joined to their sale by the day too: an item without a readable day would
    // be left out of the document. The period's NFC-e sales lead, each seeking its own items (the sales'
    // columns renamed, the items' names stay unambiguous; taken DISTINCT, the sales are read first and
    // apart, never the branch's items in their place).
    ColunasLidas diasItens{
        "PDV_VD_IT INNER JOIN (SELECT DISTINCT V.CD_EMP AS EMP_VD, V.CD_FILIAL AS FILIAL_VD, V.CD_VD AS"
        " VD_NFCE FROM PDV_VD V WHERE V.CD_EMP = " +
            std::to_string(gCodEmpresa) + " AND V.CD_FILIAL IN (" + FiliaisSql(filiais) +
            ") AND ISNULL(V.FLAG_NFCE, 0) = 1 AND " + PeriodoSql("V.DT_VD", o) +
            ") NFCE ON PDV_VD_IT.CD_EMP = NFCE.EMP_VD AND PDV_VD_IT.CD_FILIAL = NFCE.FILIAL_VD"
            " AND PDV_VD_IT.CD_VD = NFCE.VD_NFCE",
        "venda",
        "CD_VD",
        {"DT_VD"},
        {},
        {},
        {},
        false};
    ExigeColunasLidas(diasItens, filtro + semData("DT_VD", "PDV_VD_IT"));
    ColunasLidas quantidades{"PDV_VD_IT", "venda", "CD_VD", {}, {}, {"QT_IT"}, {}, true};
    ExigeColunasLidasFiliais(quantidades, filiais,
                             PeriodoSql("DT_VD", o) +
                                 " AND EXISTS (SELECT 1 FROM PDV_VD V WHERE V.CD_EMP = PDV_VD_IT.CD_EMP"
                                 " AND V.CD_FILIAL = PDV_VD_IT.CD_FILIAL AND V.CD_VD = PDV_VD_IT.CD_VD"
                                 " AND ISNULL(V.FLAG_NFCE, 0) = 0)");
}

void ExigeVinculosSatLidos(const std::string& filiais)
{
    ColunasLidas l{"PDV_VD_VINC_SAT", "venda com vínculo SAT", "CD_VD", {"DT_VENDA"}, {}, {}, {}, false};
    ExigeColunasLidas(l, empresaFiliais(filiais) + " AND TIPO = 1 AND " + semData("DT_VENDA", "PDV_VD_VINC_SAT"));
}

void ExigeDatasInventarioLidas(const std::string& filiais)
{
    ColunasLidas l{"EST_PROD_INVENTARIO", "inventário, produto", "CD_PROD", {"DT_REF"}, {}, {}, {}, false};
    ExigeColunasLidas(l, empresaFiliais(filiais) + " AND " + semData("DT_REF", "EST_PROD_INVENTARIO"));
}

const ColunasLidas& LidasGiaInterestaduais()
{
    static const ColunasLidas l{"V_EST_ANALISE_CFOP",     "NF", "NR_DOC", {},
                                {"UF_DEST", "UF_FILIAL"}, {},   {},       false};
    return l;
}

void ExigeMapasLidosLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string mapas = empresaFiliais(filiais) + " AND " + PeriodoSql("DT_ECF", o);
    ColunasLidas selecao{"PDV_MAPA_RESUMO", "redução Z", "CONT_RED_Z", {}, {}, {"VLR_CONTAB"}, {}, true};
    ExigeColunasLidas(selecao, mapas);
    // a map without its counter is named by its day, till and control
    db::Recordset semContador =
        AbreConsulta(UniaoFiliaisSql(
                         filiais,
                         [&](const std::string& f) {
                             return "CD_FILIAL, CD_CTR, CD_CX, DT_ECF FROM PDV_MAPA_RESUMO WHERE " +
                                    empresaFiliais(f) + " AND " + PeriodoSql("DT_ECF", o) +
                                    " AND VLR_CONTAB > 0 AND CONT_RED_Z IS NULL";
                         },
                         FormaFiliais().primeiras(1).ordenada("CD_FILIAL, DT_ECF, CD_CX, CD_CTR")),
                     true);
    if (!semContador.eof()) {
        const db::Campo dia = semContador["DT_ECF"];
        (void)TextoExigido(
            db::Valor(), "CONT_RED_Z",
            "redução Z do dia " + (dia.nulo() ? std::string("nulo") : dia.dataHora().textoBr()) + ", caixa " +
                semContador["CD_CX"].textoOu("nulo") + ", controle " + semContador["CD_CTR"].textoOu("nulo") +
                " da filial " + semContador["CD_FILIAL"].textoOu(""));
    }
    ExigeColunasLidas(LidasMapasResumoLivro(), mapas + " AND VLR_CONTAB > 0");
    ColunasLidas taxas = LidasTaxasMapasResumoLivro();
    taxas.fonte = taxasDosMapas(mapasDoPeriodo(o, filiais) + " AND M.VLR_CONTAB > 0");
    ExigeColunasLidas(taxas, empresaFiliais(filiais));
}

void ExigeCuponsLidos(const OpcoesGeracao& o, const std::string& filiais)
{
    ExigeVendasLidas(o, filiais);
    const std::string filtro = empresaFiliais(filiais) + " AND ";
    ExigeColunasLidasFiliais(LidasItensVenda(), filiais, PeriodoSql("DT_VD", o));
    ExigeColunasLidasFiliais(LidasVisaoItensVenda(), filiais, PeriodoSql("DT_VD", o));
    // the late sales of the NFC-e file, placed by their reference date: the period's late sales lead,
    // each seeking its own items (the sales' columns renamed, the items' names stay unambiguous)
    ColunasLidas atrasadas = LidasItensVenda();
    atrasadas.fonte =
        "PDV_VD_IT_SPEED INNER JOIN (SELECT DISTINCT S.CD_EMP AS EMP_VD, S.CD_FILIAL AS"
        " FILIAL_VD, S.CD_VD AS VD_ATRASADA FROM PDV_VD_SPEED S WHERE S.CD_EMP = " +
        std::to_string(gCodEmpresa) + " AND S.CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " +
        PeriodoSql("S.DT_REF", o) +
        ") ATRASADAS ON PDV_VD_IT_SPEED.CD_EMP = ATRASADAS.EMP_VD AND PDV_VD_IT_SPEED.CD_FILIAL ="
        " ATRASADAS.FILIAL_VD AND PDV_VD_IT_SPEED.CD_VD = ATRASADAS.VD_ATRASADA";
    std::erase(atrasadas.opcionais, "TX_DESC"); // the late sales keep no discount rate
    ExigeColunasLidas(atrasadas, empresaFiliais(filiais));
    ExigeColunasLidas(LidasMapasResumo(), filtro + PeriodoSql("DT_ECF", o));
    ColunasLidas taxas = LidasTaxasMapasResumo();
    taxas.fonte = taxasDosMapas(mapasDoPeriodo(o, filiais));
    ExigeColunasLidas(taxas, empresaFiliais(filiais));
    // an ICMS rate row's rate is its totaliser's code (C420's Tnnnn): without it the amount would go to
    // a rate of 0
    ColunasLidas aliquotas{taxas.fonte, "redução Z, controle", "CD_CTR", {}, {"TX_ICMS"}, {}, {}, false};
    ExigeColunasLidas(aliquotas, empresaFiliais(filiais) + " AND TIPO_IMPOSTO = 0");
}

void ExigeEmpresaFilialLidas(const ColunasLidas& l, const std::string& filiais, const std::string& condicao)
{
    ColunasLidas chaves{l.fonte, l.documento, l.numero, {}, {"CD_EMP", "CD_FILIAL"}, {}, {}, false};
    ExigeColunasLidas(chaves, "(CD_EMP IS NULL AND CD_FILIAL IN (" + FiliaisSql(filiais) +
                                  ") OR CD_EMP = " + std::to_string(gCodEmpresa) +
                                  " AND CD_FILIAL IS NULL) AND " + condicao);
}

const ColunasLidas& LidasCodigosSaidasSped()
{
    static const ColunasLidas l{
        "V_SPED_EST_NF_SAI", "NF de saída", "NR_DOC", {}, {"CST_PIS", "CST_COFINS"}, {}, {}, true};
    return l;
}

namespace {

// The DAR rows that the entries' C101 sums (Sql_Entradas_C100): the company's rows of the output
// invoices that the staged entries of `condicaoS` return, with a link to an entry, paid to the
// destination (UF_DESTINO 1), and those whose UF_DESTINO is NULL, which could be on either side; a
// row paid to the origin is in no sum, whatever its amount. The entries lead,
// once per invoice, and each seeks its invoice's DAR rows and link by their keys: the check reads the
// month's returns, not every DAR row of the database. The entries' columns are renamed, so that the DAR
// table's own names stay unambiguous in the statement.
std::pair<ColunasLidas, std::string> darEntradasC100(const std::string& condicaoS)
{
    ColunasLidas dar{
        "EST_NF_SAI_DAR INNER JOIN (SELECT DISTINCT S.CD_EMP AS EMP_ENT, S.CD_FILIAL AS FILIAL_ENT,"
        " S.CD_NF_SAI AS NF_SAI_ENT FROM #ENTRADAS_C100 S WHERE " +
            condicaoS +
            " AND S.CD_NF_SAI IS NOT NULL) ENT ON EST_NF_SAI_DAR.CD_EMP = ENT.EMP_ENT"
            " AND EST_NF_SAI_DAR.CD_FILIAL = ENT.FILIAL_ENT AND EST_NF_SAI_DAR.CD_NF = ENT.NF_SAI_ENT",
        "NF de saída com DAR, documento",
        "CD_NF",
        {},
        {"UF_DESTINO"},
        {"VLR_DAR_RECOLHER"},
        {},
        true};
    return {dar, "CD_EMP = " + std::to_string(gCodEmpresa) + " AND (UF_DESTINO IS NULL OR UF_DESTINO = 1)" +
                     " AND EXISTS (SELECT 1 FROM EST_NF_SAI_NF_ENT L WHERE L.CD_EMP = EST_NF_SAI_DAR.CD_EMP"
                     " AND L.CD_FILIAL = EST_NF_SAI_DAR.CD_FILIAL AND L.CD_NF_SAI = EST_NF_SAI_DAR.CD_NF)"};
}

} // namespace

void ExigeEntradasC100Lidas(const std::string& condicaoS, bool c101)
{
    if (!c101) return;
    const auto [dar, condicao] = darEntradasC100(condicaoS);
    ExigeColunasLidas(dar, condicao);
}

std::string SqlDarEntradasC100Lidas(const std::string& condicaoS)
{
    const auto [dar, condicao] = darEntradasC100(condicaoS);
    return SqlColunasLidas(dar, condicao);
}

void ExigeVendasNFCeLidas(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string periodo = "(" + PeriodoSql("DT_VD", o) + " OR " + semData("DT_VD", "V_PDV_VD_NFCE") +
                                ")";
    ColunasLidas vendas{"V_PDV_VD_NFCE", "NFC-e, venda", "CD_VD", {"DT_VD"}, {"ST_VD", "ST_IT"}, {}, {},
                        false};
    ExigeEmpresaFilialLidas(vendas, filiais, periodo);
    ExigeColunasLidas(vendas, empresaFiliais(filiais) + " AND " + periodo);
    ColunasLidas itens{"V_PDV_VD_NFCE", "NFC-e, venda", "CD_VD", {}, {"CST_PIS", "CST_COFINS"}, {}, {}, false};
    ExigeColunasLidas(itens, empresaFiliais(filiais) + " AND " + PeriodoSql("DT_VD", o) + " AND ST_IT = 1");
}

Decimal ColunasLidas::montante(const db::Campo& c, std::string_view coluna, std::string_view documento) const
{
    if (c.nulo() && std::find(opcionais.begin(), opcionais.end(), coluna) != opcionais.end())
        return Decimal(0);
    return ValorExigido(c.valor(), coluna, documento);
}

namespace {

// MONEY's own range: SQL Server refuses a value beyond it; the embedded engine keeps it.
constexpr const char* kLimiteMoney = "922337203685477.5807";

} // namespace

std::string ForaDoLimiteMoney(const std::string& c)
{
    return "(" + c + " > " + kLimiteMoney + " OR " + c + " < -" + kLimiteMoney + ")";
}

std::string ColunasDocumentoLido(const ColunasLidas& l)
{
    if (l.numeroNomeado.empty()) return {};
    return ", " + l.numeroNomeado + " AS NUMERO_NOMEADO, " + l.serieNomeada + " AS SERIE_NOMEADA";
}

std::string DocumentoLido(const ColunasLidas& l, const db::Recordset& rs)
{
    const bool nomeado = !l.numeroNomeado.empty();
    const db::Campo numero = rs[nomeado ? std::string("NUMERO_NOMEADO") : l.numero];
    const std::string serie = nomeado ? rs["SERIE_NOMEADA"].textoOu("") : std::string();
    const db::Campo filial = rs["CD_FILIAL"];
    // a document without its number is named by its key
    const db::Campo chave = rs[l.numero];
    const std::string semNumero =
        nomeado && !chave.nulo() ? "sem número (" + l.numero + " " + chave.texto() + ")" : "sem número";
    return l.documento + " " + (numero.nulo() ? semNumero : numero.texto()) +
           (serie.empty() ? "" : " série " + serie) +
           (filial.nulo() ? " sem filial" : " da filial " + filial.texto());
}

namespace {

// The tests of a row's columns, in the order of the stop: column, test. The date `semPeriodo` (a period
// check's on the embedded engine) stops too where no period's range can place it (SemDataForaDoIntervaloSql):
// a text that reads as a date but is not written as the engine writes one sorts in another month or in none.
std::vector<std::pair<std::string, std::string>> testesLidos(const ColunasLidas& l,
                                                             const std::string& semPeriodo)
{
    std::vector<std::pair<std::string, std::string>> testes;
    const std::string tabela = l.fonte.substr(0, l.fonte.find(' ')); // a source joined to the rows that lead
    for (const std::string& c : l.datas)
        testes.emplace_back(c, c == semPeriodo
                                   ? "(" + semData(c, tabela) + " OR " + SemDataForaDoIntervaloSql(c) + ")"
                                   : semData(c, tabela));
    for (const std::string& c : l.chaves)
        testes.emplace_back(c, c + " IS NULL");
    if (l.somados)
        for (const std::string& c : l.montantes)
            testes.emplace_back(c, c + " IS NULL");
    for (const auto* lista : {&l.montantes, &l.opcionais})
        for (const std::string& c : *lista)
            testes.emplace_back(c, ForaDoLimiteMoney(c));
    return testes;
}

} // namespace

namespace {

// A check's statement in its parts: the columns it reads ("CD_FILIAL, <number>, ..., CASE ... END AS
// COLUNA_LIDA") and the test that a row stops ("t1 OR t2 ...").
struct PartesLidas {
    std::string colunas, algum;
};

// The name under which a check reads a date column's value as stored: the value of the column itself
// reaches the program as a date wherever the engine reads its text as one ('2025-3-14').
std::string comoGravada(const std::string& coluna)
{
    return coluna + "_COMO_GRAVADA";
}

PartesLidas partesLidas(const ColunasLidas& l, const std::string& semPeriodo = {})
{
    std::vector<std::string> lidas = {"CD_FILIAL", l.numero};
    std::string casos, algum;
    for (const auto& [coluna, teste] : testesLidos(l, semPeriodo)) {
        if (!contem(lidas, coluna)) lidas.push_back(coluna);
        casos += " WHEN " + teste + " THEN '" + coluna + "'";
        algum += (algum.empty() ? "" : " OR ") + teste;
    }
    std::string colunas;
    for (const std::string& c : lidas)
        colunas += (colunas.empty() ? "" : ", ") + c;
    for (const std::string& c : l.datas)
        colunas += ", CAST(" + c + " AS VARCHAR(100)) AS " + comoGravada(c);
    return {colunas + ColunasDocumentoLido(l) + ", CASE" + casos + " END AS COLUNA_LIDA", algum};
}

// Whether a text is written as the embedded engine writes a date: 'yyyy-mm-dd', then nothing, or a
// blank or a 'T' ('t' alike, as the checks' LIKE reads it) and a time or blanks.
bool formaDataMotor(std::string_view t)
{
    if (t.size() < 10 || (t.size() > 10 && t[10] != ' ' && t[10] != 'T' && t[10] != 't')) return false;
    for (std::size_t i = 0; i < 10; ++i)
        if (i == 4 || i == 7 ? t[i] != '-' : t[i] < '0' || t[i] > '9') return false;
    return true;
}

// The first row read stops the file, naming branch, document and column; none, nothing happens.
void paraNaLinhaLida(const ColunasLidas& l, const std::string& sql)
{
    db::Recordset rs = AbreConsulta(sql, true);
    if (rs.eof()) return;
    const std::string coluna = rs["COLUNA_LIDA"].textoOu("");
    const std::string documento = DocumentoLido(l, rs);
    const db::Valor v = rs[coluna].valor();
    if (contem(l.datas, coluna)) {
        // NULL stops as the writers' reading would; a value that is no date ('2024-02-30', a number)
        // stops with the reading's own words, as a stop of the user's data under the window's caption;
        // any other date the check stopped on is one that no period's range places
        try {
            ExigeDataPeriodo(v, coluna, documento);
        } catch (const ErroSistema& e) {
            if (v.nulo()) throw;
            if (v.tipo() != db::TipoValor::Texto || formaDataMotor(v.texto()))
                throw ErroSistema(kErroBancoDados, e.descricao(), kTituloJanelaGeracao);
        }
        // the text as stored
        const db::Campo gravada = rs[comoGravada(coluna)];
        const std::string texto = gravada.nulo() ? "" : " \"" + gravada.texto() + "\"";
        throw ErroSistema(kErroBancoDados,
                          "Data" + texto + " que o programa não pode situar em um período na coluna " +
                              coluna + " do documento " + documento +
                              ": ela não está escrita como o banco de dados escreve uma data (aaaa-mm-dd, com"
                              " ou sem a hora). O arquivo não pode ser gerado.",
                          kTituloJanelaGeracao);
    }
    (void)TextoExigido(v, coluna, documento);
    throw ErroSistema(kErroEstouro, "Estouro: valor fora do limite na coluna " + coluna + " do documento " +
                                        documento + ": o arquivo não pode ser gerado.");
}

// The one list of branches of a statement's text: that of each "CD_FILIAL IN (...)" it holds, when they
// are all the same list of branch codes; "" when it holds none or another.
std::string listaFiliaisDoTexto(const std::string& sql)
{
    static const std::string termo = "CD_FILIAL IN (";
    std::string lista;
    for (std::size_t i = sql.find(termo); i != std::string::npos; i = sql.find(termo, i + 1)) {
        const std::size_t inicio = i + termo.size(), fim = sql.find(')', inicio);
        if (fim == std::string::npos) return "";
        const std::string esta = sql.substr(inicio, fim - inicio);
        if (esta.empty() || esta.find_first_not_of("0123456789, ") != std::string::npos ||
            (!lista.empty() && esta != lista))
            return "";
        lista = esta;
    }
    return lista;
}

// A check's statement, "SELECT TOP 1 <corpo> ORDER BY CD_FILIAL, <number>", through UniaoFiliaisSql where
// `corpo` lists branches: on the embedded engine one part a branch, each the statement of that branch
// alone (every list of the text that branch), which seeks its period.
std::string primeiraLida(const ColunasLidas& l, const std::string& corpo)
{
    FormaFiliais forma;
    forma.primeiras(1).ordenada("CD_FILIAL, " + l.numero);
    const std::string lista = listaFiliaisDoTexto(corpo);
    if (lista.empty()) return "SELECT TOP 1 " + corpo + " ORDER BY " + forma.ordem;
    return UniaoFiliaisSql(
        lista,
        [&](const std::string& filiais) {
            std::string parte = corpo;
            const std::string de = "CD_FILIAL IN (" + lista + ")", para = "CD_FILIAL IN (" + filiais + ")";
            for (std::size_t i = parte.find(de); i != std::string::npos; i = parte.find(de, i + para.size()))
                parte.replace(i, de.size(), para);
            return parte;
        },
        forma);
}

std::string sqlColunasLidas(const ColunasLidas& l, const std::string& condicao, const std::string& semPeriodo)
{
    const PartesLidas p = partesLidas(l, semPeriodo);
    return primeiraLida(l, p.colunas + " FROM " + l.fonte + " WHERE " + condicao + " AND (" + p.algum + ")");
}

} // namespace

std::string SqlColunasLidas(const ColunasLidas& l, const std::string& condicao)
{
    return sqlColunasLidas(l, condicao, {});
}

void ExigeColunasLidasSituadas(const ColunasLidas& l, const std::string& condicao)
{
    const bool situa = MotorEmbutidoSql() && !l.datas.empty();
    paraNaLinhaLida(l, sqlColunasLidas(l, condicao, situa ? l.datas.front() : std::string()));
}

void ExigeColunasLidas(const ColunasLidas& l, const std::string& condicao)
{
    paraNaLinhaLida(l, SqlColunasLidas(l, condicao));
}

std::string SemDataForaDoIntervaloSql(const std::string& coluna)
{
    const std::string& c = coluna;
    // 'yyyy-mm-dd' and, after it, nothing or a blank or a 'T' (a time, blanks): a day of one digit
    // ('2025-03-5 ') or of more than two ('2025-03-005') reads as a date and sorts as none
    return "(" + c + " IS NULL OR " + c + " < '0001-01-01' OR " + c + " >= '9999-12-32' OR " + c +
           " NOT LIKE '____-__-__%' OR " + c + " LIKE '_________ %' OR (" + c + " LIKE '___________%' AND " +
           c + " NOT LIKE '__________ %' AND " + c + " NOT LIKE '__________T%'))";
}

std::string SqlColunasLidasPeriodo(const ColunasLidas& l, const std::string& data, const std::string& filtro,
                                   const OpcoesGeracao& o)
{
    // a server tells NULL or no date as SemDataSql writes it
    if (!MotorEmbutidoSql())
        return SqlColunasLidas(l, filtro + " AND (" + PeriodoSql(data, o) + " OR " +
                                      SemDataSql(l.fonte, data) + ")");
    // UNION: the parts hold only the rows that stop, and a row both parts read ('2025-03-5 ') is read once.
    // Over a list of branches, the whole one part a branch (primeiraLida).
    const PartesLidas p = partesLidas(l, data);
    const std::string parte = "SELECT * FROM " + l.fonte + " WHERE " + filtro + " AND (" + p.algum + ") AND ";
    return primeiraLida(l, p.colunas + " FROM (" + parte + PeriodoSql(data, o) + " UNION " + parte +
                               SemDataForaDoIntervaloSql(data) + ") " + l.fonte);
}

void ExigeColunasLidasPeriodo(const ColunasLidas& l, const std::string& data, const std::string& filtro,
                              const OpcoesGeracao& o)
{
    paraNaLinhaLida(l, SqlColunasLidasPeriodo(l, data, filtro, o));
}

std::string SqlColunasLidasFiliais(const ColunasLidas& l, const std::string& filiais,
                                   const std::string& condicao)
{
    return SqlColunasLidas(l, empresaFiliais(filiais) + " AND " + condicao);
}

void ExigeColunasLidasFiliais(const ColunasLidas& l, const std::string& filiais, const std::string& condicao)
{
    paraNaLinhaLida(l, SqlColunasLidasFiliais(l, filiais, condicao));
}

std::string SqlColunasLidasPeriodoOuSemData(const ColunasLidas& l, const std::string& condicao,
                                            const std::string& data, const std::string& dataAlternativa,
                                            const OpcoesGeracao& o)
{
    const std::string periodoOuSemData = CondicaoPeriodoOuSemData(data, dataAlternativa, o);
    const std::size_t onde = condicao.find(periodoOuSemData);
    if (!MotorEmbutidoSql() || onde == std::string::npos) return SqlColunasLidas(l, condicao);
    // Three parts, each sought in its own index: the period's rows by the first date; the rows whose first
    // date is no date (any text ISDATE refuses, '2024-02-30' too) among the period's rows by the second
    // date; and the rows whose first date no period holds (the table's index of those rows,
    // SemDataForaDoIntervaloSql): a text there stops every month, whatever the second date; a NULL where
    // the second date is no date or no period holds it either. The first date stops where no period
    // holds it: a text the engine reads as a date ('2025-3-26') sorts in another month's range or none.
    // UNION, as in SqlColunasLidasPeriodo: the parts hold only the rows that stop, and a row read by two
    // parts is one.
    auto com = [&](const std::string& parte) {
        return std::string(condicao).replace(onde, periodoOuSemData.size(), parte);
    };
    const PartesLidas p = partesLidas(l, data);
    const std::string selecao = "SELECT * FROM " + l.fonte + " WHERE ";
    const std::string algum = " AND (" + p.algum + ")";
    return primeiraLida(l, p.colunas + " FROM (" + selecao + com(PeriodoSql(data, o)) + algum + " UNION " +
                               selecao +
                               com("(" + semData(data) + " AND " + PeriodoSql(dataAlternativa, o) + ")") +
                               algum + " UNION " + selecao +
                               com("(" + SemDataForaDoIntervaloSql(data) + " AND (" + data + " IS NOT NULL OR " +
                                   semData(dataAlternativa) + " OR " + SemDataForaDoIntervaloSql(dataAlternativa) +
                                   "))") +
                               algum + ") " + l.fonte);
}

void ExigeColunasLidasPeriodoOuSemData(const ColunasLidas& l, const std::string& condicao,
                                       const std::string& data, const std::string& dataAlternativa,
                                       const OpcoesGeracao& o)
{
    paraNaLinhaLida(l, SqlColunasLidasPeriodoOuSemData(l, condicao, data, dataAlternativa, o));
}

namespace {

ColunasLidas tipoSerie(const ColunasLidas& l)
{
    ColunasLidas tipo{l.fonte, l.documento, l.numero, {}, {"TP_SR_NFE"}, {}, {}, false};
    tipo.numeroNomeado = l.numeroNomeado;
    tipo.serieNomeada = l.serieNomeada;
    return tipo;
}

} // namespace

void ExigeTipoSerieLido(const ColunasLidas& l, const std::string& condicao)
{
    ExigeColunasLidas(tipoSerie(l), condicao + " AND CHAVE_NFE <> ''");
}

void ExigeTipoSerieLido(const ColunasLidas& l, const std::string& condicao, const std::string& data,
                        const std::string& dataAlternativa, const OpcoesGeracao& o)
{
    ExigeColunasLidasPeriodoOuSemData(tipoSerie(l), condicao + " AND CHAVE_NFE <> ''", data, dataAlternativa,
                                      o);
}

} // namespace ambrel::fiscal
