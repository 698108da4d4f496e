// Demonstration rows and menu items of the report layouts (see relatorios_demo.h).
#include "utilities/reports/relatorios_demo.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "data/consultas.h"
#include "data/mensagens.h"
#include "platform/erro.h"
#include "shell/mdi_menu.h"
#include "utilities/reports/glb_relaprev.h"
#include "utilities/reports/leiautes.h"

namespace ambrel {

namespace {

using db::Valor;

// Builds a recordset from column names and rows of values. Values are matched to columns by
// position alone, so each row must list its values in the order of `colunas`, one per column.
// Adding or moving a column means making the same change in the lambda that builds the rows.
db::Recordset linhas(std::initializer_list<const char*> colunas, std::vector<std::vector<Valor>> valores)
{
    std::vector<db::DefinicaoCampo> campos;
    // Only the column name is given; the other attributes of the definition keep their defaults.
    for (const char* c : colunas)
        campos.push_back({c});
    return db::Recordset(std::move(campos), std::move(valores));
}

// Turns an ISO date such as "2026-03-02" into a cell value. The parse result is dereferenced
// without a test, so callers must pass a well-formed date, as the literals below are.
Valor data(const char* iso)
{
    return Valor(*DataHora::deIso(iso));
}

// Takes an amount in hundredths and gives a decimal with two places: 12990 becomes 129.90. The
// EST107 rows use it for quantities too, where 1200 stands for 12.00.
Valor dinheiro(long long centavos)
{
    return Valor(Decimal::deUnidades(centavos, 2));
}

} // namespace

// Each layout has its own branch with a small lambda that fills the constant columns, so the calls
// list only what varies between rows.
db::Recordset LinhasDemoRelatorio(const std::string& codigo)
{
    if (codigo == "EST107") {
        // An order with two products (one batch without quantity) and another branch's order.
        auto lote = [](int filial, int pedido, const char* cliente, int produto, const char* marca,
                       const char* descricao, long long itens, const char* numero, const char* validade,
                       const char* fabricacao, Valor quantidade) {
            // The item quantity repeats on every batch row of a product while `quantidade` belongs
            // to the batch: product 1001 has 12.00 on both rows and batches of 8 and 4.
            // `quantidade` is a Valor so that a call can pass a whole number (8) or a decimal
            // (`dinheiro(300)`, 3.00). The last value joins branch and order, as in "1-1523", so
            // equal order numbers at two branches would still give different keys.
            return std::vector<Valor>{1,
                                      filial,
                                      pedido,
                                      42,
                                      cliente,
                                      "",
                                      marca,
                                      descricao,
                                      data("2026-03-02"),
                                      produto,
                                      dinheiro(itens),
                                      numero,
                                      data(validade),
                                      data(fabricacao),
                                      quantidade,
                                      std::to_string(filial) + "-" + std::to_string(pedido)};
        };
        return linhas({"CD_EMP", "CD_FILIAL", "CD_PED", "CD_CLI", "NM_FANT", "NR_REF", "DS_MC", "DS_PROD",
                       "DT_EMI_PED", "CD_PROD", "QT_IT", "NR_LOTE", "DT_VALID", "DT_FABR", "QTDE_PROD",
                       "PEDIOFILIAL"},
                      {lote(1, 1523, "DROGARIA CENTRAL", 1001, "EMS", "DIPIRONA 500MG 10 COMP", 1200,
                            "L2309A", "2027-09-30", "2025-09-30", 8),
                       lote(1, 1523, "DROGARIA CENTRAL", 1001, "EMS", "DIPIRONA 500MG 10 COMP", 1200,
                            "L2310B", "2027-10-31", "2025-10-31", 4),
                       lote(1, 1523, "DROGARIA CENTRAL", 1044, "MEDLEY", "AMOXICILINA 500MG 21 CAPS", 300,
                            "M0112", "2026-12-31", "2025-01-12", 0),
                       lote(1, 1523, "DROGARIA CENTRAL", 1044, "MEDLEY", "AMOXICILINA 500MG 21 CAPS", 300,
                            "M0113", "2027-01-31", "2025-02-13", dinheiro(300)),
                       lote(2, 877, "FARMA BOA VISTA", 1102, "NEO QUIMICA", "PARACETAMOL 750MG 20 COMP", 2400,
                            "P7781", "2028-02-29", "2026-02-01", 24)});
    }
    if (codigo == "EST100") {
        // Postings with their cost-centre shares: one split in two, one whose debit account is
        // missing ("SEM CONTA") with a share of 0, and a return at another branch.
        auto parte = [](int filial, const char* movimento, const char* operacao, int lancamento,
                        const char* credito, const char* debito, const char* historico, long long valor,
                        const char* centro, int contagem, long long valorCentro) {
            // The branch number fills both CD_FILIAL and CD_FILIAL_EXPORT and also picks the name:
            // 1 gives "MATRIZ", any other number "FILIAL SP".
            return std::vector<Valor>{1,
                                      filial,
                                      filial == 1 ? "MATRIZ" : "FILIAL SP",
                                      movimento,
                                      operacao,
                                      lancamento,
                                      311,
                                      credito,
                                      112,
                                      debito,
                                      data("2026-03-02"),
                                      historico,
                                      dinheiro(valor),
                                      "CREDITO",
                                      centro,
                                      contagem,
                                      dinheiro(valorCentro),
                                      dinheiro(0),
                                      "RECEITA",
                                      "3110",
                                      filial};
        };
        // A posting split between cost centres repeats its full value on each row, with the number
        // of shares beside it. Posting 501 shows 15200.00 twice, with shares of 9120.00 and
        // 6080.00 that add up to it, so summing VLR_LANC over the rows would count it twice.
        return linhas({"CD_EMP",           "CD_FILIAL",        "NM_FILIAL",
                       "MOVIMENTO",        "OPERACAO",         "CD_LANC",
                       "CD_CNT_RED",       "CD_CNT",           "CD_CNT_RED_DEBITO",
                       "CD_CNT_DEBITO",    "DT_MOV",           "HIST",
                       "VLR_LANC",         "TP_TRANSA",        "DS_CENTRO_CUSTO",
                       "CNT_CENTRO_CUSTO", "VLR_CENTRO_CUSTO", "RATEIO_CENTRO_CUSTO",
                       "ORIG_CONTA",       "COD_CONTA",        "CD_FILIAL_EXPORT"},
                      {parte(1, "VENDAS", "VENDA A VISTA", 501, "3.1.1.01", "1.1.2.01", "VENDAS DO DIA 02/03",
                             1520000, "LOJA", 2, 912000),
                       parte(1, "VENDAS", "VENDA A VISTA", 501, "3.1.1.01", "1.1.2.01", "VENDAS DO DIA 02/03",
                             1520000, "ADMINISTRATIVO", 2, 608000),
                       parte(1, "VENDAS", "VENDA A PRAZO", 502, "3.1.1.02", "SEM CONTA",
                             "VENDAS A PRAZO 02/03", 480050, "LOJA", 1, 0),
                       parte(2, "DEVOLUÇÕES", "DEVOLUÇÃO DE VENDA", 503, "4.1.1.01", "1.1.3.01",
                             "DEVOLUÇÃO NF 1290", 12990, "LOJA", 1, 12990)});
    }
    if (codigo == "EST_114_01") {
        auto nota = [](int filial, const char* operacao, int cd, int nr, const char* entrada,
                       const char* devolucao, long long valor, long long liquido) {
            // The return date is used twice, for DT_DEVO and for DT_CONTABILIZAR, so the two never
            // differ in these rows.
            return std::vector<Valor>{1,
                                      filial,
                                      operacao,
                                      cd,
                                      nr,
                                      data(entrada),
                                      data(devolucao),
                                      data(devolucao),
                                      dinheiro(valor),
                                      dinheiro(liquido)};
        };
        // Notes 9002 and 9004 have a net value below the gross one (43.20 against 45.50, 2380.00
        // against 2500.00); in the other two both values are equal.
        return linhas(
            {"CD_EMP", "CD_FILIAL", "OPERACAO", "CD_NF", "NR_NF", "DT_ENT", "DT_DEVO", "DT_CONTABILIZAR",
             "VLR_NF", "VLR_LIQ_VD"},
            {nota(1, "DEVOLUÇÃO DE VENDA", 9001, 1290, "2026-03-03", "2026-03-04", 12990, 12990),
             nota(1, "DEVOLUÇÃO DE VENDA", 9002, 1301, "2026-03-05", "2026-03-06", 4550, 4320),
             nota(1, "DEVOLUÇÃO CUPOM FISCAL", 9003, 88, "2026-03-07", "2026-03-07", 1999, 1999),
             nota(2, "DEVOLUÇÃO DE VENDA", 9004, 5120, "2026-03-10", "2026-03-11", 250000, 238000)});
    }
    if (codigo == "EST114") {
        auto movimento = [](int filial, const char* dia, const char* descricao, long long debito,
                            long long credito) {
            // The balance is worked out in whole cents before the conversion, so it is exact:
            // 480050 - 480051 gives -0.01 and 870000 - 869500 gives 5.00. The other two rows
            // balance to zero.
            return std::vector<Valor>{filial,           data(dia),         descricao,
                                      dinheiro(debito), dinheiro(credito), dinheiro(debito - credito)};
        };
        return linhas({"cd_filial", "dt_mov", "ds_mov", "debito", "credito", "saldo"},
                      {movimento(1, "2026-03-02", "VENDAS A VISTA", 1520000, 1520000),
                       movimento(1, "2026-03-02", "VENDAS A PRAZO", 480050, 480051),
                       movimento(1, "2026-03-03", "DEVOLUÇÕES", 12990, 12990),
                       movimento(2, "2026-03-02", "VENDAS A VISTA", 870000, 869500)});
    }
    // An unknown code gives an empty recordset, not an error.
    return {};
}

GLB_RELAPREV* AbreRelatorioDemo(const std::string& codigo)
{
    // Ownership moves from the unique pointer to a shared one because the lambda connected further
    // down has to hold a copy of it.
    std::shared_ptr<relatorio::Relatorio> r(CriaLeiaute(codigo).release());
    if (!r) return nullptr;
    // EST107's rules read gRecordset: its rows go there; the others keep theirs with the window.
    auto rows = std::make_shared<db::Recordset>(LinhasDemoRelatorio(codigo));
    // This branch comes before the window is created, so a failure to get the date leaves no
    // half-built window behind and gRecordset unchanged.
    if (codigo == "EST107") {
        // No rule of the layout sets the print date: its caller does, with the server's date.
        try {
            r->controle("LBL_DATA_IMP").texto = "Data Impressão: " + DataImpressao();
        } catch (const ErroSistema& e) {
            MostraInconsistencia(e.what());
            // Null therefore also means that the server's date could not be read; the user has
            // already seen the message.
            return nullptr;
        }
        // The rows are copied over whatever the global held, and the report is then bound to the
        // global itself, because the layout's rules read the current row from there.
        gRecordset = *rows;
        r->defineLinhas(&gRecordset);
    } else {
        // The report receives a plain pointer, so `rows` has to outlive it.
        r->defineLinhas(rows.get());
    }
    auto* janela = new GLB_RELAPREV;
    janela->setAttribute(Qt::WA_DeleteOnClose);
    for (const LeiauteRelatorio& l : LeiautesRelatorio())
        if (codigo == l.codigo) janela->setWindowTitle(QString::fromUtf8(l.titulo));
    // The empty lambda exists for its captures: the connection keeps the report and its rows alive
    // until the window is destroyed. Without it both would be freed when this function returns,
    // while the window still shows them.
    QObject::connect(janela, &QObject::destroyed, [r, rows] {});
    janela->show();
    // The report is handed over last, when its rows are bound and its lifetime is tied to the
    // window.
    janela->Arv->defineRelatorio(r.get());
    // The caller gets a pointer it doesn't own, which dangles once the window is closed and
    // deletes itself.
    return janela;
}

void AcrescentaRelatoriosLeiautes(MDI_MENU& m)
{
    auto* menu = m.findChild<QMenu*>("MNU_RELATORIOS");
    // The four items are added together, so finding the first one shows that an earlier call has
    // done the work. Without this test a second call would repeat the separator and the items.
    if (!menu || m.findChild<QAction*>("MNU_REL_EST107")) return;
    menu->addSeparator();
    // Each code is used both to create the layout and to name the action, so it must be one that
    // CriaLeiaute knows.
    const struct {
        const char* codigo;
        const char* legenda;
    } itens[] = {{"EST107", "Pedido de venda para conferência (EST107)"},
                 {"EST100", "Conferência contábil de lançamentos (EST100)"},
                 {"EST_114_01", "Conferência contábil - devolução de vendas (EST_114_01)"},
                 {"EST114", "Conferência contábil - movimentos com saldo (EST114)"}};
    for (const auto& i : itens) {
        QAction* a = menu->addAction(QString::fromUtf8(i.legenda));
        // Gives names such as "MNU_REL_EST107", by which the guard above and the main window's
        // tests find the action.
        a->setObjectName(QString("MNU_REL_") + i.codigo);
        const std::string codigo = i.codigo;
        // The lambda holds its own copy of the code, since it runs long after the loop has ended.
        // With the main window as context, the connection ends when that window is destroyed.
        QObject::connect(a, &QAction::triggered, &m, [codigo] { AbreRelatorioDemo(codigo); });
    }
}

} // namespace ambrel
