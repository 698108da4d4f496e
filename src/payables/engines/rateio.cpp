// Apportionment writers and the glosa balance (see rateio.h).
#include "payables/engines/rateio.h"

#include <optional>

#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "payables/engines/matrizes.h"
#include "platform/erro.h"

namespace ambrel {

namespace {

// Keys are drawn per company, so the same number may exist under another CD_EMP; this is why the
// statements that use a key name CD_EMP too. std::stoll throws when the sequence text does not
// begin with a number.
long long novaChave(const std::string& tabela, const std::string& coluna)
{
    return std::stoll(GeraSequencia(tabela, coluna, "CD_EMP=" + EmpSql()));
}

const char* kMatrizDespesa = "Matriz informada para a Vinculação da despesa com o lançamento de origem,";
const char* kMatrizReceita = "Matriz informada para a Vinculação da receita com o lançamento de origem,";
} // namespace

// Goes over the lines twice. The first pass inserts each line with its cost-centre row and puts
// the new key in the line's CD_RAT_DESP cell; the second reads the keys back from those cells and
// inserts the links. A False can therefore come after earlier rows are already inserted, and
// nothing here takes them out again.
bool GeraRateioDespesa(db::Recordset& rsRateio, db::Recordset& rsVinculo, long cdFilial, int tpVinculo)
{
    VerificaCamposObrigatorios(rsRateio, {"CD_DESP", "PERC_DESP", "VLR_DESP", "MES_ANO_REF", "CD_RAT_DESP"},
                               kMatrizDespesa);
    std::vector<std::string> vinculo;
    // Names the columns the link row must bring for the kind. A new kind has to be added here and
    // in the second switch, whose default branch takes whatever is left as the card kind.
    switch (tpVinculo) {
    case kVincDespPagar:
    case kVincDespDar:
        vinculo = {"NR_DP", "ANO"};
        break;
    case kVincDespBancario:
        vinculo = {"CD_BC_LANC"};
        break;
    case kVincDespGlosa:
        vinculo = {"CD_GRP_ECON", "CD_CONV", "VLR_GLOSA"};
        break;
    case kVincDespFechamento:
        vinculo = {"CD_EMP", "CD_FILIAL", "DT_MOV"};
        break;
    case kVincDespCartao:
        vinculo = {"CD_EMP", "CD_CENTRO_CTB", "CD_CTR"};
        break;
    default:
        RecusaFinanceira("Tipo de vinculação de despesas não encontrado");
    }
    VerificaCamposObrigatorios(rsVinculo, vinculo, kMatrizDespesa, kLinhaAusenciaAcento);
    // Taken as the caller hands it: the card kind's cost-centre lookup below moves the cursor.
    const bool semVinculo = rsVinculo.eof() || rsVinculo.bof();

    const std::string filial = Sql(cdFilial);
    for (rsRateio.moveFirst(); !rsRateio.eof(); rsRateio.moveNext()) {
        const long long chave = novaChave("PG_DESP_RAT", "CD_RAT_DESP");
        // The line calls the account CD_DESP, the table CD_DESP_REC: expense and revenue accounts
        // share that column name.
        const long long conta = InteiroCelula(rsRateio["CD_DESP"]);
        const Decimal valor = DecimalCelula(rsRateio["VLR_DESP"]);
        if (!IncluiPares("PG_DESP_RAT", {{"CD_EMP", EmpSql()},
                                         {"CD_FILIAL", filial},
                                         {"CD_RAT_DESP", Sql(chave)},
                                         {"CD_DESP_REC", Sql(conta)},
                                         {"PERC_DESP", NumeroSql(DecimalCelula(rsRateio["PERC_DESP"]))},
                                         {"VLR_DESP", NumeroSql(valor)},
                                         {"MES_ANO_REF", DataCelulaSql(rsRateio["MES_ANO_REF"])}}))
            return false;

        // 0 stands for no cost centre. The bank and glosa kinds have no branch below, so it stays
        // 0 for them and their lines get no cost-centre row.
        long long centro = 0;
        // The centre comes from the account as set up for this branch. The rows are ordered by
        // centre and only the first is used: an account with centres 4 and 9 gives 4, and the
        // line's whole value goes there. An account without a row leaves 0.
        if (tpVinculo == kVincDespPagar || tpVinculo == kVincDespFechamento) {
            db::Recordset rs = SelecionaFinanceiro("PDV_VD_GLB_DESP_REC_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB",
                                                   "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + filial +
                                                       " AND CD_DESP_REC = " + Sql(conta),
                                                   "CD_CENTRO_CTB");
            if (rs.aberto() && !rs.eof()) centro = rs["CD_CENTRO_CTB"].inteiroOu(0);
        } else if (tpVinculo == kVincDespCartao) {
            // For a card movement the centre comes from the link row, so each line of the
            // apportionment gets the same one. The count is tested first because an empty link set
            // has no row to read.
            if (rsVinculo.recordCount() > 0) {
                rsVinculo.moveFirst();
                centro = InteiroCelula(rsVinculo["CD_CENTRO_CTB"]);
            }
        } else if (tpVinculo == kVincDespDar) {
            // Without the branch's DAR parameters the line gets no cost-centre row.
            db::Recordset rs = SelecionaFinanceiro("PG_CRED_DAR_FORN_DESP_REC", "CD_CENTRO_CTB, CD_FILIAL",
                                                   "CD_EMP = " + EmpSql() + " AND CD_FILIAL = " + filial);
            if (rs.aberto() && !rs.eof()) {
                if (rs["CD_FILIAL"].inteiroOu(0) == 0)
                    RecusaFinanceira("Parâmetros de configuração de geração de DAR não encontrado,\r\n"
                                     "Solicite cadastramento para continuar com a transação!");
                centro = rs["CD_CENTRO_CTB"].inteiroOu(0);
            }
        }
        // The row carries the full VLR_DESP of the line: this writer gives a line one centre and
        // does not divide the value. A split over several centres is put back afterwards by
        // TransfereRateiosCentroCusto, which removes this row first.
        if (centro > 0) {
            const std::string chaveCentro = "CD_EMP = " + EmpSql() + " AND CD_CENTRO_CTB = " + Sql(centro) +
                                            " AND CD_RAT_DESP = " + Sql(chave);
            const ParesCampos pares = {{"CD_EMP", EmpSql()},         {"CD_CENTRO_CTB", Sql(centro)},
                                       {"CD_RAT_DESP", Sql(chave)},  {"VLR_RAT_DESP", NumeroSql(valor)},
                                       {"DT_CAD", FormataDataSql()}, {"CD_USU", Sql(gCodUsuario)}};
            // A row already stored under this key and centre is overwritten instead of being
            // inserted a second time. The update sets the key columns too, but to the values its
            // own condition asks for, so the row keeps its identity.
            db::Recordset existe =
                SelecionaFinanceiro("PG_DESP_RAT_CTB_CENTRO_CUSTO", "CD_CENTRO_CTB", chaveCentro);
            bool ok = existe.aberto() && !existe.eof() && existe["CD_CENTRO_CTB"].inteiroOu(0) >= 1
                          ? AtualizaPares("PG_DESP_RAT_CTB_CENTRO_CUSTO", pares, chaveCentro)
                          : IncluiPares("PG_DESP_RAT_CTB_CENTRO_CUSTO", pares);
            if (!ok) return false;
        }
        // The second pass depends on this write-back, and so does TransfereRateiosCentroCusto,
        // which finds the new lines through the same cell. Without it the links would be built
        // with whatever the caller had left there.
        rsRateio["CD_RAT_DESP"] = db::Valor(chave);
        rsRateio.update();
    }
    // Tested only now, so with an empty link set the lines and their cost-centre rows are written,
    // the keys are back in the cells, and the answer is still False.
    if (semVinculo) return false;

    // The link cursor stays on this first row for the rest of the function: three lines give three
    // links to the same document, and further link rows are not read.
    rsVinculo.moveFirst();
    for (rsRateio.moveFirst(); !rsRateio.eof(); rsRateio.moveNext()) {
        const std::string chave = Sql(InteiroCelula(rsRateio["CD_RAT_DESP"]));
        std::string tabela;
        ParesCampos pares;
        switch (tpVinculo) {
        case kVincDespPagar:
        case kVincDespDar:
            tabela = "PG_DESP_RAT_PG_CRED";
            pares = {{"CD_EMP", EmpSql()},
                     {"CD_FILIAL", filial},
                     {"NR_DP", Sql(InteiroCelula(rsVinculo["NR_DP"]))},
                     {"ANO", Sql(InteiroCelula(rsVinculo["ANO"]))},
                     {"CD_RAT_DESP", chave}};
            break;
        case kVincDespBancario:
            tabela = "PG_DESP_RAT_BC_LANC";
            pares = {{"CD_EMP", EmpSql()},
                     {"CD_RAT_DESP", chave},
                     {"CD_BC_LANC", Sql(InteiroCelula(rsVinculo["CD_BC_LANC"]))}};
            break;
        case kVincDespGlosa:
            tabela = "RC_CLI_CONV_GLOSA_PG_DESP_RAT";
            // VLR_GLOSA is not stored in the link. It is used once, after the loop, to lower the
            // agreement's balance.
            pares = {{"CD_EMP", EmpSql()},
                     {"CD_GRP_ECON", Sql(InteiroCelula(rsVinculo["CD_GRP_ECON"]))},
                     {"CD_CONV", Sql(InteiroCelula(rsVinculo["CD_CONV"]))},
                     {"CD_RAT_DESP", chave},
                     {"DT_LANC", FormataDataSql()},
                     {"CD_USU", Sql(gCodUsuario)}};
            break;
        case kVincDespFechamento:
            tabela = "PG_DESP_RAT_PDV_VD_FECHA_MOV";
            // The branch here is the one in the link row, not cdFilial, which went into the lines
            // themselves.
            pares = {{"CD_EMP", EmpSql()},
                     {"CD_FILIAL", Sql(InteiroCelula(rsVinculo["CD_FILIAL"]))},
                     {"DT_MOV", DataCelulaSql(rsVinculo["DT_MOV"])},
                     {"CD_RAT_DESP", chave}};
            break;
        // Safe to treat as the card kind only because the first switch refuses numbers outside the
        // enum.
        default: // kVincDespCartao
            tabela = "PG_DESP_RAT_RC_ADM_CARTAO_MOV";
            pares = {{"CD_EMP", EmpSql()},
                     {"CD_RAT_DESP", chave},
                     {"CD_CTR", Sql(InteiroCelula(rsVinculo["CD_CTR"]))}};
            break;
        }
        if (!IncluiPares(tabela, pares)) return false;
    }
    // A glosa is lowered once per apportionment, whatever the number of its lines.
    if (tpVinculo == kVincDespGlosa &&
        !AtualizaSaldoGlosa(static_cast<long>(InteiroCelula(rsVinculo["CD_GRP_ECON"])),
                            static_cast<long>(InteiroCelula(rsVinculo["CD_CONV"])),
                            DecimalCelula(rsVinculo["VLR_GLOSA"]), 0))
        return false;
    return true;
}

// Unlike the expense writer it needs one pass: each line is followed at once by its link, built
// from the key still at hand. If a link fails, the lines and links before it and the line just
// inserted are already written when False is returned.
bool GeraRateioReceita(db::Recordset& rsRateio, db::Recordset& rsVinculo, long cdFilial, int tpVinculo)
{
    VerificaCamposObrigatorios(
        rsRateio, {"CD_RECTA", "PERC_RECTA", "VLR_RECTA", "MES_ANO_REF", "CD_RAT_RECTA"}, kMatrizReceita);
    std::vector<std::string> vinculo;
    switch (tpVinculo) {
    case 0:
        vinculo = {"NR_DP", "ANO"};
        break;
    case 1:
        vinculo = {"CD_BC_LANC"};
        break;
    case 2:
        vinculo = {"CD_RAT_RECTA", "CD_CTR"};
        break;
    default:
        RecusaFinanceira("Tipo de vinculação de receitas não encontrado");
    }
    VerificaCamposObrigatorios(rsVinculo, vinculo, kMatrizReceita, kLinhaAusenciaAcento);
    // Tested before the first insert, so an empty link set writes nothing here, while the expense
    // writer has its lines stored by then.
    if (rsVinculo.recordCount() == 0) return false;

    const std::string filial = Sql(cdFilial);
    // Positioned once and not moved in the loop, so the lines are all linked to the first link
    // row.
    rsVinculo.moveFirst();
    for (rsRateio.moveFirst(); !rsRateio.eof(); rsRateio.moveNext()) {
        const long long chave = novaChave("RC_RECTA_RAT", "CD_RAT_RECTA");
        if (!IncluiPares("RC_RECTA_RAT", {{"CD_EMP", EmpSql()},
                                          {"CD_FILIAL", filial},
                                          {"CD_RAT_RECTA", Sql(chave)},
                                          {"CD_DESP_REC", Sql(InteiroCelula(rsRateio["CD_RECTA"]))},
                                          {"PERC_RECTA", NumeroSql(DecimalCelula(rsRateio["PERC_RECTA"]))},
                                          {"VLR_RECTA", NumeroSql(DecimalCelula(rsRateio["VLR_RECTA"]))},
                                          {"MES_ANO_REF", DataCelulaSql(rsRateio["MES_ANO_REF"])}}))
            return false;
        // The link below uses the local key; the cell is filled for the caller, who can find the
        // stored line by it afterwards.
        rsRateio["CD_RAT_RECTA"] = db::Valor(chave);
        rsRateio.update();
        bool ok = false;
        if (tpVinculo == 0)
            ok = IncluiPares("RC_RECTA_RAT_RC_DEB", {{"CD_EMP", EmpSql()},
                                                     {"CD_FILIAL", filial},
                                                     {"NR_DP", Sql(InteiroCelula(rsVinculo["NR_DP"]))},
                                                     {"ANO", Sql(InteiroCelula(rsVinculo["ANO"]))},
                                                     {"CD_RAT_RECTA", Sql(chave)}});
        else if (tpVinculo == 1)
            ok = IncluiPares("RC_RECTA_RAT_BC_LANC",
                             {{"CD_EMP", EmpSql()},
                              {"CD_RAT_RECTA", Sql(chave)},
                              {"CD_BC_LANC", Sql(InteiroCelula(rsVinculo["CD_BC_LANC"]))}});
        else
            ok = IncluiPares("RC_RECTA_RAT_RC_ADM_CARTAO_MOV",
                             {{"CD_EMP", EmpSql()},
                              {"CD_RAT_RECTA", Sql(chave)},
                              {"CD_CTR", Sql(InteiroCelula(rsVinculo["CD_CTR"]))}});
        if (!ok) return false;
    }
    return true;
}

// An empty list or a flag that is off answers False before the list is looked at, so a malformed
// list raises only when the company uses the apportionment.
bool ExisteRateioCentroCusto(const std::string& listaRateios)
{
    if (Apara(listaRateios).empty()) return false;
    auto flag =
        Decimal::deTexto(Apara(BuscaConfiguracao(kFormSettingsFinanceiro, "FLAG_RATEIO_CENTRO_CUSTO")));
    // A setting that gives no number counts as off, the same as 0.
    if (!flag || flag->paraInteiro() == 0) return false;

    // The list is spliced into IN (...): only integers pass, rebuilt from their values.
    std::vector<long long> chaves;
    size_t ini = 0;
    // The comparison is <= so that an empty item after a last comma is seen as well: "12, 7" gives
    // 12 and 7, while "12," reaches an empty item at its end and is refused. Blanks around an item
    // are trimmed; a sign is not accepted.
    while (ini <= listaRateios.size()) {
        size_t fim = listaRateios.find(',', ini);
        if (fim == std::string::npos) fim = listaRateios.size();
        std::string item = Apara(listaRateios.substr(ini, fim - ini));
        bool digitos = !item.empty() && item.find_first_not_of("0123456789") == std::string::npos;
        // Eighteen digits are at most 999999999999999999, which fits a long long, so the
        // std::stoll below cannot overflow. A nineteen-digit item is refused even where its value
        // would fit.
        if (!digitos || item.size() > 18)
            throw ErroSistema(kErroBancoDados, "Lista de rateios inválida: " + listaRateios,
                              kOrigemErroGravacao);
        chaves.push_back(std::stoll(item));
        ini = fim + 1;
    }
    // The inner join drops lines whose account is not registered for the company, so they count as
    // not apportioned. One matching line in the list is enough for True.
    db::Recordset rs = SelecionaFinanceiro(
        "PG_DESP_RAT INNER JOIN GLB_DESP_REC ON PG_DESP_RAT.CD_EMP = GLB_DESP_REC.CD_EMP"
        " AND PG_DESP_RAT.CD_DESP_REC = GLB_DESP_REC.CD_DESP_REC",
        "PG_DESP_RAT.CD_RAT_DESP",
        "PG_DESP_RAT.CD_RAT_DESP IN (" + ListaCodigosSql(chaves) + ") AND PG_DESP_RAT.CD_EMP = " + EmpSql() +
            " AND GLB_DESP_REC.RATEIO_CENTRO_CUSTO = 1",
        "PG_DESP_RAT.CD_RAT_DESP", true);
    return rs.aberto() && !rs.eof() && rs["CD_RAT_DESP"].inteiroOu(0) > 0;
}

// The balance is changed by an expression the database works out on the stored value; it is not
// read here and written back, so a change made in between is not overwritten.
bool AtualizaSaldoGlosa(long lCdGrpEcon, long lCdConv, const Decimal& dVlrGlosa, int iOperacao)
{
    const std::string condicao =
        "CD_EMP=" + EmpSql() + " AND CD_GRP_ECON =" + Sql(lCdGrpEcon) + " AND CD_CONV = " + Sql(lCdConv);
    UI().processaEventos();
    db::Recordset rs = SelecionaFinanceiro("RC_CLI_CONV_GLOSA", "CD_CONV", condicao);
    bool ok;
    // Only operation 1 may create the row, and the value then becomes the opening balance.
    // Otherwise the update adds or subtracts: with 500 stored and 120 given, operation 0 leaves
    // 380 and operation 1 gives 620. The brackets keep a negative value's sign apart from the
    // operator, so subtracting -120 is written - (-120) and adds.
    if (iOperacao == 1 && (!rs.aberto() || rs.eof()))
        ok = IncluiPares("RC_CLI_CONV_GLOSA", {{"CD_EMP", EmpSql()},
                                               {"CD_GRP_ECON", Sql(lCdGrpEcon)},
                                               {"CD_CONV", Sql(lCdConv)},
                                               {"VLR_SLD_GLOSA", NumeroSql(dVlrGlosa)}});
    else
        ok = AtualizaPares("RC_CLI_CONV_GLOSA",
                           {{"VLR_SLD_GLOSA", std::string("VLR_SLD_GLOSA ") + (iOperacao != 0 ? "+" : "-") +
                                                  " (" + NumeroSql(dVlrGlosa) + ")"}},
                           condicao);
    // Failure leaves as an exception, so the answer is True whenever the function returns; callers
    // that test it are not told of a failed write that way.
    if (!ok) throw ErroSistema(kErroBancoDados, "Erro no lançamento de glosa.", kOrigemErroGravacao);
    return true;
}

} // namespace ambrel
