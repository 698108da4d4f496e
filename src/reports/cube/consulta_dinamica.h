// "Consulta dinâmica": the sales of the point of sale of a period as a dynamic report, by branch and
// day, in the cube window (a date dimension, the value with its share of the total, the average per
// item and the net value as a formula). The period is asked first, as the system's reports ask it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/periodo_relatorio.h"
#include "reports/cube/campo_cubo.h"

namespace ambrel {

class CUBOAPRESENTACAO;

inline constexpr const char* kFrmConsultaDinamica = "REL_CONSULTA_DINAMICA";

// The lowest branch of the company with sales after `depoisDe` (the lowest of all without it), by a
// seek of the sales' key: CD_FILIAL, NULL when there is none.
std::string SqlProximaFilialConsultaDinamica(std::optional<long long> depoisDe);
// The branches of the company with sales, in order, one seek each.
std::vector<long long> FiliaisConsultaDinamica();
// The valid sale items of `filiais` on the sales days of the period, by branch and day.
std::string SqlConsultaDinamica(const PeriodoRelatorio& periodo, const std::vector<long long>& filiais);
// The report's descriptors, the spare element last.
std::vector<CampoCubo> DescritoresConsultaDinamica();
// Asks the period, reads its sales and opens the cube window on them, maximised; the window deletes
// itself when closed. Null when the period was not given or the sales could not be read (the error
// dialog has said why).
CUBOAPRESENTACAO* AbreConsultaDinamica();
// The same for a period already known.
CUBOAPRESENTACAO* AbreConsultaDinamica(const PeriodoRelatorio& periodo);

} // namespace ambrel
