// The central error handler's decision logic; the dialog itself is the UI's.
#include "data/trata_erro.h"

#include "data/conexao.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/texto.h"
#include "data/versao.h"

namespace ambrel {

namespace {
const std::string kCrLf = "\r\n";
int gExecucoes = 0; // nesting of ExecucaoGeracao

// A failure inside the handler: shown in a plain box, then the handler goes on.
void falhaGeral(const ErroSistema& e)
{
    if (e.numero() == kErroSemTransacaoAtiva) return;
    UI().ponteiroNormal();
    CaixaMensagem c;
    c.titulo = "Falha Geral versão " + TextoVersao();
    c.texto = std::to_string(e.numero()) + " - " + e.descricao();
    c.icone = Icone::Critico;
    UI().mostraCaixa(c);
}
} // namespace

std::string ResumoErro(int numero)
{
    const std::string prog = "Código de Erro gerado pelo programa.";
    const std::string det = "Clique no botão Detalhes para maiores informações.";
    switch (numero) {
    case 55:
        return prog + kCrLf + "Arquivo com abertura já realizada.";
    case 70:
        return prog + kCrLf + kCrLf + "Arquivo sendo usado, Por favor verifique";
    case 94:
        return prog + kCrLf + "Campo no banco de dados se encontra nulo." + kCrLf + det;
    case 481:
        return prog + kCrLf + "Arquivo Inválido, Verifique." + kCrLf + det;
    case kErroBancoDados:
        return "Erro gerado por inconsistência de dados informados pelo usuário." + kCrLf + det;
    case kErroFalhaGeralProvedor:
        return prog + kCrLf + kCrLf + det;
    case kErroTextoComando:
        return prog + kCrLf + "Campo para pesquisa em branco" + kCrLf +
               "Caso não deseja efetuar pesquisa clique em cancelar" + kCrLf + det;
    case kErroValorForaDeFaixa:
        return prog + kCrLf + "Número muito extenso" + kCrLf +
               "Caso não deseja efetuar pesquisa clique em cancelar" + kCrLf + det;
    default:
        return " Erro não interpretado." + kCrLf + "  " + det;
    }
}

ExecucaoGeracao::ExecucaoGeracao()
{
    ++gExecucoes;
}
ExecucaoGeracao::~ExecucaoGeracao()
{
    --gExecucoes;
}
bool EmExecucaoGeracao()
{
    return gExecucoes > 0;
}
void InterrompeExecucaoSeHouver(const ErroSistema& mostrado)
{
    if (EmExecucaoGeracao()) throw ErroJaMostrado(mostrado);
}

bool TrataErro(const ErroSistema& erro, bool permiteCancelar, bool permiteRepetir, bool desfazTransacao,
               bool& respostaConexao, bool permiteConexao, const std::string& nomeTela)
{
    if (dynamic_cast<const ErroJaMostrado*>(&erro)) {
        InterrompeExecucaoSeHouver(erro);
        return false;
    }
    if (erro.numero() == kErroMetodoNaoSuportado) return false;
    // The start-up's connection was cancelled by the user, who has been told so: the reads that
    // follow fail on the closed connection quietly.
    if (InicioSemConexao() && db::ErroConexaoFechada(erro)) return false;

    UI().ponteiroNormal();
    UI().processaEventos();

    // Another station's lock inside a transaction: the statement is not run again alone (what the
    // transaction did before it would be lost or doubled); the transaction is undone before the
    // dialog opens and the operation ends, so the user saves again.
    const bool emUso = db::ErroBancoEmUso(erro);
    const bool encerraOperacao = emUso && gConexao.profundidadeTransacao() > 0;
    if (encerraOperacao) permiteRepetir = false;
    const bool operacaoContinuaria = encerraOperacao && !desfazTransacao;
    if (encerraOperacao) desfazTransacao = true;

    PedidoErro p;
    p.nomeTela = Apara(nomeTela);
    p.cancelarHabilitado = permiteCancelar;
    p.repetirHabilitado = permiteRepetir;
    p.conexaoHabilitado = permiteConexao;
    if (desfazTransacao && gDesfazTransacaoAberta) {
        try {
            gDesfazTransacaoAberta();
        } catch (const ErroSistema& e) {
            falhaGeral(e);
        }
    }
    p.titulo = erro.origem();
    p.resumo = emUso ? std::string(db::kMsgBancoEmUso) : ResumoErro(erro.numero());
    p.detalhes = std::to_string(erro.numero()) + " - " + erro.descricao();
    // The dialog that offers the connection parameters also lets the user end the program: without a
    // usable VEMO2.INI the parameters screen and this dialog would otherwise follow each other forever.
    p.abortarHabilitado = erro.numero() != kErroBancoDados || permiteConexao;
    p.versao = TextoVersaoDialogoErro(gVersaoBD);
    p.ultimoSql = gUltimoSql;

    gRespostaErro = kRespostaCancelar;
    gRespostaErro = UI().mostraErro(p);
    UI().processaEventos();

    if (gRespostaErro == kRespostaAbortar) EncerraPrograma(1);
    InterrompeExecucaoSeHouver(erro); // a run never goes on after an error dialog
    // A helper that met the lock inside its caller's transaction: the caller would go on writing
    // outside any transaction, so its operation stops here (its own handler passes this on silently).
    if (operacaoContinuaria) throw ErroJaMostrado(erro);
    if (gRespostaErro == kRespostaRepetir) {
        UI().ponteiroOcupado();
        return true;
    }
    if (gRespostaErro == kRespostaConexao) {
        respostaConexao = true;
        return true;
    }
    if (emUso) DesisteConexaoInicio();
    return false;
}

} // namespace ambrel
