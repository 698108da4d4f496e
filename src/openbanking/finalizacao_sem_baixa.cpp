// The record of a finish without settlement, in the title's order events (see finalizacao_sem_baixa.h).
#include "openbanking/finalizacao_sem_baixa.h"

#include "data/consultas.h"
#include "platform/db/recordset.h"
#include "platform/formato_exibicao.h"

#include <regex>

namespace ambrel {

namespace {

// The events of the title are read and compared in upper case, as they are stored.
std::string prefixoOrdem(const std::string& idOrdem)
{
    return MaiusculasSql("ORDEM DE PAGAMENTO DE ID " + idOrdem);
}

std::string inicioBaixasAnteriores(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - BAIXAS DE ";
}

// Characters, not bytes: the server column's width counts characters.
size_t caracteres(const std::string& s)
{
    size_t n = 0;
    for (const unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

constexpr size_t kLarguraEvento = 157;

bool comeca(const std::string& texto, const std::string& inicio)
{
    return texto.rfind(inicio, 0) == 0;
}

std::optional<Decimal> valorLido(const std::string& texto)
{
    return Decimal::deTextoBr(texto);
}

} // namespace

std::string CondicaoTituloOrdem(const std::string& tabela, long long empresa, long filial, long cdPgCred)
{
    return tabela + ".CD_EMP = " + std::to_string(empresa) + " AND " + tabela +
           ".CD_FILIAL = " + std::to_string(filial) + " AND " + tabela +
           ".CD_PG_CRED = " + std::to_string(cdPgCred);
}

std::string ValorBr(const Decimal& d)
{
    return Formata(db::Valor(d), "standard");
}

std::vector<BaixaLida> BaixasTitulo(long long empresa, long filial, long cdPgCred)
{
    std::vector<BaixaLida> r;
    db::Recordset rs = AbreConsulta("SELECT PG_DEB.CD_DP_LANC, PG_DEB.DT_PAG, PG_DEB.VL_PGTO, PG_DEB.VL_JUR, "
                                    "PG_DEB.VL_DESC, PG_DEB.VL_IMP, PG_DEB.VLR_DEVOLUCAO FROM PG_DEB WHERE " +
                                    CondicaoTituloOrdem("PG_DEB", empresa, filial, cdPgCred) +
                                    " ORDER BY PG_DEB.CD_DP_LANC");
    for (; !rs.eof(); rs.moveNext()) {
        if (rs["DT_PAG"].nulo()) continue;
        r.push_back({rs["CD_DP_LANC"].inteiro(), rs["DT_PAG"].dataHora().soData(),
                     rs["VL_PGTO"].decimalOu(Decimal(0)) + rs["VL_JUR"].decimalOu(Decimal(0)) -
                         rs["VL_DESC"].decimalOu(Decimal(0)) - rs["VL_IMP"].decimalOu(Decimal(0)) -
                         rs["VLR_DEVOLUCAO"].decimalOu(Decimal(0))});
    }
    return r;
}

std::vector<std::string> EventosTitulo(long long empresa, long filial, long cdPgCred)
{
    std::vector<std::string> r;
    db::Recordset rs = AbreConsulta("SELECT PG_CRED_OCORR_STONE.DESCRICAO FROM PG_CRED_OCORR_STONE WHERE " +
                                    CondicaoTituloOrdem("PG_CRED_OCORR_STONE", empresa, filial, cdPgCred) +
                                    " ORDER BY PG_CRED_OCORR_STONE.CD_PG_CRED_OCORR");
    for (; !rs.eof(); rs.moveNext())
        r.push_back(MaiusculasSql(rs["DESCRICAO"].textoOu("")));
    return r;
}

bool FinalizacaoSemBaixa::semSaldo() const
{
    return motivo == MotivoSemBaixa::AcimaDoSaldo && (saldo <= Decimal(0) || liquido <= Decimal(0));
}

std::optional<Decimal> FinalizacaoSemBaixa::pedido() const
{
    if (motivo == MotivoSemBaixa::TituloCancelado) return std::nullopt;
    if (motivo == MotivoSemBaixa::AcimaDoSaldo && !semSaldo()) return liquido;
    return pago;
}

std::string InicioEventoSemBaixa(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " FINALIZADA SEM BAIXA";
}

std::vector<std::string> EventosFinalizadaSemBaixa(const std::string& idOrdem, const DataHora& dia,
                                                   const FinalizacaoSemBaixa& f)
{
    const std::string pago = "PAGO " + ValorBr(f.pago);
    const std::string em = " EM " + dia.soData().textoBr();
    std::string motivo;
    switch (f.motivo) {
    case MotivoSemBaixa::AcimaDoSaldo:
        motivo =
            f.liquido == f.saldo || f.saldo <= Decimal(0)
                ? pago + ", MAIOR QUE O SALDO " + ValorBr(f.saldo)
                : pago + ", MAIOR QUE O LÍQUIDO " + ValorBr(f.liquido) + " (SALDO " + ValorBr(f.saldo) + ")";
        break;
    case MotivoSemBaixa::ConciliacaoBloqueada:
        motivo = pago + em + ", DATA BLOQUEADA PARA LANÇAMENTO BANCÁRIO";
        break;
    case MotivoSemBaixa::ContabilidadeBloqueada:
        motivo = pago + em + ", DATA BLOQUEADA PELA CONTABILIDADE";
        break;
    case MotivoSemBaixa::TituloCancelado:
        motivo = pago + ", DUPLICATA CANCELADA";
        break;
    case MotivoSemBaixa::Outro:
        motivo = pago;
        break;
    }
    std::vector<std::string> r{InicioEventoSemBaixa(idOrdem) + " - " + motivo};
    // The settlements of the payment day that stood, as many to an event as fit.
    const std::string inicio = inicioBaixasAnteriores(idOrdem) + dia.soData().textoBr() + " ANTERIORES: ";
    std::string evento;
    for (const BaixaLida& b : f.anteriores) {
        const std::string item = "Nº " + std::to_string(b.lanc) + " DE " + ValorBr(b.pago);
        if (!evento.empty() && caracteres(evento + ", " + item) > kLarguraEvento) {
            r.push_back(evento);
            evento.clear();
        }
        evento += evento.empty() ? inicio + item : ", " + item;
    }
    if (!evento.empty()) r.push_back(evento);
    return r;
}

bool FinalizadaSemBaixa(const std::vector<std::string>& eventos, const std::string& idOrdem)
{
    const std::string inicio = InicioEventoSemBaixa(idOrdem);
    for (const std::string& e : eventos)
        if (comeca(e, inicio)) return true;
    return false;
}

std::optional<FinalizacaoSemBaixa> LeFinalizacaoSemBaixa(const std::vector<std::string>& eventos,
                                                         const std::string& idOrdem)
{
    const std::string inicio = InicioEventoSemBaixa(idOrdem);
    const std::string inicioAnteriores = inicioBaixasAnteriores(idOrdem);
    static const std::string v = R"((-?[\d.]+,\d{2}))";
    static const std::regex acima("^ - PAGO " + v + ", MAIOR QUE O SALDO " + v + "$");
    static const std::regex liquido("^ - PAGO " + v + ", MAIOR QUE O LÍQUIDO " + v + R"( \(SALDO )" + v +
                                    R"(\)$)");
    static const std::regex conciliacao("^ - PAGO " + v +
                                        R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PARA LANÇAMENTO BANCÁRIO$)");
    static const std::regex contabil("^ - PAGO " + v +
                                     R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PELA CONTABILIDADE$)");
    static const std::regex cancelada("^ - PAGO " + v + ", DUPLICATA CANCELADA$");
    static const std::regex pagoSo("^ - PAGO " + v);
    static const std::regex anterior(R"(Nº (\d+) DE )" + v);

    std::optional<FinalizacaoSemBaixa> f;
    for (const std::string& e : eventos) {
        if (f || !comeca(e, inicio)) continue;
        const std::string resto = e.substr(inicio.size());
        FinalizacaoSemBaixa r;
        std::smatch m;
        if (std::regex_match(resto, m, acima)) {
            r.motivo = MotivoSemBaixa::AcimaDoSaldo;
            r.saldo = valorLido(m[2]).value_or(Decimal(0));
            r.liquido = r.saldo;
        } else if (std::regex_match(resto, m, liquido)) {
            r.motivo = MotivoSemBaixa::AcimaDoSaldo;
            r.liquido = valorLido(m[2]).value_or(Decimal(0));
            r.saldo = valorLido(m[3]).value_or(Decimal(0));
        } else if (std::regex_match(resto, m, conciliacao)) {
            r.motivo = MotivoSemBaixa::ConciliacaoBloqueada;
        } else if (std::regex_match(resto, m, contabil)) {
            r.motivo = MotivoSemBaixa::ContabilidadeBloqueada;
        } else if (std::regex_match(resto, m, cancelada)) {
            r.motivo = MotivoSemBaixa::TituloCancelado;
        } else {
            std::regex_search(resto, m, pagoSo);
        }
        if (!m.empty()) r.pago = valorLido(m[1]).value_or(Decimal(0));
        f = r;
    }
    if (!f) return f;
    for (const std::string& e : eventos) {
        if (!comeca(e, inicioAnteriores)) continue;
        const std::string resto = e.substr(inicioAnteriores.size());
        const std::optional<DataHora> dia = DataHora::deTextoBr(resto.substr(0, 10));
        if (!dia) continue;
        for (auto i = std::sregex_iterator(resto.begin(), resto.end(), anterior); i != std::sregex_iterator();
             ++i)
            f->anteriores.push_back({std::stoll((*i)[1]), *dia, valorLido((*i)[2]).value_or(Decimal(0))});
    }
    return f;
}

std::vector<BaixaLida> BaixasDepoisDaFinalizacao(const FinalizacaoSemBaixa& f, const DataHora& dia,
                                                 const std::vector<BaixaLida>& baixas)
{
    std::vector<BaixaLida> r;
    for (const BaixaLida& b : baixas) {
        if (b.dia != dia.soData()) continue;
        bool estava = false;
        for (const BaixaLida& a : f.anteriores)
            estava = estava || (a.lanc == b.lanc && a.pago == b.pago);
        if (!estava) r.push_back(b);
    }
    return r;
}

std::vector<BaixaLida> BaixasDaOrdemDevolvida(const std::optional<FinalizacaoSemBaixa>& f,
                                              const DataHora& dia, const Decimal& pago,
                                              const std::vector<BaixaLida>& baixas)
{
    if (f) return BaixasDepoisDaFinalizacao(*f, dia, baixas);
    std::vector<BaixaLida> r;
    for (const BaixaLida& b : baixas)
        if (b.dia == dia.soData() && b.pago == pago) r = {b};
    return r;
}

std::string DescreveBaixas(const std::vector<BaixaLida>& baixas)
{
    if (baixas.empty()) return "";
    std::string numeros, valores;
    for (size_t i = 0; i < baixas.size(); ++i) {
        const char* sep = i == 0 ? "" : i + 1 == baixas.size() ? " e " : ", ";
        numeros += sep + std::string("nº ") + std::to_string(baixas[i].lanc);
        valores += sep + ValorBr(baixas[i].pago);
    }
    return std::string(baixas.size() == 1 ? "a baixa " : "as baixas ") + numeros + " de " +
           baixas.front().dia.textoBr() + ", de " + valores;
}

} // namespace ambrel
