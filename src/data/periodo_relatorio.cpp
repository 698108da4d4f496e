// Asking a report's period.
#include "data/periodo_relatorio.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "data/data_sql.h"
#include "data/datas.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/caixa_mascara.h"

namespace ambrel {

// Proposes the server's current month as a report's period, lets the user change it and turns the
// accepted texts into two dates without time. PeriodoMesAtual builds the request,
// PedePeriodoRelatorio repeats it until the answer passes ValidaPeriodo or the user cancels, and
// DialogoPeriodo shows one request and hands both texts back unchecked. The dates stay text until
// validation has passed, so a refused entry can be shown again.
PedidoPeriodo PeriodoMesAtual(const std::string& titulo)
{
    std::string primeiro = gRelogioServidor().formata("mm/yyyy");
    // The month text is copied first, so the last-day call gets "mm/yyyy" whatever the first-day
    // call does with its argument.
    const std::string mes = primeiro;
    PedidoPeriodo p;
    p.titulo = titulo;
    p.inicial = RetornaPrimeiroDiaMes(primeiro);
    p.final = RetornaUltimaDataMes(mes);
    return p;
}

std::optional<PeriodoRelatorio> PedePeriodoRelatorio(const std::string& titulo)
{
    PedidoPeriodo pedido = PeriodoMesAtual(titulo);
    for (;;) {
        const std::optional<RespostaPeriodo> r = UI().mostraPeriodo(pedido);
        if (!r) return std::nullopt;
        const auto falha = ValidaPeriodo(r->first, r->second);
        // Conversion comes after validation and works on the trimmed texts; soData drops the time,
        // leaving whole days.
        if (!falha) return PeriodoRelatorio{LeData(Apara(r->first)).soData(), LeData(Apara(r->second)).soData()};
        MostraAdvertencia(falha->mensagem);
        pedido.inicial = r->first; // asked again as typed: nothing the user wrote is lost
        pedido.final = r->second;
    }
}

DialogoPeriodo::DialogoPeriodo(const PedidoPeriodo& pedido, QWidget* parent) : QDialog(parent)
{
    setObjectName("DialogoPeriodo");
    setWindowTitle(QString::fromStdString(pedido.titulo));
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QString::fromUtf8("Período"), this);
    auto* g = new QGridLayout(grupo);
    MSK_DT1 = new CaixaMascara("##/##/####", grupo);
    MSK_DT1->setObjectName("MSK_DT1");
    MSK_DT2 = new CaixaMascara("##/##/####", grupo);
    MSK_DT2->setObjectName("MSK_DT2");
    g->addWidget(new QLabel("Data Inicial", grupo), 0, 0);
    g->addWidget(new QLabel("Data Final", grupo), 0, 1);
    g->addWidget(MSK_DT1, 1, 0);
    g->addWidget(MSK_DT2, 1, 1);
    MSK_DT1->defineText(pedido.inicial);
    MSK_DT2->defineText(pedido.final);
    raiz->addWidget(grupo);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->setObjectName("BOTOES");
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    raiz->addWidget(botoes);
    MSK_DT1->setFocus();
    // With the text selected, the first key typed replaces the proposed date.
    MSK_DT1->selectAll();
}

RespostaPeriodo DialogoPeriodo::resposta() const
{
    return {MSK_DT1->Text(), MSK_DT2->Text()};
}

} // namespace ambrel
