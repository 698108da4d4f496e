// The branch selection dialog.
#include "shell/prc_filiais_listas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/ui_qt.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "shell/controles.h"
#include "shell/filiais.h"

namespace ambrel {

// The dialog gathers branches in lstFiliais and, when confirmed, leaves their codes as SQL list
// text in gFiliaisSelecionadas for the caller. The list is filled in one of three ways: by a
// condition built from the filter tab, from a text file of codes, or one typed branch at a time.
// ChkTodasFiliais and arquivoEscolhido_ decide which way CmdAplicarFiltros_Click takes. The
// handlers that load the combos and the check list must run before filtra, which reads the choices
// made in them.
std::string gFiliaisSelecionadas;
// Kept in a replaceable function so the file can be chosen without the standard dialog. The path
// is handed over as UTF-8 text.
std::function<std::string(QWidget*)> gEscolheArquivoFiliais = [](QWidget* pai) {
    return EscolheArquivoParaAbrir(pai, QString(), "Arquivos texto (*.txt);;Todos (*)").toStdString();
};

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The number a text starts with (0 when none), as the platform's Val reads it.
long long numeroInicial(const std::string& t)
{
    std::string s = Apara(t);
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i;
    // Text that starts with no digit gives 0, so "12abc" reads as 12 and "-5" as 0. More than 18
    // digits also give 0, which keeps stoll within the range of long long.
    if (i == 0 || i > 18) return 0;
    return std::stoll(s.substr(0, i));
}

// Unlike numeroInicial, the whole text must be a number: "-12" passes, while "12a", a lone "+" and
// an empty text do not. The limit of 18 characters, sign included, keeps a later stoll from
// overflowing.
bool inteiro(const std::string& s)
{
    size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    return i < s.size() && s.size() <= 18 && s.find_first_not_of("0123456789", i) == std::string::npos;
}

} // namespace

PRC_FILIAIS_LISTAS::PRC_FILIAIS_LISTAS(QWidget* parent) : QDialog(parent)
{
    setObjectName("PRC_FILIAIS_LISTAS");
    setWindowTitle(u("Pesquisa de filiais"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    auto nomeia = [](QWidget* w, const char* n) { w->setObjectName(n); };

    SSTab1 = new QTabWidget(this);
    nomeia(SSTab1, "SSTab1");
    // The widgets are created without a parent. The layouts and addTab give them one, so they are
    // destroyed with the dialog and need no delete.
    auto* aba1 = new QWidget;
    auto* f1 = new QFormLayout(aba1);
    CboTipoPesquisa = new QComboBox;
    nomeia(CboTipoPesquisa, "CboTipoPesquisa");
    LST_SIGLA_CP = new QListWidget;
    nomeia(LST_SIGLA_CP, "LST_SIGLA_CP");
    DefineEstiloCheck(LST_SIGLA_CP);
    CboTipoAgrupamento = new QComboBox;
    nomeia(CboTipoAgrupamento, "CboTipoAgrupamento");
    CboGrupoLojaEnvio = new DataCombo;
    nomeia(CboGrupoLojaEnvio, "CboGrupoLojaEnvio");
    CboGrupoLojaEnvio->setToolTip(u("Grupo de lojas de envio pedido eletrônico"));
    // These are the column names the combo expects from its query, so both queries in Seta_Combos
    // have to deliver DS_GRP and CD_CTR.
    CboGrupoLojaEnvio->defineColunas("DS_GRP", "CD_CTR");
    cboRegiao = new DataCombo;
    nomeia(cboRegiao, "cboRegiao");
    cboRegiao->defineColunas("NM_REGIAO_FILIAL", "CD_REGIAO_FILIAL");
    lblFiltroPersonalizado = new QLabel;
    nomeia(lblFiltroPersonalizado, "lblFiltroPersonalizado");
    lblFiltroPersonalizado->setStyleSheet("color: blue");
    f1->addRow(u("Tipo de pesquisa"), CboTipoPesquisa);
    f1->addRow(LST_SIGLA_CP);
    f1->addRow(u("Tipo de agrupamento"), CboTipoAgrupamento);
    f1->addRow(u("Grupo de lojas"), CboGrupoLojaEnvio);
    f1->addRow(u("Região de supervisão"), cboRegiao);
    f1->addRow(lblFiltroPersonalizado);
    SSTab1->addTab(aba1, u("Filtros para pesquisa"));

    auto* aba2 = new QWidget;
    auto* v2 = new QVBoxLayout(aba2);
    ChkTodasFiliais = new QCheckBox(u("Filial específica"));
    nomeia(ChkTodasFiliais, "ChkTodasFiliais");
    FraFilial = new QGroupBox;
    nomeia(FraFilial, "FraFilial");
    auto* ff = new QFormLayout(FraFilial);
    TxtCdFilial = new QLineEdit;
    nomeia(TxtCdFilial, "TxtCdFilial");
    TxtCdFilial->setAlignment(Qt::AlignRight);
    LblDsFilial = new QLabel;
    nomeia(LblDsFilial, "LblDsFilial");
    ff->addRow(u("Código"), TxtCdFilial);
    ff->addRow(u("Nome da filial"), LblDsFilial);
    TXT_CAM = new QLineEdit;
    nomeia(TXT_CAM, "TXT_CAM");
    TXT_CAM->setToolTip(u("Caminho dos arquivos"));
    cmd_arq = new QPushButton("...");
    nomeia(cmd_arq, "cmd_arq");
    cmd_arq->setToolTip(u("Localizar arquivo"));
    CmdLayout = new QPushButton(u("Visualizar Layout"));
    nomeia(CmdLayout, "CmdLayout");
    // The file row stays outside FraFilial because the two are enabled in opposite states: the
    // frame for single branches, the row for everything else.
    auto* linhaArq = new QHBoxLayout;
    linhaArq->addWidget(new QLabel(u("Caminho arquivo(s)")));
    linhaArq->addWidget(TXT_CAM, 1);
    linhaArq->addWidget(cmd_arq);
    v2->addWidget(ChkTodasFiliais);
    v2->addWidget(FraFilial);
    v2->addLayout(linhaArq);
    v2->addWidget(CmdLayout);
    SSTab1->addTab(aba2, u("Por filial ou arquivo TXT"));

    CmdAplicarFiltros = new QPushButton(u(">>"));
    nomeia(CmdAplicarFiltros, "CmdAplicarFiltros");
    lstFiliais = new QListWidget;
    nomeia(lstFiliais, "lstFiliais");
    lstFiliais->setToolTip(u("Relação de filiais"));
    LBL_QT = new QLabel;
    nomeia(LBL_QT, "LBL_QT");
    btnAplicarFiltro = new QPushButton(u("Aplicar filtro"));
    nomeia(btnAplicarFiltro, "btnAplicarFiltro");
    PB = new QProgressBar;
    nomeia(PB, "PB");
    LBL_INF = new QLabel;
    nomeia(LBL_INF, "LBL_INF");

    auto* direita = new QVBoxLayout;
    direita->addWidget(lstFiliais, 1);
    auto* qt = new QHBoxLayout;
    qt->addWidget(new QLabel(u("Quantidade")));
    qt->addWidget(LBL_QT, 1);
    qt->addWidget(btnAplicarFiltro);
    direita->addLayout(qt);
    auto* corpo = new QHBoxLayout;
    corpo->addWidget(SSTab1, 1);
    corpo->addWidget(CmdAplicarFiltros);
    corpo->addLayout(direita, 1);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(corpo, 1);
    tudo->addWidget(PB);
    tudo->addWidget(LBL_INF);

    new FiltroTrataTecla(this, 0);
    // The activated and clicked signals come from the person's actions, not from setCurrentIndex
    // or setChecked. That is why the loading code below calls the handlers itself after setting
    // the starting values.
    connect(CboTipoAgrupamento, &QComboBox::activated, this, [this] { Seta_Combos(); });
    connect(CboTipoPesquisa, &QComboBox::activated, this, [this] { CboTipoPesquisa_Click(); });
    connect(ChkTodasFiliais, &QCheckBox::clicked, this, [this] { ChkTodasFiliais_Click(); });
    connect(TxtCdFilial, &QLineEdit::editingFinished, this, [this] { TxtCdFilial_LostFocus(); });
    connect(cmd_arq, &QPushButton::clicked, this, [this] { cmd_arq_Click(); });
    connect(CmdLayout, &QPushButton::clicked, this, [this] { CmdLayout_Click(); });
    connect(CmdAplicarFiltros, &QPushButton::clicked, this, [this] { CmdAplicarFiltros_Click(); });
    connect(btnAplicarFiltro, &QPushButton::clicked, this, [this] { btnAplicarFiltro_Click(); });

    // Load.
    CboTipoAgrupamento->addItems({u("Grupo de compras"), u("Grupo de parâmetros ZivarU")});
    CboTipoAgrupamento->setCurrentIndex(0);
    // Needs the grouping index set just before, since that index decides which table the group
    // combo is loaded from.
    Seta_Combos();
    CboTipoPesquisa->addItems({u("Grupo econômico"), u("Siglas"), u("Bandeira"), u("Personalizado")});
    CboTipoPesquisa->setCurrentIndex(0);
    CboTipoPesquisa_Click();
    // Emptied on opening, so closing the dialog without applying leaves no list from an earlier
    // use.
    gFiliaisSelecionadas.clear();
    TxtCdFilial->clear();
    LblDsFilial->clear();
    LBL_QT->clear();
    LBL_INF->clear();
    TXT_CAM->clear();
    lstFiliais->clear();
    ChkTodasFiliais->setChecked(false);
    // Brings the enabled state in line with the cleared box: the code frame off, the filters and
    // the file row on.
    ChkTodasFiliais_Click();
    arquivoEscolhido_ = false;
    PB->setMinimum(0);
    PB->setValue(0);
    lblFiltroPersonalizado->hide();
    Seta_Combos();
}

// Reloads the group and region combos while keeping what was chosen: each bound code is read
// before the load and set again after it, with 0 standing in for null.
void PRC_FILIAIS_LISTAS::Seta_Combos()
{
    db::Valor grupo = CboGrupoLojaEnvio->BoundText();
    // The two kinds of grouping live in tables with different column names. The second query
    // renames its columns to CD_CTR and DS_GRP so that one combo can serve both.
    if (CboTipoAgrupamento->currentIndex() == 0)
        CarregaDataCombo(CboGrupoLojaEnvio, "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO", "DISTINCT CD_CTR, DS_GRP",
                         "", "DS_GRP", false);
    else
        CarregaDataCombo(CboGrupoLojaEnvio, "EST_ARV_MD_F_GRP_PARAM",
                         "DISTINCT CD_GRP_PARAM AS CD_CTR, DS_GRP_PARAM AS DS_GRP", "", "DS_GRP_PARAM",
                         false);
    CboGrupoLojaEnvio->defineBoundText(grupo.nulo() ? db::Valor(0) : grupo);
    db::Valor regiao = cboRegiao->BoundText();
    CarregaDataCombo(cboRegiao, "PRC_REGIAO_FILIAL", "DISTINCT CD_REGIAO_FILIAL, NM_REGIAO_FILIAL",
                     "PRC_REGIAO_FILIAL.CD_EMP =" + std::to_string(gCodEmpresa), "NM_REGIAO_FILIAL", true);
    cboRegiao->defineBoundText(regiao.nulo() ? db::Valor(0) : regiao);
}

// Refills the check list for the chosen kind of search. What each row carries must match what
// filtra later compares, so a change to a case here needs the same change there.
void PRC_FILIAIS_LISTAS::CboTipoPesquisa_Click()
{
    LST_SIGLA_CP->clear();
    switch (CboTipoPesquisa->currentIndex()) {
    case 0:
        CarregaGruposEconomicos(LST_SIGLA_CP, gCodUsuario, false, "", false);
        break;
    case 1:
        // The code column is CD_EMP, which cannot tell two siglas of a company apart, so filtra
        // compares the row texts for this kind instead of the codes.
        CarregaLista(LST_SIGLA_CP, "PRC_FILIAL", "DS_SIGLA_FILIAL_CP", "CD_EMP", "", "DS_SIGLA_FILIAL_CP",
                     false);
        break;
    case 2:
        CarregaLista(LST_SIGLA_CP, "PRC_BANDEIRA", "NM_BANDEIRA", "CD_BANDEIRA", "", "NM_BANDEIRA", false);
        break;
    case 3:
        // Only filters with at least one row in the CPL table are offered, as one without rows
        // could match no branch.
        CarregaLista(LST_SIGLA_CP, "PRC_FILIAL_FILTRO_PERSONALIZADO", "DESCRICAO_FILTRO", "CD_CTR",
                     "EXISTS (SELECT 1 FROM PRC_FILIAL_FILTRO_PERSONALIZADO_CPL WHERE "
                     "PRC_FILIAL_FILTRO_PERSONALIZADO.CD_CTR = PRC_FILIAL_FILTRO_PERSONALIZADO_CPL.CD_CTR)",
                     "DESCRICAO_FILTRO", false);
        break;
    }
    const bool personalizado = CboTipoPesquisa->currentIndex() == 3;
    if (personalizado) {
        CboTipoAgrupamento->setEnabled(false);
        CboGrupoLojaEnvio->setEnabled(false);
        cboRegiao->setEnabled(false);
        lblFiltroPersonalizado->setText(
            u("Para criação do Filtro Personalizado, acesse:\r\nAmbrel Config > "
              "Cadastros Especiais >\r\nFiliais > Filtro Personalizado > Cadastro."));
        lblFiltroPersonalizado->show();
    } else {
        // The other kinds give the grouping and the two combos back (unless one branch at a time).
        CboTipoAgrupamento->setEnabled(true);
        CboGrupoLojaEnvio->setEnabled(!ChkTodasFiliais->isChecked());
        cboRegiao->setEnabled(!ChkTodasFiliais->isChecked());
        lblFiltroPersonalizado->hide();
    }
}

// Switches between single branches and the other two ways. The list is emptied and a chosen file
// forgotten on each click, so rows gathered one way are not mixed with rows from another.
void PRC_FILIAIS_LISTAS::ChkTodasFiliais_Click()
{
    arquivoEscolhido_ = false;
    lstFiliais->clear();
    const bool marcado = ChkTodasFiliais->isChecked();
    if (!marcado) {
        LblDsFilial->clear();
        TxtCdFilial->clear();
    }
    FraFilial->setEnabled(marcado);
    // The list type is written out because the members are pointers to different widget classes,
    // from which no common type could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{LST_SIGLA_CP, CboGrupoLojaEnvio, cboRegiao, cmd_arq,
                                                      CmdLayout, TXT_CAM})
        w->setEnabled(!marcado);
}

// Looks up the typed code within the current company and shows the branch name. That label is also
// the sign of a successful lookup, because CmdAplicarFiltros_Click adds nothing while it is empty,
// so every failing path clears it.
void PRC_FILIAIS_LISTAS::TxtCdFilial_LostFocus()
{
    long long cd = numeroInicial(TxtCdFilial->text().toStdString());
    if (cd == 0) {
        LblDsFilial->clear();
        return;
    }
    UI().processaEventos();
    if (AbreRecordset(gRecordset, "PRC_FILIAL", "NM_FANT",
                      "CD_FILIAL=" + std::to_string(cd) + " AND CD_EMP=" + std::to_string(gCodEmpresa))) {
        // Pads the code to five digits, so 12 is shown as 00012. numeroInicial reads it back as
        // 12, and longer codes are not cut.
        TxtCdFilial->setText(QString("%1").arg(cd, 5, 10, QChar('0')));
        LblDsFilial->setText(QString::fromStdString(gRecordset["NM_FANT"].textoOu("")));
        SetaFoco(CmdAplicarFiltros);
    } else {
        MostraRegistroNaoLocalizado();
        LblDsFilial->clear();
    }
}

void PRC_FILIAIS_LISTAS::cmd_arq_Click()
{
    TXT_CAM->setText(QString::fromStdString(gEscolheArquivoFiliais(this)));
    // This is the only place that turns the flag on, so typing a path into TXT_CAM by hand does
    // not make the next run read a file.
    arquivoEscolhido_ = true;
}

void PRC_FILIAIS_LISTAS::CmdLayout_Click()
{
    MostraInformacao(
        "O layout do arquivo deverá ser gerado pelo código da filial\r\n Exemplo:\r\n 1\r\n 12\r\n "
        "40\r\n 55\r\n 102");
}

// Single branches are added to what the list already holds, while the file and the filters start
// from an empty list each time. The count is refreshed after all three.
void PRC_FILIAIS_LISTAS::CmdAplicarFiltros_Click()
{
    LBL_INF->clear();
    if (ChkTodasFiliais->isChecked()) {
        long long cd = numeroInicial(TxtCdFilial->text().toStdString());
        if (cd != 0 && !LblDsFilial->text().isEmpty()) {
            // Passing the list to the constructor inserts the item and makes the list its owner.
            // The code goes into UserRole, beside the name shown as text.
            auto* item = new QListWidgetItem(LblDsFilial->text(), lstFiliais);
            item->setData(Qt::UserRole, static_cast<int>(cd));
        }
        TxtCdFilial->clear();
        LblDsFilial->clear();
        SetaFoco(TxtCdFilial);
    } else {
        lstFiliais->clear();
        if (arquivoEscolhido_)
            ImportaFiliaisArquivo();
        else
            filtra();
    }
    LBL_QT->setText(QString::number(lstFiliais->count()));
}

// Starts from the company and adds one " AND " piece for each filter in use, so a branch has to
// satisfy all of them. With groups 3 and 7 ticked and region 2 chosen, it must be in region 2 and
// in at least one of the two groups. A kind with nothing ticked adds no restriction.
void PRC_FILIAIS_LISTAS::filtra()
{
    std::string c = "CD_EMP=" + std::to_string(gCodEmpresa);
    const int tipo = CboTipoPesquisa->currentIndex();
    if (tipo == 0) {
        std::string l = MontaListaSelecionados(LST_SIGLA_CP, false);
        // The list text brings its own parentheses after IN, and the one added here closes the
        // EXISTS. Testing with EXISTS instead of joining keeps a branch that is in both ticked
        // groups down to one row.
        if (!l.empty())
            c += " AND EXISTS (SELECT PRC_GRP_ECON_PRC_FILIAL.CD_EMP FROM PRC_GRP_ECON_PRC_FILIAL WHERE "
                 "PRC_FILIAL.CD_EMP = PRC_GRP_ECON_PRC_FILIAL.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                 "PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON IN " +
                 l + ")";
    } else if (tipo == 1) {
        std::string l = MontaListaTextos(LST_SIGLA_CP, false);
        if (!l.empty()) c += " AND DS_SIGLA_FILIAL_CP IN " + l;
    } else if (tipo == 2) {
        std::string l = MontaListaSelecionados(LST_SIGLA_CP, false);
        if (!l.empty())
            c += " AND EXISTS (SELECT PRC_BANDEIRA_PRC_FILIAL.CD_EMP FROM PRC_BANDEIRA_PRC_FILIAL WHERE "
                 "PRC_FILIAL.CD_EMP = PRC_BANDEIRA_PRC_FILIAL.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                 "PRC_BANDEIRA_PRC_FILIAL.CD_FILIAL AND PRC_BANDEIRA_PRC_FILIAL.CD_BANDEIRA IN " +
                 l + ")";
    } else if (tipo == 3) {
        // Custom filters are matched by description, not by CD_CTR, so ticking one also applies
        // any other filter with the same description.
        std::string l = MontaListaTextos(LST_SIGLA_CP, false);
        if (!l.empty())
            c += " AND EXISTS (SELECT PRC_FILIAL_FILTRO_PERSONALIZADO_CPL.CD_EMP FROM "
                 "PRC_FILIAL_FILTRO_PERSONALIZADO_CPL INNER JOIN PRC_FILIAL_FILTRO_PERSONALIZADO ON "
                 "PRC_FILIAL_FILTRO_PERSONALIZADO_CPL.CD_CTR = PRC_FILIAL_FILTRO_PERSONALIZADO.CD_CTR WHERE "
                 "PRC_FILIAL.CD_EMP = PRC_FILIAL_FILTRO_PERSONALIZADO_CPL.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                 "PRC_FILIAL_FILTRO_PERSONALIZADO_CPL.CD_FILIAL AND "
                 "PRC_FILIAL_FILTRO_PERSONALIZADO.DESCRICAO_FILTRO IN " +
                 l + ")";
    }
    db::Valor grupo = CboGrupoLojaEnvio->BoundText();
    if (grupo.numerico()) {
        std::string g = std::to_string(grupo.inteiro());
        // The same combo holds codes from two different tables, so this test must follow the one
        // in Seta_Combos. Otherwise a code of one grouping would be looked up among the other's
        // branches.
        if (CboTipoAgrupamento->currentIndex() == 0)
            c += " AND EXISTS (SELECT PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_EMP FROM "
                 "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL WHERE PRC_FILIAL.CD_EMP = "
                 "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                 "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_FILIAL AND "
                 "PRC_FILIAL_GRP_EST_PED_ELETR_ENVIO_CPL.CD_CTR = " +
                 g + ")";
        else
            c += " AND EXISTS (SELECT * FROM EST_ARV_MD_F_GRP_PARAM_PRC_FILIAL WHERE PRC_FILIAL.CD_EMP = "
                 "EST_ARV_MD_F_GRP_PARAM_PRC_FILIAL.CD_EMP AND PRC_FILIAL.CD_FILIAL = "
                 "EST_ARV_MD_F_GRP_PARAM_PRC_FILIAL.CD_FILIAL AND "
                 "EST_ARV_MD_F_GRP_PARAM_PRC_FILIAL.CD_GRP_PARAM = " +
                 g + ")";
    }
    db::Valor regiao = cboRegiao->BoundText();
    if (regiao.numerico())
        c += " AND EXISTS (SELECT PRC_REGIAO_FILIAL.CD_EMP FROM PRC_REGIAO_FILIAL INNER JOIN "
             "PRC_REGIAO_FILIAL_PRC_FILIAL RF ON PRC_REGIAO_FILIAL.CD_EMP=RF.CD_EMP AND "
             "PRC_REGIAO_FILIAL.CD_REGIAO_FILIAL=RF.CD_REGIAO_FILIAL WHERE PRC_FILIAL.CD_EMP = RF.CD_EMP AND "
             "PRC_FILIAL.CD_FILIAL = RF.CD_FILIAL AND PRC_REGIAO_FILIAL.CD_REGIAO_FILIAL = " +
             std::to_string(regiao.inteiro()) + ")";
    // The finished condition refers to PRC_FILIAL by name inside its subqueries, so the table has
    // to be passed under that name, without an alias.
    CarregaLista(lstFiliais, "PRC_FILIAL", "NM_FANT", "CD_FILIAL", c, "CD_FILIAL", false);
}

// Reads the chosen file, takes one branch code from each line and lists the matching branches of
// the current company. It is all or nothing as to format: one line that is no whole number rejects
// the file. The caller has already emptied lstFiliais, so a rejected file leaves it empty.
void PRC_FILIAIS_LISTAS::ImportaFiliaisArquivo()
{
    const std::string caminho = TXT_CAM->text().toStdString();
    // Shared by the exit after a read error and the normal end. Resetting the flag makes the next
    // run go back to the filters unless a file is chosen again.
    auto termina = [this] {
        TXT_CAM->clear();
        arquivoEscolhido_ = false;
        PB->setValue(0);
    };
    std::string conteudo;
    // Tries to open the file again for as long as TrataErro returns true, and gives up when it
    // returns false. The path was taken before the loop, so a retry uses the same one.
    for (;;) {
        // Binary mode keeps CR and LF as they are in the file, which the splitting below depends
        // on.
        std::ifstream arq(caminho, std::ios::binary);
        if (arq) {
            std::ostringstream s;
            s << arq.rdbuf();
            conteudo = enc::deCp1252(s.str());
            break;
        }
        bool conexao = false;
        ErroSistema erro(53, "Arquivo não encontrado: " + caminho, "ImportaFiliaisArquivo");
        if (!TrataErro(erro, true, true, false, conexao, false, "PRC_FILIAIS_LISTAS")) {
            termina();
            return;
        }
    }
    // Lines end at CR LF, a lone CR or a lone LF.
    std::vector<std::string> linhas;
    std::string atual;
    for (size_t i = 0; i < conteudo.size(); ++i) {
        char ch = conteudo[i];
        if (ch == '\r' || ch == '\n') {
            linhas.push_back(atual);
            atual.clear();
            if (ch == '\r' && i + 1 < conteudo.size() && conteudo[i + 1] == '\n') ++i;
        } else {
            atual += ch;
        }
    }
    // A last line without a line end still counts, while a file that ends with one gets no extra
    // empty line.
    if (!atual.empty()) linhas.push_back(atual);
    PB->setValue(0);
    // The extra 1 keeps the maximum above 0 for an empty file. Qt shows a busy indicator when
    // minimum and maximum are both 0.
    PB->setMaximum(static_cast<int>(linhas.size()) + 1);

    std::vector<long long> codigos;
    bool valido = true;
    int lidas = 0;
    for (const auto& l : linhas) {
        std::string t = Apara(l);
        // Blank lines are passed over without making the file invalid, but they still count in
        // lidas and in the progress.
        if (!t.empty()) {
            if (!inteiro(t)) {
                valido = false;
                break;
            }
            codigos.push_back(std::stoll(t));
        }
        ++lidas;
        if (PB->value() < PB->maximum()) PB->setValue(PB->value() + 1);
        LBL_INF->setText(u("Importando registro.: ") + QString("%1").arg(lidas, 4, 10, QChar('0')));
        UI().processaEventos();
    }
    // A file with only blank lines ends here as well, which ensures that the IN list below has at
    // least one code, as SQL does not accept an empty one.
    if (!valido || codigos.empty()) {
        LBL_INF->setText(u(kMsgArquivoInvalido));
    } else {
        // These globals are shared with the lookups of the search dialog, so whatever texts they
        // held are replaced.
        gSqlTabela = "PRC_FILIAL";
        gSqlOrdem = "CD_FILIAL";
        gSqlCondicao =
            "CD_EMP=" + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + ListaCodigosSql(codigos) + ")";
        CarregaLista(lstFiliais, gSqlTabela, "NM_FANT", "CD_FILIAL", gSqlCondicao, gSqlOrdem, false);
        // Success means that at least one branch was found. If the file has 1, 12 and 40 and only
        // 12 exists in the company, the import still counts as concluded and the other two are
        // left out without a message.
        LBL_INF->setText(lstFiliais->count() > 0 ? u("Importação concluída.")
                                                 : u("Importação não concluída."));
    }
    termina();
}

// Takes the list as it stands, however it was filled. The codes are stored before accept, so they
// are in place when the dialog reports its accepted result.
void PRC_FILIAIS_LISTAS::btnAplicarFiltro_Click()
{
    gFiliaisSelecionadas = MontaListaTodos(lstFiliais, true);
    accept();
}

} // namespace ambrel
