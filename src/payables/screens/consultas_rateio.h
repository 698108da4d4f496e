// The period searches of the apportionment screens as statements of their own: the cost-centre
// screen's filter search and the apportionment analysis's two lists. Each is built from plain values,
// so that a test or a benchmark runs the very text the screen sends.
#pragma once

#include <string>

#include "platform/data_hora.h"

namespace ambrel {

// What the cost-centre screen's filter asks besides its dates.
struct FiltroCentroCusto {
    bool porMesReferencia = false; // the line's reference month, not the title's issue date
    bool semCentro = false;        // only lines without any cost centre
    bool comCentro = false;        // only lines with some cost centre (when semCentro is not set)
    bool rateioDiferente = false;  // only lines whose split differs from their value
    long centroReduzido = 0;       // only this cost centre's rows (its reduced code), when not 0
};

// The cost-centre screen's search of the current company's lines between two dates (both days whole).
std::string SqlFiltroCentroCusto(const DataHora& inicio, const DataHora& fim, const FiltroCentroCusto& f);

// The analysis's titles without apportionment and its apportioned titles with their differences, of
// the current company, between two SQL date literals.
std::string SqlTitulosSemRateio(const std::string& inicio, const std::string& fim);
std::string SqlDiferencasRateio(const std::string& inicio, const std::string& fim, bool porMesReferencia);

} // namespace ambrel
