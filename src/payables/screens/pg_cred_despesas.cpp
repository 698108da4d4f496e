// The expense grid of the payable-title screen: the accounts over which the documents total is
// apportioned, filled from the account search (or the linked tax's account), checked cell by cell,
// and the button that deletes the duplicate's saved apportionment and opens it on the apportionment
// screen. The grid's lines are written by the title save, not here.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/eventos_grade.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "payables/screens/pg_desp_rat.h"
#include "payables/screens/pg_telas_apoio.h"
#include "platform/caixa_mascara.h"
#include "platform/data_hora.h"
#include "platform/erro.h"
#include "shell/barra_ferramentas.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"
#include "shell/registro_forms.h"

namespace ambrel {

namespace {

// The expense array's columns: code, name, percentage, value, competence, recorded at.
constexpr int kDespCodigo = 1, kDespNome = 2, kDespPerc = 3, kDespValor = 4, kDespMes = 5;

// "standard" of an exact amount, rounded half away from zero to two decimals first.
std::string padraoExato(const Decimal& v)
{
    return padrao(v.arredondado(2));
}

bool temCodigo(const ArrayGrade& a, int linha)
{
    return !Apara(pgcred::celula(a, linha, kDespCodigo)).empty();
}

// The sum of every value cell that reads as an amount, whatever rows lie between.
Decimal somaValores(const ArrayGrade& a)
{
    Decimal s;
    for (int r = a.LowerBound(1); r <= a.UpperBound(1); ++r)
        if (auto v = LeValorExibido(pgcred::celula(a, r, kDespValor))) s += *v;
    return s;
}

bool modoEdicao(int modo)
{
    return modo == kModoInclusao || modo == kModoAlteracao;
}

} // namespace

void PG_CRED::ligaDespesas()
{
    auto* grade = controle<GradeDados>("TDBGridDespesas");
    grade->setToolTip(u("Dados do rateio de despesas"));
    grade->pontoVirgula = true;
    grade->defineColunasBotao({0});
    grade->BeforeColUpdate = [this](EdicaoCelula& e) {
        if (!pgcred::executaEvento([&] { TDBGridDespesas_BeforeColUpdate(e); })) e.cancelar = true;
    };
    grade->ButtonClick = [this](int) { pgcred::executaEvento([this] { TDBGridDespesas_ButtonClick(); }); };
    new EventosGrade(
        grade, [grade] { InicioGradeAoFocar(grade); },
        [this, grade] {
            ConfirmaEdicaoGrid(grade);
            CalculaImpostos();
        },
        [this] { TDBGridDespesas_KeyDownEnter(); });
    connect(controle<QPushButton>("CmdExcluirDespesas"), &QPushButton::clicked, this,
            [this] { CmdExcluirDespesas_Click(); });
}

void PG_CRED::TDBGridDespesas_ButtonClick()
{
    if (!modoEdicao(mEstado)) return;
    gContasSelecionadas.Clear();
    PesquisaDespesaReceitaUsuario(1, 0);
    PreencheDespesasSelecionadas();
}

void PG_CRED::TDBGridDespesas_KeyDownEnter()
{
    auto* grade = controle<GradeDados>("TDBGridDespesas");
    if (!modoEdicao(mEstado) || grade->currentIndex().column() <= 0) return;
    if (!Apara(pgcred::celula(mArrayDespesas, grade->linhaAtual(), kDespNome)).empty()) return;
    grade->acionaPesquisa(); // the search itself: an F2 sent to the grid would save the title
}

void PG_CRED::PreencheDespesasSelecionadas()
{
    const int n = gContasSelecionadas.UpperBound(1);
    if (n < 1) return;
    int linha = 1;
    if (temCodigo(mArrayDespesas, 1)) {
        if (MostraPergunta("Deseja Substituir os itens existente pela nova seleção?") == vbYes) {
            pgcred::esvazia(mArrayDespesas);
            controle<GradeDados>("TDBGridDespesas")->modelo()->recarrega();
        } else {
            while (linha <= mArrayDespesas.UpperBound(1) && temCodigo(mArrayDespesas, linha))
                ++linha;
        }
    }
    // The accounts share what the lines kept leave (all of it when none is kept): each takes 1 / n of
    // the percentage left, the last chosen one also what the rounding left over; a full apportionment
    // leaves them 0 and no line goes below 0.
    Decimal percAntigo, valorAntigo;
    for (int r = 1; r < linha; ++r) {
        if (auto v = LeValorExibido(pgcred::celula(mArrayDespesas, r, kDespPerc))) percAntigo += *v;
        if (auto v = LeValorExibido(pgcred::celula(mArrayDespesas, r, kDespValor))) valorAntigo += *v;
    }
    const Decimal livre = percAntigo < Decimal(100) ? Decimal(100) - percAntigo : Decimal(0);
    const Decimal cota = livre / Decimal(n);
    const Decimal p = cota.arredondado(2);
    const Decimal resto = (livre - (p * Decimal(n)).arredondado(2)).arredondado(2);
    const Decimal total = totalDocumentos();
    const auto emissao = DataHora::deTextoBr(controle<CaixaMascara>("MSK_DTEMISSAO")->Text());
    const std::string competencia = emissao ? emissao->formata("mm/yyyy") : "";
    for (int k = 1; k <= n; ++k) {
        const db::Valor& v = gContasSelecionadas.Value(k, gContasSelecionadas.LowerBound(2));
        const std::string texto = v.nulo() ? "" : Apara(v.texto());
        if (texto.empty()) continue;
        const long conta = numeroTexto(u(texto));
        if (ExisteValorRepetido(mArrayDespesas, 0, kDespCodigo, db::Valor(static_cast<long long>(conta)), 1))
            continue;
        db::Recordset rs =
            AbreConsulta("SELECT CD_DESP_REC, DS_DESP_REC, TP FROM GLB_DESP_REC WHERE CD_EMP = " + EmpSql() +
                         " AND CD_DESP_REC = " + Sql(conta) + " AND TP_DESP_REC = 0");
        if (!rs.aberto() || rs.eof()) continue;
        const std::string nome = rs["DS_DESP_REC"].textoOu("");
        if (rs["TP"].inteiroOu(0) == 0) {
            MostraAdvertencia(
                "Não são permitidos contas sintêticas ! O Sistema descartará as contas sintêticas .");
            continue;
        }
        if (!ValidaAcessoConta(static_cast<int32_t>(conta), gCodUsuario)) {
            MostraAdvertencia(
                "Este usuário não tem autorização para fazer lançamentos na conta contábil: \r\n" +
                zeros(conta, 4) + " - " + nome);
            continue;
        }
        if (linha > mArrayDespesas.UpperBound(1))
            mArrayDespesas.ReDim(mArrayDespesas.LowerBound(1), linha, 1, mArrayDespesas.UpperBound(2));
        const std::string perc = padraoExato((k == n ? resto : Decimal(0)) + cota);
        mArrayDespesas.SetValue(linha, kDespCodigo, zeros(conta, 4));
        mArrayDespesas.SetValue(linha, kDespNome, nome);
        mArrayDespesas.SetValue(linha, kDespPerc, perc);
        mArrayDespesas.SetValue(linha, kDespValor, "");
        // What the total still leaves: the old lines' and the new ones' values so far taken off.
        const Decimal sobra = total - somaValores(mArrayDespesas);
        const Decimal limite = sobra.negativo() ? Decimal(0) : sobra;
        const Decimal valor = ValorExibidoOuZero(perc) * total / Decimal(100);
        mArrayDespesas.SetValue(linha, kDespValor, padraoExato(k < n && valor < limite ? valor : limite));
        mArrayDespesas.SetValue(linha, kDespMes, competencia);
        ++linha;
    }
    controle<GradeDados>("TDBGridDespesas")->modelo()->recarrega();
}

void PG_CRED::TDBGridDespesas_BeforeColUpdate(EdicaoCelula& e)
{
    if (!modoEdicao(mEstado)) {
        e.cancelar = true;
        return;
    }
    UI().processaEventos();
    const Decimal total = totalDocumentos();
    auto* grade = controle<GradeDados>("TDBGridDespesas");
    switch (e.coluna) {
    case 0: {
        if (total.zero()) {
            MostraAdvertencia("Informe o valor total da nota fiscal para rateio de despesas.");
            e.cancelar = true;
            return;
        }
        bool numero = false;
        const long conta = e.valor.trimmed().toLong(&numero);
        if (numero && ExisteValorRepetido(mArrayDespesas, static_cast<float>(e.linha), kDespCodigo,
                                          db::Valor(static_cast<long long>(conta)), 1)) {
            MostraAdvertencia("Conta de despesa já informada.");
            e.cancelar = true;
            return;
        }
        db::Recordset rs;
        if (numero)
            rs = AbreConsulta("SELECT DS_DESP_REC, TP FROM GLB_DESP_REC WHERE CD_EMP = " + EmpSql() +
                              " AND CD_DESP_REC = " + Sql(conta) + " AND TP_DESP_REC = 0");
        if (!numero || !rs.aberto() || rs.eof()) {
            e.cancelar = true;
            return;
        }
        if (rs["TP"].inteiroOu(0) == 0) {
            MostraAdvertencia("Esta conta não é analitica ! Por favor, informe uma conta analitica .");
            e.cancelar = true;
            return;
        }
        if (!ValidaAcessoConta(static_cast<int32_t>(conta), gCodUsuario)) {
            MostraAdvertencia(
                "Este usuário não tem autorização para fazer lançamentos nesta conta contábil .");
            e.cancelar = true;
            return;
        }
        grade->defineCelula(e.linha, kDespNome - 1, u(rs["DS_DESP_REC"].textoOu("")));
        const auto emissao = DataHora::deTextoBr(controle<CaixaMascara>("MSK_DTEMISSAO")->Text());
        grade->defineCelula(e.linha, kDespMes - 1, u(emissao ? emissao->formata("mm/yyyy") : ""));
        return;
    }
    case 2:
    case 3: {
        // An emptied cell is kept empty and changes nothing else; a text that is no number is refused.
        // The other column is worked out from the amount as the cell now shows it.
        if (e.valor.trimmed().isEmpty()) return;
        const auto lido = ValorDigitadoCelula(*grade, e);
        if (!lido) return;
        const Decimal v = lido->arredondado(2);
        e.valor = u(padrao(v));
        if (e.coluna == 2)
            grade->defineCelula(e.linha, kDespValor - 1, u(padraoExato(total * v / Decimal(100))));
        else if (!total.zero())
            grade->defineCelula(e.linha, kDespPerc - 1, u(padraoExato(v / total * Decimal(100))));
        return;
    }
    case 4: {
        const auto mes = DataHora::deTextoBr("01/" + Apara(e.valor.toStdString()));
        if (!mes) {
            MostraInconsistencia("Mês/Ano escolhido incorreto.");
            e.cancelar = true;
        } else if (HojeServidor().soData() < mes->soData()) {
            MostraInconsistencia("Mês/Ano escolhido maior que o mês corrente.");
            e.cancelar = true;
        }
        return;
    }
    default:
        return;
    }
}

Decimal PG_CRED::GeraPercDesp() const
{
    return ambrel::GeraPercDesp(mArrayDespesas, gContasSelecionadas.UpperBound(1));
}

bool PG_CRED::ExcluiRateioDespesas()
{
    db::Recordset rs = AbreConsulta(
        "SELECT PG_DESP_RAT_PG_CRED.CD_RAT_DESP, ISNULL(PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_CENTRO_CTB, 0) AS "
        "CD_CENTRO_CTB FROM PG_DESP_RAT_PG_CRED INNER JOIN PG_DESP_RAT ON PG_DESP_RAT_PG_CRED.CD_EMP = "
        "PG_DESP_RAT.CD_EMP AND PG_DESP_RAT_PG_CRED.CD_RAT_DESP = PG_DESP_RAT.CD_RAT_DESP LEFT JOIN "
        "PG_DESP_RAT_CTB_CENTRO_CUSTO ON PG_DESP_RAT.CD_EMP = PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_EMP AND "
        "PG_DESP_RAT.CD_RAT_DESP = PG_DESP_RAT_CTB_CENTRO_CUSTO.CD_RAT_DESP WHERE " +
        condicaoDuplicataCarregada("PG_DESP_RAT_PG_CRED"));
    for (; rs.aberto() && !rs.eof(); rs.moveNext()) {
        const std::string condicao =
            "CD_EMP = " + EmpSql() + " AND CD_RAT_DESP = " + Sql(rs["CD_RAT_DESP"].inteiroOu(0));
        for (const char* tabela : {"PG_DESP_RAT_CTB_CENTRO_CUSTO", "PG_DESP_RAT_PG_CRED", "PG_DESP_RAT"})
            if (!ExcluiRegistro(tabela, condicao)) return false;
    }
    return true;
}

void PG_CRED::CmdExcluirDespesas_Click()
{
    // The apportionment deleted, and the one the apportionment screen then opens, are the loaded
    // title's duplicate's: a header typed over it is refused before anything is sent.
    if (recusaChaveAlterada("excluir as despesas")) return;
    if (MostraPergunta("Confirma exclusão deste registro?") != vbYes) return;
    MostraAmpulheta();
    AtualizaBarraFerramentas(0, false);
    UI().processaEventos();
    const bool excluido = ExecutaEmTransacao(
        [this] {
            if (!ValidaAcessoUsuario(gCodUsuario, 5, kNome))
                throw ErroSistema(kErroBancoDados, "Usuário não autorizado.", "Permissão Usuário");
            return ExcluiRateioDespesas();
        },
        kNome);
    if (excluido) {
        PG_DESP_RAT& rateio = AbrePgDespRat(parentWidget());
        rateio.Limpar();
        rateio.controle<QLineEdit>("TXT_FILIAL")->setText(u(zeros(mFilialCarregada, 3)));
        rateio.controle<QLineEdit>("TxtDUP")->setText(u(zeros(mNrDpCarregado, 4)));
        rateio.controle<QLabel>("LBL_PARC_TOT")->setText(controle<QLabel>("LBL_PARC_TOT")->text());
        rateio.controle<QLineEdit>("TxtAno")->setText(u(std::to_string(mAnoCarregado)));
        rateio.TxtAno_LostFocus();
        rateio.show();
        Limpar();
    }
    AtualizaBarraFerramentas(mEstado, false);
    MostraCursorNormal();
}

} // namespace ambrel
