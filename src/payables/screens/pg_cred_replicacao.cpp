#include "payables/screens/pg_cred_replicacao.h"

#include <cmath>

#include "data/consultas.h"
#include "data/texto.h"

namespace ambrel {

namespace {

constexpr int kUltimoAno = 9999;

bool Vazio(std::string_view texto)
{
    return Apara(texto).empty();
}

// The day count as a whole number of days (the fields take no time of day).
long DiasEntreVencimentos(std::string_view texto)
{
    double d = ValorInicial(texto);
    if (!std::isfinite(d) || std::fabs(d) > 3.0e6) return 0;
    return static_cast<long>(std::trunc(d));
}

bool DentroDoCalendario(const DataHora& d)
{
    return d.ano >= 1 && d.ano <= kUltimoAno;
}

std::vector<VencimentoReplicacao> PorDias(const DataHora& base, int n, long dias, int primeiroControle)
{
    std::vector<VencimentoReplicacao> lista;
    DataHora vencimento = base.soData();
    for (int i = 1; i <= n; ++i) {
        vencimento = vencimento.maisDias(dias);
        if (!DentroDoCalendario(vencimento)) break;
        lista.push_back({primeiroControle + i - 1, vencimento});
    }
    return lista;
}

} // namespace

int QuantidadeReplicacoes(std::string_view texto)
{
    double v = ValorInicial(texto);
    if (!std::isfinite(v) || v <= 0) return 0;
    if (v >= kMaxReplicacoes) return kMaxReplicacoes;
    return static_cast<int>(std::nearbyint(v)); // the default rounding mode: half to even
}

std::optional<std::vector<VencimentoReplicacao>> GeraVencimentosReplicacao(const DataHora& base,
                                                                           std::string_view quantidade,
                                                                           std::string_view dias,
                                                                           bool fixarDia)
{
    if (Vazio(dias)) return std::nullopt;
    int n = QuantidadeReplicacoes(quantidade);
    if (!fixarDia) return PorDias(base, n, DiasEntreVencimentos(dias), 1);
    std::vector<VencimentoReplicacao> lista;
    DataHora inicio = base.soData();
    for (int i = 1; i <= n; ++i) {
        DataHora vencimento = inicio.maisMeses(i);
        if (!DentroDoCalendario(vencimento)) break;
        lista.push_back({i, vencimento});
    }
    return lista;
}

std::optional<std::vector<VencimentoReplicacao>>
GeraVencimentosEmissao(const std::optional<DataHora>& emissao, std::string_view quantidade,
                       std::string_view dias, int primeiroControle)
{
    if (Vazio(quantidade) || Vazio(dias)) return std::nullopt;
    if (!emissao || !emissao->valida()) return std::vector<VencimentoReplicacao>{};
    return PorDias(*emissao, QuantidadeReplicacoes(quantidade), DiasEntreVencimentos(dias), primeiroControle);
}

std::string TituloReplica(std::string_view titulo, int posicao)
{
    return std::string(titulo) + "-" + std::to_string(posicao + 1);
}

std::string PadraoReplicas(std::string_view titulo)
{
    std::string r;
    for (char c : titulo) {
        if (c == '%' || c == '_' || c == '\\') r += '\\';
        r += c;
    }
    return r + "-%";
}

std::string CondicaoReplicas(std::string_view coluna, std::string_view titulo)
{
    // The pattern alone: a range bound on the text would depend on how the server's collation weighs
    // "-" and "." (under a Windows collation the hyphen counts for almost nothing). The server seeks
    // the pattern's fixed beginning; the embedded engine's translation adds the range it needs.
    return std::string(coluna) + " LIKE " + TextoSql(PadraoReplicas(titulo)) + " ESCAPE '\\'";
}

} // namespace ambrel
