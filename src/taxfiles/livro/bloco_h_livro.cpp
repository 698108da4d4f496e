// The electronic book's block H: the inventory at the inventory date.
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/colunas_lidas.h"

namespace ambrel::fiscal {

std::string SqlLivroH025(const std::string& filiais, const std::string& dataRef)
{
    // EST_PROD is keyed by company and product: joined on both, a product of two companies gives one
    // line per inventory row. An outer join, so that a row without its product is seen and stops.
    return "SELECT EST_PROD_INVENTARIO.CD_FILIAL, EST_PROD_INVENTARIO.CD_PROD, EST_PROD_INVENTARIO.QT_EST,"
           " EST_PROD_INVENTARIO.VLR_PROD, EST_PROD_INVENTARIO.DT_REF, EST_PROD.NR_NCM,"
           " EST_PROD.CD_PROD AS CD_PROD_CADASTRO"
           " FROM EST_PROD_INVENTARIO LEFT JOIN EST_PROD ON EST_PROD.CD_EMP = EST_PROD_INVENTARIO.CD_EMP"
           " AND EST_PROD.CD_PROD = EST_PROD_INVENTARIO.CD_PROD WHERE EST_PROD_INVENTARIO.CD_EMP = " +
           std::to_string(gCodEmpresa) + " AND EST_PROD_INVENTARIO.CD_FILIAL IN (" + FiliaisSql(filiais) +
           ") AND EST_PROD_INVENTARIO.DT_REF = " + FormataDataSql(dataRef) +
           " ORDER BY EST_PROD_INVENTARIO.CD_FILIAL, EST_PROD_INVENTARIO.CD_PROD";
}

std::vector<ItemInventarioLivro> LeItensInventarioLivro(const std::string& filiais,
                                                        const std::string& dataRef)
{
    // the inventory is taken by its date: a row whose date cannot be read would leave it unseen
    ExigeDatasInventarioLidas(filiais);
    std::vector<ItemInventarioLivro> itens;
    db::Recordset rs = AbreConsulta(SqlLivroH025(filiais, dataRef), true);
    for (; !rs.eof(); rs.moveNext()) {
        const std::string onde =
            "inventário da filial " + rs["CD_FILIAL"].textoOu("") + ", produto " + rs["CD_PROD"].textoOu("");
        ItemInventarioLivro it;
        it.CD_FILIAL = rs["CD_FILIAL"].inteiroOu(0);
        it.CD_PROD = ExigeValor(rs["CD_PROD"], onde).inteiro();
        // 0200 and H025 name the product from its register: without it the item would leave the book
        if (rs["CD_PROD_CADASTRO"].nulo())
            throw ErroSistema(kErroBancoDados,
                              "Livro Eletrônico: o produto " + std::to_string(it.CD_PROD) +
                                  " do inventário de " + LeData(dataRef).textoBr() + " da filial " +
                                  rs["CD_FILIAL"].textoOu("") +
                                  " não tem cadastro em EST_PROD. O arquivo não foi gerado.",
                              "GeraReg_Livro_Bloco_H");
        it.NR_NCM = rs["NR_NCM"].textoOu("");
        it.QT_EST = DecimalExigido(rs, "QT_EST", onde);
        // a stock below 0 is no stock the book can state
        if (it.QT_EST.negativo())
            throw ErroSistema(kErroBancoDados,
                              "Livro Eletrônico: estoque negativo no " + onde + ", coluna QT_EST " +
                                  formataNumero(it.QT_EST) + ". O arquivo não foi gerado.",
                              "GeraReg_Livro_Bloco_H");
        it.VLR_PROD = DecimalExigido(rs, "VLR_PROD", onde);
        itens.push_back(std::move(it));
    }
    return itens;
}

Decimal ValorItemInventarioLivro(const ItemInventarioLivro& item)
{
    return (item.QT_EST * item.VLR_PROD).arredondado(2);
}

Registro RegistroLivroH025(const ItemInventarioLivro& item)
{
    const std::string onde = "produto " + std::to_string(item.CD_PROD) + " do inventário da filial " +
                             std::to_string(item.CD_FILIAL);
    Registro r("H025");
    r.campo("0")
        .campoVazio()
        .campo("0")
        .campo(item.NR_NCM)
        .campoCodigo(item.CD_PROD, "0000000000")
        .campoValor3(item.VLR_PROD, onde)
        .campoValor3(item.QT_EST, onde)
        .campo("UN")
        .campoValor(ValorItemInventarioLivro(item))
        .campoVazio();
    return r;
}

void GeraReg_Livro_H025_Itens_Inventario(ContextoGeracao& g, const std::vector<ItemInventarioLivro>& itens)
{
    for (const ItemInventarioLivro& it : itens)
        escreveLinha(g, RegistroLivroH025(it));
}

void GeraReg_Livro_Bloco_H(ContextoGeracao& g, const std::vector<ItemInventarioLivro>& itens)
{
    LinhaLivro(g, "H001", {"0"});
    const std::string data = formataData(LeData(g.mDataInventario));
    if (itens.empty()) {
        LinhaLivro(g, "H020", {data, "0"});
    } else {
        // The total is the sum of the item values as H025 writes them, so H020 always adds up.
        Decimal total;
        for (const ItemInventarioLivro& it : itens)
            total += ValorItemInventarioLivro(it);
        escreveLinha(g, Registro("H020").campo(data).campoValor(total));
        GeraReg_Livro_H025_Itens_Inventario(g, itens);
    }
    FechaBlocoLivro(g, 'H');
}

} // namespace ambrel::fiscal
