/*
 * Turns the text of an import file into accepted titles and critique rows, storing nothing itself.
 * A line is split into fields, the fields are parsed, the supplier and branch are looked up, and
 * the title is accepted when no check has objected. The lookups arrive as functions, so the
 * reading does not depend on a database; ConsultasImportacaoBanco supplies the set that runs SQL.
 * The result's line counter rises only once a line is finished, and both the line numbering and
 * the recovery from a failed lookup rely on that.
 */
#include "payables/screens/pg_cred_importacao.h"

#include <cstdint>

#include <map>
#include <tuple>

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "payables/engines/bloqueios.h"
#include "payables/engines/comum.h"
#include "platform/db/recordset.h"
#include "platform/encoding.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// There is always one field more than there are separators: "a;b;" gives "a", "b" and an empty
// third, and an empty line gives one empty field. Quotes have no special meaning, so a ";" typed
// inside the note ends the note there.
std::vector<std::string> Campos(std::string_view linha)
{
    std::vector<std::string> campos;
    size_t inicio = 0;
    for (;;) {
        size_t fim = linha.find(';', inicio);
        campos.push_back(Apara(linha.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio)));
        if (fim == std::string_view::npos) break;
        inicio = fim + 1;
    }
    return campos;
}

// A line with ";" and any field filled is a title to read (a blank supplier or number is critiqued).
bool LinhaTomada(std::string_view linha, const std::vector<std::string>& campos)
{
    // A line skipped here, such as a blank one or ";;;", leaves no critique but still counts in
    // the line numbering.
    if (Apara(linha).empty() || campos.size() < 2) return false;
    for (const std::string& c : campos)
        if (!c.empty()) return true;
    return false;
}

// A day/month/year date: two "/", a valid calendar day and a four-figure year from 1900.
std::optional<DataHora> LeDataImportacao(const std::string& texto)
{
    size_t barras = 0;
    for (char c : texto)
        barras += c == '/';
    if (barras != 2) return std::nullopt;
    // The year is measured on the text after the last "/", so "01/02/24" is refused before any
    // parsing could pick a century for it.
    const std::string ano = texto.substr(texto.rfind('/') + 1);
    if (ano.size() != 4) return std::nullopt;
    auto d = DataHora::deTextoBr(texto);
    if (!d || !d->valida() || d->ano < 1900) return std::nullopt;
    return d->soData();
}

} // namespace

std::string FormaConsultaCnpj(std::string_view texto)
{
    // Punctuation is dropped before the length is tested, so "12.345.678/0001-95" and
    // "12345678000195" give the same form.
    std::string d = ExtraiDigitos(texto);
    if (d.size() == 11) return d.substr(0, 9) + "-" + d.substr(9);
    if (d.size() == 14) return d.substr(0, 8) + "/" + d.substr(8, 4) + "-" + d.substr(12);
    return std::string(texto);
}

std::optional<Decimal> LeValorImportacao(std::string_view texto)
{
    std::string t = Apara(texto);
    // Empty is a valid zero, which lets the fee and the discount stay blank; a blank title value
    // is refused later by the test for an amount above zero.
    if (t.empty()) return Decimal();
    size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    size_t digitos = 0, marcas = 0;
    for (size_t j = i; j < t.size(); ++j) {
        if (t[j] >= '0' && t[j] <= '9')
            ++digitos;
        else if (t[j] == '.' || t[j] == ',')
            t[j] = '.', ++marcas;
        else
            return std::nullopt;
    }
    // A second mark refuses the text, so an amount with a thousands separator such as "1.234,56"
    // is no number here.
    if (digitos == 0 || marcas > 1) return std::nullopt;
    // Both ends are completed so that a digit stands on each side of the mark: "-,5" has become
    // "-.5" and now gives "-0.5", and "12," gives "12.0". At least one digit exists by now, so
    // t[i] is within the text.
    if (t[i] == '.') t.insert(i, "0");
    if (t.back() == '.') t += '0';
    return Decimal::deTexto(t);
}

std::optional<std::string> NumeroTituloGravado(std::string_view digitos)
{
    std::string d = ExtraiDigitos(digitos);
    if (d.empty()) return std::nullopt;
    size_t p = d.find_first_not_of('0');
    // A number made only of zeros is kept as "0" rather than becoming empty.
    d = p == std::string::npos ? "0" : d.substr(p);
    // The length test must come first: it limits the text to ten digits, which stoll can hold.
    // "2147483647" passes and "2147483648" is refused.
    if (d.size() > 10 || std::stoll(d) > INT32_MAX) return std::nullopt;
    return d;
}

std::vector<std::string_view> LinhasArquivoImportacao(std::string_view bytes)
{
    // The views point into the caller's bytes, which must outlive them. A line end at the close of
    // the file adds no empty line after it.
    std::vector<std::string_view> linhas;
    size_t inicio = 0;
    while (inicio < bytes.size()) {
        size_t fim = bytes.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos) {
            linhas.push_back(bytes.substr(inicio));
            break;
        }
        linhas.push_back(bytes.substr(inicio, fim - inicio));
        inicio = fim + 1;
        // CR LF counts as one line end; without this step each such pair would add an empty line
        // and shift the numbers shown in the critiques.
        if (bytes[fim] == '\r' && inicio < bytes.size() && bytes[inicio] == '\n') ++inicio;
    }
    return linhas;
}

namespace {

// UTF-8 only when the bytes are valid UTF-8 and hold a character beyond ASCII; else Windows-1252.
bool arquivoUtf8(std::string_view bytes)
{
    // The first byte beyond ASCII settles the answer for the whole text. Pure ASCII gives false,
    // which is harmless because it reads the same in Windows-1252.
    for (unsigned char c : bytes)
        if (c >= 0x80) return enc::utf8Valido(bytes);
    return false;
}

// Results go into the caller's r as they are found, so the rows already read survive when a lookup
// throws.
void leLinhas(std::string_view bytes, const ConsultasImportacao& consultas,
              const std::function<void(int linha, int total)>& progresso, LeituraImportacao& r)
{
    const auto linhas = LinhasArquivoImportacao(bytes);
    const int total = static_cast<int>(linhas.size());
    const bool utf8 = arquivoUtf8(bytes);
    // The first line of each supplier, branch and stored number.
    std::map<std::tuple<int, int, std::string>, int> primeiras;
    for (std::string_view bruta : linhas) {
        const int numero = r.linhas + 1;
        const std::string linha = utf8 ? std::string(bruta) : enc::deCp1252(bruta);
        const auto campos = Campos(linha);
        if (LinhaTomada(linha, campos)) {
            // Returning here leaves r.linhas at the previous line, and the progress callback is
            // not called for this one.
            if (campos.size() < 8) {
                r.erro = "Linha " + std::to_string(numero) + ": o registro deve ter ao menos oito campos.";
                return;
            }
            CriticaImportacao c;
            c.linha = numero;
            c.titulo = ExtraiDigitos(campos[1]);
            c.emissao = campos[2];
            c.vencimento = campos[3];
            const auto valor = LeValorImportacao(campos[4]), tarifa = LeValorImportacao(campos[5]),
                       desconto = LeValorImportacao(campos[6]);
            // An amount that cannot be read shows as 0 in the critique row; the optional itself is
            // kept for the tests below, which must tell unreadable from zero.
            c.valor = valor.value_or(Decimal());
            c.tarifa = tarifa.value_or(Decimal());
            c.desconto = desconto.value_or(Decimal());
            c.cnpjFilial = campos[7];
            c.observacao = campos.size() > 8 ? campos[8] : std::string();

            std::string origem = ExtraiDigitos(campos[0]);
            c.cnpjOrigem = FormaConsultaCnpj(origem);
            std::string nome;
            bool aceito = true;
            // Each failed check adds its own row, a copy of c as it stands at that moment, so one
            // line can give several critiques. The checks go on after a failure.
            auto critica = [&](const std::string& texto) {
                c.critica = texto;
                r.criticas.push_back(c);
                aceito = false;
            };
            int fornecedor = consultas.fornecedor(c.cnpjOrigem, origem, nome);
            if (fornecedor == 0) critica("Fornecedor não identificado");
            std::string formaFilial = FormaConsultaCnpj(c.cnpjFilial);
            int filial = consultas.filial(formaFilial, ExtraiDigitos(c.cnpjFilial));
            c.cnpjFilial = formaFilial;
            if (filial == 0) critica("Filial destino não identificada");
            auto gravado = NumeroTituloGravado(c.titulo);
            if (!gravado) critica("Número do título inválido");
            auto emissao = LeDataImportacao(c.emissao);
            if (!emissao) critica("Data de emissão inválida");
            auto vencimento = LeDataImportacao(c.vencimento);
            if (!vencimento) critica("Data de vencimento inválida");
            if (!valor || c.valor <= Decimal()) critica("Valor do título inválido");
            if (!tarifa || c.tarifa.negativo()) critica("Valor da tarifa inválido");
            if (!desconto || c.desconto.negativo()) critica("Valor do desconto inválido");
            if (emissao && vencimento && *vencimento < *emissao)
                critica("Data de vencimento da duplicata menor que a data de emissão da mesma.");
            if (fornecedor != 0 && filial != 0 && gravado) {
                const auto [primeira, nova] = primeiras.try_emplace({fornecedor, filial, *gravado}, numero);
                if (!nova)
                    critica("Título repetido no arquivo: o mesmo da linha " +
                            std::to_string(primeira->second));
            }
            if (filial != 0 && emissao && vencimento && consultas.regrasTitulo)
                for (const std::string& m : consultas.regrasTitulo(filial, *emissao, *vencimento))
                    critica(m);
            // The stored titles are queried only for a line with no critique so far, which also
            // guarantees that gravado and both dates hold values when they are dereferenced here
            // and below.
            if (aceito && consultas.existeTitulo(filial, *gravado, fornecedor))
                critica("Titulo já existente para este fornecedor");
            if (aceito)
                r.aceitos.push_back({numero, filial, fornecedor, Apara(nome), c.titulo, *gravado, *emissao,
                                     *vencimento, c.valor, c.tarifa, c.desconto, c.observacao});
        }
        // This must stay after all the lookups of the line: the error handling takes r.linhas + 1
        // as the line that failed.
        r.linhas = numero;
        if (progresso) progresso(numero, total);
    }
}

} // namespace

LeituraImportacao LeArquivoTitulos(std::string_view bytes, const ConsultasImportacao& consultas,
                                   const std::function<void(int linha, int total)>& progresso)
{
    LeituraImportacao r;
    try {
        leLinhas(bytes, consultas, progresso, r);
    } catch (const ErroSistema& e) {
        // A failing lookup stops the reading at its line, whose own critique rows go with it; the
        // lines before it stay.
        const int numero = r.linhas + 1;
        while (!r.criticas.empty() && r.criticas.back().linha == numero)
            r.criticas.pop_back();
        r.erro = "Linha " + std::to_string(numero) + ": " + e.descricao();
        r.numeroErro = e.numero();
    }
    return r;
}

ConsultasImportacao ConsultasImportacaoBanco(int empresa)
{
    // The company code is captured by value in the lambdas, so they stay usable after this
    // function returns.
    const std::string emp = std::to_string(empresa);
    auto porDigitos = [](const std::string& coluna, const std::string& forma, const std::string& digitos) {
        return "(" + coluna + " = " + TextoSql(forma) + " OR " + coluna + " = " + TextoSql(digitos) + ")";
    };
    ConsultasImportacao c;
    // A text without digits finds nothing: it would match a register whose number is blank.
    c.fornecedor = [emp, porDigitos](const std::string& forma, const std::string& digitos,
                                     std::string& nome) {
        if (digitos.empty()) return 0;
        // When several suppliers of the company share the number, the lowest code is taken.
        db::Recordset rs =
            AbreConsulta("SELECT CD_FORN, RZ_FORN FROM PG_FORN WHERE CD_EMP = " + emp + " AND " +
                         porDigitos("CGC_CPF", forma, digitos) + " ORDER BY CD_FORN");
        if (rs.eof()) return 0;
        nome = rs["RZ_FORN"].textoOu("");
        return static_cast<int>(rs["CD_FORN"].inteiro());
    };
    // The branch register keeps its CNPJ with full punctuation: it is also compared by its digits.
    c.filial = [emp, porDigitos](const std::string& forma, const std::string& digitos) {
        if (digitos.empty()) return 0;
        // The nested REPLACE strips the stored punctuation: "12.345.678/0001-95" becomes
        // "12345678000195" and matches the bare digits.
        db::Recordset rs = AbreConsulta("SELECT CD_FILIAL FROM PRC_FILIAL WHERE CD_EMP = " + emp + " AND (" +
                                        porDigitos("CGC", forma, digitos) +
                                        " OR REPLACE(REPLACE(REPLACE(CGC, '.', ''), '/', ''), '-', '') = " +
                                        TextoSql(digitos) + ") ORDER BY CD_FILIAL");
        return rs.eof() ? 0 : static_cast<int>(rs["CD_FILIAL"].inteiro());
    };
    c.existeTitulo = [emp](int filial, const std::string& numero, int fornecedor) {
        // The query sets no condition on the title's status, so any stored row with this branch,
        // number and supplier counts.
        db::Recordset rs = AbreConsulta(
            "SELECT 1 FROM PG_CRED WHERE CD_EMP = " + emp + " AND CD_FILIAL = " + std::to_string(filial) +
            " AND NR_TIT = " + TextoSql(numero) + " AND CD_FORN = " + std::to_string(fornecedor));
        return !rs.eof();
    };
    // What the title screen refuses on a save, each rule on its own, without a message box.
    c.regrasTitulo = [emp](int filial, const DataHora& emissao, const DataHora& vencimento) {
        // The broken rules are collected rather than stopping at the first, and the reader turns
        // each message into a critique row.
        std::vector<std::string> m;
        const std::string e = emissao.textoBr();
        if (ExisteExportacaoFiscal(filial, e, 0, -1, "", false))
            m.push_back("Data com exportação fiscal já realizada.");
        if (ExisteExportacaoFiscal(filial, e, 1, -1, "", false))
            m.push_back("Data com exportação contábil já realizada.");
        if (ExisteBloqueioConciliacao(e)) m.push_back("Data com fechamento de conciliação bancária.");
        if (ExisteBloqueioVencimento(vencimento.textoBr(), false))
            m.push_back("Data com fechamento de contas a pagar.");
        const auto permite =
            Decimal::deTexto(Apara(BuscaConfiguracao(kFormSettingsFinanceiro, "FLAG_PERMITE_DT_VENC_MAIOR")));
        // A missing setting, or one up to 500, keeps the limit; a higher one lifts it altogether
        // instead of becoming the new limit. Exactly 500 days passes: for an issue date of
        // 01/01/2023, 15/05/2024 is accepted and 16/05/2024 refused.
        if ((!permite || *permite <= Decimal(500)) && vencimento.diasEpoca() - emissao.diasEpoca() > 500)
            m.push_back(
                "Vencimento da duplicata superior à 500 dias, Entre em contato com o setor financeiro.");
        // The user code is read from the global at each call, while the company was fixed when the
        // lookups were built.
        db::Recordset usuario = AbreConsulta("SELECT CD_FILIAL FROM GLB_USU_FILIAL WHERE CD_EMP = " + emp +
                                             " AND CD_FILIAL = " + std::to_string(filial) +
                                             " AND CD_USU = " + std::to_string(gCodUsuario));
        if (usuario.eof()) m.push_back("Usuário não autorizado a efetuar lançamentos na filial solicitada!");
        return m;
    };
    return c;
}

} // namespace ambrel
