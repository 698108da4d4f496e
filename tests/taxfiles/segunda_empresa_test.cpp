// A second company in the demo database (tests/support/segunda_empresa.h): company 1's runs through
// `gerar` ask, say and write byte for byte what they do on the plain demo, whatever company 2 holds.
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "support/segunda_empresa.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ambrel;
using teste::contem;
using teste::gerar;
using teste::Saida;
namespace fs = std::filesystem;

namespace {

// What a run leaves: its exit status, what it printed (the root's path left out) and every file it wrote
// under C/ (files and lists of problems), by path; the GIA's header without the moment it was written.
struct Resultado {
    int codigo = -1;
    std::string texto;
    std::map<std::string, std::string> arquivos;
};

// A root with the demo database made by gerar, its database kept aside to start each case from.
class Raiz {
  public:
    explicit Raiz(bool segundaEmpresa)
    {
        Saida s = gerar({"--root", raiz_.caminho().string(), "--tipo", "gia", "--grupo", "2", "--filiais",
                         "3", "--inicio", "01/03/2025", "--fim", "31/03/2025"});
        EXPECT_EQ(s.codigo, 0) << s.texto;
        if (segundaEmpresa) teste::AcrescentaSegundaEmpresa(banco());
        fs::copy_file(banco(), raiz_ / "original.db");
    }

    // The database as made, with the case's statements (company 1's side of the case) when there are any.
    void prepara(const std::string& sql)
    {
        if (sql.empty())
            fs::copy_file(raiz_ / "original.db", banco(), fs::copy_options::overwrite_existing);
        else
            teste::alteraBanco(raiz_ / "original.db", banco(), sql);
    }

    // A run on an empty C/: what it leaves is its own.
    Resultado roda(const std::vector<std::string>& args)
    {
        fs::remove_all(raiz_ / "C");
        std::vector<std::string> a = {"--root", raiz_.caminho().string()};
        a.insert(a.end(), args.begin(), args.end());
        Saida s = gerar(a);
        Resultado r{s.codigo, s.texto, {}};
        for (std::size_t p; (p = r.texto.find(raiz_.caminho().string())) != std::string::npos;)
            r.texto.replace(p, raiz_.caminho().string().size(), "<raiz>");
        if (fs::exists(raiz_ / "C"))
            for (const auto& e : fs::recursive_directory_iterator(raiz_ / "C"))
                if (e.is_regular_file()) {
                    std::string bytes = teste::leBytes(e.path());
                    if (e.path().extension() == ".prf" && bytes.size() > 18) bytes.replace(4, 14, 14, '#');
                    r.arquivos[fs::relative(e.path(), raiz_.caminho()).string()] = bytes;
                }
        return r;
    }

  private:
    fs::path banco() const { return raiz_ / "dados" / "demo.db"; }
    teste::PastaTemporaria raiz_;
};

struct Execucao {
    std::vector<std::string> args;
    int codigo;           // on the plain demo
    std::string mensagem; // part of what the plain demo's run prints
};

struct Caso {
    const char* nome;
    std::string sql; // into both databases before the runs
    std::vector<Execucao> execucoes;
};

// The run says and writes byte for byte what the expected one does.
void confereIgual(const Resultado& r, const Resultado& esperado)
{
    EXPECT_EQ(r.codigo, esperado.codigo) << r.texto;
    EXPECT_EQ(r.texto, esperado.texto);
    EXPECT_EQ(r.arquivos.size(), esperado.arquivos.size());
    for (const auto& [nome, bytes] : esperado.arquivos) {
        auto it = r.arquivos.find(nome);
        if (it == r.arquivos.end())
            ADD_FAILURE() << nome << " não foi escrito";
        else
            EXPECT_TRUE(it->second == bytes) << nome << " difere";
    }
}

std::vector<std::string> mais(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(SegundaEmpresa, CompanyOnesRunsAreThoseOfThePlainDemo)
{
    const std::vector<std::string> marco = {"--inicio", "01/03/2025", "--fim", "31/03/2025"};
    const std::vector<std::string> abril = {"--inicio", "01/04/2025", "--fim", "30/04/2025"};
    const auto grupo1 = mais({"--tipo", "sped", "--grupo", "1", "--filiais", "1,2"}, marco);
    const auto grupo2 = mais({"--tipo", "sped", "--grupo", "2", "--filiais", "3,4,5,6"}, marco);
    const auto livro = mais({"--tipo", "livro", "--grupo", "1", "--filiais", "1,2"}, marco);
    const std::vector<std::string> blocoK = {"--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1"};
    const std::string sucesso = "LBL_STATUS: Exportação concluída com ";
    const std::string semRegistros = "LBL_STATUS: Não há registros para estes parâmetros.";
    const std::string semMovimento = "Filial(is) 2 concluída com sucesso.";
    const Caso casos[] = {
        // every file of the demo month; "sem movimento" refused for branches with movement
        {"mês do demo",
         "",
         {{grupo1, 0, sucesso},
          {grupo2, 0, sucesso},
          {mais(grupo1, blocoK), 0, sucesso},
          {mais(grupo2, blocoK), 0, sucesso},
          {livro, 0, sucesso},
          {mais({"--tipo", "gia", "--grupo", "2", "--filiais", "3"}, marco), 0, "Registros encontrados."},
          {mais(grupo1, {"--sem-movimento"}), 1, "a filial 1 tem movimento no período"}}},
        // only company 2 moves in April: nothing with movement, the files without movement as on the demo
        {"mês só da outra empresa",
         "",
         {{mais({"--tipo", "sped", "--grupo", "1", "--filiais", "1,2"}, abril), 1, semRegistros},
          {mais({"--tipo", "livro", "--grupo", "1", "--filiais", "1,2"}, abril), 1, semRegistros},
          {mais({"--tipo", "sped", "--grupo", "1", "--filiais", "1,2", "--sem-movimento"}, abril), 0,
           semMovimento},
          {mais({"--tipo", "livro", "--grupo", "1", "--filiais", "1,2", "--sem-movimento"}, abril), 0,
           semMovimento}}},
        // company 1 groups by CNPJ; company 2 has a branch 7 under branch 1's CNPJ
        {"agrupamento por CNPJ",
         "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', '1')",
         {{grupo1, 0, sucesso}, {grupo2, 0, sucesso}}},
        // a description changed in the month: 0205 takes company 1's audit row only
        {"0205",
         "INSERT INTO EST_PROD_AUDIT (CD_EMP, CD_PROD, DT_ULT_ATU, DT_CAD_AUDIT, DS_PROD_ANT, DS_PROD) "
         "VALUES "
         "(1, 1001, '2025-03-05', '2025-03-05', 'DIPIRONA ANTIGA', 'DIPIRONA 500MG 10 COMP')",
         {{grupo1, 0, sucesso}}},
        // an XML row of company 1's NFC-e sale: only company 2 writes its NFC-e sales from the XML tables
        {"NFC-e do XML",
         "INSERT INTO TMP_ZBT_CUPONS_ICMS (CD_FILIAL, CD_VD, CD_CX, VLR_DESSCONTO, VLR_BASE_ICMS, VLR_ICMS) "
         "VALUES (1, 6, 4, 0, 10, 1.8)",
         {{grupo1, 0, sucesso}}},
        // RS output 4403 returned (5411) with a C186 row of its own; company 2's row under the key "4-4403"
        // stays out, and so do its C185 rows in 1250/1255
        {"C186 na chave 4-4403",
         "UPDATE V_SPED_EST_NF_SAI SET CFOP = '5411' WHERE CD_EMP = 1 AND CD_FILIAL = 4 AND CD_DOC = 4403; "
         "DELETE FROM V_SPED_FISCAL_REG_C185 WHERE CD_EMP = 1 AND CD_FILIAL = 4; "
         "INSERT INTO V_SPED_FISCAL_REG_C186 (CD_EMP, CD_FILIAL, COD_CONTROLE, CD_NF_SAI, DT_EMI_NF_SAI, "
         "CD_IT_SAI, CD_PROD_SAI, CST_ICMS_SAI, CFOP_SAI, COD_MOT_REST_COMPL, QUANT_CONV_SAI, NR_NF_ENT, "
         "CHV_DFE_ENTRADA, DT_ENT, CD_IT_ENTRADA, VL_UNIT_CONV_ENTRADA, VL_UNIT_ICMS_OP_CONV_ENTRADA, "
         "VL_UNIT_BC_ICMS_ST_CONV_ENTRADA, VL_UNIT_ICMS_ST_CONV_ENTRADA, VL_UNIT_FCP_ST_CONV_ENTRADA, "
         "ALIQ_INTERNA_PROD) VALUES (1, 4, '4-4403', 4403, '2025-03-24', 1, 1002, '060', '5411', 'RS400', 1, "
         "4101, '43250311222333000424550010000044031000044035', '2025-03-03', 1, 5.90, 1.02, 8.40, 1.43, 0, "
         "17)",
         {{grupo2, 0, sucesso}}},
    };
    Raiz demo(false), outra(true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        demo.prepara(c.sql);
        outra.prepara(c.sql);
        for (const Execucao& e : c.execucoes) {
            std::string linha;
            for (const std::string& a : e.args)
                linha += a + " ";
            SCOPED_TRACE(linha);
            const Resultado esperado = demo.roda(e.args);
            EXPECT_EQ(esperado.codigo, e.codigo) << esperado.texto;
            EXPECT_TRUE(contem(esperado.texto, e.mensagem)) << esperado.texto;
            confereIgual(outra.roda(e.args), esperado);
        }
    }
}

// The entry procedure stages every company's documents of the file's branches. Company 2's rows there
// that company 1's run would stop on (a NULL amount, item value or entry date, an amount beyond MONEY's
// range, an item code that is no integer, a NULL kind beside a key) are not company 1's: its file is
// byte for byte the one written without them. A staged row of the branches without its company is no
// company's file, and stops the run naming the column.
TEST(SegundaEmpresa, AnotherCompanysStagedEntriesNeverStopCompanyOne)
{
    const std::vector<std::string> grupo1 = {"--tipo", "sped",     "--grupo",    "1",     "--filiais",
                                             "1,2",    "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    // a copy of the first item of company 1's entry `nr` of branch 1 as document 199, number `novo`, with
    // `muda` (SQLite's own SQL: the columns set)
    auto copia = [](const char* nr, const char* novo, const std::string& muda) {
        return std::string("CREATE TEMP TABLE C AS SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_EMP = 1 AND "
                           "CD_FILIAL = 1 AND NR_DOC = ") +
               nr + " AND NUM_ITEM = 1; UPDATE C SET CD_DOC = 199, NR_DOC = " + novo + ", " + muda +
               "; INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM C;";
    };
    struct CasoEntrada {
        const char* nome;
        std::string sql;
        std::vector<std::string> parada; // empty: the run is the one without the row
    };
    const CasoEntrada casos[] = {
        {"VLR_NF NULL", copia("77321", "9902", "CD_EMP = 2, VLR_NF = NULL"), {}},
        {"VLR_IT NULL", copia("77321", "9902", "CD_EMP = 2, VLR_IT = NULL"), {}},
        {"DT_ENT_SAI NULL", copia("77321", "9902", "CD_EMP = 2, DT_ENT_SAI = NULL"), {}},
        {"VLR_NF 1e18", copia("77321", "9902", "CD_EMP = 2, VLR_NF = 1e18"), {}},
        {"COD_ITEM not an integer", copia("77321", "9902", "CD_EMP = 2, COD_ITEM = 'X1'"), {}},
        {"TP_SR_NFE NULL beside its key", copia("5001", "5902", "CD_EMP = 2, TP_SR_NFE = NULL"), {}},
        {"a row without its company",
         copia("77321", "9902", "CD_EMP = NULL"),
         {"Valor nulo na coluna CD_EMP", "NF 9902", "filial 1"}},
    };
    Raiz outra(true);
    outra.prepara("");
    const Resultado esperado = outra.roda(grupo1);
    ASSERT_EQ(esperado.codigo, 0) << esperado.texto;
    for (const CasoEntrada& c : casos) {
        SCOPED_TRACE(c.nome);
        outra.prepara(c.sql);
        const Resultado r = outra.roda(grupo1);
        if (!c.parada.empty()) {
            EXPECT_NE(r.codigo, 0) << r.texto;
            for (const std::string& t : c.parada)
                EXPECT_TRUE(contem(r.texto, t)) << t << "\n" << r.texto;
            continue;
        }
        confereIgual(r, esperado);
    }
}

// The DAR rows of the output invoice an entry returns, which company 1's C101 sums by their destination:
// company 2's row under branch 1's invoice 1501, with its own link to entry 103 and without UF_DESTINO, is
// not company 1's, and company 1's run publishes the demo's file; company 1's own row without it still
// stops the run naming it, beside company 2's.
TEST(SegundaEmpresa, AnotherCompanysDarRowsNeverStopCompanyOne)
{
    const std::vector<std::string> grupo1 = {"--tipo", "sped",     "--grupo",    "1",     "--filiais",
                                             "1",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    const std::string semDestino =
        "UPDATE EST_NF_SAI_DAR SET UF_DESTINO = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501";
    Raiz demo(false), outra(true);
    demo.prepara("");
    const Resultado esperado = demo.roda(grupo1);
    ASSERT_EQ(esperado.codigo, 0) << esperado.texto;

    outra.prepara(semDestino + " AND CD_EMP = 2");
    confereIgual(outra.roda(grupo1), esperado);

    outra.prepara(semDestino + " AND CD_EMP = 1");
    const Resultado parada = outra.roda(grupo1);
    EXPECT_EQ(parada.codigo, 1) << parada.texto;
    EXPECT_TRUE(contem(parada.texto, "94 - Valor nulo na coluna UF_DESTINO do documento NF de saída com DAR, "
                                     "documento 1501 da filial 1"))
        << parada.texto;
}
