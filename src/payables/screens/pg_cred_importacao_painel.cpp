// The title-import panel of the payable-title screen (PFImportacao): the amount the file must total,
// the file chosen and loaded into the grid of titles to import and the critique grid, and the save of
// every accepted row as a payable title in one transaction.
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/engines/contas_pagar.h"
#include "payables/engines/matrizes.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_importacao.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Takes a text file of titles from choice to storage through two grids that also serve as the
// working data. CmdImportaTitulos_Click empties and shows the panel, cmdpegaarquivo_Click asks for
// an amount before it offers a file, and btnPesquisarTitulos_Click locks the screen around
// CarregaArquivoTitulos, which sorts the rows into accepted and criticised. CmdGravarTitulos_Click
// then reads the accepted rows back from the grid cells and passes each to GravaTituloImportado
// inside its transaction. The load and the save share importacaoParcial_, which bars saving a file
// not read whole, while mOcupado keeps a second save from starting.
const char* kFormatoImportar = ">Filial|>Código|<Nome do Fornecedor|>Titulo|>Emissão|>Vencimento|>Valor "
                               "Titulo|>Valor desconto|>Valor taxas|>Observação|>ValorImportar";
const char* kFormatoCriticas = "<CNPJ Origem|<Titulo|>Emissão|>Vencimento|>Valor Titulo|>Tarifa "
                               "Cobrança|>Valor desconto|<CNPJ Filial|<Crítica|>Observação|>ValImportado";
// Zero-based position of the last column in both formats above. limpaPainelImportacao hides it in
// the critique grid by this index, so a column added before it in the critique format must move
// this number too.
constexpr int kColunaValorImportar = 10;
const char* kOrigemImportacao = "Importação de titulos";

// A number in the system's form without grouping and with only the decimals it needs.
std::string numeroSimples(const Decimal& v)
{
    // Swaps the decimal point for a comma and adds no grouping or padding: a text of 1234.5 comes
    // out as 1234,5.
    std::string t = v.texto();
    for (char& c : t)
        if (c == '.') c = ',';
    return t;
}

// A cell that was never given an item reads as empty text, so the save can test and convert cells
// without checking for null.
std::string celula(const QTableWidget* g, int linha, int coluna)
{
    const QTableWidgetItem* it = g->item(linha, coluna);
    return it ? it->text().toStdString() : std::string();
}

// LimpaGrid wants a row counter of the caller's; nothing here reads it afterwards, so a throwaway
// local serves.
void esvaziaGrade(QTableWidget* g)
{
    int linhas = 0;
    LimpaGrid(g, linhas);
}

} // namespace

// Builds the two tabs in code and gives an object name to each widget that is needed later,
// because the other methods find them with controle and that name. Changing a name here means
// changing its lookups. The group box and the button that opens it are looked up rather than
// created, so both must exist before this runs.
void PG_CRED::montaPainelImportacao()
{
    auto* painel = controle<QGroupBox>("PFImportacao");
    painel->setAutoFillBackground(true);
    auto* raiz = new QVBoxLayout(painel);
    auto* topo = new QHBoxLayout;
    topo->addStretch();
    auto* fecha = new QToolButton(painel);
    fecha->setObjectName("ImgFechaImportacao");
    fecha->setIcon(painel->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    fecha->setAutoRaise(true);
    topo->addWidget(fecha);
    raiz->addLayout(topo);
    auto* abas = new QTabWidget(painel);
    abas->setObjectName("SSTab3");
    raiz->addWidget(abas);

    auto* aba1 = new QWidget(abas);
    auto* g = new QGridLayout(aba1);
    // A null hint leaves the button without a tooltip; an empty caption is for the button that
    // shows only an icon.
    auto botao = [&](QWidget* dono, const char* nome, const char* texto, const char* dica) {
        auto* b = new QPushButton(u(texto), dono);
        b->setObjectName(nome);
        if (dica) b->setToolTip(u(dica));
        return b;
    };
    g->addWidget(new QLabel(u("Valor a ser importado:"), aba1), 0, 0);
    auto* valor = new QLineEdit(aba1);
    valor->setObjectName("TxtImportar");
    valor->setAlignment(Qt::AlignRight);
    // Only digits, periods and commas can be typed, so a minus sign cannot. The pattern still
    // admits an empty field or several commas; the handler that runs on leaving the field rewrites
    // such text.
    valor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.,]*"), valor));
    g->addWidget(valor, 0, 1);
    g->addWidget(new QLabel(u("Arquivo:"), aba1), 1, 0);
    auto* arquivo = new QLineEdit(aba1);
    arquivo->setObjectName("txtArquivo");
    arquivo->setReadOnly(true);
    // The path is not typed: cmdpegaarquivo_Click fills it from the file dialog.
    arquivo->setEnabled(false);
    arquivo->setToolTip(u("Informe o caminho do arquivo"));
    g->addWidget(arquivo, 1, 1, 1, 3);
    QPushButton* pega = botao(aba1, "cmdpegaarquivo", "...", "Pesquisar arquivo");
    g->addWidget(pega, 1, 4);
    QPushButton* pesquisa = botao(aba1, "btnPesquisarTitulos", "", "Importar cheques do arquivo selecionado");
    pesquisa->setIcon(aba1->style()->standardIcon(QStyle::SP_DialogOpenButton));
    g->addWidget(pesquisa, 1, 5);
    QPushButton* layout = botao(aba1, "CmdLayout", "Visualizar Layout", nullptr);
    g->addWidget(layout, 0, 3);
    QPushButton* grava = botao(aba1, "CmdGravarTitulos", "Gravar", nullptr);
    g->addWidget(grava, 0, 4);
    QPushButton* copia = botao(aba1, "CMD_COPIAR", "Copiar", "Copia dados para excel");
    g->addWidget(copia, 0, 5);
    auto* importar = new QTableWidget(aba1);
    importar->setObjectName("MshImportar");
    importar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    importar->setWordWrap(false);
    // The order of the columns is a contract: CarregaArquivoTitulos fills them by position and
    // CmdGravarTitulos_Click reads them back by index, such as 3 for the title number and 6 for
    // its value.
    defineFormato(importar, kFormatoImportar);
    g->addWidget(importar, 2, 0, 1, 6);
    g->addWidget(new QLabel(u("Total Titulos:"), aba1), 3, 3);
    auto* total = new QLabel(u("0,00"), aba1);
    total->setObjectName("LblTotImp");
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(total, 3, 4, 1, 2);
    auto* info = new QLabel(aba1);
    info->setObjectName("LBL_INF_IMPORTACAO");
    info->setToolTip(u("Informações diversas"));
    g->addWidget(info, 3, 0, 1, 3);
    auto* progresso = new QProgressBar(aba1);
    progresso->setObjectName("PB");
    progresso->setTextVisible(false);
    g->addWidget(progresso, 4, 0, 1, 6);
    abas->addTab(aba1, u("Títulos a importar"));

    auto* aba2 = new QWidget(abas);
    auto* g2 = new QGridLayout(aba2);
    auto* criticas = new QTableWidget(aba2);
    criticas->setObjectName("MshCriticas");
    criticas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    criticas->setWordWrap(false);
    defineFormato(criticas, kFormatoCriticas);
    g2->addWidget(criticas, 0, 0, 1, 4);
    auto* rotuloTotal = new QLabel(u("Valor Total :"), aba2);
    g2->addWidget(rotuloTotal, 1, 1);
    auto* totalCritica = new QLabel(u("0,00"), aba2);
    totalCritica->setObjectName("LblVlrTotImpCritica");
    totalCritica->setToolTip(u("Valor total bruto"));
    totalCritica->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g2->addWidget(totalCritica, 1, 2);
    QPushButton* copiaCritica = botao(aba2, "CmdCopiarCritica", "Copiar", "Copia dados para excel");
    g2->addWidget(copiaCritica, 1, 3);
    abas->addTab(aba2, u("Títulos com crítica"));

    connect(controle<QPushButton>("CmdImportaTitulos"), &QPushButton::clicked, this,
            [this] { CmdImportaTitulos_Click(); });
    connect(fecha, &QToolButton::clicked, painel, &QWidget::hide);
    connect(pega, &QPushButton::clicked, this, [this] { cmdpegaarquivo_Click(); });
    connect(pesquisa, &QPushButton::clicked, this, [this] { btnPesquisarTitulos_Click(); });
    connect(layout, &QPushButton::clicked, this, [this] { CmdLayout_Click(); });
    connect(grava, &QPushButton::clicked, this, [this] { CmdGravarTitulos_Click(); });
    connect(copia, &QPushButton::clicked, this, [importar] { CopiaGridMemoria(importar, false); });
    connect(copiaCritica, &QPushButton::clicked, this, [criticas] { CopiaGridMemoria(criticas, false); });
    // On leaving the field its text is read as a number and written back through padrao, the same
    // form the total labels use.
    new AoSairDoCampo(valor, [valor] { valor->setText(u(padrao(valorTela(valor->text())))); });
}

// The flag and the save button change together here. The save tests the flag as well, so the
// disabled button is not the only barrier.
void PG_CRED::defineImportacaoParcial(bool parcial)
{
    importacaoParcial_ = parcial;
    controle<QWidget>("CmdGravarTitulos")->setEnabled(!parcial);
}

void PG_CRED::limpaPainelImportacao()
{
    defineImportacaoParcial(false);
    controle<QWidget>("PFImportacao")->hide();
    auto* valor = controle<QLineEdit>("TxtImportar");
    // btnPesquisarTitulos_Click disables the amount after a load; this gives it back for the next
    // import.
    valor->setEnabled(true);
    valor->setText("0,00");
    controle<QLabel>("LblTotImp")->setText("0,00");
    // The hidden column repeats the critique's value, already visible in column 4, in the padrao
    // form.
    controle<QTableWidget>("MshCriticas")->setColumnHidden(kColunaValorImportar, true);
}

// Both grids, both totals, the path and the message are emptied before the panel is shown, so
// nothing of an earlier import can be taken for the new one. Focus ends on the amount, which must
// be filled before a file can be chosen.
void PG_CRED::CmdImportaTitulos_Click()
{
    Limpar();
    QWidget* painel = controle<QWidget>("PFImportacao");
    esvaziaGrade(controle<QTableWidget>("MshImportar"));
    esvaziaGrade(controle<QTableWidget>("MshCriticas"));
    controle<QLabel>("LblTotImp")->setText("0,00");
    controle<QLabel>("LblVlrTotImpCritica")->setText("0,00");
    defineImportacaoParcial(false);
    controle<QLineEdit>("txtArquivo")->clear();
    controle<QLabel>("LBL_INF_IMPORTACAO")->clear();
    controle<QTabWidget>("SSTab3")->setCurrentIndex(0);
    // Laid over the whole title screen.
    painel->setGeometry(rect());
    painel->show();
    // The panel shares the screen with sibling widgets, so it must be raised to cover them.
    painel->raise();
    SetaFoco(controle<QWidget>("TxtImportar"));
}

void PG_CRED::cmdpegaarquivo_Click()
{
    auto* valor = controle<QLineEdit>("TxtImportar");
    // Zero, like a negative amount, stops here, before the dialog opens: the save will compare the
    // file's total with this amount.
    if (valorTela(valor->text()) <= Decimal(0)) {
        MostraInformacao("Informe o valor a ser importado.");
        SetaFoco(valor);
        return;
    }
    auto* arquivo = controle<QLineEdit>("txtArquivo");
    arquivo->setEnabled(true);
    DialogoArquivo d;
    d.titulo = "Arquivo de títulos a importar";
    d.filtro = "Arquivos de títulos (*.txt, *.csv)|*.txt;*.csv|Todos os arquivos (*.*)|*.*";
    d.salvar = false;
    const std::string nome = UI().mostraDialogoArquivo(d);
    // A dialog that returns a blank name leaves the path chosen before in place.
    if (!Apara(nome).empty()) arquivo->setText(u(nome));
    arquivo->setEnabled(false);
}

void PG_CRED::CmdLayout_Click()
{
    MostraInformacao(kLayoutImportacaoTitulos);
}

void PG_CRED::btnPesquisarTitulos_Click()
{
    auto* progresso = controle<QProgressBar>("PB");
    progresso->setValue(progresso->minimum());
    controle<QLabel>("LBL_INF_IMPORTACAO")->clear();
    const QString caminho = controle<QLineEdit>("txtArquivo")->text().trimmed();
    // A folder is refused as well as a missing path, since isFile accepts only files.
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile()) {
        MostraAdvertencia("Caminho do arquivo inválido.");
        return;
    }
    MostraAmpulheta();
    // The load lets pending events run while it reads. With the whole screen disabled, a click
    // made meanwhile cannot start another load or a save over grids that are half filled.
    setEnabled(false);
    AtualizaBarraFerramentas(0, false);
    CarregaArquivoTitulos();
    // The amount is frozen after the attempt whatever the load returned, since its result is not
    // looked at here. The total checked at the save is therefore the one entered before the file
    // was read.
    controle<QLineEdit>("TxtImportar")->setEnabled(false);
    MostraCursorNormal();
    AtualizaBarraFerramentas(mEstado, false);
    setEnabled(true);
}

// Returns true only when the file was read to its end. An unreadable file leaves both grids empty,
// while a reading that stops midway keeps the rows found so far; in both cases importacaoParcial_
// stays true and the save stays barred.
bool PG_CRED::CarregaArquivoTitulos()
{
    QTableWidget* importar = controle<QTableWidget>("MshImportar");
    QTableWidget* criticas = controle<QTableWidget>("MshCriticas");
    auto* progresso = controle<QProgressBar>("PB");
    auto* info = controle<QLabel>("LBL_INF_IMPORTACAO");
    esvaziaGrade(importar);
    esvaziaGrade(criticas);
    // Until a file is read whole there is nothing to save, and the totals are those of the grids.
    defineImportacaoParcial(true);
    controle<QLabel>("LblTotImp")->setText("0,00");
    controle<QLabel>("LblVlrTotImpCritica")->setText("0,00");
    bool conexao = false;
    // Declared outside the try because the grids are filled from it after the reading has ended.
    LeituraImportacao r;
    try {
        const QString caminho = controle<QLineEdit>("txtArquivo")->text().trimmed();
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            throw ErroSistema(75, "Não foi possível ler o arquivo " + caminho.toStdString() + ".",
                              kOrigemImportacao);
        // The whole file is held in memory and the reader gets only a view of it, so this buffer
        // has to live until LeArquivoTitulos returns.
        const QByteArray bytes = arquivo.readAll();
        arquivo.close();
        progresso->setMinimum(0);
        progresso->setValue(0);
        r = LeArquivoTitulos(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                             ConsultasImportacaoBanco(gCodEmpresa), [&](int linha, int totalLinhas) {
                                 // A maximum of at least 1 matters for a file without lines: with
                                 // minimum and maximum both 0, Qt shows an endless busy bar.
                                 progresso->setMaximum(std::max(totalLinhas, 1));
                                 if (progresso->value() < progresso->maximum())
                                     progresso->setValue(progresso->value() + 1);
                                 info->setText(u("Carregando registro.: " + zeros(linha, 4)));
                                 // Lets the label and the bar repaint during the loop, which
                                 // otherwise holds the interface thread until the file ends.
                                 UI().processaEventos();
                             });
    } catch (const ProgramaEncerrado&) {
        // Goes on to the caller unchanged; only ErroSistema is turned into a message here.
        throw;
    } catch (const ErroSistema& e) {
        TrataErro(e, true, false, false, conexao, false, kNome);
        return false;
    }

    // Each value is rounded to cents before it is added. Three rows of 0.333 total 0.99, as the
    // grid shows them, whereas rounding only the sum would give 1.00 and no longer match the rows.
    Decimal totalImportar, totalCriticas;
    for (const TituloImportacao& t : r.aceitos) {
        // The value goes in twice, in column 6 and in the last one; the save uses column 6.
        acrescentaLinha(importar, {zeros(t.filial, 3), zeros(t.fornecedor, 3), t.nomeFornecedor, t.titulo,
                                   t.emissao.textoBr(), t.vencimento.textoBr(), padrao(t.valor),
                                   padrao(t.desconto), padrao(t.tarifa), t.observacao, padrao(t.valor)});
        // The file's line goes with the row: a refusal at the save names it.
        importar->item(importar->rowCount() - 1, 0)->setData(Qt::UserRole, t.linha);
        // The total is the sum of the column as shown, which is what the save writes.
        totalImportar += t.valor.arredondado(2);
    }
    // The dates of a critique go to the grid as the reader delivered them, without the date
    // formatting that accepted rows get.
    for (const CriticaImportacao& c : r.criticas) {
        acrescentaLinha(criticas, {c.cnpjOrigem, c.titulo, c.emissao, c.vencimento, numeroSimples(c.valor),
                                   numeroSimples(c.tarifa), numeroSimples(c.desconto), c.cnpjFilial,
                                   c.critica, c.observacao, padrao(c.valor)});
        // Each critique names the file's line it came from.
        for (int coluna : {0, 8})
            if (QTableWidgetItem* it = criticas->item(criticas->rowCount() - 1, coluna)) {
                // Columns 0 and 8 are the origin CNPJ and the critique text, so the line number
                // can be seen from either end of the row.
                it->setData(Qt::UserRole, c.linha);
                it->setToolTip(u("Linha " + std::to_string(c.linha) + " do arquivo"));
            }
        totalCriticas += c.valor.arredondado(2);
    }
    // Set before the completeness test, so a file read only in part still shows the totals of the
    // rows in its grids.
    for (auto [rotulo, total] :
         {std::pair{"LblTotImp", totalImportar}, std::pair{"LblVlrTotImpCritica", totalCriticas}})
        controle<QLabel>(rotulo)->setText(u(padrao(total)));
    if (!r.completa()) {
        // The rows read so far stay to be looked at; the file cannot be saved.
        TrataErro(ErroSistema(r.numeroErro, r.erro, kOrigemImportacao), true, false, false, conexao, false,
                  kNome);
        // Leaves importacaoParcial_ as it was set at the start, which keeps the save button
        // disabled.
        return false;
    }
    for (QTableWidget* grade : {importar, criticas}) {
        grade->resizeColumnsToContents();
        // A grid of two rows or fewer is left as it is. Should a blank row remain there, the save
        // passes over it, because it skips rows without a supplier name.
        if (grade->rowCount() > 2) {
            tiraLinhaVazia(grade);
            ColoreLinhasGrid(grade, 0, 1, true);
        }
    }
    // Saving is allowed only at this point, with the file complete and both grids filled.
    defineImportacaoParcial(false);
    info->setText(u("Pesquisa concluída."));
    progresso->setValue(0);
    return true;
}

// Makes sure that the company has the history of code 0, which the save falls back on, and inserts
// it when it is absent. It returns false only if that insertion does, and the save then stops. It
// runs before the transaction is opened and before the user confirms, so the row is not tied to
// the titles being stored.
bool PG_CRED::BuscaHistoricoPadrao()
{
    db::Recordset rs =
        SelecionaFinanceiro("CTB_HIST", "CD_HIST", "CD_EMP = " + EmpSql() + " AND CD_HIST = 0", "", true);
    if (rs.aberto() && !rs.eof()) return true;
    return IncluiPares(
        "CTB_HIST",
        {{"CD_EMP", EmpSql()}, {"CD_HIST", "0"}, {"DS_HIST", TextoSql("NÃO DEFINIDO")}, {"TP_HIST", "-1"}});
}

void PG_CRED::CmdGravarTitulos_Click()
{
    // The save lets events run between rows, so a second call could arrive while the first is at
    // work; it leaves at once.
    if (mOcupado) return;
    QWidget* painel = controle<QWidget>("PFImportacao");
    QTableWidget* importar = controle<QTableWidget>("MshImportar");
    // No second save, nor any other command, while this one runs.
    mOcupado = true;
    painel->setEnabled(false);
    AtualizaBarraFerramentas(0, false);
    // Decides whether the screen is cleared at the end. It stays false on each early exit, so the
    // user keeps the panel and the grids to correct the problem.
    bool limpa = false;
    try {
        // Runs once; it exists so that a break from any check lands on the shared code below that
        // frees the flag and enables the panel again.
        do {
            if (!BuscaHistoricoPadrao()) break;
            if (importacaoParcial_) {
                MostraInconsistencia("O arquivo não foi carregado por completo. Carregue-o novamente antes "
                                     "de gravar.");
                break;
            }
            if (MostraPergunta("Confirma a gravação do registro?") != vbYes) break;
            // Taken from the label, so what is checked is the total the user sees.
            const Decimal total = valorTela(controle<QLabel>("LblTotImp")->text());
            if (total.zero()) {
                MostraInconsistencia("Arquivo sem registros, não informado e/ou fora do Layout. Favor "
                                     "verificar o arquivo.");
                break;
            }
            // The match must be exact: a file of 1500.00 against a typed amount of 1500.01 is
            // refused.
            if (total != valorTela(controle<QLineEdit>("TxtImportar")->text())) {
                MostraInconsistencia(
                    "O Valor do arquivo não confere com o valor a ser importado.Favor verificar o arquivo.");
                break;
            }
            db::Recordset hist = SelecionaFinanceiro("CTB_HIST", "MIN(CD_HIST) AS CD_HIST",
                                                     "CD_EMP = " + EmpSql() + " AND TP_HIST = 2");
            // MIN without a matching row still returns one row, holding null, so an empty result
            // alone would not reveal the absence. Reading null as 0 makes both cases end in the
            // fallback below.
            mCdHistImportacao =
                hist.aberto() && !hist.eof() ? static_cast<int>(hist["CD_HIST"].inteiroOu(0)) : 0;
            // Code 0 is accepted only if that history really exists; otherwise the titles would
            // point to a history that is not there.
            if (mCdHistImportacao == 0) {
                db::Recordset zero = SelecionaFinanceiro(
                    "CTB_HIST", "CD_HIST", "CD_EMP = " + EmpSql() + " AND CD_HIST = 0", "", true);
                if (!zero.aberto() || zero.eof())
                    throw ErroSistema(
                        9999,
                        "Nenhum histórico encontrado para o contas á pagar.\r\nCadastre um histórico "
                        "com o tipo '2 - CONTAS Á PAGAR' ou cadastre um histórico com o código zero "
                        "e descrição 'NÃO DEFINIDO'.",
                        kOrigemImportacao);
            }
            // Opened only after the confirmation and the checks of the total, so no lock is held
            // while the user decides. From here each way out has to confirm or undo it.
            gConexao.iniciaTransacao();
            db::Recordset banco = SelecionaFinanceiro(
                "BC_BANCO", "CD_BC", "CD_EMP = " + EmpSql() + " AND DS_BC LIKE '%CARTEIRA%'", "CD_BC", true);
            // One portador serves the whole file; without a bank whose description contains
            // CARTEIRA it is 0.
            const long portador =
                banco.aberto() && !banco.eof() ? static_cast<long>(banco["CD_BC"].inteiroOu(0)) : 0;
            auto* progresso = controle<QProgressBar>("PB");
            // Row 0 is not a title, so the loops run from 1 to this number.
            const int linhas = importar->rowCount() - 1;
            progresso->setValue(0);
            progresso->setMaximum(std::max(linhas, 1));
            auto* info = controle<QLabel>("LBL_INF_IMPORTACAO");
            auto linhaArquivo = [&](int l) {
                QTableWidgetItem* it = importar->item(l, 0);
                const int n = it ? it->data(Qt::UserRole).toInt() : 0;
                return std::to_string(n > 0 ? n : l);
            };
            // Stored meanwhile by another workstation (or an earlier load of this file): read under a
            // lock that also holds the title not yet there, so none is written twice.
            std::string gravadas;
            // A full pass before anything is written, so that one message can list all the lines
            // already stored, such as 4, 9, instead of stopping at the first.
            for (int l = 1; l <= linhas; ++l) {
                const auto numero = NumeroTituloGravado(celula(importar, l, 3));
                // A row whose title number cannot be read is left for the second pass, which
                // refuses it by name.
                if (Apara(celula(importar, l, 2)).empty() || !numero) continue;
                // A title counts as stored when company, branch, number and supplier all match;
                // the same number under another supplier is accepted.
                db::Recordset existe = SelecionaFinanceiro(
                    "PG_CRED WITH (UPDLOCK, HOLDLOCK)", "CD_PG_CRED",
                    "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " +
                        Sql(numeroTexto(u(celula(importar, l, 0)))) + " AND NR_TIT = " + TextoSql(*numero) +
                        " AND CD_FORN = " + Sql(numeroTexto(u(celula(importar, l, 1)))),
                    "", true);
                if (existe.aberto() && !existe.eof())
                    gravadas += (gravadas.empty() ? "" : ", ") + linhaArquivo(l);
            }
            if (!gravadas.empty()) {
                // Undone before the message is shown, so the locks taken by the searches do not
                // wait for the user to close it.
                gConexao.desfaz();
                MostraInconsistencia("Titulo já existente para este fornecedor.\r\nLinha(s) do arquivo: " +
                                     gravadas + "\r\nNenhum título do arquivo foi gravado.");
                break;
            }
            // A refusal names the file's line and the title; it is shown once the transaction is undone.
            std::string falha;
            // Tells two refusals apart: falha alone means unreadable data or a false result, while
            // a value here means that an ErroSistema was raised and keeps its number and origin.
            std::optional<ErroSistema> erro;
            for (int l = 1; l <= linhas && falha.empty(); ++l) {
                if (!Apara(celula(importar, l, 2)).empty()) {
                    // The cells are text, so number and dates are parsed again; a failed parse
                    // leaves an empty optional, which refuses the row below.
                    const auto numero = NumeroTituloGravado(celula(importar, l, 3));
                    const auto vencimento = DataHora::deTextoBr(celula(importar, l, 5));
                    const auto emissao = DataHora::deTextoBr(celula(importar, l, 4));
                    const std::string qual =
                        "Linha " + linhaArquivo(l) + ", título " + Apara(celula(importar, l, 3)) + ": ";
                    try {
                        // The tests come first because the arguments dereference the optionals,
                        // and the chain of ors stops before the call when one is empty. The
                        // arguments do not follow the grid: supplier is column 1, branch column 0,
                        // and the note (9) goes before the fee (8).
                        if (!numero || !vencimento || !emissao ||
                            !GravaTituloImportado(numeroTexto(u(celula(importar, l, 1))), portador,
                                                  numeroTexto(u(celula(importar, l, 0))),
                                                  ValorExibidoOuZero(celula(importar, l, 6)), *vencimento,
                                                  *emissao, ValorExibidoOuZero(celula(importar, l, 7)),
                                                  *numero, celula(importar, l, 9),
                                                  ValorExibidoOuZero(celula(importar, l, 8))))
                            falha = qual + "título não gravado.";
                    } catch (const ProgramaEncerrado&) {
                        throw;
                    } catch (const ErroJaMostrado&) {
                        throw; // shown, the transaction undone: the save ends without a second dialog
                    } catch (const ErroSistema& e) {
                        // The prefix alone is enough to end the loop, since any text in falha
                        // stops it.
                        falha = qual;
                        erro.emplace(e.numero(), qual + e.descricao(), e.origem());
                    }
                    if (!falha.empty()) break;
                }
                if (progresso->value() < progresso->maximum()) progresso->setValue(progresso->value() + 1);
                info->setText(u("Gravando registro: " + zeros(l, 4)));
                // Events run here with the transaction open; the disabled panel and mOcupado keep
                // them from starting another command on the same grids.
                UI().processaEventos();
            }
            if (falha.empty()) {
                // Confirmed before the grids are emptied and success is announced, so a failure to
                // confirm goes to the handler below with the rows still on the screen.
                gConexao.confirma();
                esvaziaGrade(controle<QTableWidget>("MshCriticas"));
                esvaziaGrade(importar);
                info->clear();
                MostraInformacao("Titulos importados com Sucesso");
            } else if (erro) {
                // The panel stays open with its grids, as for any error of the save.
                trataErroTransacao(*erro);
                break;
            } else {
                gConexao.desfaz();
                MostraInconsistencia("Transação não efetuada.\r\n" + falha);
            }
            // Reached after a success and after a refusal without an exception; the raised error
            // above breaks first and so keeps the panel.
            limpa = true;
        } while (false);
    } catch (const ProgramaEncerrado&) {
        mOcupado = false;
        throw;
    } catch (const ErroSistema& e) {
        // The panel stays open with its grids; nothing of the file was kept.
        trataErroTransacao(e);
    }
    mOcupado = false;
    painel->setEnabled(true);
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
    // Comes after the flag is freed and the panel enabled, outside the try.
    if (limpa) Limpar();
}

// Describes one title as in-memory tables of one row each and hands them to GeraContasPagar, whose
// result it returns. It opens no transaction of its own: the caller's covers all the rows. The tax
// table is passed without rows, so an imported title brings no withheld tax. mCdHistImportacao
// must have been set by the caller beforehand.
bool PG_CRED::GravaTituloImportado(long fornecedor, long portador, long filial, const Decimal& valor,
                                   const DataHora& vencimento, const DataHora& emissao,
                                   const Decimal& desconto, const std::string& numero,
                                   const std::string& observacao, const Decimal& tarifa)
{
    // Each imported row is a new title: nothing shown on the screen (nor behind the panel) is deleted.
    db::Recordset titulos = CriaMatrizTitulos(), despesas = CriaMatrizDespesas(),
                  documentos = CriaMatrizDocumentos(), impostos = CriaMatrizImpostos();
    std::string nota;
    // Apostrophes are dropped from the note: D'AGUA becomes DAGUA.
    for (char c : observacao)
        if (c != '\'') nota += c;
    // The cut at 150 is made on the QString, which counts characters rather than UTF-8 bytes, so
    // an accented letter is not split in half. The fixed introduction comes first and uses part of
    // that room, so it is the end of a long note that is lost.
    const std::string hist =
        Apara(u(RemoveCaracteresEspeciais("importação por arquivo texto ") + "\r\n" + nota)
                  .left(150)
                  .toStdString());
    // The document table takes the number as a numeric value, 0 if the text does not convert;
    // NR_TIT below keeps the text itself.
    const Decimal nr = Decimal::deTexto(numero).value_or(Decimal(0));
    titulos.addNew();
    titulos["PARC"] = db::Valor(Decimal(1));
    titulos["DT_VENCTO"] = db::Valor(vencimento);
    titulos["VLR_DP"] = db::Valor(valor);
    titulos["VLR_DESC"] = db::Valor(desconto);
    titulos["VLR_DEVOLUCAO"] = db::Valor(Decimal(0));
    titulos["NR_TIT"] = db::Valor(numero);
    titulos["DT_EMIS"] = db::Valor(emissao);
    titulos["CD_HIST"] = db::Valor(Decimal(mCdHistImportacao));
    // The fee read from the file is carried as the title's other expenses, apart from its value
    // and discount.
    titulos["VLR_DESP_OUTR"] = db::Valor(tarifa);
    titulos["HIST"] = db::Valor(hist);
    titulos["CD_BARRAS"] = db::Valor(std::string("0"));
    titulos["VLR_JUROS"] = db::Valor(Decimal(0));
    titulos["CD_IMPOSTO"] = db::Valor(Decimal(0));
    titulos.update();
    despesas.addNew();
    despesas["CD_DOC"] = db::Valor(Decimal(0));
    despesas.update();
    // The file brings no separate invoice, so the document repeats the title's own number, issue
    // date and value.
    documentos.addNew();
    documentos["NR_NF"] = db::Valor(nr);
    documentos["DT_EMI_NF"] = db::Valor(emissao);
    documentos["VLR_NF"] = db::Valor(valor);
    documentos.update();
    // Adding a row leaves the cursor on it or past it, so each table is rewound before it is
    // handed over. The tax table is left out because it has no row to move to.
    for (db::Recordset* rs : {&titulos, &despesas, &documentos})
        rs->moveFirst();

    ArgumentosContasPagar a;
    a.cdFilial = filial;
    a.cdForn = fornecedor;
    a.tpCobranca = 1;
    a.tpDuplicata = 2;
    a.cdBanco = portador;
    a.nrDp = 0;
    // The year comes from the title's issue date, not from the day of the import.
    a.anoDp = emissao.ano;
    a.blnNumeroInformado = 0;
    a.tipoFatura = 0;
    a.blnSemRateio = 1;
    // Zeroed for each row, so the code of a title stored earlier is not carried into this call.
    mCdPgCredGravado = 0;
    return GeraContasPagar(titulos, despesas, documentos, impostos, a);
}

} // namespace ambrel
