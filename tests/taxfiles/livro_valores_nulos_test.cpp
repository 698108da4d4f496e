// The electronic book of the Federal District run by `gerar` on a copy of the demo database in which one
// row holds a NULL that a writer would read as 0, as "none" or through an inner join that drops it:
// the apuração's adjustments, the fiscal entries' movement, series and amounts, the DAR part's rows,
// the reductions Z and their rate rows, and the energy invoice's analysis by CFOP. The run stops before publishing, naming column, document and branch in one phrase,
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
    const std::string saida = "do documento NF de saída ";
    const std::string entrada = "do documento NF de entrada ";
    const std::vector<CasoGerar> recusas = {
        // the adjustments of E340
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET MES = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "coluna MES do documento ajuste da apuração do ICMS, controle 1 da filial 1"},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET CD_CTR_AJUSTE = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "coluna CD_CTR_AJUSTE do documento ajuste da apuração do ICMS do mês 03/2025, controle 1 da filial 1"},
        // the fiscal entries' invoices, the registers their inner joins reach, and the DAR part
        {"UPDATE EST_NF_ENT SET CD_NT_MOV = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101",
         "coluna CD_NT_MOV " + entrada + "5501 série 1 da filial 1"},
        {"UPDATE EST_NF_SAI SET CD_NF_SERIE = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501",
         "coluna CD_NF_SERIE " + saida + "1501 da filial 1"},
        {"UPDATE EST_NF_SAI SET VLR_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1503",
         "coluna VLR_ICMS " + saida + "1503 série 1 da filial 1"},
        {"UPDATE GLB_MOV_OP SET TP_MOV = NULL WHERE CD_MOV_OP = 2",
         "coluna TP_MOV de GLB_MOV_OP (CD_NT_MOV 2) " + saida + "1501 série 1 da filial 1"},
        {"UPDATE EST_NF_ENT_DAR_IT SET CD_TRIB = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106",
         "coluna CD_TRIB do documento NF de entrada com DAR 5620 série 1 da filial 1"},
        {"UPDATE V_EST_NF_ENT SET CD_MOV_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 106 AND CD_PROD = 1002",
         "coluna CD_MOV_OP do documento NF de entrada com DAR 5620 série 1 da filial 1"},
        // the reductions Z and their rate rows
        {"UPDATE PDV_MAPA_RESUMO SET CONT_ORD_OP_FIN = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         "coluna CONT_ORD_OP_FIN do documento redução Z 42 da filial 1"},
        {"UPDATE PDV_MAPA_RESUMO_CPL SET TIPO_IMPOSTO = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND TX_ICMS "
         "= 5",
         "coluna TIPO_IMPOSTO do documento redução Z, controle 1 da filial 1"},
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
