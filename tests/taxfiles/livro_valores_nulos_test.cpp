// The electronic book of the Federal District run by `gerar` on a copy of the demo database in which one
// row holds a NULL that a writer would read as 0, as "none" or through an inner join that drops it:
// the saved apuração and its adjustments, the keys and register flags of the fiscal entries, the
// document views of block C, the fiscal-printer coupons and reductions Z, and the energy invoice's
// analysis by CFOP. The run stops before publishing, naming column, document and branch in one phrase,
// and keeps the earlier file.
#include "support/gerar_casos.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel::teste;

TEST(GerarLivroValoresNulos, ANullTheBookWouldReadSilentlyStopsItNamingColumnDocumentAndBranch)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "livro",
                                           "--grupo",   "1",
                                           "--filiais", "1",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025"};
    const auto arquivo = raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    const std::string saida = "do documento NF de saída, documento ";
    const std::string entrada = "do documento NF de entrada, documento ";
    const std::vector<CasoGerar> recusas = {
        // the saved apuração that E360 writes as it is, and the adjustments of E340
        {"UPDATE CTB_APURA_ICMS SET VLR_OUT_CRED = NULL WHERE CD_FILIAL = 1 AND MES_APURAC = 3",
         "coluna VLR_OUT_CRED do documento apuração CTB_APURA_ICMS, mês 3 da filial 1"},
        {"UPDATE CTB_APURA_ICMS SET VLR_ICMS_SUBS_ENT = NULL WHERE CD_FILIAL = 1 AND MES_APURAC = 3",
         "coluna VLR_ICMS_SUBS_ENT do documento apuração CTB_APURA_ICMS, mês 3 da filial 1"},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET MES = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "coluna MES do documento ajuste da apuração do ICMS, controle 1 da filial 1"},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET CD_CTR_AJUSTE = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "coluna CD_CTR_AJUSTE do documento ajuste da apuração do ICMS, controle 1 da filial 1"},
        // the fiscal entries' invoices and items, and the registers their inner joins reach
        {"UPDATE EST_NF_ENT SET CD_NT_MOV = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101",
         "coluna CD_NT_MOV " + entrada + "101 da filial 1"},
        {"UPDATE EST_NF_SAI SET CD_NF_SERIE = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         "coluna CD_NF_SERIE " + saida + "1501 da filial 1"},
        {"UPDATE EST_NF_SAI SET VLR_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1503",
         "coluna VLR_ICMS " + saida + "1503 da filial 1"},
        {"UPDATE EST_NF_SAI_IT SET CD_NT_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         "coluna CD_NT_OP " + saida + "1501 da filial 1"},
        {"UPDATE EST_NF_ENT_IT SET CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101 AND CD_PROD = 1001",
         "coluna CD_TRIB " + entrada + "101 da filial 1"},
        {"UPDATE EST_NF_ENT_IT SET CD_PROD = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106 AND CD_PROD = 1002",
         "coluna CD_PROD " + entrada + "106 da filial 1"},
        {"UPDATE EST_NF_ENT_DAR_IT SET CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106",
         "coluna CD_TRIB do documento NF de entrada com DAR, documento 106 da filial 1"},
        {"UPDATE V_EST_NF_ENT SET CD_MOV_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106 AND CD_PROD = 1002",
         "coluna CD_MOV_OP do documento NF de entrada com DAR, documento 106 da filial 1"},
        {"UPDATE EST_TRIB SET ICMS = NULL WHERE CD_TRIB = 901",
         "coluna ICMS de EST_TRIB (CD_TRIB 901) " + saida + "1501 da filial 1"},
        {"UPDATE EST_TRIB SET CD_TRIB = NULL WHERE CD_TRIB = 902",
         "Código 902 na coluna CD_TRIB " + saida + "1503 da filial 1 sem cadastro em EST_TRIB"},
        {"UPDATE EST_NF_SERIE SET TP_SR_NFE = NULL WHERE CD_NF_SERIE = 1",
         "coluna TP_SR_NFE de EST_NF_SERIE (CD_NF_SERIE 1) " + saida + "1501 da filial 1"},
        {"UPDATE GLB_MOV_OP SET TP_MOV = NULL WHERE CD_MOV_OP = 2",
         "coluna TP_MOV de GLB_MOV_OP (CD_NT_MOV 2) " + saida + "1501 da filial 1"},
        // the document views of block C
        {"UPDATE V_SPED_EST_NF_ENT SET IND_EMIT = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         "coluna IND_EMIT do documento NF 7710 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET TP_SR_NFE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "coluna TP_SR_NFE do documento NF de saída 1501 da filial 1"},
        {"UPDATE V_SPED_EST_NF_ENT SET TP_FRETE = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         "coluna TP_FRETE do documento NF 7710 da filial 1"},
        {"UPDATE V_SPED_EST_NF_SAI SET CST_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502 AND COD_ITEM = "
         "1003",
         "coluna CST_ICMS do documento NF de saída 1502 da filial 1"},
        // the reductions Z, their rate rows and till, and the coupons of the fiscal printer
        {"UPDATE PDV_MAPA_RESUMO SET VLR_ISSQN = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "coluna VLR_ISSQN do documento redução Z 41 da filial 1"},
        {"UPDATE PDV_MAPA_RESUMO SET CONT_ORD_OP_FIN = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "coluna CONT_ORD_OP_FIN do documento redução Z 42 da filial 1"},
        {"UPDATE PDV_MAPA_RESUMO_CPL SET TIPO_IMPOSTO = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND TX_ICMS "
         "= 5",
         "coluna TIPO_IMPOSTO do documento redução Z, controle 1 da filial 1"},
        {"UPDATE PDV_CX SET NR_SERIE_IMP = NULL WHERE CD_FILIAL = 1 AND CD_CX = 1",
         "coluna NR_SERIE_IMP de PDV_CX (CD_CX 1) do documento redução Z 41 da filial 1"},
        {"UPDATE V_PDV_VD_CAB SET CRZ = NULL WHERE CD_FILIAL = 1 AND CD_VD = 2",
         "coluna CRZ do documento venda 2 da filial 1"},
        {"UPDATE V_PDV_VD_CAB SET VLR_DESC = NULL WHERE CD_FILIAL = 1 AND CD_VD = 2",
         "coluna VLR_DESC do documento venda 2 da filial 1"},
        {"UPDATE PDV_VD_IT SET CD_TRIB_FC = NULL WHERE CD_FILIAL = 1 AND CD_VD = 3",
         "coluna CD_TRIB_FC do documento venda 3 da filial 1"},
        // the energy invoice's analysis by CFOP, which E105 finds by kind
        {"UPDATE V_EST_ANALISE_CFOP SET TIPO = NULL WHERE CD_FILIAL = 1 AND NR_DOC = 88120",
         "coluna TIPO do documento NF 88120 da filial 1"},
    };
    // NULLs the book reads as the writers' queries say (ISNULL, "0 when missing", "1 when ... is 1") or
    // as "none" publish
    const std::vector<const char*> aceitos = {
        "UPDATE EST_NF_SERIE SET ESPC = NULL WHERE CD_NF_SERIE = 41",
        "UPDATE EST_PROD_CPL SET CONSUMO_ENERGIA_ACIMA_2000_KWH = NULL WHERE CD_PROD = 1090",
        "UPDATE V_SPED_EST_NF_SAI SET POSSUI_DUPL = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
        "UPDATE V_SPED_EST_NF_SAI SET COD_NCM = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502",
        "UPDATE V_PDV_VD_CAB SET CGC_CPF = NULL WHERE CD_FILIAL = 1 AND CD_VD = 3",
    };
    ConfereCasosGerar(args, arquivo, recusas, aceitos, raiz.caminho());
}
