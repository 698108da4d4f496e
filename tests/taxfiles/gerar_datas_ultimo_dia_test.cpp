// A date of the month's last day that the embedded engine holds with "T" (its CONVERT style 126) or with
// fractional seconds belongs to that day in every period filter of the GIA, the SPED file and the book:
// moved to the last day in those forms, a document gives the file it gives as a plain date there.
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

struct Execucao {
    std::string nome;
    std::vector<std::string> args; // without --root
    std::string pasta;             // under <root>/C
    std::string sql;               // "<DATA>" for the date
};

std::string comData(std::string sql, const std::string& data)
{
    for (std::size_t p; (p = sql.find("<DATA>")) != std::string::npos;)
        sql.replace(p, 6, "'" + data + "'");
    return sql;
}

// The GIA's CR01 carries the time of the run: the records after it are compared.
std::string semCabecalhoGia(const std::string& bytes)
{
    return bytes.substr(bytes.find("\r\n") + 2);
}

// The run's file for each form of the last day: the same file every time.
void confere(const Execucao& e)
{
    SCOPED_TRACE(e.nome);
    PastaTemporaria raiz;
    std::vector<std::string> args = {"--root",    raiz.caminho().string(), "--inicio", "01/03/2025", "--fim",
                                     "31/03/2025"};
    args.insert(args.end(), e.args.begin(), e.args.end());
    Saida primeira = gerar(args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.texto;
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_original.db";
    fs::copy_file(banco, original);
    const fs::path pasta = raiz.caminho() / "C" / e.pasta;

    std::string esperado;
    for (const char* data : {"2025-03-31", "2025-03-31T10:00:00", "2025-03-31 10:00:00.500"}) {
        SCOPED_TRACE(data);
        alteraBanco(original, banco, comData(e.sql, data));
        Saida s = gerar(args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> nomes = publicados(pasta);
        ASSERT_EQ(nomes.size(), 1u) << ::testing::PrintToString(nomes);
        std::string bytes = leBytes(pasta / nomes.front());
        if (e.nome == "GIA") bytes = semCabecalhoGia(bytes);
        if (esperado.empty())
            esperado = bytes;
        else
            EXPECT_EQ(bytes, esperado);
    }
}

} // namespace

TEST(GerarDatasUltimoDia, ADateWithTimeOnTheLastDayIsCountedInItsDay)
{
    const Execucao execucoes[] = {
        {"GIA",
         {"--tipo", "gia", "--grupo", "2", "--filiais", "3"},
         "GIA",
         "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = <DATA> WHERE CD_FILIAL = 3 AND NR_DOC = 3501"},
        {"SPED",
         {"--tipo", "sped", "--grupo", "1", "--filiais", "1"},
         "SPED_FISCAL",
         "UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = <DATA> WHERE CD_FILIAL = 1 AND DT_ENT_SAI = "
         "'2025-03-25'"},
        // the book's invoice 1503 reaches E020 and the E360 totals
        {"livro",
         {"--tipo", "livro", "--grupo", "1", "--filiais", "1"},
         "LIVRO_FISCAL",
         "UPDATE EST_NF_SAI SET DT_EMI_NF = <DATA> WHERE CD_FILIAL = 1 AND CD_NF = 1503"},
    };
    for (const Execucao& e : execucoes)
        confere(e);
}
