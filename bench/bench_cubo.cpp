// ambrel-bench-cubo: builds a cube over 200 000 fabricated sales rows (branch, product and date on
// the axes; four facts: a sum, a count, an average and a percent of total), then swaps its axes, and
// prints the time of each step. Both should stay well under two seconds.
#include <chrono>
#include <cstdio>

#include "platform/cubo/cubo.h"

using namespace ambrel;
using namespace ambrel::cubo;

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 200000;
    std::vector<std::vector<db::Valor>> linhas;
    linhas.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        DataHora d = DataHora{2025, 1, 1}.maisDias(i % 365);
        linhas.push_back({db::Valor(i % 12 + 1), db::Valor("P" + std::to_string(i % 500)), db::Valor(d.iso()),
                          db::Valor(Decimal::deUnidades(i % 10007, 2)), db::Valor(i % 7 + 1)});
    }
    db::Recordset rs({{"CD_FILIAL", db::TipoCampo::Inteiro},
                      {"CD_PROD", db::TipoCampo::Texto},
                      {"DT_VD", db::TipoCampo::Texto},
                      {"VLR", db::TipoCampo::Decimal},
                      {"QTD", db::TipoCampo::Inteiro}},
                     std::move(linhas));

    using Relogio = std::chrono::steady_clock;
    auto t0 = Relogio::now();
    Cubo c;
    c.defineAtivo(false);
    Dimensao& filial = c.adicionaDimensao("Filial", "CD_FILIAL", 0, kDimLinhas);
    filial.aberta = filial.mostraTotais = true;
    Dimensao& prod = c.adicionaDimensao("Produto", "CD_PROD", 0, kDimLinhas);
    prod.aberta = prod.mostraTotais = true;
    c.adicionaDimensao("Data", "DT_VD", 0, kDimSemEixo);
    Dimensao& mes = c.adicionaParteData("MesData", "Data", kParteMes, kDimColunas);
    mes.aberta = mes.mostraTotais = true;
    c.adicionaCampo("VLR", "");
    c.adicionaFato("Valor", "VLR", 1);
    c.adicionaCampo("Qtde", "QTD").codigo = kCampoContagem;
    c.adicionaFato("Qtde", "", 1);
    c.adicionaFatoCalculado("Media", "(Valor/ Cbqtde_count )");
    c.adicionaFatoCalculado("PERCENTTOTOTALVLR", "PercentsToTotal(Valor)");
    for (size_t i = 0; i < c.fatos().size(); ++i)
        c.fato(i).visivel = true;
    c.abre(rs, true);
    c.defineAtivo(true);
    auto t1 = Relogio::now();
    c.troca();
    (void)c.grade();
    auto t2 = Relogio::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("rows %ld, grid %d x %d\nbuild %.0f ms\nswap %.0f ms\n", n, c.grade().numLinhas(),
                c.grade().numColunas(), ms(t0, t1), ms(t1, t2));
    return 0;
}
