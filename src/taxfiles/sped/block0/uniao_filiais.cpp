// One part a branch, joined by UNION ALL, on the embedded engine.
#include "taxfiles/sped/block0/uniao_filiais.h"

#include "data/periodo_sql.h"
#include "taxfiles/sped/block0/filtros_sql.h"

#include <vector>

namespace ambrel::fiscal {

bool FiliaisEmPartes(std::string_view filiais)
{
    return CodigosFiliais(filiais).size() > 1 && MotorEmbutidoSql();
}

std::string UniaoFiliaisSql(std::string_view filiais,
                            const std::function<std::string(const std::string&)>& corpo,
                            const FormaFiliais& forma)
{
    const std::vector<long long> codigos = CodigosFiliais(filiais);
    const std::string distinta = forma.distinta ? "DISTINCT " : "";
    const std::string topo = forma.topo > 0 ? "TOP " + std::to_string(forma.topo) + " " : "";
    if (codigos.size() < 2 || !MotorEmbutidoSql())
        return "SELECT " + distinta + topo + corpo(std::string(filiais)) +
               (forma.ordem.empty() ? "" : " ORDER BY " + forma.ordem);
    // each part has no order to keep: it seeks its branch's period as the statement of that branch
    // alone does; the order and the first rows are taken over the union
    std::string partes;
    for (long long f : codigos)
        partes += (partes.empty() ? "SELECT " : " UNION ALL SELECT ") + distinta + corpo(std::to_string(f));
    const std::string& ordem = forma.ordemUniao.empty() ? forma.ordem : forma.ordemUniao;
    if (distinta.empty() && topo.empty() && ordem.empty() && forma.colunasUniao.empty() &&
        forma.agrupaUniao.empty())
        return partes;
    return "SELECT " + distinta + topo + (forma.colunasUniao.empty() ? "*" : forma.colunasUniao) + " FROM (" +
           partes + ") FILIAIS" + (forma.agrupaUniao.empty() ? "" : " GROUP BY " + forma.agrupaUniao) +
           (ordem.empty() ? "" : " ORDER BY " + ordem);
}

} // namespace ambrel::fiscal
