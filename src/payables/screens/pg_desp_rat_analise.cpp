// The expense apportionment screen's period analysis, its invoice-document correction panel and the
// issue-date change of an instalment (see pg_desp_rat.h).
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "data/versao.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/consultas_rateio.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/menu_popup.h"

namespace ambrel {

namespace {
constexpr int kFechado = 0, kEdicao = 2;

std::string condicaoTitulo(const char* tabela, long filial, long numero, long ano)
{
    const std::string t = tabela;
    return t + ".CD_EMP = " + EmpSql() + " AND " + t + ".CD_FILIAL = " + Sql(filial) + " AND " + t +
           ".NR_DP = " + Sql(numero) + " AND " + t + ".ANO = " + Sql(ano);
}
} // namespace

void PG_DESP_RAT::montaAnalise(QGridLayout* l, QWidget* dono)
{
    int col = 0;
    for (auto [n, c, d] : {std::tuple{"MSK_DTINI", "Data Inicial", "Data inicial"},
                           std::tuple{"MSK_DTFIM", "Data Final", "Data final"}}) {
        l->addWidget(new QLabel(u(c), dono), 0, col);
        auto* m = new CaixaMascara("##/##/####", dono);
        m->setObjectName(n);
        m->setToolTip(u(d));
        l->addWidget(m, 1, col++);
    }
    for (auto [n, c] : {std::pair{"ChkDuplicatasSemRateio", "Duplicatas sem rateio de despesa"},
                        std::pair{"ChkMesReferencia", "Consultar período pelo mês de referência"}}) {
        auto* k = new QCheckBox(u(c), dono);
        k->setObjectName(n);
        l->addWidget(k, 1, col++);
    }
    l->addWidget(new QLabel(u("A consulta é baseada na data de emissão do título"), dono), 0, col, 1, 3);
    l->addWidget(new QLabel(u("Relação de documentos com diferença ou sem rateio"), dono), 2, 0, 1, 4);
    auto* analise = new QTableWidget(2, 5, dono);
    analise->setObjectName("MSHFlexGridAnalise");
    analise->horizontalHeader()->hide();
    analise->verticalHeader()->hide();
    analise->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FormataFlexGrid(analise, u(">Filial|>Nr Controle|>Valor duplicata|>Valor rateio despesa|>Diferença"));
    l->addWidget(analise, 3, 0, 1, 8);
    auto* qt = new QLabel(dono);
    qt->setObjectName("LBL_QTDE_REG");
    qt->setToolTip(u("Quantidade de registros"));
    l->addWidget(new QLabel(u("Qtde registros==>"), dono), 4, 6);
    l->addWidget(qt, 4, 7);
    connect(controle<QCheckBox>("ChkDuplicatasSemRateio"), &QCheckBox::toggled, this, [this] {
        int linhas = 0;
        LimpaGrid(controle<QTableWidget>("MSHFlexGridAnalise"), linhas);
    });
}

void PG_DESP_RAT::montaPainelNotas()
{
    auto* painel =
        new QGroupBox(u("Correção lançamentos de documentos da duplicata no contas a pagar"), this);
    painel->setObjectName("PFNotaFiscal");
    painel->setWindowFlags(Qt::Tool);
    auto* l = new QVBoxLayout(painel);
    auto* grade = new GradeDados(painel);
    grade->setObjectName("TDBGridNotasFiscais");
    grade->defineColunas({u("Nota Fiscal"), u("Data Emissão"), u("Valor Nota")});
    grade->pontoVirgula = true;
    l->addWidget(grade);
    auto* tot = new QLabel(painel);
    tot->setObjectName("LBL_TOT_NF");
    tot->setToolTip(u("Valot total das notas fiscais"));
    l->addWidget(new QLabel(u("Valor total =========>"), painel));
    l->addWidget(tot);
    for (auto [n, c] : {std::pair{"CmdGravar", "G&ravar"}, std::pair{"CmdFechar", "F&echar"}}) {
        auto* b = new QPushButton(u(c), painel);
        b->setObjectName(n);
        l->addWidget(b);
    }
    painel->hide();
    grade->BeforeColUpdate = [this](EdicaoCelula& e) { antesAtualizarNota(e); };
    grade->AfterColUpdate = [this](int) { TotalizaNotasFiscais(); };
    grade->AfterDelete = grade->AfterInsert = grade->AfterUpdate = [this] { TotalizaNotasFiscais(); };
}

// ---- the period analysis

void PG_DESP_RAT::Pesquisar()
{
    Libera_Frm();
    int linhas = 0;
    LimpaGrid(controle<QTableWidget>("MSHFlexGridAnalise"), linhas);
    linhas = 0;
    LimpaGrid(controle<QTableWidget>("MSHFlexGridParcelas"), linhas);
    auto* ini = controle<CaixaMascara>("MSK_DTINI");
    auto* fim = controle<CaixaMascara>("MSK_DTFIM");
    const auto d1 = DataHora::deTextoBr(ini->Text()), d2 = DataHora::deTextoBr(fim->Text());
    if (!d1) {
        MostraAdvertencia("Data inicial Inválida ou não informada.");
        SetaFoco(ini);
        return;
    }
    if (!d2) {
        MostraAdvertencia("Data final Inválida ou não informada.");
        SetaFoco(fim);
        return;
    }
    if (*d1 > *d2) {
        MostraAdvertencia("Data final menor que a data final.");
        SetaFoco(fim);
        return;
    }
    setEnabled(false);
    MostraAmpulheta();
    mEstado = kEdicao;
    controle<QLabel>("LBL_QTDE_REG")->setText("000000");
    controle<QLabel>("LBL_VLR_PARCELAMENTO")->setText("0,00");
    try {
        if (controle<QCheckBox>("ChkDuplicatasSemRateio")->isChecked())
            PesquisaSemRateio(FormataDataSql(*d1), FormataDataSql(*d2, false, false, true));
        else
            PesquisaDiferencas(FormataDataSql(*d1), FormataDataSql(*d2, false, false, true));
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
    AtualizaBarraFerramentas(kEdicao, false);
    MostraCursorNormal();
    setEnabled(true);
}

void PG_DESP_RAT::PesquisaSemRateio(const std::string& inicio, const std::string& fim)
{
    db::Recordset rs = AbreConsulta(SqlTitulosSemRateio(inicio, fim));
    if (rs.eof()) return;
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        const Decimal valor = rs["VLR_DP"].decimalOu(0);
        AcrescentaLinhaFlex(grade,
                            {u(zeros(rs["CD_FILIAL"].inteiroOu(0), 3)), u(zeros(rs["NR_DP"].inteiroOu(0), 6)),
                             u(padrao(valor)), u(padrao(Decimal(0))), u(padrao(valor))});
    }
    RemovePrimeiraLinhaVazia(grade);
    ColoreLinhasGrid(grade, 0, 1, true);
    controle<QLabel>("LBL_QTDE_REG")->setText(u(zeros(n, 6)));
}

void PG_DESP_RAT::PesquisaDiferencas(const std::string& inicio, const std::string& fim)
{
    const bool porMes = controle<QCheckBox>("ChkMesReferencia")->isChecked();
    db::Recordset rs = AbreConsulta(SqlDiferencasRateio(inicio, fim, porMes));
    if (rs.eof()) return;
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    int n = 0;
    for (; !rs.eof(); rs.moveNext(), ++n) {
        const Decimal valor = rs["VLR_DP"].decimalOu(0), rateio = rs["VLR_DESP"].decimalOu(0);
        AcrescentaLinhaFlex(grade,
                            {u(zeros(rs["CD_FILIAL"].inteiroOu(0), 3)), u(zeros(rs["NR_DP"].inteiroOu(0), 6)),
                             u(padrao(valor)), u(padrao(rateio)), u(padrao(valor - rateio))});
    }
    RemovePrimeiraLinhaVazia(grade);
    controle<QLabel>("LBL_QTDE_REG")->setText(u(zeros(n, 6)));
}

void PG_DESP_RAT::AnaliseDuploClique()
{
    QTableWidget* grade = controle<QTableWidget>("MSHFlexGridAnalise");
    const int linha = std::max(1, grade->currentRow());
    const long filialLinha = numeroTexto(CelulaFlex(grade, linha, 0));
    controle<QLineEdit>("TXT_FILIAL")->setText(CelulaFlex(grade, linha, 0));
    TXT_FILIAL_LostFocus();
    if (filial() != filialLinha) return;
    controle<QLineEdit>("TxtDUP")->setText(CelulaFlex(grade, linha, 1));
    controle<QLineEdit>("TxtAno")->setText("1");
    TxtAno_LostFocus();
}

// ---- the document panel

void PG_DESP_RAT::cmdCorrigir_Click()
{
    controle<QWidget>("Frame1")->setEnabled(false);
    QWidget* painel = controle<QWidget>("PFNotaFiscal");
    painel->show();
    painel->raise();
    AtualizaBarraFerramentas(kFechado, false);
    try {
        // The title's year is part of the condition: another year's documents are another title's.
        db::Recordset rs = SelecionaFinanceiro("PG_CRED_NF", "NR_DP, ANO, NR_NF, DT_EMI_NF, VLR_NF",
                                               condicaoTitulo("PG_CRED_NF", filial(), numero(), ano()));
        const int n = static_cast<int>(rs.recordCount());
        int colunas = 0;
        CarregaGridArray(controle<GradeDados>("TDBGridNotasFiscais"), mArrNotas, n + 10, colunas, true);
        for (int r = 1; !rs.eof(); rs.moveNext(), ++r) {
            mArrNotas.SetValue(r, 1, db::Valor(zeros(rs["NR_NF"].inteiroOu(0), 6)));
            mArrNotas.SetValue(
                r, 2,
                db::Valor(rs["DT_EMI_NF"].nulo() ? std::string() : rs["DT_EMI_NF"].dataHora().textoBr()));
            mArrNotas.SetValue(r, 3, db::Valor(padrao(rs["VLR_NF"].decimalOu(0))));
        }
        recarregaGrade("TDBGridNotasFiscais");
        TotalizaNotasFiscais();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
    }
}

void PG_DESP_RAT::antesAtualizarNota(EdicaoCelula& e)
{
    UI().processaEventos();
    switch (e.coluna) {
    case 0: {
        bool ok = false;
        const long long nf = e.valor.trimmed().toLongLong(&ok);
        if (ok && ExisteValorRepetido(mArrNotas, static_cast<float>(e.linha), 1, db::Valor(nf), 1)) {
            MostraAdvertencia("Nota já informada.");
            e.cancelar = true;
        } else if (!ok) {
            e.cancelar = true;
        } else {
            e.valor = u(zeros(nf, 6));
        }
        return;
    }
    case 1:
        if (auto d = DataHora::deTextoBr(e.valor.trimmed().toStdString())) e.valor = u(d->textoBr());
        return;
    case 2: {
        if (auto v = ValorDigitadoCelula(*controle<GradeDados>("TDBGridNotasFiscais"), e))
            e.valor = u(padrao(*v));
        return;
    }
    default:
        return;
    }
}

void PG_DESP_RAT::TotalizaNotasFiscais()
{
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridNotasFiscais"));
    // The rows the save writes: those with a document number.
    Decimal total;
    for (int r = 1; r <= mArrNotas.UpperBound(1); ++r) {
        const db::Valor& nf = mArrNotas.Value(r, 1);
        if (nf.nulo() || nf.texto().empty()) continue;
        const db::Valor& v = mArrNotas.Value(r, 3);
        total += numeroTela(u(v.nulo() ? std::string() : v.texto())).value_or(Decimal(0));
    }
    controle<QLabel>("LBL_TOT_NF")->setText(u(padrao(total)));
}

void PG_DESP_RAT::CmdGravar_Click()
{
    ConfirmaEdicaoGrid(controle<GradeDados>("TDBGridDespesa"));
    TotalizaNotasFiscais();
    if (MostraPergunta("Deseja iniciar gravação?") != vbYes) return;
    if (!(numeroTela(controle<QLabel>("LBL_TOT_NF")->text()).value_or(Decimal(0)) ==
          numeroTela(controle<QLabel>("LBL_VLR_DP")->text()).value_or(Decimal(0)))) {
        MostraAdvertencia("Valor do rateio dos documentos não corresponde com o da duplicata.");
        return;
    }
    MostraAmpulheta();
    if (ExecutaEmTransacao([this] { return GravaNotasFiscais(); }, kNome)) {
        controle<QLabel>("LBL_VLR_NF")->setText(controle<QLabel>("LBL_TOT_NF")->text());
        MostraInformacao("Registro gravado com sucesso!");
    }
    MostraCursorNormal();
}

bool PG_DESP_RAT::GravaNotasFiscais()
{
    if (!ExcluiRegistro("PG_CRED_NF", condicaoTitulo("PG_CRED_NF", filial(), numero(), ano()))) return false;
    for (int r = 1; r <= mArrNotas.UpperBound(1); ++r) {
        const db::Valor& nf = mArrNotas.Value(r, 1);
        if (nf.nulo() || nf.texto().empty()) continue;
        const db::Valor& dt = mArrNotas.Value(r, 2);
        const auto data = DataHora::deTextoBr(dt.nulo() ? std::string() : dt.texto());
        if (!data) {
            MostraInconsistencia("Data inválida.");
            return false;
        }
        const db::Valor& v = mArrNotas.Value(r, 3);
        const Decimal valor = numeroTela(u(v.nulo() ? std::string() : v.texto())).value_or(Decimal(0));
        if (!IncluiPares("PG_CRED_NF", {{"CD_EMP", EmpSql()},
                                        {"CD_FILIAL", Sql(filial())},
                                        {"NR_DP", Sql(numero())},
                                        {"ANO", Sql(ano())},
                                        {"NR_NF", Sql(numeroTexto(u(nf.texto())))},
                                        {"DT_EMI_NF", FormataDataSql(*data)},
                                        {"VLR_NF", NumeroSql(valor)},
                                        {"PARC", "1"}}))
            return false;
    }
    return true;
}

void PG_DESP_RAT::CmdFechar_Click()
{
    controle<QWidget>("PFNotaFiscal")->hide();
    controle<QWidget>("Frame1")->setEnabled(true);
    AtualizaBarraFerramentas(mEstado, false);
}

// ---- the issue-date change

void PG_DESP_RAT::MenuParcelas()
{
    QTableWidget* parcelas = controle<QTableWidget>("MSHFlexGridParcelas");
    bool ok = false;
    CelulaFlex(parcelas, parcelas->currentRow(), 0).trimmed().toInt(&ok);
    if (parcelas->currentRow() < 1 || !ok) return;
    AlteraDataEmissao(MostraMenuPopup({{1, "Alterar a data de emissão da duplicata"}}));
}

void PG_DESP_RAT::AlteraDataEmissao(int comando)
{
    if (comando != 1) return;
    const Versao v = VersaoPrograma();
    const std::string titulo =
        "Ambrel contábil " + zeros(v.maior, 2) + "." + zeros(v.menor, 2) + "." + zeros(v.revisao, 4);
    const std::string resposta = UI().mostraEntrada(
        "Informe nova data de lancto do título (data contábil), ou digite 0(zero) para nenhum.", titulo, "");
    const auto nova = DataHora::deTextoBr(u(resposta).trimmed().toStdString());
    if (!nova) return;
    QTableWidget* parcelas = controle<QTableWidget>("MSHFlexGridParcelas");
    const long cdPgCred = numeroTexto(CelulaFlex(parcelas, parcelas->currentRow(), 4));
    std::optional<db::Recordset> linha;
    try {
        linha = SelecionaFinanceiro("PG_CRED", "NR_DP, ANO, DT_EMIS",
                                    "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial()) +
                                        " AND CD_PG_CRED = " + Sql(cdPgCred));
        if (linha->eof()) return;
        // A movement inside an accounting lock is neither moved nor created.
        const db::Campo& atual = (*linha)["DT_EMIS"];
        if (!atual.nulo() && ExisteBloqueioContabil(atual.dataHora().soData(), filial(), "", 0, false))
            return;
        if (ExisteBloqueioContabil(*nova, filial(), "", 0, false)) return;
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        TrataErroTela(e, kNome);
        return;
    }
    const long nr = static_cast<long>((*linha)["NR_DP"].inteiroOu(0));
    const long anoTitulo = static_cast<long>((*linha)["ANO"].inteiroOu(0));
    // The instalment and the title's lines of that year move together, or not at all.
    const bool feito = ExecutaEmTransacao(
        [&] {
            const std::string data = FormataDataSql(*nova);
            return AtualizaPares("PG_CRED", {{"DT_EMIS", data}, {"CD_USU", Sql(gCodUsuario)}},
                                 "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial()) +
                                     " AND CD_PG_CRED = " + Sql(cdPgCred)) &&
                   AtualizaPares(
                       "PG_DESP_RAT", {{"MES_ANO_REF", data}},
                       "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(filial()) +
                           " AND CD_RAT_DESP IN (SELECT CD_RAT_DESP FROM PG_DESP_RAT_PG_CRED WHERE " +
                           condicaoTitulo("PG_DESP_RAT_PG_CRED", filial(), nr, anoTitulo) + ")");
        },
        kNome);
    if (!feito) return;
    // The screen's own write on the lines it keeps loaded: they hold the new month now, so a later
    // save does not take them for a change made elsewhere.
    if (mRateioLido && mRateioFilial == filial() && mRateioNumero == nr && mRateioAno == anoTitulo)
        for (auto& l : mRateioCarregado)
            l["MES_ANO_REF"] = db::Valor(nova->soData());
    CarregaParcelas();
}

} // namespace ambrel
