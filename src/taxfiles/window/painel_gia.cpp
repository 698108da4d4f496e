// The GIA panel of the tax-file window: its controls, its reset, the CFOP search that fills the grid
// and the handlers that hand the panel's values to the search and the file writer (taxfiles/gia).
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "platform/tela_ajustada.h"
#include "shell/controles.h"
#include "taxfiles/gia/gera_arquivo_gia.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "taxfiles/window/glb_gera_arq_paineis.h"

namespace ambrel {

namespace {

QString u8(const char* t)
{
    return QString::fromUtf8(t);
}

// The grid's design-time format: a leading "<", "^" or ">" aligns the column left, centred or right.
constexpr const char* kFormatoFlexGia =
    "<Filial   |^CFOP    |>Vlr.Contábil  |>Vlr.Base Icms   |>Vlr. Icms     |>Vlr. Isento    |"
    ">Vlr. Base Subs  |>Vlr. Icms Subs   |>Vlr. Outras   |ISC Est|CGC |QTDE_REG_10| ^UF Filial|"
    "Vlr.Icms Retido";

// Must equal the number of columns in kFormatoFlexGia and the number of cells PesquisaGia builds
// for a row: its fill loop indexes the cell vector up to this count, so a shorter vector would be
// read past its end.
constexpr int kColunasFlexGia = 14;

// Row 0 of a flexible grid from a format string: the header texts and each column's alignment.
void AplicaFormato(QTableWidget* grid, std::string_view formato)
{
    // Splits on "|". The last piece has no separator after it, so a missing "|" means "take the
    // rest" and ends the loop. Even an empty format yields one column, and a trailing "|" would
    // add an empty one.
    std::vector<std::string> colunas;
    size_t i = 0;
    while (true) {
        size_t fim = formato.find('|', i);
        colunas.emplace_back(
            formato.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i));
        if (fim == std::string_view::npos) break;
        i = fim + 1;
    }
    grid->setColumnCount(static_cast<int>(colunas.size()));
    // Row 0 must exist before its items are set, since the table ignores items placed outside its
    // rows.
    if (grid->rowCount() < 1) grid->setRowCount(1);
    for (int c = 0; c < static_cast<int>(colunas.size()); ++c) {
        std::string t = colunas[static_cast<size_t>(c)];
        // Leading spaces go first so that the alignment mark is the first character: " ^UF Filial"
        // becomes "^UF Filial" and is recognised as centred. For a text of spaces alone the search
        // returns npos, which the min turns into the full length, leaving an empty header.
        t.erase(0, std::min(t.find_first_not_of(' '), t.size()));
        Qt::Alignment a = Qt::AlignLeft;
        if (!t.empty() && (t[0] == '<' || t[0] == '^' || t[0] == '>')) {
            a = t[0] == '^' ? Qt::AlignHCenter : t[0] == '>' ? Qt::AlignRight : Qt::AlignLeft;
            t.erase(0, 1);
        }
        // The padding in the format string is not part of the header text: "<Filial   " ends up as
        // "Filial".
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        auto* item = new QTableWidgetItem(QString::fromStdString(t));
        // The alignment is also kept as a number in the header item, from where PesquisaGia reads
        // it back to align the cells of the same column.
        item->setData(Qt::UserRole, static_cast<int>(a | Qt::AlignVCenter));
        item->setTextAlignment(a | Qt::AlignVCenter);
        item->setFlags(Qt::ItemIsEnabled); // the fixed header row
        item->setBackground(grid->palette().button());
        // The table takes ownership of the item and deletes the one it replaces, so the format can
        // be applied again.
        grid->setItem(0, c, item);
    }
}

// The "Standard" number format of a pt-BR machine: thousands grouped by ".", two decimals after ",".
std::string FormatoPadrao(const Decimal& v)
{
    // The sign is set aside so that the grouping below counts digits alone. The last three
    // characters are the comma and the two decimals.
    std::string t = v.abs().textoFixo(2, ',');
    std::string inteiro = t.substr(0, t.size() - 3);
    std::string agrupado;
    for (size_t k = 0; k < inteiro.size(); ++k) {
        // A dot goes in wherever the digits still to come are a multiple of three, except before
        // the first. For "1234567" that is at k = 1 (six left) and k = 4 (three left), giving
        // "1.234.567".
        if (k > 0 && (inteiro.size() - k) % 3 == 0) agrupado += '.';
        agrupado += inteiro[k];
    }
    // The sign is taken from the value rounded to two decimals, so that a tiny negative amount
    // such as -0.004 does not show as "-0,00".
    bool negativo = v.arredondado(2).negativo();
    return (negativo ? "-" : "") + agrupado + t.substr(t.size() - 3);
}

} // namespace

// What the writer shows on the panel and the window.
class GLB_GERA_ARQ::TelaPainelGia : public fiscal::TelaGia {
  public:
    explicit TelaPainelGia(GLB_GERA_ARQ& j) : j_(j) {}
    void LBL_STATUS(const std::string& t) override
    {
        // The repaint draws the text at once. Without it the label would change only when control
        // returns to the event loop, which a long write holds up.
        j_.LBL_STATUS->setText(QString::fromStdString(t));
        j_.LBL_STATUS->repaint();
    }
    void LBL_CAMINHO_GIA(const std::string& t) override
    {
        j_.LBL_CAMINHO_GIA->setText(QString::fromStdString(t));
    }
    void PbGia(long valor, long maximo) override
    {
        // A range of 0..0 would show the bar's busy animation.
        j_.PbGia->setRange(0, static_cast<int>(std::max(1L, maximo)));
        // The bar ignores a value above its maximum, so the value is capped: 12 of 10 shows a full
        // bar instead of leaving the old position.
        j_.PbGia->setValue(static_cast<int>(std::min(valor, std::max(1L, maximo))));
    }
    void foca(const std::string& controle) override { j_.focaControle(controle); }

  private:
    GLB_GERA_ARQ& j_;
};

// Creates the widgets and connects them to their handlers. The combo boxes stay empty and the
// internal columns visible until LimparGia runs, and LimparGia needs the widgets made here. Each
// widget has a Qt parent that deletes it, so the members are plain pointers.
void GLB_GERA_ARQ::montaPainelGia()
{
    // The adapter holds just a reference to the window and looks up the controls when it is
    // called, so it can be created before they exist.
    telaGia_ = std::make_unique<TelaPainelGia>(*this);
    PfGia = new PainelFlutuante("PfGia", u8("GIA -  Guia de Informação e Apuração do ICMS"), "Image4", this);
    QWidget* corpo = PfGia->corpo();
    auto* l = new QGridLayout(corpo);

    auto* periodo = new QGroupBox(u8("Período"), corpo);
    auto* lp = new QGridLayout(periodo);
    MSK_DT3 = nomeia(new CaixaMascara("##/##/####", periodo), "MSK_DT3");
    MSK_DT4 = nomeia(new CaixaMascara("##/##/####", periodo), "MSK_DT4");
    lp->addWidget(new QLabel("Data Inicial", periodo), 0, 0);
    lp->addWidget(new QLabel("Data Final", periodo), 0, 1);
    lp->addWidget(MSK_DT3, 1, 0);
    lp->addWidget(MSK_DT4, 1, 1);
    l->addWidget(periodo, 0, 0, 2, 1);

    l->addWidget(new QLabel("Dt. Vencto CR07", corpo), 0, 1);
    MSK_DT_VENCTO = nomeia(new CaixaMascara("##/##/####", corpo), "MSK_DT_VENCTO");
    MSK_DT_VENCTO->setToolTip(u8("CR=07 – Detalhes Pagamentos: Neste tipo de registro, detalham-se as "
                                 "informações relativas às datas de pagamento"));
    l->addWidget(MSK_DT_VENCTO, 1, 1);
    CMD_DADOS_COMPL = nomeia(new QPushButton("Dados Complementares", corpo), "CMD_DADOS_COMPL");
    l->addWidget(CMD_DADOS_COMPL, 1, 2);
    CMD_PESQUISA_GIA = nomeia(new QPushButton("Pesquisar", corpo), "CMD_PESQUISA_GIA");
    l->addWidget(CMD_PESQUISA_GIA, 1, 3);

    l->addWidget(new QLabel("Caminho do arquivo gerado", corpo), 2, 0);
    LBL_CAMINHO_GIA = nomeia(new QLabel(corpo), "LBL_CAMINHO_GIA");
    LBL_CAMINHO_GIA->setFrameShape(QFrame::Box);
    LBL_CAMINHO_GIA->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MostraTextoInteiro(LBL_CAMINHO_GIA); // a long path shows whole in its tool tip
    l->addWidget(LBL_CAMINHO_GIA, 3, 0, 1, 4);

    // Starts with two rows: the header that AplicaFormato fills and a blank one below it.
    FLEX_GIA = nomeia(new QTableWidget(2, kColunasFlexGia, corpo), "FLEX_GIA");
    FLEX_GIA->horizontalHeader()->hide();
    FLEX_GIA->verticalHeader()->hide();
    FLEX_GIA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AplicaFormato(FLEX_GIA, kFormatoFlexGia);
    FLEX_GIA->setToolTip(u8("Relação de documento encontrados (click no cabeçalho do grid para ordenar os "
                            "valores da coluna selecionada)"));
    FLEX_GIA->setMinimumHeight(160);
    l->addWidget(FLEX_GIA, 4, 0, 1, 4);

    LBL_INF_GIA =
        nomeia(new QLabel(u8("Pesquisando Registros para geração do Arquivo..."), corpo), "LBL_INF_GIA");
    l->addWidget(LBL_INF_GIA, 5, 0, 1, 2);
    CMD_COPIAR_GIA = nomeia(new QPushButton("Copiar", corpo), "CMD_COPIAR_GIA");
    l->addWidget(CMD_COPIAR_GIA, 5, 2);
    CMD_GERA_GIA = nomeia(new QPushButton("Gerar Arquivo", corpo), "CMD_GERA_GIA");
    CMD_GERA_GIA->setEnabled(false);
    l->addWidget(CMD_GERA_GIA, 5, 3);
    PbGia = nomeia(new QProgressBar(corpo), "PbGia");
    PbGia->setTextVisible(false);
    PbGia->setMaximumHeight(14);
    PbGia->setRange(0, 1);
    PbGia->setValue(0);
    l->addWidget(PbGia, 6, 0, 1, 4);

    // The CR05 header values float over the panel until their close image hides them.
    PfDadosComplementares = new PainelFlutuante("PfDadosComplementares",
                                                u8("CR - 05 Cabeçalho do Documento Fiscal"), "Image5", corpo);
    {
        // This panel is a child of the GIA panel's body and is not placed in its layout, so it can
        // float over the other controls and disappears with them when the GIA panel is hidden.
        auto* ld = new QGridLayout(PfDadosComplementares->corpo());
        CBO_REGIME = nomeia(new QComboBox(PfDadosComplementares->corpo()), "CBO_REGIME");
        CBO_TIPO = nomeia(new QComboBox(PfDadosComplementares->corpo()), "CBO_TIPO");
        ld->addWidget(new QLabel(u8("Regime Tributário"), PfDadosComplementares->corpo()), 0, 0);
        ld->addWidget(CBO_REGIME, 0, 1);
        ld->addWidget(new QLabel("Tipo da GIA", PfDadosComplementares->corpo()), 1, 0);
        ld->addWidget(CBO_TIPO, 1, 1);
        PfDadosComplementares->aoFechar = [this] { Image5_Click(); };
    }
    PfGia->setFixedWidth(680);
    // Replaces the default close action: closing must also reset the panel, not just hide it.
    PfGia->aoFechar = [this] { Image4_Click(); };

    connect(CMD_DADOS_COMPL, &QPushButton::clicked, this, [this] { CMD_DADOS_COMPL_Click(); });
    connect(CMD_PESQUISA_GIA, &QPushButton::clicked, this, [this] { CMD_PESQUISA_GIA_Click(); });
    connect(CMD_COPIAR_GIA, &QPushButton::clicked, this, [this] { CMD_COPIAR_GIA_Click(); });
    connect(CMD_GERA_GIA, &QPushButton::clicked, this, [this] { CMD_GERA_GIA_Click(); });
    for (CaixaMascara* m : {MSK_DT3, MSK_DT4, MSK_DT_VENCTO})
        connect(m, &CaixaMascara::ganhouFoco, m, [m] { SelecionaTexto(m); });
    connect(MSK_DT3, &CaixaMascara::perdeuFoco, this, [this] { MSK_DT3_LostFocus(); });
    connect(MSK_DT_VENCTO, &CaixaMascara::perdeuFoco, this, [this] { MSK_DT_VENCTO_LostFocus(); });
}

// Puts the panel back to its starting state. The period fields and the selection stored by the
// last search are left alone; disabling the generate button is what keeps that old selection from
// being written.
void GLB_GERA_ARQ::LimparGia()
{
    MSK_DT_VENCTO->esvazia();
    // The lists are emptied before being filled because this method runs each time the panel is
    // closed, and the items would otherwise pile up.
    CBO_REGIME->clear();
    // The first two characters of each text are the code that CMD_GERA_GIA_Click sends to the
    // writer, so "02 - RES..." is sent as "02". The wording may change, but the prefix may not.
    for (const char* t : {"01 - RPA (Regime Periódico de Apuração) ", "02 - RES (Regime por Estimativa) ",
                          "03 - RPA-DISPENSADO ", "04 - Simples ST"})
        CBO_REGIME->addItem(u8(t));
    CBO_REGIME->setCurrentIndex(0);
    CBO_TIPO->clear();
    for (const char* t : {"01 - Normal ", "02 - Substitutiva ", "03 - Coligida (Quando gerada pelo Fiscal) "})
        CBO_TIPO->addItem(u8(t));
    CBO_TIPO->setCurrentIndex(0);
    // Zero width hides columns 9 to 12 (ISC Est, CGC, QTDE_REG_10 and UF Filial) from the user
    // while their cells stay in the grid.
    for (int c = 9; c <= 12; ++c)
        FLEX_GIA->setColumnWidth(c, 0);
    int linhas = 0;
    LimpaGrid(FLEX_GIA, linhas);
    LBL_CAMINHO_GIA->setText(QString::fromStdString(TextoCaminho("C:\\")));
    // The file is written only from the rows of a search shown in the grid.
    CMD_GERA_GIA->setEnabled(false);
}

void GLB_GERA_ARQ::CMD_PESQUISA_GIA_Click()
{
    PesquisaGia();
}

// Runs the search for the ticked branches and period, fills the grid row by row and stores what
// CMD_GERA_GIA_Click needs later. The generate button ends up enabled only when rows were found
// and no ErroSistema interrupted the fill.
void GLB_GERA_ARQ::PesquisaGia()
{
    fiscal::SelecaoGia selecao;
    selecao.empresa = gCodEmpresa;
    selecao.filiais = CodigosSelecionados(LST_FILIAL);
    selecao.dataInicial = MSK_DT3->Text();
    selecao.dataFinal = MSK_DT4->Text();
    // Checked before the grid is touched, so the rows and stored selection of an earlier search
    // survive this refusal.
    if (selecao.filiais.empty()) {
        MostraAdvertencia("Informe a filial!");
        return;
    }

    MostraAmpulheta();
    int linhas = 0;
    LimpaGrid(FLEX_GIA, linhas);
    CMD_COPIAR_GIA->setEnabled(true);
    LBL_INF_GIA->setText(
        u8("Pesquisando registros, esta consulta poderá levar alguns minutos, Favor aguarde..."));
    // The query below blocks the window, so pending events are handled first to let the waiting
    // message and the emptied grid appear.
    UI().processaEventos();
    try {
        fiscal::ResultadoPesquisaGia r = fiscal::PesquisaGia(selecao);
        if (r.cfop.eof()) {
            CMD_GERA_GIA->setEnabled(false);
            MostraAdvertencia("Nenhum registro encontrado para os parâmetros informados.");
        } else {
            const long total = r.cfop.recordCount();
            telaGia_->PbGia(0, total);
            CMD_GERA_GIA->setEnabled(true);
            // The interstate query and its records are kept beyond this call because the writer
            // receives them when the file is generated.
            g_.mSqlGiaInterestaduais = r.sqlInterestaduais;
            g_.mRsGiaInterestaduais = r.interestaduais;
            // The file is written from the selection that was searched, not from the fields as
            // they stand at the time of writing. Changing the dates or branches therefore has no
            // effect until the next search.
            selecaoGia_ = selecao;
            long feitas = 0;
            for (; !r.cfop.eof(); r.cfop.moveNext()) {
                const db::Recordset& rs = r.cfop;
                // The cells must be pushed in the column order of kFormatoFlexGia, as they are
                // placed by position.
                std::vector<std::string> celulas = {
                    fiscal::formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000"), rs["CFOP"].textoOu("")};
                // A null amount gives an empty cell, which keeps it distinct from a real zero,
                // shown as "0,00".
                for (const char* campo : {"VLR_CONTAB", "VLR_BASE_ICMS", "VLR_ICMS", "VLR_ISENTO",
                                          "VLR_BASE_SUBS", "VLR_ICMS_SUBS", "VLR_OUTRAS_DESPESAS"})
                    celulas.push_back(rs[campo].nulo() ? std::string() : FormatoPadrao(rs[campo].decimal()));
                celulas.push_back(fiscal::formataDigitos(rs["INSC_EST"].textoOu("")));
                celulas.push_back(fiscal::formataDigitos(rs["CGC"].textoOu("")));
                // Holds the place of QTDE_REG_10, so that the two cells after it land in columns
                // 12 and 13.
                celulas.push_back("");
                celulas.push_back(rs["UF_FILIAL"].textoOu(""));
                // Unlike the other amounts, this one is not grouped or fixed to two decimals; just
                // the decimal point changes, so "1234.5" becomes "1234,5".
                std::string retido = rs["VLR_ICMS_RET"].nulo() ? "" : rs["VLR_ICMS_RET"].decimal().texto();
                std::replace(retido.begin(), retido.end(), '.', ',');
                celulas.push_back(retido);

                const int linha = FLEX_GIA->rowCount();
                FLEX_GIA->setRowCount(linha + 1);
                for (int c = 0; c < kColunasFlexGia; ++c) {
                    auto* item =
                        new QTableWidgetItem(QString::fromStdString(celulas[static_cast<size_t>(c)]));
                    if (QTableWidgetItem* cab = FLEX_GIA->item(0, c))
                        item->setTextAlignment(Qt::Alignment(cab->data(Qt::UserRole).toInt()));
                    FLEX_GIA->setItem(linha, c, item);
                }
                // Lets the new row be drawn while the loop is still running.
                UI().processaEventos();
                telaGia_->PbGia(++feitas, total);
            }
            // Results are appended after the blank row under the header, which is dropped here.
            // This relies on LimpaGrid leaving that row in place: with the header alone, the first
            // result would be removed instead. It must also come after the loop, so that the row
            // numbers used there do not shift.
            FLEX_GIA->removeRow(1);
            LBL_INF_GIA->setText(total == 1 ? u8(" 0001 Registro encontrado.")
                                            : QString::fromStdString(fiscal::formataCodigo(total, "0000") +
                                                                     " Registros encontrados."));
        }
    } catch (const ErroSistema& e) {
        // #CFOP may have been emptied: nothing staged is left to write.
        CMD_GERA_GIA->setEnabled(false);
        bool conexao = false;
        TrataErro(e, true, true, false, conexao, false, "");
    }
    // Reached after success, an empty result and a handled ErroSistema alike: the bar goes back to
    // zero with its range unchanged, and the hourglass set above is undone.
    telaGia_->PbGia(0, PbGia->maximum());
    MostraCursorNormal();
}

void GLB_GERA_ARQ::CMD_GERA_GIA_Click()
{
    // Empty until a search has found rows, so there is nothing to write before that.
    if (!selecaoGia_) return;
    fiscal::EntradaGia e;
    e.selecao = *selecaoGia_;
    // The due date, regime and type are read now, not at search time, so they can still be changed
    // between the search and the writing.
    e.MSK_DT_VENCTO = MSK_DT_VENCTO->Text();
    e.regime = CBO_REGIME->currentText().left(2).toStdString();
    e.tipo = CBO_TIPO->currentText().left(2).toStdString();
    CMD_GERA_GIA->setEnabled(false);
    // The button is off during the writing so that a second click cannot start another run. The
    // destructor turns it back on however the method is left, including by an exception from the
    // writer.
    struct Reabilita {
        QPushButton* b;
        ~Reabilita() { b->setEnabled(true); }
    } reabilita{CMD_GERA_GIA};
    fiscal::GeraArquivo_Gia(e, g_.mRsGiaInterestaduais, *telaGia_);
}

void GLB_GERA_ARQ::CMD_COPIAR_GIA_Click()
{
    CopiaGridMemoria(FLEX_GIA, false);
}

void GLB_GERA_ARQ::CMD_DADOS_COMPL_Click()
{
    PfDadosComplementares->mostra(600, 1500);
}

void GLB_GERA_ARQ::Image5_Click()
{
    PfDadosComplementares->hide();
}

void GLB_GERA_ARQ::Image4_Click()
{
    // The reset on closing means that the panel opens next time with an empty grid and the first
    // regime and type chosen.
    PfGia->hide();
    LimparGia();
}

void GLB_GERA_ARQ::MSK_DT3_LostFocus()
{
    if (!fiscal::DataGia(MSK_DT3->Text())) {
        MostraInformacao("Data inválida.");
        SetaFoco(MSK_DT3);
    }
    // Copies month and year to the inventory field: a ten-character DD/MM/AAAA text is cut from
    // position 3, leaving MM/AAAA. The length test matters because the subtraction is unsigned:
    // with fewer than seven characters it would wrap to a huge position and substr would throw.
    const std::string texto = MSK_DT3->Text();
    MSK_DT_INVENT->defineText(texto.size() > 7 ? texto.substr(texto.size() - 7) : texto);
}

// A due date that is not a date is left as typed: the writer refuses it with its own message.
void GLB_GERA_ARQ::MSK_DT_VENCTO_LostFocus()
{
    std::optional<DataHora> vencimento = fiscal::DataGia(MSK_DT_VENCTO->Text());
    if (!vencimento) return;
    // The time of day is dropped so that a due date of today does not count as already past.
    const DataHora hoje = gRelogioServidor().soData();
    // Rewrites the typed date in its normal form first; if it lies before today, the message
    // follows and today's date takes its place.
    MSK_DT_VENCTO->defineText(vencimento->textoBr());
    if (hoje > *vencimento) {
        MostraInformacao("A data de vencimento não pode ser inferior à data do dia!");
        MSK_DT_VENCTO->defineText(hoje.textoBr());
    }
}

} // namespace ambrel
