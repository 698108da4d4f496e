// The electronic-book file assembler.
#include "taxfiles/livro/livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/caminhos.h"
#include "taxfiles/livro/bloco0_livro.h"
#include "taxfiles/livro/blocos_livro.h"
#include "taxfiles/livro/datas_periodo_livro.h"
#include "taxfiles/livro/documentos_lidos_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/bloco9.h"

#include <cstdio>

namespace ambrel::fiscal {

namespace {

// A Windows path, passed through MapeiaCaminhoWindows before the file is opened.
constexpr const char* kPastaLivro = "C:\\LIVRO_FISCAL";

// Writes blocks A and B in file order. B420 and B430 receive only the context, so whatever they
// total must already be in it when they run; keep them after the document and coupon records.
void blocosAeBComConteudo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                          const std::string& dt1, const std::string& dt2, TelaGeracao& tela)
{
    const std::string municipio = g.mCodMunicipioFilial;
    LinhaLivro(g, "A001", {"0", municipio});
    GeraReg_Livro_A020_NotaFiscalServico(g, o, filiais, municipio, tela);
    GeraReg_Livro_A350_CuponsServico(g, o, filiais, tela);
    FechaBlocoLivro(g, 'A');

    GeraReg_Livro_B001_Abertura(g, 0, municipio);
    GeraReg_Livro_B020_MovimentoFiscal_Entrada(g, o, filiais, municipio, tela);
    GeraReg_Livro_B040_ReducaoZ(g, o, filiais, tela);
    GeraReg_Livro_B050_ReducaoZ(g, o, filiais, tela);
    LinhaLivro(g, "B400", {dt1, dt2, "0"});
    GeraReg_Livro_B420_Valores_Aliquota(g);
    GeraReg_Livro_B430_Valores_CFPS(g);
    GeraReg_Livro_B440_Valores_Retidos(g, o, filiais, tela);
    GeraReg_Livro_B470_Saldos(g, o, filiais, tela);
    GeraReg_Livro_B480_Valores_Recolher_Municipios(g, o, filiais, municipio, tela);
    GeraReg_Livro_B490_Obrigacoes_Recolher(g, o, municipio, filiais, tela);
    FechaBlocoLivro(g, 'B');
}

// Runs the checks, then creates the totals, then writes the blocks in the order of the file. Each
// writer appends to the same open file, so moving a call moves its records.
void corpoComMovimento(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                       TelaGeracao& tela)
{
    const std::string dt1 = DataLivro(o.MSK_DT1);
    const std::string dt2 = DataLivro(o.MSK_DT2);

    // The checks come before the first record, so data that cannot be written stops the run early.
    // The last of the four calls only warns.
    VerificaDatasPeriodoLivro(o, filiais);
    ExigeApuracaoDoPeriodoLivro(o, filiais);
    ExigeDocumentosLidosLivro(o, filiais);
    AvisaDocumentosSemApuracaoLivro(g, o, filiais);
    // Must precede block E, where E100 adds each analysis row to these totals.
    CriaRecordsets_Totais_Livro(g);
    GeraReg_Livro_0000_Abertura(g, o, g.mFilialAtual);
    GeraReg_Livro_0100_Contabilista(g);
    GeraReg_Livro_0150_Participantes(g, o, filiais, tela);
    // read before 0200, which declares their items
    const std::vector<ItemInventarioLivro> inventario =
        o.CHK_INVENT ? LeItensInventarioLivro(filiais, g.mDataInventario) : std::vector<ItemInventarioLivro>();
    GeraReg_Livro_0200_Produtos(g, o, filiais, tela);
    GeraReg_Livro_0400_NaturezaOp(g, o, filiais, tela);
    GeraReg_Livro_0450_Informacao_Complementar(g, o, filiais, tela);
    FechaBlocoLivro(g, '0');

    // With CHK_GERAR_ISS set the query is skipped and blocks A and B go out without content, even
    // if there is ISS movement.
    if (!o.CHK_GERAR_ISS && ExisteMovimentoISS(o, filiais))
        blocosAeBComConteudo(g, o, filiais, dt1, dt2, tela);
    else
        BlocosAeBSemConteudo(g, dt1, dt2);

    LinhaLivro(g, "C001", {"0"});
    GeraReg_Livro_C020_DocumentoFiscal(g, o, filiais, 0, tela);
    GeraReg_Livro_C020_DocumentoFiscal(g, o, filiais, 1, tela);
    GeraReg_Livro_C600_CuponsFiscais_Icms(g, o, filiais, tela);
    GeraReg_Livro_C700_NF_EnergiaEletrica(g, o, filiais, tela);
    FechaBlocoLivro(g, 'C');

    // Block D is fixed and its closing count includes itself: D001 and D990 make 2.
    LinhaLivro(g, "D001", {"1"});
    LinhaLivro(g, "D990", {"2"});

    LinhaLivro(g, "E001", {"0"});
    GeraReg_Livro_E020_LancamentoFiscal(g, o, filiais, 0, tela);
    GeraReg_Livro_E020_LancamentoFiscal(g, o, filiais, 1, tela);
    GeraReg_Livro_E080_MapaResumo(g, o, filiais, tela);
    GeraReg_Livro_E100_LancamentoFiscalEnergia(g, o, filiais, tela);
    // The totals by CFOP and by UF are written only after E020, E080 and E100. E100 is still
    // adding to them until it returns, so an earlier E310 or E320 would miss the electricity
    // amounts.
    LinhaLivro(g, "E300", {dt1, dt2});
    GeraReg_Livro_E310_ValoresCfop(g, o, filiais, tela);
    GeraReg_Livro_E320_ValoresUf(g, o, filiais, tela);
    GeraReg_Livro_E330_Totalizadores(g, o, filiais, tela);
    GeraReg_Livro_E340_Ajustes(g, o, filiais, tela);
    GeraReg_Livro_E360_Apuracao(g, o, filiais, tela);
    FechaBlocoLivro(g, 'E');

    if (o.CHK_INVENT) {
        // Uses the list read before 0200 instead of querying the inventory again.
        GeraReg_Livro_Bloco_H(g, inventario);
    } else {
        // Without inventory the block is still present, and its count of 3 covers H001, H020 and
        // H990. A line added here must change that number.
        LinhaLivro(g, "H001", {"1"});
        LinhaLivro(g, "H020", {dt2, ""});
        LinhaLivro(g, "H990", {"3"});
    }

    LinhaLivro(g, "8001", {"1", g.mUfFilial});
    LinhaLivro(g, "8990", {"2"});

    // Closes the file from the context alone, so every other block has to be written by now.
    GeraReg_Livro_9900_Totalizadores(g);
    GeraReg_Sped_9999_Encerramento(g);
}

} // namespace

// Branch 1 for March 2024 gives Filial_001_01-03-2024_a_31-03-2024.txt. The name carries the
// current branch even when the file covers several, and the same branch and period lead to the
// same path.
std::string CaminhoArquivoLivro(const ContextoGeracao& g, const OpcoesGeracao& o)
{
    return std::string(kPastaLivro) + "\\Filial_" + formataCodigo(g.mFilialAtual, "000") + "_" +
           LeData(o.MSK_DT1).formata("dd-mm-yyyy") + "_a_" + LeData(o.MSK_DT2).formata("dd-mm-yyyy") + ".txt";
}

// Each part yields the company code if it finds a row and 0 if not, because MAX without GROUP BY
// returns a row even over nothing. For company 3 with movement only in V_MAPARESUMO, the parts
// give 0, 0 and 3, and the outer MAX gives 3.
std::string SqlExisteMovimentoISS(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string emp = std::to_string(gCodEmpresa);
    // each source a part a branch, each seeking its branch's period (a MAX over the parts is the MAX)
    auto parte = [&](const std::string& fonte, const char* data, const char* condicao) {
        return UniaoFiliaisSql(filiais, [&](const std::string& f) {
            return "DISTINCT COALESCE(MAX(CD_EMP), 0) AS EXISTE FROM " + fonte + " WHERE CD_EMP = " + emp +
                   " AND CD_FILIAL IN (" + FiliaisSql(f) + ") AND " + PeriodoSql(data, o) + condicao;
        });
    };
    return "SELECT MAX(EXISTE) AS EXISTE FROM (" +
           parte("V_SPED_EST_NF_SAI", "DT_ENT_SAI", " AND TP_MOV IN (32)") + " UNION ALL " +
           parte("V_SPED_EST_NF_ENT", "DT_ENT_SAI", " AND TP_MOV IN (32)") + " UNION ALL " +
           parte("V_MAPARESUMO", "DT_ECF", " AND TIPO_IMPOSTO = 1") + ") M";
}

bool ExisteMovimentoISS(const OpcoesGeracao& o, const std::string& filiais)
{
    db::Recordset rs = AbreConsulta(SqlExisteMovimentoISS(o, filiais), true);
    // A NULL counts as 0, hence as no movement.
    return !rs.eof() && rs["EXISTE"].inteiroOu(0) != 0;
}

// Replaces the four tables with new ones, so a context used for a second file does not carry over
// the first one's sums.
void CriaRecordsets_Totais_Livro(ContextoGeracao& g)
{
    g.mRsTotaisCfop = NovoTotaisCfop();
    g.mRsTotaisUf = NovoTotaisUf();
    g.mRsIssAliquota = NovoTotaisIssAliquota();
    g.mRsIssCfps = NovoTotaisIssCfps();
}

// Renewed apart from the four tables above, whose creation leaves this one untouched.
void CriaRecordset_Cfop_Aliquota(ContextoGeracao& g)
{
    g.mRsCfopAliquota = NovoTotaisCfopAliquota();
}

void GeraReg_Livro_B001_Abertura(ContextoGeracao& g, int indicador, const std::string& codMunicipio)
{
    // The 2 is the last index, not the number of fields: positions 0 to 2 are filled below.
    RedimensionaLinha(g, 2);
    g.mLinha[0] = "B001";
    g.mLinha[1] = std::to_string(indicador);
    g.mLinha[2] = codMunicipio;
    EscreveLinhaLivro(g, ConvencaoLinha::BlocoB);
}

// Opens the file, hands it to the context, writes either the short or the full body, and publishes
// at the end. An exception from a check or a writer skips the publishing.
void GeraArquivo_Livro(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                       int16_t semMovimento, TelaGeracao& tela)
{
    const std::string nome = CaminhoArquivoLivro(g, o);
    const std::filesystem::path destino = MapeiaCaminhoWindows(nome);
    tela.LBL_CAMINHO(destino.string());

    ApagaLogDifal();

    // The file takes its final name only in conclui(); leaving this function any other way removes it.
    ArquivoFiscal arquivo(destino);
    // The list decides the label by its comma: 1 gives "filial 1", and 1,2 gives "filiais 1,2".
    arquivo.confereAntesDePublicar(TipoArquivoFiscal::Livro,
                                   (filiais.find(',') == std::string::npos ? "filial " : "filiais ") + filiais);
    // Declared after arquivo, so it is destroyed first and never outlives the file it refers to.
    ArquivoDaGeracao aberto(g, arquivo);
    // The context outlives this call, so the sum is cleared for each file.
    g.mVlTotalE330 = Decimal();

    // Only the value 1 selects the short body, which gets here without the period checks and
    // without creating the totals tables.
    if (semMovimento == 1) {
        GeraReg_Livro_0000_Abertura(g, o, g.mFilialAtual);
        GeraReg_Livro_0100_Contabilista(g);
        GeraArquivo_Livro_SemMovimento(g, o, filiais, tela);
    } else {
        corpoComMovimento(g, o, filiais, tela);
    }
    // Has to follow the last record; the step after it is reached only when this one succeeds.
    arquivo.conclui();
    ArquivoConcluido(g, arquivo, filiais, tela);
}

} // namespace ambrel::fiscal
