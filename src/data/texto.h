// Text helpers shared by the screens and the tax-file writers: the cleaning of free text for the tax
// files, the digits of a document number, proper case, the in-place "#" substitution of input masks,
// and the small primitives the writers apply per field (trim, cut to a width in characters).
//
// All texts are UTF-8; every rule here works on characters (code points), never on bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

// Replaces accented Latin-1 letters by their plain letter, the listed symbols by one blank, and drops
// the tab and the loose accents; CR and LF become one blank each, so a cleaned text is one line.
// Every other character passes unchanged; the result is neither trimmed nor are blanks merged.
std::string RemoveCaracteresEspeciais(std::string_view texto);

// The decimal digits "0".."9" of the text, in order ("" when there are none).
std::string RetornaSomenteNumeros(std::string_view texto);
// Same rule as RetornaSomenteNumeros.
std::string ExtraiDigitos(std::string_view texto);

// Proper case: each blank-separated word gets an upper-case first letter and lower-case rest, except
// the particles "de", "da", "do", "das", "dos", "a", "e" and "para", kept in lower case. Leading and
// trailing blanks go; inner runs of blanks remain.
std::string FormataNomeProprio(std::string_view texto);

// Overwrites, from the start and ignoring case, each occurrence of `busca` by `troca`, character for
// character and never beyond the end, so the text keeps its length; the caller's `texto` is changed
// too. Meant for a search and replacement of the same length ("#" -> "0"). A null text gives "";
// a null or empty search or replacement leaves the text unchanged; it never loops (see the source).
std::string SubstituiTexto(std::optional<std::string>& texto, const std::optional<std::string>& busca,
                           const std::optional<std::string>& troca);

// The text without leading and trailing blanks (U+0020 only, as the files' trim does).
std::string Apara(std::string_view texto);

// The first `largura` characters of the text (code points, so an accented letter counts once).
std::string Corta(std::string_view texto, std::size_t largura);

// Number of characters (code points) of a UTF-8 text.
std::size_t ContaCaracteres(std::string_view texto);

// The leading numeric part of a text, as the original's Val() reads a setting: blanks skipped, an
// optional sign, digits with a point; 0 when there is none ("1abc" is 1, "x" is 0).
double ValorInicial(std::string_view texto);

} // namespace ambrel
