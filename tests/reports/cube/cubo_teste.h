// Fixtures of the cube window's tests: a small record set of sales and the descriptors a report
// would hand over for it.
#pragma once

#include <vector>

#include "platform/db/recordset.h"
#include "reports/cube/campo_cubo.h"

namespace ambrel::teste {

// Six sales of two branches over three days.
inline db::Recordset VendasCubo()
{
    using db::Valor;
    auto d = [](int v) { return Valor(Decimal(v)); };
    return db::Recordset({{"CD_FILIAL", db::TipoCampo::Inteiro},
                          {"DT_VD", db::TipoCampo::Texto},
                          {"VLR_VENDA", db::TipoCampo::Decimal},
                          {"QTDE", db::TipoCampo::Inteiro}},
                         {{1, "2025-03-01", d(100), 2},
                          {1, "2025-03-02", d(50), 1},
                          {2, "2025-03-01", d(30), 3},
                          {2, "2025-03-02", d(20), 1},
                          {2, "2025-03-03", d(40), 2},
                          {1, "2025-03-03", d(60), 3}});
}

inline CampoCubo Descritor(long tipo, const char* campo, const char* descricao)
{
    return DescritorVisivel(tipo, campo, descricao);
}

// Branch on the rows, the sale's date as a date dimension, the value (2 decimals, with its percent
// fact), the quantity's average, a formula, and the spare element.
inline std::vector<CampoCubo> DescritoresVendas()
{
    std::vector<CampoCubo> v;
    v.push_back(Descritor(1, "CD_FILIAL", "Filial"));
    v.push_back(Descritor(2, "DT_VD", "Data"));
    CampoCubo valor = Descritor(3, "VLR_VENDA", "Valor");
    valor.CasasDecimais = 2;
    v.push_back(valor);
    CampoCubo media = Descritor(4, "QTDE", "Media Qtde");
    media.TipoCalculo = 5;
    media.CasasDecimais = 2;
    v.push_back(media);
    CampoCubo formula = Descritor(5, "Dobro", "Valor em dobro");
    formula.Formula = "Valor * 2";
    formula.Cor = "32768";
    formula.Negrito = kVerdadeiro;
    v.push_back(formula);
    v.push_back(CampoCubo{});
    return v;
}

} // namespace ambrel::teste
