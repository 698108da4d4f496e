// The GIA file writer: the debit and credit table, the record mappings and the file.
#include "taxfiles/gia/gera_arquivo_gia.h"

#include "data/conexao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "taxfiles/driver/gerador.h"
#include "taxfiles/gia/registros_gia.h"
#include "taxfiles/kernel/arquivo_fiscal.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/kernel/inscricao_estadual.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <algorithm>
#include <vector>

namespace ambrel::fiscal {

namespace {

// The form "99/99/9999" or "99/9999": digits where the pattern has 9, the rest as written.
bool temForma(std::string_view texto, std::string_view forma)
{
    // Comparing the lengths first lets one index serve both texts. Only the shape is tested:
    // "13/2024" matches "99/9999", while "1/2024" fails on its length.
    if (texto.size() != forma.size()) return false;
    for (size_t i = 0; i < texto.size(); ++i)
        if (forma[i] == '9' ? (texto[i] < '0' || texto[i] > '9') : texto[i] != forma[i]) return false;
    return true;
}

// Amounts of the staged tables: a null sum (no value at all) counts as zero, as an empty amount
// field of the file does.
Decimal valor(const db::Recordset& rs, std::string_view campo)
{
    return rs[campo].decimalOu(Decimal(0));
}

// The six amounts that the main query and the interstate totals both carry.
template <class Linha> void leValores(const db::Recordset& rs, Linha& l)
{
    // Both row types name these six fields alike, so one template fills either. The columns that
    // differ (VLR_OUTRAS_DESPESAS and VLR_ICMS_RET in one query, VLR_OUT_DESP in the other) are
    // read by the callers.
    l.VLR_CONTAB = valor(rs, "VLR_CONTAB");
    l.VLR_BASE_ICMS = valor(rs, "VLR_BASE_ICMS");
    l.VLR_ICMS = valor(rs, "VLR_ICMS");
    l.VLR_ISENTO = valor(rs, "VLR_ISENTO");
    l.VLR_BASE_SUBS = valor(rs, "VLR_BASE_SUBS");
    l.VLR_ICMS_SUBS = valor(rs, "VLR_ICMS_SUBS");
}

LinhaCfopGia leLinhaCfop(const db::Recordset& rs)
{
    LinhaCfopGia l;
    l.CFOP = rs["CFOP"].textoOu("");
    l.INSC_EST = rs["INSC_EST"].textoOu("");
    l.CGC = rs["CGC"].textoOu("");
    leValores(rs, l);
    l.VLR_OUTRAS_DESPESAS = valor(rs, "VLR_OUTRAS_DESPESAS");
    l.VLR_ICMS_RET = valor(rs, "VLR_ICMS_RET");
    return l;
}

// Copies the interstate totals into memory, so that GeraArquivo_Gia can search them again for each
// interstate CFOP. A recordset that is not open gives an empty list, and the walk moves a clone
// instead of the caller's const recordset.
std::vector<LinhaInterestadualGia> leInterestaduais(const db::Recordset& origem)
{
    std::vector<LinhaInterestadualGia> r;
    if (!origem.aberto()) return r;
    for (db::Recordset rs = origem.clone(); !rs.eof(); rs.moveNext()) {
        LinhaInterestadualGia l;
        l.CGC = rs["CGC"].textoOu("");
        l.UF_DEST = rs["UF_DEST"].textoOu("");
        l.CFOP = rs["CFOP"].textoOu("");
        leValores(rs, l);
        l.VLR_OUT_DESP = valor(rs, "VLR_OUT_DESP");
        r.push_back(std::move(l));
    }
    return r;
}

const Decimal kZero{0};

// "documento de saída 123" of a row of V_EST_ANALISE_CFOP that carries TIPO and NR_DOC.
std::string documentoGia(const db::Recordset& rs)
{
    const std::string tipo = rs["TIPO"].textoOu("");
    const char* nome = tipo == "ENTRADA" ? "documento de entrada"
                       : tipo == "SAIDA" ? "documento de saída"
                                         : "documento";
    return std::string(nome) + " " + rs["NR_DOC"].textoOu("sem número");
}

// Ends in "WHERE ", so the text appended must begin with a condition and not with AND; both users
// put CondicaoGia(s) first.
constexpr const char* kFonteGia = " FROM V_EST_ANALISE_CFOP V INNER JOIN PRC_FILIAL F"
                                  " ON V.CD_EMP = F.CD_EMP AND V.CD_FILIAL = F.CD_FILIAL WHERE ";

} // namespace

std::optional<DataHora> DataGia(std::string_view texto)
{
    if (!temForma(texto, "99/99/9999")) return std::nullopt;
    return DataHora::deTextoBr(texto);
}

std::optional<DataHora> MesGia(std::string_view texto)
{
    if (!temForma(texto, "99/9999")) return std::nullopt;
    return DataHora::deTextoBr(texto);
}

// The slash cannot stand in a file name, so "03/2024" gives C:\GIA\03_2024.prf. A second run for
// the same month therefore gets the same path. GeraArquivo_Gia passes it through
// MapeiaCaminhoWindows before opening anything.
std::string CaminhoWindowsGia(std::string_view mesReferencia)
{
    std::string nome(mesReferencia);
    std::replace(nome.begin(), nome.end(), '/', '_');
    return "C:\\GIA\\" + nome + ".prf";
}

std::string SqlCriaRegCR07()
{
    return "CREATE TABLE #REG_CR07 (CNPJ VARCHAR(20), VLR_DEB MONEY, VLR_CRED MONEY)";
}

// One row per CNPJ: entries supply the credit and exits the debit, each with 0 in the other
// column, and the outer SUM joins the two halves. With ICMS of 300 on entries and 500 on exits the
// row holds debit 500 and credit 300. A CNPJ with only one kind of movement still gets its row,
// with 0 on the other side.
std::string SqlInsereRegCR07(const SelecaoGia& s)
{
    const std::string fonte = " FROM V_EST_ANALISE_CFOP V INNER JOIN PRC_FILIAL F"
                              " ON V.CD_EMP = F.CD_EMP AND V.CD_FILIAL = F.CD_FILIAL WHERE " +
                              CondicaoGia(s);
    return "INSERT INTO #REG_CR07 (CNPJ, VLR_DEB, VLR_CRED)"
           " SELECT CGC, SUM(VLR_DEB) AS VLR_DEB, SUM(VLR_CRED) AS VLR_CRED FROM ("
           "SELECT CGC, 0 AS VLR_DEB, SUM(VLR_ICMS) AS VLR_CRED" +
           fonte +
           " AND TIPO = 'ENTRADA' GROUP BY CGC"
           " UNION ALL "
           "SELECT CGC, SUM(VLR_ICMS) AS VLR_DEB, 0 AS VLR_CRED" +
           fonte + " AND TIPO = 'SAIDA' GROUP BY CGC) RS GROUP BY CGC";
}

std::string SqlDocumentoNegativoGia(const SelecaoGia& s, std::string_view cgc, std::string_view cfop)
{
    // The same subtraction that RegistroCR10 makes for OUTRAS, here per document. Total 100, base
    // 90, exempt 0 and substitution 20 give -10, so the document is found although none of its own
    // amounts is negative. Keep both formulas in step. ISNULL is needed because a null in
    // VLR_ICMS_RET's sum would make the whole difference null and the test never true.
    const std::string outras =
        "SUM(VLR_CONTAB) - (SUM(VLR_BASE_ICMS) + SUM(VLR_ISENTO) + SUM(VLR_ICMS_SUBS) +"
        " SUM(ISNULL(VLR_ICMS_RET, 0)))";
    // Every piece ends in " OR ", so a further condition must follow this text in the HAVING
    // clause.
    std::string negativo;
    for (const char* c : {"VLR_CONTAB", "VLR_BASE_ICMS", "VLR_ICMS", "VLR_ISENTO", "VLR_ICMS_SUBS"})
        negativo += std::string("SUM(") + c + ") < 0 OR ";
    return "SELECT TOP 1 V.CD_FILIAL, V.TIPO, V.NR_DOC FROM V_EST_ANALISE_CFOP V INNER JOIN PRC_FILIAL F"
           " ON V.CD_EMP = F.CD_EMP AND V.CD_FILIAL = F.CD_FILIAL WHERE " +
           CondicaoGia(s) + " AND FLAG_NAO_GERA_GIA = 0 AND F.CGC = " + TextoSql(cgc) + " AND " +
           CfopDigitosSql("V.CFOP") + " = " + TextoSql(formataDigitos(cfop)) +
           " GROUP BY V.CD_FILIAL, V.TIPO, V.NR_DOC HAVING " + negativo +
           "SUM(ISNULL(VLR_ICMS_RET, 0)) < 0 OR " + outras + " < 0 ORDER BY V.CD_FILIAL, V.TIPO, V.NR_DOC";
}

// Empty when no single document of that CNPJ and CFOP is negative by itself; the caller then
// leaves the document out of its message.
std::string DocumentoNegativoGia(const SelecaoGia& s, std::string_view cgc, std::string_view cfop)
{
    db::Recordset rs = AbreConsulta(SqlDocumentoNegativoGia(s, cgc, cfop));
    if (rs.eof()) return {};
    return documentoGia(rs) + " da filial " + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000");
}

std::string SqlQtdCnpjGia()
{
    return " SELECT COUNT(distinct CGC )CGC FROM #CFOP  ";
}

// The order is part of the contract: GeraArquivo_Gia opens a CR05 whenever the CNPJ changes from
// one row to the next, so the rows of a CNPJ must come together. Each row becomes one CR10.
std::string SqlPrincipalGia()
{
    return "SELECT CFOP, INSC_EST, CGC, SUM(VLR_CONTAB) AS VLR_CONTAB, SUM(VLR_BASE_ICMS) AS VLR_BASE_ICMS,"
           " SUM(VLR_ICMS) AS VLR_ICMS, SUM(VLR_ISENTO) AS VLR_ISENTO, SUM(VLR_BASE_SUBS) AS VLR_BASE_SUBS,"
           " SUM(VLR_ICMS_SUBS) AS VLR_ICMS_SUBS, SUM(VLR_OUTRAS_DESPESAS) AS VLR_OUTRAS_DESPESAS,"
           " SUM(ISNULL(VLR_ICMS_RET, 0)) AS VLR_ICMS_RET"
           " FROM #CFOP GROUP BY INSC_EST, CGC, CFOP ORDER BY INSC_EST, CGC, CFOP";
}

// Gives QTD_CR10 of the CR05. It equals the rows that SqlPrincipalGia returns for the CNPJ as long
// as the CNPJ has a single INSC_EST, since that query also groups by registration.
std::string SqlQtdCfopCnpj(std::string_view cgc)
{
    return "SELECT COUNT (CFOP)QTDE FROM (SELECT DISTINCT CFOP FROM #CFOP WHERE CGC = " + TextoSql(cgc) +
           " )RS ";
}

// Positive when there is tax to pay, negative when credits exceed debits; no row comes back for a
// CNPJ without movement in #REG_CR07.
std::string SqlImpostoCR07(std::string_view cgc)
{
    return " SELECT VLR_DEB - VLR_CRED AS VLR_IMPOSTO FROM #REG_CR07 WHERE CNPJ = " + TextoSql(cgc);
}

// Refills #REG_CR07 for this selection. A database error is turned into false instead of
// travelling on, so the caller chooses the message and stops before the file is opened.
bool CriaTabela_Reg_CR07(const SelecaoGia& s, TelaGia& tela)
{
    tela.LBL_STATUS("Preparando Registros...");
    try {
        const std::string insere = SqlInsereRegCR07(s);
        // The temporary table outlives a run on the same connection. Emptying it keeps the sums of
        // an earlier selection from standing beside the new ones, and creating it again would
        // fail.
        if (ExisteTabela("#REG_CR07"))
            ExecutaComando("TRUNCATE TABLE #REG_CR07", true);
        else
            ExecutaComando(SqlCriaRegCR07(), true);
        ExecutaComando(insere, true);
        return true;
    } catch (const ErroSistema&) {
        return false;
    }
}

std::string SqlContabilistaGia(int16_t empresa)
{
    return "SELECT TOP 1 CGC_CPF FROM FP_CONTABILISTA WHERE CD_EMP = " + std::to_string(empresa) +
           " AND ISNULL(FLAG_SPED, 0) = 1";
}

// Three results that the end of GeraArquivo_Gia tells apart: nullopt when no accountant is flagged
// for the company, "" when the accountant has a blank document, otherwise the document without
// punctuation and spaces.
std::optional<std::string> DocumentoContabilistaGia(int16_t empresa)
{
    db::Recordset rs = AbreConsulta(SqlContabilistaGia(empresa));
    if (rs.eof()) return std::nullopt;
    std::string doc = RemoveCaracteresEspeciais(rs["CGC_CPF"].textoOu(""));
    std::erase(doc, ' ');
    return doc;
}

// Finds the first row that breaks one of three rules: an entry with a CFOP starting with 5, 6 or
// 7; an exit starting with 1, 2 or 3; or an interstate CFOP (2 or 6) whose destination is the
// branch's own state. An exit with CFOP 6102 from SP to SP meets the third.
std::string SqlCfopIncoerenteGia(const SelecaoGia& s)
{
    return "SELECT TOP 1 V.CD_FILIAL, V.TIPO, V.NR_DOC, V.CFOP, V.UF_DEST, V.UF_FILIAL FROM V_EST_ANALISE_CFOP V"
           " INNER JOIN PRC_FILIAL F ON V.CD_EMP = F.CD_EMP AND V.CD_FILIAL = F.CD_FILIAL WHERE " +
           CondicaoGia(s) +
           " AND FLAG_NAO_GERA_GIA = 0"
           " AND ((V.TIPO = 'ENTRADA' AND LEFT(LTRIM(V.CFOP), 1) IN ('5', '6', '7'))"
           " OR (V.TIPO = 'SAIDA' AND LEFT(LTRIM(V.CFOP), 1) IN ('1', '2', '3'))"
           " OR (LEFT(LTRIM(V.CFOP), 1) IN ('2', '6') AND V.UF_DEST = V.UF_FILIAL))"
           " ORDER BY V.CD_FILIAL, V.TIPO, V.NR_DOC, V.CFOP";
}

std::string CfopIncoerenteGia(const SelecaoGia& s)
{
    db::Recordset rs = AbreConsulta(SqlCfopIncoerenteGia(s));
    if (rs.eof()) return {};
    const std::string tipo = rs["TIPO"].textoOu(""), cfop = rs["CFOP"].textoOu(""), uf = rs["UF_DEST"].textoOu("");
    const bool entrada = tipo == "ENTRADA";
    const std::string digitos = formataDigitos(cfop);
    const char primeiro = digitos.empty() ? ' ' : digitos.front();
    // The query does not say which rule matched, so the direction is tested again here and comes
    // first. An entry with CFOP 6102 inside the branch's state breaks two rules and is reported
    // for its direction; the interstate reason is what remains when the direction agrees.
    const bool direcao = entrada ? (primeiro >= '5' && primeiro <= '7') : (primeiro >= '1' && primeiro <= '3');
    const std::string onde = "Filial " + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000") + ", documento " +
                             (entrada ? "de entrada " : "de saída ") + rs["NR_DOC"].textoOu("sem número") +
                             ", CFOP " + cfop + ", UF de destino " + uf + ": ";
    const std::string motivo =
        direcao ? std::string("o CFOP é de ") + (entrada ? "saída" : "entrada") + " e o documento (TIPO " + tipo +
                      ") é " + (entrada ? "uma entrada" : "uma saída")
                : "o CFOP é interestadual e a UF de destino é a da filial (" + rs["UF_FILIAL"].textoOu("") +
                      "), que nenhum Registro CR14 detalharia";
    return onde + motivo + ". Corrija o documento e pesquise novamente. O arquivo não foi gerado.";
}

// Tests each row by itself, unlike SqlDocumentoNegativoGia, which tests sums: a row of -50 beside
// one of 200 would give a plausible 150 in the CFOP's total. A null amount does not match, as a
// comparison with null is not true.
std::string SqlValorNegativoGia(const SelecaoGia& s)
{
    return std::string("SELECT TOP 1 V.CD_FILIAL, V.TIPO, V.NR_DOC, V.CFOP, V.VLR_CONTAB, V.VLR_BASE_ICMS,"
                       " V.VLR_ICMS, V.VLR_ICMS_SUBS, V.VLR_ICMS_RET") +
           kFonteGia + CondicaoGia(s) +
           " AND FLAG_NAO_GERA_GIA = 0 AND (V.VLR_CONTAB < 0 OR V.VLR_BASE_ICMS < 0 OR V.VLR_ICMS < 0"
           " OR V.VLR_ICMS_SUBS < 0 OR V.VLR_ICMS_RET < 0) ORDER BY V.CD_FILIAL, V.TIPO, V.NR_DOC, V.CFOP";
}

std::string ValorNegativoGia(const SelecaoGia& s)
{
    db::Recordset rs = AbreConsulta(SqlValorNegativoGia(s));
    if (rs.eof()) return {};
    std::string coluna;
    // This local hides the function valor of the same name until the end of the method.
    Decimal valor = kZero;
    // The columns are those of the query's WHERE, so a returned row has at least one negative and
    // the first in this order is named. A column added to one list must go into the other.
    for (const char* c : {"VLR_CONTAB", "VLR_BASE_ICMS", "VLR_ICMS", "VLR_ICMS_SUBS", "VLR_ICMS_RET"}) {
        valor = rs[c].decimalOu(kZero);
        if (valor.negativo()) {
            coluna = c;
            break;
        }
    }
    return "Filial " + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000") + ", " + documentoGia(rs) +
           ", CFOP " + rs["CFOP"].textoOu("") + ", coluna " + coluna + ": valor negativo (" +
           valor.textoFixo(2, ',') +
           "), que somado às demais linhas do CFOP diminuiria os seus totais. Corrija o documento e pesquise "
           "novamente. O arquivo não foi gerado.";
}

std::string SqlDocumentoDoCfopGia(const SelecaoGia& s, std::string_view cfop)
{
    return std::string("SELECT TOP 1 V.CD_FILIAL, V.TIPO, V.NR_DOC") + kFonteGia + CondicaoGia(s) +
           " AND FLAG_NAO_GERA_GIA = 0 AND " + CfopDigitosSql("V.CFOP") + " = " +
           TextoSql(formataDigitos(cfop)) + " ORDER BY V.CD_FILIAL, V.TIPO, V.NR_DOC";
}

std::string CfopForaDaTabelaGia(const SelecaoGia& s)
{
    // The codes are read to the end before any document is searched, so the lookup below does not
    // run while this recordset is still open.
    std::vector<std::string> cfops;
    for (db::Recordset rs = AbreConsulta("SELECT DISTINCT CFOP FROM #CFOP ORDER BY CFOP"); !rs.eof();
         rs.moveNext())
        cfops.push_back(rs["CFOP"].textoOu(""));
    for (const std::string& cfop : cfops) {
        // '\0' is the answer for a code outside the table. Only the first such CFOP is reported;
        // if no document is found for it, the message simply starts at "CFOP".
        if (DirecaoCfop(formataDigitos(cfop)) != '\0') continue;
        std::string onde;
        if (db::Recordset rs = AbreConsulta(SqlDocumentoDoCfopGia(s, cfop)); !rs.eof())
            onde = "Filial " + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000") + ", " + documentoGia(rs) +
                   ", ";
        return onde + "CFOP " + cfop +
               ": o CFOP não está na tabela de CFOP e o Registro CR10 não o declararia. Corrija o "
               "documento e pesquise novamente. O arquivo não foi gerado.";
    }
    return {};
}

// Reads #CFOP, so it depends on the searched rows still being there when an error message is
// built. Branches 1 and 2 give "filiais 001, 002"; a single one takes the singular.
std::string FiliaisDoCnpjGia(std::string_view cgc)
{
    std::string filiais;
    int n = 0;
    for (db::Recordset rs = AbreConsulta("SELECT DISTINCT CD_FILIAL FROM #CFOP WHERE CGC = " + TextoSql(cgc) +
                                         " ORDER BY CD_FILIAL");
         !rs.eof(); rs.moveNext(), ++n)
        filiais += (filiais.empty() ? "" : ", ") + formataCodigo(rs["CD_FILIAL"].inteiroOu(0), "000");
    return (n > 1 ? "filiais " : "filial ") + filiais;
}

// Keeps the last seven characters: "01/03/2024" gives "03/2024". A shorter text is returned as it
// is, and the caller's MesGia test refuses it if it has not the form of a month.
std::string MesReferenciaGia(const SelecaoGia& s)
{
    const std::string& d = s.dataInicial;
    return d.size() > 7 ? d.substr(d.size() - 7) : d;
}

// Empty when the period is acceptable. The end is compared with the last day of the start's month,
// so one test refuses both a part of a month and several months: 01/02/2024 to 29/02/2024 passes,
// 01/02/2024 to 31/03/2024 does not.
std::string MensagemPeriodoGia(const SelecaoGia& s)
{
    const std::optional<DataHora> inicio = DataGia(s.dataInicial), fim = DataGia(s.dataFinal);
    if (inicio && fim && inicio->dia == 1 && *fim == inicio->ultimoDiaMes()) return {};
    std::string r = "A GIA declara um mês inteiro: o período pesquisado, de " + s.dataInicial + " a " +
                    s.dataFinal + ", não é o mês de referência " + MesReferenciaGia(s);
    // The expected dates can only be worked out from a readable first date; without one the
    // message goes on without them.
    if (inicio)
        r += " (de " + inicio->primeiroDiaMes().textoBr() + " a " + inicio->ultimoDiaMes().textoBr() + ")";
    return r + ". Pesquise o mês inteiro e gere novamente. O arquivo não foi gerado.";
}

std::string MensagemCnpjGia(long long filial, std::string_view cgc)
{
    return "Filial " + formataCodigo(filial, "000") + ": o CNPJ \"" + std::string(cgc) +
           "\" não tem 14 dígitos. Corrija o CNPJ da filial e pesquise novamente. O arquivo não foi gerado.";
}

std::optional<std::string> InscricaoEstadualGia(std::string_view insc)
{
    const std::string t = Texto(insc).aparado().str();
    // Must come before the reduction to digits, which would drop a stray letter and let the rest
    // pass as a number. "ISENTO" is refused here.
    if (t.find_first_not_of("0123456789.-/ ") != std::string::npos) return std::nullopt;
    std::string ie = formataDigitos(t);
    if (!InscricaoEstadualValida("SP", ie)) return std::nullopt;
    return ie;
}

std::string MensagemInscricaoGia(long long filial, std::string_view insc)
{
    return "Filial " + formataCodigo(filial, "000") + ", campo INSC_EST: a inscrição estadual \"" +
           std::string(insc) +
           "\" não é uma inscrição de SP válida (12 dígitos e seus dígitos verificadores). Corrija a "
           "inscrição da filial e pesquise novamente. O arquivo não foi gerado.";
}

// DISTINCT covers all three columns, so a branch whose CNPJ or registration was staged in two
// spellings comes back as two rows and is compared with itself.
std::string SqlCnpjsFiliaisGia()
{
    return "SELECT DISTINCT CD_FILIAL, CGC, INSC_EST FROM #CFOP ORDER BY CD_FILIAL";
}

// Empty when the two branches can share one CR05 or have different CNPJs. The order of the tests
// decides the message: registrations that really differ come before mere differences of spelling.
// Spelling matters because the queries and the loop of GeraArquivo_Gia compare the CNPJ as text.
// The caller has already refused invalid registrations, so two nullopt values do not meet here as
// equals.
std::string MensagemFiliaisDoCnpjGia(const FilialGia& a, const FilialGia& b)
{
    if (formataDigitos(a.cgc) != formataDigitos(b.cgc)) return {};
    const std::string fa = formataCodigo(a.filial, "000"), fb = formataCodigo(b.filial, "000");
    const char* fim = " e pesquise novamente. O arquivo não foi gerado.";
    if (InscricaoEstadualGia(a.insc) != InscricaoEstadualGia(b.insc))
        return "As filiais " + fa + " (inscrição estadual " + a.insc + ") e " + fb + " (inscrição estadual " +
               b.insc + ") têm o mesmo CNPJ " + a.cgc +
               " e inscrições estaduais diferentes: a GIA declararia o movimento de uma sob a inscrição da "
               "outra. Corrija o CNPJ ou a inscrição da filial" +
               fim;
    if (a.cgc != b.cgc)
        return "O CNPJ " + a.cgc + " aparece escrito de duas formas nas filiais " + fa + " e " + fb + " (\"" +
               a.cgc + "\" e \"" + b.cgc +
               "\"): a GIA teria dois CR05 do mesmo estabelecimento. Escreva o CNPJ "
               "da mesma forma nas duas filiais" +
               fim;
    if (a.insc != b.insc)
        return "A inscrição estadual " + a.insc + " do CNPJ " + a.cgc +
               " aparece escrita de duas formas nas filiais " + fa + " e " + fb + " (\"" + a.insc +
               "\" e \"" + b.insc + "\"). Escreva a inscrição da mesma forma nas duas filiais" + fim;
    return {};
}

// The first digit decides: 2102 and 6102 are interstate, 5102 is not, and a text without digits is
// not either.
bool CfopInterestadual(std::string_view cfop)
{
    const std::string d = formataDigitos(cfop);
    return !d.empty() && (d.front() == '2' || d.front() == '6');
}

// The date comes from the server's clock and the time from the machine's, as the caller passes
// them; 5 March 2024 at 14:30:00 gives 20240305 and 143000.
std::string RegistroCR01(const DataHora& dataServidor, const DataHora& horaMaquina, long qtdCnpj)
{
    return RegistroGia("01")
        .numero("DATA_GERACAO", dataServidor.formata("yyyymmdd"))
        .numero("HORA_GERACAO", horaMaquina.formata("hhnnss"))
        .numero("QTD_CR05", qtdCnpj)
        .linha();
}

std::string RegistroCR05(const CabecalhoCR05& c)
{
    return RegistroGia("05")
        .digitos("IE", formataDigitos(c.INSC_EST))
        .digitos("CNPJ", formataDigitos(c.CGC))
        .numero("REGIME", c.regime)
        .numero("REFERENCIA", c.referencia)
        .numero("TIPO", c.tipo)
        .numero("CONTABILISTA", c.contabilista)
        .numero("QTD_CR07", c.qtdCR07)
        .numero("QTD_CR10", c.qtdCfop)
        .linha();
}

std::string RegistroCR07(const Decimal& imposto, const DataHora& vencimento)
{
    return RegistroGia("07")
        .valor("VALOR", imposto)
        .numero("VENCIMENTO", vencimento.formata("yyyymmdd"))
        .linha();
}

std::string RegistroCR10(const LinhaCfopGia& l, long qtdCR14)
{
    RegistroGia r("10");
    // The code takes two zeros at the end, so CFOP 5102 is written as 510200.
    r.numero("CFOP", formataDigitos(l.CFOP) + "00");
    // 5.929 (an exit also covered by a coupon) is declared without amounts.
    if (formataDigitos(l.CFOP) == "5929") {
        // All six amounts are written as zero rather than skipped, so the record keeps its full
        // set of fields. The CR14 count is zero too, which agrees with the caller: 5929 does not
        // start with 2 or 6, so no CR14 follows it.
        for (const char* campo : {"VLR_CONTABIL", "BASE_CALCULO", "IMPOSTO", "ISENTAS_NAO_TRIBUTADAS",
                                  "OUTRAS", "IMPOSTO_RETIDO_ST"})
            r.valor(campo, kZero);
        return r.numero("QTD_CR14", 0).linha();
    }
    // OUTRAS is what the other columns leave of the total. Total 1000, base 600, exempt 100,
    // substitution 50 and retained 20 give OUTRAS 230, and IMPOSTO_RETIDO_ST is 50 + 20 = 70.
    return r.valor("VLR_CONTABIL", l.VLR_CONTAB)
        .valor("BASE_CALCULO", l.VLR_BASE_ICMS)
        .valor("IMPOSTO", l.VLR_ICMS)
        .valor("ISENTAS_NAO_TRIBUTADAS", l.VLR_ISENTO)
        .valor("OUTRAS", l.VLR_CONTAB - (l.VLR_BASE_ICMS + l.VLR_ISENTO + l.VLR_ICMS_SUBS + l.VLR_ICMS_RET))
        .valor("IMPOSTO_RETIDO_ST", l.VLR_ICMS_SUBS + l.VLR_ICMS_RET)
        .numero("QTD_CR14", qtdCR14)
        .linha();
}

std::string RegistroCR14(const LinhaInterestadualGia& l)
{
    const std::string cfop = formataDigitos(l.CFOP);
    // For these two CFOPs the substitution tax goes to ICMS_ST, for the others to ICMS_COBRADO_ST;
    // the column not used is written as zero, so the amount is never declared twice.
    const bool st = cfop == "2403" || cfop == "2910";
    Decimal outras = l.VLR_OUT_DESP;
    // Only three CFOPs derive OUTRAS; the rest take VLR_OUT_DESP from the totals. With total 500,
    // base 300 and substitution 40, CFOP 2403 gives 460, while 2910 and 2556 give 160 because they
    // also subtract the base.
    if (cfop == "2403")
        outras = l.VLR_CONTAB - l.VLR_ICMS_SUBS;
    else if (cfop == "2910" || cfop == "2556")
        outras = l.VLR_CONTAB - (l.VLR_BASE_ICMS + l.VLR_ICMS_SUBS);
    // an operation abroad, or a state code the database lacks, has no CR14: "00" names no state
    const int16_t uf = RetornaCodigoUF_Gia(l.UF_DEST);
    // The exception ends the whole run: GeraArquivo_Gia names the register and field in its
    // warning and returns false.
    if (uf == 0) throw ErroCampoGia("14", "UF", "\"" + l.UF_DEST + "\" não é a sigla de um estado");
    return RegistroGia("14")
        .numero("UF", uf)
        .valor("VLR_CONTABIL", l.VLR_CONTAB)
        .valor("BASE_CALCULO", l.VLR_BASE_ICMS)
        .valor("IMPOSTO", l.VLR_ICMS)
        .valor("OUTRAS", outras)
        .valor("ICMS_COBRADO_ST", st ? kZero : l.VLR_ICMS_SUBS)
        .valor("ICMS_ST", st ? l.VLR_ICMS_SUBS : kZero)
        .linha();
}

// Works in stages: the typed dates, the branches' CNPJs and registrations, the debit and credit
// table, the coherence of the documents, and only then the file. It expects #CFOP to be filled
// already for the same selection. Returns true only after the file is concluded; a missing
// accountant only warns.
bool GeraArquivo_Gia(const EntradaGia& e, const db::Recordset& interestaduais, TelaGia& tela)
{
    const std::optional<DataHora> vencimento = DataGia(e.MSK_DT_VENCTO);
    if (!vencimento) {
        MostraAdvertencia(kMsgVencimentoGiaInvalido);
        tela.foca("MSK_DT_VENCTO");
        return false;
    }
    const std::string mes = MesReferenciaGia(e.selecao);
    if (!MesGia(mes)) {
        MostraAdvertencia(kMsgMesGiaInvalido);
        tela.foca("MSK_DT3");
        return false;
    }
    // the file and its CR05 declare the whole month: a part of it, or more than one, would be
    // published as that month
    if (const std::string periodo = MensagemPeriodoGia(e.selecao); !periodo.empty()) {
        MostraAdvertencia(periodo);
        const std::optional<DataHora> inicio = DataGia(e.selecao.dataInicial);
        // The cursor goes to the date to be corrected: 01/03 to 15/03 points at the final date,
        // 02/03 to 31/03 at the first.
        tela.foca(inicio && inicio->dia == 1 ? "MSK_DT4" : "MSK_DT3");
        return false;
    }
    // "03/2024" becomes "202403". The fixed positions rely on MesGia having accepted the form
    // above.
    const std::string referencia = mes.substr(3, 4) + mes.substr(0, 2);

    std::string cgcAtual, cfopAtual; // where a refused value was met
    std::optional<std::string> contabilista;
    long linhas = 0;
    // Captures linhas by reference, so a refusal before the main query resets the bar with 0 and a
    // later one with the real row count.
    auto naoGerado = [&] {
        tela.LBL_STATUS(kMsgArquivoNaoGerado);
        tela.PbGia(0, linhas);
    };
    try {
        ExecucaoGeracao execucao; // any error shown from here on stops the run
        const DataHora hoje = gRelogioServidor();
        const DataHora agora = gRelogioMaquina();
        const std::filesystem::path destino = MapeiaCaminhoWindows(CaminhoWindowsGia(mes));
        tela.LBL_CAMINHO_GIA(destino.string());
        tela.LBL_STATUS("");
        // CR05 needs each CNPJ's 14 digits and each branch's SP state registration: a missing or
        // malformed one is refused before any file. Without the accountant's document its columns are
        // left blank.
        contabilista = DocumentoContabilistaGia(e.selecao.empresa);
        // Each branch is compared with all those accepted before it, not just the previous one:
        // the rows come in branch order, so branches of one CNPJ need not be neighbours.
        std::vector<FilialGia> lidas;
        for (db::Recordset cnpjs = AbreConsulta(SqlCnpjsFiliaisGia()); !cnpjs.eof(); cnpjs.moveNext()) {
            const std::string cgc = cnpjs["CGC"].textoOu("");
            if (formataDigitos(cgc).size() != 14) {
                naoGerado();
                MostraAdvertencia(MensagemCnpjGia(cnpjs["CD_FILIAL"].inteiroOu(0), cgc));
                return false;
            }
            const std::string ie = cnpjs["INSC_EST"].textoOu("");
            if (!InscricaoEstadualGia(ie)) {
                naoGerado();
                MostraAdvertencia(MensagemInscricaoGia(cnpjs["CD_FILIAL"].inteiroOu(0), ie));
                return false;
            }
            // one CNPJ is one CR05: its branches must agree on how it is written and on the registration
            const FilialGia filial{cnpjs["CD_FILIAL"].inteiroOu(0), cgc, ie};
            for (const FilialGia& outra : lidas)
                if (const std::string m = MensagemFiliaisDoCnpjGia(outra, filial); !m.empty()) {
                    naoGerado();
                    MostraAdvertencia(m);
                    return false;
                }
            lidas.push_back(filial);
        }

        // The debit and credit table comes before the file, so that its failure touches no file.
        if (!CriaTabela_Reg_CR07(e.selecao, tela)) {
            MostraInformacao(kMsgErroCR07);
            tela.PbGia(0, 0);
            return false;
        }
        const std::vector<LinhaInterestadualGia> uf = leInterestaduais(interestaduais);

        // A row whose CFOP contradicts its direction or its destination would be declared as the other
        // kind of operation, or without its CR14.
        if (const std::string incoerente = CfopIncoerenteGia(e.selecao); !incoerente.empty()) {
            naoGerado();
            MostraAdvertencia(incoerente);
            return false;
        }
        // a CFOP the import refuses is named with its document, which the file's check cannot know; a
        // negative row would net its CFOP's totals down whatever the rows beside it
        for (const std::string& recusa : {CfopForaDaTabelaGia(e.selecao), ValorNegativoGia(e.selecao)})
            if (!recusa.empty()) {
                naoGerado();
                MostraAdvertencia(recusa);
                return false;
            }

        // Opened only after every refusal above has had its chance. From here an error leaves
        // through the handlers below without reaching conclui().
        ArquivoFiscal arquivo(destino);
        std::vector<long long> filiais = e.selecao.filiais;
        // A copy is sorted, as the selection is const: branches 5 and 1 are described as "filiais
        // 001, 005".
        std::sort(filiais.begin(), filiais.end());
        std::string origem;
        for (long long f : filiais)
            origem += (origem.empty() ? "" : ", ") + formataCodigo(f, "000");
        arquivo.confereAntesDePublicar(TipoArquivoFiscal::Gia, (filiais.size() > 1 ? "filiais " : "filial ") + origem);
        db::Recordset qtd = AbreConsulta(SqlQtdCnpjGia());
        arquivo.escreveLinhaPronta(RegistroCR01(hoje, agora, qtd.eof() ? 0 : qtd["CGC"].inteiroOu(0)));

        db::Recordset rs = AbreConsulta(SqlPrincipalGia());
        linhas = rs.recordCount();
        tela.PbGia(0, linhas);
        long feitas = 0;
        std::string anterior;
        // Makes the first row open a CR05 whatever its CNPJ, without relying on the initial empty
        // value of anterior being different.
        bool primeira = true;
        for (; !rs.eof(); rs.moveNext()) {
            const LinhaCfopGia l = leLinhaCfop(rs);
            // Set before anything of the row is formatted, so the handler below names the CNPJ and
            // CFOP that were being written.
            cgcAtual = l.CGC;
            cfopAtual = l.CFOP;
            // A change of CNPJ starts a new CR05. The sort by registration and CNPJ, with the
            // earlier check that a CNPJ has one registration, gives each CNPJ exactly one run of
            // rows; otherwise there would be more CR05 lines than CR01 announced.
            if (primeira || l.CGC != anterior) {
                CabecalhoCR05 c;
                c.INSC_EST = l.INSC_EST;
                c.CGC = l.CGC;
                c.regime = e.regime;
                c.tipo = e.tipo;
                c.referencia = referencia;
                c.contabilista = contabilista.value_or("");
                db::Recordset cfops = AbreConsulta(SqlQtdCfopCnpj(l.CGC));
                c.qtdCfop = cfops.eof() ? 0 : cfops["QTDE"].inteiroOu(0);
                db::Recordset imposto = AbreConsulta(SqlImpostoCR07(l.CGC));
                std::optional<Decimal> saldo;
                if (!imposto.eof() && !imposto["VLR_IMPOSTO"].nulo())
                    saldo = imposto["VLR_IMPOSTO"].decimal();
                // A CR07 exists only for tax to pay. Debit 500 and credit 300 give 200 and one
                // CR07; debit 500 and credit 700 give -200 and none, as do a zero balance and a
                // CNPJ without a row.
                c.qtdCR07 = saldo && *saldo > kZero ? 1 : 0;
                arquivo.escreveLinhaPronta(RegistroCR05(c));
                // Follows its CR05 directly and ahead of the CR10 lines. A count of 1 implies that
                // saldo holds a value.
                if (c.qtdCR07 == 1) arquivo.escreveLinhaPronta(RegistroCR07(*saldo, *vencimento));
                anterior = l.CGC;
                primeira = false;
            }
            // Gathered before the CR10 is written, because that record states how many CR14 lines
            // follow it. The pointers refer to elements of uf, which must not change during the
            // loop.
            std::vector<const LinhaInterestadualGia*> cr14;
            if (CfopInterestadual(l.CFOP))
                for (const LinhaInterestadualGia& i : uf)
                    if (formataDigitos(i.CFOP) == formataDigitos(l.CFOP) && i.CGC == l.CGC)
                        cr14.push_back(&i);
            arquivo.escreveLinhaPronta(RegistroCR10(l, static_cast<long>(cr14.size())));
            for (const LinhaInterestadualGia* i : cr14)
                arquivo.escreveLinhaPronta(RegistroCR14(*i));
            tela.PbGia(++feitas, linhas);
            UI().processaEventos();
        }
        arquivo.conclui();
    } catch (const ErroCampoGia& erro) {
        naoGerado();
        // The lines are sums by CFOP: the document whose own amounts are negative is named too.
        std::string documento;
        // Tied to the wording of the exception's reason: if that text changes, the warning still
        // appears but no longer names the document.
        if (erro.motivo().starts_with("valor negativo")) {
            documento = DocumentoNegativoGia(e.selecao, cgcAtual, cfopAtual);
            if (!documento.empty()) documento = " (" + documento + ")";
        }
        MostraAdvertencia("Registro CR" + erro.registro() + " do CNPJ " + cgcAtual + " (" + FiliaisDoCnpjGia(cgcAtual) +
                          "), CFOP " + cfopAtual +
                          ", campo " + erro.campo() + ": " + erro.motivo() + documento +
                          ". O arquivo não foi gerado.");
        return false;
    } catch (const ErroJaMostrado&) {
        // The user has already seen this error, so only the status line and the bar are reset.
        naoGerado();
        return false;
    } catch (const ErroSistema& erro) {
        naoGerado();
        bool conexao = false;
        TrataErro(erro, true, true, false, conexao, false, "");
        return false;
    }
    // Reached only with the file concluded. nullopt means that no accountant is flagged and ""
    // that the flagged one has no document; each has its own warning, and the run still counts as
    // done.
    if (!contabilista)
        MostraAdvertencia(kMsgSemContabilistaGia);
    else if (contabilista->empty())
        MostraAdvertencia(kMsgContabilistaGia);
    MostraInformacao(kMsgGiaGerada);
    tela.PbGia(0, linhas);
    return true;
}

} // namespace ambrel::fiscal
