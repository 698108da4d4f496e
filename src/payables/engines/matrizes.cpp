// The finance engines' matrices and the required-column check (see matrizes.h).
#include "payables/engines/matrizes.h"

#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/db/valor.h"

namespace ambrel {

// Overwritten together with gCamposAusentes by each VerificaCamposObrigatorios call, so the pair
// describes only the latest check; read them before another check runs.
std::vector<std::string> gCamposObrigatorios;
std::string gCamposAusentes;

void DefineCamposObrigatorios(const std::vector<std::string>& nomes)
{
    gCamposObrigatorios = nomes;
    // Without this blank entry the last real name would go unchecked: for titles, VLR_JUROS could
    // be absent and nobody would be told.
    gCamposObrigatorios.emplace_back();
}

std::string RetornaCamposAusentes(const db::Recordset& rsMatriz, const std::vector<std::string>& listaCampos)
{
    std::string ausentes;
    // Written as i + 1 < size() because size() - 1 would wrap to a huge value on an empty list.
    // Three names plus the blank give size 4, so i runs from 0 to 2.
    for (size_t i = 0; i + 1 < listaCampos.size(); ++i) {
        std::string nome = db::maiusculasCi(listaCampos[i]);
        bool achou = false;
        for (size_t c = 0; c < rsMatriz.numCampos() && !achou; ++c)
            achou = db::maiusculasCi(rsMatriz.definicao(c).nome) == nome;
        if (!achou) ausentes += nome + "\r\n";
    }
    return ausentes;
}

void VerificaCamposObrigatorios(const db::Recordset& rs, const std::vector<std::string>& nomes,
                                const std::string& primeiraLinha, const std::string& segundaLinha)
{
    DefineCamposObrigatorios(nomes);
    // The comparison uses the padded global list, not `nomes`, which has no blank entry and would
    // lose its last name.
    gCamposAusentes = RetornaCamposAusentes(rs, gCamposObrigatorios);
    if (Apara(gCamposAusentes).empty()) return;
    RecusaFinanceira(primeiraLinha + "\r\n" + segundaLinha + "\r\n" + gCamposAusentes);
}

std::vector<std::string> CamposObrigatoriosTitulos()
{
    return {"PARC",    "DT_VENCTO",     "VLR_DP", "VLR_DESC",  "NR_TIT",        "DT_EMIS",
            "CD_HIST", "VLR_DESP_OUTR", "HIST",   "CD_BARRAS", "VLR_DEVOLUCAO", "VLR_JUROS"};
}

std::vector<std::string> CamposObrigatoriosDespesas(int tpDuplicata)
{
    // The title kind decides what an expense set must carry; kind 3 asks for the names of kinds 2
    // and 5 plus CD_DOC. A kind outside the list gets no names, so its check passes whatever the
    // columns are.
    switch (tpDuplicata) {
    case kTpNotaEntrada:
    case kTpPedidoCompra:
        return {"CD_DOC"};
    case kTpProvisao:
    case kTpPrevisao:
        return {"CD_DESP", "PERC_DESP", "VLR_DESP", "MES_ANO_REF", "CD_RAT_DESP"};
    case kTpNotaEntradaRateio:
        return {"CD_DESP", "PERC_DESP", "VLR_DESP", "MES_ANO_REF", "CD_DOC", "CD_RAT_DESP"};
    case kTpDar:
        return {"CD_NF", "CD_DAR", "VLR_DAR"};
    default:
        return {};
    }
}

std::vector<std::string> CamposObrigatoriosDocumentos()
{
    return {"NR_NF", "DT_EMI_NF", "VLR_NF"};
}

std::vector<std::string> CamposObrigatoriosImpostos()
{
    return {"CD_IMP", "VLR_BASE", "PERC_IMP", "VLR_IMP"};
}

namespace {
using db::TipoCampo;
// Columns have to be declared before abre(). Text columns get 150 characters here, so a column
// that needs another size cannot be built through this helper.
db::Recordset cria(const std::vector<std::pair<const char*, TipoCampo>>& campos)
{
    db::Recordset rs;
    for (const auto& [nome, tipo] : campos)
        rs.acrescentaCampo(nome, tipo, tipo == TipoCampo::Texto ? 150 : 0);
    rs.abre();
    return rs;
}
} // namespace

// Built column by column since HIST takes 200 characters, not the 150 that cria gives. CD_IMPOSTO
// is absent from CamposObrigatoriosTitulos, so a set without it still passes the check.
db::Recordset CriaMatrizTitulos()
{
    db::Recordset rs;
    rs.acrescentaCampo("PARC", TipoCampo::Decimal);
    rs.acrescentaCampo("DT_VENCTO", TipoCampo::DataHora);
    rs.acrescentaCampo("VLR_DP", TipoCampo::Decimal);
    rs.acrescentaCampo("VLR_DESC", TipoCampo::Decimal);
    rs.acrescentaCampo("VLR_DEVOLUCAO", TipoCampo::Decimal);
    rs.acrescentaCampo("NR_TIT", TipoCampo::Texto, 150);
    rs.acrescentaCampo("DT_EMIS", TipoCampo::DataHora);
    rs.acrescentaCampo("CD_HIST", TipoCampo::Decimal);
    rs.acrescentaCampo("VLR_DESP_OUTR", TipoCampo::Decimal);
    rs.acrescentaCampo("HIST", TipoCampo::Texto, 200);
    rs.acrescentaCampo("CD_BARRAS", TipoCampo::Texto, 150);
    rs.acrescentaCampo("VLR_JUROS", TipoCampo::Decimal);
    rs.acrescentaCampo("CD_IMPOSTO", TipoCampo::Decimal);
    rs.abre();
    return rs;
}

// These columns satisfy the check of every title kind except kTpDar, whose CD_NF, CD_DAR and
// VLR_DAR are not among them.
db::Recordset CriaMatrizDespesas()
{
    return cria({{"CD_DESP", TipoCampo::Decimal},
                 {"PERC_DESP", TipoCampo::Decimal},
                 {"VLR_DESP", TipoCampo::Decimal},
                 {"MES_ANO_REF", TipoCampo::DataHora},
                 {"CD_RAT_DESP", TipoCampo::Decimal},
                 {"CD_DOC", TipoCampo::Decimal}});
}

// CD_DOC and PARC go beyond the three names that CamposObrigatoriosDocumentos demands.
db::Recordset CriaMatrizDocumentos()
{
    return cria({{"NR_NF", TipoCampo::Decimal},
                 {"DT_EMI_NF", TipoCampo::DataHora},
                 {"VLR_NF", TipoCampo::Decimal},
                 {"CD_DOC", TipoCampo::Decimal},
                 {"PARC", TipoCampo::Decimal}});
}

// Same four names as CamposObrigatoriosImpostos; a name added only there would make sets built
// here be refused.
db::Recordset CriaMatrizImpostos()
{
    return cria({{"CD_IMP", TipoCampo::Decimal},
                 {"VLR_BASE", TipoCampo::Decimal},
                 {"PERC_IMP", TipoCampo::Decimal},
                 {"VLR_IMP", TipoCampo::Decimal}});
}

} // namespace ambrel
