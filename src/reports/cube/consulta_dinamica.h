// "Consulta dinâmica": the sales of the point of sale of a period as a dynamic report, by branch and
// day, in the cube window (a date dimension, the value with its share of the total, the average per
// item and the net value as a formula). The period is asked first, as the system's reports ask it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/periodo_relatorio.h"
#include "platform/cubo/colunas_cubo.h"
#include "reports/cube/campo_cubo.h"

namespace ambrel {

class CUBOAPRESENTACAO;
class LeituraCubo;

inline constexpr const char* kFrmConsultaDinamica = "REL_CONSULTA_DINAMICA";

// The lowest branch of the company with sales after `depoisDe` (the lowest of all without it), by a
// seek of the sales' key: CD_FILIAL, NULL when there is none.
std::string SqlProximaFilialConsultaDinamica(std::optional<long long> depoisDe);
// The branches of the company with sales, in order, one seek each.
std::vector<long long> FiliaisConsultaDinamica();
// The valid sale items of `filiais` on the sales days of the period, each branch's sought by its days.
std::string SqlConsultaDinamica(const PeriodoRelatorio& periodo, const std::vector<long long>& filiais);
// The period's valid sale items of every branch, read once, with the reader, into the cube's columns,
// the reading shown by `leitura`; nothing when it was stopped (by the user, or for want of memory),
// the rows read so far given back. A failure of the engine is raised.
std::optional<cubo::ColunasCubo> LeConsultaDinamica(const PeriodoRelatorio& periodo, LeituraCubo& leitura);
// The report's descriptors, the spare element last.
std::vector<CampoCubo> DescritoresConsultaDinamica();
// Asks the period, reads its sales and opens the cube window on them, maximised; the window deletes
// itself when closed. Null when the period was not given or the sales could not be read (the error
// dialog has said why).
CUBOAPRESENTACAO* AbreConsultaDinamica();
// The same for a period already known. While the sales are read a window shows how many were read
// and lets the user stop: stopped, no window opens and nothing is kept. A period whose rows would take
// more than `limiteBytes` (by default the memory free) is stopped with a message.
CUBOAPRESENTACAO* AbreConsultaDinamica(const PeriodoRelatorio& periodo, size_t limiteBytes = 0);

} // namespace ambrel
