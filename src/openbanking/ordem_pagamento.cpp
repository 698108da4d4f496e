// Payment-order refresh and settlement (see ordem_pagamento.h).
#include "openbanking/ordem_pagamento.h"

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/trata_erro.h"
#include "openbanking/falhas.h"
#include "openbanking/finalizacao_sem_baixa.h"
#include "openbanking/json/json.h"
#include "openbanking/stone_banking.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/consultas_financeiras.h"
#include "payables/engines/estorno_baixa.h"
#include "platform/db/recordset.h"
#include "platform/formato_exibicao.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <optional>
#include <regex>
#include <utility>
#include <vector>

namespace ambrel {

using stone::protegido;
using stone::registraFalha;

namespace {

const char* const kRotinaStatus = "StoneBanking_AtualizaStatusOrdemPagamento: ";
const char* const kRotinaBaixa = "GravaBaixaOrdemPgto: ";
const char* const kRotinaValores = "AtualizaOutrosVlrPg_Cred: ";

std::string num(long long n)
{
    return std::to_string(n);
}

// Money as an SQL number, with a point.
std::string valorSql(const Decimal& d)
{
    return d.texto();
}

} // namespace

Decimal ValorCentavos(const ValorJson& v)
{
    if (v.vazio() || v.eNulo()) return Decimal(0);
    if (v.tipo() != ValorJson::Tipo::Numero) throw ErroSistema(13, "Tipo incompatível");
    return v.numero().paraDecimal() * Decimal::deUnidades(1, 2);
}

namespace {

const std::pair<const char*, StatusOrdemPagamento> kStatusOrdem[] = {
    {"CREATED", {1, "CRIADO"}},      {"APPROVED", {2, "APROVADO"}},   {"REJECTED", {3, "REJEITADO"}},
    {"EXPIRED", {4, "EXPIRADO"}},    {"SCHEDULED", {5, "AGENDADO"}},  {"FAILED", {6, "FALHA"}},
    {"CANCELLED", {7, "CANCELADO"}}, {"FINISHED", {8, "FINALIZADO"}}, {"REFUNDED", {9, "DEVOLVIDO"}}};

} // namespace

std::optional<StatusOrdemPagamento> StatusOrdemStone(std::string_view status)
{
    for (const auto& [palavra, s] : kStatusOrdem)
        if (status == palavra) return s;
    return std::nullopt;
}

std::string TextoStatusOrdem(int codigo)
{
    for (const auto& [palavra, s] : kStatusOrdem)
        if (s.codigo == codigo) return s.texto;
    return "";
}

namespace {
// Rejected, expired, failed and cancelled: the bank ended the order without paying.
constexpr int kEncerradaSemPagamento[] = {3, 4, 6, 7};
} // namespace

bool OrdemEncerradaSemPagamento(int codigo)
{
    return std::find(std::begin(kEncerradaSemPagamento), std::end(kEncerradaSemPagamento), codigo) !=
           std::end(kEncerradaSemPagamento);
}

std::string CondicaoOrdemRetemTitulo(const std::string& tabela)
{
    std::string lista;
    for (const int c : kEncerradaSemPagamento)
        lista += (lista.empty() ? "" : ", ") + std::to_string(c);
    return tabela + ".SITUACAO = 1 AND ISNULL(" + tabela + ".CD_STATUS, 0) NOT IN (" + lista + ")";
}

std::string HoraLocalDoBanco(const std::string& finishedAt)
{
    static const std::regex iso(
        R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(Z|z|[+-]\d{2}:?\d{2})$)");
    std::smatch m;
    if (!std::regex_match(finishedAt, m, iso)) return finishedAt;
    std::tm utc{};
    utc.tm_year = std::stoi(m[1]) - 1900;
    utc.tm_mon = std::stoi(m[2]) - 1;
    utc.tm_mday = std::stoi(m[3]);
    utc.tm_hour = std::stoi(m[4]);
    utc.tm_min = std::stoi(m[5]);
    utc.tm_sec = m[6].matched ? std::stoi(m[6]) : 0;
    std::time_t t = timegm(&utc);
    const std::string zona = m[7];
    if (zona != "Z" && zona != "z") {
        const int h = std::stoi(zona.substr(1, 2));
        const int mi = std::stoi(zona.substr(zona.size() - 2));
        const int desvio = (h * 60 + mi) * 60;
        t += zona[0] == '+' ? -desvio : desvio;
    }
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

// Style 120 (yyyy-mm-dd hh:mi:ss) reads the text the same under any login language.
db::Valor ConverteDataServidor(const std::string& dataHora, bool textoSql)
{
    db::Recordset rs;
    if (!AbreRecordset(rs, "", "", "", "", true,
                       "SELECT CONVERT(DATETIME, " + TextoSql(dataHora) + ", 120) AS dtConvertida"))
        return db::Valor(std::string());
    const db::Valor v = rs["dtConvertida"].valor();
    if (v.nulo()) return db::Valor(std::string());
    if (!textoSql) return v;
    return db::Valor(v.dataHora().formata("yyyy-mm-dd hh:nn:ss"));
}

bool AtualizaOutrosVlrPg_Cred(long filial, long cdPgCred, const Decimal& desconto, const Decimal& juros,
                              const Decimal& outrasDespesas)
{
    return protegido<bool>(kRotinaValores, [&]() -> bool {
        if (!(desconto > Decimal(0) || juros > Decimal(0) || outrasDespesas > Decimal(0))) return true;
        const std::string condicao = CondicaoTituloOrdem("PG_CRED", gCodEmpresa, filial, cdPgCred);
        db::Recordset rs;
        if (!AbreRecordset(rs, "PG_CRED", "VLR_DESC, VLR_JUROS, VLR_DESP_OUTR", condicao)) return true;
        const std::pair<const char*, const Decimal*> colunas[] = {
            {"VLR_DESC", &desconto}, {"VLR_JUROS", &juros}, {"VLR_DESP_OUTR", &outrasDespesas}};
        for (const auto& [coluna, novo] : colunas) {
            if (rs[coluna].decimalOu(Decimal(0)) != Decimal(0) || !(*novo > Decimal(0))) continue;
            long long afetadas = 0;
            AtualizaRegistro("PG_CRED", {coluna, "DT_ULT_ALT", "CD_USU"},
                             {valorSql(*novo), FormataDataSql(), num(gCodUsuario)}, condicao, afetadas);
        }
        return true;
    });
}

namespace {

// The first column of a one-row query, null read as 0. A failure is raised: these reads run inside
// transactions, where no error box may wait on the user.
Decimal valorConsulta(const std::string& sql)
{
    db::Recordset rs = AbreConsulta(sql);
    return rs.eof() ? Decimal(0) : rs.campo(size_t{0}).decimalOu(Decimal(0));
}

Decimal naoNegativo(const Decimal& d)
{
    return d < Decimal(0) ? Decimal(0) : d;
}

// BC_CONTAS.CD_CNT of the company's account whose ID_CONTA_STONE is the order's ACCOUNT_ID; 0 when
// there is none.
long long contaPagadora(long long empresa, long filial, long cdPgCred, int16_t cdOrdem)
{
    db::Recordset rs = AbreConsulta(
        "SELECT TOP 1 BC_CONTAS.CD_CNT FROM PG_CRED_ORDEM_PGTO_STONE INNER JOIN BC_CONTAS ON "
        "BC_CONTAS.CD_EMP = PG_CRED_ORDEM_PGTO_STONE.CD_EMP "
        "AND BC_CONTAS.ID_CONTA_STONE = PG_CRED_ORDEM_PGTO_STONE.ACCOUNT_ID WHERE " +
        CondicaoTituloOrdem("PG_CRED_ORDEM_PGTO_STONE", empresa, filial, cdPgCred) +
        " AND PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM = " + num(cdOrdem) + " ORDER BY BC_CONTAS.CD_CNT");
    return rs.eof() ? 0 : rs["CD_CNT"].inteiroOu(0);
}

// Holds the title's row until the transaction ends: on the server no other workstation settles or
// reverses it between the reads that follow and the writes.
void reservaTitulo(long long empresa, long filial, long cdPgCred)
{
    AbreConsulta("SELECT PG_CRED.STS_DP FROM PG_CRED WITH (UPDLOCK, ROWLOCK) WHERE " +
                 CondicaoTituloOrdem("PG_CRED", empresa, filial, cdPgCred));
}

// The title's withheld taxes and returns that its settlements (the bank's or by hand) have not carried
// yet: a settlement of the bank adds them to the amount paid. They are settled once, or a second
// order would pay them again and exceed the balance.
struct RetencoesTitulo {
    Decimal impostos, devolucao;
};

RetencoesTitulo retencoesAbertas(long long empresa, long filial, long cdPgCred)
{
    const std::string titulo = CondicaoTituloOrdem("PG_CRED", empresa, filial, cdPgCred);
    const std::string baixasTitulo = CondicaoTituloOrdem("PG_DEB", empresa, filial, cdPgCred);
    RetencoesTitulo r;
    r.impostos = naoNegativo(
        valorConsulta(
            "SELECT SUM(PG_CRED_IMPOSTO.VLR_IMP) FROM PG_CRED INNER JOIN PG_CRED_IMPOSTO ON "
            "PG_CRED.CD_EMP = PG_CRED_IMPOSTO.CD_EMP AND PG_CRED.CD_FILIAL = PG_CRED_IMPOSTO.CD_FILIAL "
            "AND PG_CRED.CD_PG_CRED = PG_CRED_IMPOSTO.CD_PG_CRED "
            "INNER JOIN GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.CD_CTR WHERE " +
            titulo) -
        valorConsulta("SELECT SUM(PG_DEB.VL_IMP) FROM PG_DEB WHERE " + baixasTitulo));
    r.devolucao =
        naoNegativo(valorConsulta("SELECT PG_CRED.VLR_DEVOLUCAO FROM PG_CRED WHERE " + titulo) -
                    valorConsulta("SELECT SUM(PG_DEB.VLR_DEVOLUCAO) FROM PG_DEB WHERE " + baixasTitulo));
    return r;
}

} // namespace

bool GravaBaixaOrdemPgto(long filial, long cdPgCred, int16_t cdOrdem, const DataHora& dtPagamento,
                         const Decimal& valorPago, const Decimal& desconto, const Decimal& juros)
{
    bool transacao = false;
    std::optional<CaixasAdiadas> adiadas;
    try {
        const long long cdCnt = contaPagadora(gCodEmpresa, filial, cdPgCred, cdOrdem);
        if (cdCnt == 0) {
            registraFalha(kRotinaBaixa, "Erro ao obter código da conta bancária");
            return false;
        }

        adiadas.emplace();
        gConexao.iniciaTransacao();
        transacao = true;
        reservaTitulo(gCodEmpresa, filial, cdPgCred);
        const RetencoesTitulo retencoes = retencoesAbertas(gCodEmpresa, filial, cdPgCred);
        const Decimal& impostos = retencoes.impostos;
        const Decimal& devolucao = retencoes.devolucao;

        db::Recordset baixas;
        for (const char* c : {"Cd_Filial", "Cd_Pg_Cred"})
            baixas.acrescentaCampo(c, db::TipoCampo::Decimal);
        baixas.acrescentaCampo("Dt_Pagto", db::TipoCampo::DataHora);
        for (const char* c : {"Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp", "Vlr_Devo", "Cd_Hist", "Cd_Doc",
                              "Cd_Cnt", "Cd_Dp_Lanc"})
            baixas.acrescentaCampo(c, db::TipoCampo::Decimal);
        baixas.acrescentaCampo("Hist", db::TipoCampo::Texto, 150);
        baixas.abre();
        baixas.addNew();
        baixas["Cd_Filial"] = db::Valor(static_cast<long long>(filial));
        baixas["Cd_Pg_Cred"] = db::Valor(static_cast<long long>(cdPgCred));
        baixas["Dt_Pagto"] = db::Valor(dtPagamento);
        baixas["Vlr_Pgto"] = db::Valor(valorPago + desconto + impostos + devolucao - juros);
        baixas["Vlr_Juros"] = db::Valor(juros);
        baixas["Vlr_Desc"] = db::Valor(desconto);
        baixas["Vlr_Imp"] = db::Valor(impostos);
        baixas["Vlr_Devo"] = db::Valor(devolucao);
        baixas["Cd_Hist"] = db::Valor(1LL);
        baixas["Cd_Doc"] = db::Valor(static_cast<long long>(BuscaCodigoDocumento(1, false)));
        baixas["Cd_Cnt"] = db::Valor(cdCnt);
        baixas["Hist"] = db::Valor(std::string());
        baixas.update();
        baixas.moveFirst();

        db::Recordset cheques;
        for (const char* c : {"Cd_Filial", "Nr_Chq"})
            cheques.acrescentaCampo(c, db::TipoCampo::Decimal);
        cheques.acrescentaCampo("Serie_Chq", db::TipoCampo::Texto, 15);
        for (const char* c : {"Ano_Chq", "Cd_Cnt"})
            cheques.acrescentaCampo(c, db::TipoCampo::Decimal);
        cheques.acrescentaCampo("Dt_Pagto", db::TipoCampo::DataHora);
        cheques.acrescentaCampo("Vlr_Chq", db::TipoCampo::Decimal);
        cheques.abre();

        // The withheld taxes are part of the settled amount already (Vlr_Pgto): copied to the title's
        // other expenses as well they would raise its balance again, leaving a title settled in full
        // with the tax still open. Only the bank's discount and interest are copied.
        const bool gravada = GeraBaixaDuplicatas(baixas, cheques, filial, 0, 0, "", 0) &&
                             AtualizaOutrosVlrPg_Cred(filial, cdPgCred, desconto, juros, Decimal(0));
        transacao = false;
        if (!gravada) {
            gConexao.desfaz();
            adiadas->solta();
            return false;
        }
        gConexao.confirma();
        adiadas->solta();
        return true;
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const ErroSistema*>(&e);
        registraFalha(kRotinaBaixa, erro ? erro->descricao() : std::string(e.what()));
        if (transacao) {
            try {
                gConexao.desfaz();
            } catch (const std::exception&) {
            }
        }
        if (adiadas) adiadas->solta();
        return false;
    }
}

namespace {

// One status change that a refresh writes: the order, the status the caller read, the bank's status
// with its event line and, for a finished order, the bank's amounts and finish time.
struct MudancaOrdem {
    int16_t empresa = 0;
    int16_t filial = 0;
    long titulo = 0;
    int16_t ordem = 0;
    int16_t statusAtual = 0;
    StatusOrdemPagamento status{};
    std::string idOrdem;
    std::string evento;
    Decimal pago, desconto, juros;
    DataHora dtPagamento;
    std::string dtPagamentoSql; // "yyyy-mm-dd hh:mm:ss" as the server converted it
};

std::string chaveOrdem(const MudancaOrdem& m)
{
    return CondicaoTituloOrdem("PG_CRED_ORDEM_PGTO_STONE", m.empresa, m.filial, m.titulo) +
           " AND PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM = " + num(m.ordem);
}

// The engines break their messages with CR LF; a log entry is one line.
std::string umaLinha(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    std::string r;
    for (char c : s)
        if (c != ' ' || r.empty() || r.back() != ' ') r += c;
    return r;
}

// The settlement that the order's finish wrote, while it is still the title's last settlement: paid
// on the order's DT_PGTO date, from the order's paying account, for the amount the bank paid (the
// settled value with the discount, taxes and returns taken out and the interest put back, as
// GravaBaixaOrdemPgto wrote it). Its CD_DP_LANC, or none with the reason in `motivo`. A settlement
// made since (by hand, on the same day and account) is not taken for the order's. `nadaADevolver` is
// set when the title holds no settlement of the order: the order recorded none, or the title has none.
std::optional<long long> baixaDaOrdem(const MudancaOrdem& m, std::string& motivo, bool& nadaADevolver)
{
    nadaADevolver = false;
    db::Recordset ordem =
        AbreConsulta("SELECT VLR_AMOUNT, DT_PGTO FROM PG_CRED_ORDEM_PGTO_STONE WHERE " + chaveOrdem(m));
    if (ordem.eof() || ordem["VLR_AMOUNT"].nulo() || ordem["DT_PGTO"].nulo()) {
        nadaADevolver = true;
        return std::nullopt;
    }
    // An order finished without its settlement settled nothing: a settlement typed since for what the
    // bank paid is the user's, reversed by the user (the title screen says so while it stays).
    if (FinalizadaSemBaixa(EventosTitulo(m.empresa, m.filial, m.titulo), m.idOrdem)) {
        nadaADevolver = true;
        return std::nullopt;
    }
    db::Recordset ultima =
        AbreConsulta("SELECT TOP 1 CD_DP_LANC, DT_PAG, CD_CNT, VL_PGTO, VL_JUR, VL_DESC, VL_IMP, "
                     "VLR_DEVOLUCAO FROM PG_DEB WHERE " +
                     CondicaoTituloOrdem("PG_DEB", m.empresa, m.filial, m.titulo) + " ORDER BY CD_DP_LANC DESC");
    if (ultima.eof()) {
        nadaADevolver = true;
        return std::nullopt;
    }
    const long long lanc = ultima["CD_DP_LANC"].inteiro();
    const Decimal pago = ultima["VL_PGTO"].decimalOu(Decimal(0)) + ultima["VL_JUR"].decimalOu(Decimal(0)) -
                         ultima["VL_DESC"].decimalOu(Decimal(0)) - ultima["VL_IMP"].decimalOu(Decimal(0)) -
                         ultima["VLR_DEVOLUCAO"].decimalOu(Decimal(0));
    if (ultima["DT_PAG"].nulo() ||
        ultima["DT_PAG"].dataHora().soData() != ordem["DT_PGTO"].dataHora().soData() ||
        ultima["CD_CNT"].inteiroOu(0) != contaPagadora(m.empresa, m.filial, m.titulo, m.ordem) ||
        pago != ordem["VLR_AMOUNT"].decimal()) {
        motivo = "a última baixa da duplicata (nº " + num(lanc) + ") não é a da ordem";
        return std::nullopt;
    }
    // As on the settlement screen, a settlement in a period the accounting closed is not taken back
    // (the check is asked quietly: the log says it).
    if (ExisteBloqueioContabil(ultima["DT_PAG"].dataHora(), m.filial, "", 1, false)) {
        motivo = "a data da baixa nº " + num(lanc) + " está bloqueada pela contabilidade";
        return std::nullopt;
    }
    return lanc;
}

// A refund with nothing to take back: the title's status follows what it holds, open (0) without a
// settlement, and with settlements as the settlement engine sets it, settled (1) at a balance of 0 and
// partly settled (2) otherwise. A title cancelled, or with the bank's collection (CNAB), keeps its
// status.
void reabreTitulo(const MudancaOrdem& m)
{
    const std::string titulo = CondicaoTituloOrdem("PG_CRED", m.empresa, m.filial, m.titulo);
    db::Recordset t = AbreConsulta("SELECT STS_DP, SLD_DP FROM PG_CRED WHERE " + titulo);
    if (t.eof()) return;
    const long long sts = t["STS_DP"].inteiroOu(-1);
    if (sts != 0 && sts != 1 && sts != 2 && sts != 8) return; // 8: "ORDEM DE PAGAMENTO"
    db::Recordset baixa = AbreConsulta("SELECT TOP 1 CD_DP_LANC FROM PG_DEB WHERE " +
                                       CondicaoTituloOrdem("PG_DEB", m.empresa, m.filial, m.titulo));
    // A title with settlements and no readable balance stops the refresh (logged; the next one retries).
    const char* status = baixa.eof() ? "0" : t["SLD_DP"].decimal().zero() ? "1" : "2";
    long long afetadas = 0;
    AtualizaRegistro("PG_CRED", {"STS_DP"}, {status}, titulo, afetadas);
}

std::string semEstorno(const MudancaOrdem& m, const std::string& motivo)
{
    return "Ordem de Pagamento de ID " + m.idOrdem + " devolvida sem estorno da baixa (" + motivo +
           "); a baixa, se houver, deve ser estornada pela exclusão de baixa";
}

// The most a money column holds (SQL Server's MONEY).
const Decimal& maiorValorMonetario()
{
    static const Decimal maior = *Decimal::deTexto("922337203685477.5807");
    return maior;
}

// Why the bank's answer for a finished order can be no payment, as the settlement refuses it: an
// amount missing, 0 or negative, a negative discount or interest, a fraction of a cent, a figure
// beyond what the money columns hold, or a settlement that would carry nothing (the interest above
// what was paid). Asked before the finish is weighed against the title, so such an answer writes
// nothing, above the balance or on a locked day as well, and the next refresh reads the order again.
// None when the answer can be a payment.
std::optional<std::string> respostaSemPagamento(const MudancaOrdem& m, const RetencoesTitulo& r)
{
    const std::pair<const char*, const Decimal*> valores[] = {
        {"valor pago", &m.pago}, {"desconto", &m.desconto}, {"juros e multa", &m.juros}};
    for (const auto& [nome, v] : valores) {
        const std::string figura = std::string(nome) + " " + v->texto();
        if (v->negativo()) return figura + " negativo";
        if (v->arredondado(2) != *v) return figura + " com fração de centavo";
        if (*v > maiorValorMonetario()) return figura + " acima do que a coluna de valor comporta";
    }
    if (m.pago.zero()) return std::string("valor pago ausente ou zero");
    const Decimal baixa = m.pago + m.desconto + r.impostos + r.devolucao - m.juros;
    if (baixa <= Decimal(0)) return "juros e multa de " + m.juros.texto() + " acima do valor pago";
    if (baixa > maiorValorMonetario())
        return "baixa de " + baixa.texto() + " acima do que a coluna de valor comporta";
    return std::nullopt;
}

// Why the settlement of a finished order cannot be written, with the figures that stood: the title
// is cancelled; the amount paid is above what the title could take (the settled amount, with the
// discount, taxes and returns the settlement adds, against the balance, as the settlement engine
// compares them; nothing when the balance is 0); or the payment day is under the bank-reconciliation
// or the branch's accounting lock. With it, the bank's interest and discount and the settlements of the
// payment day and later that the title holds. None
// when it may be written, and for a title not found, which the settlement refuses and the next
// refresh tries again. Read inside the refresh's transaction, with the title held.
std::optional<FinalizacaoSemBaixa> motivoSemBaixa(const MudancaOrdem& m, const RetencoesTitulo& r)
{
    db::Recordset t = AbreConsulta("SELECT PG_CRED.STS_DP FROM PG_CRED WHERE " +
                                   CondicaoTituloOrdem("PG_CRED", m.empresa, m.filial, m.titulo));
    if (t.eof()) return std::nullopt;
    FinalizacaoSemBaixa f;
    f.pago = m.pago;
    if (t["STS_DP"].inteiroOu(0) == 3) {
        f.motivo = MotivoSemBaixa::TituloCancelado;
        return f; // nothing ends its warning: the settlements of the day are not needed
    }
    const Decimal baixa = m.pago + m.desconto + r.impostos + r.devolucao - m.juros;
    const Decimal saldo = BuscaSaldoDuplicata(m.filial, m.titulo);
    if (saldo <= Decimal(0) || baixa > saldo) {
        f.motivo = MotivoSemBaixa::AcimaDoSaldo;
        f.saldo = naoNegativo(saldo);
        // What the title could take of the payment: the figure the amount paid was compared with.
        f.liquido = f.saldo.zero() ? Decimal(0) : saldo - (baixa - m.pago);
    } else if (ExisteBloqueioConciliacao(m.dtPagamento.soData().textoBr())) {
        f.motivo = MotivoSemBaixa::ConciliacaoBloqueada;
    } else if (ExisteBloqueioContabil(m.dtPagamento, m.filial, "", 1, false)) { // asked quietly
        f.motivo = MotivoSemBaixa::ContabilidadeBloqueada;
    } else {
        return std::nullopt;
    }
    f.juros = m.juros;
    f.desconto = m.desconto;
    for (const BaixaLida& b : BaixasTitulo(m.empresa, m.filial, m.titulo))
        if (b.dia >= m.dtPagamento.soData()) f.anteriores.push_back(b);
    return f;
}

enum class Desfecho {
    Nada,            // another workstation changed the order's status first: nothing written
    Gravado,         // status and event written, with what goes with them
    BaixaFalhou,     // the finished order's settlement failed: nothing written
    EstornoRecusado, // the refund's reversal was refused: nothing written
};

// One transaction. It begins by claiming the order row: CD_STATUS is set only where it still holds
// the status the caller read, so a status read twice, an answer the bank gave before another
// workstation's change, or a second workstation finds nothing to claim and writes nothing. Then the
// settlement (finished, once per order) or the reversal (refunded, when `estorna`), the order's
// columns and the event. `aviso` receives what the log says once the transaction has ended.
Desfecho gravaMudanca(const MudancaOrdem& m, bool estorna, std::string& aviso, std::string& avisoUnico)
{
    // The claim holds the order row until its transaction ends: the boxes wait until then (every
    // way out below ends the transaction before this goes).
    CaixasAdiadas adiadas;
    gConexao.iniciaTransacao();
    try {
        const std::string chave = chaveOrdem(m);
        std::vector<std::string> eventos{m.evento};
        bool tomada = false;
        long long afetadas = 0;
        AtualizaRegistro(
            "PG_CRED_ORDEM_PGTO_STONE", {"CD_STATUS", "DT_ULT_ALT"}, {num(m.status.codigo), "GETDATE()"},
            chave + " AND ISNULL(PG_CRED_ORDEM_PGTO_STONE.CD_STATUS, 0) = " + num(m.statusAtual), afetadas);
        if (afetadas == 0) {
            gConexao.desfaz();
            return Desfecho::Nada;
        }
        if (m.status.codigo == kOrdemFinalizada) {
            // An order that finished before (its amount or finish time written) has its settlement
            // already: a later FINISHED, after a refund or a status that came back, pays nothing again.
            db::Recordset ordem =
                AbreConsulta("SELECT VLR_AMOUNT, DT_PGTO FROM PG_CRED_ORDEM_PGTO_STONE WHERE " + chave);
            if (!ordem.eof() && (!ordem["VLR_AMOUNT"].nulo() || !ordem["DT_PGTO"].nulo())) {
                aviso =
                    "Ordem de Pagamento de ID " + m.idOrdem +
                    " finalizada com baixa já registrada (VLR_AMOUNT " +
                    (ordem["VLR_AMOUNT"].nulo() ? std::string("nulo") : ordem["VLR_AMOUNT"].texto()) +
                    ", DT_PGTO " +
                    (ordem["DT_PGTO"].nulo() ? std::string("nula")
                                             : ordem["DT_PGTO"].dataHora().formata("dd/mm/yyyy hh:nn:ss")) +
                    "): nenhuma baixa gerada";
            } else {
                reservaTitulo(m.empresa, m.filial, m.titulo);
                const RetencoesTitulo retencoes = retencoesAbertas(m.empresa, m.filial, m.titulo);
                if (const std::optional<std::string> porque = respostaSemPagamento(m, retencoes)) {
                    gConexao.desfaz();
                    aviso = "Ordem de Pagamento de ID " + m.idOrdem +
                            " finalizada com uma resposta que não é pagamento (" + *porque +
                            "): nada gravado, a ordem será lida de novo";
                    return Desfecho::BaixaFalhou;
                }
                // A paying account the company lacks is refused by the settlement, and retried.
                const std::optional<FinalizacaoSemBaixa> semBaixa =
                    contaPagadora(m.empresa, m.filial, m.titulo, m.ordem) == 0 ? std::nullopt
                                                                             : motivoSemBaixa(m, retencoes);
                if (semBaixa) {
                    // The bank paid and the program cannot settle it: nothing is settled, and the payment
                    // is recorded (its amount and finish time, so no later refresh settles it) with
                    // events that say why and what stood. The title screen says it each time it shows
                    // the title, until the user's settlements match it.
                    eventos = EventosFinalizadaSemBaixa(m.idOrdem, m.dtPagamento, *semBaixa);
                    aviso = "Ordem de Pagamento de ID " + m.idOrdem + " finalizada sem baixa: " +
                            eventos.front().substr(InicioEventoSemBaixa(m.idOrdem).size() + 3);
                } else if (!GravaBaixaOrdemPgto(m.filial, m.titulo, m.ordem, m.dtPagamento, m.pago,
                                                m.desconto, m.juros)) {
                    gConexao.desfaz();
                    return Desfecho::BaixaFalhou;
                }
                // Style 120 names the literal's order: a session under SET DATEFORMAT dmy (MSDE) would
                // read a plain 'yyyy-mm-dd' as year, day, month.
                AtualizaRegistro(
                    "PG_CRED_ORDEM_PGTO_STONE", {"VLR_AMOUNT", "DT_PGTO"},
                    {valorSql(m.pago), "CONVERT(DATETIME, " + TextoSql(m.dtPagamentoSql) + ", 120)"}, chave,
                    afetadas);
                tomada = semBaixa.has_value();
            }
        } else if (m.status.codigo == kOrdemDevolvida && estorna) {
            // The money came back to the account: the order's settlement is taken back, by the same
            // reversal as the settlement screen's, when it is still the title's last; otherwise the
            // user reverses it there.
            reservaTitulo(m.empresa, m.filial, m.titulo);
            std::string motivo;
            bool nadaADevolver = false;
            const std::optional<long long> lanc = baixaDaOrdem(m, motivo, nadaADevolver);
            if (nadaADevolver) {
                reabreTitulo(m);
            } else if (lanc) {
                bool estornada = false;
                try {
                    estornada = ExcluiBaixa(m.filial, m.titulo, static_cast<long>(*lanc), 0, 1, 1, 0);
                    if (!estornada) motivo = "o estorno da baixa nº " + num(*lanc) + " não foi concluído";
                } catch (const ErroJaMostrado&) {
                    throw; // another station's lock: the dialog undid the transaction, nothing goes on
                } catch (const ErroSistema& e) {
                    motivo = "estorno da baixa nº " + num(*lanc) + " recusado: " + umaLinha(e.descricao());
                }
                if (!estornada) {
                    gConexao.desfaz();
                    aviso = semEstorno(m, motivo);
                    return Desfecho::EstornoRecusado;
                }
            } else {
                aviso = semEstorno(m, motivo);
            }
        }
        const std::string condicaoEventos = "CD_EMP = " + num(m.empresa) +
                                            " AND CD_FILIAL = " + num(m.filial) +
                                            " AND CD_PG_CRED = " + num(m.titulo);
        for (const std::string& evento : eventos) {
            const auto sequencia = static_cast<int16_t>(
                Decimal::deTexto(GeraSequencia("PG_CRED_OCORR_STONE", "CD_PG_CRED_OCORR", condicaoEventos))
                    .value_or(Decimal(0))
                    .paraInteiro());
            IncluiRegistro(
                "PG_CRED_OCORR_STONE",
                {"CD_EMP", "CD_FILIAL", "CD_PG_CRED", "CD_PG_CRED_OCORR", "DESCRICAO", "CD_USU", "DT_CAD"},
                {num(m.empresa), num(m.filial), num(m.titulo), num(sequencia), TextoSql(evento),
                 num(gCodUsuario), "GETDATE()"});
        }
        // A settlement that stood and is taken as the record of the payment is said by this display,
        // the one that records the finish: no other refresh records it again.
        const std::string unico = tomada ? AvisoBaixaTomada(m.empresa, m.filial, m.titulo, m.ordem) : "";
        gConexao.confirma();
        avisoUnico = unico;
        return Desfecho::Gravado;
    } catch (...) {
        try {
            gConexao.desfaz();
        } catch (const std::exception&) {
        }
        throw;
    }
}

} // namespace

int StoneBanking_AtualizaStatusOrdemPagamento(const std::string& token, const std::string& idOrdemStone,
                                              int16_t empresa, int16_t filial, long cdPgCred, int16_t cdOrdem,
                                              int16_t statusAtual, std::string* avisoUnico)
{
    if (avisoUnico) avisoUnico->clear();
    if (token.empty()) return 0;
    return protegido<int>(kRotinaStatus, [&]() -> int {
        const RespostaStone resposta = GetResponse(token, "ORDEM PAGAMENTO", idOrdemStone, "");
        if (!resposta) throw ErroSistema(91, "A requisição à ordem de pagamento não foi feita");
        if (resposta->status != 200) {
            registraFalha(kRotinaStatus,
                          "Endpoint de ORDEM PAGAMENTO retornando " + std::to_string(resposta->status));
            return resposta->status;
        }
        const ValorJson ordem = JsonParse(resposta->texto);
        if (ordem.tipo() != ValorJson::Tipo::Objeto)
            throw ErroSistema(424, "A resposta da ordem de pagamento não é um objeto");
        const ValorJson& palavra = ordem.Item("status");
        const auto status =
            palavra.tipo() == ValorJson::Tipo::Texto ? StatusOrdemStone(palavra.comoTexto()) : std::nullopt;
        if (!status) {
            registraFalha(kRotinaStatus, "falha ao obter status de Ordem de Pagamento");
            return 400;
        }
        if (status->codigo == statusAtual) return 200;

        MudancaOrdem m;
        m.empresa = empresa;
        m.filial = filial;
        m.titulo = cdPgCred;
        m.ordem = cdOrdem;
        m.statusAtual = statusAtual;
        m.status = *status;
        m.idOrdem = idOrdemStone;
        if (status->codigo == kOrdemFinalizada) {
            // A finished order is settled on the bank's own amounts only: without "details" it is
            // left for a later refresh.
            const ValorJson& detalhes = ordem.Item("details");
            if (detalhes.tipo() != ValorJson::Tipo::Objeto)
                throw ErroSistema(424, "Ordem finalizada sem o objeto details");
            m.juros =
                ValorCentavos(detalhes.Item("interest_value")) + ValorCentavos(detalhes.Item("fine_value"));
            m.desconto = ValorCentavos(detalhes.Item("discount_value"));
            m.pago = ValorCentavos(ordem.Item("amount"));
            // SQL Server reads an empty text as 1900-01-01: an order without a readable finish time
            // settles nothing and is read again at the next refresh.
            const ValorJson& fim = ordem.Item("finished_at");
            static const std::regex comecaPorData(R"(^\d{4}-\d{2}-\d{2}([T ].*)?$)");
            if (fim.tipo() != ValorJson::Tipo::Texto || !std::regex_match(fim.comoTexto(), comecaPorData))
                throw ErroSistema(13, "Ordem finalizada sem data de pagamento legível (finished_at): '" +
                                          (fim.tipo() == ValorJson::Tipo::Texto ? fim.comoTexto() : "") +
                                          "'");
            const std::string finalizada = HoraLocalDoBanco(fim.comoTexto());
            const db::Valor data = ConverteDataServidor(finalizada, false);
            if (data.nulo() || data.texto().empty())
                throw ErroSistema(13, "Data de pagamento inválida: " + finalizada);
            m.dtPagamento = data.dataHora();
            m.dtPagamentoSql = ConverteDataServidor(finalizada, true).texto();
            m.evento = "ORDEM DE PAGAMENTO DE ID " + idOrdemStone + " REALIZADA - " + status->texto;
        } else {
            m.evento =
                "STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID " + idOrdemStone + " - " + status->texto;
        }

        std::string aviso, unico;
        Desfecho desfecho = gravaMudanca(m, true, aviso, unico);
        // A refused reversal leaves the refund recorded on its own: status and event, the settlement
        // and the title's status as they are.
        if (desfecho == Desfecho::EstornoRecusado) {
            std::string nenhum;
            desfecho = gravaMudanca(m, false, nenhum, unico);
        }
        if (avisoUnico) *avisoUnico = unico;
        if (desfecho == Desfecho::BaixaFalhou) {
            if (!aviso.empty()) registraFalha(kRotinaStatus, aviso);
            return 400;
        }
        if (desfecho == Desfecho::Gravado && !aviso.empty()) registraFalha(kRotinaStatus, aviso);
        return 200;
    });
}

} // namespace ambrel
