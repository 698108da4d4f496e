// The check of the book's invoices without a readable period date.
#include "taxfiles/livro/datas_periodo_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/datas_servidor.h"

namespace ambrel::fiscal {

std::string SqlSaidasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT TOP 1 S.CD_FILIAL, S.CD_NF, S.NF_NF AS NR_DOC, S.DT_EMI_NF AS DATA FROM EST_NF_SAI S"
           " WHERE S.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND S.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND " + SemDataSql("EST_NF_SAI", "S.DT_EMI_NF") +
           " AND (EXISTS (SELECT 1 FROM EST_NF_SAI_IT I WHERE I.CD_EMP = S.CD_EMP AND I.CD_FILIAL = S.CD_FILIAL"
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
           " AND L.CD_FILIAL = S.CD_FILIAL AND L.CD_NF = S.CD_NF)) ORDER BY S.CD_FILIAL, S.CD_NF";
}

std::string SqlEntradasSemDataLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT TOP 1 E.CD_FILIAL, E.CD_NF, E.NR_NF AS NR_DOC, E.DT_ENT AS DATA FROM EST_NF_ENT E"
           " WHERE E.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND E.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND " + SemDataSql("EST_NF_ENT", "E.DT_ENT") + " AND (" + PeriodoSql("E.DT_EMI_NF", o) +
           " OR " +
           SemDataSql("EST_NF_ENT", "E.DT_EMI_NF") + ") ORDER BY E.CD_FILIAL, E.CD_NF";
}

void ExigeCadastroLido(const ColunasLidas& l, const std::string& condicao, const std::string& codigo,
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
    db::Recordset rs =
        AbreConsulta("SELECT TOP 1 CD_FILIAL, " + l.numero + (l.numero == codigo ? "" : ", " + codigo) +
                         ", CASE" + casos + " END AS COLUNA_LIDA FROM " + l.fonte + " WHERE " + condicao +
                         " AND (" + algum + ") ORDER BY CD_FILIAL, " + l.numero,
                     true);
    if (rs.eof()) return;
    const std::string coluna = rs["COLUNA_LIDA"].textoOu("");
    const db::Campo numero = rs[l.numero];
    const std::string documento = l.documento + " " + (numero.nulo() ? "sem número" : numero.texto()) +
                                  " da filial " + rs["CD_FILIAL"].textoOu("");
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

namespace {

// The invoices whose fiscal entry E020 writes and the items it sums: their movement, series, operation
// and tax code go through inner joins, and the movement's type, the series' kind and the tax code's
// flags decide whether and how a document or an item is written. Only the rows the E020 queries
// select are looked at (an invoice of the period with its apuração row, of a movement the book writes
// there), so the items of documents outside the apuração stop nothing.
void exigeCadastrosLancamentosLivro(const OpcoesGeracao& o, const std::string& filtro)
{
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
        const char* documento;
        const char* data;
        int tipo;
        const char* excluidos; // movement types the book writes elsewhere (services, energy)
        std::vector<std::string> flags; // of the tax code, that the query's CASEs judge
    };
    for (const Lancamentos& n : {Lancamentos{"EST_NF_SAI",
                                             "EST_NF_SAI_IT",
                                             "NF de saída, documento",
                                             "DT_EMI_NF",
                                             1,
                                             "32",
                                             {"ISENTO", "SUBS_TRIB_ANT"}},
                                 Lancamentos{"EST_NF_ENT",
                                             "EST_NF_ENT_IT",
                                             "NF de entrada, documento",
                                             "DT_ENT",
                                             0,
                                             "32, 45",
                                             {"ICMS", "SUBS_TRIB", "ISENTO"}}}) {
        const std::string t(n.notas);
        // the document's base and tax judge the rate of an item without one
        ColunasLidas notas{t, n.documento, "CD_NF", {}, {}, {}, {}, true};
        if (t == "EST_NF_SAI") notas.montantes = {"VLR_BASE_ICMS", "VLR_ICMS"};
        const std::string doPeriodo = filtro + PeriodoSql(n.data, o) + apurada(t, n.tipo);
        ExigeCadastroLido(notas, doPeriodo, "CD_NT_MOV", "GLB_MOV_OP", "CD_MOV_OP", {}, {"TP_MOV"});
        const std::string escritas = doPeriodo + doMovimento(t, n.excluidos);
        ExigeCadastroLido(notas, escritas, "CD_NF_SERIE", "EST_NF_SERIE", "CD_NF_SERIE", {"CD_EMP"},
                          {"TP_SR_NFE"});
        if (!notas.montantes.empty()) ExigeColunasLidas(notas, escritas);
        // their items: a NULL product misses its DAR row (the item would count twice), a NULL or unknown
        // operation or tax code drops the item, a NULL flag judges it untaxed; an entry item valued from
        // its DAR row is read by the DAR part instead
        const std::string it(n.itens);
        const ColunasLidas itens{it, n.documento, "CD_NF", {}, {"CD_PROD"}, {}, {}, false};
        std::string dasNotas = filtro + "CD_NF IN (SELECT " + t + ".CD_NF FROM " + t + " WHERE " + t +
                               ".CD_EMP = " + it + ".CD_EMP AND " + t + ".CD_FILIAL = " + it +
                               ".CD_FILIAL AND " + PeriodoSql(t + "." + n.data, o) +
                               apurada(t, n.tipo) + doMovimento(t, n.excluidos) + ")";
        ExigeColunasLidas(itens, dasNotas);
        if (n.tipo == 0)
            dasNotas += " AND NOT EXISTS (SELECT 1 FROM EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = " + it +
                        ".CD_EMP AND D.CD_FILIAL = " + it + ".CD_FILIAL AND D.CD_NF = " + it +
                        ".CD_NF AND D.CD_PROD = " + it + ".CD_PROD)";
        ExigeCadastroLido(itens, dasNotas, "CD_NT_OP", "GLB_NT_OP", "CD_NT_OP", {}, {"CD_NT_OP_FC"});
        ExigeCadastroLido(itens, dasNotas, "CD_TRIB", "EST_TRIB", "CD_TRIB", {}, n.flags);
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
        ExigeDataPeriodo(rs["DATA"].valor(), coluna,
                         "NF " + rs["NR_DOC"].textoOu("") + " (CD_NF " + rs["CD_NF"].textoOu("") +
                             ") da filial " + rs["CD_FILIAL"].textoOu(""));
    }
    // the invoice views of blocks A to C: their period date and status
    const std::string filtro =
        "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND ";
    ExigeColunasLidas(LidasEntradasLivro(), filtro + CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    ExigeColunasLidas(LidasSaidasLivro(), filtro + CondicaoPeriodoOuSemData("DT_ENT_SAI", "DT_EMI_NF", o));
    // the output items that E020 sums
    ExigeColunasLidas(LidasItensSaidaLivro(),
                      filtro + "CD_NF IN (SELECT S.CD_NF FROM EST_NF_SAI S WHERE S.CD_EMP = EST_NF_SAI_IT.CD_EMP"
                               " AND S.CD_FILIAL = EST_NF_SAI_IT.CD_FILIAL AND " +
                          PeriodoSql("S.DT_EMI_NF", o) + ")");
    // the entry items that E020 sums: those its two parts join (an invoice of the period of a series,
    // of a movement other than services and energy, with an apuração row of entries; an item of a known
    // operation and tax code), the ordinary items apart from the DAR part's
    auto entradasDoPeriodo = [&](const std::string& tabela, const char* notas, const char* movimento) {
        const std::string n(notas);
        return filtro + "CD_NF IN (SELECT N.CD_NF FROM " + n + " N WHERE N.CD_EMP = " + tabela +
               ".CD_EMP AND N.CD_FILIAL = " + tabela + ".CD_FILIAL AND " + PeriodoSql("N.DT_ENT", o) +
               " AND N." + movimento +
               " IN (SELECT M.CD_MOV_OP FROM GLB_MOV_OP M WHERE M.TP_MOV NOT IN (32, 45))"
               " AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = N.CD_EMP AND A.CD_FILIAL ="
               " N.CD_FILIAL AND A.CD_NF = N.CD_NF AND A.TIPO = 0))";
    };
    const std::string operacaoConhecida = " AND CD_NT_OP IN (SELECT O.CD_NT_OP FROM GLB_NT_OP O)"
                                          " AND CD_TRIB IN (SELECT T.CD_TRIB FROM EST_TRIB T)";
    auto darDoItem = [](const std::string& tabela) {
        return "EXISTS (SELECT 1 FROM EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = " + tabela +
               ".CD_EMP AND D.CD_FILIAL = " + tabela + ".CD_FILIAL AND D.CD_NF = " + tabela +
               ".CD_NF AND D.CD_PROD = " + tabela + ".CD_PROD)";
    };
    ExigeColunasLidas(LidasItensEntradaLivro(),
                      entradasDoPeriodo("EST_NF_ENT_IT", "EST_NF_ENT", "CD_NT_MOV") + operacaoConhecida +
                          " AND CD_NF IN (SELECT N.CD_NF FROM EST_NF_ENT N INNER JOIN EST_NF_SERIE S ON"
                          " S.CD_EMP = N.CD_EMP AND S.CD_NF_SERIE = N.CD_NF_SERIE WHERE N.CD_EMP ="
                          " EST_NF_ENT_IT.CD_EMP AND N.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL) AND NOT " +
                          darDoItem("EST_NF_ENT_IT"));
    ExigeColunasLidas(LidasItensDarLivro(),
                      entradasDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP") +
                          operacaoConhecida);
    exigeCadastrosLancamentosLivro(o, filtro);
    // the DAR part: its items' codes, and the view's rows that its join pairs with them
    const std::string darDoPeriodo = entradasDoPeriodo("EST_NF_ENT_DAR_IT", "V_EST_NF_ENT", "CD_MOV_OP");
    ColunasLidas itensDar{
        "EST_NF_ENT_DAR_IT", "NF de entrada com DAR, documento", "CD_NF", {}, {"CD_PROD"}, {}, {}, false};
    ExigeColunasLidas(itensDar, darDoPeriodo);
    ExigeCadastroLido(itensDar, darDoPeriodo, "CD_NT_OP", "GLB_NT_OP", "CD_NT_OP", {}, {});
    ExigeCadastroLido(itensDar, darDoPeriodo, "CD_TRIB", "EST_TRIB", "CD_TRIB", {}, {"ICMS", "SUBS_TRIB"});
    ExigeCadastroLido(itensDar, darDoPeriodo, "CD_NF", "V_EST_NF_ENT_CAB_DAR", "CD_NF",
                      {"CD_EMP", "CD_FILIAL"}, {});
    ColunasLidas visaoDar{"V_EST_NF_ENT",
                          "NF de entrada com DAR, documento",
                          "CD_NF",
                          {"DT_ENT"},
                          {"CD_NF", "CD_PROD", "CD_MOV_OP"},
                          {},
                          {},
                          false};
    ExigeColunasLidas(visaoDar,
                      filtro + "(" + PeriodoSql("DT_ENT", o) + " OR " + SemDataSql("V_EST_NF_ENT", "DT_ENT") +
                          ") AND (CD_NF IS NULL OR CD_PROD IS NULL OR CD_NF IN (SELECT D.CD_NF FROM"
                          " EST_NF_ENT_DAR_IT D WHERE D.CD_EMP = V_EST_NF_ENT.CD_EMP AND D.CD_FILIAL ="
                          " V_EST_NF_ENT.CD_FILIAL))");
    ExigeColunasLidas(LidasEntradasDarLivro(),
                      entradasDoPeriodo("V_EST_NF_ENT", "V_EST_NF_ENT", "CD_MOV_OP") + " AND " +
                          darDoItem("V_EST_NF_ENT"));
    // the coupons of blocks A and C, the reductions Z of blocks B and E
    ExigeCuponsLidos(o, filiais);
    ExigeMapasLidosLivro(o, filiais);
    // the analysis by CFOP that E105 reads for each energy invoice, by number, key, kind and day
    // (the key where the view has it)
    ColunasLidas analise{"V_EST_ANALISE_CFOP", "NF", "NR_DOC", {"DT_ENT"}, {"TIPO"}, {}, {}, false};
    if (AbreConsulta("SELECT * FROM V_EST_ANALISE_CFOP WHERE 1 = 0", true).temCampo("CD_NF"))
        analise.chaves.push_back("CD_NF");
    ExigeColunasLidas(analise,
                      filtro + "(" + PeriodoSql("DT_ENT", o) + " OR " +
                      SemDataSql("V_EST_ANALISE_CFOP", "DT_ENT") +
                          ") AND NR_DOC IN (SELECT N.NR_NF FROM"
                          " EST_NF_ENT N INNER JOIN GLB_MOV_OP M ON M.CD_MOV_OP = N.CD_NT_MOV WHERE"
                          " N.CD_EMP = V_EST_ANALISE_CFOP.CD_EMP AND N.CD_FILIAL ="
                          " V_EST_ANALISE_CFOP.CD_FILIAL AND M.TP_MOV = 45 AND " +
                          PeriodoSql("N.DT_ENT", o) + ")");
    ExigeApuracaoLivro(o, filiais);
}

} // namespace ambrel::fiscal
