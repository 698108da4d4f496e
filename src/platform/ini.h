// Private-profile INI files (VEMO2.INI, LOMAR.INI, AMBREL.INI) with the semantics of the Windows
// profile routines, so that a file prepared for the original suite reads the same here.
//
// Reading: sections and keys match case-insensitively (the first matching section and, within it,
// the first matching key win); a missing file, section or key reads as ""; blanks (spaces and tabs)
// around the key and around the value are dropped; a value enclosed in a matching pair of double or
// single quotes loses that one pair, as the Windows routine does; the value is then cut after its
// 255th character. Lines whose first non-blank character is ";" are comments.
//
// Writing: replaces the first matching key line in place (keeping the key's spelling), adds a key
// missing from its section after the section's last non-blank line, and appends a missing section at
// the end of the file; every other line stays as it was. The file is replaced through a temporary
// file in the same folder, so a failed write leaves the earlier file whole.
//
// Several workstations and program instances share one VEMO2.INI: every write holds an exclusive
// advisory lock (flock) on the lock file beside it ("VEMO2.INI.lock") from its reading of the file to
// the rename, so two writers at once never lose each other's keys. The lock file is never deleted
// (another writer may be waiting on it); the system releases the lock when the process ends, so a
// lock file left behind never blocks. A file that exists but cannot be read is never written over.
//
// Lines end at CR LF, LF or a lone CR; a rewritten line keeps its own end. Bytes on disk are
// Windows-1252; the texts here are UTF-8 ("×" is the byte D7 on disk). A file that starts with the
// UTF-8 byte-order mark is read as UTF-8 and written back as UTF-8 with the mark.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel {

// The read buffer of the Windows routine holds 255 characters and the terminator.
inline constexpr std::size_t kLimiteLeituraIni = 255;

// The value of `chave` in `secao`, cut after `limite` characters (Windows-1252 bytes).
std::string LeIni(std::string_view secao, std::string_view chave, const std::filesystem::path& arquivo,
                  std::size_t limite = kLimiteLeituraIni);

// Writes `chave=valor` in `secao`, creating the file, the section or the key when missing.
// Raises ErroSistema (9999) when the file cannot be written (its folder missing, no permission, its
// lock not to be had, ...), when it exists but cannot be read ("Não foi possível ler o arquivo "...":
// <reason>.") or when a text cannot be stored: a character without a Windows-1252 byte, a line break,
// "=" in the key or "]" in the section. Nothing is written then.
void GravaIni(std::string_view secao, std::string_view chave, std::string_view valor,
              const std::filesystem::path& arquivo);

// Several keys of one section written in the given order in one replacement of the file: either all
// of them reach the file or none does.
void GravaIni(std::string_view secao, const std::vector<std::pair<std::string, std::string>>& valores,
              const std::filesystem::path& arquivo);

// The keys of several sections, written section by section in one replacement of the file under one
// hold of its lock: all or none.
struct SecaoIni {
    std::string secao;
    std::vector<std::pair<std::string, std::string>> valores;
};
void GravaIni(const std::vector<SecaoIni>& secoes, const std::filesystem::path& arquivo);

// For a file that exists but cannot be read (no permission, a folder in its place, ...): the text
// GravaIni refuses it with, "Não foi possível ler o arquivo "...": <reason>.". Nothing for a file
// that reads, or one that does not exist. LeIni reads such a file as empty.
std::optional<std::string> FalhaLeituraIni(const std::filesystem::path& arquivo);

// True when `valor`, once written, reads back unchanged: it has Windows-1252 bytes only, no line break
// or NUL, no blank at either end, no enclosing pair of quotes and at most 255 characters.
bool ValorIniPreservado(std::string_view valor);

} // namespace ambrel
