// The record of a finish without settlement, in the title's order events, and the weighing of a
// title's orders against its settlements (see finalizacao_sem_baixa.h).
#include "openbanking/finalizacao_sem_baixa.h"

#include "data/consultas.h"
#include "platform/db/recordset.h"
#include "platform/formato_exibicao.h"

#include <algorithm>
#include <map>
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

std::string inicioBaixaDoBanco(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - BAIXA DO BANCO: ";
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

// The event as the patterns below read it: the accented letters of its words without their accent,
// "º" and "°" as O, and any other character beyond ASCII as "?", so that an event read back through a
// code page that lost its accents is read as the one written.
std::string semAcentos(const std::string& s)
{
    static const std::map<unsigned char, char> c3 = {
        {0x80, 'A'}, {0x81, 'A'}, {0x82, 'A'}, {0x83, 'A'}, {0x87, 'C'}, {0x89, 'E'},
        {0x8A, 'E'}, {0x8D, 'I'}, {0x93, 'O'}, {0x94, 'O'}, {0x95, 'O'}, {0x9A, 'U'},
        {0xA0, 'a'}, {0xA1, 'a'}, {0xA2, 'a'}, {0xA3, 'a'}, {0xA7, 'c'}, {0xA9, 'e'},
        {0xAA, 'e'}, {0xAD, 'i'}, {0xB3, 'o'}, {0xB4, 'o'}, {0xB5, 'o'}, {0xBA, 'u'}};
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            r += static_cast<char>(c);
            continue;
        }
        size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
            ++n;
        char troca = '?';
        if (n == 2 && c == 0xC3) {
            const auto it = c3.find(static_cast<unsigned char>(s[i + 1]));
            if (it != c3.end()) troca = it->second;
        } else if (n == 2 && c == 0xC2 &&
                   (static_cast<unsigned char>(s[i + 1]) == 0xBA ||
                    static_cast<unsigned char>(s[i + 1]) == 0xB0)) {
            troca = 'O';
        }
        r += troca;
        i += n - 1;
    }
    return r;
}

// An amount of an event; none when it cannot be read (cut short, or beyond the type).
std::optional<Decimal> valorLido(const std::string& texto)
{
    try {
        return Decimal::deTextoBr(texto);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A settlement number of an event; none beyond 18 digits.
std::optional<long long> numeroLido(const std::string& texto)
{
    if (texto.empty() || texto.size() > 18) return std::nullopt;
    return std::stoll(texto);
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
    return Formata(db::Valor(d.arredondado(2)), "standard");
}

bool MesmoValor(const Decimal& a, const Decimal& b)
{
    return a.arredondado(2) == b.arredondado(2);
}

std::vector<BaixaLida> BaixasTitulo(long long empresa, long filial, long cdPgCred)
{
    std::vector<BaixaLida> r;
    db::Recordset rs = AbreConsulta("SELECT PG_DEB.CD_DP_LANC, PG_DEB.DT_PAG, PG_DEB.VL_PGTO, PG_DEB.VL_JUR, "
                                    "PG_DEB.VL_DESC, PG_DEB.VL_IMP, PG_DEB.VLR_DEVOLUCAO, PG_DEB.CD_CNT FROM "
                                    "PG_DEB WHERE " +
                                    CondicaoTituloOrdem("PG_DEB", empresa, filial, cdPgCred) +
                                    " ORDER BY PG_DEB.CD_DP_LANC");
    for (; !rs.eof(); rs.moveNext()) {
        if (rs["DT_PAG"].nulo()) continue;
        const Decimal valor = rs["VL_PGTO"].decimalOu(Decimal(0));
        r.push_back({rs["CD_DP_LANC"].inteiro(), rs["DT_PAG"].dataHora().soData(),
                     valor + rs["VL_JUR"].decimalOu(Decimal(0)) - rs["VL_DESC"].decimalOu(Decimal(0)) -
                         rs["VL_IMP"].decimalOu(Decimal(0)) - rs["VLR_DEVOLUCAO"].decimalOu(Decimal(0)),
                     rs["CD_CNT"].inteiroOu(0), valor});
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

bool FinalizacaoSemBaixa::estava(const BaixaLida& b) const
{
    if (!listaInteira &&
        (numerosAnteriores.count(b.lanc) > 0 ||
         std::any_of(valoresAnteriores.begin(), valoresAnteriores.end(),
                     [&](const BaixaLida& a) { return a.dia == b.dia && MesmoValor(a.pago, b.pago); })))
        return true;
    return std::any_of(anteriores.begin(), anteriores.end(), [&](const BaixaLida& a) {
        return a.lanc == b.lanc && a.dia == b.dia && MesmoValor(a.pago, b.pago);
    });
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
            f.liquido >= f.saldo || f.saldo <= Decimal(0)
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
    if (!f.juros.zero() || !f.desconto.zero())
        r.push_back(inicioBaixaDoBanco(idOrdem) + "JUROS " + ValorBr(f.juros) + ", DESCONTO " +
                    ValorBr(f.desconto));
    // The settlements that stood, by day, as many to an event as fit.
    std::vector<DataHora> dias;
    for (const BaixaLida& b : f.anteriores)
        if (std::find(dias.begin(), dias.end(), b.dia.soData()) == dias.end()) dias.push_back(b.dia.soData());
    std::sort(dias.begin(), dias.end());
    for (const DataHora& d : dias) {
        const std::string inicio = inicioBaixasAnteriores(idOrdem) + d.textoBr() + " ANTERIORES: ";
        std::string evento;
        for (const BaixaLida& b : f.anteriores) {
            if (b.dia.soData() != d) continue;
            const std::string item = "Nº " + std::to_string(b.lanc) + " DE " + ValorBr(b.pago);
            if (!evento.empty() && caracteres(evento + ", " + item) > kLarguraEvento) {
                r.push_back(evento);
                evento.clear();
            }
            evento += evento.empty() ? inicio + item : ", " + item;
        }
        if (!evento.empty()) r.push_back(evento);
    }
    return r;
}

bool FinalizadaSemBaixa(const std::vector<std::string>& eventos, const std::string& idOrdem)
{
    const std::string inicio = semAcentos(InicioEventoSemBaixa(idOrdem));
    for (const std::string& e : eventos)
        if (comeca(semAcentos(e), inicio)) return true;
    return false;
}

std::optional<FinalizacaoSemBaixa> LeFinalizacaoSemBaixa(const std::vector<std::string>& eventos,
                                                         const std::string& idOrdem)
{
    const std::string inicio = semAcentos(InicioEventoSemBaixa(idOrdem));
    const std::string inicioAnteriores = semAcentos(inicioBaixasAnteriores(idOrdem));
    const std::string inicioBanco = semAcentos(inicioBaixaDoBanco(idOrdem));
    // The patterns read the events without their accents: a letter that lost its accent may be
    // missing or read as "?".
    static const std::string v = R"((-?[\d.]+,\d{2}))";
    static const std::regex acima("^ - PAGO " + v + ", MAIOR QUE O SALDO " + v + "$");
    static const std::regex liquido("^ - PAGO " + v + ", MAIOR QUE O L[I?]?QUIDO " + v + R"( \(SALDO )" + v +
                                    R"(\)$)");
    static const std::regex conciliacao(
        "^ - PAGO " + v + R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PARA LAN[C?]?AMENTO BANC[A?]?RIO$)");
    static const std::regex contabil("^ - PAGO " + v +
                                     R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PELA CONTABILIDADE$)");
    static const std::regex cancelada("^ - PAGO " + v + ", DUPLICATA CANCELADA$");
    static const std::regex pagoSo("^ - PAGO " + v + "$");
    static const std::regex banco("^JUROS " + v + ", DESCONTO " + v + "$");
    static const std::regex item(R"(N[O?]? ?(\d+) DE )" + v);
    static const std::regex numero(R"(N[O?]? ?(\d+))");
    static const std::regex valorItem(R"(\d DE )" + v);
    static const std::regex listaInteira(R"(^\d{2}/\d{2}/\d{4} ANTERIORES: N[O?]? ?\d{1,18} DE )" + v +
                                         R"((, N[O?]? ?\d{1,18} DE )" + v + ")*$");

    std::optional<FinalizacaoSemBaixa> f;
    for (const std::string& lido : eventos) {
        const std::string e = semAcentos(lido);
        if (f || !comeca(e, inicio)) continue;
        const std::string resto = e.substr(inicio.size());
        FinalizacaoSemBaixa r;
        std::smatch m;
        std::optional<Decimal> saldo = Decimal(0), liq = Decimal(0);
        if (std::regex_match(resto, m, acima)) {
            r.motivo = MotivoSemBaixa::AcimaDoSaldo;
            saldo = liq = valorLido(m[2]);
        } else if (std::regex_match(resto, m, liquido)) {
            r.motivo = MotivoSemBaixa::AcimaDoSaldo;
            liq = valorLido(m[2]);
            saldo = valorLido(m[3]);
        } else if (std::regex_match(resto, m, conciliacao)) {
            r.motivo = MotivoSemBaixa::ConciliacaoBloqueada;
        } else if (std::regex_match(resto, m, contabil)) {
            r.motivo = MotivoSemBaixa::ContabilidadeBloqueada;
        } else if (std::regex_match(resto, m, cancelada)) {
            r.motivo = MotivoSemBaixa::TituloCancelado;
        } else {
            std::regex_match(resto, m, pagoSo);
        }
        const std::optional<Decimal> pago = m.empty() ? std::nullopt : valorLido(m[1]);
        if (pago && saldo && liq) {
            r.pago = *pago;
            r.saldo = *saldo;
            r.liquido = *liq;
        } else {
            r = FinalizacaoSemBaixa{}; // a figure that cannot be read: the amount comes from the order
        }
        f = r;
    }
    if (!f) return f;
    for (const std::string& lido : eventos) {
        const std::string e = semAcentos(lido);
        std::smatch m;
        if (comeca(e, inicioBanco)) {
            const std::string resto = e.substr(inicioBanco.size());
            if (!std::regex_match(resto, m, banco)) continue;
            const std::optional<Decimal> juros = valorLido(m[1]), desconto = valorLido(m[2]);
            if (juros && desconto) {
                f->juros = *juros;
                f->desconto = *desconto;
            }
            continue;
        }
        if (!comeca(e, inicioAnteriores)) continue;
        const std::string resto = e.substr(inicioAnteriores.size());
        const std::optional<DataHora> dia = DataHora::deTextoBr(resto.substr(0, 10));
        bool inteira = dia && std::regex_match(resto, listaInteira);
        for (auto i = std::sregex_iterator(resto.begin(), resto.end(), numero); i != std::sregex_iterator();
             ++i)
            if (const std::optional<long long> n = numeroLido((*i)[1])) f->numerosAnteriores.insert(*n);
        if (inteira) {
            for (auto i = std::sregex_iterator(resto.begin(), resto.end(), item); i != std::sregex_iterator();
                 ++i) {
                const std::optional<long long> n = numeroLido((*i)[1]);
                const std::optional<Decimal> valor = valorLido((*i)[2]);
                if (!n || !valor) {
                    inteira = false;
                    continue;
                }
                f->anteriores.push_back({*n, *dia, *valor});
            }
        }
        if (!inteira) {
            // What the list still says: its numbers (above), and its amounts, of its day when it reads.
            f->listaInteira = false;
            for (auto i = std::sregex_iterator(resto.begin(), resto.end(), valorItem);
                 i != std::sregex_iterator(); ++i)
                if (const std::optional<Decimal> valor = valorLido((*i)[1]); valor && dia)
                    f->valoresAnteriores.push_back({0, *dia, *valor});
        }
    }
    return f;
}

std::vector<OrdemPesada> LeOrdensDoTitulo(const std::vector<OrdemDoTitulo>& ordens,
                                          const std::vector<BaixaLida>& baixas, const Decimal& saldo)
{
    std::vector<OrdemPesada> r;
    for (const OrdemDoTitulo& o : ordens)
        r.push_back({o, {}, false, Decimal(0), false});
    // What is left of each settlement for the orders; a settlement taken whole is left at 0.
    std::vector<Decimal> resta;
    for (const BaixaLida& b : baixas)
        resta.push_back(b.pago);
    const auto inteira = [&](size_t j) { return resta[j] == baixas[j].pago && resta[j] > Decimal(0); };
    const auto daOrdem = [](const OrdemDoTitulo& o, const BaixaLida& b) {
        return b.dia == o.dia && MesmoValor(b.pago, o.pago) && b.conta == o.conta;
    };
    // The bank's own settlements first: the last of each order's day, amount and account.
    for (OrdemPesada& p : r) {
        if (p.ordem.f) continue;
        for (size_t j = baixas.size(); j-- > 0;) {
            if (!inteira(j) || !daOrdem(p.ordem, baixas[j])) continue;
            resta[j] = Decimal(0);
            p.baixas = {baixas[j]};
            p.feito = p.ordem.pago;
            break;
        }
    }
    // Then the finishes without settlement, order by order.
    for (OrdemPesada& p : r) {
        const OrdemDoTitulo& o = p.ordem;
        if (!o.f) continue;
        const FinalizacaoSemBaixa& f = *o.f;
        const bool cancelada = f.motivo == MotivoSemBaixa::TituloCancelado;
        if (cancelada && o.status != 9) {
            p.pendente = true;
            continue;
        }
        Decimal limite = f.pedido().value_or(o.pago);
        if (limite <= Decimal(0)) limite = o.pago;
        for (size_t j = baixas.size(); !cancelada && j-- > 0;) {
            if (!inteira(j) || !f.estava(baixas[j]) || !daOrdem(o, baixas[j])) continue;
            resta[j] = Decimal(0);
            p.baixas = {baixas[j]};
            p.feito = baixas[j].pago;
            p.tomada = true;
            break;
        }
        if (p.tomada) continue;
        for (size_t j = 0; j < baixas.size() && p.feito < limite; ++j) {
            const BaixaLida& b = baixas[j];
            if (resta[j] <= Decimal(0) || b.conta != o.conta || f.estava(b)) continue;
            const bool noDia = o.status == 9 ? o.dia <= b.dia && (!o.devolvidaEm || b.dia <= *o.devolvidaEm)
                                             : b.dia == o.dia;
            if (!noDia) continue;
            const Decimal parte = std::min(resta[j], limite - p.feito);
            resta[j] -= parte;
            p.feito += parte;
            p.baixas.push_back(b);
        }
        p.pendente = o.status != 9 && !(p.feito > Decimal(0) && (p.feito >= limite || saldo <= Decimal(0)));
    }
    return r;
}

std::string DescreveBaixas(const std::vector<BaixaLida>& baixas)
{
    if (baixas.empty()) return "";
    const bool umDia = std::all_of(baixas.begin(), baixas.end(),
                                   [&](const BaixaLida& b) { return b.dia == baixas.front().dia; });
    std::string numeros, valores;
    for (size_t i = 0; i < baixas.size(); ++i) {
        const char* sep = i == 0 ? "" : i + 1 == baixas.size() ? " e " : ", ";
        numeros += sep + std::string("nº ") + std::to_string(baixas[i].lanc) +
                   (umDia ? "" : " de " + baixas[i].dia.textoBr());
        valores += sep + ValorBr(baixas[i].pago);
    }
    return std::string(baixas.size() == 1 ? "a baixa " : "as baixas ") + numeros +
           (umDia ? " de " + baixas.front().dia.textoBr() : "") + ", de " + valores;
}

} // namespace ambrel
