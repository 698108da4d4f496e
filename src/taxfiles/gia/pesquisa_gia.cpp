// The GIA search: the staging of #CFOP and the interstate totals.
#include "taxfiles/gia/pesquisa_gia.h"

#include "data/consultas.h"
#include "platform/erro.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

namespace {

constexpr const char* kFonte = " FROM V_EST_ANALISE_CFOP V INNER JOIN PRC_FILIAL F"
                               " ON V.CD_EMP = F.CD_EMP AND V.CD_FILIAL = F.CD_FILIAL";

// The sums of the seven amounts, in the order of #CFOP.
constexpr const char* kSomas =
    "SUM(VLR_CONTAB) AS VLR_CONTAB, SUM(VLR_BASE_ICMS) AS VLR_BASE_ICMS, SUM(VLR_ICMS) AS VLR_ICMS,"
    " SUM(VLR_ISENTO) AS VLR_ISENTO, SUM(VLR_BASE_SUBS) AS VLR_BASE_SUBS,"
    " SUM(VLR_ICMS_SUBS) AS VLR_ICMS_SUBS";

} // namespace

std::string CondicaoGia(const SelecaoGia& s)
{
    if (s.filiais.empty())
        throw ErroSistema(kErroBancoDados, "Nenhuma filial selecionada para a GIA.", "CondicaoGia");
    OpcoesGeracao periodo;
    periodo.MSK_DT1 = s.dataInicial;
    periodo.MSK_DT2 = s.dataFinal;
    return "V.CD_EMP = " + std::to_string(s.empresa) + " AND V.CD_FILIAL IN (" + ListaCodigosSql(s.filiais) +
           ") AND " + PeriodoSql("DT_ENT", periodo);
}

std::string CfopDigitosSql(const std::string& coluna)
{
    return "REPLACE(LTRIM(RTRIM(" + coluna + ")), '.', '')";
}

std::string CfopPontuadoSql(const std::string& coluna)
{
    const std::string d = CfopDigitosSql(coluna);
    return "LEFT(" + d + ", 1) " + Concat() + " '.' " + Concat() + " SUBSTRING(" + d + ", 2, 10)";
}

std::string SqlCriaCfop()
{
    return "CREATE TABLE #CFOP (CD_FILIAL INT, UF_FILIAL VARCHAR(3), CFOP VARCHAR(6), VLR_CONTAB MONEY,"
           " VLR_BASE_ICMS MONEY, VLR_ICMS MONEY, VLR_ISENTO MONEY, VLR_BASE_SUBS MONEY,"
           " VLR_ICMS_SUBS MONEY, VLR_OUTRAS_DESPESAS MONEY, INSC_EST VARCHAR(25), CGC VARCHAR(25),"
           " VLR_ICMS_RET MONEY)";
}

std::string SqlInsereCfop(const SelecaoGia& s)
{
    return std::string("INSERT INTO #CFOP (CD_FILIAL, UF_FILIAL, CFOP, VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS,"
                       " VLR_ISENTO, VLR_BASE_SUBS, VLR_ICMS_SUBS, VLR_OUTRAS_DESPESAS, INSC_EST, CGC,"
                       " VLR_ICMS_RET)"
                       " SELECT V.CD_FILIAL, UF_FILIAL, ") +
           CfopPontuadoSql("CFOP") + " AS CFOP, " + kSomas +
           ", SUM(VLR_OUTRAS_DESPESAS) AS VLR_OUTRAS_DESPESAS, INSC_EST, CGC," +
           " SUM(VLR_ICMS_RET) AS VLR_ICMS_RET" + kFonte + " WHERE " + CondicaoGia(s) +
           " AND FLAG_NAO_GERA_GIA = 0" + " GROUP BY " + CfopPontuadoSql("CFOP") +
           ", V.CD_FILIAL, UF_FILIAL, INSC_EST, CGC ORDER BY V.CD_FILIAL, " + CfopPontuadoSql("CFOP");
}

std::string SqlCfopEstagiado()
{
    return " SELECT * FROM #CFOP ORDER BY CD_FILIAL,CFOP ";
}

// Rows flagged out of the GIA stay out here too, so that a CR14 never carries amounts that its CR10
// leaves out.
std::string Monta_Sql_Gia_Interestaduais(const SelecaoGia& s)
{
    return "SELECT CGC, UF_DEST, " + CfopPontuadoSql("CFOP") + " AS CFOP, " + kSomas +
           ", SUM(VLR_OUTRAS_DESPESAS) AS VLR_OUT_DESP" + kFonte + " WHERE " + CondicaoGia(s) +
           " AND UF_DEST <> UF_FILIAL AND FLAG_NAO_GERA_GIA = 0 GROUP BY UF_DEST, " +
           CfopPontuadoSql("CFOP") + ", CGC ORDER BY UF_DEST";
}

ResultadoPesquisaGia PesquisaGia(const SelecaoGia& s)
{
    ResultadoPesquisaGia r;
    const std::string insere = SqlInsereCfop(s); // refuses a selection without branches first
    // the sums would pass over a NULL and the period would drop a row without a date
    OpcoesGeracao periodo;
    periodo.MSK_DT1 = s.dataInicial;
    periodo.MSK_DT2 = s.dataFinal;
    // (the period's rows and those no period holds, each sought: never every row of the branches)
    const std::string filiais =
        "CD_EMP = " + std::to_string(s.empresa) + " AND CD_FILIAL IN (" + ListaCodigosSql(s.filiais) + ")";
    ExigeColunasLidasPeriodo(LidasGia(), "DT_ENT", filiais + " AND FLAG_NAO_GERA_GIA = 0", periodo);
    // a row whose flag is NULL is neither in nor out of the GIA, and one without its kind (TIPO,
    // ENTRADA or SAIDA) neither credit nor debit of CR07: it stops rather than being left out
    const ColunasLidas sinal{"V_EST_ANALISE_CFOP", "NF", "NR_DOC", {}, {"FLAG_NAO_GERA_GIA", "TIPO"}, {}, {},
                             false};
    ExigeColunasLidasPeriodo(sinal, "DT_ENT", filiais, periodo);
    // the interstate totals compare the UFs: an interstate row without one would leave its CR14
    ExigeColunasLidas(LidasGiaInterestaduais(), filiais +
                                                    " AND FLAG_NAO_GERA_GIA = 0 AND LEFT(LTRIM(CFOP), 1) IN"
                                                    " ('2', '6') AND " +
                                                    PeriodoSql("DT_ENT", periodo));
    if (ExisteTabela("#CFOP"))
        ExecutaComando("TRUNCATE TABLE #CFOP", true);
    else
        ExecutaComando(SqlCriaCfop(), true);
    ExecutaComando(insere, true);
    r.cfop = AbreConsulta(SqlCfopEstagiado(), true);
    if (r.cfop.eof()) return r;
    r.sqlInterestaduais = Monta_Sql_Gia_Interestaduais(s);
    r.interestaduais = AbreConsulta(r.sqlInterestaduais, true);
    return r;
}

} // namespace ambrel::fiscal
