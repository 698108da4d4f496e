// Test support: the structural check of a written electronic book (layout LFPD), for every test that
// writes one. It checks the line form and CR LF, the block order and each block's opener and closer
// (0990, 8990 and 9990 too) against the lines present, the 9900 counts against the lines, 9999
// against the file, the field count of every line against the book's field table
// (tests/fixtures/livro/campos_livro.txt), that no 0150, 0200 or 0400 key repeats, and the apuração
// of block E against itself (apuracao_livro.h).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ambrel::teste {

// The text of a file under tests/fixtures/livro (a database fixture, a golden book).
std::string fixtureLivro(const std::string& nome);

// The field table: register id -> number of fields after the id.
const std::map<std::string, int>& camposLivro();

// One message per problem found in the decoded lines of a book; empty when sound.
std::vector<std::string> confereEstruturaLivro(const std::vector<std::string>& linhas);

// The same for a file on disk, with its line ends checked too.
std::vector<std::string> confereArquivoLivro(const std::filesystem::path& arquivo);

} // namespace ambrel::teste
