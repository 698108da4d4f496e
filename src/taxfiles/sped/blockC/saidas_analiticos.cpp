// The analytic lines of a valid output invoice: C190 lines read from the invoice's items by CST, CFOP
// and rate, or one C190 line from the values the invoice writer summed; then the observations and
// adjustments the branch's state asks for (C195/C197: SP 993, PR coupon invoice, MG/GO DIFAL).
//
// The layout allows one C190 per CST, CFOP and rate of a document: the query's groups (which also
// split by DAR value, item flags and movement type) go through the analytic-line merger, while the SP
// totals and the DIFAL flag read them group by group.
#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/saidas.h"

namespace ambrel::fiscal {

namespace {

bool cstReduzido(std::string_view cst)
{
    const std::string_view fim = cst.size() >= 2 ? cst.substr(cst.size() - 2) : cst;
    return fim == "20" || fim == "70";
}

ValorAnalitico quantia(const Decimal& v)
{
    return {v, false};
}

// VL_RED_BC: never negative (a base above the operation value gives 0).
ValorAnalitico reducao(const Decimal& v)
{
    return quantia(v.negativo() ? Decimal(0) : v);
}

// The three ways a C190 of an output invoice is written.
enum class CasoC190 { Ordinaria, CupomValoresProprios, Cupom090 };

CasoC190 casoC190(const ContextoGeracao& g, int16_t notaCupom, int16_t exportacao)
{
    if (notaCupom != 1) return CasoC190::Ordinaria;
    if (exportacao == 1 || g.mUfFilial == "PR") return CasoC190::CupomValoresProprios;
    return CasoC190::Cupom090;
}

// A coupon invoice outside Paraná, in a file without export layout and with the box ticked, gets one
// C190 line and nothing more.
bool terminaNaPrimeiraLinha(const ContextoGeracao& g, const OpcoesGeracao& o, int16_t notaCupom)
{
    return g.mGeraExportacao == 0 && g.mUfFilial != "PR" && notaCupom == 1 && o.CHK_REG_NOTA_CUPOM;
}

Registro c195(std::string_view codigo, std::string_view texto)
{
    Registro r("C195");
    r.campo(codigo).campo(texto);
    return r;
}

// The São Paulo totals of one invoice: retained ST and the exempt, non-taxed and other values, each
// with the CFOP last seen.
struct TotaisSaoPaulo {
    Decimal retido, outros;
    std::string cfopRetido, cfopOutros;
};

bool regraSaoPaulo(const ContextoGeracao& g)
{
    return g.mUfFilial == "SP" && g.mInfIsentosOutrosSt == 1;
}

void fechamento(ContextoGeracao& g, int16_t notaCupom, int16_t difal, const TotaisSaoPaulo& sp)
{
    const Decimal zero(0);
    // The 993 observation exists only in a file whose 0460 declares it.
    if (regraSaoPaulo(g) && g.mObs0460Fixas.contains("993") && sp.outros + sp.retido > zero) {
        escreveLinha(g, c195("993", "Isentos/Não Tributados,Outros e de ICMS ST"));
        if (sp.retido > zero) {
            Registro r("C197");
            r.campo(g.mCodAjusteStRetidoSai)
                .campoDigitos(sp.cfopRetido)
                .campoVazio()
                .campoVazio()
                .campoVazio()
                .campoValor(sp.retido)
                .campoVazio();
            escreveLinha(g, r);
        }
        if (sp.outros > zero) {
            Registro r("C197");
            r.campo(g.mCodAjusteIsentoSai)
                .campoDigitos(sp.cfopOutros)
                .campoVazio()
                .campoVazio()
                .campoVazio()
                .campoVazio()
                .campoValor(sp.outros);
            escreveLinha(g, r);
        }
    }
    // A rule whose code this file's 0460 does not declare (no rule found, or a rule without a code)
    // gives neither observation nor adjustments.
    auto declarada = [&](const RegraObservacao& r) {
        return r.Cod != 0 && g.mCodObs0460Escritos.contains(r.Cod);
    };
    if (g.mUfFilial == "PR" && notaCupom == 1 && declarada(g.mObsVincCupom)) {
        escreveLinha(g, c195(formataCodigo(g.mObsVincCupom.Cod, "000000"), g.mObsVincCupom.Texto));
        GeraReg_Sped_C197_Ajustes(g, g.mObsVincCupom.Ajuste, "DEVOLUCAO CUPOM FISCAL");
    }
    if ((g.mUfFilial == "MG" || g.mUfFilial == "GO") && difal == 1 && g.mExisteObsDifal > 0 &&
        declarada(g.mObsDifal)) {
        escreveLinha(g, c195(formataCodigo(g.mObsDifal.Cod, "000000"), g.mObsDifal.Texto));
        GeraReg_Sped_C197_Ajustes(g, g.mObsDifal.Ajuste,
                                  "Debito da diferença entre as alíquotas Operações interestaduais");
    }
}

// Writes the merged lines, adding their ICMS and ICMS-ST amounts to `somas`; false when the invoice
// ends after its first line.
bool escreveLinhas(ContextoGeracao& g, const OpcoesGeracao& o, MescladorAnalitico& mesclador,
                   int16_t notaCupom, SomasC190Devolucao& somas)
{
    for (const LinhaAnalitica& l : mesclador.retira()) {
        escreveLinha(g, RegistroC190(l));
        // VL_OPR, VL_BC_ICMS, VL_ICMS, VL_BC_ICMS_ST, VL_ICMS_ST, ...
        somas.baseIcms += l.valores.at(1).valor;
        somas.icms += l.valores.at(2).valor;
        somas.baseSt += l.valores.at(3).valor;
        somas.icmsSt += l.valores.at(4).valor;
        if (terminaNaPrimeiraLinha(g, o, notaCupom)) return false;
    }
    return true;
}

} // namespace

char VarianteC190Saida(const ContextoGeracao& g, int16_t notaCupom, int16_t exportacao)
{
    if (notaCupom == 1) return exportacao != 0 ? 'A' : g.mUfFilial != "PR" ? 'B' : 'C';
    return g.mZeraIcmsDevCompras != 0 ? 'D' : 'E';
}

namespace {

// The analytic groups query of one variant; `chave` goes before the other columns and the groups, and
// the rows come ordered by it, then by CST, CFOP and rate. `documentos` (a join) restricts the items to
// a set of documents.
std::string MontaSqlC190Saida(const ContextoGeracao& g, int16_t notaCupom, int16_t exportacao,
                              const std::string& condicao, const std::string& chave,
                              const std::string& grupoChave, const std::string& ordemChave,
                              const std::string& documentos = "")
{
    const char variante = VarianteC190Saida(g, notaCupom, exportacao);
    const bool dar = variante == 'C' || variante == 'D' || variante == 'E';
    const std::string valorDar = dar ? "ISNULL(DI.CD_EMP, 0)" : "0";
    const std::string flagR = "V.FLAG_GERAR_ICMS_RETIDO_PARA_RESSARCIMENTO";
    // The item source: the view, or for purchase returns under the return rule the view with the
    // ICMS-ST items reported as CST x60 without ICMS.
    std::string fonte = "V_EST_NF_SAI V";
    if (variante == 'D') {
        const std::string regra =
            "CASE WHEN TP_MOV = 11 AND RIGHT(CD_TRIB_FC, 2) IN ('10', '30', '70') THEN 1 ELSE 0 END";
        auto zeraNaRegra = [&](const std::string& coluna) {
            return "CASE WHEN " + regra + " = 1 THEN 0 ELSE " + coluna + " END AS " + coluna;
        };
        fonte =
            "(SELECT CD_EMP, CD_FILIAL, CD_NF, CD_PROD, TP_MOV, CD_NT_OP_FC, VLR_TOT_IT, VLR_OUTROS_DESPESAS,"
            " VLR_IPI_IT, VLR_PROD_FRETE, VLR_FECOP_ST_IT, VLR_ICMS_RET, " +
            flagR.substr(2) + ", " + regra + " AS NA_REGRA_DEVOLUCAO, CASE WHEN " + regra +
            " = 1 THEN LEFT(CD_TRIB_FC, 1) " + Concat() + " '60' ELSE CD_TRIB_FC END AS CD_TRIB_FC, " +
            zeraNaRegra("ALIQ_ICMS") + ", " + zeraNaRegra("VLR_BASE_ICMS_IT") + ", " +
            zeraNaRegra("VLR_ICMS_IT") + ", " + zeraNaRegra("VLR_BASE_SUBS") + ", " +
            zeraNaRegra("VLR_ICMS_SUBS") + ", " + zeraNaRegra("ICMS") + ", " + zeraNaRegra("ICMS_RD") + ", " +
            zeraNaRegra("SUBS_TRIB") + ", " + zeraNaRegra("ISENTO") + ", CASE WHEN " + regra +
            " = 1 THEN 1 ELSE SUBS_TRIB_ANT END AS SUBS_TRIB_ANT FROM V_EST_NF_SAI) V";
    }

    const bool cupom090 = variante == 'B';
    const bool proprios = variante == 'D' || variante == 'E';
    const std::string outras =
        proprios ? (exportacao == 1 ? "SUM(V.VLR_OUTROS_DESPESAS)" : "0") : "SUM(V.VLR_OUTROS_DESPESAS)";
    // the groups the return rule rewrote
    const std::string marcaRegra = variante == 'D' ? ", MAX(V.NA_REGRA_DEVOLUCAO) AS NA_REGRA_DEVOLUCAO" : "";
    std::string s =
        "SELECT " + chave + std::string(cupom090 ? "'90'" : "V.CD_TRIB_FC") +
        " AS CST_ICMS, V.CD_NT_OP_FC AS CFOP, " + (cupom090 ? "0" : "V.ALIQ_ICMS") + " AS ALIQ_ICMS, " +
        (proprios ? "SUM(V.VLR_TOT_IT + V.VLR_OUTROS_DESPESAS)" : "SUM(V.VLR_TOT_IT)") +
        " AS VLR_OPERACAO, " + (cupom090 ? "0" : "SUM(V.VLR_BASE_ICMS_IT)") + " AS VLR_BASE_ICMS, " +
        (cupom090 ? "0" : "SUM(V.VLR_ICMS_IT)") + " AS VLR_ICMS_IT, " +
        (cupom090 ? "0" : "SUM(V.VLR_BASE_SUBS)") + " AS VLR_BASE_SUBS, " +
        (cupom090 ? "0" : "SUM(V.VLR_ICMS_SUBS)") + " AS VLR_ICMS_SUBS, " +
        (cupom090 ? "0" : "SUM(V.VLR_IPI_IT)") + " AS VLR_IPI, " + outras +
        " AS VLR_OUTRAS_DESPESAS, SUM(V.VLR_PROD_FRETE) AS VLR_FRETE, " +
        (proprios ? "SUM(V.VLR_FECOP_ST_IT)" : "0") + " AS VLR_FECOP_ST, " +
        (cupom090   ? std::string("0")
         : proprios ? std::string("SUM(V.VLR_ICMS_RET)")
                    : std::string("SUM(ISNULL(V.VLR_ICMS_RET, 0))")) +
        " AS VLR_ICMS_RET, " + (proprios ? "V.ICMS" : "0") + " AS ICMS, " + (proprios ? "V.ISENTO" : "0") +
        " AS ISENTO, " + valorDar + " AS DIFAL" + marcaRegra + " FROM " + fonte + documentos;
    if (dar)
        s += " LEFT JOIN EST_NF_SAI_DAR D ON D.CD_EMP = V.CD_EMP AND D.CD_FILIAL = V.CD_FILIAL AND D.CD_NF = "
             "V.CD_NF AND D.UF_DESTINO = 1"
             " LEFT JOIN EST_NF_SAI_DAR_IT DI ON DI.CD_EMP = D.CD_EMP AND DI.CD_FILIAL = D.CD_FILIAL AND "
             "DI.CD_NF = D.CD_NF AND DI.CD_DAR = D.CD_DAR AND DI.CD_PROD = V.CD_PROD";
    s += " WHERE " + condicao;
    std::string grupo;
    switch (variante) {
    case 'A':
        grupo = "V.CD_TRIB_FC, V.CD_NT_OP_FC, V.ALIQ_ICMS, V.ICMS_RD, V.SUBS_TRIB, V.TP_MOV, " + flagR;
        break;
    case 'B':
        grupo = "V.CD_NT_OP_FC, " + flagR;
        break;
    case 'C':
        grupo = "V.CD_TRIB_FC, V.CD_NT_OP_FC, V.ALIQ_ICMS, V.ICMS_RD, V.SUBS_TRIB, " + valorDar +
                ", V.TP_MOV, " + flagR;
        break;
    default:
        grupo = "V.CD_TRIB_FC, V.CD_NT_OP_FC, V.ALIQ_ICMS, V.ICMS, V.ICMS_RD, V.SUBS_TRIB, V.SUBS_TRIB_ANT, "
                "V.ISENTO, " +
                valorDar + (variante == 'D' ? ", V.VLR_OUTROS_DESPESAS" : "") + ", V.TP_MOV, " + flagR;
    }
    return s + " GROUP BY " + grupoChave + grupo + " ORDER BY " + ordemChave + "CST_ICMS, CFOP, ALIQ_ICMS";
}

} // namespace

std::string Sql_Saidas_C190(const ContextoGeracao& g, long long filial, long long documento,
                            int16_t notaCupom, int16_t exportacao)
{
    return MontaSqlC190Saida(g, notaCupom, exportacao,
                             "V.CD_EMP = " + std::to_string(gCodEmpresa) + " AND V.CD_FILIAL = " +
                                 std::to_string(filial) + " AND V.CD_NF = " + std::to_string(documento),
                             "", "", "");
}

std::string Sql_Saidas_C190_Periodo(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                    bool cupons, int16_t exportacao)
{
    // The valid documents of the outputs' walk, coupon invoices or the others.
    const std::string documentos = JuncaoDocumentosSaida(
        g, o, filiais, exportacao, cupons ? " AND S.TP_MOV = 28" : " AND S.TP_MOV <> 28", "V");
    return MontaSqlC190Saida(g, cupons ? 1 : 0, exportacao,
                             "V.CD_EMP = " + std::to_string(gCodEmpresa) + " AND V.CD_FILIAL IN ( " +
                                 FiliaisSql(filiais) + ")",
                             "V.CD_FILIAL AS FILIAL_C190, V.CD_NF AS NF_C190, ", "V.CD_FILIAL, V.CD_NF, ",
                             "FILIAL_C190, NF_C190, ", documentos);
}

LinhaAnalitica LinhaC190Saida(const ContextoGeracao& g, const OpcoesGeracao& o, const GrupoC190Saida& c,
                              int16_t indOper, int16_t notaCupom, int16_t exportacao)
{
    const CasoC190 caso = casoC190(g, notaCupom, exportacao);
    const Decimal zero(0);
    LinhaAnalitica l;
    l.cst = caso == CasoC190::Cupom090 ? "090" : c.cst;
    l.cfop = formataDigitos(c.cfop);
    l.aliquota = caso == CasoC190::Cupom090 ? zero : c.aliquota;
    ValorAnalitico opr = quantia(c.operacao + c.icmsSubs + c.outrasDespesas + c.ipi + c.frete + c.fecopSt);
    if (caso != CasoC190::Ordinaria)
        opr = o.CHK_REG_NOTA_CUPOM
                  ? ValorAnalitico::zero()
                  : quantia(c.operacao + c.outrasDespesas + (caso == CasoC190::Cupom090 ? c.frete : zero));
    // The items' ST is declared whatever the operation (an own entry's ST, say a return of ST goods,
    // belongs in E210 as an output's does); a group without ST keeps the plain "0" of an own entry.
    const bool st = indOper != 0 || exportacao == 1 || c.baseSubs != zero || c.icmsSubs != zero;
    ValorAnalitico red = ValorAnalitico::zero();
    if (c.frete > zero && indOper == 1 && notaCupom != 1)
        red = cstReduzido(c.cst) ? reducao(c.operacao + c.frete - c.baseIcms) : quantia(c.frete);
    else if (cstReduzido(c.cst))
        red = reducao(c.operacao - c.baseIcms);
    l.valores = {opr,
                 caso == CasoC190::Cupom090 ? ValorAnalitico::zero() : quantia(c.baseIcms),
                 caso == CasoC190::Cupom090 ? ValorAnalitico::zero() : quantia(c.icms),
                 st ? quantia(c.baseSubs) : ValorAnalitico::zero(),
                 st ? quantia(c.icmsSubs) : ValorAnalitico::zero(),
                 red,
                 quantia(c.ipi)};
    return l;
}

namespace {

// The C190 lines of one invoice from its groups, given row by row, then its closing lines.
struct GruposDaNota {
    ContextoGeracao& g;
    const OpcoesGeracao& o;
    int16_t indOper, notaCupom, exportacao;
    std::string nome;
    MescladorAnalitico mesclador;
    TotaisSaoPaulo sp;
    int16_t difal = 0;
    bool regraDevolucao = false; // a group the return rule rewrote

    void acrescenta(const db::Leitor& rs)
    {
        const Decimal zero(0);
        auto v = [&](std::string_view coluna) { return ValorExigido(rs[coluna], coluna, nome); };
        GrupoC190Saida c;
        c.cst = rs["CST_ICMS"].textoOu("");
        c.cfop = rs["CFOP"].textoOu("");
        c.aliquota = ExigeAliquota(v("ALIQ_ICMS"), "ALIQ_ICMS", nome);
        c.operacao = v("VLR_OPERACAO");
        c.baseIcms = v("VLR_BASE_ICMS");
        c.icms = v("VLR_ICMS_IT");
        c.baseSubs = v("VLR_BASE_SUBS");
        c.icmsSubs = v("VLR_ICMS_SUBS");
        c.ipi = v("VLR_IPI");
        c.outrasDespesas = v("VLR_OUTRAS_DESPESAS");
        c.frete = v("VLR_FRETE");
        c.fecopSt = v("VLR_FECOP_ST");
        // Any group with the DAR value makes the invoice a DIFAL invoice, whatever the groups' order.
        if (FlagNuloZero(rs["DIFAL"].valor()) != 0) difal = 1;
        if (VarianteC190Saida(g, notaCupom, exportacao) == 'D' &&
            FlagNuloZero(rs["NA_REGRA_DEVOLUCAO"].valor()) != 0)
            regraDevolucao = true;
        if (regraSaoPaulo(g)) {
            const Decimal retido = v("VLR_ICMS_RET");
            if (retido > zero) {
                sp.retido += retido;
                sp.cfopRetido = c.cfop;
            }
            if (FlagNuloZero(rs["ISENTO"].valor()) == 0 && FlagNuloZero(rs["ICMS"].valor()) == 0) {
                sp.outros += c.operacao - (retido > zero ? retido : zero);
                sp.cfopOutros = c.cfop;
            }
        }
        mesclador.acrescenta(LinhaC190Saida(g, o, c, indOper, notaCupom, exportacao));
    }

    std::optional<SomasC190Devolucao> escreve()
    {
        SomasC190Devolucao somas;
        somas.zeraSt = true; // the rule clears the rewritten groups' ICMS-ST too
        if (escreveLinhas(g, o, mesclador, notaCupom, somas)) fechamento(g, notaCupom, difal, sp);
        if (!regraDevolucao) return std::nullopt;
        return somas;
    }
};

std::string nomeNota(long long filial, long long documento)
{
    return "NF de saída " + std::to_string(documento) + " da filial " + std::to_string(filial);
}

} // namespace

std::optional<SomasC190Devolucao> GeraReg_Sped_C190_Registro_Analitico(ContextoGeracao& g,
                                                                       const OpcoesGeracao& o,
                                                                       long long filial, long long documento,
                                                                       int16_t indOper, int16_t notaCupom,
                                                                       int16_t exportacao)
{
    GruposDaNota nota{g, o, indOper, notaCupom, exportacao, nomeNota(filial, documento), {}, {}, 0};
    {
        db::Leitor rs = AbreLeitor(Sql_Saidas_C190(g, filial, documento, notaCupom, exportacao), true);
        for (; !rs.eof(); rs.moveNext())
            nota.acrescenta(rs);
    }
    return nota.escreve();
}

void AnaliticosSaida::lePeriodo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                int16_t exportacao)
{
    // Read whole before the outputs' walk (kept on disk, one row in memory) and walked beside it: no
    // statement goes while the items' rows are pending.
    auto le = [&](bool cupons) {
        return LinhasPorDocumento(AbreLeitorGuardado(Sql_Saidas_C190_Periodo(g, o, filiais, cupons, exportacao), true),
                                  "FILIAL_C190", "NF_C190");
    };
    periodo_ = std::make_unique<Periodo>(Periodo{le(true), le(false)});
}

std::optional<SomasC190Devolucao> AnaliticosSaida::pesquisa(ContextoGeracao& g, const OpcoesGeracao& o,
                                                            long long filial, long long documento,
                                                            int16_t indOper, int16_t notaCupom,
                                                            int16_t exportacao)
{
    if (!periodo_)
        return GeraReg_Sped_C190_Registro_Analitico(g, o, filial, documento, indOper, notaCupom, exportacao);
    GruposDaNota nota{g, o, indOper, notaCupom, exportacao, nomeNota(filial, documento), {}, {}, 0};
    (notaCupom == 1 ? periodo_->cupons : periodo_->outras)
        .paraCada(filial, documento, [&](const db::Leitor& rs) { nota.acrescenta(rs); });
    return nota.escreve();
}

AnaliticosSaida::~AnaliticosSaida() = default;

bool RegraDevolucaoSemPesquisa(const ContextoGeracao& g, const AcumuladorSaida& a)
{
    if (a.notaCupom == 1 || g.mZeraIcmsDevCompras != 1 || a.tpMov != 11 || a.cstIcms.size() < 2) return false;
    const std::string fim = a.cstIcms.substr(a.cstIcms.size() - 2);
    return fim == "10" || fim == "30" || fim == "70";
}

LinhaAnalitica LinhaC190SaidaSemPesquisa(const ContextoGeracao& g, const OpcoesGeracao& o, AcumuladorSaida& a,
                                         int16_t exportacao)
{
    const Decimal zero(0);
    if (a.notaCupom == 1) {
        if (exportacao != 0 || g.mUfFilial == "PR") {
            a.icms = 0;
            a.isento = 0;
        } else {
            a.cstIcms = "90";
            a.vlrBaseSubs = a.vlrIpiIt = a.vlrIcmsSubs = a.vlrIcmsRet = zero;
            a.icms = 0;
        }
    } else if (RegraDevolucaoSemPesquisa(g, a)) {
        a.cstIcms = a.cstIcms.substr(0, 1) + "60";
        a.aliqIcms = a.vlrBaseIcms = a.vlrIcmsIt = zero;
        a.icms = 0;
    }
    const CasoC190 caso = casoC190(g, a.notaCupom, exportacao);
    LinhaAnalitica l;
    l.cst = caso == CasoC190::Cupom090 ? "090" : a.cstIcms;
    l.cfop = formataDigitos(a.cfop);
    l.aliquota = caso == CasoC190::Cupom090 ? zero : a.aliqIcms;
    ValorAnalitico opr =
        quantia(a.vlrItem + a.vlrIcmsSubs + a.vlrOutrasDespesas + a.vlrIpiIt + a.vlrProdFrete + a.vlrFecopSt);
    if (caso != CasoC190::Ordinaria)
        opr = o.CHK_REG_NOTA_CUPOM ? ValorAnalitico::zero()
                                   : quantia(a.vlrItem + a.vlrOutrasDespesas +
                                             (caso == CasoC190::Cupom090 ? a.vlrProdFrete : zero));
    ValorAnalitico red = ValorAnalitico::zero();
    if (a.vlrProdFrete > zero && a.notaCupom != 1)
        red = cstReduzido(a.cstIcms) ? reducao(a.vlrItem + a.vlrProdFrete - a.vlrBaseIcms)
                                     : quantia(a.vlrProdFrete);
    else if (cstReduzido(a.cstIcms))
        red = reducao(a.vlrItem - a.vlrBaseIcms);
    l.valores = {opr,
                 caso == CasoC190::Cupom090 ? ValorAnalitico::zero() : quantia(a.vlrBaseIcms),
                 caso == CasoC190::Cupom090 ? ValorAnalitico::zero() : quantia(a.vlrIcmsIt),
                 quantia(a.vlrBaseSubs),
                 quantia(a.vlrIcmsSubs),
                 red,
                 quantia(a.vlrIpiIt)};
    return l;
}

std::optional<SomasC190Devolucao>
GeraReg_Sped_C190_Registro_Analitico_Sem_Pesquisa(ContextoGeracao& g, const OpcoesGeracao& o,
                                                  const AcumuladorSaida& acumulador, int16_t exportacao)
{
    const bool regraDevolucao = RegraDevolucaoSemPesquisa(g, acumulador);
    AcumuladorSaida a = acumulador;
    MescladorAnalitico mesclador;
    mesclador.acrescenta(LinhaC190SaidaSemPesquisa(g, o, a, exportacao));
    TotaisSaoPaulo sp;
    const Decimal zero(0);
    if (regraSaoPaulo(g)) {
        if (a.vlrIcmsRet > zero) {
            sp.retido = a.vlrIcmsRet;
            sp.cfopRetido = a.cfop;
        }
        if (a.isento == 0 && a.icms == 0) {
            sp.outros = a.vlrItem - sp.retido;
            sp.cfopOutros = a.cfop;
        }
    }
    SomasC190Devolucao somas; // the rule keeps the summed values' ICMS-ST
    if (escreveLinhas(g, o, mesclador, a.notaCupom, somas)) fechamento(g, a.notaCupom, a.difal, sp);
    if (!regraDevolucao) return std::nullopt;
    return somas;
}

void GeraReg_Sped_C197_Ajustes(ContextoGeracao& g, const std::string& codAjuste, const std::string& descricao)
{
    for (const LinhaDifalC197& l : g.mRsDifalC197) {
        Registro r("C197");
        r.campo(codAjuste)
            .campo(descricao)
            .campo(std::to_string(l.prod))
            .campoValor(l.vlBcIcms)
            .campoValor(l.percIcms)
            .campoValor(l.vlIcms)
            .campoValor(l.vlOutIcms);
        escreveLinha(g, r);
    }
}

} // namespace ambrel::fiscal
