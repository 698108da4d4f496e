// Toolbar and shortcut-menu state by screen mode: one row of the table per mode.
#include "shell/barra_ferramentas.h"

#include <QAction>

#include "data/interface_usuario.h"
#include "shell/mdi_menu.h"

namespace ambrel {

namespace {

// -1 unchanged, 0 off, 1 on, 2 on unless the search state is kept.
struct Estado {
    // Number of the image for button 1, passed to defineImagemBotao1.
    int imagem;        // 0 unchanged
    const char* dica1; // button 1 tooltip
    int b1, b3, b5;
    const char* dica5; // nullptr unchanged
    int b7, b9, impressao;
    const char* legenda0; // nullptr unchanged
    int e0, e1, e2;
    const char* legenda2;
    int e3, e4, e6;
};

const char* const kIncluir = "Incluir Registro";
const char* const kSalvar = "Salvar Registro";
const char* const kCancelar = "Cancelar Baixa";

// The index is the mode, so the order of the rows matters and their number must agree with the
// range test in AtualizaBarraFerramentas.
const Estado kEstados[12] = {
    {0, kIncluir, 0, 0, 0, nullptr, 0, 0, 0, "Incluir", 0, 0, 0, nullptr, 0, 0, 0},
    {3, kIncluir, 1, 0, 0, nullptr, 2, 1, 0, "Incluir", 1, 0, 0, nullptr, 1, 0, 1},
    {9, kSalvar, 1, 1, 0, nullptr, 2, 1, 0, "Salvar", 1, 1, 0, nullptr, 1, 0, 1},
    {9, kSalvar, 0, 1, 1, kCancelar, 2, 1, 0, "Salvar", 0, 1, 1, kCancelar, 1, 0, 1},
    {9, kSalvar, 1, 1, 1, nullptr, 1, 1, 1, "Gravar", 1, 1, 1, nullptr, 1, 1, 1},
    {3, kIncluir, 0, 1, 0, nullptr, 2, 1, 0, nullptr, 0, 1, 0, nullptr, 1, 0, 1},
    {3, kIncluir, 0, 1, 0, nullptr, 2, 1, 1, nullptr, 0, 1, 0, nullptr, 1, 1, 1},
    {3, kIncluir, 0, 1, 0, nullptr, 2, 1, 1, nullptr, 0, 1, 0, nullptr, 0, 1, 1},
    {9, kSalvar, 1, 1, 0, nullptr, 2, 1, 1, "Salvar", 1, 1, 0, nullptr, 1, 1, 1},
    {9, kSalvar, 1, 1, 0, nullptr, 2, 1, 0, "Salvar", 1, 1, 0, nullptr, 1, 0, 1},
    {9, kSalvar, 0, 1, 1, kCancelar, 2, 1, 1, "Salvar", 0, 1, 1, kCancelar, 1, 1, 1},
    {3, kIncluir, 0, 1, 1, nullptr, 2, 1, 0, nullptr, 0, 1, 0, nullptr, 1, 0, 1},
};

void aplica(QAction* a, int estado, bool manterPesquisa)
{
    // A 2 stops here when the search state is to be kept; otherwise it falls through and enables
    // the action, as 1 does.
    if (estado < 0 || (estado == 2 && manterPesquisa)) return;
    a->setEnabled(estado != 0);
}

} // namespace

void AtualizaBarraFerramentas(int modo, bool manterPesquisa)
{
    // Guards the index into kEstados.
    if (modo < 0 || modo > 11) return;
    // Pending events run before the table is applied, so what their handlers set on these buttons
    // gives way to this mode's values.
    if (modo != 0) UI().processaEventos();
    const Estado& e = kEstados[modo];
    MDI_MENU& m = MdiMenu();
    auto u = [](const char* s) { return QString::fromUtf8(s); };
    if (e.imagem) m.defineImagemBotao1(e.imagem);
    m.Toolbar1(1)->setToolTip(u(e.dica1));
    aplica(m.Toolbar1(1), e.b1, false);
    aplica(m.Toolbar1(3), e.b3, false);
    aplica(m.Toolbar1(5), e.b5, false);
    if (e.dica5) m.Toolbar1(5)->setToolTip(u(e.dica5));
    // The one call that passes manterPesquisa on. Mode 4 holds 1 here, not 2, so it turns the
    // button on even when the state is to be kept.
    aplica(m.Toolbar1(7), e.b7, manterPesquisa);
    aplica(m.Toolbar1(9), e.b9, false);
    aplica(m.Toolbar2(1), e.impressao, false);
    // Modes 5, 6, 7 and 11 have no text here, so the entry keeps the caption of the mode before:
    // going from 4 to 5 leaves "Gravar".
    if (e.legenda0) m.MNU_ATALHOS(0)->setText(u(e.legenda0));
    aplica(m.MNU_ATALHOS(0), e.e0, false);
    aplica(m.MNU_ATALHOS(1), e.e1, false);
    aplica(m.MNU_ATALHOS(2), e.e2, false);
    if (e.legenda2) m.MNU_ATALHOS(2)->setText(u(e.legenda2));
    aplica(m.MNU_ATALHOS(3), e.e3, false);
    aplica(m.MNU_ATALHOS(4), e.e4, false);
    aplica(m.MNU_ATALHOS(6), e.e6, false);
}

} // namespace ambrel
