// The four report layouts of the system, each a banded layout of the report engine with its Format
// rules as public members named after their sections: EST107 (sale order for goods checking), EST100
// (accounting check of postings), EST_114_01 (accounting check of sales returns) and EST114
// (accounting check of movements with balance). A caller binds the rows, runs the layout and shows
// it, for instance in GLB_RELAPREV.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/relatorio/relatorio.h"

namespace ambrel {

inline constexpr const char* kTituloEST107 = " PEDIDO DE VENDA PARA CONFERENCIA DE MERCADORIA";
inline constexpr const char* kTituloEST100 =
    "R E L A T Ó R I O    D E    C O N F E R Ê N C I A   C O N T Á B I L";
inline constexpr const char* kTituloEST_114_01 =
    "C O N F E R Ê N C I A   C O N T Á B I L  -  M O V I M E N T O   "
    "D E   D E V O L U Ç Ã O    D E   V E N D A S";
inline constexpr const char* kTituloEST114 =
    "C O N F E R Ê N C I A   C O N T Á B I L  -  M O V I M E N T O S  C O M  S A L D O";

// "Página " and the page number as the runtime's number-to-text writes it (a blank kept for the
// sign): "Página  1".
std::string TextoPagina(int pagina);
// The database server's current date as the page headers print it ("dd/mm/yyyy").
std::string DataImpressao();

// Its rules read the current row of gRecordset, which is bound as its rows.
class EST107 : public relatorio::Relatorio {
  public:
    EST107();
    void GroupHeader2_Format();
    void Detail_Format();
};

class EST100 : public relatorio::Relatorio {
  public:
    EST100();
    void Detail_Format();
    void GroupHeader1_Format();
    void PageFooter_Format();
    void PageHeader_Format();
};

class EST_114_01 : public relatorio::Relatorio {
  public:
    EST_114_01();
    void PageFooter_Format();
    void PageHeader_Format();
};

class EST114 : public relatorio::Relatorio {
  public:
    EST114();
    void Detail_Format();
    void PageFooter_Format();
};

struct LeiauteRelatorio {
    const char* codigo;
    const char* titulo;
};
// The layouts in menu order.
const std::vector<LeiauteRelatorio>& LeiautesRelatorio();
// A new report of the layout `codigo`; null for an unknown code.
std::unique_ptr<relatorio::Relatorio> CriaLeiaute(const std::string& codigo);

} // namespace ambrel
