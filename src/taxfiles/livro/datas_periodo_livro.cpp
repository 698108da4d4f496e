// The check of the book's invoices without a readable period date.
#include "taxfiles/livro/datas_periodo_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/datas_servidor.h"

namespace ambrel::fiscal {

namespace {

// The series of the invoice aliased `nota` as the book's lines write it ("U" for a species U), as SERIE.
std::string serieDaNota(const std::string& nota)
{
    return "(SELECT CASE WHEN R.ESPC LIKE 'U%' THEN 'U' ELSE R.SERIE END FROM EST_NF_SERIE R WHERE R.CD_EMP = " +
           nota + ".CD_EMP AND R.CD_NF_SERIE = " + nota + ".CD_NF_SERIE) AS SERIE";
}

// The rows of `tabela` whose own invoice of `notas` (aliased N: the row's company, branch and CD_NF)
// meets `condicao`: the invoices of the run's branches that meet it are listed once, the rows are sought
// by that list, and each row's own invoice is then checked by its key, so that two branches' equal codes
// never pair. A month's check costs the month's rows, whatever the branch's history; over several
// branches the statement goes one part a branch, each part's list that branch's (the same list as the
// statement's own filter).
std::string daNotaSql(const std::string& tabela, const std::string& notas, const std::string& condicao,
                      const std::string& filiais)
{
    return "CD_NF IN (SELECT N.CD_NF FROM " + notas + " N WHERE N.CD_EMP = " + std::to_string(gCodEmpresa) +
           " AND N.CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + condicao +
           ") AND EXISTS (SELECT 1 FROM " + notas + " N WHERE N.CD_EMP = " + tabela +
           ".CD_EMP AND N.CD_FILIAL = " + tabela + ".CD_FILIAL AND N.CD_NF = " + tabela + ".CD_NF AND " +
           condicao + ")";
}

// "CD_EMP = <company> AND CD_FILIAL IN (<lista>) AND ": the rows of the branches of `lista`.
std::string filtroFiliais(const std::string& lista)
{
    return "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(lista) + ") AND ";
}

// The first invoice of `notas` (aliased `a`) of the branches under `condicao` (its own period and
// dates), by branch and CD_NF. On the embedded engine, which has no statistics of the rows, the
// invoices are sought by the codes `candidatas(lista)` lists for each branch (the period's rows of the
// date indexes and the rows no period holds, a superset of those `condicao` keeps), one part a branch,
// instead of every invoice the branch ever had; the server reads the one statement.
std::string primeiraSemData(const std::string& colunas, const std::string& notas, const std::string& a,
                            const std::string& filiais, const std::string& condicao,
                            const std::function<std::string(const std::string&)>& candidatas)
{
    auto corpo = [&](const std::string& lista, bool buscada) {
        return colunas + " FROM " + notas + " " + a + " WHERE " + a +
               ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + a + ".CD_FILIAL IN (" +
               FiliaisSql(lista) + ") AND " + condicao +
               (buscada ? " AND " + a + ".CD_NF IN (" + candidatas(lista) + ")" : "");
    };
    const FormaFiliais forma =
        FormaFiliais().primeiras(1).ordenada(a + ".CD_FILIAL, " + a + ".CD_NF", "CD_FILIAL, CD_NF");
    if (!MotorEmbutidoSql()) return "SELECT TOP 1 " + corpo(filiais, false) + " ORDER BY " + forma.ordem;
    return UniaoFiliaisSql(
        filiais, [&](const std::string& f) { return corpo(f, true); }, forma);
}

// The codes of the invoices of `notas` of the branches of `lista` whose `data` the period holds, or
// whose `data` no period can hold (an index of their own, SemDataForaDoIntervaloSql): a date written as
// the engine writes one but that is no date ('2025-02-30') sorts in the period of its text.
std::string codigosPorData(const std::string& notas, const std::string& data, const std::string& lista,
                           const OpcoesGeracao& o)
{
    const std::string de = "SELECT CD_NF FROM " + notas + " WHERE CD_EMP = " + std::to_string(gCodEmpresa) +
                           " AND CD_FILIAL IN (" + FiliaisSql(lista) + ") AND ";
    return de + PeriodoSql(data, o) + " UNION ALL " + de + SemDataForaDoIntervaloSql(data);
}

} // namespace

std::string SqlSaidasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return primeiraSemData(
        "S.CD_FILIAL, S.CD_NF, S.NF_NF AS NR_DOC, S.DT_EMI_NF AS DATA, " + serieDaNota("S"), "EST_NF_SAI",
        "S", filiais,
        SemDataSql("EST_NF_SAI", "S.DT_EMI_NF") +
            " AND (EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = S.CD_EMP AND I.CD_FILIAL = "
            "S.CD_FILIAL"
            " AND I.CD_NF = S.CD_NF AND " +
            PeriodoSql("I.DT_EMI_NF", o) +
            ") OR EXISTS (SELECT 1 FROM PDV_VD_EST_NF_SAI L INNER JOIN PDV_VD V ON V.CD_EMP = L.CD_EMP"
            " AND V.CD_FILIAL = L.CD_FILIAL AND V.CD_VD = L.CD_VD WHERE L.CD_EMP = S.CD_EMP"
            " AND L.CD_FILIAL = S.CD_FILIAL AND L.CD_NF = S.CD_NF AND " +
            PeriodoSql("V.DT_VD", o) +
            // nothing else dates it: it cannot be placed outside the period either
            ") OR NOT EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = S.CD_EMP AND I.CD_FILIAL ="
            " S.CD_FILIAL AND I.CD_NF = S.CD_NF AND I.DT_EMI_NF IS NOT NULL)"
            " AND NOT EXISTS (SELECT 1 FROM PDV_VD_EST_NF_SAI L WHERE L.CD_EMP = S.CD_EMP"
            " AND L.CD_FILIAL = S.CD_FILIAL AND L.CD_NF = S.CD_NF))",
        [&](const std::string& lista) {
            // the outputs of the period's items and sales, and those the issue date places
            const std::string emp = std::to_string(gCodEmpresa), em = " IN (" + FiliaisSql(lista) + ")";
            return "SELECT I.CD_NF FROM EST_NF_SAI_IT I WHERE I.CD_EMP = " + emp + " AND I.CD_FILIAL" + em +
                   " AND " + PeriodoSql("I.DT_EMI_NF", o) +
                   " UNION ALL SELECT L.CD_NF FROM PDV_VD V INNER JOIN PDV_VD_EST_NF_SAI L ON L.CD_EMP ="
                   " V.CD_EMP AND L.CD_FILIAL = V.CD_FILIAL AND L.CD_VD = V.CD_VD WHERE V.CD_EMP = " +
                   emp + " AND V.CD_FILIAL" + em + " AND " + PeriodoSql("V.DT_VD", o) + " UNION ALL " +
                   codigosPorData("EST_NF_SAI", "DT_EMI_NF", lista, o);
        });
}

std::string SqlEntradasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return primeiraSemData("E.CD_FILIAL, E.CD_NF, E.NR_NF AS NR_DOC, E.DT_ENT AS DATA, " + serieDaNota("E"),
                           "EST_NF_ENT", "E", filiais,
                           SemDataSql("EST_NF_ENT", "E.DT_ENT") + " AND (" + PeriodoSql("E.DT_EMI_NF", o) +
                               " OR " + SemDataSql("EST_NF_ENT", "E.DT_EMI_NF") + ")",
                           [&](const std::string& lista) {
                               // the entries the issue date places in the period, and those the entry date
                               // places
                               return "SELECT CD_NF FROM EST_NF_ENT WHERE CD_EMP = " +
                                      std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                      FiliaisSql(lista) + ") AND " + PeriodoSql("DT_EMI_NF", o) +
                                      " UNION ALL " + codigosPorData("EST_NF_ENT", "DT_ENT", lista, o);
                           });
}

namespace {

// ExigeCadastroLido's statement after its SELECT and before its order: the rows of `l.fonte` under
// `condicao` whose code or register column would drop or misjudge the row, with the column that does.
std::string corpoCadastroLido(const ColunasLidas& l, const std::string& condicao, const std::string& codigo,
                              const std::string& cadastro, const std::string& chave,
                              const std::vector<std::string>& comuns, const std::vector<std::string>& colunas)
{
    std::string linha = "R." + chave + " = " + l.fonte + "." + codigo;
    for (const std::string& c : comuns)
        linha += " AND R." + c + " = " + l.fonte + "." + c;
    auto existe = [&](const std::string& teste) {
        return "EXISTS (SELECT 1 FROM " + cadastro + " R WHERE " + linha + teste + ")";
    };
    std::string casos = " WHEN " + codigo + " IS NULL OR NOT " + existe("") + " THEN '" + codigo + "'";
    std::string algum = codigo + " IS NULL OR NOT " + existe("");
    for (const std::string& c : colunas) {
        const std::string nulo = existe(" AND R." + c + " IS NULL");
        casos += " WHEN " + nulo + " THEN '" + c + "'";
        algum += " OR " + nulo;
    }
    return "CD_FILIAL, " + l.numero + (l.numero == codigo ? "" : ", " + codigo) + ColunasDocumentoLido(l) +
           ", CASE" + casos + " END AS COLUNA_LIDA FROM " + l.fonte + " WHERE " + condicao + " AND (" +
           algum + ")";
}

// The stop of the first row `sql` reads, if any.
void paraNoCadastro(const ColunasLidas& l, const std::string& sql, const std::string& codigo,
                    const std::string& cadastro)
{
    db::Recordset rs = AbreConsulta(sql, true);
    if (rs.eof()) return;
    const std::string coluna = rs["COLUNA_LIDA"].textoOu("");
    const std::string documento = DocumentoLido(l, rs);
    const db::Campo valor = rs[codigo];
    if (coluna == codigo && valor.nulo()) (void)TextoExigido(valor.valor(), codigo, documento);
    if (coluna == codigo)
        throw ErroSistema(kErroValorNulo, "Código " + valor.texto() + " na coluna " + codigo +
                                              " do documento " + documento + " sem cadastro em " + cadastro +
                                              ": o arquivo não pode ser gerado.");
    throw ErroSistema(kErroValorNulo, "Valor nulo na coluna " + coluna + " de " + cadastro + " (" + codigo +
                                          " " + valor.texto() + ") do documento " + documento +
                                          ": o arquivo não pode ser gerado.");
}

} // namespace

void ExigeCadastroLido(const ColunasLidas& l, const std::string& condicao, const std::string& codigo,
                       const std::string& cadastro, const std::string& chave,
                       const std::vector<std::string>& comuns, const std::vector<std::string>& colunas)
{
    paraNoCadastro(l,
                   "SELECT TOP 1 " +
                       corpoCadastroLido(l, condicao, codigo, cadastro, chave, comuns, colunas) +
                       " ORDER BY CD_FILIAL, " + l.numero,
                   codigo, cadastro);
}

void ExigeCadastroLido(const ColunasLidas& l, const std::string& filiais, const CondicaoFiliais& condicao,
                       const std::string& codigo, const std::string& cadastro, const std::string& chave,
                       const std::vector<std::string>& comuns, const std::vector<std::string>& colunas)
{
    paraNoCadastro(l,
                   UniaoFiliaisSql(
                       filiais,
                       [&](const std::string& f) {
                           return corpoCadastroLido(l, condicao(f), codigo, cadastro, chave, comuns, colunas);
                       },
                       FormaFiliais().primeiras(1).ordenada("CD_FILIAL, " + l.numero)),
                   codigo, cadastro);
}

ColunasLidas NomeadaPorNota(ColunasLidas l, const std::string& notas, const std::string& documento)
{
    const std::string daNota = " WHERE N.CD_EMP = " + l.fonte + ".CD_EMP AND N.CD_FILIAL = " + l.fonte +
                               ".CD_FILIAL AND N.CD_NF = " + l.fonte + ".CD_NF)";
    l.documento = documento;
    l.numeroNomeado =
        "(SELECT N." + std::string(notas == "EST_NF_SAI" ? "NF_NF" : "NR_NF") + " FROM " + notas + " N" + daNota;
    l.serieNomeada = "(SELECT " + serieDaNota("N") + " FROM " + notas + " N" + daNota;
    return l;
}

namespace {

// "EXISTS" a row of `notas` (an invoice, or the DAR part's view) of the item of `tabela` whose movement
// (`movimento`) is of type 11; `produto` also matches the item's product.
std::string movimento11(const std::string& notas, const char* movimento, const std::string& tabela,
                        bool produto = false)
{
    return "EXISTS (SELECT 1 FROM " + notas + " N INNER JOIN GLB_MOV_OP M ON M.CD_MOV_OP = N." + movimento +
           " WHERE N.CD_EMP = " + tabela + ".CD_EMP AND N.CD_FILIAL = " + tabela + ".CD_FILIAL AND N.CD_NF = " +
           tabela + ".CD_NF" + (produto ? std::string(" AND N.CD_PROD = ") + tabela + ".CD_PROD" : "") +
           " AND M.TP_MOV = 11)";
}

// The invoices whose fiscal entry E020 writes and the items it sums: their movement, series, operation
// and tax code go through inner joins, and the movement's type, the series' kind and the tax code's
// flags decide whether and how a document or an item is written. Only the rows the E020 queries
// select are looked at (an invoice of the period with its apuração row, of a movement the book writes
// there), so the items of documents outside the apuração stop nothing.
void exigeCadastrosLancamentosLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string filtro = filtroFiliais(filiais);
    auto apurada = [](const std::string& t, int tipo) {
        return " AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = " + t +
               ".CD_EMP AND A.CD_FILIAL = " + t + ".CD_FILIAL AND A.CD_NF = " + t +
               ".CD_NF AND A.TIPO = " + std::to_string(tipo) + ")";
    };
    auto doMovimento = [](const std::string& t, const char* excluidos) {
        return " AND " + t + ".CD_NT_MOV IN (SELECT M.CD_MOV_OP FROM GLB_MOV_OP M WHERE M.TP_MOV NOT IN (" +
               excluidos + "))";
    };
    struct Lancamentos {
        const char* notas;
        const char* itens;
        const char* visao; // the document view, whose access key marks an electronic invoice
        const char* documento;
        const char* data;
        int tipo;
        const char* excluidos; // movement types the book writes elsewhere (services, energy)
        std::vector<std::string> flags; // of the tax code, that the query's CASEs judge
        const char* substituicao;       // the substitution flag, which a CASE judges on some items only
    };
    for (const Lancamentos& n : {Lancamentos{"EST_NF_SAI", "EST_NF_SAI_IT", "V_SPED_EST_NF_SAI", "NF de saída",
                                             "DT_EMI_NF", 1, "32", {"ISENTO"}, "SUBS_TRIB_ANT"},
                                 Lancamentos{"EST_NF_ENT", "EST_NF_ENT_IT", "V_SPED_EST_NF_ENT", "NF de entrada",
                                             "DT_ENT", 0, "32, 45", {"ICMS", "ISENTO"}, "SUBS_TRIB"}}) {
        const std::string t(n.notas);
        // the document's base and tax judge the rate of an item without one
        ColunasLidas notas = NomeadaPorNota({t, "", "CD_NF", {}, {}, {}, {}, true}, t, n.documento);
        if (t == "EST_NF_SAI") notas.montantes = {"VLR_BASE_ICMS", "VLR_ICMS"};
        // the invoices of the period: each branch's month sought in a part of its own
        const std::string doPeriodo = PeriodoSql(n.data, o) + apurada(t, n.tipo);
        const std::string escritas = doPeriodo + doMovimento(t, n.excluidos);
        auto comFiltro = [](const std::string& condicao) -> CondicaoFiliais {
            return [condicao](const std::string& lista) { return filtroFiliais(lista) + condicao; };
        };
        ExigeCadastroLido(notas, filiais, comFiltro(doPeriodo), "CD_NT_MOV", "GLB_MOV_OP", "CD_MOV_OP", {},
                          {"TP_MOV"});
        ExigeCadastroLido(notas, filiais, comFiltro(escritas), "CD_NF_SERIE", "EST_NF_SERIE", "CD_NF_SERIE",
                          {"CD_EMP"}, {});
        // a NULL series kind writes model "01", right for a paper invoice: only an invoice with an
        // access key would lose its "55"
        ExigeCadastroLido(notas, filiais,
                          comFiltro(escritas + " AND EXISTS (SELECT 1 FROM " + n.visao +
                                    " V WHERE V.CD_EMP = " + t + ".CD_EMP AND V.CD_FILIAL = " + t +
                                    ".CD_FILIAL AND V.CD_DOC = " + t + ".CD_NF AND V.CHAVE_NFE <> '')"),
                          "CD_NF_SERIE", "EST_NF_SERIE", "CD_NF_SERIE", {"CD_EMP"}, {"TP_SR_NFE"});
        if (!notas.montantes.empty()) ExigeColunasLidasFiliais(notas, filiais, escritas);
        // their items: a NULL product misses its DAR row (the item would count twice), a NULL or unknown
        // operation or tax code drops the item, a NULL flag judges it untaxed; an entry item valued from
        // its DAR row is read by the DAR part instead
        const std::string it(n.itens);
        const ColunasLidas itens =
            NomeadaPorNota({it, "", "CD_NF", {}, {"CD_PROD"}, {}, {}, false}, t, n.documento);
        const std::string daNota =
            PeriodoSql("N." + std::string(n.data), o) + apurada("N", n.tipo) + doMovimento("N", n.excluidos);
        ExigeColunasLidas(itens, filtro + daNotaSql(it, t, daNota, filiais));
        const std::string semDar =
            n.tipo == 0 ? " AND NOT EXISTS (SELECT 1 FROM EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = " + it +
                              ".CD_EMP AND D.CD_FILIAL = " + it + ".CD_FILIAL AND D.CD_NF = " + it +
                              ".CD_NF AND D.CD_PROD = " + it + ".CD_PROD)"
                        : std::string();
        // the items of each branch's invoices of the period, in a part of their own
        auto dasNotas = [&](const std::string& depois) -> CondicaoFiliais {
            return [&, depois](const std::string& lista) {
                return filtroFiliais(lista) + daNotaSql(it, t, daNota, lista) + semDar + depois;
            };
        };
        ExigeCadastroLido(itens, filiais, dasNotas(""), "CD_NT_OP", "GLB_NT_OP", "CD_NT_OP", {},
                          {"CD_NT_OP_FC"});
        ExigeCadastroLido(itens, filiais, dasNotas(""), "CD_TRIB", "EST_TRIB", "CD_TRIB", {}, n.flags);
        // the substitution flags read NULL as 0, which changes an amount only on an output item with
        // other expenses (SUBS_TRIB_ANT zeroes them) or an entry item of type 11 with a base or ICMS
        // (SUBS_TRIB makes it taxed)
        const std::string julgado =
            n.tipo == 1 ? " AND " + it + ".VLR_OUTROS_DESPESAS <> 0"
                        : " AND (" + it + ".VLR_BASE_ICMS > 0 OR " + it + ".VLR_ICMS_IT > 0) AND " +
                              movimento11("EST_NF_ENT", "CD_NT_MOV", it);
        ExigeCadastroLido(itens, filiais, dasNotas(julgado), "CD_TRIB", "EST_TRIB", "CD_TRIB", {},
                          {n.substituicao});
    }
}

} // namespace

void VerificaDatasPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::pair<std::string, const char*> verificacoes[] = {
        {SqlSaidasSemDataLivro(o, filiais), "DT_EMI_NF"},
        {SqlEntradasSemDataLivro(o, filiais), "DT_ENT"},
    };
    for (const auto& [sql, coluna] : verificacoes) {
        db::Recordset rs = AbreConsulta(sql, true);
        if (rs.eof()) continue;
        const std::string serie = rs["SERIE"].textoOu("");
        ExigeDataPeriodo(rs["DATA"].valor(), coluna,
                         "NF " + rs["NR_DOC"].textoOu("sem número") + (serie.empty() ? "" : " série " + serie) +
                             " (CD_NF " + rs["CD_NF"].textoOu("") + ") da filial " + rs["CD_FILIAL"].textoOu(""));
    }
    // the invoice views of blocks A to C: their period date and status
    const std::string filtro = filtroFiliais(filiais);
    // (the period's rows, those whose entry date is no date by their issue date, and those no period holds,
    // each sought in an index of its own: never every row of the branch's history)
    for (const ColunasLidas* l : {&LidasEntradasLivro(), &LidasSaidasLivro()})
        ExigeColunasLidasPeriodoOuSemData(*l, filtro + CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o),
                                          "DT_ENT_SAI", "DT_EMI_NF", o);
    // the output items that E020 sums
    ExigeColunasLidas(NomeadaPorNota(LidasItensSaidaLivro(), "EST_NF_SAI", "NF de saída"),
                      filtro + daNotaSql("EST_NF_SAI_IT", "EST_NF_SAI", PeriodoSql("N.DT_EMI_NF", o), filiais));
    // the entry items that E020 sums: those its two parts join (an invoice of the period of a series,
    // of a movement other than services and energy, with an apuração row of entries; an item of a known
    // operation and tax code), the ordinary items apart from the DAR part's
    auto daEntradaDoPeriodo = [&](const std::string& tabela, const char* notas, const char* movimento,
                                  const std::string& lista) {
        return daNotaSql(tabela, notas,
                         PeriodoSql("N.DT_ENT", o) + " AND N." + movimento +
                             " IN (SELECT M.CD_MOV_OP FROM GLB_MOV_OP M WHERE M.TP_MOV NOT IN (32, 45))"
                             " AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = N.CD_EMP AND"
                             " A.CD_FILIAL = N.CD_FILIAL AND A.CD_NF = N.CD_NF AND A.TIPO = 0)",
                         lista);
    };
    auto entradasDoPeriodo = [&](const std::string& tabela, const char* notas, const char* movimento) {
        return filtro + daEntradaDoPeriodo(tabela, notas, movimento, filiais);
    };
    const std::string operacaoConhecida = " AND CD_NT_OP IN (SELECT O.CD_NT_OP FROM GLB_NT_OP O)"
                                          " AND CD_TRIB IN (SELECT T.CD_TRIB FROM EST_TRIB T)";
    auto darDoItem = [](const std::string& tabela) {
        return "EXISTS (SELECT 1 FROM EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = " + tabela +
               ".CD_EMP AND D.CD_FILIAL = " + tabela + ".CD_FILIAL AND D.CD_NF = " + tabela +
               ".CD_NF AND D.CD_PROD = " + tabela + ".CD_PROD)";
    };
    ExigeColunasLidas(NomeadaPorNota(LidasItensEntradaLivro(), "EST_NF_ENT", "NF de entrada"),
                      entradasDoPeriodo("EST_NF_ENT_IT", "EST_NF_ENT", "CD_NT_MOV") + operacaoConhecida +
                          " AND EXISTS (SELECT 1 FROM EST_NF_ENT N INNER JOIN EST_NF_SERIE S ON"
                          " S.CD_EMP = N.CD_EMP AND S.CD_NF_SERIE = N.CD_NF_SERIE WHERE N.CD_EMP ="
                          " EST_NF_ENT_IT.CD_EMP AND N.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL AND N.CD_NF ="
                          " EST_NF_ENT_IT.CD_NF) AND NOT " +
                          darDoItem("EST_NF_ENT_IT"));
    ExigeColunasLidas(NomeadaPorNota(LidasItensDarLivro(), "EST_NF_ENT", "NF de entrada com DAR"),
                      entradasDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP") +
                          operacaoConhecida);
    exigeCadastrosLancamentosLivro(o, filiais);
    // the DAR part: its items' codes, and the view's rows that its join pairs with them
    const std::string darDoPeriodo = entradasDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP");
    const ColunasLidas itensDar = NomeadaPorNota(
        {"EST_NF_ENT_DAR_IT", "", "CD_NF", {}, {"CD_PROD"}, {}, {}, false}, "EST_NF_ENT", "NF de entrada com DAR");
    ExigeColunasLidas(itensDar, darDoPeriodo);
    // each branch's DAR items of the period in a part of their own
    auto darDaFilial = [&](const std::string& depois) -> CondicaoFiliais {
        return [&, depois](const std::string& lista) {
            return filtroFiliais(lista) +
                   daEntradaDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP", lista) + depois;
        };
    };
    ExigeCadastroLido(itensDar, filiais, darDaFilial(""), "CD_NT_OP", "GLB_NT_OP", "CD_NT_OP", {}, {});
    ExigeCadastroLido(itensDar, filiais, darDaFilial(""), "CD_TRIB", "EST_TRIB", "CD_TRIB", {}, {"ICMS"});
    ExigeCadastroLido(itensDar, filiais,
                      darDaFilial(" AND (VLR_BASE_ICMS > 0 OR VLR_ICMS > 0) AND " +
                                  movimento11("V_EST_NF_ENT", "CD_MOV_OP", "EST_NF_ENT_DAR_IT", true)),
                      "CD_TRIB", "EST_TRIB", "CD_TRIB", {}, {"SUBS_TRIB"});
    ExigeCadastroLido(itensDar, filiais, darDaFilial(""), "CD_NF", "V_EST_NF_ENT_CAB_DAR", "CD_NF",
                      {"CD_EMP", "CD_FILIAL"}, {});
    const ColunasLidas visaoDar = NomeadaPorNota(
        {"V_EST_NF_ENT", "", "CD_NF", {"DT_ENT"}, {"CD_NF", "CD_PROD", "CD_MOV_OP"}, {}, {}, false}, "EST_NF_ENT",
        "NF de entrada com DAR");
    // The rows of the period or without a date of `l` (whose date is DT_ENT) under `resto`: on the embedded
    // engine the period's rows and those no period holds, each sought in its own index
    // (ExigeColunasLidasPeriodo), never every row of the branches; the server reads the one statement.
    auto periodoOuSemData = [&](const ColunasLidas& l, const std::string& resto) {
        if (MotorEmbutidoSql())
            ExigeColunasLidasPeriodo(l, "DT_ENT", filtro + resto, o);
        else
            ExigeColunasLidas(l, filtro + "(" + PeriodoSql("DT_ENT", o) + " OR " +
                                     SemDataSql(l.fonte, "DT_ENT") + ") AND " + resto);
    };
    periodoOuSemData(visaoDar, "(CD_NF IS NULL OR CD_PROD IS NULL OR EXISTS (SELECT 1 FROM"
                               " EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = V_EST_NF_ENT.CD_EMP AND D.CD_FILIAL ="
                               " V_EST_NF_ENT.CD_FILIAL AND D.CD_NF = V_EST_NF_ENT.CD_NF))");
    // the view's rows of the period's invoices, each branch's in a part of its own (with the branches'
    // list the engine would take the view's date index by branch alone)
    ExigeColunasLidasFiliais(NomeadaPorNota(LidasEntradasDarLivro(), "EST_NF_ENT", "NF de entrada com DAR"),
                             filiais,
                             daEntradaDoPeriodo("V_EST_NF_ENT", "V_EST_NF_ENT", "CD_MOV_OP", filiais) +
                                 " AND " + darDoItem("V_EST_NF_ENT"));
    // the coupons of blocks A and C, the reductions Z of blocks B and E
    ExigeCuponsLidos(o, filiais);
    ExigeMapasLidosLivro(o, filiais);
    // the analysis by CFOP that E105 reads for each energy invoice, by number, key, kind and day
    // (the key where the view has it)
    ColunasLidas analise{"V_EST_ANALISE_CFOP", "NF", "NR_DOC", {"DT_ENT"}, {"TIPO"}, {}, {}, false};
    if (AbreConsulta("SELECT * FROM V_EST_ANALISE_CFOP WHERE 1 = 0", true).temCampo("CD_NF"))
        analise.chaves.push_back("CD_NF");
    periodoOuSemData(analise, "EXISTS (SELECT 1 FROM"
                              " EST_NF_ENT N INNER JOIN GLB_MOV_OP M ON M.CD_MOV_OP = N.CD_NT_MOV WHERE"
                              " N.CD_EMP = V_EST_ANALISE_CFOP.CD_EMP AND N.CD_FILIAL ="
                              " V_EST_ANALISE_CFOP.CD_FILIAL AND N.NR_NF = V_EST_ANALISE_CFOP.NR_DOC AND"
                              " M.TP_MOV = 45 AND " +
                                  PeriodoSql("N.DT_ENT", o) + ")");
    ExigeApuracaoLivro(o, filiais);
}

} // namespace ambrel::fiscal
