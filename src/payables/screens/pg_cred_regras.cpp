// Rules of the payable-title screen (see pg_cred_regras.h).
#include "payables/screens/pg_cred_regras.h"

#include "data/texto.h"
#include "openbanking/ordem_pagamento.h"

namespace ambrel {

namespace {
// Pads on the left and never cuts: with a width of 5, 42 gives "00042", while 123456 stays whole.
std::string zeros(long long v, size_t largura)
{
    std::string t = std::to_string(v);
    return t.size() >= largura ? t : std::string(largura - t.size(), '0') + t;
}
} // namespace

// The captions double as keys: DecideEdicao compares its legenda with them letter for letter,
// accents included, so a caption reworded here must be reworded there too.
SituacaoTitulo SituacaoPorStatus(int stsDp)
{
    switch (stsDp) {
    case 0:
        return {"NÃO LIQUIDADA", true, kModoAlteracao, true};
    case 1:
        return {"LIQUIDADA TOTALMENTE", false, kModoConsulta, true};
    case 2:
        return {"LIQUIDADA PARCIALMENTE", true, kModoAlteracao, true};
    case 3:
        return {"CANCELADA", false, kModoConsulta, true};
    case 5:
        return {"AGUARDANDO RETORNO DO BANCO", false, kModoConsulta, true};
    case 6:
        return {"PAGAMENTO AGENDADO", false, kModoConsulta, true};
    case 7:
        return {"REJEITADA PELO CNAB", false, kModoConsulta, true};
    case 8:
        return {"ORDEM DE PAGAMENTO", true, kModoAlteracao, true};
    // Status 4 and values outside 0 to 8 land here. The struct's default mode is kModoConsulta, so
    // conhecida has to be tested before the mode is used.
    default:
        return {};
    }
}

// The first rule that applies wins: block or cancelled forecast, then the company setting, then
// provision, then forecast. With the setting on, a provision therefore opens for editing and does
// not reach kModoSoCancela.
DecisaoEdicao DecideEdicao(const EntradaEdicao& e)
{
    DecisaoEdicao d;
    // A forecast cancelled or turned into a provision is read only: saved, it would be written again
    // open under a new key, and replicated into live forecasts.
    if (e.bloqueada || (e.previsao && e.legenda == "CANCELADA")) {
        d.altera = true;
        d.modo = kModoConsulta;
        return d;
    }
    if (e.desbloqueiaEdicao) {
        d.altera = true;
        d.areasHabilitadas = true;
        d.pesquisaHistorico = true;
        // A live payment order keeps its bar code.
        const int s = e.statusOrdem;
        d.desabilitaCodigoBarras =
            e.legenda == "ORDEM DE PAGAMENTO" && s != 0 && !OrdemEncerradaSemPagamento(s);
        // These are the captions that SituacaoPorStatus pairs with kModoConsulta. The areas are
        // opened for them all the same; just the mode differs.
        static const char* consulta[] = {"LIQUIDADA TOTALMENTE", "CANCELADA", "AGUARDANDO RETORNO DO BANCO",
                                         "PAGAMENTO AGENDADO", "REJEITADA PELO CNAB"};
        d.modo = kModoAlteracao;
        for (const char* c : consulta)
            if (e.legenda == c) d.modo = kModoConsulta;
        return d;
    }
    if (e.provisao) {
        d.altera = true;
        d.desabilitaImposto = true;
        d.modo = kModoSoCancela;
        return d;
    }
    // A cancelled forecast has already returned above, so this one is live. Its mode is one that
    // AcaoDoModo answers with Grava.
    if (e.previsao) {
        d.altera = true;
        d.areasHabilitadas = true;
        d.pesquisaHistorico = true;
        d.modo = kModoInclusao;
        return d;
    }
    d.modo = e.modoAtual;
    return d;
}

// Taking the returns out here keeps ValorLiquido from subtracting them twice. A value of 100 with
// a stored discount of 30 that holds returns of 10 shows 20, and the net is 100 - 10 - 20 = 70.
Decimal DescontoMostrado(const Decimal& vlrDesc, const Decimal& vlrDevolucao)
{
    return vlrDesc - vlrDevolucao;
}

Decimal ValorLiquido(const Decimal& valor, const Decimal& outras, const Decimal& juros,
                     const Decimal& devolucao, const Decimal& descontoMostrado, const Decimal& irrf)
{
    return valor + outras + juros - devolucao - descontoMostrado - irrf;
}

// The text has three parts parted by line breaks; for a path of up to 30 characters the third is
// empty, but its line break stays.
std::optional<std::string> LinhaDda(const std::string& caminho, bool conciliada)
{
    if (caminho.empty()) return std::nullopt;
    const size_t n = ContaCaracteres(caminho);
    std::string resto;
    if (n > 30) {
        // The characters after the first 30 (code points, not bytes).
        size_t bytes = Corta(caminho, 30).size();
        // The byte length of the cut text is where the rest begins, so an accented letter is not
        // split.
        resto = caminho.substr(bytes);
    }
    return std::string(conciliada ? "DUP. CONCILIADA PELO DDA" : "DUP. NAO CONCILIADA PELO DDA") + "\r\n" +
           Corta(caminho, 30) + "\r\n" + resto;
}

std::vector<Decimal> TaxasPagamentos(const std::vector<std::string>& historicos, const Decimal& taxaTitulo)
{
    std::vector<Decimal> taxas;
    Decimal taxa;
    for (size_t i = 0; i < historicos.size(); ++i) {
        // With a title fee of 5, the rows "A", "DEVOLUÇÃO", "B" give 5, 5, 0. When row 0 is itself
        // a return, the title's fee is given to no row.
        if (historicos[i].find("DEVOLUÇÃO") == std::string::npos) taxa = i == 0 ? taxaTitulo : Decimal(0);
        taxas.push_back(taxa);
    }
    return taxas;
}

Decimal TotalPago(const Decimal& pgto, const Decimal& juros, const Decimal& desconto, const Decimal& imposto,
                  const Decimal& devolucao)
{
    return pgto + juros - desconto - devolucao - imposto;
}

std::string TipoMovimentoAuditoria(int tpMovRegistro)
{
    switch (tpMovRegistro) {
    case 0:
        return "MANUAL";
    case 1:
        return "INCLUSÃO DDA";
    case 2:
        return "ESTORNO DDA";
    default:
        return "ALTERAÇÃO DDA";
    }
}

// The name is cut to 20 characters, but the history goes in whole and sets the label's length.
std::string RotuloLoteLiberacao(long cdLibPgto, long cdUsu, const std::string& nmUsu,
                                const DataHora& hrLibPgto, const std::string& hist)
{
    return "Lote de alçada de pgto.: " + zeros(cdLibPgto, 5) + " usuário.: " + zeros(cdUsu, 3) + " - " +
           Corta(nmUsu, 20) + " data/hora.: " + hrLibPgto.formata("dd/mm/yy hh:nn") + " Hist.: " + hist;
}

// With three instalments, the first enables next, the second both and the third previous.
SetasParcela SetasDeParcela(int qtParc, int parc)
{
    if (qtParc <= 1) return {};
    return {parc > 1, parc != qtParc};
}

// A mode not tested here goes back to cleared, so a new mode that saves must join the second test.
AcaoMomento AcaoDoModo(int modo)
{
    if (modo == kModoLimpo) return AcaoMomento::AbreInclusao;
    if (modo == kModoInclusao || modo == kModoAlteracao) return AcaoMomento::Grava;
    return AcaoMomento::VoltaLimpo;
}

} // namespace ambrel
