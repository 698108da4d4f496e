// The electronic book of the Federal District run by `gerar` on a copy of the demo database (branch 1,
// March 2025) with one change: a saved balance of the apuração, a tax code's or a series' flag, an
// energy bill's amount or an apuração row of a document. What the book would carry wrong stops it
// naming branch, document (by number and series) and column; what it reads the same as 0 publishes the
// same book; a document left out of block E is warned beside the published file.
#include "support/gerar_casos.h"
#include "support/gerar_processo.h"
#include "support/pasta_temporaria.h"
#include "taxfiles/kernel/conferencia.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::teste;
namespace fs = std::filesystem;

namespace {

class LivroSaldosDocumentos : public ::testing::Test {
  protected:
    std::vector<std::string> args() const
    {
        return {"--root",    raiz_.caminho().string(),
                "--tipo",    "livro",
                "--grupo",   "1",
                "--filiais", "1",
                "--inicio",  "01/03/2025",
                "--fim",     "31/03/2025"};
    }
    fs::path arquivo() const
    {
        return raiz_.caminho() / "C" / "LIVRO_FISCAL" / "Filial_001_01-03-2025_a_31-03-2025.txt";
    }
    // A first run makes the demo database and keeps its book; later runs put the database back and
    // apply `sql` before running.
    Saida gerarCom(const std::string& sql)
    {
        const fs::path banco = raiz_.caminho() / "dados" / "demo.db";
        const fs::path original = raiz_.caminho() / "demo_original.db";
        if (!fs::exists(original)) {
            Saida s = gerar(args());
            EXPECT_EQ(s.codigo, 0) << s.texto;
            demo_ = leBytes(arquivo());
            fs::copy_file(banco, original);
        }
        alteraBanco(original, banco, sql);
        return gerar(args());
    }
    std::string avisos() const { return leBytes(fiscal::CaminhoInconsistencias(arquivo())); }

    PastaTemporaria raiz_;
    std::string demo_; // the demo month's book
};

const std::string apuracao = " WHERE CD_FILIAL = 1 AND MES_APURAC = 3 AND ANO_APURAC = 2025 AND TIPO = 0";
const std::string energia = "nota fiscal de energia 88120 série U da filial 1";

} // namespace

// The saved balances from which E360 computes its credit and balance fields stop on a NULL, and an
// adjustment total does beside an adjustment of its kind; a
// flag read NULL where the book's CASE would judge the row otherwise stops; an energy bill's amount
// below 0 stops; each names branch, document by number and series (the month for the apuração and an
// adjustment), and column.
TEST_F(LivroSaldosDocumentos, WhatTheBookWouldCarryWrongStopsItNamingDocumentAndColumn)
{
    std::vector<CasoGerar> recusas;
    for (const char* c : {"VLR_TOT_CREDITO", "VLR_SLD_CREDOR_ANT", "VLR_TOT_DED"})
        recusas.push_back({"UPDATE CTB_APURA_ICMS SET " + std::string(c) + " = NULL" + apuracao,
                           "Valor nulo na coluna " + std::string(c) +
                               " do documento apuração CTB_APURA_ICMS, mês 3 da filial 1"});
    // an adjustment total beside an adjustment of its kind in E340 (DF020001, other credits)
    recusas.push_back({"UPDATE CTB_APURA_ICMS SET VLR_OUT_CRED = NULL" + apuracao,
                       "Valor nulo na coluna VLR_OUT_CRED do documento apuração CTB_APURA_ICMS, cujo E340 tem "
                       "ajuste de outros créditos, mês 3 da filial 1"});
    const std::vector<CasoGerar> outros = {
        // the substitution flags where the CASE would judge the item otherwise: an output item with other
        // expenses, an entry of type 11 (5610, series "NFE - 123") with a base
        {"UPDATE EST_TRIB SET SUBS_TRIB_ANT = NULL WHERE CD_TRIB = 902; UPDATE EST_NF_SAI_IT SET "
         "VLR_OUTROS_DESPESAS = 5 WHERE CD_FILIAL = 1 AND CD_NF = 1503 AND CD_IT = 3",
         "coluna SUBS_TRIB_ANT de EST_TRIB (CD_TRIB 902) do documento NF de saída 1503 série 1 da filial 1"},
        {"UPDATE EST_TRIB SET SUBS_TRIB = NULL WHERE CD_TRIB = 902",
         "coluna SUBS_TRIB de EST_TRIB (CD_TRIB 902) do documento NF de entrada 5610 série 123 da filial 1"},
        // a NULL ICMS flag would empty the entries' base and credit
        {"UPDATE EST_TRIB SET ICMS = NULL WHERE CD_TRIB = 901",
         "coluna ICMS de EST_TRIB (CD_TRIB 901) do documento NF de entrada 5501 série 1 da filial 1"},
        // a series whose invoices carry access keys would lose their model 55
        {"UPDATE EST_NF_SERIE SET TP_SR_NFE = NULL WHERE CD_NF_SERIE = 1",
         "coluna TP_SR_NFE de EST_NF_SERIE (CD_NF_SERIE 1) do documento NF de saída 1501 série 1 da filial 1"},
        // an entry item named by its invoice's number (5501), not its key (101)
        {"UPDATE EST_NF_ENT_IT SET CD_NT_OP = NULL WHERE CD_FILIAL = 1 AND CD_NF = 101 AND CD_PROD = 1002",
         "coluna CD_NT_OP do documento NF de entrada 5501 série 1 da filial 1"},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET VALOR = -100 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Valor negativo -100,00 na coluna VALOR do ajuste da apuração do ICMS DF020001-0001/1 "
         "(CTB_APURA_ICMS_AJUSTES) da filial 1, mês 03/2025"},
        {"UPDATE CTB_APURA_ICMS_AJUSTES SET CD_CTR_AJUSTE = 999 WHERE CD_FILIAL = 1 AND CD_CTR = 1",
         "Código 999 na coluna CD_CTR_AJUSTE do documento ajuste da apuração do ICMS do mês 03/2025, controle "
         "1 da filial 1"},
        // the energy bill's amounts: C700's view row, E100's invoice and apuração row, E105's analysis
        {"UPDATE V_SPED_EST_NF_ENT SET VLR_DESC = -1 WHERE CD_FILIAL = 1 AND CD_DOC = 120",
         "Valor negativo -1,00 na coluna VLR_DESC da " + energia},
        {"UPDATE V_SPED_EST_NF_ENT SET VLR_ICMS_CAB = -1 WHERE CD_FILIAL = 1 AND CD_DOC = 120",
         "Valor negativo -1,00 na coluna VLR_ICMS_CAB da " + energia},
        {"UPDATE EST_NF_ENT SET VLR_NF = -412.3 WHERE CD_FILIAL = 1 AND CD_NF = 120",
         "Valor negativo -412,30 na coluna VLR_NF da " + energia},
        {"UPDATE V_APURA_ICMS SET VLR_ISENTAS_CAB = -2 WHERE CD_FILIAL = 1 AND CD_NF = 120 AND TIPO = 0",
         "Valor negativo -2,00 na coluna VLR_ISENTAS_CAB da " + energia},
        {"UPDATE V_EST_ANALISE_CFOP SET VLR_ISENTO = -50 WHERE CD_FILIAL = 1 AND NR_DOC = 88120",
         "Valor negativo -50,00 na coluna VLR_ISENTO da análise por CFOP da " + energia},
        {"UPDATE V_EST_ANALISE_CFOP SET VLR_OUTRAS_DESPESAS = -3 WHERE CD_FILIAL = 1 AND NR_DOC = 88120",
         "Valor negativo -3,00 na coluna VLR_OUTRAS_DESPESAS da análise por CFOP da " + energia},
    };
    recusas.insert(recusas.end(), outros.begin(), outros.end());
    // the amounts E360 writes as stored, and the adjustment totals of no kind the month's E340 lists,
    // read a NULL as 0
    const std::vector<const char*> aceitos = {
        "UPDATE CTB_APURA_ICMS SET VLR_ICMS_SUBS_ENT = NULL, VLR_TOT_OUT_OBRIG_RECOLHER = NULL,"
        " VLR_TOT_ICMS_SUBS_SAI_OUT_UF = NULL WHERE CD_FILIAL = 1 AND MES_APURAC = 3 AND TIPO = 0",
        "UPDATE CTB_APURA_ICMS SET VLR_OUT_DEB = NULL, VLR_ESTORNO_CRED = NULL, VLR_ESTORNO_DEB = NULL"
        " WHERE CD_FILIAL = 1 AND MES_APURAC = 3 AND TIPO = 0",
    };
    ConfereCasosGerar(args(), arquivo(), recusas, aceitos, raiz_.caminho());
}

// A NULL flag the book's CASE reads as 0 where 0 is what it means (a substitution flag on rows it
// changes nothing for, the kind of a paper series) publishes the demo's own book, byte for byte.
TEST_F(LivroSaldosDocumentos, ANullFlagReadAsZeroPublishesTheSameBook)
{
    for (const char* sql : {"UPDATE EST_TRIB SET SUBS_TRIB_ANT = NULL WHERE CD_TRIB = 901",
                            "UPDATE EST_TRIB SET SUBS_TRIB = NULL WHERE CD_TRIB = 901",
                            "UPDATE EST_TRIB SET SUBS_TRIB_ANT = NULL WHERE CD_TRIB = 902",
                            "UPDATE EST_NF_SERIE SET TP_SR_NFE = NULL WHERE CD_NF_SERIE = 41"}) {
        SCOPED_TRACE(sql);
        const Saida s = gerarCom(sql);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, "Exportação concluída com sucesso.")) << s.texto;
        EXPECT_EQ(leBytes(arquivo()), demo_);
    }
}

// An invoice of E020's own tables without its apuração row is warned by number and series, though no
// view lists it (1503 taken out of the views, as a paper invoice there); one the views list too is
// warned once.
TEST_F(LivroSaldosDocumentos, AnInvoiceWithoutItsApuracaoRowIsWarnedOnceByNumberAndSeries)
{
    // an output left out of E020 leaves its ICMS out of E330's debit too: the saved debit is warned of
    const std::string debito = "concluída com 2 advertência(s)";
    const struct {
        std::string sql, texto, concluida;
    } casos[] = {
        {"DELETE FROM V_SPED_EST_NF_SAI WHERE CD_FILIAL = 1 AND CD_DOC = 1503; "
         "DELETE FROM V_APURA_ICMS WHERE CD_FILIAL = 1 AND CD_NF = 1503 AND TIPO = 1",
         "registro E020: documento de saída do período sem lançamento no E020: falta a sua linha na apuração "
         "(V_APURA_ICMS); confira se o documento entra na apuração do mês (filial 1, NF 1503 série 1 da "
         "filial 1)",
         debito},
        {"DELETE FROM V_APURA_ICMS WHERE CD_FILIAL = 1 AND CD_NF = 102 AND TIPO = 0",
         "documento de entrada listado no C020 sem lançamento no E020", "concluída com 1 advertência(s)"},
        {"DELETE FROM V_APURA_ICMS WHERE CD_FILIAL = 1 AND CD_NF = 1503 AND TIPO = 1",
         "documento de saída listado no C020 sem lançamento no E020", debito},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        const Saida s = gerarCom(c.sql);
        ASSERT_EQ(s.codigo, 0) << s.texto;
        EXPECT_TRUE(contem(s.texto, c.concluida)) << s.texto;
        EXPECT_TRUE(contem(avisos(), c.texto)) << avisos();
    }
}

// The check refuses an energy bill's amount below 0 in E100 and E105, naming the bill.
TEST_F(LivroSaldosDocumentos, TheCheckRefusesANegativeEnergyAmount)
{
    ASSERT_EQ(gerar(args()).codigo, 0);
    const std::string bom = leBytes(arquivo());
    for (const auto& [inicio, campo] : {std::pair{"|E100|", 16}, std::pair{"|E105|", 7}}) {
        SCOPED_TRACE(inicio);
        const std::string bytes = trocaCampo(bom, inicio, campo, "-1,00");
        ASSERT_FALSE(bytes.empty());
        const fiscal::ResultadoConferencia r = fiscal::ConfereBytesFiscais(bytes, fiscal::TipoArquivoFiscal::Livro);
        bool achou = false;
        for (const fiscal::Inconsistencia& i : r.inconsistencias)
            achou = achou || (!i.aviso && contem(i.texto(), "valor negativo \"-1,00\"") &&
                              contem(i.texto(), "nota de energia 88120 série U"));
        EXPECT_TRUE(achou) << (r.inconsistencias.empty() ? std::string() : r.inconsistencias.front().texto());
    }
}
