// The suite's reversible scramble of stored credentials (INI profile values with "Security" 1, the
// company setting ACESSO_SENHA_BANCO_DE_DADOS, the users' passwords).
//
// Each character's Windows-1252 code is shifted by the shift of its slot; the slots run 1, 2, 3, 4,
// 5, 0, 1, ... from the first character. The six shifts are an installation setting shared by every
// program of the suite: <Windows folder>/AMBREL.INI, section "Instalacao", key "Deslocamentos", six
// signed integers separated by commas in slot order 1, 2, 3, 4, 5, 0; the default is 3,-2,5,-4,1,2.
//
// A character without a Windows-1252 byte, or whose shifted code leaves 0..255, cannot be
// represented: the text is refused with ErroSistema (9999), never changed silently.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

// Shifts in slot order 1, 2, 3, 4, 5, 0.
using Deslocamentos = std::array<int, 6>;

inline constexpr Deslocamentos kDeslocamentosPadrao{3, -2, 5, -4, 1, 2};

// The installation's shifts, read once from AMBREL.INI (the default when the setting is missing or
// empty). A malformed setting raises ErroSistema 9999 naming the setting and its value, at every use:
// credentials are never decoded with shifts the installation did not set.
Deslocamentos DeslocamentosInstalacao();

// Sets the shifts that DeslocamentosInstalacao returns from now on (tests); nullopt forgets them, so
// the next use reads AMBREL.INI again.
void DefineDeslocamentosInstalacao(std::optional<Deslocamentos> deslocamentos);

// "3,-2,5,-4,1,2" -> the six shifts; nullopt when the text is not six integers in -255..255 or holds
// a 0 (a slot whose characters would stay in the clear).
std::optional<Deslocamentos> InterpretaDeslocamentos(std::string_view texto);

std::string CodificaTexto(std::string_view texto);
std::string DecodificaTexto(std::string_view texto);
std::string CodificaTexto(std::string_view texto, const Deslocamentos& deslocamentos);
std::string DecodificaTexto(std::string_view texto, const Deslocamentos& deslocamentos);

} // namespace ambrel
