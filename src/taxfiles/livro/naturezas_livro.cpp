// The electronic book's natures of operation 0400 and complementary information 0450.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <map>

namespace ambrel::fiscal {

namespace {

std::string fonte(const OpcoesGeracao& o, const std::string& filiais, const char* visao, bool servicos,
                  int ordem)
{
    // ORDEM_FONTE is constant within a source, so DISTINCT removes repeats inside one source only.
    // The text added after FiltroNotasLivro starts with AND, so that filter has to supply the
    // WHERE.
    return "SELECT DISTINCT CFOP AS CD_NT_OP, DS_NT_OP, " + std::to_string(ordem) + " AS ORDEM_FONTE FROM " +
           visao + FiltroNotasLivro(o, filiais) + (servicos ? " AND TP_MOV = 32" : " AND TP_MOV <> 32");
}

} // namespace

std::string SqlLivro0400(const OpcoesGeracao& o, std::string_view filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string s = FontesNotasLivro(o, [&](const char* visao, bool servicos, int ordem) {
        return fonte(o, lista, visao, servicos, ordem);
    });
    // Sorting by description last makes the first row of a CFOP the same on every run, even when
    // one source holds several descriptions for it.
    return "SELECT CD_NT_OP, DS_NT_OP, ORDEM_FONTE FROM (" + s +
           ") N ORDER BY ORDEM_FONTE, CD_NT_OP, DS_NT_OP";
}

void GeraReg_Livro_0400_NaturezaOp(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                   TelaGeracao& tela)
{
    const std::string lista(filiais);
    tela.LBL_STATUS("Registro: Natureza de operação - Pesquisando... Filial  " + lista);
    db::Recordset rs = AbreConsulta(SqlLivro0400(o, filiais), true);
    if (rs.eof()) return;
    tela.iniciaProgresso(rs.recordCount());
    tela.LBL_STATUS("Registro: Natureza de operação - Gerando... Filial  " + lista);
    // By the CFOP's digits: the first row in source order gives the description.
    std::map<std::string, std::string> naturezas;
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        const std::string cfop = formataDigitos(TextoExigido(rs, "CD_NT_OP", "natureza de operação (CFOP)"));
        // emplace leaves a recorded CFOP untouched, so a null description in its first row stays
        // empty even if a later row has text.
        naturezas.emplace(cfop, rs["DS_NT_OP"].textoOu(""));
    }
    // Lines come out in the text order of the codes, not in source order.
    for (const auto& [cfop, descricao] : naturezas)
        escreveLinha(g, Registro("0400").campo(cfop).campo(descricao));
    tela.zeraProgresso();
}

std::string CodigoAjusteLivro(std::string_view codAjuste, long long cdFilial, long long cdCtr)
{
    // Branch 3 and CD_CTR 17 turn code X into X-0003/17; only the branch is padded.
    return std::string(codAjuste) + "-" + formataCodigo(cdFilial, "0000") + "/" + std::to_string(cdCtr);
}

std::string SqlLivro0450(const OpcoesGeracao& o, std::string_view filiais)
{
    // Rows are chosen by the month and year of MSK_DT1 alone: a start of 15/03/2024 selects MES 3
    // and ANO 2024.
    const DataHora ini = LeData(o.MSK_DT1);
    return "SELECT TBL_ICMS_AJUSTES.COD_AJUSTE, CTB_APURA_ICMS_AJUSTES.CD_FILIAL, CTB_APURA_ICMS_AJUSTES.OBS,"
           " CTB_APURA_ICMS_AJUSTES.VALOR, CTB_APURA_ICMS_AJUSTES.CD_CTR FROM CTB_APURA_ICMS_AJUSTES"
           " INNER JOIN TBL_ICMS_AJUSTES ON CTB_APURA_ICMS_AJUSTES.CD_CTR_AJUSTE = TBL_ICMS_AJUSTES.CD_CTR"
           " WHERE CTB_APURA_ICMS_AJUSTES.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND CTB_APURA_ICMS_AJUSTES.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND CTB_APURA_ICMS_AJUSTES.MES = " + std::to_string(ini.mes) +
           " AND CTB_APURA_ICMS_AJUSTES.ANO = " + std::to_string(ini.ano) +
           " ORDER BY CTB_APURA_ICMS_AJUSTES.CD_CTR_AJUSTE, CTB_APURA_ICMS_AJUSTES.CD_FILIAL,"
           " CTB_APURA_ICMS_AJUSTES.CD_CTR";
}

void GeraReg_Livro_0450_Informacao_Complementar(ContextoGeracao& g, const OpcoesGeracao& o,
                                                std::string_view filiais, TelaGeracao& tela)
{
    const std::string lista(filiais);
    tela.LBL_STATUS("Registro: Informação complementar - Pesquisando... Filial  " + lista);
    db::Recordset rs = AbreConsulta(SqlLivro0450(o, filiais), true);
    if (rs.eof()) return;
    tela.iniciaProgresso(rs.recordCount());
    tela.LBL_STATUS("Registro: Informação complementar - Gerando... Filial  " + lista);
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        const char* onde = "ajuste da apuração do ICMS";
        Registro r("0450");
        // The code, branch and CD_CTR are required, while a null OBS gives an empty field.
        r.campo(CodigoAjusteLivro(TextoExigido(rs, "COD_AJUSTE", onde),
                                  ExigeValor(rs["CD_FILIAL"], onde).inteiro(),
                                  ExigeValor(rs["CD_CTR"], onde).inteiro()))
            .campo(Texto(rs["OBS"].textoOu("")).aparado());
        escreveLinha(g, r);
    }
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
