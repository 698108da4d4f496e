// The bar code with its audit, and the apportionment writers with the glosa balance.
#include <gtest/gtest.h>

#include "fixture_pagar.h"
#include "payables/engines/codigo_barras.h"
#include "payables/engines/rateio.h"
#include "platform/erro.h"

using namespace ambrel;
using namespace ambrel::teste;

namespace {
using V = std::vector<std::string>;
}

// Two titles in branch 1 and one in branch 2 let the duplicate check run both within a branch and
// across branches.
class CodigoBarras : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        // The amounts of the first title (100, 1, 2, 3, 4, 90.5) all differ, so an audit column
        // filled from the wrong source shows up. The third row repeats key 1 and number 2400001 in
        // branch 2, so a query that forgets the branch picks up the wrong title.
        AbreConsulta(
            "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, VLR_DP, VLR_DESC, "
            "VLR_DEVOLUCAO, VLR_JUROS, VLR_DESP_OUTR, SLD_DP, DT_VENCTO) VALUES "
            "(1, 1, 1, 2400001, 2024, 1, 100, 1, 2, 3, 4, 90.5, '2024-04-10'),"
            "(1, 1, 2, 2400002, 2024, 3, 50, 0, 0, 0, 0, 50, '2024-04-10'),"
            "(1, 2, 1, 2400001, 2024, 1, 50, 0, 0, 0, 0, 50, '2024-04-10')");
    }
};

TEST_F(CodigoBarras, SetReplaceAndRefuseWithTheAudit)
{
    // The parentheses matter: with braces, 48 would be read as a character and the string would
    // hold two characters instead of 48 sevens.
    const std::string codigo48(48, '7');
    AbreConsulta(
        "INSERT INTO STONE_BANKING_TITULO_DDA_VINCULO (CD_EMP, CD_FILIAL, CD_PG_CRED) VALUES (1, 1, 1)");
    EXPECT_TRUE(GravaCodigoBarras(1, 1, ""));
    EXPECT_EQ(contaLinhas("PG_CRED_ALT_AUDIT"), 0); // nothing to audit
    // Once blanks and the dot are gone only zeros remain here, and the next call has no digits at
    // all. Both are accepted with True but store no code.
    EXPECT_TRUE(GravaCodigoBarras(1, 1, " 0000.0 "));
    EXPECT_TRUE(GravaCodigoBarras(1, 1, "abc"));
    EXPECT_EQ(contaLinhas("PG_CRED_CD_BARRAS"), 0);

    // The code goes in split after ten digits by a dot and a blank, and is expected back as 48
    // plain digits.
    EXPECT_TRUE(GravaCodigoBarras(1, 1, codigo48.substr(0, 10) + ". " + codigo48.substr(10)));
    // The duplicate check must leave out the title being saved, otherwise this repeat would be
    // refused as already linked.
    EXPECT_TRUE(GravaCodigoBarras(1, 1, codigo48)); // the same digits again
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA", "CD_PG_CRED"),
              (V{"1|1|" + codigo48}));
    // The link row inserted at the start for title 1 has to be gone once the title holds a bar
    // code.
    EXPECT_EQ(contaLinhas("STONE_BANKING_TITULO_DDA_VINCULO"), 0);
    // The return value 2 fills both VLR_DEV and VLR_NOVA_DEV, the other expenses 4 go to VLR_TAXA,
    // and the balance 90.5 becomes VLR_LIQUIDO. The two saves together leave one row.
    EXPECT_EQ(
        linhas("PG_CRED_ALT_AUDIT",
               "CD_FILIAL, CD_PG_CRED, NR_DP, VLR_PRINCIPAL, VLR_DESC, VLR_DEV, VLR_NOVA_DEV, VLR_JUROS, "
               "VLR_TAXA, VLR_IMPOSTO, VLR_LIQUIDO, DT_VENCTO, CD_USU, CD_BARRAS_BOLETA, TP_MOV_REGISTRO, "
               "CAMINHO_NOME_ARQUIVO",
               "CD_CTR"),
        (V{"1|1|2400001|100|1|2|2|3|4|0|90.5|10/04/2024|1|" + codigo48 + "|0|"}));

    // The same digits on another title of the branch are refused; on another branch they pass.
    try {
        GravaCodigoBarras(1, 2, codigo48);
        ADD_FAILURE() << "accepted";
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.origem(), "Advertência");
        // The message names the title that already holds the code, not the one being saved: number
        // 2400001 and instalment 1, where title 2 has 2400002 and 3. Branch is padded to three
        // digits and instalment to two.
        EXPECT_EQ(e.descricao(), "Codigo de barras ja vinculado a uma duplicata.\r\nCod.Barras.: " +
                                     codigo48 + "\r\nFilial\\Ano\\Duplicata\\Parc.: 001\\2024\\2400001\\01");
    }
    EXPECT_TRUE(GravaCodigoBarras(2, 1, codigo48));

    // Saved with an empty code: audited and removed.
    EXPECT_TRUE(GravaCodigoBarras(1, 1, ""));
    EXPECT_EQ(linhas("PG_CRED_CD_BARRAS", "CD_FILIAL", "CD_FILIAL"), (V{"2"}));
    // Two saves on title 1, the save in branch 2 and this removal were all accepted, yet there are
    // two audit rows, so an accepted save does not by itself mean an audit row.
    EXPECT_EQ(contaLinhas("PG_CRED_ALT_AUDIT"), 2);

    AuditoriaDuplicata a;
    a.cdFilial = 1;
    a.cdPgCred = 2;
    // The apostrophe has to survive the SQL text, and the path is expected back in upper case.
    a.caminhoNomeArquivo = "C:\\DDA\\d'agua.txt";
    a.tpMovRegistro = 7;
    EXPECT_TRUE(GravaAuditoriaDuplicata(a));
    // The due date comes out as "-" although title 2 has 2024-04-10 in PG_CRED: this writer stores
    // what the structure holds and does not fill gaps from the title.
    EXPECT_EQ(linhas("PG_CRED_ALT_AUDIT", "CAMINHO_NOME_ARQUIVO, TP_MOV_REGISTRO, DT_VENCTO", "CD_CTR",
                     "CD_PG_CRED = 2"),
              (V{"C:\\DDA\\D'AGUA.TXT|7|-"}));

    // Another company's title of the same branch number is no other title of this branch.
    const std::string outra(44, '8');
    AbreConsulta(
        "INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, VLR_DP, SLD_DP) VALUES "
        "(2, 1, 9, 1, 2024, 1, 10, 10)");
    AbreConsulta(
        "INSERT INTO PG_CRED_CD_BARRAS (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_BARRAS_BOLETA) VALUES (2, 1, "
        "9, '" +
        outra + "')");
    // A search by branch and digits alone would find title 9 of company 2 and refuse this save, so
    // the company has to be part of the check.
    EXPECT_TRUE(GravaCodigoBarras(1, 2, outra));
}

class Rateio : public BancoPagar {
  protected:
    // Builds a link set of one row and hands it back with that row current, which the writers need
    // in order to write a link.
    static db::Recordset vinculo(const std::vector<std::pair<const char*, db::Valor>>& campos)
    {
        db::Recordset rs;
        // Two passes over the same list: the fields are declared before the set is opened, and the
        // values can go in only after a row is added.
        for (const auto& c : campos)
            rs.acrescentaCampo(c.first, db::TipoCampo::Variante);
        rs.abre();
        rs.addNew();
        for (const auto& c : campos)
            rs[c.first] = c.second;
        rs.update();
        return rs;
    }
};

// The calls share one database, so CD_RAT_DESP runs on: 1 and 2 for the bank lines, 3 for the card
// line, 4 and 5 for the glosa lines.
TEST_F(Rateio, ExpenseLinksByKindCostCentresAndGlosa)
{
    // Kind 1 (bank posting) never has a cost-centre row; kind 5 takes the link row's.
    db::Recordset linhas1 = CriaMatrizDespesas();
    acrescentaDespesa(linhas1, 300, Decimal(10));
    acrescentaDespesa(linhas1, 301, Decimal(20));
    db::Recordset bc = vinculo({{"CD_BC_LANC", db::Valor(55LL)}});
    ASSERT_TRUE(GeraRateioDespesa(linhas1, bc, 1, kVincDespBancario));
    db::Recordset linhas5 = CriaMatrizDespesas();
    acrescentaDespesa(linhas5, 301, Decimal(7));
    db::Recordset cartao = vinculo(
        {{"CD_EMP", db::Valor(1LL)}, {"CD_CENTRO_CTB", db::Valor(12LL)}, {"CD_CTR", db::Valor(900LL)}});
    ASSERT_TRUE(GeraRateioDespesa(linhas5, cartao, 1, kVincDespCartao));
    EXPECT_EQ(linhas("PG_DESP_RAT_BC_LANC", "CD_RAT_DESP, CD_BC_LANC", "CD_RAT_DESP"), (V{"1|55", "2|55"}));
    EXPECT_EQ(linhas("PG_DESP_RAT_RC_ADM_CARTAO_MOV", "CD_RAT_DESP, CD_CTR", "CD_RAT_DESP"), (V{"3|900"}));
    EXPECT_EQ(
        linhas("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB, CD_RAT_DESP, VLR_RAT_DESP", "CD_RAT_DESP"),
        (V{"12|3|7"}));

    // A glosa of two lines lowers the balance once.
    AbreConsulta(
        "INSERT INTO RC_CLI_CONV_GLOSA (CD_EMP, CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA) VALUES (1, 4, 6, 100)");
    db::Recordset linhas2 = CriaMatrizDespesas();
    acrescentaDespesa(linhas2, 301, Decimal(15));
    acrescentaDespesa(linhas2, 301, Decimal(15));
    db::Recordset glosa = vinculo({{"CD_GRP_ECON", db::Valor(4LL)},
                                   {"CD_CONV", db::Valor(6LL)},
                                   {"VLR_GLOSA", db::Valor(Decimal::deTexto("30.1").value())}});
    ASSERT_TRUE(GeraRateioDespesa(linhas2, glosa, 1, kVincDespGlosa));
    // 100 - 30.1 = 69.9. Lowering the balance once per line would give 39.8.
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA", "VLR_SLD_GLOSA", "CD_CONV"), (V{"69.9"}));
    EXPECT_EQ(
        linhas("RC_CLI_CONV_GLOSA_PG_DESP_RAT", "CD_GRP_ECON, CD_CONV, CD_RAT_DESP, DT_LANC", "CD_RAT_DESP"),
        (V{"4|6|4|15/03/2024", "4|6|5|15/03/2024"}));

    // Refusals before anything is written; an empty link set writes the lines and answers False.
    const auto antes = estadoTabelas();
    db::Recordset semChave;
    // CD_RAT_DESP is left out on purpose. The check looks at field names, so the set is refused
    // even though it has no rows.
    for (const char* n : {"CD_DESP", "PERC_DESP", "VLR_DESP", "MES_ANO_REF"})
        semChave.acrescentaCampo(n, db::TipoCampo::Decimal);
    semChave.abre();
    try {
        GeraRateioDespesa(semChave, bc, 1, kVincDespBancario);
        ADD_FAILURE();
    } catch (const ErroSistema& e) {
        // The text is compared exactly: "ausencia" has no accent here but does in the link-set
        // message below, so the two cannot share one constant.
        EXPECT_EQ(e.descricao(),
                  "Matriz informada para a Vinculação da despesa com o lançamento de origem,\r\n"
                  "com ausencia do(s) seguinte(s) campo(s) obrigatorio(s):\r\nCD_RAT_DESP\r\n");
    }
    try {
        // The bank link set has neither NR_DP nor ANO, and the message must list both missing
        // fields, not stop at the first.
        GeraRateioDespesa(linhas1, bc, 1, kVincDespPagar);
        ADD_FAILURE();
    } catch (const ErroSistema& e) {
        EXPECT_EQ(e.descricao(),
                  "Matriz informada para a Vinculação da despesa com o lançamento de origem,\r\n"
                  "com ausência do(s) seguinte(s) campo(s) obrigatorio(s):\r\nNR_DP\r\nANO\r\n");
    }
    EXPECT_THROW(GeraRateioDespesa(linhas1, bc, 1, 6), ErroSistema);
    EXPECT_EQ(gMsgErro, "Tipo de vinculação de despesas não encontrado");
    // The state was taken before the three refused calls, so equality shows that the checks come
    // ahead of the first insert.
    EXPECT_EQ(estadoTabelas(), antes);
    db::Recordset vazio;
    vazio.acrescentaCampo("CD_BC_LANC", db::TipoCampo::Inteiro);
    vazio.abre();
    // This set has the required field and passes the check, so False here means "no link written",
    // not a refusal.
    EXPECT_FALSE(GeraRateioDespesa(linhas1, vazio, 1, kVincDespBancario));

    // A link set moved past its last row has no current row: the lines are written, no link, False;
    // the card kind too, though its cost-centre lookup reads the first link row.
    for (auto [tipo, ligacao] : {std::pair{kVincDespBancario, vinculo({{"CD_BC_LANC", db::Valor(56LL)}})},
                                 std::pair{kVincDespCartao, vinculo({{"CD_EMP", db::Valor(1LL)},
                                                                     {"CD_CENTRO_CTB", db::Valor(12LL)},
                                                                     {"CD_CTR", db::Valor(901LL)}})}}) {
        ligacao.moveLast();
        // Stepping beyond the only row gives a set that has a row but no current one, unlike the
        // empty set above.
        ligacao.moveNext();
        ASSERT_TRUE(ligacao.eof());
        const long long antesLinhas = contaLinhas("PG_DESP_RAT");
        EXPECT_FALSE(GeraRateioDespesa(linhas1, ligacao, 1, tipo)) << tipo;
        // The set holds two lines, hence the +2. The count is relative because earlier calls
        // already filled the table.
        EXPECT_EQ(contaLinhas("PG_DESP_RAT"), antesLinhas + 2) << tipo;
    }
    EXPECT_EQ(linhas("PG_DESP_RAT_BC_LANC", "CD_BC_LANC", "CD_BC_LANC", "CD_BC_LANC = 56"), V{});
    EXPECT_EQ(linhas("PG_DESP_RAT_RC_ADM_CARTAO_MOV", "CD_CTR", "CD_CTR", "CD_CTR = 901"), V{});
}

TEST_F(Rateio, RevenueWritesLineLinkLineLink)
{
    db::Recordset linhasR;
    for (const char* n : {"CD_RECTA", "PERC_RECTA", "VLR_RECTA", "CD_RAT_RECTA"})
        linhasR.acrescentaCampo(n, db::TipoCampo::Decimal);
    linhasR.acrescentaCampo("MES_ANO_REF", db::TipoCampo::DataHora);
    linhasR.abre();
    for (int i = 0; i < 2; ++i) {
        linhasR.addNew();
        linhasR["CD_RECTA"] = db::Valor(400LL + i);
        linhasR["PERC_RECTA"] = db::Valor(Decimal(50));
        // Three decimals, to show that the value is stored without rounding to cents.
        linhasR["VLR_RECTA"] = db::Valor(Decimal::deTexto("12.345").value());
        linhasR["MES_ANO_REF"] = db::Valor(DataHora{2024, 3, 1});
        linhasR.update();
    }
    // The insert order shows in SQLite's rowid.
    db::Recordset bc;
    bc.acrescentaCampo("CD_BC_LANC", db::TipoCampo::Inteiro);
    bc.abre();
    for (long long k : {70LL, 71LL}) {
        bc.addNew();
        bc["CD_BC_LANC"] = db::Valor(k);
        bc.update();
    }
    // The triggers log "L" plus the number for a line and "V" plus the number for a link. Writing
    // all lines before the links would give L1, L2, V1, V2.
    executaNativo("CREATE TABLE ORDEM (T TEXT); "
                  "CREATE TRIGGER o1 AFTER INSERT ON RC_RECTA_RAT BEGIN INSERT INTO ORDEM VALUES ('L' || "
                  "NEW.CD_RAT_RECTA); END; "
                  "CREATE TRIGGER o2 AFTER INSERT ON RC_RECTA_RAT_BC_LANC BEGIN INSERT INTO ORDEM VALUES "
                  "('V' || NEW.CD_RAT_RECTA); END;");
    ASSERT_TRUE(GeraRateioReceita(linhasR, bc, 1, 1));
    EXPECT_EQ(linhas("ORDEM", "T", "rowid"), (V{"L1", "V1", "L2", "V2"}));
    EXPECT_EQ(linhas("RC_RECTA_RAT",
                     "CD_FILIAL, CD_RAT_RECTA, CD_DESP_REC, PERC_RECTA, VLR_RECTA, MES_ANO_REF",
                     "CD_RAT_RECTA"),
              (V{"1|1|400|50|12.345|01/03/2024", "1|2|401|50|12.345|01/03/2024"}));
    // Both lines link to 70, the first link row. Row 71 is not used, although it was added last.
    EXPECT_EQ(linhas("RC_RECTA_RAT_BC_LANC", "CD_RAT_RECTA, CD_BC_LANC", "CD_RAT_RECTA"),
              (V{"1|70", "2|70"}));
    linhasR.moveFirst();
    // The caller's set had no CD_RAT_RECTA, so the number read here was written back by the call.
    EXPECT_EQ(linhasR["CD_RAT_RECTA"].inteiro(), 1);
    EXPECT_THROW(GeraRateioReceita(linhasR, bc, 1, 3), ErroSistema);
    EXPECT_EQ(contaLinhas("RC_RECTA_RAT"), 2);
}

TEST_F(Rateio, ExisteRateioCentroCustoAndGlosaBalance)
{
    AbreConsulta("INSERT INTO PG_DESP_RAT (CD_EMP, CD_FILIAL, CD_RAT_DESP, CD_DESP_REC) VALUES (1, 1, 1, "
                 "301), (1, 1, 2, 300)");
    EXPECT_FALSE(ExisteRateioCentroCusto("1,2")); // the setting is off
    AbreConsulta(
        "INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_RATEIO_CENTRO_CUSTO', '1')");
    EXPECT_FALSE(ExisteRateioCentroCusto("  "));
    EXPECT_FALSE(ExisteRateioCentroCusto("1"));
    EXPECT_TRUE(ExisteRateioCentroCusto(" 1, 2 "));
    EXPECT_THROW(ExisteRateioCentroCusto("1) OR (1=1"), ErroSistema);
    // An empty item makes the list malformed and throws, while a wholly blank list just answers
    // False.
    EXPECT_THROW(ExisteRateioCentroCusto("1,,2"), ErroSistema);

    // 1 creates, 0 subtracts (a negative amount raises it), -1 adds without creating.
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal(10), 0));
    EXPECT_EQ(contaLinhas("RC_CLI_CONV_GLOSA"), 0);
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal(10), -1));
    EXPECT_EQ(contaLinhas("RC_CLI_CONV_GLOSA"), 0);
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal(10), 1));
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal(-5), 0));
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal::deTexto("0.1").value(), -1));
    EXPECT_TRUE(AtualizaSaldoGlosa(4, 6, Decimal::deTexto("0.1").value(), 0));
    // 10 on creation, 10 - (-5) = 15, then 0.1 added and taken away again, which leaves exactly 15
    // in decimal arithmetic.
    EXPECT_EQ(linhas("RC_CLI_CONV_GLOSA", "CD_GRP_ECON, CD_CONV, VLR_SLD_GLOSA", "CD_CONV"), (V{"4|6|15"}));
}
