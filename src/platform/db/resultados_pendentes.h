// The rule of SQL Server without several active result sets, kept at the connection's door: no
// statement on a connection while a forward reader on it has unread rows (the reader holds its
// results until it reaches EOF or is closed or destroyed). With the rule on, the connection refuses
// such a statement on any engine, naming the pending query, unless it was declared to allow several
// active result sets. Off by default: the tests turn it on for the whole run, so every test proves
// the order of its statements.
//
// Also the tests' stand-in for a server: what abreOdbc opens in place of the ODBC engine.
#pragma once

#include "platform/db/conexao.h"

#include <functional>
#include <memory>
#include <string>

namespace ambrel::db {

void DefineRegraResultadosPendentes(bool ligada);
bool RegraResultadosPendentesLigada();

// Declares that the connection allows statements while a reader's rows are pending.
void PermiteVariosResultados(Conexao& conexao, bool permite);

// What abreOdbc opens in place of the ODBC engine (a recorder of the statements the program sends);
// empty, the default, restores the ODBC engine.
using FabricaMotorOdbc = std::function<std::unique_ptr<Motor>(const std::string& stringConexao)>;
void DefineFabricaMotorOdbc(FabricaMotorOdbc fabrica);

} // namespace ambrel::db
