// Test support: the program's check of a written electronic book (taxfiles/kernel/confere_livro.h), for
// every test that writes one: line form and CR LF, block order, openers and closers, 9900, 9999, the
// field count of every line by the book's field table, no 0150, 0200 or 0400 key repeated, and the
// apuração of block E against itself. The sums of the fiscal entries are left to
// confereLancamentosLivro (lancamentos_livro.h), and what the fields say (check digits, dates, codes
// declared, service-tax totals) to the tests of the check itself and to the demo runs, whose files the
// program checks whole: the writers' fixtures hold odd values on purpose.
#pragma once

#include "taxfiles/kernel/conferencia.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ambrel::teste {

// The text of a file under tests/fixtures/livro (a database fixture, a golden book).
std::string fixtureLivro(const std::string& nome);

// The field table: register id -> number of fields after the id.
const std::map<std::string, int, std::less<>>& camposLivro();

// Whether a problem is about what a field says rather than the file's form.
bool ehConteudoLivro(const fiscal::Inconsistencia& i);

// One message per problem found in the decoded lines of a book; empty when sound.
std::vector<std::string> confereEstruturaLivro(const std::vector<std::string>& linhas);

// The same for a file on disk, with its line ends checked too.
std::vector<std::string> confereArquivoLivro(const std::filesystem::path& arquivo);

} // namespace ambrel::teste
