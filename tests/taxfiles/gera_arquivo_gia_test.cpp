// The GIA search and file writer on a small database of two SP CNPJs: the golden file, the staged
// totals, and the refusals and failures that leave an earlier file of the month as it was.
#include "taxfiles/gia/gera_arquivo_gia.h"

#include "data/conexao.h"
#include "data/data_sql.h"
#include "platform/caminhos.h"
#include "support/banco_teste.h"
#include "support/estrutura_gia.h"
#include "support/ui_roteirizada.h"
#include "taxfiles/driver/gerador.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ambrel;
using namespace ambrel::fiscal;
namespace fs = std::filesystem;

namespace {

std::string fixtura(const char* nome)
{
    return teste::leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/gia" / nome);
}

class TelaTeste : public TelaGia {
  public:
    void LBL_STATUS(const std::string& t) override { status = t; }
    void LBL_CAMINHO_GIA(const std::string& t) override { caminho = t; }
    void PbGia(long valor, long maximo) override
    {
        EXPECT_LE(valor, maximo);
        ultimoMaximo = maximo;
        valorAtual = valor;
    }
    void foca(const std::string& c) override { foco = c; }
    std::string status, caminho, foco;
    long ultimoMaximo = -1, valorAtual = -1;
};

class GeraGia : public ::testing::Test {
  public:
    GeraGia() : banco_(fixtura("dois_cnpjs_sp.sql"))
    {
        gRelogioServidor = [] { return DataHora{2025, 4, 10}; };
        relogioMaquina_ = gRelogioMaquina;
        gRelogioMaquina = [] { return DataHora{2025, 4, 10, 9, 5, 7}; };
        entrada_.selecao = {1, {7, 8, 9}, "01/03/2025", "31/03/2025"};
        entrada_.MSK_DT_VENCTO = "25/04/2025";
        entrada_.regime = "01";
        entrada_.tipo = "01";
    }
    ~GeraGia() override { gRelogioMaquina = relogioMaquina_; }

    bool gera()
    {
        ResultadoPesquisaGia r = PesquisaGia(entrada_.selecao);
        if (antesDeGerar) antesDeGerar();
        return GeraArquivo_Gia(entrada_, r.interestaduais, tela_);
    }
    fs::path destino() const { return banco_.raiz() / "C" / "GIA" / "03_2025.prf"; }

    teste::BancoTeste banco_;
    teste::UIRoteirizada ui_;
    TelaTeste tela_;
    EntradaGia entrada_;
    std::function<void()> antesDeGerar;
    std::function<DataHora()> relogioMaquina_;
};

TEST_F(GeraGia, GoldenFileOfTwoCnpjs)
{
    ASSERT_TRUE(gera());
    EXPECT_EQ(ui_.textos(), std::vector<std::string>{"Arquivo Gerado com sucesso."});
    EXPECT_EQ(tela_.caminho, destino().string());
    EXPECT_EQ(tela_.status, "Preparando Registros...");
    EXPECT_EQ(tela_.ultimoMaximo, 7); // the main query's rows
    EXPECT_EQ(tela_.valorAtual, 0);

    const std::string bytes = teste::leBytes(destino());
    EXPECT_EQ(teste::ConfereArquivoGia(bytes), std::vector<std::string>{});
    EXPECT_EQ(bytes, fixtura("03_2025.prf"));
    // (The golden lines that carry the rules, for a reader of a failure.)
    EXPECT_NE(bytes.find("010120250410090507000002100002\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n070"
                         "000000000060000"
                         "20250425\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("0512345678590911222333000777"), std::string::npos);
    // the accountant's CPF, read from FP_CONTABILISTA alone (its city has no row)
    EXPECT_NE(bytes.find("00012345678909"), std::string::npos);
}

// Without an accountant's document the file is written with blanks in columns 84 to 97 of every CR05,
// after a warning; everything else is the golden file.
TEST_F(GeraGia, WithoutAnAccountantEveryCR05HasBlanksForItsDocument)
{
    std::string esperado = fixtura("03_2025.prf");
    int cr05 = 0;
    for (std::size_t p = 0; (p = esperado.find("\r\n05", p)) != std::string::npos; p += 2, ++cr05) {
        ASSERT_EQ(esperado.substr(p + 2 + 83, 14), "00012345678909");
        esperado.replace(p + 2 + 83, 14, std::string(14, ' '));
    }
    ASSERT_EQ(cr05, 2);
    // the warning says what is missing: the flagged accountant's document, or any flagged accountant
    const std::pair<const char*, const char*> casos[] = {
        {"UPDATE FP_CONTABILISTA SET CGC_CPF = NULL WHERE FLAG_SPED = 1", kMsgContabilistaGia},
        {"UPDATE FP_CONTABILISTA SET CGC_CPF = ' ./-' WHERE FLAG_SPED = 1", kMsgContabilistaGia},
        {"UPDATE FP_CONTABILISTA SET FLAG_SPED = 0", kMsgSemContabilistaGia}};
    for (const auto& [sql, aviso] : casos) {
        SCOPED_TRACE(sql);
        teste::BancoTeste banco(fixtura("dois_cnpjs_sp.sql"));
        teste::UIRoteirizada ui;
        gConexao.executa(sql);
        ResultadoPesquisaGia r = PesquisaGia(entrada_.selecao);
        ASSERT_TRUE(GeraArquivo_Gia(entrada_, r.interestaduais, tela_));
        EXPECT_EQ(ui.textos(), (std::vector<std::string>{aviso, kMsgGiaGerada}));
        const std::string bytes = teste::leBytes(banco.raiz() / "C" / "GIA" / "03_2025.prf");
        EXPECT_EQ(bytes, esperado);
        EXPECT_EQ(teste::ConfereArquivoGia(bytes), std::vector<std::string>{});
    }
}

TEST_F(GeraGia, SearchStagesTheSelectedBranchesAndPeriodWithoutFlaggedRows)
{
    ResultadoPesquisaGia r = PesquisaGia(entrada_.selecao);
    std::vector<std::string> cfop;
    for (; !r.cfop.eof(); r.cfop.moveNext())
        cfop.push_back(r.cfop["CD_FILIAL"].texto() + " " + r.cfop["CFOP"].texto() + " " +
                       r.cfop["VLR_CONTAB"].decimal().textoFixo(2));
    EXPECT_EQ(cfop, (std::vector<std::string>{"7 1.102 350.00", "7 2.403 800.00", "7 2.910 3000.00",
                                              "7 5.102 5555.55", "8 1.102 2000.00", "8 5.102 300.00",
                                              "9 5.102 200.00", "9 5.929 50.00"}));
    std::vector<std::string> uf;
    for (; !r.interestaduais.eof(); r.interestaduais.moveNext())
        uf.push_back(r.interestaduais["UF_DEST"].texto() + " " + r.interestaduais["CFOP"].texto());
    // RJ is flagged out of the GIA: its amounts reach no CR14 either.
    EXPECT_EQ(uf, (std::vector<std::string>{"BA 2.910", "GO 2.403", "MG 1.102", "MS 2.403"}));

    ResultadoPesquisaGia vazia = PesquisaGia({1, {7}, "01/05/2025", "31/05/2025"});
    EXPECT_TRUE(vazia.cfop.eof());
    EXPECT_THROW(PesquisaGia({1, {}, "01/03/2025", "31/03/2025"}), ErroSistema);
}

// A CFOP is read by its digits and a date by its day: the forms a server's CHAR column or the embedded
// engine's own date styles store give the golden file, one CR10 per CFOP under its CR05.
TEST_F(GeraGia, StoredFormsOfCfopsAndDatesGiveTheGoldenFile)
{
    const char* casos[] = {
        "UPDATE V_EST_ANALISE_CFOP SET CFOP = '5.929 ' WHERE NR_DOC = 9", // amounts left out all the same
        "UPDATE V_EST_ANALISE_CFOP SET CFOP = '2403' WHERE NR_DOC = 2",   // ST in column 125, beside a 2.403
        "UPDATE V_EST_ANALISE_CFOP SET CFOP = '2.403 ' WHERE NR_DOC = 3",
        "UPDATE V_EST_ANALISE_CFOP SET CFOP = ' 2.910' WHERE NR_DOC = 4",
        "UPDATE V_EST_ANALISE_CFOP SET CFOP = '5102' WHERE NR_DOC = 8", // beside branch 8's 5.102, one CR05
        "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = '2025-03-31T18:30:00' WHERE NR_DOC = 6",
        "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = '2025-03-31 18:30:00.250' WHERE NR_DOC = 6",
        "UPDATE V_EST_ANALISE_CFOP SET DT_ENT = '2025-03-01T00:00:00' WHERE NR_DOC = 1",
    };
    for (const char* sql : casos) {
        SCOPED_TRACE(sql);
        teste::BancoTeste banco(fixtura("dois_cnpjs_sp.sql"));
        teste::UIRoteirizada ui;
        gConexao.executa(sql);
        ResultadoPesquisaGia r = PesquisaGia(entrada_.selecao);
        ASSERT_TRUE(GeraArquivo_Gia(entrada_, r.interestaduais, tela_))
            << ::testing::PrintToString(ui.textos());
        EXPECT_EQ(teste::leBytes(banco.raiz() / "C" / "GIA" / "03_2025.prf"), fixtura("03_2025.prf"));
    }
}

TEST_F(GeraGia, RefusalsAndFailuresLeaveAnEarlierFileAsItWas)
{
    struct Caso {
        const char* nome;
        std::function<void(GeraGia&)> prepara;
        std::string mensagem; // box text, or "" for the error dialog
        const char* foco;
    };
    const Caso casos[] = {
        // the month is the search's: a first date that is not one gives no month
        {"month that is not one",
         [](GeraGia& t) { t.antesDeGerar = [&t] { t.entrada_.selecao.dataInicial = "32/13/2025"; }; },
         kMsgMesGiaInvalido, "MSK_DT3"},
        // CR05 carries each CNPJ's 14 digits
        {"branch CNPJ of four digits",
         [](GeraGia&) { gConexao.executa("UPDATE PRC_FILIAL SET CGC = '11|22' WHERE CD_FILIAL = 8"); },
         "Filial 008: o CNPJ \"11|22\" não tem 14 dígitos. Corrija o CNPJ da filial e pesquise novamente. O "
         "arquivo não foi gerado.",
         ""},
        {"branch state registration that is not one",
         [](GeraGia&) { gConexao.executa("UPDATE PRC_FILIAL SET INSC_EST = '12|3\n' WHERE CD_FILIAL = 7"); },
         "Filial 007, campo INSC_EST: a inscrição estadual \"12|3\n\" não é uma inscrição de SP válida (12 "
         "dígitos e "
         "seus dígitos verificadores). Corrija a inscrição da filial e pesquise novamente. O arquivo não foi "
         "gerado.",
         ""},
        {"branch state registration with a wrong check digit",
         [](GeraGia&) {
             gConexao.executa("UPDATE PRC_FILIAL SET INSC_EST = '110.042.490.115' WHERE CD_FILIAL = 8");
         },
         "Filial 008, campo INSC_EST: a inscrição estadual \"110.042.490.115\" não é uma inscrição de SP "
         "válida (12 "
         "dígitos e seus dígitos verificadores). Corrija a inscrição da filial e pesquise novamente. O "
         "arquivo não "
         "foi gerado.",
         ""},
        {"interstate operation with no state",
         [](GeraGia&) {
             gConexao.executa("UPDATE V_EST_ANALISE_CFOP SET UF_DEST = 'EX' WHERE CFOP = '2.910'");
         },
         "Registro CR14 do CNPJ 11.222.333/0007-77 (filial 007), CFOP 2.910, campo UF: \"EX\" não é a sigla de um estado. "
         "O "
         "arquivo não foi gerado.",
         ""},
        {"due date that is not one", [](GeraGia& t) { t.entrada_.MSK_DT_VENCTO = "31/02/2025"; },
         kMsgVencimentoGiaInvalido, "MSK_DT_VENCTO"},
        {"negative amount",
         [](GeraGia&) {
             gConexao.executa(
                 "INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, DT_ENT, TIPO, CFOP, UF_FILIAL,"
                 " UF_DEST, FLAG_NAO_GERA_GIA, VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO,"
                 " VLR_OUTRAS_DESPESAS, VLR_BASE_SUBS, VLR_ICMS_SUBS) VALUES"
                 " (1, 7, '2025-03-20', 'SAIDA', '5.102', 'SP', 'SP', 0, 10, 0, 0, 20, 0, 0, 0)");
         },
         "Registro CR10 do CNPJ 11.222.333/0007-77 (filial 007), CFOP 5.102, campo OUTRAS: valor negativo (-10,00) "
         "(documento de saída sem número da filial 007). O arquivo não foi gerado.",
         ""},
        // the file and its CR05 declare the whole month of the search that staged the rows
        {"half a month", [](GeraGia& t) { t.entrada_.selecao.dataFinal = "15/03/2025"; },
         "A GIA declara um mês inteiro: o período pesquisado, de 01/03/2025 a 15/03/2025, não é o mês de "
         "referência 03/2025 (de 01/03/2025 a 31/03/2025). Pesquise o mês inteiro e gere novamente. O "
         "arquivo não foi gerado.",
         "MSK_DT4"},
        {"two months",
         [](GeraGia& t) {
             t.entrada_.selecao = {1, {7, 8, 9}, "01/02/2025", "31/03/2025"};
         },
         "A GIA declara um mês inteiro: o período pesquisado, de 01/02/2025 a 31/03/2025, não é o mês de "
         "referência 02/2025 (de 01/02/2025 a 28/02/2025). Pesquise o mês inteiro e gere novamente. O "
         "arquivo não foi gerado.",
         "MSK_DT4"},
        {"month from its second day", [](GeraGia& t) { t.entrada_.selecao.dataInicial = "02/03/2025"; },
         "A GIA declara um mês inteiro: o período pesquisado, de 02/03/2025 a 31/03/2025, não é o mês de "
         "referência 03/2025 (de 01/03/2025 a 31/03/2025). Pesquise o mês inteiro e gere novamente. O "
         "arquivo não foi gerado.",
         "MSK_DT3"},
        // one CNPJ is one CR05: its branches agree on the registration and on how both are written
        {"two state registrations under one CNPJ",
         [](GeraGia&) {
             gConexao.executa("UPDATE PRC_FILIAL SET CGC = '11.222.333/0008-58' WHERE CD_FILIAL = 7");
         },
         "As filiais 007 (inscrição estadual 123.456.785.909) e 008 (inscrição estadual 110.042.490.114) "
         "têm o mesmo CNPJ 11.222.333/0008-58 e inscrições estaduais diferentes: a GIA declararia o "
         "movimento de uma sob a inscrição da outra. Corrija o CNPJ ou a inscrição da filial e pesquise "
         "novamente. O arquivo não foi gerado.",
         ""},
        {"one CNPJ typed two ways",
         [](GeraGia&) {
             gConexao.executa("UPDATE PRC_FILIAL SET CGC = '11222333000858' WHERE CD_FILIAL = 9");
         },
         "O CNPJ 11.222.333/0008-58 aparece escrito de duas formas nas filiais 008 e 009 "
         "(\"11.222.333/0008-58\" e \"11222333000858\"): a GIA teria dois CR05 do mesmo estabelecimento. "
         "Escreva o CNPJ da mesma forma nas duas filiais e pesquise novamente. O arquivo não foi gerado.",
         ""},
        {"one state registration typed two ways",
         [](GeraGia&) {
             gConexao.executa("UPDATE PRC_FILIAL SET INSC_EST = '110042490114' WHERE CD_FILIAL = 9");
         },
         "A inscrição estadual 110.042.490.114 do CNPJ 11.222.333/0008-58 aparece escrita de duas formas "
         "nas filiais 008 e 009 (\"110.042.490.114\" e \"110042490114\"). Escreva a inscrição da mesma "
         "forma nas duas filiais e pesquise novamente. O arquivo não foi gerado.",
         ""},
        // a return typed as a negative sale beside the CFOP's positive rows, which would net it away
        {"negative row beside positive rows",
         [](GeraGia&) {
             gConexao.executa(
                 "INSERT INTO V_EST_ANALISE_CFOP (CD_EMP, CD_FILIAL, NR_DOC, DT_ENT, TIPO, CFOP, "
                 "UF_FILIAL, UF_DEST, FLAG_NAO_GERA_GIA, VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, "
                 "VLR_OUTRAS_DESPESAS, VLR_BASE_SUBS, VLR_ICMS_SUBS) VALUES"
                 " (1, 7, 77, '2025-03-20', 'SAIDA', '5.102', 'SP', 'SP', 0, -150, -150, -27, 0, 0, 0, 0)");
         },
         "Filial 007, documento de saída 77, CFOP 5.102, coluna VLR_CONTAB: valor negativo (-150,00), que "
         "somado às demais linhas do CFOP diminuiria os seus totais. Corrija o documento e pesquise "
         "novamente. O arquivo não foi gerado.",
         ""},
        {"negative retained ICMS",
         [](GeraGia&) {
             gConexao.executa("UPDATE V_EST_ANALISE_CFOP SET VLR_ICMS_RET = -1 WHERE NR_DOC = 5");
         },
         "Filial 007, documento de entrada 5, CFOP 1.102, coluna VLR_ICMS_RET: valor negativo (-1,00), que "
         "somado às demais linhas do CFOP diminuiria os seus totais. Corrija o documento e pesquise "
         "novamente. O arquivo não foi gerado.",
         ""},
        {"CFOP outside the table",
         [](GeraGia&) { gConexao.executa("UPDATE V_EST_ANALISE_CFOP SET CFOP = '2.999' WHERE NR_DOC = 4"); },
         "Filial 007, documento de entrada 4, CFOP 2.999: o CFOP não está na tabela de CFOP e o Registro "
         "CR10 não o declararia. Corrija o documento e pesquise novamente. O arquivo não foi gerado.",
         ""},
        {"debit and credit table fails",
         [](GeraGia& t) { t.antesDeGerar = [] { gConexao.executa("DROP TABLE V_EST_ANALISE_CFOP"); }; },
         kMsgErroCR07, ""},
        {"staged table gone",
         [](GeraGia& t) {
             t.antesDeGerar = [] {
                 gConexao.executa("IF OBJECT_ID('tempdb..#CFOP') IS NOT NULL DROP TABLE #CFOP");
             };
         },
         "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::BancoTeste banco(fixtura("dois_cnpjs_sp.sql"));
        teste::UIRoteirizada ui;
        TelaTeste tela;
        tela_ = tela;
        antesDeGerar = nullptr;
        EntradaGia original = entrada_;
        c.prepara(*this);
        const fs::path arquivo = banco.raiz() / "C" / "GIA" / "03_2025.prf";
        fs::create_directories(arquivo.parent_path());
        teste::gravaBytes(arquivo, "GIA ANTERIOR\r\n");
        if (c.mensagem.empty()) ui.respostasErro.push_back(kRespostaCancelar);

        ResultadoPesquisaGia r = PesquisaGia(entrada_.selecao);
        if (antesDeGerar) antesDeGerar();
        EXPECT_FALSE(GeraArquivo_Gia(entrada_, r.interestaduais, tela_));

        if (c.mensagem.empty()) {
            EXPECT_EQ(ui.erros.size(), 1u);
            EXPECT_EQ(tela_.status, kMsgArquivoNaoGerado);
        } else {
            EXPECT_EQ(ui.textos(), std::vector<std::string>{c.mensagem});
        }
        EXPECT_EQ(tela_.foco, c.foco);
        EXPECT_EQ(teste::leBytes(arquivo), "GIA ANTERIOR\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(arquivo.parent_path()), fs::directory_iterator()), 1);
        entrada_ = original;
    }
}

} // namespace

// The program's check of a GIA file finds each fault put into the golden file, naming line and record.
TEST(ConferenciaGia, EachFaultOfTheGoldenFileIsFound)
{
    const std::string bom = fixtura("03_2025.prf");
    ASSERT_EQ(teste::ConfereArquivoGia(bom), std::vector<std::string>{});
    struct Caso {
        std::string de, para, achado;
    };
    const Caso casos[] = {
        {"11222333000777", "11222333000781", "registro CR05, campo CNPJ: CNPJ \"11222333000781\" com dígitos"},
        {"11222333000858", "11222333 00858", "linha 2, registro CR05: CR05, campo CNPJ"},
        {"\r\n05", "\r\n06", "linha 2, registro CR06"},
        // contents: the SP registration, the CFOP table, the state of an interstate detail
        {"0512345678590911222333000777", "0512345678590811222333000777",
         "linha 6, registro CR05, campo IE: inscrição estadual \"123456785908\" não é de SP"},
        {"\r\n101102", "\r\n101999",
         "registro CR10, campo CFOP: CFOP 1999 fora da tabela de CFOP (CNPJ 11222333000858"},
        {"\r\n1405", "\r\n1400",
         "registro CR14, campo UF: código de UF 00 não é de um estado (CNPJ 11222333000777, CFOP 291000)"},
        {"\r\n1405", "\r\n1426", "campo UF: código de UF 26 é o de SP"},
        {"\r\n102910", "\r\n105910", "registro CR14: CR14 sob o CFOP 5910, que não é interestadual"},
        {"\r\n105929", "\r\n105102",
         "registro CR10, campo CFOP: CFOP 5102 repetido no mesmo CR05 (primeiro CR10 na linha 4)"},
        {"\r\n", "", "linha 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.de + " -> " + c.para);
        std::string ruim = bom;
        const std::size_t p = ruim.find(c.de);
        ASSERT_NE(p, std::string::npos);
        ruim.replace(p, c.de.size(), c.para);
        const std::vector<std::string> problemas = teste::ConfereArquivoGia(ruim);
        ASSERT_FALSE(problemas.empty());
        bool achou = false;
        for (const std::string& x : problemas)
            achou = achou || x.find(c.achado) != std::string::npos;
        EXPECT_TRUE(achou) << ::testing::PrintToString(problemas);
    }
}
