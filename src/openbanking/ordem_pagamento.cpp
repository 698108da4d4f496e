// Payment-order refresh and settlement (see ordem_pagamento.h).
#include "openbanking/ordem_pagamento.h"

#include "data/caixas_adiadas.h"
#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "openbanking/falhas.h"
#include "openbanking/json/json.h"
#include "openbanking/stone_banking.h"
#include "payables/engines/baixa_duplicatas.h"
#include "payables/engines/consultas_financeiras.h"
#include "platform/db/recordset.h"

#include <ctime>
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

std::string condicaoTitulo(const std::string& tabela, long long empresa, long filial, long cdPgCred)
{
    return tabela + ".CD_EMP = " + num(empresa) + " AND " + tabela + ".CD_FILIAL = " + num(filial) + " AND " +
           tabela + ".CD_PG_CRED = " + num(cdPgCred);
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

std::optional<StatusOrdemPagamento> StatusOrdemStone(std::string_view status)
{
    static const std::pair<const char*, StatusOrdemPagamento> tabela[] = {
        {"CREATED", {1, "CRIADO"}},      {"APPROVED", {2, "APROVADO"}},   {"REJECTED", {3, "REJEITADO"}},
        {"EXPIRED", {4, "EXPIRADO"}},    {"SCHEDULED", {5, "AGENDADO"}},  {"FAILED", {6, "FALHA"}},
        {"CANCELLED", {7, "CANCELADO"}}, {"FINISHED", {8, "FINALIZADO"}}, {"REFUNDED", {9, "DEVOLVIDO"}}};
    for (const auto& [palavra, s] : tabela)
        if (status == palavra) return s;
    return std::nullopt;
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
        const std::string condicao = condicaoTitulo("PG_CRED", gCodEmpresa, filial, cdPgCred);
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

bool GravaBaixaOrdemPgto(long filial, long cdPgCred, int16_t cdOrdem, const DataHora& dtPagamento,
                         const Decimal& valorPago, const Decimal& desconto, const Decimal& juros)
{
    bool transacao = false;
    std::optional<CaixasAdiadas> adiadas;
    try {
        const db::Valor conta =
            BuscaValorCampo("PG_CRED_ORDEM_PGTO_STONE INNER JOIN BC_CONTAS ON BC_CONTAS.CD_EMP = "
                            "PG_CRED_ORDEM_PGTO_STONE.CD_EMP "
                            "AND BC_CONTAS.ID_CONTA_STONE = PG_CRED_ORDEM_PGTO_STONE.ACCOUNT_ID",
                            "BC_CONTAS.CD_CNT",
                            condicaoTitulo("PG_CRED_ORDEM_PGTO_STONE", gCodEmpresa, filial, cdPgCred) +
                                " AND PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM = " + num(cdOrdem));
        const long long cdCnt = conta.nulo() ? 0 : conta.decimal().paraInteiro();
        if (cdCnt == 0) {
            registraFalha(kRotinaBaixa, "Erro ao obter código da conta bancária");
            return false;
        }
        const Decimal impostos =
            BuscaValorCampo("PG_CRED INNER JOIN PG_CRED_IMPOSTO ON PG_CRED.CD_EMP = PG_CRED_IMPOSTO.CD_EMP "
                            "AND PG_CRED.CD_FILIAL = PG_CRED_IMPOSTO.CD_FILIAL "
                            "AND PG_CRED.CD_PG_CRED = PG_CRED_IMPOSTO.CD_PG_CRED "
                            "INNER JOIN GLB_IMPOSTOS ON PG_CRED_IMPOSTO.CD_IMP = GLB_IMPOSTOS.CD_CTR",
                            "SUM(PG_CRED_IMPOSTO.VLR_IMP)",
                            condicaoTitulo("PG_CRED", gCodEmpresa, filial, cdPgCred))
                .decimalOu(Decimal(0));
        const Decimal devolucao = BuscaValorCampo("PG_CRED", "VLR_DEVOLUCAO",
                                                  condicaoTitulo("PG_CRED", gCodEmpresa, filial, cdPgCred))
                                      .decimalOu(Decimal(0));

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

        adiadas.emplace();
        gConexao.iniciaTransacao();
        transacao = true;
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

int StoneBanking_AtualizaStatusOrdemPagamento(const std::string& token, const std::string& idOrdemStone,
                                              int16_t empresa, int16_t filial, long cdPgCred, int16_t cdOrdem,
                                              int16_t statusAtual)
{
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

        const std::string chaveOrdem = condicaoTitulo("PG_CRED_ORDEM_PGTO_STONE", empresa, filial, cdPgCred) +
                                       " AND PG_CRED_ORDEM_PGTO_STONE.CD_PG_CRED_ORDEM = " + num(cdOrdem);
        std::vector<std::string> nomes{"CD_STATUS", "DT_ULT_ALT"};
        std::vector<std::string> valores{num(status->codigo), "GETDATE()"};
        std::string evento;
        Decimal pago, desconto, juros;
        std::optional<DataHora> dtPagamento;
        if (status->codigo == kOrdemFinalizada) {
            // A finished order is settled on the bank's own amounts only: without "details" it is
            // left for a later refresh.
            const ValorJson& detalhes = ordem.Item("details");
            if (detalhes.tipo() != ValorJson::Tipo::Objeto)
                throw ErroSistema(424, "Ordem finalizada sem o objeto details");
            juros =
                ValorCentavos(detalhes.Item("interest_value")) + ValorCentavos(detalhes.Item("fine_value"));
            desconto = ValorCentavos(detalhes.Item("discount_value"));
            pago = ValorCentavos(ordem.Item("amount"));
            // SQL Server reads an empty text as 1900-01-01: an order without a readable finish time
            // settles nothing and is read again at the next refresh.
            const ValorJson& fim = ordem.Item("finished_at");
            static const std::regex comecaPorData(R"(^\d{4}-\d{2}-\d{2}([T ].*)?$)");
            if (fim.tipo() != ValorJson::Tipo::Texto || !std::regex_match(fim.comoTexto(), comecaPorData))
                throw ErroSistema(13, "Ordem finalizada sem data de pagamento legível (finished_at): '" +
                                          (fim.tipo() == ValorJson::Tipo::Texto ? fim.comoTexto() : "") + "'");
            const std::string finalizada = HoraLocalDoBanco(fim.comoTexto());
            const db::Valor data = ConverteDataServidor(finalizada, false);
            if (data.nulo() || data.texto().empty())
                throw ErroSistema(13, "Data de pagamento inválida: " + finalizada);
            dtPagamento = data.dataHora();
            nomes.insert(nomes.end(), {"VLR_AMOUNT", "DT_PGTO"});
            // Style 120 names the literal's order: a session under SET DATEFORMAT dmy (MSDE) would read a
            // plain 'yyyy-mm-dd' as year, day, month.
            valores.insert(valores.end(),
                           {valorSql(pago), "CONVERT(DATETIME, " +
                                                TextoSql(ConverteDataServidor(finalizada, true).texto()) + ", 120)"});
            evento = "ORDEM DE PAGAMENTO DE ID " + idOrdemStone + " REALIZADA - " + status->texto;
        } else {
            evento = "STATUS ATUALIZADO DA ORDEM DE PAGAMENTO DE ID " + idOrdemStone + " - " + status->texto;
        }

        // The claim holds the order row until its transaction ends: the boxes wait until then (every
        // way out below ends the transaction before this goes).
        CaixasAdiadas adiadas;
        gConexao.iniciaTransacao();
        try {
            // The claim: only a refresh that still finds another status stored goes on.
            long long afetadas = 0;
            AtualizaRegistro("PG_CRED_ORDEM_PGTO_STONE", nomes, valores,
                             chaveOrdem +
                                 " AND (PG_CRED_ORDEM_PGTO_STONE.CD_STATUS IS NULL OR "
                                 "PG_CRED_ORDEM_PGTO_STONE.CD_STATUS <> " +
                                 num(status->codigo) + ")",
                             afetadas);
            if (afetadas == 0) {
                gConexao.desfaz();
                return 200;
            }
            if (status->codigo == kOrdemFinalizada &&
                !GravaBaixaOrdemPgto(filial, cdPgCred, cdOrdem, *dtPagamento, pago, desconto, juros)) {
                gConexao.desfaz();
                return 400;
            }
            const std::string condicaoEventos = "CD_EMP = " + num(empresa) +
                                                " AND CD_FILIAL = " + num(filial) +
                                                " AND CD_PG_CRED = " + num(cdPgCred);
            const auto sequencia = static_cast<int16_t>(
                Decimal::deTexto(GeraSequencia("PG_CRED_OCORR_STONE", "CD_PG_CRED_OCORR", condicaoEventos))
                    .value_or(Decimal(0))
                    .paraInteiro());
            IncluiRegistro(
                "PG_CRED_OCORR_STONE",
                {"CD_EMP", "CD_FILIAL", "CD_PG_CRED", "CD_PG_CRED_OCORR", "DESCRICAO", "CD_USU", "DT_CAD"},
                {num(empresa), num(filial), num(cdPgCred), num(sequencia), TextoSql(evento), num(gCodUsuario),
                 "GETDATE()"});
            if (status->codigo == kOrdemDevolvida)
                AtualizaRegistro("PG_CRED", {"STS_DP"}, {"0"},
                                 condicaoTitulo("PG_CRED", empresa, filial, cdPgCred), afetadas);
            gConexao.confirma();
            return 200;
        } catch (...) {
            try {
                gConexao.desfaz();
            } catch (const std::exception&) {
            }
            throw;
        }
    });
}

} // namespace ambrel
