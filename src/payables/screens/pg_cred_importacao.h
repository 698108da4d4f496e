// The payable-title import file: one title per line, fields separated by ";" (supplier CNPJ or CPF,
// title number, issue date, due date, title value, collection fee, discount, branch CNPJ and an
// optional note), Windows-1252 text (or UTF-8, when the bytes are valid UTF-8 with accents) with CR LF,
// CR or LF line ends. The reader tests every line against its own fields and, through the lookups it is
// given, against suppliers, branches, stored titles and the rules the title screen applies on a save.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_hora.h"
#include "platform/decimal.h"

namespace ambrel {

inline constexpr const char* kLayoutImportacaoTitulos =
    "O layout do arquivo deverá ser gerado conforme a seguir: \r\n Cnpj do fornecedor;Número do título;Data "
    "de "
    "emissão(dd/mm/yyyy);Data de vencimento(dd/mm/yyyy);Valor título;Tarifa de cobrança;Valor do "
    "desconto;Cnpj da "
    "filial;Observação";

// The form in which a CNPJ or CPF is looked up: 11 digits give "123456789-01", 14 digits give
// "12345678/0001-95" (no dots); any other text is returned unchanged.
std::string FormaConsultaCnpj(std::string_view texto);

// An amount field: an optional sign, digits and at most one "." or "," as decimal mark; an empty field
// is 0, any other text is no number (nullopt).
std::optional<Decimal> LeValorImportacao(std::string_view texto);

// The title number as it is stored: the digits without leading zeros ("0012" gives "12"), nullopt
// when there is no digit or the number does not fit the stored 32-bit column.
std::optional<std::string> NumeroTituloGravado(std::string_view digitos);

// What the reader asks of the database. The supplier and branch lookups receive the lookup form and
// the bare digits and give the code found or 0; the supplier lookup also fills the supplier's name.
struct ConsultasImportacao {
    std::function<int(const std::string& forma, const std::string& digitos, std::string& nome)> fornecedor;
    std::function<int(const std::string& forma, const std::string& digitos)> filial;
    // True when the branch already holds this supplier's title with this stored number.
    std::function<bool(int filial, const std::string& numero, int fornecedor)> existeTitulo;
    // The messages of the title screen's rules that the line's dates and branch break (the locks on
    // the issue and due dates, the 500-day term, the user's right to post in the branch); optional.
    std::function<std::vector<std::string>(int filial, const DataHora& emissao, const DataHora& vencimento)>
        regrasTitulo;
};

struct TituloImportacao {
    int linha = 0; // line number in the file, from 1
    int filial = 0;
    int fornecedor = 0;
    std::string nomeFornecedor;
    std::string titulo;        // the number's digits, as read
    std::string tituloGravado; // the stored form
    DataHora emissao;
    DataHora vencimento;
    Decimal valor;
    Decimal tarifa;
    Decimal desconto;
    std::string observacao;
};

struct CriticaImportacao {
    int linha = 0;
    std::string cnpjOrigem; // the supplier's CNPJ or CPF in its lookup form
    std::string titulo;
    std::string emissao;    // as read
    std::string vencimento; // as read
    Decimal valor;
    Decimal tarifa;
    Decimal desconto;
    std::string cnpjFilial;
    std::string critica;
    std::string observacao;
};

struct LeituraImportacao {
    std::vector<TituloImportacao> aceitos;
    std::vector<CriticaImportacao> criticas;
    int linhas = 0;     // lines read, taken or not
    std::string erro;   // why the reading stopped early; empty when the whole file was read
    int numeroErro = 9; // the number of the error that stopped it (a failing lookup keeps its own)
    bool completa() const { return erro.empty(); }
};

// The lines of a file: CR LF, a lone CR or a lone LF end a line; the last needs no end.
std::vector<std::string_view> LinhasArquivoImportacao(std::string_view bytes);

// Reads the file's bytes. A line with fewer than eight fields, or a lookup that fails, stops the
// reading with a message that names the line; the rows already read are kept. A line that repeats an
// earlier line's supplier, branch and title number is a critique naming that line. `progresso` (optional) is
// called after every line.
LeituraImportacao LeArquivoTitulos(std::string_view bytes, const ConsultasImportacao& consultas,
                                   const std::function<void(int linha, int total)>& progresso = {});

// The lookups in the database of the current company, the rules for the current user.
ConsultasImportacao ConsultasImportacaoBanco(int empresa);

} // namespace ambrel
