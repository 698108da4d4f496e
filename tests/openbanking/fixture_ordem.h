// A payables company with a digital account for the payment-order tests: account 2 is the digital
// account "CONTA-STONE-1" of group 4, document kind 1 is registered, and three titles carry an active
// order each (20 plain, 21 with taxes and a return, 22 paid from an account that is not the
// company's). The fake bank answers on 127.0.0.1 and the log is on.
#pragma once

#include "../payables/engines/fixture_pagar.h"
#include "data/conexao.h"
#include "data/globais.h"
#include "data/log_sql.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/estorno_baixa.h"
#include "platform/caminhos.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "support/banco_falso.h"
#include "support/pasta_temporaria.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ambrel::teste {

inline const char* kFixtureOrdens = R"SQL(
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN) VALUES (1, 10, 'Distribuidora de Medicamentos Dez Ltda');
INSERT INTO GLB_DOC (CD_EMP, CD_DOC, TP_DOC, DS_DOC) VALUES (1, 3, 1, 'DUPLICATA');
INSERT INTO GLB_USU (CD_USU, NM_USU) VALUES (1, 'MASTER');
INSERT INTO GLB_USU_FILIAL (CD_EMP, CD_FILIAL, CD_USU) VALUES (1, 1, 1), (1, 2, 1);
INSERT INTO CTB_HIST (CD_EMP, CD_HIST, DS_HIST, TP_HIST) VALUES (1, 1, 'PAGAMENTO', 0);
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES
  (1, 'CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR', '8'), (1, 'CONTA_DIGITAL_HABILITADA', '1'),
  (1, 'CONTA_DIGITAL_AMBIENTE', '0');
UPDATE BC_CONTAS SET ID_CONTA_STONE = 'CONTA-STONE-1', CD_FILIAL_CNT = 1, NR_CNT = '12345-6', CD_BC = 197
 WHERE CD_CNT = 2;
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESC,
                     VLR_JUROS, VLR_DESP_OUTR, VLR_DEVOLUCAO, SLD_DP, STS_DP, CD_HIST, TP_DP) VALUES
  (1, 1, 20, 2400020, 2024, 1, 10, 'NF 20', 200, 0, 0, 0, NULL, 200, 0, 7, 2),
  (1, 1, 21, 2400021, 2024, 1, 10, 'NF 21', 100, 0, 0, NULL, 2, 100, 0, 7, 2),
  (1, 1, 22, 2400022, 2024, 1, 10, 'NF 22', 50, 0, 0, 0, 0, 50, 0, 7, 2);
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 21, 1, 100, 1.5, 1.5), (1, 1, 21, 99, 100, 0.7, 0.7);
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE,
                                      ACCOUNT_ID, CD_STATUS, SITUACAO) VALUES
  (1, 1, 20, 1, 'ORD-20-OLD', 'CONTA-STONE-1', 7, 0),
  (1, 1, 20, 2, 'ORD-20', 'CONTA-STONE-1', 2, 1),
  (1, 1, 21, 1, 'ORD-21', 'CONTA-STONE-1', 2, 1),
  (1, 1, 22, 1, 'ORD-22', 'CONTA-DE-OUTRA-EMPRESA', 2, 1);
)SQL";

class BancoOrdens : public BancoPagar {
  protected:
    void SetUp() override
    {
        BancoPagar::SetUp();
        executaNativo(kFixtureOrdens);
        gCaminhoIni = banco.ini();
        GravaIni("Outros Parametros", "Gerar Log Consulta", "1", gCaminhoIni);
        ReleSwitchLog();
        stone.configura();
    }
    void TearDown() override { gCaminhoIni.clear(); }

    // The refresh of a title's order of branch 1, as the title screen calls it with the status it read.
    int atualiza(long titulo, int16_t ordem, int16_t statusAtual)
    {
        const std::string id = linhas("PG_CRED_ORDEM_PGTO_STONE", "ID_ORDEM_STONE", "CD_PG_CRED_ORDEM",
                                      "CD_PG_CRED = " + std::to_string(titulo) +
                                          " AND CD_PG_CRED_ORDEM = " + std::to_string(ordem))
                                   .front();
        return StoneBanking_AtualizaStatusOrdemPagamento("ACCESS-TOKEN-1", id, 1, 1, titulo, ordem,
                                                         statusAtual, &avisoUnico);
    }
    // Title 20 as the fixture has it (200,00 open, order 2 approved), without settlements, postings,
    // events, reconciliation or accounting locks: the start of each case of a table.
    static void tituloVinteEmAberto()
    {
        executaNativo(R"SQL(
DELETE FROM PG_DEB_IMPOSTO; DELETE FROM PG_DEB_BC_LANC; DELETE FROM BC_LANC; DELETE FROM PG_DEB;
DELETE FROM PG_CRED_OCORR_STONE; DELETE FROM BC_LANC_DT_CONC_BLQ; DELETE FROM CTB_CONTROLE_EXPORTACAO;
UPDATE PG_CRED SET SLD_DP = 200, STS_DP = 0 WHERE CD_PG_CRED = 20;
UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2, VLR_AMOUNT = NULL, DT_PGTO = NULL
 WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 2;
)SQL");
    }
    // The active order of the title: status, amount, finish time, whether it was changed.
    static std::vector<std::string> ordem(long titulo)
    {
        return linhas("PG_CRED_ORDEM_PGTO_STONE", "CD_STATUS, VLR_AMOUNT, DT_PGTO, DT_ULT_ALT IS NOT NULL",
                      "CD_PG_CRED_ORDEM", "CD_PG_CRED = " + std::to_string(titulo) + " AND SITUACAO = 1");
    }
    static std::vector<std::string> eventos(long titulo)
    {
        return linhas("PG_CRED_OCORR_STONE", "CD_PG_CRED_OCORR, DESCRICAO, CD_USU, DT_CAD IS NOT NULL",
                      "CD_PG_CRED_OCORR", "CD_PG_CRED = " + std::to_string(titulo));
    }
    static std::vector<std::string> pagamentos(long titulo)
    {
        return linhas("PG_DEB", "CD_CNT, DT_PAG, VL_PGTO, VL_JUR, VL_DESC, VL_IMP, VLR_DEVOLUCAO, CD_DOC",
                      "CD_DP_LANC", "CD_PG_CRED = " + std::to_string(titulo));
    }
    // A settlement typed on the settlement screen: the amount from account 2 (or `conta`), without taxes
    // or returns.
    static void baixaManual(long titulo, const std::string& valor, const DataHora& data, long long conta = 2)
    {
        db::Recordset b =
            matriz({"Cd_Filial", "Cd_Pg_Cred", "Dt_Pagto", "Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp",
                    "Vlr_Devo", "Cd_Hist", "Cd_Doc", "Cd_Cnt", "Cd_Dp_Lanc", "Hist"},
                   {{db::Valor(1LL), db::Valor(static_cast<long long>(titulo)), db::Valor(data),
                     db::Valor(*Decimal::deTexto(valor)), db::Valor(Decimal(0)), db::Valor(Decimal(0)),
                     db::Valor(Decimal(0)), db::Valor(Decimal(0)), db::Valor(1LL), db::Valor(3LL),
                     db::Valor(conta), db::Valor(), db::Valor(std::string())}});
        db::Recordset cheques =
            matriz({"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Dt_Pagto", "Vlr_Chq"}, {});
        gConexao.iniciaTransacao();
        ASSERT_TRUE(GeraBaixaDuplicatas(b, cheques, 1, 0, 0, "", 0));
        gConexao.confirma();
    }

    // The log's entries (the text after "yyyy-mm-dd hh:mm:ss - ") that are not SQL statements.
    static std::vector<std::string> linhasLog()
    {
        std::vector<std::string> r;
        const auto pasta = DiretorioPrograma() / "Logs";
        if (!std::filesystem::exists(pasta)) return r;
        for (const auto& f : std::filesystem::directory_iterator(pasta)) {
            const std::string bytes = enc::deCp1252(leBytes(f.path()));
            size_t p = 0;
            while ((p = bytes.find(" - ", p)) != std::string::npos) {
                const size_t fim = bytes.find("\r\n", p);
                std::string linha = bytes.substr(p + 3, fim - p - 3);
                if (linha.rfind("Erro na rotina", 0) == 0) r.push_back(linha);
                p = fim;
            }
        }
        return r;
    }

    BancoFalso stone;
    // What the last refresh gave its display to say once ("" for nothing).
    std::string avisoUnico;
};

inline bool contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

// A finished order as the bank returns it: interest 1,00 and fine 0,50 by default, "amount" in cents.
inline std::string
finalizada(const std::string& extra = R"("interest_value":100,"fine_value":50,"discount_value":null)",
           const std::string& amount = "12345")
{
    return R"({"status":"FINISHED","amount":)" + amount +
           R"(,"finished_at":"2024-05-10 14:30:00","details":{)" + extra + "}}";
}

// Title 20 with a second order (3, "ORD-20-B") paid from the same digital account.
class BaixaDaOrdem : public BancoOrdens {
  protected:
    void SetUp() override
    {
        BancoOrdens::SetUp();
        // A second order of title 20, paid from the same digital account.
        executaNativo(R"SQL(
INSERT INTO PG_CRED_ORDEM_PGTO_STONE (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_PG_CRED_ORDEM, ID_ORDEM_STONE, ACCOUNT_ID,
                                      CD_STATUS, SITUACAO) VALUES (1, 1, 20, 3, 'ORD-20-B', 'CONTA-STONE-1', 2, 0);
)SQL");
    }
    // Title 20 open with value and balance `saldo`, its orders 2 and 3 approved.
    static void tituloVinte(const std::string& saldo)
    {
        tituloVinteEmAberto();
        executaNativo(
            "UPDATE PG_CRED SET VLR_DP = " + saldo + ", SLD_DP = " + saldo +
            " WHERE CD_PG_CRED = 20; UPDATE PG_CRED_ORDEM_PGTO_STONE SET CD_STATUS = 2, VLR_AMOUNT = NULL, "
            "DT_PGTO = NULL WHERE CD_PG_CRED = 20 AND CD_PG_CRED_ORDEM = 3");
    }
    void paga(int16_t ordem, const char* centavos, const char* detalhes = R"("interest_value":null)")
    {
        stone.pagamentos[ordem == 2 ? "ORD-20" : "ORD-20-B"] = {200, finalizada(detalhes, centavos)};
        ASSERT_EQ(atualiza(20, ordem, 2), 200);
    }
    void devolve(int16_t ordem)
    {
        stone.pagamentos[ordem == 2 ? "ORD-20" : "ORD-20-B"] = {200, R"({"status":"REFUNDED"})"};
        ASSERT_EQ(atualiza(20, ordem, 8), 200);
    }
    static void estorna(long lanc)
    {
        gConexao.iniciaTransacao();
        ASSERT_TRUE(ExcluiBaixa(1, 20, lanc, 0, 1, 1, 0));
        gConexao.confirma();
    }
    void bloqueia()
    {
        OutraEstacao(banco.arquivo())
            .executa({"INSERT INTO BC_LANC_DT_CONC_BLQ (DT_LANCTO) VALUES ('2024-05-31')"});
    }
    static void libera() { executaNativo("DELETE FROM BC_LANC_DT_CONC_BLQ"); }
};

} // namespace ambrel::teste
