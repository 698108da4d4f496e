// The point-of-sale sales as a dynamic report.
#include "reports/cube/consulta_dinamica.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboapresentacao.h"

namespace ambrel {

// The valid items of the valid sales, as the tax files take them (a cancelled sale or an item
// cancelled inside one is no sale); the day is the sale's, without its time, so one day is one
// member; a missing discount is none.
std::string SqlConsultaDinamica()
{
    return "SELECT I.CD_FILIAL, CONVERT(DATE, V.DT_VD) AS DT_VD, I.TOT_IT AS VLR_VENDA, "
           "ISNULL(I.VLR_DESC_TOT_RAT, 0) AS VLR_DESCONTO, I.TOT_IT AS VLR_MEDIO_ITEM, I.CD_PROD "
           "FROM PDV_VD_IT I INNER JOIN PDV_VD V ON V.CD_EMP = I.CD_EMP AND V.CD_FILIAL = I.CD_FILIAL "
           "AND V.CD_VD = I.CD_VD WHERE I.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND V.ST_VD = 0 AND I.ST_IT = 1 ORDER BY I.CD_FILIAL, V.DT_VD";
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
    db::Recordset rs;
    try {
        rs = AbreConsulta(SqlConsultaDinamica());
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, CUBOAPRESENTACAO::kNome);
        return nullptr;
    }
    auto* janela = new CUBOAPRESENTACAO;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    gCamposCubo = DescritoresConsultaDinamica();
    janela->CarregaApresentacao(kFrmConsultaDinamica, &rs, "Consulta dinâmica de vendas",
                                "Vendas do ponto de venda por filial e dia");
    janela->showMaximized();
    return janela;
}

} // namespace ambrel
