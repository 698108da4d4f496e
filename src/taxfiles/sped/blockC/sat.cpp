// The CF-e SAT coupons (model 59) of block C: one C800 per point-of-sale sale of the period whose key
// carries model 59 and a CF-e number, followed by its C850 lines, one per CST, CFOP and rate of its
// active items; a cancelled coupon is its short C800 alone (but in the export file).
#include "data/consultas.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/blockC/nfce.h"
#include "taxfiles/sped/blockC/saidas.h"

namespace ambrel::fiscal {

Registro RegistroC800(const DocumentoNFCe& d, int16_t exportacao)
{
    // The key of the linked document, else the sale's own; either holds the SAT's serial number in its
    // characters 23 to 31 (NR_SAT, required of every CF-e).
    std::string chave = ChaveDocumentoNFCe(d);
    const std::string nrSat = chave.size() > 22 ? chave.substr(22, 9) : "";
    std::string codSit = "00";
    if (d.stsNf == 1) {
        codSit = "02";
        if (chave.empty() || d.inutilizado == 1) {
            if (exportacao == 1) codSit = "05";
            chave.clear();
        }
    }
    Registro r("C800");
    if (d.stsNf == 1 && exportacao != 1) {
        // the short form of a cancelled coupon: model, situation, number, SAT and key (the export file
        // keeps what it writes)
        r.campo("59").campo(codSit).campo(std::to_string(d.nrMfe));
        for (int i = 5; i <= 9; ++i)
            r.campoVazio();
        r.campo(nrSat).campo(chave);
        for (int i = 12; i <= 17; ++i)
            r.campoVazio();
        return r;
    }
    const std::string nome = d.nome();
    const Decimal merc = ValorExigido(d.vlrMerc, "VLR_MERC", nome), desc = d.descontoTotal();
    r.campo("59")
        .campo(codSit)
        .campo(std::to_string(d.nrMfe))
        .campoData(DataExigida(d.data, "DT_EMI_NF", nome))
        .campoValor(merc)
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campo(nrSat)
        .campo(chave)
        .campoValor(desc)
        .campoValor(merc + desc)
        .campo("0,00")
        .campoValor(d.icmsCab)
        // the retained PIS and COFINS: required of every CF-e by the layout, none retained on a sale
        .campo("0,00")
        .campo("0,00");
    return r;
}

void GeraReg_Sped_C100_MovimentoFiscal_Saida_SAT_MOD59(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       const std::string& filiais)
{
    db::Leitor rs;
    if (!AbreVendasNFCe(
            g, rs, Sql_Cupons_SAT(g, o, filiais), filiais,
            "Registro: Registro: Cupom Fiscal Eletrônico SAT (CF-E-SAT) (CÓDIGO 59)- Gerando... Filial "))
        return;
    PercorreDocumentosNFCe(g, rs, [&](const DocumentoNFCe& d) {
        escreveLinha(g, RegistroC800(d, g.mGeraExportacao), d.nome());
        if (d.stsNf == 1 && g.mGeraExportacao != 1) return; // a cancelled coupon has no C850
        // A CF-e carries its active items only: one line per CST, CFOP and rate.
        MescladorAnalitico m;
        const std::string nome = d.nome();
        for (const GrupoNFCe& gr : d.grupos) {
            if (gr.stIt != 1) continue;
            LinhaAnalitica l;
            l.cst = formataCodigo(gr.cst, "000");
            l.cfop = formataDigitos(gr.cfop);
            l.aliquota = gr.aliquota;
            l.valores = {{ValorExigido(gr.vlrCont, "VLR_CONT", nome), false},
                         {ValorExigido(gr.vlrBase, "VLR_BASE_ICMS_IT", nome), false},
                         {ValorExigido(gr.vlrIcms, "VLR_ICMS_IT", nome), false}};
            m.acrescenta(std::move(l));
        }
        EscreveAnaliticasNFCe(g, "C850", m);
    });
    zeraProgresso(g);
}

} // namespace ambrel::fiscal
