// The short form of a cancelled, denied or unused document (the guide's "Exceção 1" of C100, C500,
// C800, D100 and D500): the line keeps only its identification, every other field empty ("||"), and
// the document has no child line. One field list per register and situation, as the guide gives them.
// A cancelled service document (B020 of COD_SIT 02) is written short the same way, without B025
// lines: its amounts are empty, so no B025 could add up to them.
// Complementary documents and those of a special regime (the guide's "Exceção 3" and "Exceção 4" of
// C100, "Exceção 3" of C500) require only their identification: their other fields are optional, so
// an empty one is no warning either, and their child lines stay.
//
// The export file (for another system, not for the authority) writes such documents with their values
// and items when cancelled records are asked for: its check leaves this rule out.
#include "taxfiles/kernel/confere_sped.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <algorithm>

namespace ambrel::fiscal {

namespace {

struct FormaCurta {
    const char* registro;
    const char* situacoes; // COD_SIT values, blank-separated
    const char* campos;    // the fields it keeps besides REG, blank-separated
    bool estrita = true;   // the other fields must be empty and the document has no child line
};

constexpr FormaCurta kFormasCurtas[] = {
    {"C100", "02 03 04", "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC CHV_NFE"},
    {"C100", "05", "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC"},
    // CHV_DOCE only for an NF3e (COD_MOD 66): see formaCurta's use
    {"C500", "02 03", "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC DT_DOC CHV_DOCE"},
    {"C800", "02 03", "COD_MOD COD_SIT NUM_CFE NR_SAT CHV_CFE"},
    {"D100", "02 03 04", "IND_OPER IND_EMIT COD_MOD COD_SIT SER SUB NUM_DOC CHV_CTE"},
    {"D100", "05", "IND_OPER IND_EMIT COD_MOD COD_SIT SER SUB NUM_DOC"},
    {"D500", "02 03", "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC DT_DOC"},
    {"B020", "02", "IND_OPER IND_EMIT COD_MOD COD_SIT SER NUM_DOC CHV_NFE"},
    {"C100", "06 07", "IND_EMIT COD_PART COD_MOD COD_SIT NUM_DOC CHV_NFE DT_DOC DT_E_S", false},
    {"C100", "08", "IND_OPER IND_EMIT COD_PART COD_MOD COD_SIT NUM_DOC CHV_NFE DT_DOC", false},
    {"C500", "06 07", "IND_OPER IND_EMIT COD_PART COD_MOD COD_SIT SER NUM_DOC DT_DOC", false},
    // a cancelled coupon under its Redução Z: "informar somente os campos COD_MOD, COD_SIT e NUM_DOC"
    {"C460", "02 03", "COD_MOD COD_SIT NUM_DOC"},
};

// The coupon (C460) is a document of its own below the reduction's C405, not at level 2.
template <class Registro>
bool documentoComFormaCurta(const Registro& r)
{
    return r.codSit >= 0 && ((r.documento && r.info->nivel == 2) || r.codigo == "C460");
}

// Whether the blank-separated list holds the word.
bool naLista(std::string_view lista, std::string_view palavra)
{
    while (!lista.empty()) {
        const std::size_t fim = std::min(lista.find(' '), lista.size());
        if (lista.substr(0, fim) == palavra) return true;
        lista.remove_prefix(std::min(fim + 1, lista.size()));
    }
    return false;
}

// The short form of a register in a situation; nullptr when the document is written whole.
const FormaCurta* formaCurta(std::string_view registro, std::string_view sit)
{
    for (const FormaCurta& f : kFormasCurtas)
        if (registro == f.registro && naLista(f.situacoes, sit)) return &f;
    return nullptr;
}

// Whether the short form keeps the field (an NF3e's key only for COD_MOD 66).
bool mantido(const FormaCurta& f, std::string_view campo, bool nf3e)
{
    return naLista(f.campos, campo) && (campo != "CHV_DOCE" || nf3e);
}

} // namespace

bool ConferenciaSped::vazioNaFormaCurta(const Registro& r, std::string_view campo) const
{
    if (!documentoComFormaCurta(r)) return false;
    const FormaCurta* f = formaCurta(r.codigo, v_[static_cast<std::size_t>(r.codSit)]);
    return f && !mantido(*f, campo, r.codigo == "C500" && valor(r, "COD_MOD") == "66");
}

ConferenciaSped::ConferenciaSped(bool exportacao) : ConferenciaSped() { exportacao_ = exportacao; }

void ConferenciaSped::formasCurtas(long n, const Registro& r, const std::string& doc)
{
    if (exportacao_) return;
    const int nivel = r.info->nivel;
    if (documentoComFormaCurta(r)) {
        const std::string_view sit = v_[static_cast<std::size_t>(r.codSit)];
        const FormaCurta* f = formaCurta(r.codigo, sit);
        if (!f || !f->estrita) return;
        const bool nf3e = r.codigo == "C500" && valor(r, "COD_MOD") == "66";
        for (std::size_t i = 0; i < r.campos->size(); ++i) {
            const std::string& campo = (*r.campos)[i].codigo;
            const std::string_view v = v_[i];
            if (v.empty() || mantido(*f, campo, nf3e)) continue;
            erro(n, r.codigo, campo, ValorCitado(v) + ": deve ficar vazio com COD_SIT " + std::string(sit), doc);
        }
        return;
    }
    // a child of a document in its short form (its first level: the lines under those follow it)
    const std::size_t nivelDocumento = r.codigo == "C465" || r.codigo == "C470" ? 4 : 2;
    if (nivel != static_cast<int>(nivelDocumento) + 1 || pilha_.size() <= nivelDocumento ||
        !pilha_[nivelDocumento].registro)
        return;
    const Ancestral& documento = pilha_[nivelDocumento];
    const FormaCurta* f = formaCurta(documento.registro->codigo, documento.codSit);
    if (f && f->estrita)
        erro(n, r.codigo, "",
             "o documento de COD_SIT " + documento.codSit + " (" + documento.registro->codigo +
                 ") não tem registros filhos",
             doc);
}

} // namespace ambrel::fiscal
