// What the fields of the book and the GIA say, tried as a user would: a bad value put into a copy of the
// demo database, run through `gerar`. The run stops, the earlier file stays under its name, and the
// message and the list of inconsistencies name the line, the register and the field (or the writer
// names the branch and the field). The values a sound file may hold are published.
#include "platform/encoding.h"
#include "support/gerar_casos.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

using Caso = CasoGerar;

} // namespace

// The DF book of branch 1 with its service-tax blocks: one case per kind of rule of the book's check.
TEST(GerarDemo, TheBookRefusesWhatItsFieldsMustNotSay)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "livro",
                                           "--grupo",   "1",
                                           "--filiais", "1",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025",
                                           "--opcao",   "CHK_GERAR_ISS=0"};
    const fs::path arquivo = raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    const char* servico = " WHERE CD_FILIAL = 1 AND CD_DOC = 107";
    const std::vector<Caso> recusas = {
        {"UPDATE V_SPED_EST_NF_ENT SET CGC_CPF = '55.776.688/0001-99' WHERE COD_PART = 902",
         "registro 0150, campo CNPJ"},
        {"UPDATE V_SPED_EST_NF_ENT SET CGC_CPF = '529.982.247-26' WHERE COD_PART = 902",
         "registro 0150, campo CPF"},
        {"UPDATE V_SPED_EST_NF_ENT SET INSC_EST = '073000010010900' WHERE COD_PART = 902", "campo IE"},
        {"UPDATE V_SPED_EST_NF_ENT SET INSC_EST = '07.300.001/001-08' WHERE COD_PART = 902",
         "registro 0150, campo IE"},
        // the rate reaches only the totals: the writer names the invoice where it reads it
        {"UPDATE V_SPED_EST_NF_ENT SET ALIQ_ICMS = 10 WHERE CD_FILIAL = 1 AND CD_DOC = 107 AND NUM_ITEM = 2",
         "filial 001, nota fiscal de serviço 3101 (CD_DOC 107), coluna ALIQ_ICMS"},
        {std::string("UPDATE V_SPED_EST_NF_ENT SET DT_EMI_NF = '2025-04-02'") + servico, "campo DT_DOC"},
        {std::string("UPDATE V_SPED_EST_NF_ENT SET VLR_NF = -350") + servico, "valor negativo"},
    };
    const std::vector<const char*> aceitos = {
        "UPDATE V_SPED_EST_NF_ENT SET CGC_CPF = '529.982.247-25', INSC_EST = 'ISENTO' WHERE COD_PART = 902",
        "UPDATE V_SPED_EST_NF_ENT SET INSC_EST = '07.300.001/001-09' WHERE COD_PART = 902",
    };
    ConfereCasosGerar(args, arquivo, recusas, aceitos, raiz.caminho());
}

// What no database value gives (the writers keep these together), put into the sound book's bytes.
TEST(GerarDemo, TheBookCheckFindsCodesTotalsAndDatesThatDisagree)
{
    PastaTemporaria raiz;
    Saida s = gerar({"--root", raiz.caminho().string(), "--tipo", "livro", "--grupo", "1", "--filiais", "1",
                     "--inicio", "01/03/2025", "--fim", "31/03/2025", "--opcao", "CHK_GERAR_ISS=0"});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string bom =
        leBytes(raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt");
    ASSERT_TRUE(fiscal::ConfereBytesFiscais(bom, fiscal::TipoArquivoFiscal::Livro).aprovado());
    // the E020 of the first C020's document, with another issue date
    std::string datas;
    {
        const std::size_t c = bom.find("\r\n|C020|");
        ASSERT_NE(c, std::string::npos);
        const std::string linha = bom.substr(c + 2, bom.find("\r\n", c + 2) - c - 2);
        std::vector<std::string> f;
        for (std::size_t i = 0, p; (p = linha.find('|', i)) != std::string::npos; i = p + 1)
            f.push_back(linha.substr(i, p - i));
        const std::string chave = "|E020|" + f[2] + "|" + f[3] + "|" + f[4] + "|" + f[5] + "|" + f[6] + "|" +
                                  f[7] + "|" + f[8] + "|";
        const std::size_t e = bom.find("\r\n" + chave);
        ASSERT_NE(e, std::string::npos) << chave;
        datas = bom;
        datas.replace(e + 2 + chave.size(), 8, f[9] == "01032025" ? "02032025" : "01032025");
    }
    struct Bytes {
        std::string arquivo, achado;
    };
    const Bytes casos[] = {
        {trocaCampo(bom, "|B020|0|1|", 4, "FOR999"),
         "registro B020, campo COD_PART: código \"FOR999\" sem registro 0150"},
        {trocaCampo(bom, "|C300|", 3, "9999999999"), "registro C300, campo COD_ITEM"},
        {trocaCampo(bom, "|C020|", 11, "1999"), "registro C020, campo COD_NAT"},
        {trocaCampo(bom, "|E025|", 2, "1999"), "registro E025, campo CFOP: CFOP \"1999\" fora da tabela"},
        {trocaCampo(bom, "|B480|5,00|", 3, "2,60"), "registro B470, campo VL_ISS_ST"},
        {trocaCampo(bom, "|B440|0|", 7, "9,99"), "o total dos B440 de aquisição é"},
        {trocaCampo(bom, "|B490|01|", 3, "1,00"), "registro B490, campo VL_OR"},
        {trocaCampo(bom, "|B430|", 3, "1,00"), "registro B430, campo VL_CONT"},
        {trocaCampo(bom, "|0000|", 7, "31022025"), "registro 0000, campo DT_FIN"},
        {trocaCampo(bom, "|0150|", 12, "0530010"),
         "registro 0150, campo COD_MUN: \"0530010\": não é um município do IBGE"},
        {datas, "registro E020, campo DT_DOC"},
    };
    for (const Bytes& c : casos) {
        SCOPED_TRACE(c.achado);
        ASSERT_FALSE(c.arquivo.empty());
        const fiscal::ResultadoConferencia r =
            fiscal::ConfereBytesFiscais(c.arquivo, fiscal::TipoArquivoFiscal::Livro);
        bool achou = false;
        for (const fiscal::Inconsistencia& i : r.inconsistencias)
            achou = achou || contem(i.texto(), c.achado);
        EXPECT_TRUE(achou) << ::testing::PrintToString(r.inconsistencias.size());
    }
}

// The SP GIA of branch 3: the writer stops at a registration that is not SP's, an interstate detail
// with no state, or a CFOP outside the CFOP table (naming its document).
TEST(GerarDemo, TheGiaRefusesWhatItsRecordsMustNotSay)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "gia",
                                           "--grupo",   "2",
                                           "--filiais", "3",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025"};
    const fs::path arquivo = raiz.caminho() / "C" / "GIA" / "03_2025.prf";
    const std::vector<Caso> recusas = {
        {"UPDATE PRC_FILIAL SET INSC_EST = '110.042.490.115' WHERE CD_FILIAL = 3",
         "Filial 003, campo INSC_EST"},
        {"UPDATE PRC_FILIAL SET INSC_EST = '12|3' || char(10) WHERE CD_FILIAL = 3",
         "Filial 003, campo INSC_EST"},
        {"UPDATE V_EST_ANALISE_CFOP SET CFOP = '5.999' WHERE NR_DOC = 3501",
         "Filial 003, documento de saída 3501, CFOP 5.999: o CFOP não está na tabela de CFOP"},
        {"UPDATE V_EST_ANALISE_CFOP SET UF_DEST = 'EX' WHERE NR_DOC = 3503", "CFOP 6.102, campo UF"},
    };
    ConfereCasosGerar(args, arquivo, recusas, {}, raiz.caminho());
}
