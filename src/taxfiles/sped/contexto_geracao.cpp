// The generation context's per-file reset and the one way a writer appends a counted line.
#include "taxfiles/sped/contexto_geracao.h"

#include "platform/caminhos.h"
#include "platform/erro.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/kernel/tabelas_efd.h"

#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

namespace ambrel::fiscal {

namespace {

// Register counters of the electronic book's blocks A and B that ZeraContadores leaves: the SPED file
// never writes them and each of their writers sets its own counter to 0 when it starts.
constexpr std::array<std::string_view, 14> kContadoresProprios = {"A020", "A200", "A350", "A360", "B040",
                                                                  "B045", "B050", "B055", "B420", "B430",
                                                                  "B450", "B470", "B480", "B490"};

bool contadorProprio(std::string_view registro)
{
    for (std::string_view r : kContadoresProprios)
        if (r == registro) return true;
    return false;
}

// The limit is tested before the increment because overflowing a signed integer is undefined
// behaviour; on the throw the counter keeps its value. Callers pass copies of the context's
// counters, so a stop here leaves the context's own counts as they were.
void soma1(int32_t& contador, std::string_view nome)
{
    if (contador == std::numeric_limits<int32_t>::max())
        throw ErroSistema(kErroEstouro, "Estouro de capacidade no contador de linhas " + std::string(nome),
                          "escreveLinha");
    ++contador;
}

} // namespace

// Looks up with find rather than operator[], so asking about a block never written returns 0
// without adding an entry to the map, and the method can stay const.
int32_t ContextoGeracao::qtdLinBloco(char bloco) const
{
    auto it = mQtdLinBloco.find(bloco);
    return it == mQtdLinBloco.end() ? 0 : it->second;
}

// The map's std::less<> comparator lets find take the string_view directly, without building a
// std::string for each query.
int32_t ContextoGeracao::qtdReg(std::string_view registro) const
{
    auto it = mQtdReg.find(registro);
    return it == mQtdReg.end() ? 0 : it->second;
}

void ZeraContadores(ContextoGeracao& g)
{
    g.mQtdLinBloco.clear();
    std::erase_if(g.mQtdReg, [](const auto& par) { return !contadorProprio(par.first); });
    g.mVlIcmsStDare = Decimal();
    // This also empties the remembered document situation, so an adjustment line that came before
    // the new file's first C100 or D100 would count in neither total instead of inheriting the
    // previous file's last document.
    g.mAjustesDocumentos = {};
    // The XML flag belongs to the file: only the assembly of a file without export layout sets it.
    g.mGeraSpedXml = 0;
    // These sets describe lines of one file; a code left over from the previous file would pass
    // for one already declared or named in this one.
    g.mCodObs0460Escritos.clear();
    g.mObs0460Fixas.clear();
    g.mObsC195Escritas.clear();
    g.mUnidades0190.clear();
}

namespace {

// Keeps the E110 fields of the documents' adjustments in step with the lines the file holds.
void somaAjusteDocumento(ContextoGeracao::AjustesDocumentos& a, const Registro& r)
{
    const std::string& id = r.id();
    const std::vector<std::string>& c = r.campos();
    // Fields are indexed without the register id, so c[4] is the fifth field after it, COD_SIT.
    // The situation holds for the C197 or D197 lines that follow until the next header, which is
    // why a document's header must be written before its adjustments.
    if ((id == "C100" || id == "D100") && c.size() > 4) {
        a.codSitDocumento = c[4];
        return;
    }
    if ((id != "C197" && id != "D197") || c.size() < 6) return;
    const std::string& sit = a.codSitDocumento;
    // Only these three situations add to the totals. After a C100 with "00", a C197 whose c[5] is
    // "12,50" and whose code maps to Debito adds 12.50 to debitos; after one with "01" it adds
    // nothing.
    if (sit != "00" && sit != "06" && sit != "08") return;
    // A value that cannot be read as a number adds zero and does not stop the file.
    const Decimal v = Decimal::deTextoBr(c[5]).value_or(Decimal());
    switch (ParcelaDoAjusteE110(c[0])) {
    case ParcelaAjuste::Debito: a.debitos += v; break;
    case ParcelaAjuste::Credito: a.creditos += v; break;
    case ParcelaAjuste::Deducao:
    case ParcelaAjuste::Nenhuma: break;
    }
}

} // namespace

void escreveLinha(ContextoGeracao& g, const Registro& original)
{
    escreveLinha(g, original, {});
}

namespace {

// The register as the file's layout takes it (see escreveLinha).
Registro noLeiaute(const ContextoGeracao& g, const Registro& original, std::string_view documento)
{
    // Works on a copy, so cutting a text to its field size never changes the caller's register.
    Registro registro = original;
    if (g.mTamanhosLeiauteEfd && !CabeNoLeiaute(original, g.mCodVersao))
        AplicaTamanhosLeiaute(registro, g.mCodVersao, g.mFilialAtual, documento);
    return registro;
}

void exigeArquivo(const ContextoGeracao& g, const Registro& registro)
{
    if (!g.mNumArquivo)
        throw ErroSistema(kErroArquivoNaoAberto,
                          "Nenhum arquivo aberto para gravar o registro " + registro.id(), "escreveLinha");
}

} // namespace

void escreveLinha(ContextoGeracao& g, const Registro& original, std::string_view documento)
{
    // The copy is made only when some field does not fit; otherwise the caller's register is
    // written directly, sparing a copy on nearly every line.
    std::optional<Registro> ajustado;
    if (g.mTamanhosLeiauteEfd && !CabeNoLeiaute(original, g.mCodVersao))
        ajustado = noLeiaute(g, original, documento);
    const Registro& registro = ajustado ? *ajustado : original;
    exigeArquivo(g, registro);
    // Both counters are checked before anything is written, so a line is either written and counted
    // or neither.
    int32_t reg = g.qtdReg(registro.id());
    int32_t bloco = g.qtdLinBloco(registro.bloco());
    soma1(reg, registro.id());
    soma1(bloco, std::string(1, registro.bloco()));
    g.mUltimaLinha = registro.linha();
    g.mNumArquivo->escreve(registro, g.mUltimaLinha);
    g.mQtdReg[registro.id()] = reg;
    g.mQtdLinBloco[registro.bloco()] = bloco;
    // Uses the register after the layout sizes were applied and after the write succeeded, so the
    // totals follow what the file holds.
    somaAjusteDocumento(g.mAjustesDocumentos, registro);
    if (registro.id() == "C195" && !registro.campos().empty())
        g.mObsC195Escritas.insert(registro.campos().front());
}

void insereLinhas(ContextoGeracao& g, long posicao, const std::vector<Registro>& originais)
{
    std::vector<Registro> registros;
    std::map<std::string, int32_t, std::less<>> qtdReg;
    std::map<char, int32_t> qtdBloco;
    for (const Registro& original : originais) {
        registros.push_back(noLeiaute(g, original, {}));
        const Registro& r = registros.back();
        exigeArquivo(g, r);
        // The first line of a register id starts from the context's count and later ones continue
        // from the local count: with 10 C190 lines written, inserting two gives 11, then 12. The
        // context receives the final numbers only after the insertion, so an error before that
        // leaves its counters unchanged.
        auto reg = qtdReg.try_emplace(r.id(), g.qtdReg(r.id())).first;
        auto bloco = qtdBloco.try_emplace(r.bloco(), g.qtdLinBloco(r.bloco())).first;
        soma1(reg->second, r.id());
        soma1(bloco->second, std::string(1, r.bloco()));
    }
    // An empty list returns here without needing an open file.
    if (registros.empty()) return;
    g.mNumArquivo->insere(posicao, registros);
    for (const auto& [id, n] : qtdReg)
        g.mQtdReg[id] = n;
    for (const auto& [b, n] : qtdBloco)
        g.mQtdLinBloco[b] = n;
}

void reescreveLinha(ContextoGeracao& g, long posicao, const Registro& original, std::string_view documento)
{
    const Registro registro = noLeiaute(g, original, documento);
    exigeArquivo(g, registro);
    g.mNumArquivo->reescreve(posicao, registro);
}

ArquivoDaGeracao::ArquivoDaGeracao(ContextoGeracao& g, ArquivoFiscal& arquivo) : g_(g)
{
    g.mNumArquivo = &arquivo;
    g.mCaminhoArquivo = arquivo.destino().string();
}

ArquivoDaGeracao::~ArquivoDaGeracao()
{
    // Sets null rather than restoring an earlier file, so these scopes must not be nested on one
    // context. The path in mCaminhoArquivo remains readable afterwards.
    g_.mNumArquivo = nullptr;
}

void ArquivoConcluido(ContextoGeracao& g, const ArquivoFiscal& arquivo, const std::string& filiais,
                      TelaGeracao& tela)
{
    const ListaDeAvisos avisos = arquivo.listaDeAvisos();
    if (avisos.avisos > 0) g.mAdvertencias.push_back(avisos);
    tela.LBL_STATUS(StatusConcluido("Exportação da(s) Filial(is) " + filiais, {avisos}));
}

void ApagaLogDifal()
{
    const std::filesystem::path log = MapeiaCaminhoWindows("c:\\LogDIFAL.txt");
    std::error_code ec;
    // With the error_code overload a log that does not exist is not an error, so only a failed
    // deletion reaches the throw.
    std::filesystem::remove(log, ec);
    if (ec) throw ErroSistema(75, "Não foi possível excluir " + log.string());
}

void mostraStatus(ContextoGeracao& g, const std::string& texto)
{
    if (g.mTela) g.mTela->LBL_STATUS(texto);
}

void iniciaProgresso(ContextoGeracao& g, long maximo)
{
    if (g.mTela) g.mTela->iniciaProgresso(maximo);
}

void avancaProgresso(ContextoGeracao& g)
{
    if (g.mTela) g.mTela->avancaProgresso();
}

void zeraProgresso(ContextoGeracao& g)
{
    if (g.mTela) g.mTela->zeraProgresso();
}

} // namespace ambrel::fiscal
