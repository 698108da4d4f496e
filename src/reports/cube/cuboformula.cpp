// The formula editor of calculated facts.
#include "reports/cube/cuboformula.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "data/interface_usuario.h"
#include "data/log_sql.h"
#include "data/texto.h"
#include "platform/cubo/formula.h"
#include "platform/twips.h"

namespace ambrel {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// Builds the dialog and wires its events. It cannot work on a cube yet: CarregaFatos must follow,
// as it supplies the cube and fills both lists. Typing runs CheckEnabled, the check button tests
// the formula against the cube, and the caller learns the outcome from ModalResult.
CUBOFORMULA::CUBOFORMULA(QWidget* parent) : QDialog(parent)
{
    setObjectName("CUBOFORMULA");
    setWindowTitle(u("Editor de fórmulas"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont fonte("Tahoma");
    fonte.setPointSizeF(8.25);
    setFont(fonte);
    setFixedSize(Pixels(6330), Pixels(4695));

    auto* layout = new QVBoxLayout(this);
    lblCalculatedFields = new QLabel(u("Fórmulas:"), this);
    lblCalculatedFields->setObjectName("lblCalculatedFields");
    layout->addWidget(lblCalculatedFields);
    lstCalcFields = new QListWidget(this);
    lstCalcFields->setObjectName("lstCalcFields");
    lstCalcFields->setToolTip("Lista de formulas");
    lstCalcFields->setMaximumHeight(60);
    layout->addWidget(lstCalcFields);

    auto* framFormula = new QGroupBox(this);
    framFormula->setObjectName("framFormula");
    auto* g = new QGridLayout(framFormula);
    auto rotulo = [&](const char* nome, const char* texto) {
        auto* l = new QLabel(u(texto), framFormula);
        l->setObjectName(nome);
        return l;
    };
    eCaption = new QLineEdit(framFormula);
    eCaption->setObjectName("eCaption");
    eCaption->setToolTip(u("Descrição"));
    eFieldName = new QLineEdit(framFormula);
    eFieldName->setObjectName("eFieldName");
    eFieldName->setToolTip("Novo fato");
    mFormula = new QLineEdit(framFormula);
    mFormula->setObjectName("mFormula");
    mFormula->setToolTip(
        "\"<DataField1>+5000\" Where <DataField1> is in the list of available fields below. [NO SPACES]");
    g->addWidget(rotulo("lblCaption", "Descrição:"), 0, 0);
    g->addWidget(eCaption, 0, 1);
    g->addWidget(rotulo("lblVarName", "NovoFato:"), 1, 0);
    g->addWidget(eFieldName, 1, 1);
    g->addWidget(rotulo("lblFormula", "Formula:"), 2, 0);
    g->addWidget(mFormula, 2, 1);
    auto* simbolos = new QHBoxLayout;
    const char* textos[] = {"*", "/", "+", "-", "( )", "^"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(textos[i], framFormula);
        b->setObjectName(QString("btnInsMathSymbol_%1").arg(i));
        b->setFixedWidth(36);
        b->setFocusPolicy(Qt::NoFocus); // the formula keeps its selection while a button is pressed
        // The index is captured by value and must match the order of the symbols in
        // btnInsMathSymbol_Click.
        connect(b, &QPushButton::clicked, this, [this, i] { btnInsMathSymbol_Click(i); });
        btnInsMathSymbol[static_cast<size_t>(i)] = b;
        simbolos->addWidget(b);
    }
    simbolos->addStretch(1);
    // The parentheses wrap a selection, so their button starts disabled until there is one.
    btnInsMathSymbol[4]->setEnabled(false);
    g->addLayout(simbolos, 3, 1);
    layout->addWidget(framFormula);

    auto* dica = new QLabel(u("(Double-click para inserir na formula)"), this);
    dica->setObjectName("Label1");
    QFont italico = dica->font();
    italico.setItalic(true);
    dica->setFont(italico);
    layout->addWidget(dica);
    auto* baixo = new QHBoxLayout;
    lstAvailFields = new QListWidget(this);
    lstAvailFields->setObjectName("lstAvailFields");
    baixo->addWidget(lstAvailFields, 1);
    auto* botoes = new QVBoxLayout;
    bbCheck = new QPushButton(u("✓"), this);
    bbCheck->setObjectName("bbCheck");
    bbCheck->setToolTip("Checar sintaxe");
    bbOK = new QPushButton("OK", this);
    bbOK->setObjectName("bbOK");
    bbOK->setToolTip(u("Enviar para a visualização(Cubo) fórmula"));
    bbCancel = new QPushButton(u("✗"), this);
    bbCancel->setObjectName("bbCancel");
    bbCancel->setToolTip("Cancelar");
    for (QPushButton* b : {bbCheck, bbOK, bbCancel}) {
        // Without this, Enter in one of the text fields could press one of these buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    baixo->addLayout(botoes);
    layout->addLayout(baixo, 1);

    connect(bbCheck, &QPushButton::clicked, this, [this] { bbCheck_Click(); });
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOK_Click(); });
    connect(bbCancel, &QPushButton::clicked, this, [this] { bbCancel_Click(); });
    connect(lstAvailFields, &QListWidget::itemDoubleClicked, this, [this] { lstAvailFields_DblClick(); });
    connect(lstCalcFields, &QListWidget::itemDoubleClicked, this, [this] { lstCalcFields_DblClick(); });
    // Connected to all three fields, so any edit sets the buttons afresh, including an OK that a
    // failed check had disabled.
    for (QLineEdit* e : {eCaption, eFieldName, mFormula})
        connect(e, &QLineEdit::textChanged, this, [this] { CheckEnabled(); });
    connect(mFormula, &QLineEdit::selectionChanged, this, [this] { AtualizaBotaoParenteses(); });
    mFormula->installEventFilter(this);
    // The fields are still empty here, so this disables the check and OK buttons.
    CheckEnabled();
}

void CUBOFORMULA::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CheckEnabled(); // the dialog's Activate
}

// Only watches the formula field, to follow its selection after a key or mouse button is released;
// the event itself goes on to the normal handling.
bool CUBOFORMULA::eventFilter(QObject* alvo, QEvent* evento)
{
    if (alvo == mFormula &&
        (evento->type() == QEvent::KeyRelease || evento->type() == QEvent::MouseButtonRelease))
        AtualizaBotaoParenteses();
    return QDialog::eventFilter(alvo, evento);
}

// Takes the descriptors out of the global gCamposCubo, so the caller must fill it before each
// call. It then lists the type 3 descriptors as available fields, and the cube's other captioned
// facts as formulas. The cube is kept by pointer and must live as long as the editor uses it.
void CUBOFORMULA::CarregaFatos(cubo::CuboVisao& Cubo)
{
    campos_ = std::move(gCamposCubo);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    gCamposCubo.clear();
    cubo_ = &Cubo.cubo();
    // Closing the window by its title bar sets no result, so it counts as a cancel thanks to this
    // 0.
    ModalResult = 0;
    lstAvailFields->clear();
    // The last descriptor is left out, here and in IsStaticFact: of four, the first three are
    // read. Written as i + 1, the test also holds for an empty list, where size() - 1 would wrap
    // round.
    for (size_t i = 0; i + 1 < campos_.size(); ++i)
        if (campos_[i].Tipo == 3) lstAvailFields->addItem(QString::fromStdString(campos_[i].Descricao));
    lstCalcFields->clear();
    // campos_ must already be loaded, since IsStaticFact searches it.
    for (const cubo::Fato& f : cubo_->fatos())
        if (!IsStaticFact(f.nome) && !f.caption.empty())
            lstCalcFields->addItem(QString::fromStdString(f.caption));
}

// Compares the name exactly with each Descricao, whatever the descriptor's type, so a difference
// in case or blanks makes the fact count as calculated.
bool CUBOFORMULA::IsStaticFact(const std::string& FactName) const
{
    for (size_t i = 0; i + 1 < campos_.size(); ++i)
        if (campos_[i].Descricao == FactName) return true;
    return false;
}

// Tests the syntax first and the field names only when it holds. A failure is always shown;
// ShowMessage decides only whether success is shown as well.
void CUBOFORMULA::Check(bool ShowMessage)
{
    std::string mensagem = "Formula is OK";
    const std::string texto = mFormula->text().toStdString();
    // Without a cube the check counts as a syntax error, and the branch that asks about the fields
    // is never reached.
    bool ok = cubo_ && cubo_->verificaSintaxe(texto);
    if (!ok) {
        mensagem = "Syntax error";
    } else if (!cubo_->verificaCampos(texto)) {
        ok = false;
        mensagem = "Invalid fields used in formula";
    }
    if (ShowMessage || !ok) {
        CaixaMensagem c;
        c.titulo = kTituloPrograma;
        c.texto = mensagem;
        c.icone = Icone::Nenhum;
        UI().mostraCaixa(c);
    }
    // After a failure OK stays disabled until a field is edited or the dialog is shown again.
    bbOK->setEnabled(ok);
}

// Asks only that the three texts are not blank after trimming; whether the formula is valid is for
// Check to say.
void CUBOFORMULA::CheckEnabled()
{
    bool preenchidos = !Apara(eFieldName->text().toStdString()).empty() &&
                       !Apara(eCaption->text().toStdString()).empty() &&
                       !Apara(mFormula->text().toStdString()).empty();
    bbOK->setEnabled(preenchidos);
    bbCheck->setEnabled(preenchidos);
}

void CUBOFORMULA::AtualizaBotaoParenteses()
{
    btnInsMathSymbol[4]->setEnabled(mFormula->selectedText().size() > 0);
}

void CUBOFORMULA::insereNaFormula(const QString& texto)
{
    // The focus goes back to the formula so that typing can go on after a double-click in a list.
    mFormula->insert(texto); // replaces the selection, or goes in at the caret
    mFormula->setFocus();
}

void CUBOFORMULA::btnInsMathSymbol_Click(int Index)
{
    // Entry 4 is null because the parentheses are handled apart; it must never reach insert.
    static const char* simbolos[] = {"*", "/", "+", "-", nullptr, "^"};
    if (Index == 4) {
        const QString sel = mFormula->selectedText();
        // Inserting replaces the selection, so "A+B" becomes "(A+B)". A selection of one character
        // is left as it is.
        if (sel.size() > 1) mFormula->insert("(" + sel + ")");
    } else if (Index >= 0 && Index < 6) {
        mFormula->insert(simbolos[Index]);
    }
    mFormula->setFocus();
}

namespace {
// A fact's name as a formula reads it: bare when the parser reads it as that one name, otherwise in
// braces ("{Valor venda}"), so that a name with blanks or signs inserted by a double-click parses.
QString NomeFatoNaFormula(const QString& nome)
{
    const std::string texto = nome.toStdString();
    const cubo::Analise a = cubo::Analisa(texto);
    // The tree is read only after a parse without errors. Comparing the name as well catches a
    // text that parses as a name but not as exactly this one.
    if (a.ok() && a.raiz->tipo == cubo::No::Tipo::Nome && a.raiz->nome == texto) return nome;
    return "{" + nome + "}";
}
} // namespace

void CUBOFORMULA::lstAvailFields_DblClick()
{
    if (QListWidgetItem* item = lstAvailFields->currentItem()) insereNaFormula(NomeFatoNaFormula(item->text()));
}

void CUBOFORMULA::lstCalcFields_DblClick()
{
    QListWidgetItem* item = lstCalcFields->currentItem();
    if (!item || !cubo_) return;
    const std::string linha = item->text().toStdString();
    // The list shows captions, so the fact is found by its caption; what goes into the formula is
    // its expression, not its name.
    for (const cubo::Fato& f : cubo_->fatos())
        if (f.caption == linha) insereNaFormula(QString::fromStdString(f.expressao));
}

void CUBOFORMULA::bbOK_Click()
{
    // The result is set before done, which ends the modal loop, so the caller finds it ready on
    // return.
    ModalResult = kVerdadeiro;
    hide();
    done(QDialog::Accepted);
}

void CUBOFORMULA::bbCancel_Click()
{
    ModalResult = 0;
    hide();
    done(QDialog::Rejected);
}

} // namespace ambrel
