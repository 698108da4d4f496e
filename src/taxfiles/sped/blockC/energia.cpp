// SPED block C electricity and water bills (C500, C510, C590) from the entry-document staging table
// #ENTRADAS_C100 (movement types 45 and 46).
//
// A bill is declared as the model it is (ModeloC500): an electricity or gas bill under its own staged
// model, a water bill as 29. A bill of a model C500 does not take, one whose movement and model disagree
// (a water movement's NF3e or NF-e, an electricity movement's water bill), and an NF3e without its key,
// stop the file naming the bill, its movement and its model, so that none is declared as another
// document.
//
// A bill is written once, from its rows read together: C500 with the bill's values and the sums of
// its items' ICMS bases, PIS and COFINS (so that it agrees with its C590 lines), its C510 lines in the
// export file, and the C590 lines of its pre-aggregated analytic rows, found by the document key. A
// cancelled bill is the short C500 alone, but in the export file.
#include "taxfiles/sped/blockC/ecf_energia.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/entradas.h"

#include <algorithm>
#include <optional>

namespace ambrel::fiscal {

std::string SqlC500(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT TEMP.COD_MOD, TEMP.TP_MOV, TEMP.STS_NF,"
           " CASE WHEN TEMP.STS_NF = 0 THEN '00' ELSE '02' END AS COD_SIT, TEMP.SERIE,"
           " TEMP.NR_DOC, TEMP.DT_EMI_NF, TEMP.DT_ENT_SAI, TEMP.VLR_NF, TEMP.VLR_DESC,"
           " TEMP.VLR_OUTRAS_DESP_CAB AS VLR_SERV_NT, TEMP.VLR_BASE_ICMS, TEMP.VLR_ICMS_CAB AS VLR_ICMS,"
           " TEMP.VLR_BASE_ICMS_SUBS_CAB AS VLR_BASE_ICMS_SUBS, TEMP.VLR_ICMS_SUBS_CAB AS VLR_ICMS_SUBS,"
           " TEMP.VLR_PIS, TEMP.VLR_COFINS, TEMP.CST_ICMS, TEMP.CFOP, TEMP.ALIQ_ICMS, TEMP.TIPO_PART,"
           " TEMP.COD_PART, TEMP.CD_FILIAL, TEMP.NUM_ITEM, TEMP.COD_ITEM, TEMP.QT_IT, TEMP.VLR_ITEM,"
           " TEMP.VLR_DESC_IT, TEMP.VLR_ICMS_IT, TEMP.VLR_BASE_SUBS, TEMP.VLR_ICMS_SUBS AS VLR_ICMS_SUBS_IT,"
           " TEMP.CD_DOC, TEMP.COD_IBGE_MUNICIPIO_DESTINATARIO, TEMP.CHAVE_NFE,"
           " PRC_FILIAL.CONTRIBUINTE"
           " FROM #ENTRADAS_C100 TEMP INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = TEMP.CD_EMP AND"
           " PRC_FILIAL.CD_FILIAL = TEMP.CD_FILIAL WHERE TEMP.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND TEMP.CD_FILIAL IN ( " + FiliaisSql(filiais) +
           ") AND " + PeriodoSql("TEMP.DT_ENT_SAI", o) +
           " AND TEMP.TP_MOV IN (45,46) ORDER BY TEMP.CD_FILIAL, TEMP.CD_DOC, TEMP.NUM_ITEM";
}

std::optional<std::string> ModeloC500(long long tpMov, std::string_view codMod, std::string_view codVersao)
{
    const std::string modelo = ModeloDocumento(codMod);
    if (tpMov != 45) {
        // a water bill: its own model, or none
        if (modelo.empty() || modelo == "29") return std::string("29");
        return std::nullopt;
    }
    if (modelo.empty()) return std::string("06");
    if (modelo == "06" || modelo == "28" || (modelo == "66" && versaoTemNF3e(codVersao))) return modelo;
    return std::nullopt;
}

int CamposC500(std::string_view codVersao)
{
    const int v = NumeroVersao(codVersao);
    return v > 13 ? (v < 16 ? 33 : 40) : 27;
}

std::string SerieC500(std::string_view serie)
{
    return formataSerie(serie, false);
}

namespace {

// One item row of a bill.
struct ItemConta {
    std::string NUM_ITEM, COD_ITEM, CST_ICMS, CFOP;
    Decimal QT_IT, VLR_ITEM, VLR_DESC_IT, VLR_BASE_ICMS, ALIQ_ICMS, VLR_PIS, VLR_COFINS;
    Decimal VLR_ICMS_IT, VLR_BASE_SUBS, VLR_ICMS_SUBS;
};

struct Conta {
    long long filial = 0, cdDoc = 0;
    std::string documento, COD_MOD, COD_SIT, SERIE, NR_DOC, participante, CHAVE_NFE, CONTRIBUINTE, munDest;
    bool cancelado = false;
    DataHora DT_EMI_NF, DT_ENT_SAI;
    Decimal VLR_NF, VLR_DESC, VLR_SERV_NT, VLR_ICMS, VLR_BASE_ICMS_SUBS, VLR_ICMS_SUBS;
    std::vector<ItemConta> itens;
};

// A bill C500 cannot declare as the model it is, or an NF3e without the key its line requires, named
// with its branch, number, movement and model.
ErroSistema contaRecusada(const std::string& documento, long long tpMov, const std::string& modelo,
                          const std::string& motivo)
{
    return ErroSistema(kErroBancoDados,
                       "Bloco C: a " + documento + " (movimento " + std::to_string(tpMov) + ", modelo " +
                           (modelo.empty() ? std::string("vazio") : "\"" + modelo + "\"") +
                           " na coluna COD_MOD) " + motivo + ": o arquivo não pode ser gerado.",
                       "GeraReg_Sped_C500_NF_Energia_Agua");
}

// Why ModeloC500 refuses a bill: a water movement's bill of another model, or an electricity or gas
// movement's water bill (the movement and the model disagree); a model C500 does not take; an NF3e
// before its layout.
std::string motivoModeloRecusado(long long tpMov, const std::string& modelo, std::string_view codVersao)
{
    if (tpMov != 45)
        return "tem movimento e modelo que não concordam (o movimento " + std::to_string(tpMov) +
               " é o das contas de água canalizada, que o registro C500 declara no modelo 29)";
    if (modelo == "29")
        return "tem movimento e modelo que não concordam (o modelo 29 é o das contas de água canalizada, do "
               "movimento 46, e o movimento 45 o das contas de energia elétrica e gás, dos modelos 06, 28 e "
               "66)";
    if (modelo == "66")
        return "é uma NF3e, que o registro C500 só aceita a partir do leiaute 014, e o arquivo é do "
               "leiaute " +
               std::string(codVersao);
    return "não é de uma conta que o registro C500 aceite (06, 28 ou 66)";
}

Conta leConta(const db::Leitor& rs, std::string_view codVersao)
{
    Conta c;
    c.filial = rs["CD_FILIAL"].inteiro();
    c.cdDoc = rs["CD_DOC"].inteiro();
    c.documento = NomeDocumentoNumerado("conta", rs);
    const long long tpMov = rs["TP_MOV"].inteiro();
    const std::string modelo = ModeloDocumento(rs["COD_MOD"].textoOu(""));
    const std::optional<std::string> escrito = ModeloC500(tpMov, modelo, codVersao);
    if (!escrito)
        throw contaRecusada(c.documento, tpMov, modelo, motivoModeloRecusado(tpMov, modelo, codVersao));
    c.COD_MOD = *escrito;
    c.COD_SIT = rs["COD_SIT"].texto();
    c.cancelado = rs["STS_NF"].inteiroOu(0) != 0;
    c.SERIE = rs["SERIE"].textoOu("");
    c.NR_DOC = rs["NR_DOC"].textoOu("");
    c.participante = c.cancelado ? "" : rs["TIPO_PART"].textoOu("") + "-" + rs["COD_PART"].textoOu("");
    c.CHAVE_NFE = rs["CHAVE_NFE"].textoOu("");
    // the NF3e's line, a cancelled one's too, carries its key (CHV_DOCE)
    if (c.COD_MOD == "66" && Apara(c.CHAVE_NFE).empty())
        throw contaRecusada(
            c.documento, tpMov, modelo,
            "não tem a chave de acesso (coluna CHAVE_NFE), que o registro C500 exige da NF3e");
    c.CONTRIBUINTE = rs["CONTRIBUINTE"].textoOu("");
    c.munDest = rs["COD_IBGE_MUNICIPIO_DESTINATARIO"].textoOu("");
    c.DT_EMI_NF = DataExigida(rs["DT_EMI_NF"], "DT_EMI_NF", c.documento);
    c.DT_ENT_SAI = DataExigida(rs["DT_ENT_SAI"], "DT_ENT_SAI", c.documento);
    c.VLR_NF = ValorExigido(rs["VLR_NF"], "VLR_NF", c.documento);
    c.VLR_DESC = ValorExigido(rs["VLR_DESC"], "VLR_DESC", c.documento);
    c.VLR_SERV_NT = ValorExigido(rs["VLR_SERV_NT"], "VLR_OUTRAS_DESP_CAB", c.documento);
    c.VLR_ICMS = ValorExigido(rs["VLR_ICMS"], "VLR_ICMS_CAB", c.documento);
    c.VLR_BASE_ICMS_SUBS = ValorExigido(rs["VLR_BASE_ICMS_SUBS"], "VLR_BASE_ICMS_SUBS_CAB", c.documento);
    c.VLR_ICMS_SUBS = ValorExigido(rs["VLR_ICMS_SUBS"], "VLR_ICMS_SUBS_CAB", c.documento);
    return c;
}

ItemConta leItem(const db::Leitor& rs, const std::string& doc)
{
    ItemConta it;
    it.NUM_ITEM = rs["NUM_ITEM"].textoOu("");
    it.COD_ITEM = rs["COD_ITEM"].textoOu("");
    it.CST_ICMS = rs["CST_ICMS"].textoOu("");
    it.CFOP = RetornaSomenteNumeros(rs["CFOP"].textoOu(""));
    it.QT_IT = ValorExigido(rs["QT_IT"], "QT_IT", doc);
    it.VLR_ITEM = ValorExigido(rs["VLR_ITEM"], "VLR_ITEM", doc);
    it.VLR_DESC_IT = ValorExigido(rs["VLR_DESC_IT"], "VLR_DESC_IT", doc);
    it.VLR_BASE_ICMS = ValorExigido(rs["VLR_BASE_ICMS"], "VLR_BASE_ICMS", doc);
    it.ALIQ_ICMS = AliquotaExigida(rs["ALIQ_ICMS"].valor(), "ALIQ_ICMS", doc);
    it.VLR_PIS = ValorExigido(rs["VLR_PIS"], "VLR_PIS", doc);
    it.VLR_COFINS = ValorExigido(rs["VLR_COFINS"], "VLR_COFINS", doc);
    it.VLR_ICMS_IT = ValorExigido(rs["VLR_ICMS_IT"], "VLR_ICMS_IT", doc);
    it.VLR_BASE_SUBS = ValorExigido(rs["VLR_BASE_SUBS"], "VLR_BASE_SUBS", doc);
    it.VLR_ICMS_SUBS = ValorExigido(rs["VLR_ICMS_SUBS_IT"], "VLR_ICMS_SUBS", doc);
    return it;
}

// The short form of a cancelled bill: its identification and date, an NF3e's key, every other field
// empty.
Registro registroC500Cancelada(const Conta& c, std::string_view codVersao)
{
    constexpr int kChvDoce = 26; // CHV_DOCE, field 28, among the values after REG
    Registro r("C500");
    r.campo("0")
        .campo("1")
        .campoVazio()
        .campo(c.COD_MOD)
        .campo(c.COD_SIT)
        .campo(SerieC500(c.SERIE))
        .campoVazio()
        .campoVazio()
        .campo(c.NR_DOC)
        .campoData(c.DT_EMI_NF);
    for (int i = 10; i < CamposC500(codVersao) - 1; ++i)
        r.campo(i == kChvDoce && c.COD_MOD == "66" ? c.CHAVE_NFE : "");
    return r;
}

Registro registroC500(const Conta& c, std::string_view codVersao)
{
    const bool m66 = c.COD_MOD == "66";
    Decimal base, pis, cofins;
    for (const ItemConta& it : c.itens) {
        base += it.VLR_BASE_ICMS;
        pis += it.VLR_PIS;
        cofins += it.VLR_COFINS;
    }
    Registro r("C500");
    r.campo("0")
        .campo("1")
        .campo(c.participante)
        .campo(c.COD_MOD)
        .campo(c.COD_SIT)
        .campo(SerieC500(c.SERIE))
        .campoVazio()
        .campo(m66 ? "" : "01")
        .campo(c.NR_DOC)
        .campoData(c.DT_EMI_NF)
        .campoData(c.DT_ENT_SAI)
        .campoValor(c.VLR_NF)
        .campoValor(c.VLR_DESC)
        // the supply: what the bill totals less its untaxed services, before its discount
        .campoValor(c.VLR_NF - c.VLR_SERV_NT + c.VLR_DESC)
        .campoValor(c.VLR_SERV_NT)
        .campoValor(Decimal(0))
        .campoValor(Decimal(0))
        .campoValor(base)
        .campoValor(c.VLR_ICMS)
        .campoValor(c.VLR_BASE_ICMS_SUBS)
        .campoValor(c.VLR_ICMS_SUBS)
        .campoVazio()
        .campoValor(pis)
        .campoValor(cofins)
        .campoVazio()
        .campoVazio();
    const int campos = CamposC500(codVersao);
    if (campos >= 33) {
        r.campo(m66 ? c.CHAVE_NFE : "").campo(m66 ? "1" : "").campoVazio();
        if (campos == 33)
            r.campo(c.CONTRIBUINTE).campo(c.munDest);
        else
            r.campoVazio().campoVazio();
        r.campoVazio();
    }
    for (int i = 33; i < campos; ++i)
        r.campoVazio();
    return r;
}

// The item's own ICMS and ICMS-ST: its C590 sums them by combination.
Registro registroC510(const Conta& c, const ItemConta& it)
{
    return Registro("C510")
        .campo(it.NUM_ITEM)
        .campo(it.COD_ITEM)
        .campoVazio()
        .campoNumero(it.QT_IT)
        .campo("01")
        .campoValor(it.VLR_ITEM)
        .campoValor(it.VLR_DESC_IT)
        .campoCodigo(it.CST_ICMS, "000")
        .campo(it.CFOP)
        .campoValor(it.VLR_BASE_ICMS)
        .campoValor(it.ALIQ_ICMS)
        .campoValor(it.VLR_ICMS_IT)
        .campoValor(it.VLR_BASE_SUBS)
        .campoVazio()
        .campoValor(it.VLR_ICMS_SUBS)
        .campoVazio()
        .campo(c.participante)
        .campoValor(it.VLR_PIS)
        .campoValor(it.VLR_COFINS)
        .campoVazio();
}

} // namespace

void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                       int16_t mGeraExportacao)
{
    Monta_Sql_C190_Energia_Agua(g, o, filiais);
    // The analytic rows come ordered by branch and document, as the bills do: they are walked forward
    // beside them, read whole first and kept on disk (no statement may go while the bills' rows are
    // pending).
    LinhasPorDocumento analiticas(AbreLeitorGuardado(g.mSqlC590, true), "CD_FILIAL", "CD_DOC");
    if (analiticas.vazio()) return;
    const std::string sql = SqlC500(o, filiais);
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) return;
    iniciaProgresso(g, TotalLinhas(sql, rs));
    mostraStatus(g, "Exportando Notas Fiscais/Contas de Energia Elétrica e Água Canalizada... Aguarde!!!");
    auto escreve = [&](const Conta& c) {
        // a cancelled bill has no child line (the export file keeps what it writes)
        if (c.cancelado && mGeraExportacao != 1) {
            escreveLinha(g, registroC500Cancelada(c, g.mCodVersao), c.documento);
            return;
        }
        escreveLinha(g, registroC500(c, g.mCodVersao), c.documento);
        if (mGeraExportacao == 1)
            for (const ItemConta& it : c.itens)
                escreveLinha(g, registroC510(c, it));
        analiticas.paraCada(c.filial, c.cdDoc, [&](const db::Leitor& a) {
            const std::string& doc = c.documento;
            escreveLinha(
                g, Registro("C590")
                       .campo(a["CST_ICMS"].textoOu(""))
                       .campo(RetornaSomenteNumeros(a["CFOP"].textoOu("")))
                       .campo(a["ALIQ_ICMS"].nulo()
                                  ? std::string()
                                  : formataNumero(ExigeAliquota(a["ALIQ_ICMS"].decimal(), "ALIQ_ICMS", doc)))
                       .campoValor(ValorExigido(a["VLR_OPERACAO"], "VLR_OPERACAO", doc))
                       .campoValor(ValorExigido(a["VLR_BASE_ICMS"], "VLR_BASE_ICMS", doc))
                       .campoValor(ValorExigido(a["VLR_ICMS_IT"], "VLR_ICMS_IT", doc))
                       .campoValor(ValorExigido(a["VLR_BASE_SUBS"], "VLR_BASE_SUBS", doc))
                       .campoValor(ValorExigido(a["VLR_ICMS_SUBS"], "VLR_ICMS_SUBS", doc))
                       .campoVazio()
                       .campoVazio());
        });
    };
    QuebraDocumento quebra;
    std::optional<Conta> conta;
    for (; !rs.eof(); rs.moveNext()) {
        const long long filial = rs["CD_FILIAL"].inteiro(), doc = rs["CD_DOC"].inteiro();
        if (quebra.novo(filial, doc)) {
            if (conta) escreve(*conta);
            conta = leConta(rs, g.mCodVersao);
        }
        quebra.avanca(filial, doc);
        conta->itens.push_back(leItem(rs, conta->documento));
        avancaProgresso(g);
    }
    if (conta) escreve(*conta);
    zeraProgresso(g);
}

} // namespace ambrel::fiscal
