// Cancelled, denied and unused documents in their short form: the entry writer's C100 of COD_SIT 02 to
// 05 without its complements, items or analytic lines (the export file keeps them); the check refusing
// a value or a child line under a short C100, C500, C800 or D500 and passing the short forms, two
// cancelled bills of one month among them, and a cancelled service document with its items; and a demo
// month with cancelled bills and a cancelled entry published and passing `gerar --conferir`.
#include "data/consultas.h"
#include "data/globais.h"
#include "support/banco_teste.h"
#include "support/arquivo_sped_completo.h"
#include "support/conferencia_teste.h"
#include "support/gerar_processo.h"
#include "support/layout_efd.h"
#include "support/linhas_escritas.h"
#include "support/pasta_temporaria.h"
#include "support/sped_alterado.h"
#include "support/tela_gravada.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/entradas_c100.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace ambrel;
using namespace ambrel::fiscal;
using Linhas = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// "|REG|v1|v2|...|"
std::string linha(const std::string& reg, const Linhas& valores)
{
    std::string l = "|" + reg + "|";
    for (const std::string& v : valores)
        l += v + "|";
    return l;
}

// `n` empty values.
Linhas vazios(std::size_t n) { return Linhas(n, std::string()); }

Linhas mais(Linhas a, const Linhas& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The lines of one document: its line (found by its register and NUM_DOC at `campo`) and its child
// lines (the registers of its hundred: C1xx under C100, D5xx under D500), up to the next document.
Linhas documento(const Linhas& linhas, const std::string& reg, std::size_t campo, const std::string& numero)
{
    Linhas r;
    bool dentro = false;
    for (const std::string& l : linhas) {
        if (l.rfind("|" + reg + "|", 0) == 0)
            dentro = teste::camposLinha(l).at(campo) == numero;
        else if (l.compare(1, 2, reg, 0, 2) != 0)
            dentro = false;
        if (dentro) r.push_back(l);
    }
    return r;
}

// --- the entry writer ---

class EntradasCanceladas : public ::testing::Test {
  protected:
    EntradasCanceladas() : banco(teste::fixtureSped("filial_exemplo.sql") + teste::fixtureSped("entradas.sql"))
    {
        gCodEmpresa = 1;
        o.MSK_DT1 = "01/02/2024";
        o.MSK_DT2 = "31/03/2024";
        o.CHK_NF_COMPL_DARE = true;
        g.mUfFilial = "DF";
    }

    // Branch 1's entry lines.
    Linhas gera(int16_t exportacao)
    {
        g.mGeraExportacao = exportacao;
        ZeraContadores(g);
        CriaTabela_Entradas_C100(g, o, "1", tela);
        return teste::linhasEscritas(g, pasta.caminho() / "SPED.txt", [&] {
            GeraReg_Sped_C100_MovimentoFiscal_Entrada(g, o, "1", exportacao);
        });
    }

    teste::BancoTeste banco;
    teste::PastaTemporaria pasta;
    teste::TelaGravada tela;
    ContextoGeracao g;
    OpcoesGeracao o;
};

} // namespace

// Document 1014 carries a late cancellation (C110 "CANNFE") and a DARE (C110 "DARE", C112): cancelled,
// late cancelled, denied or unused, its C100 is the short line alone, and the 0450 codes of those groups
// are no longer asked for; the export file keeps the document's values and groups.
TEST_F(EntradasCanceladas, ShortLineWithoutTheLateCancellationOrDareGroups)
{
    const std::string chave = "53240333444555000181550010000014001000014005";
    const std::string inicio = "|C100|0|1||55|";
    struct Caso {
        const char* nome;
        const char* versao;
        std::string muda;
        int16_t exportacao;
        std::vector<std::string> esperado; // the document's lines
        bool codigos;                      // the 0450 probes of its groups find it
    };
    const Caso casos[] = {
        {"cancelled", "018", "STS_NF = 1", 0, {inicio + "02|001|1014|" + chave + std::string(21, '|')}, false},
        {"cancelled late", "018", "STS_NF = 1, DT_EMI_NF = '2024-01-10'", 0,
         {inicio + "03|001|1014|" + chave + std::string(21, '|')}, false},
        {"denied, layout 016", "016", "NOTA_DENEGADA = 1", 0,
         {inicio + "04|001|1014|" + chave + std::string(21, '|')}, false},
        {"unused, layout 016: no key", "016", "INUTILIZADO = 1", 0,
         {inicio + "05|001|1014|" + std::string(21, '|')}, false},
        {"regular: its groups", "018", "STS_NF = 0", 0,
         {"", "|C110|CANNFE|", "|C110|DARE|", "|C112|1|DF|123|", "|C170|1|501|", "|C190|060|1403|"}, true},
        {"cancelled in the export file: values and groups kept", "018", "STS_NF = 1", 1,
         {inicio + "02|001|1014|" + chave + "|15032024|16032024|", "|C110|CANNFE|", "|C110|DARE|",
          "|C112|1|DF|123|", "|C170|1|501|"},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ExecutaComando(std::string("UPDATE EST_NF_ENT_IT_SPED SET ") + c.muda + " WHERE CD_DOC = 14");
        g.mCodVersao = c.versao;
        const Linhas doc = documento(gera(c.exportacao), "C100", 7, "1014");
        ASSERT_EQ(doc.size(), c.esperado.size()) << ::testing::PrintToString(doc);
        for (std::size_t i = 0; i < doc.size(); ++i)
            EXPECT_EQ(doc[i].rfind(c.esperado[i], 0), 0u) << doc[i];
        EXPECT_EQ(ExisteEntradaC100Com(g, o, "1", "CANCEL_FORA_PRAZO"), c.codigos);
        EXPECT_EQ(ExisteEntradaC100Com(g, o, "1", "POSSUI_DARE"), c.codigos);
        ExecutaComando("UPDATE EST_NF_ENT_IT_SPED SET STS_NF = 0, NOTA_DENEGADA = 0, INUTILIZADO = 0, "
                       "DT_EMI_NF = '2024-03-15' WHERE CD_DOC = 14");
    }
}

// --- the check ---

namespace {

const std::string kChaveEntrada = teste::comDv("4325036677788800018155001000004501100004501");
const std::string kChavePropria = teste::comDv("4325031122233300042455001000004502100004502");
const std::string kChaveNf3e = teste::comDv("4325036677788800018166001000077323100077323");
const std::string kChaveCfe = teste::comDv("4325031122233300042459900004321000082000008");

// The short lines, one value changed where a case asks: a cancelled entry NF-e, an unused number of an
// own NF-e, a cancelled electricity bill of model 06 and one of model 66 (with its key), a cancelled
// CF-e and a cancelled telephone bill.
std::string c100Cancelada(std::size_t campo = 0, const std::string& valor = {})
{
    Linhas v = mais({"0", "1", "", "55", "02", "001", "4501", kChaveEntrada}, vazios(20));
    if (campo) v.at(campo) = valor;
    return linha("C100", v);
}
std::string c100Inutilizada(std::size_t campo = 0, const std::string& valor = {})
{
    Linhas v = mais({"1", "0", "", "55", "05", "001", "4502", ""}, vazios(20));
    if (campo) v.at(campo) = valor;
    return linha("C100", v);
}
std::string c500Cancelada(const std::string& modelo, const std::string& numero, std::size_t campo = 0,
                          const std::string& valor = {})
{
    Linhas v = mais({"0", "1", "", modelo, "02", "1", "", "", numero, "15032025"}, vazios(29));
    if (modelo == "66") v.at(26) = kChaveNf3e; // CHV_DOCE
    if (campo) v.at(campo) = valor;
    return linha("C500", v);
}
std::string c800Cancelado(std::size_t campo = 0, const std::string& valor = {})
{
    Linhas v = mais(mais({"59", "02", "82"}, vazios(5)), mais({"900004321", kChaveCfe}, vazios(6)));
    if (campo) v.at(campo) = valor;
    return linha("C800", v);
}
std::string d500Cancelada(const std::string& numero, std::size_t campo = 0, const std::string& valor = {})
{
    Linhas v = mais({"0", "1", "", "22", "02", "", "", numero, "14032025"}, vazios(14));
    if (campo) v.at(campo) = valor;
    return linha("D500", v);
}

// The sound file with block C's lines `c` after its last document and block D's `d`.
Linhas comDocumentos(const Linhas& c, const Linhas& d)
{
    Linhas l = teste::exemploSpedRs();
    l.insert(std::find(l.begin(), l.end(), "|C990|13|"), c.begin(), c.end());
    auto d001 = std::find(l.begin(), l.end(), "|D001|1|");
    if (!d.empty()) {
        *d001 = "|D001|0|";
        l.insert(d001 + 1, d.begin(), d.end());
    }
    return teste::recontado(l);
}

const char* const kFormaCurta[] = {"deve ficar vazio com COD_SIT", "não tem registros filhos"};

bool daFormaCurta(const Inconsistencia& i)
{
    return std::any_of(std::begin(kFormaCurta), std::end(kFormaCurta),
                       [&](const char* t) { return i.regra.find(t) != std::string::npos; });
}

} // namespace

// Each short form keeps only the fields the guide lists: a value in any other field, or a child line,
// is refused naming the line, the register and the field; two cancelled bills with the same number
// and date repeat the register's key.
TEST(ConferenciaCancelados, AValueOrAChildUnderAShortFormIsRefused)
{
    struct Caso {
        Linhas c, d;
        std::string linha; // beginning of the line the problem is on
        const char* registro;
        const char* campo;
        const char* trecho;
    };
    const std::string c110 = "|C110|CANNFE|CANCELAMENTO EXTEMPORANEO DE NOTA FISCAL ELETRONICA|";
    const Caso casos[] = {
        {{c100Cancelada(10, "100,00")}, {}, "|C100|0|1||55|02|", "C100", "VL_DOC", "\"100,00\": deve ficar vazio com COD_SIT 02"},
        {{c100Cancelada(2, "FOR-903")}, {}, "|C100|0|1|FOR-903|", "C100", "COD_PART", "deve ficar vazio com COD_SIT 02"},
        {{c100Cancelada(), c110}, {}, "|C110|", "C110", "", "o documento de COD_SIT 02 (C100) não tem registros filhos"},
        {{c100Cancelada(), "|C190|060|1403|0|0,00|0,00|0,00|0|0|0|0||"}, {}, "|C190|060|1403|0|0,00|", "C190", "",
         "(C100) não tem registros filhos"},
        {{c100Inutilizada(7, kChavePropria)}, {}, "|C100|1|0||55|05|", "C100", "CHV_NFE", "deve ficar vazio com COD_SIT 05"},
        {{c100Inutilizada(8, "19032025")}, {}, "|C100|1|0||55|05|", "C100", "DT_DOC", "deve ficar vazio com COD_SIT 05"},
        {{c500Cancelada("06", "77322", 11, "300,00")}, {}, "|C500|", "C500", "VL_DOC", "deve ficar vazio com COD_SIT 02"},
        {{c500Cancelada("06", "77322", 2, "FOR-903")}, {}, "|C500|", "C500", "COD_PART", "deve ficar vazio com COD_SIT 02"},
        {{c500Cancelada("06", "77322", 26, kChaveNf3e)}, {}, "|C500|", "C500", "CHV_DOCE", "deve ficar vazio com COD_SIT 02"},
        {{c500Cancelada("06", "77322"), "|C590|000|1253|18|300,00|300,00|54,00|0,00|0,00|||"}, {}, "|C590|", "C590", "",
         "o documento de COD_SIT 02 (C500) não tem registros filhos"},
        {{c800Cancelado(3, "21032025")}, {}, "|C800|", "C800", "DT_DOC", "deve ficar vazio com COD_SIT 02"},
        {{c800Cancelado(4, "20,00")}, {}, "|C800|", "C800", "VL_CFE", "deve ficar vazio com COD_SIT 02"},
        {{c800Cancelado(), "|C850|000|5102|18|20,00|20,00|3,60||"}, {}, "|C850|", "C850", "",
         "o documento de COD_SIT 02 (C800) não tem registros filhos"},
        {{}, {d500Cancelada("88124", 10, "89,90")}, "|D500|", "D500", "VL_DOC", "deve ficar vazio com COD_SIT 02"},
        {{}, {d500Cancelada("88124", 2, "FOR-903")}, "|D500|", "D500", "COD_PART", "deve ficar vazio com COD_SIT 02"},
        {{}, {d500Cancelada("88124"), "|D590|090|1303|25,00|89,90|89,90|22,48|0|0|0||"}, "|D590|", "D590", "",
         "o documento de COD_SIT 02 (D500) não tem registros filhos"},
        {{}, {d500Cancelada("88124"), d500Cancelada("88124")}, "|D500|", "D500", "IND_OPER", "repete a combinação"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha + " " + c.campo + " " + c.trecho);
        const Linhas l = comDocumentos(c.c, c.d);
        // the last line that begins so (the duplicate key's second line)
        const auto linha = std::find_if(l.rbegin(), l.rend(), [&](const std::string& x) { return x.rfind(c.linha, 0) == 0; });
        ASSERT_NE(linha, l.rend());
        const long numero = static_cast<long>(l.rend() - linha);
        const ResultadoConferencia r = teste::confereLinhas(l, TipoArquivoFiscal::Sped);
        EXPECT_FALSE(r.aprovado());
        const auto achado = std::find_if(r.inconsistencias.begin(), r.inconsistencias.end(), [&](const auto& i) {
            return !i.aviso && i.linha == numero && i.registro == c.registro && i.campo == c.campo &&
                   i.regra.find(c.trecho) != std::string::npos;
        });
        EXPECT_NE(achado, r.inconsistencias.end()) << ::testing::PrintToString(teste::textos(r));
    }
}

// The short forms as the guide lists them pass the whole-file check: a cancelled entry NF-e with its
// key, an unused number without one, cancelled electricity bills (an NF3e with its key), a cancelled
// CF-e, and two cancelled telephone bills of one day, told apart by their numbers.
TEST(ConferenciaCancelados, TheShortFormsPass)
{
    const Linhas l = comDocumentos({c100Cancelada(), c100Inutilizada(), c500Cancelada("06", "77322"),
                                    c500Cancelada("66", "77323"), c800Cancelado()},
                                   {d500Cancelada("88124"), d500Cancelada("88125")});
    EXPECT_EQ(teste::confereSpedCompleto(l), Linhas{});
}

// A cancelled service document (B020 of COD_SIT 02) is written with its participant, dates and amounts
// empty and without B025 lines: the check asks nothing more of it. A B025 under it is refused, and so
// are its amounts, which its empty B020 cannot add up to; the same empty fields in a regular B020 are
// still reported.
TEST(ConferenciaCancelados, ACancelledServiceDocumentHasNoItems)
{
    struct Caso {
        const char* sit;
        bool comItem;
        Linhas problemas; // the B020's and B025's, register, field and the start of the rule
    };
    const Caso casos[] = {
        {"02", false, {}},
        {"02", true,
         {"B025 : o documento de COD_SIT 02 (B020) não tem registros filhos",
          "B020 VL_CONT: \"\", a soma de VL_CONT_P dos B025 é 120,00",
          "B020 VL_BC_ISS: \"\", a soma de VL_BC_ISS_P dos B025 é 120,00",
          "B020 VL_ISS: \"\", a soma de VL_ISS_P dos B025 é 2,40"}},
        {"00", true, {"B020 VL_CONT: campo obrigatório vazio"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("COD_SIT ") + c.sit + (c.comItem ? " com B025" : ""));
        Linhas l = teste::exemploSpedRs();
        auto b001 = std::find(l.begin(), l.end(), "|B001|1|");
        ASSERT_NE(b001, l.end());
        *b001 = "|B001|0|";
        Linhas b020 = {"|B020|0|1||01|" + std::string(c.sit) + "|1|3102" + std::string(14, '|')};
        if (c.comItem) b020.push_back("|B025|120,00|120,00|2,00|2,40|0,00|1701|");
        l.insert(b001 + 1, b020.begin(), b020.end());
        const ResultadoConferencia r = teste::confereLinhas(teste::recontado(l), TipoArquivoFiscal::Sped);
        Linhas problemas;
        for (const Inconsistencia& i : r.inconsistencias)
            if (i.registro == "B020" || i.registro == "B025")
                problemas.push_back(i.registro + " " + i.campo + ": " + i.regra);
        for (const std::string& p : c.problemas)
            EXPECT_NE(std::find(problemas.begin(), problemas.end(), p), problemas.end())
                << p << "\n" << ::testing::PrintToString(problemas);
        if (c.problemas.empty()) {
            EXPECT_EQ(problemas, Linhas{});
        }
    }
}

// A complementary document, one of a special regime (COD_SIT 06, 07, 08) and an NFC-e require only the
// fields the guide names: the others empty are no warning, while a regular document's are an error.
TEST(ConferenciaCancelados, OptionalFieldsOfComplementarySpecialRegimeAndNfce)
{
    struct Caso {
        const char* sit;
        const char* modelo;
        const char* participante;
        Linhas problemas; // the C100's problems on VL_DOC, IND_PGTO, IND_FRT and COD_PART
    };
    const Linhas kVazios = {"VL_DOC: campo obrigatório vazio", "IND_PGTO: campo obrigatório vazio",
                            "IND_FRT: campo obrigatório vazio"};
    const Caso casos[] = {
        {"08", "01", "FOR-903", {}},
        {"06", "01", "FOR-903", {}},
        {"07", "01", "FOR-903", {}},
        // a regular document's empty amounts are errors; an NFC-e's empty participant is not even a warning
        {"00", "01", "FOR-903", kVazios},
        {"00", "65", "", kVazios},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("COD_SIT ") + c.sit + " modelo " + c.modelo);
        const std::string c100 = std::string("|C100|1|0|") + c.participante + "|" + c.modelo + "|" + c.sit +
                                 "|002|2502||07032025|07032025" + std::string(19, '|');
        const Linhas l = comDocumentos({c100, "|C190|090|5929|0|12,90|0|0|0,00|0,00|0|0,00||"}, {});
        Linhas achados;
        for (const Inconsistencia& i : teste::confereLinhas(l, TipoArquivoFiscal::Sped).inconsistencias)
            if (i.registro == "C100" && (i.campo == "VL_DOC" || i.campo == "IND_PGTO" || i.campo == "IND_FRT" ||
                                         i.campo == "COD_PART"))
                achados.push_back(i.campo + ": " + i.regra);
        EXPECT_EQ(achados, c.problemas);
    }
}

// The export file (for another system) keeps a cancelled document's values and child lines, and its
// check allows them; the same lines in the SPED file are refused. A file's kind comes from its name.
TEST(ConferenciaCancelados, TheExportFileKeepsWhatItWrites)
{
    const Linhas l = comDocumentos(
        {c100Cancelada(10, "100,00"), "|C110|CANNFE|CANCELAMENTO EXTEMPORANEO DE NOTA FISCAL ELETRONICA|",
         c800Cancelado(4, "20,00"), "|C850|000|5102|18|20,00|20,00|3,60||"},
        {d500Cancelada("88124", 10, "89,90"), "|D590|090|1303|25,00|89,90|89,90|22,48|0|0|0||"});
    const ResultadoConferencia sped = teste::confereLinhas(l, TipoArquivoFiscal::Sped);
    EXPECT_EQ(std::count_if(sped.inconsistencias.begin(), sped.inconsistencias.end(), daFormaCurta), 6)
        << ::testing::PrintToString(teste::textos(sped));
    const ResultadoConferencia exportacao = teste::confereLinhas(l, TipoArquivoFiscal::SpedExportacao);
    EXPECT_EQ(std::count_if(exportacao.inconsistencias.begin(), exportacao.inconsistencias.end(), daFormaCurta), 0)
        << ::testing::PrintToString(teste::textos(exportacao));

    EXPECT_EQ(TipoConferenciaSped(fs::path("C/SPED_FISCAL/GRUPO_Filial_003_01-03-2025_a_31-03-2025_EXP.txt")),
              TipoArquivoFiscal::SpedExportacao);
    EXPECT_EQ(TipoConferenciaSped(fs::path("C/SPED_FISCAL/GRUPO_Filial_003_01-03-2025_a_31-03-2025.txt")),
              TipoArquivoFiscal::Sped);
}

// An NFC-e names no participant in the SPED file; the export file's names the consumer its 0150 declares.
TEST(ConferenciaExportacao, AnNfceNamesItsConsumerOnlyInTheExportFile)
{
    const Linhas l = comDocumentos({"|C100|1|0|FOR-903|65|00|002|2502||07032025|07032025" + std::string(19, '|'),
                                    "|C190|090|5929|0|12,90|0|0|0,00|0,00|0|0,00||"},
                                   {});
    auto participante = [&](TipoArquivoFiscal tipo) {
        Linhas achados;
        for (const Inconsistencia& i : teste::confereLinhas(l, tipo).inconsistencias)
            if (i.registro == "C100" && i.campo == "COD_PART") achados.push_back(i.regra);
        return achados;
    };
    EXPECT_EQ(participante(TipoArquivoFiscal::Sped), Linhas{"a NFC-e (modelo 65) não tem participante"});
    EXPECT_EQ(participante(TipoArquivoFiscal::SpedExportacao), Linhas{});
}

// --- a demo month ---

// Branch 1's March 2025 with two more telephone bills and one more electricity bill, all cancelled,
// and a cancelled entry NF-e with a late cancellation and a DARE: the file is published and passes
// `gerar --conferir`, each cancelled document its short line alone, no 0450 line for the groups the
// cancelled entry no longer has.
TEST(ConferenciaCancelados, ADemoMonthWithCancelledBillsIsPublished)
{
    teste::PastaTemporaria raiz;
    const std::vector<std::string> args = {"--root",  raiz.caminho().string(), "--tipo",  "sped",
                                           "--grupo", "1",
                                           "--filiais", "1",
                                           "--inicio", "01/03/2025",
                                           "--fim",    "31/03/2025",
                                           "--opcao",  "CHK_NF_COMPL_DARE=1"};
    teste::Saida s = teste::gerar(args);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_original.db";
    fs::copy_file(banco, original);
    const std::string chave = teste::comDv("5325033344455500018155001000009901100009901");
    teste::alteraBanco(
        original, banco,
        "CREATE TEMP TABLE C AS SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_FILIAL = 1 AND CD_DOC IN (111, 112);"
        "UPDATE C SET STS_NF = 1, CD_DOC = CD_DOC + 900, NR_DOC = NR_DOC + 1;"
        "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM C;"
        "UPDATE C SET CD_DOC = 1013, NR_DOC = 88125 WHERE CD_DOC = 1011;"
        "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM C WHERE CD_DOC = 1013;"
        "DELETE FROM C;"
        "INSERT INTO C SELECT * FROM EST_NF_ENT_IT_SPED WHERE CD_FILIAL = 1 AND CD_DOC = 101;"
        "UPDATE C SET STS_NF = 1, CD_DOC = 9901, NR_DOC = 9901, CHAVE_NFE = '" + chave + "', "
        "CANCEL_FORA_PRAZO = 1, POSSUI_DARE = 1, NUM_DARE = '77', VALOR_DARE = '1,00', DT_VENCTO_DARE = '10042025';"
        "INSERT INTO EST_NF_ENT_IT_SPED SELECT * FROM C;");
    s = teste::gerar(args);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    fs::path arquivo;
    for (const auto& e : fs::directory_iterator(raiz.caminho() / "C" / "SPED_FISCAL"))
        if (e.path().extension() == ".txt" && e.path().string().find("_Filial_001_") != std::string::npos &&
            e.path().string().find(".inconsistencias") == std::string::npos)
            arquivo = e.path();
    ASSERT_FALSE(arquivo.empty());
    EXPECT_EQ(teste::confereArquivoSpedCompleto(arquivo), Linhas{});
    const teste::Saida conferida = teste::gerar({"--conferir", arquivo.string(), "--tipo", "sped"});
    EXPECT_EQ(conferida.codigo, 0) << conferida.texto;

    const Linhas linhas = teste::leLinhasFiscais(arquivo);
    EXPECT_EQ(documento(linhas, "D500", 8, "88124"), Linhas{"|D500|0|1||22|02|||88124|10032025" + std::string(15, '|')});
    EXPECT_EQ(documento(linhas, "D500", 8, "88125"), Linhas{"|D500|0|1||22|02|||88125|10032025" + std::string(15, '|')});
    EXPECT_EQ(documento(linhas, "C500", 9, "77322"),
              Linhas{"|C500|0|1||06|02|1|||77322|15032025" + std::string(30, '|')});
    EXPECT_EQ(documento(linhas, "C100", 7, "9901"), Linhas{"|C100|0|1||55|02|001|9901|" + chave + std::string(21, '|')});
    for (const std::string& l : linhas) {
        EXPECT_NE(l.rfind("|0450|CANNFE|", 0), 0u) << l;
        EXPECT_NE(l.rfind("|0450|DARE|", 0), 0u) << l;
    }
}
