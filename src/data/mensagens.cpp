// Message boxes by kind.
#include "data/mensagens.h"

#include "data/interface_usuario.h"
#include "data/versao.h"

namespace ambrel {

namespace {
// Turns each kind of message into a CaixaMensagem and shows it through the installed UI(), so
// tests can answer the boxes too. The public procedures only choose title word, text and icon; the
// answer is dropped except in MostraPergunta.
int caixa(const char* palavra, const std::string& texto, Icone icone, bool simNao = false,
          bool padraoNao = false)
{
    CaixaMensagem c;
    // The words passed in end in a blank, which parts them from the version text.
    c.titulo = std::string(palavra) + TextoVersao();
    c.texto = texto;
    c.icone = icone;
    c.simNao = simNao;
    c.padraoNao = padraoNao;
    return UI().mostraCaixa(c);
}
} // namespace

void MostraInconsistencia(const std::string& m)
{
    caixa("Inconsistência de dados ", m, Icone::Critico);
}
void MostraAdvertencia(const std::string& m)
{
    caixa("Advertência ", m, Icone::Exclamacao);
}
void MostraTransacaoNaoEfetuada()
{
    caixa("Transação ", "Transação não efetuada.", Icone::Informacao);
}
void MostraTransacaoEfetuada()
{
    caixa("Transação ", "Transação efetuada com sucesso.", Icone::Informacao);
}
void MostraDataInvalida()
{
    caixa("Erro Data ", "Data informada inválida!", Icone::Informacao);
}
void MostraRegistroNaoLocalizado()
{
    caixa("Pesquisa ", "Registro solicitado não localizado.", Icone::Informacao);
}
void MostraInformacao(const std::string& m)
{
    caixa("Informação ", m, Icone::Informacao);
}
int MostraPergunta(const std::string& p, bool padraoNao)
{
    // The only call asking for Yes and No; `padraoNao` makes No the default.
    return caixa("Pergunta ", p, Icone::Pergunta, true, padraoNao);
}

} // namespace ambrel
