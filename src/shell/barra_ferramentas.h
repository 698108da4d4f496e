// The main window's toolbar buttons and shortcut-menu entries, set for the mode (0 to 11) of the
// active data-entry screen.
#pragma once

namespace ambrel {

// Modes outside 0..11 change nothing. With manterPesquisa the search button keeps its state in
// every mode but 0 (off) and 4 (on).
void AtualizaBarraFerramentas(int modo, bool manterPesquisa);

} // namespace ambrel
