// The electronic book's reductions Z of block B: B040/B045 for every map of the period with an
// accounting value, adding its service tax to the totals per rate and per service code, and
// B050/B055 for the maps that also have a service-tax base.
//
// A map is (company, branch, CD_CTR): its complement rows are read by that key, so two maps of one
// till and day each keep their own. Each service-tax rate of a map has its own detail line and adds to
// the totals.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ambrel::fiscal {

namespace {

// The map's tax rows summed per tax and rate (service-tax rows of type 1).
struct ImpostoMapa {
    Decimal aliquota, base, imposto;
};

struct ReducaoZLivro {
    std::string onde;
    long long CD_FILIAL = 0, CD_CTR = 0;
    std::string CD_CX, NR_SERIE_IMP, CONT_REINICIO, CRZ, CONT_ORD_OP_INI, CONT_ORD_OP_FIN;
    DataHora DT_ECF;
    Decimal VLR_GT_INI, VLR_GT_FIN, VLR_VEND_BRUTA, VLR_CANCEL_ISSQN, VLR_CANC, VLR_DESC_ISSQN, VLR_DESC,
        VLR_ISSQN, VLR_CONTAB;
    // The map's service tax (each row's base times its rate, unrounded) and its service-tax rates,
    // lowest first.
    Decimal VLR_ISSQN_MAPA;
    std::vector<ImpostoMapa> servicos;
};

ReducaoZLivro leMapa(const db::Recordset& rs, bool geraisExigidos)
{
    ReducaoZLivro m;
    m.CD_FILIAL = rs["CD_FILIAL"].inteiroOu(0);
    m.CD_CTR = rs["CD_CTR"].inteiroOu(0);
    m.onde = "redução Z " + rs["CONT_RED_Z"].textoOu("") + " (mapa resumo " + rs["CD_CTR"].textoOu("") +
             " da filial " + rs["CD_FILIAL"].textoOu("") + ")";
    m.CD_CX = rs["CD_CX"].textoOu("");
    m.NR_SERIE_IMP = rs["NR_SERIE_IMP"].textoOu("");
    m.CONT_REINICIO = rs["CONT_REINICIO"].textoOu("");
    m.CRZ = rs["CONT_RED_Z"].textoOu("");
    m.CONT_ORD_OP_INI = rs["CONT_ORD_OP_INI"].textoOu("");
    m.CONT_ORD_OP_FIN = rs["CONT_ORD_OP_FIN"].textoOu("");
    m.DT_ECF = ExigeValor(rs["DT_ECF"], m.onde).dataHora();
    auto exigido = [&](const char* coluna) { return DecimalExigido(rs, coluna, m.onde); };
    // B040 writes the grand totals; B050 does not read them
    if (geraisExigidos) {
        m.VLR_GT_INI = exigido("VLR_GT_INI");
        m.VLR_GT_FIN = exigido("VLR_GT_FIN");
    }
    m.VLR_VEND_BRUTA = exigido("VLR_VEND_BRUTA");
    m.VLR_CANCEL_ISSQN = exigido("VLR_CANCEL_ISSQN");
    m.VLR_CANC = exigido("VLR_CANC");
    m.VLR_DESC_ISSQN = rs["VLR_DESC_ISSQN"].decimalOu(Decimal());
    m.VLR_DESC = exigido("VLR_DESC");
    m.VLR_ISSQN = rs["VLR_ISSQN"].decimalOu(Decimal());
    m.VLR_CONTAB = exigido("VLR_CONTAB");
    return m;
}

// Reads the map's complement rows by its key and sums its service tax per rate.
void leImpostosMapa(ContextoGeracao& g, ReducaoZLivro& m)
{
    g.mSqlAuxiliar = SqlLivroImpostosMapa(m.CD_FILIAL, m.CD_CTR);
    db::Recordset rs = AbreConsulta(g.mSqlAuxiliar, true);
    std::map<Decimal, ImpostoMapa> porAliquota;
    for (; !rs.eof(); rs.moveNext()) {
        if (rs["TIPO_IMPOSTO"].inteiroOu(0) != 1) continue;
        const Decimal aliquota = DecimalExigido(rs, "TX_ICMS", m.onde);
        const Decimal base = DecimalExigido(rs, "BASE_CALC", m.onde);
        ImpostoMapa& i = porAliquota[aliquota];
        i.aliquota = aliquota;
        i.base += base;
        i.imposto += base * aliquota / Decimal(100);
        m.VLR_ISSQN_MAPA += base * aliquota / Decimal(100);
    }
    for (auto& [aliquota, i] : porAliquota) {
        i.imposto = i.imposto.arredondado(2);
        m.servicos.push_back(i);
    }
}

std::string sqlMapas(const OpcoesGeracao& o, const std::string& filiais, bool soComBaseIss)
{
    // each branch's month sought in a part of its own
    const std::string ordem = soComBaseIss ? "DT_ECF, CD_CTR" : "CD_CX, DT_ECF, CD_CTR";
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return "MAPA.CD_FILIAL, MAPA.CD_CTR, MAPA.CD_CX, MAPA.DT_ECF, MAPA.CONT_RED_Z, "
                   "MAPA.VLR_VEND_BRUTA,"
                   " MAPA.VLR_CANCEL_ISSQN, MAPA.VLR_CANC, MAPA.VLR_DESC_ISSQN, MAPA.VLR_DESC, "
                   "MAPA.VLR_ISSQN,"
                   " MAPA.VLR_CONTAB, PDV_CX.NR_SERIE_IMP, MAPA.CONT_REINICIO, MAPA.CONT_ORD_OP_INI,"
                   " MAPA.CONT_ORD_OP_FIN, MAPA.VLR_GT_INI, MAPA.VLR_GT_FIN FROM PDV_MAPA_RESUMO MAPA"
                   " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = MAPA.CD_EMP AND PDV_CX.CD_FILIAL = MAPA.CD_FILIAL"
                   " AND PDV_CX.CD_CX = MAPA.CD_CX WHERE MAPA.CD_EMP = " +
                   std::to_string(gCodEmpresa) + " AND MAPA.CD_FILIAL IN (" + FiliaisSql(f) + ") AND " +
                   PeriodoSql("MAPA.DT_ECF", o) + " AND MAPA.VLR_CONTAB > 0" +
                   (soComBaseIss ? " AND ISNULL(MAPA.VLR_ISSQN, 0) > 0" : "");
        },
        FormaFiliais().ordenada(soComBaseIss
                                    ? "MAPA.DT_ECF, MAPA.CD_CTR, MAPA.CONT_RED_Z, MAPA.CD_FILIAL"
                                    : "MAPA.CD_CX, MAPA.DT_ECF, MAPA.CD_CTR, MAPA.CONT_RED_Z, MAPA.CD_FILIAL",
                                ordem + ", CONT_RED_Z, CD_FILIAL"));
}

template <typename Escreve>
void percorreMapas(ContextoGeracao& g, const std::string& sql, bool geraisExigidos, Escreve escreve)
{
    db::Recordset rs = AbreConsulta(sql, true);
    std::vector<ReducaoZLivro> mapas;
    for (; !rs.eof(); rs.moveNext())
        mapas.push_back(leMapa(rs, geraisExigidos));
    for (ReducaoZLivro& m : mapas) {
        leImpostosMapa(g, m);
        escreve(m);
    }
}

// The 21 amounts B040 and B050 share, from the gross sales less service tax to the service tax.
void valoresMapa(Registro& r, const ReducaoZLivro& m)
{
    VendasReducaoZLivro(r, m.VLR_VEND_BRUTA - m.VLR_ISSQN_MAPA, m.VLR_CANCEL_ISSQN, m.VLR_CANC,
                        m.VLR_DESC_ISSQN, m.VLR_DESC);
    r.campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campoValor(m.VLR_ISSQN)
        .campoValor(m.VLR_ISSQN_MAPA)
        .campo("0,00")
        .campo("0,00")
        .campoValor(m.VLR_ISSQN_MAPA);
}

Registro registroB040(const ReducaoZLivro& m)
{
    Registro r("B040");
    r.campo("2D")
        .campo(m.CD_CX)
        .campo(m.NR_SERIE_IMP)
        .campo(m.CONT_REINICIO)
        .campo(m.CRZ)
        .campo(m.CONT_ORD_OP_INI)
        .campo(m.CONT_ORD_OP_FIN)
        .campoData(m.DT_ECF)
        .campoValor(m.VLR_GT_INI)
        .campoValor(m.VLR_GT_FIN);
    valoresMapa(r, m);
    r.campoValor(m.VLR_CONTAB).campoVazio();
    return r;
}

Registro registroB050(const ReducaoZLivro& m)
{
    Registro r("B050");
    r.campo("0").campo(m.CRZ).campoData(m.DT_ECF).campo("9101").campoVazio();
    valoresMapa(r, m);
    r.campoValor(m.VLR_ISSQN).campo("0");
    return r;
}

// The service tax of each of the map's rates as B045 and B055 write it: each rate's own, the last one
// taking the cents that make the lines add up to the map's service tax of B040 and B050.
std::vector<Decimal> issPorAliquota(const ReducaoZLivro& m)
{
    std::vector<Decimal> iss;
    Decimal soma;
    for (const ImpostoMapa& i : m.servicos) {
        iss.push_back(i.aliquota > Decimal() ? i.imposto : Decimal());
        soma += iss.back();
    }
    if (!iss.empty()) iss.back() += m.VLR_ISSQN_MAPA.arredondado(2) - soma;
    return iss;
}

// B045 and B055: one line per service-tax rate of the map (one line of zeros when it has none), each
// with its rate's base (B055 writes it twice), the rate and its service tax; the map's cancellations
// and discounts on the first line only, so that the lines add up to B040 or B050.
std::vector<Registro> registrosDetalhe(const char* id, const ReducaoZLivro& m)
{
    const bool b055 = std::string_view(id) == "B055";
    const std::vector<Decimal> iss = issPorAliquota(m);
    std::vector<Registro> linhas;
    for (std::size_t k = 0; k < std::max<std::size_t>(m.servicos.size(), 1); ++k) {
        Registro r(id);
        if (k == 0)
            r.campoValor(m.VLR_CANCEL_ISSQN)
                .campoValor(m.VLR_CANC)
                .campoValor(m.VLR_DESC_ISSQN)
                .campoValor(m.VLR_DESC);
        else
            r.campo("0,00").campo("0,00").campo("0,00").campo("0,00");
        r.campo("0,00").campo("0,00");
        const bool temAliquota = k < m.servicos.size();
        const Decimal base = temAliquota ? m.servicos[k].base : Decimal();
        const Decimal v = temAliquota ? iss[k] : Decimal();
        r.campoValor(base);
        if (b055) r.campoValor(base);
        r.campoValor(temAliquota ? m.servicos[k].aliquota : Decimal())
            .campoValor(v)
            .campo("0,00")
            .campo("0,00")
            .campoValor(v);
        linhas.push_back(std::move(r));
    }
    return linhas;
}

} // namespace

std::string SqlLivroB040(const OpcoesGeracao& o, const std::string& filiais)
{
    return sqlMapas(o, filiais, false);
}

std::string SqlLivroB050(const OpcoesGeracao& o, const std::string& filiais)
{
    return sqlMapas(o, filiais, true);
}

std::string SqlLivroImpostosMapa(long long filial, long long ctr)
{
    return "SELECT TIPO_IMPOSTO, TX_ICMS, BASE_CALC FROM PDV_MAPA_RESUMO_CPL WHERE CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND CD_FILIAL = " + std::to_string(filial) +
           " AND CD_CTR = " + std::to_string(ctr) + " ORDER BY TIPO_IMPOSTO, TX_ICMS";
}

void GeraReg_Livro_B040_ReducaoZ(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela)
{
    g.mUltimaLinha.clear();
    tela.zeraProgresso();
    percorreMapas(g, SqlLivroB040(o, filiais), true, [&](const ReducaoZLivro& m) {
        escreveLinha(g, registroB040(m));
        for (const Registro& r : registrosDetalhe("B045", m))
            escreveLinha(g, r);
        const std::vector<Decimal> iss = issPorAliquota(m);
        for (std::size_t k = 0; k < m.servicos.size(); ++k) {
            const ImpostoMapa& i = m.servicos[k];
            AcumulaIssAliquota(g, i.aliquota, i.base, i.base, iss[k]);
            g.mRsIssCfps.acumula("9101", {i.base, i.base, iss[k]});
        }
    });
}

void GeraReg_Livro_B050_ReducaoZ(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela)
{
    g.mUltimaLinha.clear();
    tela.zeraProgresso();
    percorreMapas(g, SqlLivroB050(o, filiais), false, [&](const ReducaoZLivro& m) {
        escreveLinha(g, registroB050(m));
        for (const Registro& r : registrosDetalhe("B055", m))
            escreveLinha(g, r);
    });
}

} // namespace ambrel::fiscal
