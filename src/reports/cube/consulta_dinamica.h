// "Consulta dinâmica": the sales of the point of sale as a dynamic report, by branch and day, in
// the cube window (a date dimension, the value with its share of the total, the average per item and
// the net value as a formula).
#pragma once

#include <string>
#include <vector>

#include "reports/cube/campo_cubo.h"

namespace ambrel {

class CUBOAPRESENTACAO;

inline constexpr const char* kFrmConsultaDinamica = "REL_CONSULTA_DINAMICA";

std::string SqlConsultaDinamica();
// The report's descriptors, the spare element last.
std::vector<CampoCubo> DescritoresConsultaDinamica();
// Reads the sales and opens the cube window on them, maximised; the window deletes itself when
// closed. Null when the sales could not be read (the error dialog has said why).
CUBOAPRESENTACAO* AbreConsultaDinamica();

} // namespace ambrel
