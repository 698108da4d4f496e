// The point-of-sale sales as a dynamic report.
#include "reports/cube/consulta_dinamica.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboapresentacao.h"

namespace ambrel {

std::string SqlConsultaDinamica()
{
    return "SELECT I.CD_FILIAL, I.DT_VD, I.TOT_IT AS VLR_VENDA, I.VLR_DESC_TOT_RAT AS VLR_DESCONTO, "
           "I.TOT_IT AS VLR_TICKET, I.CD_PROD FROM PDV_VD_IT I WHERE I.CD_EMP = " +
           std::to_string(gCodEmpresa) + " ORDER BY I.CD_FILIAL, I.DT_VD";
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
    CampoCubo ticket =
        descritor(4, "VLR_TICKET", "Ticket médio"); // a column of its own: one field per column
    ticket.TipoCalculo = 5;
    ticket.CasasDecimais = 2;
    v.push_back(ticket);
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
