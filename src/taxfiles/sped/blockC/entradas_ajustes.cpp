// The adjustments of a finished entry document, C195 and C197, by the branch's state: PR and RO (DIFAL
// of fixed-asset and use-and-consumption entries from another state, ICMS credit of Simples Nacional
// senders), MG (ICMS-ST paid by DARE) and SP (retained and substituted ICMS by CFOP).
//
// A C195 names a code that block 0 declares: the rule codes of 0460 (written "000995"), and the fixed
// 994 and 993 lines of the assembler, which a file holds only when their branch values were found; a
// file without them gets no C195 994 or 993 nor the C197 lines under them.
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/blockC/entradas_registros.h"

namespace ambrel::fiscal {

Decimal DifalEntrada(const Decimal& v, const Decimal& aliquotaInterna, const Decimal& aliquotaInterestadual)
{
    const Decimal cem(100);
    const Decimal rInt = aliquotaInterna / cem, rInter = aliquotaInterestadual / cem;
    return rInt * (v - v * rInter) / (Decimal(1) - rInt) - rInter * v;
}

namespace {

Registro c195(std::string_view codigo, std::string_view texto)
{
    Registro r("C195");
    r.campo(codigo).campo(texto);
    return r;
}

void regraDifal(ContextoGeracao& g, const DocumentoEntrada& d,
                const std::optional<Decimal>& aliquotaInternaFilial, const LeiturasAjustesEntrada& l)
{
    if (d.uf == g.mUfFilial || (d.tpMov != 27 && d.tpMov != 21)) return;
    // a missing branch rate compares as 0, as the lookup gives it; the line that needs it stops below
    if (aliquotaInternaFilial.value_or(Decimal(0)) == d.aliquotaInterna) return;
    const RegraObservacao& regra = d.tpMov == 27 ? g.mObsDifalAtivo : g.mObsDifalUsoConsumo;
    std::optional<Decimal> interestadual;
    if (!regra.Ajuste.empty()) {
        if (auto a = l.aliquotas.find(d.uf); a != l.aliquotas.end()) interestadual = a->second;
        if (!aliquotaInternaFilial || !interestadual || *aliquotaInternaFilial == Decimal(100))
            throw ErroSistema(11, "Alíquota de ICMS ausente ou inválida para o DIFAL do documento " + d.nome +
                                      " (origem " + d.uf + ", destino " + g.mUfFilial +
                                      "): cadastre a alíquota interestadual e a interna da filial.");
    }
    if (regra.Cod > 0) escreveLinha(g, c195(formataCodigo(regra.Cod, "000000"), regra.Texto));
    if (regra.Ajuste.empty()) return;
    Registro r("C197");
    r.campo(regra.Ajuste)
        .campo(regra.Texto)
        .campoVazio()
        .campoValor(d.totalDocumento)
        .campoValor(*interestadual)
        .campoValor(DifalEntrada(d.totalDocumento, *aliquotaInternaFilial, *interestadual))
        .campoValor(*aliquotaInternaFilial);
    escreveLinha(g, r);
}

void regraSimples(ContextoGeracao& g, const DocumentoEntrada& d)
{
    const Decimal zero(0);
    if (d.microEmpresa != 1 || !(d.baseSimples > zero) || !(d.valorSimples > zero) ||
        !(d.aliquotaSimples > zero) || g.mObsIcmsSimples.Cod <= 0)
        return;
    escreveLinha(g, c195(formataCodigo(g.mObsIcmsSimples.Cod, "000000"), g.mObsIcmsSimples.Texto));
    Registro r("C197");
    r.campo(g.mObsIcmsSimples.Ajuste)
        .campo(g.mObsIcmsSimples.Texto)
        .campoVazio()
        .campoValor(d.baseSimples)
        .campoValor(d.aliquotaSimples)
        .campoValor(d.valorSimples)
        .campoVazio();
    escreveLinha(g, r);
}

bool regraMinasGeraisAplica(const ContextoGeracao& g)
{
    return g.mUfFilial == "MG" && g.mObs0460Fixas.contains("994");
}

void regraMinasGerais(ContextoGeracao& g, const DocumentoEntrada& d, LinhasPorDocumento& dare)
{
    if (d.possuiDare != 1 || !regraMinasGeraisAplica(g)) return;
    escreveLinha(g, c195("994", g.mRegimeEspecialSt != 0 ? "ICMS ST Interna - RE"
                                                         : "ICMS ST Interna - Recolhimento por operação"));
    // The document's DARE items, by branch too: in a CNPJ file another branch may use the same code.
    dare.paraCada(d.filial, d.documento, [&](const db::Leitor& rs) {
        if (rs["VLR_BASE_SUBS"].nulo() || rs["VLR_ICMS_SUBS"].nulo()) return;
        const Decimal base = rs["VLR_BASE_SUBS"].decimal(), st = rs["VLR_ICMS_SUBS"].decimal();
        if (!(base + st > Decimal(0))) return;
        Registro r("C197");
        r.campo(g.mCodAjC197)
            .campoVazio()
            .campo(rs["COD_ITEM"].textoOu(""))
            .campoValor(base)
            .campoVazio()
            .campoValor(st)
            .campo("0");
        escreveLinha(g, r);
        g.mVlIcmsStDare += st;
    });
}

bool regraSaoPauloAplica(const ContextoGeracao& g)
{
    return g.mUfFilial == "SP" && g.mInfIsentosOutrosSt == 1 && g.mObs0460Fixas.contains("993");
}

void regraSaoPaulo(ContextoGeracao& g, const DocumentoEntrada& d, LinhasPorDocumento& cfops)
{
    if (!regraSaoPauloAplica(g)) return;
    cfops.paraCada(d.filial, d.documento, [&](const db::Leitor& rs) {
        auto v = [&](std::string_view coluna) { return ValorExigido(rs[coluna], coluna, d.nome); };
        const Decimal st = v("VLR_ICMS_RET") + v("VLR_ICMS_SUBS");
        if (!(st > Decimal(0))) return;
        const std::string cfop = formataDigitos(rs["CFOP"].textoOu(""));
        escreveLinha(g, c195("993", "Isentos/Não Tributados,Outros e de ICMS ST"));
        Registro r("C197");
        r.campo(g.mCodAjusteStRetidoEnt)
            .campo(cfop)
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campoValor(st)
            .campoVazio();
        escreveLinha(g, r);
        // The exempt, non-taxed and other part of the group's own operation.
        const Decimal outros = v("VLR_OPERACAO") - st - v("VLR_BASE_ICMS");
        if (outros > Decimal(0)) {
            Registro o("C197");
            o.campo(g.mCodAjusteIsentoEnt)
                .campo(cfop)
                .campoVazio()
                .campoVazio()
                .campoVazio()
                .campoVazio()
                .campoValor(outros);
            escreveLinha(g, o);
        }
    });
}

// A result read whole before the items (kept on disk) and walked document by document.
LinhasPorDocumento porDocumento(const std::string& sql)
{
    return LinhasPorDocumento(AbreLeitorGuardado(sql, true), "CD_FILIAL", "CD_DOC");
}

} // namespace

LeiturasAjustesEntrada LeAjustesEntrada(const ContextoGeracao& g)
{
    LeiturasAjustesEntrada l;
    const std::string empresa = std::to_string(gCodEmpresa);
    if (g.mUfFilial == "PR" || g.mUfFilial == "RO") {
        // the first row of each origin, as the one-row look-up read it
        db::Recordset rs = AbreConsulta(
            "SELECT UF_ORIG, ALIQ_ICMS FROM EST_TRIB_ALIQ_ICMS WHERE UF_DEST = " + TextoSql(g.mUfFilial), true);
        for (; !rs.eof(); rs.moveNext())
            l.aliquotas.try_emplace(rs["UF_ORIG"].textoOu(""), rs["ALIQ_ICMS"].nulo()
                                                                 ? std::nullopt
                                                                 : std::optional<Decimal>(rs["ALIQ_ICMS"].decimal()));
    } else if (regraMinasGeraisAplica(g)) {
        l.dare = porDocumento("SELECT CD_FILIAL, CD_DOC, COD_ITEM, VLR_BASE_SUBS, VLR_ICMS_SUBS FROM #ENTRADAS_C100 "
                              "WHERE CD_EMP = " + empresa + " AND POSSUI_DARE = 1 ORDER BY CD_FILIAL, CD_DOC");
    } else if (regraSaoPauloAplica(g)) {
        l.cfops = porDocumento(
            "SELECT CD_FILIAL, CD_DOC, CFOP, SUM(VLR_IT * QT_IT - VLR_DESC_IT) AS VLR_OPERACAO, "
            "SUM(VLR_ICMS_RET_IT) AS VLR_ICMS_RET, SUM(VLR_ICMS_SUBS) AS VLR_ICMS_SUBS, SUM(VLR_BASE_ICMS) AS "
            "VLR_BASE_ICMS FROM #ENTRADAS_C100 WHERE CD_EMP = " + empresa +
            " GROUP BY CD_FILIAL, CD_DOC, CFOP ORDER BY CD_FILIAL, CD_DOC, CFOP");
    }
    return l;
}

void AjustesEntrada(ContextoGeracao& g, const DocumentoEntrada& d,
                    const std::optional<Decimal>& aliquotaInternaFilial, LeiturasAjustesEntrada& leituras)
{
    if (g.mUfFilial == "PR" || g.mUfFilial == "RO") {
        regraDifal(g, d, aliquotaInternaFilial, leituras);
        regraSimples(g, d);
    } else if (g.mUfFilial == "MG") {
        regraMinasGerais(g, d, leituras.dare);
    } else if (g.mUfFilial == "SP") {
        regraSaoPaulo(g, d, leituras.cfops);
    }
}

} // namespace ambrel::fiscal
