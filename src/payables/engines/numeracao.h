// Duplicate numbering: the next NR_DP of a series (company, branch, year, document kind) and its
// reservation in PG_CRED_DUP_NR_CTR. Series 1 holds purchase orders, 5 payment forecasts, 0 every
// other title kind; a series' first number of a year is its prefix ("", "1" or "99"), the year's
// last two digits and 00001.
#pragma once

#include <string>

namespace ambrel {

// The series (TP_DOC) of a title kind.
int SerieDuplicata(int tpDuplicata);

// The next number of the series, as text; writes nothing.
std::string GeraNumeroDuplicata(long cdFilial, int anoDp, int tpDuplicata);

// Reserves the number with its control row; a number 0 writes nothing. True when reserved.
bool GravaControleDuplicata(long cdFilial, long long nrDp, int anoDp, int tpDuplicata);

} // namespace ambrel
