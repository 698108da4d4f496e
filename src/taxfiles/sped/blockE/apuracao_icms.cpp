// SPED block E: the ICMS apuração of the branch's own operations (E001, E100, E110, E111, E112, E116).
#include "taxfiles/sped/blockE/apuracao.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "taxfiles/sped/blockE/apuracao_sql.h"
#include "taxfiles/sped/percorre_registros.h"

namespace ambrel::fiscal {

namespace {

// Turns the saved month into lines in three steps: a writer has the stored amounts checked for
// range, runs its Sql function and copies each row into a plain struct, and a Registro function
// lays the struct out as fields without touching the database or the context. The E100 writer has
// to run before the other writers of the block, because it sets the block's line count to zero.
// The totals of the document adjustments come in through the context and must be complete by then,
// since the single E110 is written there.
const char* kCodigoE112 = "RO020003";

} // namespace

// One list serves the sums, the range check and the NULL note, so that all three look at the same
// columns. In an entry with " AS " the name before it is the stored column and the name after it
// is the one the writer reads from the recordset: VLR_OUT_DEB is read back as VLR_AJ_DEBITO.
const std::initializer_list<const char*> kSomasE110 = {
    "VLR_TOT_DEBITO",   "VLR_TOT_CREDITO",  "VLR_SLD_CREDOR_ANT",           "VLR_SLD_APURADO",
    "VLR_ICMS_RECOLHER", "VLR_SLD_CREDOR_TRANSPORTAR", "VLR_TOT_DED",          "VLR_ESTORNO_DEB",
    "VLR_ESTORNO_CRED", "VLR_OUT_DEB AS VLR_AJ_DEBITO", "VLR_OUT_CRED AS VLR_AJ_CREDITO", "VLR_DEB_ESP AS DEB_ESP"};

// An aggregate without GROUP BY returns one row even when no saved row matches, so the end of the
// recordset cannot tell that there is no apuração; QTD does.
std::string SqlE110(const MesApuracao& m, const std::string& filiais)
{
    return "SELECT COUNT(*) AS QTD, " + SomaColunas("CTB_APURA_ICMS", kSomasE110) + " FROM CTB_APURA_ICMS WHERE " +
           FiltroApuracao("CTB_APURA_ICMS", m, filiais, "MES_APURAC", "ANO_APURAC");
}

// The inner join supplies the code and description, so an adjustment whose key is not in
// TBL_ICMS_AJUSTES yields no line. Ordering by branch and key keeps the sequence the same from one
// run to the next.
std::string SqlE111(const MesApuracao& m, const std::string& filiais)
{
    return "SELECT TBL_ICMS_AJUSTES.COD_AJUSTE, CTB_APURA_ICMS_AJUSTES.CD_FILIAL, "
           "CTB_APURA_ICMS_AJUSTES.VALOR,"
           " CTB_APURA_ICMS_AJUSTES.CD_CTR, TBL_ICMS_AJUSTES.DS_AJUSTE,"
           " ISNULL(CTB_APURA_ICMS_AJUSTES.COD_ARRECADACAO, '') AS COD_ARRECADACAO"
           " FROM CTB_APURA_ICMS_AJUSTES INNER JOIN TBL_ICMS_AJUSTES"
           " ON TBL_ICMS_AJUSTES.CD_CTR = CTB_APURA_ICMS_AJUSTES.CD_CTR_AJUSTE WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_AJUSTES", m, filiais) +
           // every kind, the deductions (kind 4) too: E110 writes their total in VL_TOT_DED
           " ORDER BY CTB_APURA_ICMS_AJUSTES.CD_FILIAL, CTB_APURA_ICMS_AJUSTES.CD_CTR";
}

// The aliases are the names the E116 writer reads. Branch and key close the ordering, so that two
// branches owing the same code on the same date come out in a fixed order.
std::string SqlE116(const MesApuracao& m, const std::string& filiais)
{
    return "SELECT CTB_APURA_ICMS_RECOLHER.COD_OBRIGACAO AS COD_OR, CTB_APURA_ICMS_RECOLHER.VALOR AS VL_OR,"
           " CTB_APURA_ICMS_RECOLHER.DT_VENCTO AS DT_VCTO, TBL_ICMS_RECEITA.COD_RECEITA AS COD_REC,"
           " '' AS NUM_PROC, '' AS IND_PROD, '' AS DS_PROC, TBL_ICMS_RECEITA.DS_RECEITA AS TXT_COMPL,"
           " CTB_APURA_ICMS_RECOLHER.MES, CTB_APURA_ICMS_RECOLHER.ANO"
           " FROM CTB_APURA_ICMS_RECOLHER INNER JOIN TBL_ICMS_RECEITA"
           " ON TBL_ICMS_RECEITA.CD_CTR = CTB_APURA_ICMS_RECOLHER.CD_CTR_RECEITA WHERE " +
           FiltroApuracao("CTB_APURA_ICMS_RECOLHER", m, filiais) +
           " ORDER BY CTB_APURA_ICMS_RECOLHER.DT_VENCTO, CTB_APURA_ICMS_RECOLHER.COD_OBRIGACAO,"
           " CTB_APURA_ICMS_RECOLHER.CD_FILIAL, CTB_APURA_ICMS_RECOLHER.CD_CTR";
}

// The calls stand in the order of the register's fields, so moving one shifts amounts into the
// wrong columns. Reversals change sides: reversed credits go among the debits and reversed debits
// among the credits. With a saved balance of -150.00 the balance field gets 0, while the credit to
// carry is still written from its own column.
Registro RegistroE110(const ApuracaoIcms& a, const ContextoGeracao::AjustesDocumentos& ajustes)
{
    Registro r("E110");
    // The number of zeros must match the number of values in the chain below, or the line would
    // have a different length without an apuração than with one.
    if (a.QTD == 0) {
        for (int i = 0; i < 14; ++i)
            r.campo("0");
        return r;
    }
    // The deductions, ICMS to collect and credit to carry are written as saved, and the balance owed
    // too, floored at zero (a credit month's negative balance is carried, not owed): the deductions in
    // VL_TOT_DED, beside their adjustments' E111 lines, so that the guide's formulas (VL_ICMS_RECOLHER =
    // VL_SLD_APURADO - VL_TOT_DED, floored at zero, the excess carried forward) hold as the apuração
    // screens computed them.
    // VL_AJ_DEBITOS and VL_AJ_CREDITOS are the file's own document adjustments, by their codes
    r.campoValor(a.VLR_TOT_DEBITO)
        .campoValor(ajustes.debitos)
        .campoValor(a.VLR_AJ_DEBITO)
        .campoValor(a.VLR_ESTORNO_CRED)
        .campoValor(a.VLR_TOT_CREDITO)
        .campoValor(ajustes.creditos)
        .campoValor(a.VLR_AJ_CREDITO)
        .campoValor(a.VLR_ESTORNO_DEB)
        .campoValor(a.VLR_SLD_CREDOR_ANT)
        .campoValor(a.VLR_SLD_APURADO > Decimal(0) ? a.VLR_SLD_APURADO : Decimal(0))
        .campoValor(a.VLR_TOT_DED)
        .campoValor(a.VLR_ICMS_RECOLHER)
        .campoValor(a.VLR_SLD_CREDOR_TRANSPORTAR)
        .campoValor(a.DEB_ESP);
    return r;
}

Registro RegistroE111(const AjusteApuracao& a)
{
    return Registro("E111").campo(a.COD_AJUSTE).campo(a.DS_AJUSTE).campoValor(a.VALOR);
}

// Both conditions must hold: another code, or an empty document number, gives nullopt and the
// caller writes the E111 alone.
std::optional<Registro> RegistroE112(const AjusteApuracao& a)
{
    if (a.COD_AJUSTE != kCodigoE112 || a.COD_ARRECADACAO.empty()) return std::nullopt;
    return Registro("E112").campo(a.COD_ARRECADACAO).campoVazio().campo("0").campoVazio().campoVazio();
}

// Three fields stay empty between the revenue code and the complementary text. E250 and E316 leave
// four empty, having no text to write.
Registro RegistroE116(const ObrigacaoIcms& o)
{
    return Registro("E116")
        .campo(o.COD_OR)
        .campoValor(o.VL_OR)
        .campoData(o.DT_VCTO)
        .campo(o.COD_REC)
        .campoVazio()
        .campoVazio()
        .campoVazio()
        .campo(o.TXT_COMPL)
        .campo(MesReferencia(o.MES, o.ANO));
}

void GeraReg_Sped_E100_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Runs before the summing query, so that an amount out of range is reported with its branch
    // and column rather than as an overflow of the SUM.
    ExigeColunasApuracao("CTB_APURA_ICMS", kSomasE110,
                         FiltroApuracao("CTB_APURA_ICMS", MesApuracaoDe(o), filiais, "MES_APURAC", "ANO_APURAC"),
                         "MES_APURAC");
    // NULL amounts read 0; a problem the check finds in E110 names them
    const std::string nulas = ColunasNulasApuracao(
        "CTB_APURA_ICMS", kSomasE110,
        FiltroApuracao("CTB_APURA_ICMS", MesApuracaoDe(o), filiais, "MES_APURAC", "ANO_APURAC"),
        "MES_APURAC");
    // The context may have no mNumArquivo, in which case the note is dropped and the NULLs still
    // read as 0.
    if (!nulas.empty() && g.mNumArquivo) g.mNumArquivo->anotaRegistro("E110", nulas);
    db::Recordset rs = AbreConsulta(SqlE110(MesApuracaoDe(o), filiais), true);
    // Both counts are cleared before E001 goes out; clearing them after any line of the block
    // would lose that line from the count.
    g.mQtdLinBloco['E'] = 0;
    g.mQtdReg["E110"] = 0;
    escreveLinha(g, Registro("E001").campo("0"));
    escreveLinha(g, Registro("E100").campoData(LeData(o.MSK_DT1)).campoData(LeData(o.MSK_DT2)));
    ApuracaoIcms a;
    a.QTD = rs.eof() ? 0 : rs["QTD"].inteiroOu(0);
    // Over zero rows SUM itself is NULL, since the ISNULL inside it only acts on rows that exist,
    // so the amounts are read only when there is a row behind them. Otherwise the struct keeps QTD
    // 0 and RegistroE110 takes its branch of zeros.
    if (a.QTD > 0) {
        a.VLR_TOT_DEBITO = rs["VLR_TOT_DEBITO"].decimal();
        a.VLR_TOT_CREDITO = rs["VLR_TOT_CREDITO"].decimal();
        a.VLR_SLD_CREDOR_ANT = rs["VLR_SLD_CREDOR_ANT"].decimal();
        a.VLR_SLD_APURADO = rs["VLR_SLD_APURADO"].decimal();
        a.VLR_ICMS_RECOLHER = rs["VLR_ICMS_RECOLHER"].decimal();
        a.VLR_SLD_CREDOR_TRANSPORTAR = rs["VLR_SLD_CREDOR_TRANSPORTAR"].decimal();
        a.VLR_TOT_DED = rs["VLR_TOT_DED"].decimal();
        a.VLR_ESTORNO_DEB = rs["VLR_ESTORNO_DEB"].decimal();
        a.VLR_ESTORNO_CRED = rs["VLR_ESTORNO_CRED"].decimal();
        a.VLR_AJ_DEBITO = rs["VLR_AJ_DEBITO"].decimal();
        a.VLR_AJ_CREDITO = rs["VLR_AJ_CREDITO"].decimal();
        a.DEB_ESP = rs["DEB_ESP"].decimal();
    }
    escreveLinha(g, RegistroE110(a, g.mAjustesDocumentos));
}

void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais)
{
    // Unlike a trapped error, a failure here stops the file: a file without its adjustments is wrong.
    ExigeValoresApuracao("CTB_APURA_ICMS_AJUSTES", MesApuracaoDe(o), filiais);
    PercorreRegistros(
        g, "E111 - Ajustes de apuração do ICMS", SqlE111(MesApuracaoDe(o), filiais),
        [&](const db::Leitor& rs) {
            AjusteApuracao a = LeAjusteApuracao(rs);
            escreveLinha(g, RegistroE111(a));
            // E112 details the E111 just written, so it must follow it at once, before the next
            // adjustment.
            if (auto e112 = RegistroE112(a)) escreveLinha(g, *e112);
        },
        " Filial " + FiliaisStatus(filiais));
}

void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Checks the rows of the whole month first, so that a bad amount stops the file before the
    // first E116 is written.
    ExigeValoresApuracao("CTB_APURA_ICMS_RECOLHER", MesApuracaoDe(o), filiais);
    for (db::Recordset rs = AbreConsulta(SqlE116(MesApuracaoDe(o), filiais), true); !rs.eof();
         rs.moveNext()) {
        ObrigacaoIcms ob;
        ob.COD_OR = rs["COD_OR"].textoOu("");
        ob.VL_OR = rs["VL_OR"].decimal();
        ob.DT_VCTO = rs["DT_VCTO"].dataHora();
        ob.COD_REC = rs["COD_REC"].textoOu("");
        ob.TXT_COMPL = rs["TXT_COMPL"].textoOu("");
        // MES and ANO are read without a default: the filter compares both with numbers, so a row
        // with a NULL in either never gets here.
        ob.MES = static_cast<int>(rs["MES"].inteiro());
        ob.ANO = static_cast<int>(rs["ANO"].inteiro());
        escreveLinha(g, RegistroE116(ob));
    }
}

} // namespace ambrel::fiscal
