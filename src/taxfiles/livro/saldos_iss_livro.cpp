// The electronic book's service-tax balance and obligations of block B: B470 over services rendered
// (issued invoices and the reductions Z's service tax) and acquired (received invoices), B480 the tax
// to collect per rate of the services acquired, B490 the obligations with their due date, and B450,
// the retained tax per issuer and rate, which the book does not write.
//
// Invoices count once per document and cancelled ones not at all (ValoresServicoLivro), so B470, B480
// and B490 agree with B440; the reductions Z are those of the file's
// company, and their tax is each complement row's tax rounded to the cent. B470 and B490 share one
// computation of the movement, so B490's rendered tax is B470's.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

#include <map>
#include <tuple>

namespace ambrel::fiscal {

std::string SqlLivroIssReducoes(const OpcoesGeracao& o, const std::string& filiais)
{
    auto corpo = [&](const std::string& colunas, const std::string& lista) {
        return colunas +
               " FROM PDV_MAPA_RESUMO MAPA INNER JOIN PDV_MAPA_RESUMO_CPL CPL"
               " ON CPL.CD_EMP = MAPA.CD_EMP AND CPL.CD_FILIAL = MAPA.CD_FILIAL AND CPL.CD_CTR = MAPA.CD_CTR"
               " WHERE MAPA.CD_EMP = " +
               std::to_string(gCodEmpresa) + " AND MAPA.CD_FILIAL IN (" + FiliaisSql(lista) + ") AND " +
               PeriodoSql("MAPA.DT_ECF", o) + " AND CPL.TIPO_IMPOSTO = 1";
    };
    if (!MotorEmbutidoSql())
        return "SELECT " + corpo("CPL.BASE_CALC, CPL.TX_ICMS", filiais) +
               " ORDER BY MAPA.CD_FILIAL, MAPA.CD_CTR, CPL.TX_ICMS";
    // The embedded engine, which has no statistics, would walk the branch's every map by its key to spare
    // the sort of the order: the control sorted as a value (unary +) leaves the key no order to give, so
    // each branch seeks its month by the date's index; over two or more, one part a branch, the union
    // sorted by the same columns, which the parts give beside the values.
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return corpo("CPL.BASE_CALC, CPL.TX_ICMS, MAPA.CD_FILIAL, MAPA.CD_CTR", f);
        },
        FormaFiliais().ordenada("MAPA.CD_FILIAL, +MAPA.CD_CTR, CPL.TX_ICMS", "CD_FILIAL, +CD_CTR, TX_ICMS"));
}

MovimentoIssLivro LeMovimentoIssLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    MovimentoIssLivro m;
    ValoresServicoLivro(o, filiais, "ALIQ_ICMS", [&](const ValorServicoLivro& v) {
        if (v.saida) {
            m.prestado = true;
            m.notaPrestado += v.nota;
            m.issPrestado += v.iss;
        } else {
            m.adquirido = true;
            m.notaAdquirido += v.base; // the base of a service taken, not its document value
            m.issAdquirido += v.iss;
        }
    });
    db::Recordset rs = AbreConsulta(SqlLivroIssReducoes(o, filiais), true);
    for (; !rs.eof(); rs.moveNext()) {
        const Decimal base = rs["BASE_CALC"].decimalOu(Decimal());
        m.prestado = true;
        m.notaPrestado += base;
        m.issPrestado += (base * rs["TX_ICMS"].decimalOu(Decimal()) / Decimal(100)).arredondado(2);
    }
    return m;
}

std::string VencimentoIssLivro(const OpcoesGeracao& o)
{
    const DataHora fim = LeData(o.MSK_DT2);
    const int mes = fim.mes == 12 ? 1 : fim.mes + 1;
    const int ano = fim.mes == 12 ? fim.ano + 1 : fim.ano;
    return formataData(DataHora{ano, mes, 20});
}

void GeraReg_Livro_B470_Saldos(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                               TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
    const MovimentoIssLivro m = LeMovimentoIssLivro(o, filiais);
    g.mVlIssPrestado = m.issPrestado;
    Registro r("B470");
    r.campoValor(m.notaPrestado)
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campoValor(m.notaPrestado)
        .campoValor(m.notaAdquirido)
        .campoValor(m.issPrestado)
        .campo("0,00")
        .campo("0,00")
        .campoValor(m.issPrestado)
        .campoValor(m.issAdquirido)
        .campo("0,00")
        .campoValor(m.issAdquirido);
    escreveLinha(g, r);
}

void GeraReg_Livro_B480_Valores_Recolher_Municipios(ContextoGeracao& g, const OpcoesGeracao& o,
                                                    const std::string& filiais,
                                                    const std::string& codMunicipio, TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
    std::map<Decimal, Decimal> issPorAliquota;
    ValoresServicoLivro(o, filiais, "ALIQ_ICMS", [&](const ValorServicoLivro& v) {
        if (!v.saida && v.aliquota > Decimal()) issPorAliquota[v.aliquota] += v.iss;
    });
    for (const auto& [aliquota, iss] : issPorAliquota)
        escreveLinha(g, Registro("B480").campoValor(aliquota).campoValor(iss).campo(codMunicipio));
}

void GeraReg_Livro_B490_Obrigacoes_Recolher(ContextoGeracao& g, const OpcoesGeracao& o,
                                            const std::string& codMunicipio, const std::string& filiais,
                                            TelaGeracao&)
{
    if (g.mVlIssPrestado.zero()) return;
    const std::string vencimento = VencimentoIssLivro(o);
    const MovimentoIssLivro m = LeMovimentoIssLivro(o, filiais);
    auto linha = [&](const char* tipo, const Decimal& iss, const char* receita) {
        escreveLinha(g, Registro("B490")
                            .campo(tipo)
                            .campoValor(iss)
                            .campo(vencimento)
                            .campo(receita)
                            .campo(codMunicipio)
                            .campoVazio()
                            .campo("9")
                            .campoVazio()
                            .campoVazio());
    };
    if (m.prestado) linha("00", m.issPrestado, "1708");
    if (m.adquirido) linha("01", m.issAdquirido, "1732");
}

void GeraReg_Livro_B450_Valores_Retidos_Municipios(ContextoGeracao& g, const OpcoesGeracao& o,
                                                   const std::string& filiais,
                                                   const std::string& codMunicipio, TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
    struct Soma {
        Decimal nota, base, iss;
    };
    std::map<std::tuple<long long, long long, Decimal>, Soma> somas;
    ValoresServicoLivro(o, filiais, "ALIQ_ICMS", [&](const ValorServicoLivro& v) {
        if (v.saida) return;
        Soma& s = somas[{v.IND_OPER, v.IND_EMIT, v.aliquota}];
        s.nota += v.nota;
        s.base += v.base;
        s.iss += v.iss;
    });
    for (const auto& [chave, s] : somas)
        escreveLinha(g, Registro("B450")
                            .campo(std::to_string(std::get<1>(chave)))
                            .campo(codMunicipio)
                            .campoValor(s.nota)
                            .campoValor(s.base)
                            .campoValor(std::get<2>(chave))
                            .campoValor(s.iss));
}

} // namespace ambrel::fiscal
