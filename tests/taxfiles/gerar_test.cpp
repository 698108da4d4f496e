// The test driver `gerar` run as a process, as a person runs it: the tax-file window on a fixture root
// and on a fresh root with the demo database; its files, its exit status and what it prints.
#include "platform/caminhos.h"
#include "platform/encoding.h"
#include "support/arquivo_sped_completo.h"
#include "support/banco_teste.h"
#include "support/estrutura_gia.h"
#include "support/estrutura_livro.h"
#include "support/estrutura_sped.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/pasta_temporaria.h"
#include "support/referencias_sped.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

using namespace ambrel;
using teste::arquivos;
using teste::contem;
using teste::gerar;
using teste::Saida;
using teste::publicados;
namespace fs = std::filesystem;

namespace {

// The name the assembler gives the file of a branch (group name as the window makes it).
std::string nomeArquivo(const std::string& grupo, int16_t filial, const std::string& dt1,
                        const std::string& dt2, bool exportacao = false)
{
    fiscal::ContextoGeracao g;
    g.mNomeGrupoEconomico = grupo;
    g.mFilialAtual = filial;
    g.mGeraExportacao = exportacao ? 1 : 0;
    fiscal::OpcoesGeracao o;
    o.MSK_DT1 = dt1;
    o.MSK_DT2 = dt2;
    return MapeiaCaminhoWindows(fiscal::CaminhoArquivoSped(g, o)).filename().string();
}

// The run's last status: with success, or with the warnings its files carry and where their lists are
// (the demo month's SPED files have warnings of the guide's conditional fields).
bool exportacaoConcluida(const std::string& texto)
{
    return contem(texto, std::string("LBL_STATUS: ") + fiscal::kMsgExportacaoConcluida) ||
           (contem(texto, "LBL_STATUS: Exportação concluída com ") && contem(texto, " advertência(s); "));
}

// Block 0 of a written file: sound structure and every reference declared. What the structural check
// still finds must belong to the writers of blocks C to 1 that have not landed (their openers and
// required registers), never to block 0 or the closing block.
void confereBloco0(const fs::path& arquivo)
{
    SCOPED_TRACE(arquivo.filename().string());
    std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
    ASSERT_FALSE(linhas.empty());
    for (const std::string& p : teste::confereReferenciasBloco0(linhas))
        ADD_FAILURE() << p;
    for (const std::string& p : teste::confereArquivoSped(arquivo)) {
        bool pendente = false;
        for (const char* r : {"D001", "E001", "E100", "1001", "1010"})
            pendente = pendente || contem(p, r);
        EXPECT_TRUE(pendente) << p;
    }
}

// A root with the fixture database (entry documents, sales, Mapa Resumo of March 2024) and the group
// the window lists.
class Gerar : public ::testing::Test {
  protected:
    explicit Gerar(const std::string& extra = "")
        : banco_(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("geracao.sql") +
                     teste::fixtureSped("grupo_janela.sql") + extra,
                 false)
    {
        // the fixture holds what the run's steps need, not a file's every declaration
        ::setenv("AMBREL_GERAR_SEM_CONFERENCIA", "1", 1);
    }
    ~Gerar() override { ::unsetenv("AMBREL_GERAR_SEM_CONFERENCIA"); }

    Saida roda(std::vector<std::string> extras, const std::string& tipo = "sped",
               const std::string& filiais = "1,2")
    {
        std::vector<std::string> a = {
            "--root",   banco_.raiz().string(), "--tipo", tipo,        "--grupo", "5", "--filiais", filiais,
            "--inicio", "01/03/2024",           "--fim",  "31/03/2024"};
        a.insert(a.end(), extras.begin(), extras.end());
        return gerar(a);
    }
    fs::path pasta() const { return banco_.raiz() / "C" / "SPED_FISCAL"; }
    std::string nome(int16_t filial) const
    {
        return nomeArquivo("GRUPO", filial, "01/03/2024", "31/03/2024");
    }

    teste::BancoTeste banco_;
};

// Branches 1, 3 and 7 share a CNPJ; 3 represents 1 and 7.
class GerarAgrupado : public Gerar {
  protected:
    GerarAgrupado()
        : Gerar("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'USA_AGRUPAMENTO_FILIAL', "
                "'1');"
                "INSERT INTO PRC_FILIAL_agrup (CD_EMP, CD_FILIAL, CD_FILIAL_REP) VALUES (1, 7, 3);")
    {
    }
};

class GerarNfce : public Gerar {
  protected:
    GerarNfce() : Gerar("UPDATE PDV_VD SET FLAG_NFCE = 1 WHERE CD_VD = 1;") {}
};

class GerarSemMapa : public Gerar {
  protected:
    GerarSemMapa()
        : Gerar("INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE) VALUES "
                "(1, 2, 9, 3, '2024-03-05', 0, 0);")
    {
    }
};

} // namespace

TEST_F(Gerar, TwoBranchesWithoutGroupingWriteTwoFiles)
{
    Saida s = roda({});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_TRUE(contem(s.texto, std::string("Confirma a exportação dos registros? -> Sim"))) << s.texto;
    EXPECT_TRUE(contem(s.texto, std::string("LBL_STATUS: ") + fiscal::kMsgExportacaoConcluida)) << s.texto;
    EXPECT_EQ(arquivos(pasta()), (std::vector<std::string>{nome(1), nome(2)}));
    EXPECT_EQ(nome(1), "GRUPO_Filial_001_01-03-2024_a_31-03-2024.txt");
    for (int16_t f : {1, 2}) {
        EXPECT_TRUE(contem(s.texto, "arquivo gerado: " + (pasta() / nome(f)).string())) << s.texto;
        confereBloco0(pasta() / nome(f));
    }
}

TEST_F(GerarAgrupado, GroupingByCnpjWritesOneFileNamedAfterTheRepresentative)
{
    // only branch 1 is ticked: its CNPJ's file takes in 3 and 7 and is named after 3
    Saida s = roda({}, "sped", "1");
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(arquivos(pasta()), std::vector<std::string>{nome(3)});
    confereBloco0(pasta() / nome(3));
}

TEST_F(GerarNfce, NoAtTheNfceTillQuestionWritesNothing)
{
    Saida s = roda({"--resposta", "sim", "--resposta", "nao"});
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(contem(s.texto, std::string(fiscal::kMsgVendasNfce) + " -> Não")) << s.texto;
    EXPECT_FALSE(contem(s.texto, "arquivo gerado")) << s.texto;
    EXPECT_FALSE(contem(s.texto, fiscal::kMsgExportacaoConcluida)) << s.texto;
    EXPECT_TRUE(arquivos(pasta()).empty());
}

TEST_F(GerarSemMapa, MissingMapaResumoStopsWithTheLabelsPrinted)
{
    Saida s = roda({});
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(
        contem(s.texto, "LBL_MAPA: Não foi encontrado Mapa Resumo para a Filial 2 do dia 05, caixa 03"))
        << s.texto;
    EXPECT_TRUE(contem(s.texto, "LBL_MAPA_2: Corrija o(s) registro(s)")) << s.texto;
    EXPECT_TRUE(contem(s.texto, "LBL_MAPA_3: Veja Mapas resumos")) << s.texto;
    // the first branch's file was written before the check of the second stopped the run
    EXPECT_TRUE(contem(s.texto, "arquivo gerado: " + (pasta() / nome(1)).string())) << s.texto;
    EXPECT_EQ(arquivos(pasta()), std::vector<std::string>{nome(1)});
}

TEST_F(Gerar, TheBooksApuracaoCheckStopsWithAMessage)
{
    // the option reaches the window: the book's apuração check stops before any file
    Saida s = roda({"--opcao", "CHK_VALIDA_APURACAO=1"}, "livro");
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(contem(s.texto, "Para geração do arquivo é necessário gravar a apuração")) << s.texto;
    EXPECT_FALSE(contem(s.texto, "concluída com sucesso")) << s.texto;
    EXPECT_FALSE(contem(s.texto, "arquivo gerado")) << s.texto;
    EXPECT_TRUE(arquivos(banco_.raiz() / "C" / "LIVRO_FISCAL").empty());
}

TEST_F(Gerar, GiaWithoutRowsWritesNothing)
{
    Saida s = roda({"--vencimento", "10/04/2024"}, "gia");
    EXPECT_EQ(s.codigo, 1) << s.texto;
    EXPECT_TRUE(contem(s.texto, "Nenhum registro encontrado para os parâmetros informados.")) << s.texto;
    EXPECT_FALSE(contem(s.texto, "arquivo gerado")) << s.texto;
    EXPECT_TRUE(arquivos(banco_.raiz() / "C" / "GIA").empty());
}

TEST_F(Gerar, UsageErrorsExitWithTheUsageLine)
{
    const std::string raiz = banco_.raiz().string();
    const std::vector<std::string> base = {"--root",    raiz,  "--tipo",   "sped",       "--grupo", "5",
                                           "--filiais", "1,2", "--inicio", "01/03/2024", "--fim"};
    const std::vector<std::vector<std::string>> casos = {
        {"--root", raiz, "--tipo", "sped"},                                   // required options missing
        {"--root", raiz, "--tipo", "sped", "--grupo", "5", "--filiais", "1"}, // still no period
        [&] {
            auto a = base;
            a.push_back("31/02/2024");
            return a;
        }(), // no such day
        [&] {
            auto a = base;
            a.push_back("2024-03-31");
            return a;
        }(), // not dd/mm/yyyy
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--x"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--resposta"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--resposta", "talvez"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--inventario", "13/2023"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--opcao", "CHK_NAO_EXISTE=1"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--opcao", "CHK_SEM_MOV=2"});
            return a;
        }(),
        [&] {
            auto a = base;
            a.insert(a.end(), {"31/03/2024", "--vencimento", "31/02/2024"});
            return a;
        }(),
    };
    for (const auto& c : casos) {
        Saida s = gerar(c);
        EXPECT_EQ(s.codigo, 2) << s.texto;
        EXPECT_TRUE(contem(s.texto, "uso: gerar --root DIR")) << s.texto;
    }
    EXPECT_TRUE(arquivos(pasta()).empty());
}

// The demo database's month (db/demo/02_movimento_marco_2025.sql): March 2025, branches 1 and 2 of
// group 1 and branch 3 (which writes the export file) of group 2, on a fresh root. Block 0 of each
// file declares the suppliers and the items of the branch's entry documents.
TEST(GerarDemo, TheDemoMonthWritesASpedFilePerBranch)
{
    teste::PastaTemporaria raiz;
    teste::RaizTemporaria ambiente(raiz.caminho().string()); // for the names the assembler maps
    const fs::path pasta = raiz.caminho() / "C" / "SPED_FISCAL";
    struct Arquivo {
        int16_t filial;
        bool exportacao;
        std::vector<std::string> linhas; // beginnings of lines block 0 must have
    };
    struct Caso {
        std::string grupo, nomeGrupo, filiais;
        std::vector<Arquivo> arquivos;
    };
    const Caso casos[] = {
        {"1",
         "AMBRELCENTROOESTE",
         "1,2",
         {{1, false, {"|0150|FOR-900|", "|0150|FOR-901|", "|0200|1001|", "|0200|1002|", "|0200|1003|"}},
          {2, false, {"|0150|FOR-900|", "|0200|1001|"}}}},
        {"2", "AMBRELSULSUDESTE", "3", {{3, true, {"|0150|FOR-902|", "|0200|1002|"}}}},
    };
    std::set<std::string> esperados;
    for (const Caso& c : casos) {
        Saida s = gerar({"--root", raiz.caminho().string(), "--tipo", "sped", "--grupo", c.grupo, "--filiais",
                         c.filiais, "--inicio", "01/03/2025", "--fim", "31/03/2025"});
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(exportacaoConcluida(s.texto)) << s.texto;
        for (const Arquivo& a : c.arquivos) {
            std::string nome = nomeArquivo(c.nomeGrupo, a.filial, "01/03/2025", "31/03/2025", a.exportacao);
            esperados.insert(nome);
            EXPECT_TRUE(contem(s.texto, "arquivo gerado: " + (pasta / nome).string())) << s.texto;
            confereBloco0(pasta / nome);
            const std::vector<std::string> linhas = teste::leLinhasFiscais(pasta / nome);
            for (const std::string& inicio : a.linhas)
                EXPECT_TRUE(std::any_of(linhas.begin(), linhas.end(),
                                        [&](const std::string& l) { return l.rfind(inicio, 0) == 0; }))
                    << nome << ": " << inicio;
        }
    }
    EXPECT_TRUE(fs::exists(raiz.caminho() / "dados" / "demo.db"));
    const auto escritos = publicados(pasta);
    EXPECT_EQ(std::set<std::string>(escritos.begin(), escritos.end()), esperados);
    EXPECT_TRUE(esperados.count("AMBRELSULSUDESTE_Filial_003_01-03-2025_a_31-03-2025_EXP.txt"));
}

// Every branch of the demo chain has movement in March 2025: each run of a group, with the window's
// defaults and again with the February inventory and block K, exits with success, and every file
// passes the whole-file check, sums included (the demo's data are consistent).
TEST(GerarDemo, EveryBranchOfTheDemoMonthWritesACompleteFile)
{
    struct Grupo {
        std::string codigo, nome, filiais;
        std::vector<int16_t> comArquivo;
    };
    const Grupo grupos[] = {{"1", "AMBRELCENTROOESTE", "1,2", {1, 2}},
                            {"2", "AMBRELSULSUDESTE", "3,4,5,6", {3, 4, 5, 6}}};
    const std::vector<std::vector<std::string>> variantes = {
        {}, {"--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1"}};
    for (const auto& extra : variantes) {
        teste::PastaTemporaria raiz;
        teste::RaizTemporaria ambiente(raiz.caminho().string());
        const fs::path pasta = raiz.caminho() / "C" / "SPED_FISCAL";
        std::set<std::string> esperados;
        for (const Grupo& g : grupos) {
            std::vector<std::string> args = {"--root",    raiz.caminho().string(),
                                             "--tipo",    "sped",
                                             "--grupo",   g.codigo,
                                             "--filiais", g.filiais,
                                             "--inicio",  "01/03/2025",
                                             "--fim",     "31/03/2025"};
            args.insert(args.end(), extra.begin(), extra.end());
            Saida s = gerar(args);
            ASSERT_EQ(s.codigo, 0) << s.texto;
            EXPECT_TRUE(exportacaoConcluida(s.texto)) << s.texto;
            for (int16_t f : g.comArquivo)
                esperados.insert(nomeArquivo(g.nome, f, "01/03/2025", "31/03/2025", f == 3));
        }
        const auto escritos = publicados(pasta);
        EXPECT_EQ(std::set<std::string>(escritos.begin(), escritos.end()), esperados);
        for (const std::string& nome : escritos)
            for (const std::string& p : teste::confereArquivoSpedCompleto(pasta / nome))
                ADD_FAILURE() << nome << (extra.empty() ? "" : " (inventário, bloco K)") << ": " << p;
    }
}

// The demo month's books of the Federal District branches, with movement (also with the service-tax
// blocks and with the inventory of February) and without.
TEST(GerarDemo, TheDemoMonthWritesTheBooksOfBothBranches)
{
    teste::PastaTemporaria raiz;
    const fs::path pasta = raiz.caminho() / "C" / "LIVRO_FISCAL";
    const std::vector<std::string> base = {"--root",    raiz.caminho().string(),
                                           "--tipo",    "livro",
                                           "--grupo",   "1",
                                           "--filiais", "1,2",
                                           "--inicio",  "01/03/2025",
                                           "--fim",     "31/03/2025"};
    const std::vector<std::string> nomes = {"Filial_001_01-03-2025_a_31-03-2025.txt",
                                            "Filial_002_01-03-2025_a_31-03-2025.txt"};
    struct Caso {
        std::vector<std::string> extras;
        std::string mensagem;
    };
    const Caso casos[] = {
        {{}, "Exportação concluída com sucesso."},
        {{"--opcao", "CHK_GERAR_ISS=0"}, "Exportação concluída com sucesso."},
        {{"--inventario", "02/2025"}, "Exportação concluída com sucesso."},
    };
    for (const Caso& c : casos) {
        std::vector<std::string> argumentos = base;
        argumentos.insert(argumentos.end(), c.extras.begin(), c.extras.end());
        SCOPED_TRACE(c.extras.empty() ? std::string("com movimento") : c.extras.front());
        fs::remove_all(pasta);
        Saida s = gerar(argumentos);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, c.mensagem)) << s.texto;
        EXPECT_EQ(arquivos(pasta), nomes);
        for (const std::string& nome : nomes) {
            EXPECT_TRUE(contem(s.texto, "arquivo gerado: " + (pasta / nome).string())) << s.texto;
            for (const std::string& p : teste::confereArquivoLivro(pasta / nome))
                ADD_FAILURE() << nome << ": " << p;
        }
    }
    // "Gerar arquivo sem movimento" for branches with movement would replace the month's books: the run
    // stops before any book, and the books written stay as they are
    std::vector<std::string> antes;
    for (const std::string& nome : nomes)
        antes.push_back(teste::leBytes(pasta / nome));
    std::vector<std::string> semMovimento = base;
    semMovimento.push_back("--sem-movimento");
    Saida s = gerar(semMovimento);
    EXPECT_NE(s.codigo, 0) << s.texto;
    EXPECT_TRUE(contem(s.texto, "a filial 1 tem movimento no período")) << s.texto;
    EXPECT_FALSE(contem(s.texto, "concluída com sucesso")) << s.texto;
    for (std::size_t i = 0; i < nomes.size(); ++i)
        EXPECT_EQ(teste::leBytes(pasta / nomes[i]), antes[i]) << nomes[i];
}

// The demo database's GIA (db/demo/04_gia_marco_2025.sql): branch 3 of group 2, March 2025, due date
// the server's date.
TEST(GerarDemo, TheDemoMonthWritesTheGiaOfTheSaoPauloBranch)
{
    teste::PastaTemporaria raiz;
    Saida s = gerar({"--root", raiz.caminho().string(), "--tipo", "gia", "--grupo", "2", "--filiais", "3",
                     "--inicio", "01/03/2025", "--fim", "31/03/2025"});
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const fs::path arquivo = raiz.caminho() / "C" / "GIA" / "03_2025.prf";
    EXPECT_TRUE(contem(s.texto, "LBL_INF_GIA: 0006 Registros encontrados.")) << s.texto;
    EXPECT_TRUE(contem(s.texto, "LBL_CAMINHO_GIA: " + arquivo.string())) << s.texto;
    EXPECT_TRUE(contem(s.texto, "arquivo gerado: " + arquivo.string())) << s.texto;
    const std::string bytes = teste::leBytes(arquivo);
    EXPECT_EQ(teste::ConfereArquivoGia(bytes), std::vector<std::string>{});
    // The CNPJ's header and its CR07 of exits' ICMS 288,60 less entries' 180,00.
    EXPECT_TRUE(contem(bytes, "\r\n0511004249011411222333000343")) << bytes;
    EXPECT_TRUE(contem(bytes, "\r\n070"
                              "000000000010860"))
        << bytes;
}

// Each bad value a database can hold, put into a copy of the demo database: the run stops ("Arquivo
// não foi gerado."), the file of the earlier run stays byte for byte under its name, no temporary is
// left, and the message names the line, the register and the field of the file's check, or, where a
// writer stops first, the branch and the document or product.
TEST(GerarDemo, ABadValueInTheDatabaseNeverReachesAPublishedFile)
{
    teste::PastaTemporaria raiz;
    const fs::path pasta = raiz.caminho() / "C" / "SPED_FISCAL";
    const std::vector<std::string> args = {"--root", raiz.caminho().string(), "--tipo", "sped", "--grupo", "1",
                                           "--filiais", "1", "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    Saida boa = gerar(args);
    ASSERT_EQ(boa.codigo, 0) << boa.texto;
    const fs::path arquivo = pasta / nomeArquivo("AMBRELCENTROOESTE", 1, "01/03/2025", "31/03/2025");
    const std::string anterior = teste::leBytes(arquivo);
    ASSERT_FALSE(anterior.empty());
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_original.db";
    fs::copy_file(banco, original);

    const std::string comprido(300, '9');
    const char* item = " WHERE CD_FILIAL = 1 AND CD_DOC = 101 AND NUM_ITEM = 1";
    const std::vector<std::string> casos = {
        "UPDATE EST_NF_ENT_IT_SPED SET COD_ITEM = '" + comprido + "'" + item,
        std::string("UPDATE EST_NF_ENT_IT_SPED SET COD_ITEM = NULL") + item,
        "UPDATE EST_NF_ENT_IT_SPED SET CHAVE_NFE = '53 25 X' WHERE CD_FILIAL = 1 AND CD_DOC = 101",
        std::string("UPDATE EST_NF_ENT_IT_SPED SET QT_IT = -120") + item,
        "UPDATE CTB_APURA_ICMS SET VLR_SLD_APURADO = NULL, VLR_ICMS_RECOLHER = NULL, VLR_TOT_DEBITO = NULL "
        "WHERE CD_FILIAL = 1",
        "UPDATE EST_PROD SET DS_PROD = NULL WHERE CD_PROD = 1001; "
        "UPDATE EST_NF_ENT_IT_SPED SET DS_PROD = NULL WHERE COD_ITEM = 1001",
    };
    auto altera = [&](const std::string& sql) { teste::alteraBanco(original, banco, sql); };
    for (const std::string& sql : casos) {
        SCOPED_TRACE(sql.substr(0, 90));
        altera(sql);

        Saida s = gerar(args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        EXPECT_EQ(teste::leBytes(arquivo), anterior);
        const bool conferencia = contem(s.texto, "linha ") && contem(s.texto, "registro ") && contem(s.texto, "campo ");
        const bool escritor = (contem(s.texto, "filial") || contem(s.texto, "Filial")) &&
                              (contem(s.texto, "documento") || contem(s.texto, "produto") || contem(s.texto, "nota") ||
                               contem(s.texto, "item"));
        EXPECT_TRUE(conferencia || escritor) << s.texto;
        for (const std::string& n : arquivos(pasta))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        if (conferencia) {
            EXPECT_TRUE(fs::exists(fiscal::CaminhoInconsistencias(arquivo))) << s.texto;
        }
    }
    // A "|" or a line break at the end of an address is cleaned away with the blank it leaves: the
    // file is published as the sound one.
    for (const char* sql :
         {"UPDATE EST_NF_ENT_IT_SPED SET ENDERECO = 'SIA TRECHO 3 LOTE 625|' WHERE COD_PART = 900",
          "UPDATE EST_NF_ENT_IT_SPED SET ENDERECO = 'SIA TRECHO 3 LOTE 625' || char(10) WHERE COD_PART = 900"}) {
        SCOPED_TRACE(sql);
        altera(sql);
        Saida s = gerar(args);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        const std::string bytes = teste::leBytes(arquivo);
        EXPECT_TRUE(contem(bytes, "|SIA TRECHO 3 LOTE 625|")) << bytes.substr(0, 2000);
        EXPECT_EQ(teste::confereArquivoSpedCompleto(arquivo), std::vector<std::string>{});
    }
    // The database mended, the next run publishes the file and replaces the list of the failed one by
    // that of the file's warnings (the demo month's own).
    fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
    Saida s = gerar(args);
    EXPECT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(teste::leBytes(arquivo), anterior);
    EXPECT_EQ(publicados(pasta), std::vector<std::string>{arquivo.filename().string()});
}

// A NULL where the reading writer requires a value, a row that no date places, or an amount beyond its
// field, put into a copy of the demo database: each kind of file stops naming branch, document and
// column, writes nothing under the final name and keeps the earlier file. A NULL in an optional amount
// (declared NULL, or read through ISNULL) writes the file as a 0 does: byte for byte the earlier one.
TEST(GerarDemo, ANullOrAnUnplacedRowStopsNamingBranchDocumentAndColumn)
{
    teste::PastaTemporaria raiz;
    const std::string r = raiz.caminho().string();
    struct Arquivo {
        std::vector<std::string> args;
        std::vector<fs::path> caminhos;
    };
    const std::map<std::string, Arquivo> tipos = {
        {"sped",
         {{"--root", r, "--tipo", "sped", "--grupo", "1", "--filiais", "1", "--inicio", "01/03/2025", "--fim",
           "31/03/2025"},
          {raiz.caminho() / "C" / "SPED_FISCAL" / nomeArquivo("AMBRELCENTROOESTE", 1, "01/03/2025", "31/03/2025")}}},
        {"livro",
         {{"--root", r, "--tipo", "livro", "--grupo", "1", "--filiais", "1,2", "--inicio", "01/03/2025", "--fim",
           "31/03/2025"},
          {raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt",
           raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_002_01-03-2025_a_31-03-2025.txt"}}},
        {"gia",
         {{"--root", r, "--tipo", "gia", "--grupo", "2", "--filiais", "3", "--inicio", "01/03/2025", "--fim",
           "31/03/2025"},
          {raiz.caminho() / "C" / "GIA" / "03_2025.prf"}}},
        {"sped-k",
         {{"--root", r, "--tipo", "sped", "--grupo", "1", "--filiais", "2", "--inicio", "01/03/2025", "--fim",
           "31/03/2025", "--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1"},
          {raiz.caminho() / "C" / "SPED_FISCAL" /
           nomeArquivo("AMBRELCENTROOESTE", 2, "01/03/2025", "31/03/2025")}}},
        {"sped-sp",
         {{"--root", r, "--tipo", "sped", "--grupo", "2", "--filiais", "3", "--inicio", "01/03/2025", "--fim",
           "31/03/2025"},
          {raiz.caminho() / "C" / "SPED_FISCAL" /
           nomeArquivo("AMBRELSULSUDESTE", 3, "01/03/2025", "31/03/2025", true)}}},
    };
    // The GIA's first line holds the moment of its generation.
    auto conteudo = [](const std::string& tipo, const fs::path& p) {
        std::string b = teste::leBytes(p);
        return tipo == "gia" ? b.substr(std::min(b.size(), b.find("\r\n"))) : b;
    };
    std::map<std::string, std::vector<std::string>> anteriores;
    for (const auto& [tipo, a] : tipos) {
        Saida s = gerar(a.args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        for (const fs::path& p : a.caminhos) {
            anteriores[tipo].push_back(conteudo(tipo, p));
            ASSERT_FALSE(anteriores[tipo].back().empty()) << p;
        }
    }
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_nulos.db";
    fs::copy_file(banco, original);
    auto altera = [&](const std::string& sql) { teste::alteraBanco(original, banco, sql); };
    auto mantidos = [&](const std::string& tipo) {
        const Arquivo& a = tipos.at(tipo);
        for (size_t i = 0; i < a.caminhos.size(); ++i)
            EXPECT_EQ(conteudo(tipo, a.caminhos[i]), anteriores[tipo][i]) << a.caminhos[i];
        for (const fs::path& p : a.caminhos)
            for (const std::string& n : arquivos(p.parent_path()))
                EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    };

    struct Caso {
        const char* tipo;
        std::string sql;
        std::string coluna, documento, filial;
    };
    const Caso casos[] = {
        // SPED: outputs without a date that places them, a NULL total or item amount, an amount beyond
        // its field, a NULL rate their analytic lines group by, an item code beyond any number; entries without a usable date, a NULL
        // total the block B and C writers sum
        {"sped", "UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "DT_ENT_SAI", "1501", "1"},
        {"sped",
         "UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL, DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1502",
         "DT_ENT_SAI", "1502", "1"},
        {"sped", "UPDATE V_SPED_EST_NF_SAI SET VLR_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501", "VLR_NF",
         "1501", "1"},
        {"sped", "UPDATE V_SPED_EST_NF_SAI SET VLR_ICMS_IT = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "VLR_ICMS_IT", "1501", "1"},
        {"sped", "UPDATE V_SPED_EST_NF_SAI SET VLR_ITEM = 1e27 WHERE CD_FILIAL = 1 AND CD_DOC = 1501", "VLR_ITEM",
         "1501", "1"},
        {"sped", "UPDATE V_EST_NF_SAI SET ALIQ_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1502", "ALIQ_ICMS",
         "1502", "1"},
        {"sped",
         "UPDATE V_SPED_EST_NF_SAI SET COD_ITEM = '" + std::string(300, '9') + "' WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "COD_ITEM", "1501", "1"},
        {"sped",
         "UPDATE EST_NF_ENT_IT_SPED SET DT_ENT_SAI = NULL, DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 102",
         "DT_ENT_SAI", "7710", "1"},
        {"sped", "UPDATE EST_NF_ENT_IT_SPED SET VLR_NF = NULL WHERE CD_FILIAL = 1 AND NR_DOC = 3101", "VLR_NF",
         "3101", "1"},
        // an apuração beyond any sum the engine can make
        {"sped", "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 1e35 WHERE CD_FILIAL = 1", "VLR_TOT_DEBITO", "mês 3",
         "1"},
        {"livro", "UPDATE CTB_APURA_ICMS SET VLR_TOT_CREDITO = 1e35 WHERE CD_FILIAL = 2", "VLR_TOT_CREDITO", "mês 3",
         "2"},
        // the ST and the DIFAL/FCP apurações (a sum, an obligation's value), the coupons' sums of the
        // SPED file and of the book, block K's stock of the month's last day, the book's invoice amounts
        // (beyond MONEY's range) and entry items (beyond any sum, or NULL)
        {"sped-sp", "UPDATE CTB_APURA_ICMS_ST SET VLR_RETENCAO_ST = 1e35 WHERE CD_FILIAL = 3",
         "VLR_RETENCAO_ST", "mês 3", "3"},
        {"sped-sp",
         "INSERT INTO CTB_APURA_ICMS_RECOLHER_ST (CD_EMP, CD_FILIAL, CD_CTR, MES, ANO, UF, COD_OBRIGACAO, VALOR, "
         "DT_VENCTO, CD_CTR_RECEITA) VALUES (1, 3, 1, 3, 2025, 'SP', '001', 1e27, '2025-04-09', 902)",
         "VALOR", "mês 3", "3"},
        {"sped", "UPDATE CTB_APURA_ICMS_DIFAL SET VLR_TOT_DEB_FECOP = 1e35 WHERE VLR_TOT_DEBITO > 0",
         "VLR_TOT_DEB_FECOP", "mês 3", "1"},
        {"sped", "UPDATE PDV_VD_IT SET TOT_IT = 1e35 WHERE CD_FILIAL = 1 AND CD_VD = 2", "TOT_IT", "venda 2",
         "1"},
        {"livro", "UPDATE PDV_VD_IT SET TOT_IT = 1e35 WHERE CD_FILIAL = 1 AND CD_VD = 2", "TOT_IT", "venda 2",
         "1"},
        {"sped-k",
         "UPDATE EST_PROD_INVENTARIO SET QT_EST = NULL WHERE CD_FILIAL = 2 AND DT_REF >= '2025-03-31'",
         "QT_EST", "1001", "2"},
        {"livro", "UPDATE V_SPED_EST_NF_SAI SET VLR_NF = 1e27 WHERE CD_FILIAL = 1 AND CD_DOC = 1501",
         "VLR_NF", "1501", "1"},
        {"livro", "UPDATE EST_NF_ENT_IT SET VLR_ICMS_IT = 1e35 WHERE CD_FILIAL = 1 AND CD_NF = 102",
         "VLR_ICMS_IT", "7710 série 1", "1"},
        {"livro", "UPDATE EST_NF_ENT_IT SET QT_IT = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101 AND CD_IT = 1",
         "QT_IT", "5501 série 1", "1"},
        // the book: an output header without a date, a NULL rate, document number or customer, a service
        // invoice without a status, an output of the second branch without its date
        {"livro", "UPDATE EST_NF_SAI SET DT_EMI_NF = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1503", "DT_EMI_NF",
         "1503", "1"},
        {"livro", "UPDATE EST_NF_SAI_IT SET ALIQ_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501", "ALIQ_ICMS",
         "1501", "1"},
        {"livro", "UPDATE EST_NF_SAI SET NF_NF = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1503", "NR_DOC", "1503", "1"},
        {"livro", "UPDATE EST_NF_SAI SET CD_CLI = NULL WHERE CD_FILIAL = 1 AND CD_NF = 1501", "CD_ORIG", "1501",
         "1"},
        {"livro", "UPDATE V_SPED_EST_NF_ENT SET NR_DOC = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 101", "NR_DOC",
         "101", "1"},
        {"livro", "UPDATE V_SPED_EST_NF_ENT SET STS_NF = NULL WHERE CD_FILIAL = 1 AND CD_DOC = 107", "STS_NF",
         "3101", "1"},
        {"livro", "UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = NULL WHERE CD_FILIAL = 2 AND CD_DOC = 2501",
         "DT_ENT_SAI", "2501", "2"},
        // the GIA: a row without a date (one, then all), a NULL amount, an amount beyond MONEY's range
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 3501", "DT_ENT",
         "3501", "3"},
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = NULL WHERE CD_FILIAL = 3", "DT_ENT", "", "3"},
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET VLR_ICMS = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 4410", "VLR_ICMS",
         "4410", "3"},
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET VLR_BASE_ICMS = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 3502",
         "VLR_BASE_ICMS", "3502", "3"},
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET VLR_CONTAB = 1e27 WHERE CD_FILIAL = 3 AND NR_DOC = 3501",
         "VLR_CONTAB", "3501", "3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        altera(c.sql);
        Saida s = gerar(tipos.at(c.tipo).args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, "coluna " + c.coluna)) << s.texto;
        EXPECT_TRUE(contem(s.texto, c.documento + " ") || contem(s.texto, c.documento + ")")) << s.texto;
        EXPECT_TRUE(contem(s.texto, "filial " + c.filial)) << s.texto;
        mantidos(c.tipo);
    }

    // One optional amount per kind of file: NULL writes what 0 writes (invoice 1502's FCP is the one its
    // DIFAL apuração declares: not an amount that is 0).
    const std::pair<const char*, std::string> opcionais[] = {
        {"sped", "UPDATE EST_NF_ENT_IT_SPED SET VLR_FECOP = NULL, VLR_ICMS_DESONERADO = NULL WHERE CD_FILIAL = 1; "
                 "UPDATE V_SPED_EST_NF_SAI SET VLR_FECOP = NULL WHERE CD_FILIAL = 1 AND CD_DOC <> 1502"},
        {"livro", "UPDATE EST_NF_SAI_IT SET VLR_OUTROS_DESPESAS = NULL WHERE CD_FILIAL IN (1, 2)"},
        {"gia", "UPDATE V_EST_ANALISE_CFOP SET VLR_ICMS_RET = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 4410"},
    };
    for (const auto& [tipo, sql] : opcionais) {
        SCOPED_TRACE(sql);
        altera(sql);
        Saida s = gerar(tipos.at(tipo).args);
        EXPECT_EQ(s.codigo, 0) << s.texto;
        mantidos(tipo);
    }
}

namespace {

// A fresh root with the demo database after a first run of `args`, and a way to run again on a copy of
// the database changed by one SQL text.
struct DemoAlterada {
    teste::PastaTemporaria raiz;
    fs::path banco, original;

    explicit DemoAlterada(const std::vector<std::string>& args)
    {
        Saida s = gerar(comRaiz(args));
        EXPECT_EQ(s.codigo, 0) << s.texto;
        banco = raiz.caminho() / "dados" / "demo.db";
        original = raiz.caminho() / "demo_original.db";
        fs::copy_file(banco, original);
    }
    std::vector<std::string> comRaiz(const std::vector<std::string>& args) const
    {
        std::vector<std::string> r = {"--root", raiz.caminho().string()};
        r.insert(r.end(), args.begin(), args.end());
        return r;
    }
    Saida geraCom(const std::string& sql, const std::vector<std::string>& args)
    {
        teste::alteraBanco(original, banco, sql);
        return gerar(comRaiz(args));
    }
};

// The fields `indice` of the lines of a register.
std::set<std::string> camposDe(const std::vector<std::string>& linhas, const std::string& registro,
                               size_t indice)
{
    std::set<std::string> r;
    for (const std::string& l : linhas)
        if (l.rfind("|" + registro + "|", 0) == 0) r.insert(teste::camposLinha(l).at(indice));
    return r;
}

} // namespace

// Each kind of the guide's rules on what the fields say, broken by one value of a copy of the demo
// database: the run stops, the earlier file stays byte for byte, and the message and the list of
// inconsistencies name the line, the register, the field and the document (the file's name names the
// branch).
TEST(GerarDemo, EachKindOfTheGuidesRulesRefusesABadValueOfTheDatabase)
{
    const std::vector<std::string> args = {"--tipo", "sped", "--grupo", "1", "--filiais", "1",
                                           "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    DemoAlterada demo(args);
    const fs::path arquivo = demo.raiz.caminho() / "C" / "SPED_FISCAL" /
                             nomeArquivo("AMBRELCENTROOESTE", 1, "01/03/2025", "31/03/2025");
    const std::string anterior = teste::leBytes(arquivo);
    ASSERT_FALSE(anterior.empty());

    struct Caso {
        std::string sql;
        const char* registro;
        const char* campo;
    };
    const std::string doc101 = " WHERE CD_FILIAL = 1 AND CD_DOC = 101";
    const Caso casos[] = {
        {"UPDATE EST_NF_ENT_IT_SPED SET CST_ICMS = '099'" + doc101, "C170", "CST_ICMS"},
        {"UPDATE EST_NF_ENT_IT_SPED SET CFOP = '1999'" + doc101, "C170", "CFOP"},
        {"UPDATE EST_NF_ENT_IT_SPED SET CFOP = '5102'" + doc101, "C170", "CFOP"},
        {"UPDATE EST_NF_ENT_IT_SPED SET QT_IT = 0" + doc101, "C170", "QTD"},
        {"UPDATE EST_NF_ENT_IT_SPED SET CHAVE_NFE = '53250344555666000181550010000077101100077108'" + doc101, "C100",
         "CHV_NFE"},
        {"UPDATE EST_NF_ENT_IT_SPED SET DT_EMI_NF = '2025-04-02'" + doc101, "C100", "DT_DOC"},
        {"UPDATE V_SPED_EST_NF_SAI SET INSC_EST = '100000001' WHERE CD_FILIAL = 1 AND CD_DOC = 1502", "0150", "IE"},
        {"UPDATE EST_NF_ENT_IT_SPED SET ALIQ_ICMS = 10, VLR_ICMS_IT = 5 WHERE CD_FILIAL = 1 AND CD_DOC = 107 AND "
         "NUM_ITEM = 2",
         "B025", "ALIQ_ISS"},
        // a reduced base without its reduction; two items with one number
        {"UPDATE EST_NF_ENT_IT_SPED SET CST_ICMS = '020'" + doc101 + " AND NUM_ITEM = 1", "C190", "VL_RED_BC"},
        {"UPDATE EST_NF_ENT_IT_SPED SET NUM_ITEM = 1" + doc101, "C170", "NUM_ITEM"},
        // the consumer of the sale to Goiás moved to Santa Catarina: its DIFAL has no apuração of that UF
        {"UPDATE V_SPED_EST_NF_SAI SET COD_IBGE = '4205407', UF = 'SC' WHERE CD_FILIAL = 1 AND CD_DOC = 1502", "C101",
         "VL_ICMS_UF_DEST"},
        // a month without its saved DIFAL apuração: the sale's C101 is written all the same, and the file
        // is refused for the E300 it lacks rather than published without both
        {"DELETE FROM CTB_APURA_ICMS_DIFAL WHERE CD_FILIAL = 1", "C101", "VL_ICMS_UF_DEST"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql.substr(0, 90));
        Saida s = demo.geraCom(c.sql, args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        EXPECT_EQ(teste::leBytes(arquivo), anterior);
        const std::string onde = std::string("registro ") + c.registro + ", campo " + c.campo;
        EXPECT_TRUE(contem(s.texto, onde) && contem(s.texto, "linha ")) << s.texto;
        EXPECT_TRUE(contem(s.texto, "Filial_001")) << s.texto;
        const fs::path lista = fiscal::CaminhoInconsistencias(arquivo);
        ASSERT_TRUE(fs::exists(lista)) << s.texto;
        const std::string relatorio = teste::leBytes(lista);
        const auto pos = relatorio.find(onde);
        ASSERT_NE(pos, std::string::npos) << relatorio;
        const std::string linha = relatorio.substr(pos, relatorio.find('\r', pos) - pos);
        EXPECT_TRUE(contem(linha, "filial 1, ") && (contem(linha, "documento ") || contem(linha, "participante ")))
            << linha;
    }
}

// Sound data that the writers once turned into a file the official program refuses: units that differ
// only in letter case, and a supplier abroad. Each run publishes a file that passes the whole check.
TEST(GerarDemo, UnitsInAnyCaseAndASupplierAbroadArePublished)
{
    const std::vector<std::string> args = {"--tipo", "sped",     "--grupo",    "1",     "--filiais",
                                           "1",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    DemoAlterada demo(args);
    const fs::path arquivo = demo.raiz.caminho() / "C" / "SPED_FISCAL" /
                             nomeArquivo("AMBRELCENTROOESTE", 1, "01/03/2025", "31/03/2025");
    {
        SCOPED_TRACE("units");
        Saida s =
            demo.geraCom("UPDATE EST_NF_ENT_IT_SPED SET UN_MED = LOWER(UN_MED) WHERE CD_FILIAL = 1 AND "
                         "NUM_ITEM = 1; UPDATE EST_NF_ENT_IT_SPED SET UN_MED = 'Cx' WHERE CD_FILIAL = 1 "
                         "AND NUM_ITEM = 2",
                         args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
        EXPECT_EQ(teste::confereArquivoSpedCompleto(arquivo), std::vector<std::string>{});
        const std::set<std::string> declaradas = camposDe(linhas, "0190", 1);
        EXPECT_TRUE(declaradas.count("UN")) << s.texto; // the form every 0200 line names
        for (const std::string& u : camposDe(linhas, "C170", 5))
            EXPECT_TRUE(declaradas.count(u)) << u;
        for (const std::string& u : camposDe(linhas, "0220", 1))
            EXPECT_TRUE(declaradas.count(u)) << u;
    }
    {
        SCOPED_TRACE("supplier abroad");
        Saida s = demo.geraCom("UPDATE EST_NF_ENT_IT_SPED SET CD_PAIS = 1600, CGC_CPF = '', INSC_EST = '', "
                               "COD_IBGE = '9999999', UF = 'EX' WHERE CD_FILIAL = 1 AND COD_PART = 901",
                               args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
        EXPECT_EQ(teste::confereArquivoSpedCompleto(arquivo), std::vector<std::string>{});
        const auto l = std::find_if(linhas.begin(), linhas.end(),
                                    [](const std::string& x) { return x.rfind("|0150|FOR-901|", 0) == 0; });
        ASSERT_NE(l, linhas.end());
        const std::vector<std::string> c = teste::camposLinha(*l);
        EXPECT_EQ(std::vector<std::string>(c.begin() + 3, c.begin() + 9),
                  (std::vector<std::string>{"01600", "", "", "", "", "000000000"}))
            << *l;
        // the Brazilian supplier beside it keeps its country, CNPJ and municipality
        const std::string brasileiro = *std::find_if(linhas.begin(), linhas.end(), [](const std::string& x) {
            return x.rfind("|0150|FOR-900|", 0) == 0;
        });
        EXPECT_EQ(teste::camposLinha(brasileiro).at(3), "01058");
        EXPECT_FALSE(teste::camposLinha(brasileiro).at(4).empty()) << brasileiro;
    }
    {
        // a denied NF-e names no participant (COD_SIT 04), so its customer, with no other document (its
        // invoices 1503 and 1504 left out), is not declared; the saved apuração leaves out their ICMS
        SCOPED_TRACE("denied NF-e");
        Saida s = demo.geraCom("UPDATE V_SPED_EST_NF_SAI SET NOTA_DENEGADA = 1 WHERE CD_FILIAL = 1 AND CD_DOC = 1501; "
                               "DELETE FROM V_SPED_EST_NF_SAI WHERE CD_FILIAL = 1 AND CD_DOC IN (1503, 1504); "
                               "UPDATE CTB_APURA_ICMS SET VLR_TOT_DEBITO = 28.85, VLR_SLD_CREDOR_TRANSPORTAR = 359.39 "
                               "WHERE CD_FILIAL = 1 AND MES_APURAC = 3",
                               args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_EQ(teste::confereArquivoSpedCompleto(arquivo), std::vector<std::string>{});
        const std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
        // from layout 017 a denied NF-e is not written at all (before, a short C100 of COD_SIT 04)
        for (const std::string& l : linhas) {
            EXPECT_NE(l.rfind("|0150|CLI-50|", 0), 0u) << l;
            if (l.rfind("|C100|", 0) == 0) {
                EXPECT_NE(teste::camposLinha(l).at(7), "1501") << l; // NUM_DOC
            }
        }
    }
}

// A document's denied or voided flag left NULL reads 0 in every statement of the file, as the C100 lines
// read it: the month publishes byte for byte the demo's own file, whose rows have the flag at 0, for an
// untaxed cancelled output (1504), taxed outputs (1501, 1502), every entry of the branch, and a DAR row
// paid to the origin without its amount, which C101 does not sum. A flag at 1 leaves the document out:
// byte for byte the file of the same month without its rows, the saved apuração without its ICMS.
TEST(GerarDemo, ANullDeniedOrVoidedFlagReadsAs0AndAFlagAt1LeavesTheDocumentOut)
{
    const std::vector<std::string> args = {"--tipo", "sped",     "--grupo",    "1",     "--filiais",
                                           "1",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    DemoAlterada demo(args);
    const fs::path arquivo =
        demo.raiz.caminho() / "C" / "SPED_FISCAL" / teste::nomeSped("AMBRELCENTROOESTE", 1);
    const std::string doDemo = teste::leBytes(arquivo);
    ASSERT_FALSE(doDemo.empty());
    auto saida = [](const char* coluna, const char* valor, int documento) {
        return std::string("UPDATE V_SPED_EST_NF_SAI SET ") + coluna + " = " + valor +
               " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = " + std::to_string(documento);
    };
    const std::string entradas = " WHERE CD_EMP = 1 AND CD_FILIAL = 1";
    const std::vector<std::string> nulos = {
        saida("NOTA_DENEGADA", "NULL", 1504),
        saida("INUTILIZADO", "NULL", 1504),
        saida("NOTA_DENEGADA", "NULL", 1501),
        saida("INUTILIZADO", "NULL", 1502),
        "UPDATE EST_NF_ENT_IT_SPED SET NOTA_DENEGADA = NULL" + entradas,
        "UPDATE EST_NF_ENT_IT_SPED SET INUTILIZADO = NULL" + entradas,
        "INSERT INTO EST_NF_SAI_DAR (CD_EMP, CD_FILIAL, CD_NF, CD_DAR, UF_DESTINO, VLR_DAR_RECOLHER)"
        " VALUES (1, 1, 1501, 2, 0, NULL)",
    };
    for (const std::string& sql : nulos) {
        SCOPED_TRACE(sql);
        Saida s = demo.geraCom(sql, args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_EQ(teste::leBytes(arquivo), doDemo);
    }

    const std::string apuracao = "; UPDATE CTB_APURA_ICMS SET ";
    const std::string mes = " WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025";
    // output 1501's debit of 21,60, entry NF-e 102's credit of 57,40
    const std::string sem1501 =
        apuracao + "VLR_TOT_DEBITO = 49.25, VLR_SLD_CREDOR_TRANSPORTAR = 338.99" + mes;
    const std::string sem102 =
        apuracao + "VLR_TOT_CREDITO = 230.84, VLR_SLD_CREDOR_TRANSPORTAR = 259.99" + mes;
    struct Caso {
        std::string marcado, removido;
    };
    const Caso casos[] = {
        {saida("NOTA_DENEGADA", "1", 1504),
         "DELETE FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 1504"},
        {saida("INUTILIZADO", "1", 1501) + sem1501,
         "DELETE FROM V_SPED_EST_NF_SAI WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_DOC = 1501" + sem1501},
        {"UPDATE EST_NF_ENT_IT_SPED SET NOTA_DENEGADA = 1" + entradas + " AND CD_DOC = 102" + sem102,
         "DELETE FROM EST_NF_ENT_IT_SPED" + entradas + " AND CD_DOC = 102" + sem102},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marcado);
        Saida s = demo.geraCom(c.marcado, args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const std::string marcado = teste::leBytes(arquivo);
        EXPECT_NE(marcado, doDemo);
        s = demo.geraCom(c.removido, args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_EQ(teste::leBytes(arquivo), marcado);
    }
}

// The export file under BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA keeps an NFC-e sale whose voided
// flag is NULL, byte for byte as with the flag at 0, and leaves out the one whose flag is 1.
TEST(GerarDemo, TheBlockingExportFileKeepsAnNfceSaleWhoseVoidedFlagIsNull)
{
    const std::vector<std::string> args = {"--tipo", "sped",     "--grupo",    "2",     "--filiais",
                                           "3",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    DemoAlterada demo(args);
    const fs::path arquivo = demo.raiz.caminho() / "C" / "SPED_FISCAL" /
                             nomeArquivo("AMBRELSULSUDESTE", 3, "01/03/2025", "31/03/2025", true);
    const std::string bloqueia =
        "INSERT INTO PRC_FILIAL_CONFIG (CD_EMP, CD_FILIAL, CD_CHAVE, VALOR) VALUES (1, 3, "
        "'BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA', '1'); ";
    const std::string venda5 = " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5";
    Saida s = demo.geraCom(bloqueia + "UPDATE V_PDV_VD_NFCE SET INUTILIZADO = 0" + venda5, args);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string comZero = teste::leBytes(arquivo);
    s = demo.geraCom(bloqueia + "UPDATE V_PDV_VD_NFCE SET INUTILIZADO = NULL" + venda5, args);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(teste::leBytes(arquivo), comZero);
    auto documentos = [&] {
        const std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
        return std::count_if(linhas.begin(), linhas.end(),
                             [](const std::string& l) { return l.rfind("|C100|", 0) == 0; });
    };
    const auto comVenda5 = documentos();
    s = demo.geraCom(bloqueia + "UPDATE V_PDV_VD_NFCE SET INUTILIZADO = 1" + venda5, args);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(documentos(), comVenda5 - 1);
}

// The export file without its cancelled outputs (CHK_REG_CANC_EXP) leaves output 3501 out when it is
// cancelled (STS_NF 1) and keeps it at 0, as the file with the option at 0 keeps it either way; without
// its status it stops naming the column, the document and the branch, with the option as without it,
// instead of being left out as a cancelled one.
TEST(GerarDemo, AnExportFileStopsOnAnOutputWithoutItsStatusWhetherOrNotItLeavesTheCancelledOut)
{
    const std::vector<std::string> args = {"--tipo", "sped",     "--grupo",    "2",     "--filiais",
                                           "3",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    std::vector<std::string> semCanceladas = args;
    semCanceladas.insert(semCanceladas.end(), {"--opcao", "CHK_REG_CANC_EXP=1"});
    DemoAlterada demo(args);
    const fs::path arquivo = demo.raiz.caminho() / "C" / "SPED_FISCAL" /
                             nomeArquivo("AMBRELSULSUDESTE", 3, "01/03/2025", "31/03/2025", true);
    struct Caso {
        const char* sts;
        bool semCanceladas;
        int linhasC100; // the C100 lines of 3501 in the published file; -1: the run stops
    };
    const Caso casos[] = {{"NULL", false, -1}, {"NULL", true, -1}, {"1", true, 0},
                          {"0", true, 1},      {"1", false, 1},    {"0", false, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sts) + (c.semCanceladas ? " CHK_REG_CANC_EXP" : ""));
        fs::remove(arquivo);
        Saida s = demo.geraCom(std::string("UPDATE V_SPED_EST_NF_SAI SET STS_NF = ") + c.sts +
                                   " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 3501",
                               c.semCanceladas ? semCanceladas : args);
        if (c.linhasC100 < 0) {
            EXPECT_EQ(s.codigo, 1) << s.texto;
            for (const char* n : {"coluna STS_NF", "NF de saída 3501", "da filial 3"})
                EXPECT_TRUE(contem(s.texto, n)) << n << "\n" << s.texto;
            EXPECT_FALSE(fs::exists(arquivo));
            continue;
        }
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(exportacaoConcluida(s.texto)) << s.texto;
        const std::vector<std::string> linhas = teste::leLinhasFiscais(arquivo);
        EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                                [](const std::string& l) {
                                    return l.rfind("|C100|", 0) == 0 && teste::camposLinha(l).at(7) == "3501";
                                }),
                  c.linhasC100);
    }
}

// A sale's or a GIA row's date written otherwise than the embedded engine writes a date sorts in another
// month or in none, and reads as a date: the NFC-e sale 5 and the GIA's row of NF 1200 (branch 3) stop the
// run of their month and of another (February, without movement; December 2025, whose range holds
// '2025-3-14'), every column filled or without the sale's till or the row's kind, naming the date column
// and the document. The engine's own forms (a time, a 'T', trailing blanks) are read in March as today:
// the demo's files byte for byte.
TEST(GerarDemo, ADateNotWrittenAsTheEngineWritesOneStopsEveryMonthNamingIt)
{
    auto argumentos = [](const char* tipo, const char* inicio, const char* fim) {
        return std::vector<std::string>{"--tipo", tipo,       "--grupo", "2",     "--filiais",
                                        "3",      "--inicio", inicio,    "--fim", fim};
    };
    DemoAlterada demo(argumentos("sped", "01/03/2025", "31/03/2025"));
    const fs::path exportacao = demo.raiz.caminho() / "C" / "SPED_FISCAL" /
                                nomeArquivo("AMBRELSULSUDESTE", 3, "01/03/2025", "31/03/2025", true);
    const fs::path gia = demo.raiz.caminho() / "C" / "GIA" / "03_2025.prf";
    // the GIA's first line holds the moment of its generation
    auto conteudoGia = [&] {
        const std::string b = teste::leBytes(gia);
        return b.substr(std::min(b.size(), b.find("\r\n")));
    };
    const std::string exportacaoDemo = teste::leBytes(exportacao);
    ASSERT_EQ(gerar(demo.comRaiz(argumentos("gia", "01/03/2025", "31/03/2025"))).codigo, 0);
    const std::string giaDemo = conteudoGia();
    ASSERT_FALSE(exportacaoDemo.empty());
    ASSERT_FALSE(giaDemo.empty());

    auto venda5 = [](const std::string& data, bool semCaixa) {
        const std::string venda = " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_VD = 5";
        return "UPDATE PDV_VD SET DT_VD = '" + data + "'" + (semCaixa ? ", CD_CX = NULL" : "") + venda +
               "; UPDATE PDV_VD_IT SET DT_VD = '" + data + "'" + venda;
    };
    auto linha1200 = [](const std::string& data, bool semTipo) {
        return "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = '" + data + "'" + (semTipo ? ", TIPO = NULL" : "") +
               " WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND NR_DOC = 1200";
    };
    for (const char* data : {"2025-03-14 18:00:00", "2025-03-14T18:00:00", "2025-03-14   "}) {
        SCOPED_TRACE(data);
        Saida s = demo.geraCom(venda5(data, false), argumentos("sped", "01/03/2025", "31/03/2025"));
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_EQ(teste::leBytes(exportacao), exportacaoDemo);
        s = demo.geraCom(linha1200(std::string(data).replace(8, 2, "21"), false),
                         argumentos("gia", "01/03/2025", "31/03/2025"));
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_EQ(conteudoGia(), giaDemo);
    }

    struct Caso {
        std::string sql;
        std::vector<std::string> args;
        std::string nomeia;
    };
    std::vector<Caso> casos;
    const std::string mensagem = "que o programa não pode situar em um período na coluna ";
    std::vector<std::string> fevereiro = argumentos("sped", "01/02/2025", "28/02/2025");
    fevereiro.push_back("--sem-movimento");
    for (const char* dia : {" 2025-03-DD", "2025-3-DD", "DD/03/2025"})
        for (const bool incompleta : {false, true}) {
            std::string venda = dia, nota = dia;
            venda.replace(venda.find("DD"), 2, "14");
            nota.replace(nota.find("DD"), 2, "21");
            for (const auto& args : {argumentos("sped", "01/03/2025", "31/03/2025"), fevereiro})
                casos.push_back(
                    {venda5(venda, incompleta), args, mensagem + "DT_VD do documento venda 5 da filial 3"});
            for (const auto& args : {argumentos("gia", "01/03/2025", "31/03/2025"),
                                     argumentos("gia", "01/02/2025", "28/02/2025")})
                casos.push_back({linha1200(nota, incompleta), args,
                                 mensagem + "DT_ENT do documento NF 1200 da filial 3"});
        }
    casos.push_back({venda5("2025-3-14", false), argumentos("sped", "01/12/2025", "31/12/2025"),
                     mensagem + "DT_VD do documento venda 5 da filial 3"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql + " / " + c.args.at(7) + (c.args.size() > 10 ? " " + c.args.at(10) : ""));
        fs::remove_all(demo.raiz.caminho() / "C");
        Saida s = demo.geraCom(c.sql, c.args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, c.nomeia)) << s.texto;
        EXPECT_FALSE(contem(s.texto, "arquivo gerado")) << s.texto;
    }
}

// An output's or an entry's date text that no period's range can place stops every month's run of its
// branch naming the column, the document and the branch, as a sale's does: output 3501 and entry 301
// (NF 1200) of branch 3, entry 102 (NF 7710) of branch 1, each in March and in December with a December
// movement, in a box under the window's caption headed as a stop over the user's data (not as an error
// the program did not understand), with the text as stored. The output at '2024-02-30' without its
// issue date stops February 2024, which has no other movement, and March publishes without it. The
// engine's own forms publish the demo's files byte for byte.
TEST(GerarDemo, AnOutputsOrAnEntrysDateNoPeriodPlacesStopsEveryMonthNamingIt)
{
    auto argumentos = [](const std::string& filial, const char* inicio, const char* fim) {
        return std::vector<std::string>{"--tipo",    "sped", "--grupo",  filial == "1" ? "1" : "2",
                                        "--filiais", filial, "--inicio", inicio,
                                        "--fim",     fim};
    };
    DemoAlterada demo(argumentos("3", "01/03/2025", "31/03/2025"));
    const fs::path pasta = demo.raiz.caminho() / "C" / "SPED_FISCAL";
    const std::map<std::string, fs::path> marco = {
        {"3", pasta / nomeArquivo("AMBRELSULSUDESTE", 3, "01/03/2025", "31/03/2025", true)},
        {"1", pasta / nomeArquivo("AMBRELCENTROOESTE", 1, "01/03/2025", "31/03/2025")}};
    ASSERT_EQ(gerar(demo.comRaiz(argumentos("1", "01/03/2025", "31/03/2025"))).codigo, 0);
    std::map<std::string, std::string> demoMarco;
    for (const auto& [filial, arquivo] : marco) {
        demoMarco[filial] = teste::leBytes(arquivo);
        ASSERT_FALSE(demoMarco[filial].empty()) << arquivo;
    }

    struct Documento {
        std::string tabela, chave, filial, dia, nomeia;
    };
    const Documento documentos[] = {
        {"V_SPED_EST_NF_SAI", "CD_DOC = 3501", "3", "26",
         "DT_ENT_SAI do documento NF de saída 3501 da filial 3"},
        {"EST_NF_ENT_IT_SPED", "CD_DOC = 301", "3", "21", "DT_ENT_SAI do documento NF 1200 da filial 3"},
        {"EST_NF_ENT_IT_SPED", "CD_DOC = 102", "1", "18", "DT_ENT_SAI do documento NF 7710 da filial 1"},
    };
    auto comDia = [](const Documento& d, std::string texto) {
        return texto.replace(texto.find("DD"), 2, d.dia);
    };
    auto dataEntrada = [&](const Documento& d, const std::string& texto) {
        return "UPDATE " + d.tabela + " SET DT_ENT_SAI = '" + comDia(d, texto) +
               "' WHERE CD_EMP = 1 AND CD_FILIAL = " + d.filial + " AND " + d.chave;
    };
    // a December entry of the branch: December has movement
    auto dezembro = [](const Documento& d) {
        return "; INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, CD_NF_SERIE, CD_NT_MOV, DT_EMI_NF, "
               "DT_ENT, "
               "STS_NF) VALUES (1, " +
               d.filial + ", 9901, 1, 1, '2025-12-10', '2025-12-10', 0)";
    };
    const std::string caixa = std::string("erro [") + fiscal::kTituloJanelaGeracao +
                              "] : Erro gerado por inconsistência de dados informados pelo usuário.";
    for (const Documento& d : documentos) {
        SCOPED_TRACE(d.tabela + " " + d.chave);
        for (const char* forma : {"2025-03-DD 00:00:00", "2025-03-DDT00:00:00", "2025-03-DD   "}) {
            SCOPED_TRACE(forma);
            Saida s = demo.geraCom(dataEntrada(d, forma), argumentos(d.filial, "01/03/2025", "31/03/2025"));
            ASSERT_EQ(s.codigo, 0) << s.texto;
            EXPECT_EQ(teste::leBytes(marco.at(d.filial)), demoMarco.at(d.filial));
        }
        for (const char* texto : {" 2025-03-DD", "2025-3-DD", "DD/03/2025"})
            for (const bool emDezembro : {false, true}) {
                SCOPED_TRACE(std::string(texto) + (emDezembro ? ", December" : ", March"));
                fs::remove_all(pasta);
                Saida s = demo.geraCom(dataEntrada(d, texto) + (emDezembro ? dezembro(d) : ""),
                                       emDezembro ? argumentos(d.filial, "01/12/2025", "31/12/2025")
                                                  : argumentos(d.filial, "01/03/2025", "31/03/2025"));
                EXPECT_EQ(s.codigo, 1) << s.texto;
                EXPECT_TRUE(contem(s.texto, "Data \"" + comDia(d, texto) +
                                                "\" que o programa não pode situar em um período na coluna " +
                                                d.nomeia))
                    << s.texto;
                EXPECT_TRUE(contem(s.texto, caixa)) << s.texto;
                EXPECT_TRUE(publicados(pasta).empty()) << s.texto;
            }
    }

    // inside February 2024's range, no date, and no issue date: February stops though it has no other
    // movement, with or without the file without movement; March publishes without the output
    const std::string semEmissao = "UPDATE V_SPED_EST_NF_SAI SET DT_ENT_SAI = '2024-02-30', DT_EMI_NF = NULL "
                                   "WHERE CD_EMP = 1 AND CD_FILIAL = 3 AND CD_DOC = 3501";
    std::vector<std::string> semMovimento = argumentos("3", "01/02/2024", "29/02/2024");
    semMovimento.push_back("--sem-movimento");
    for (const auto& args : {argumentos("3", "01/02/2024", "29/02/2024"), semMovimento}) {
        SCOPED_TRACE(args.back());
        fs::remove_all(pasta);
        Saida s = demo.geraCom(semEmissao, args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        EXPECT_TRUE(contem(s.texto, "\"2024-02-30\" não pode ser lido como data. (coluna DT_ENT_SAI do "
                                    "documento NF de saída 3501 da filial 3)"))
            << s.texto;
        EXPECT_TRUE(contem(s.texto, caixa)) << s.texto;
        EXPECT_FALSE(contem(s.texto, fiscal::kMsgSemRegistros)) << s.texto;
        EXPECT_TRUE(publicados(pasta).empty()) << s.texto;
    }
    Saida s = demo.geraCom(semEmissao, argumentos("3", "01/03/2025", "31/03/2025"));
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string marco3 = teste::leBytes(marco.at("3"));
    EXPECT_NE(marco3, demoMarco.at("3"));
    EXPECT_FALSE(contem(marco3, "|3501|")) << marco3;
}

// The stops that once named no document: a document number longer than its field in the SPED file, a
// negative quantity in the book's three-decimal fields, a negative amount of the GIA. Each names the
// document; no file is published.
TEST(GerarDemo, StopsNameTheDocument)
{
    struct Caso {
        std::vector<std::string> args;
        std::string sql;
        std::vector<std::string> textos; // parts of the message
    };
    const std::vector<std::string> sped = {"--tipo", "sped",     "--grupo",    "1",     "--filiais",
                                           "1",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    const std::vector<std::string> livro = {"--tipo", "livro",    "--grupo",    "1",     "--filiais",
                                            "1",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    const std::vector<std::string> gia = {"--tipo", "gia",      "--grupo",    "2",     "--filiais",
                                          "3",      "--inicio", "01/03/2025", "--fim", "31/03/2025"};
    const Caso casos[] = {
        {sped,
         "UPDATE EST_NF_ENT_IT_SPED SET NR_DOC = 1234567890 WHERE CD_FILIAL = 1 AND CD_DOC = 101",
         {"C100", "NUM_DOC", "NF de entrada 1234567890 série 1 da filial 1"}},
        {livro,
         "UPDATE V_SPED_EST_NF_ENT SET QT_IT = -120 WHERE CD_FILIAL = 1 AND CD_DOC = 101 AND NUM_ITEM = 1",
         {"Registro C300, campo 05", "CD_DOC 101 da filial 1", "-120,000"}},
        // an accountant without a city, whom the join to the city would drop with the file's 0100
        {sped, "UPDATE FP_CONTABILISTA SET CD_CID = NULL WHERE FLAG_SPED = 1",
         {"Valor nulo na coluna CD_CID (FP_CONTABILISTA) do contabilista", "da filial 1"}},
        {gia,
         "UPDATE V_EST_ANALISE_CFOP SET VLR_ISENTO = 1500 WHERE CD_FILIAL = 3 AND NR_DOC = 1200",
         {"CFOP 1.403", "campo OUTRAS", "documento de entrada 1200 da filial 003"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        DemoAlterada demo(c.args);
        Saida s = demo.geraCom(c.sql, c.args);
        EXPECT_NE(s.codigo, 0) << s.texto;
        EXPECT_FALSE(contem(s.texto, "concluída com sucesso")) << s.texto;
        for (const std::string& t : c.textos)
            EXPECT_TRUE(contem(s.texto, t)) << t << "\n" << s.texto;
    }
}
