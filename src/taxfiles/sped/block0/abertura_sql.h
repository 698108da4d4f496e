// The query side of the SPED opening registers and the accountant: the SQL text of each writer in a
// function of its own (T-SQL, run unchanged on a server and translated for the embedded engine), the
// rows read into the plain structures of the line mappings, and the writers the assembler calls.
//
// A query that fails raises its error to the caller: a failure is never read as "no rows".
#pragma once

#include "platform/db/conexao.h"
#include "taxfiles/sped/block0/abertura.h"
#include "taxfiles/sped/block0/contabilista.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel::fiscal {

// The branch row of 0000/0005: the run's company's PRC_FILIAL row with its city, country and
// municipality.
std::string SqlAbertura0000(int16_t filial);
// A branch setting of PRC_FILIAL_CONFIG (company, branch, key).
std::string SqlConfiguracaoFilial(int16_t empresa, int16_t filial, std::string_view chave);
// The company's accountant flagged for SPED, with the municipality code of its city.
std::string SqlContabilista0100(int16_t empresa);

// The first row of SqlAbertura0000, or nullopt when the branch has no row.
std::optional<DadosFilial0000> LeDadosFilial0000(db::Conexao& con, int16_t filial);
// The first row of SqlContabilista0100, or nullopt when no accountant is flagged (or the flagged one
// has no city row).
std::optional<DadosContabilista0100> LeDadosContabilista0100(db::Conexao& con, int16_t empresa);
// An accountant flagged for SPED whose city (CD_CID) is NULL or has no GLB_CID row stops the file of
// `filial` (ErroSistema kErroValorNulo naming the column, the branch and the accountant): the join to
// its city drops it. Asked only when no accountant line was read.
void ExigeCidadeContabilista(db::Conexao& con, int16_t empresa, int filial);

// What the window must do with LBL_CPF_REG_C460 after the opening registers: show it (true), hide it
// (false) or leave it as it is (nullopt, a profile other than "A").
struct ResultadoAbertura {
    std::optional<bool> LBL_CPF_REG_C460_visivel;
};

// Writes 0000, 0001 and 0005 of `filial`, setting mUfFilial, mPerfilSped and mCpfCupom (for profile
// "A" from the branch setting FLAG_CPF_CUPOM_SPED_FISCAL). A branch without its PRC_FILIAL row stops
// the file: ErroSistema 9999 naming the branch, nothing written.
ResultadoAbertura GeraReg_Sped_0000_Abertura(ContextoGeracao& g, const OpcoesGeracao& opcoes,
                                             db::Conexao& con, int16_t filial);

// Writes the 0100 line of the company's accountant flagged for SPED, or nothing when there is none
// (the file's check then refuses it). When no line is read, a flagged accountant without a city stops
// (ExigeCidadeContabilista); a second one without a city beside one with a city leaves 0100 whole.
// Returns whether a line was written.
bool GeraReg_Sped_0100_Contabilista(ContextoGeracao& g, db::Conexao& con);

} // namespace ambrel::fiscal
