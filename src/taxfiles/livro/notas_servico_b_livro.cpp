// The electronic book's service invoices of block B: B020 per document, B025 per tax rate, and the
// service-tax totals per rate (issued invoices) and per service code (both directions).
//
// A document is (view, branch, CD_DOC), its rate rows kept together and ordered by rate. A document
// with one rate adds its header base to the totals; one with several rates adds each rate's own base
// (the sum of that rate's items), so no header base is counted twice.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "taxfiles/livro/leitura_por_documento_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <tuple>

namespace ambrel::fiscal {

namespace {

std::string metade(const OpcoesGeracao& o, const std::string& lista, const char* visao, const char* cfps,
                   int origem)
{
    const std::string colunas =
        "CD_FILIAL, CD_DOC, NR_DOC, IND_OPER, IND_EMIT, TIPO_PART, CD_ORIG, COD_MOD, STS_NF,"
        " SERIE, DT_EMI_NF, VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS";
    return "SELECT " + std::to_string(origem) + " AS ORIGEM, " + colunas +
           ", SUM(VLR_ITEM) AS VLR_ITEM, SUM(VLR_ICMS_IT) AS VLR_ICMS_IT, SUM(VLR_BASE_ICMS) AS "
           "BASE_ALIQUOTA, '" +
           cfps + "' AS CFPS FROM " + visao + FiltroNotasLivro(o, lista) + " AND TP_MOV IN (32) GROUP BY " +
           colunas;
}

struct LinhaAliquota {
    std::tuple<long long, long long, long long> documento;
    std::string IND_OPER, IND_EMIT, participante, COD_MOD, SERIE, NR_DOC, CFPS;
    long long STS_NF = 0;
    DataHora DT_EMI_NF;
    Decimal VLR_NF, VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, ALIQ_ICMS, VLR_ITEM, VLR_ICMS_IT, BASE_ALIQUOTA;
};

LinhaAliquota leLinha(const db::Recordset& rs)
{
    const std::string onde =
        "nota fiscal de serviço " + rs["NR_DOC"].textoOu("") + " (CD_DOC " + rs["CD_DOC"].textoOu("") + ")";
    LinhaAliquota l;
    l.documento = {rs["ORIGEM"].inteiro(), rs["CD_FILIAL"].inteiroOu(0),
                   ExigeValor(rs["CD_DOC"], onde).inteiro()};
    l.IND_OPER = rs["IND_OPER"].textoOu("");
    l.IND_EMIT = rs["IND_EMIT"].textoOu("");
    l.participante = rs["TIPO_PART"].textoOu("") + rs["CD_ORIG"].textoOu("");
    l.COD_MOD = rs["COD_MOD"].textoOu("");
    l.SERIE = rs["SERIE"].textoOu("");
    l.NR_DOC = rs["NR_DOC"].textoOu("");
    l.CFPS = rs["CFPS"].texto();
    l.STS_NF = ExigeValor(rs["STS_NF"], onde).inteiro();
    l.DT_EMI_NF = ExigeValor(rs["DT_EMI_NF"], onde).dataHora();
    l.VLR_NF = DecimalExigido(rs, "VLR_NF", onde);
    l.VLR_BASE_ICMS_CAB = DecimalExigido(rs, "VLR_BASE_ICMS_CAB", onde);
    l.VLR_ICMS_CAB = DecimalExigido(rs, "VLR_ICMS_CAB", onde);
    l.ALIQ_ICMS = DecimalExigido(rs, "ALIQ_ICMS", onde);
    l.VLR_ITEM = DecimalExigido(rs, "VLR_ITEM", onde);
    l.VLR_ICMS_IT = DecimalExigido(rs, "VLR_ICMS_IT", onde);
    l.BASE_ALIQUOTA = rs["BASE_ALIQUOTA"].decimalOu(Decimal());
    return l;
}

Registro registroB020(const LinhaAliquota& l, const std::string& codMunicipio)
{
    const bool cancelada = l.STS_NF == 1;
    Registro r("B020");
    r.campo(l.IND_OPER)
        .campo(l.IND_EMIT)
        .campo(cancelada ? "" : l.participante)
        .campo(l.COD_MOD)
        .campo(cancelada ? "02" : "00")
        .campo(SerieLivro(l.SERIE, "nota fiscal de serviço " + l.NR_DOC + " (CD_DOC " +
                                       std::to_string(std::get<2>(l.documento)) + " da filial " +
                                       std::to_string(std::get<1>(l.documento)) + ")"))
        .campoVazio()
        .campo(l.NR_DOC)
        .campoData(l.DT_EMI_NF)
        .campo(l.CFPS)
        .campoVazio()
        .campo(codMunicipio)
        .campoValor(l.VLR_NF)
        .campo("0,00")
        .campo("0,00")
        .campo(l.ALIQ_ICMS.zero() ? formataValor(l.VLR_NF) : "0")
        .campo("0,00")
        .campo("0,00")
        .campoValor(l.VLR_BASE_ICMS_CAB)
        .campoValor(l.VLR_ICMS_CAB)
        .campo("0,00")
        .campoVazio();
    return r;
}

// Writes one document: its B020 from the first rate row, a B025 per rate, and adds to the totals.
void escreveDocumento(ContextoGeracao& g, const std::vector<LinhaAliquota>& linhas,
                      const std::string& codMunicipio)
{
    escreveLinha(g, registroB020(linhas.front(), codMunicipio));
    const bool variasAliquotas = linhas.size() > 1;
    // a cancelled document is listed but adds to no total (B420 to B490 agree with B440)
    const bool cancelada = linhas.front().STS_NF == 1;
    for (const LinhaAliquota& l : linhas) {
        // the rate reaches only the totals: it is checked here, where the document can be named
        if (!cancelada)
            ExigeAliquotaIss(l.ALIQ_ICMS, std::get<1>(l.documento),
                             "nota fiscal de serviço " + l.NR_DOC + " (CD_DOC " +
                                 std::to_string(std::get<2>(l.documento)) + ")",
                             "ALIQ_ICMS");
        escreveLinha(g, Registro("B025").campoValor(l.VLR_ITEM).campo("0").campo("0").campo("0").campo("0"));
        if (cancelada) continue;
        const Decimal base = variasAliquotas ? l.BASE_ALIQUOTA : l.VLR_BASE_ICMS_CAB;
        if (l.CFPS == "9101") AcumulaIssAliquota(g, l.ALIQ_ICMS, l.VLR_ITEM, base, l.VLR_ICMS_IT);
        g.mRsIssCfps.acumula(l.CFPS, {l.VLR_ITEM, base, l.VLR_ICMS_IT});
    }
}

} // namespace

void AcumulaIssAliquota(ContextoGeracao& g, const Decimal& aliquota, const Decimal& contabil,
                        const Decimal& base, const Decimal& iss)
{
    const std::string chave = formataNumero(aliquota);
    g.mRsIssAliquota.acumula(chave, {contabil, base, iss, Decimal()}, chave);
    g.mRsIssAliquota.define(chave, "TX_ISS", aliquota);
}

std::string SqlLivroB020(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string lista = FiliaisSql(filiais);
    return metade(o, lista, "V_SPED_EST_NF_ENT", "8001", 1) + " UNION " +
           metade(o, lista, "V_SPED_EST_NF_SAI", "9101", 2) +
           " ORDER BY ORIGEM, CD_FILIAL, CD_DOC, ALIQ_ICMS";
}

void GeraReg_Livro_B020_MovimentoFiscal_Entrada(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais, const std::string& codMunicipio,
                                                TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
    const std::string sql = SqlLivroB020(o, filiais);
    db::Leitor lidas = AbreLeitorContado(sql, true);
    if (lidas.eof()) return;
    tela.iniciaProgresso(TotalLinhas(sql, lidas)); // the bar's range only: it does not move here
    tela.LBL_STATUS("Registro: B020 - Notas Fiscais de Serviço - Gerando... Filial " + filiais);
    std::vector<LinhaAliquota> documento;
    PorDocumentoLivro(lidas, DocumentoServicoLido, [&](db::Recordset& rs) {
        for (; !rs.eof(); rs.moveNext()) {
            if (rs["VLR_BASE_ICMS_CAB"].decimalOu(Decimal()) <= Decimal()) continue;
            LinhaAliquota l = leLinha(rs);
            if (!documento.empty() && documento.front().documento != l.documento) {
                escreveDocumento(g, documento, codMunicipio);
                documento.clear();
            }
            documento.push_back(std::move(l));
        }
    });
    if (!documento.empty()) escreveDocumento(g, documento, codMunicipio);
    if (g.mRsIssAliquota.vazio()) g.mRsIssAliquota.acumula("0", {0, 0, 0, 0}, "0");
    if (g.mRsIssCfps.vazio()) g.mRsIssCfps.acumula("9101", {0, 0, 0});
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
