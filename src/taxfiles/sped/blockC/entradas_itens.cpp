// The complements and items of an entry document: C110/C111/C112 on its first row, C170 and the lot
// line C173 per item row.
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/unidades.h"
#include "taxfiles/sped/blockC/entradas_registros.h"

namespace ambrel::fiscal {

namespace {

// Maps the current row of the entry-items query to SPED lines: the document's complements, the
// item's C170 and its lot's C173. The functions read the row without moving it, so the caller
// decides which row is a document's first. They return Registro values for the caller to write;
// only the C170 wrapper sends its line to the file itself. Flags and codes count NULL as 0, while
// most C170 amounts go through a reader that is given the column and the document name.
long long inteiro(const db::Leitor& rs, std::string_view coluna)
{
    return FlagNuloZero(rs[coluna].valor());
}

std::string textoOuVazio(const db::Leitor& rs, std::string_view coluna)
{
    return rs[coluna].textoOu("");
}

// 1 January 1900 stands for a missing date; NULL too.
std::optional<DataHora> dataOpcional(const db::Leitor& rs, std::string_view coluna)
{
    if (rs[coluna].nulo()) return std::nullopt;
    DataHora d = rs[coluna].dataHora();
    // The time of day is not compared, so any hour of 1 January 1900 counts as missing.
    if (d.ano == 1900 && d.mes == 1 && d.dia == 1) return std::nullopt;
    return d;
}

} // namespace

// Both groups can come out for one document, cancellation first; the result is empty when neither
// applies. Order matters, as each C111 or C112 belongs to the C110 just before it.
std::vector<Registro> RegistrosComplementoEntrada(const db::Leitor& rs, const ContextoGeracao& g,
                                                  const OpcoesGeracao& o)
{
    std::vector<Registro> r;
    if (inteiro(rs, "CANCEL_FORA_PRAZO") == 1) {
        r.push_back(
            Registro("C110").campo("CANNFE").campo("CANCELAMENTO EXTEMPORANEO DE NOTA FISCAL ELETRONICA"));
        // the process is the cancellation's protocol: without one there is no C111 (NUM_PROC is required)
        if (const std::string protocolo = Apara(textoOuVazio(rs, "PROTOCOLO_CANCEL")); !protocolo.empty())
            r.push_back(Registro("C111").campo(protocolo).campo("0"));
    }
    if (g.mUfFilial != "MG" && o.CHK_NF_COMPL_DARE && inteiro(rs, "POSSUI_DARE") == 1) {
        const std::string valorTexto = Apara(textoOuVazio(rs, "VALOR_DARE"));
        std::optional<Decimal> valor =
            rs["VALOR_DARE"].nulo() ? std::nullopt : Decimal::deTextoBr(valorTexto);
        // A NULL VALOR_DARE ends here too, shown as empty quotes in the message. The exception
        // also discards any cancellation lines already gathered, so the caller gets no partial
        // list.
        if (!valor)
            throw ErroSistema(13, "Valor do DARE \"" + valorTexto + "\" não é um número no documento " +
                                      NomeDocumentoEntrada(rs) + ": o arquivo não pode ser gerado.");
        // No C111: the DARE names no process, and NUM_PROC is required. DT_PGTO of a DARE not yet paid is
        // its due date, as the layout says for ICMS paid in advance.
        const std::string vencimento = textoOuVazio(rs, "DT_VENCTO_DARE");
        // Both dates are written as the row's text, with no conversion here. A payment date of
        // blanks only counts as not paid.
        const std::string pagamento = textoOuVazio(rs, "DT_RECOLHIMENTO_DARE");
        r.push_back(Registro("C110").campo("DARE").campo("ICMS SUBSTITUICAO OPERACAO POSTERIOR"));
        r.push_back(Registro("C112")
                        .campo("1")
                        .campo(textoOuVazio(rs, "UF"))
                        .campo(textoOuVazio(rs, "NUM_DARE"))
                        .campoVazio()
                        .campoValor(*valor)
                        .campo(vencimento)
                        .campo(Apara(pagamento).empty() ? vencimento : pagamento));
    }
    return r;
}

Registro RegistroC170Entrada(const db::Leitor& rs, const ContextoGeracao& g, bool exportacao)
{
    const std::string doc = NomeDocumentoEntrada(rs);
    auto valor = [&](std::string_view coluna) { return ValorExigido(rs[coluna], coluna, doc); };
    const Decimal qt = valor("QT_IT"), vlrIt = valor("VLR_IT"), ipi = valor("VLR_IPI_IT");
    // An item paid by DARE leaves its ICMS-ST out of this line only.
    const bool dare = inteiro(rs, "POSSUI_DARE") == 1;
    // With a DARE neither column is read, so a NULL in them cannot stop the item; the FECOP-ST
    // amount is still read and added in the export layout.
    const Decimal baseSt = dare ? Decimal(0) : valor("VLR_BASE_SUBS");
    const Decimal st = dare ? Decimal(0) : valor("VLR_ICMS_SUBS");
    // The base, the rate and PERC_IPI are read before the layouts part, so they are required even
    // on a line that does not print them.
    const Decimal base = valor("VLR_BASE_ICMS");
    const Decimal aliquota = AliquotaExigida(rs["ALIQ_ICMS"].valor(), "ALIQ_ICMS", doc);
    const Decimal percIpi = valor("PERC_IPI");
    const bool cst60 = !exportacao && inteiro(rs, "FLAG_CST_60_PARA_SPED") == 1;
    // A CST that is missing or not a number becomes 0 and is written as "000".
    const long long cst =
        Decimal::deTexto(Apara(textoOuVazio(rs, "CST_ICMS"))).value_or(Decimal(0)).paraInteiro();
    std::string cstTexto = formataCodigo(cst, "000");
    // The origin digit stays and the last two become 60: 10 is padded to "010" and gives "060",
    // 110 gives "160".
    if (cst60) cstTexto = cstTexto.substr(0, 1) + "60";
    const bool zero = cst60 || (g.mUfFilial == "RO" && inteiro(rs, "PART_FLAG_MICRO_EMPRESA") == 1);
    const bool complementar = inteiro(rs, "FLAG_MOV_OP_NFE_CPL") == 1;
    const long long cstPis = inteiro(rs, "CST_PIS"), cstCofins = inteiro(rs, "CST_COFINS");

    Registro r("C170");
    r.campo(textoOuVazio(rs, "NUM_ITEM"))
        .campo(textoOuVazio(rs, "COD_ITEM"))
        .campo(Texto(textoOuVazio(rs, "DS_PROD")).aparado());
    // A complementary document may carry no quantity: outside the export a zero is left empty, not
    // written as 0.
    if (!exportacao && complementar && qt.zero())
        r.campoVazio();
    else
        r.campoNumero(qt);
    // The item value is gross of the discount, which has its own field. With 10 units at 5.00, IPI
    // 2.00 and ICMS-ST 3.00 it is 55.00 in the normal layout and 52.00 in the export, or 52.00 in
    // both with a DARE.
    r.campo(UnidadeDeclarada(g, Texto(textoOuVazio(rs, "UN_MED")).aparado().str()))
        .campoValor(qt * vlrIt + ipi + (exportacao ? Decimal(0) : st))
        .campoValor(valor("VLR_DESC_IT"))
        .campo("0")
        .campo(cstTexto)
        .campoDigitos(textoOuVazio(rs, "CFOP"))
        .campoCodigo(inteiro(rs, "CD_NT_OP"), "000");
    // Both branches must add 13 fields (13 to 25), or the PIS and COFINS fields after them shift.
    // Here ICMS-ST and IPI are fixed at 0, although both amounts are in the item value above.
    if (!exportacao) {
        r.campo(zero ? "0,00" : formataValor(base))
            .campo(zero ? "0,00" : formataValor(aliquota))
            .campo(zero ? "0,00" : formataValor(valor("VLR_ICMS_IT")))
            .campo("0")
            .campo("0")
            .campo("0")
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campo("0")
            .campo("0")
            .campo("0")
            .campo(cstPis == 0 ? std::string() : std::to_string(cstPis));
    } else {
        const Decimal zeroDec(0);
        // The ST rate is derived, 36.00 over a base of 200.00 giving 18, and the test on the base
        // avoids a division by zero. The IPI base is worked back from PERC_IPI, which the query
        // rounds to two places, so it can differ by cents: IPI 1.00 on 30.00 gives 3.33 and then
        // 30.03.
        r.campoValor(base)
            .campo(base > zeroDec ? formataValor(aliquota) : "0")
            .campoValor(valor("VLR_ICMS_IT"))
            .campoValor(baseSt)
            .campoValor(ExigeAliquota(st > zeroDec && baseSt > zeroDec ? st / baseSt * Decimal(100) : zeroDec,
                                      "ALIQ_ST (VLR_ICMS_SUBS sobre VLR_BASE_SUBS)", doc))
            .campoValor(valor("VLR_FECOP_ST_IT") + st)
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campoValor(percIpi > zeroDec ? ipi * Decimal(100) / percIpi : zeroDec)
            .campoValor(percIpi)
            .campoValor(ipi)
            .campoCodigo(cstPis, "00");
    }
    r.campoValor(valor("VLR_BASE_PIS"))
        .campoNumero(valor("PERC_ALIQ_PIS"))
        .campoVazio()
        .campoVazio()
        .campoValor(valor("VLR_PIS"));
    // As with PIS, a code of 0 means an empty field in the normal layout, but the export writes it
    // with the "00" mask.
    if (!exportacao)
        r.campo(cstCofins == 0 ? std::string() : std::to_string(cstCofins));
    else
        r.campoCodigo(cstCofins, "00");
    r.campoValor(valor("VLR_BASE_COFINS"))
        .campoValor(valor("PERC_ALIQ_COFINS"))
        .campoVazio()
        .campoVazio()
        .campoValor(valor("VLR_COFINS"))
        .campoVazio();
    // Field 38 exists only from layout 013. The amount is read only when the flag is 1, so a NULL
    // does not matter otherwise.
    if (NumeroVersao(g.mCodVersao) > 12)
        r.campo(inteiro(rs, "FLAG_VLR_ICMS_DESONERADO_DESCONTO") == 1
                    ? formataValor(valor("VLR_ICMS_DESONERADO_IT"))
                    : "0");
    return r;
}

void GeraReg_Sped_C170_Itens_Entrada(ContextoGeracao& g, const db::Leitor& rs, bool exportacao)
{
    escreveLinha(g, RegistroC170Entrada(rs, g, exportacao));
}

bool LoteInformado(const db::Valor& nrLote)
{
    if (nrLote.nulo()) return false;
    const std::string lote = Apara(nrLote.texto());
    if (lote.empty()) return false;
    auto numero = Decimal::deTexto(lote);
    // The second reading is for numbers in Brazilian form, so that a zero typed as "0,00" is also
    // refused. Text that neither reading accepts is a real lot code.
    if (!numero) numero = Decimal::deTextoBr(lote);
    return !numero || *numero > Decimal(0);
}

std::optional<Registro> RegistroC173(const db::Leitor& rs, const OpcoesGeracao& o)
{
    if (o.CHK_NAO_GERAR_CONTROLE_LOTE) return std::nullopt;
    if (inteiro(rs, "FLAG_OPERADOR_LOG") != 1 || inteiro(rs, "PROD_MEDICAM") != 1) return std::nullopt;
    // This test also rules out NULL, so NR_LOTE can be read directly below.
    if (!LoteInformado(rs["NR_LOTE"].valor())) return std::nullopt;
    Decimal maximo = rs["VLR_TABELA"].decimalOu(Decimal(0));
    // The cost stands in when the table price is NULL or 0; if both are, the line goes out with 0.
    if (maximo.zero()) maximo = rs["VLR_CUSTO_MD"].decimalOu(Decimal(0));
    Registro r("C173");
    r.campo(rs["NR_LOTE"].texto())
        .campo("0")
        .campoData(dataOpcional(rs, "DT_FABR"))
        .campoData(dataOpcional(rs, "DT_VALID"))
        .campo("0")
        .campo(textoOuVazio(rs, "TIPO_MEDIC"))
        .campoValor(maximo);
    return r;
}

} // namespace ambrel::fiscal
