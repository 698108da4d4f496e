// SPED unit register 0190: "UN" (the unit every 0200 line names) when the file has a 0200 line, and the
// units of the entry items of the staging table and of the point-of-sale sales, each once (the
// database's case-insensitive comparison decides what is "once").
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <string>
#include <string_view>

namespace ambrel::fiscal {

// The 0190 line: UNID and DESCR are the unit code as stored.
Registro Registro0190(std::string_view unidade);

// The condition under which 0190 lists the unit "01", which the block C lines that carry no unit of
// their own write (C425 and C470 of the fiscal printers, C510 of the export file, C180 to C186 of the
// Rio Grande do Sul rules): an SQL condition, "1 = 1" or "1 = 0" where the context alone decides.
std::string CondicaoUnidade01(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);

// The union of the units, ordered so that the form written for two spellings of one unit is defined;
// `comUN` adds "UN" itself (the file has a 0200 line: TemItem0200 for the 0200 writer's arguments).
std::string Sql0190(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                    bool comUN = true);

// The form the file's 0190 lines declare for a unit (equal under the database's comparison), so
// that "un" in an item line reads as the "UN" declared; a unit not declared stays as given.
std::string UnidadeDeclarada(const ContextoGeracao& g, std::string_view unidade);

void GeraReg_Sped_0190_Unidade_medida(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);

} // namespace ambrel::fiscal
