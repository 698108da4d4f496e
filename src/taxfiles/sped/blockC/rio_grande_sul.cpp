// Rio Grande do Sul ICMS-ST restitution and complement: sources, lines, lookup, entry item rules and the
// block 1 totals.
#include "taxfiles/sped/blockC/rio_grande_sul.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/datas.h"
#include "data/globais.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/entradas.h"
#include "taxfiles/sped/blockC/entradas_registros.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ambrel::fiscal {

// A register counts as present when the layout table holds a field count for it in the file's
// version, g.mCodVersao. The writers, the SQL conditions and the block 1 totals of this unit all
// ask here, so a register is left out of the lines and the sums alike.
bool RegistroNoLeiaute(const ContextoGeracao& g, std::string_view registro)
{
    return LeiauteEfd::efd().numCampos(registro, g.mCodVersao).has_value();
}

long long InteiroPar(const Decimal& v)
{
    const Decimal inteiro = v.truncado(0);
    const Decimal fracao = (v - inteiro).abs();
    long long n = inteiro.paraInteiro();
    const long long passo = v.negativo() ? -1 : 1;
    const Decimal meio = *Decimal::deTexto("0.5");
    if (fracao > meio || (fracao == meio && n % 2 != 0)) n += passo;
    return n;
}

namespace {

// The current company comes from the global gCodEmpresa, so every query built with it follows that
// global at the moment the text is put together.
std::string empresa()
{
    return std::to_string(gCodEmpresa);
}

Decimal zeroSeNulo(const db::Valor& v)
{
    return v.nulo() ? Decimal(0) : v.decimal();
}

// Cuts a negative amount to 0 instead of dropping its sign: -3.20 becomes 0, where abs() would
// give 3.20. The ICMS-ST restitution and complement amounts go through here.
Decimal naoNegativo(const Decimal& v)
{
    return v.negativo() ? Decimal(0) : v;
}

// Keeps a null date apart from a real one, so that the date field receives an empty optional and
// not a made-up day.
std::optional<DataHora> dataOuNada(const db::Valor& v)
{
    if (v.nulo()) return std::nullopt;
    return v.dataHora();
}

// The third character of the motive selects which value fields a line fills. A motive shorter than
// three characters gives '\0', which matches no case and so takes the default branch of each
// switch.
char terceiro(std::string_view motivo)
{
    return motivo.size() >= 3 ? motivo[2] : '\0';
}

} // namespace

// --- Sources ---

void Monta_Sql_C181(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Each unit value is wrapped in ISNULL under its own name, so RegistroC181 still finds it by
    // column name. Every piece ends in a comma, which is why the text after it can go straight on
    // with PESSOA.
    std::string valores;
    for (const char* c :
         {"VLR_UNIT_CONV_SAIDA", "VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA", "VLR_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA",
          "VLR_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA", "VLR_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA",
          "VL_UNIT_ICMS_OP_CONV_SAIDA", "VL_UNIT_ICMS_ST_CONV_REST", "VL_UNIT_FCP_ST_CONV_REST",
          "VL_UNIT_ICMS_ST_CONV_COMPL", "VL_UNIT_FCP_ST_CONV_COMPL"})
        valores += std::string(" ISNULL(") + c + ", 0) AS " + c + ",";
    g.mSqlC181 =
        "SELECT COD_CONTROLE, CD_EMP, CD_FILIAL, DT_ENT, NR_NF_ENT, NR_NF_SAI, CFOP_SAI, CFOP_ENT,"
        " COD_MOT_REST_COMPL, QUANT_CONV, UNID, COD_MOD_SAIDA, SERIE_SAIDA, ECF_FAB_SAIDA, CHV_DFE_SAIDA,"
        " DT_DOC_SAIDA, NR_ITEM_SAIDA," +
        valores + " PESSOA, CD_IT_SAI FROM V_SPED_FISCAL_REG_C181 WHERE CD_EMP = " + empresa() +
        " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + PeriodoSql("DT_ENT", o);
}

// The rows are limited by tipo: 0 takes the NFE documents, 1 the NFCE ones, and other values set
// no document type. A tipo of 2 also asks for TOP 1, so that query yields one row at most. The
// order by branch, type and document keeps the items of one document together.
void Monta_Sql_C185(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais, int16_t tipo)
{
    g.mSqlC185 =
        std::string("SELECT ") + (tipo == 2 ? "TOP 1 " : "") +
        "CD_EMP, CD_FILIAL, TIPO_DOC, COD_CONTROLE, CD_CLI, CHAVE, NR_NF_SAI, DT_SAIDA, PESSOA, CD_DOC,"
        " TP_MOV, NUM_ITEM, CD_PROD, CST_ICMS, CFOP, COD_MOT_REST_COMPL, QUANT_CONV, UNID, VL_UNIT_CONV,"
        " VL_UNIT_ICMS_NA_OPERACAO_CONV, VL_UNIT_ICMS_OP_CONV, VL_UNIT_ICMS_OP_ESTOQUE_CONV,"
        " VL_UNIT_ICMS_ST_ESTOQUE_CONV, VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV, VL_UNIT_ICMS_ST_CONV_REST,"
        " VL_UNIT_FCP_ST_CONV_REST, VL_UNIT_ICMS_ST_CONV_COMPL, VL_UNIT_FCP_ST_CONV_COMPL"
        " FROM V_SPED_FISCAL_REG_C185 WHERE CD_EMP = " +
        empresa() + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + PeriodoSql("DT_SAIDA", o) +
        (tipo == 0   ? " AND TIPO_DOC = 'NFE'"
         : tipo == 1 ? " AND TIPO_DOC = 'NFCE'"
                     : "") +
        " ORDER BY CD_FILIAL, TIPO_DOC, CD_DOC";
}

// The order by branch, outgoing document and outgoing item keeps all entries that belong to one
// outgoing item next to each other.
void Monta_Sql_C186(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // The company's rows only: COD_CONTROLE names branch and document, not the company.
    g.mSqlC186 =
        "SELECT CD_FILIAL, COD_CONTROLE, CD_IT_SAI, CD_PROD_SAI, CST_ICMS_SAI, CFOP_SAI, COD_MOT_REST_COMPL,"
        " QUANT_CONV_SAI, NR_NF_ENT, CHV_DFE_ENTRADA, DT_ENT, CD_IT_ENTRADA, VL_UNIT_CONV_ENTRADA,"
        " VL_UNIT_ICMS_OP_CONV_ENTRADA, VL_UNIT_BC_ICMS_ST_CONV_ENTRADA, VL_UNIT_ICMS_ST_CONV_ENTRADA,"
        " VL_UNIT_FCP_ST_CONV_ENTRADA FROM V_SPED_FISCAL_REG_C186 WHERE CD_EMP = " +
        empresa() + " AND CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND " + PeriodoSql("DT_EMI_NF_SAI", o) +
        " ORDER BY CD_FILIAL, CD_NF_SAI, CD_IT_SAI";
}

// --- Lines ---

Registro RegistroC180(long long codRespRet, const Decimal& quantidade, const Decimal& vlrItemLiq,
                      const Decimal& vlrIcmsOp, const Decimal& vlrBaseIcmsSt, const Decimal& vlrIcmsSt,
                      const Decimal& vlrFecopSt, std::string_view nrDare)
{
    // A quantity of 0 has no unit value: 0,00 and the file goes on.
    const Decimal unitario = quantidade.zero() ? Decimal(0) : vlrItemLiq / quantidade;
    // Fields are appended in layout order, so a call moved or left out shifts all the fields after
    // it. The unit value is the net item value over the quantity: 48.00 for 10 units is written as
    // 4.80.
    Registro r("C180");
    r.campo(std::to_string(codRespRet))
        // the quantity as held, with the layout's six decimals at most, as C181 and C185 write it
        .campoNumero(quantidade.arredondado(6))
        .campo("01")
        .campoValor(unitario)
        .campoValor(vlrIcmsOp)
        .campoValor(vlrBaseIcmsSt)
        .campoValor(vlrIcmsSt)
        .campoValor(vlrFecopSt)
        .campo("1")
        .campo(nrDare);
    return r;
}

// Stops the generation when a document of model 55, 59, 60 or 65 has no access key, and names the
// column, the register and the document in the error. Both texts are trimmed first, so a key of
// blanks counts as missing. Other models pass without a key. Call it before the line is written.
void ExigeChaveDoDevolvido(std::string_view chave, std::string_view codMod, std::string_view registro,
                           std::string_view coluna, std::string_view documento)
{
    const std::string modelo = Apara(codMod);
    if (modelo != "55" && modelo != "59" && modelo != "60" && modelo != "65") return;
    if (!Apara(chave).empty()) return;
    throw ErroSistema(kErroValorNulo, "Falta a chave de acesso (coluna " + std::string(coluna) + ", campo " +
                                          std::string(coluna) + " do " + std::string(registro) +
                                          ") do documento devolvido modelo " + modelo + ", na " +
                                          std::string(documento) + ": o arquivo não pode ser gerado.");
}

// Builds the line from the row the recordset stands on and does not move it. Null numbers become
// 0, and codMod, supplied by the caller, decides whether the document number is filled.
Registro RegistroC181(const db::Recordset& rs, std::string_view codMod)
{
    auto v = [&](std::string_view c) { return zeroSeNulo(rs[c].valor()); };
    const std::string motivo = rs["COD_MOT_REST_COMPL"].textoOu("");
    // Signs are dropped on the ICMS and FCP values, while the ICMS-ST restitution and complement
    // are cut at 0: -3.20 is written as 3.20 in the first group and as 0 in the second. doMotivo
    // repeats this rule in SQL for the totals, so the two must change together.
    const Decimal naOperacao = v("VLR_UNIT_ICMS_NA_OPERACAO_CONV_SAIDA").abs(),
                  op = v("VL_UNIT_ICMS_OP_CONV_SAIDA").abs(),
                  stRest = naoNegativo(v("VL_UNIT_ICMS_ST_CONV_REST")),
                  fcpRest = v("VL_UNIT_FCP_ST_CONV_REST").abs(),
                  stCompl = naoNegativo(v("VL_UNIT_ICMS_ST_CONV_COMPL")),
                  fcpCompl = v("VL_UNIT_FCP_ST_CONV_COMPL").abs();
    // The returned output's number is written for the paper and fiscal-printer models only; the
    // electronic ones are named by their key.
    const std::string modelo = Apara(codMod);
    const bool comNumero =
        modelo == "01" || modelo == "1B" || modelo == "02" || modelo == "2D" || modelo == "04";
    Registro r("C181");
    r.campo(motivo)
        // the quantity with the layout's six decimals at most: a whole number rounded away a fraction
        // (0,4 written "0") that the 1255 totals count
        .campoNumero(v("QUANT_CONV").arredondado(6))
        .campo("01")
        .campo(codMod)
        .campoVazio()
        .campoVazio()
        .campo(comNumero ? rs["NR_NF_SAI"].textoOu("") : std::string())
        .campo(rs["CHV_DFE_SAIDA"].textoOu(""))
        .campoData(dataOuNada(rs["DT_DOC_SAIDA"].valor()))
        .campo(std::to_string(InteiroPar(v("CD_IT_SAI"))))
        .campoValor(v("VLR_UNIT_CONV_SAIDA"))
        .campoValor(v("VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA").abs())
        .campoValor(v("VLR_UNIT_ICMS_ST_ESTOQUE_CONV_SAIDA").abs())
        .campoValor(v("VLR_UNIT_FCP_ICMS_ST_ESTOQUE_CONV_SAIDA").abs());
    // Fields 16 to 21 by the third character of the motive.
    std::array<std::optional<Decimal>, 6> f;
    // A value left as nullopt becomes an empty field, which is not the same as a written 0. Motive
    // character '8' thus leaves both complement fields empty, and '6' and '7' leave both
    // restitution fields empty. The lists restituiC181 and complementaC181 in fonteTotaisRS mirror
    // this table.
    switch (terceiro(motivo)) {
    case '5':
        break;
    case '6':
        f = {naOperacao, std::nullopt, std::nullopt, std::nullopt, stCompl, fcpCompl};
        break;
    case '7':
        f = {naOperacao, op, std::nullopt, std::nullopt, stCompl, fcpCompl};
        break;
    case '8':
        f = {naOperacao, std::nullopt, stRest, fcpRest, std::nullopt, std::nullopt};
        break;
    default:
        f = {naOperacao, op, stRest, fcpRest, stCompl, fcpCompl};
    }
    // Each of the six entries adds exactly one field, filled or empty, so the line has the same
    // number of fields for every motive.
    for (const auto& valor : f)
        valor ? r.campoValor(*valor) : r.campoVazio();
    return r;
}

// Copies the current row as it stands, signs included; RegistroC185 does the clearing of signs and
// the rounding. Item and product codes arrive as decimals and are turned into whole numbers by
// InteiroPar.
ValoresC185 LeC185(const db::Recordset& rs)
{
    auto v = [&](std::string_view c) { return rs[c].decimal(); };
    ValoresC185 x;
    x.item = InteiroPar(v("NUM_ITEM"));
    x.produto = InteiroPar(v("CD_PROD"));
    x.quantidade = v("QUANT_CONV");
    x.cst = rs["CST_ICMS"].texto();
    x.cfop = rs["CFOP"].texto();
    x.motivo = rs["COD_MOT_REST_COMPL"].texto();
    x.unitConv = v("VL_UNIT_CONV");
    x.icmsNaOperacao = v("VL_UNIT_ICMS_NA_OPERACAO_CONV");
    x.icmsOperacao = v("VL_UNIT_ICMS_OP_CONV");
    x.icmsOpEstoque = v("VL_UNIT_ICMS_OP_ESTOQUE_CONV");
    x.icmsStEstoque = v("VL_UNIT_ICMS_ST_ESTOQUE_CONV");
    x.fecopStEstoque = v("VL_UNIT_FCP_ICMS_ST_ESTOQUE_CONV");
    x.icmsStRest = v("VL_UNIT_ICMS_ST_CONV_REST");
    x.fecopStRest = v("VL_UNIT_FCP_ST_CONV_REST");
    x.icmsStCompl = v("VL_UNIT_ICMS_ST_CONV_COMPL");
    x.fecopStCompl = v("VL_UNIT_FCP_ST_CONV_COMPL");
    return x;
}

Registro RegistroC185(const ValoresC185& v)
{
    // Same sign rule as in C181: only the two ICMS-ST amounts are cut at 0, the others lose their
    // sign.
    const Decimal naOp = v.icmsNaOperacao.abs(), op = v.icmsOperacao.abs(), opEst = v.icmsOpEstoque.abs(),
                  stEst = v.icmsStEstoque.abs(), fcpEst = v.fecopStEstoque.abs(),
                  stRest = naoNegativo(v.icmsStRest), fcpRest = v.fecopStRest.abs(),
                  stCompl = naoNegativo(v.icmsStCompl), fcpCompl = v.fecopStCompl.abs();
    Registro r("C185");
    // The unit value with the layout's six decimals at most, without trailing zeros.
    r.campo(std::to_string(v.item))
        .campo(std::to_string(v.produto))
        .campo(v.cst)
        .campo(v.cfop)
        .campo(v.motivo)
        .campoNumero(v.quantidade.arredondado(6))
        .campo("01")
        .campoNumero(v.unitConv.abs().arredondado(6));
    // An empty optional with a short name, so that the rows of the table below line up with the
    // nine fields they fill.
    const std::optional<Decimal> n;
    std::array<std::optional<Decimal>, 9> f;
    // Characters '1' and '2' declare a restitution and differ in the first two fields: '1' fills
    // the ICMS on the operation, '2' the operation's own ICMS. Character '3' declares a
    // complement. The totals in fonteTotaisRS count C185 restitution for '1' and '2' and
    // complement for '3', so a new case here needs its match there.
    switch (terceiro(v.motivo)) {
    case '1':
        f = {naOp, n, opEst, stEst, fcpEst, stRest, fcpRest, n, n};
        break;
    case '2':
        f = {n, op, opEst, stEst, fcpEst, stRest, fcpRest, n, n};
        break;
    case '3':
        f = {naOp, n, opEst, stEst, fcpEst, n, n, stCompl, fcpCompl};
        break;
    case '0': // the stock's unit values only
        f = {n, n, opEst, stEst, fcpEst, n, n, n, n};
        break;
    // Any other motive leaves all nine value fields empty; the item, quantity and unit value
    // before them are still written.
    default:
        break;
    }
    for (const auto& valor : f)
        valor ? r.campoValor(*valor) : r.campoVazio();
    return r;
}

// The layout check sits here, so a caller may pass every row it reads: in a version without C185
// nothing is written.
void GeraReg_Sped_C185_Compl_ICMS_ST(ContextoGeracao& g, const ValoresC185& v)
{
    if (RegistroNoLeiaute(g, "C185")) escreveLinha(g, RegistroC185(v));
}

// Takes the outgoing item and the entry it came from out of one row. The three item and product
// numbers go through InteiroPar; the amounts are kept as read.
ValoresC186 LeC186(const db::Recordset& rs)
{
    auto v = [&](std::string_view c) { return rs[c].decimal(); };
    ValoresC186 x;
    x.itemSaida = InteiroPar(v("CD_IT_SAI"));
    x.produtoSaida = InteiroPar(v("CD_PROD_SAI"));
    x.quantidadeSaida = v("QUANT_CONV_SAI");
    x.itemEntrada = InteiroPar(v("CD_IT_ENTRADA"));
    x.cstSaida = rs["CST_ICMS_SAI"].texto();
    x.cfopSaida = rs["CFOP_SAI"].texto();
    x.motivo = rs["COD_MOT_REST_COMPL"].texto();
    x.chaveEntrada = rs["CHV_DFE_ENTRADA"].texto();
    x.dataEntrada = rs["DT_ENT"].dataHora();
    x.unitConv = v("VL_UNIT_CONV_ENTRADA");
    x.icmsOp = v("VL_UNIT_ICMS_OP_CONV_ENTRADA");
    x.baseIcmsSt = v("VL_UNIT_BC_ICMS_ST_CONV_ENTRADA");
    x.icmsSt = v("VL_UNIT_ICMS_ST_CONV_ENTRADA");
    x.fecopSt = v("VL_UNIT_FCP_ST_CONV_ENTRADA");
    return x;
}

// Unlike C181 and C185, the five amounts are written with the sign they were read with. The entry
// document's model is fixed at 55, the two fields after it stay empty, and the document is
// identified by its access key.
Registro RegistroC186(const ValoresC186& v)
{
    Registro r("C186");
    r.campo(std::to_string(v.itemSaida))
        .campo(std::to_string(v.produtoSaida))
        .campo(v.cstSaida)
        .campo(v.cfopSaida)
        .campo(v.motivo)
        .campoNumero(v.quantidadeSaida.arredondado(6))
        .campo("01")
        .campo("55")
        .campoVazio()
        .campoVazio()
        .campo(v.chaveEntrada)
        .campoData(v.dataEntrada)
        .campo(std::to_string(v.itemEntrada))
        .campoValor(v.unitConv)
        .campoValor(v.icmsOp)
        .campoValor(v.baseIcmsSt)
        .campoValor(v.icmsSt)
        .campoValor(v.fecopSt);
    return r;
}

// Has the same layout check as the C185 writer, made for each line.
void GeraReg_Sped_C186_Compl_ICMS_ST(ContextoGeracao& g, const ValoresC186& v)
{
    if (RegistroNoLeiaute(g, "C186")) escreveLinha(g, RegistroC186(v));
}

// --- Lookup ---

namespace {

// The Rio Grande do Sul reference date of the item list, whatever inventory option is ticked.
std::string dataReferenciaRS(const OpcoesGeracao& o)
{
    // Gives the last day of the month before the one MSK_DT2 falls in: any day in March gives the
    // last day of February. Going to the first of the month before stepping back means the
    // subtraction never starts from a day that the shorter month lacks.
    const DataHora referencia = LeData(o.MSK_DT2).primeiroDiaMes().maisMeses(-1).ultimoDiaMes();
    return FormataDataSql(std::optional<DataHora>(referencia));
}

} // namespace

// Loads the unit values of all the given branches in one query, so that BuscaValoresUnitarios_RS
// can answer from memory instead of querying once per item. The old contents are cleared first, so
// values of an earlier period or branch list do not remain.
void LeValoresUnitarios_RS(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    g.mValoresUnitariosRS.clear();
    db::Leitor rs = AbreLeitor(
        "SELECT CD_FILIAL, CD_PROD, RS_VL_UNIT_ICMS_ST_ESTOQUE_CONV, COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST "
        "FROM COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT WHERE CD_FILIAL IN (" +
            FiliaisSql(filiais) + ") AND COMP_REST_RS_DT_CALC_VLR_MEDIO = " + dataReferenciaRS(o),
        true);
    // try_emplace keeps the first row of a branch and product pair and ignores later ones. A row
    // without a product goes under -1, and null values are stored as 0.
    for (; !rs.eof(); rs.moveNext())
        g.mValoresUnitariosRS.try_emplace({rs["CD_FILIAL"].inteiro(), rs["CD_PROD"].inteiroOu(-1)},
                                          zeroSeNulo(rs["RS_VL_UNIT_ICMS_ST_ESTOQUE_CONV"].valor()),
                                          zeroSeNulo(rs["COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST"].valor()));
    // Set once the loop has ended, and also when no row came back: from then on a product that is
    // not in the map has the value 0 and causes no query.
    g.mValoresUnitariosRSLidos = true;
}

// Leaves its result in g.mVlUnitIcmsStRS and g.mVlUnitBcIcmsStRS, which each call overwrites, so
// the caller must use them before the next lookup. A product without a row sets both to 0, which
// keeps the values of the previous item from leaking into this one.
void BuscaValoresUnitarios_RS(ContextoGeracao& g, const OpcoesGeracao& o, long long filial, long long produto)
{
    if (g.mValoresUnitariosRSLidos) {
        auto it = g.mValoresUnitariosRS.find({filial, produto});
        const bool achou = it != g.mValoresUnitariosRS.end();
        g.mVlUnitIcmsStRS = achou ? it->second.first : Decimal(0);
        g.mVlUnitBcIcmsStRS = achou ? it->second.second : Decimal(0);
        return;
    }
    // Without the loaded map the same table and reference date are queried for this one product,
    // so both routes read the same source.
    db::Recordset rs = AbreConsulta(
        "SELECT RS_VL_UNIT_ICMS_ST_ESTOQUE_CONV, COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST FROM "
        "COMP_REST_RS_VLR_MEDIO_POND_MOVEL_UNIT WHERE CD_FILIAL = " +
            std::to_string(filial) + " AND CD_PROD = " + std::to_string(produto) +
            " AND COMP_REST_RS_DT_CALC_VLR_MEDIO = " + dataReferenciaRS(o),
        true);
    g.mVlUnitIcmsStRS = rs.eof() ? Decimal(0) : zeroSeNulo(rs["RS_VL_UNIT_ICMS_ST_ESTOQUE_CONV"].valor());
    g.mVlUnitBcIcmsStRS =
        rs.eof() ? Decimal(0) : zeroSeNulo(rs["COMP_REST_RS_VLR_MEDIO_UNIT_BASE_ICMS_ST"].valor());
}

// --- Entry item rules ---

std::string ResponsavelRetencaoSql(const std::string& alias)
{
    // the code's last two digits, or the whole code (a CSOSN, with or without its origin digit 0)
    const std::string cst = "LTRIM(RTRIM(ISNULL(" + alias + "CST_ICMS, '')))";
    // Two digits are enough for a CST with its origin digit: '060' and '60' both end in '60'. A
    // CSOSN must be compared whole, since '500' ends in '00' and '201' in '01'.
    const std::string fim = "RIGHT(" + cst + ", 2)";
    // The first matching branch wins, so the order matters: an item ending in '60' that also has a
    // DARE gives 2, not 3. Code 3 needs both the DARE flag and a base above 0, and 0 means that no
    // one is responsible. The alias is put directly before the column names, so it must bring its
    // own dot.
    return "CASE WHEN " + fim + " IN ('10', '30', '70') OR " + cst +
           " IN ('201', '202', '203', '0201', '0202', '0203') THEN 1 WHEN " + fim + " = '60' OR (" + cst +
           " IN ('500', '0500') AND ISNULL(" + alias +
           "PART_FLAG_MICRO_EMPRESA, 0) = 1) THEN 2 WHEN ISNULL(" + alias + "POSSUI_DARE, 0) = 1 AND ISNULL(" +
           alias + "VLR_BASE_SUBS, 0) > 0 THEN 3 ELSE 0 END";
}

std::string CondicaoC180RS(const ContextoGeracao& g, const std::string& alias)
{
    // A condition that is never true keeps the surrounding query valid when the layout has no
    // C180.
    if (!RegistroNoLeiaute(g, "C180")) return "1 = 0";
    // the movement's own rule, or a retention of the CFOPs of goods under ST; an item without a party
    // responsible for the retention is no ST entry (COD_RESP_RET has no "0")
    return "(ISNULL(" + alias + "CD_MOV_OP, 0) = 0 OR REPLACE(LTRIM(RTRIM(" + alias +
           "CFOP)), '.', '') IN ('1403', '2403', '1910', '2910', '1409', '2409')) AND (" +
           ResponsavelRetencaoSql(alias) + ") > 0";
}

namespace {

// The movement types treated as returns. DevolucaoRS and the SQL of CondicaoItemListadoRS both
// read this list, so the query and the writer sort an item the same way.
constexpr long long kDevolucoesRS[] = {11, 15, 16, 18, 19, 20, 31};

} // namespace

// Decides between the two registers of an entry item: a return can lead to C181, any other
// movement to C180.
bool DevolucaoRS(long long tpMov)
{
    return std::find(std::begin(kDevolucoesRS), std::end(kDevolucoesRS), tpMov) != std::end(kDevolucoesRS);
}

// Builds the SQL condition for listing an entry item. It holds if IND_EMIT is 1, if the movement
// is no return and meets the C180 condition, or if C181 has a row for the item in the period.
std::string CondicaoItemListadoRS(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& alias)
{
    std::string devolucoes;
    for (long long t : kDevolucoesRS)
        devolucoes += (devolucoes.empty() ? "" : ", ") + std::to_string(t);
    std::string c = "(" + alias + "IND_EMIT = 1 OR (" + alias + "TP_MOV NOT IN (" + devolucoes + ") AND " +
                    CondicaoC180RS(g, alias) + ")";
    if (RegistroNoLeiaute(g, "C181")) {
        // the key the writer looks C181 up by: company, branch, document and item
        const std::string mais = " " + Concat() + " ";
        // The codes are cast to text so that joining them with '-' builds a string and does not
        // add numbers: company 1, branch 2, document 345 and item 6 give 1-2-345-6.
        auto texto = [&](const char* coluna) { return "CAST(" + alias + coluna + " AS VARCHAR(12))"; };
        c += " OR EXISTS (SELECT 1 FROM V_SPED_FISCAL_REG_C181 C181 WHERE C181.CD_EMP = " + alias +
             "CD_EMP AND C181.CD_FILIAL = " + alias + "CD_FILIAL AND " + PeriodoSql("C181.DT_ENT", o) +
             " AND C181.COD_CONTROLE = " + texto("CD_EMP") + mais + "'-'" + mais + texto("CD_FILIAL") + mais +
             "'-'" + mais + texto("CD_DOC") + mais + "'-'" + mais + texto("COD_ITEM") + ")";
    }
    // Closes the parenthesis opened at the start, so that the alternatives stay together when the
    // caller joins the condition to others with AND.
    return c + ")";
}

// Writes the Rio Grande do Sul lines of one entry item. A movement that is no return gets one C180
// if the query marked it; a return gets one C181 for each row found under its key. With caminhoB
// the item's C170 is written here too, just before them, and only when such a line follows.
void ItemRioGrandeDoSul(ContextoGeracao& g, const OpcoesGeracao& o, const db::Leitor& rs,
                        const IndiceChaves& c181, bool caminhoB)
{
    const std::string doc = NomeDocumentoEntrada(rs);
    auto valor = [&](std::string_view c) { return ValorExigido(rs[c], c, doc); };
    auto inteiro = [&](std::string_view c) { return FlagNuloZero(rs[c].valor()); };
    // COD_RESP_RET and whether the item has a C180, as the query computed them (CondicaoC180RS)
    const int r = static_cast<int>(inteiro("COD_RESP_RET_RS"));
    const Decimal qt = valor("QT_IT");
    // Net value of the item: 10 units at 5.00 with a discount of 2.00 give 48.00. RegistroC180
    // divides it by the quantity again to get the unit value.
    const Decimal v = qt * valor("VLR_IT") - valor("VLR_DESC_IT");
    const bool devolucao = DevolucaoRS(inteiro("TP_MOV"));
    // A CFOP that cannot be read as a number becomes 0 and so matches neither of the codes tested
    // below.
    const long long cfop =
        Decimal::deTexto(formataDigitos(rs["CFOP"].textoOu(""))).value_or(Decimal(0)).paraInteiro();

    if (!devolucao) {
        // Leaves before anything is written, so in path B the C170 is not written here either.
        if (inteiro("ITEM_C180_RS") != 1) return;
        Decimal base(0), st(0);
        // Tested before the responsibility code: in path B these two CFOPs take the stored average
        // unit values whatever r is. The values are copied out of g at once because the next
        // lookup replaces them.
        if (caminhoB && (cfop == 1409 || cfop == 2409)) {
            BuscaValoresUnitarios_RS(g, o, inteiro("CD_FILIAL"), inteiro("COD_ITEM"));
            base = g.mVlUnitBcIcmsStRS;
            st = g.mVlUnitIcmsStRS;
        } else if (r == 1 || r == 3) {
            base = valor("VLR_BASE_SUBS_CONV_IT");
            st = valor("VLR_ICMS_SUBS_CONV_IT");
        } else if (r == 2) {
            // A zero quantity gives no quotient: the converted-unit values stand in.
            base = qt.zero() ? Decimal(0) : valor("VLR_BASE_ICMS_RET_IT") / qt;
            // Base and tax fall back separately. A retained base of 120.00 over 8 units gives
            // 15.00; if the retained tax of the same item is 0, only the tax comes from the
            // converted-unit column.
            if (base.zero()) base = valor("VLR_BASE_SUBS_CONV_IT");
            st = qt.zero() ? Decimal(0) : valor("VLR_ICMS_RET_IT") / qt;
            if (st.zero()) st = valor("VLR_ICMS_SUBS_CONV_IT");
        }
        // Path A works the operation's ICMS out from the net value and the product's internal
        // rate: 48.00 at 18 percent gives 8.64. Path B takes the amount from the query.
        const Decimal icmsOp =
            caminhoB ? valor("VLR_ICMS_OP_IT") : v * valor("ALIQ_INTERNA_PROD") / Decimal(100);
        // The layout puts C180 under its item's C170: path B writes it first.
        if (caminhoB) GeraReg_Sped_C170_Itens_Entrada(g, rs, false);
        escreveLinha(g, RegistroC180(r, qt, v, icmsOp, base, st, valor("VLR_FECOP_ST_IT"),
                                     rs["NUM_DARE"].textoOu("")));
        return;
    }

    if (g.mExisteC181 != 1 || !RegistroNoLeiaute(g, "C181")) return;
    // The key must be put together as the C181 rows hold it in COD_CONTROLE, because c181 is
    // searched by this text.
    const std::string chave = ChaveDocumento(gCodEmpresa, inteiro("CD_FILIAL"), inteiro("CD_DOC")) + "-" +
                              std::to_string(inteiro("COD_ITEM"));
    // Checked before the C170 call, so that in path B a return without C181 rows writes nothing
    // here.
    if (c181.posicoes(chave).empty()) return;
    if (caminhoB) GeraReg_Sped_C170_Itens_Entrada(g, rs, false);
    const std::string codMod = rs["COD_MOD"].textoOu("");
    // One entry item may have several returned outputs under its key. Each row is checked for its
    // access key before its own line is written.
    ParaCadaLinhaDaChave(g.mRsC181, c181, chave, [&](const db::Recordset& linha) {
        ExigeChaveDoDevolvido(linha["CHV_DFE_SAIDA"].textoOu(""), codMod, "C181", "CHV_DFE_SAIDA", doc);
        escreveLinha(g, RegistroC181(linha, codMod));
    });
}

// --- Block 1 totals ---

namespace {

std::string positivo(const std::string& coluna)
{
    // A null also gives 0, because the comparison with 0 is then not true and the ELSE applies.
    return "CASE WHEN " + coluna + " > 0 THEN " + coluna + " ELSE 0 END";
}

// A restitution or complement amount only where the motive's third character lets its line write it
// (RegistroC181, RegistroC185), and as the line writes it (the ICMS-ST not below 0, the FCP without its
// sign), so that each 1255 sums what its motive's lines say.
std::string doMotivo(const std::string& coluna, const char* terceiros)
{
    // The column name chooses the rule: names holding "_FCP_" lose their sign, the others are cut
    // at 0. SQL counts characters from 1, so position 3 is the same character that terceiro reads
    // at index 2.
    const bool fcp = coluna.find("_FCP_") != std::string::npos;
    return "CASE WHEN SUBSTRING(COD_MOT_REST_COMPL, 3, 1) IN (" + std::string(terceiros) + ") THEN " +
           (fcp ? "ABS(" + coluna + ")" : positivo(coluna)) + " ELSE 0 END";
}

// The C181 and C185 rows of the period side by side, every value 0 unless above 0; the C181 rows only
// where the file's layout has C181 (from 015), so the totals sum only what the file's lines declare.
std::string fonteTotaisRS(const ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string lista = FiliaisSql(filiais);
    // C181: restitution but for 5, 6 and 7; complement but for 5 and 8. C185: restitution with 1 and 2,
    // complement with 3.
    const char* restituiC181 = "'0', '1', '2', '3', '4', '8', '9'";
    const char* complementaC181 = "'0', '1', '2', '3', '4', '6', '7', '9'";
    // Columns ending in 1 belong to C181 and those ending in 2 to C185; each half sets the other's
    // to 0, so both can share one set of sums. A is the stock's ICMS unit value, Q the quantity, R
    // and F the ICMS-ST and FCP restitution, C and G the complement of each.
    const std::string c185 =
        "SELECT COD_MOT_REST_COMPL, 0 AS A1, 0 AS Q1, 0 AS R1, 0 AS F1, 0 AS C1, 0 AS G1, " +
        positivo("VL_UNIT_ICMS_OP_ESTOQUE_CONV") + " AS A2, " + positivo("QUANT_CONV") + " AS Q2, " +
        doMotivo("VL_UNIT_ICMS_ST_CONV_REST", "'1', '2'") + " AS R2, " +
        doMotivo("VL_UNIT_FCP_ST_CONV_REST", "'1', '2'") + " AS F2, " +
        doMotivo("VL_UNIT_ICMS_ST_CONV_COMPL", "'3'") + " AS C2, " +
        doMotivo("VL_UNIT_FCP_ST_CONV_COMPL", "'3'") +
        " AS G2 FROM V_SPED_FISCAL_REG_C185 WHERE CD_EMP = " + empresa() + " AND CD_FILIAL IN (" + lista +
        ") AND " + PeriodoSql("DT_SAIDA", o);
    if (!RegistroNoLeiaute(g, "C181")) return c185;
    // UNION ALL pairs columns by position, so both halves must list them in the same order. It
    // also keeps equal rows; a plain UNION would merge two identical items and lower the totals.
    return "SELECT COD_MOT_REST_COMPL, " + positivo("VLR_UNIT_ICMS_OP_ESTOQUE_CONV_SAIDA") + " AS A1, " +
           positivo("QUANT_CONV") + " AS Q1, " + doMotivo("VL_UNIT_ICMS_ST_CONV_REST", restituiC181) +
           " AS R1, " + doMotivo("VL_UNIT_FCP_ST_CONV_REST", restituiC181) + " AS F1, " +
           doMotivo("VL_UNIT_ICMS_ST_CONV_COMPL", complementaC181) + " AS C1, " +
           doMotivo("VL_UNIT_FCP_ST_CONV_COMPL", complementaC181) +
           " AS G1, 0 AS A2, 0 AS Q2, 0 AS R2, 0 AS F2, 0 AS C2, 0 AS G2 FROM V_SPED_FISCAL_REG_C181 WHERE "
           "CD_EMP = " +
           empresa() + " AND CD_FILIAL IN (" + lista + ") AND " + PeriodoSql("DT_ENT", o) + " UNION ALL " + c185;
}

// Unit values are multiplied by the quantity in each row and then summed: 2.00 on 5 units adds
// 10.00. The credit is cut at 0 row by row, before the sum: a C185 row of 10 units at 1.50 adds
// 15.00, while a C181 row, whose A2 and Q2 are 0, adds nothing.
const char* kTotaisRS =
    "SUM(CASE WHEN A2 * Q2 - A1 * Q1 > 0 THEN A2 * Q2 - A1 * Q1 ELSE 0 END) AS VL_CREDITO_ICMS_OP_MOT,"
    " SUM(R1 * Q1 + R2 * Q2) AS VL_ICMS_ST_REST_MOT, SUM(F1 * Q1 + F2 * Q2) AS VL_FCP_ST_REST_MOT,"
    " SUM(C1 * Q1 + C2 * Q2) AS VL_ICMS_ST_COMPL_MOT, SUM(G1 * Q1 + G2 * Q2) AS VL_FCP_ST_COMPL_MOT";

// These names must match the aliases in kTotaisRS, and their order is the field order of both the
// 1250 and the 1255 line.
constexpr std::array<const char*, 5> kColunasTotais = {"VL_CREDITO_ICMS_OP_MOT", "VL_ICMS_ST_REST_MOT",
                                                       "VL_FCP_ST_REST_MOT", "VL_ICMS_ST_COMPL_MOT",
                                                       "VL_FCP_ST_COMPL_MOT"};

} // namespace

void Monta_Sql_1250(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Without a GROUP BY the sums come back as one row even when there is no source row; they are
    // null then, which is why the reader turns nulls into 0.
    g.mSql1250 = std::string("SELECT ") + kTotaisRS + " FROM (" + fonteTotaisRS(g, o, filiais) + ") T";
}

void Monta_Sql_1255(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais)
{
    // Same sums over the same source as the 1250, split by motive, so that the motives add up to
    // the overall totals.
    g.mSql1255 = std::string("SELECT COD_MOT_REST_COMPL, ") + kTotaisRS + " FROM (" +
                 fonteTotaisRS(g, o, filiais) + ") T GROUP BY COD_MOT_REST_COMPL ORDER BY COD_MOT_REST_COMPL";
}

// Returns the 1250 line, and reports through totaisLidos whether the 1255 lines should follow. A
// layout without 1250 and totals that are all 0 both give no line and false.
std::optional<Registro> Registro1250(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     bool& totaisLidos)
{
    totaisLidos = false;
    if (!RegistroNoLeiaute(g, "1250")) return std::nullopt;
    const std::string lista = "CD_FILIAL IN (" + FiliaisSql(filiais) + ") AND ";
    // The C181 columns are checked only under the same layout condition that lets fonteTotaisRS
    // read them.
    if (RegistroNoLeiaute(g, "C181"))
        ExigeColunasLidas(LidasRestituicaoEntradasRS(),
                          "CD_EMP = " + empresa() + " AND " + lista + PeriodoSql("DT_ENT", o));
    ExigeColunasLidas(LidasRestituicaoSaidasRS(), lista + PeriodoSql("DT_SAIDA", o));
    Monta_Sql_1250(g, o, filiais);
    db::Recordset totais = AbreConsulta(g.mSql1250, true);
    totaisLidos = true;
    if (totais.eof()) return std::nullopt;
    Decimal soma(0);
    for (const char* c : kColunasTotais)
        soma += zeroSeNulo(totais[c].valor());
    // None of the five totals can be negative, since their factors are cut at 0 or stripped of
    // their sign. A sum of 0 therefore means that each one is 0, not that amounts cancelled out.
    totaisLidos = !soma.zero();
    if (soma.zero()) return std::nullopt;
    Registro r("1250");
    for (const char* c : kColunasTotais)
        r.campoValor(zeroSeNulo(totais[c].valor()));
    return r;
}

// Writes the 1250 first and then one 1255 per motive. Every path returns false, so the result does
// not tell whether lines were written.
bool GeraReg_Sped_1250_1255_Saldo_Restituicao_Ressarc_Compl_Icms(ContextoGeracao& g, const OpcoesGeracao& o,
                                                                 const std::string& filiais)
{
    bool continua = false;
    const std::optional<Registro> r1250 = Registro1250(g, o, filiais, continua);
    if (!continua) return false;
    if (r1250) escreveLinha(g, *r1250);
    Monta_Sql_1255(g, o, filiais);
    db::Recordset motivos = AbreConsulta(g.mSql1255, true);
    // Each motive of the period gets its line, even one whose five totals are 0; the test for 0
    // applies to the overall sum only.
    for (; !motivos.eof(); motivos.moveNext()) {
        Registro r("1255");
        r.campo(motivos["COD_MOT_REST_COMPL"].textoOu(""));
        for (const char* c : kColunasTotais)
            r.campoValor(zeroSeNulo(motivos[c].valor()));
        escreveLinha(g, r);
    }
    return false;
}

} // namespace ambrel::fiscal
