// Benchmark of the payables screens and engines on one title. Run by hand:
//
//     build/bench/ambrel-bench-pagar [TITLES]      (default 1000000)
//
// The database is the demo's, its branch 1's payables copied under new keys until it holds about TITLES
// titles: each copy brings the demo's 18 titles with their duplicates, documents, apportionment lines
// and their cost-centre split, withheld taxes and their links, slip, settlements and their bank
// postings (title and slip numbers made the copy's own). Each phase runs in a child process of its own,
// so each peak memory is its own:
//   1. build the database;
//   2. one title: ten titles shown on the title screen (the average), ten looked up as typed (by
//      branch, number and instalment, by the ">" arrow, by a number no title has, by supplier and title
//      identifier; each average with the payment-order refresh's look-up before it), a title typed and
//      saved, then shown and saved again; a title's expense apportionment loaded and saved; an open
//      title settled and the settlement reversed;
//   3. a file of 1,000 titles loaded into the title screen's import panel and saved (per title);
//   4. the payables search with its filter empty: its time, the rows listed and the memory it holds
//      per row;
//   5. the searches that cost their period, on a day with rows (12/03/2025: per copy one cost-centre
//      line, one apportioned title, four titles without apportionment and five titles keyed) and a day
//      without (01/03/2025): the cost-centre search and the apportionment analysis's two lists (the
//      day with rows by their statements, the day without on the screens), the payables search by due
//      day and by entry day; and forecast replication's checks on a forecast of a copy in the middle and
//      on the next copy's, whose title is "9001" (the check alone, the button, the save and the refused
//      second replication).
// AMBREL_BENCH_KEEP=1 keeps the database folder.
//
//     build/bench/ambrel-bench-pagar --lotes-cnab [LINKS]      (default 1000000)
//
// times instead the reversal's check of a settlement's CNAB remittance (BuscaLoteCnab, which the
// reversal and the settlement screen's check run): on the demo with 1,000 more links of postings to
// remittances (a remittance a thousand links), then with LINKS more. Each figure is the fastest of 20 calls,
// for title 17 (its posting in the demo's open remittance 1: the settlement screen refuses it naming the
// remittance), title 16 (paid in payment batch 1, in no remittance) and title 1 (settled, in no
// remittance): the last two run both of the check's statements. It should cost the same whatever the links.
//
// What to compare: every one-title figure should stay about the same from 10,000 to 1,000,000 titles,
// the import's cost per title too, and the search's memory per row well under 1 KB; each day without
// rows and each replication check too, and a day's searches grow with the day's rows only.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/memoria_bench.h"
#include "bench/mes_copiado.h"
#include "bench/sessao_telas.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/estorno_baixa.h"
#include "payables/screens/consultas_rateio.h"
#include "payables/screens/pg_centro_custo_rat.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_deb.h"
#include "payables/screens/pg_desp_rat.h"
#include "platform/caixa_mascara.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"

using namespace ambrel;
using namespace ambrel::bench;
namespace fs = std::filesystem;

namespace {

constexpr long kTitulosDemo = 18;

// The payables of branch 1 a copy brings. Codes move by the copy's code offset, numbers (duplicate,
// document) by its number offset.
const std::vector<TabelaCopiada>& tabelasDoPagar()
{
    static const char* kDuplicatasProprias =
        "T.CD_EMP = 1 AND T.CD_FILIAL = 1 AND T.NR_DP IN (SELECT P.NR_DP FROM PG_CRED P WHERE P.CD_EMP = 1 AND "
        "P.CD_FILIAL = 1 AND P.CD_PG_CRED < 10000)";
    static const std::vector<TabelaCopiada> t = {
        {"PG_CRED", {"CD_PG_CRED", "NR_DP"}, nullptr, nullptr, {"NR_TIT"}},
        {"PG_CRED_DUP_NR_CTR", {"NR_DP"}, nullptr, kDuplicatasProprias},
        {"PG_CRED_NF", {"NR_DP", "NR_NF"}, nullptr, kDuplicatasProprias},
        {"PG_DESP_RAT", {"CD_RAT_DESP"}, nullptr},
        {"PG_DESP_RAT_PG_CRED", {"CD_RAT_DESP", "NR_DP"}, nullptr},
        {"PG_DESP_RAT_CTB_CENTRO_CUSTO", {"CD_RAT_DESP"}, nullptr, "T.CD_EMP = 1 AND T.CD_RAT_DESP < 10000"},
        {"PG_CRED_IMPOSTO", {"CD_PG_CRED"}, nullptr},
        {"PG_CRED_IMPOSTO_VINCULADO", {"CD_PG_CRED"}, nullptr},
        {"PG_CRED_PG_CRED_IMP_RETIDO", {"CD_PG_CRED", "CD_PG_CRED_IMP"}, nullptr},
        {"PG_CRED_CD_BARRAS", {"CD_PG_CRED"}, nullptr, nullptr, {"CD_BARRAS_BOLETA"}},
        {"PG_CRED_CONC_DDA", {"CD_PG_CRED"}, nullptr},
        {"PG_CRED_BLQ", {"CD_PG_CRED"}, nullptr},
        {"PG_CRED_PREVISAO", {"CD_PG_CRED"}, nullptr},
        {"PG_DEB", {"CD_PG_CRED"}, nullptr},
        {"PG_DEB_BC_LANC", {"CD_PG_CRED", "CD_BC_LANC"}, nullptr},
        {"BC_LANC", {"CD_BC_LANC"}, nullptr, "T.CD_EMP = 1 AND T.CD_BC_LANC < 10000"},
    };
    return t;
}

// Settlement rows of one payment, as the settlement screen hands them to the engine.
db::Recordset pagamento(long titulo, const Decimal& valor)
{
    db::Recordset rs;
    for (const char* n : {"Cd_Filial", "Cd_Pg_Cred"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Dt_Pagto", db::TipoCampo::DataHora);
    for (const char* n : {"Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp", "Vlr_Devo", "Cd_Hist", "Cd_Doc", "Cd_Cnt",
                          "Cd_Dp_Lanc"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Hist", db::TipoCampo::Texto, 150);
    rs.abre();
    rs.addNew();
    rs["Cd_Filial"] = db::Valor(1LL);
    rs["Cd_Pg_Cred"] = db::Valor(static_cast<long long>(titulo));
    rs["Dt_Pagto"] = db::Valor(DataHora{2025, 3, 20});
    rs["Vlr_Pgto"] = db::Valor(valor);
    for (const char* n : {"Vlr_Juros", "Vlr_Desc", "Vlr_Imp", "Vlr_Devo"})
        rs[n] = db::Valor(Decimal(0));
    rs["Cd_Hist"] = db::Valor(1LL);
    rs["Cd_Doc"] = db::Valor(1LL);
    rs["Cd_Cnt"] = db::Valor(2LL);
    rs["Hist"] = db::Valor(std::string("PGTO"));
    rs.update();
    return rs;
}

db::Recordset semCheque()
{
    db::Recordset rs;
    for (const char* n : {"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Vlr_Chq"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Serie_Chq", db::TipoCampo::Texto, 15);
    for (const char* n : {"Dt_Pagto", "Dt_Vencto_Chq", "DT_COMP_CHQ"})
        rs.acrescentaCampo(n, db::TipoCampo::DataHora);
    rs.abre();
    return rs;
}

// The look-ups of the title screen that start from what the user types, each on ten titles of copies
// across the database, the average of each into `f`: "por_numero" (branch, number and instalment),
// "seta" (the ">" arrow to the next instalment), "sem_titulo" (a number no title has: the message and
// the cleared screen) and "por_titulo" (supplier and title identifier).
bool buscasDigitadas(PG_CRED& tela, long copias, UIBench& ui, std::map<std::string, double>& f)
{
    struct Titulo {
        long cd;
        QString dup, parc, forn, titulo;
    };
    auto titulo = [](long cd) {
        db::Recordset rs = gConexao.consulta(
            "SELECT NR_DP, PARC, CD_FORN, NR_TIT FROM PG_CRED WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = " +
            std::to_string(cd));
        return Titulo{cd, QString::number(rs["NR_DP"].inteiro()), QString::number(rs["PARC"].inteiro()),
                      QString::number(rs["CD_FORN"].inteiro()), QString::fromStdString(rs["NR_TIT"].texto())};
    };
    auto digita = [&](const char* campo, const QString& texto) { tela.controle<QLineEdit>(campo)->setText(texto); };
    auto mostrou = [&](const char* busca, long cd) {
        if (tela.mCdPgCred == cd) return true;
        std::fprintf(stderr, "title %ld not shown by %s\n", cd, busca);
        return false;
    };
    // instalments of an apportioned duplicate, the title with withheld taxes, the one with a slip, the one
    // with lines waiting for cost centres; by identifier, titles whose identifier is their own
    const long porNumero[] = {2, 3, 12, 13, 14}, porTitulo[] = {5, 10, 12, 13, 14};
    const bool digital = tela.mContaDigitalHabilitada;
    tela.mContaDigitalHabilitada = true;
    double numero = 0, seta = 0, semTitulo = 0, identificador = 0;
    for (int i = 0; i < 10; ++i) {
        const long k = copias * i / 10;
        const Titulo n = titulo(porNumero[i % 5] + k * kDeslocamentoCodigo);
        digita("TXT_FILIAL", "001");
        digita("TXT_ANO", "2025");
        digita("TxtDUP", n.dup);
        digita("TxtParc", n.parc);
        auto t = Relogio::now();
        tela.TxtParc_LostFocus();
        numero += desde(t);
        if (!mostrou("number and instalment", n.cd)) return false;

        // from the second instalment of the copy's first duplicate to its third
        tela.BuscaPgCred(2 + k * kDeslocamentoCodigo);
        t = Relogio::now();
        tela.controle<QPushButton>("BTN_PROD_DIR")->click();
        seta += desde(t);
        if (!mostrou("the '>' arrow", 3 + k * kDeslocamentoCodigo)) return false;

        digita("TxtDUP", QString::number(2500999 + k * kDeslocamentoNumero));
        digita("TxtParc", "1");
        ui.textos.clear();
        t = Relogio::now();
        tela.TxtParc_LostFocus();
        semTitulo += desde(t);
        if (!ui.disse("Registro solicitado não localizado.")) {
            std::fprintf(stderr, "a number no title has was not refused\n");
            return false;
        }

        const Titulo d = titulo(porTitulo[i % 5] + k * kDeslocamentoCodigo);
        tela.Limpar();
        digita("TXT_FILIAL", "001");
        digita("TxtCd_Forn", d.forn);
        tela.Txt_Titulo_GotFocus();
        digita("Txt_Titulo", d.titulo);
        t = Relogio::now();
        tela.Txt_Titulo_LostFocus();
        identificador += desde(t);
        if (!mostrou("supplier and title identifier", d.cd)) return false;
    }
    tela.mContaDigitalHabilitada = digital;
    f["por_numero"] = numero / 10;
    f["seta"] = seta / 10;
    f["sem_titulo"] = semTitulo / 10;
    f["por_titulo"] = identificador / 10;
    return true;
}

// The one-title operations, each on a title of a copy in the middle of the database.
bool umTitulo(const fs::path& raiz, const fs::path& figuras, long copias, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    const long meio = copias / 2;
    {
        PG_CRED tela;
        tela.Form_Load();
        // ten titles of copies across the database: instalments of an apportioned duplicate, the title
        // with withheld taxes, the one with a slip, the one with lines waiting for cost centres
        const long titulos[] = {2, 3, 12, 13, 14};
        auto t = Relogio::now();
        for (int i = 0; i < 10; ++i) {
            const long k = copias * i / 10;
            const long cd = titulos[i % 5] + k * kDeslocamentoCodigo;
            tela.BuscaPgCred(cd);
            if (tela.mCdPgCred != cd) {
                std::fprintf(stderr, "title %ld not shown\n", cd);
                return false;
            }
        }
        f["mostra"] = desde(t) / 10;

        // The same copies' titles looked up as the user types them, with the digital-account features
        // on, so that the payment-order refresh's own look-up of the title runs before each (the copies
        // have no payment order): by branch, number and instalment, by the ">" arrow from the
        // duplicate's second instalment to its third, by a number no title has, and by supplier and
        // title identifier (the titles whose identifier no other title of the copy has).
        if (!buscasDigitadas(tela, copias, s.ui, f)) return false;

        // a title typed and saved
        tela.Limpar();
        tela.Acao_momento();
        tela.controle<QLineEdit>("TxtCd_Forn")->setText("0010");
        tela.controle<QLineEdit>("Txt_Titulo")->setText(QString::number(::getpid()));
        tela.controle<CaixaMascara>("MSK_DTEMISSAO")->defineText("10/03/2025");
        tela.controle<CaixaMascara>("MSK_DTVENCTO")->defineText("10/04/2025");
        tela.controle<QLineEdit>("TXT_CD_HIST")->setText("002");
        tela.controle<DataCombo>("Cbo_Banc")->defineBoundText(db::Valor(341LL));
        tela.controle<QLineEdit>("Txt_Valor")->setText("250,00");
        tela.ValorSaiu("Txt_Valor");
        tela.mArrayDespesas.ReDim(1, 10, 1, 6);
        for (auto [c, v] :
             {std::pair{1, "0402"}, {2, "DESPESAS ADMINISTRATIVAS"}, {3, "100,00"}, {4, "250,00"}, {5, "03/2025"}})
            tela.mArrayDespesas.SetValue(1, c, v);
        t = Relogio::now();
        tela.Acao_momento();
        f["grava"] = desde(t);
        if (!s.ui.disse("Registro gravado com sucesso.")) {
            for (const std::string& x : s.ui.textos)
                std::fprintf(stderr, "  %s\n", x.c_str());
            std::fprintf(stderr, "the typed title was not saved\n");
            return false;
        }
        const long novo = static_cast<long>(
            gConexao.consulta("SELECT MAX(CD_PG_CRED) AS N FROM PG_CRED WHERE CD_EMP = 1 AND CD_FILIAL = 1")["N"]
                .inteiro());
        tela.BuscaPgCred(novo);
        s.ui.textos.clear();
        t = Relogio::now();
        tela.Acao_momento();
        f["regrava"] = desde(t);
        if (!s.ui.disse("Registro gravado com sucesso.")) {
            std::fprintf(stderr, "the title was not saved again\n");
            return false;
        }
    }
    {
        // the apportionment of a copy of the title whose lines wait for their cost centres
        PG_DESP_RAT rateio;
        rateio.Form_Load();
        rateio.controle<QLineEdit>("TXT_FILIAL")->setText("1");
        rateio.controle<QLineEdit>("TxtDUP")->setText(QString::number(2500011 + meio * kDeslocamentoNumero));
        rateio.controle<QLineEdit>("TxtAno")->setText("2025");
        auto t = Relogio::now();
        rateio.TxtAno_LostFocus();
        f["rateio_carrega"] = desde(t);
        rateio.Acao_momento();
        auto* despesas = rateio.controle<GradeDados>("TDBGridDespesa");
        despesas->editaCelula(1, 2, "75");
        despesas->editaCelula(2, 2, "25");
        s.ui.textos.clear();
        t = Relogio::now();
        rateio.Gravar();
        f["rateio_grava"] = desde(t);
        if (!s.ui.disse("Registro gravado com sucesso!")) {
            std::fprintf(stderr, "the apportionment was not saved\n");
            return false;
        }
    }
    {
        // an open instalment of a copy settled, and the settlement reversed
        const long titulo = 3 + meio * kDeslocamentoCodigo;
        db::Recordset b = pagamento(titulo, Decimal(300));
        db::Recordset c = semCheque();
        auto t = Relogio::now();
        gConexao.iniciaTransacao();
        bool ok = GeraBaixaDuplicatas(b, c, 1, 0, kBaixaTitulos, "", 0);
        ok ? gConexao.confirma() : gConexao.desfaz();
        f["baixa"] = desde(t);
        if (!ok) {
            std::fprintf(stderr, "the settlement was not made\n");
            return false;
        }
        const long lanc = static_cast<long>(
            gConexao
                .consulta("SELECT MAX(CD_DP_LANC) AS N FROM PG_DEB WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = " +
                          std::to_string(titulo))["N"]
                .inteiro());
        t = Relogio::now();
        gConexao.iniciaTransacao();
        ok = ExcluiBaixa(1, titulo, lanc, 0, 1, 1, 0);
        ok ? gConexao.confirma() : gConexao.desfaz();
        f["estorno"] = desde(t);
        if (!ok) {
            std::fprintf(stderr, "the settlement was not reversed\n");
            return false;
        }
    }
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return true;
}

// A file of 1,000 titles of the demo's supplier 10 for branch 1, loaded and saved on the import panel.
bool importacao(const fs::path& raiz, const fs::path& figuras, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    constexpr int kLinhas = 1000;
    s.ui.arquivo = (raiz / "titulos.txt").string();
    {
        std::ofstream arq(s.ui.arquivo, std::ios::binary);
        for (int i = 1; i <= kLinhas; ++i)
            arq << "33.445.566/0001-86;" << ::getpid() << 1000 + i
                << ";03/03/2025;03/04/2025;10,00;0;0;11.222.333/0001-81;Titulo importado\r\n";
    }
    std::map<std::string, double> f;
    PG_CRED tela;
    tela.Form_Load();
    tela.CmdImportaTitulos_Click();
    tela.controle<QLineEdit>("TxtImportar")->setText("10.000,00");
    const long antes = static_cast<long>(gConexao.consulta("SELECT COUNT(*) AS N FROM PG_CRED")["N"].inteiro());
    auto t = Relogio::now();
    tela.cmdpegaarquivo_Click();
    tela.btnPesquisarTitulos_Click();
    f["carrega"] = desde(t) / kLinhas;
    t = Relogio::now();
    tela.CmdGravarTitulos_Click();
    f["grava"] = desde(t) / kLinhas;
    const long depois = static_cast<long>(gConexao.consulta("SELECT COUNT(*) AS N FROM PG_CRED")["N"].inteiro());
    if (depois - antes != kLinhas) {
        std::fprintf(stderr, "the import saved %ld titles of %d\n", depois - antes, kLinhas);
        return false;
    }
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return true;
}

// The payables search with its filter empty: the rows listed and the memory the open dialog holds.
bool pesquisa(const fs::path& raiz, const fs::path& figuras, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    const auto exibe = gExibePesquisa;
    bool listou = false;
    gExibePesquisa = [&](FRM_PESQUISA& dialogo) {
        const double antes = MemoriaMb("VmRSS");
        const auto t = Relogio::now();
        listou = dialogo.Pesquisa();
        f["segundos"] = desde(t);
        long linhas = 0;
        for (QAbstractItemView* v : dialogo.findChildren<QAbstractItemView*>())
            if (v->model() && v->model()->rowCount() > linhas) linhas = v->model()->rowCount();
        f["linhas"] = double(linhas);
        f["memoria"] = MemoriaMb("VmRSS") - antes;
    };
    int16_t layout = 0;
    PesquisaContasPagar(layout, 0);
    gExibePesquisa = exibe;
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return listou;
}

// The forecasts replicated: the demo's of a copy in the middle, and the next copy's, whose title the
// set-up makes "9001" (a text that could begin a number until its "-").
long previsaoDemo(long copias)
{
    return 9 + copias / 2 * kDeslocamentoCodigo;
}
long previsaoDigitos(long copias)
{
    return 9 + (copias / 2 + 1) * kDeslocamentoCodigo;
}

// The searches that cost their period, and forecast replication's checks.
bool periodo(const fs::path& raiz, const fs::path& figuras, long copias, int& argc, char** argv)
{
    Sessao s(raiz, argc, argv);
    std::map<std::string, double> f;
    const DataHora dia{2025, 3, 12}, vazio{2025, 3, 1};
    // each as its screen opens it: the cost-centre search without a time limit
    auto mede = [&](const std::string& nome, const std::string& sql, bool semTempoLimite = false) {
        const auto t = Relogio::now();
        db::Recordset rs = AbreConsulta(sql, semTempoLimite);
        f[nome] = desde(t);
        f[nome + "_linhas"] = double(rs.recordCount());
    };
    {
        PG_CENTRO_CUSTO_RAT centro;
        centro.Form_Load();
        for (const char* n : {"MSK_DTINI", "MSK_DTFIM"})
            centro.controle<CaixaMascara>(n)->defineText(vazio.textoBr());
        const auto t = Relogio::now();
        centro.Pesquisar();
        f["centro_vazio"] = desde(t);
    }
    {
        PG_DESP_RAT analise;
        analise.Form_Load();
        for (const char* n : {"MSK_DTINI", "MSK_DTFIM"})
            analise.controle<CaixaMascara>(n)->defineText(vazio.textoBr());
        for (bool semRateio : {false, true}) {
            analise.controle<QCheckBox>("ChkDuplicatasSemRateio")->setChecked(semRateio);
            const auto t = Relogio::now();
            analise.Pesquisar();
            f[semRateio ? "sem_rateio_vazio" : "diferencas_vazio"] = desde(t);
            if (analise.controle<QLabel>("LBL_QTDE_REG")->text() != "000000") {
                std::fprintf(stderr, "the analysis found rows on a day without titles\n");
                return false;
            }
        }
    }
    // the days with rows after the days without, which are the screens' first searches
    mede("centro_dia", SqlFiltroCentroCusto(dia, dia, {}), true);
    const std::string de = FormataDataSql(dia), ate = FormataDataSql(dia, false, false, true);
    mede("sem_rateio_dia", SqlTitulosSemRateio(de, ate));
    mede("diferencas_dia", SqlDiferencasRateio(de, ate, false));

    // the payables search by a due day and by an entry day, each with rows and without, each field in
    // a dialog of its own and the day without rows first, so that no list before is emptied in its time
    const auto exibe = gExibePesquisa;
    bool listou = true;
    for (auto [titulo, chave, comLinhas] :
         {std::tuple{"Data Vencto", "vencto", "10/04/2025"}, std::tuple{"Data Digitação", "digitacao", "12/03/2025"}}) {
        gExibePesquisa = [&](FRM_PESQUISA& dialogo) {
            auto* campo = dialogo.findChild<QComboBox*>("CBO_CAMPO");
            campo->setCurrentIndex(campo->findText(QString::fromUtf8(titulo)));
            for (auto [sufixo, texto] : {std::pair{"_vazio", "01/03/2025"}, std::pair{"_dia", comLinhas}}) {
                dialogo.findChild<QLineEdit*>("TXT_PESQUISA")->setText(texto);
                dialogo.findChild<QLineEdit*>("TXT_ATE")->setText(texto);
                const auto t = Relogio::now();
                listou = dialogo.Pesquisa() && listou;
                f[std::string(chave) + sufixo] = desde(t);
                long linhas = 0;
                for (QAbstractItemView* v : dialogo.findChildren<QAbstractItemView*>())
                    if (v->model() && v->model()->rowCount() > linhas) linhas = v->model()->rowCount();
                f[std::string(chave) + sufixo + "_linhas"] = double(linhas);
            }
        };
        int16_t layout = 0;
        PesquisaContasPagar(layout, 0);
    }
    gExibePesquisa = exibe;
    if (!listou) {
        std::fprintf(stderr, "the payables search by day failed\n");
        return false;
    }

    // a forecast of a copy in the middle replicated, then replicated again (refused); then the next copy's,
    // whose title is made of digits
    PG_CRED tela;
    tela.Form_Load();
    for (const auto& [previsao, sufixo] :
         {std::pair{previsaoDemo(copias), ""}, std::pair{previsaoDigitos(copias), "_digitos"}})
        for (const char* vez : {"replica_grava", "replica_recusada"}) {
            const std::string nome = vez + std::string(sufixo);
            tela.BuscaPgCred(previsao);
            if (tela.mCdPgCred != previsao) {
                std::fprintf(stderr, "forecast %ld not shown\n", previsao);
                return false;
            }
            auto t = Relogio::now();
            tela.CMD_DUPL_Click();
            f[nome + "_botao"] = desde(t);
            if (tela.controle<QWidget>("PFProvisionamento")->isHidden()) {
                std::fprintf(stderr, "the replication panel did not open\n");
                return false;
            }
            tela.controle<QLineEdit>("TxtVenc")->setText("30");
            tela.controle<QLineEdit>("TxtParcela")->setText("3");
            tela.controle<CaixaMascara>("MskDtBase")->defineText("20/04/2025");
            tela.GeraVencimentosReplicacao();
            // the check alone, then within the save
            t = Relogio::now();
            const bool existe = tela.ExisteProvisaoTitulo();
            f[nome + "_verifica"] = desde(t);
            s.ui.textos.clear();
            t = Relogio::now();
            tela.CMD_GRV_Click();
            f[nome] = desde(t);
            bool recusada = false;
            for (const std::string& x : s.ui.textos)
                recusada = recusada || x.rfind("Já existe provisão gerada", 0) == 0;
            if (recusada != (std::string(vez) == "replica_recusada") || existe != recusada) {
                std::fprintf(stderr, "the %s replication of forecast %ld was %s\n",
                             vez == std::string("replica_grava") ? "first" : "second", previsao,
                             recusada ? "refused" : "saved");
                return false;
            }
            tela.CMD_VLT_DUPL_Click();
        }
    f["pico"] = double(picoKiB());
    devolve(figuras, f);
    return true;
}

void mostraPeriodo(const std::map<std::string, double>& f)
{
    std::printf("a day's cost-centre search: %.4f s (%.0f lines); without rows (screen): %.4f s\n", f.at("centro_dia"),
                f.at("centro_dia_linhas"), f.at("centro_vazio"));
    std::printf("a day's titles without apportionment: %.4f s (%.0f rows); without rows (screen): %.4f s\n",
                f.at("sem_rateio_dia"), f.at("sem_rateio_dia_linhas"), f.at("sem_rateio_vazio"));
    std::printf("a day's apportionment differences: %.4f s (%.0f rows); without rows (screen): %.4f s\n",
                f.at("diferencas_dia"), f.at("diferencas_dia_linhas"), f.at("diferencas_vazio"));
    std::printf("payables search by due day: %.4f s (%.0f rows); without rows: %.4f s\n", f.at("vencto_dia"),
                f.at("vencto_dia_linhas"), f.at("vencto_vazio"));
    std::printf("payables search by entry day: %.4f s (%.0f rows); without rows: %.4f s\n", f.at("digitacao_dia"),
                f.at("digitacao_dia_linhas"), f.at("digitacao_vazio"));
    for (const auto& [sufixo, titulo] : {std::pair{"", "the demo's"}, std::pair{"_digitos", "\"9001\""}}) {
        const std::string v = std::string("replica_grava") + sufixo,
                          r = std::string("replica_recusada") + sufixo;
        std::printf(
            "forecast replication (%s title): check %.4f s, button %.4f s, save %.4f s; again: check %.4f s, "
            "button %.4f s, refused %.4f s\n",
            titulo, f.at(v + "_verifica"), f.at(v + "_botao"), f.at(v), f.at(r + "_verifica"),
            f.at(r + "_botao"), f.at(r));
    }
    std::printf("period searches' peak memory: %.1f MB\n", f.at("pico") / 1024.0);
}

// --- the reversal's check of a CNAB remittance (--lotes-cnab) ---

// Links of postings 1,000,000 + K to remittances 1 + K / 1,000 (open), for K from `primeiro` to `ultimo`.
void acrescentaLinksCnab(long primeiro, long ultimo)
{
    gConexao.executa("IF OBJECT_ID('tempdb..#BENCH_LINK') IS NOT NULL DROP TABLE #BENCH_LINK");
    gConexao.executa("CREATE TABLE #BENCH_LINK (K INT PRIMARY KEY)");
    gConexao.iniciaTransacao();
    preencheNumeros("#BENCH_LINK", primeiro, ultimo);
    gConexao.executa("INSERT INTO BC_LANC_CNAB_LOTE (CD_EMP, CD_LOTE, STS_LOTE) SELECT 1, 1 + K / 1000, 1"
                     " FROM #BENCH_LINK WHERE K % 1000 = 0");
    gConexao.executa("INSERT INTO BC_LANC_CNAB_LOTE_BC_LANC (CD_EMP, CD_LOTE, CD_BC_LANC)"
                     " SELECT 1, 1 + K / 1000, 1000000 + K FROM #BENCH_LINK");
    gConexao.confirma();
}

// The fastest of 20 checks of the title, in seconds; `lote` gets the remittance it found.
double tempoLoteCnab(long titulo, long long& lote)
{
    double melhor = 1e9;
    for (int k = 0; k < 20; ++k) {
        const auto t = Relogio::now();
        lote = BuscaLoteCnab(1, titulo);
        melhor = std::min(melhor, desde(t));
    }
    return melhor;
}

int lotesCnab(long links, int& argc, char** argv)
{
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_cnab_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const bool ok = emFilho([&] {
        Sessao s(raiz, argc, argv);
        long anteriores = 0;
        for (const long ate : {1000L, std::max(1000L, links)}) {
            const auto t = Relogio::now();
            acrescentaLinksCnab(anteriores + 1, ate);
            anteriores = ate;
            const long long total =
                gConexao.consulta("SELECT COUNT(*) AS N FROM BC_LANC_CNAB_LOTE_BC_LANC")["N"].inteiro();
            long long noLote = 0, doLote = 0, semLote = 0;
            const double emLote = tempoLoteCnab(17, noLote), emLotePagamento = tempoLoteCnab(16, doLote),
                         emNenhum = tempoLoteCnab(1, semLote);
            const std::optional<RecusaBaixa> recusa = VerificaVinculosBaixa(1, 17, 1);
            std::printf("%lld links (set up in %.1f s): title 17 %.5f s (remittance %lld), title 16 %.5f s "
                        "(remittance %lld), title 1 %.5f s (remittance %lld); the settlement screen: %s\n",
                        total, desde(t) - emLote - emLotePagamento - emNenhum, emLote, noLote, emLotePagamento,
                        doLote, emNenhum, semLote, recusa ? recusa->mensagem.c_str() : "no refusal");
            std::fflush(stdout);
            if (noLote != 1 || doLote != 0 || semLote != 0 || !recusa) return false;
        }
        return true;
    });
    std::printf("reversal's CNAB check measured: %s\n", ok ? "yes" : "no (see above)");
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 && std::string(argv[1]) == "--lotes-cnab") {
        const long links = argc > 2 ? std::atol(argv[2]) : 1000000;
        argc = 1; // the screens' application takes no arguments
        return lotesCnab(links, argc, argv);
    }
    const long alvo = argc > 1 ? std::atol(argv[1]) : 1000000;
    const long copias = std::max(1L, (alvo - kTitulosDemo) / kTitulosDemo);
    if (copias > (2147483647L - kDeslocamentoCodigo) / kDeslocamentoCodigo) {
        std::fprintf(stderr, "too many titles for the codes' range\n");
        return 2;
    }
    const fs::path raiz = fs::temp_directory_path() / ("ambrel_bench_pagar_" + std::to_string(::getpid()));
    fs::create_directories(raiz);
    const fs::path figuras = raiz / "figuras.txt";
    std::printf("titles asked for: %ld (%ld copies of the demo branch's %ld titles)\n", alvo, copias, kTitulosDemo);

    auto t0 = Relogio::now();
    bool ok = emFilho([&] {
        abreBanco(raiz);
        gConexao.executa("UPDATE PRC_EMP_CONFIG SET VALOR = '1' WHERE CD_EMP = 1 AND CD_CHAVE = "
                         "'FLAG_DESBLOQUEIA_EDICAO_PROVISAO_PAGAMENTO'");
        multiplicaMovimento(tabelasDoPagar(), 1, copias);
        gConexao.executa(
            "UPDATE PG_CRED SET NR_TIT = '9001' WHERE CD_EMP = 1 AND CD_FILIAL = 1 AND CD_PG_CRED = " +
            std::to_string(previsaoDigitos(copias)));
        std::printf("titles in the database: %lld\n",
                    gConexao.consulta("SELECT COUNT(*) AS N FROM PG_CRED")["N"].inteiro());
        return true;
    });
    std::printf("set-up: %.1f s\n", desde(t0));

    if (ok) ok = emFilho([&] { return umTitulo(raiz, figuras, copias, argc, argv); });
    if (ok) {
        const auto f = recebe(figuras);
        std::printf("a title shown: %.4f s (average of ten)\n", f.at("mostra"));
        std::printf("a title looked up by number and instalment: %.4f s; by the '>' arrow: %.4f s; a number no "
                    "title has: %.4f s; by supplier and title id: %.4f s (averages of ten, payment order refreshed)\n",
                    f.at("por_numero"), f.at("seta"), f.at("sem_titulo"), f.at("por_titulo"));
        std::printf("a title saved: %.4f s; saved again: %.4f s\n", f.at("grava"), f.at("regrava"));
        std::printf("an apportionment loaded: %.4f s; saved: %.4f s\n", f.at("rateio_carrega"), f.at("rateio_grava"));
        std::printf("a settlement made: %.4f s; reversed: %.4f s\n", f.at("baixa"), f.at("estorno"));
        std::printf("one title's peak memory: %.1f MB\n", f.at("pico") / 1024.0);
    }
    if (ok) ok = emFilho([&] { return importacao(raiz, figuras, argc, argv); });
    if (ok) {
        const auto f = recebe(figuras);
        std::printf("import of 1,000 titles: load %.5f s, save %.5f s per title; peak memory %.1f MB\n",
                    f.at("carrega"), f.at("grava"), f.at("pico") / 1024.0);
    }
    if (ok) ok = emFilho([&] { return pesquisa(raiz, figuras, argc, argv); });
    if (ok) {
        const auto f = recebe(figuras);
        const double linhas = f.at("linhas");
        std::printf("empty-filter search: %.2f s, %.0f rows, %.1f MB held (%.0f bytes a row); peak memory %.1f MB\n",
                    f.at("segundos"), linhas, f.at("memoria"),
                    linhas > 0 ? f.at("memoria") * 1024 * 1024 / linhas : 0.0, f.at("pico") / 1024.0);
    }
    if (ok) ok = emFilho([&] { return periodo(raiz, figuras, copias, argc, argv); });
    if (ok) mostraPeriodo(recebe(figuras));
    std::printf("payables measured: %s\n", ok ? "yes" : "no (a phase stopped: see above)");
    if (!std::getenv("AMBREL_BENCH_KEEP")) fs::remove_all(raiz);
    return ok ? 0 : 1;
}
