// The withheld-tax grid of the payable-title screen: its cell rules (base, rate and withheld value
// kept consistent and the base never above the documents total), its keys (Delete removes a row),
// totals and search, the taxes added from the search, and the search button of the tax the title
// pays.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "payables/engines/comum.h"
#include "payables/screens/celula_valor.h"
#include "payables/screens/pg_cred.h"
#include "payables/screens/pg_cred_comum.h"
#include "payables/screens/pg_cred_regras.h"
#include "shell/controles.h"
#include "shell/pesquisa.h"
#include "shell/pesquisas.h"

namespace ambrel {

using namespace pgcred;

namespace {

// Array columns of mArrayImpostos.
enum ColunaImposto : int {
    kCodigo = 1,
    kNomeImposto = 2,
    kBase = 3,
    kTaxa = 4,
    kValor = 5,
    kDeducao = 6,
    kOriginal = 7
};

// The grid's events that its data hooks do not carry: leaving it totals the taxes, Enter on a row
// without a tax moves on to the expense grid, Delete (or Ctrl+Delete) on a row outside an editor
// removes it in the entry modes and does nothing in the others; and the digits-only keys of the
// tax-link code.
class EventosImpostos : public QObject {
  public:
    explicit EventosImpostos(PG_CRED& tela) : QObject(&tela), tela_(tela) {}

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        auto* grade = tela_.controle<GradeDados>("DBG_IMPOSTO");
        if (alvo == grade && evento->type() == QEvent::FocusOut) {
            // The cell editor taking the focus is still the grid.
            QWidget* novo = QApplication::focusWidget();
            if (!novo || !grade->isAncestorOf(novo)) tela_.TotalizaImpostos();
            return false;
        }
        if (evento->type() != QEvent::KeyPress) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (alvo == grade && !grade->editando() && tecla->key() == Qt::Key_Delete) {
            if ((tela_.mEstado == kModoInclusao || tela_.mEstado == kModoAlteracao) &&
                grade->currentIndex().isValid())
                grade->excluiLinha(grade->linhaAtual());
            return true;
        }
        if (alvo == grade && !grade->editando() &&
            (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            if (grade->currentIndex().column() > 0 &&
                grade->celula(grade->linhaAtual(), kNomeImposto - 1).trimmed().isEmpty()) {
                SetaFoco(tela_.controle<QWidget>("TDBGridDespesas"));
                return true;
            }
            return false;
        }
        if (alvo->objectName() == "TxtCdImposto" && !tecla->text().isEmpty() &&
            tecla->text().at(0).unicode() >= 32) {
            int c = tecla->text().at(0).unicode();
            ValidaTeclaNumerica(c, false);
            return c == 0;
        }
        return false;
    }

  private:
    PG_CRED& tela_;
};

} // namespace

void PG_CRED::ligaImpostos()
{
    auto* grade = controle<GradeDados>("DBG_IMPOSTO");
    grade->setToolTip(u("Impostos a serem descontados no pagto da duplicata (Delete exclui a linha)"));
    grade->pontoVirgula = true;
    grade->BeforeColUpdate = [this](EdicaoCelula& e) { DBG_IMPOSTO_BeforeColUpdate(e); };
    grade->AfterDelete = grade->AfterInsert = grade->AfterUpdate = [this] { TotalizaImpostos(); };
    grade->KeyPress = [](int coluna, int& tecla) {
        if (coluna == kCodigo - 1 || coluna == kBase - 1) ValidaTeclaNumerica(tecla, false);
    };
    grade->ButtonClick = [this](int) { DBG_IMPOSTO_ButtonClick(); };
    grade->defineColunasBotao({kCodigo - 1});
    // A row's tax is chosen from the tax list (the button of its code cell), never typed: a code
    // typed over a row would keep the former tax's name, rate and deduction. The deduction is the
    // catalogue's flag, which the title does not store: typed, it would last for this screen only.
    // A rate of the user's own goes in "Imposto original" or "% cobrado".
    grade->defineColunasSomenteLeitura({kCodigo - 1, kNomeImposto - 1, kDeducao - 1});
    auto* eventos = new EventosImpostos(*this);
    eventosImpostos_ = eventos;
    grade->installEventFilter(eventos);
    controle<QLineEdit>("TxtCdImposto")->installEventFilter(eventos);
    controle<QLineEdit>("TxtDsImposto")->setReadOnly(true);
    auto* pesquisa = controle<QPushButton>("CmdPesquisaImposto");
    pesquisa->setToolTip(u("Pesquisar"));
    connect(pesquisa, &QPushButton::clicked, this, [this] { CmdPesquisaImposto_Click(); });
}

void PG_CRED::DBG_IMPOSTO_BeforeColUpdate(EdicaoCelula& e)
{
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) {
        e.cancelar = true;
        return;
    }
    const int r = e.linha;
    const bool numerica = e.coluna + 1 == kBase || e.coluna + 1 == kTaxa || e.coluna + 1 == kValor ||
                          e.coluna + 1 == kOriginal;
    // An empty cell reads 0; a text that is no number is refused, never read as 0.
    if (numerica && !e.valor.trimmed().isEmpty() &&
        !ValorDigitadoCelula(*controle<GradeDados>("DBG_IMPOSTO"), e))
        return;
    // The row's numbers, the edited cell with its new text.
    auto numero = [&](int coluna) {
        return ValorExibidoOuZero(coluna == e.coluna + 1 ? e.valor.toStdString()
                                                         : celula(mArrayImpostos, r, coluna));
    };
    auto escreve = [&](int coluna, const Decimal& v) { mArrayImpostos.SetValue(r, coluna, padrao(v)); };
    auto marca = [&]() -> MarcaImposto& {
        return marcasImpostos_[numeroTexto(u(celula(mArrayImpostos, r, kCodigo)))];
    };
    // A negative base, rate or value would withhold less than nothing and hide the other taxes'
    // payables behind a total of 0.
    if (numerica && numero(e.coluna + 1).negativo()) {
        MostraAdvertencia("Valor do imposto não pode ser negativo.");
        e.cancelar = true;
        return;
    }
    switch (e.coluna + 1) {
    case kBase: {
        const Decimal base = numero(kBase);
        e.valor = u(padrao(base));
        if (valorTela(controle<QLabel>("LBL_TOT_NF")->text()) < base) {
            MostraAdvertencia(
                "Valor do imposto não deverá ser superior ao valor das notas fiscais relacionadas.");
            e.cancelar = true;
            return;
        }
        escreve(kValor, base * numero(kTaxa) / Decimal(100));
        marca().valorDigitado.clear();
        break;
    }
    case kTaxa: {
        const Decimal taxa = numero(kTaxa);
        e.valor = u(padrao(taxa));
        escreve(kValor, numero(kBase) * taxa / Decimal(100));
        marca().valorDigitado.clear();
        // A tax from the list has no own rate but the user's: while it has none (or still the rate
        // the row showed), the rate typed becomes it, so that the recalculation keeps it.
        const Decimal original = ValorExibidoOuZero(celula(mArrayImpostos, r, kOriginal));
        if (marca().daLista &&
            (original.zero() || original == ValorExibidoOuZero(celula(mArrayImpostos, r, kTaxa))))
            escreve(kOriginal, taxa);
        break;
    }
    case kOriginal: {
        const Decimal original = numero(kOriginal);
        e.valor = u(padrao(original));
        // Without the deduction the tax's own rate is the rate withheld: typed, it becomes "% cobrado"
        // and the value follows the base, as a rate typed there does (a value typed before gives way).
        if (Apara(celula(mArrayImpostos, r, kDeducao)) == "Não") {
            escreve(kTaxa, original);
            escreve(kValor, numero(kBase) * original / Decimal(100));
            marca().valorDigitado.clear();
        }
        break;
    }
    case kValor: {
        const Decimal valor = numero(kValor), base = numero(kBase);
        e.valor = u(padrao(valor));
        marca().valorDigitado = valor.zero() ? std::string() : padrao(valor);
        if (valor.zero()) {
            escreve(kTaxa, Decimal(0));
            escreve(kBase, Decimal(0));
        } else if (base > Decimal(0)) {
            escreve(kTaxa, valor / base * Decimal(100));
        }
        break;
    }
    default:
        return;
    }
    auto* modelo = controle<GradeDados>("DBG_IMPOSTO")->modelo();
    const int linha = r - mArrayImpostos.LowerBound(1);
    emit modelo->dataChanged(modelo->index(linha, 0), modelo->index(linha, modelo->columnCount() - 1));
}

void PG_CRED::DBG_IMPOSTO_ButtonClick()
{
    if (mEstado != kModoInclusao && mEstado != kModoAlteracao) return;
    try {
        PesquisaImposto(1);
        SelecionaImpostos();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, "");
    }
}

void PG_CRED::SelecionaImpostos()
{
    auto* grade = controle<GradeDados>("DBG_IMPOSTO");
    const ArrayGrade& escolha = gContasSelecionadas;
    auto codigoEscolhido = [&](int k) {
        return k <= escolha.UpperBound(1) && escolha.LowerBound(2) <= 0 && escolha.UpperBound(2) >= 0
                   ? Apara(escolha.Value(k, 0).textoOu(""))
                   : std::string();
    };
    // Nothing chosen: nothing to replace or add.
    bool algum = false;
    for (int k = std::max(1, escolha.LowerBound(1)); k <= escolha.UpperBound(1) && !algum; ++k)
        algum = !codigoEscolhido(k).empty();
    if (!algum) return;

    auto temCodigo = [&](int linha) {
        return linha >= mArrayImpostos.LowerBound(1) && linha <= mArrayImpostos.UpperBound(1) &&
               !Apara(celula(mArrayImpostos, linha, kCodigo)).empty();
    };
    auto garanteLinha = [&](int linha) {
        if (linha >= mArrayImpostos.UpperBound(1)) mArrayImpostos.ReDim(1, linha + 1, 1, kOriginal);
    };
    int primeira = 1;
    if (temCodigo(1)) {
        if (MostraPergunta("Deseja Substituir os itens existente pela nova seleção?") == vbYes) {
            const int linhas = mArrayImpostos.UpperBound(1);
            mArrayImpostos.Clear();
            mArrayImpostos.ReDim(1, linhas, 1, kOriginal);
            marcasImpostos_.clear();
            grade->modelo()->recarrega();
        } else {
            primeira = mArrayImpostos.UpperBound(1) + 1;
            for (int l = 1; l <= mArrayImpostos.UpperBound(1); ++l)
                if (!temCodigo(l)) {
                    primeira = l;
                    break;
                }
        }
    }
    const std::string base = padrao(valorTela(controle<QLineEdit>("Txt_Valor")->text()));
    // A tax already on a row is not written again (its place in the sequence stays empty): named in
    // one warning after the others are added.
    std::string repetidos;
    int r = primeira;
    for (int k = 1; k <= escolha.UpperBound(1); ++k, ++r) {
        const std::string codigo = codigoEscolhido(k);
        if (codigo.empty()) continue;
        garanteLinha(r);
        const auto cd = Decimal::deTexto(codigo);
        if (!cd) continue;
        const long long valorCodigo = cd->paraInteiro();
        int linhaRepetida = 0;
        for (int l = 1; l <= mArrayImpostos.UpperBound(1) && linhaRepetida == 0; ++l)
            if (temCodigo(l) && numeroTexto(u(celula(mArrayImpostos, l, kCodigo))) == valorCodigo)
                linhaRepetida = l;
        if (linhaRepetida != 0) {
            repetidos += "\r\n" + Apara(celula(mArrayImpostos, linhaRepetida, kCodigo)) + " - " +
                         Apara(celula(mArrayImpostos, linhaRepetida, kNomeImposto)) + " (linha " +
                         std::to_string(linhaRepetida) + ")";
            continue;
        }
        db::Recordset rs =
            AbreConsulta("SELECT CD_CTR, DS_IMP, CASE WHEN ISNULL(FLAG_DEDUCAO, 0) = 0 THEN "
                         "'Não' ELSE 'Sim' END AS FLAG_DEDUCAO FROM GLB_IMPOSTOS WHERE CD_CTR = " +
                         Sql(valorCodigo));
        if (!rs.aberto() || rs.eof()) continue;
        // A row that a gap left before a later tax is never written over.
        while (temCodigo(r)) {
            ++r;
            garanteLinha(r);
        }
        mArrayImpostos.SetValue(r, kCodigo, Formata(rs["CD_CTR"].valor(), "00000"));
        mArrayImpostos.SetValue(r, kNomeImposto, rs["DS_IMP"].textoOu(""));
        mArrayImpostos.SetValue(r, kBase, base);
        mArrayImpostos.SetValue(r, kTaxa, "0,00");
        mArrayImpostos.SetValue(r, kValor, "0,00");
        mArrayImpostos.SetValue(r, kDeducao, rs["FLAG_DEDUCAO"].textoOu(""));
        mArrayImpostos.SetValue(r, kOriginal, "0,00");
        marcasImpostos_[static_cast<long>(valorCodigo)] = MarcaImposto{true, {}};
    }
    grade->modelo()->recarrega();
    if (!repetidos.empty())
        MostraAdvertencia("Imposto já informado em outra linha, não incluído novamente:" + repetidos);
}

void PG_CRED::CmdPesquisaImposto_Click()
{
    try {
        PesquisaImposto(0);
        controle<QLineEdit>("TxtCdImposto")->setText(u(gRetornoPesquisa.textoOu("")));
        BuscaImpostoVinculado(0);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, "");
    }
}

} // namespace ambrel
