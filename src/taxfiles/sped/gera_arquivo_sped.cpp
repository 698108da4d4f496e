// The SPED Fiscal file assembler.
#include "taxfiles/sped/gera_arquivo_sped.h"

#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "platform/caminhos.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/abertura.h"
#include "taxfiles/sped/block0/abertura_sql.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/itens.h"
#include "taxfiles/sped/block0/itens_cupom.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/block0/versao_leiaute.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/ecf_energia.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/rio_grande_sul.h"
#include "taxfiles/sped/blockC/saidas.h"
#include "taxfiles/sped/blockE/apuracao.h"
#include "taxfiles/sped/blockH/bloco_h.h"
#include "taxfiles/sped/bloco9.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/entradas_c100.h"
#include "taxfiles/sped/sequencia_sped.h"
#include "taxfiles/sped/sped_sem_movimento.h"

#include <cstdio>

namespace ambrel::fiscal {

namespace {

// Writes one SPED Fiscal text file for the branch in mFilialAtual over a comma list of branches,
// and holds the checks made before a run. GeraArquivo_Sped reads the branch settings into the
// context, opens the output and takes one of three paths: no movement, Redução Z only, or
// complete. The context is the shared state: settings, layout version, probe answers and the
// pointer to the open file reach the block writers through it. Settings and layout version must
// come first, since the file name, the check and the queries depend on them.
constexpr const char* kPastaSped = "C:\\SPED_FISCAL";

// A setting's text as a number: empty or not a number gives 0.
int16_t numero(const std::string& valor)
{
    auto d = Decimal::deTexto(valor);
    // Text that deTexto cannot read becomes 0, so a missing setting counts as off in tests such as
    // == 1 or > 0.
    return d ? static_cast<int16_t>(d->paraInteiro()) : 0;
}

int16_t configuracaoFilial(const ContextoGeracao& g, const char* chave, const char* tela = "MDI_MENU")
{
    // Asks for the value of mFilialAtual; ENTRADAS_SPED_FISCAL_DADOS_DANFE is instead read with 0
    // and no branch, so it does not go through here.
    return numero(BuscaConfiguracao(tela, chave, 1, g.mFilialAtual));
}

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

bool temLinha(const std::string& sql)
{
    // Being at the end right after opening means no row came back; the row's content is not read.
    return !AbreConsulta(sql, true).eof();
}

std::string canceladosExportacao(const ContextoGeracao& g, const OpcoesGeracao& o, const char* tabela)
{
    // The result goes at the end of a WHERE that already has a condition, hence the leading AND.
    // It is empty unless both the export setting and the option are on, and `tabela` must be a
    // table named in that query.
    return g.mGeraExportacao == 1 && o.CHK_REG_CANC_EXP ? std::string(" AND  ") + tabela + ".STS_NF = 0" : "";
}

std::string SqlDareEntradas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches one part a branch (UniaoFiliaisSql), each seeking its period
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            // The text starts at the column list: UniaoFiliaisSql puts the SELECT and the row
            // limit in front, so this part cannot run by itself. The inner joins keep only entries
            // with an item whose product also has a row in EST_NF_ENT_DAR_IT.
            return "EST_NF_ENT.CD_EMP FROM EST_NF_ENT INNER JOIN DBO.EST_NF_ENT_IT ON "
                   "EST_NF_ENT_IT.CD_EMP = EST_NF_ENT.CD_EMP AND EST_NF_ENT_IT.CD_FILIAL = "
                   "EST_NF_ENT.CD_FILIAL AND "
                   "EST_NF_ENT_IT.CD_NF = EST_NF_ENT.CD_NF AND EST_NF_ENT_IT.DT_ENT = EST_NF_ENT.DT_ENT "
                   "INNER JOIN EST_NF_ENT_DAR_IT ON EST_NF_ENT_DAR_IT.CD_EMP = EST_NF_ENT_IT.CD_EMP AND "
                   "EST_NF_ENT_DAR_IT.CD_FILIAL = EST_NF_ENT_IT.CD_FILIAL AND EST_NF_ENT_DAR_IT.CD_NF = "
                   "EST_NF_ENT_IT.CD_NF "
                   "AND EST_NF_ENT_DAR_IT.CD_PROD = EST_NF_ENT_IT.CD_PROD WHERE EST_NF_ENT.CD_EMP = " +
                   empresa() + " AND EST_NF_ENT.CD_FILIAL IN (" + lista + ") AND " +
                   PeriodoSql("EST_NF_ENT.DT_ENT", o) + canceladosExportacao(g, o, "EST_NF_ENT");
        },
        FormaFiliais().primeiras(1));
}

std::string SqlDareSaidas(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // over a list of branches one part a branch (UniaoFiliaisSql), each seeking its period
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            // UF_DESTINO = 1 sits in the ON of an inner join, so it filters as a WHERE would: an
            // output whose DARE has another value there does not count. The product must match on
            // both the DARE item and the invoice item.
            return "EST_NF_SAI.CD_EMP FROM dbo.EST_NF_SAI INNER JOIN dbo.EST_NF_SAI_IT ON "
                   "EST_NF_SAI_IT.CD_EMP = EST_NF_SAI.CD_EMP AND EST_NF_SAI_IT.CD_FILIAL = "
                   "EST_NF_SAI.CD_FILIAL AND "
                   "EST_NF_SAI_IT.CD_NF = EST_NF_SAI.CD_NF AND EST_NF_SAI_IT.DT_EMI_NF = "
                   "EST_NF_SAI.DT_EMI_NF "
                   "INNER JOIN EST_NF_SAI_DAR ON EST_NF_SAI_DAR.CD_EMP = EST_NF_SAI.CD_EMP AND "
                   "EST_NF_SAI_DAR.CD_FILIAL = EST_NF_SAI.CD_FILIAL AND EST_NF_SAI_DAR.CD_NF = "
                   "EST_NF_SAI.CD_NF AND "
                   "EST_NF_SAI_DAR.UF_DESTINO = 1 INNER JOIN EST_NF_SAI_DAR_IT ON EST_NF_SAI_DAR_IT.CD_EMP = "
                   "EST_NF_SAI_DAR.CD_EMP AND EST_NF_SAI_DAR_IT.CD_FILIAL = EST_NF_SAI_DAR.CD_FILIAL AND "
                   "EST_NF_SAI_DAR_IT.CD_NF = EST_NF_SAI_DAR.CD_NF AND EST_NF_SAI_DAR_IT.CD_DAR = "
                   "EST_NF_SAI_DAR.CD_DAR "
                   "AND EST_NF_SAI_DAR_IT.CD_PROD = EST_NF_SAI_IT.CD_PROD WHERE EST_NF_SAI.CD_EMP = " +
                   empresa() + " AND EST_NF_SAI.CD_FILIAL IN (" + lista + ") AND " +
                   PeriodoSql("EST_NF_SAI.DT_EMI_NF", o) + canceladosExportacao(g, o, "EST_NF_SAI");
        },
        FormaFiliais().primeiras(1));
}

std::string SqlServicosBlocoB(const OpcoesGeracao& o, const std::string& filiais)
{
    // Looks for services in three places: entries and outputs by movement type 32, and
    // point-of-sale items by product type 10 or 11. One row from one of them is enough for the
    // caller.
    const std::string emp = empresa();
    // each source's first row, over a list of branches one part a branch (UniaoFiliaisSql)
    auto primeira = [&](const std::function<std::string(const std::string&)>& corpo) {
        return UniaoFiliaisSql(filiais, corpo, FormaFiliais().primeiras(1));
    };
    // UNION ALL needs the same number of columns in each source, so each one gives a single
    // CD_EMP.
    return primeira([&](const std::string& lista) {
               return "CD_EMP FROM V_EST_NF_ENT WHERE CD_EMP = " + emp + " AND CD_FILIAL IN (" + lista +
                      ") AND " + PeriodoSql("DT_ENT", o) + " AND TP_MOV = 32";
           }) +
           " UNION ALL " + primeira([&](const std::string& lista) {
               return "CD_EMP FROM V_EST_NF_SAI WHERE CD_EMP = " + emp + " AND CD_FILIAL IN (" + lista +
                      ") AND " + PeriodoSql("DT_EMI_NF", o) + " AND TP_MOV = 32";
           }) +
           " UNION ALL " + primeira([&](const std::string& lista) {
               // CD_EMP is written with its table here because both joined tables have that column
               // and the bare name would be ambiguous.
               return "V_PDV_VD_IT.CD_EMP FROM V_PDV_VD_IT INNER JOIN "
                      "EST_PROD_CPL ON "
                      "EST_PROD_CPL.CD_EMP = V_PDV_VD_IT.CD_EMP AND EST_PROD_CPL.CD_FILIAL = "
                      "V_PDV_VD_IT.CD_FILIAL AND "
                      "EST_PROD_CPL.CD_PROD = V_PDV_VD_IT.CD_PROD WHERE V_PDV_VD_IT.CD_EMP = " +
                      emp + " AND V_PDV_VD_IT.CD_FILIAL IN (" + lista + ") AND " +
                      PeriodoSql("V_PDV_VD_IT.DT_VD", o) + " AND EST_PROD_CPL.TP_PROD IN (10,11)";
           });
}

// The probes of step 9 of a complete file.
SondasArquivo sondaPeriodo(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    SondasArquivo s;

    // Further down the flag is only ever raised to 1, so without this reset the answer for an
    // earlier file would carry over.
    g.mGeraBlocoB = 0;
    db::Recordset uf =
        AbreConsulta("SELECT TOP 1 UF FROM V_GLB_PESSOA WHERE CD_PESSOA = " + std::to_string(g.mFilialAtual) +
                         " AND DEST_ORIG = 2",
                     true);
    // a branch whose UF cannot be read, its row missing or its UF NULL, would lose its DF-only block B and
    // its UF's rules without a word
    const std::string pessoa =
        "cadastro de pessoa (V_GLB_PESSOA) da filial " + std::to_string(g.mFilialAtual);
    if (uf.eof())
        throw ErroSistema(kErroValorNulo,
                          "Falta o " + pessoa + " (CD_PESSOA = " + std::to_string(g.mFilialAtual) +
                              ", DEST_ORIG = 2): sem a sua UF o arquivo não pode ser gerado.");
    g.mUfFilial = TextoExigido(uf["UF"].valor(), "UF", pessoa);

    // (the coupon link is a Paraná rule)
    s.cupomComNota = g.mUfFilial == "PR" && ExisteCupomComNota(g, o, filiais);
    // The conditions run left to right, so the costly service query is made only for DF with a
    // layout above 012. blocoB makes the same version test before it reads the flag.
    if (g.mUfFilial == "DF" && versaoTextoAcima(g.mCodVersao, "012") &&
        temLinha(SqlServicosBlocoB(o, filiais)))
        g.mGeraBlocoB = 1;
    // Both answers go to GeraBlocos_Sped: the entries decide the 0460 994 line of MG, the outputs
    // the DIFAL observation rules of GO and MG.
    s.dareEntradas = temLinha(SqlDareEntradas(g, o, filiais));
    s.dareSaidas = temLinha(SqlDareSaidas(g, o, filiais));

    g.mExisteApuracaoDifal = 0;
    // Only the start date picks the saved apuração: a period from 01/03/2025 looks for MES_APURAC
    // 3 and ANO_APURAC 2025.
    DataHora ini = LeData(o.MSK_DT1);
    if (temLinha("SELECT CD_EMP FROM CTB_APURA_ICMS_DIFAL WHERE CD_EMP = " + empresa() +
                 " AND CD_FILIAL IN ( " + filiais + ") AND MES_APURAC = " + std::to_string(ini.mes) +
                 " AND  ANO_APURAC = " + std::to_string(ini.ano)))
        g.mExisteApuracaoDifal = 1;
    return s;
}

// The Rio Grande do Sul ICMS-ST sources of the block C writers.
void fontesRioGrandeDoSul(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // A source is read only where the file's layout has its register (C181 and C186 from 015, C185
    // from 014).
    g.mExisteC181 = 0;
    // An empty recordset replaces the one of an earlier file, so a layout without the register
    // leaves no old rows behind.
    g.mRsC181 = db::Recordset();
    if (RegistroNoLeiaute(g, "C181")) {
        Monta_Sql_C181(g, o, filiais);
        // Monta_Sql_C181 leaves its statement in mSqlC181, so it has to run just before this line.
        // The recordset stays open on its first row, as the test below does not move it.
        g.mRsC181 = AbreConsulta(g.mSqlC181, true);
        if (!g.mRsC181.eof()) g.mExisteC181 = 1;
    }

    g.mExisteC185 = 0;
    g.mRsC185 = db::Recordset();
    if (RegistroNoLeiaute(g, "C185")) {
        Monta_Sql_C185(g, o, filiais, 2);
        g.mRsC185 = AbreConsulta(g.mSqlC185, true);
        if (!g.mRsC185.eof()) g.mExisteC185 = 1;
    }

    g.mExisteC186 = 0;
    g.mRsC186 = db::Recordset();
    if (RegistroNoLeiaute(g, "C186")) {
        Monta_Sql_C186(g, o, filiais);
        g.mRsC186 = AbreConsulta(g.mSqlC186, true);
        if (!g.mRsC186.eof()) g.mExisteC186 = 1;
    }
}

// What the database holds for a month without movement: the saved apuração (its carried credit goes
// on, as the file with movement writes it) and the inventory asked, with its items in block 0.
PartesSemMovimento partesSemMovimento(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    PartesSemMovimento p;
    // These functions run later, inside GeraArquivo_Sped_SemMovimento. They hold `g` and `o` by
    // reference, so both must outlive the returned object; the branch list is copied.
    p.apuracao = [&g, &o, filiais] {
        g.mAjustesDocumentos = {}; // no document of the month adjusts it
        GeraReg_Sped_E100_Apuracao(g, o, filiais);
        GeraReg_Sped_E111_Ajustes_Apuracao(g, o, filiais);
        GeraReg_Sped_E116_Obrigacoes(g, o, filiais);
    };
    // With neither option on, the items and inventory parts stay unset.
    if (o.CHK_INVENT || o.CHK_INVENTARIO_TRIB) {
        // Checked now and not inside the functions, so an inventory date that fails the check
        // stops the file before the parts are written.
        ExigeDatasInventarioLidas(filiais);
        p.itens = [&g, &o, filiais] { GeraReg_Sped_0190_0200_Inventario(g, o, filiais); };
        // the file has no restitution lines for a motive 06 to value
        p.inventario = [&g, &o, filiais] { GeraReg_Sped_Bloco_H(g, o, filiais, false); };
    }
    return p;
}

} // namespace

std::string CaminhoArquivoSped(const ContextoGeracao& g, const OpcoesGeracao& o)
{
    char filial[16];
    // Pads to three digits and keeps longer numbers whole: 7 gives 007, 1234 gives 1234. Sixteen
    // bytes hold any 32-bit int with its sign and terminator.
    std::snprintf(filial, sizeof filial, "%03d", static_cast<int>(g.mFilialAtual));
    // The dates take hyphens because a slash would be read as a folder separator. mGeraExportacao
    // must already be set, or an export would take the name of the ordinary file.
    return std::string(kPastaSped) + "\\" + g.mNomeGrupoEconomico + "_Filial_" + filial + "_" +
           LeData(o.MSK_DT1).formata("dd-mm-yyyy") + "_a_" + LeData(o.MSK_DT2).formata("dd-mm-yyyy") +
           (g.mGeraExportacao == 1 ? "_EXP" : "") + ".txt";
}

TipoArquivoFiscal TipoConferenciaSped(const ContextoGeracao& g)
{
    return g.mGeraExportacao == 1 ? TipoArquivoFiscal::SpedExportacao : TipoArquivoFiscal::Sped;
}

TipoArquivoFiscal TipoConferenciaSped(const std::filesystem::path& arquivo)
{
    const std::string nome = arquivo.filename().string();
    // Must stay equal to the ending that CaminhoArquivoSped gives an export, letter case included,
    // as the comparison is exact.
    const std::string fim = "_EXP.txt";
    // The length is tested first because the subtraction is unsigned: for "a.txt", 5 - 8 would
    // wrap to a huge position and compare would throw.
    return nome.size() >= fim.size() && nome.compare(nome.size() - fim.size(), fim.size(), fim) == 0
               ? TipoArquivoFiscal::SpedExportacao
               : TipoArquivoFiscal::Sped;
}

bool ExisteCupomComNota(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    return temLinha(Sql_Existe_Nota_Cupons(g, o, filiais));
}

void ExigeSaidasDeclaradasSped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Leaves before `g` is touched, so the context keeps its export setting and layout when the
    // branch writes only the extract.
    if (configuracaoFilial(g, "GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL") > 0) return;
    g.mGeraExportacao = configuracaoFilial(g, "GERAR_SPED_FISCAL_EXPORTACAO");
    // The layout follows the end date of the period. It and the export setting must be in place
    // before the check below, which receives both.
    DefineVersaoLeiaute(g, o.MSK_DT2);
    ExigeSaidasComRegistro(g, o, filiais, g.mGeraExportacao);
}

void ExigeDatasSemArquivoSped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filial)
{
    // a server's date columns hold a date or NULL: no text that a month's range takes without a date
    if (!MotorEmbutidoSql() || configuracaoFilial(g, "GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL") > 0) return;
    // The two settings and the layout are loaded before the date checks so that these look at the
    // documents as the file's own run would.
    g.mGeraExportacao = configuracaoFilial(g, "GERAR_SPED_FISCAL_EXPORTACAO");
    g.mEntradasDadosDanfe = numero(BuscaConfiguracao("MDI_MENU", "ENTRADAS_SPED_FISCAL_DADOS_DANFE", 0));
    DefineVersaoLeiaute(g, o.MSK_DT2);
    ExigeDatasEntradasLidas(g, o, filial);
    ExigeDatasSaidasLidas(g, o, filial, g.mGeraExportacao);
}

void GeraArquivo_Sped(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                      int16_t semMovimento, TelaGeracao& tela)
{
    // These settings are read again for each file, as they belong to mFilialAtual and the context
    // may still hold another branch's.
    g.mGeraExportacao = configuracaoFilial(g, "GERAR_SPED_FISCAL_EXPORTACAO");
    g.mGeraServicoReducaoZ = configuracaoFilial(g, "GERAR_SERVICO_REDUCAO_Z_NO_SPED_FISCAL");
    g.mEnviaNfeServicosEntC100 = configuracaoFilial(g, "ENVIA_NFE_SERVICOS_ENT_REG_C100_SPED_FISCAL");
    g.mFilialNaoOptanteRotRS = configuracaoFilial(g, "FILIAL_NAO_OPTANTE_PELO_ROT_RS");
    g.mEntradasDadosDanfe = numero(BuscaConfiguracao("MDI_MENU", "ENTRADAS_SPED_FISCAL_DADOS_DANFE", 0));
    g.mGeraReg0221 = configuracaoFilial(g, "GERA_REGISTRO_0221_SPED_FISCAL");

    DefineVersaoLeiaute(g, o.MSK_DT2);

    tela.LBL_CAMINHO(kPastaSped);
    // Needs the export setting read above, which decides the _EXP ending.
    const std::string nome = CaminhoArquivoSped(g, o);
    const std::filesystem::path destino = MapeiaCaminhoWindows(nome);
    tela.LBL_CAMINHO(destino.string());

    ApagaLogDifal();

    // The file takes its final name only in conclui(); leaving this function any other way removes it.
    ArquivoFiscal arquivo(destino);
    // Declared after `arquivo`, so it is destroyed first: on a return or an exception the context
    // drops its pointer while the file object still exists, and the layout sizes are switched off
    // again.
    struct Fecha {
        ContextoGeracao& g;
        ~Fecha()
        {
            g.mNumArquivo = nullptr;
            g.mTamanhosLeiauteEfd = false;
        }
    } fecha{g};
    // Hands the local file to the block writers, which reach it only through the context; from
    // here until the function ends the pointer is valid.
    g.mNumArquivo = &arquivo;
    g.mTamanhosLeiauteEfd = true;
    g.mCaminhoArquivo = destino.string();
    // The closing line of a block is its counter plus one, so a count left by an earlier file
    // would be added to it: 12 old lines would turn a closing 40 into 52.
    for (char b : {'0', 'C', 'D', 'E'})
        g.mQtdLinBloco[b] = 0;
    g.mCpfCupom = 0;
    // A whole file is checked before it gets its final name; the Redução Z extract below is a part of
    // a file, which the layout's check does not fit.
    const std::string origem = (filiais.find(',') == std::string::npos ? "filial " : "filiais ") + filiais;

    if (semMovimento == 1) {
        // Has to be set before conclui(), which is the step that publishes.
        arquivo.confereAntesDePublicar(TipoConferenciaSped(g), origem);
        ResultadoAbertura abertura = GeraReg_Sped_0000_Abertura(g, o, gConexao, g.mFilialAtual);
        // The opening returns an optional: the label is changed only when it holds a value.
        if (abertura.LBL_CPF_REG_C460_visivel) tela.LBL_CPF_REG_C460(*abertura.LBL_CPF_REG_C460_visivel);
        GeraReg_Sped_0100_Contabilista(g, gConexao);
        GeraArquivo_Sped_SemMovimento(g, o, partesSemMovimento(g, o, filiais));
        arquivo.conclui();
        ArquivoConcluido(g, arquivo, filiais, tela);
        return;
    }

    g.mSomenteReducaoZ = 0;
    g.mSomenteReducaoZ = configuracaoFilial(g, "GERAR_SOMENTE_REDUCAO_Z_NO_SPED_FISCAL");

    SondasArquivo sondas;
    // The extract never reaches GeraBlocos_Sped, the reader of these answers, so it leaves them at
    // their defaults. The probe also sets mUfFilial, which the block sequence and its 0460 table
    // need.
    if (g.mSomenteReducaoZ == 0) sondas = sondaPeriodo(g, o, filiais);
    // Runs for both kinds of file, since both write the C400 coupon registers.
    ExigeCuponsLidos(o, filiais);
    // rows taken by a date that cannot be read stop the file before the maps are prepared
    if (g.mSomenteReducaoZ == 0) {
        ExigeVinculosSatLidos(filiais);
        // Block K is included although it is no inventory option: it too makes the inventory dates
        // matter.
        if (o.CHK_INVENT || o.CHK_INVENTARIO_TRIB || o.CHK_BLOCO_K) ExigeDatasInventarioLidas(filiais);
    }

    if (g.mSomenteReducaoZ > 0) {
        db::Recordset p =
            AbreConsulta("SELECT TOP 1 ISNULL(PERFIL_SPED_FISCAL,'A') FROM PRC_FILIAL WHERE CD_EMP = " +
                             std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" + filiais + ")",
                         true);
        // A NULL profile becomes A through the ISNULL, but a missing branch row gives an empty
        // text. In that second case the CPF flag stays 0 and the label is left alone.
        g.mPerfilSped = p.eof() ? "" : p.campo(size_t{0}).textoOu("");
        g.mCpfCupom = 0;
        if (g.mPerfilSped == "A") {
            g.mCpfCupom = ValorFlagCpfCupom(
                BuscaConfiguracao("PRC_FILIAL_CONFIG", "FLAG_CPF_CUPOM_SPED_FISCAL", 1, g.mFilialAtual));
            tela.LBL_CPF_REG_C460(g.mCpfCupom == 1);
        }
        DefineVersaoLeiaute(g, o.MSK_DT2);
        // The items go out before the coupon registers, as block 0 comes before block C in the
        // file.
        GeraReg_Sped_0200_Produtos_Reducao(g, o, filiais, 1, g.mGeraExportacao, g.mGeraServicoReducaoZ);
        GeraReg_Sped_C400_EquipamentoECF(g, o, filiais, g.mGeraServicoReducaoZ);
        // an extract without a line is no file: an earlier file of the month stays as it was
        if (arquivo.totalLinhas() == 0) {
            // Gives the output up without publishing it. This is no error: the notice goes to
            // mNaoGerados and to the window, and the run can go on.
            arquivo.abandona();
            const std::string aviso = "Filial(is) " + filiais + ": sem cupons (Redução Z) no período; o arquivo " +
                                      destino.string() + " não foi gerado";
            g.mNaoGerados.push_back(aviso);
            tela.LBL_STATUS(aviso + ".");
            return;
        }
        arquivo.conclui();
        return;
    }

    arquivo.confereAntesDePublicar(TipoConferenciaSped(g), origem);
    // Must come before the block sequence: the block C probe reads #ENTRADAS_C100, and block 0
    // asks the staged entries which 0450 lines it needs.
    CriaTabela_Entradas_C100(g, o, filiais, tela);
    // The sources are opened ahead of the sequence so that the block C writers find them ready.
    if (g.mFilialNaoOptanteRotRS == 1) fontesRioGrandeDoSul(g, o, filiais);

    GeraBlocos_Sped(g, o, filiais, sondas, tela);
    // Comes last because 9999 closes the file with its total of lines; the 9900 totals are already
    // written at the end of GeraBlocos_Sped.
    GeraReg_Sped_9999_Encerramento(g);
    arquivo.conclui();
    // Called only after conclui() has succeeded, so a file that fails its check is not reported as
    // finished.
    ArquivoConcluido(g, arquivo, filiais, tela);
}

} // namespace ambrel::fiscal
