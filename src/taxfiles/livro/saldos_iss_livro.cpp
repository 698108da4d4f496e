// The electronic book's service-tax balance B470: services rendered (issued invoices and the
// reductions Z's service tax) and acquired (received invoices), and their tax.
//
// Invoices count once per document (ValoresServicoLivro); the reductions Z are those of the file's
// company, and their tax is each complement row's tax rounded to the cent, the one computation that
// B490 repeats through mVlIssPrestado.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

namespace ambrel::fiscal {

std::string SqlLivroIssReducoes(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT CPL.BASE_CALC, CPL.TX_ICMS FROM PDV_MAPA_RESUMO MAPA INNER JOIN PDV_MAPA_RESUMO_CPL CPL"
           " ON CPL.CD_EMP = MAPA.CD_EMP AND CPL.CD_FILIAL = MAPA.CD_FILIAL AND CPL.CD_CTR = MAPA.CD_CTR"
           " WHERE MAPA.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND MAPA.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND MAPA.DT_ECF " + PeriodoSql(o) +
           " AND CPL.TIPO_IMPOSTO = 1 ORDER BY MAPA.CD_FILIAL, MAPA.CD_CTR, CPL.TX_ICMS";
}

void GeraReg_Livro_B470_Saldos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
    Decimal notaPrest, issPrest, notaAquis, issAquis;
    for (const ValorServicoLivro& v : ValoresServicoLivro(o, filiais, "ALIQ_ICMS", false)) {
        if (v.saida) {
            notaPrest += v.nota;
            issPrest += v.iss;
        } else {
            notaAquis += v.base; // the base of a service taken, not its document value
            issAquis += v.iss;
        }
    }
    db::Recordset rs = AbreConsulta(SqlLivroIssReducoes(o, filiais), true);
    for (; !rs.eof(); rs.moveNext()) {
        const Decimal base = rs["BASE_CALC"].decimalOu(Decimal());
        notaPrest += base;
        issPrest += (base * rs["TX_ICMS"].decimalOu(Decimal()) / Decimal(100)).arredondado(2);
    }
    g.mVlIssPrestado = issPrest;
    Registro r("B470");
    r.campoValor(notaPrest)
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campoValor(notaPrest)
        .campoValor(notaAquis)
        .campoValor(issPrest)
        .campo("0,00")
        .campo("0,00")
        .campoValor(issPrest)
        .campoValor(issAquis)
        .campo("0,00")
        .campoValor(issAquis);
    escreveLinha(g, r);
}

} // namespace ambrel::fiscal
