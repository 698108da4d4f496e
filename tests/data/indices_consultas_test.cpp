// The statements of the payable-title screen, the payables search list, the sales cube, the GIA and the
// SPED file's entries seek their rows through the indexes of the embedded schema (INDICES_CONSULTAS.sql):
// no table whose rows grow with the history is read whole inside a loop, and the list that shows every
// title reads the titles once.
#include <gtest/gtest.h>

#include <QTableWidget>

#include <set>

#include "data/consultas.h"
#include "data/globais.h"
#include "payables/screens/pg_cred.h"
#include "reports/cube/consulta_dinamica.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "support/banco_teste.h"
#include "support/plano_consulta.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/gia/gera_arquivo_gia.h"
#include "taxfiles/gia/pesquisa_gia.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/block1/bloco_1.h"
#include "taxfiles/sped/block1/cartoes_sql.h"
#include "taxfiles/sped/blockB/bloco_b.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"

using namespace ambrel;

namespace {

struct Caso {
    std::string nome;
    std::string sql;
    std::vector<std::string> buscas; // steps the plan must hold
    bool listaTudo = false;          // its outer loop reads every row of its first table
};

// The steps of the plan of `k`, as `passos` gives them (by default its statement's, translated).
void confere(const Caso& k, const std::vector<std::string>& passos)
{
    std::string todos;
    for (const std::string& p : passos)
        todos += "\n  " + p;
    SCOPED_TRACE(k.nome + ":" + todos);
    ASSERT_FALSE(passos.empty());
    for (const std::string& b : k.buscas)
        EXPECT_NE(std::find(passos.begin(), passos.end(), b), passos.end()) << b;
    // A view or subquery the plan materialises (the instalments of the duplicates of the branch, grouped,
    // read from the covering index of branch and duplicate; the GIA's two halves of CR07) is read whole,
    // or by an index built on it, once: its own steps are checked as any other.
    std::vector<std::string> materializadas;
    for (const std::string& p : passos)
        for (const std::string prefixo : {"MATERIALIZE ", "CO-ROUTINE "})
            if (p.rfind(prefixo, 0) == 0) materializadas.push_back(p.substr(prefixo.size()));
    auto materializada = [&](const std::string& p) {
        for (const std::string& m : materializadas)
            if (p.rfind("SCAN " + m, 0) == 0 || p.rfind("SEARCH " + m + " ", 0) == 0) return true;
        return false;
    };
    bool primeiro = true;
    for (const std::string& p : passos) {
        const bool varre = p.rfind("SCAN", 0) == 0 && p.find("CONSTANT ROW") == std::string::npos;
        if (!materializada(p)) {
            if (varre && !(primeiro && k.listaTudo)) ADD_FAILURE() << "reads a table whole: " << p;
            // an index the engine builds for the one statement reads the whole table first
            EXPECT_EQ(p.find("AUTOMATIC"), std::string::npos) << p;
        }
        if (p.rfind("SCAN", 0) == 0 || p.rfind("SEARCH", 0) == 0) primeiro = false;
    }
}

void confere(const Caso& k)
{
    confere(k, teste::planoConsulta(k.sql));
}

// The plan of `k` as confere judges it, and each step over the tables `tabelas`, whose rows grow with the
// history: each seeks by the month's date, by one sale's key, or the rows no period holds (a table's
// index of them), never by company and branch alone.
void confereTabelasDaHistoria(const Caso& k, const std::vector<std::string>& passos,
                              const std::set<std::string>& tabelas)
{
    confere(k, passos);
    for (const std::string& p : passos) {
        const std::size_t ini = p.find(' ') + 1;
        const std::string tabela = p.substr(ini, p.find(' ', ini) - ini);
        if (p.rfind("SEARCH ", 0) != 0 || !tabelas.count(tabela)) continue;
        bool mes = false;
        for (const char* data : {"DT_VD", "DT_REF", "DT_ENT", "DT_ENT_SAI", "DT_EMI_NF"})
            mes = mes || p.find(std::string(data) + ">? AND " + data + "<?") != std::string::npos;
        const bool venda = p.find("CD_VD=?") != std::string::npos;
        const bool semData = p.find("_SEM_DATA (CD_EMP=? AND CD_FILIAL=?)") != std::string::npos;
        EXPECT_TRUE(mes || venda || semData) << k.nome << ": " << p;
    }
}

// The demo's company, and March 2025 as the period of a run.
fiscal::OpcoesGeracao marcoDaEmpresa1()
{
    gCodEmpresa = 1;
    fiscal::OpcoesGeracao o;
    o.MSK_DT1 = "01/03/2025";
    o.MSK_DT2 = "31/03/2025";
    return o;
}

} // namespace

TEST(IndicesConsultas, TheTitleScreenTheSearchListTheCubeAndTheGiaSeekTheirRows)
{
    teste::BancoTeste banco;
    teste::UIRoteirizada ui;
    // The search list's statement, as its dialog sends it with the filter empty.
    std::string pesquisa;
    const auto exibe = gExibePesquisa;
    gExibePesquisa = [&](FRM_PESQUISA& f) {
        f.Pesquisa();
        pesquisa = gUltimoSql;
    };
    int16_t layout = 0;
    PesquisaContasPagar(layout, 0);
    gExibePesquisa = exibe;
    ASSERT_NE(pesquisa.find("PG_CRED_NF"), std::string::npos) << pesquisa;

    fiscal::SelecaoGia gia;
    gia.filiais = {3, 7};
    gia.dataInicial = "01/03/2025";
    gia.dataFinal = "31/03/2025";
    ExecutaComando(fiscal::SqlCriaCfop(), true);
    ExecutaComando(fiscal::SqlCriaRegCR07(), true);
    const std::string giaBusca =
        "SEARCH V USING INDEX IX_V_EST_ANALISE_CFOP_DATA (CD_FILIAL=? AND DT_ENT>? AND DT_ENT<?)";
    const PeriodoRelatorio marco{DataHora{2025, 3, 1}, DataHora{2025, 3, 31}};

    // The title screen's look-ups, as it writes their conditions: each seeks the title's rows by what the
    // condition names (never the branch's key alone, walked for the order), the title query and the
    // payment-order refresh's look-up before it alike.
    const std::string porChave = "PG_CRED.CD_EMP = 1 AND PG_CRED.CD_FILIAL = 1 AND PG_CRED.CD_PG_CRED = 10",
                      porNumero = "PG_CRED.CD_EMP = 1 AND PG_CRED.CD_FILIAL = 1 AND PG_CRED.NR_DP = 7 AND "
                                  "PG_CRED.PARC = 2",
                      porTitulo = "PG_CRED.CD_EMP = 1 AND PG_CRED.CD_FILIAL = 1 AND PG_CRED.CD_FORN = 10 AND "
                                  "PG_CRED.NR_TIT = 'NF 1' AND PG_CRED.STS_DP <> 3";
    const std::string buscaChave =
                          "SEARCH PG_CRED USING INDEX sqlite_autoindex_PG_CRED_1 (CD_EMP=? AND CD_FILIAL=? AND "
                          "CD_PG_CRED=?)",
                      buscaNumero = "SEARCH PG_CRED USING INDEX IX_PG_CRED_DP (CD_EMP=? AND CD_FILIAL=? AND NR_DP=?)",
                      buscaTitulo =
                          "SEARCH PG_CRED USING INDEX IX_PG_CRED_NR_TIT (CD_EMP=? AND CD_FILIAL=? AND NR_TIT=?)";

    // The SPED file's entries, staged for March: the DAR rows of the output invoices they return, which
    // C101 sums (the check of those rows and the entries' own query), and the entries' own DAR rows (C100
    // and C190), each sought by its invoice from the month's staged entries, never grouped for every month
    // and company.
    ExecutaComando(fiscal::SqlCriaEntradasC100() + "; " + fiscal::SqlIndiceEntradasC100(), true);
    fiscal::ContextoGeracao sped;
    sped.mCodVersao = "018";
    fiscal::OpcoesGeracao marcoSped;
    marcoSped.MSK_DT1 = "01/03/2025";
    marcoSped.MSK_DT2 = "31/03/2025";
    fiscal::Monta_Sql_C190_Entrada(sped, marcoSped, "1");
    const std::string darSaida =
        "USING INDEX sqlite_autoindex_EST_NF_SAI_DAR_1 (CD_EMP=? AND CD_FILIAL=? AND CD_NF=?)";
    const std::string vinculo =
        "SEARCH L USING COVERING INDEX IX_EST_NF_SAI_NF_ENT (CD_EMP=? AND CD_FILIAL=? AND CD_NF_SAI=?)";

    const Caso casos[] = {
        {"title by its key", SqlTituloPgCred(porChave), {buscaChave}},
        {"title by duplicate and instalment", SqlTituloPgCred(porNumero), {buscaNumero}},
        {"title by supplier and title id", SqlTituloPgCred(porTitulo), {buscaTitulo}},
        {"payment order's title by its key",
         SqlChaveTituloPgCred(porChave),
         {"SEARCH PG_CRED USING COVERING INDEX sqlite_autoindex_PG_CRED_1 (CD_EMP=? AND CD_FILIAL=? AND "
          "CD_PG_CRED=?)"}},
        {"payment order's title by duplicate and instalment", SqlChaveTituloPgCred(porNumero), {buscaNumero}},
        {"payment order's title by supplier and title id", SqlChaveTituloPgCred(porTitulo), {buscaTitulo}},
        {"first instalment", SqlPrimeiraParcelaPgCred("1", 7, 2024), {}},
        {"search list",
         pesquisa,
         {"SEARCH PG_CRED_NF USING INDEX IX_PG_CRED_NF_DP (CD_FILIAL=? AND NR_DP=?)"},
         true},
        {"cube's next branch", SqlProximaFilialConsultaDinamica(4), {}},
        {"cube's period",
         SqlConsultaDinamica(marco, {1, 2, 5}),
         {"SEARCH V USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)",
          "SEARCH I USING INDEX sqlite_autoindex_PDV_VD_IT_1 (CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)"}},
        {"GIA staging", fiscal::SqlInsereCfop(gia), {giaBusca}},
        {"GIA interstate", fiscal::Monta_Sql_Gia_Interestaduais(gia), {giaBusca}},
        {"GIA CR07", fiscal::SqlInsereRegCR07(gia), {giaBusca}},
        {"GIA negative document", fiscal::SqlDocumentoNegativoGia(gia, "12345678000199", "5102"), {giaBusca}},
        {"GIA CFOP check", fiscal::SqlCfopIncoerenteGia(gia), {giaBusca}},
        {"SPED entries' DAR check",
         fiscal::SqlDarEntradasC100Lidas(fiscal::CondicaoEntradasC100(sped, marcoSped, "1", 0, "S.")),
         {"SEARCH EST_NF_SAI_DAR " + darSaida, vinculo}},
        {"SPED entries",
         fiscal::Sql_Entradas_C100(sped, marcoSped, "1", 0),
         {"SEARCH D " + darSaida, vinculo,
          "SEARCH D USING INDEX IX_EST_NF_ENT_DAR (CD_EMP=? AND CD_FILIAL=? AND CD_NF=?)"}},
        {"SPED entries' C190",
         sped.mSqlC190,
         {"SEARCH D USING INDEX IX_EST_NF_ENT_DAR_IT (CD_EMP=? AND CD_FILIAL=? AND CD_NF=?)"}},
    };
    for (const Caso& k : casos)
        confere(k);
}

// The checks of the coupons' sources before a month's files are written (the SPED file's and the book's)
// read the period's sales and maps first, and each seeks its own items or rate rows by its key: the NFC-e
// items' days, the late sales' items and the maps' rate rows, never every row of the branches.
TEST(IndicesConsultas, TheCouponChecksSeekTheItemsAndRatesOfTheMonthsSalesAndMaps)
{
    teste::BancoTeste banco(teste::sqlDemo());
    const fiscal::OpcoesGeracao o = marcoDaEmpresa1();
    const std::vector<std::string> enviadas = teste::instrucoesExecutadas([&] {
        fiscal::ExigeCuponsLidos(o, "1,2");
        fiscal::ExigeMapasLidosLivro(o, "1,2");
    });

    // each joined source: the index by which its rows are sought, and the checks that read it
    const struct {
        const char* juncao;
        std::string busca;
        int checagens;
    } fontes[] = {
        {") NFCE ON ",
         "SEARCH PDV_VD_IT USING INDEX sqlite_autoindex_PDV_VD_IT_1 (CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)",
         1},
        {") ATRASADAS ON ",
         "SEARCH PDV_VD_IT_SPEED USING INDEX sqlite_autoindex_PDV_VD_IT_SPEED_1 "
         "(CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)",
         1},
        {") MAPAS ON ",
         "SEARCH PDV_MAPA_RESUMO_CPL USING INDEX IX_PDV_MAPA_RESUMO_CPL_CTR (CD_CTR=? AND CD_EMP=? AND "
         "CD_FILIAL=?)",
         3},
    };
    for (const auto& f : fontes) {
        int checagens = 0;
        for (const std::string& sql : enviadas)
            if (sql.find(f.juncao) != std::string::npos) {
                ++checagens;
                confere({f.juncao, sql, {f.busca}}, teste::planoExecutado(sql));
            }
        EXPECT_EQ(checagens, f.checagens) << f.juncao;
    }
}

// The statements of a month's point-of-sale sales and the GIA's checks start from the month's rows, by
// its date index: the card totals of 1601 (sent twice) and 0150's card customers, the card check, the
// sales check (with the late sales) and the GIA's two checks. The rows whose date no period holds are
// sought in their own index. No step reads the branches' sales, card payments or analysis rows by
// company and branch alone, in the order of their key: a month costs its own rows, not the history.
TEST(IndicesConsultas, TheCardStatementsAndTheSalesAndGiaChecksReadTheMonthsRows)
{
    teste::BancoTeste banco(teste::sqlDemo());
    fiscal::OpcoesGeracao o = marcoDaEmpresa1();
    o.OPT_IND_CART_SIM = true;
    o.LST_GRP_ECON = {1};
    fiscal::ContextoGeracao g;
    g.mCodVersao = "019";
    ExecutaComando(fiscal::SqlCriaEntradasC100() + "; " + fiscal::SqlIndiceEntradasC100(), true);

    const std::string vendasDoMes =
        "SEARCH V USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)";
    // The steps over the tables whose rows grow with the history: each seeks by the month's date, by one
    // sale's key, or the rows no period holds; a table of them read whole is a fault too.
    auto confereHistoria = [](const Caso& k, const std::vector<std::string>& passos) {
        confereTabelasDaHistoria(k, passos,
                                 {"PDV_VD", "PDV_VD_TEF", "PDV_VD_SPEED", "V", "V_EST_ANALISE_CFOP"});
    };
    const Caso cartoes[] = {
        {"1601, one branch", fiscal::Sql1601(o, "1"), {vendasDoMes}},
        {"1601, two branches", fiscal::Sql1601(o, "1,2"), {vendasDoMes}},
        {"0150's card customers", fiscal::Sql0150(g, o, "1"), {vendasDoMes}},
        {"card check", fiscal::SqlPagamentoCartaoNulo(o, "1,2"), {vendasDoMes}},
    };
    for (const Caso& k : cartoes)
        confereHistoria(k, teste::planoConsulta(k.sql));

    // The checks as the run sends them: the sales (and the late sales) of the branches, and the GIA's
    // columns and flags. Each is one statement of two parts, the month's rows and those of no period.
    fiscal::SelecaoGia gia;
    gia.empresa = 1;
    gia.filiais = {3, 7};
    gia.dataInicial = "01/03/2025";
    gia.dataFinal = "31/03/2025";
    const std::vector<std::string> enviadas = teste::instrucoesExecutadas([&] {
        fiscal::ExigeVendasLidas(o, "1,2");
        (void)fiscal::PesquisaGia(gia);
    });
    const struct {
        const char* fonte;
        std::vector<std::string> buscas;
        int checagens;
    } checagens[] = {
        {"FROM PDV_VD WHERE",
         {"SEARCH PDV_VD USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)",
          "SEARCH PDV_VD USING INDEX IX_PDV_VD_SEM_DATA (CD_EMP=? AND CD_FILIAL=?)"},
         1},
        {"FROM PDV_VD_SPEED WHERE",
         {"SEARCH PDV_VD_SPEED USING INDEX IX_PDV_VD_SPEED_DATA (CD_FILIAL=? AND DT_REF>? AND DT_REF<?)",
          "SEARCH PDV_VD_SPEED USING INDEX IX_PDV_VD_SPEED_SEM_DATA (CD_EMP=? AND CD_FILIAL=?)"},
         1},
        {"FROM V_EST_ANALISE_CFOP WHERE",
         {"SEARCH V_EST_ANALISE_CFOP USING INDEX IX_V_EST_ANALISE_CFOP_DATA (CD_FILIAL=? AND DT_ENT>? AND "
          "DT_ENT<?)",
          "SEARCH V_EST_ANALISE_CFOP USING INDEX IX_V_EST_ANALISE_CFOP_SEM_DATA (CD_EMP=? AND CD_FILIAL=?)"},
         2},
    };
    for (const auto& c : checagens) {
        int n = 0;
        for (const std::string& sql : enviadas)
            if (sql.find(c.fonte) != std::string::npos && sql.find(" UNION ") != std::string::npos &&
                sql.find("NOT LIKE '____-__-__%'") != std::string::npos) {
                ++n;
                confereHistoria({c.fonte, sql, c.buscas}, teste::planoExecutado(sql));
            }
        EXPECT_EQ(n, c.checagens) << c.fonte;
    }
}

// A month of several branches (a file grouped by CNPJ, a book of the branches) costs the month whatever
// the branches' history: the checks of the grouped sales' items (the fiscal-printer coupons'
// quantities, the items and their view) read each branch's period by the items' date index, block B's
// NFC-e services lead with the period's NFC-e sales by theirs, the DF book's coupons of a day with the
// day's headers by theirs, and the outputs' columns and series-kind checks seek the period's entry dates
// and, apart, the outputs whose entry date no period holds. No step reads these tables by company and
// branch alone, in the order of their key.
TEST(IndicesConsultas, TheGroupedSalesTheBooksDayAndTheOutputsChecksReadTheMonthsRows)
{
    teste::BancoTeste banco(teste::sqlDemo());
    const fiscal::OpcoesGeracao o = marcoDaEmpresa1();
    // a step over a table whose rows grow with the history: by a date, by one sale's key, or in the
    // index of the rows no period holds; never by the company and branch alone, nor the table whole
    auto confereHistoria = [](const Caso& k, const std::vector<std::string>& passos) {
        confereTabelasDaHistoria(
            k, passos, {"PDV_VD", "PDV_VD_IT", "V_PDV_VD_IT", "V", "V_PDV_VD_CAB", "V_SPED_EST_NF_SAI"});
    };

    // the coupons' checks as the grouped run sends them, and block B's NFC-e services
    const std::vector<std::string> cupons =
        teste::instrucoesExecutadas([&] { fiscal::ExigeCuponsLidos(o, "1,2"); });
    const struct {
        const char* nome;
        const char* marca; // what the statement's text tests
        const char* fonte;
        std::string busca;
    } checagens[] = {
        {"fiscal-printer coupons' quantities", "THEN 'QT_IT' END", "PDV_VD_IT",
         "SEARCH PDV_VD_IT USING INDEX IX_PDV_VD_IT_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)"},
        {"coupons' items", "THEN 'ST_IT'", "FROM PDV_VD_IT WHERE",
         "SEARCH PDV_VD_IT USING INDEX IX_PDV_VD_IT_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)"},
        {"coupons' items view", "THEN 'TOT_IT'", "FROM V_PDV_VD_IT WHERE",
         "SEARCH V_PDV_VD_IT USING INDEX IX_V_PDV_VD_IT_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)"},
    };
    for (const auto& c : checagens) {
        int n = 0;
        for (const std::string& sql : cupons)
            if (sql.find(c.marca) != std::string::npos && sql.find(c.fonte) != std::string::npos) {
                ++n;
                const std::vector<std::string> passos = teste::planoExecutado(sql);
                confereHistoria({c.nome, sql, {c.busca}}, passos);
                // one part a branch, each by the date's index
                EXPECT_EQ(std::count(passos.begin(), passos.end(), c.busca), 2) << c.nome;
            }
        EXPECT_EQ(n, 1) << c.nome;
    }
    const std::string vendasDoMes =
        "SEARCH V USING INDEX IX_PDV_VD_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)";
    const std::string itensDaVenda =
        "SEARCH PDV_VD_IT USING INDEX sqlite_autoindex_PDV_VD_IT_1 (CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)";
    for (const char* filiais : {"1", "1,2"})
        confereHistoria(
            {std::string("block B's NFC-e services, branches ") + filiais,
             fiscal::SqlB020Nfce(o, filiais),
             {vendasDoMes,
              "SEARCH PDV_VD USING INDEX sqlite_autoindex_PDV_VD_1 (CD_EMP=? AND CD_FILIAL=? AND CD_VD=?)",
              itensDaVenda}},
            teste::planoConsulta(fiscal::SqlB020Nfce(o, filiais)));

    // the DF book's service coupons (A350): their sums read the period's sales, not every sale of the
    // branches
    for (const char* filiais : {"1", "1,2"})
        confereTabelasDaHistoria({std::string("book's service coupons, branches ") + filiais,
                                  fiscal::SqlLivroA350(o, filiais),
                                  {vendasDoMes}},
                                 teste::planoConsulta(fiscal::SqlLivroA350(o, filiais)),
                                 {"PDV_VD", "PDV_VD_IT", "V", "VD", "IT"});

    // the DF book's coupons of a day, one branch and two
    for (const char* filiais : {"1", "1,2"})
        confereHistoria(
            {std::string("book's day, branches ") + filiais,
             fiscal::SqlLivroC600(filiais, DataHora{2025, 3, 5}),
             {"SEARCH V_PDV_VD_CAB USING INDEX IX_V_PDV_VD_CAB_DATA (CD_FILIAL=? AND DT_VD>? AND DT_VD<?)",
              itensDaVenda}},
            teste::planoConsulta(fiscal::SqlLivroC600(filiais, DataHora{2025, 3, 5})));

    // the outputs' columns and series-kind checks, as the run sends them, one branch and two
    for (const char* filiais : {"1", "1,2"}) {
        fiscal::ContextoGeracao g;
        g.mCodVersao = "019";
        const std::vector<std::string> saidas =
            teste::instrucoesExecutadas([&] { fiscal::ExigeSaidasLidas(g, o, filiais, 0); });
        for (const char* marca : {"THEN 'VLR_NF'", "THEN 'TP_SR_NFE' END"}) {
            int n = 0;
            for (const std::string& sql : saidas)
                if (sql.find(marca) != std::string::npos) {
                    ++n;
                    confereHistoria(
                        {std::string(marca) + ", branches " + filiais,
                         sql,
                         {"SEARCH V_SPED_EST_NF_SAI USING INDEX IX_V_SPED_EST_NF_SAI_DATA (CD_EMP=? AND "
                          "CD_FILIAL=? "
                          "AND DT_ENT_SAI>? AND DT_ENT_SAI<?)",
                          "SEARCH V_SPED_EST_NF_SAI USING INDEX IX_V_SPED_EST_NF_SAI_EMISSAO (CD_EMP=? AND "
                          "CD_FILIAL=? AND DT_EMI_NF>? AND DT_EMI_NF<?)",
                          "SEARCH V_SPED_EST_NF_SAI USING INDEX IX_V_SPED_EST_NF_SAI_SEM_DATA (CD_EMP=? AND "
                          "CD_FILIAL=?)"}},
                        teste::planoExecutado(sql));
                }
            EXPECT_EQ(n, 1) << marca << ", branches " << filiais;
        }
    }
}
