// What a title's payment orders leave for the user to do, as the title screen, the settlement screen
// and the cancel read it back from the orders, their events and the title's settlements (see
// ordem_pagamento.h and finalizacao_sem_baixa.h). Nothing here writes.
#include "data/consultas.h"
#include "data/globais.h"
#include "openbanking/finalizacao_sem_baixa.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/bloqueios.h"
#include "platform/db/recordset.h"

#include <algorithm>

namespace ambrel {

namespace {

struct OrdemLida {
    std::string id;
    int status = 0;
    Decimal pago;
    DataHora dia;
};

// The title's orders that the bank finished or refunded after paying: amount and finish time written.
std::vector<OrdemLida> ordensPagas(long filial, long cdPgCred, const std::string& filtro)
{
    std::vector<OrdemLida> r;
    const std::string t = "PG_CRED_ORDEM_PGTO_STONE";
    db::Recordset rs = AbreConsulta("SELECT " + t + ".ID_ORDEM_STONE, " + t + ".CD_STATUS, " + t +
                                    ".VLR_AMOUNT, " + t + ".DT_PGTO FROM " + t + " WHERE " +
                                    CondicaoTituloOrdem(t, gCodEmpresa, filial, cdPgCred) + " AND " + t +
                                    ".CD_STATUS IN (8, 9) AND " + t + ".VLR_AMOUNT IS NOT NULL AND " + t +
                                    ".DT_PGTO IS NOT NULL" + filtro + " ORDER BY " + t + ".CD_PG_CRED_ORDEM");
    for (; !rs.eof(); rs.moveNext())
        r.push_back({rs["ID_ORDEM_STONE"].textoOu(""), static_cast<int>(rs["CD_STATUS"].inteiro()),
                     rs["VLR_AMOUNT"].decimal(), rs["DT_PGTO"].dataHora().soData()});
    return r;
}

std::string juntaMotivos(const std::vector<std::string>& motivos)
{
    std::string r;
    for (size_t i = 0; i < motivos.size(); ++i)
        r += (i == 0 ? "" : i + 1 == motivos.size() ? " e " : ", ") + motivos[i];
    return r;
}

std::string maiuscula(std::string s)
{
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

Decimal soma(const std::vector<BaixaLida>& baixas)
{
    Decimal r(0);
    for (const BaixaLida& b : baixas)
        r += b.pago;
    return r;
}

// A finished order whose settlement was not written: what the bank paid, why the title did not take
// it (as it stood at the finish), what the user does about it and what is still missing. Nothing once
// the settlements of the payment day the user made after the finish reach what was asked; a
// cancelled title is said for as long as the order is recorded.
std::string avisoFinalizadaSemBaixa(const OrdemLida& o, const FinalizacaoSemBaixa& f, long filial,
                                    const Decimal& saldoAtual, const std::vector<BaixaLida>& baixas)
{
    const std::optional<Decimal> pedido = f.pedido();
    const Decimal feito = soma(BaixasDepoisDaFinalizacao(f, o.dia, baixas));
    if (pedido && feito >= *pedido) return "";
    const bool cancelada = f.motivo == MotivoSemBaixa::TituloCancelado;
    const std::string dia = o.dia.textoBr();
    const std::string pago = ValorBr(o.pago);
    // The locks as they stand now, for what the user has to do.
    const bool conciliacao = !cancelada && ExisteBloqueioConciliacao(dia);
    const bool contabil = !cancelada && ExisteBloqueioContabil(o.dia, filial, "", 1, false);
    std::vector<std::string> motivos;
    switch (f.motivo) {
    case MotivoSemBaixa::AcimaDoSaldo:
        if (f.saldo <= Decimal(0))
            motivos.push_back("a duplicata já estava liquidada, com saldo 0,00");
        else if (f.semSaldo())
            motivos.push_back("a duplicata não tinha líquido a pagar (saldo de " + ValorBr(f.saldo) + ")");
        else if (f.liquido == f.saldo)
            motivos.push_back("o valor pago é maior que o saldo da duplicata, " + ValorBr(f.saldo));
        else
            motivos.push_back("o valor pago é maior que o líquido da duplicata, " + ValorBr(f.liquido) +
                              " (o saldo de " + ValorBr(f.saldo) +
                              " menos impostos retidos, devoluções e desconto, mais juros)");
        break;
    case MotivoSemBaixa::ConciliacaoBloqueada:
        if (!conciliacao) motivos.push_back("o dia " + dia + " estava bloqueado para lançamento bancário");
        break;
    case MotivoSemBaixa::ContabilidadeBloqueada:
        if (!contabil) motivos.push_back("o dia " + dia + " estava bloqueado pela contabilidade");
        break;
    case MotivoSemBaixa::TituloCancelado:
        motivos.push_back("a duplicata está cancelada");
        break;
    case MotivoSemBaixa::Outro:
        break;
    }
    if (conciliacao) motivos.push_back("o dia " + dia + " está bloqueado para lançamento bancário");
    if (contabil) motivos.push_back("o dia " + dia + " está bloqueado pela contabilidade");

    std::string texto = "A Ordem de Pagamento de ID " + o.id + " foi finalizada pelo banco em " + dia +
                        " com o pagamento de " + pago + ", e a baixa da duplicata não foi gravada";
    texto += motivos.empty() ? " (veja as ocorrências de pagamento)." : ": " + juntaMotivos(motivos) + ".";
    if (cancelada)
        return texto + "\r\nAcerte com o fornecedor os " + pago + " pagos por uma duplicata cancelada.";
    if (!f.anteriores.empty()) {
        const bool varias = f.anteriores.size() > 1;
        texto += " " + maiuscula(DescreveBaixas(f.anteriores)) + (varias ? ", já estavam" : ", já estava") +
                 " na duplicata quando o banco pagou e não " + (varias ? "contam" : "conta") +
                 " para este pagamento.";
    }
    texto += "\r\n";
    const bool bloqueado = conciliacao || contabil;
    if (f.semSaldo()) {
        texto += "Se a baixa que liquidou a duplicata não foi paga, estorne-a";
        texto += bloqueado ? ", libere o bloqueio do dia " + dia + " e faça a baixa manual do valor pago, " +
                                 pago + ", com essa data"
                           : " e faça a baixa manual do valor pago, " + pago + ", com a data " + dia;
        texto += "; se foi paga, acerte com o fornecedor os " + pago + " pagos a mais.";
    } else {
        const bool acima = f.motivo == MotivoSemBaixa::AcimaDoSaldo;
        std::string valor = !acima                 ? "do valor pago, " + pago
                            : f.liquido == f.saldo ? "do saldo de " + ValorBr(f.saldo)
                                                   : "do líquido de " + ValorBr(f.liquido);
        if (feito > Decimal(0))
            valor += " (já há " + ValorBr(feito) +
                     " em baixas dessa data feitas depois do pagamento: faltam " + ValorBr(*pedido - feito) +
                     ")";
        texto += bloqueado ? "Libere o bloqueio do dia " + dia + " e faça a baixa manual " + valor +
                                 ", com essa data."
                           : "Faça a baixa manual " + valor + ", com a data " + dia + ".";
        if (saldoAtual < *pedido - feito)
            texto += " O saldo atual da duplicata, " + ValorBr(saldoAtual) +
                     ", é menor: estorne antes as baixas que não são deste pagamento.";
        if (acima) texto += " Acerte com o fornecedor os " + ValorBr(o.pago - f.liquido) + " pagos a mais.";
    }
    return texto;
}

// A refunded order whose settlements stay on the title (the order's own, or those the user made for
// it): why they were not reversed, and how the user reverses them. Nothing once they are gone.
std::string avisoDevolvidaComBaixa(const OrdemLida& o, long filial, const std::vector<BaixaLida>& retidas,
                                   const std::vector<BaixaLida>& baixas)
{
    if (retidas.empty()) return "";
    const DataHora& diaBaixa = retidas.front().dia;
    const std::string dia = diaBaixa.textoBr();
    const bool varias = retidas.size() > 1;
    std::vector<std::string> motivos;
    bool bloqueado = false;
    if (ExisteBloqueioContabil(diaBaixa, filial, "", 1, false)) {
        motivos.push_back("o dia " + dia + " está bloqueado pela contabilidade");
        bloqueado = true;
    }
    if (ExisteBloqueioConciliacao(dia)) {
        motivos.push_back("o dia " + dia + " está bloqueado para lançamento bancário");
        bloqueado = true;
    }
    const bool posteriores = std::any_of(baixas.begin(), baixas.end(), [&](const BaixaLida& b) {
        return b.lanc > retidas.front().lanc &&
               std::none_of(retidas.begin(), retidas.end(),
                            [&](const BaixaLida& r) { return r.lanc == b.lanc; });
    });
    if (posteriores)
        motivos.push_back(varias ? "há baixas posteriores a elas" : "há baixas posteriores a ela");
    // Reversed from the last: the settlement screen takes back only the title's last settlement.
    std::string alvo = varias ? "as baixas " : "a baixa ";
    for (size_t i = retidas.size(); i-- > 0;)
        alvo += (i + 1 == retidas.size() ? ""
                 : i == 0                ? " e "
                                         : ", ") +
                std::string("nº ") + std::to_string(retidas[i].lanc);
    std::string texto = "A Ordem de Pagamento de ID " + o.id + " foi devolvida pelo banco, mas " +
                        DescreveBaixas(retidas) + (varias ? ", continuam" : ", continua") + " na duplicata";
    texto += motivos.empty() ? "." : ": " + juntaMotivos(motivos) + ".";
    texto += "\r\n";
    texto += bloqueado ? "Libere o bloqueio do dia " + dia + " e estorne" : std::string("Estorne");
    texto += posteriores ? " as baixas posteriores e depois " + alvo : " " + alvo;
    texto += " na consulta e exclusão de baixa de duplicatas.";
    return texto;
}

} // namespace

std::string AvisoOrdensPagamento(long filial, long cdPgCred)
{
    const std::vector<OrdemLida> ordens = ordensPagas(filial, cdPgCred, "");
    if (ordens.empty()) return "";
    db::Recordset titulo = AbreConsulta("SELECT PG_CRED.SLD_DP FROM PG_CRED WHERE " +
                                        CondicaoTituloOrdem("PG_CRED", gCodEmpresa, filial, cdPgCred));
    if (titulo.eof()) return "";
    const Decimal saldo = titulo["SLD_DP"].decimalOu(Decimal(0));
    const std::vector<std::string> eventos = EventosTitulo(gCodEmpresa, filial, cdPgCred);
    const std::vector<BaixaLida> baixas = BaixasTitulo(gCodEmpresa, filial, cdPgCred);
    std::string r;
    for (const OrdemLida& o : ordens) {
        const std::optional<FinalizacaoSemBaixa> f = LeFinalizacaoSemBaixa(eventos, o.id);
        std::string aviso;
        if (o.status == kOrdemFinalizada) {
            if (f) aviso = avisoFinalizadaSemBaixa(o, *f, filial, saldo, baixas);
        } else {
            aviso =
                avisoDevolvidaComBaixa(o, filial, BaixasDaOrdemDevolvida(f, o.dia, o.pago, baixas), baixas);
        }
        if (!aviso.empty()) r += (r.empty() ? "" : "\r\n\r\n") + aviso;
    }
    return r;
}

std::string BaixasRetidasPelaOrdem(long filial, long cdPgCred, int16_t cdOrdem)
{
    const std::vector<OrdemLida> ordens = ordensPagas(
        filial, cdPgCred, " AND PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM = " + std::to_string(cdOrdem));
    if (ordens.empty() || ordens.front().status != kOrdemDevolvida) return "";
    const OrdemLida& o = ordens.front();
    const std::vector<std::string> eventos = EventosTitulo(gCodEmpresa, filial, cdPgCred);
    return DescreveBaixas(BaixasDaOrdemDevolvida(LeFinalizacaoSemBaixa(eventos, o.id), o.dia, o.pago,
                                                 BaixasTitulo(gCodEmpresa, filial, cdPgCred)));
}

bool OrdemAtivaFinalizadaSemBaixa(long filial, long cdPgCred)
{
    const std::vector<OrdemLida> ordens =
        ordensPagas(filial, cdPgCred, " AND PG_CRED_ORDEM_PGTO_STONE.SITUACAO = 1");
    if (ordens.empty() || ordens.front().status != kOrdemFinalizada) return false;
    return FinalizadaSemBaixa(EventosTitulo(gCodEmpresa, filial, cdPgCred), ordens.front().id);
}

bool ExisteBaixaOrdemPagamento(long filial, long cdPgCred)
{
    std::vector<std::string> ids;
    {
        db::Recordset rs = AbreConsulta(
            "SELECT PG_CRED_ORDEM_PGTO_STONE.ID_ORDEM_STONE FROM PG_CRED_ORDEM_PGTO_STONE WHERE " +
            CondicaoTituloOrdem("PG_CRED_ORDEM_PGTO_STONE", gCodEmpresa, filial, cdPgCred) +
            " AND PG_CRED_ORDEM_PGTO_STONE.CD_STATUS = 8");
        for (; !rs.eof(); rs.moveNext())
            ids.push_back(rs["ID_ORDEM_STONE"].textoOu(""));
    }
    if (ids.empty()) return false;
    const std::vector<std::string> eventos = EventosTitulo(gCodEmpresa, filial, cdPgCred);
    return std::any_of(ids.begin(), ids.end(),
                       [&](const std::string& id) { return !FinalizadaSemBaixa(eventos, id); });
}

} // namespace ambrel
