// Bar code and change audit of a title (see codigo_barras.h).
#include "payables/engines/codigo_barras.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/erro.h"

namespace ambrel {

namespace {
// Replaces the bar code of a payable title and keeps a trace of the one it had. GravaCodigoBarras
// reads the title with its current code, copies both into an AuditoriaDuplicata for
// GravaAuditoriaDuplicata, deletes the old rows, and only then looks for another holder of the new
// digits and inserts them. The search and the insert use the same text from DigitosCodigoBarras,
// so punctuation in the input does not hide a match. A failed write returns false and a code
// already in use throws. Both can come after the deletes, so the caller's transaction has to undo
// them.
std::string comZeros(long long v, size_t largura)
{
    // A number already as wide as largura is returned whole, never cut: with width 3, 7 gives
    // "007" and 1234 stays "1234". The size test also keeps the unsigned subtraction from wrapping
    // round.
    std::string t = std::to_string(v);
    return t.size() >= largura ? t : std::string(largura - t.size(), '0') + t;
}
} // namespace

// Inserts one row per call through IncluiPares, which overwrites the shared column lists, so a
// caller must not be filling those lists for another write at the time.
bool GravaAuditoriaDuplicata(const AuditoriaDuplicata& a)
{
    return IncluiPares("PG_CRED_ALT_AUDIT", {{"CD_EMP", EmpSql()},
                                             {"CD_FILIAL", std::to_string(a.cdFilial)},
                                             {"CD_PG_CRED", std::to_string(a.cdPgCred)},
                                             {"NR_DP", TextoSql(a.nrDp)},
                                             {"VLR_PRINCIPAL", NumeroSql(a.vlrPrincipal)},
                                             {"VLR_DESC", NumeroSql(a.vlrDesc)},
                                             {"VLR_DEV", NumeroSql(a.vlrDev)},
                                             {"VLR_NOVA_DEV", NumeroSql(a.vlrNovaDev)},
                                             {"VLR_JUROS", NumeroSql(a.vlrJuros)},
                                             {"VLR_TAXA", NumeroSql(a.vlrTaxa)},
                                             {"VLR_IMPOSTO", NumeroSql(a.vlrImposto)},
                                             {"VLR_LIQUIDO", NumeroSql(a.vlrLiquido)},
                                             {"DT_VENCTO", FormataDataSql(a.dtVencto)},
                                             {"CD_USU", std::to_string(a.cdUsu)},
                                             {"CD_BARRAS_BOLETA", TextoSql(a.cdBarrasBoleta)},
                                             {"TP_MOV_REGISTRO", std::to_string(a.tpMovRegistro)},
                                             {"CAMINHO_NOME_ARQUIVO", TextoSql(a.caminhoNomeArquivo)}});
}

std::string DigitosCodigoBarras(const std::string& codigoBarras)
{
    // Told on the digits: 48 of them overflow any integer.
    std::string digitos = Apara(RetornaSomenteNumeros(codigoBarras));
    // Leading zeros stay when some other digit follows: "0019" is kept as it is, while "000" and a
    // text without digits both give an empty string.
    return digitos.find_first_not_of('0') == std::string::npos ? std::string() : digitos;
}

bool GravaCodigoBarras(int cdFilial, long cdPgCred, const std::string& codigoBarras)
{
    const std::string filial = std::to_string(cdFilial), titulo = std::to_string(cdPgCred);
    db::Recordset atual = SelecionaFinanceiro(
        kCodigosBarrasTitulos,
        "PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA, PG_CRED.NR_DP, PG_CRED.VLR_DP, PG_CRED.VLR_DESC, "
        "PG_CRED.VLR_DEVOLUCAO,"
        " PG_CRED.VLR_JUROS, PG_CRED.VLR_DESP_OUTR, PG_CRED.SLD_DP, PG_CRED.DT_VENCTO",
        "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + filial +
            " AND PG_CRED.CD_PG_CRED = " + titulo);
    // Column names are unqualified here because each delete works on a single table; the select
    // above joins two tables that share these names and needs the prefix.
    const std::string chave =
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + filial + " AND CD_PG_CRED = " + titulo;
    if (atual.aberto() && !atual.eof()) {
        AuditoriaDuplicata a;
        a.cdFilial = cdFilial;
        a.nrDp = atual["NR_DP"].textoOu("");
        a.vlrPrincipal = atual["VLR_DP"].decimalOu(0);
        a.vlrDesc = atual["VLR_DESC"].decimalOu(0);
        // A bar code change does not touch the return value, so the old and the new amount are
        // recorded as equal. tpMovRegistro keeps its default 0, a manual change.
        a.vlrDev = a.vlrNovaDev = atual["VLR_DEVOLUCAO"].decimalOu(0);
        a.vlrJuros = atual["VLR_JUROS"].decimalOu(0);
        a.vlrTaxa = atual["VLR_DESP_OUTR"].decimalOu(0);
        a.vlrLiquido = atual["SLD_DP"].decimalOu(0);
        if (!atual["DT_VENCTO"].nulo()) a.dtVencto = atual["DT_VENCTO"].dataHora();
        a.cdUsu = gCodUsuario;
        a.cdBarrasBoleta = atual["CD_BARRAS_BOLETA"].textoOu("");
        a.cdPgCred = cdPgCred;
        // The audit is written before the deletes, so if it fails the old code and its DDA link
        // are still in place.
        if (!GravaAuditoriaDuplicata(a)) return false;
        if (!ExcluiRegistro("PG_CRED_CD_BARRAS", chave)) return false;
        if (!ExcluiRegistro("STONE_BANKING_TITULO_DDA_VINCULO", chave)) return false;
    }
    // Leaving here, or at the test for no digits below, comes after the removal: this is how a
    // caller clears a code without setting another.
    if (codigoBarras.empty()) return true;

    const std::string digitos = DigitosCodigoBarras(codigoBarras);
    if (digitos.empty()) return true;

    // The titles of the branch that hold the slip, sought by the slip (never a walk of the titles in
    // their order).
    db::Recordset outro = SelecionaFinanceiro(
        "PG_CRED", "PG_CRED.NR_DP, PG_CRED.CD_FILIAL, PG_CRED.PARC, PG_CRED.ANO, PG_CRED.CD_PG_CRED",
        "PG_CRED.CD_EMP = " + EmpSql() + " AND PG_CRED.CD_FILIAL = " + filial +
            " AND PG_CRED.CD_PG_CRED IN (SELECT PG_CRED_CD_BARRAS.CD_PG_CRED FROM PG_CRED_CD_BARRAS WHERE "
            "PG_CRED_CD_BARRAS.CD_EMP = " +
            EmpSql() + " AND PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA = " + TextoSql(digitos) +
            " AND PG_CRED_CD_BARRAS.CD_FILIAL = " + filial + ")",
        "PG_CRED.CD_PG_CRED");
    // The title's own old row was deleted above, so storing the same code again on the same title
    // does not count as a conflict.
    if (outro.aberto() && !outro.eof()) {
        throw ErroSistema(
            kErroBancoDados,
            "Codigo de barras ja vinculado a uma duplicata.\r\nCod.Barras.: " + digitos +
                "\r\nFilial\\Ano\\Duplicata\\Parc.: " + comZeros(outro["CD_FILIAL"].inteiroOu(0), 3) + "\\" +
                outro["ANO"].textoOu("") + "\\" + outro["NR_DP"].textoOu("") + "\\" +
                comZeros(outro["PARC"].inteiroOu(0), 2),
            "Advertência");
    }
    return IncluiPares("PG_CRED_CD_BARRAS", {{"CD_EMP", EmpSql()},
                                             {"CD_FILIAL", filial},
                                             {"CD_PG_CRED", titulo},
                                             {"CD_BARRAS_BOLETA", TextoSql(digitos)}});
}

} // namespace ambrel
