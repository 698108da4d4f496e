// Stand-ins for the register writers whose subsystems are not built yet, so that the block sequence
// calls every writer where its place is. Each writes nothing (the electronic book refuses to run, so
// that no run reports a file it did not write); each is replaced by its subsystem's own definition.
#include "taxfiles/livro/livro.h"
#include "taxfiles/sped/blockE/apuracao.h"
#include "taxfiles/sped/blockC/ecf_utilidades.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/saidas.h"

#include "platform/erro.h"

namespace ambrel::fiscal {

// Gives the linker a definition for each register writer declared in the included headers, so
// callers elsewhere link and run through them without a special case. Three patterns share the
// work: the SQL builders store in the context a query that yields no rows, the register writers
// return at once with their arguments untouched, and the electronic book raises ErroSistema. The
// functions have external linkage, so a second definition of the same signature in the program is
// a duplicate symbol: a writer's body here has to go in the same change that adds another.
constexpr int kErroLivroIndisponivel = 5; // invalid procedure call

// The condition 1 = 0 holds for no row, yet the statement still returns the view's column list, so
// code that opens mSqlC181 gets a valid, empty recordset instead of an empty command text. The
// view must exist in the database for the statement to run.
void Monta_Sql_C181(ContextoGeracao& g, const OpcoesGeracao&, const std::string&)
{
    // no source rows until the writer lands
    g.mSqlC181 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C181 WHERE 1 = 0";
}

// The int16_t argument is ignored, so the same text replaces whatever mSqlC185 held for every
// value of it.
void Monta_Sql_C185(ContextoGeracao& g, const OpcoesGeracao&, const std::string&, int16_t)
{
    // no source rows until the writer lands
    g.mSqlC185 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C185 WHERE 1 = 0";
}

void Monta_Sql_C186(ContextoGeracao& g, const OpcoesGeracao&, const std::string&)
{
    // no source rows until the writer lands
    g.mSqlC186 = "SELECT TOP 1 * FROM V_SPED_FISCAL_REG_C186 WHERE 1 = 0";
}

// Neither reads the rows staged in #ENTRADAS_C100 nor changes the context.
void GeraReg_Sped_C100_MovimentoFiscal_Entrada(ContextoGeracao&, const OpcoesGeracao&, const std::string&,
                                               int16_t)
{
}

// Unlike the void writers, this one reports a result, so the body must return a value: flowing off
// the end of a bool function is undefined behaviour.
bool GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(ContextoGeracao&, const OpcoesGeracao&,
                                                                 const std::string&)
{
    return false;
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida(ContextoGeracao&, const OpcoesGeracao&, const std::string&,
                                             int16_t)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(ContextoGeracao&, const OpcoesGeracao&,
                                                         const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Xml(ContextoGeracao&, const OpcoesGeracao&,
                                                      const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Sat(ContextoGeracao&, const OpcoesGeracao&,
                                                      const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(ContextoGeracao&, const OpcoesGeracao&,
                                                       const std::string&)
{
}

void GeraReg_Sped_C400_EquipamentoECF(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t) {}

void GeraReg_Sped_C500_NF_Energia_Agua(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t) {}

void GeraReg_Sped_Bloco_D(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_B020_Nota_Fiscal_Servico(ContextoGeracao&, const OpcoesGeracao&, const std::string&,
                                           int16_t)
{
}

void GeraReg_Sped_B030_Nota_Fiscal_Servico_Simplicicada(ContextoGeracao&, const OpcoesGeracao&,
                                                        const std::string&)
{
}

void GeraReg_Sped_B440_TotaisValoresRetidos(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E100_Apuracao(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_E300_Difal(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_Bloco_H(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_Bloco_K(ContextoGeracao&, const OpcoesGeracao&, const std::string&) {}

void GeraReg_Sped_1010_Obrigatoriedade(ContextoGeracao&, const OpcoesGeracao&) {}

// The result is a constant false, whatever the period, branches or context.
bool GeraReg_Sped_1600_Total_Op_Cartao(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
    return false;
}

bool GeraReg_Sped_1601_Pagamentos_Eletronicos(ContextoGeracao&, const OpcoesGeracao&, const std::string&)
{
    return false;
}

// Throws before touching the context or the screen, so nothing is left half done; control reaches
// the caller only as an ErroSistema, never as a normal return.
void GeraArquivo_Livro(ContextoGeracao&, const OpcoesGeracao&, const std::string&, int16_t, TelaGeracao&)
{
    throw ErroSistema(kErroLivroIndisponivel, "A geração do Livro Eletrônico ainda não está disponível.",
                      "GeraArquivo_Livro");
}

} // namespace ambrel::fiscal
