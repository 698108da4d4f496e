// The block sequence of a complete SPED Fiscal file.
#include "taxfiles/sped/sequencia_sped.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/abertura_sql.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/naturezas.h"
#include "taxfiles/sped/block0/observacoes.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/block0/unidades.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/block1/bloco_1.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/blockC/ecf_energia.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/nfce.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/blockD/bloco_d.h"
#include "taxfiles/sped/blockE/apuracao.h"
#include "taxfiles/sped/blockE/apuracao_sql.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/blockK/bloco_k.h"
#include "taxfiles/sped/bloco9.h"
#include "taxfiles/sped/reg_0460.h"

#include <algorithm>

namespace ambrel::fiscal {

namespace {

void linha(ContextoGeracao& g, const char* id, std::initializer_list<std::string> campos)
{
    Registro r(id);
    for (const auto& c : campos)
        r.campo(c);
    escreveLinha(g, r);
}

// A closer: the block's lines so far plus the closer itself.
void fechaBloco(ContextoGeracao& g, char bloco)
{
    std::string id = std::string(1, bloco) + "990";
    linha(g, id.c_str(), {std::to_string(g.qtdLinBloco(bloco) + 1)});
}

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

} // namespace

std::string SqlCodigosMG(const std::string& filiais)
{
    return "SELECT ISNULL(TBL_ICMS_AJUSTES.COD_AJUSTE, '') AS COD_AJ_C197, "
           "ISNULL(TBL_ICMS_RECEITA.COD_RECEITA, '') AS COD_RECEITA_E250, "
           "ISNULL(REGIME_ESPECIAL_ST, 0) AS FLAG_REGIME_ESPECIAL FROM PRC_FILIAL "
           "LEFT JOIN TBL_ICMS_AJUSTES ON TBL_ICMS_AJUSTES.CD_CTR = PRC_FILIAL.CD_CTR_ST_SPED_F_C197 "
           "LEFT JOIN TBL_ICMS_RECEITA ON TBL_ICMS_RECEITA.CD_CTR = PRC_FILIAL.CD_CTR_COD_RECEITA_E250 "
           "WHERE PRC_FILIAL.CD_EMP = " +
           empresa() + " AND PRC_FILIAL.CD_FILIAL IN  (" + filiais + ")";
}

std::string SqlCodigosSP(const OpcoesGeracao& o, const std::string& filiais)
{
    // each source over a list of branches one part a branch (UniaoFiliaisSql)
    auto parte = [&](const std::string& tabela, const std::string& data, const std::string& condicao,
                     const char* padraoRetidoSai) {
        return UniaoFiliaisSql(filiais, [&](const std::string& lista) {
            return "ISNULL(COD_AJUSTE_ISENT_N_TRIB_OUTROS,'') AS COD_AJUSTE_ISENT_N_TRIB_OUTROS, "
                   "ISNULL(COD_AJUSTE_ICMS_ST_RETIDO_OUTROS,'') AS COD_AJUSTE_ICMS_ST_RETIDO_OUTROS, "
                   "ISNULL(COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI,'') AS COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI, "
                   "ISNULL(COD_AJUSTE_ICMS_ST_RETIDO_OUTROS_SAI," +
                   std::string(padraoRetidoSai) +
                   ") AS COD_AJUSTE_ICMS_ST_RETIDO_OUTROS_SAI, "
                   "ISNULL(BASE_LEGAL_ISENTO_RETIDO,'') AS BASE_LEGAL_ISENTO_RETIDO FROM " +
                   tabela + " INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = " + tabela +
                   ".CD_EMP AND PRC_FILIAL.CD_FILIAL = " + tabela + ".CD_FILIAL WHERE " + tabela +
                   ".CD_EMP = " + empresa() + " AND " + tabela + ".CD_FILIAL IN (" + lista + ") AND " +
                   PeriodoSql(tabela + "." + data, o) + " AND " + condicao;
        });
    };
    return parte("EST_NF_ENT_IT", "DT_ENT", "(EST_NF_ENT_IT.VLR_ISENTO + EST_NF_ENT_IT.VLR_ICMS_SUBS) > 0",
                 "''") +
           "  UNION ALL " +
           parte("EST_NF_SAI_IT", "DT_EMI_NF", "(EST_NF_SAI_IT.VLR_ISENTO + EST_NF_SAI_IT.VLR_ICMS_SUBS) > 0",
                 "''") +
           "  UNION ALL " +
           parte("PDV_VD_IT", "DT_vd", "LTRIM(RIGHT(PDV_VD_IT.CD_TRIB_FC, 2)) IN( '41','90','60')",
                 "'SP90090104'");
}

std::string SqlSondaBlocoC(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    std::string sql = "SELECT TOP 1 CD_EMP FROM #ENTRADAS_C100 WHERE CD_EMP = " + empresa() +
                      " AND CD_FILIAL IN ( " + filiais + ") AND " + PeriodoSql("DT_ENT_SAI", o) +
                      " AND TP_MOV NOT IN (29,47,63)";
    if (g.mGeraExportacao == 0 && g.mEnviaNfeServicosEntC100 == 0) sql += " AND TP_MOV NOT IN (32)";
    // the outputs over a list of branches one part a branch (UniaoFiliaisSql)
    return sql + " UNION ALL " +
           UniaoFiliaisSql(
               filiais,
               [&](const std::string& lista) {
                   std::string saidas = "CD_EMP FROM V_SPED_EST_NF_SAI WHERE CD_EMP = " + empresa() +
                                        " AND CD_FILIAL IN ( " + lista + ") AND " +
                                        PeriodoSql("DT_ENT_SAI", o) + " AND TP_MOV NOT IN (47,45,46,29,63)";
                   if (g.mGeraExportacao == 0) saidas += " AND TP_MOV NOT IN (32) ";
                   // the documents the settings leave out of the output query, each flag read as that query
                   // reads it
                   return saidas + SaidasForaDoArquivoSql(g, o, g.mGeraExportacao, "V_SPED_EST_NF_SAI.");
               },
               FormaFiliais().primeiras(1));
}

namespace {

const char* const kTextoObs993 = "Isentos/Não Tributados,Outros e de ICMS ST";

// The fixed 0460 lines of MG (994) and SP (993) carry their codes as the C195 lines of block C write
// them, three digits; the state rules' codes (six digits) are another text and never collide with them.
// São Paulo's 993 is declared only where a document of block C names it: with its codes found, block 0
// is left open at its end (the position returned; -1 when it was closed) and FechaBloco0SaoPaulo
// settles its last lines once block C is written.
long bloco0(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais, const SondasArquivo& s,
            TelaGeracao& tela)
{
    ResultadoAbertura abertura = GeraReg_Sped_0000_Abertura(g, o, gConexao, g.mFilialAtual);
    if (abertura.LBL_CPF_REG_C460_visivel) tela.LBL_CPF_REG_C460(*abertura.LBL_CPF_REG_C460_visivel);
    CriaTabela_Reg_0460(g);
    GeraReg_Sped_0100_Contabilista(g, gConexao);
    if (g.mCliConsFinalExport == "1" && g.mGeraExportacao == 1)
        GeraReg_Sped_0150_Participantes_Export(g, o, filiais);
    else
        GeraReg_Sped_0150_Participantes(g, o, filiais);
    GeraReg_Sped_0190_Unidade_medida(g, o, filiais);
    GeraReg_Sped_0200_Produtos(g, o, filiais, g.mGeraExportacao, g.mGeraServicoReducaoZ);
    GeraReg_Sped_0400_NaturezaOp(g, o, filiais, g.mGeraExportacao);

    if (g.mUfFilial == "PR" && s.cupomComNota)
        linha(g, "0450", {"999", "REFERENCIA DE CUPONS COM NOTA FISCAL DE SAÍDA"});
    // The codes that the entry documents' C110 lines name, under the conditions of those lines.
    if (g.mUfFilial != "MG" && o.CHK_NF_COMPL_DARE && ExisteEntradaC100Com(g, o, filiais, "POSSUI_DARE"))
        linha(g, "0450", {"DARE", "ICMS SUBSTITUICAO OPERACAO POSTERIOR"});
    if (ExisteEntradaC100Com(g, o, filiais, "CANCEL_FORA_PRAZO"))
        linha(g, "0450", {"CANNFE", "CANCELAMENTO EXTEMPORANEO DE NFE-E"});
    if (g.mUfFilial == "MG" && s.dareEntradas) {
        db::Recordset rs = AbreConsulta(SqlCodigosMG(filiais), true);
        if (!rs.eof()) {
            g.mCodAjC197 = rs["COD_AJ_C197"].textoOu("");
            g.mCodReceitaE250 = rs["COD_RECEITA_E250"].textoOu("");
            g.mRegimeEspecialSt = static_cast<int16_t>(rs["FLAG_REGIME_ESPECIAL"].inteiroOu(0));
            linha(g, "0460",
                  {"994", g.mRegimeEspecialSt == 1 ? "ICMS ST Interna - RE"
                                                   : "ICMS ST Interna - Recolhimento por operação"});
            g.mObs0460Fixas.insert("994");
        }
    }
    // The state rules: the entry group for PR and RO (with the coupon link for PR), the output DIFAL
    // group for GO and MG when DARE output items exist.
    if (g.mUfFilial == "PR" || g.mUfFilial == "RO") {
        GeraReg_Sped_0460_OBS_Ajustes(g, o, filiais, GrupoObs0460::Entradas);
        if (AplicaGrupoObs0460(GrupoObs0460::VincCupom, g.mUfFilial) && s.cupomComNota)
            GeraReg_Sped_0460_OBS_Ajustes(g, o, filiais, GrupoObs0460::VincCupom);
    }
    if ((g.mUfFilial == "GO" || g.mUfFilial == "MG") && s.dareSaidas)
        GeraReg_Sped_0460_OBS_Ajustes(g, o, filiais, GrupoObs0460::DifalSaidas);
    if (g.mUfFilial == "SP") {
        db::Recordset f = AbreConsulta(
            "SELECT TOP 1 ISNULL(FLAG_INF_ISENTOS_OUT_ST,0) FROM PRC_FILIAL WHERE CD_EMP = " + empresa() +
                " AND CD_FILIAL IN  (" + filiais + ")",
            true);
        g.mInfIsentosOutrosSt = f.eof() ? 0 : static_cast<int16_t>(f.campo(size_t{0}).inteiroOu(0));
        if (g.mInfIsentosOutrosSt == 1) {
            db::Recordset rs = AbreConsulta(SqlCodigosSP(o, filiais), true);
            if (!rs.eof()) {
                g.mCodAjusteIsentoEnt = rs["COD_AJUSTE_ISENT_N_TRIB_OUTROS"].textoOu("");
                g.mCodAjusteStRetidoEnt = rs["COD_AJUSTE_ICMS_ST_RETIDO_OUTROS"].textoOu("");
                g.mCodAjusteIsentoSai = rs["COD_AJUSTE_ISENT_N_TRIB_OUTROS_SAI"].textoOu("");
                g.mCodAjusteStRetidoSai = rs["COD_AJUSTE_ICMS_ST_RETIDO_OUTROS_SAI"].textoOu("");
                // the writers of block C give their pairs; the line waits for them
                g.mObs0460Fixas.insert("993");
                return g.mNumArquivo ? g.mNumArquivo->posicao() : -1;
            }
        }
    }
    fechaBloco(g, '0');
    return -1;
}

// Block 0's last lines at `posicao`, left open by bloco0: São Paulo's 0460 993 when a C195 of block C
// names it, and the closer counting it.
void FechaBloco0SaoPaulo(ContextoGeracao& g, long posicao)
{
    std::vector<Registro> linhas;
    if (g.mObsC195Escritas.contains("993"))
        linhas.push_back(Registro("0460").campo("993").campo(kTextoObs993));
    else
        g.mObs0460Fixas.erase("993");
    linhas.push_back(Registro("0990").campo(
        std::to_string(static_cast<long>(g.qtdLinBloco('0')) + static_cast<long>(linhas.size()) + 1)));
    insereLinhas(g, posicao, linhas);
}

void blocoB(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    if (!versaoTextoAcima(g.mCodVersao, "012")) return;
    if (g.mGeraBlocoB == 1) {
        // The probe also counts service documents no block B writer writes: the opener says what the
        // block holds once it is written.
        const long posicaoB001 = g.mNumArquivo ? g.mNumArquivo->posicao() : -1;
        linha(g, "B001", {"0"});
        GeraReg_Sped_B020_Nota_Fiscal_Servico(g, o, filiais, g.mGeraExportacao);
        GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(g, o, filiais);
        GeraReg_Sped_B440_TotaisValoresRetidos(g, o, filiais);
        if (g.qtdLinBloco('B') == 1) g.mNumArquivo->substitui(posicaoB001, Registro("B001").campo("1"));
        fechaBloco(g, 'B');
    } else {
        linha(g, "B001", {"1"});
        fechaBloco(g, 'B');
    }
}

void blocoC(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    bool temDocumentos = !AbreConsulta(SqlSondaBlocoC(g, o, filiais), true).eof();
    // The opener goes out with the probe's answer; once the block is written its indicator is set to
    // what the block really holds (the probe does not see coupons or SAT sales).
    const long posicaoC001 = g.mNumArquivo ? g.mNumArquivo->posicao() : -1;
    linha(g, "C001", {temDocumentos ? "0" : "1"});
    GeraReg_Sped_C100_MovimentoFiscal_Entrada(g, o, filiais, g.mGeraExportacao);
    GeraReg_Sped_C100_MovimentoFiscal_Saida(g, o, filiais, g.mGeraExportacao);
    if (g.mGeraExportacao == 1) {
        GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(g, o, filiais);
    } else {
        LeGeraSpedXml(g);
        if (g.mGeraSpedXml > 0) GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(g, o, filiais);
        if (o.CHK_SAT_INCLUI)
            GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(g, o, filiais);
        else
            GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(g, o, filiais);
    }
    GeraReg_Sped_C400_EquipamentoECF(g, o, filiais, g.mGeraServicoReducaoZ);
    GeraReg_Sped_C500_NF_Energia_Agua(g, o, filiais, g.mGeraExportacao);
    GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(g, o, filiais);
    const bool escreveuRegistros = g.qtdLinBloco('C') > 1;
    if (escreveuRegistros != temDocumentos)
        g.mNumArquivo->substitui(posicaoC001, Registro("C001").campo(escreveuRegistros ? "0" : "1"));
    fechaBloco(g, 'C');
}

// MG with a saved MG row: the DARE obligation of the month's C197 lines is the saved row's to carry. A
// row that carries none (saved before the DARE was keyed) would drop it from E210 and E250: the file
// stops; any other difference publishes with a warning naming both amounts.
void ConfereDareSalvoMG(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const MesApuracao m = MesApuracaoDe(o);
    db::Recordset salvo = AbreConsulta(
        "SELECT SUM(ISNULL(CTB_APURA_ICMS_ST.DEB_ESP_ST, 0)) AS DEB_ESP_ST FROM CTB_APURA_ICMS_ST WHERE " +
            FiltroApuracao("CTB_APURA_ICMS_ST", m, filiais, "MES_APURAC", "ANO_APURAC") +
            " AND CTB_APURA_ICMS_ST.UF = 'MG'",
        true);
    const Decimal debEsp = salvo.eof() ? Decimal(0) : salvo["DEB_ESP_ST"].decimalOu(Decimal(0));
    const bool obrigacao =
        !AbreConsulta("SELECT TOP 1 CTB_APURA_ICMS_RECOLHER_ST.CD_FILIAL FROM CTB_APURA_ICMS_RECOLHER_ST WHERE " +
                          FiltroApuracao("CTB_APURA_ICMS_RECOLHER_ST", m, filiais) +
                          " AND CTB_APURA_ICMS_RECOLHER_ST.UF = 'MG'",
                      true)
             .eof();
    std::string periodo = MesReferencia(m.mes, m.ano);
    periodo.insert(2, "/");
    const std::string dare = formataValor(g.mVlIcmsStDare);
    if (debEsp.zero() && !obrigacao)
        throw ErroSistema(kErroBancoDados,
                          "Apuração do ICMS-ST de MG (CTB_APURA_ICMS_ST) da(s) filial(is) " + filiais + " em " +
                              periodo + " gravada sem o DARE: os C197 do mês somam " + dare +
                              " de ICMS-ST por DARE, e o E210 e o E250 sairiam sem essa obrigação. Refaça a "
                              "apuração do ICMS-ST do mês. O arquivo não foi gerado.",
                          "GeraReg_Sped_E200_Apuracao_ST");
    if (debEsp != g.mVlIcmsStDare && g.mNumArquivo)
        g.mNumArquivo->avisa({0, "E210", "DEB_ESP",
                              "a apuração do ICMS-ST de MG gravada (CTB_APURA_ICMS_ST) tem " + formataValor(debEsp) +
                                  " de débitos especiais; os C197 do mês somam " + dare + " de ICMS-ST por DARE",
                              "apuração de " + periodo, true});
}

void blocoE(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    g.mQtdLinBloco['E'] = 0;
    g.mQtdReg["E200"] = 0;
    g.mQtdReg["E210"] = 0;
    g.mQtdReg["E250"] = 0;
    GeraReg_Sped_E100_Apuracao(g, o, filiais);
    GeraReg_Sped_E111_Ajustes_Apuracao(g, o, filiais);
    GeraReg_Sped_E116_Obrigacoes(g, o, filiais);
    // Every state with a saved ST apuração has its group, an MG branch's too; an MG branch without a
    // saved MG row writes its own state's group from the DARE total of its entries' C197 lines.
    const std::vector<std::string> ufsSt = GeraReg_Sped_E200_Apuracao_ST(g, o, filiais);
    const bool mgSalva = std::find(ufsSt.begin(), ufsSt.end(), "MG") != ufsSt.end();
    if (g.mUfFilial == "MG" && mgSalva && g.mVlIcmsStDare > Decimal(0) && g.qtdReg("C197") > 0)
        ConfereDareSalvoMG(g, o, filiais);
    if (g.mUfFilial == "MG" && !mgSalva && g.mVlIcmsStDare > Decimal(0) && g.qtdReg("C197") > 0) {
        DataHora ini = LeData(o.MSK_DT1), fim = LeData(o.MSK_DT2);
        std::string valor = formataValor(g.mVlIcmsStDare);
        linha(g, "E200", {"MG", formataData(ini), formataData(fim)});
        escreveLinha(g, Registro("E210")
                            .campo("1")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo("0")
                            .campo(valor));
        linha(g, "E250",
              {"001", valor, formataData(fim.maisDias(9)), g.mCodReceitaE250, "", "", "", "",
               o.MSK_DT2.substr(3, 2) + o.MSK_DT2.substr(o.MSK_DT2.size() - 4)});
    }
    if (versaoTextoAcima(g.mCodVersao, "009")) GeraReg_Sped_E300_Difal(g, o, filiais);
    fechaBloco(g, 'E');
}

} // namespace

void GeraBlocos_Sped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                     const SondasArquivo& sondas, TelaGeracao& tela)
{
    const long fimBloco0 = bloco0(g, o, filiais, sondas, tela);
    blocoB(g, o, filiais);
    blocoC(g, o, filiais);
    if (fimBloco0 >= 0) FechaBloco0SaoPaulo(g, fimBloco0);

    GeraReg_Sped_Bloco_D(g, o, filiais);
    fechaBloco(g, 'D');

    blocoE(g, o, filiais);

    linha(g, "G001", {"1"});
    fechaBloco(g, 'G');

    if (o.CHK_INVENT || o.CHK_INVENTARIO_TRIB || g.mFilialNaoOptanteRotRS == 1) {
        GeraReg_Sped_Bloco_H(g, o, filiais);
    } else {
        linha(g, "H001", {"1"});
        fechaBloco(g, 'H');
    }

    const int versao = numeroVersao(g.mCodVersao);
    if (o.CHK_BLOCO_K) {
        GeraReg_Sped_Bloco_K(g, o, filiais);
    } else if (versao >= 10) {
        linha(g, "K001", {"1"});
        fechaBloco(g, 'K');
    }

    if (versao < 6) {
        linha(g, "1001", {"1"});
    } else {
        linha(g, "1001", {"0"});
        GeraReg_Sped_1010_Obrigatoriedade(g, o, filiais);
    }
    if (g.mFilialNaoOptanteRotRS == 1)
        GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(g, o, filiais);
    if (versao < 16 && o.OPT_IND_CART_SIM) GeraReg_Sped_1600_Total_Op_Cartao(g, o, filiais);
    if (versao >= 17 && o.OPT_IND_CART_SIM) GeraReg_Sped_1601_Pagamentos_Eletronicos(g, o, filiais);
    fechaBloco(g, '1');

    GeraReg_Sped_9900_Totalizadores(g);
}

} // namespace ambrel::fiscal
