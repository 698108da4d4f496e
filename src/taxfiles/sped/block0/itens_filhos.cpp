// The child registers of a SPED 0200 line: description history 0205, unit conversion 0220 and item
// correlation 0221.
#include "taxfiles/sped/block0/itens_filhos.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/unidades.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "data/texto.h"

#include <algorithm>

namespace ambrel::fiscal {

std::string Sql0205(const OpcoesGeracao& o)
{
    // The final date's whole day counts: an audit row with a time on that day is read. The trimmed
    // descriptions are compared under the columns' case-insensitive collation, which a function's result
    // does not carry on every engine: a change of letter case alone is no change.
    const std::string empresa = std::to_string(gCodEmpresa);
    return "SELECT CD_PROD, DT_CAD_AUDIT, DS_PROD_ANT, DT_CAD_AUDIT AS DATA_AUDIT FROM EST_PROD_AUDIT WHERE "
           "CD_EMP = " +
           empresa + " AND CD_PROD IN (SELECT A.CD_PROD FROM EST_PROD_AUDIT A WHERE A.CD_EMP = " + empresa +
           " AND " + PeriodoSql("A.DT_ULT_ATU", o) +
           " AND A.DS_PROD_ANT <> A.DS_PROD) AND RTRIM(LTRIM(DS_PROD_ANT)) COLLATE "
           "SQL_Latin1_General_CP1_CI_AS"
           " <> RTRIM(LTRIM(DS_PROD)) COLLATE SQL_Latin1_General_CP1_CI_AS AND " +
           AteODiaSql("DT_CAD_AUDIT", o.MSK_DT2) + " ORDER BY CD_PROD, DT_CAD_AUDIT";
}

HistoricoDescricoes0205 LeHistorico0205(const OpcoesGeracao& o)
{
    HistoricoDescricoes0205 historico;
    for (db::Leitor rs = AbreLeitor(Sql0205(o), true); !rs.eof(); rs.moveNext()) {
        AuditoriaProduto0205 a;
        a.DT_CAD_AUDIT = rs["DATA_AUDIT"].dataHora();
        if (!rs["DS_PROD_ANT"].nulo()) a.DS_PROD_ANT = rs["DS_PROD_ANT"].texto();
        historico[rs["CD_PROD"].inteiro()].push_back(std::move(a));
    }
    return historico;
}

Registro Registro0205(std::string_view dsProdAnt, const DataHora& data)
{
    Registro r("0205");
    r.campo(Texto(dsProdAnt).limpo().aparado()).campoData(data).campoData(data).campoVazio();
    return r;
}

std::optional<AuditoriaProduto0205> Escolhe0205(const std::vector<AuditoriaProduto0205>& linhas,
                                                const std::optional<std::string>& dsProdItem)
{
    // Rows whose earlier description has nothing left once cleaned would give an empty description.
    std::vector<AuditoriaProduto0205> validas;
    for (const AuditoriaProduto0205& l : linhas)
        if (!Texto(Apara(l.DS_PROD_ANT.value_or(""))).limpo().aparado().str().empty()) validas.push_back(l);
    if (validas.empty()) return std::nullopt;
    if (validas.size() >= 2) return validas[1];
    const std::string atual = Texto(dsProdItem.value_or("")).cortado(100).aparado().str();
    const std::string anterior = Texto(validas[0].DS_PROD_ANT.value_or("")).cortado(100).aparado().str();
    if (atual == anterior) return std::nullopt;
    return validas[0];
}

void GeraReg_Sped_0205_Alteracao_Item(ContextoGeracao& g, const HistoricoDescricoes0205& historico,
                                      const ItemProduto0200& item)
{
    const auto linhas = historico.find(item.CD_PROD);
    if (linhas == historico.end()) return;
    if (std::optional<AuditoriaProduto0205> a = Escolhe0205(linhas->second, item.DS_PROD))
        escreveLinha(g, Registro0205(a->DS_PROD_ANT.value_or(""), a->DT_CAD_AUDIT));
}

void GeraReg_Sped_0220_Fator_Conversao(ContextoGeracao& g, const std::optional<std::string>& UN_MED,
                                       std::vector<std::string>& unidadesItem)
{
    if (!UN_MED) return;
    // "un" beside the inventory unit "UN" is that unit, not a conversion
    const std::string unidade = UnidadeDeclarada(g, *UN_MED);
    if (unidade == "UN") return;
    if (std::find(unidadesItem.begin(), unidadesItem.end(), unidade) != unidadesItem.end()) return;
    Registro r("0220");
    r.campo(unidade).campo("1");
    if (versaoTemCodBarra0220(g.mCodVersao)) r.campoVazio();
    escreveLinha(g, r);
    unidadesItem.push_back(unidade);
}

bool Unidade01Declarada(const ContextoGeracao& g)
{
    return std::find(g.mUnidades0190.begin(), g.mUnidades0190.end(), "01") != g.mUnidades0190.end();
}

void GeraReg_Sped_0220_Unidade01(ContextoGeracao& g, std::vector<std::string>& unidadesItem)
{
    if (Unidade01Declarada(g)) GeraReg_Sped_0220_Fator_Conversao(g, std::string("01"), unidadesItem);
}

void GeraReg_Sped_0221_Item_Atomico(ContextoGeracao& g, long long CD_PROD)
{
    escreveLinha(g, Registro("0221").campo(std::to_string(CD_PROD)).campo("1"));
}

} // namespace ambrel::fiscal
