// Economic groups and branch lists.
#include "shell/filiais.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "shell/controles.h"

namespace ambrel {

// The list is rebuilt from scratch, and the table, condition and order of the query stay behind in
// the gSql globals, so a caller must not expect older values there to survive the call.
void CarregaGruposEconomicos(QListWidget* lista, int32_t usuario, bool selecionaTodos,
                             const std::string& condicaoExtra, bool todosGrupos)
{
    lista->clear();
    if (todosGrupos) {
        gSqlTabela = " PRC_GRP_ECON ";
        gSqlCondicao = " PRC_GRP_ECON.STS_GRP_ECON = 0";
    } else {
        gSqlTabela = "PRC_GRP_ECON,GLB_USU_PRC_GRP_ECON ";
        gSqlCondicao = "GLB_USU_PRC_GRP_ECON.CD_GRP_ECON = PRC_GRP_ECON.CD_GRP_ECON  AND "
                       "GLB_USU_PRC_GRP_ECON.CD_USU = " +
                       std::to_string(usuario) + " AND PRC_GRP_ECON.STS_GRP_ECON = 0";
        // The extra text is joined with just a space, so it has to bring its own leading AND.
        if (!Apara(condicaoExtra).empty()) gSqlCondicao += " " + condicaoExtra;
    }
    gSqlOrdem = " NM_GRP_ECON";
    CarregaLista(lista, gSqlTabela, "NM_GRP_ECON", "PRC_GRP_ECON.CD_GRP_ECON", gSqlCondicao, gSqlOrdem,
                 selecionaTodos);
}

// Builds the FROM list and the WHERE text side by side: every table named in tabela needs its join
// in condicao, so a new filter has to touch both halves. The order of the steps matters, because
// some assign the table list anew while others append to it.
void MontaConsultaFiliais(const FiltrosFiliais& f, std::string& tabela, std::string& condicao)
{
    condicao.clear();
    // This branch leaves condicao empty and ignores the company, the user and the other filters,
    // except somenteEspecie1, which is applied after the if/else.
    if (f.todasFiliais) {
        tabela = "PRC_FILIAL";
    } else {
        // A filter counts as present through its single code or its list. That is why the IN
        // branches further down, reached only when the single code is below 1, never receive an
        // empty list.
        const bool grupo = f.grupo > 0 || !f.listaGrupos.empty();
        const bool bandeira = f.bandeira > 0 || !f.listaBandeiras.empty();
        const bool pedido = !f.gruposPedidoEletronico.empty();
        tabela = grupo ? "GLB_USU_FILIAL, PRC_FILIAL, PRC_GRP_ECON_PRC_FILIAL, GLB_USU_PRC_GRP_ECON "
                       : "GLB_USU_FILIAL, PRC_FILIAL ";
        // Plain assignment, not an append: a bandeira filter drops the group tables chosen just
        // before, and familia is replaced in the same way below, so the two stay in step.
        if (bandeira) tabela = "GLB_USU_FILIAL, PRC_FILIAL, PRC_BANDEIRA_PRC_FILIAL ";
        if (f.filiaisPolo) tabela += ", TELE_PRC_FILIAL";
        if (!f.regioesFiscais.empty()) tabela += ", PRC_REGIAO_FISCAL_PRC_FILIAL";
        if (!f.regioesFilial.empty()) tabela += ", PRC_REGIAO_FILIAL_PRC_FILIAL";
        if (f.filialDeposito > 0 || f.controleDeposito > 0)
            tabela = "GLB_USU_FILIAL, PRC_FILIAL, V_PRC_FILIAL_DEPOSITO";
        if (pedido) tabela = "GLB_USU_FILIAL, PRC_FILIAL, PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL ";
        if (!f.gruposPrecificacao.empty()) tabela += ", EST_PRECIFICACAO_GRP_PRECO_FILIAL";

        // Holds the join of the leading filter. Each block that fills it ends with AND because the
        // user and company condition follows directly; when it stays empty, the condition simply
        // starts with that part.
        std::string familia;
        if (grupo) {
            familia = "PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP "
                      " AND PRC_FILIAL.CD_FILIAL = PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL "
                      " AND GLB_USU_FILIAL.CD_USU = GLB_USU_PRC_GRP_ECON.CD_USU"
                      " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = GLB_USU_PRC_GRP_ECON.CD_GRP_ECON";
            // The single code wins over the list: grupo = 5 with listaGrupos {7, 9} filters on 5
            // alone.
            if (f.grupo >= 1)
                familia += " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = " + std::to_string(f.grupo);
            else
                familia +=
                    " AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN ( " + ListaCodigosSql(f.listaGrupos) + ")";
            familia += " AND ";
        }
        if (bandeira) {
            familia = "PRC_FILIAL.CD_EMP = PRC_BANDEIRA_PRC_FILIAL.CD_EMP "
                      " AND PRC_FILIAL.CD_FILIAL = PRC_BANDEIRA_PRC_FILIAL.CD_FILIAL ";
            if (f.bandeira >= 1)
                familia += " AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA= " + std::to_string(f.bandeira);
            else
                familia += " AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA IN ( " +
                           ListaCodigosSql(f.listaBandeiras) + ")";
            familia += " AND ";
        }
        if (pedido)
            familia = "PRC_FILIAL.CD_EMP = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_EMP "
                      " AND PRC_FILIAL.CD_FILIAL = PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_FILIAL "
                      " AND PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_CTR IN ( " +
                      ListaCodigosSql(f.gruposPedidoEletronico) + ") AND ";
        // The part common to every filtered query: only branches linked to the current user in
        // GLB_USU_FILIAL, within the current company. Everything appended after it can therefore
        // start with AND.
        condicao = familia +
                   " GLB_USU_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND"
                   " GLB_USU_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND"
                   " GLB_USU_FILIAL.CD_EMP =" +
                   std::to_string(gCodEmpresa) + " AND GLB_USU_FILIAL.CD_USU =" + std::to_string(gCodUsuario);
        if (!f.incluiInativas) condicao += " AND PRC_FILIAL.STS_FILIAL=0";
        if (f.filiaisPolo)
            condicao += " AND TELE_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND"
                        " TELE_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL AND TELE_PRC_FILIAL.FILIAL_POLO=1";
        if (!f.regioesFiscais.empty())
            condicao += " AND PRC_REGIAO_FISCAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND"
                        " PRC_REGIAO_FISCAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL"
                        " AND PRC_REGIAO_FISCAL_PRC_FILIAL.CD_REGIAO_FISCAL IN (" +
                        ListaCodigosSql(f.regioesFiscais) + ")";
        if (!f.regioesFilial.empty())
            condicao += " AND PRC_REGIAO_FILIAL_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND"
                        " PRC_REGIAO_FILIAL_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL"
                        " AND PRC_REGIAO_FILIAL_PRC_FILIAL.CD_REGIAO_FILIAL IN (" +
                        ListaCodigosSql(f.regioesFilial) + ")";
        if (f.semOperadorLogistico) condicao += " AND PRC_FILIAL.FLAG_OPERADOR_LOG=0";
        const std::string juncaoDeposito = " AND PRC_FILIAL.CD_EMP = V_PRC_FILIAL_DEPOSITO.CD_EMP AND"
                                           " PRC_FILIAL.CD_FILIAL = V_PRC_FILIAL_DEPOSITO.CD_FILIAL";
        if (f.filialDeposito > 0)
            condicao += juncaoDeposito + " AND CD_FILIAL_DEPO = " + std::to_string(f.filialDeposito);
        if (!f.gruposPrecificacao.empty())
            condicao += " AND EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP AND"
                        " EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL"
                        " AND EST_PRECIFICACAO_GRP_PRECO_FILIAL.CD_GRUPO IN (" +
                        ListaCodigosSql(f.gruposPrecificacao) + ")";
        if (f.controleDeposito > 0)
            condicao += juncaoDeposito + " AND CD_CTR_DEPO = " + std::to_string(f.controleDeposito);
        if (f.somenteAnaliseDre == 1) condicao += " AND PRC_FILIAL.FLAG_ANALISE_DRE = 1";
        // Apara serves only to detect blank text; the text itself goes in as given and must begin
        // with its own AND.
        if (!Apara(f.condicaoExtra).empty()) condicao += " " + f.condicaoExtra;
    }
    // Runs for both branches above. With todasFiliais condicao is still empty, so the AND is left
    // out and the test stands alone; otherwise it is linked to what is already there.
    if (f.somenteEspecie1) {
        if (!Apara(condicao).empty()) condicao += " AND ";
        condicao += " PRC_FILIAL.ESPECIE_FILIAL = 1";
    }
    gSqlTabela = tabela;
    gSqlCondicao = condicao;
}

void CarregaFiliais(QListWidget* lista, const FiltrosFiliais& f)
{
    lista->clear();
    std::string tabela, condicao;
    MontaConsultaFiliais(f, tabela, condicao);
    // Both label forms keep the alias NM_FANT and fall back to that column when the preferred
    // label is null. Mode 1 passes no order, while the other form sorts by ORDEM_LST_FILIAL and
    // also selects that column.
    if (f.modoRotulo == 1)
        CarregaLista(lista, tabela,
                     "ISNULL((DBO.F_PAD_STRING(convert(varchar,PRC_FILIAL.CD_FILIAL,10),'0',4,0)" +
                         gOperadorConcat + " ' / ' " + gOperadorConcat + " PRC_FILIAL.CGC),NM_FANT) NM_FANT",
                     "PRC_FILIAL.CD_FILIAL ", condicao, "", f.selecionaTodos);
    else
        CarregaLista(lista, tabela, "ISNULL (PRC_FILIAL.NM_FILIAL_LISTA, PRC_FILIAL.NM_FANT) NM_FANT",
                     "PRC_FILIAL.CD_FILIAL , PRC_FILIAL.ORDEM_LST_FILIAL ", condicao,
                     " PRC_FILIAL.ORDEM_LST_FILIAL", f.selecionaTodos);
}

namespace {

// Replaces the current selection by the items whose data equals a CD_FILIAL returned by the query.
// The ticks are cleared before the query opens, so when AbreRecordset returns false nothing stays
// selected. Codes without an item in the list are passed over.
void selecionaPor(QListWidget* lista, const std::string& condicao)
{
    SelecionaTodosItens(lista, false);
    db::Recordset rs;
    if (!AbreRecordset(rs, "PRC_FILIAL", "CD_FILIAL", condicao)) return;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        long long cd = rs["CD_FILIAL"].inteiroOu(-1);
        for (int i = 0; i < lista->count(); ++i)
            if (ItemData(lista->item(i)) == cd) DefineItemSelecionado(lista->item(i), true);
    }
}

} // namespace

void SelecionaFiliais(QListWidget* lista, const std::vector<long long>& codigos)
{
    // Returning here keeps the existing selection, since the clearing happens in selecionaPor, and
    // avoids an IN with an empty list.
    if (codigos.empty()) return;
    selecionaPor(lista, " CD_EMP=" + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                            ListaCodigosSql(codigos) + ")");
}

void SelecionaFiliais(QListWidget* lista, const std::vector<std::string>& siglas)
{
    if (siglas.empty()) return;
    std::string lst;
    // The comma goes in only once lst has content, so there is none before the first entry.
    for (const auto& s : siglas)
        lst += (lst.empty() ? "" : ",") + TextoSql(s);
    selecionaPor(lista,
                 " CD_EMP=" + std::to_string(gCodEmpresa) + " AND DS_SIGLA_FILIAL_CP IN (" + lst + ")");
}

// Blank pieces are skipped, but one malformed piece rejects the whole text: "12, -5,,7" gives 12,
// -5 and 7, while "12,x" gives nullopt. An empty text gives an empty vector, not nullopt.
std::optional<std::vector<long long>> CodigosDeTexto(const std::string& texto)
{
    std::vector<long long> codigos;
    size_t inicio = 0;
    // The <= allows a last pass at the end of the text, as after "12,", where substr still accepts
    // the position and yields an empty piece. The next step moves inicio past the size and ends
    // the loop.
    while (inicio <= texto.size()) {
        size_t fim = texto.find(',', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string p = Apara(texto.substr(inicio, fim - inicio));
        if (!p.empty()) {
            size_t i = p[0] == '-' || p[0] == '+' ? 1 : 0;
            // A lone sign is refused because stoll would throw on it. The limit of 18 characters,
            // sign included, keeps the number within long long, so stoll cannot overflow either.
            if (i == p.size() || p.size() > 18 || p.find_first_not_of("0123456789", i) != std::string::npos)
                return std::nullopt;
            codigos.push_back(std::stoll(p));
        }
        inicio = fim + 1;
    }
    return codigos;
}

// A filial of 0 stands for the current branch, gCodFilial, and also picks the other message. The
// query goes through the shared gSql globals and gRecordset, so whatever they held before is
// replaced. The message is shown here, so a caller only has to act on false.
bool ValidaFilialUsuario(int32_t usuario, int32_t filial)
{
    gSqlCampos = "CD_FILIAL";
    gSqlTabela = "GLB_USU_FILIAL";
    gSqlCondicao = " CD_EMP =" + std::to_string(gCodEmpresa) +
                   " AND CD_FILIAL =" + std::to_string(filial != 0 ? filial : gCodFilial) +
                   " AND CD_USU =" + std::to_string(usuario);
    if (AbreRecordset(gRecordset, gSqlTabela, gSqlCampos, gSqlCondicao)) return true;
    MostraInconsistencia(filial != 0 ? "Usuário não autorizado a efetuar lançamentos na filial solicitada!"
                                     : "Usuário não autorizado a entrar na filial solicitada!");
    return false;
}

} // namespace ambrel
