// Test support: the fiscal entries' part of the program's book check (taxfiles/kernel/confere_livro.h).
// Each E020's amounts (fields 12 to 15, 18 and 19) are the sums of the fields 3, 4, 6, 7, 9 and 10 of
// the E025 lines that follow it; a cancelled E020 (situation "02") has them empty.
#pragma once

#include "taxfiles/kernel/conferencia.h"

#include <string>
#include <vector>

namespace ambrel::teste {

// One message per disagreement found in the decoded lines of a book; empty when sound.
// Whether a problem of the book's check is one of the fiscal entries' sums.
bool ehLancamentoLivro(const fiscal::Inconsistencia& i);

std::vector<std::string> confereLancamentosLivro(const std::vector<std::string>& linhas);

} // namespace ambrel::teste
