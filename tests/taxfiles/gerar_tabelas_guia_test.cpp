// The guide's table and period rules, the GIA's and the book's directions and the warnings list, tried
// as a user would: a value put into a copy of the demo database and a run of `gerar`, or a file of the
// demo month changed by hand and checked with `gerar --conferir`. A refusal keeps the earlier file and
// names branch, document or register, and field; a warning publishes the file with the list of its
// warnings beside it and says so in the run's last status.
#include "platform/arquivo_gravado.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/encoding.h"
#include "support/conferencia_teste.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/gia/gera_arquivo_gia.h"
#include "taxfiles/kernel/arquivo_fiscal.h"
#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/kernel/tabelas_efd.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> argumentos(const fs::path& raiz, const std::string& tipo, const std::string& grupo,
                                    const std::string& filiais, std::vector<std::string> extras = {})
{
    std::vector<std::string> a = {"--root",    raiz.string(), "--tipo",   tipo,         "--grupo", grupo,
                                  "--filiais", filiais,       "--inicio", "01/03/2025", "--fim",   "31/03/2025"};
    a.insert(a.end(), extras.begin(), extras.end());
    return a;
}

// The lines of a tax file that start with `inicio`.
std::vector<std::string> linhas(const std::string& bytes, const std::string& inicio)
{
    std::vector<std::string> r;
    for (std::size_t p = 0; p < bytes.size();) {
        const std::size_t fim = bytes.find("\r\n", p);
        const std::string l = bytes.substr(p, fim - p);
        if (l.rfind(inicio, 0) == 0) r.push_back(l);
        if (fim == std::string::npos) break;
        p = fim + 2;
    }
    return r;
}

// The file's bytes with field `campo` (1 = the register) of the first line starting with `inicio`
// replaced.
std::string trocaCampo(std::string bytes, const std::string& inicio, std::size_t campo, const std::string& valor)
{
    std::size_t p = bytes.find("\r\n" + inicio);
    if (p == std::string::npos) return {};
    p += 2;
    for (std::size_t i = 0; i < campo; ++i)
        p = bytes.find('|', p) + 1;
    return bytes.replace(p, bytes.find('|', p) - p, valor);
}

struct Recusa {
    std::string sql;
    std::vector<std::string> achados; // in the message (and in the list, for the file's check)
};

// Each refusal on a fresh copy of the database: the run stops, nothing but the earlier file under its
// name, no temporary left; the check's refusals list what they name beside the file.
void confereRecusas(const std::vector<std::string>& args, const fs::path& arquivo, const fs::path& raiz,
                    const std::vector<Recusa>& recusas, const std::string& conteudoAnterior,
                    const std::function<std::string(const fs::path&)>& conteudo)
{
    const fs::path banco = raiz / "dados" / "demo.db";
    const fs::path original = raiz / "demo_tabelas.db";
    if (!fs::exists(original)) fs::copy_file(banco, original);
    for (const Recusa& c : recusas) {
        SCOPED_TRACE(c.sql.substr(0, 100));
        alteraBanco(original, banco, c.sql);
        Saida s = gerar(args);
        EXPECT_EQ(s.codigo, 1) << s.texto;
        for (const std::string& a : c.achados)
            EXPECT_TRUE(contem(s.texto, a)) << a << "\n" << s.texto;
        EXPECT_EQ(conteudo(arquivo), conteudoAnterior);
        for (const std::string& n : arquivos(arquivo.parent_path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        const fs::path lista = fiscal::CaminhoInconsistencias(arquivo);
        if (contem(s.texto, "linha ")) { // the file's check, not a writer, refused it
            const std::string l = leBytes(lista);
            for (const std::string& a : c.achados)
                EXPECT_TRUE(contem(l, a)) << a << "\n" << l;
        }
        fs::remove(lista);
    }
    fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
}

std::string bytes(const fs::path& p)
{
    return leBytes(p);
}

} // namespace

// The table and period rules on the SPED file of branch 1 (DF): a municipality that is none (5300109,
// a wrong check digit) or of another state than 0000's, a CEST of no segment, an E111 code of another
// state's table, an E311 code of another state than its E300's and an inventory of motive 01 filed
// after the second month following it are refused; a municipality absent from the table with a right
// check digit and a CEST absent from the table publish the file with the list of their warnings.
TEST(GerarDemo, TheGuidesTablesAndPeriodsRefuseOrWarnNamingTheField)
{
    PastaTemporaria raiz;
    const std::vector<std::string> args = argumentos(raiz.caminho(), "sped", "1", "1");
    const fs::path arquivo = raiz.caminho() / "C" / "SPED_FISCAL" / nomeSped("AMBRELCENTROOESTE", 1);
    Saida boa = gerar(args);
    ASSERT_EQ(boa.codigo, 0) << boa.texto;
    const std::string anterior = bytes(arquivo);
    ASSERT_FALSE(anterior.empty());

    const std::string cest = "UPDATE EST_PROD SET NR_CEST = '%' WHERE CD_PROD = 1001; "
                             "UPDATE EST_NF_ENT_IT_SPED SET NR_CEST = '%' WHERE COD_ITEM = 1001";
    auto comCest = [&](const std::string& codigo) {
        std::string s = cest;
        for (std::size_t p; (p = s.find('%')) != std::string::npos;)
            s.replace(p, 1, codigo);
        return s;
    };
    const std::vector<Recusa> recusas = {
        {"UPDATE EST_NF_ENT_IT_SPED SET COD_IBGE = '5300109' WHERE COD_PART = 900",
         {"filial 1", "registro 0150", "campo COD_MUN", "\"5300109\"", "dígito verificador", "participante FOR-900"}},
        {"UPDATE GLB_MUNICIPIO SET COD_MUNICIPIO_SINTEGRA = 3550308 WHERE CD_MUNICIPIO = 5300108",
         {"filial 1", "registro 0000", "campo COD_MUN", "\"3550308\"", "UF SP"}},
        {comCest("9900100"), {"filial 1", "registro 0200", "campo CEST", "\"9900100\"", "item 1001"}},
        {"UPDATE TBL_ICMS_AJUSTES SET COD_AJUSTE = 'GO020001' WHERE CD_CTR = 901",
         {"filial 1", "registro E111", "campo COD_AJ_APUR", "\"GO020001\"", "UF DF"}},
        {"UPDATE TBL_ICMS_AJUSTES SET COD_AJUSTE = 'DF200001' WHERE CD_CTR = 902",
         {"filial 1", "registro E311", "campo COD_AJ_APUR", "\"DF200001\"", "UF GO"}},
    };
    confereRecusas(args, arquivo, raiz.caminho(), recusas, anterior, bytes);

    // the inventory of 31/12/2024 in the March file: three months after it
    const std::vector<Recusa> inventario = {
        {"INSERT INTO EST_PROD_INVENTARIO (CD_EMP, CD_FILIAL, CD_PROD, DT_REF, QT_EST, VLR_PROD) SELECT CD_EMP, "
         "CD_FILIAL, CD_PROD, '2024-12-31', QT_EST, VLR_PROD FROM EST_PROD_INVENTARIO WHERE DT_REF = '2025-02-28'",
         {"filial 1", "registro H005", "campo DT_INV", "\"31122024\"", "2º mês"}}};
    confereRecusas(argumentos(raiz.caminho(), "sped", "1", "1", {"--inventario", "12/2024"}), arquivo,
                   raiz.caminho(), inventario, anterior, bytes);

    // warnings: the file is published, its list beside it holds them, the last status says where
    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_tabelas.db";
    struct Aviso {
        std::string sql, achado;
    };
    const Aviso avisos[] = {
        {"UPDATE EST_NF_ENT_IT_SPED SET COD_IBGE = '5300116' WHERE COD_PART = 900", "\"5300116\": fora da tabela"},
        {comCest("0100199"), "\"0100199\": fora da tabela CEST"},
    };
    for (const Aviso& a : avisos) {
        SCOPED_TRACE(a.sql);
        alteraBanco(original, banco, a.sql);
        Saida s = gerar(args);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        const fs::path lista = fiscal::CaminhoInconsistencias(arquivo);
        const std::string l = bytes(lista);
        EXPECT_TRUE(contem(l, "Advertências do arquivo " + arquivo.filename().string() + ", que foi gerado")) << l;
        EXPECT_TRUE(contem(l, "aviso: ") && contem(l, a.achado) && contem(l, "filial 1")) << l;
        EXPECT_FALSE(contem(l, "erro: ")) << l;
        EXPECT_TRUE(contem(s.texto, "LBL_STATUS: Exportação concluída com ")) << s.texto;
        EXPECT_TRUE(contem(s.texto, " advertência(s); a lista está em " + lista.string() + ".")) << s.texto;
        EXPECT_NE(bytes(arquivo), anterior); // the new value is published
    }
    fs::copy_file(original, banco, fs::copy_options::overwrite_existing);
}

// What the program writes agrees with the guide by itself: 1010's card answer says whether block 1 has
// card totals (branch 2's only card payment cancelled: "N" and no 1601, whatever the window answered),
// and K200 leaves out the items of types it does not admit (a fixed asset, type 6, written as 08).
// The check refuses the same file changed by hand: an "N" with card totals, a K200 of an item of
// type 08; an "S" for a register the program never writes is a warning, and so is a municipality
// absent from the table with a right check digit.
TEST(GerarDemo, The1010AnswersAndK200ItemsAgreeWithTheFile)
{
    PastaTemporaria raiz;
    const fs::path pasta = raiz.caminho() / "C" / "SPED_FISCAL";
    Saida s = gerar(argumentos(raiz.caminho(), "sped", "1", "1,2",
                               {"--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1", "--opcao", "OPT_IND_CART_SIM=1"}));
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string filial1 = bytes(pasta / nomeSped("AMBRELCENTROOESTE", 1));
    ASSERT_EQ(linhas(filial1, "|1010|"), std::vector<std::string>{"|1010|N|N|N|N|N|N|S|N|N|N|N|N|N|"});
    ASSERT_EQ(linhas(filial1, "|1601|").size(), 2u);
    ASSERT_FALSE(linhas(filial1, "|K200|31032025|1003|").empty());

    const fs::path banco = raiz.caminho() / "dados" / "demo.db";
    const fs::path original = raiz.caminho() / "demo_1010.db";
    fs::copy_file(banco, original);
    alteraBanco(original, banco,
                "UPDATE EST_PROD_CPL SET TP_PROD = 6 WHERE CD_PROD = 1003; "
                "INSERT INTO PDV_VD_CANCEL_TEF (CD_EMP, CD_FILIAL, CD_VD) VALUES (1, 2, 4)");
    s = gerar(argumentos(raiz.caminho(), "sped", "1", "1,2",
                         {"--inventario", "02/2025", "--opcao", "CHK_BLOCO_K=1", "--opcao", "OPT_IND_CART_SIM=1"}));
    ASSERT_EQ(s.codigo, 0) << s.texto;
    const std::string filial2 = bytes(pasta / nomeSped("AMBRELCENTROOESTE", 2));
    EXPECT_EQ(linhas(filial2, "|1010|"), std::vector<std::string>{"|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|"});
    EXPECT_TRUE(linhas(filial2, "|1601|").empty());
    const std::string semAtivo = bytes(pasta / nomeSped("AMBRELCENTROOESTE", 1));
    EXPECT_TRUE(linhas(semAtivo, "|K200|31032025|1003|").empty());
    EXPECT_FALSE(linhas(semAtivo, "|K200|31032025|1001|").empty());

    // the demo's own file changed by hand, through `gerar --conferir`
    struct Caso {
        std::string arquivo;
        int codigo; // 1 refused, 0 passed (with the warning)
        std::vector<std::string> achados;
    };
    const std::string ativo = trocaCampo(filial1, "|0200|1003|", 7, "08");
    const Caso casos[] = {
        {trocaCampo(filial1, "|1010|", 8, "N"), 1, {"erro: linha ", "registro 1010, campo IND_CART", "1601"}},
        {ativo, 1, {"erro: linha ", "registro K200, campo COD_ITEM", "TIPO_ITEM \"08\"", "item 1003"}},
        {trocaCampo(filial1, "|1010|", 2, "S"), 0, {"aviso: linha ", "registro 1010, campo IND_EXP", "1100",
                                                     "programa oficial"}},
        {trocaCampo(filial1, "|0150|FOR-900|", 8, "5300116"), 0,
         {"aviso: linha ", "registro 0150, campo COD_MUN", "\"5300116\"", "0 erro(s)"}},
    };
    const fs::path editado = raiz.caminho() / "editado.txt";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.achados[1]);
        ASSERT_FALSE(c.arquivo.empty());
        gravaBytes(editado, c.arquivo);
        Saida r = gerar({"--conferir", editado.string(), "--tipo", "sped"});
        EXPECT_EQ(r.codigo, c.codigo) << r.texto;
        for (const std::string& a : c.achados)
            EXPECT_TRUE(contem(r.texto, a)) << a << "\n" << r.texto;
    }
}

// The GIA of branch 3 (SP) refuses a row whose CFOP contradicts its TIPO and an interstate CFOP whose
// destination is SP, naming branch, document, CFOP and UF; the book of branch 1 (DF) refuses an entry
// with an output CFOP naming the document and the CFOP, and an ISS rate above 5 % naming the invoice
// and the column.
TEST(GerarDemo, TheGiaAndTheBookRefuseADirectionOrARateNamingTheDocument)
{
    PastaTemporaria raiz;
    const fs::path gia = raiz.caminho() / "C" / "GIA" / "03_2025.prf";
    const std::vector<std::string> argsGia = argumentos(raiz.caminho(), "gia", "2", "3");
    Saida s = gerar(argsGia);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    // the GIA's first line holds the moment of its generation
    auto semCr01 = [](const fs::path& p) {
        const std::string b = leBytes(p);
        return b.substr(std::min(b.size(), b.find("\r\n")));
    };
    confereRecusas(argsGia, gia, raiz.caminho(),
                   {{"UPDATE V_EST_ANALISE_CFOP SET TIPO = 'ENTRADA' WHERE NR_DOC = 3503",
                     {"Filial 003, documento de entrada 3503, CFOP 6.102, UF de destino MS", "o CFOP é de saída",
                      fiscal::kMsgArquivoNaoGerado}},
                    {"UPDATE V_EST_ANALISE_CFOP SET UF_DEST = 'SP' WHERE NR_DOC = 3503",
                     {"Filial 003, documento de saída 3503, CFOP 6.102, UF de destino SP", "interestadual"}}},
                   semCr01(gia), semCr01);

    const fs::path livro = raiz.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    // with the service-tax block ("Não Gerar Bloco ISS" unticked)
    const std::vector<std::string> argsLivro =
        argumentos(raiz.caminho(), "livro", "1", "1", {"--opcao", "CHK_GERAR_ISS=0"});
    s = gerar(argsLivro);
    ASSERT_EQ(s.codigo, 0) << s.texto;
    fs::remove(raiz.caminho() / "demo_tabelas.db"); // the GIA's copy: the book takes a fresh one
    confereRecusas(argsLivro, livro, raiz.caminho(),
                   {{"UPDATE EST_NF_ENT_IT SET CD_NT_OP = 5102 WHERE CD_FILIAL = 1 AND CD_NF = 102",
                     {"filial 1", "registro E025", "campo CFOP", "\"5102\" de saída num documento de entrada",
                      "documento 7710"}},
                    {"UPDATE V_SPED_EST_NF_ENT SET ALIQ_ICMS = 150 WHERE CD_DOC = 107 AND NUM_ITEM = 2",
                     {"filial 001", "nota fiscal de serviço 3101", "coluna ALIQ_ICMS", "150,00"}}},
                   bytes(livro), bytes);
}

// The IBGE check digit agrees with the table the program carries: every code of the table is in it
// (the nine that do not follow the digit too), and a code out of it is judged by its digit.
TEST(TabelasCodigos, MunicipalitiesAndCest)
{
    std::string_view t;
    for (const fiscal::TabelaEmbutida& e : fiscal::TabelasCodigosEfd())
        if (std::string_view(e.nome) == "municipios-ibge.csv") t = e.texto;
    ASSERT_FALSE(t.empty());
    long codigos = 0, excecoes = 0;
    for (std::size_t p = t.find('\n') + 1; p < t.size(); p = t.find('\n', p) + 1) {
        const std::string_view codigo = t.substr(p, 7);
        const std::string_view uf = t.substr(t.find('\n', p) - 2, 2);
        ++codigos;
        EXPECT_EQ(fiscal::MunicipioIbge(codigo), fiscal::Municipio::NaTabela) << codigo;
        EXPECT_EQ(fiscal::UfDoMunicipioIbge(codigo), uf) << codigo;
        if (fiscal::DigitoMunicipioIbge(codigo.substr(0, 6)) != codigo[6]) ++excecoes;
        if (t.find('\n', p) == std::string_view::npos) break;
    }
    EXPECT_EQ(codigos, 5570);
    EXPECT_EQ(excecoes, 9);
    const std::pair<const char*, fiscal::Municipio> casos[] = {
        {"5300108", fiscal::Municipio::NaTabela},     {"2201919", fiscal::Municipio::NaTabela}, // a table exception
        {"5300109", fiscal::Municipio::DigitoErrado}, {"5300116", fiscal::Municipio::ForaDaTabela},
        {"9900008", fiscal::Municipio::SemUf},        {"530010", fiscal::Municipio::Ilegivel},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(fiscal::MunicipioIbge(codigo), esperado) << codigo;
    EXPECT_TRUE(fiscal::CestNaTabela("0100100"));
    EXPECT_FALSE(fiscal::CestNaTabela("0100199"));
    EXPECT_FALSE(fiscal::CestNaTabela("01001"));
}

// A file whose check finds warnings only is published with the list of its warnings beside it (in the
// refused file's form, under its own heading) and says how many; a later file without warnings removes
// that list.
TEST(ArquivoFiscalAvisos, AFileWithWarningsIsPublishedWithTheirList)
{
    ConferenciaLigada ligada;
    PastaTemporaria pasta;
    const std::string bom = leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/sped/completo/filial_rs.txt");
    const std::string comAviso = trocaCampo(bom, "|0150|FOR-903|", 8, "4314910"); // a right check digit
    ASSERT_FALSE(comAviso.empty());
    const fs::path destino = pasta / "SPED.txt";
    const fs::path lista = fiscal::CaminhoInconsistencias(destino);
    auto escreve = [&](const std::string& bytes) {
        fiscal::ArquivoFiscal a(destino);
        a.confereAntesDePublicar(fiscal::TipoArquivoFiscal::Sped, "filial 4");
        for (std::size_t i = 0, f; (f = bytes.find("\r\n", i)) != std::string::npos; i = f + 2)
            a.escreveLinhaPronta(enc::deCp1252(bytes.substr(i, f - i)));
        a.conclui();
        return a.listaDeAvisos();
    };
    const fiscal::ListaDeAvisos avisos = escreve(comAviso);
    EXPECT_EQ(leBytes(destino), comAviso);
    EXPECT_EQ(avisos.avisos, 1);
    EXPECT_EQ(avisos.lista, lista);
    const std::string l = leBytes(lista);
    EXPECT_EQ(l.rfind("\xEF\xBB\xBF" "Advert\xC3\xAA" "ncias do arquivo SPED.txt, que foi gerado", 0), 0u) << l;
    EXPECT_TRUE(contem(l, "\r\n0 erro(s) e 1 aviso(s) em ")) << l;
    EXPECT_TRUE(contem(l, "\r\naviso: linha 5, registro 0150, campo COD_MUN: \"4314910\": fora da tabela")) << l;
    EXPECT_TRUE(contem(l, "(filial 4, participante FOR-903)\r\n")) << l;
    EXPECT_EQ(fiscal::StatusConcluido("Exportação", {avisos}),
              "Exportação concluída com 1 advertência(s); a lista está em " + lista.string() + ".");
    EXPECT_EQ(fiscal::StatusConcluido("Exportação", {avisos, {pasta / "B.txt.inconsistencias.txt", 2}}),
              "Exportação concluída com 3 advertência(s); as listas estão em " + lista.string() + ", " +
                  (pasta / "B.txt.inconsistencias.txt").string() + ".");

    EXPECT_EQ(escreve(bom).avisos, 0);
    EXPECT_EQ(leBytes(destino), bom);
    EXPECT_FALSE(fs::exists(lista));
    EXPECT_EQ(fiscal::StatusConcluido("Exportação", {}), "Exportação concluída com sucesso.");
}

// A warnings list goes under its name only with its file: a list that cannot be written (a full disk,
// named) or a file that cannot be published leaves the earlier file and the earlier list as they were,
// and nothing beside them; a refused file's list replaces the earlier one, as its message says.
TEST(ArquivoFiscalAvisos, TheListIsPutUnderItsNameOnlyWithItsFile)
{
    ConferenciaLigada ligada;
    struct DiscoCheio {
        explicit DiscoCheio(qint64 bytes) { ArquivoGravado::simulaDiscoCheioApos(bytes); }
        ~DiscoCheio() { ArquivoGravado::simulaDiscoCheioApos(-1); }
    };
    const std::string bom = leBytes(fs::path(AMBREL_TEST_DIR) / "fixtures/sped/completo/filial_rs.txt");
    const std::string comAviso = trocaCampo(bom, "|0150|FOR-903|", 8, "4314910");
    std::string comErro = bom;
    const std::string descricao = "|0200|1002|PARACETAMOL 750MG 20 COMP|";
    ASSERT_NE(bom.find(descricao), std::string::npos);
    comErro.replace(bom.find(descricao), descricao.size(), "|0200|1002||");
    struct Caso {
        const char* nome;
        const std::string& bytes;
        qint64 discoCheioApos; // -1: never
        bool destinoEmUso;     // a folder stands under the file's name: the file cannot be published
        int erro;
        const char* achado; // part of the message
        bool listaNova;
    };
    const Caso casos[] = {
        {"a full disk for the list", comAviso, 10, false, kErroDiscoCheio, "Disco cheio: ", false},
        {"the file not published", comAviso, -1, true, fiscal::kErroAcessoArquivo, "Não foi possível gravar", false},
        {"a refused file", comErro, -1, false, kErroBancoDados, "DESCR_ITEM", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaTemporaria pasta;
        const fs::path destino = pasta / "SPED.txt";
        const fs::path lista = fiscal::CaminhoInconsistencias(destino);
        if (c.destinoEmUso) {
            fs::create_directories(destino);
            gravaBytes(destino / "anterior", "anterior\r\n");
        } else {
            gravaBytes(destino, "anterior\r\n");
        }
        gravaBytes(lista, "lista anterior\r\n");
        try {
            DiscoCheio disco(c.discoCheioApos);
            fiscal::ArquivoFiscal a(destino);
            a.confereAntesDePublicar(fiscal::TipoArquivoFiscal::Sped, "filial 4");
            for (std::size_t i = 0, f; (f = c.bytes.find("\r\n", i)) != std::string::npos; i = f + 2)
                a.escreveLinhaPronta(enc::deCp1252(c.bytes.substr(i, f - i)));
            a.conclui();
            ADD_FAILURE() << "published";
        } catch (const ErroSistema& e) {
            EXPECT_EQ(e.numero(), c.erro) << e.descricao();
            EXPECT_TRUE(contem(e.descricao(), c.achado)) << e.descricao();
        }
        EXPECT_EQ(leBytes(c.destinoEmUso ? destino / "anterior" : destino), "anterior\r\n");
        const std::string l = leBytes(lista);
        if (c.listaNova) {
            EXPECT_TRUE(contem(l, "\r\nerro: linha ")) << l;
        } else {
            EXPECT_EQ(l, "lista anterior\r\n");
        }
        std::vector<std::string> arquivos;
        for (const auto& e : fs::directory_iterator(pasta.caminho()))
            arquivos.push_back(e.path().filename().string());
        std::sort(arquivos.begin(), arquivos.end());
        EXPECT_EQ(arquivos, (std::vector<std::string>{"SPED.txt", "SPED.txt.inconsistencias.txt"}));
    }
}
