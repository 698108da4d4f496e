// Shared pieces of the block C and D document writers.
#include "taxfiles/sped/blockC/documentos_c.h"

#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"

#include <algorithm>
#include <tuple>

namespace ambrel::fiscal {

// Gives the document writers their common tools: keys and row positions for matching recordsets,
// readable document names, strict readers of column values, and a merger of analytic lines. The
// strict readers take the column and document names along with the value, so a null stops the
// generation with a message that says where it was found. The merger is used in two phases:
// acrescenta folds each line into the one with the same CST, CFOP and rate, then retira hands over
// the sorted result and leaves the merger empty.
std::string ChaveDocumento(long long empresa, long long filial, long long documento)
{
    return std::to_string(empresa) + "-" + std::to_string(filial) + "-" + std::to_string(documento);
}

// Reads the whole recordset once and leaves it back on its first row. Positions count from 1, so
// keys A, B, A give A the positions 1 and 3, and B the position 2. They hold only while the
// recordset keeps this row order. Null keys are filed under the empty text.
IndiceChaves::IndiceChaves(db::Recordset& rs, std::string_view coluna)
{
    long posicao = 1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++posicao)
        posicoes_[rs[coluna].textoOu("")].push_back(posicao);
    rs.moveFirst();
}

const std::vector<long>& IndiceChaves::posicoes(std::string_view chave) const
{
    // One shared empty list answers every unknown key, so the returned reference stays valid and
    // the lookup adds nothing to the index.
    static const std::vector<long> nenhuma;
    auto it = posicoes_.find(std::string(chave));
    return it == posicoes_.end() ? nenhuma : it->second;
}

std::string NomeDocumentoNumerado(std::string_view tipo, std::string_view numero, std::string_view serie,
                                  std::string_view filial)
{
    std::string nome(tipo);
    // Type "NF", number 12, series 1 and branch 3 give "NF 12 série 1 da filial 3". Without a
    // number the name says so, and an empty series is left out.
    nome += numero.empty() ? std::string(" sem número") : " " + std::string(numero);
    if (!serie.empty()) nome += " série " + std::string(serie);
    return nome + " da filial " + std::string(filial);
}

std::string NomeDocumentoNumerado(std::string_view tipo, const db::Leitor& rs)
{
    // The series is optional in the query, so its presence is tested before it is read; NR_DOC and
    // CD_FILIAL are read without such a test.
    const std::string serie = rs.temCampo("SERIE") ? Texto(rs["SERIE"].textoOu("")).aparado().str() : "";
    return NomeDocumentoNumerado(tipo, Texto(rs["NR_DOC"].textoOu("")).aparado().str(), serie,
                                 rs["CD_FILIAL"].textoOu(""));
}

std::string ModeloDocumento(std::string_view codMod)
{
    std::string modelo = Apara(codMod);
    for (char& c : modelo)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // An empty model returns as it is, so formataCodigo never turns a missing model into a code.
    return modelo.empty() ? modelo : formataCodigo(modelo, "00");
}

namespace {

ErroSistema erroNulo(std::string_view coluna, std::string_view documento)
{
    return ErroSistema(kErroValorNulo, "Valor nulo na coluna " + std::string(coluna) + " do documento " +
                                           std::string(documento) + ": o arquivo não pode ser gerado.");
}

// Runs a conversion of a column's value, naming the column and the document in its error.
template <class F> auto comLocal(std::string_view coluna, std::string_view documento, F f) -> decltype(f())
{
    try {
        return f();
    } catch (const ErroSistema& e) {
        // Keeps the original error number and origin and only extends the description, so callers
        // that test the number still work. Other exception types pass through unchanged.
        throw ErroSistema(e.numero(), e.descricao() + " (coluna " + std::string(coluna) + " do documento " +
                                          std::string(documento) + ")",
                          e.origem());
    }
}

} // namespace

db::Valor MontanteLido(const db::Campo& c)
{
    return c.valor();
}

Decimal ValorExigido(const db::Campo& c, std::string_view coluna, std::string_view documento)
{
    return ValorExigido(MontanteLido(c), coluna, documento);
}

Decimal ValorExigido(const db::Valor& v, std::string_view coluna, std::string_view documento)
{
    // Null is tested before converting, so it gets its own message and error number rather than a
    // conversion error.
    if (v.nulo()) throw erroNulo(coluna, documento);
    return comLocal(coluna, documento, [&] { return v.decimal(); });
}

DataHora DataExigida(const db::Valor& v, std::string_view coluna, std::string_view documento)
{
    if (v.nulo()) throw erroNulo(coluna, documento);
    return comLocal(coluna, documento, [&] { return v.dataHora(); });
}

std::string TextoExigido(const db::Valor& v, std::string_view coluna, std::string_view documento)
{
    // Only null is refused; an empty text passes.
    if (v.nulo()) throw erroNulo(coluna, documento);
    return v.texto();
}

const Decimal& ExigeAliquota(const Decimal& aliquota, std::string_view coluna, std::string_view documento)
{
    // Both ends are accepted: 0 and 100 pass, while -0.01 and 100.01 throw. The result is the
    // caller's own object, so it must not be kept by reference when a temporary was passed.
    if (aliquota.negativo() || aliquota > Decimal(100))
        throw ErroSistema(kErroBancoDados, "Alíquota " + formataNumero(aliquota) + " na coluna " + std::string(coluna) +
                                               " do documento " + std::string(documento) +
                                               ": uma alíquota de ICMS vai de 0 a 100. O arquivo não pode ser gerado.");
    return aliquota;
}

Decimal AliquotaExigida(const db::Valor& v, std::string_view coluna, std::string_view documento)
{
    // Returning by value copies the rate before the temporary from ValorExigido is destroyed.
    return ExigeAliquota(ValorExigido(v, coluna, documento), coluna, documento);
}

long long FlagNuloZero(const db::Valor& v)
{
    return v.nulo() ? 0 : v.decimal().paraInteiro();
}

void ExigeDataPeriodo(const db::Valor& v, std::string_view coluna, std::string_view documento)
{
    (void)DataExigida(v, coluna, documento);
}

std::string ValorAnalitico::texto() const
{
    // A literal zero prints as a bare "0" whatever valor holds; everything else goes through
    // formataValor.
    return zeroLiteral ? "0" : formataValor(valor);
}

std::string TextoAliquota(const Decimal& aliquota)
{
    // Rounds to the same two places as acrescenta, so lines that merge also print the same rate.
    return formataNumero(aliquota.arredondado(2));
}

void MescladorAnalitico::acrescenta(LinhaAnalitica linha)
{
    // Rounding has to come before the comparison: 18.001 and 18.004 both become 18.00 and share
    // one line, where unrounded they would stay apart.
    linha.aliquota = linha.aliquota.arredondado(2);
    for (LinhaAnalitica& l : linhas_) {
        if (l.cst != linha.cst || l.cfop != linha.cfop || l.aliquota != linha.aliquota) continue;
        for (size_t i = 0; i < linha.valores.size(); ++i) {
            // Lists of different lengths are allowed; values beyond the end of the stored line are
            // appended as they come.
            if (i >= l.valores.size()) {
                l.valores.push_back(linha.valores[i]);
                continue;
            }
            ValorAnalitico& a = l.valores[i];
            a.valor += linha.valores[i].valor;
            // The bare "0" survives only if both sides carry it; one ordinary value, even of zero,
            // makes the sum print formatted.
            a.zeroLiteral = a.zeroLiteral && linha.valores[i].zeroLiteral;
        }
        return;
    }
    linhas_.push_back(std::move(linha));
}

std::vector<LinhaAnalitica> MescladorAnalitico::retira()
{
    std::vector<LinhaAnalitica> r = std::move(linhas_);
    // A moved-from vector has no guaranteed content, so clearing it lets the merger start the next
    // document empty.
    linhas_.clear();
    std::stable_sort(r.begin(), r.end(), [](const LinhaAnalitica& a, const LinhaAnalitica& b) {
        return std::tie(a.cst, a.cfop, a.aliquota) < std::tie(b.cst, b.cfop, b.aliquota);
    });
    return r;
}

} // namespace ambrel::fiscal
