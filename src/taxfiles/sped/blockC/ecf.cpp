// SPED block C fiscal printers (C400, C405, C410, C420, C425, C460, C470, C490) and the preparation of
// the daily summary maps that precedes them.
//
// The preparation changes the suite's database before any line of the group is written: each
// statement takes effect at once and stays when a later step or the file fails; a statement that
// fails stops the file with its error.
#include "taxfiles/sped/blockC/ecf.h"

#include "data/consultas.h"
#include "data/conta_linhas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/periodo_sql.h"
#include "data/texto.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/uniao_filiais.h"
#include "taxfiles/sped/blockC/documentos_c.h"
#include "taxfiles/sped/blockC/ecf_energia.h"
#include "taxfiles/sped/colunas_lidas.h"

#include <vector>

namespace ambrel::fiscal {

namespace {

// Where a value is missing, for the message that stops the file.
std::string onde(const ReducaoZ& z)
{
    return "mapa resumo da filial " + std::to_string(z.filial) + ", caixa " + std::to_string(z.caixa) +
           ", dia " + z.dia.textoBr();
}

std::string ultimosDois(std::string_view s)
{
    return std::string(s.size() <= 2 ? s : s.substr(s.size() - 2));
}

bool isentoOuSemBase(std::string_view r)
{
    return r == "30" || r == "40" || r == "41" || r == "50" || r == "60";
}

} // namespace

// --- Line rules ---

std::string CodigoTotalizador(std::string_view idCod, const Decimal& codTotPar)
{
    if (idCod == "T" || idCod == "S")
        return std::string(idCod) +
               formataCodigo((codTotPar * Decimal(100)).arredondado(0).paraInteiro(), "0000");
    if (!idCod.empty() && idCod.front() != 'C' && idCod.front() != 'D')
        return std::string(idCod) + formataNumero(codTotPar);
    return std::string(idCod);
}

Registro RegistroC405(const DataHora& dia, long long cro, long long crz, long long cooFin,
                      const Decimal& gtFin, const Decimal& vlBrt, const ValoresIss& iss, int16_t geraServ)
{
    return Registro("C405")
        .campoData(dia)
        .campo(std::to_string(cro))
        .campo(std::to_string(crz))
        .campo(std::to_string(cooFin))
        .campoValor(gtFin)
        .campoValor(geraServ == 1 ? vlBrt : vlBrt - iss.total());
}

Registro RegistroC410(const std::optional<Decimal>& pis, const std::optional<Decimal>& cofins)
{
    const Decimal p = pis.value_or(Decimal(0)), c = cofins.value_or(Decimal(0));
    if (p > Decimal(0) || c > Decimal(0)) return Registro("C410").campoValor(p).campoValor(c);
    return Registro("C410").campo("0").campo("0");
}

std::string CstCupom(std::string_view r)
{
    return r == "20" ? "000" : formataCodigo(r, "000");
}

std::string CfopCupom(std::string_view r)
{
    return r == "10" || r == "60" ? "5405" : "5102";
}

Registro RegistroC470(const ItemCupom& it)
{
    Registro r("C470");
    r.campo(std::to_string(it.CD_PROD))
        .campoNumero(it.QT_IT + it.QTDE_ITENS_CANC)
        .campoNumero(it.QTDE_ITENS_CANC)
        .campo("01")
        .campoValor(it.TOT_IT)
        .campo(CstCupom(it.R))
        .campo(CfopCupom(it.R));
    if (it.R == "00")
        r.campoValor(it.TX_ICMS_IT);
    else if (it.R == "20")
        r.campoValor(it.TX_RED_IT * it.TX_ICMS_IT / Decimal(100));
    else
        r.campo("0");
    return r.campoValor(it.VLR_PIS).campoValor(it.VLR_COFINS);
}

std::string CpfCnpjCupom(std::string_view cgcCpf, int16_t mCpfCupom)
{
    std::string d = RetornaSomenteNumeros(cgcCpf);
    if (mCpfCupom != 1 || d == "00000000000000" || d == "00000000000") return {};
    return d;
}

// --- Preparation ---

bool ExisteReducao(const OpcoesGeracao& o, const std::string& filiais)
{
    return !AbreConsulta(SqlExisteReducao(o, filiais), true).eof();
}

void PreparaMapasResumo(const OpcoesGeracao& o, const std::string& filiais)
{
    const std::string emp = std::to_string(gCodEmpresa);
    // Every row the steps judge by is read and checked before anything is changed: a sale whose day or
    // till cannot be read would leave its map looking like a day without sales.
    ExigeVendasLidas(o, filiais);
    struct MapaSemVenda {
        long long filial, caixa;
        DataHora dia;
    };
    std::vector<MapaSemVenda> semVenda;
    for (db::Recordset rs = AbreConsulta(SqlMapasSemVenda(o, filiais), true); !rs.eof(); rs.moveNext()) {
        MapaSemVenda m{rs["CD_FILIAL"].inteiro(), rs["CD_CX"].inteiro(), rs["DT_ECF"].dataHora().soData()};
        // a map that records sales is the user's record of them, whatever the sales table says
        const std::string mapa = "mapa resumo " + rs["CD_CTR"].textoOu("sem controle") + " da filial " +
                                 std::to_string(m.filial) + ", caixa " + std::to_string(m.caixa) + ", dia " +
                                 m.dia.textoBr();
        if (ValorExigido(rs["VLR_VEND_BRUTA"], "VLR_VEND_BRUTA", mapa) > Decimal(0))
            throw ErroSistema(
                kErroBancoDados,
                "O " + mapa + " registra vendas (VLR_VEND_BRUTA " +
                    formataValor(rs["VLR_VEND_BRUTA"].decimal()) +
                    "), mas nenhuma venda do caixa foi encontrada nesse dia: o mapa não é excluído"
                    " e o arquivo não pode ser gerado.");
        semVenda.push_back(m);
    }
    // A reduction Z with coupons is declared whoever marked its map otherwise; a day the till sold only
    // by NFC-e has no reduction Z of its own to declare. Only the period's days are judged: a later
    // month's maps wait for their own run.
    // Over a list of branches on the embedded engine, one update a branch, each seeking its period.
    long long afetadas = 0;
    for (const std::string& f : PartesFiliais(filiais))
        AtualizaRegistro("PDV_MAPA_RESUMO", {"FLAG_NFCE"}, {"0"}, CondicaoMapasComCupom(o, f), afetadas,
                         true);
    for (const std::string& f : PartesFiliais(filiais))
        AtualizaRegistro("PDV_MAPA_RESUMO", {"FLAG_NFCE"}, {"1"}, CondicaoMapasSomenteNfce(o, f), afetadas,
                         true);
    for (const MapaSemVenda& m : semVenda)
        ExcluiRegistro("PDV_MAPA_RESUMO",
                       " CD_EMP = " + emp + " AND CD_FILIAL = " + std::to_string(m.filial) +
                           " AND " + PeriodoDiasSql("DT_ECF", m.dia, m.dia) + " AND CD_CX = " +
                           std::to_string(m.caixa),
                       true);
}

// --- Writers ---

void GeraReg_Sped_C400_EquipamentoECF(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                      int16_t mGeraServicoReducaoZ)
{
    if (!ExisteReducao(o, filiais)) return;
    PreparaMapasResumo(o, filiais);
    g.mUltimaLinha.clear();
    for (db::Recordset rs = AbreConsulta(SqlC400(o, filiais), true); !rs.eof(); rs.moveNext()) {
        const auto filial = static_cast<int32_t>(rs["CD_FILIAL"].inteiro());
        const auto caixa = static_cast<int32_t>(rs["ECF_CX"].inteiro());
        const std::string local =
            "ECF da filial " + std::to_string(filial) + ", caixa " + std::to_string(caixa);
        escreveLinha(g, Registro("C400")
                            .campo(rs["COD_MOD"].texto())
                            .campo(rs["ECF_MOD"].texto())
                            .campo(Texto(TextoExigido(rs["ECF_FAB"], "NR_SERIE_IMP", local)).aparado())
                            .campo(std::to_string(caixa)));
        GeraReg_Sped_C405_MapaResumo(g, o, filial, caixa, mGeraServicoReducaoZ);
    }
}

void GeraReg_Sped_C405_MapaResumo(ContextoGeracao& g, const OpcoesGeracao& o, int32_t filial, int32_t caixa,
                                  int16_t geraServ)
{
    g.mUltimaLinha.clear();
    for (db::Recordset rs = AbreConsulta(SqlC405(o, filial, caixa), true); !rs.eof(); rs.moveNext()) {
        ReducaoZ z{filial, caixa, rs["DT_DOC"].dataHora().soData(), std::nullopt};
        if (!rs["CD_CTR"].nulo()) z.cdCtr = rs["CD_CTR"].inteiro();
        const std::string local = onde(z);
        ValoresIss iss{rs["VLR_ISSQN"].decimal(), rs["VLR_N_INCIDENCIA_ISSQN"].decimal(),
                       rs["VLR_ISENTAS_ISSQN"].decimal(), rs["VLR_DESC_ISSQN"].decimal(),
                       rs["VLR_CANCEL_ISSQN"].decimal()};
        mostraStatus(g, "Exportando Mapa resumo Filial " + formataCodigo(filial, "000") +
                            " Caixa: " + std::to_string(caixa) + " dia " + z.dia.textoBr() + " Aguarde ...");
        auto contador = [&](const char* c, const char* coluna) {
            return ValorExigido(rs[c].valor(), coluna, local).paraInteiro(); // a counter, never 0 by default
        };
        escreveLinha(g, RegistroC405(z.dia, contador("CRO", "CONT_REINICIO"), contador("CRZ", "CONT_RED_Z"),
                                     contador("NUM_COO_FIN", "CONT_ORD_OP_FIN"),
                                     ValorExigido(rs["GT_FIN"], "VLR_GT_FIN", local),
                                     ValorExigido(rs["VL_BRT"], "VLR_VEND_BRUTA", local), iss, geraServ));
        if (o.CHK_PIS_COFINS) {
            db::Recordset s = AbreConsulta(SqlC410(z), true);
            if (!s.eof()) {
                auto soma = [&](const char* c) {
                    return s[c].nulo() ? std::nullopt : std::optional<Decimal>(s[c].decimal());
                };
                escreveLinha(g, RegistroC410(soma("VLR_PIS"), soma("VLR_COFINS")));
            }
        }
        GeraReg_Sped_C420_Mapa_Totalizador(g, z, geraServ);
    }
}

void GeraReg_Sped_C420_Mapa_Totalizador(ContextoGeracao& g, const ReducaoZ& z, int16_t geraServico)
{
    for (db::Recordset rs = AbreConsulta(SqlC420(z, geraServico), true); !rs.eof(); rs.moveNext()) {
        if (rs["VLR_ACUM_TOT"].nulo() || rs["VLR_ACUM_TOT"].decimal() <= Decimal(0)) continue;
        const std::string id = rs["ID_COD"].texto();
        const Decimal codigo = rs["COD_TOT_PAR"].decimalOu(Decimal(0));
        escreveLinha(g, Registro("C420")
                            .campo(CodigoTotalizador(id, codigo))
                            .campoValor(rs["VLR_ACUM_TOT"].decimal())
                            .campo(id == "T" || id == "S" ? "1" : "")
                            .campoVazio());
        if (g.mPerfilSped == "B" && id.find_first_of("TFINCS") == 0)
            GeraReg_Sped_C425_TotItensMapaResumo(g, z, id, codigo, geraServico);
    }
    if (g.mPerfilSped == "A") GeraReg_Sped_C460_Cupons(g, z, geraServico);
    GeraReg_Sped_C490_Tot_Cupom(g, z);
}

void GeraReg_Sped_C425_TotItensMapaResumo(ContextoGeracao& g, const ReducaoZ& z, std::string_view tipoTrib,
                                          const Decimal& aliquota, int16_t geraServico)
{
    if (tipoTrib == "CAN-S" || tipoTrib == "CAN-T") return;
    for (db::Recordset rs = AbreConsulta(SqlC425(z, tipoTrib, aliquota, geraServico), true); !rs.eof();
         rs.moveNext()) {
        escreveLinha(g, Registro("C425")
                            .campo(std::to_string(rs["CD_PROD"].inteiro()))
                            .campoNumero(rs["QTDE"].decimalOu(Decimal(0)))
                            .campo("01")
                            .campoValor(rs["VLR_IT"].decimalOu(Decimal(0)))
                            .campoValor(rs["VLR_PIS"].decimal())
                            .campoValor(rs["VLR_COFINS"].decimal()));
    }
}

void GeraReg_Sped_C460_Cupons(ContextoGeracao& g, const ReducaoZ& z, int16_t servico)
{
    // a coupon by its number (COO), which C460 writes, rather than the sale's code
    auto cupomDe = [&](const std::string& coo) { return "cupom " + coo + " do " + onde(z); };
    struct Cupom {
        std::string ST_VD, NR_ECF, CGC_CPF;
        std::optional<DataHora> DT_VD;
        Decimal VL_DOC;
        std::vector<ItemCupom> itens;
    };
    // A coupon's rows come together; its C460 carries the sums of the items that get C470 lines, so
    // the coupon is written when its last row has been read.
    auto escreve = [&](const Cupom& c) {
        Registro r("C460");
        r.campo("2D").campo(c.ST_VD).campo(c.NR_ECF);
        if (c.ST_VD != "00") {
            for (int i = 0; i < 6; ++i)
                r.campoVazio();
            escreveLinha(g, r, cupomDe(c.NR_ECF));
            return;
        }
        Decimal pis, cofins;
        for (const ItemCupom& it : c.itens) {
            pis += it.VLR_PIS;
            cofins += it.VLR_COFINS;
        }
        r.campoData(*c.DT_VD)
            .campoValor(c.VL_DOC)
            .campoValor(pis)
            .campoValor(cofins)
            .campo(CpfCnpjCupom(c.CGC_CPF, g.mCpfCupom))
            .campoVazio();
        escreveLinha(g, r, cupomDe(c.NR_ECF));
        for (const ItemCupom& it : c.itens)
            escreveLinha(g, RegistroC470(it));
    };
    std::optional<Cupom> atual;
    long long anterior = 0;
    // The coupons of a map grow with the month: they are walked forward, one coupon held at a time.
    const std::string sql = SqlC460(z, servico);
    db::Leitor rs = AbreLeitorContado(sql, true);
    if (rs.eof()) return;
    iniciaProgresso(g, TotalLinhas(sql, rs));
    for (; !rs.eof(); rs.moveNext()) {
        const long long cdVd = rs["CD_VD"].inteiro();
        if (cdVd != anterior) {
            if (atual) escreve(*atual);
            atual.emplace();
            atual->ST_VD = rs["ST_VD"].texto();
            atual->NR_ECF = rs["NR_ECF"].texto();
            atual->CGC_CPF = rs["CGC_CPF"].texto();
            if (atual->ST_VD == "00") {
                const std::string cupom = cupomDe(atual->NR_ECF);
                atual->DT_VD = DataExigida(rs["DT_VD"], "DT_VD", cupom);
                atual->VL_DOC =
                    ValorExigido(rs["VLR_VD"], "VLR_LIQ_VD", cupom) - rs["VALOR_SERVICO"].decimal();
            }
        }
        if (rs["ST_IT"].inteiroOu(0) == 1 && atual->ST_VD == "00") {
            ItemCupom it;
            it.CD_PROD = rs["CD_PROD"].inteiro();
            it.R = ultimosDois(TextoExigido(rs["CD_TRIB_FC"], "CD_TRIB_FC", cupomDe(atual->NR_ECF)));
            it.QT_IT = ValorExigido(rs["QT_IT"], "QT_IT", cupomDe(atual->NR_ECF));
            it.QTDE_ITENS_CANC = rs["QTDE_ITENS_CANC"].decimal();
            it.TOT_IT = rs["TOT_IT"].decimal();
            it.TX_ICMS_IT = rs["TX_ICMS_IT"].decimal();
            it.TX_RED_IT = rs["TX_RED_IT"].decimal();
            it.VLR_PIS = rs["VLR_PIS"].decimal();
            it.VLR_COFINS = rs["VLR_COFINS"].decimal();
            atual->itens.push_back(std::move(it));
        }
        anterior = cdVd;
        avancaProgresso(g);
    }
    if (atual) escreve(*atual);
}

void GeraReg_Sped_C490_Tot_Cupom(ContextoGeracao& g, const ReducaoZ& z)
{
    // The database groups by the exact effective rate; the layout allows one line per written CST,
    // CFOP and rate, so groups whose rates differ beyond two decimals merge (amounts summed, then
    // rounded once when written).
    MescladorAnalitico linhas;
    for (db::Recordset rs = AbreConsulta(SqlC490(z), true); !rs.eof(); rs.moveNext()) {
        const std::string r = TextoExigido(rs["CD_TRIB_FC"], "CD_TRIB_FC", onde(z));
        const bool isento = isentoOuSemBase(r);
        LinhaAnalitica l;
        l.cst = formataCodigo(r, "000");
        l.cfop = CfopCupom(r);
        l.aliquota = isento ? Decimal(0) : rs["TX_ICMS_IT"].decimal();
        l.valores.push_back({rs["TOT_IT"].decimal(), false});
        l.valores.push_back(isento || rs["BASE_ICMS"].nulo()
                                ? ValorAnalitico::zero()
                                : ValorAnalitico{rs["BASE_ICMS"].decimal(), false});
        l.valores.push_back(isento ? ValorAnalitico::zero()
                                   : ValorAnalitico{rs["VLR_ICMS"].decimal(), false});
        linhas.acrescenta(std::move(l));
    }
    for (const LinhaAnalitica& l : linhas.retira()) {
        Registro r("C490");
        r.campo(l.cst).campo(l.cfop);
        if (isentoOuSemBase(l.cst.substr(1)))
            r.campo("0");
        else
            r.campoValor(l.aliquota);
        for (const ValorAnalitico& v : l.valores)
            r.campo(v.texto());
        escreveLinha(g, r.campoVazio());
    }
}

} // namespace ambrel::fiscal
