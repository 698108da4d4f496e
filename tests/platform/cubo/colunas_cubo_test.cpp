#include "platform/cubo/colunas_cubo.h"

#include <gtest/gtest.h>

#include "platform/cubo/cubo.h"

using namespace ambrel;
using namespace ambrel::cubo;

namespace {

// 10 000 sales: the branch as a number (the first as a text, which compares equal to the number), the
// product in two letter cases, some dates and values missing.
db::Recordset muitasVendas()
{
    using db::Valor;
    std::vector<std::vector<Valor>> linhas;
    for (int i = 0; i < 10000; ++i)
        linhas.push_back({i == 0 ? Valor("1") : Valor(i % 3 + 1), Valor(i % 2 ? "a" : "A"),
                          i % 97 == 0 ? Valor() : Valor(DataHora{2025, 1 + i % 12, 1 + i % 28}.iso()),
                          i % 89 == 0 ? Valor() : Valor(Decimal::deUnidades(i % 1000, 2)), Valor(i % 5)});
    return db::Recordset({{"FILIAL", db::TipoCampo::Inteiro},
                          {"PROD", db::TipoCampo::Texto},
                          {"DT", db::TipoCampo::Texto},
                          {"VLR", db::TipoCampo::Decimal},
                          {"QTD", db::TipoCampo::Inteiro}},
                         std::move(linhas));
}

void define(Cubo& c)
{
    Dimensao& f = c.adicionaDimensao("Filial", "FILIAL", 0, kDimLinhas);
    f.aberta = f.mostraTotais = true;
    Dimensao& p = c.adicionaDimensao("Produto", "PROD", 0, kDimLinhas);
    p.aberta = p.mostraTotais = true;
    c.adicionaDimensao("Data", "DT", 0, kDimSemEixo);
    Dimensao& m = c.adicionaParteData("Mes", "Data", kParteMes, kDimColunas);
    m.aberta = m.mostraTotais = true;
    c.adicionaCampo("VLR", "");
    c.adicionaFato("Valor", "VLR", 1);
    c.adicionaCampo("Maior", "QTD").codigo = kCampoMaximo;
    c.adicionaFato("Maior", "", 1);
    c.adicionaFatoCalculado("Media", "Valor / Cbqtde_count");
    for (size_t i = 0; i < c.fatos().size(); ++i)
        c.fato(i).visivel = true;
    c.alterado();
}

db::Leitor leitorDe(const db::Recordset& rs)
{
    return db::Leitor(db::CursorDeRecordset(rs.clone()));
}

} // namespace

// The rows read by the forward reader into the columns make the very cube the record set makes (its
// grid and its file, rows included), in four bytes a row and column and the distinct values; the
// progress is called every 4 096 rows and at the end.
TEST(ColunasCubo, TheReadersColumnsMakeTheCubeTheRecordSetMakes)
{
    const db::Recordset rs = muitasVendas();
    Cubo porRecordset;
    define(porRecordset);
    porRecordset.abre(rs, true);

    db::Leitor leitor = leitorDe(rs);
    std::vector<std::string> nomes;
    for (size_t i = 0; i < leitor.numCampos(); ++i)
        nomes.push_back(leitor.definicao(i).nome);
    ColunasCubo colunas(nomes);
    std::vector<size_t> avancos;
    EXPECT_TRUE(LeColunas(leitor, colunas, [&](size_t linhas, size_t) {
        avancos.push_back(linhas);
        return true;
    }));
    EXPECT_EQ(avancos, (std::vector<size_t>{4096, 8192, 10000}));
    colunas.encerra();
    EXPECT_EQ(colunas.numLinhas(), 10000u);
    EXPECT_EQ(colunas.valores(0).size(), 4u); // "1" and 1 are two values, one member
    // four bytes a row and column (at most twice that, with the room the indexes grew by) and the values
    EXPECT_LT(colunas.bytes(), 2 * 10000u * 5 * 4 + 2000u * sizeof(db::Valor));
    Cubo porColunas;
    define(porColunas);
    porColunas.abre(std::move(colunas), true);

    EXPECT_EQ(porColunas.numRegistros(), 10000u);
    const Grade &a = porRecordset.grade(), &b = porColunas.grade();
    ASSERT_EQ(a.numLinhas(), b.numLinhas());
    ASSERT_EQ(a.numColunas(), b.numColunas());
    for (int l = 0; l < a.numLinhas(); ++l) {
        for (size_t n = 0; n < 2; ++n)
            EXPECT_EQ(porColunas.rotuloMembro(0, b.linhas[static_cast<size_t>(l)], n),
                      porRecordset.rotuloMembro(0, a.linhas[static_cast<size_t>(l)], n));
        for (int c = 0; c < a.numColunas(); ++c)
            EXPECT_EQ(porColunas.textoCelula(l, c), porRecordset.textoCelula(l, c)) << l << " " << c;
    }
    EXPECT_EQ(porColunas.salva(), porRecordset.salva());

    // The file's rows reloaded into columns: the same cube again.
    Cubo recarregado;
    recarregado.carrega(porRecordset.salva());
    EXPECT_EQ(recarregado.salva(), porRecordset.salva());
}

// A progress that answers false stops the reading where it stands; a column the definition names and
// the rows lack is refused as with a record set.
TEST(ColunasCubo, AStoppedReadingEndsAtOnceAndMissingColumnsAreRefused)
{
    const db::Recordset rs = muitasVendas();
    db::Leitor leitor = leitorDe(rs);
    ColunasCubo colunas({"FILIAL", "PROD", "DT", "VLR", "QTD"});
    EXPECT_FALSE(LeColunas(leitor, colunas, [](size_t, size_t) { return false; }));
    EXPECT_EQ(colunas.numLinhas(), 4096u);

    Cubo c;
    define(c);
    ColunasCubo semValor({"FILIAL", "PROD", "DT", "QTD"});
    try {
        c.abre(std::move(semValor), true);
        ADD_FAILURE() << "no refusal";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.numero(), kErroCubo);
        EXPECT_NE(std::string(e.what()).find("VLR"), std::string::npos) << e.what();
    }
}
