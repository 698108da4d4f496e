// The point-of-sale sales as a dynamic report.
#include "reports/cube/consulta_dinamica.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboapresentacao.h"

namespace ambrel {

std::string SqlProximaFilialConsultaDinamica(std::optional<long long> depoisDe)
{
    return "SELECT MIN(CD_FILIAL) AS CD_FILIAL FROM PDV_VD WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
           (depoisDe ? " AND CD_FILIAL > " + std::to_string(*depoisDe) : std::string());
}

std::vector<long long> FiliaisConsultaDinamica()
{
    std::vector<long long> filiais;
    for (;;) {
        db::Recordset rs = AbreConsulta(SqlProximaFilialConsultaDinamica(
            filiais.empty() ? std::nullopt : std::optional<long long>(filiais.back())));
        if (rs.eof() || rs["CD_FILIAL"].nulo()) return filiais;
        filiais.push_back(rs["CD_FILIAL"].inteiro());
    }
}

// The valid items of the valid sales, as the tax files take them (a cancelled sale or an item
// cancelled inside one is no sale); the day is the sale's, without its time, so one day is one
// member; a missing discount is none. The sales are sought by branch and day (the branches listed,
// the period's days of each), so the statement reads the period, whatever the history holds.
std::string SqlConsultaDinamica(const PeriodoRelatorio& periodo, const std::vector<long long>& filiais)
{
    return "SELECT I.CD_FILIAL, CONVERT(DATE, V.DT_VD) AS DT_VD, I.TOT_IT AS VLR_VENDA, "
           "ISNULL(I.VLR_DESC_TOT_RAT, 0) AS VLR_DESCONTO, I.TOT_IT AS VLR_MEDIO_ITEM, I.CD_PROD "
           "FROM PDV_VD V INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL "
           "AND I.CD_VD = V.CD_VD WHERE V.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND " +
           (filiais.empty() ? std::string("1 = 0") : "V.CD_FILIAL IN (" + ListaCodigosSql(filiais) + ")") +
           " AND " + PeriodoDiasSql("V.DT_VD", periodo.inicio, periodo.fim) +
           " AND V.ST_VD = 0 AND I.ST_IT = 1 ORDER BY V.CD_FILIAL, V.DT_VD";
}

std::vector<CampoCubo> DescritoresConsultaDinamica()
{
    const auto descritor = DescritorVisivel;
    std::vector<CampoCubo> v;
    v.push_back(descritor(1, "CD_FILIAL", "Filial"));
    CampoCubo dia = descritor(1, "DT_VD", "Dia");
    dia.Posicao = 1;
    v.push_back(dia);
    v.push_back(descritor(2, "DT_VD", "Data"));
    v.push_back(descritor(1, "CD_PROD", "Produto"));
    v.back().Visivel = 0;
    v.back().Posicao = 2;
    CampoCubo valor = descritor(3, "VLR_VENDA", "Valor venda");
    valor.CasasDecimais = 2;
    valor.Negrito = kVerdadeiro;
    v.push_back(valor);
    CampoCubo desconto = descritor(3, "VLR_DESCONTO", "Desconto");
    desconto.CasasDecimais = 2;
    desconto.Cor = "128"; // dark red
    v.push_back(desconto);
    // Divided by the query's rows, the sale items: an average per item, not per sale. A column of its
    // own: one field per column.
    CampoCubo medio = descritor(4, "VLR_MEDIO_ITEM", "Valor médio por item");
    medio.TipoCalculo = 5;
    medio.CasasDecimais = 2;
    v.push_back(medio);
    CampoCubo liquido = descritor(5, "Liquido", "Valor líquido");
    liquido.Formula = "{Valor venda} - Desconto";
    liquido.CasasDecimais = 2;
    liquido.Cor = "32768"; // green
    v.push_back(liquido);
    v.push_back(CampoCubo{});
    return v;
}

CUBOAPRESENTACAO* AbreConsultaDinamica()
{
    const std::optional<PeriodoRelatorio> periodo = PedePeriodoRelatorio("Consulta dinâmica de vendas");
    if (!periodo) return nullptr;
    return AbreConsultaDinamica(*periodo);
}

CUBOAPRESENTACAO* AbreConsultaDinamica(const PeriodoRelatorio& periodo)
{
    db::Recordset rs;
    try {
        rs = AbreConsulta(SqlConsultaDinamica(periodo, FiliaisConsultaDinamica()));
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, CUBOAPRESENTACAO::kNome);
        return nullptr;
    }
    auto* janela = new CUBOAPRESENTACAO;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    gCamposCubo = DescritoresConsultaDinamica();
    janela->CarregaApresentacao(kFrmConsultaDinamica, &rs, "Consulta dinâmica de vendas",
                                "Vendas do ponto de venda por filial e dia, de " + periodo.inicio.textoBr() +
                                    " a " + periodo.fim.textoBr());
    janela->showMaximized();
    return janela;
}

} // namespace ambrel
