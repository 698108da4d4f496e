// The SPED Fiscal assembly (this folder): the generation context, this assembler, the block sequence,
// block 9, the file without movement and the entry-document staging; one sub-folder per block.
//
// The SPED Fiscal file of one branch or one CNPJ group: settings, layout version, name, the three kinds
// of file (without movement, coupons only, complete), the probes of the period, the staging of the
// entry documents and the block sequence, closed with its 9999 line.
//
// The file is written under a temporary name and takes its final name only when complete: a run that
// fails half-way leaves no file under the final name and an earlier good file of that name intact.
#pragma once

#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/sped/contexto_geracao.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"

#include <filesystem>
#include <string>

namespace ambrel::fiscal {

// "C:\SPED_FISCAL\<group>_Filial_<000>_<dd-mm-yyyy>_a_<dd-mm-yyyy>[_EXP].txt"
std::string CaminhoArquivoSped(const ContextoGeracao& g, const OpcoesGeracao& o);

// The check a SPED file gets: the export file's (mGeraExportacao 1, a name ending in "_EXP.txt") leaves
// its cancelled documents whole, as its writers keep them for the other system.
TipoArquivoFiscal TipoConferenciaSped(const ContextoGeracao& g);
TipoArquivoFiscal TipoConferenciaSped(const std::filesystem::path& arquivo);

// Whether the file writes an invoice issued for coupons that refers to its coupons (C110 "999" with its
// C114 lines, and the coupon-link C195): a valid invoice of the period linked to point-of-sale sales
// directly or through its grouped order (Sql_Existe_Nota_Cupons).
bool ExisteCupomComNota(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// Before any file of a run is written: the file of mFilialAtual for `filiais` (a file with movement),
// with the settings it is written with (the branch settings the driver read into `g`; its export
// setting and layout, which this sets), stops the run on an output it would leave undeclared
// (ExigeSaidasComRegistro). The Redução Z extract writes no output document and has none to stop.
void ExigeSaidasDeclaradasSped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// A branch the run writes no file of with movement (none in the period, or the file without movement),
// with the settings of its file (the branch settings the driver read into `g`): on the embedded engine,
// an entry or output that the period places only by a date text that is no date ('2024-02-30'), or that
// no period places (' 2025-03-26'), stops the run as the file's checks would (ExigeDatasEntradasLidas,
// ExigeDatasSaidasLidas). The Redução Z extract reads neither.
void ExigeDatasSemArquivoSped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filial);

// Writes the file of mFilialAtual for `filiais` (bare comma list). semMovimento 1 = the file without
// movement. Any failure raises ErroSistema; the unfinished file is removed.
void GeraArquivo_Sped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                      int16_t semMovimento, TelaGeracao& tela);

} // namespace ambrel::fiscal
