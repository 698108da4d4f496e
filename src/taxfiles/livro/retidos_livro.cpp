// The electronic book's service invoices taken once per document and rate, and the retained and
// reported service tax B440 per operation, participant and rate.
//
// The invoice views repeat a document's columns on each item row, so the totals are taken per
// document: a document of one rate counts its header values once, a document of several rates each
// rate's sums of its items. Cancelled documents are left out of every total (B420 to B490 and B440
// agree) and their participants are not in block 0.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/livro/leitura_por_documento_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <map>
#include <tuple>

namespace ambrel::fiscal {

namespace {

std::string metade(const OpcoesGeracao& o, const std::string& lista, const char* visao, const char* aliquota,
                   int origem)
{
    const std::string colunas = "CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, VLR_NF,"
                                " VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, " +
                                std::string(aliquota);
    return "SELECT " + std::to_string(origem) +
           " AS ORIGEM, CD_FILIAL, CD_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG,"
           " VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, " +
           aliquota +
           " AS ALIQ_ISSQN, SUM(VLR_ITEM) AS VLR_ITEM, SUM(VLR_BASE_ICMS) AS VLR_BASE_ICMS,"
           " SUM(VLR_ICMS_IT) AS VLR_ICMS_IT FROM " +
           visao + FiltroNotasLivro(o, lista) + " AND TP_MOV IN (32) AND STS_NF <> 1 GROUP BY " + colunas;
}

} // namespace

void ExigeAliquotaIss(const Decimal& aliquota, long long filial, const std::string& onde, const char* coluna)
{
    if (!(aliquota > Decimal(5))) return;
    throw ErroSistema(kErroBancoDados,
                      "Livro Eletrônico: filial " + formataCodigo(filial, "000") + ", " + onde + ", coluna " +
                          coluna + ": alíquota de ISS " + formataValor(aliquota) +
                          " acima de 5,00: o arquivo não pode ser gerado.",
                      "ExigeAliquotaIss");
}

std::string SqlValoresServicoLivro(const OpcoesGeracao& o, const std::string& filiais,
                                   const char* aliquotaSaidas)
{
    const std::string lista = FiliaisSql(filiais);
    return metade(o, lista, "V_SPED_EST_NF_ENT", "ALIQ_ICMS", 1) + " UNION ALL " +
           metade(o, lista, "V_SPED_EST_NF_SAI", aliquotaSaidas, 2) + " ORDER BY ORIGEM, CD_FILIAL, CD_DOC";
}

void ValoresServicoLivro(const OpcoesGeracao& o, const std::string& filiais, const char* aliquotaSaidas,
                         const std::function<void(const ValorServicoLivro&)>& recebe)
{
    struct Lida {
        ValorServicoLivro v;
        std::tuple<long long, long long, long long> documento;
        Decimal notaItens, baseItens, issItens;
    };
    db::Leitor leitor = AbreLeitor(SqlValoresServicoLivro(o, filiais, aliquotaSaidas), true);
    // a document's rates are counted among its own rows: one document is held at a time
    PorDocumentoLivro(leitor, DocumentoServicoLido, [&](db::Recordset& rs) {
        std::vector<Lida> lidas;
        std::map<std::tuple<long long, long long, long long>, int> aliquotasPorDocumento;
        for (; !rs.eof(); rs.moveNext()) {
            const std::string onde = "nota fiscal de serviço (CD_DOC " + rs["CD_DOC"].textoOu("") + ")";
            Lida l;
            l.documento = {rs["ORIGEM"].inteiro(), rs["CD_FILIAL"].inteiroOu(0),
                           ExigeValor(rs["CD_DOC"], onde).inteiro()};
            l.v.saida = rs["ORIGEM"].inteiro() == 2;
            l.v.IND_OPER = rs["IND_OPER"].inteiroOu(0);
            l.v.IND_EMIT = rs["IND_EMIT"].inteiroOu(0);
            l.v.TIPO_PART = rs["TIPO_PART"].textoOu("");
            l.v.CD_ORIG = rs["CD_ORIG"].inteiroOu(0);
            l.v.aliquota = rs["ALIQ_ISSQN"].decimalOu(Decimal());
            ExigeAliquotaIss(l.v.aliquota, std::get<1>(l.documento), onde,
                             l.v.saida ? aliquotaSaidas : "ALIQ_ICMS");
            l.v.nota = rs["VLR_NF"].decimalOu(Decimal());
            l.v.base = rs["VLR_BASE_ICMS_CAB"].decimalOu(Decimal());
            l.v.iss = rs["VLR_ICMS_CAB"].decimalOu(Decimal());
            l.v.baseDocumento = l.v.base;
            l.notaItens = rs["VLR_ITEM"].decimalOu(Decimal());
            l.baseItens = rs["VLR_BASE_ICMS"].decimalOu(Decimal());
            l.issItens = rs["VLR_ICMS_IT"].decimalOu(Decimal());
            ++aliquotasPorDocumento[l.documento];
            lidas.push_back(std::move(l));
        }
        for (Lida& l : lidas) {
            if (aliquotasPorDocumento[l.documento] > 1) {
                l.v.nota = l.notaItens;
                l.v.base = l.baseItens;
                l.v.iss = l.issItens;
            }
            recebe(l.v);
        }
    });
}

void GeraReg_Livro_B440_Valores_Retidos(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais, TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada/Saidas - Pesquisando... Filial(is) " + filiais);
    struct Soma {
        Decimal nota, base, iss;
        bool comBase = false; // some document of the group carries a base
    };
    std::map<std::tuple<long long, long long, std::string, long long, Decimal>, Soma> somas;
    ValoresServicoLivro(o, filiais, "ALIQ_ISSQN", [&](const ValorServicoLivro& v) {
        Soma& s = somas[{v.IND_OPER, v.IND_EMIT, v.TIPO_PART, v.CD_ORIG, v.aliquota}];
        s.nota += v.nota;
        s.base += v.base;
        s.iss += v.iss;
        s.comBase = s.comBase || v.baseDocumento > Decimal();
    });
    for (const auto& [chave, s] : somas) {
        const Decimal& aliquota = std::get<4>(chave);
        // A document with a base is listed at each of its rates, as B470, B480 and B490 count it, even
        // where the items of one rate carry no base of their own.
        const bool listada = s.base > Decimal() || (s.comBase && !s.iss.zero());
        if (!listada || !(aliquota > Decimal())) continue;
        Registro r("B440");
        r.campo(std::to_string(std::get<0>(chave)))
            .campo(std::get<2>(chave) + std::to_string(std::get<3>(chave)))
            .campoValor(s.nota)
            .campoValor(s.base)
            .campoValor(aliquota)
            .campoValor(s.iss);
        escreveLinha(g, r);
    }
}

} // namespace ambrel::fiscal
