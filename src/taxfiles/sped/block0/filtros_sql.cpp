// Shared SQL fragments of the block 0 master-data writers.
#include "taxfiles/sped/block0/filtros_sql.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/periodo_sql.h"
#include "platform/erro.h"

#include <charconv>
#include <vector>

namespace ambrel::fiscal {

// Splits on commas, trims blanks around each piece and demands that the whole piece be a
// non-negative integer. "1, 5,7" gives 1, 5, 7; "1,,5", "5x" and "-2" are refused. Order and
// duplicates are kept.
std::vector<long long> CodigosFiliais(std::string_view filiais)
{
    auto recusa = [&] {
        return ErroSistema(kErroBancoDados,
                           "Lista de filiais inválida para o arquivo: \"" + std::string(filiais) + "\".",
                           "FiliaisSql");
    };
    std::vector<long long> codigos;
    size_t i = 0;
    // The bound is inclusive so that an empty last piece is still examined: in "1,5," the index
    // reaches 4, the length of the text, and the empty piece is refused. An empty list is caught
    // the same way.
    while (i <= filiais.size()) {
        size_t fim = filiais.find(',', i);
        if (fim == std::string_view::npos) fim = filiais.size();
        std::string_view parte = filiais.substr(i, fim - i);
        while (!parte.empty() && parte.front() == ' ')
            parte.remove_prefix(1);
        while (!parte.empty() && parte.back() == ' ')
            parte.remove_suffix(1);
        long long v = 0;
        auto [p, ec] = std::from_chars(parte.data(), parte.data() + parte.size(), v);
        // from_chars reports an overflow through ec and stops at the first character that is not a
        // digit, so p must have reached the end.
        if (parte.empty() || ec != std::errc() || p != parte.data() + parte.size() || v < 0) throw recusa();
        codigos.push_back(v);
        i = fim + 1;
    }
    return codigos;
}

std::string FiliaisSql(std::string_view filiais)
{
    return ListaCodigosSql(CodigosFiliais(filiais));
}

std::string PeriodoSql(const std::string& coluna, const OpcoesGeracao& o)
{
    return PeriodoDiasSql(coluna, o.MSK_DT1, o.MSK_DT2);
}

std::string TipoSerieSql(const std::string& a)
{
    return "CASE WHEN " + a + "TP_SR_NFE IS NULL AND ISNULL(" + a + "CHAVE_NFE, '') = '' THEN 0 ELSE " + a +
           "TP_SR_NFE END";
}

// A row with a key but a NULL kind meets neither side, since comparing NULL yields unknown. The
// outer parentheses let callers append this after an AND.
std::string ComChaveOuPapelSql(const std::string& a)
{
    return "((" + a + "CHAVE_NFE <> '' AND " + a + "TP_SR_NFE = 1) OR (" + TipoSerieSql(a) + ") = 0)";
}

std::string DenegadaSql(const std::string& a)
{
    return "ISNULL(" + a + "NOTA_DENEGADA, 0)";
}

std::string InutilizadoSql(const std::string& a)
{
    return "ISNULL(" + a + "INUTILIZADO, 0)";
}

// Returned without outer parentheses, so a caller combining it with OR or NOT must add them.
std::string SemDenegadaInutilizadaSql(const std::string& a)
{
    return DenegadaSql(a) + " = 0 AND " + InutilizadoSql(a) + " = 0";
}

std::string Concat()
{
    return gOperadorConcat.empty() ? std::string("+") : gOperadorConcat;
}

// Leading zeros are accepted, so "015" gives 15; empty text or a number too large for int gives 0.
int NumeroVersao(std::string_view codVersao)
{
    int v = 0;
    auto [p, ec] = std::from_chars(codVersao.data(), codVersao.data() + codVersao.size(), v);
    return ec == std::errc() ? v : 0;
}

} // namespace ambrel::fiscal
