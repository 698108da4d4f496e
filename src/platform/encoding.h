// Text encoding at the file boundary. Strings are UTF-8 inside the program; the tax files, the INI
// files and the import files are Windows-1252 on disk.
//
// Policy for a character that has no Windows-1252 byte: the lenient conversion writes "?" in its
// place (as the Windows ANSI conversion does); the strict one reports it so that the caller can
// refuse the text. The five bytes that Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) map to
// the control characters of the same number, both ways, so any byte string survives a round trip.
// Invalid UTF-8 input is treated byte by byte as Windows-1252 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ambrel::enc {

// UTF-8 -> Windows-1252; unmappable characters become '?'.
std::string paraCp1252(std::string_view utf8);

// UTF-8 -> Windows-1252; nullopt when a character has no Windows-1252 byte.
std::optional<std::string> paraCp1252Estrito(std::string_view utf8);

// Windows-1252 -> UTF-8 (total: every byte has a character).
std::string deCp1252(std::string_view cp1252);

// Text read from a database, as the program holds it (the record sets decode every text once, here):
// valid UTF-8 is kept; each byte of an invalid sequence (a truncated one, Windows-1252 bytes stored
// raw) is read as its Windows-1252 character, or "?" for the five bytes Windows-1252 leaves undefined.
std::string textoDoBanco(std::string_view bytes);
// True when the bytes are valid UTF-8 throughout.
bool utf8Valido(std::string_view bytes);
// True for the five bytes Windows-1252 leaves undefined: 81, 8D, 8F, 90, 9D.
bool indefinidoCp1252(unsigned char b);

// The code points of a UTF-8 text (invalid bytes are read as Windows-1252 characters).
std::u32string codepoints(std::string_view utf8);
std::string utf8(std::u32string_view cps);
std::string utf8(char32_t cp);

// Windows-1252 byte of a code point, or -1 when it has none.
int byteCp1252(char32_t cp);
// Code point of a Windows-1252 byte.
char32_t charCp1252(unsigned char b);

} // namespace ambrel::enc
