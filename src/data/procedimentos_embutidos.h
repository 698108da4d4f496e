// The suite's stored procedures that the embedded database runs as C++ bodies (those SQL cannot
// express in SQLite). Registered once at start-up, before the first statement.
#pragma once

namespace ambrel {

void RegistraProcedimentosEmbutidos();

} // namespace ambrel
