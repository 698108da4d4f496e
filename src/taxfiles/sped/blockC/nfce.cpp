// The NFC-e consumer sales of block C outside the export file: the plain writer (sales and voided
// numbers, with the Rio Grande do Sul C185 of each sale), the SAT-linked writer (with the SAT-linked
// and, when the company asks for them, the extemporaneous sales) and the writer of the sales valued by
// their authorised XML; and what the three share: the documents of a selection, their key, series and
// situation, the model-65 C100, the merged C190 lines and São Paulo's C195/C197 of each sale.
#include "taxfiles/sped/blockC/nfce.h"

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/blockC/saidas.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace ambrel::fiscal {

// --- Documents of a selection ---

std::string DocumentoNFCe::nome() const
{
    // by the number the file writes: a CF-e's (C800 NUM_CFE), an NFC-e's (C100 NUM_DOC)
    if (modelo == "59") return NomeDocumentoNumerado("CF-e SAT", std::to_string(nrMfe), "", std::to_string(filial));
    return NomeDocumentoNumerado(tipoDoc == 2 ? "NFC-e inutilizada" : "NFC-e", nrDoc, serie, std::to_string(filial));
}

Decimal DocumentoNFCe::descontoTotal() const
{
    Decimal d = vlrDesc;
    for (const GrupoNFCe& gr : grupos)
        if (!gr.recibo) d += gr.descRateio;
    return d;
}

namespace {

long long inteiro(const db::Leitor& rs, std::string_view coluna)
{
    return FlagNuloZero(rs[coluna].valor());
}

std::string texto(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].textoOu("");
}

Decimal zeroSeNulo(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].valor().decimalOu(Decimal(0));
}

DocumentoNFCe leCabecalho(const db::Leitor& rs)
{
    DocumentoNFCe d;
    d.filial = inteiro(rs, "CD_FILIAL");
    d.codigo = inteiro(rs, "CD_DOC");
    d.tipoDoc = inteiro(rs, "TIPO_DOC");
    d.nrDoc = texto(rs, "NR_DOC");
    d.modelo = texto(rs, "MODELO");
    d.chave = texto(rs, "CHAVE");
    d.chavePdv = texto(rs, "CHAVE_PDV");
    d.serie = texto(rs, "SERIE");
    d.data = rs["DT_EMI_NF"].valor();
    d.vlrMerc = MontanteLido(rs["VLR_MERC"]);
    d.vlrDesc = zeroSeNulo(rs, "VLR_DESC");
    d.baseCab = zeroSeNulo(rs, "VLR_BASE_ICMS_CAB");
    d.icmsCab = zeroSeNulo(rs, "VLR_ICMS_CAB");
    d.stsNf = inteiro(rs, "STS_NF");
    d.inutilizado = inteiro(rs, "INUTILIZADO");
    d.extemp = inteiro(rs, "EXTEMP");
    d.nrMfe = inteiro(rs, "NR_MFE");
    d.cfeC800 = inteiro(rs, "CFE_C800");
    return d;
}

// The codes, rate and amounts of a group as its query gives them, the ICMS base from `base`.
GrupoNFCe leValoresGrupo(const db::Leitor& rs, std::string_view base)
{
    GrupoNFCe gr;
    gr.cst = texto(rs, "CST_ICMS");
    gr.cfop = texto(rs, "CFOP");
    gr.aliquota = zeroSeNulo(rs, "TX_ICMS_IT");
    gr.vlrCont = MontanteLido(rs["VLR_CONT"]);
    gr.vlrBase = MontanteLido(rs[base]);
    gr.vlrIcms = MontanteLido(rs["VLR_ICMS_IT"]);
    return gr;
}

GrupoNFCe leGrupo(const db::Leitor& rs)
{
    GrupoNFCe gr = leValoresGrupo(rs, "VLR_BASE_ICMS_IT");
    gr.vlRedBc = MontanteLido(rs["VL_RED_BC"]);
    gr.descRateio = zeroSeNulo(rs, "VLR_DESC_RATEIO");
    gr.stIt = inteiro(rs, "ST_IT");
    gr.tipoImposto = inteiro(rs, "TIPO_IMPOSTO");
    gr.isento = inteiro(rs, "ISENTO");
    gr.icms = inteiro(rs, "ICMS");
    gr.ress = inteiro(rs, "VENDA_FLAG_RESS") == 1;
    gr.recibo = inteiro(rs, "RECIBO_SERVICO") == 1;
    return gr;
}

std::string finalCodigo(const std::string& cst)
{
    return cst.size() >= 2 ? cst.substr(cst.size() - 2) : cst;
}

// Characters `inicio` (1-based) to inicio + n - 1 of the key digits, as three digits; empty when the
// key is too short.
std::string serieDaChave(const std::string& chave, size_t inicio)
{
    if (chave.size() < inicio - 1 + 3) return "";
    return formataCodigo(chave.substr(inicio - 1, 3), "000");
}

} // namespace

bool AbreVendasNFCe(ContextoGeracao& g, db::Leitor& rs, const std::string& sql, const std::string& filiais,
                    const std::string& gerando)
{
    mostraStatus(g, kStatusPesquisaNFCe + filiais);
    rs = AbreLeitorContado(sql, true);
    if (rs.eof()) {
        zeraProgresso(g);
        return false;
    }
    iniciaProgresso(g, TotalLinhas(sql, rs));
    mostraStatus(g, gerando + formataCodigo(inteiro(rs, "CD_FILIAL"), "000"));
    return true;
}

std::string ChaveDocumentoNFCe(const DocumentoNFCe& d)
{
    return formataDigitos(d.chave.empty() ? d.chavePdv : d.chave);
}

bool CFeSomenteNoC800(const ContextoGeracao& g, const DocumentoNFCe& d)
{
    if (!versaoCFeSomenteC800(g.mCodVersao) || d.tipoDoc == 2) return false;
    const std::string chave = ChaveDocumentoNFCe(d);
    if (chave.size() < 22 || chave.substr(20, 2) != "59") return false;
    if (d.cfeC800 == 1) return true;
    const std::string venda = "A venda " + std::to_string(d.codigo) + " da filial " +
                              std::to_string(d.filial) + " tem a chave de um CF-e SAT (modelo 59: " + chave +
                              ")";
    const std::string motivo =
        d.nrMfe <= 0
            ? ", mas não tem o número do CF-e (NR_MFE)"
            : ", mas não está entre os CF-e do período que o registro C800 declara (data da venda, venda"
              " extemporânea ou chave da venda, CHV_NFCE, sem o modelo 59)";
    throw ErroSistema(kErroBancoDados,
                      venda + motivo +
                          ". O CF-e é declarado somente no registro C800, nunca num C100:"
                          " o arquivo não pode ser gerado.");
}

SituacaoNFCe SituacaoDocumentoNFCe(const DocumentoNFCe& d, RegraSituacao regra, int versao)
{
    SituacaoNFCe s;
    s.chave = ChaveDocumentoNFCe(d);
    if (d.chave.size() == 41) {
        s.serie = serieDaChave(s.chave, 21);
        if (d.stsNf == 1) s.marcaCurta = true;
    } else {
        s.serie = serieDaChave(s.chave, 23);
    }
    if (regra == RegraSituacao::Plana && d.modelo == "59") s.marcaCurta = true;
    if (d.inutilizado == 1 || s.serie.empty()) s.serie = d.serie.empty() ? "" : formataCodigo(d.serie, "000");

    const bool cancelado = d.stsNf == 1;
    if (regra == RegraSituacao::Plana && versao >= 17) {
        s.codSit = cancelado ? "02" : "00";
        return s;
    }
    const std::string anulado = regra == RegraSituacao::Plana ? "05" : "02";
    if (cancelado && s.chave.empty()) {
        s.codSit = anulado;
    } else if (s.marcaCurta || (cancelado && d.inutilizado == 1)) {
        s.codSit = anulado;
        s.chave.clear();
    } else if (regra == RegraSituacao::VinculoSat && d.extemp == 1) {
        s.codSit = cancelado ? "03" : "01";
    } else {
        s.codSit = cancelado ? "02" : "00";
    }
    return s;
}

Registro RegistroC100NFCe(const DocumentoNFCe& d, const SituacaoNFCe& s, const Decimal& vlDesc,
                          const Decimal& baseCab, const Decimal& icmsCab)
{
    Registro r("C100");
    r.campo("1").campo("0").campoVazio().campo("65").campo(s.codSit).campo(s.serie).campo(d.nrDoc).campo(
        s.chave);
    if (!s.completo(d)) {
        for (int i = 10; i <= 29; ++i)
            r.campoVazio();
        return r;
    }
    const std::string nome = d.nome();
    const Decimal merc = ValorExigido(d.vlrMerc, "VLR_MERC", nome);
    const DataHora data = DataExigida(d.data, "DT_EMI_NF", nome);
    r.campoData(data)
        .campoData(data)
        .campoValor(merc)
        .campo("0")
        .campoValor(vlDesc)
        .campo("0")
        .campoValor(merc + vlDesc)
        .campo("9")
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campoValor(baseCab)
        .campoValor(icmsCab);
    for (int i = 23; i <= 29; ++i)
        r.campoVazio();
    return r;
}

namespace {

// The analytic line of a pre-aggregated group: VL_OPR, VL_BC_ICMS and VL_ICMS, required and named by
// `base` and `icms` (with VLR_CONT) when null, "0" for the rest.
LinhaAnalitica linhaPreAgregada(const std::string& cst, const std::string& cfop, const Decimal& aliquota,
                                const db::Valor& vlrCont, const db::Valor& vlrBase, const db::Valor& vlrIcms,
                                std::string_view base, std::string_view icms, const std::string& documento)
{
    LinhaAnalitica l;
    l.cst = formataCodigo(cst, "000");
    l.cfop = formataDigitos(cfop);
    l.aliquota = aliquota;
    l.valores = {{ValorExigido(vlrCont, "VLR_CONT", documento), false},
                 {ValorExigido(vlrBase, base, documento), false},
                 {ValorExigido(vlrIcms, icms, documento), false},
                 ValorAnalitico::zero(),
                 ValorAnalitico::zero(),
                 ValorAnalitico::zero(),
                 ValorAnalitico::zero()};
    return l;
}

} // namespace

LinhaAnalitica LinhaAnaliticaNFCe(const db::Recordset& rs, std::string_view cst, std::string_view base,
                                  std::string_view icms, const std::string& documento)
{
    return linhaPreAgregada(rs[cst].textoOu(""), rs["CFOP"].textoOu(""),
                            rs["TX_ICMS_IT"].valor().decimalOu(Decimal(0)), MontanteLido(rs["VLR_CONT"]),
                            MontanteLido(rs[base]), MontanteLido(rs[icms]), base, icms, documento);
}

void EscreveAnaliticasNFCe(ContextoGeracao& g, std::string_view registro, MescladorAnalitico& m)
{
    for (const LinhaAnalitica& l : m.retira()) {
        Registro r(registro);
        r.campo(l.cst).campo(l.cfop).campo(TextoAliquota(l.aliquota));
        for (const ValorAnalitico& v : l.valores)
            r.campo(v.texto());
        r.campoVazio();
        escreveLinha(g, r);
    }
}

namespace {

// The analytic line of one group of a regular document: CST in three digits, CFOP digits, the
// rate, VL_OPR, VL_BC_ICMS, VL_ICMS, "0" for ST, the reduced base's remainder and "0" for IPI.
LinhaAnalitica linhaGrupo(const GrupoNFCe& gr, const DocumentoNFCe& d, const std::string& cst,
                          bool baseReduzida)
{
    const std::string nome = d.nome();
    const Decimal opr = ValorExigido(gr.vlrCont, "VLR_CONT", nome);
    Decimal base = ValorExigido(gr.vlrBase, "VLR_BASE_ICMS_IT", nome);
    ValorAnalitico reducao = ValorAnalitico::zero();
    const std::string final = finalCodigo(gr.cst);
    if (baseReduzida && (final == "20" || final == "70")) {
        base = ValorExigido(gr.vlRedBc, "VL_RED_BC", nome);
        const Decimal resto = opr - base;
        reducao = {resto > Decimal(0) ? resto : Decimal(0), false};
    }
    LinhaAnalitica l;
    l.cst = cst;
    l.cfop = formataDigitos(gr.cfop);
    l.aliquota = gr.aliquota;
    l.valores = {{opr, false},
                 {base, false},
                 {ValorExigido(gr.vlrIcms, "VLR_ICMS_IT", nome), false},
                 ValorAnalitico::zero(),
                 ValorAnalitico::zero(),
                 reducao,
                 ValorAnalitico::zero()};
    return l;
}

// São Paulo's exempt-and-other value of one sale: the value less the base of its groups whose tax code
// is neither exempt nor of ICMS, and the CFOP of the last group added.
struct IsentosSaoPaulo {
    Decimal total;
    std::string cfop;

    void soma(const Decimal& valor, const std::string& cfopGrupo)
    {
        total += valor;
        cfop = cfopGrupo;
    }

    // A group of the sale with its analytic line: the value less the group's own base (not the reduced
    // one the line may write).
    void soma(const GrupoNFCe& gr, const LinhaAnalitica& l, const DocumentoNFCe& d)
    {
        if (gr.isento == 0 && gr.icms == 0)
            soma(l.valores[0].valor - ValorExigido(gr.vlrBase, "VLR_BASE_ICMS_IT", d.nome()), l.cfop);
    }

    // The sale gets the pair: a São Paulo branch that reports exempt and other values, and a value.
    bool declara(const ContextoGeracao& g) const
    {
        return g.mUfFilial == "SP" && g.mInfIsentosOutrosSt == 1 && total > Decimal(0);
    }

    // C195 "993" and C197 after the sale's analytic lines: only where the file declares the observation.
    void escreve(ContextoGeracao& g) const
    {
        if (!declara(g) || !g.mObs0460Fixas.contains("993")) return;
        escreveLinha(g, Registro("C195").campo("993").campo("Isentos/Não Tributados,Outros e de ICMS ST"));
        Registro r("C197");
        r.campo(g.mCodAjusteIsentoSai)
            .campo(Texto(cfop).aparado().str())
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campoValor(total);
        escreveLinha(g, r);
    }
};

// The share of a sale's items billed on a service receipt, which the receipt alone declares: their net
// value, their part of the sale's discount, and the ICMS base and ICMS their analytic lines would have
// had. Every NFC-e writer takes it off the sale's C100, so that the C100 agrees with its C190 lines.
struct ParteReciboServico {
    Decimal valor, desconto, base, icms;

    bool vazia() const { return valor.zero() && desconto.zero() && base.zero() && icms.zero(); }

    // An active receipt group with the line it would have had: its ICMS base and ICMS only when it is of
    // ICMS (the line of a service item has none).
    void soma(const GrupoNFCe& gr, const LinhaAnalitica& l)
    {
        valor += l.valores[0].valor;
        if (gr.tipoImposto != 0) return;
        base += l.valores[1].valor;
        icms += l.valores[2].valor;
    }

    // The sale's header values without the share.
    DocumentoNFCe tiraDe(DocumentoNFCe d) const
    {
        if (!valor.zero() && !d.vlrMerc.nulo()) d.vlrMerc = db::Valor(d.vlrMerc.decimal() - valor);
        if (!desconto.zero()) d.vlrDesc -= desconto;
        if (!base.zero()) d.baseCab -= base;
        if (!icms.zero()) d.icmsCab -= icms;
        return d;
    }
};

// A sale that its service receipts alone declare, so that nothing of it is declared here: every item of
// it is on a receipt, or every active one (an item cancelled at the till beside them declares nothing).
// Sql_NFCe_Xml leaves the same sales out of the XML writer's selection.
bool somenteRecibos(const DocumentoNFCe& d)
{
    const auto todosRecibos = [&](bool soAtivos) {
        bool recibo = false;
        for (const GrupoNFCe& gr : d.grupos) {
            if (soAtivos && gr.stIt != 1) continue;
            if (!gr.recibo) return false;
            recibo = true;
        }
        return recibo;
    };
    return todosRecibos(false) || todosRecibos(true);
}

// What the plain or the SAT-linked writer declares of one sale.
struct VendaNFCe {
    bool declarada = false; // a C100: neither a CF-e nor only items on a service receipt
    SituacaoNFCe situacao;
    bool analiticas = false; // its C190 lines and São Paulo's pair follow the C100
    MescladorAnalitico linhas;
    IsentosSaoPaulo isentos;
    ParteReciboServico recibos;
};

// `plana`: the plain writer's rules (its situation rule, the service CST of `cstServico`, the reduced
// base); else the SAT-linked writer's.
VendaNFCe analisaVenda(const ContextoGeracao& g, const DocumentoNFCe& d, bool plana,
                       std::optional<long long> cstServico)
{
    VendaNFCe v;
    if (somenteRecibos(d) || CFeSomenteNoC800(g, d)) return v;
    v.declarada = true;
    v.situacao = SituacaoDocumentoNFCe(d, plana ? RegraSituacao::Plana : RegraSituacao::VinculoSat,
                                       plana ? NumeroVersao(g.mCodVersao) : 0);
    v.analiticas = d.stsNf == 0 && !(plana && v.situacao.marcaCurta);
    if (!v.analiticas) return v;
    for (const GrupoNFCe& gr : d.grupos) {
        if (gr.stIt != 1) continue;
        const std::string cst = plana && gr.tipoImposto == 1 && cstServico ? formataCodigo(*cstServico, "000")
                                                                           : formataCodigo(gr.cst, "000");
        LinhaAnalitica l = linhaGrupo(gr, d, cst, plana);
        if (gr.recibo) {
            v.recibos.soma(gr, l);
            continue;
        }
        v.isentos.soma(gr, l, d);
        v.linhas.acrescenta(std::move(l));
    }
    return v;
}

// The C100 of a sale of the plain or SAT-linked writer, without its receipt items' share.
void escreveC100Venda(ContextoGeracao& g, const DocumentoNFCe& d, const VendaNFCe& v)
{
    std::optional<DocumentoNFCe> semRecibos;
    const DocumentoNFCe& c = v.recibos.vazia() ? d : semRecibos.emplace(v.recibos.tiraDe(d));
    escreveLinha(g, RegistroC100NFCe(c, v.situacao, c.descontoTotal(), c.baseCab, c.icmsCab), d.nome());
}

// --- The plain writer ---

struct EscritorNFCe {
    ContextoGeracao& g;
    const OpcoesGeracao& o;
    const std::string& filiais;
    IndiceChaves indiceC185;
    std::optional<long long> cstServico;

    void restituicao(const DocumentoNFCe& d)
    {
        if (g.mFilialNaoOptanteRotRS != 1 || g.mExisteC185 != 1) return;
        bool ress = false;
        for (const GrupoNFCe& gr : d.grupos)
            ress = ress || (gr.ress && !gr.recibo);
        if (!ress) return;
        const std::string chave = std::to_string(d.filial) + "-NFCE-" + std::to_string(d.codigo);
        ParaCadaLinhaDaChave(g.mRsC185, indiceC185, chave,
                             [&](const db::Recordset& r) { GeraReg_Sped_C185_Compl_ICMS_ST(g, LeC185(r)); });
    }

    void documento(const DocumentoNFCe& d)
    {
        VendaNFCe v = analisaVenda(g, d, true, cstServico);
        if (!v.declarada) return;
        escreveC100Venda(g, d, v);
        restituicao(d);
        if (!v.analiticas) return;
        EscreveAnaliticasNFCe(g, "C190", v.linhas);
        v.isentos.escreve(g);
    }

    void executa()
    {
        if (g.mFilialNaoOptanteRotRS == 1) {
            g.mExisteC185 = 0;
            g.mRsC185 = db::Recordset();
            Monta_Sql_C185(g, o, filiais, 1);
            g.mRsC185 = AbreConsulta(g.mSqlC185, true);
            if (!g.mRsC185.eof()) {
                g.mExisteC185 = 1;
                indiceC185 = IndiceChaves(g.mRsC185, "COD_CONTROLE");
            }
        }
        // The service CST is the setting of the first row's branch; every branch's is read before the
        // sales' reader holds the connection.
        std::map<long long, long long> cstsServico;
        for (long long filial : CodigosFiliais(filiais)) {
            const std::string servico = BuscaConfiguracao("GLB_GERA_ARQ", "CST_PARA_PROD_TRIB_ISSQN_SPED_FISCAL",
                                                          1, static_cast<int>(filial));
            cstsServico[filial] =
                Decimal::deTexto(Texto(servico).aparado().str()).value_or(Decimal(0)).paraInteiro();
        }
        db::Leitor rs;
        if (!AbreVendasNFCe(g, rs, Sql_NFCe(g, o, filiais), filiais, kStatusGeraNFCe)) return;
        const auto cst = cstsServico.find(inteiro(rs, "CD_FILIAL"));
        if (cst != cstsServico.end() && cst->second != 0) cstServico = cst->second;
        PercorreDocumentosNFCe(g, rs, [&](const DocumentoNFCe& d) { documento(d); });
        zeraProgresso(g);
    }
};

// --- The SAT-linked writer ---

void escreveDocumentoSat(ContextoGeracao& g, const DocumentoNFCe& d)
{
    VendaNFCe v = analisaVenda(g, d, false, std::nullopt);
    if (!v.declarada) return;
    escreveC100Venda(g, d, v);
    if (!v.analiticas) return;
    EscreveAnaliticasNFCe(g, "C190", v.linhas);
    v.isentos.escreve(g);
}

// --- The XML writer ---

// The sales of the XML writer, read whole, each without its receipt items' share: their groups are
// statements of their own, which the connection takes only once the sales' reader has given its last row.
std::vector<DocumentoNFCe> leVendasXml(db::Leitor& rs)
{
    std::vector<DocumentoNFCe> vendas;
    for (; !rs.eof(); rs.moveNext()) {
        ParteReciboServico recibos;
        recibos.valor = zeroSeNulo(rs, "VLR_SERVICO_RPS");
        recibos.desconto = zeroSeNulo(rs, "VLR_DESC_RPS");
        vendas.push_back(recibos.tiraDe(leCabecalho(rs)));
    }
    return vendas;
}

// One analytic group of an XML sale as its query gives it (the amounts are required only when its line
// is written) and its São Paulo exempt-and-other value.
struct GrupoXml {
    GrupoNFCe valores;
    Decimal isentos;
};

using ChaveVenda = std::pair<long long, long long>; // branch and sale
using GruposXml = std::map<ChaveVenda, std::vector<GrupoXml>>;

// The groups of a query of the period's XML sales (Sql_NFCe_Xml_Itens and its fallback) for the sales of
// `vendas`, read to the end before anything else is sent.
void leGruposXml(const std::string& sql, const std::set<ChaveVenda>& vendas, GruposXml& grupos)
{
    db::Leitor rs = AbreLeitor(sql, true);
    for (; !rs.eof(); rs.moveNext()) {
        const ChaveVenda chave{inteiro(rs, "CD_FILIAL"), inteiro(rs, "CD_VD")};
        if (!vendas.contains(chave)) continue;
        grupos[chave].push_back({leValoresGrupo(rs, "VLR_BASE_ICMS"), zeroSeNulo(rs, "VLR_ISENTOS")});
    }
}

// The analytic groups of the XML writer's sales of normal status (those that get analytic lines, unless
// a CF-e): from their XML items, and, for those whose XML items give none, from their own items. One
// statement each for the period.
GruposXml leGruposVendasXml(const OpcoesGeracao& o, const std::string& filiais,
                            const std::vector<DocumentoNFCe>& vendas)
{
    std::set<ChaveVenda> chaves;
    for (const DocumentoNFCe& d : vendas)
        if (d.stsNf == 0) chaves.emplace(d.filial, d.codigo);
    GruposXml grupos;
    if (chaves.empty()) return grupos;
    leGruposXml(Sql_NFCe_Xml_Itens(o, filiais), chaves, grupos);
    for (const auto& [chave, grupo] : grupos)
        chaves.erase(chave);
    if (!chaves.empty()) leGruposXml(Sql_NFCe_Xml_Itens_Venda(o, filiais), chaves, grupos);
    return grupos;
}

// The analytic lines of a valid XML sale, from its XML items or else from the sale's own, and São Paulo's
// exempt-and-other value.
struct VendaXml {
    MescladorAnalitico linhas;
    IsentosSaoPaulo isentos;
};

VendaXml analisaVendaXml(const DocumentoNFCe& d, const GruposXml& grupos)
{
    VendaXml v;
    const auto it = grupos.find({d.filial, d.codigo});
    if (it == grupos.end()) return v;
    const std::string nome = d.nome();
    for (const auto& [gr, isentos] : it->second) {
        LinhaAnalitica l = linhaPreAgregada(gr.cst, gr.cfop, gr.aliquota, gr.vlrCont, gr.vlrBase, gr.vlrIcms,
                                            "VLR_BASE_ICMS", "VLR_ICMS_IT", nome);
        if (isentos != Decimal(0)) v.isentos.soma(isentos, l.cfop);
        v.linhas.acrescenta(std::move(l));
    }
    return v;
}

} // namespace

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(ContextoGeracao& g, const OpcoesGeracao& o,
                                                  const std::string& filiais)
{
    EscritorNFCe e{g, o, filiais, {}, {}};
    e.executa();
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais)
{
    db::Leitor rs;
    if (!AbreVendasNFCe(g, rs, Sql_NFCe_Sat(g, o, filiais), filiais, kStatusGeraNFCe)) return;
    PercorreDocumentosNFCe(g, rs, [&](const DocumentoNFCe& d) { escreveDocumentoSat(g, d); });
    zeraProgresso(g);
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(ContextoGeracao& g, const OpcoesGeracao& o,
                                                      const std::string& filiais)
{
    std::vector<DocumentoNFCe> vendas;
    {
        db::Leitor rs;
        if (!AbreVendasNFCe(g, rs, Sql_NFCe_Xml(g, o, filiais), filiais, kStatusGeraNFCe)) return;
        vendas = leVendasXml(rs);
    }
    const GruposXml grupos = leGruposVendasXml(o, filiais, vendas);
    for (const DocumentoNFCe& d : vendas) {
        if (CFeSomenteNoC800(g, d)) {
            avancaProgresso(g);
            continue;
        }
        const SituacaoNFCe s = SituacaoDocumentoNFCe(d, RegraSituacao::VinculoSat, 0);
        escreveLinha(g, RegistroC100NFCe(d, s, d.vlrDesc, d.baseCab, d.icmsCab), d.nome());
        if (d.stsNf == 0) {
            VendaXml v = analisaVendaXml(d, grupos);
            EscreveAnaliticasNFCe(g, "C190", v.linhas);
            v.isentos.escreve(g);
        }
        avancaProgresso(g);
    }
    zeraProgresso(g);
}

void PercorreDocumentosNFCe(ContextoGeracao& g, db::Leitor& rs,
                            const std::function<void(const DocumentoNFCe&)>& documento)
{
    std::optional<DocumentoNFCe> atual;
    for (; !rs.eof(); rs.moveNext()) {
        const long long f = inteiro(rs, "CD_FILIAL"), d = inteiro(rs, "CD_DOC"), t = inteiro(rs, "TIPO_DOC");
        if (!atual || atual->filial != f || atual->codigo != d || atual->tipoDoc != t) {
            if (atual) documento(*atual);
            atual = leCabecalho(rs);
        }
        atual->grupos.push_back(leGrupo(rs));
        avancaProgresso(g);
    }
    if (atual) documento(*atual);
}

void LeGeraSpedXml(ContextoGeracao& g)
{
    gSqlCondicao = "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_CHAVE = 'GERA_SPED_XML'";
    db::Recordset x =
        AbreConsulta("SELECT ISNULL( VALOR,0) VALOR  FROM PRC_EMP_CONFIG WHERE " + gSqlCondicao, true);
    g.mGeraSpedXml = 0;
    if (!x.eof()) {
        auto v = x["VALOR"].valor();
        g.mGeraSpedXml = static_cast<int16_t>(
            v.nulo() ? 0 : Decimal::deTexto(v.texto()).value_or(Decimal(0)).paraInteiro());
    }
}

void GeraReg_Sped_C190_Registro_Analitico_NFCe(ContextoGeracao& g, long long filial, long long venda)
{
    db::Recordset rs = AbreConsulta(Sql_C190_NFCe_Venda(filial, venda), true);
    if (rs.eof()) return;
    MescladorAnalitico m;
    for (; !rs.eof(); rs.moveNext())
        m.acrescenta(
            LinhaAnaliticaNFCe(rs, "CST_ICMS", "VLR_TOT_BASE", "Vlr_Imposto",
                               "filial " + std::to_string(filial) + ", venda " + std::to_string(venda)));
    EscreveAnaliticasNFCe(g, "C190", m);
}

} // namespace ambrel::fiscal
