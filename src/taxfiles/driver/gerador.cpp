// The generation driver of the tax-file window.
#include "taxfiles/driver/gerador.h"

#include "data/conexao.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/trata_erro.h"
#include "platform/erro.h"
#include "taxfiles/livro/livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/colunas_lidas.h"
#include "taxfiles/sped/datas_servidor.h"
#include "taxfiles/sped/entradas_c100.h"
#include "taxfiles/sped/gera_arquivo_sped.h"
#include "taxfiles/sped/sequencia_sped.h"

#include <algorithm>
#include <cstdio>

namespace ambrel::fiscal {

namespace {

std::string lista(const std::vector<int16_t>& filiais)
{
    std::vector<long long> codigos(filiais.begin(), filiais.end());
    return ListaCodigosSql(codigos);
}

std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

int16_t numero(const std::string& valor)
{
    auto d = Decimal::deTexto(valor);
    return d ? static_cast<int16_t>(d->paraInteiro()) : 0;
}

std::string doisDigitos(long long n)
{
    char b[24];
    std::snprintf(b, sizeof b, "%02lld", n);
    return b;
}

// One file of a run with movement: its branch list and, when grouped, the CNPJ it stands for.
struct LinhaFilial {
    std::string cgc;
    int16_t filial = 0; // 0 with grouping, unless the branch has no CNPJ
};

std::vector<LinhaFilial> leFiliais(db::Recordset rs, bool agrupa)
{
    std::vector<LinhaFilial> linhas;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        LinhaFilial l;
        l.cgc = rs["CGC"].textoOu("");
        l.filial =
            static_cast<int16_t>(agrupa ? rs["FILIAL_SEM_CNPJ"].inteiroOu(0) : rs["CD_FILIAL"].inteiroOu(0));
        linhas.push_back(l);
    }
    return linhas;
}

// One file of the run: the branches it holds (with grouping every branch of the CNPJ) and the branch
// whose settings it takes (mFilialAtual).
struct ArquivoGeracao {
    std::string filiais; // empty: the CNPJ's branches are gone since the branch query
    int16_t filialAtual = 0;
};

// The files of the rows of the branch query, each branch list read once for the stop before the files
// and for the file itself.
std::vector<ArquivoGeracao> arquivosDaGeracao(ContextoGeracao& g, const std::vector<LinhaFilial>& linhas,
                                              bool agrupa)
{
    std::vector<ArquivoGeracao> arquivos;
    for (const LinhaFilial& linha : linhas) {
        ArquivoGeracao a;
        if (agrupa && linha.filial == 0) {
            a.filiais = BuscaFiliaisCnpj(g, linha.cgc);
        } else {
            a.filiais = std::to_string(linha.filial); // a branch of its own (also one without a CNPJ)
            g.mFilialAtual = linha.filial;
        }
        a.filialAtual = g.mFilialAtual;
        arquivos.push_back(a);
    }
    return arquivos;
}

// The branch settings of the file of mFilialAtual that the driver reads for the writers.
void leConfiguracoesFilial(ContextoGeracao& g)
{
    g.mBloqueiaNfSaiSemChave =
        BuscaConfiguracao("PRC_FILIAL_CONFIG", "BLOQUEIA_GERACAO_NF_SAI_SEM_CHAVE_SPED", 1, g.mFilialAtual);
    g.mBloqueiaDenegadaInutilizada = numero(BuscaConfiguracao(
        "PRC_FILIAL_CONFIG", "BLOQUEAR_ESCRITURACAO_NFCE_DENEGADA_INUTILIZADA", 1, g.mFilialAtual));
    g.mCliConsFinalExport =
        BuscaConfiguracao("PRC_FILIAL_CONFIG", "CLI_CONS_FINAL_ARQ_EXPORT_SPED_FISCAL", 1, g.mFilialAtual);
    g.mZeraIcmsDevCompras = numero(BuscaConfiguracao(
        "PRC_FILIAL_CONFIG", "ZERAR_ICMS_NORMAL_ST_DEV_COMPRAS_SPED_FISCAL", 1, g.mFilialAtual));
}

// The selected branches `filiais` that the run writes no file with movement of: the dates of their
// entries and outputs are checked all the same (ExigeDatasSemArquivoSped), each branch with its settings.
void exigeDatasSemArquivo(ContextoGeracao& g, const OpcoesGeracao& o, const std::vector<long long>& filiais)
{
    for (const long long f : filiais) {
        g.mFilialAtual = static_cast<int16_t>(f);
        leConfiguracoesFilial(g);
        ExigeDatasSemArquivoSped(g, o, std::to_string(f));
    }
}

// What a stop leaves undone: the files of the run after the one that stopped it, for its message.
std::string arquivosNaoGerados(const std::vector<LinhaFilial>& linhas, std::size_t primeiro)
{
    std::string nomes;
    for (std::size_t i = primeiro; i < linhas.size(); ++i)
        nomes += (nomes.empty() ? "" : ", ") +
                 (linhas[i].filial != 0 ? "filial " + std::to_string(linhas[i].filial) : "CNPJ " + linhas[i].cgc);
    return nomes.empty() ? "" : "\nOs arquivos seguintes desta geração também não foram gerados: " + nomes + ".";
}

// A selected branch with no movement in the period gets no file of a run with movement: the status says so.
std::string FiliaisSemArquivo(const std::string& selecionadas, const std::vector<long long>& comArquivo)
{
    std::string nomes;
    int n = 0;
    for (const long long f : CodigosFiliais(selecionadas))
        if (std::find(comArquivo.begin(), comArquivo.end(), f) == comArquivo.end())
            nomes += (n++ == 0 ? "" : ", ") + std::to_string(f);
    if (n == 0) return "";
    return std::string(n == 1 ? " Filial " : " Filiais ") + nomes +
           " sem movimento no período: nenhum arquivo gerado" + (n == 1 ? " para ela." : " para elas.");
}

// "Gerar arquivo sem movimento" writes a file of zeros under the month's own name: for a selected
// branch that the branch query with movement returns, it would replace the month's file. The run stops
// before any file is written, naming the first such branch and its first entry, output or sale.
void ExigeFiliaisSemMovimento(const OpcoesGeracao& o, const std::string& selecionadas)
{
    db::Recordset comMovimento = AbreConsulta(SqlFiliaisComMovimento(o, selecionadas, false), true);
    if (comMovimento.eof()) return;
    const std::string filial = comMovimento["CD_FILIAL"].texto();
    struct Fonte {
        const char* tabela;
        const char* codigo;
        const char* data;
        const char* nome;
    };
    std::string primeiro;
    for (const Fonte& f : {Fonte{"EST_NF_ENT", "CD_NF", "DT_ENT", "nota fiscal de entrada"},
                           Fonte{"EST_NF_SAI", "CD_NF", "DT_EMI_NF", "nota fiscal de saída"},
                           Fonte{"PDV_VD", "CD_VD", "DT_VD", "venda"}}) {
        const std::string t = f.tabela;
        db::Recordset rs = AbreConsulta("SELECT TOP 1 " + t + "." + f.codigo + " AS CODIGO, " + t + "." + f.data +
                                            " AS DATA FROM " + t + " WHERE " + t + ".CD_EMP = " + empresa() +
                                            " AND " + t + ".CD_FILIAL = " + filial + " AND " +
                                            PeriodoSql(t + "." + f.data, o) + " ORDER BY " + t + "." + f.data +
                                            ", " + t + "." + f.codigo,
                                        true);
        if (rs.eof()) continue;
        primeiro = std::string(f.nome) + " " + rs["CODIGO"].textoOu("") + " (" + f.tabela + ")" +
                   (rs["DATA"].nulo() ? "" : " de " + rs["DATA"].dataHora().textoBr());
        break;
    }
    throw ErroSistema(kErroBancoDados,
                      "Gerar arquivo sem movimento: a filial " + filial + " tem movimento no período" +
                          (primeiro.empty() ? "" : " (" + primeiro + ")") +
                          ". O arquivo sem movimento substituiria o arquivo do mês; desmarque a opção para "
                          "gerar o arquivo com o movimento. Nenhum arquivo foi gerado.",
                      "GeraArquivos");
}

// The checks and files of a run; false when a check or an answer stopped it.
bool executa(ContextoGeracao& g, OpcoesGeracao& o, const std::string& selecionadas, TelaGeracao& tela)
{
    g.mAdvertencias.clear();
    g.mNaoGerados.clear();
    if (o.OPT_SPED && SpedAntesDe2012(o.MSK_DT2)) {
        tela.LBL_STATUS(kMsgArquivoNaoGerado);
        MostraInformacao(kMsgSpedAntesDe2012);
        return false;
    }
    if (!o.CHK_SEM_MOV) {
        if (!AbreConsulta(SqlVendasNfceSemFlag(o, selecionadas), true).eof() &&
            MostraPergunta(kMsgVendasNfce, true) == vbNo)
            return false;
        tela.LBL_STATUS("Pesquisando registros...");
        UI().processaEventos();
        g.mAgrupaFiliais = 0;
        db::Recordset a =
            AbreConsulta("Select ISNULL(VALOR,0)VALOR From PRC_EMP_CONFIG Where CD_EMP = " + empresa() +
                             " AND cd_chave like '%usa_agrupamento_filial%'",
                         true);
        if (!a.eof()) g.mAgrupaFiliais = numero(a["VALOR"].textoOu("0"));
    }
    const bool agrupa = !o.CHK_SEM_MOV && g.mAgrupaFiliais == 1;

    tela.escondeMapas();
    g.mPerfilSped.clear();
    g.mQtdColunasEsperadas = kQtdColunasEntradas;
    db::Recordset rsFiliais =
        AbreConsulta(o.CHK_SEM_MOV ? "SELECT CD_FILIAL FROM PRC_FILIAL WHERE CD_EMP = " + empresa() +
                                         " AND CD_FILIAL IN (" + selecionadas + ") ORDER BY CD_FILIAL"
                                   : SqlFiliaisComMovimento(o, selecionadas, agrupa),
                     true);
    if (rsFiliais.eof()) {
        // a month without movement may still hold a document that only a date no date places in it
        if (o.OPT_SPED) exigeDatasSemArquivo(g, o, CodigosFiliais(selecionadas));
        tela.LBL_STATUS(kMsgSemRegistros);
        return false;
    }

    if (o.CHK_INVENT || o.CHK_INVENTARIO_TRIB) {
        DataHora mes = LeData(o.MSK_DT_INVENT);
        g.mMesReferencia = mes.mes;
        g.mDataInventario = doisDigitos(RetornaUltimoDiaMes(mes.mes, mes.ano)) + "/" + doisDigitos(mes.mes) +
                            "/" + std::to_string(mes.ano);
    }

    if (o.CHK_SEM_MOV) {
        ExigeFiliaisSemMovimento(o, selecionadas);
        // a sale whose day no period places may be this month's: no file without movement while it is there
        ExigeVendasLidas(o, selecionadas);
        if (o.OPT_SPED) exigeDatasSemArquivo(g, o, CodigosFiliais(selecionadas));
        for (rsFiliais.moveFirst(); !rsFiliais.eof(); rsFiliais.moveNext()) {
            g.mFilialAtual = static_cast<int16_t>(rsFiliais["CD_FILIAL"].inteiro());
            const std::string f = std::to_string(g.mFilialAtual);
            if (o.OPT_LIVRO)
                GeraArquivo_Livro(g, o, f, 1, tela);
            else
                GeraArquivo_Sped(g, o, f, 1, tela);
        }
        return true;
    }

    BuscaAliquotasImpostos(g);

    if (o.OPT_SPED) {
        g.mEntradasDadosDanfe = numero(BuscaConfiguracao("MDI_MENU", "ENTRADAS_SPED_FISCAL_DADOS_DANFE", 0));
        g.mQtdColunasEntradas =
            static_cast<int16_t>(AbreConsulta(SqlColunasEntradas(g.mEntradasDadosDanfe), true).numCampos());
        if (g.mQtdColunasEntradas != g.mQtdColunasEsperadas) {
            MostraInformacao(g.mQtdColunasEntradas < g.mQtdColunasEsperadas ? kMsgAtualizarBanco
                                                                            : kMsgAtualizarAplicativo);
            tela.LBL_STATUS(kMsgArquivoNaoGerado);
            return false;
        }
    }

    const std::vector<LinhaFilial> linhas = leFiliais(rsFiliais, agrupa);
    const std::vector<ArquivoGeracao> arquivos = arquivosDaGeracao(g, linhas, agrupa);
    // an output that a file would leave undeclared stops the run before any file is written, and so
    // does a document of a selected branch without a file that only a date no date places in the month
    if (o.OPT_SPED) {
        std::vector<long long> semArquivo = CodigosFiliais(selecionadas);
        for (const ArquivoGeracao& a : arquivos) {
            if (a.filiais.empty()) continue;
            for (const long long f : CodigosFiliais(a.filiais))
                std::erase(semArquivo, f);
            g.mFilialAtual = a.filialAtual;
            leConfiguracoesFilial(g);
            ExigeSaidasDeclaradasSped(g, o, a.filiais);
        }
        exigeDatasSemArquivo(g, o, semArquivo);
    }

    std::vector<long long> comArquivo;
    for (std::size_t indice = 0; indice < linhas.size(); ++indice) {
        ZeraContadores(g);
        const std::string& filiais = arquivos[indice].filiais;
        if (filiais.empty()) continue; // the CNPJ's branches are gone since the branch query
        g.mFilialAtual = arquivos[indice].filialAtual;
        for (const long long f : CodigosFiliais(filiais))
            comArquivo.push_back(f);

        g.mGeraVendasExtemporaneas = BuscaConfiguracao("GLB_GERA_ARQ", "FLAG_GERA_VENDAS_EXTEMPORANEAS", 0);
        o.CHK_SAT_INCLUI = false;
        tela.CHK_SAT_INCLUI(false);
        if (!AbreConsulta(SqlVendasSat(o, filiais, !g.mGeraVendasExtemporaneas.empty()), true).eof()) {
            o.CHK_SAT_INCLUI = true;
            tela.CHK_SAT_INCLUI(true);
        }

        // the probe reads the sales' days: one that is not a date stops here, naming the sale
        ExigeVendasLidas(o, filiais);
        db::Recordset mapa = AbreConsulta(SqlMapaResumoFaltando(o, filiais), true);
        if (!mapa.eof()) {
            tela.mostraMapas(
                "Não foi encontrado Mapa Resumo para a Filial " + mapa["CD_FILIAL"].texto() + " do dia " +
                    doisDigitos(mapa["DIA"].inteiroOu(0)) + ", caixa " +
                    doisDigitos(mapa["CD_CX"].inteiroOu(0)),
                "Corrija o(s) registro(s)  para que o arquivo seja gerado.",
                "Veja Mapas resumos não gravados em: Ambrel Financeiro > Fechamento de Caixa > Mapa "
                "Resumo > Consulta por Período.");
            tela.LBL_STATUS(kMsgArquivoNaoGerado);
            return false;
        }

        if (o.OPT_LIVRO && o.CHK_VALIDA_APURACAO) {
            DataHora ini = LeData(o.MSK_DT1);
            // the apuração of the branches of this file, not of any selected branch
            if (AbreConsulta(
                    "SELECT CD_EMP FROM CTB_APURA_ICMS WHERE CD_EMP = " + empresa() + " AND CD_FILIAL IN (" +
                        filiais + ") AND MES_APURAC = " + std::to_string(ini.mes) +
                        " AND ANO_APURAC = " + std::to_string(ini.ano) + " AND CTB_APURA_ICMS.TIPO = 0",
                    true)
                    .eof()) {
                // the status first: no earlier branch's "concluída com sucesso" stays beside the box
                tela.LBL_STATUS(kMsgArquivoNaoGerado);
                MostraInformacao(MensagemApuracaoIcms(filiais, ini.mes, ini.ano));
                return false;
            }
        }

        leConfiguracoesFilial(g);

        try {
            if (o.OPT_SPED)
                GeraArquivo_Sped(g, o, filiais, 0, tela);
            else
                GeraArquivo_Livro(g, o, filiais, 0, tela);
        } catch (const ErroJaMostrado&) {
            throw;
        } catch (const ErroSistema& e) {
            throw ErroSistema(e.numero(), e.descricao() + arquivosNaoGerados(linhas, indice + 1), e.origem());
        }
    }
    // a file the run did not write is said first, ahead of the files it wrote
    std::string status;
    for (const std::string& n : g.mNaoGerados)
        status += n + ". ";
    tela.LBL_STATUS(status + StatusConcluido("Exportação", g.mAdvertencias) + FiliaisSemArquivo(selecionadas, comArquivo));
    tela.zeraProgresso();
    return true;
}

} // namespace

bool SpedAntesDe2012(const std::string& MSK_DT2)
{
    return LeData(MSK_DT2).soData() < DataHora{2012, 1, 1};
}

std::string MensagemApuracaoIcms(const std::string& filiais, int mes, int ano)
{
    const bool varias = filiais.find(',') != std::string::npos;
    return "Para geração do arquivo é necessário gravar a apuração do ICMS de " + doisDigitos(mes) + "/" +
           std::to_string(ano) + (varias ? " das filiais " : " da filial ") + filiais +
           " no módulo estoque.\n"
           "Caminho: Apuração de impostos > ICMS > Apuração > Lançamento Livro Fiscal eletrônico.";
}

std::string SqlVendasNfceSemFlag(const OpcoesGeracao& o, const std::string& selecionadas)
{
    return UniaoFiliaisSql(selecionadas, [&](const std::string& filiais) {
        return "CD_FILIAL FROM (SELECT DISTINCT PDV_VD.CD_FILIAL, PDV_VD.CD_CX, PDV_VD.FLAG_NFCE AS "
               "FLAG_VENDA, "
               "PDV_CX.FLAG_NFCE AS FLAG_CAIXA FROM PDV_VD INNER JOIN PDV_CX ON PDV_CX.CD_EMP = "
               "PDV_VD.CD_EMP "
               "AND "
               "PDV_CX.CD_FILIAL = PDV_VD.CD_FILIAL AND PDV_CX.CD_CX = PDV_VD.CD_CX WHERE PDV_VD.CD_EMP = " +
               empresa() + " AND " + PeriodoSql("PDV_VD.DT_VD", o) + " AND PDV_VD.CD_FILIAL IN (" + filiais +
               ")) RS WHERE FLAG_VENDA = 1 AND FLAG_CAIXA = 0";
    });
}

std::string SqlFiliaisComMovimento(const OpcoesGeracao& o, const std::string& selecionadas, bool agrupa)
{
    auto parte = [&](const std::string& tabela, const std::string& data, const std::string& filiais) {
        // with grouping a branch without a CNPJ still gets its own file: FILIAL_SEM_CNPJ names it
        std::string colunas =
            agrupa ? "PRC_FILIAL.CGC AS CGC, ISNULL(CD_MOD_CF_SPED_FISCAL,0) AS CD_MOD_CF_SPED_FISCAL, CASE "
                     "WHEN "
                     "ISNULL(PRC_FILIAL.CGC,'') = '' THEN PRC_FILIAL.CD_FILIAL ELSE 0 END AS FILIAL_SEM_CNPJ"
                   : "PRC_FILIAL.CGC AS CGC, ISNULL(CD_MOD_CF_SPED_FISCAL,0) AS CD_MOD_CF_SPED_FISCAL, " +
                         tabela + ".CD_FILIAL AS CD_FILIAL";
        return colunas + " FROM " + tabela + " INNER JOIN PRC_FILIAL ON PRC_FILIAL.CD_EMP = " + tabela +
               ".CD_EMP AND PRC_FILIAL.CD_FILIAL = " + tabela + ".CD_FILIAL WHERE " + tabela +
               ".CD_EMP = " + empresa() + " AND " + tabela + ".CD_FILIAL IN (" + filiais + ") AND " +
               PeriodoSql(tabela + "." + data, o);
    };
    // the statement's own UNION: a row two branches' parts both give (their CNPJ) is one
    return UniaoFiliaisSql(
        selecionadas,
        [&](const std::string& filiais) {
            return parte("EST_NF_ENT", "DT_ENT", filiais) + " UNION SELECT " +
                   parte("EST_NF_SAI", "DT_EMI_NF", filiais) + " UNION SELECT " +
                   parte("PDV_VD", "DT_VD", filiais);
        },
        FormaFiliais().semRepetidas().ordenada(
            agrupa ? "CGC" : "CD_FILIAL",
            // the UNION's own order of the rows alike in the order's columns: by the others in turn
            agrupa ? "CGC, CD_MOD_CF_SPED_FISCAL, FILIAL_SEM_CNPJ"
                   : "CD_FILIAL, CGC, CD_MOD_CF_SPED_FISCAL"));
}

std::string SqlVendasSat(const OpcoesGeracao& o, const std::string& filiais, bool extemporaneas)
{
    std::string inicio = o.MSK_DT1;
    inicio = RetornaPrimeiroDiaMes(inicio);
    OpcoesGeracao mes;
    mes.MSK_DT1 = inicio;
    mes.MSK_DT2 = RetornaUltimaDataMes(inicio);
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            std::string sql =
                "CD_FILIAL FROM (SELECT CD_FILIAL FROM PDV_VD_VINC_SAT WHERE CD_EMP = " + empresa() +
                " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_VENDA", mes) + " AND TIPO = 1";
            if (extemporaneas)
                sql += " UNION ALL SELECT CD_FILIAL FROM PDV_VD_SPEED WHERE CD_EMP = " + empresa() +
                       " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_REF", mes);
            return sql + ") RS";
        },
        FormaFiliais().primeiras(1));
}

// A printer sale (one not documented by an NFC-e) of a till that neither issues NFC-e nor imports
// needs its day's reduction Z.
std::string SqlMapaResumoFaltando(const OpcoesGeracao& o, const std::string& filiais)
{
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& lista) {
            return "PDV_VD.CD_FILIAL, DATEPART(DAY, PDV_VD.DT_VD) AS DIA, PDV_VD.CD_CX FROM PDV_VD "
                   "LEFT JOIN PDV_MAPA_RESUMO ON PDV_MAPA_RESUMO.CD_EMP = PDV_VD.CD_EMP AND "
                   "PDV_MAPA_RESUMO.CD_FILIAL = "
                   "PDV_VD.CD_FILIAL AND PDV_MAPA_RESUMO.DT_ECF = PDV_VD.DT_VD AND PDV_MAPA_RESUMO.CD_CX = "
                   "PDV_VD.CD_CX "
                   "INNER JOIN PDV_CX ON PDV_CX.CD_EMP = PDV_VD.CD_EMP AND PDV_CX.CD_FILIAL = "
                   "PDV_VD.CD_FILIAL AND "
                   "PDV_CX.CD_CX = PDV_VD.CD_CX WHERE PDV_VD.CD_EMP = " +
                   empresa() + " AND " + PeriodoSql("PDV_VD.DT_VD", o) + " AND PDV_VD.CD_FILIAL IN (" +
                   lista +
                   ") AND ISNULL(PDV_VD.FLAG_NFCE,0) = 0 AND ISNULL(PDV_CX.FLAG_NFCE,0) = 0 AND "
                   "ISNULL(PDV_CX.CX_IMPORTACAO,0) = 0 AND PDV_MAPA_RESUMO.CD_FILIAL IS NULL";
        },
        FormaFiliais().distintas().ordenada("PDV_VD.CD_FILIAL, DIA, PDV_VD.CD_CX", "CD_FILIAL, DIA, CD_CX"));
}

std::string BuscaFiliaisCnpj(ContextoGeracao& g, const std::string& cnpj)
{
    if (cnpj.empty()) return "";
    db::Recordset rs = AbreConsulta(
        "SELECT PRC_FILIAL.CD_FILIAL, case when isnull(PRC_FILIAL_agrup.CD_FILIAL_REP,0) = 0 then "
        "PRC_FILIAL.CD_FILIAL else PRC_FILIAL_agrup.CD_FILIAL_REP end FIL_REP FROM PRC_FILIAL LEFT JOIN "
        "PRC_FILIAL_agrup ON PRC_FILIAL_agrup.cd_emp = PRC_FILIAL.cd_emp AND PRC_FILIAL_agrup.cd_filial = "
        "PRC_FILIAL.cd_filial WHERE PRC_FILIAL.CD_EMP = " +
            empresa() + " AND CGC = " + TextoSql(cnpj) + " ORDER BY PRC_FILIAL.CD_FILIAL",
        true);
    std::string filiais;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        g.mFilialAtual = static_cast<int16_t>(rs["FIL_REP"].inteiro());
        filiais += (filiais.empty() ? "" : ",") + std::to_string(rs["CD_FILIAL"].inteiro());
    }
    return filiais;
}

void BuscaAliquotasImpostos(ContextoGeracao& g)
{
    db::Recordset rs =
        AbreConsulta("SELECT TIPO_IMPOSTO, PERC_IMP FROM GLB_IMPOSTOS WHERE TIPO_IMPOSTO IN(1,2)");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        long long tipo = rs["TIPO_IMPOSTO"].inteiroOu(0);
        if (tipo == 1) g.mPercImpostoTipo1 = rs["PERC_IMP"].decimalOu(Decimal(0));
        if (tipo == 2) g.mPercImpostoTipo2 = rs["PERC_IMP"].decimalOu(Decimal(0));
    }
}

bool ExisteMovimentacao(const OpcoesGeracao& o, const std::vector<int16_t>& filiaisSelecionadas, int16_t tipo,
                        int32_t filial, TelaGeracao& tela)
{
    const std::string emp = empresa();
    const std::string sel = lista(filiaisSelecionadas);
    if (tipo == 0)
        gUltimoSql = "SELECT DISTINCT EST_NF_ENT.CD_EMP FROM EST_NF_SERIE INNER JOIN EST_NF_ENT ON "
                     "EST_NF_ENT.CD_EMP = "
                     "EST_NF_SERIE.CD_EMP AND EST_NF_ENT.CD_NF_SERIE = EST_NF_SERIE.CD_NF_SERIE INNER JOIN "
                     "GLB_MOV_OP ON "
                     "EST_NF_ENT.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP LEFT JOIN EST_NF_SAI_NF_ENT ON "
                     "EST_NF_SAI_NF_ENT.CD_EMP = EST_NF_ENT.CD_EMP AND EST_NF_SAI_NF_ENT.CD_FILIAL = "
                     "EST_NF_ENT.CD_FILIAL "
                     "AND EST_NF_SAI_NF_ENT.CD_NF_ENT = EST_NF_ENT.CD_NF LEFT JOIN PG_CRED_EST_NF_ENT ON "
                     "PG_CRED_EST_NF_ENT.CD_EMP = EST_NF_ENT.CD_EMP AND PG_CRED_EST_NF_ENT.CD_FILIAL = "
                     "EST_NF_ENT.CD_FILIAL AND PG_CRED_EST_NF_ENT.CD_NF = EST_NF_ENT.CD_NF WHERE "
                     "EST_NF_ENT.CD_EMP = " +
                     emp + " AND EST_NF_ENT.CD_FILIAL = " + std::to_string(filial) + " AND " +
                     PeriodoSql("EST_NF_ENT.DT_EMI_NF", o) + " AND GLB_MOV_OP.POSSUI_PROD = 0";
    else if (tipo == 1)
        gUltimoSql =
            "SELECT DISTINCT EST_NF_SAI.CD_EMP FROM EST_NF_SERIE INNER JOIN EST_NF_SAI ON EST_NF_SAI.CD_EMP "
            "= "
            "EST_NF_SERIE.CD_EMP AND EST_NF_SAI.CD_NF_SERIE = EST_NF_SERIE.CD_NF_SERIE INNER JOIN GLB_MOV_OP "
            "ON "
            "EST_NF_SAI.CD_NT_MOV = GLB_MOV_OP.CD_MOV_OP LEFT JOIN EST_NF_SAI_NF_ENT ON "
            "EST_NF_SAI_NF_ENT.CD_EMP = EST_NF_SAI.CD_EMP AND EST_NF_SAI_NF_ENT.CD_FILIAL = "
            "EST_NF_SAI.CD_FILIAL "
            "AND EST_NF_SAI_NF_ENT.CD_NF_SAI = EST_NF_SAI.CD_NF LEFT JOIN RC_DEB_EST_NF_SAI ON "
            "RC_DEB_EST_NF_SAI.CD_EMP = EST_NF_SAI.CD_EMP AND RC_DEB_EST_NF_SAI.CD_FILIAL = "
            "EST_NF_SAI.CD_FILIAL AND RC_DEB_EST_NF_SAI.CD_NF = EST_NF_SAI.CD_NF WHERE EST_NF_SAI.CD_EMP = " +
            emp + " AND EST_NF_SAI.CD_FILIAL IN (" + sel + ") AND " + PeriodoSql("EST_NF_SAI.DT_EMI_NF", o) +
            " AND GLB_MOV_OP.POSSUI_PROD = 0";
    else
        gUltimoSql = "SELECT DISTINCT CD_EMP FROM PDV_MAPA_RESUMO WHERE CD_EMP = " + emp +
                     " AND CD_FILIAL IN (" + sel + ") AND " + PeriodoSql("DT_ECF", o);
    if (!gConexao.consulta(gUltimoSql).eof()) return true;
    tela.LBL_STATUS("Não existe movimento para ser exportado nestes parâmetros.");
    return false;
}

bool GeraArquivos(ContextoGeracao& g, OpcoesGeracao o, const std::vector<int16_t>& filiaisSelecionadas,
                  TelaGeracao& tela)
{
    TelaDaExecucao porta(g, tela); // the writers show their status and progress through the context
    try {
        ExecucaoGeracao execucao; // any error shown from here on stops the run
        ExecucaoDatasServidor datas; // the server's date columns, read once for the run
        if (filiaisSelecionadas.empty()) {
            tela.LBL_STATUS(kMsgSemRegistros);
            return false;
        }
        return executa(g, o, lista(filiaisSelecionadas), tela);
    } catch (const ErroJaMostrado&) {
        g.mNumArquivo = nullptr; // the assembler's file is already removed
        tela.Limpar();
        tela.LBL_STATUS(kMsgArquivoNaoGerado);
        return false;
    } catch (const ErroSistema& e) {
        g.mNumArquivo = nullptr; // the assembler's file is already removed
        bool conexao = false;
        TrataErro(e, true, true, true, conexao, false, "");
        tela.Limpar();
        tela.LBL_STATUS(kMsgArquivoNaoGerado);
        return false;
    }
}

bool CMD_GERA_Click(ContextoGeracao& g, const OpcoesGeracao& o,
                    const std::vector<int16_t>& filiaisSelecionadas, TelaGeracao& tela,
                    const std::function<bool()>& Valida)
{
    if (MostraPergunta(kMsgConfirmaExportacao) == vbNo) return false;
    if (Valida && !Valida()) return false;
    UI().ponteiroOcupado();
    tela.Frame1(false);
    tela.LBL_STATUS("");
    struct Restaura {
        TelaGeracao& tela;
        ~Restaura()
        {
            UI().ponteiroNormal();
            tela.Frame1(true);
        }
    } restaura{tela};
    return GeraArquivos(g, o, filiaisSelecionadas, tela);
}

} // namespace ambrel::fiscal
