// The field descriptors through which a report hands its dimensions and facts to the cube window,
// and how the window builds the cube from them.
#pragma once

#include <string>
#include <vector>

#include "platform/cubo/cubo.h"

namespace ambrel {

inline constexpr short kVerdadeiro = -1; // the platform's True

// One field descriptor. Tipo: 1 dimension, 2 date dimension, 3 data fact (with a percent-of-total
// companion), 4 summarised field fact (TipoCalculo 1-5), 5 formula fact; any other is passed over.
struct CampoCubo {
    long Tipo = 0;
    std::string Campo;
    std::string Descricao;
    long TipoCalculo = 0;
    std::string Cor; // colour as a decimal number; blank = the grid's default
    short Negrito = 0;
    short Visivel = 0;
    std::string Formula;
    std::string Formato;
    long Posicao = 0;
    unsigned char CasasDecimais = 0;
    short OpcaoVisao = 0;
};

// A visible descriptor of a kind, on a column, under a name (the other fields empty).
CampoCubo DescritorVisivel(long tipo, const std::string& campo, const std::string& descricao);

// The hand-over from a report to the cube window: the report fills it (ending with one spare
// element of Tipo 0) and the window takes it and empties it.
extern std::vector<CampoCubo> gCamposCubo;

// The construction step of one descriptor, by its Tipo.
void ConstroiDescritor(cubo::Cubo& cubo, const CampoCubo& campo);
// The percent-of-total pass after a descriptor: its "PERCENTTOTOTAL" fact formatted as a percent,
// blue and hidden.
void PassoPercentual(cubo::Cubo& cubo, const CampoCubo& campo);
// A colour text converted to a number as the platform converts text to a Long (error 13 when it
// is no number).
long CorComoLong(const std::string& cor);

} // namespace ambrel
