// The electronic book's fiscal-printer summaries of block E: E060/E065 and E080/E085 for every
// reduction-Z map of the period with an accounting value.
//
// A map is (company, branch, CD_CTR): its complement rows are read by that key, so two maps of one
// till and day each keep their own, and the map's own amounts are taken once, however many
// complement rows it has. A map without an ICMS complement row has an ICMS base of 0. The rate lines
// of a map add up to the map's ICMS when its last complement group is a rate: that line takes the
// difference. Every E085 line but the zero line adds to the totals per CFOP and per UF, the
// substitution amount to VL_OUT_ICMS of both. Every amount is an exact Decimal.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

#include <map>
#include <tuple>

namespace ambrel::fiscal {

namespace {

constexpr const char* kCfopTributado = "5102";
constexpr const char* kCfopSubstituicao = "5405";

// A value as the line writes it, and as the totals take it back from the line.
Decimal centavos(const Decimal& v)
{
    return v.arredondado(2);
}

// A map by its counter, till and day, and its key.
std::string ondeMapa(const std::string& crz, const std::string& caixa, const std::string& dia, long long ctr,
                     long long filial)
{
    return "redução Z " + crz + " do caixa " + caixa + " de " + dia + " (mapa resumo " + std::to_string(ctr) +
           " da filial " + std::to_string(filial) + ")";
}

// An amount of a map that no book holds below 0 (an ICMS, a base, an exempt, not-taxed or substitution
// sale, a cancellation, a discount).
Decimal naoNegativo(const Decimal& v, std::string_view coluna, const std::string& onde)
{
    return NaoNegativoLivro(v, coluna, "da " + onde);
}

MapaResumoLivro leMapa(const db::Recordset& rs)
{
    MapaResumoLivro m;
    m.CD_FILIAL = rs["CD_FILIAL"].inteiroOu(0);
    m.CD_CTR = rs["CD_CTR"].inteiroOu(0);
    const db::Campo dia = rs["DT_DOC"];
    const std::string onde =
        ondeMapa(rs["CRZ"].textoOu(""), rs["CD_CX"].textoOu(""),
                 dia.nulo() ? std::string("dia nulo") : dia.dataHora().textoBr(), m.CD_CTR, m.CD_FILIAL);
    m.CD_CX = rs["CD_CX"].textoOu("");
    m.NR_SERIE_IMP = rs["NR_SERIE_IMP"].textoOu("");
    m.CONT_REINICIO = rs["CONT_REINICIO"].textoOu("");
    m.CRZ = rs["CRZ"].textoOu("");
    m.CONT_ORD_OP_INI = rs["CONT_ORD_OP_INI"].textoOu("");
    m.CONT_ORD_OP_FIN = rs["CONT_ORD_OP_FIN"].textoOu("");
    m.DT_DOC = ExigeValor(rs["DT_DOC"], onde).dataHora();
    // every amount the lines write is required (LidasMapasResumoLivro names the map's own columns
    // first); the service-tax sales alone read 0 when empty, as the SPED's registers read them
    auto exigido = [&](const char* coluna) { return DecimalExigido(rs, coluna, onde); };
    m.VLR_GT_INI = exigido("VLR_GT_INI");
    m.VLR_GT_FIN = exigido("VLR_GT_FIN");
    m.VLR_BRUTO_MAPA = exigido("VLR_BRUTO_MAPA");
    m.CANC_ISSQN_MAPA = exigido("CANC_ISSQN_MAPA");
    m.CANC_ICMS_MAPA = exigido("CANC_ICMS_MAPA");
    m.CONTAB_MAPA = exigido("CONTAB_MAPA");
    m.VLR_ICMS_MAPA = exigido("VLR_ICMS_MAPA");
    m.VLR_ISSQN_MAPA = rs["VLR_ISSQN_MAPA"].decimalOu(Decimal());
    m.DESC_ISSQN_MAPA = exigido("DESC_ISSQN_MAPA");
    m.DESC_ICMS_MAPA = exigido("DESC_ICMS_MAPA");
    m.VLR_ISENTAS_MAPA = exigido("VLR_ISENTAS_MAPA");
    m.VLR_N_TRIB_MAPA = exigido("VLR_N_TRIB_MAPA");
    m.BASE_SUBS_MAPA = exigido("BASE_SUBS_MAPA");
    for (const auto& [valor, coluna] :
         {std::pair{&m.VLR_ICMS_MAPA, "VLR_ICMS"}, std::pair{&m.VLR_ISENTAS_MAPA, "VLR_ISENTAS"},
          std::pair{&m.VLR_N_TRIB_MAPA, "VLR_N_TRIB"}, std::pair{&m.BASE_SUBS_MAPA, "VLR_BASE_ICMS_SUBS"},
          std::pair{&m.CANC_ICMS_MAPA, "VLR_CANC"}, std::pair{&m.DESC_ICMS_MAPA, "VLR_DESC"}})
        naoNegativo(*valor, coluna, onde);
    return m;
}

// Groups the map's complement rows per tax kind and rate.
void leGruposMapa(ContextoGeracao& g, MapaResumoLivro& m)
{
    g.mSqlAuxiliar = SqlLivroImpostosMapa(m.CD_FILIAL, m.CD_CTR);
    db::Recordset rs = AbreConsulta(g.mSqlAuxiliar, true);
    // other kinds before ICMS, no rate before the rates, rates ascending
    using Chave = std::tuple<bool, bool, Decimal, long long>;
    std::map<Chave, GrupoMapaLivro> grupos;
    const std::string onde = "taxa da " +
                             ondeMapa(m.CRZ, m.CD_CX, m.DT_DOC.textoBr(), m.CD_CTR, m.CD_FILIAL) +
                             " (PDV_MAPA_RESUMO_CPL)";
    for (; !rs.eof(); rs.moveNext()) {
        GrupoMapaLivro linha;
        linha.TIPO_IMPOSTO = rs["TIPO_IMPOSTO"].inteiroOu(0);
        // a rate row writes its rate and base: neither has a default, nor goes below 0 (its tax with them)
        linha.TX_ICMS = naoNegativo(DecimalExigido(rs, "TX_ICMS", onde), "TX_ICMS", onde);
        const Decimal base = naoNegativo(DecimalExigido(rs, "BASE_CALC", onde), "BASE_CALC", onde);
        const Chave chave{linha.TIPO_IMPOSTO == 0, linha.TX_ICMS.has_value(),
                          linha.TX_ICMS.value_or(Decimal()), linha.TIPO_IMPOSTO};
        GrupoMapaLivro& grupo = grupos.try_emplace(chave, linha).first->second;
        grupo.VLR_BASE_ICMS_CFOP += base;
        // the rate's ICMS is rounded once for the group (below)
        grupo.VLR_ICMS_CFOP += base * linha.TX_ICMS.value_or(Decimal()) / Decimal(100);
        if (linha.TIPO_IMPOSTO == 0) m.BASE_ICMS_CAB += base;
    }
    for (auto& [chave, grupo] : grupos) {
        grupo.VLR_ICMS_CFOP = centavos(grupo.VLR_ICMS_CFOP);
        m.grupos.push_back(grupo);
    }
    if (m.grupos.empty()) m.grupos.push_back(GrupoMapaLivro{});
}

// The map's rate lines in order: the ICMS each one writes. A group is a rate line when `ehAliquota`
// says so; the last group, when it is one, takes the difference between the map's ICMS and the sum
// of the rate lines, so that they add up to it.
template <typename EhAliquota>
std::vector<std::optional<Decimal>> icmsDasAliquotas(const MapaResumoLivro& m, EhAliquota ehAliquota)
{
    const Decimal mapa = centavos(m.VLR_ICMS_MAPA);
    std::vector<std::optional<Decimal>> icms;
    Decimal soma;
    for (std::size_t i = 0; i < m.grupos.size(); ++i) {
        const GrupoMapaLivro& grupo = m.grupos[i];
        if (!ehAliquota(grupo)) {
            icms.emplace_back();
            continue;
        }
        soma += grupo.VLR_ICMS_CFOP;
        icms.emplace_back(i + 1 == m.grupos.size() ? grupo.VLR_ICMS_CFOP + (mapa - soma)
                                                   : grupo.VLR_ICMS_CFOP);
    }
    return icms;
}

// From the accounting value to the substitution base.
void valoresIcmsMapa(Registro& r, const MapaResumoLivro& m)
{
    r.campoValor(m.CONTAB_MAPA)
        .campoValor(m.BASE_ICMS_CAB)
        .campoValor(m.VLR_ICMS_MAPA)
        .campoValor(m.VLR_ISENTAS_MAPA)
        .campoValor(m.VLR_N_TRIB_MAPA)
        .campoValor(m.BASE_SUBS_MAPA);
}

void zeros(Registro& r, int n)
{
    for (int i = 0; i < n; ++i)
        r.campo("0");
}

Registro registroE060(const MapaResumoLivro& m)
{
    Registro r("E060");
    r.campo("2D")
        .campo(m.CD_CX)
        .campo(m.NR_SERIE_IMP)
        .campo(m.CONT_REINICIO)
        .campo(m.CRZ)
        .campoData(m.DT_DOC)
        .campo(m.CONT_ORD_OP_INI)
        .campo(m.CONT_ORD_OP_FIN)
        .campoValor(m.VLR_GT_INI)
        .campoValor(m.VLR_GT_FIN);
    VendasReducaoZLivro(r, m.VLR_BRUTO_MAPA - m.VLR_ISSQN_MAPA, m.CANC_ISSQN_MAPA, m.CANC_ICMS_MAPA,
                        m.DESC_ISSQN_MAPA, m.DESC_ICMS_MAPA);
    zeros(r, 4);
    valoresIcmsMapa(r, m);
    r.campoVazio();
    return r;
}

Registro registroE080(const MapaResumoLivro& m)
{
    Registro r("E080");
    r.campo("0").campo(m.CRZ).campoVazio().campoData(m.DT_DOC);
    VendasReducaoZLivro(r, m.VLR_BRUTO_MAPA - m.VLR_ISSQN_MAPA, m.CANC_ISSQN_MAPA, m.CANC_ICMS_MAPA,
                        m.DESC_ISSQN_MAPA, m.DESC_ICMS_MAPA);
    zeros(r, 4);
    valoresIcmsMapa(r, m);
    r.campo("0");
    return r;
}

void escreveE065(ContextoGeracao& g, const MapaResumoLivro& m)
{
    const bool outros = m.CANC_ICMS_MAPA > Decimal() || m.VLR_ISENTAS_MAPA > Decimal() ||
                        m.VLR_N_TRIB_MAPA > Decimal() || m.BASE_SUBS_MAPA > Decimal() ||
                        m.DESC_ICMS_MAPA > Decimal() || m.CANC_ISSQN_MAPA > Decimal();
    // the map's other totals come before its first rate line
    if (outros) {
        Registro r("E065");
        r.campoValor(m.CANC_ISSQN_MAPA).campoValor(m.CANC_ICMS_MAPA).campo("0").campoValor(m.DESC_ICMS_MAPA);
        zeros(r, 6);
        r.campoValor(m.VLR_ISENTAS_MAPA).campoValor(m.VLR_N_TRIB_MAPA).campoValor(m.BASE_SUBS_MAPA);
        escreveLinha(g, r);
    }
    const auto icms = icmsDasAliquotas(m, [](const GrupoMapaLivro& grupo) {
        return grupo.TIPO_IMPOSTO == 0 && grupo.VLR_BASE_ICMS_CFOP > Decimal();
    });
    for (std::size_t i = 0; i < m.grupos.size(); ++i) {
        if (!icms[i]) continue;
        const GrupoMapaLivro& grupo = m.grupos[i];
        Registro r("E065");
        zeros(r, 7);
        r.campoValor(grupo.VLR_BASE_ICMS_CFOP)
            .campoValor(grupo.TX_ICMS.value_or(Decimal()))
            .campoValor(*icms[i]);
        zeros(r, 3);
        escreveLinha(g, r);
    }
}

// The E085 lines of one map and their totals.
class LinhasE085 {
  public:
    LinhasE085(ContextoGeracao& g, const MapaResumoLivro& m) : g_(g), m_(m) {}

    void escreve()
    {
        if (m_.VLR_ISENTAS_MAPA > Decimal())
            linhaValor(kCfopTributado, m_.VLR_ISENTAS_MAPA, 0,
                       {m_.VLR_ISENTAS_MAPA, 0, 0, 0, m_.VLR_ISENTAS_MAPA, 0});
        if (m_.VLR_N_TRIB_MAPA > Decimal())
            linhaValor(kCfopTributado, m_.VLR_N_TRIB_MAPA, 1,
                       {m_.VLR_N_TRIB_MAPA, 0, 0, 0, 0, m_.VLR_N_TRIB_MAPA});
        if (m_.BASE_SUBS_MAPA > Decimal())
            linhaValor(kCfopSubstituicao, m_.BASE_SUBS_MAPA, 2,
                       {m_.BASE_SUBS_MAPA, 0, 0, 0, 0, m_.BASE_SUBS_MAPA});
        const auto icms = icmsDasAliquotas(m_, [](const GrupoMapaLivro& grupo) {
            return grupo.TIPO_IMPOSTO == 0 && grupo.TX_ICMS.value_or(Decimal()) > Decimal();
        });
        for (std::size_t i = 0; i < m_.grupos.size(); ++i) {
            if (icms[i]) linhaAliquota(m_.grupos[i], *icms[i]);
            if (!cancelamentosEscritos_) linhaZero();
        }
    }

  private:
    // Positions 2 to 5: the map's cancellations and discounts on its first line, zeros after it.
    void cancelamentos(Registro& r)
    {
        if (cancelamentosEscritos_) {
            r.campo("0").campo("0,00").campo("0").campo("0,00");
            return;
        }
        r.campoValor(m_.CANC_ISSQN_MAPA)
            .campoValor(m_.CANC_ICMS_MAPA)
            .campo("0")
            .campoValor(m_.DESC_ICMS_MAPA);
        cancelamentosEscritos_ = true;
    }

    // The exempt (coluna 0), not-taxed (1) or substitution (2) line of `valor`, with its totals
    // (accounting value, base, ICMS, ST, exempt, other).
    void linhaValor(const char* cfop, const Decimal& valor, int coluna, std::vector<Decimal> totais)
    {
        Registro r("E085");
        cancelamentos(r);
        zeros(r, 3);
        r.campoValor(valor).campo(cfop).campo("0,00").campo("0,00").campo("0,00");
        for (int c = 0; c < 3; ++c)
            r.campoValor(c == coluna ? valor : Decimal());
        escreve(r, cfop, std::move(totais));
    }

    void linhaAliquota(const GrupoMapaLivro& grupo, const Decimal& icms)
    {
        Registro r("E085");
        cancelamentos(r);
        zeros(r, 3);
        r.campoValor(grupo.VLR_BASE_ICMS_CFOP)
            .campo(kCfopTributado)
            .campoValor(grupo.VLR_BASE_ICMS_CFOP)
            .campoValor(grupo.TX_ICMS.value_or(Decimal()))
            .campoValor(icms)
            .campo("0,00")
            .campo("0,00")
            .campo("0,00");
        escreve(r, kCfopTributado, {grupo.VLR_BASE_ICMS_CFOP, grupo.VLR_BASE_ICMS_CFOP, icms, 0, 0, 0});
    }

    // The map's cancellations and discounts alone, when no other line of the map carried them.
    void linhaZero()
    {
        Registro r("E085");
        cancelamentos(r);
        zeros(r, 4);
        r.campo(kCfopTributado);
        zeros(r, 6);
        escreveLinha(g_, r);
    }

    void escreve(const Registro& r, const char* cfop, std::vector<Decimal> totais)
    {
        escreveLinha(g_, r);
        for (Decimal& v : totais)
            v = centavos(v);
        AcumulaTotaisIcmsLivro(g_, cfop, '1', totais);
    }

    ContextoGeracao& g_;
    const MapaResumoLivro& m_;
    bool cancelamentosEscritos_ = false;
};

std::string statusMapa(const char* registro, const MapaResumoLivro& m)
{
    return std::string("Exportando Registro ") + registro + " Filial " + formataCodigo(m.CD_FILIAL, "000") +
           " Dia " + m.DT_DOC.textoBr() + " Caixa " + m.CD_CX + " Aguarde ...";
}

} // namespace

std::string SqlLivroE080(const OpcoesGeracao& o, const std::string& filiais)
{
    // each branch's month sought in a part of its own
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return "MAPA.CD_FILIAL, MAPA.CD_CTR, MAPA.DT_ECF AS DT_DOC, MAPA.CONT_RED_Z AS CRZ, MAPA.CD_CX,"
                   " MAPA.VLR_VEND_BRUTA AS VLR_BRUTO_MAPA, MAPA.VLR_CANCEL_ISSQN AS CANC_ISSQN_MAPA,"
                   " MAPA.VLR_CANC AS CANC_ICMS_MAPA, MAPA.VLR_DESC_ISSQN AS DESC_ISSQN_MAPA,"
                   " MAPA.VLR_DESC AS DESC_ICMS_MAPA, MAPA.VLR_ISSQN AS VLR_ISSQN_MAPA, MAPA.VLR_CONTAB AS "
                   "CONTAB_MAPA,"
                   " MAPA.VLR_ICMS AS VLR_ICMS_MAPA, MAPA.VLR_ISENTAS AS VLR_ISENTAS_MAPA,"
                   " MAPA.VLR_N_TRIB AS VLR_N_TRIB_MAPA, MAPA.VLR_BASE_ICMS_SUBS AS BASE_SUBS_MAPA,"
                   " PDV_CX.NR_SERIE_IMP, MAPA.CONT_ORD_OP_INI, MAPA.CONT_ORD_OP_FIN, MAPA.CONT_REINICIO,"
                   " MAPA.VLR_GT_INI, MAPA.VLR_GT_FIN, MAPA.COO_REDUCAO_Z FROM PDV_MAPA_RESUMO MAPA"
                   " INNER JOIN PDV_CX ON PDV_CX.CD_EMP = MAPA.CD_EMP AND PDV_CX.CD_FILIAL = MAPA.CD_FILIAL"
                   " AND PDV_CX.CD_CX = MAPA.CD_CX WHERE MAPA.CD_EMP = " +
                   std::to_string(gCodEmpresa) + " AND MAPA.CD_FILIAL IN (" + FiliaisSql(f) + ") AND " +
                   PeriodoSql("MAPA.DT_ECF", o) + " AND MAPA.VLR_CONTAB > 0";
        },
        FormaFiliais().ordenada("MAPA.DT_ECF, MAPA.CD_CTR, MAPA.CONT_RED_Z, MAPA.CD_FILIAL",
                                "DT_DOC, CD_CTR, CRZ, CD_FILIAL"));
}

std::vector<MapaResumoLivro> LeMapasResumoLivro(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais)
{
    std::vector<MapaResumoLivro> mapas;
    for (db::Recordset rs = AbreConsulta(SqlLivroE080(o, filiais), true); !rs.eof(); rs.moveNext())
        mapas.push_back(leMapa(rs));
    for (MapaResumoLivro& m : mapas)
        leGruposMapa(g, m);
    return mapas;
}

void GeraReg_Livro_E060_MapaResumo(ContextoGeracao& g, const std::vector<MapaResumoLivro>& mapas,
                                   TelaGeracao& tela)
{
    if (mapas.empty()) return;
    tela.LBL_STATUS(statusMapa("E060", mapas.front()));
    for (const MapaResumoLivro& m : mapas) {
        escreveLinha(g, registroE060(m));
        escreveE065(g, m);
    }
}

void GeraReg_Livro_E080_MapaResumo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                   TelaGeracao& tela)
{
    g.mUltimaLinha.clear();
    tela.zeraProgresso();
    const std::vector<MapaResumoLivro> mapas = LeMapasResumoLivro(g, o, filiais);
    if (mapas.empty()) return;
    tela.iniciaProgresso(static_cast<long>(mapas.size()));
    GeraReg_Livro_E060_MapaResumo(g, mapas, tela);
    for (const MapaResumoLivro& m : mapas) {
        escreveLinha(g, registroE080(m));
        tela.LBL_STATUS(statusMapa("E080", m));
        LinhasE085(g, m).escreve();
        tela.avancaProgresso();
    }
}

} // namespace ambrel::fiscal
