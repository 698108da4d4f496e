// The electronic book's apuração of block E: E310 per CFOP and E320 per operation and UF from the
// totals that the fiscal entries, reductions Z and energy entries filled, E330 per CFOP group and
// direction, E340 the month's adjustments and E360 the month's saved apuração.
//
// Every amount is an exact Decimal. E330 closes with the line of its last group and the total of its
// last direction, whichever directions the totals hold. E360 adds up the saved ICMS rows (TIPO 0; the
// table keeps other apurações of the month under other TIPO values) of the file's branches (a CNPJ
// group's file covers several).
#include "taxfiles/livro/blocos_livro.h"

#include "data/consultas.h"
#include "data/datas.h"
#include "data/globais.h"
#include "platform/erro.h"
#include "taxfiles/livro/bloco0_livro.h"
#include "taxfiles/livro/datas_periodo_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockE/apuracao_sql.h"

#include <array>

namespace ambrel::fiscal {

namespace {

// The six amounts E310, E320 and E330 write, in their order (VL_COMPL is the literal "0").
constexpr std::array<const char*, 6> kValoresIcms = {"VL_CONTABIL", "VL_BC_ICMS",   "VL_ICMS",
                                                     "VL_ST",       "VL_ISNT_ICMS", "VL_OUT_ICMS"};
using ValoresIcms = std::array<Decimal, 6>;

ValoresIcms valoresDe(const TotaisLivro& t, const TotaisLivro::Linha& l)
{
    ValoresIcms v;
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = t.valor(l, kValoresIcms[i]);
    return v;
}

// accounting value, base, ICMS, ST, "0", exempt, other
void camposIcms(Registro& r, const ValoresIcms& v)
{
    r.campoValor(v[0])
        .campoValor(v[1])
        .campoValor(v[2])
        .campoValor(v[3])
        .campo("0")
        .campoValor(v[4])
        .campoValor(v[5]);
}

long cfopDe(const TotaisLivro::Linha& l)
{
    return std::stol(l.chave);
}

std::string filiaisStatus(const std::string& filiais)
{
    return filiais.find(',') == std::string::npos ? formataCodigo(filiais, "000") : filiais;
}

} // namespace

void AcumulaTotaisIcmsLivro(ContextoGeracao& g, const std::string& cfop, char indicador,
                            const std::vector<Decimal>& valores)
{
    // VL_COMPL (the fifth column of the totals) is always 0
    const std::vector<Decimal> linha = {valores.at(0), valores.at(1), valores.at(2), valores.at(3),
                                        Decimal(),     valores.at(4), valores.at(5)};
    g.mRsTotaisCfop.acumula(std::to_string(std::stol(cfop)), linha);
    g.mRsTotaisUf.acumula(std::string(1, indicador) + g.mUfFilial, linha, g.mUfFilial);
}

void GeraReg_Livro_E310_ValoresCfop(ContextoGeracao& g, const OpcoesGeracao&, const std::string& filiais,
                                    TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: E310 - Valores de ICMS por CFOP - Gerando... Filial " +
                    filiaisStatus(filiais));
    const TotaisLivro& t = g.mRsTotaisCfop;
    const auto linhas = t.ordenadas([](const auto&a, const auto&b) { return cfopDe(a) < cfopDe(b); });
    if (!linhas.empty()) tela.iniciaProgresso(static_cast<long>(linhas.size()));
    for (const TotaisLivro::Linha& l : linhas) {
        Registro r("E310");
        r.campo(std::to_string(cfopDe(l)));
        camposIcms(r, valoresDe(t, l));
        escreveLinha(g, r);
        tela.avancaProgresso();
    }
    tela.zeraProgresso();
}

void GeraReg_Livro_E320_ValoresUf(ContextoGeracao& g, const OpcoesGeracao&, const std::string& filiais,
                                  TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: E320 - Valores de ICMS por UF - Gerando... Filial " + filiaisStatus(filiais));
    const TotaisLivro& t = g.mRsTotaisUf;
    for (const TotaisLivro::Linha& l : t.ordenadas([](const auto&a, const auto&b) {
             return std::tie(a.rotulo, a.chave) < std::tie(b.rotulo, b.chave);
         })) {
        Registro r("E320");
        r.campo(l.chave.substr(0, 1)).campo(l.rotulo);
        camposIcms(r, valoresDe(t, l));
        escreveLinha(g, r);
    }
}

void GeraReg_Livro_E330_Totalizadores(ContextoGeracao& g, const OpcoesGeracao&, const std::string& filiais,
                                      TelaGeracao& tela)
{
    tela.LBL_STATUS("Registro: E330 - Valores totalizadores de Entradas e saídas - Pesquisando... Filial " +
                    filiaisStatus(filiais));
    const TotaisLivro& t = g.mRsTotaisCfop;
    auto linha = [&](int indicador, const ValoresIcms& v) {
        Registro r("E330");
        r.campo(std::to_string(indicador));
        camposIcms(r, v);
        escreveLinha(g, r);
    };
    auto soma = [](ValoresIcms& a, const ValoresIcms& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] += b[i];
    };
    // The group of a CFOP is its first digit: 1 to 3 entries (total 4), 5 to 7 exits (total 8).
    int grupo = -1;
    ValoresIcms somaGrupo{}, somaDirecao{};
    auto fechaDirecao = [&]() {
        const bool saida = grupo > 3;
        linha(saida ? 8 : 4, somaDirecao);
        if (saida) g.mVlTotalE330 += somaDirecao[2];
        somaDirecao = {};
    };
    for (const TotaisLivro::Linha& l :
         t.ordenadas([](const auto&a, const auto&b) { return cfopDe(a) < cfopDe(b); })) {
        const int digito = static_cast<int>(cfopDe(l) / 1000);
        if (grupo != -1 && digito != grupo) {
            linha(grupo, somaGrupo);
            somaGrupo = {};
            if (grupo <= 3 && digito > 3) fechaDirecao();
        }
        grupo = digito;
        const ValoresIcms v = valoresDe(t, l);
        soma(somaGrupo, v);
        soma(somaDirecao, v);
    }
    if (grupo != -1) {
        linha(grupo, somaGrupo);
        fechaDirecao();
    }
}

void GeraReg_Livro_E340_Ajustes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                TelaGeracao& tela)
{
    ExigeValoresApuracao("CTB_APURA_ICMS_AJUSTES", MesApuracaoDe(o), filiais);
    db::Recordset rs = AbreConsulta(SqlLivro0450(o, filiais), true);
    if (!rs.eof())
        tela.LBL_STATUS("Registro: E340 - Ajustes de apuração do ICMS - Gerando... Filial " +
                        filiaisStatus(filiais));
    const MesApuracao mes = MesApuracaoDe(o);
    const std::string doMes = ", mês " + formataCodigo(mes.mes, "00") + "/" + std::to_string(mes.ano);
    for (; !rs.eof(); rs.moveNext()) {
        const std::string onde =
            "ajuste da apuração do ICMS da filial " + rs["CD_FILIAL"].textoOu("sem código") + doMes;
        const std::string codigo = TextoExigido(rs, "COD_AJUSTE", onde);
        const std::string ajuste = CodigoAjusteLivro(codigo, ExigeValor(rs["CD_FILIAL"], onde).inteiro(),
                                                     ExigeValor(rs["CD_CTR"], onde).inteiro());
        // E360 keeps the saved amount as it is: a negative adjustment would say the opposite
        const Decimal valor =
            NaoNegativoLivro(DecimalExigido(rs, "VALOR", onde), "VALOR",
                             "do ajuste da apuração do ICMS " + ajuste + " (CTB_APURA_ICMS_AJUSTES) da filial " +
                                 rs["CD_FILIAL"].texto() + doMes);
        Registro r("E340");
        r.campo(codigo).campoValor(valor).campoVazio().campoVazio().campoVazio().campoVazio().campo(ajuste);
        escreveLinha(g, r);
    }
    tela.zeraProgresso();
}

namespace {

// E360's saved amounts from which the book computes fields 4, 8 and 10 to 14 (fields 2, 3, 5, 6, 7, 9
// and 13).
const std::initializer_list<const char*> kSaldosE360 = {
    "VLR_OUT_DEB AS VL_02",  "VLR_ESTORNO_CRED AS VL_03",   "VLR_TOT_CREDITO AS VL_05", "VLR_OUT_CRED AS VL_06",
    "VLR_ESTORNO_DEB AS VL_07", "VLR_SLD_CREDOR_ANT AS VL_09", "VLR_TOT_DED AS VL_13"};
// Of them, the credits, the balance brought forward and the deductions have no document sum in the book
// to be checked against: a NULL among them would carry a wrong balance, so it stops the file.
const std::vector<std::string> kSaldosExigidosE360 = {"VLR_TOT_CREDITO", "VLR_SLD_CREDOR_ANT", "VLR_TOT_DED"};
// The adjustment totals read 0 when NULL, as E110 of the SPED file reads them, unless E340 lists an
// adjustment of their kind above 0 for the branch: then the NULL would contradict the book's own E340.
// The kind is the third and fourth characters of the adjustment code, as the guide's E110 sums E111.
struct AjusteE360 {
    const char* coluna;
    const char* tipo; // third and fourth characters of COD_AJUSTE
    const char* nome;
};
constexpr std::array<AjusteE360, 4> kAjustesE360 = {{{"VLR_OUT_DEB", "00", "outros débitos"},
                                                     {"VLR_ESTORNO_CRED", "01", "estorno de créditos"},
                                                     {"VLR_OUT_CRED", "02", "outros créditos"},
                                                     {"VLR_ESTORNO_DEB", "03", "estorno de débitos"}}};
// The amounts written as they are stored (fields 15 to 21), NULL read as 0.
const std::initializer_list<const char*> kInformativosE360 = {
    "VLR_ICMS_SUBS_ENT AS VL_15",           "VLR_ICMS_SUBS_SAI_UF AS VL_16",
    "VLR_TOT_DIF_ALIQ_ICMS AS VL_17",       "VLR_TOT_ICMS_IMPORTACAO AS VL_18",
    "VLR_TOT_OUT_OBRIG_ICMS AS VL_19",      "VLR_TOT_OUT_OBRIG_RECOLHER AS VL_20",
    "VLR_TOT_ICMS_SUBS_SAI_OUT_UF AS VL_99"};
// The saved month's own result, which the book compares with what it declares (a warning only).
const std::initializer_list<const char*> kGravadosE360 = {"VLR_TOT_DEBITO", "VLR_SLD_CREDOR_TRANSPORTAR"};

std::vector<std::string> nomesColunas(std::initializer_list<const char*> colunas)
{
    std::vector<std::string> nomes;
    for (std::string_view c : colunas)
        nomes.emplace_back(c.substr(0, c.find(" AS ")));
    return nomes;
}

std::string filtroE360(const OpcoesGeracao& o, const std::string& filiais)
{
    return FiltroApuracao("CTB_APURA_ICMS", MesApuracaoDe(o), filiais, "MES_APURAC", "ANO_APURAC") +
           " AND CTB_APURA_ICMS.TIPO = 0";
}

void exigeSaldosE360(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string filtro = filtroE360(o, filiais);
    std::vector<std::string> opcionais = nomesColunas(kInformativosE360);
    for (const AjusteE360& a : kAjustesE360)
        opcionais.emplace_back(a.coluna);
    for (const char* c : kGravadosE360)
        opcionais.emplace_back(c);
    // the required balances stop on a NULL, every column beyond MONEY's range
    ExigeColunasLidas(ColunasLidas{"CTB_APURA_ICMS", "apuração CTB_APURA_ICMS, mês", "MES_APURAC", {}, {},
                                   kSaldosExigidosE360, opcionais, true},
                      filtro);
    for (const AjusteE360& a : kAjustesE360)
        ExigeColunasLidas(
            ColunasLidas{"CTB_APURA_ICMS",
                         std::string("apuração CTB_APURA_ICMS, cujo E340 tem ajuste de ") + a.nome + ", mês",
                         "MES_APURAC", {}, {}, {a.coluna}, {}, true},
            filtro +
                " AND EXISTS (SELECT 1 FROM CTB_APURA_ICMS_AJUSTES J INNER JOIN TBL_ICMS_AJUSTES T"
                " ON T.CD_CTR = J.CD_CTR_AJUSTE WHERE J.CD_EMP = CTB_APURA_ICMS.CD_EMP"
                " AND J.CD_FILIAL = CTB_APURA_ICMS.CD_FILIAL AND J.MES = CTB_APURA_ICMS.MES_APURAC"
                " AND J.ANO = CTB_APURA_ICMS.ANO_APURAC AND J.VALOR > 0 AND SUBSTRING(T.COD_AJUSTE, 3, 2) = '" +
                a.tipo + "')");
}

// "filial 1" or "filiais 1, 2"
std::string nomeFiliais(const std::string& filiais)
{
    std::string lista;
    for (char ch : FiliaisSql(filiais))
        lista += ch == ',' ? std::string(", ") : ch == ' ' ? std::string() : std::string(1, ch);
    return (lista.find(',') == std::string::npos ? "filial " : "filiais ") + lista;
}

} // namespace

std::string SqlLivroE360(const OpcoesGeracao& o, const std::string& filiais)
{
    return "SELECT COUNT(*) AS QTD_APURACOES, " + SomaColunas("CTB_APURA_ICMS", kSaldosE360) + ", " +
           SomaColunas("CTB_APURA_ICMS", kInformativosE360) + ", " + SomaColunas("CTB_APURA_ICMS", kGravadosE360) +
           " FROM CTB_APURA_ICMS WHERE " + filtroE360(o, filiais);
}

bool ExisteApuracaoLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    db::Recordset rs = AbreConsulta("SELECT COUNT(*) AS QTD_APURACOES FROM CTB_APURA_ICMS WHERE " +
                                        filtroE360(o, filiais),
                                    true);
    return !rs.eof() && rs["QTD_APURACOES"].inteiroOu(0) > 0;
}

void ExigeApuracaoLivro(const OpcoesGeracao& o, const std::string& filiais)
{
    // an adjustment without its month or year belongs to no apuração; one of the month without a known
    // code would leave E340 and 0450
    const std::string ajustes = "CTB_APURA_ICMS_AJUSTES";
    ColunasLidas semMes{ajustes, "ajuste da apuração do ICMS, controle", "CD_CTR", {}, {"MES", "ANO"}, {}, {},
                        false};
    ExigeColunasLidas(semMes, "CD_EMP = " + std::to_string(gCodEmpresa) + " AND CD_FILIAL IN (" +
                                  FiliaisSql(filiais) + ")");
    const MesApuracao mes = MesApuracaoDe(o);
    ColunasLidas doMes = semMes;
    doMes.documento = "ajuste da apuração do ICMS do mês " + formataCodigo(mes.mes, "00") + "/" +
                      std::to_string(mes.ano) + ", controle";
    ExigeCadastroLido(doMes, FiltroApuracao(ajustes, mes, filiais, "MES", "ANO"), "CD_CTR_AJUSTE",
                      "TBL_ICMS_AJUSTES", "CD_CTR", {}, {"COD_AJUSTE"});
}

void GeraReg_Livro_E360_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                 TelaGeracao& tela)
{
    exigeSaldosE360(o, filiais);
    tela.zeraProgresso();
    db::Recordset rs = AbreConsulta(SqlLivroE360(o, filiais), true);
    if (rs.eof() || rs["QTD_APURACOES"].inteiroOu(0) == 0) return;
    tela.iniciaProgresso(rs.recordCount());
    auto vl = [&](const char* c) { return rs[c].decimalOu(Decimal()); };
    const Decimal a = g.mVlTotalE330;
    const Decimal d = a + vl("VL_02") + vl("VL_03");
    const Decimal c = vl("VL_05") + vl("VL_06") + vl("VL_07");
    const Decimal t = c + vl("VL_09");
    const Decimal b = d - t;
    auto positivo = [](const Decimal& v) { return v > Decimal() ? v : Decimal(); };
    Registro r("E360");
    r.campoValor(a)
        .campoValor(vl("VL_02"))
        .campoValor(vl("VL_03"))
        .campoValor(d)
        .campoValor(vl("VL_05"))
        .campoValor(vl("VL_06"))
        .campoValor(vl("VL_07"))
        .campoValor(c)
        .campoValor(vl("VL_09"))
        .campoValor(t)
        .campoValor(positivo(t - d))
        .campoValor(positivo(d - t))
        .campoValor(vl("VL_13"))
        .campoValor(positivo(b - vl("VL_13")));
    for (const char* c99 : {"VL_15", "VL_16", "VL_17", "VL_18", "VL_19", "VL_20", "VL_99"})
        r.campoValor(vl(c99));
    escreveLinha(g, r);
    // E360 takes its debit from the book's documents and its credits from the saved row: a month saved
    // before its documents were complete carries another credit than the book declares
    const Decimal gravado = vl("VLR_TOT_DEBITO");
    if (gravado.arredondado(2) != a.arredondado(2) && g.mNumArquivo) {
        const MesApuracao mes = MesApuracaoDe(o);
        g.mNumArquivo->avisa({0, "E360", "",
                              "a apuração gravada de " + formataCodigo(mes.mes, "00") + "/" +
                                  std::to_string(mes.ano) + " (" + nomeFiliais(filiais) + ") tem débito de " +
                                  formataValor(gravado) + " e saldo credor a transportar de " +
                                  formataValor(vl("VLR_SLD_CREDOR_TRANSPORTAR")) + "; o livro declara " +
                                  formataValor(a) + " e " + formataValor(positivo(t - d)) +
                                  ": refaça a apuração do mês",
                              "", true});
    }
    tela.avancaProgresso();
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
