// The saved apuração of a book shorter than its month.
//
// E340 and E360 write the month's saved apuração, which sums every document of the month. A period
// that is not the whole month (a branch closing mid-month) may state it only when the month has no
// document outside the period: otherwise E360 would carry credits and debits of documents the book does
// not list. Each document is looked for by the date its register selects on.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"

namespace ambrel::fiscal {

namespace {

struct FonteMes {
    const char* documento; // with its article
    std::string sql; // SELECT TOP 1 CD_FILIAL, NUMERO, DATA, REGISTRO ... of the month outside the period
};

std::string foraDoPeriodo(const std::string& data, const OpcoesGeracao& o, const OpcoesGeracao& mes)
{
    return PeriodoSql(data, mes) + " AND NOT (" + PeriodoSql(data, o) + ")";
}

std::vector<FonteMes> fontes(const OpcoesGeracao& o, const OpcoesGeracao& mes, const std::string& filiais)
{
    const std::string emp = std::to_string(gCodEmpresa);
    const std::string lista = FiliaisSql(filiais);
    auto deTabela = [&](const std::string& t) {
        return " WHERE " + t + ".CD_EMP = " + emp + " AND " + t + ".CD_FILIAL IN (" + lista + ") AND ";
    };
    auto movimento = [](const char* t, const char* tipos) {
        return std::string("EXISTS (SELECT 1 FROM GLB_MOV_OP M WHERE M.CD_MOV_OP = ") + t +
               ".CD_NT_MOV AND M.TP_MOV " + tipos + ")";
    };
    // an invoice enters the fiscal entries (E020, E100) through its apuração row, never as a service
    auto lancado = [&](const char* t, const char* tipo) {
        return std::string(" AND EXISTS (SELECT 1 FROM V_APURA_ICMS A WHERE A.CD_EMP = ") + t +
               ".CD_EMP AND A.CD_FILIAL = " + t + ".CD_FILIAL AND A.CD_NF = " + t + ".CD_NF AND A.TIPO = " +
               tipo + ") AND " + movimento(t, "<> 32");
    };
    // the views' energy bills are written in C700, their other documents in C020
    auto visao = [&](const char* v) {
        return std::string("SELECT TOP 1 CD_FILIAL, NR_DOC AS NUMERO, DT_ENT_SAI AS DATA,"
                           " CASE WHEN TP_MOV = 45 THEN 'C700' ELSE 'C020' END AS REGISTRO FROM ") +
               v + deTabela(v) + foraDoPeriodo("DT_ENT_SAI", o, mes) +
               " AND TP_MOV <> 32 ORDER BY DT_ENT_SAI, CD_FILIAL, NR_DOC";
    };
    return {
        {"a NF de entrada", visao("V_SPED_EST_NF_ENT")},
        {"a NF de saída", visao("V_SPED_EST_NF_SAI")},
        {"a NF de saída",
         "SELECT TOP 1 CD_FILIAL, NF_NF AS NUMERO, DT_EMI_NF AS DATA, 'E020' AS REGISTRO FROM EST_NF_SAI" +
             deTabela("EST_NF_SAI") + foraDoPeriodo("DT_EMI_NF", o, mes) + lancado("EST_NF_SAI", "1") +
             " ORDER BY DT_EMI_NF, CD_FILIAL, NF_NF"},
        // an energy bill's apuração row is written in E100
        {"a NF de entrada",
         "SELECT TOP 1 CD_FILIAL, NR_NF AS NUMERO, DT_ENT AS DATA, CASE WHEN " + movimento("EST_NF_ENT", "= 45") +
             " THEN 'E100' ELSE 'E020' END AS REGISTRO FROM EST_NF_ENT" + deTabela("EST_NF_ENT") +
             foraDoPeriodo("DT_ENT", o, mes) + lancado("EST_NF_ENT", "0") + " ORDER BY DT_ENT, CD_FILIAL, NR_NF"},
        {"o cupom da venda",
         "SELECT TOP 1 CD_FILIAL, CD_VD AS NUMERO, DT_VD AS DATA, 'C600' AS REGISTRO FROM PDV_VD" +
             deTabela("PDV_VD") + foraDoPeriodo("DT_VD", o, mes) + " ORDER BY DT_VD, CD_FILIAL, CD_VD"},
        {"a redução Z",
         "SELECT TOP 1 CD_FILIAL, CONT_RED_Z AS NUMERO, DT_ECF AS DATA, 'E080' AS REGISTRO FROM PDV_MAPA_RESUMO" +
             deTabela("PDV_MAPA_RESUMO") + foraDoPeriodo("DT_ECF", o, mes) +
             " AND VLR_CONTAB > 0 ORDER BY DT_ECF, CD_FILIAL, CD_CTR"},
    };
}

} // namespace

bool PeriodoEhMesInteiro(const OpcoesGeracao& o)
{
    const DataHora ini = LeData(o.MSK_DT1), fim = LeData(o.MSK_DT2);
    return ini.dia == 1 && fim.ano == ini.ano && fim.mes == ini.mes && fim.dia == fim.ultimoDiaMes().dia;
}

void ExigeApuracaoDoPeriodoLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    if (PeriodoEhMesInteiro(o) || !ExisteApuracaoLivro(o, filiais)) return;
    const DataHora ini = LeData(o.MSK_DT1);
    OpcoesGeracao mes = o;
    mes.MSK_DT1 = ini.primeiroDiaMes().textoBr();
    mes.MSK_DT2 = ini.ultimoDiaMes().textoBr();
    for (const FonteMes& f : fontes(o, mes, filiais)) {
        db::Recordset rs = AbreConsulta(f.sql, true);
        if (rs.eof()) continue;
        const std::string data = rs["DATA"].nulo() ? std::string() : rs["DATA"].dataHora().textoBr();
        throw ErroSistema(kErroBancoDados,
                          "Livro Eletrônico: a apuração do ICMS gravada de " + formataCodigo(ini.mes, "00") +
                              "/" + std::to_string(ini.ano) + " da filial " + rs["CD_FILIAL"].textoOu("") +
                              " é do mês inteiro, e " + f.documento + " " + rs["NUMERO"].textoOu("") + " de " +
                              data + " (registro " + rs["REGISTRO"].textoOu("") + ") é do mês mas fica fora do período " +
                              o.MSK_DT1 + " a " + o.MSK_DT2 +
                              ": os registros E340 e E360 trariam valores de documentos que o livro não lista. "
                              "Gere o livro do mês inteiro. O arquivo não foi gerado.",
                          "ExigeApuracaoDoPeriodoLivro");
    }
}

} // namespace ambrel::fiscal
