// A payables company with a digital account for the payment-order tests: account 2 is the digital
// account "CONTA-STONE-1" of group 4, document kind 1 is registered, and three titles carry an active
// order each (20 plain, 21 with taxes and a return, 22 paid from an account that is not the
// company's). The fake bank answers on 127.0.0.1 and the log is on.
#pragma once

#include "../payables/engines/fixture_pagar.h"
#include "data/globais.h"
#include "data/log_sql.h"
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
};

} // namespace ambrel::teste
