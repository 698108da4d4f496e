// The card payments of the period, as one filter for every register that reads them: the card
// participants of 0150, the totals of 1600 and 1601 and the card-sales probe. Sales of the file's
// branches in the period, not cancelled, with a card payment above 0 that was not cancelled (neither
// flagged nor with a PDV_VD_CANCEL_TEF row), of the administrator types given.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"

#include <string>
#include <vector>

namespace ambrel::fiscal {

// The period's sales lead: read from the month's date index, each seeks its own sale and payments.
struct FontePagamentosCartao {
    std::string joins;    // to append to "FROM PDV_VD"
    std::string condicao; // the WHERE condition, without the keyword
};

// With `grupos` the sale's branch must belong to one of those economic groups and the administrator's
// customer must exist (RC_CLI joined); with nullptr neither join is made. `tiposAdm`: "0, 1, 2, 3".
// The branch list is checked to hold branch codes only; `grupos` must not be empty.
FontePagamentosCartao PagamentosCartaoSql(const OpcoesGeracao& o, const std::string& filiais,
                                          const std::vector<long long>* grupos, const std::string& tiposAdm);

// The first card payment (branch and sale order) of the branches' sales of the period that the filter
// would count but cannot, its amount (VL_CARTAO), its administrator (CD_ADM_CARTAO) or that
// administrator's kind (RC_ADM_CARTAO.TP_ADM, which 1600 and 1601 select by) being NULL: sales not
// cancelled, payment neither flagged nor cancelled. Columns CD_FILIAL, CD_VD and COLUNA, the name of the
// NULL column. Any administrator type: a NULL administrator has none.
std::string SqlPagamentoCartaoNulo(const OpcoesGeracao& o, const std::string& filiais);

} // namespace ambrel::fiscal
