// The run driver (this folder): the driver, the options of a run and the door to the window.
//
// The generation driver behind the tax-file window's "&Gerar Arquivo": confirmation, validation, the
// checks that may stop a run (NFC-e tills, the entry-document procedure's columns, Mapa Resumo, the
// book's ICMS apuração), one file per branch or per CNPJ, and the outcome in the status line.
//
// It takes the window's options and the selected branches as plain values and talks to the window only
// through TelaGeracao and the UI door, so it runs and is tested without the window.
#pragma once

#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// The window's caption, which the boxes of a run's stops over the user's data carry too.
inline constexpr const char* kTituloJanelaGeracao =
    "Geração de arquivos para troca de informação - Sped Fiscal / Livro Fiscal/GIA";
inline constexpr const char* kMsgConfirmaExportacao = "Confirma a exportação dos registros?";
inline constexpr const char* kMsgVendasNfce =
    "Atenção! Existem vendas NFC-e mas no cadastro do caixa a Flag NFCE não está marcada, isso fará com que "
    "os registros correspondentes não sejam gerados no arquivo. Mesmo assim deseja continuar? ";
inline constexpr const char* kMsgAtualizarBanco =
    "Favor solicitar atualização do Pacote de Banco de Dados junto "
    "ao TI Local. Atualizar o Script P_V_SPED_EST_NF_ENT";
inline constexpr const char* kMsgAtualizarAplicativo =
    "Favor solicitar atualização da versão deste aplicativo.";
inline constexpr const char* kMsgArquivoNaoGerado = "Arquivo não foi gerado.";
// The SPED Fiscal file of a period ending before 2012: the authority's program takes no earlier period.
inline constexpr const char* kMsgSpedAntesDe2012 = "O arquivo é gerado a partir do período 01/2012 (leiaute 005).";
inline constexpr const char* kMsgSemRegistros = "Não há registros para estes parâmetros.";
inline constexpr const char* kMsgExportacaoConcluida = "Exportação concluída com sucesso.";
inline constexpr const char* kMsgApuracaoIcms =
    "Para geração do arquivo é necessário gravar a apuração do ICMS no módulo estoque.\n"
    "Caminho: Apuração de impostos > ICMS > Apuração > Lançamento Livro Fiscal eletrônico.";
// kMsgApuracaoIcms naming the branches of the file and the month whose apuração is missing.
std::string MensagemApuracaoIcms(const std::string& filiais, int mes, int ano);

// The click of CMD_GERA: asks for confirmation, calls `Valida` (the window's validation, which shows
// its own message), then runs GeraArquivos with the window disabled. True when the run went to its
// end (every file written); false when the confirmation, the validation or the run stopped it.
bool CMD_GERA_Click(ContextoGeracao& g, const OpcoesGeracao& o,
                    const std::vector<int16_t>& filiaisSelecionadas, TelaGeracao& tela,
                    const std::function<bool()>& Valida);

// True when a SPED Fiscal run for a period ending on `MSK_DT2` is refused: the final date is before
// 01/01/2012 (kMsgSpedAntesDe2012). The electronic book and the GIA have no such limit.
bool SpedAntesDe2012(const std::string& MSK_DT2);

// The run. A SPED Fiscal period ending before 2012 is refused before anything is read or written. Every error raised in it ends in the error dialog, the window cleared and the status line
// saying that the file was not generated (the unfinished file is removed; earlier files stay). Returns
// true when the run went to its end (every file written), false when a check, an answer or an error
// stopped it.
bool GeraArquivos(ContextoGeracao& g, OpcoesGeracao o, const std::vector<int16_t>& filiaisSelecionadas,
                  TelaGeracao& tela);

// The branches registered with a CNPJ, in branch order, as "1,2,5"; sets mFilialAtual to the
// representative of the last one. "" (and mFilialAtual unchanged) for an empty CNPJ or no branch.
std::string BuscaFiliaisCnpj(ContextoGeracao& g, const std::string& cnpj);

// mPercImpostoTipo1 and mPercImpostoTipo2 from GLB_IMPOSTOS.
void BuscaAliquotasImpostos(ContextoGeracao& g);

// Movement probe of one kind (0 entries of the branch, 1 outputs of the selected branches, other:
// Mapa Resumo of the selected branches). False sets the status text.
bool ExisteMovimentacao(const OpcoesGeracao& o, const std::vector<int16_t>& filiaisSelecionadas, int16_t tipo,
                        int32_t filial, TelaGeracao& tela);

// The SQL texts of the driver's checks (lists are bare comma lists of branch codes).
std::string SqlVendasNfceSemFlag(const OpcoesGeracao& o, const std::string& selecionadas);
std::string SqlFiliaisComMovimento(const OpcoesGeracao& o, const std::string& selecionadas, bool agrupa);
std::string SqlVendasSat(const OpcoesGeracao& o, const std::string& filiais, bool extemporaneas);
std::string SqlMapaResumoFaltando(const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
