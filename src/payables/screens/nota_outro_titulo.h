// A document (invoice number and date) typed on a payable title, checked against the other titles of
// its supplier: one check for both document grids, the payable-title screen's "Relação de documentos"
// and the apportionment screen's document correction.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace ambrel {

class ArrayGrade;
class GradeDados;
struct EdicaoCelula;

// A document number as typed: digits only, at most what a whole number holds.
std::optional<long long> NumeroDocumento(const QString& texto);

// The title whose documents are checked: its branch, supplier and kind (PG_CRED.TP_DP: 2 provision,
// 5 forecast) and, once stored, its number and year.
struct TituloDocumentos {
    long filial = 0;
    long fornecedor = 0;
    int tipo = 2;
    bool gravado = false;
    long numero = 0, ano = 0;
};

// True when a live title (not cancelled) of the supplier, branch and kind holds a document of that
// number and date. A stored title's own documents are not another title's, nor the copies its tax
// payables carry (their collector may be the same supplier). False for a number or a date that reads
// as none. A failed statement is raised.
bool NotaFiscalDeOutroTitulo(const TituloDocumentos& titulo, const std::string& numero,
                             const std::string& data);

// Before a document grid's edit is committed (its array holding the number in column 1 and the date in
// column 2): the row as it will stand after the edit, when both are filled and `existe` finds them on
// another title, is refused with "Nota fiscal já existe na base de dados, não pode ser inserida!", its
// number and date emptied and the edit cancelled. True when refused.
bool RecusaNotaDeOutroTitulo(GradeDados& grade, ArrayGrade& notas, EdicaoCelula& e,
                             const std::function<bool(const std::string&, const std::string&)>& existe);

} // namespace ambrel
