// A value the run cannot read, tried as a user would through `gerar` on a copy of the demo database: a
// NULL or a date that is no date in a column that a writer's filter, join or CASE tests, or that the map
// preparation judges by. The run stops naming branch, document and column, publishes nothing, keeps the
// earlier file, and leaves the user's sales, maps and inventory exactly as they were.
#include "platform/caminhos.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <map>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

// The user's own rows that a run may read but, stopped, never change: every row of each table as text,
// sorted.
std::map<std::string, std::vector<std::string>> registrosDoUsuario(const fs::path& banco)
{
    std::map<std::string, std::vector<std::string>> r;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* t :
         {"PDV_MAPA_RESUMO", "PDV_MAPA_RESUMO_CPL", "PDV_VD", "PDV_VD_IT", "EST_PROD_INVENTARIO"}) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + t).c_str(), -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string linha;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                linha += (v ? reinterpret_cast<const char*>(v) : "<nulo>") + std::string("|");
            }
            r[t].push_back(linha);
        }
        sqlite3_finalize(st);
        std::sort(r[t].begin(), r[t].end());
    }
    sqlite3_close(db);
    return r;
}

} // namespace

TEST(GerarDemo, AValueTheRunCannotReadStopsItAndChangesNothingOfTheUsers)
{
    PastaTemporaria pasta;
    const fs::path raiz = pasta.caminho();
    const std::string r = raiz.string();
    struct Arquivo {
        std::vector<std::string> args;
        fs::path caminho;
    };
    const fs::path sped = raiz / "C" / "SPED_FISCAL";
    const fs::path livro = raiz / "C" / "LIVRO_FISCAL";
    auto periodo = [&](std::vector<std::string> a) {
        std::vector<std::string> b = {"--root", r};
        b.insert(b.end(), a.begin(), a.end());
        b.insert(b.end(), {"--inicio", "01/03/2025", "--fim", "31/03/2025"});
        return b;
    };
    const std::map<std::string, Arquivo> tipos = {
        {"sped",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "1"}),
          sped / nomeSped("AMBRELCENTROOESTE", 1)}},
        {"sped-b",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "2"}),
          sped / nomeSped("AMBRELCENTROOESTE", 2)}},
        {"sped-h",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "1", "--inventario", "02/2025"}),
          sped / nomeSped("AMBRELCENTROOESTE", 1)}},
        {"sped-k",
         {periodo({"--tipo", "sped", "--grupo", "1", "--filiais", "2", "--inventario", "02/2025", "--opcao",
                   "CHK_BLOCO_K=1"}),
          sped / nomeSped("AMBRELCENTROOESTE", 2)}},
        {"sped-sp",
         {periodo({"--tipo", "sped", "--grupo", "2", "--filiais", "3"}),
          sped / nomeSped("AMBRELSULSUDESTE", 3, true)}},
        {"livro",
         {periodo({"--tipo", "livro", "--grupo", "1", "--filiais", "1,2"}),
          livro / "Filial_001_01-03-2025_a_31-03-2025.txt"}},
        {"livro-h",
         {periodo({"--tipo", "livro", "--grupo", "1", "--filiais", "1,2", "--inventario", "02/2025"}),
          livro / "Filial_001_01-03-2025_a_31-03-2025.txt"}},
        {"gia",
         {periodo({"--tipo", "gia", "--grupo", "2", "--filiais", "3"}), raiz / "C" / "GIA" / "03_2025.prf"}},
    };
    // The GIA's first line holds the moment of its generation.
    auto conteudo = [](const std::string& tipo, const fs::path& p) {
        std::string b = leBytes(p);
        return tipo == "gia" ? b.substr(std::min(b.size(), b.find("\r\n"))) : b;
    };

    // The demo database as it is created, before any run prepares its maps (the map of the 20th, a day
    // without sales, is still there): each case starts from it.
    Saida primeira = gerar(tipos.at("gia").args);
    ASSERT_EQ(primeira.codigo, 0) << primeira.texto;
    const fs::path banco = raiz / "dados" / "demo.db";
    const fs::path original = raiz / "demo_original.db";
    fs::copy_file(banco, original);
    const auto criados = registrosDoUsuario(original);

    // A sound run of each kind, on the database as created: the SPED runs of branch 1 delete its map
    // without sales (day 20 of till 1, which records none) and keep every other row.
    auto semMapaDoDia20 = criados;
    std::erase_if(semMapaDoDia20["PDV_MAPA_RESUMO"],
                  [](const std::string& m) { return contem(m, "2025-03-20"); });
    ASSERT_EQ(semMapaDoDia20["PDV_MAPA_RESUMO"].size() + 1, criados.at("PDV_MAPA_RESUMO").size());
    for (const auto& [tipo, a] : tipos) {
        SCOPED_TRACE(tipo);
        fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
        Saida s = gerar(a.args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        ASSERT_FALSE(conteudo(tipo, a.caminho).empty());
        EXPECT_EQ(registrosDoUsuario(banco), tipo == "sped" || tipo == "sped-h" ? semMapaDoDia20 : criados);
    }
    std::map<std::string, std::string> anteriores;
    for (const auto& [tipo, a] : tipos)
        anteriores[tipo] = conteudo(tipo, a.caminho);

    struct Caso {
        const char* tipo;
        std::string sql;
        std::vector<std::string> nomeia; // branch, document and column, as the message says them
        bool depoisDosMapas = false;     // the stop comes from the file's check, after the maps' preparation
    };
    const Caso casos[] = {
        // the map preparation: a sale of the day of a map that records 8,50 of sales, without a
        // readable day, without a till; and that map without any sale of its till and day
        {"sped",
         "UPDATE PDV_VD SET DT_VD = NULL WHERE CD_FILIAL = 1 AND CD_VD = 3",
         {"coluna DT_VD", "venda 3 da filial 1"}},
        {"sped",
         "UPDATE PDV_VD SET DT_VD = '2025-03-32' WHERE CD_FILIAL = 1 AND CD_VD = 3",
         {"coluna DT_VD", "venda 3 da filial 1", "2025-03-32"}},
        // a sale whose date no period holds (a text outside the dates' range), whatever the month: the
        // check seeks the branch's rows without a date
        {"sped",
         "INSERT INTO PDV_VD (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VD, ST_VD, FLAG_NFCE)"
         " VALUES (1, 1, 9001, 1, 'fev 30 2019', 1, 0)",
         {"coluna DT_VD", "venda 9001 da filial 1", "fev 30 2019"}},
        // an NFC-e's item that no day joins to its sale
        {"sped",
         "UPDATE PDV_VD_IT SET DT_VD = NULL WHERE CD_FILIAL = 1 AND CD_VD = 6",
         {"coluna DT_VD", "venda 6 da filial 1"}},
        {"sped",
         "UPDATE PDV_VD SET CD_CX = NULL WHERE CD_FILIAL = 1 AND CD_VD = 3",
         {"coluna CD_CX", "venda 3 da filial 1"}},
        {"sped",
         "DELETE FROM PDV_VD_IT WHERE CD_FILIAL = 1 AND CD_VD = 3; DELETE FROM PDV_VD WHERE CD_FILIAL = 1 "
         "AND CD_VD = 3",
         {"mapa resumo 2 da filial 1, caixa 1, dia 12/03/2025", "VLR_VEND_BRUTA 8,50"}},
        // the coupons' status (C460's CASE, C425's and C490's filters) and an item's quantity (C470 in
        // profile A, C425 in profile B)
        {"sped",
         "UPDATE PDV_VD SET ST_VD = NULL WHERE CD_FILIAL = 1 AND CD_VD = 2",
         {"coluna ST_VD", "venda 2 da filial 1"}},
        {"sped",
         "UPDATE PDV_VD_IT SET QT_IT = NULL WHERE CD_FILIAL = 1 AND CD_VD = 2",
         {"coluna QT_IT", "venda 2 da filial 1"}},
        {"sped-b",
         "UPDATE PDV_VD_IT SET QT_IT = NULL WHERE CD_FILIAL = 2 AND CD_VD = 4",
         {"coluna QT_IT", "venda 4 da filial 2"}},
        // a SAT link and a late sale that no date places
        {"sped-sp",
         "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
         " VALUES (1, 3, 7, 3, '2025-02-30', 1, 0)",
         {"coluna DT_VENDA", "7 da filial 3"}},
        {"sped-sp",
         "INSERT INTO PDV_VD_VINC_SAT (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_VENDA, TIPO, DOC_EXTEMPORANEO)"
         " VALUES (1, 3, 7, 3, NULL, 1, 0)",
         {"coluna DT_VENDA", "7 da filial 3"}},
        {"sped-sp",
         "INSERT INTO PDV_VD_SPEED (CD_EMP, CD_FILIAL, CD_VD, CD_CX, DT_REF) VALUES (1, 3, 90, 3, NULL)",
         {"coluna DT_REF", "90 da filial 3"}},
        // NULL apuração amounts read 0: the E110 that disagrees names them
        {"sped",
         "UPDATE CTB_APURA_ICMS SET VLR_SLD_APURADO = NULL, VLR_ICMS_RECOLHER = NULL, VLR_TOT_DEBITO = NULL "
         "WHERE CD_FILIAL = 1",
         {"registro E110", "coluna(s) VLR_TOT_DEBITO, VLR_SLD_APURADO, VLR_ICMS_RECOLHER da apuração "
                           "CTB_APURA_ICMS da filial 1"},
         true},
        // the inventory and the stock: a date that is no date, a product without its kind
        {"sped-h",
         "UPDATE EST_PROD_INVENTARIO SET DT_REF = '2025-02-30' WHERE CD_FILIAL = 1 AND CD_PROD = 1003 AND "
         "DT_REF "
         "< '2025-03-01'",
         {"coluna DT_REF", "1003 da filial 1"}},
        {"sped-k",
         "UPDATE EST_PROD_INVENTARIO SET DT_REF = '2025-03-32' WHERE CD_FILIAL = 2 AND CD_PROD = 1001 AND "
         "DT_REF > "
         "'2025-03-01'",
         {"coluna DT_REF", "1001 da filial 2"}},
        {"sped-k",
         "UPDATE EST_PROD_CPL SET TP_PROD = NULL WHERE CD_FILIAL = 2 AND CD_PROD = 1001",
         {"coluna TP_PROD", "produto 1001 da filial 2"}},
        // the book: a coupon's status, the amounts its maps write without a default, the inventory's
        // date and a NULL quantity of it
        {"livro",
         "UPDATE PDV_VD SET ST_VD = NULL WHERE CD_FILIAL = 1 AND CD_VD = 3",
         {"coluna ST_VD", "venda 3 da filial 1"}},
        {"livro",
         "UPDATE PDV_VD SET DT_VD = '2025-03-32' WHERE CD_FILIAL = 1 AND CD_VD = 3",
         {"coluna DT_VD", "venda 3 da filial 1"}},
        {"livro",
         "UPDATE PDV_MAPA_RESUMO SET VLR_BASE_ICMS_SUBS = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         {"coluna VLR_BASE_ICMS_SUBS", "redução Z 42 da filial 1"}},
        {"livro",
         "UPDATE PDV_MAPA_RESUMO SET VLR_DESC = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         {"coluna VLR_DESC", "redução Z 41 da filial 1"}},
        {"livro",
         "UPDATE PDV_MAPA_RESUMO SET VLR_CONTAB = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 2",
         {"coluna VLR_CONTAB", "redução Z 42 da filial 1"}},
        {"livro",
         "UPDATE PDV_MAPA_RESUMO_CPL SET TX_ICMS = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND TIPO_IMPOSTO "
         "= 0",
         {"coluna TX_ICMS", "controle 1 da filial 1"}},
        {"livro",
         "UPDATE PDV_MAPA_RESUMO_CPL SET BASE_CALC = NULL WHERE CD_FILIAL = 1 AND CD_CTR = 1 AND "
         "TIPO_IMPOSTO = 0",
         {"coluna BASE_CALC", "controle 1 da filial 1"}},
        {"livro-h",
         "UPDATE EST_PROD_INVENTARIO SET DT_REF = '2025-02-30' WHERE CD_FILIAL = 1 AND CD_PROD = 1002 AND "
         "DT_REF "
         "< '2025-03-01'",
         {"coluna DT_REF", "1002 da filial 1"}},
        {"livro-h",
         "UPDATE EST_PROD_INVENTARIO SET QT_EST = NULL WHERE CD_FILIAL = 1 AND CD_PROD = 1002 AND DT_REF < "
         "'2025-03-01'",
         {"QT_EST", "inventário da filial 1, produto 1002"}},
        // the GIA: an interstate row without its destination's UF
        {"gia",
         "UPDATE V_EST_ANALISE_CFOP SET UF_DEST = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 9031",
         {"coluna UF_DEST", "NF 9031 da filial 3"}},
        // and a row that says neither that it is in the GIA nor that it is not
        {"gia",
         "UPDATE V_EST_ANALISE_CFOP SET FLAG_NAO_GERA_GIA = NULL WHERE CD_FILIAL = 3 AND NR_DOC = 1200",
         {"coluna FLAG_NAO_GERA_GIA", "NF 1200 da filial 3"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + ": " + c.sql);
        const Arquivo& a = tipos.at(c.tipo);
        alteraBanco(original, banco, c.sql);
        auto antes = registrosDoUsuario(banco);
        // a map that records no sales goes, as in a sound run; nothing else changes
        if (c.depoisDosMapas)
            std::erase_if(antes["PDV_MAPA_RESUMO"],
                          [](const std::string& m) { return contem(m, "2025-03-20"); });
        Saida s = gerar(a.args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        if (std::string(c.tipo) != "gia") {
            EXPECT_TRUE(contem(s.texto, fiscal::kMsgArquivoNaoGerado)) << s.texto;
        }
        EXPECT_FALSE(contem(s.texto, "arquivo gerado: " + a.caminho.string() + "\n")) << s.texto;
        for (const std::string& n : c.nomeia)
            EXPECT_TRUE(contem(s.texto, n)) << n << "\n" << s.texto;
        EXPECT_EQ(conteudo(c.tipo, a.caminho), anteriores[c.tipo]); // the earlier file kept
        for (const std::string& n : arquivos(a.caminho.parent_path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        EXPECT_EQ(registrosDoUsuario(banco), antes);
        fs::remove(fiscal::CaminhoInconsistencias(a.caminho));
    }

    // A UF is only compared on interstate rows: internal rows without one leave the GIA as it was.
    alteraBanco(original, banco,
                "UPDATE V_EST_ANALISE_CFOP SET UF_DEST = NULL WHERE CD_FILIAL = 3 AND CFOP LIKE '5%'");
    Saida s = gerar(tipos.at("gia").args);
    EXPECT_EQ(s.codigo, 0) << s.texto;
    EXPECT_EQ(conteudo("gia", tipos.at("gia").caminho), anteriores["gia"]);
}
