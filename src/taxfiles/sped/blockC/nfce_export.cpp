// The NFC-e consumer sales of the export file: per sale a C100 that may name the consumer, one C170 per
// active item and the sale's C190 lines from the pre-aggregated NFC-e groups.
#include "data/consultas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/participantes.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/nfce.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/blockC/saidas.h"

#include <cctype>

namespace ambrel::fiscal {

namespace {

// Walks the export selection row by row, writing a C100 when a sale's first row appears and a C170
// for each row. The C190 groups come from a second recordset, loaded before the walk and found
// through an index by company, branch and sale. They can only be written once the sale's last item
// is out, so they follow when the next sale begins or when the rows end. This relies on the rows
// of a sale being adjacent, which the ordering by branch, sale and item in Sql_NFCe_Export
// provides.
struct EscritorNFCeExport {
    ContextoGeracao& g;
    const OpcoesGeracao& o;
    const std::string& filiais;
    // Read once for all the branches and kept open for the whole run, because the index is used to
    // look up rows in it for each sale.
    db::Recordset c190;
    IndiceChaves indice;

    std::string documento; // the open NFC-e's name, which its analytic lines' stops use

    // by the NFC-e's number, which the file writes, rather than the sale's code
    static std::string nome(const db::Leitor& rs)
    {
        return NomeDocumentoNumerado("NFC-e", rs);
    }
    static Decimal valor(const db::Leitor& rs, std::string_view coluna)
    {
        return ValorExigido(rs[coluna], coluna, nome(rs));
    }

    // SER of a regular sale: characters 23 to 25 of its key (the layout's three positions).
    static std::string serieDaChave(const db::Leitor& rs, const std::string& chave)
    {
        // The offset is zero-based: 22 is the key's 23rd character. A key shorter than 25
        // characters gives an empty text, which starts the digit test below as false and so stops
        // the file just as a non-digit does.
        const std::string s = chave.size() >= 25 ? chave.substr(22, 3) : "";
        bool numero = !s.empty();
        for (char c : s)
            numero = numero && std::isdigit(static_cast<unsigned char>(c));
        if (!numero)
            throw ErroSistema(13, "Chave de acesso sem série nas posições 23 a 25 (" + nome(rs) + ", chave " +
                                      chave + "): o arquivo não pode ser gerado.");
        return s;
    }

    // The consumer a branch that names them (CLI_CONS_FINAL_ARQ_EXPORT_SPED_FISCAL 1) writes: only one
    // that the file's 0150 declares (a registered customer, not a final consumer or with a document
    // number); an anonymous sale or a final consumer without one names nobody.
    std::string consumidor(const db::Leitor& rs) const
    {
        // The setting has to be tested first: Sql_NFCe_Export adds the CLI_ columns only when it
        // is "1", so the short circuit keeps this from reading columns that the plain selection
        // lacks.
        if (g.mCliConsFinalExport != "1" || FlagNuloZero(rs["CLI_CADASTRADO"].valor()) != 1) return "";
        if (!ClienteDeclaradoExport(FlagNuloZero(rs["CLI_CONS_FINAL"].valor()), rs["CLI_DOCUMENTO"].textoOu("")))
            return "";
        return "CLI-" + rs["CD_ORIG"].textoOu("");
    }

    Registro c100(const db::Leitor& rs) const
    {
        const std::string chave = rs["CHAVE"].textoOu("");
        const long long sts = FlagNuloZero(rs["STS_NF"].valor());
        const long long inutilizado = FlagNuloZero(rs["INUTILIZADO"].valor());
        std::string codSit = "00";
        // A sale with ST_VD 1 that has a key and INUTILIZADO 0 gets 02; without a key, or with
        // INUTILIZADO 1, it gets 05.
        if (sts == 1) codSit = chave.empty() || inutilizado == 1 ? "05" : "02";
        std::string serie;
        // A regular sale without a key keeps the series empty instead of stopping the file. The
        // other sales take it from the SERIE column, where text that is not a number counts as 0.
        if (sts == 0) {
            if (!chave.empty()) serie = serieDaChave(rs, chave);
        } else {
            const std::string s = Texto(rs["SERIE"].textoOu("")).aparado().str();
            const auto n = Decimal::deTexto(s);
            serie = formataCodigo(n ? n->paraInteiro() : 0, "000");
        }
        const DataHora data = DataExigida(rs["DT_EMI_NF"].valor(), "DT_EMI_NF", nome(rs));
        Registro r("C100");
        r.campo("1")
            .campo("0")
            .campo(consumidor(rs))
            .campo("65")
            .campo(codSit)
            .campo(serie)
            .campo(rs["NR_DOC"].textoOu(""))
            .campo(chave)
            .campoData(data)
            .campoData(data);
        // Fields 1 to 11 are filled by now, so the short form adds 18 empty ones to reach the
        // record's 29. The full form below adds 11 values and 7 empty fields for the same total; a
        // field added to one path must be balanced in both.
        if (sts != 0) {
            for (int i = 12; i <= 29; ++i)
                r.campoVazio();
            return r;
        }
        r.campoValor(valor(rs, "VLR_LIQ_VD"))
            .campo("0")
            .campoValor(valor(rs, "Vlr_Desc"))
            .campo("0")
            .campoValor(valor(rs, "VLR_MERC"))
            .campo("9")
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campoValor(valor(rs, "VLR_BASE_ICMS_CAB"))
            .campoValor(valor(rs, "VLR_ICMS_CAB"));
        for (int i = 23; i <= 29; ++i)
            r.campoVazio();
        return r;
    }

    Registro c170(const db::Leitor& rs) const
    {
        // Used twice: as the quantity and to compute the item's value, which is gross. Three units
        // at 4.50 give 13.50, and the discount goes in the next field without being subtracted.
        const Decimal qtd = valor(rs, "QT_IT");
        Registro r("C170");
        // Fields are positional, so the empty and fixed ones hold the place of those after them.
        // This chain ends at field 37; the conditional one below is the 38th.
        r.campo(rs["NUM_IT"].textoOu(""))
            .campo(rs["COD_ITEM"].textoOu(""))
            .campo(Texto(rs["DS_PROD"].textoOu("")).aparado())
            .campoNumero(qtd)
            .campo("01")
            .campoValor(qtd * valor(rs, "VLR_ITEM"))
            .campoValor(valor(rs, "VLR_DESC_IT"))
            .campo("0")
            .campoCodigo(rs["CST_ICMS"].textoOu(""), "000")
            .campoDigitos(rs["CFOP"].textoOu(""))
            // no nature of operation is declared for these items
            .campoVazio()
            .campoValor(valor(rs, "VLR_BASE_ICMS"))
            .campoValor(ExigeAliquota(valor(rs, "ALIQ_ICMS"), "ALIQ_ICMS", nome(rs)))
            .campoValor(valor(rs, "VLR_ICMS_IT"))
            .campoValor(valor(rs, "VLR_BASE_SUBS"))
            .campo("0,00")
            .campoValor(valor(rs, "VLR_ICMS_SUBS"))
            .campoVazio()
            .campoVazio()
            .campoVazio()
            .campo("0,00")
            .campo("0,00")
            .campo("0,00")
            .campoCodigo(rs["CST_PIS"].textoOu(""), "00")
            .campoValor(valor(rs, "VLR_BASE_PIS"))
            .campoNumero(valor(rs, "PERC_ALIQ_PIS"))
            .campoVazio()
            .campoVazio()
            .campoValor(valor(rs, "VLR_PIS"))
            .campoCodigo(rs["CST_COFINS"].textoOu(""), "00")
            .campoValor(valor(rs, "VLR_BASE_COFINS"))
            .campoValor(valor(rs, "PERC_ALIQ_COFINS"))
            .campoVazio()
            .campoVazio()
            .campoValor(valor(rs, "VLR_COFINS"))
            .campoVazio();
        // VL_ABAT_NT exists from layout 013.
        if (NumeroVersao(g.mCodVersao) >= 13) r.campoVazio();
        return r;
    }

    // Gathers all the sale's groups in the merger before writing any line. It uses `documento` for
    // its messages, so it must run while that still names the sale being closed.
    void analiticas(long long filial, long long venda)
    {
        const std::string chave = ChaveDocumento(gCodEmpresa, filial, venda);
        MescladorAnalitico m;
        ParaCadaLinhaDaChave(c190, indice, chave, [&](const db::Recordset& r) {
            m.acrescenta(LinhaAnaliticaNFCe(r, "Cst_Icms", "VLR_TOT_BASE", "Vlr_Imposto", documento));
        });
        EscreveAnaliticasNFCe(g, "C190", m);
    }

    void executa()
    {
        // Must come before the next line, which opens the text held in g.mSqlC190.
        Monta_Sql_C190_NFCe(g, o, filiais);
        c190 = AbreConsulta(g.mSqlC190, true);
        if (!c190.eof()) indice = IndiceChaves(c190, "COD_CONTROLE");
        ExigeVendasNFCeLidas(o, filiais);
        db::Leitor rs;
        // With no sales the writer ends here, before any record is written; AbreVendasNFCe has
        // already reset the progress bar.
        if (!AbreVendasNFCe(g, rs, Sql_NFCe_Export(g, o, filiais), filiais,
                            "Registro: NFC-e Nota Fiscal ao Consumidor Eletrônica - Gerando... Filial "))
            return;
        QuebraDocumento quebra;
        for (; !rs.eof(); rs.moveNext()) {
            const long long f = FlagNuloZero(rs["CD_FILIAL"].valor()), d = FlagNuloZero(rs["CD_DOC"].valor());
            if (quebra.novo(f, d)) {
                // Closes the previous sale before `documento` and the C100 move on to the new one.
                // For rows of sales 10, 10 and 11 the order is C100, C170, C170 and C190 of 10,
                // then C100, C170 and C190 of 11.
                if (quebra.temAnterior()) analiticas(quebra.filial(), quebra.documento());
                documento = nome(rs);
                escreveLinha(g, c100(rs), documento);
            }
            escreveLinha(g, c170(rs));
            // Comes after the break test, since the closing call above needs the branch and code
            // of the sale before this row.
            quebra.avanca(f, d);
            avancaProgresso(g);
        }
        // No later row triggers the break for the last sale, so its C190 lines are written here.
        if (quebra.temAnterior()) analiticas(quebra.filial(), quebra.documento());
        zeraProgresso(g);
    }
};

} // namespace

void GeraReg_Sped_C100_MovimentoFiscal_Saida_NFCe_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                                         const std::string& filiais)
{
    // The initializers follow the order in which the members are declared; reordering the struct's
    // fields means changing this line too.
    EscritorNFCeExport e{g, o, filiais, {}, {}, {}};
    e.executa();
}

} // namespace ambrel::fiscal
