// What a title's payment orders leave for the user to do, as the title screen, the settlement screen
// and the cancel read it back from the orders, their events and the title's settlements (see
// ordem_pagamento.h and finalizacao_sem_baixa.h). Nothing here writes.
#include "data/consultas.h"
#include "data/globais.h"
#include "openbanking/finalizacao_sem_baixa.h"
#include "openbanking/ordem_pagamento.h"
#include "payables/engines/bloqueios.h"
#include "payables/screens/pg_deb.h"
#include "platform/db/recordset.h"

#include <algorithm>

namespace ambrel {

namespace {

// "2 - BANCO", as the settlement screen lists the accounts; the number alone for an account that no
// record holds any more.
std::string nomeDaConta(long long empresa, long long cdCnt)
{
    db::Recordset rs = AbreConsulta(
        "SELECT BC_CONTAS.DS_CNT FROM BC_CONTAS WHERE BC_CONTAS.CD_EMP = " + std::to_string(empresa) +
        " AND BC_CONTAS.CD_CNT = " + std::to_string(cdCnt));
    return std::to_string(cdCnt) + (rs.eof() ? std::string() : " - " + rs["DS_CNT"].textoOu(""));
}

// The title's orders that the bank finished or refunded after paying (amount and finish time
// written), in CD_PG_CRED_ORDEM order, with the day a refund was recorded; each with its finish
// without settlement when the events record one. The paying account is the one the finish recorded
// (none for a finish of the release before); for an order the bank settled, which records none, the
// company's first account whose ID_CONTA_STONE is the order's ACCOUNT_ID.
std::vector<OrdemDoTitulo> ordensDoTitulo(long long empresa, long filial, long cdPgCred,
                                          const std::vector<std::string>& eventos)
{
    std::vector<OrdemDoTitulo> r;
    const std::string t = "PG_CRED_ORDEM_PGTO_STONE";
    db::Recordset rs = AbreConsulta(
        "SELECT " + t + ".CD_PG_CRED_ORDEM, " + t + ".ID_ORDEM_STONE, " + t + ".CD_STATUS, " + t +
        ".VLR_AMOUNT, " + t + ".DT_PGTO, " + t +
        ".DT_ULT_ALT, (SELECT MIN(BC_CONTAS.CD_CNT) FROM BC_CONTAS "
        "WHERE BC_CONTAS.CD_EMP = " +
        t + ".CD_EMP AND BC_CONTAS.ID_CONTA_STONE = " + t + ".ACCOUNT_ID) AS CD_CNT FROM " + t + " WHERE " +
        CondicaoTituloOrdem(t, empresa, filial, cdPgCred) + " AND " + t + ".CD_STATUS IN (8, 9) AND " + t +
        ".VLR_AMOUNT IS NOT NULL AND " + t + ".DT_PGTO IS NOT NULL ORDER BY " + t + ".CD_PG_CRED_ORDEM");
    for (; !rs.eof(); rs.moveNext()) {
        OrdemDoTitulo o;
        o.cd = rs["CD_PG_CRED_ORDEM"].inteiro();
        o.id = rs["ID_ORDEM_STONE"].textoOu("");
        o.status = static_cast<int>(rs["CD_STATUS"].inteiro());
        o.pago = rs["VLR_AMOUNT"].decimal();
        o.dia = rs["DT_PGTO"].dataHora().soData();
        o.conta = rs["CD_CNT"].inteiroOu(0);
        if (o.status == kOrdemDevolvida && !rs["DT_ULT_ALT"].nulo())
            o.devolvidaEm = rs["DT_ULT_ALT"].dataHora().soData();
        r.push_back(o);
    }
    for (OrdemDoTitulo& o : r) {
        o.f = LeFinalizacaoSemBaixa(eventos, o.id);
        if (o.f) {
            // The amount paid is the order row's: the event's figures may not read back.
            o.f->pago = o.pago;
            o.conta = o.f->conta.value_or(0);
        }
        if (o.conta > 0) o.nomeConta = nomeDaConta(empresa, o.conta);
    }
    return r;
}

} // namespace

Pesagem PesaOrdensDoTitulo(long long empresa, long filial, long cdPgCred)
{
    Pesagem p;
    {
        db::Recordset titulo = AbreConsulta("SELECT PG_CRED.SLD_DP FROM PG_CRED WHERE " +
                                            CondicaoTituloOrdem("PG_CRED", empresa, filial, cdPgCred));
        if (titulo.eof()) return p;
        p.titulo = true;
        p.saldo = titulo["SLD_DP"].decimalOu(Decimal(0));
    }
    const std::vector<std::string> eventos = EventosTitulo(empresa, filial, cdPgCred);
    const std::vector<OrdemDoTitulo> ordens = ordensDoTitulo(empresa, filial, cdPgCred, eventos);
    if (ordens.empty()) return p;
    p.baixas = BaixasTitulo(empresa, filial, cdPgCred);
    p.ordens = LeOrdensDoTitulo(ordens, p.baixas, p.saldo);
    return p;
}

namespace {

Pesagem pesa(long long empresa, long filial, long cdPgCred)
{
    return PesaOrdensDoTitulo(empresa, filial, cdPgCred);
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

// Why the settlement screen refuses to reverse the title's settlement `lanc` for good (a company
// cheque, a DOC/TED or payment lot, a fund contract, a settlement through the digital account), in one
// line; none when it reverses it, or when only a lock the user can release stands in the way.
std::optional<std::string> estornoRecusado(long filial, long cdPgCred, long long lanc)
{
    const std::optional<RecusaBaixa> recusa =
        VerificaVinculosBaixa(filial, cdPgCred, static_cast<long>(lanc));
    if (!recusa || recusa->ordem == 9 || recusa->mensagem.empty()) return std::nullopt;
    std::string m = recusa->mensagem;
    // The refusal's first line ("Exclusão de baixa não permitida!") says only that it is refused.
    if (const size_t quebra = m.find("\r\n"); recusa->ordem != 4 && quebra != std::string::npos)
        m = m.substr(quebra + 2);
    std::string r;
    for (const char c : m)
        if (c == '\r' || c == '\n') {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    return r;
}

// A finished order whose payment no settlement records: what the bank paid, why the title did not
// take it (as it stood at the finish), what the user does about it, in the words of what the title
// holds now, and what is still missing; a cancelled title's for as long as the order is recorded.
std::string avisoFinalizadaSemBaixa(const OrdemPesada& p, const Pesagem& t, long filial, long cdPgCred)
{
    const OrdemDoTitulo& o = p.ordem;
    const FinalizacaoSemBaixa& f = *o.f;
    const Decimal& feito = p.feito;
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
        else if (f.liquido < f.saldo)
            motivos.push_back("o valor pago é maior que o líquido da duplicata, " + ValorBr(f.liquido) +
                              " (o saldo de " + ValorBr(f.saldo) +
                              " menos impostos retidos, devoluções e desconto, mais juros)");
        else
            motivos.push_back("o valor pago é maior que o saldo da duplicata, " + ValorBr(f.saldo) +
                              ", com os juros do banco");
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
    case MotivoSemBaixa::JaRegistrado:
        if (f.tomada)
            motivos.push_back(DescreveBaixas({*f.tomada}) +
                              ", que já estava na duplicata, foi tomada como o registro do pagamento e "
                              "foi estornada");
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
    // The settlements that stood at the finish and are still on the title.
    std::vector<BaixaLida> estavam;
    for (const BaixaLida& b : t.baixas)
        if (f.estava(b)) estavam.push_back(b);
    if (!estavam.empty()) {
        const bool varias = estavam.size() > 1;
        texto += " " + maiuscula(DescreveBaixas(estavam)) + (varias ? ", já estavam" : ", já estava") +
                 " na duplicata quando o banco pagou e não " + (varias ? "contam" : "conta") +
                 " para este pagamento.";
    }
    texto += "\r\n";
    const bool bloqueado = conciliacao || contabil;
    // Every settlement asked for is made by the account the bank paid from (when the company has it).
    const std::string pelaConta = o.conta > 0 ? ", pela conta " + o.nomeConta : "";
    // The settlement the bank would have written, without the title's taxes and returns: what is settled,
    // with its interest and discount.
    const Decimal valorBanco = o.pago - f.juros + f.desconto;
    std::string encargos;
    if (!f.juros.zero()) encargos += "juros de " + ValorBr(f.juros);
    if (!f.desconto.zero())
        encargos += (encargos.empty() ? "" : " e ") + ("desconto de " + ValorBr(f.desconto));
    const std::string comEncargos = encargos.empty() ? "" : ", com " + encargos;

    Decimal pedido = f.pedido().value_or(o.pago);
    if (pedido <= Decimal(0)) pedido = o.pago;
    if (t.saldo <= Decimal(0) && feito.zero() && p.sobras.empty()) {
        // Nothing left to settle: the title was settled by something else.
        const BaixaLida* ultima = t.baixas.empty() ? nullptr : &t.baixas.back();
        const OrdemPesada* outra = nullptr;
        for (const OrdemPesada& q : t.ordens)
            for (const BaixaLida& b : q.baixas)
                if (ultima && &q != &p && b.lanc == ultima->lanc) outra = &q;
        if (!ultima)
            return texto + "A duplicata não tem saldo a baixar: acerte com o fornecedor os " + pago +
                   " pagos a mais.";
        if (outra)
            return texto + "A duplicata foi liquidada pela baixa nº " + std::to_string(ultima->lanc) +
                   ", feita para a Ordem de Pagamento de ID " + outra->ordem.id +
                   ": acerte com o fornecedor os " + pago + " pagos a mais.";
        if (const std::optional<std::string> recusa = estornoRecusado(filial, cdPgCred, ultima->lanc))
            return texto + "A duplicata foi liquidada pela baixa nº " + std::to_string(ultima->lanc) +
                   ", que a consulta e exclusão de baixa de duplicatas não estorna (" + *recusa +
                   "): acerte com o fornecedor os " + pago + " pagos a mais.";
        const bool cabe = valorBanco <= ultima->valor;
        const std::string valor =
            cabe ? "do valor pago, " + pago +
                       (encargos.empty() ? "" : " (baixa de " + ValorBr(valorBanco) + comEncargos + ")")
                 : "de " + ValorBr(ultima->valor) + comEncargos;
        texto += "Se a baixa que liquidou a duplicata não foi paga, estorne-a";
        texto += bloqueado ? ", libere o bloqueio do dia " + dia + " e faça a baixa manual " + valor +
                                 ", com essa data" + pelaConta
                           : " e faça a baixa manual " + valor + ", com a data " + dia + pelaConta;
        if (!cabe)
            texto += ", e acerte com o fornecedor os " +
                     ValorBr(o.pago - (ultima->valor + f.juros - f.desconto)) + " pagos a mais";
        return texto + "; se foi paga, acerte com o fornecedor os " + pago + " pagos a mais.";
    }
    const bool acima = f.motivo == MotivoSemBaixa::AcimaDoSaldo && !f.semSaldo();
    // A payment the title could not take whole, whatever the finish said: what its balance takes.
    const bool limitado = !acima && f.motivo != MotivoSemBaixa::ConciliacaoBloqueada &&
                          f.motivo != MotivoSemBaixa::ContabilidadeBloqueada && feito.zero() &&
                          valorBanco > t.saldo;
    std::string valor;
    if (acima)
        valor = !encargos.empty() || f.liquido > f.saldo ? "do saldo de " + ValorBr(f.saldo) + comEncargos
                : f.liquido == f.saldo                   ? "do saldo de " + ValorBr(f.saldo)
                                                         : "do líquido de " + ValorBr(f.liquido);
    else if (limitado)
        valor = "do saldo de " + ValorBr(t.saldo) + comEncargos;
    else
        valor = "do valor pago, " + pago +
                (encargos.empty() ? "" : " (baixa de " + ValorBr(valorBanco) + comEncargos + ")");
    if (feito > Decimal(0))
        valor += " (já há " + ValorBr(feito) + " em baixas dessa data feitas depois do pagamento: faltam " +
                 ValorBr(pedido - feito) + ")";
    texto += bloqueado ? "Libere o bloqueio do dia " + dia + " e faça a baixa manual " + valor +
                             ", com essa data" + pelaConta + "."
                       : "Faça a baixa manual " + valor + ", com a data " + dia + pelaConta + ".";
    if (!limitado && t.saldo < pedido - feito - (feito.zero() ? f.juros - f.desconto : Decimal(0)))
        texto += " O saldo atual da duplicata, " + ValorBr(t.saldo) +
                 ", é menor: estorne antes as baixas que não são deste pagamento.";
    // What was made after the finish and records no payment of the order: a settlement of the payment
    // day from another account (the digital account's outflow stays unrecorded), or of another day.
    std::vector<BaixaLida> outraConta, outroDia;
    for (const BaixaLida& b : p.sobras)
        (b.dia == o.dia ? outraConta : outroDia).push_back(b);
    if (!outraConta.empty() && o.conta > 0)
        texto +=
            " " + maiuscula(DescreveBaixas(outraConta)) +
            (outraConta.size() > 1 ? ", de outra conta, não registram" : ", de outra conta, não registra") +
            " este pagamento: a baixa deste pagamento é pela conta " + o.nomeConta +
            ", de onde o banco pagou.";
    if (!outroDia.empty())
        texto += " " + maiuscula(DescreveBaixas(outroDia)) +
                 (outroDia.size() > 1 ? ", de outro dia, não registram" : ", de outro dia, não registra") +
                 " este pagamento: a baixa deste pagamento é com a data " + dia + ".";
    if (acima)
        texto += " Acerte com o fornecedor os " +
                 ValorBr(o.pago - f.liquido - (f.liquido == f.saldo ? f.juros - f.desconto : Decimal(0))) +
                 " pagos a mais.";
    if (limitado)
        texto += " Acerte com o fornecedor os " + ValorBr(o.pago - (t.saldo + f.juros - f.desconto)) +
                 " pagos a mais.";
    return texto;
}

// A refunded order whose settlements stay on the title (the order's own, or those the user made for
// it): why they were not reversed, and how the user reverses them. Nothing once they are gone.
std::string avisoDevolvidaComBaixa(const OrdemDoTitulo& o, long filial, long cdPgCred,
                                   const std::vector<BaixaLida>& retidas,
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
    // The settlement screen reverses the title's last settlement first: where it refuses it for good,
    // no reversal is asked, and the box says what is left to the user.
    if (const std::optional<std::string> recusa = estornoRecusado(filial, cdPgCred, baixas.back().lanc))
        return texto + "A consulta e exclusão de baixa de duplicatas não estorna a baixa nº " +
               std::to_string(baixas.back().lanc) + " (" + *recusa +
               "): a duplicata continua baixada, e os " + ValorBr(o.pago) +
               " devolvidos pelo banco ficam a pagar ao fornecedor sem nova baixa.";
    texto += bloqueado ? "Libere o bloqueio do dia " + dia + " e estorne" : std::string("Estorne");
    texto += posteriores ? " as baixas posteriores e depois " + alvo : " " + alvo;
    texto += " na consulta e exclusão de baixa de duplicatas.";
    return texto;
}

} // namespace

std::string AvisoOrdensPagamento(long filial, long cdPgCred)
{
    const Pesagem t = pesa(gCodEmpresa, filial, cdPgCred);
    std::string r;
    for (const OrdemPesada& p : t.ordens) {
        std::string aviso;
        if (p.ordem.status == kOrdemFinalizada) {
            if (p.ordem.f && p.pendente) aviso = avisoFinalizadaSemBaixa(p, t, filial, cdPgCred);
        } else {
            aviso = avisoDevolvidaComBaixa(p.ordem, filial, cdPgCred, p.baixas, t.baixas);
        }
        if (!aviso.empty()) r += (r.empty() ? "" : "\r\n\r\n") + aviso;
    }
    return r;
}

std::string BaixasRetidasPelaOrdem(long filial, long cdPgCred, int16_t cdOrdem)
{
    for (const OrdemPesada& p : pesa(gCodEmpresa, filial, cdPgCred).ordens)
        if (p.ordem.cd == cdOrdem && p.ordem.status == kOrdemDevolvida) return DescreveBaixas(p.baixas);
    return "";
}

bool PagamentoDoBancoSemBaixa(long filial, long cdPgCred)
{
    const Pesagem t = pesa(gCodEmpresa, filial, cdPgCred);
    return std::any_of(t.ordens.begin(), t.ordens.end(), [](const OrdemPesada& p) {
        return p.ordem.status == kOrdemFinalizada && p.ordem.f && p.pendente;
    });
}

namespace {

// What the display says once of a settlement that stood and is taken as the record of the order's
// payment: the title, the settlement, its day and its account.
std::string avisoTomada(long long empresa, long filial, long cdPgCred, const OrdemPesada& p)
{
    std::string duplicata;
    {
        db::Recordset rs = AbreConsulta("SELECT PG_CRED.NR_DP, PG_CRED.PARC FROM PG_CRED WHERE " +
                                        CondicaoTituloOrdem("PG_CRED", empresa, filial, cdPgCred));
        if (!rs.eof()) {
            const std::string parc = std::to_string(rs["PARC"].inteiroOu(0));
            duplicata =
                " da duplicata " + rs["NR_DP"].textoOu("") + "/" + (parc.size() < 2 ? "0" : "") + parc;
        }
    }
    const BaixaLida& b = p.baixas.front();
    const std::string conta = b.conta > 0 ? ", pela conta " + nomeDaConta(empresa, b.conta) : "";
    const std::string pago = ValorBr(p.ordem.pago);
    return "A Ordem de Pagamento de ID " + p.ordem.id + duplicata + " foi finalizada pelo banco em " +
           p.ordem.dia.textoBr() + " com o pagamento de " + pago + ", e " + DescreveBaixas(p.baixas) + conta +
           ", que já estava na duplicata, foi tomada como o registro desse pagamento.\r\nSe essa baixa "
           "registrava outro pagamento, acerte com o fornecedor os " +
           pago + " pagos a mais.";
}

} // namespace

std::string AvisoBaixaTomada(long long empresa, long filial, long cdPgCred, int16_t cdOrdem)
{
    for (const OrdemPesada& p : pesa(empresa, filial, cdPgCred).ordens)
        if (p.ordem.cd == cdOrdem && p.tomada && !p.baixas.empty())
            return avisoTomada(empresa, filial, cdPgCred, p);
    return "";
}

std::vector<std::pair<std::string, std::string>> BaixasTomadasPorRegistrar(long long empresa, long filial,
                                                                           long cdPgCred)
{
    std::vector<std::pair<std::string, std::string>> r;
    for (const OrdemPesada& p : pesa(empresa, filial, cdPgCred).ordens)
        if (p.tomadaPorRegistrar && !p.baixas.empty())
            r.emplace_back(EventoBaixaTomada(p.ordem.id, p.baixas.front()),
                           avisoTomada(empresa, filial, cdPgCred, p));
    return r;
}

std::optional<BaixaLida> BaixaQueRegistraODebito(long long empresa, long filial, long cdPgCred,
                                                 const DataHora& dia, const Decimal& pago, long long conta)
{
    const Pesagem t = pesa(empresa, filial, cdPgCred);
    // Without orders to weigh, the weighing reads no settlements.
    const std::vector<BaixaLida> baixas =
        t.ordens.empty() ? BaixasTitulo(empresa, filial, cdPgCred) : t.baixas;
    for (size_t j = baixas.size(); j-- > 0;) {
        const BaixaLida& b = baixas[j];
        if (b.dia != dia.soData() || !MesmoValor(b.pago, pago) || b.conta != conta) continue;
        const bool deOutra = std::any_of(t.ordens.begin(), t.ordens.end(), [&](const OrdemPesada& p) {
            return std::any_of(p.baixas.begin(), p.baixas.end(),
                               [&](const BaixaLida& x) { return x.lanc == b.lanc; });
        });
        if (!deOutra) return b;
    }
    return std::nullopt;
}

bool OrdemAtivaFinalizadaSemBaixa(long filial, long cdPgCred)
{
    db::Recordset rs = AbreConsulta(
        "SELECT PG_CRED_ORDEM_PGTO_STONE.ID_ORDEM_STONE, PG_CRED_ORDEM_PGTO_STONE.CD_STATUS FROM "
        "PG_CRED_ORDEM_PGTO_STONE WHERE " +
        CondicaoTituloOrdem("PG_CRED_ORDEM_PGTO_STONE", gCodEmpresa, filial, cdPgCred) +
        " AND PG_CRED_ORDEM_PGTO_STONE.SITUACAO = 1 ORDER BY PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM");
    if (rs.eof() || rs["CD_STATUS"].inteiroOu(0) != kOrdemFinalizada) return false;
    const std::string id = rs["ID_ORDEM_STONE"].textoOu("");
    return FinalizadaSemBaixa(EventosTitulo(gCodEmpresa, filial, cdPgCred), id);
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
