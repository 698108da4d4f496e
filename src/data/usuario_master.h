// The suite's master user: seeding it, with its group, on a database that has no company yet, and
// telling whether the database holds more than one company or branch (which decides the follow-up
// screen of the parameters screen's save).
#pragma once

#include <string>

namespace ambrel {

inline constexpr const char* kSecaoInstalacao = "Instalacao";
inline constexpr const char* kChaveSenhaMaster = "SenhaMaster";
inline constexpr const char* kMsgSemSenhaMaster =
    "A senha inicial do usuário master não está definida na instalação (arquivo AMBREL.INI, seção "
    "Instalacao, chave SenhaMaster). O usuário master não foi criado.";

// The installation's initial master password: <Windows folder>/AMBREL.INI, section "Instalacao",
// key "SenhaMaster". The program has no password of its own: a missing or blank setting raises
// ErroSistema (9999, kMsgSemSenhaMaster).
std::string SenhaMasterInstalacao();

// True when PRC_FILIAL holds more than one row.
bool ExistemVariasFiliais();

// True when PRC_EMP holds more than one company, or one company with more than one branch. On a
// database without companies and without user 1, inserts user 1 ("VEMO", the installation's initial
// password scrambled), the privileged group 1 ("CPD") and the user's membership, all or none; returns
// false then and whenever there is no more than one company and branch. A failed read or insert, or
// a seeding without the installation's password, raises ErroSistema (a failed read is never taken as
// "no rows"; nothing is inserted).
bool CriaUsuarioMaster();

} // namespace ambrel
