// The EFD ICMS/IPI layout as the program carries it: every register's fields (code, kind, size,
// decimals) and each register's field count by layout version (COD_VER). The tables live in
// kernel/layouts/efd_icms_ipi/ (SOURCE.md there says where they come from) and are built into the
// program; they are combined once, on first use, as SOURCE.md says: fields.csv without the registers
// that fields-corrections.csv replaces, plus the corrections and the supplement.
//
//     const LeiauteEfd& l = LeiauteEfd::efd();
//     l.numCampos("C177", "019");            // 1 (COD_INF_ITEM), 2 in layout 012
//     l.campo("0100", 9)->tamanho;          // 8: CEP, "008*"
//
// Field indices follow the layout's numbering: REG is field 1, the first field after it is 2, so the
// n-th value of a Registro is field n + 1.
#pragma once

#include "platform/data_hora.h"
#include "taxfiles/kernel/registro.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

enum class TipoCampoLeiaute { Texto, Numero, Inteiro, Data }; // char, float, int, date

struct CampoLeiaute {
    int indice = 0;     // 2 = first field after REG
    std::string codigo; // "NOME", "CEP"
    TipoCampoLeiaute tipo = TipoCampoLeiaute::Texto;
    int tamanho = 0;    // maximum (or exact) number of characters; 0 = no limit
    bool exato = false; // "003*": the field has exactly `tamanho` characters
    int decimais = -1;  // declared decimals of a number; -1 = none given
    bool obrigatorio = false;

    // What a checker demands of a filled value, derived as the guide's columns give it (a row whose
    // type cell is empty has its cells shifted one place left):
    char natureza = 'C';        // 'C' text, 'N' number (digits, "," before the decimals), 'D' date ddmmaaaa
    int tamanhoValor = 0;       // maximum characters (digits for a number); 0 = no limit
    bool tamanhoValorExato = false;
    int casasValor = -1;        // maximum decimals of a number; -1 = no limit
    bool negativoPermitido = false;
    bool exigidoSempre = false; // the guide's "O" for every line (or for entries and outputs alike)
    bool exigidoEntrada = false, exigidoSaida = false; // "O" for the lines of an entry, of an output
};

// A register of the register tables: its level (0000 is 0, the openers 1), its card ("1", "1:1",
// "1:N", "V", ...) and, from level 3 on, its parent: the nearest preceding code of its block with the
// level above.
struct RegistroLeiaute {
    int nivel = -1; // -1 = not given
    std::string ocorrencia;
    std::string pai;
};

// One file of the tables as built into the program.
struct TabelaEmbutida {
    const char* nome; // "fields.csv"
    const char* texto;
};
const std::vector<TabelaEmbutida>& TabelasLeiauteEfd();

class LeiauteEfd {
  public:
    // The built-in tables, combined on first use. ErroSistema 5 when a table is missing or unreadable.
    static const LeiauteEfd& efd();
    // Combines tables given by file name ("fields.csv", "registers.csv", ...); used by efd().
    static LeiauteEfd combina(const std::vector<TabelaEmbutida>& tabelas);

    bool temRegistro(std::string_view registro) const;
    // Every register of the layout, in code order.
    std::vector<std::string> registros() const;
    // The fields after REG, in layout order; empty for an unknown register.
    const std::vector<CampoLeiaute>& campos(std::string_view registro) const;
    // A field by its layout index (2 = first after REG); nullptr when there is none.
    const CampoLeiaute* campo(std::string_view registro, int indice) const;

    // A register's level, card and parent; nullptr for a register the register tables lack.
    const RegistroLeiaute* registro(std::string_view registro) const;

    // Number of fields after REG that a line of the register has in layout version `codVer` ("002"
    // .. "020"): from the version table where it lists the register (registers of past layouts such as
    // 1600 included), otherwise the combined table's. nullopt for an unknown register or one that the
    // version table says did not exist in that version. Versions past the table's last one take its last
    // counts.
    std::optional<int> numCampos(std::string_view registro, std::string_view codVer) const;
    // Number of fields after REG in the current layout (the combined table).
    std::optional<int> numCampos(std::string_view registro) const;

  private:
    struct Faixa {
        int de = 0, ate = 0, campos = 0; // COD_VER range and count after REG
    };
    std::map<std::string, std::vector<CampoLeiaute>, std::less<>> campos_;
    std::map<std::string, std::vector<Faixa>, std::less<>> porVersao_;
    std::map<std::string, RegistroLeiaute, std::less<>> registros_;
    int ultimaVersao_ = 0;
};

// The layout's size of a field (index 2 = first after REG) in characters; 0 when the field has no limit
// or the layout does not know it. For writers that cut a text to the layout's size themselves.
int TamanhoCampoEfd(std::string_view registro, int indice);

// The layout's field sizes applied to one line of a SPED file of version `codVer`: a free text (added
// as Texto) longer than its field is cut to it; a code, number or date longer than its field raises
// ErroSistema 9999 naming the register, the field, the branch and the value. A register whose field
// list in `codVer` differs from the current layout's (older tables of changed registers) is left as
// it is. The escreveLinha of a SPED file applies it to every line.
// `documento`, when given, names the line's document in that message (its branch and code).
void AplicaTamanhosLeiaute(Registro& r, std::string_view codVer, int filial, std::string_view documento = {});
// True when AplicaTamanhosLeiaute has nothing to do on the line: no field has more bytes than its size
// (the common case, told without copying the register).
bool CabeNoLeiaute(const Registro& r, std::string_view codVer);

// COD_VER for a period ending on `dataFinal` (compared as dates): up to 30/06/2012 "005", up to
// 31/12/2012 "006", then one code per calendar year up to "019" for 2025; "020" for any later date.
std::string CodVersaoLeiaute(const DataHora& dataFinal);

} // namespace ambrel::fiscal
