// A small company for the payables engines' tests: two branches, histories of kinds 0 and 6, the
// DAR parameters of branch 1, two inbound invoices, a purchase order, expense accounts with a
// point-of-sale cost centre, and helpers to read tables back as sorted text rows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "payables/engines/matrizes.h"
#include "platform/db/conexao.h"
#include "platform/db/motor_sqlite.h"
#include "platform/db/recordset.h"
#include "support/banco_teste.h"
#include "support/ui_roteirizada.h"

namespace ambrel::teste {

inline const char* kFixturePagar = R"SQL(
INSERT INTO PRC_FILIAL (CD_EMP, CD_FILIAL, RZ_FILIAL, FILIAL_MTZ, DT_INI_SISTEMA) VALUES
  (1, 1, 'MATRIZ', 1, '2020-01-01'), (1, 2, 'FILIAL DOIS', 0, NULL);
INSERT INTO CTB_HIST (CD_EMP, CD_HIST, DS_HIST, TP_HIST) VALUES
  (1, 7, 'COMPRAS', 0), (1, 5, 'COMPRAS B', 0), (1, 9, 'DAR', 6), (1, 11, 'OUTRO', 2);
INSERT INTO GLB_DESP_REC (CD_EMP, CD_DESP_REC, DS_DESP_REC, RATEIO_CENTRO_CUSTO) VALUES
  (1, 300, 'ALUGUEL', 1), (1, 301, 'ENERGIA', 0), (1, 302, 'DAR ICMS', 0);
INSERT INTO PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO (CD_EMP, CD_FILIAL, CD_DESP_REC, CD_CENTRO_CTB) VALUES
  (1, 1, 300, 40);
INSERT INTO PG_CRED_DAR_FORN_DESP_REC (CD_EMP, CD_FILIAL, CD_FORN, CD_DESP_REC, CD_BANCO, CD_CENTRO_CTB) VALUES
  (1, 1, 88, 302, 237, 41);
INSERT INTO EST_NF_ENT (CD_EMP, CD_FILIAL, CD_NF, NR_NF, DT_EMI_NF, VLR_NF, CD_FORN) VALUES
  (1, 1, 500, 1234, '2024-03-01', 150.5, 10), (1, 1, 501, 1235, '2024-03-02', 80, 10);
INSERT INTO EST_PED_CP (CD_EMP, CD_FILIAL, CD_PED, DT_EMI, VLR_PED, CD_FORN) VALUES
  (1, 1, 70, '2024-02-20', 999.99, 10);
INSERT INTO GLB_IMPOSTOS (CD_CTR, DS_IMP, DIA_VENCTO, FLAG_MES_IMPOSTO) VALUES
  (1, 'IRRF', 20, 0), (2, 'PIS', 20, 1), (3, 'COFINS', 20, 2), (4, 'ISS', 31, 1), (5, 'CSLL', 29, 1),
  (6, 'INSS', 20, 14), (7, 'X', 31, 0);
INSERT INTO PRC_GRP_ECON_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GRP_ECON) VALUES (1, 1, 4);
INSERT INTO BC_CONTAS (CD_EMP, CD_CNT, DS_CNT, TP_CNT, CNT_CX_PD) VALUES (1, 1, 'CAIXA', 0, 1), (1, 2, 'BANCO', 1, 0);
INSERT INTO BC_CONTAS_PRC_GRP_ECON (CD_EMP, CD_CNT, CD_GRP_ECON) VALUES (1, 1, 4), (1, 2, 4);
)SQL";

// The rows of a table as "a|b|c" texts (nulls as "-"), in the given order.
inline std::vector<std::string> linhas(const std::string& tabela, const std::string& colunas,
                                       const std::string& ordem, const std::string& condicao = "")
{
    db::Recordset rs = AbreConsulta("SELECT " + colunas + " FROM " + tabela +
                                    (condicao.empty() ? "" : " WHERE " + condicao) + " ORDER BY " + ordem);
    std::vector<std::string> r;
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        std::string l;
        for (size_t i = 0; i < rs.numCampos(); ++i) {
            if (i) l += "|";
            l += rs.campo(i).nulo() ? "-" : rs.campo(i).texto();
        }
        r.push_back(l);
    }
    return r;
}

inline long long contaLinhas(const std::string& tabela)
{
    return AbreConsulta("SELECT COUNT(*) AS N FROM " + tabela)["N"].inteiro();
}

// Every table the payables engines write, with its row count: a whole-database fingerprint for the
// "nothing written" and "rolled back" checks.
inline std::vector<std::string> estadoTabelas()
{
    static const char* tabelas[] = {"PG_CRED",
                                    "PG_CRED_NF",
                                    "PG_CRED_EST_NF_ENT",
                                    "PG_CRED_DUP_NR_CTR",
                                    "PG_CRED_DUP_NR_CTR_RETENCAO_IMPOSTO_PENDENTE",
                                    "PG_CRED_IMPOSTO_VINCULADO",
                                    "PG_CRED_IMPOSTO",
                                    "PG_DEB_FORN",
                                    "PG_DEB_FORN_PG_CRED",
                                    "PG_DEB_FORN_EST_NF_ENT",
                                    "PG_CRED_EST_PED_CP",
                                    "PG_CRED_EST_NF_ENT_DAR",
                                    "PG_CRED_PREVISAO",
                                    "PG_CRED_CD_BARRAS",
                                    "PG_CRED_ALT_AUDIT",
                                    "PG_DESP_RAT",
                                    "PG_DESP_RAT_CTB_CENTRO_CUSTO",
                                    "PG_DESP_RAT_PG_CRED",
                                    "PG_DESP_RAT_BC_LANC",
                                    "RC_RECTA_RAT",
                                    "RC_RECTA_RAT_BC_LANC",
                                    "RC_CLI_CONV_GLOSA"};
    std::vector<std::string> r;
    for (const char* t : tabelas)
        r.push_back(std::string(t) + "=" + std::to_string(contaLinhas(t)));
    for (const auto& l : linhas("PG_CRED", "CD_FILIAL, CD_PG_CRED, SLD_DP, STS_DP", "CD_FILIAL, CD_PG_CRED"))
        r.push_back("PG_CRED " + l);
    r.push_back("PGTO_VISTA_PRAZO=" + linhas("EST_NF_ENT", "ISNULL(PGTO_VISTA_PRAZO, -1)", "CD_NF").front());
    return r;
}

// Every row, every column, of the tables given (each table's rows sorted, each row led by its table).
inline std::vector<std::string> linhasDasTabelas(const std::vector<const char*>& tabelas)
{
    std::vector<std::string> r;
    for (const char* t : tabelas) {
        std::vector<std::string> l = linhas(t, "*", "1");
        std::sort(l.begin(), l.end());
        for (const auto& x : l)
            r.push_back(std::string(t) + " " + x);
    }
    return r;
}

// The payables and bank tables that settlements, reversals and apportionments write: what a refused
// path leaves exactly as it was, and what a settlement followed by its reversal gives back.
inline std::vector<std::string> linhasPagarBanco()
{
    return linhasDasTabelas({"PG_CRED", "PG_DEB", "PG_DEB_IMPOSTO", "PG_DEB_BC_LANC", "BC_LANC",
                             "PG_DESP_RAT", "PG_DESP_RAT_CTB_CENTRO_CUSTO"});
}

// Everything a settlement, a posting, a reversal or a supplier debit moves money or links in: titles
// and receivables with their settlements, postings, apportionment lines and cost-centre rows, batches,
// cheques, supplier debits and every link table between them, and the agreements' glosa balances.
inline std::vector<std::string> linhasDinheiro()
{
    return linhasDasTabelas({"PG_CRED",
                             "PG_DEB",
                             "PG_DEB_IMPOSTO",
                             "PG_DEB_BC_LANC",
                             "BC_LANC",
                             "BC_LANC_CNAB_PEND",
                             "PG_DESP_RAT",
                             "PG_DESP_RAT_CTB_CENTRO_CUSTO",
                             "PG_DESP_RAT_BC_LANC",
                             "RC_RECTA_RAT",
                             "RC_RECTA_RAT_BC_LANC",
                             "RC_DEB",
                             "RC_CRED",
                             "RC_CRED_BC_LANC",
                             "PG_DEB_LOTE",
                             "PG_DEB_LOTE_PG_DEB",
                             "PG_DEB_LOTE_BC_LANC",
                             "RC_CRED_LOTE",
                             "RC_CRED_LOTE_RC_CRED",
                             "RC_CRED_LOTE_BC_LANC",
                             "BC_CHQ_LANC",
                             "BC_CHQ_LANC_CPL",
                             "BC_LANC_BC_CHQ_LANC",
                             "PG_DEB_FORN",
                             "PG_DEB_FORN_PG_DEB",
                             "PG_DEB_FORN_EST_NF_SAI",
                             "PG_DEB_FORN_BC_LANC",
                             "RC_CLI_CONV_GLOSA",
                             "RC_CLI_CONV_GLOSA_BC_LANC",
                             "RC_CLI_CONV_GLOSA_RC_CRED",
                             "RC_CRED_EST_NF_ENT"});
}

// Another workstation: its own connection to the test database's file.
class OutraEstacao {
  public:
    explicit OutraEstacao(const std::filesystem::path& arquivo) { conexao_.abreSqlite(arquivo); }
    // Each statement of the list, in order, each committed at once.
    void executa(const std::vector<std::string>& sqls)
    {
        for (const auto& s : sqls)
            conexao_.executa(s);
    }

  private:
    db::Conexao conexao_;
};

// The scripted interface that also records the transaction depth at each box: a box shown while a
// transaction holds the rows reads above 0.
struct UiProfundidade : UIRoteirizada {
    std::vector<int> profundidades;
    int mostraCaixa(const CaixaMensagem& c) override
    {
        profundidades.push_back(gConexao.profundidadeTransacao());
        return UIRoteirizada::mostraCaixa(c);
    }
};

// A one-table matrix: the columns (variant) and rows of values.
inline db::Recordset matriz(const std::vector<std::string>& colunas,
                            const std::vector<std::vector<db::Valor>>& linhas)
{
    db::Recordset rs;
    for (const auto& c : colunas)
        rs.acrescentaCampo(c, db::TipoCampo::Variante);
    rs.abre();
    for (const auto& l : linhas) {
        rs.addNew();
        for (size_t i = 0; i < l.size(); ++i)
            rs[colunas[i]] = l[i];
        rs.update();
    }
    if (!linhas.empty()) rs.moveFirst();
    return rs;
}

// SQLite's own SQL on the shared connection (triggers that inject a failure).
inline void executaNativo(const std::string& sql)
{
    static_cast<db::MotorSqlite*>(gConexao.motor())->executaNativo(sql);
}

// A title row of the titles matrix.
struct Titulo {
    int parc = 1;
    std::string vencto = "10/04/2024";
    std::string emissao = "10/03/2024";
    Decimal valor = Decimal(100);
    Decimal devolucao = Decimal(0);
    std::string nrTit = "NF 1234";
    std::string codigoBarras;
    int cdImposto = 0;
    int cdHist = 0;
};

inline void acrescentaTitulo(db::Recordset& rs, const Titulo& t)
{
    rs.addNew();
    rs["PARC"] = db::Valor(static_cast<long long>(t.parc));
    rs["DT_VENCTO"] = db::Valor(*DataHora::deTextoBr(t.vencto));
    rs["DT_EMIS"] = db::Valor(*DataHora::deTextoBr(t.emissao));
    rs["VLR_DP"] = db::Valor(t.valor);
    rs["VLR_DESC"] = db::Valor(Decimal(0));
    rs["VLR_DEVOLUCAO"] = db::Valor(t.devolucao);
    rs["NR_TIT"] = db::Valor(t.nrTit);
    rs["CD_HIST"] = db::Valor(static_cast<long long>(t.cdHist));
    rs["VLR_DESP_OUTR"] = db::Valor(Decimal(2));
    rs["HIST"] = db::Valor(std::string("hist"));
    rs["CD_BARRAS"] = db::Valor(t.codigoBarras);
    rs["VLR_JUROS"] = db::Valor(Decimal(0));
    rs["CD_IMPOSTO"] = db::Valor(static_cast<long long>(t.cdImposto));
    rs.update();
}

inline void acrescentaDespesa(db::Recordset& rs, long long conta, const Decimal& valor, long long cdDoc = 0,
                              long long parc = 0)
{
    rs.addNew();
    rs["CD_DESP"] = db::Valor(conta);
    rs["PERC_DESP"] = db::Valor(Decimal(50));
    rs["VLR_DESP"] = db::Valor(valor);
    rs["MES_ANO_REF"] = db::Valor(DataHora{2024, 3, 1});
    rs["CD_RAT_DESP"] = db::Valor(Decimal(0));
    if (cdDoc) rs["CD_DOC"] = db::Valor(cdDoc);
    if (rs.temCampo("PARC")) rs["PARC"] = db::Valor(parc);
    rs.update();
}

// A payables test database with the server's date fixed at 15/03/2024.
class BancoPagar : public ::testing::Test {
  protected:
    BancoTeste banco{kFixturePagar};
    UIRoteirizada ui;
    void SetUp() override
    {
        gRelogioServidor = [] { return DataHora{2024, 3, 15}; };
    }
};

} // namespace ambrel::teste
