// What the apportionment and settlement screens share: display texts of codes and amounts, reading
// typed numbers, the list grids laid out by a format string, and the screen-wide key rules.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/data_hora.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"

class QKeyEvent;
class QObject;
class QEvent;
class QTableWidget;
class QWidget;

namespace ambrel {

class ErroSistema;
class TelaProtocolo;

// A screen as a child window of the main window: its name, caption and fixed border.
void PreparaTelaFilha(QWidget* tela, const char* nome, const std::string& titulo);
// Opening: the shared connection, the form registry and the main window's open-screens list.
void RegistraTela(QWidget* tela, const char* nome);
// Activation makes the screen the active one and sets the toolbar for its mode.
void TrataAtivacao(QWidget* tela, TelaProtocolo* protocolo, const QEvent* e, int modo);
// Closing: pending messages run, the screen leaves the open-screens list and stops being the active
// one, and the toolbar goes to mode 0 unless another screen is active by now.
void EncerraTela(QWidget* tela, TelaProtocolo* protocolo);
// True when the last search dialog handed back a key (gRetornoPesquisa not empty).
bool PesquisaRetornou();
// The central error handler as the screens call it: Cancel allowed, no Repeat, no connection button.
void TrataErroTela(const ErroSistema& e, const char* tela, bool desfazTransacao = false);
// Runs `corpo` in a transaction of the shared connection: committed when it returns true; rolled back
// with "Transação não efetuada." when it returns false; an error goes to the central error handler,
// which rolls back. A plain box shown by `corpo` is held until the transaction has ended (a refusal's
// message comes before "Transação não efetuada."). True when committed.
bool ExecutaEmTransacao(const std::function<bool()>& corpo, const char* tela);

QString u(const std::string& s);
// The number with leading zeros up to the width.
std::string zeros(long long v, size_t largura);
// "Standard": thousands grouped, two decimals ("1.234,56").
std::string padrao(const Decimal& v);
// A date field as "dd/mm/yyyy"; `vazio` for a null.
std::string DataBr(const db::Campo& c, const std::string& vazio = "");
// A typed whole number; 0 for an empty field or text that is not a number.
long numeroTexto(const QString& t);
// A number as the screens write it ("1.234,56", "25", "1,5"); nullopt when it is not one.
std::optional<Decimal> numeroTela(const QString& t);

// A number typed in a grid cell that shows two decimals. More decimals are rounded when the cell is
// written; a number that then has more than 15 significant digits, which the cell could not show
// exactly, or that no number can hold, is refused: `recusa` receives the message (else it is empty).
// nullopt for a text that is not a number, or a refused one.
std::optional<Decimal> NumeroCelula(const QString& t, std::string& recusa);
// The message of a cell whose value, applied to the total it is a share of, gives a result beyond
// what a cell can hold.
inline constexpr const char* kRecusaLimiteCelula =
    "O valor informado, aplicado ao total, excede o limite dos números.";
// The result of a cell's arithmetic (`conta`) when a cell can hold it: computed without overflow and
// of at most 15 significant digits at two decimals; nullopt otherwise.
std::optional<Decimal> ResultadoCelula(const std::function<Decimal()>& conta);

// True, after ExisteBloqueioContabil's own warning, when the accounting lock of the branch covers one
// of the dates. An apportionment is not rewritten in a month the accounting has closed.
bool BloqueioContabilCobre(long cdFilial, const std::vector<DataHora>& datas);

// Lays out a list grid from its format string ("<Lancto|^Data|>Valor"): row 0 the captions.
void FormataFlexGrid(QTableWidget* grade, const QString& formato);
// Appends a row of cells (tab-separated in the platform) after the last row.
void AcrescentaLinhaFlex(QTableWidget* grade, const QStringList& celulas);
// Removes the blank first data row that clearing leaves, when rows follow it.
void RemovePrimeiraLinhaVazia(QTableWidget* grade);
// The text of a list-grid cell ("" for none).
QString CelulaFlex(const QTableWidget* grade, int linha, int coluna);

// The key rules of a screen outside its editable grids: Enter moves on as Tab, letters become upper
// case, the apostrophe is dropped; in `numericos` (object names) only digits, Backspace, "," and "."
// pass. True when the key was consumed.
bool TrataTeclaTela(QObject* alvo, QKeyEvent* tecla, const QStringList& numericos);

} // namespace ambrel
