// SPED block D: the opener D001, the freight documents D100/D190 (CT-e) and the communication invoices
// D500/D590, from the entry-document staging table #ENTRADAS_C100.
//
// The staging table holds one row per document item. Each document (branch, CD_DOC) is written once,
// from its first row, with one analytic line per CST, CFOP and rate of its rows; a document of a
// single group (the usual CT-e or bill) carries the document's own values on that line. A bill's
// D590 lines share out the ICMS-ST base and value of its D500 over the groups that carry a tax base,
// so that they add up to it (RateiaIcmsD590). A cancelled CT-e or bill is its short line alone.
//
// A freight row (movement 29) is a CT-e (TP_SR_NFE 1) or a paper bill (0). A paper bill is written as a
// CT-e is, with its own model and series and no key, when D100 knows its model (ModeloFretePapel);
// any other stops the file naming it, so that no freight row of the period is left out in silence. The
// opener's probe takes the same rows as the writer. An electronic entry of models 57, 63 and 67 without
// the municipality of origin or destination the guide requires stops it too.
//
// A communication bill is declared under its own staged model where D500 takes it (21, 22), under the
// model of its movement without one (47: 22, 63: 21); any other model (an NFCom's 62 among them) stops the
// file naming the bill and its model.
#include "taxfiles/sped/blockD/bloco_d.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include "data/conta_linhas.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <algorithm>
#include <tuple>

namespace ambrel::fiscal {

namespace {

std::string filtro(const OpcoesGeracao& o, const std::string& filiais)
{
    return " FROM #ENTRADAS_C100 WHERE CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN ( " +
           FiliaisSql(filiais) + ") AND " + PeriodoSql("DT_ENT_SAI", o);
}

// The freight rows: CT-e and paper bills alike (a paper bill D100 cannot take stops the writer).
const char* kFrete = " AND TP_MOV = 29 AND TP_SR_NFE IN (0, 1)";

// by its number and series, which the file writes
std::string documento(const db::Leitor& rs, bool comunicacao)
{
    return NomeDocumentoNumerado(comunicacao ? "NF de serviço de comunicação" : "conhecimento de transporte", rs);
}

std::string participante(const db::Leitor& rs)
{
    return rs["TIPO_PART"].textoOu("") + "-" + rs["COD_PART"].textoOu("");
}

} // namespace

bool EntradaExtemporanea(const DataHora& emissao, const DataHora& entrada)
{
    return (entrada.ano * 12 + entrada.mes) - (emissao.ano * 12 + emissao.mes) >= 2;
}

std::string SqlBlocoD(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT DISTINCT TP_MOV" + filtro(o, filiais) +
           " AND TP_MOV IN (47,63) UNION SELECT DISTINCT TP_MOV" + filtro(o, filiais) + kFrete;
}

std::optional<std::string> ModeloFretePapel(std::string_view codMod, const DataHora& emissao)
{
    const std::string modelo = ModeloDocumento(codMod);
    if (modelo == "08" || modelo == "8B") return modelo;
    // models the guide takes only from documents issued before 2019 (D100 field DT_DOC)
    for (const char* datado : {"07", "09", "10", "11", "26", "27"})
        if (modelo == datado)
            return emissao < DataHora{2019, 1, 1} ? std::optional<std::string>(modelo) : std::nullopt;
    return std::nullopt;
}

std::optional<std::string> ModeloD500(long long tpMov, std::string_view codMod)
{
    const std::string modelo = ModeloDocumento(codMod);
    if (modelo.empty()) return std::string(tpMov == 47 ? "22" : "21");
    if (modelo == "21" || modelo == "22") return modelo;
    return std::nullopt;
}

std::string SqlD100(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT CD_FILIAL, CD_DOC, NUM_ITEM, STS_NF, CASE WHEN STS_NF = 0 THEN '00' ELSE '02' END AS "
           "COD_SIT,"
           " NR_DOC, SERIE, COD_MOD, TP_SR_NFE, ISNULL(CHAVE_NFE,'') AS CHAVE_NFE, DT_EMI_NF,"
           " DT_ENT_SAI, VLR_NF, VLR_DESC,"
           " CASE WHEN TP_FRETE = 1 THEN 0 WHEN TP_FRETE = 2 THEN 1 ELSE 9 END AS TP_FRETE,"
           " VLR_BASE_ICMS_CAB, VLR_ICMS_CAB, TIPO_PART, COD_PART, CST_ICMS, CFOP, ALIQ_ICMS, VLR_ITEM,"
           " VLR_BASE_ICMS, VLR_ICMS_IT,"
           " ISNULL(COD_IBGE_MUNICIPIO_DESTINATARIO,'') AS COD_IBGE_MUNICIPIO_DESTINATARIO,"
           " ISNULL(COD_IBGE,'') AS COD_IBGE_MUNICIPIO_EMITENTE" +
           filtro(o, filiais) + kFrete + " ORDER BY DT_EMI_NF, CD_FILIAL, CD_DOC, NUM_ITEM";
}

std::string SqlD500(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT CD_FILIAL, CD_DOC, NUM_ITEM, STS_NF, CASE WHEN STS_NF = 0 THEN '00' ELSE '02' END AS "
           "COD_SIT,"
           " NR_DOC, DT_EMI_NF, DT_ENT_SAI, VLR_NF, VLR_DESC, VLR_OUTRAS_DESP_CAB, VLR_BASE_ICMS_SUBS_CAB,"
           " VLR_ICMS_SUBS_CAB, VLR_PIS, VLR_COFINS, CST_ICMS, CFOP, ALIQ_ICMS, VLR_ITEM, TIPO_PART, COD_PART,"
           " TP_MOV, COD_MOD" +
           filtro(o, filiais) + " AND TP_MOV IN (47,63) ORDER BY DT_EMI_NF, CD_FILIAL, CD_DOC, NUM_ITEM";
}

namespace {

// One item row of a document: its analytic codes and values.
struct ItemDoc {
    std::string cst, cfop;
    Decimal aliquota, valor, base, icms, pis, cofins;
};

// The analytic lines of a document: one per CST, CFOP and rate; with a single group, `unico` gives
// its values (the document's own), otherwise each line sums its rows' item values.
template <class F> std::vector<LinhaAnalitica> analiticas(const std::vector<ItemDoc>& itens, F unico)
{
    MescladorAnalitico m;
    for (const ItemDoc& it : itens)
        m.acrescenta({it.cst, it.cfop, it.aliquota, {{it.valor, false}, {it.base, false}, {it.icms, false}}});
    std::vector<LinhaAnalitica> linhas = m.retira();
    if (linhas.size() == 1) linhas[0].valores = unico();
    return linhas;
}

// A freight item carries its own ICMS base and value; a communication item its PIS and COFINS (its
// ICMS-ST is the bill's, shared out over the analytic lines).
ItemDoc leItem(const db::Leitor& rs, const std::string& doc, bool comunicacao)
{
    ItemDoc it;
    it.cst = rs["CST_ICMS"].textoOu("");
    it.cfop = RetornaSomenteNumeros(rs["CFOP"].textoOu(""));
    it.aliquota = AliquotaExigida(rs["ALIQ_ICMS"].valor(), "ALIQ_ICMS", doc);
    it.valor = ValorExigido(rs["VLR_ITEM"], "VLR_ITEM", doc);
    if (comunicacao) {
        it.pis = ValorExigido(rs["VLR_PIS"], "VLR_PIS", doc);
        it.cofins = ValorExigido(rs["VLR_COFINS"], "VLR_COFINS", doc);
    } else {
        it.base = ValorExigido(rs["VLR_BASE_ICMS"], "VLR_BASE_ICMS", doc);
        it.icms = ValorExigido(rs["VLR_ICMS_IT"], "VLR_ICMS_IT", doc);
    }
    return it;
}

// The header of a document as its first row gives it.
struct CabecalhoDoc {
    std::string documento, codSit, participante, chave, nrDoc, munOrig, munDest;
    std::string modelo;                  // of a communication bill, as D500 declares it
    std::string modeloPapel, seriePapel; // of a paper freight bill
    bool cancelado = false, papel = false;
    long long tpMov = 0, tpFrete = 0;
    DataHora emissao, entrada;
    Decimal vlrNf, vlrDesc, base, icms, outras;
};

std::string municipio(const std::string& m)
{
    return m.empty() || m == "0" ? std::string() : m;
}

// A paper freight bill whose model D100 does not take, named with its model and why.
ErroSistema modeloFreteRecusado(const std::string& documento, const std::string& modelo,
                                const DataHora& emissao)
{
    std::string motivo;
    const std::optional<std::string> antes2019 = ModeloFretePapel(modelo, DataHora{2018, 12, 31});
    if (modelo.empty())
        motivo = "não tem modelo (COD_MOD vazio)";
    else if (modelo == "57" || modelo == "63" || modelo == "67")
        motivo = "tem o modelo " + modelo +
                 " (COD_MOD) de um documento eletrônico, que o registro D100 só aceita com a série"
                 " eletrônica e a chave de acesso";
    else if (antes2019)
        motivo = "tem o modelo " + modelo +
                 " (COD_MOD), que o registro D100 só aceita em documento emitido antes de 01/01/2019, e foi"
                 " emitido em " +
                 emissao.textoBr();
    else
        motivo = "tem o modelo \"" + modelo +
                 "\" (COD_MOD), que não é de um documento de transporte do registro D100";
    return ErroSistema(kErroBancoDados,
                       "Bloco D: o " + documento + ", de papel (TP_SR_NFE 0), " + motivo +
                           ": o arquivo não pode ser gerado.",
                       "GeraReg_Sped_D100_Conhecimento_Frete");
}

CabecalhoDoc leCabecalho(const db::Leitor& rs, bool comunicacao)
{
    CabecalhoDoc c;
    c.documento = documento(rs, comunicacao);
    c.cancelado = rs["STS_NF"].inteiroOu(0) == 1;
    c.emissao = DataExigida(rs["DT_EMI_NF"], "DT_EMI_NF", c.documento);
    c.entrada = DataExigida(rs["DT_ENT_SAI"], "DT_ENT_SAI", c.documento);
    c.codSit = rs["COD_SIT"].texto();
    if (EntradaExtemporanea(c.emissao, c.entrada)) c.codSit = SituacaoExtemporanea(c.codSit);
    c.participante = participante(rs);
    c.nrDoc = rs["NR_DOC"].textoOu("");
    c.vlrNf = ValorExigido(rs["VLR_NF"], "VLR_NF", c.documento);
    c.vlrDesc = ValorExigido(rs["VLR_DESC"], "VLR_DESC", c.documento);
    if (comunicacao) {
        c.tpMov = rs["TP_MOV"].inteiro();
        const std::string modelo = ModeloDocumento(rs["COD_MOD"].textoOu(""));
        const std::optional<std::string> escrito = ModeloD500(c.tpMov, modelo);
        if (!escrito)
            throw ErroSistema(
                kErroBancoDados,
                "Bloco D: a " + c.documento + " (movimento " + std::to_string(c.tpMov) + ") tem o modelo \"" +
                    modelo +
                    "\" (COD_MOD), que não é de uma nota de serviço de comunicação do registro D500"
                    " (21 ou 22): o arquivo não pode ser gerado.",
                "GeraReg_Sped_D500_NF_Telecomunicacao");
        c.modelo = *escrito;
        c.outras = ValorExigido(rs["VLR_OUTRAS_DESP_CAB"], "VLR_OUTRAS_DESP_CAB", c.documento);
        c.base = ValorExigido(rs["VLR_BASE_ICMS_SUBS_CAB"], "VLR_BASE_ICMS_SUBS_CAB", c.documento);
        c.icms = ValorExigido(rs["VLR_ICMS_SUBS_CAB"], "VLR_ICMS_SUBS_CAB", c.documento);
    } else {
        c.papel = rs["TP_SR_NFE"].inteiro() == 0;
        // a paper bill has no key, whatever the row holds
        c.chave = c.papel ? std::string() : rs["CHAVE_NFE"].texto();
        if (c.papel) {
            const std::string modelo = Apara(rs["COD_MOD"].textoOu(""));
            const std::optional<std::string> escrito = ModeloFretePapel(modelo, c.emissao);
            if (!escrito) throw modeloFreteRecusado(c.documento, modelo, c.emissao);
            c.modeloPapel = *escrito;
            c.seriePapel = formataSerie(rs["SERIE"].textoOu(""));
        }
        c.tpFrete = rs["TP_FRETE"].inteiro();
        c.base = ValorExigido(rs["VLR_BASE_ICMS_CAB"], "VLR_BASE_ICMS_CAB", c.documento);
        c.icms = ValorExigido(rs["VLR_ICMS_CAB"], "VLR_ICMS_CAB", c.documento);
        c.munOrig = municipio(rs["COD_IBGE_MUNICIPIO_EMITENTE"].texto());
        c.munDest = municipio(rs["COD_IBGE_MUNICIPIO_DESTINATARIO"].texto());
    }
    return c;
}

// Walks the document rows of `sql`, handing each document's header and items to `escreve`.
template <class F>
void porDocumento(ContextoGeracao& g, const std::string& sql, const char* status, bool comunicacao, F escreve)
{
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) return;
    iniciaProgresso(g, TotalLinhas(sql, rs));
    mostraStatus(g, status);
    QuebraDocumento quebra;
    std::optional<CabecalhoDoc> cab;
    std::vector<ItemDoc> itens;
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), doc = rs["CD_DOC"].inteiro();
        if (quebra.novo(filial, doc)) {
            if (cab) escreve(*cab, itens);
            cab = leCabecalho(rs, comunicacao);
            itens.clear();
        }
        quebra.avanca(filial, doc);
        itens.push_back(leItem(rs, cab->documento, comunicacao));
        avancaProgresso(g);
    }
    if (cab) escreve(*cab, itens);
    zeraProgresso(g);
}

// A CT-e's model is its key's (57 without a key); a paper bill's its own.
std::string modeloD100(const CabecalhoDoc& c)
{
    if (c.papel) return c.modeloPapel;
    return c.chave.size() >= 22 ? formataCodigo(c.chave.substr(20, 2), "00") : std::string("57");
}

// The municipalities of origin and destination that the guide requires of an entry of models 57, 63 and
// 67 (D100 fields COD_MUN_ORIG and COD_MUN_DEST, from layout 012); a cancelled one has neither field.
void exigeMunicipiosD100(const CabecalhoDoc& c, int versao)
{
    const std::string modelo = modeloD100(c);
    if (versao < 12 || c.cancelado || (modelo != "57" && modelo != "63" && modelo != "67")) return;
    auto falta = [&](const char* coluna, const char* campo, const char* qual) {
        return ErroSistema(kErroBancoDados,
                           "Bloco D: o " + c.documento + " (modelo " + modelo +
                               ") não tem o código do município " + qual + " (coluna " + coluna +
                               "), que o registro D100 exige (campo " + campo +
                               ") numa entrada dos modelos 57, 63 e 67: o arquivo não pode ser gerado.",
                           "GeraReg_Sped_D100_Conhecimento_Frete");
    };
    if (c.munDest.empty()) throw falta("COD_IBGE_MUNICIPIO_DESTINATARIO", "COD_MUN_DEST", "de destino");
    if (c.munOrig.empty()) throw falta("COD_IBGE", "COD_MUN_ORIG", "de origem");
}

Registro RegistroD100(const CabecalhoDoc& c, int versao)
{
    const std::string& k = c.chave;
    Registro r("D100");
    r.campo("0").campo("1").campo(c.cancelado ? "" : c.participante);
    r.campo(modeloD100(c));
    r.campo(c.codSit);
    // the CT-e's series has three positions, "000" without one; a paper bill's is its own
    if (c.papel)
        r.campo(c.seriePapel);
    else
        r.campo(k.size() >= 25 ? formataCodigo(k.substr(22, 3), "000") : std::string("000"));
    if (c.cancelado) {
        // the short form of a cancelled CT-e: series, number and key (none on paper), every other field
        // empty
        r.campoVazio().campo(c.nrDoc).campo(k);
        for (int i = 11; i <= 23; ++i)
            r.campoVazio();
        if (versao >= 12) r.campoVazio().campoVazio();
        return r;
    }
    r.campoVazio()
        .campo(c.nrDoc)
        .campo(k)
        .campoData(c.emissao)
        .campoData(c.entrada)
        .campo(c.papel ? "" : "0") // the kind of an electronic bill
        .campoVazio()
        .campoValor(c.vlrNf)
        .campoValor(c.vlrDesc)
        .campo(std::to_string(c.tpFrete))
        .campoValor(c.vlrNf)
        .campoValor(c.base)
        .campoValor(c.icms)
        .campoVazio()
        .campoVazio()
        .campoVazio();
    if (versao >= 12) r.campo(c.munOrig).campo(c.munDest);
    return r;
}

Registro RegistroD500(const CabecalhoDoc& c, const Decimal& pis, const Decimal& cofins)
{
    Registro r("D500");
    r.campo("0").campo("1").campo(c.cancelado ? "" : c.participante);
    r.campo(c.modelo).campo(c.codSit);
    // the number whole: one longer than the field stops the file naming the bill
    r.campoVazio().campoVazio().campo(c.nrDoc).campoData(c.emissao);
    if (c.cancelado) {
        // the short form of a cancelled bill: series (as any bill's), number and date, every other
        // field empty
        for (int i = 11; i <= 24; ++i)
            r.campoVazio();
        return r;
    }
    return r.campoData(c.entrada)
        .campoValor(c.vlrNf)
        .campoValor(c.vlrDesc)
        .campo("0")
        .campo("0")
        .campo("0")
        .campoValor(c.outras)
        .campoValor(c.base)
        .campoValor(c.icms)
        .campoVazio()
        .campoValor(pis)
        .campoValor(cofins)
        .campoVazio()
        .campo("1");
}

} // namespace

std::vector<Decimal> RateiaPorPeso(const Decimal& total, const std::vector<Decimal>& pesos)
{
    std::vector<Decimal> partes(pesos.size());
    if (pesos.empty()) return partes;
    if (total.negativo()) {
        partes = RateiaPorPeso(-total, pesos);
        for (Decimal& p : partes)
            p = -p;
        return partes;
    }
    Decimal soma;
    for (const Decimal& p : pesos)
        soma += p;
    if (soma.zero()) {
        partes.back() = total;
        return partes;
    }
    // Each part rounded down to the cent; the cents left go one by one to the parts that rounding cut
    // most (of equal cuts, the larger weight, then the later part).
    Decimal distribuido;
    std::vector<Decimal> cortes(pesos.size());
    for (std::size_t i = 0; i < pesos.size(); ++i) {
        const Decimal exato = total * pesos[i] / soma;
        partes[i] = exato.truncado(2);
        cortes[i] = exato - partes[i];
        distribuido += partes[i];
    }
    std::vector<std::size_t> ordem(pesos.size());
    for (std::size_t i = 0; i < ordem.size(); ++i)
        ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(cortes[a], pesos[a], a) > std::tie(cortes[b], pesos[b], b);
    });
    const Decimal centavo = *Decimal::deTexto("0.01"), alvo = total.arredondado(2);
    for (std::size_t k = 0; distribuido < alvo; k = (k + 1) % ordem.size()) {
        partes[ordem[k]] += centavo;
        distribuido += centavo;
    }
    return partes;
}

namespace {

bool cstComBase(const std::string& cst)
{
    const std::string fim = cst.size() >= 2 ? cst.substr(cst.size() - 2) : cst;
    return fim != "30" && fim != "40" && fim != "41" && fim != "50" && fim != "60";
}

} // namespace

std::optional<std::vector<ParteRateioD590>> RateiaIcmsD590(const Decimal& base, const Decimal& icms,
                                                           const std::vector<GrupoRateioD590>& grupos)
{
    // A total can be shared without a part below 0 only when neither it nor a weight is negative and,
    // unless it is 0, the weights add up to more than 0.
    auto rateia = [](const Decimal& total, const std::vector<Decimal>& pesos) -> std::optional<std::vector<Decimal>> {
        Decimal soma;
        for (const Decimal& p : pesos) {
            if (p.negativo()) return std::nullopt;
            soma += p;
        }
        if (total.negativo() || (!total.zero() && soma.zero())) return std::nullopt;
        return RateiaPorPeso(total, pesos);
    };
    std::vector<std::size_t> grupo; // the groups that take a part: the taxed ones, or all
    for (std::size_t i = 0; i < grupos.size(); ++i)
        if (grupos[i].aliquota > Decimal() && cstComBase(grupos[i].cst)) grupo.push_back(i);
    const bool tributados = !grupo.empty();
    if (!tributados)
        for (std::size_t i = 0; i < grupos.size(); ++i)
            grupo.push_back(i);
    std::vector<Decimal> valores;
    for (std::size_t i : grupo)
        valores.push_back(grupos[i].valor);
    const std::optional<std::vector<Decimal>> bases = rateia(base, valores);
    if (!bases) return std::nullopt;
    std::vector<Decimal> pesosIcms = valores;
    if (tributados)
        for (std::size_t k = 0; k < grupo.size(); ++k)
            pesosIcms[k] = (*bases)[k] * grupos[grupo[k]].aliquota;
    const std::optional<std::vector<Decimal>> impostos = rateia(icms, pesosIcms);
    if (!impostos) return std::nullopt;
    std::vector<ParteRateioD590> partes(grupos.size());
    for (std::size_t k = 0; k < grupo.size(); ++k)
        partes[grupo[k]] = {(*bases)[k], (*impostos)[k]};
    return partes;
}

void GeraReg_Sped_D100_Conhecimento_Frete(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais)
{
    const int versao = NumeroVersao(g.mCodVersao);
    porDocumento(
        g, SqlD100(o, filiais), "Exportando Conhecimento de frete... Aguarde!!!", false,
        [&](const CabecalhoDoc& c, const std::vector<ItemDoc>& itens) {
            exigeMunicipiosD100(c, versao);
            escreveLinha(g, RegistroD100(c, versao), c.documento);
            if (c.cancelado) return; // a cancelled CT-e has no analytic lines
            auto unico = [&] {
                return std::vector<ValorAnalitico>{{c.vlrNf, false}, {c.base, false}, {c.icms, false}};
            };
            for (const LinhaAnalitica& l : analiticas(itens, unico)) {
                Registro r("D190");
                r.campo(l.cst).campo(l.cfop).campoValor(l.aliquota);
                for (const ValorAnalitico& v : l.valores)
                    r.campo(v.texto());
                escreveLinha(g, r.campo("0").campoVazio());
            }
        });
}

void GeraReg_Sped_D500_NF_Telecomunicacao(ContextoGeracao& g, const OpcoesGeracao& o,
                                          const std::string& filiais)
{
    porDocumento(g, SqlD500(o, filiais), "Exportando Notas Fiscais de serviço de comunicação... Aguarde!!!",
                 true, [&](const CabecalhoDoc& c, const std::vector<ItemDoc>& itens) {
                     Decimal pis, cofins, valor;
                     for (const ItemDoc& it : itens) {
                         pis += it.pis;
                         cofins += it.cofins;
                         valor += it.valor;
                     }
                     escreveLinha(g, RegistroD500(c, pis, cofins), c.documento);
                     if (c.cancelado) return; // a cancelled bill has no analytic lines
                     auto unico = [&] {
                         return std::vector<ValorAnalitico>{{valor, false}, {c.base, false}, {c.icms, false}};
                     };
                     std::vector<LinhaAnalitica> linhas = analiticas(itens, unico);
                     std::vector<GrupoRateioD590> grupos;
                     for (const LinhaAnalitica& l : linhas)
                         grupos.push_back({l.cst, l.aliquota, l.valores[0].valor});
                     const std::optional<std::vector<ParteRateioD590>> rateio =
                         RateiaIcmsD590(c.base, c.icms, grupos);
                     if (!rateio)
                         throw ErroSistema(kErroBancoDados,
                                           c.documento + ": a base " + formataValor(c.base) +
                                               " (coluna VLR_BASE_ICMS_SUBS_CAB) e o ICMS " + formataValor(c.icms) +
                                               " (coluna VLR_ICMS_SUBS_CAB) não se repartem entre as linhas D590 "
                                               "sem valor negativo. O arquivo não pode ser gerado.",
                                           "GeraReg_Sped_D500_NF_Telecomunicacao");
                     const std::vector<ParteRateioD590>& partes = *rateio;
                     for (std::size_t i = 0; i < linhas.size(); ++i) {
                         Registro r("D590");
                         r.campo(linhas[i].cst).campo(linhas[i].cfop).campoValor(linhas[i].aliquota);
                         r.campo(linhas[i].valores[0].texto())
                             .campoValor(partes[i].base)
                             .campoValor(partes[i].icms);
                         escreveLinha(g, r.campo("0").campo("0").campo("0").campoVazio());
                     }
                 });
}

void GeraReg_Sped_Bloco_D(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    if (AbreConsulta(SqlBlocoD(o, filiais), true).eof()) {
        escreveLinha(g, Registro("D001").campo("1"));
        return;
    }
    escreveLinha(g, Registro("D001").campo("0"));
    GeraReg_Sped_D100_Conhecimento_Frete(g, o, filiais);
    GeraReg_Sped_D500_NF_Telecomunicacao(g, o, filiais);
}

} // namespace ambrel::fiscal
