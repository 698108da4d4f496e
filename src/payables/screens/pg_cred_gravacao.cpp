// Validation and record sets of a payable title before its save (see pg_cred_gravacao.h).
#include "payables/screens/pg_cred_gravacao.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/codigo_barras.h"
#include "payables/engines/comum.h"
#include "payables/engines/matrizes.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "platform/data_hora.h"
#include "platform/erro.h"
#include "platform/formato_exibicao.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Uses the same reader as numero, so a text accepted here can be converted there without raising
// the error.
bool numerico(const std::string& t)
{
    return LeValorExibido(t).has_value();
}

// A money field as a number; a text that is no number is a conversion error, as the platform raises.
Decimal numero(const std::string& t)
{
    // Unlike ValorExibidoOuZero, which other steps use for grid amounts, this does not turn an
    // unreadable text into 0: the exception leaves the calling method.
    if (auto v = LeValorExibido(t)) return *v;
    throw ErroSistema(13, "Type mismatch");
}

// Gives no value for a text that is not a date, so each caller has to decide what a missing date
// means before using it.
std::optional<DataHora> dataDe(const std::string& t)
{
    return DataHora::deTextoBr(Apara(t));
}

// Only the length is tested, so the argument must already be stripped to its digits: punctuation
// would count as characters.
bool CodigoBarrasCompleto(const std::string& digitos)
{
    return digitos.size() == 44 || digitos.size() == 47 || digitos.size() == 48;
}

// The code is looked up within the current company, so a history that exists only in another one
// is not found.
bool HistoricoCadastrado(long cdHist)
{
    db::Recordset rs = SelecionaFinanceiro(
        "CTB_HIST", "CD_HIST", "CD_EMP = " + EmpSql() + " AND CD_HIST = " + Sql(cdHist), "", true);
    return rs.aberto() && !rs.eof();
}

// Shows the warning and names the control to focus. The result's ok is not set here, and the year
// correction is missing from it, which is why ValidaDuplicata wraps it in comAno.
ResultadoValidacao recusa(const std::string& mensagem, const std::string& foco)
{
    MostraAdvertencia(mensagem);
    ResultadoValidacao r;
    r.foco = foco;
    return r;
}

} // namespace

// Cells that do not read as an amount are skipped, and rows count even when their code is blank.
// The sum is an exact Decimal, which lets the validation compare totals with plain inequality.
Decimal SomaColunaValores(const ArrayGrade& a, int coluna)
{
    Decimal s;
    for (int r = a.LowerBound(1); r <= a.UpperBound(1); ++r)
        if (auto v = LeValorExibido(celula(a, r, coluna))) s += *v;
    return s;
}

// The single rule for which tax rows count: a code in column 1 and a positive amount in column 5.
// A row with 50.00 but no code gives 0, and so does a coded row with -10.00.
Decimal ValorRetido(const ArrayGrade& impostos, int linha)
{
    if (Apara(celula(impostos, linha, 1)).empty()) return Decimal(0);
    const Decimal v = ValorExibidoOuZero(celula(impostos, linha, 5));
    return v > Decimal(0) ? v : Decimal(0);
}

// Adds up by the same rule MontaRecordsetsDuplicata uses to choose rows, so the total tested in
// the validation is the total of the tax records built for the save.
Decimal TotalImpostosRetidos(const ArrayGrade& impostos)
{
    Decimal s;
    for (int r = impostos.LowerBound(1); r <= impostos.UpperBound(1); ++r)
        s += ValorRetido(impostos, r);
    return s;
}

// Searches the current company for a title that is not cancelled (status 3) and holds the same
// digits. The title itself is left out by branch and code together, so the same code in another
// branch still counts as another title. A code without digits belongs to no one.
bool CodigoBarrasEmOutroTitulo(const std::string& codigo, long cdFilial, long cdPgCred)
{
    const std::string digitos = DigitosCodigoBarras(codigo);
    if (digitos.empty()) return false;
    db::Recordset dono =
        SelecionaFinanceiro(kCodigosBarrasTitulos, "PG_CRED.CD_PG_CRED",
                            "PG_CRED_CD_BARRAS.CD_EMP = " + EmpSql() +
                                " AND PG_CRED_CD_BARRAS.CD_BARRAS_BOLETA = " + TextoSql(digitos) +
                                " AND PG_CRED.STS_DP <> 3 AND NOT (PG_CRED.CD_FILIAL = " + Sql(cdFilial) +
                                " AND PG_CRED.CD_PG_CRED = " + Sql(cdPgCred) + ")",
                            "", true);
    return dono.aberto() && !dono.eof();
}

// Cuts the ten-digit amount, in cents, out of the code; the length tells where it lies. With 45 to
// 47 digits it is the last ten, so an ending of 0000015000 means 150.00. With 44 it is the ten
// digits from index 9.
std::string ValorCodigoBarras(const std::string& codigo)
{
    const size_t l = Apara(codigo).size();
    // A start beyond the end gives an empty text, where substr alone would throw; short stored
    // codes do reach this point.
    auto parte = [&](size_t inicio, size_t n) {
        return inicio < codigo.size() ? codigo.substr(inicio, n) : "";
    };
    if (l >= 45 && l <= 47) return codigo.size() >= 10 ? codigo.substr(codigo.size() - 10) : codigo;
    // In the 48-digit line a check digit closes each block of twelve, here at index 11. The amount
    // runs across it, so six digits are taken before it and four after.
    if (l >= 48) return parte(5, 6) + parte(12, 4);
    return parte(9, 10);
}

// Brings the net value to the form ValorCodigoBarras returns, so the two compare as text: 150,00
// becomes 15000 and then 0000015000.
std::string ValorLiquidoDezDigitos(const std::string& liquido)
{
    const std::string d = RetornaSomenteNumeros(liquido);
    // The length is tested first because 10 - d.size() is unsigned and would wrap to a huge count
    // for a longer text.
    return d.size() >= 10 ? d : std::string(10 - d.size(), '0') + d;
}

// Four checks are on for every title; the one against a date after today is on only for a
// provision. ValidaDuplicata changes its own copy between its two calls.
ChecagensDataMovimento ChecagensEmissaoTitulo(bool provisao)
{
    ChecagensDataMovimento c;
    c.exportacaoContabil = c.exportacaoFiscal = c.conciliacao = c.vencimentoPagar = true;
    c.naoPosteriorHoje = provisao;
    return c;
}

// Sums the other instalments of the same duplicate, found by branch, number and year. No value
// means there are none to consider, either because this title is not saved yet or because it
// stands alone; ValidaDuplicata then accepts only the principal as the documents total.
std::optional<DemaisParcelas> ValorDemaisParcelas(long cdFilial, long nrDp, long ano, long cdPgCred)
{
    if (cdPgCred <= 0) return std::nullopt;
    db::Recordset rs = SelecionaFinanceiro(
        "PG_CRED",
        "COUNT(*) AS N, SUM(ISNULL(VLR_DP, 0)) AS VALOR, "
        "SUM(CASE WHEN ISNULL(STS_DP, 0) = 3 THEN 0 ELSE ISNULL(VLR_DP, 0) END) AS VALOR_NAO_CANCELADAS",
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) + " AND NR_DP = " + Sql(nrDp) +
            " AND ANO = " + Sql(ano) + " AND CD_PG_CRED <> " + Sql(cdPgCred));
    // An aggregate without GROUP BY returns a row even when nothing matches, so the count, not eof
    // alone, tells that there are no other instalments.
    if (rs.eof() || rs["N"].inteiroOu(0) == 0) return std::nullopt;
    return DemaisParcelas{rs["VALOR"].decimalOu(Decimal(0)),
                          rs["VALOR_NAO_CANCELADAS"].decimalOu(Decimal(0))};
}

// Stops at the first refusal and sets ok only at the very end. A refusal may name the control to
// focus (foco) and its tab (abaSSTab2), which the caller has to act on. Money fields go through
// numero, so one that is not a number leaves as an exception instead of a result.
ResultadoValidacao ValidaDuplicata(const DadosDuplicata& d)
{
    ResultadoValidacao r;
    const DataHora hoje = HojeServidor();
    const std::string anoAtual = std::to_string(hoje.ano);
    // 600 months, or 50 years from the server's date, is the furthest emission or due date
    // accepted below.
    const DataHora limite = hoje.maisMeses(600);

    if (d.provisao &&
        MostraPergunta(
            "Com o advento do Sped Fiscal e contábil, aconselhamos o lançamento do contas a pagar da "
            "nota fiscal de produto ou serviço pelo\r\nAmbrel Estoque, para que possam ser gerados "
            "nos arquivos para validação e envio à SEFAZ.\r\n\r\nDeseja continuar a gravação do "
            "Lançamento?") != vbYes) {
        MostraInformacao("Lançamento não gravado!");
        // Declining the question is the one exit that asks for the screen to be cleared; the other
        // refusals leave what was typed in place.
        r.limpa = true;
        return r;
    }
    // A wrong year on a title not yet located is corrected, not refused: the message is shown, the
    // current year goes into anoCorrigido and the checks carry on.
    if (d.cdPgCredLocalizado < 1 && Apara(d.ano) != anoAtual) {
        MostraInconsistencia("O Ano da duplicata não pode ser diferente do Ano atual!");
        r.anoCorrigido = anoAtual;
    }
    // Refusals are built as fresh results, so the corrected year has to be copied into each one; a
    // new return below that skips this would lose it.
    auto comAno = [&](ResultadoValidacao x) {
        x.anoCorrigido = r.anoCorrigido;
        return x;
    };
    if (numeroTexto(u(d.fornecedor)) == 0)
        return comAno(recusa("Informe o codigo do fornecedor.", "TxtCd_Forn"));
    if (Apara(d.titulo).empty()) return comAno(recusa("Informe o Identificador do Titulo.", "Txt_Titulo"));
    if (numero(d.valor).zero()) return comAno(recusa("Informe o valor da principal.", "Txt_Valor"));
    bool bancoNumerico = d.banco.numerico();
    // The bank may come as a number or as text: a text counts if it reads as a number, and a null
    // one is refused.
    if (!bancoNumerico && !d.banco.nulo()) bancoNumerico = numerico(d.banco.texto());
    if (!bancoNumerico) return comAno(recusa("Escolha um portador do titulo.", "Cbo_Banc"));
    // A history the company does not have would leave a title that no load finds again.
    if (!numerico(d.historico) || !HistoricoCadastrado(numeroTexto(u(d.historico))))
        return comAno(recusa("Informe um histórico.", "TXT_CD_HIST"));

    // The upper bound is tested first, so cell (1, 1) is read only when the array has that row.
    const bool semDocumento = d.notas->UpperBound(1) < 1 || d.notas->Value(1, 1).nulo();
    if (semDocumento || !numerico(celula(*d.notas, 1, 1)))
        return comAno(recusa(semDocumento
                                 ? "Informe a relação de documentos referente a duplicata."
                                 : "Informe somente números na relação de documentos referente à duplicata.",
                             "TDBGridNotasFiscais"));
    // Every row as the save sends it: one with a value or a date but no number would be left out, and
    // a date that is no date would stop the writer without naming the row.
    auto recusaDocumento = [&](const std::string& mensagem) {
        ResultadoValidacao x = recusa(mensagem, "TDBGridNotasFiscais");
        x.abaSSTab2 = 0;
        return comAno(x);
    };
    const ArrayGrade& notas = *d.notas;
    for (int l = notas.LowerBound(1); l <= notas.UpperBound(1); ++l) {
        const std::string linha = std::to_string(l - notas.LowerBound(1) + 1);
        const std::string data = Apara(celula(notas, l, 2));
        if (Apara(celula(notas, l, 1)).empty()) {
            // A wholly blank row is skipped wherever it lies. One with a value of 100.00 and no
            // number is refused, because MontaRecordsetsDuplicata skips rows without a number and
            // that value would be lost.
            if (data.empty() && Apara(celula(notas, l, 3)).empty()) continue;
            return recusaDocumento("Informe o número do documento da linha " + linha + ".");
        }
        if (data.empty())
            return recusaDocumento("Data de emissão não informada na Relação de documentos, linha " + linha +
                                   ".");
        if (!dataDe(data))
            return recusaDocumento("Data de emissão inválida na Relação de documentos, linha " + linha +
                                   ": " + data);
    }
    // Only the first row's code is tested here; amounts and percentages are checked further down,
    // once the documents total is known to be right.
    if (!numerico(celula(*d.despesas, 1, 1)))
        return comAno(recusa("Informe o rateio de despesas.", "TDBGridDespesas"));

    // The principal alone against the documents, as exact decimals. An instalment of a duplicate of
    // several shows the whole duplicate's documents: they may total the duplicate, with or without its
    // cancelled instalments (the apportionment screen's correction keeps them at the live total).
    const Decimal documentos = SomaColunaValores(*d.notas, 3), principal = numero(d.valor);
    // With a principal of 100 and other instalments of 200, 50 of it cancelled, the documents may
    // total 100, 300 (with all of them) or 250 (without the cancelled one).
    if (documentos != principal &&
        (!d.demaisParcelas || (documentos != principal + d.demaisParcelas->todas &&
                               documentos != principal + d.demaisParcelas->naoCanceladas))) {
        ResultadoValidacao x =
            recusa("Valor da duplicata + Taxa(s) Diversa(s) não confere com o valor total dos "
                   "documentos.",
                   "TDBGridNotasFiscais");
        x.abaSSTab2 = 0;
        return comAno(x);
    }
    // The comparison is exact: expenses of 99.99 against documents of 100.00 are refused, so a
    // cent left over by rounding must already be on one of the lines.
    if (documentos != SomaColunaValores(*d.despesas, 4))
        return comAno(recusa("Valor do rateio de despesa não confere com o valor total dos documentos.",
                             "TDBGridDespesas"));

    // The dates are checked in two calls. The first has no due date, so a problem with the
    // emission date is reported before the due date is asked for.
    ChecagensDataMovimento c = ChecagensEmissaoTitulo(d.provisao);
    std::string mensagem;
    const long filial = numeroTexto(u(d.filial));
    // The message is shown only if ValidaDataMovimento filled it in; either way the save is
    // refused, with no control named for the focus.
    auto falhaDatas = [&] {
        if (!mensagem.empty()) MostraInconsistencia(mensagem);
        return comAno({});
    };
    if (!ValidaDataMovimento(filial, d.emissao, "", mensagem, c)) return falhaDatas();
    // The period's check would take an empty due date for a wrong end of the period.
    if (RetornaSomenteNumeros(d.vencimento).empty())
        return comAno(recusa("Informe a data de vencimento.", "MSK_DTVENCTO"));
    // The emission date has already been through this check in the first call, so the second,
    // which adds the due date, runs without it.
    c.naoPosteriorHoje = false;
    if (!ValidaDataMovimento(filial, d.emissao, d.vencimento, mensagem, c)) return falhaDatas();
    if (auto e = dataDe(d.emissao); e && *e > limite)
        return comAno(recusa("Data de emissão inválida. Intervalo de data muito Grande.", "MSK_DTEMISSAO"));
    if (auto v = dataDe(d.vencimento); v && *v > limite)
        return comAno(recusa("Data de vencimento inválida. Intervalo de data muito Grande.", "MSK_DTVENCTO"));

    const std::string codigo = Apara(d.codigoBarras);
    if (!codigo.empty()) {
        // The slip is read on its digits. One typed or changed now must be whole: a bar code (44) or a
        // typed line (47, 48 for a collection slip); a stored one left as it is passes.
        const std::string digitos = RetornaSomenteNumeros(d.codigoBarras);
        // The digits are compared with those loaded, so a change of punctuation alone is no
        // change. A new code of 30 or 45 digits is refused as incomplete, one of 50 as invalid.
        if (digitos != RetornaSomenteNumeros(d.codigoBarrasCarregado) && !CodigoBarrasCompleto(digitos))
            return comAno(
                recusa(digitos.size() > 48
                           ? "Código de barras inválido: " + std::to_string(digitos.size()) +
                                 " dígitos (informe 44, 47 ou 48)."
                           : "Código de barras incompleto: " + std::to_string(digitos.size()) + " dígitos.",
                       "TXT_CD_BARRAS"));
        // A different amount is a question and not a refusal, but any answer other than yes
        // returns to the bar code box.
        if (ValorCodigoBarras(digitos) != ValorLiquidoDezDigitos(d.liquido) &&
            MostraPergunta(
                "Valor do código de barras não bate com o valor liquido da fatura.\r\nDeseja continuar "
                "com alteração assim mesmo?",
                true) != vbYes) {
            ResultadoValidacao x;
            x.foco = "TXT_CD_BARRAS";
            return comAno(x);
        }
        // The save's transaction asks again: another workstation may store it while the tax panel waits.
        if (CodigoBarrasEmOutroTitulo(d.codigoBarras, filial, d.cdPgCred)) {
            MostraInconsistencia(kCodigoBarrasDuplicado);
            ResultadoValidacao x;
            x.foco = "TXT_CD_BARRAS";
            return comAno(x);
        }
    }

    // Only a split that matches neither in value nor in percentage is refused, and a line below 0.
    Decimal perc, valor;
    bool negativa = false;
    for (int l = d.despesas->LowerBound(1); l <= d.despesas->UpperBound(1); ++l) {
        // The sum stops at the first row without a code, while SomaColunaValores reads every row.
        // As the totals already agreed above, valor can differ from the documents only when
        // amounts lie at or after such a row.
        if (Apara(celula(*d.despesas, l, 1)).empty()) break;
        if (auto p = LeValorExibido(celula(*d.despesas, l, 3))) perc += *p, negativa |= p->negativo();
        if (auto v = LeValorExibido(celula(*d.despesas, l, 4))) valor += *v, negativa |= v->negativo();
    }
    // For documents of 100, coded lines adding up to 60 pass only if their percentages add up to
    // exactly 100; a negative percentage or value is refused whatever the totals.
    if (negativa || (documentos != valor && perc != Decimal(100))) {
        MostraInconsistencia("O rateio da despesa está divergente, Verifique!");
        return comAno({});
    }
    // The taxes are withheld from the documents they are based on: more than those would leave the
    // supplier a negative net value.
    if (TotalImpostosRetidos(*d.impostos) > documentos.arredondado(2)) {
        // Equality passes this test: taxes of 100.00 on documents of 100.00 go on, 100.01 are
        // refused. Tab 1 is named because the tax grid lies there.
        ResultadoValidacao x = recusa(
            "O total dos impostos retidos não pode ser maior que o valor da duplicata.", "DBG_IMPOSTO");
        x.abaSSTab2 = 1;
        return comAno(x);
    }
    // What the supplier is owed once the deductions are taken: never below 0 (exactly 0 saves).
    const Decimal liquido = numero(d.valor) + numero(d.juros) + numero(d.despOutr) -
                            (numero(d.desconto) + numero(d.devolucao) + TotalImpostosRetidos(*d.impostos));
    // For example, 100 plus 2 of interest, less 5 of discount and 10 of taxes, leaves 87. Returns
    // are taken off separately from the discount, so d.desconto must not already include them.
    if (liquido < Decimal(0))
        return comAno(recusa("O valor líquido da duplicata não pode ser negativo.", "TXT_VLR_DESC"));
    r.ok = true;
    return r;
}

// Builds the title, expense, document and tax records in memory from the screen's data. An early
// return leaves ok unset and the sets partly filled, so the caller must test ok before using them.
// With comRateioEDocumentos false the expense and document sets stay empty.
RecordsetsDuplicata MontaRecordsetsDuplicata(const DadosDuplicata& d, const std::string& emissaoServidor,
                                             bool comRateioEDocumentos)
{
    RecordsetsDuplicata r;
    r.titulos = CriaMatrizTitulos();
    r.despesas = CriaMatrizDespesas();
    r.documentos = CriaMatrizDocumentos();
    r.impostos = CriaMatrizImpostos();

    // An instalment that is blank or 0 is saved as 1, and the same number goes on each document
    // record.
    const long parcela = numeroTexto(u(d.parcLanc));
    const Decimal parc = parcela == 0 ? Decimal(1) : Decimal(parcela);
    // An emission date supplied in emissaoServidor takes the place of the one on the screen; the
    // screen's is read only when that is empty.
    std::optional<DataHora> emissao = dataDe(emissaoServidor.empty() ? d.emissao : emissaoServidor);
    if (!emissao) {
        MostraInconsistencia("Data de emissão inválida");
        r.foco = "MSK_DTEMISSAO";
        return r;
    }
    db::Recordset& t = r.titulos;
    t.addNew();
    t["PARC"] = db::Valor(parc);
    if (auto v = dataDe(d.vencimento)) t["DT_VENCTO"] = db::Valor(*v);
    t["VLR_DP"] = db::Valor(numero(d.valor));
    // The stored discount holds the returns: the screen shows it without them.
    t["VLR_DESC"] = db::Valor(numero(d.desconto) + numero(d.devolucao));
    // The returns are also stored on their own, so they can be told apart again: a discount of 5
    // with returns of 3 gives VLR_DESC 8 and VLR_DEVOLUCAO 3.
    t["VLR_DEVOLUCAO"] = db::Valor(numero(d.devolucao));
    t["NR_TIT"] = db::Valor(d.titulo);
    t["DT_EMIS"] = db::Valor(*emissao);
    t["CD_HIST"] = db::Valor(Decimal(numeroTexto(u(d.historico))));
    t["VLR_DESP_OUTR"] = db::Valor(numero(d.despOutr));
    t["HIST"] = db::Valor(Apara(RemoveCaracteresEspeciais(d.histTexto)));
    t["CD_BARRAS"] = db::Valor(d.codigoBarras);
    t["VLR_JUROS"] = db::Valor(numero(d.juros));
    const long imposto = numeroTexto(u(d.cdImposto));
    // A negative tax code is stored as 0, the same as none.
    t["CD_IMPOSTO"] = db::Valor(Decimal(imposto > 0 ? imposto : 0));
    t.update();

    if (comRateioEDocumentos) {
        const ArrayGrade& a = *d.despesas;
        for (int l = a.LowerBound(1); l <= a.UpperBound(1); ++l) {
            if (Apara(celula(a, l, 1)).empty()) continue;
            // The cell holds month and year only, so "01/" is put in front and the competence is
            // stored as the first day of its month.
            auto mes = dataDe("01/" + Apara(celula(a, l, 5)));
            if (!mes) {
                MostraInconsistencia("Mês/Ano referência inválidos.");
                return r;
            }
            const Decimal valor = ValorExibidoOuZero(celula(a, l, 4));
            // A zero value stops the whole build and names the account, so no expense record is
            // created without an amount.
            if (valor.zero()) {
                MostraInconsistencia("Valor da Despesa: " + Apara(celula(a, l, 2)) +
                                     " não informado, Verifique!");
                return r;
            }
            r.despesas.addNew();
            r.despesas["CD_DESP"] = db::Valor(numero(celula(a, l, 1)));
            r.despesas["PERC_DESP"] = db::Valor(ValorExibidoOuZero(celula(a, l, 3)));
            r.despesas["VLR_DESP"] = db::Valor(valor);
            r.despesas["MES_ANO_REF"] = db::Valor(*mes);
            r.despesas["CD_RAT_DESP"] = db::Valor(Decimal(0));
            r.despesas.update();
        }
        const ArrayGrade& n = *d.notas;
        for (int l = n.LowerBound(1); l <= n.UpperBound(1); ++l) {
            // Blank rows are passed over without ending the loop, so documents below a gap are
            // still sent.
            if (Apara(celula(n, l, 1)).empty()) continue;
            auto emi = dataDe(celula(n, l, 2));
            if (!emi) {
                MostraInconsistencia("Data inválida.");
                return r;
            }
            r.documentos.addNew();
            r.documentos["NR_NF"] = db::Valor(numero(celula(n, l, 1)));
            r.documentos["DT_EMI_NF"] = db::Valor(*emi);
            r.documentos["VLR_NF"] = db::Valor(ValorExibidoOuZero(celula(n, l, 3)));
            r.documentos["PARC"] = db::Valor(parc);
            r.documentos.update();
        }
    }
    const ArrayGrade& i = *d.impostos;
    for (int l = i.LowerBound(1); l <= i.UpperBound(1); ++l) {
        const Decimal retido = ValorRetido(i, l);
        // The amount written is the one ValorRetido returned, so a row left out of the
        // validation's total is left out here too.
        if (retido <= Decimal(0)) continue;
        r.impostos.addNew();
        r.impostos["CD_IMP"] = db::Valor(numero(celula(i, l, 1)));
        r.impostos["VLR_BASE"] = db::Valor(ValorExibidoOuZero(celula(i, l, 3)));
        r.impostos["PERC_IMP"] = db::Valor(ValorExibidoOuZero(celula(i, l, 4)));
        r.impostos["VLR_IMP"] = db::Valor(retido);
        r.impostos.update();
    }
    // Adding records leaves each cursor on the last one, so the sets are rewound for whoever reads
    // them next; an empty set has no first record to move to.
    for (db::Recordset* rs : {&r.titulos, &r.despesas, &r.documentos, &r.impostos})
        if (rs->recordCount() > 0) rs->moveFirst();
    r.ok = true;
    return r;
}

// Returns the reason why a saved title may not be written again, or an empty text when nothing
// stands in the way. It shows no message itself. The title's own payments and orders are examined
// first, then those of its tax payables.
std::string ImpedimentoRegravacao(long cdFilial, long cdPgCred)
{
    // A title without a code has not been saved, so nothing can depend on it yet.
    if (cdPgCred <= 0) return "";
    const std::string titulo =
        "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + Sql(cdFilial) + " AND CD_PG_CRED = " + Sql(cdPgCred);
    const std::string motivo = "\r\nGravá-la de novo a tiraria das suas baixas e ordens de pagamento; "
                               "cancele-a ou estorne as baixas.";
    // One payment record is enough to refuse, whatever its amount.
    if (db::Recordset b = SelecionaFinanceiro("PG_DEB", "CD_DP_LANC", titulo, "", true);
        b.aberto() && !b.eof())
        return "Duplicata com baixa não pode ser gravada novamente." + motivo;
    if (db::Recordset o = SelecionaFinanceiro("PG_CRED_ORDEM_PGTO_STONE", "CD_PG_CRED_ORDEM",
                                              titulo + " AND SITUACAO = 1", "", true);
        o.aberto() && !o.eof())
        return "Duplicata com ordem de pagamento ativa não pode ser gravada novamente." + motivo;
    // The title's tax payables joined to a table keyed as PG_CRED (alias X).
    auto dosImpostos = [&](const char* tabela, const char* campos, const char* condicao, const char* ordem) {
        // V links the title to each tax payable made from it, and X is matched on that payable's
        // code, not the title's. The text in condicao is appended to the WHERE clause, so it has
        // to begin with " AND" or be empty.
        return SelecionaFinanceiro(
            std::string("PG_CRED_PG_CRED_IMP_RETIDO V INNER JOIN ") + tabela +
                " X ON V.CD_EMP = X.CD_EMP AND V.CD_FILIAL = X.CD_FILIAL AND V.CD_PG_CRED_IMP = X.CD_PG_CRED",
            campos,
            "V.CD_EMP = " + EmpSql() + " AND V.CD_FILIAL = " + Sql(cdFilial) +
                " AND V.CD_PG_CRED = " + Sql(cdPgCred) + condicao,
            ordem, true);
    };
    // A tax payable of it in an active order: the bank would settle a key the re-save deletes.
    if (db::Recordset o =
            dosImpostos("PG_CRED_ORDEM_PGTO_STONE", "X.CD_PG_CRED_ORDEM", " AND X.SITUACAO = 1", "");
        o.aberto() && !o.eof())
        return "Duplicata com imposto retido em ordem de pagamento ativa não pode ser gravada novamente." +
               motivo;
    // A tax payable sent to the bank or scheduled there: written again open, it could be paid twice.
    if (db::Recordset b =
            dosImpostos("PG_CRED", "X.NR_DP, X.PARC, X.STS_DP", " AND X.STS_DP IN (5, 6)", "X.NR_DP, X.PARC");
        b.aberto() && !b.eof())
        return "Duplicata com imposto retido aguardando o banco (duplicata " + b["NR_DP"].textoOu("") + "/" +
               zeros(b["PARC"].inteiroOu(0), 2) + ": " +
               SituacaoPorStatus(static_cast<int>(b["STS_DP"].inteiroOu(0))).legenda +
               ") não pode ser gravada novamente.";
    // No status is tested here: a tax payable with any payment record blocks the save.
    if (db::Recordset imp = dosImpostos("PG_DEB", "X.CD_PG_CRED", "", ""); imp.aberto() && !imp.eof())
        return "Duplicata com imposto retido já baixado não pode ser gravada novamente." + motivo;
    // Reached only after all five searches came back without a row.
    return "";
}

} // namespace ambrel
