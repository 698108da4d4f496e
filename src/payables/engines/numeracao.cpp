// Duplicate numbering (see numeracao.h).
#include "payables/engines/numeracao.h"

#include "data/consultas.h"
#include "payables/engines/comum.h"
#include "payables/engines/matrizes.h"
#include "platform/decimal.h"

namespace ambrel {

namespace {
// The digits of the number, widened with zeros to five.
std::string cincoDigitos(const std::string& s)
{
    // Longer text is returned uncut, and the size test also keeps 5 - size() from wrapping: "42"
    // gives "00042", "123456" stays as it is.
    return s.size() >= 5 ? s : std::string(5 - s.size(), '0') + s;
}
} // namespace

int SerieDuplicata(int tpDuplicata)
{
    // Kinds 0, 2, 3 and 4 fall together into series 0 and so share one run of numbers.
    return tpDuplicata == kTpPedidoCompra || tpDuplicata == kTpPrevisao ? tpDuplicata : 0;
}

std::string GeraNumeroDuplicata(long cdFilial, int anoDp, int tpDuplicata)
{
    // Filters on the same columns that GravaControleDuplicata fills, so both must be given the
    // same branch, year and kind.
    std::string condicao = "CD_EMP=" + EmpSql() + " AND CD_FILIAL =" + std::to_string(cdFilial) +
                           " AND ANO=" + std::to_string(anoDp) +
                           " AND TP_DOC=" + std::to_string(SerieDuplicata(tpDuplicata));
    std::string s = GeraSequencia("PG_CRED_DUP_NR_CTR", "NR_DP", condicao);
    auto valor = Decimal::deTexto(s);
    // A result of 1, or text that is no number, falls through to the first number of the year.
    if (valor && *valor != Decimal(1)) return tpDuplicata == kTpPrevisao ? cincoDigitos(s) : s;

    // For 2024, kind 1 gives "12400001", kind 5 gives "992400001" and the others "2400001".
    std::string prefixo = tpDuplicata == kTpPedidoCompra ? "1" : tpDuplicata == kTpPrevisao ? "99" : "";
    std::string ano = std::to_string(anoDp);
    if (ano.size() > 2) ano = ano.substr(ano.size() - 2);
    return prefixo + ano + cincoDigitos("1");
}

bool GravaControleDuplicata(long cdFilial, long long nrDp, int anoDp, int tpDuplicata)
{
    // Zero counts as success, so a true result does not prove that a row was written.
    if (nrDp == 0) return true;
    return IncluiPares("PG_CRED_DUP_NR_CTR", {{"CD_EMP", EmpSql()},
                                              {"CD_FILIAL", std::to_string(cdFilial)},
                                              {"NR_DP", std::to_string(nrDp)},
                                              {"ANO", std::to_string(anoDp)},
                                              {"TP_DOC", std::to_string(SerieDuplicata(tpDuplicata))}});
}

} // namespace ambrel
