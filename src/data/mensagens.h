// The program's message boxes, one procedure per kind of message: fixed icon, buttons and a title
// made of the kind word and the version text.
#pragma once

#include <string>

namespace ambrel {

void MostraInconsistencia(const std::string& mensagem);
void MostraAdvertencia(const std::string& mensagem);
void MostraTransacaoNaoEfetuada();
void MostraTransacaoEfetuada();
void MostraDataInvalida();
void MostraRegistroNaoLocalizado();
void MostraInformacao(const std::string& mensagem);
// Returns vbYes or vbNo.
int MostraPergunta(const std::string& pergunta, bool padraoNao = false);

} // namespace ambrel
