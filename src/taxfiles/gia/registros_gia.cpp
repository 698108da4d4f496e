// The GIA's field table, the record builder that places values by it and the check of written lines.
#include "taxfiles/gia/registros_gia.h"

#include <algorithm>
#include <utility>

namespace ambrel::fiscal {

namespace {

using enum TipoCampoGia;

// As wide as the 15-column amount fields it fills. Nothing pads a constant, so its text must have
// exactly the width of its field; a shorter one would shift every later column of the record.
constexpr std::string_view kZeros15 = "000000000000000";

// Record, field, start column, width, kind, constant. Fields follow each other with no gap.
constexpr CampoGia kCampos[] = {
    // CR01: file header.
    {"01", "CR", 1, 2, Constante, "01"},
    {"01", "TIPO_DOCUMENTO", 3, 2, Constante, "01"},
    {"01", "DATA_GERACAO", 5, 8, Numero},
    {"01", "HORA_GERACAO", 13, 6, Numero},
    {"01", "VERSAO_FRONTEIRA", 19, 4, Constante, "0000"},
    {"01", "VERSAO_LEIAUTE", 23, 4, Constante, "0210"},
    {"01", "QTD_CR05", 27, 4, Numero},
    // CR05: document header, one per CNPJ.
    {"05", "CR", 1, 2, Constante, "05"},
    {"05", "IE", 3, 12, Digitos},
    {"05", "CNPJ", 15, 14, Digitos},
    {"05", "CNAE", 29, 7, Constante, "0000000"},
    {"05", "REGIME", 36, 2, Numero},
    {"05", "REFERENCIA", 38, 6, Numero},
    {"05", "REFERENCIA_INICIAL", 44, 6, Constante, "000000"},
    {"05", "TIPO", 50, 2, Numero},
    {"05", "MOVIMENTO", 52, 1, Constante, "1"},
    {"05", "TRANSMITIDA", 53, 1, Constante, "1"},
    {"05", "SALDO_CREDOR_ANTERIOR", 54, 15, Constante, kZeros15},
    {"05", "SALDO_CREDOR_ANTERIOR_ST", 69, 15, Constante, kZeros15},
    {"05", "CONTABILISTA", 84, 14, NumeroOuBrancos},
    {"05", "ORIGEM_PRE_FORMATADO", 98, 1, Constante, "0"},
    {"05", "ICMS_FIXADO", 99, 15, Constante, kZeros15},
    {"05", "CHAVE_INTERNA", 114, 32, Constante, "00000000000000000000000000000000"},
    {"05", "QTD_CR07", 146, 4, Numero},
    {"05", "QTD_CR10", 150, 4, Numero},
    {"05", "QTD_CR20", 154, 4, Constante, "0000"},
    {"05", "QTD_CR30", 158, 4, Constante, "0000"},
    {"05", "QTD_CR31", 162, 4, Constante, "0000"},
    // CR07: payment detail.
    {"07", "CR", 1, 2, Constante, "07"},
    {"07", "INDICADOR", 3, 1, Constante, "0"},
    {"07", "VALOR", 4, 15, Numero},
    {"07", "VENCIMENTO", 19, 8, Numero},
    // CR10: totals of a CFOP.
    {"10", "CR", 1, 2, Constante, "10"},
    {"10", "CFOP", 3, 6, Numero},
    {"10", "VLR_CONTABIL", 9, 15, Numero},
    {"10", "BASE_CALCULO", 24, 15, Numero},
    {"10", "IMPOSTO", 39, 15, Numero},
    {"10", "ISENTAS_NAO_TRIBUTADAS", 54, 15, Numero},
    {"10", "OUTRAS", 69, 15, Numero},
    {"10", "ZEROS_84", 84, 15, Constante, kZeros15},
    {"10", "ZEROS_99", 99, 15, Constante, kZeros15},
    {"10", "IMPOSTO_RETIDO_ST", 114, 15, Numero},
    {"10", "ZEROS_129", 129, 15, Constante, kZeros15},
    {"10", "QTD_CR14", 144, 4, Numero},
    // CR14: interstate detail of a CFOP, one per UF.
    {"14", "CR", 1, 2, Constante, "14"},
    {"14", "UF", 3, 2, Numero},
    {"14", "VLR_CONTABIL", 5, 15, Numero},
    {"14", "BASE_CALCULO", 20, 15, Numero},
    {"14", "ZEROS_35", 35, 15, Constante, kZeros15},
    {"14", "ZEROS_50", 50, 15, Constante, kZeros15},
    {"14", "IMPOSTO", 65, 15, Numero},
    {"14", "OUTRAS", 80, 15, Numero},
    {"14", "ICMS_COBRADO_ST", 95, 15, Numero},
    {"14", "ZEROS_110", 110, 15, Constante, kZeros15},
    {"14", "ICMS_ST", 125, 15, Numero},
    {"14", "ZERO_140", 140, 1, Constante, "0"},
    {"14", "QTD_ZFM", 141, 4, Constante, "0000"},
};

// True for an empty text as well, so a caller that needs at least one digit tests for emptiness
// itself, as numero() does.
bool soDigitos(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty text also passes: that is what lets a Digitos field filled to its full width through
// the check of the blanks after it.
bool soBrancos(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

const char* nomeTipo(TipoCampoGia t)
{
    switch (t) {
    case Constante:
        return "constante";
    case Numero:
        return "numérico";
    case Digitos:
        return "de dígitos";
    case NumeroOuBrancos:
        return "numérico ou em branco";
    }
    // Reached only by a value that is none of the four kinds above.
    return "";
}

} // namespace

// The span views the constant table itself, so it stays valid for the whole run.
std::span<const CampoGia> TabelaCamposGia()
{
    return kCampos;
}

// The copies keep the table's order, on which linha() relies to join the values. An unknown record
// gives an empty vector, which callers take as the sign that the record does not exist.
std::vector<CampoGia> CamposRegistroGia(std::string_view registro)
{
    std::vector<CampoGia> r;
    for (const CampoGia& c : kCampos)
        if (c.registro == registro) r.push_back(c);
    return r;
}

// The length is the last column any field reaches: for CR07, VENCIMENTO starts at 19 with 8
// columns, so 19 + 8 - 1 = 26. An unknown record gives 0.
int TamanhoRegistroGia(std::string_view registro)
{
    int fim = 0;
    for (const CampoGia& c : kCampos)
        if (c.registro == registro) fim = std::max(fim, c.inicio + c.largura - 1);
    return fim;
}

// The base class is initialised before the members, so the message is built while the three texts
// are still whole; only then are they moved.
ErroCampoGia::ErroCampoGia(std::string registro, std::string campo, std::string motivo)
    : std::runtime_error("CR" + registro + ", campo " + campo + ": " + motivo),
      registro_(std::move(registro)), campo_(std::move(campo)), motivo_(std::move(motivo))
{
}

// Constants get their value here and the other fields stay without one until a setter fills them.
// The size of valores_ comes from campos_, so the class must declare campos_ first.
RegistroGia::RegistroGia(std::string_view registro)
    : registro_(registro), campos_(CamposRegistroGia(registro)), valores_(campos_.size())
{
    if (campos_.empty()) throw std::logic_error("registro da GIA desconhecido: " + registro_);
    for (size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].tipo == Constante) valores_[i] = std::string(campos_[i].constante);
}

// Finds a field that has one of the two kinds the setter accepts; a setter for a single kind
// passes it twice. No setter passes Constante, so a constant cannot be overwritten. A wrong name
// or kind is a mistake in the calling code and raises logic_error, while a bad value raises
// ErroCampoGia.
size_t RegistroGia::indice(std::string_view campo, TipoCampoGia a, TipoCampoGia b) const
{
    for (size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].nome == campo) {
            if (campos_[i].tipo != a && campos_[i].tipo != b)
                throw std::logic_error("campo " + std::string(campo) + " do CR" + registro_ + " é " +
                                       nomeTipo(campos_[i].tipo));
            return i;
        }
    throw std::logic_error("campo " + std::string(campo) + " não existe no CR" + registro_);
}

// Never returns: the setters rely on the throw and go on without a check of their own.
void RegistroGia::recusa(const CampoGia& c, const std::string& motivo) const
{
    throw ErroCampoGia(registro_, std::string(c.nome), motivo);
}

RegistroGia& RegistroGia::numero(std::string_view campo, std::string_view digitos)
{
    size_t i = indice(campo, Numero, NumeroOuBrancos);
    const CampoGia& c = campos_[i];
    // Must come before the refusal below, which rejects an empty text for the plain numeric kind.
    if (digitos.empty() && c.tipo == NumeroOuBrancos) {
        valores_[i] = std::string(static_cast<size_t>(c.largura), ' ');
        return *this;
    }
    if (digitos.empty() || !soDigitos(digitos)) recusa(c, "\"" + std::string(digitos) + "\" não é um número");
    if (digitos.size() > static_cast<size_t>(c.largura))
        recusa(c, std::string(digitos) + " não cabe em " + std::to_string(c.largura) + " dígitos");
    // Right-aligned with leading zeros: "12" in a field of 4 becomes "0012". The width test above
    // keeps the subtraction from wrapping around.
    valores_[i] = std::string(static_cast<size_t>(c.largura) - digitos.size(), '0') + std::string(digitos);
    return *this;
}

// The sign is tested first so that the refusal speaks of a negative value; otherwise the "-" would
// be reported as not being a number.
RegistroGia& RegistroGia::numero(std::string_view campo, long long n)
{
    if (n < 0)
        recusa(campos_[indice(campo, Numero, NumeroOuBrancos)], "valor negativo (" + std::to_string(n) + ")");
    return numero(campo, std::to_string(n));
}

// Writes an amount as whole cents without a separator: 1234.5 becomes "1234.50", then "123450",
// which numero() pads to the field's width. The sign is tested after rounding, on the value that
// would be written.
RegistroGia& RegistroGia::valor(std::string_view campo, const Decimal& v)
{
    Decimal centavos = v.arredondado(2);
    if (centavos.negativo())
        recusa(campos_[indice(campo, Numero, Numero)], "valor negativo (" + centavos.textoFixo(2, ',') + ")");
    std::string texto = centavos.textoFixo(2, '.');
    std::erase(texto, '.');
    // Drops leading zeros but keeps the last digit: "005" becomes "5" and "000" becomes "0", since
    // numero() refuses an empty text.
    texto.erase(0, std::min(texto.find_first_not_of('0'), texto.size() - 1));
    size_t i = indice(campo, Numero, Numero);
    // numero() would refuse this too, but its message would show the bare run of cents instead of
    // the amount with its decimal comma.
    if (texto.size() > static_cast<size_t>(campos_[i].largura))
        recusa(campos_[i], centavos.textoFixo(2, ',') + " não cabe em " + std::to_string(campos_[i].largura) +
                               " dígitos");
    return numero(campo, texto);
}

// Left-aligned with blanks after, unlike numero(): "1234" in a field of 12 is followed by eight
// blanks. Leading zeros stay as given, and an empty text fills the field with blanks.
RegistroGia& RegistroGia::digitos(std::string_view campo, std::string_view digitos)
{
    size_t i = indice(campo, Digitos, Digitos);
    const CampoGia& c = campos_[i];
    if (!soDigitos(digitos)) recusa(c, "\"" + std::string(digitos) + "\" tem caracteres que não são dígitos");
    if (digitos.size() > static_cast<size_t>(c.largura))
        recusa(c, std::string(digitos) + " não cabe em " + std::to_string(c.largura) + " dígitos");
    valores_[i] = std::string(digitos) + std::string(static_cast<size_t>(c.largura) - digitos.size(), ' ');
    return *this;
}

// Joins the values without looking at the start columns: they fall in place because the table has
// no gaps and each value is stored at full width. A field nobody set stops the line instead of
// shifting the rest.
std::string RegistroGia::linha() const
{
    std::string r;
    for (size_t i = 0; i < campos_.size(); ++i) {
        if (!valores_[i])
            throw std::logic_error("campo " + std::string(campos_[i].nome) + " do CR" + registro_ +
                                   " sem valor");
        r += *valores_[i];
    }
    return r;
}

// Checks a finished line against the table, apart from the builder: nullopt when it agrees,
// otherwise the first disagreement found.
std::optional<std::string> ConfereRegistroGia(std::string_view linha)
{
    // A line shorter than two characters, even an empty one, yields a shorter code and ends as an
    // unknown record.
    std::string registro(linha.substr(0, 2));
    std::vector<CampoGia> campos = CamposRegistroGia(registro);
    if (campos.empty()) return "registro desconhecido: \"" + registro + "\"";
    int tamanho = TamanhoRegistroGia(registro);
    // Tested before the fields are cut, so that each substr below stays within the line.
    if (linha.size() != static_cast<size_t>(tamanho))
        return "CR" + registro + " com " + std::to_string(linha.size()) + " caracteres em vez de " +
               std::to_string(tamanho);
    for (const CampoGia& c : campos) {
        // Table columns count from 1, string positions from 0.
        std::string_view v = linha.substr(static_cast<size_t>(c.inicio - 1), static_cast<size_t>(c.largura));
        bool ok = false;
        switch (c.tipo) {
        case Constante:
            ok = v == c.constante;
            break;
        case Numero:
            ok = soDigitos(v);
            break;
        case NumeroOuBrancos:
            ok = soDigitos(v) || soBrancos(v);
            break;
        case Digitos: {
            // Without a blank, find() gives npos and min() turns it into the full width. Digits
            // may not resume after the first blank: "12 4" is refused.
            size_t fim = std::min(v.find(' '), v.size());
            ok = soDigitos(v.substr(0, fim)) && soBrancos(v.substr(fim));
            break;
        }
        }
        if (!ok)
            return "CR" + registro + ", campo " + std::string(c.nome) + " (coluna " +
                   std::to_string(c.inicio) + ", " + nomeTipo(c.tipo) + "): \"" + std::string(v) + "\"";
    }
    return std::nullopt;
}

namespace {
// The codes follow neither the alphabet nor the IBGE numbering, and 9 and 11 are not used. Each
// code appears once, so the reverse lookup has a single answer.
constexpr std::pair<std::string_view, int16_t> kUfs[] = {
    {"AC", 1},  {"AL", 2},  {"AP", 3},  {"AM", 4},  {"BA", 5},  {"CE", 6},  {"DF", 7},
    {"ES", 8},  {"GO", 10}, {"MA", 12}, {"MT", 13}, {"MS", 28}, {"MG", 14}, {"PA", 15},
    {"PB", 16}, {"PR", 17}, {"PE", 18}, {"PI", 19}, {"RJ", 22}, {"RN", 20}, {"RS", 21},
    {"RO", 23}, {"RR", 24}, {"SC", 25}, {"SP", 26}, {"SE", 27}, {"TO", 29},
};
} // namespace

// Matches the two capital letters exactly, without trimming. 0 means unknown and belongs to no UF;
// callers must test for it, because a numeric field would accept it as "00".
int16_t RetornaCodigoUF_Gia(std::string_view uf)
{
    for (const auto& [sigla, codigo] : kUfs)
        if (sigla == uf) return codigo;
    return 0;
}

// The inverse lookup; an unused code such as 0 or 9 gives an empty view.
std::string_view UfDoCodigoGia(int16_t codigo)
{
    for (const auto& [sigla, c] : kUfs)
        if (c == codigo) return sigla;
    return {};
}

} // namespace ambrel::fiscal
