// The electronic book's electricity entries of block E: one E100 per electricity invoice received in
// the period (movement type 45) and, for an invoice in normal status, one E105 with its CFOP analysis,
// whose amounts go to the totals per CFOP and per UF.
//
// A document is (branch, CD_DOC): the E100 is written from its first item row, and the order keeps
// each document's rows together. Its analysis row is found by the invoice number NR_DOC, the direction
// TIPO and the entry date, the first by CFOP when the view holds several. Two suppliers' invoices of
// one number may enter on one day: when the suite's view also holds the invoice key CD_NF, the key
// tells them apart; a view without it is read by number alone.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"

#include <optional>
#include <utility>

namespace ambrel::fiscal {

namespace {

// The E105 line of the analysis row, and its amounts for the totals (accounting value, base, ICMS,
// ST 0, exempt, other), each to the cent.
Registro registroE105(const db::Recordset& rs, const std::string& onde, std::string& cfop,
                      std::vector<Decimal>& valores)
{
    cfop = formataDigitos(TextoExigido(rs, "CFOP", onde));
    if (cfop.empty())
        throw ErroSistema(kErroBancoDados, "Livro Eletrônico: " + onde + " com CFOP sem dígitos.",
                          "GeraReg_Livro_E100_LancamentoFiscalEnergia");
    auto vl = [&](const char* coluna) { return DecimalExigido(rs, coluna, onde); };
    // the amounts E105 writes and the totals add up, none below 0
    auto montante = [&](const char* coluna) { return NaoNegativoLivro(vl(coluna), coluna, "da " + onde); };
    const Decimal contabil = montante("VLR_CONTAB"), base = montante("VLR_BASE_ICMS"),
                  icms = montante("VLR_ICMS"), isento = montante("VLR_ISENTO"),
                  outras = montante("VLR_OUTRAS_DESPESAS");
    valores = {contabil.arredondado(2), base.arredondado(2),  icms.arredondado(2), Decimal(),
               isento.arredondado(2),   outras.arredondado(2)};
    Registro r("E105");
    r.campo(cfop)
        .campoValor(contabil)
        .campoValor(base)
        .campoValor(ExigeAliquota(vl("ALIQ_ICMS"), "ALIQ_ICMS", onde))
        .campoValor(icms)
        .campoValor(isento)
        .campoValor(outras);
    return r;
}

// The analysis view's columns that E105 finds an invoice by, checked once per file before the first
// E105 query: a view without one stops the file naming the column and the invoice. Returns whether the
// view also holds the invoice key CD_NF.
bool colunasAnalise(const std::string& onde)
{
    const db::Recordset rs = AbreConsulta("SELECT * FROM V_EST_ANALISE_CFOP WHERE 1 = 0", true);
    for (const char* coluna : {"TIPO", "DT_ENT", "NR_DOC"})
        if (!rs.indiceCampo(coluna))
            throw ErroSistema(kErroBancoDados,
                              std::string("Livro Eletrônico: a visão V_EST_ANALISE_CFOP do banco de dados não tem "
                                          "a coluna ") +
                                  coluna + ", pela qual o registro E105 encontra a análise por CFOP da " + onde +
                                  ". Atualize a visão no banco de dados.",
                              "GeraReg_Livro_E100_LancamentoFiscalEnergia");
    return rs.indiceCampo("CD_NF").has_value();
}

} // namespace

std::string SqlLivroE100(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string c = Concat();
    // each branch's month sought in a part of its own; the parts also hand the item's order
    const bool emPartes = FiliaisEmPartes(filiais);
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return "EST_NF_ENT.CD_NF AS CD_DOC, EST_NF_ENT.CD_FILIAL, 0 AS IND_OPER,"
                   " CASE WHEN COALESCE(EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT, 0) > 0 THEN 0 ELSE 1 END AS "
                   "IND_EMIT,"
                   " CASE GLB_MOV_OP.DEST_ORIG WHEN 0 THEN 'CLI' WHEN 1 THEN 'FOR' ELSE 'FIL' END AS "
                   "TIPO_PART,"
                   " EST_NF_ENT.CD_FORN AS CD_ORIG, EST_NF_ENT.STS_NF,"
                   " COALESCE(EST_NF_SERIE.ESPC, '') " +
                   c + " ' - ' " + c +
                   " COALESCE(EST_NF_SERIE.SERIE, '') AS SERIE,"
                   " EST_NF_ENT.NR_NF AS NR_DOC, EST_NF_ENT.DT_EMI_NF, EST_NF_ENT.DT_ENT AS DT_ENT_SAI,"
                   " EST_NF_ENT.VLR_NF, V_APURA_ICMS.VLR_BASE_ICMS_CAB, V_APURA_ICMS.VLR_ICMS_CAB,"
                   " V_APURA_ICMS.VLR_ISENTAS_CAB, COALESCE(V_APURA_ICMS.VLR_OUTRAS_DESP_CAB, 0) AS "
                   "VLR_OUTRAS_DESP_CAB,"
                   " COALESCE(EST_PROD_CPL.CONSUMO_ENERGIA_ACIMA_2000_KWH, 0) AS "
                   "CONSUMO_ENERGIA_ACIMA_2000_KWH" +
                   std::string(emPartes ? ", EST_NF_ENT_IT.CD_IT AS CD_IT_ORDEM" : "") +
                   " FROM EST_NF_ENT"
                   " INNER JOIN EST_NF_ENT_IT ON EST_NF_ENT_IT.CD_EMP = EST_NF_ENT.CD_EMP"
                   " AND EST_NF_ENT_IT.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND EST_NF_ENT_IT.CD_NF = "
                   "EST_NF_ENT.CD_NF"
                   " INNER JOIN EST_PROD_CPL ON EST_PROD_CPL.CD_EMP = EST_NF_ENT_IT.CD_EMP"
                   " AND EST_PROD_CPL.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL AND EST_PROD_CPL.CD_PROD = "
                   "EST_NF_ENT_IT.CD_PROD"
                   " INNER JOIN V_APURA_ICMS ON V_APURA_ICMS.CD_EMP = EST_NF_ENT.CD_EMP"
                   " AND V_APURA_ICMS.CD_FILIAL = EST_NF_ENT.CD_FILIAL AND V_APURA_ICMS.CD_NF = "
                   "EST_NF_ENT.CD_NF"
                   " INNER JOIN EST_NF_SERIE ON EST_NF_SERIE.CD_EMP = EST_NF_ENT.CD_EMP"
                   " AND EST_NF_SERIE.CD_NF_SERIE = EST_NF_ENT.CD_NF_SERIE"
                   " INNER JOIN GLB_MOV_OP ON GLB_MOV_OP.CD_MOV_OP = EST_NF_ENT.CD_NT_MOV"
                   " LEFT JOIN EST_NF_ENT_EF_NF_CTR_NF ON EST_NF_ENT_EF_NF_CTR_NF.CD_EMP = EST_NF_ENT.CD_EMP"
                   " AND EST_NF_ENT_EF_NF_CTR_NF.CD_FILIAL = EST_NF_ENT.CD_FILIAL"
                   " AND EST_NF_ENT_EF_NF_CTR_NF.CD_NF_ENT = EST_NF_ENT.CD_NF"
                   " WHERE EST_NF_ENT.CD_EMP = " +
                   std::to_string(gCodEmpresa) + " AND EST_NF_ENT.CD_FILIAL IN (" + FiliaisSql(f) + ") AND " +
                   PeriodoSql("EST_NF_ENT.DT_ENT", o) +
                   " AND V_APURA_ICMS.TIPO = 0 AND GLB_MOV_OP.TP_MOV = 45";
        },
        FormaFiliais().ordenada("EST_NF_ENT.CD_NF, EST_NF_ENT.CD_FILIAL, EST_NF_ENT_IT.CD_IT",
                                "CD_DOC, CD_FILIAL, CD_IT_ORDEM"));
}

std::string SqlLivroE105(long long filial, long long nrDoc, const DataHora& entrada, std::optional<long long> cdNf)
{
    return "SELECT CFOP, VLR_CONTAB, VLR_BASE_ICMS, ALIQ_ICMS, VLR_ICMS, VLR_ISENTO, VLR_OUTRAS_DESPESAS"
           " FROM V_EST_ANALISE_CFOP WHERE CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND CD_FILIAL = " + std::to_string(filial) +
           " AND NR_DOC = " + std::to_string(nrDoc) + (cdNf ? " AND CD_NF = " + std::to_string(*cdNf) : "") +
           " AND TIPO = 'ENTRADA' AND " + PeriodoDiasSql("DT_ENT", entrada, entrada) + " ORDER BY CFOP";
}

Registro RegistroLivroE100(const db::Leitor& rs)
{
    const std::string onde = NotaEnergiaLivro(rs);
    const long long sts = ExigeValor(rs["STS_NF"], onde).inteiro();
    const bool cancelada = sts == 1;
    auto valor = [&](const char* coluna) {
        return cancelada ? std::string()
                         : formataValor(NaoNegativoLivro(DecimalExigido(rs, coluna, onde), coluna, "da " + onde));
    };
    Registro r("E100");
    r.campo("0")
        .campo(rs["IND_EMIT"].textoOu(""))
        .campo(sts == 0 ? rs["TIPO_PART"].textoOu("") + rs["CD_ORIG"].textoOu("") : std::string())
        .campo("06")
        .campo(cancelada ? "02" : "00")
        .campo(SerieLivro(rs["SERIE"].textoOu(""), onde, kTamanhoSerieEnergiaLivro))
        .campoVazio()
        .campo("99")
        .campo(rs["NR_DOC"].textoOu(""))
        .campoData(ExigeValor(rs["DT_EMI_NF"], onde).dataHora())
        .campoVazio()
        .campoData(ExigeValor(rs["DT_ENT_SAI"], onde).dataHora())
        .campo(rs["CONSUMO_ENERGIA_ACIMA_2000_KWH"].inteiroOu(0) == 1 ? "41" : "40")
        .campoVazio()
        .campo(valor("VLR_NF"))
        .campo(cancelada ? std::string("00") : valor("VLR_BASE_ICMS_CAB"))
        .campo(valor("VLR_ICMS_CAB"))
        .campo(valor("VLR_ISENTAS_CAB"))
        .campo(valor("VLR_OUTRAS_DESP_CAB"))
        .campoVazio();
    return r;
}

void GeraReg_Livro_E100_LancamentoFiscalEnergia(ContextoGeracao& g, const OpcoesGeracao& o,
                                                const std::string& filiais, TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: Notas Fiscais de Entrada de Energia Elétrica - Pesquisando... Filial(is) " +
                    filiais);
    // a bill per row, its E105 read beside it: the month's bills kept on disk, one row in memory
    const std::string sql = SqlLivroE100(o, filiais);
    db::Leitor rs = AbreLeitorGuardado(sql, true);
    if (!rs.eof()) {
        tela.iniciaProgresso(TotalLinhas(sql, rs));
        tela.LBL_STATUS("Registro: Notas Fiscais de Entrada de Energia Elétrica - Gerando... Filial " +
                        formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000"));
    }
    std::optional<std::pair<long long, long long>> documento;
    std::optional<bool> comChave; // whether the analysis view holds CD_NF, read at the first E105
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        const std::string onde = NotaEnergiaLivro(rs);
        const std::pair<long long, long long> chave{ExigeValor(rs["CD_FILIAL"], onde).inteiro(),
                                                    ExigeValor(rs["CD_DOC"], onde).inteiro()};
        if (documento == chave) continue;
        documento = chave;
        escreveLinha(g, RegistroLivroE100(rs));
        if (rs["STS_NF"].inteiro() != 0) continue;
        if (!comChave) comChave = colunasAnalise(onde);
        db::Recordset cfops = AbreConsulta(
            SqlLivroE105(chave.first, ExigeValor(rs["NR_DOC"], onde).inteiro(),
                         ExigeValor(rs["DT_ENT_SAI"], onde).dataHora(),
                         *comChave ? std::optional<long long>(chave.second) : std::nullopt),
            true);
        if (cfops.eof()) continue;
        std::string cfop;
        std::vector<Decimal> valores;
        escreveLinha(g, registroE105(cfops, "análise por CFOP da " + onde, cfop, valores));
        AcumulaTotaisIcmsLivro(g, cfop, '0', valores);
    }
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
