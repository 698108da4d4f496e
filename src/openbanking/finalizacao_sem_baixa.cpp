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
    // Events are compared byte for byte by their start, so this prefix goes through the same
    // upper-casing as the texts EventosTitulo returns; an id with lower-case letters still matches
    // its stored event.
    return MaiusculasSql("ORDEM DE PAGAMENTO DE ID " + idOrdem);
}

// The four starts here and below share the order's prefix and differ in the words after it. None
// is the beginning of another, so LeFinalizacaoSemBaixa may test them in any order; a new kind of
// event must keep that.
std::string inicioBaixasAnteriores(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - BAIXAS DE ";
}

std::string inicioBaixaDoBanco(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - BAIXA DO BANCO: ";
}

std::string inicioContaPagadora(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - PAGA PELA CONTA ";
}

std::string inicioBaixaTomada(const std::string& idOrdem)
{
    return prefixoOrdem(idOrdem) + " - BAIXA TOMADA COMO REGISTRO: ";
}

// Characters, not bytes: the server column's width counts characters.
size_t caracteres(const std::string& s)
{
    size_t n = 0;
    // Only UTF-8 continuation bytes (10xxxxxx) are skipped, so "Nº" is three bytes but counts as
    // two characters.
    for (const unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// In characters, as caracteres() counts them. Only the lists of earlier settlements are split by
// it; the other events are written without a check.
constexpr size_t kLarguraEvento = 157;

bool comeca(const std::string& texto, const std::string& inicio)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return texto.rfind(inicio, 0) == 0;
}

// The event as the patterns below read it: the accented letters of its words without their accent,
// "º" and "°" as O, and any other character beyond ASCII as "?", so that an event read back through a
// code page that lost its accents is read as the one written.
std::string semAcentos(const std::string& s)
{
    // Keyed by the second byte of the two-byte UTF-8 letters that begin with 0xC3: "Í" is C3 8D
    // and gives I.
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
        // The character's length is its first byte plus the continuation bytes after it, so a long
        // sequence gives a single "?". A lone byte from a single-byte code page also gives one
        // "?", which the patterns accept in place of the letter.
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
        // The loop's own increment steps over the last byte of the character.
        i += n - 1;
    }
    return r;
}

// An amount of an event; none when it cannot be read (cut short, or beyond the type).
std::optional<Decimal> valorLido(const std::string& texto)
{
    // The patterns check only the shape of a figure, so the conversion can still fail; the
    // exception stops here and becomes "none", which lets the reader degrade instead of throwing.
    try {
        return Decimal::deTextoBr(texto);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A settlement number of an event; none beyond 18 digits.
std::optional<long long> numeroLido(const std::string& texto)
{
    // Eighteen digits stay below the limit of long long (about 9.2 × 10^18), so stoll cannot
    // overflow. The text must be digits only, which the callers ensure by passing regex groups
    // made of \d.
    if (texto.empty() || texto.size() > 18) return std::nullopt;
    return std::stoll(texto);
}

} // namespace

std::string CondicaoTituloOrdem(const std::string& tabela, long long empresa, long filial, long cdPgCred)
{
    // The table name is inserted as it stands, so it must be a name fixed in the code; the other
    // parts are numbers and need no quoting.
    return tabela + ".CD_EMP = " + std::to_string(empresa) + " AND " + tabela +
           ".CD_FILIAL = " + std::to_string(filial) + " AND " + tabela +
           ".CD_PG_CRED = " + std::to_string(cdPgCred);
}

std::string ValorBr(const Decimal& d)
{
    // Rounding to cents first keeps the text in the form the reading patterns require: exactly two
    // decimals after the comma.
    return Formata(db::Valor(d.arredondado(2)), "standard");
}

bool MesmoValor(const Decimal& a, const Decimal& b)
{
    // Each side is rounded on its own: 10.004 equals 10.00, but 10.004 and 10.006 differ, as 10.00
    // and 10.01.
    return a.arredondado(2) == b.arredondado(2);
}

std::vector<BaixaLida> BaixasTitulo(long long empresa, long filial, long cdPgCred)
{
    std::vector<BaixaLida> r;
    // The order by number matters to LeOrdensDoTitulo: it searches from the end for the last
    // matching settlement and from the start when it adds up later ones.
    db::Recordset rs = AbreConsulta("SELECT PG_DEB.CD_DP_LANC, PG_DEB.DT_PAG, PG_DEB.VL_PGTO, PG_DEB.VL_JUR, "
                                    "PG_DEB.VL_DESC, PG_DEB.VL_IMP, PG_DEB.VLR_DEVOLUCAO, PG_DEB.CD_CNT FROM "
                                    "PG_DEB WHERE " +
                                    CondicaoTituloOrdem("PG_DEB", empresa, filial, cdPgCred) +
                                    " ORDER BY PG_DEB.CD_DP_LANC");
    for (; !rs.eof(); rs.moveNext()) {
        if (rs["DT_PAG"].nulo()) continue;
        // A null amount counts as 0. With VL_PGTO 100, interest 5, discount 2, taxes 1 and no
        // returns, pago is 102 while valor stays 100.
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
    // Events come in the order of their number, and the reader depends on it: the first finish
    // event of an order is the one kept, while a later account or taken-settlement event replaces
    // an earlier one.
    db::Recordset rs = AbreConsulta("SELECT PG_CRED_OCORR_STONE.DESCRICAO FROM PG_CRED_OCORR_STONE WHERE " +
                                    CondicaoTituloOrdem("PG_CRED_OCORR_STONE", empresa, filial, cdPgCred) +
                                    " ORDER BY PG_CRED_OCORR_STONE.CD_PG_CRED_OCORR");
    for (; !rs.eof(); rs.moveNext())
        r.push_back(MaiusculasSql(rs["DESCRICAO"].textoOu("")));
    return r;
}

bool FinalizacaoSemBaixa::semSaldo() const
{
    // Either figure at 0 or below is enough: a balance of 50 whose net comes to -3 after taxes and
    // discount could take nothing either.
    return motivo == MotivoSemBaixa::AcimaDoSaldo && (saldo <= Decimal(0) || liquido <= Decimal(0));
}

std::optional<Decimal> FinalizacaoSemBaixa::pedido() const
{
    if (motivo == MotivoSemBaixa::TituloCancelado) return std::nullopt;
    // Paid 120 on a title that could take 100 asks for 100. When the title could take nothing,
    // that figure would ask for nothing, so the amount paid is used instead.
    if (motivo == MotivoSemBaixa::AcimaDoSaldo && !semSaldo()) return liquido;
    return pago;
}

bool FinalizacaoSemBaixa::estava(const BaixaLida& b) const
{
    // With a damaged list, the number alone or the day with the amount is enough. The looser test
    // leans towards "it stood", so that a doubtful settlement is not credited to the order as one
    // made after the finish.
    if (!listaInteira &&
        (numerosAnteriores.count(b.lanc) > 0 ||
         std::any_of(valoresAnteriores.begin(), valoresAnteriores.end(),
                     [&](const BaixaLida& a) { return a.dia == b.dia && MesmoValor(a.pago, b.pago); })))
        return true;
    // Number, day and amount must all agree: a settlement made later under a listed number, but
    // with another day or amount, is not taken for the one that stood.
    return std::any_of(anteriores.begin(), anteriores.end(), [&](const BaixaLida& a) {
        return a.lanc == b.lanc && a.dia == b.dia && MesmoValor(a.pago, b.pago);
    });
}

std::string InicioEventoSemBaixa(const std::string& idOrdem)
{
    // Writer and readers both take the start from here; changing the words would leave the events
    // already stored unrecognised.
    return prefixoOrdem(idOrdem) + " FINALIZADA SEM BAIXA";
}

std::vector<std::string> EventosFinalizadaSemBaixa(const std::string& idOrdem, const DataHora& dia,
                                                   const FinalizacaoSemBaixa& f)
{
    // The wording below is a storage format: each text has a matching pattern in
    // LeFinalizacaoSemBaixa, and the two must change together.
    const std::string pago = "PAGO " + ValorBr(f.pago);
    const std::string em = " EM " + dia.soData().textoBr();
    std::string motivo;
    switch (f.motivo) {
    case MotivoSemBaixa::AcimaDoSaldo:
        // The net is written only when it is below a positive balance. Balance 100 and net 90 give
        // the long form with both figures; balance 100 and net 100 give the short one, from which
        // the reader sets both to the balance.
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
    case MotivoSemBaixa::JaRegistrado:
        motivo = pago + em + ", JÁ REGISTRADO NA DUPLICATA";
        break;
    // Only the amount is written, and the reader's plain "PAGO" pattern leaves the reason at its
    // default, Outro.
    case MotivoSemBaixa::Outro:
        motivo = pago;
        break;
    }
    std::vector<std::string> r{InicioEventoSemBaixa(idOrdem) + " - " + motivo};
    // Without this event the reader leaves both figures at 0, so nothing is lost by omitting it;
    // if one of them is not zero, both are written.
    if (!f.juros.zero() || !f.desconto.zero())
        r.push_back(inicioBaixaDoBanco(idOrdem) + "JUROS " + ValorBr(f.juros) + ", DESCONTO " +
                    ValorBr(f.desconto));
    // The settlements that stood, by day, as many to an event as fit.
    std::vector<DataHora> dias;
    for (const BaixaLida& b : f.anteriores)
        if (std::find(dias.begin(), dias.end(), b.dia.soData()) == dias.end()) dias.push_back(b.dia.soData());
    std::sort(dias.begin(), dias.end());
    for (const DataHora& d : dias) {
        // Every list event repeats the order and the day, so each can be read without the others.
        const std::string inicio = inicioBaixasAnteriores(idOrdem) + d.textoBr() + " ANTERIORES: ";
        std::string evento;
        for (const BaixaLida& b : f.anteriores) {
            if (b.dia.soData() != d) continue;
            const std::string item = "Nº " + std::to_string(b.lanc) + " DE " + ValorBr(b.pago);
            // The test runs before the item is added, so an item is never split between events: if
            // it does not fit, the current event is closed and the item opens the next one. The
            // first item of an event goes in untested.
            if (!evento.empty() && caracteres(evento + ", " + item) > kLarguraEvento) {
                r.push_back(evento);
                evento.clear();
            }
            evento += evento.empty() ? inicio + item : ", " + item;
        }
        if (!evento.empty()) r.push_back(evento);
    }
    // The presence of the account is what counts when reading: LeOrdensDoTitulo applies other
    // rules to a finish that has none.
    if (f.conta) r.push_back(inicioContaPagadora(idOrdem) + std::to_string(*f.conta));
    if (f.tomada) r.push_back(EventoBaixaTomada(idOrdem, *f.tomada));
    return r;
}

std::string EventoBaixaTomada(const std::string& idOrdem, const BaixaLida& b)
{
    // Reads like "Nº 7 DE 10/05/2024, DE 50,00"; the `tomada` pattern expects exactly this order.
    return inicioBaixaTomada(idOrdem) + "Nº " + std::to_string(b.lanc) + " DE " + b.dia.soData().textoBr() +
           ", DE " + ValorBr(b.pago);
}

bool FinalizadaSemBaixa(const std::vector<std::string>& eventos, const std::string& idOrdem)
{
    // Both sides lose their accents the same way, and only the start is compared, so a finish
    // event whose figures are cut short still counts.
    const std::string inicio = semAcentos(InicioEventoSemBaixa(idOrdem));
    for (const std::string& e : eventos)
        if (comeca(semAcentos(e), inicio)) return true;
    return false;
}

std::optional<FinalizacaoSemBaixa> LeFinalizacaoSemBaixa(const std::vector<std::string>& eventos,
                                                         const std::string& idOrdem)
{
    // The starts are folded like the events because their folded length is also where the
    // remainder is cut; an unfolded start could have another length in bytes.
    const std::string inicio = semAcentos(InicioEventoSemBaixa(idOrdem));
    const std::string inicioAnteriores = semAcentos(inicioBaixasAnteriores(idOrdem));
    const std::string inicioBanco = semAcentos(inicioBaixaDoBanco(idOrdem));
    // The patterns read the events without their accents: a letter that lost its accent may be
    // missing or read as "?".
    static const std::string v = R"((-?[\d.]+,\d{2}))";
    // In all the finish patterns the first group is the amount paid, which the common code after
    // the chain relies on. The next one captures the net second and the balance third.
    static const std::regex acima("^ - PAGO " + v + ", MAIOR QUE O SALDO " + v + "$");
    static const std::regex liquido("^ - PAGO " + v + ", MAIOR QUE O L[I?]?QUIDO " + v + R"( \(SALDO )" + v +
                                    R"(\)$)");
    static const std::regex conciliacao(
        "^ - PAGO " + v + R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PARA LAN[C?]?AMENTO BANC[A?]?RIO$)");
    static const std::regex contabil("^ - PAGO " + v +
                                     R"( EM \d{2}/\d{2}/\d{4}, DATA BLOQUEADA PELA CONTABILIDADE$)");
    static const std::regex cancelada("^ - PAGO " + v + ", DUPLICATA CANCELADA$");
    static const std::regex jaRegistrado("^ - PAGO " + v +
                                         R"( EM \d{2}/\d{2}/\d{4}, J[A?]? REGISTRADO NA DUPLICATA$)");
    static const std::regex contaPagadora(R"(^(\d{1,18})$)");
    static const std::regex tomada(R"(^N[O?]? ?(\d{1,18}) DE (\d{2}/\d{2}/\d{4}), DE )" + v + "$");
    static const std::regex pagoSo("^ - PAGO " + v + "$");
    static const std::regex banco("^JUROS " + v + ", DESCONTO " + v + "$");
    static const std::regex item(R"(N[O?]? ?(\d+) DE )" + v);
    // This pattern and the next are searched for inside the text, not matched against all of it,
    // so they still collect numbers and amounts from a list that is cut or damaged.
    static const std::regex numero(R"(N[O?]? ?(\d+))");
    static const std::regex valorItem(R"(\d DE )" + v);
    static const std::regex listaInteira(R"(^\d{2}/\d{2}/\d{4} ANTERIORES: N[O?]? ?\d{1,18} DE )" + v +
                                         R"((, N[O?]? ?\d{1,18} DE )" + v + ")*$");

    std::optional<FinalizacaoSemBaixa> f;
    for (const std::string& lido : eventos) {
        const std::string e = semAcentos(lido);
        // The first finish event of the order is kept and later ones are ignored, even when the
        // first was read as Outro.
        if (f || !comeca(e, inicio)) continue;
        const std::string resto = e.substr(inicio.size());
        FinalizacaoSemBaixa r;
        std::smatch m;
        // They start at 0 rather than empty so that the reasons that carry no balance pass the
        // check below; only a figure that was present and failed to convert leaves them empty.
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
        } else if (std::regex_match(resto, m, jaRegistrado)) {
            r.motivo = MotivoSemBaixa::JaRegistrado;
        } else {
            // The result is not needed: on success the reason is already Outro, and on failure `m`
            // is empty, so no amount is read and the finish is reset.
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
    const std::string inicioConta = semAcentos(inicioContaPagadora(idOrdem));
    const std::string inicioTomada = semAcentos(inicioBaixaTomada(idOrdem));
    // A second pass, since these events complete a finish that must be found first; this way their
    // position relative to the finish event does not matter.
    for (const std::string& lido : eventos) {
        const std::string e = semAcentos(lido);
        std::smatch m;
        if (comeca(e, inicioConta)) {
            const std::string resto = e.substr(inicioConta.size());
            if (std::regex_match(resto, m, contaPagadora)) f->conta = numeroLido(m[1]);
            continue;
        }
        if (comeca(e, inicioTomada)) {
            const std::string resto = e.substr(inicioTomada.size());
            if (!std::regex_match(resto, m, tomada)) continue;
            const std::optional<long long> n = numeroLido(m[1]);
            const std::optional<DataHora> dia = DataHora::deTextoBr(m[2].str());
            const std::optional<Decimal> valor = valorLido(m[3]);
            if (n && dia && valor) f->tomada = BaixaLida{*n, *dia, *valor};
            continue;
        }
        if (comeca(e, inicioBanco)) {
            const std::string resto = e.substr(inicioBanco.size());
            if (!std::regex_match(resto, m, banco)) continue;
            const std::optional<Decimal> juros = valorLido(m[1]), desconto = valorLido(m[2]);
            // Both figures or neither: a single one would describe a settlement the bank did not
            // make.
            if (juros && desconto) {
                f->juros = *juros;
                f->desconto = *desconto;
            }
            continue;
        }
        if (!comeca(e, inicioAnteriores)) continue;
        const std::string resto = e.substr(inicioAnteriores.size());
        // The list starts with its day as dd/mm/yyyy, ten characters; a shorter remainder just
        // gives a shorter text, which then fails as a date or in the list pattern.
        const std::optional<DataHora> dia = DataHora::deTextoBr(resto.substr(0, 10));
        bool inteira = dia && std::regex_match(resto, listaInteira);
        // The numbers are kept even from a list that reads whole, because listaInteira belongs to
        // the finish and not to one event: a single damaged list switches estava() to the looser
        // test for all of them.
        for (auto i = std::sregex_iterator(resto.begin(), resto.end(), numero); i != std::sregex_iterator();
             ++i)
            if (const std::optional<long long> n = numeroLido((*i)[1])) f->numerosAnteriores.insert(*n);
        if (inteira) {
            for (auto i = std::sregex_iterator(resto.begin(), resto.end(), item); i != std::sregex_iterator();
                 ++i) {
                const std::optional<long long> n = numeroLido((*i)[1]);
                const std::optional<Decimal> valor = valorLido((*i)[2]);
                // An item that has the right shape but does not convert turns the whole list into
                // a damaged one, and its amounts are then collected again below.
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
            // An amount is useful only with its day, so it is dropped when the day does not read.
            // The 0 stands for a number that is not known and is not compared.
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
    constexpr int kDevolvida = 9;
    std::vector<OrdemPesada> r;
    // The result keeps the order of the input, although the weighing below visits the orders by
    // status.
    for (const OrdemDoTitulo& o : ordens) {
        OrdemPesada p;
        p.ordem = o;
        r.push_back(p);
    }
    // What is left of each settlement for the orders; a settlement taken whole is left at 0.
    std::vector<Decimal> resta;
    // Runs parallel to `baixas`, index by index, and is shared by all the orders; this is what
    // keeps an amount from being counted twice.
    for (const BaixaLida& b : baixas)
        resta.push_back(b.pago);
    // Untouched so far and above zero: a settlement from which a part was taken can no longer
    // serve as a bank's own settlement or as a record.
    const auto inteira = [&](size_t j) { return resta[j] == baixas[j].pago && resta[j] > Decimal(0); };
    // An order that names no paying account takes a settlement from any account.
    const auto daConta = [](const OrdemDoTitulo& o, const BaixaLida& b) {
        return o.conta == 0 || b.conta == o.conta;
    };
    // Takes everything, even if the order asked for less, so that no other order can share a
    // settlement that stands for one payment.
    const auto toma = [&](OrdemPesada& p, size_t j) {
        resta[j] = Decimal(0);
        p.baixas = {baixas[j]};
    };
    // The bank's own settlement: the last of the order's day, amount and account that no other took; of
    // its day and amount when the title holds no settlement of its account.
    const auto propria = [&](OrdemPesada& p) {
        const OrdemDoTitulo& o = p.ordem;
        // Looks at every settlement of the title, including those already taken: if one belongs to
        // the paying account, settlements of other accounts are refused.
        const bool daquelaConta =
            o.conta != 0 &&
            std::any_of(baixas.begin(), baixas.end(), [&](const BaixaLida& b) { return b.conta == o.conta; });
        // The decrement inside the condition walks from the last index down to 0 without the
        // unsigned index wrapping.
        for (size_t j = baixas.size(); j-- > 0;) {
            const BaixaLida& b = baixas[j];
            if (!inteira(j) || b.dia != o.dia || !MesmoValor(b.pago, o.pago)) continue;
            if (daquelaConta && b.conta != o.conta) continue;
            toma(p, j);
            p.feito = o.pago;
            return;
        }
    };
    const auto semBaixa = [&](OrdemPesada& p) {
        const OrdemDoTitulo& o = p.ordem;
        const FinalizacaoSemBaixa& f = *o.f;
        const bool cancelada = f.motivo == MotivoSemBaixa::TituloCancelado;
        // A live order on a cancelled title takes nothing. A refunded one skips the search for a
        // record but may still collect the settlements made later.
        if (cancelada && o.status != kDevolvida) return;
        // The settlement the finish recorded as its record; for a finish of the release before, which
        // recorded none, the one that stood of its day and amount.
        for (size_t j = baixas.size(); !cancelada && j-- > 0;) {
            const BaixaLida& b = baixas[j];
            const bool registrada = f.tomada && b.lanc == f.tomada->lanc && b.dia == f.tomada->dia &&
                                    MesmoValor(b.pago, f.tomada->pago);
            // Applies only when the events name neither an account nor a taken settlement; the
            // settlement must have stood at the finish and agree in day, amount and, if the order
            // has one, account.
            const bool antiga = !f.conta && !f.tomada && f.estava(b) && b.dia == o.dia &&
                                MesmoValor(b.pago, o.pago) && daConta(o, b);
            if (!inteira(j) || !(registrada || antiga)) continue;
            toma(p, j);
            p.feito = b.pago;
            p.tomada = true;
            // Only a match inferred by the rule above on a live order still has to be recorded; a
            // match with the recorded settlement is already in the events.
            p.tomadaPorRegistrar = antiga && o.status != kDevolvida;
            return;
        }
        // The order's own amount steps in twice: for a cancelled title, which asks for nothing,
        // and for a finish whose figures could not be read, whose amount is 0.
        Decimal limite = f.pedido().value_or(o.pago);
        if (limite <= Decimal(0)) limite = o.pago;
        for (size_t j = 0; j < baixas.size() && p.feito < limite; ++j) {
            const BaixaLida& b = baixas[j];
            if (resta[j] <= Decimal(0) || f.estava(b)) continue;
            // A refund names what was made for its order from any account, up to the day it was
            // recorded; a finish of the release before listed only the settlements of its payment day.
            const bool noDia = o.status != kDevolvida ? b.dia == o.dia && daConta(o, b)
                               : !f.conta             ? b.dia == o.dia
                                          : o.dia <= b.dia && (!o.devolvidaEm || b.dia <= *o.devolvidaEm);
            if (!noDia) continue;
            // With a limit of 100 and settlements of 60 and 70, the order takes 60 and then 40;
            // the remaining 30 can go to another order. The second settlement is listed in full,
            // but only its part enters `feito`.
            const Decimal parte = std::min(resta[j], limite - p.feito);
            resta[j] -= parte;
            p.feito += parte;
            p.baixas.push_back(b);
        }
    };
    // The live orders first, then the refunded ones: a refunded order takes what the live ones left.
    for (const bool devolvidas : {false, true}) {
        // Orders that need an exact settlement go before those that add up parts; otherwise a part
        // taken first would leave the bank's own settlement no longer whole.
        for (OrdemPesada& p : r)
            if ((p.ordem.status == kDevolvida) == devolvidas && !p.ordem.f) propria(p);
        for (OrdemPesada& p : r)
            if ((p.ordem.status == kDevolvida) == devolvidas && p.ordem.f) semBaixa(p);
    }
    // A finished order stays pending until its settlements reach what it asked, or leave the title
    // nothing to settle while nothing made after the finish is left over.
    for (OrdemPesada& p : r) {
        const OrdemDoTitulo& o = p.ordem;
        if (!o.f || o.status == kDevolvida) continue;
        const FinalizacaoSemBaixa& f = *o.f;
        for (size_t j = 0; j < baixas.size(); ++j)
            if (inteira(j) && baixas[j].dia >= o.dia && !f.estava(baixas[j])) p.sobras.push_back(baixas[j]);
        if (f.motivo == MotivoSemBaixa::TituloCancelado) {
            p.pendente = true;
            continue;
        }
        if (p.tomada) continue;
        // The same limit as in the weighing above; the two must stay equal, or an order could
        // reach its limit there and still show as pending here.
        Decimal limite = f.pedido().value_or(o.pago);
        if (limite <= Decimal(0)) limite = o.pago;
        // With a limit of 100 and 60 made, the order stays pending unless the balance is 0 and
        // nothing is left over. With nothing made it stays pending whatever the balance.
        p.pendente =
            !(p.feito > Decimal(0) && (p.feito >= limite || (saldo <= Decimal(0) && p.sobras.empty())));
    }
    return r;
}

std::string DescreveBaixas(const std::vector<BaixaLida>& baixas)
{
    // The empty case must leave first: the code below reads the first settlement's day.
    if (baixas.empty()) return "";
    // A shared day is written once after the numbers; otherwise each number carries its own.
    const bool umDia = std::all_of(baixas.begin(), baixas.end(),
                                   [&](const BaixaLida& b) { return b.dia == baixas.front().dia; });
    std::string numeros, valores;
    for (size_t i = 0; i < baixas.size(); ++i) {
        // The last of several is joined with " e " and those before it with commas: "nº 1, nº 2 e
        // nº 3". Numbers and amounts use the same separators, so they pair up by position.
        const char* sep = i == 0 ? "" : i + 1 == baixas.size() ? " e " : ", ";
        numeros += sep + std::string("nº ") + std::to_string(baixas[i].lanc) +
                   (umDia ? "" : " de " + baixas[i].dia.textoBr());
        valores += sep + ValorBr(baixas[i].pago);
    }
    return std::string(baixas.size() == 1 ? "a baixa " : "as baixas ") + numeros +
           (umDia ? " de " + baixas.front().dia.textoBr() : "") + ", de " + valores;
}

} // namespace ambrel
