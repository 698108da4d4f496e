// The entry-document writer of SPED block C: one ordered pass over the entry items of the file, and
// per document its C100 and C101, its complements, its items, then its C190 lines (from the one
// pre-aggregated result, looked up by key and merged per CST, CFOP and rate) and its adjustments.
#include "taxfiles/sped/blockC/entradas.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/kernel/tabelas_efd.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <filesystem>
#include <fstream>

namespace ambrel::fiscal {

namespace {

// Flag columns read through here take null as 0, so a caller that must tell null from 0, as with
// IND_PAGTO, also needs its own nulo() test.
long long inteiro(const db::Leitor& rs, std::string_view coluna)
{
    return FlagNuloZero(rs[coluna].valor());
}

std::string texto(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].textoOu("");
}

// Counts calendar months and ignores the day: 31 January to 1 February is 1, and December 2023 to
// January 2024 is 24289 - 24288 = 1. The result is negative when `ate` falls in an earlier month
// than `de`.
int mesesEntre(const DataHora& de, const DataHora& ate)
{
    return (ate.ano * 12 + ate.mes) - (de.ano * 12 + de.mes);
}

} // namespace

// Decides whether the C100 ends after its identification fields. The condition that
// CondicaoEntradaComFilhos gives to the queries describes the same documents, so a change here has
// to be made there too.
bool C100EntradaCurta(int versao, int16_t exportacao, long long sts, long long denegada, long long inutilizado)
{
    const bool cancelada = sts == 1 && exportacao == 0;
    // From layout 17 cancellation outside the export file is the sole reason. Up to 16 a denied or
    // unused number is short as well, even in the export file: layout 16, export 1, denied 1 gives
    // true, and layout 17 gives false.
    return versao >= 17 ? cancelada : cancelada || denegada == 1 || inutilizado != 0;
}

std::string NomeDocumentoEntrada(const db::Leitor& rs)
{
    return "NF " + texto(rs, "NR_DOC") + " da filial " + texto(rs, "CD_FILIAL");
}

// Works out the identification fields first, because the short line stops after them, and the
// amounts afterwards. Besides the line it returns what the writer needs later: whether the line is
// short, whether the document is regular (which C101 requires) and the document total used by the
// adjustments.
CabecalhoEntrada RegistroC100Entrada(const db::Leitor& rs, const ContextoGeracao& g, const OpcoesGeracao& o,
                                     int16_t exportacao)
{
    const std::string doc = NomeDocumentoEntrada(rs);
    // Ties the document's name to the required amounts, so a value that is refused can be traced
    // to its invoice.
    auto valor = [&](std::string_view coluna) { return ValorExigido(rs[coluna], coluna, doc); };
    const int versao = NumeroVersao(g.mCodVersao);
    const long long tpSrNfe = inteiro(rs, "TP_SR_NFE");
    const long long sts = inteiro(rs, "STS_NF");
    const long long denegada = inteiro(rs, "NOTA_DENEGADA");
    const long long inutilizado = inteiro(rs, "INUTILIZADO");
    const long long complementar = inteiro(rs, "FLAG_MOV_OP_NFE_CPL");
    const long long indOper = inteiro(rs, "IND_OPER");
    const long long tpMov = inteiro(rs, "TP_MOV");
    const bool desoneradoDesconto = inteiro(rs, "FLAG_VLR_ICMS_DESONERADO_DESCONTO") == 1;
    const DataHora emissao = DataExigida(rs["DT_EMI_NF"].valor(), "DT_EMI_NF", doc);
    const DataHora entrada = DataExigida(rs["DT_ENT_SAI"].valor(), "DT_ENT_SAI", doc);

    CabecalhoEntrada c;
    // The key is kept for electronic documents alone. The situation and the series below both
    // depend on whether it is empty.
    std::string chave = tpSrNfe == 1 ? Apara(texto(rs, "CHAVE")) : "";

    std::string codPart;
    // A cancelled, denied or unused number names no participant, so the field stays empty for it
    // even when the row has one.
    if (sts != 1 && denegada != 1 && inutilizado != 1) {
        const std::string tipo = texto(rs, "TIPO_PART"), numero = texto(rs, "CD_ORIG");
        if (!tipo.empty() || !numero.empty()) codPart = tipo + "-" + numero;
    }

    const std::string codModOrigem = texto(rs, "COD_MOD");
    const bool modelo1B = codModOrigem == "1B";
    // 1B is tested first, so it wins over "55" even on a row marked as electronic. Other models
    // are padded to two digits, "1" becoming "01".
    std::string codMod = modelo1B ? "1B" : tpSrNfe == 1 ? "55" : formataCodigo(codModOrigem, "00");

    // a cancelled, denied or unused complementary document is written short with its own situation:
    // "06" would report an empty complementary document instead of the cancellation
    c.curta = C100EntradaCurta(versao, exportacao, sts, denegada, inutilizado);
    const bool complementarValido = complementar == 1 && !c.curta;
    std::string codSit;
    if (modelo1B) {
        codSit = "08";
        // With the key cleared, the series further down comes from the SERIE column. The document
        // is not marked regular either, so it gets no C101.
        chave.clear();
    } else if (versao <= 16 || exportacao == 1) {
        // The order decides when several flags are set: complementary, then denied, unused, valid,
        // and cancelled last. A denied document with STS_NF 0 therefore gets "04" and not "00".
        if (complementarValido) {
            codSit = "06";
            c.documentoRegular = true;
        } else if (denegada == 1) {
            codSit = "04";
        } else if (inutilizado == 1 || (tpSrNfe == 1 && sts == 1 && chave.empty())) {
            // A cancelled electronic document without a key ends up here too, as if its number had
            // not been used.
            codSit = "05";
        } else if (sts == 0) {
            codSit = "00";
            c.documentoRegular = true;
        } else {
            codSit = "02";
        }
    } else {
        // From layout 17, outside the export file, the denied and unused flags no longer choose a
        // code; STS_NF alone separates "00" from "02".
        if (complementarValido) {
            codSit = "06";
            c.documentoRegular = true;
        } else if (sts == 0) {
            codSit = "00";
            c.documentoRegular = true;
        } else {
            codSit = "02";
        }
    }
    // Both tests count months, not days. With the period starting in March, an entry on 2 April of
    // an invoice issued on 28 February gives 1 and 2, so the code is replaced although little more
    // than a month has passed.
    if (mesesEntre(LeData(o.MSK_DT1), entrada) != 0 && mesesEntre(emissao, entrada) >= 2)
        codSit = SituacaoExtemporanea(codSit);

    // The series inside the key is preferred to the SERIE column. State (2), year and month (4),
    // CNPJ (14) and model (2) take the first 22 digits, so the series starts at offset 22. The
    // length test keeps substr from throwing on a shorter key.
    std::string serie = !chave.empty()
                            ? formataCodigo(chave.size() > 22 ? chave.substr(22, 3) : std::string(), "000")
                            : formataSerie(texto(rs, "SERIE"));
    // an NF-e's series has three positions, "000" without one
    if (codMod == "55" && serie != "U") serie = serie.empty() ? std::string("000") : formataCodigo(serie, "000");

    // the short line of a cancelled, denied or unused number: its identification only (an unused
    // number without its key) and no child line
    if (c.curta && exportacao == 0 && codSit == "05") chave.clear();

    c.c100.campo(texto(rs, "IND_OPER"))
        .campo(texto(rs, "IND_EMIT"))
        .campo(codPart)
        .campo(codMod)
        .campo(codSit)
        .campo(serie)
        .campo(texto(rs, "NR_DOC"))
        .campo(chave);

    if (c.curta) {
        // Fields 10 to 29 are the 20 that the full line fills further down, so both forms have the
        // same number of fields. A field added to one must be added to the other.
        for (int i = 10; i <= 29; ++i)
            c.c100.campoVazio();
        c.totalDocumento = Decimal(0);
        return c;
    }

    const Decimal merc = valor("VLR_MERC"), outras = valor("VLR_OUTRAS_DESP_CAB"),
                  st = valor("VLR_ICMS_SUBS_CAB"), fecopSt = valor("VLR_FECOP_ST");
    std::string vlDoc;
    // The order matters: the exemption flag is tested before movement type 58, which takes VLR_NF
    // as it stands. With goods 100, other 10, ST 5, IPI 8, freight 7 and exemption 12, an IND_OPER
    // 0 document gives 118 with the flag and 130 without it; another IND_OPER gives 115, leaving
    // out IPI and freight.
    if (indOper == 0 && desoneradoDesconto)
        vlDoc = formataValor(merc + outras + st + valor("VLR_IPI_CAB") + valor("VLR_FRETE") + fecopSt -
                             valor("VLR_ICMS_DESONERADO"));
    else if (indOper == 0 && tpMov == 58)
        vlDoc = formataNumero(valor("VLR_NF"));
    else if (indOper == 0)
        vlDoc = formataValor(merc + outras + st + valor("VLR_IPI_CAB") + valor("VLR_FRETE") + fecopSt);
    else
        vlDoc = formataValor(merc + outras + st + fecopSt);
    // Read back from the formatted text, so the DIFAL of the C197 starts from the very figure the
    // C100 shows.
    c.totalDocumento = Decimal::deTextoBr(vlDoc).value_or(Decimal(0));

    const long long indPagto = inteiro(rs, "IND_PAGTO");
    // The null test is needed because `inteiro` turns null into 0, which would be written as a
    // known payment type.
    const bool pagtoConhecido = !rs["IND_PAGTO"].nulo() && (indPagto == 0 || indPagto == 1);
    const bool antesJulho2012 = entrada < DataHora{2012, 7, 1};
    // Without a known type the entry date decides: 30 June 2012 gives "9" and 1 July 2012 gives
    // "2".
    std::string indPgto = pagtoConhecido ? std::to_string(indPagto) : antesJulho2012 ? "9" : "2";

    Decimal abat = valor("VLR_ABAT");
    // Unlike the document value above, this does not look at IND_OPER: with the flag on, the
    // exemption joins the abatement for any document.
    if (desoneradoDesconto) abat += valor("VLR_ICMS_DESONERADO");

    std::string vlMerc;
    // Goods go in before discount. With goods 100, discount 10, IPI 8 and ST 5, layout 17 outside
    // the export file gives 123, and the last case gives 110. The IPI and ST included in the 123
    // are written as 0 in their own fields below.
    if (tpMov == 58)
        vlMerc = formataNumero(valor("VLR_NF"));
    else if (versao >= 17 && exportacao == 0)
        vlMerc = formataValor(merc + valor("VLR_DESC") + valor("VLR_IPI_CAB") + st);
    else
        vlMerc = formataValor(merc + valor("VLR_DESC"));

    // LinhaC190Entrada zeroes base and ICMS under the same condition; the two must change together
    // or the C190 lines stop matching their C100.
    const bool microRO = g.mUfFilial == "RO" && inteiro(rs, "PART_FLAG_MICRO_EMPRESA") == 1;
    c.c100.campoData(emissao)
        .campoData(entrada)
        .campo(vlDoc)
        .campo(indPgto)
        .campoValor(valor("VLR_DESC"))
        .campoValor(abat)
        .campo(vlMerc)
        .campo(texto(rs, "TP_FRETE"))
        .campoValor(valor("VLR_FRETE"))
        .campo("0")
        .campoValor(outras)
        .campo(microRO ? "0,00" : formataValor(valor("BASEICMS")))
        .campo(microRO ? "0,00" : formataValor(valor("VLRICMS")))
        .campo(exportacao == 1 ? formataValor(valor("VLR_BASE_ICMS_SUBS_CAB")) : "0")
        .campo(exportacao == 1 ? formataValor(st + fecopSt) : "0")
        .campo(exportacao == 1 ? formataValor(valor("VLR_IPI_CAB")) : "0")
        .campoValor(valor("PIS_NF"))
        .campoValor(valor("COFINS_NF"))
        .campo("0")
        .campo("0");
    return c;
}

// All three conditions must hold: the file calculates C101, the entry has a linked outgoing
// invoice, and its situation was "00" or "06" before any late-entry change.
bool ConsultaC101(const db::Leitor& rs, const ContextoGeracao& g, bool documentoRegular)
{
    return ApuraC101(g) && inteiro(rs, "CD_NF_SAI") > 0 && documentoRegular;
}

// Gives no line when the origin value is zero or negative. The destination value is written before
// the origin one, the reverse of the parameter order, and as both are Decimal the compiler would
// not notice a swap.
std::optional<Registro> RegistroC101Entrada(const db::Leitor& rs, const Decimal& vlrDarOrig,
                                            const Decimal& vlrDarDest)
{
    if (!(vlrDarOrig > Decimal(0))) return std::nullopt;
    Registro r("C101");
    r.campoValor(ValorExigido(rs["VLR_FECOP"], "VLR_FECOP", NomeDocumentoEntrada(rs)))
        .campoValor(vlrDarDest)
        .campoValor(vlrDarOrig);
    return r;
}

// Operation type and exemption flag belong to the document and come from the caller, which kept
// them from the item rows; the small-company flag is read from the aggregated row itself.
EntradaC190 LeEntradaC190(const db::Leitor& rs, int16_t indOper, int16_t flagDesoneradoDesconto,
                          std::string_view documento)
{
    auto v = [&](std::string_view coluna) { return ValorExigido(rs[coluna], coluna, documento); };
    EntradaC190 e;
    e.cst = rs["CST_ICMS"].textoOu("");
    e.cfop = rs["CFOP"].textoOu("");
    e.aliquota = ExigeAliquota(v("ALIQ_ICMS"), "ALIQ_ICMS", documento);
    e.vlrOperacao = v("VLR_OPERACAO");
    e.vlrOutrasDespesas = v("VLR_OUTRAS_DESPESAS");
    e.vlrBaseIcms = v("VLR_BASE_ICMS");
    e.vlrIcms = v("VLR_ICMS_IT");
    e.vlrIcmsSubs = v("VLR_ICMS_SUBS");
    e.vlrIpi = v("VLR_IPI");
    e.vlrFecopSt = v("VLR_FECOP_ST");
    e.vlrFrete = v("VLR_FRETE");
    e.icmsDare = v("ICMSDARE");
    e.vlrIcmsDesonerado = v("VLR_ICMS_DESONERADO");
    e.vlrBaseSubs = v("VLR_BASE_SUBS");
    e.indOper = indOper;
    e.flagDesoneradoDesconto = flagDesoneradoDesconto;
    e.flagMicroEmpresa = static_cast<int16_t>(FlagNuloZero(rs["PART_FLAG_MICRO_EMPRESA"].valor()));
    return e;
}

// Turns one aggregated row into the values of a C190 line, without writing it, so that
// fechaDocumento can merge lines first.
LinhaAnalitica LinhaC190Entrada(const EntradaC190& e, const ContextoGeracao& g)
{
    const bool micro = g.mUfFilial == "RO" && e.flagMicroEmpresa == 1;
    const bool exportacao = g.mGeraExportacao == 1;
    Decimal opr = e.vlrOperacao + e.vlrOutrasDespesas + e.vlrIcmsSubs + e.vlrIpi + e.vlrFrete + e.vlrFecopSt;
    // Only IND_OPER 0 takes the DARE and the flagged exemption off: 130 with DARE 5 and exemption
    // 12 becomes 113.
    if (e.indOper == 0) {
        opr -= e.icmsDare;
        if (e.flagDesoneradoDesconto == 1) opr -= e.vlrIcmsDesonerado;
    }
    // The first of the three CST digits is the origin, so "020" and "120" both count as "20". A
    // shorter code is compared whole.
    const std::string fim = e.cst.size() >= 2 ? e.cst.substr(e.cst.size() - 2) : e.cst;
    ValorAnalitico reducao = ValorAnalitico::zero();
    if (fim == "20" || fim == "70") {
        // The reduction is the operation value, without expenses or taxes, less the base: 100 - 60
        // = 40. A base above the operation leaves it at 0. It uses the row's own base even where
        // the line shows 0 for a small company.
        Decimal r = e.vlrOperacao - e.vlrBaseIcms;
        if (!r.negativo()) reducao = {r, false};
    }
    LinhaAnalitica l;
    l.cst = e.cst;
    l.cfop = formataDigitos(e.cfop);
    // Setting the rate to 0 before the merge lets rows of one CST and CFOP at 12 and 17.5 fall
    // into a single line.
    l.aliquota = micro ? Decimal(0) : e.aliquota;
    // RegistroC190 writes these in sequence, so their order is the field order. Outside the export
    // file ST and IPI show 0 here although the operation value includes them.
    l.valores = {{opr, false},
                 micro ? ValorAnalitico::zero() : ValorAnalitico{e.vlrBaseIcms, false},
                 micro ? ValorAnalitico::zero() : ValorAnalitico{e.vlrIcms, false},
                 exportacao ? ValorAnalitico{e.vlrBaseSubs, false} : ValorAnalitico::zero(),
                 exportacao ? ValorAnalitico{e.vlrIcmsSubs + e.vlrFecopSt, false} : ValorAnalitico::zero(),
                 reducao,
                 exportacao ? ValorAnalitico{e.vlrIpi, false} : ValorAnalitico::zero()};
    return l;
}

Registro RegistroC190(const LinhaAnalitica& l)
{
    Registro r("C190");
    r.campo(l.cst).campo(l.cfop).campo(TextoAliquota(l.aliquota));
    for (const ValorAnalitico& v : l.valores)
        r.campo(v.texto());
    r.campoVazio(); // COD_OBS
    return r;
}

void GeraReg_Sped_C190_Registro_Analitico_Entrada(ContextoGeracao& g, const EntradaC190& e)
{
    escreveLinha(g, RegistroC190(LinhaC190Entrada(e, g)));
}

namespace {

// Holds the state of one pass. While rows of one document go by, `anterior` collects what its
// closing lines need, because by the time they are written the item reader is already on the next
// document or at its end.
struct EscritorEntradas {
    ContextoGeracao& g;
    const OpcoesGeracao& o;
    const std::string& filiais;
    // LinhaC190Entrada takes its flag from g.mGeraExportacao instead, so C100 and C190 agree only
    // while the two are equal.
    int16_t exportacao;
    LinhasPorDocumento c190;
    IndiceChaves indiceC181; // the Rio Grande do Sul C181 rows of the file, by entry item
    // Empty means the branch has no rate. The DIFAL rule compares that as 0 but stops with an
    // error once a C197 needs the rate.
    std::optional<Decimal> aliquotaInternaFilial;
    LeiturasAjustesEntrada leiturasAjustes;
    DocumentoEntrada anterior;
    MescladorAnalitico mesclador;
    bool semFilhos = false; // the open document's C100 is the short line: no child line

    void cabecalho(const db::Leitor& rs)
    {
        CabecalhoEntrada c = RegistroC100Entrada(rs, g, o, exportacao);
        escreveLinha(g, c.c100, NomeDocumentoNumerado("NF de entrada", rs));
        // Stored here because guardaDocumento does not set it. The previous document must be
        // closed before this point, or its adjustments would use the new total.
        anterior.totalDocumento = c.totalDocumento;
        // neither the late-cancellation group nor the DARE group under a short line (the export file
        // keeps what it writes)
        semFilhos = c.curta && exportacao == 0;
        if (semFilhos) return;
        if (ConsultaC101(rs, g, c.documentoRegular)) {
            // The linked invoice's DAR to the destination, summed by the item query; the other value is 0.
            auto r = RegistroC101Entrada(rs, rs["VLR_DAR_ORIG"].decimalOu(Decimal(0)), Decimal(0));
            if (r) escreveLinha(g, *r);
        }
        for (const Registro& r : RegistrosComplementoEntrada(rs, g, o)) {
            if (r.id() == "C110")
                mostraStatus(g, "Registro: Informação complementar - Gerando... Filial  " + filiais);
            escreveLinha(g, r);
        }
    }

    // The item lines of a row: C170 and its lot, then the Rio Grande do Sul lines.
    void item(const db::Leitor& rs)
    {
        auto lote = [&] {
            if (auto r = RegistroC173(rs, o)) escreveLinha(g, *r);
        };
        // The export file writes the item and its lot for any row, whatever its status, and none
        // of the Rio Grande do Sul lines.
        if (exportacao == 1) {
            GeraReg_Sped_C170_Itens_Entrada(g, rs, true);
            lote();
            return;
        }
        if (inteiro(rs, "STS_NF") != 0 || semFilhos) return;
        const long long emitente = inteiro(rs, "IND_EMIT"), eletronica = inteiro(rs, "TP_SR_NFE");
        const bool rioGrandeDoSul = g.mFilialNaoOptanteRotRS == 1;
        // Item lines go to non-electronic documents and to electronic ones with IND_EMIT 1. Other
        // electronic documents get just the Rio Grande do Sul lines, with the last argument true
        // to mark that no C170 precedes them.
        if ((emitente == 1 && eletronica == 1) || eletronica == 0) {
            GeraReg_Sped_C170_Itens_Entrada(g, rs, false);
            lote();
            if (rioGrandeDoSul) ItemRioGrandeDoSul(g, o, rs, indiceC181, false);
        } else if (rioGrandeDoSul) {
            ItemRioGrandeDoSul(g, o, rs, indiceC181, true);
        }
    }

    // The C190 lines of the document just finished, then its adjustments.
    void fechaDocumento()
    {
        // Key and flags come from `anterior`, not from the item row, which may already belong to
        // the next document.
        c190.paraCada(anterior.filial, anterior.documento, [&](const db::Leitor& rs) {
            mesclador.acrescenta(LinhaC190Entrada(
                LeEntradaC190(rs, anterior.indOper, anterior.desoneradoDesconto, anterior.nome), g));
        });
        for (const LinhaAnalitica& l : mesclador.retira())
            escreveLinha(g, RegistroC190(l));
        AjustesEntrada(g, anterior, aliquotaInternaFilial, leiturasAjustes);
    }

    // Runs on each item row, so the last item's values win: internal rates 18 and then 12 leave 12
    // for the DIFAL rule.
    void guardaDocumento(const db::Leitor& rs)
    {
        const std::string nome = NomeDocumentoEntrada(rs);
        anterior.filial = inteiro(rs, "CD_FILIAL");
        anterior.documento = inteiro(rs, "CD_DOC");
        anterior.indOper = static_cast<int16_t>(inteiro(rs, "IND_OPER"));
        anterior.stsNf = static_cast<int16_t>(inteiro(rs, "STS_NF"));
        anterior.tpMov = static_cast<int16_t>(inteiro(rs, "TP_MOV"));
        anterior.aliquotaInterna = rs["ALIQ_ICMS_INTERNO"].decimalOu(Decimal(0));
        anterior.uf = texto(rs, "UF");
        anterior.microEmpresa = static_cast<int16_t>(inteiro(rs, "PART_FLAG_MICRO_EMPRESA"));
        anterior.baseSimples = rs["BASE_ICMS_SIMPLES"].decimalOu(Decimal(0));
        anterior.valorSimples = rs["VLR_ICMS_SIMPLES"].decimalOu(Decimal(0));
        anterior.aliquotaSimples = rs["ALIQ_SIMPLES"].decimalOu(Decimal(0));
        anterior.possuiDare = static_cast<int32_t>(inteiro(rs, "POSSUI_DARE"));
        anterior.desoneradoDesconto = static_cast<int16_t>(inteiro(rs, "FLAG_VLR_ICMS_DESONERADO_DESCONTO"));
        anterior.nome = nome;
    }

    void executa()
    {
        Monta_Sql_C190_Entrada(g, o, filiais);
        // The pre-aggregated rows come in the items' order (branch, document) and are walked beside them,
        // read whole first and kept on disk: no statement goes while the items' rows are pending, nor
        // before they end, and memory holds one row of each.
        c190 = LinhasPorDocumento(AbreLeitorGuardado(g.mSqlC190, true), "CD_FILIAL", "CD_DOC");
        // Without aggregated rows the run ends here, before any C100 is written.
        if (c190.vazio()) return;
        aliquotaInternaFilial = AliquotaIcms(g.mUfFilial, g.mUfFilial);
        leiturasAjustes = LeAjustesEntrada(g);
        if (g.mFilialNaoOptanteRotRS == 1 && g.mExisteC181 == 1)
            indiceC181 = IndiceChaves(g.mRsC181, "COD_CONTROLE");
        if (g.mFilialNaoOptanteRotRS == 1) LeValoresUnitarios_RS(g, o, filiais);

        // The items are walked once, forward: only the current row is held.
        mostraStatus(g, "Registro: Notas Fiscais de Entrada - Pesquisando... Filial(is) " + filiais);
        ExigeEntradasC100Lidas(CondicaoEntradasC100(g, o, filiais, exportacao, "S."), ApuraC101(g));
        const std::string sql = Sql_Entradas_C100(g, o, filiais, exportacao);
        db::Leitor rs = AbreLeitorContado(sql, true);
        if (rs.eof()) {
            zeraProgresso(g);
            return;
        }
        iniciaProgresso(g, TotalLinhas(sql, rs));
        mostraStatus(g, "Registro: Notas Fiscais de Entrada - Gerando... Filial " +
                            formataCodigo(inteiro(rs, "CD_FILIAL"), "000"));
        QuebraDocumento quebra;
        for (; !rs.eof(); rs.moveNext()) {
            const long long filial = inteiro(rs, "CD_FILIAL"), documento = inteiro(rs, "CD_DOC");
            // For documents 10, 10, 11 of one branch, the first row opens 10, the second adds an
            // item, the third closes 10 and opens 11. This relies on the rows of a document being
            // adjacent.
            if (quebra.novo(filial, documento)) {
                // `anterior` and `semFilhos` still describe the finished document here, since
                // `cabecalho` has not run for the new one. A document whose STS_NF is not 0 gets
                // no closing lines.
                if (quebra.temAnterior() && anterior.stsNf == 0 && !semFilhos) fechaDocumento();
                cabecalho(rs);
            }
            item(rs);
            guardaDocumento(rs);
            quebra.avanca(filial, documento);
            avancaProgresso(g);
        }
        // No later row arrives to close the last document, so the same test is repeated after the
        // loop.
        if (quebra.temAnterior() && anterior.stsNf == 0 && !semFilhos) fechaDocumento();
        zeraProgresso(g);
        g.mValoresUnitariosRSLidos = false;
        g.mValoresUnitariosRS.clear();
    }
};

} // namespace

void GeraReg_Sped_C100_MovimentoFiscal_Entrada(ContextoGeracao& g, const OpcoesGeracao& o,
                                               const std::string& filiais, int16_t mGeraExportacao)
{
    // The DARE total belongs to the file: a file without entries hands none to its block E.
    g.mVlIcmsStDare = Decimal(0);
    // The braces fill the members in declaration order, so a member added or moved in the struct
    // must be matched here; `semFilhos` keeps its own default.
    EscritorEntradas e{g, o, filiais, mGeraExportacao, {}, {}, {}, {}, {}, {}};
    e.executa();
}

void Gera_LogErro(const std::string& numero, const Decimal& valor)
{
    const auto caminho = MapeiaCaminhoWindows("c:\\LogDIFAL.txt");
    std::error_code ec;
    // The error code keeps a failed folder creation from throwing; the failure shows when the file
    // cannot be opened.
    std::filesystem::create_directories(caminho.parent_path(), ec);
    // Binary mode writes the CR LF below unchanged on Windows too, and append mode keeps the
    // earlier lines.
    std::ofstream f(caminho, std::ios::binary | std::ios::app);
    if (!f) throw ErroSistema(75, "Não foi possível abrir " + caminho.string());
    std::string n = Apara(numero);
    auto d = Decimal::deTexto(n);
    // "123" becomes "0000123"; text that does not parse as a number is logged trimmed.
    std::string texto = d ? formataCodigo(d->paraInteiro(), "0000000") : n;
    f << texto << ";" << formataNumero(valor) << "\r\n";
}

} // namespace ambrel::fiscal
