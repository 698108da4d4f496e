// The point-of-sale sales as a dynamic report.
#include "reports/cube/consulta_dinamica.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboapresentacao.h"
#include "reports/cube/leitura_cubo.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

namespace {

// The valid items of the valid sales of the branches that `filial` names, in the period.
std::string SqlVendasFiliais(const PeriodoRelatorio& periodo, const std::string& filial)
{
    return "SELECT I.CD_FILIAL, CONVERT(DATE, V.DT_VD) AS DT_VD, I.TOT_IT AS VLR_VENDA, "
           "ISNULL(I.VLR_DESC_TOT_RAT, 0) AS VLR_DESCONTO, I.TOT_IT AS VLR_MEDIO_ITEM, I.CD_PROD "
           "FROM PDV_VD V INNER JOIN PDV_VD_IT I ON I.CD_EMP = V.CD_EMP AND I.CD_FILIAL = V.CD_FILIAL "
           "AND I.CD_VD = V.CD_VD WHERE V.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND " + filial + " AND " +
           PeriodoDiasSql("V.DT_VD", periodo.inicio, periodo.fim) + " AND V.ST_VD = 0 AND I.ST_IT = 1";
}

// The embedded engine's compound statements take at most 500 parts: the branches go in groups.
constexpr size_t kFiliaisPorConsulta = 100;

} // namespace

// The valid items of the valid sales, as the tax files take them (a cancelled sale or an item
// cancelled inside one is no sale); the day is the sale's, without its time, so one day is one
// member; a missing discount is none. The sales are sought by branch and day, so the statement reads
// the period, whatever the history holds: on the embedded engine one part a branch, joined by UNION
// ALL (with a list of branches its planner walks every sale item of each branch once the list has
// four), in no order (a sort of the whole period would cost more than the reading; the cube needs
// none); on the server the branches listed, by branch and day.
std::string SqlConsultaDinamica(const PeriodoRelatorio& periodo, const std::vector<long long>& filiais)
{
    if (filiais.empty()) return SqlVendasFiliais(periodo, "1 = 0");
    if (!MotorEmbutidoSql())
        return SqlVendasFiliais(periodo, "V.CD_FILIAL IN (" + ListaCodigosSql(filiais) + ")") +
               " ORDER BY V.CD_FILIAL, V.DT_VD";
    std::string sql;
    for (long long filial : filiais)
        sql += (sql.empty() ? "" : " UNION ALL ") +
               SqlVendasFiliais(periodo, "V.CD_FILIAL = " + std::to_string(filial));
    return sql;
}

std::optional<cubo::ColunasCubo> LeConsultaDinamica(const PeriodoRelatorio& periodo, LeituraCubo& leitura)
{
    std::vector<long long> filiais = FiliaisConsultaDinamica();
    const size_t porConsulta = MotorEmbutidoSql() ? kFiliaisPorConsulta : std::max<size_t>(filiais.size(), 1);
    std::optional<cubo::ColunasCubo> colunas;
    const auto avanco = [&leitura](size_t linhas, size_t bytes) { return leitura.avanca(linhas, bytes); };
    try {
        if (!leitura.avanca(0, 0)) return std::nullopt;
        size_t i = 0;
        do {
            const size_t fim = std::min(filiais.size(), i + porConsulta);
            db::Leitor rs = AbreLeitor(SqlConsultaDinamica(
                periodo, std::vector<long long>(filiais.begin() + static_cast<long>(i),
                                                filiais.begin() + static_cast<long>(fim))));
            if (!colunas) {
                std::vector<std::string> nomes;
                for (size_t c = 0; c < rs.numCampos(); ++c)
                    nomes.push_back(rs.definicao(c).nome);
                colunas.emplace(std::move(nomes));
            }
            if (!cubo::LeColunas(rs, *colunas, avanco)) return std::nullopt; // the reader and the rows go
            i = fim;
        } while (i < filiais.size());
    } catch (const std::bad_alloc&) {
        leitura.faltouMemoria();
        return std::nullopt;
    }
    return colunas;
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

CUBOAPRESENTACAO* AbreConsultaDinamica(const PeriodoRelatorio& periodo, size_t limiteBytes)
{
    LeituraCubo leitura("Consulta dinâmica de vendas", limiteBytes);
    std::optional<cubo::ColunasCubo> linhas;
    try {
        linhas = LeConsultaDinamica(periodo, leitura);
    } catch (const ErroSistema& e) {
        leitura.esconde();
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, CUBOAPRESENTACAO::kNome);
        return nullptr;
    }
    if (!linhas) {
        leitura.esconde();
#ifdef __GLIBC__
        ::malloc_trim(0); // the columns read go back to the system, not only to the heap
#endif
        if (leitura.semMemoria()) {
            CaixaMensagem c;
            c.titulo = "Consulta dinâmica de vendas";
            c.texto = MensagemSemMemoriaCubo(leitura.linhas());
            c.icone = Icone::Exclamacao;
            UI().mostraCaixa(c);
        }
        return nullptr;
    }
    // The window is built and loaded with the reading's window still up, events let through between
    // the steps; stopped meanwhile, it goes with its rows.
    std::unique_ptr<CUBOAPRESENTACAO> janela;
    if (leitura.monta()) janela = std::make_unique<CUBOAPRESENTACAO>();
    if (janela && leitura.monta()) {
        janela->setAttribute(Qt::WA_DeleteOnClose);
        gCamposCubo = DescritoresConsultaDinamica();
        janela->CarregaApresentacao(kFrmConsultaDinamica, std::move(*linhas), "Consulta dinâmica de vendas",
                                    "Vendas do ponto de venda por filial e dia, de " + periodo.inicio.textoBr() +
                                        " a " + periodo.fim.textoBr());
    }
    if (!janela || !leitura.monta()) {
        janela.reset();
        linhas.reset();
        leitura.esconde();
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
        return nullptr;
    }
    leitura.esconde();
    janela->showMaximized();
    return janela.release();
}

} // namespace ambrel
