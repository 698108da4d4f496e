// The electronic book's service-tax totals of block B: B420 per rate and B430 for services rendered,
// read from the totals the block B writers filled.
#include "taxfiles/livro/blocos_livro.h"

#include "taxfiles/livro/linha_livro.h"

namespace ambrel::fiscal {

void GeraReg_Livro_B420_Valores_Aliquota(ContextoGeracao& g)
{
    const TotaisLivro& t = g.mRsIssAliquota;
    for (const TotaisLivro::Linha& l : t.linhas()) {
        const Decimal iss = t.valor(l, "VL_ISS");
        const Decimal contabil = t.valor(l, "VL_CONTABIL");
        if (!(iss > Decimal()) && !(contabil > Decimal())) continue;
        Registro r("B420");
        r.campoValor(contabil)
            .campoValor(t.valor(l, "VL_BC_ISS"))
            .campoValor(t.valor(l, "TX_ISS"))
            .campo("0,00")
            .campo("0,00")
            .campo("0,00")
            .campoValor(iss);
        escreveLinha(g, r);
    }
}

void GeraReg_Livro_B430_Valores_CFPS(ContextoGeracao& g)
{
    const TotaisLivro& t = g.mRsIssCfps;
    const TotaisLivro::Linha* l = t.busca("9101");
    if (!l) return;
    const Decimal iss = t.valor(*l, "VL_ISS");
    Registro r("B430");
    r.campo("9101")
        .campoValor(t.valor(*l, "VL_CONTABIL"))
        .campoValor(t.valor(*l, "VL_BC_ISS"))
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campo("0,00")
        .campoValor(iss)
        .campo("0,00")
        .campoValor(iss);
    escreveLinha(g, r);
}

} // namespace ambrel::fiscal
