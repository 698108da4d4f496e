// The electronic book's line form on the kernel's line builder, its field array mLinha, and the
// small pieces every book writer shares (status texts, the period, NULL checks of converted columns).
#pragma once

#include "platform/data_hora.h"
#include "platform/db/leitor.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// mLinha: the field array of one line, every element empty, indices 0..n.
void RedimensionaLinha(ContextoGeracao& g, int16_t n);

// The two conventions of mLinha: block B puts the register id in element 0 and the fields after it;
// block A leaves element 0 empty, the id in element 1 and the fields after it. Both give one line.
enum class ConvencaoLinha { BlocoA, BlocoB };
Registro RegistroDaLinha(const std::vector<std::string>& linha, ConvencaoLinha convencao);
// Writes mLinha as one line (kept in mUltimaLinha and counted).
void EscreveLinhaLivro(ContextoGeracao& g, ConvencaoLinha convencao);

// Writes a line of literal fields: LinhaLivro(g, "B400", {dt1, dt2, "0"}).
void LinhaLivro(ContextoGeracao& g, const char* id, std::initializer_list<std::string> campos);

// The closer of a block: the lines of the block written in this file, plus the closer itself.
void FechaBlocoLivro(ContextoGeracao& g, char bloco);
// Lines of a register or block written in the open file.
int32_t QtdRegLivro(const ContextoGeracao& g, std::string_view registro);
int32_t QtdBlocoLivro(const ContextoGeracao& g, char bloco);

// " WHERE CD_EMP = <company> AND CD_FILIAL IN (<list>) AND DT_ENT_SAI <period>" of the invoice views.
std::string FiltroNotasLivro(const OpcoesGeracao& o, const std::string& lista);
// The invoice sources of block 0 joined by UNION ALL, in source order: entries and exits other than
// services, then, without "Não Gerar Bloco ISS", service entries and exits. `fonte` builds one
// selection from its view, whether it is the service part and its order (1 to 4).
std::string
FontesNotasLivro(const OpcoesGeracao& o,
                 const std::function<std::string(const char* visao, bool servicos, int ordem)>& fonte);

// Blocks A and B without content: the eight fixed lines.
void BlocosAeBSemConteudo(ContextoGeracao& g, const std::string& dt1, const std::string& dt2);

// The series of a document as the book writes it: "U" when it starts with an upper-case U, else its
// digits. A series longer than its field (`tamanho`: three characters for the invoices, four for the
// electricity bills, as the SPED file's C100 and C500 that follow them) stops the file naming the
// document (`documento`: its number and branch) and the field, never cut to another series.
inline constexpr std::size_t kTamanhoSerieLivro = 3;
inline constexpr std::size_t kTamanhoSerieEnergiaLivro = 4;
std::string SerieLivro(std::string_view serie, std::string_view documento,
                       std::size_t tamanho = kTamanhoSerieLivro);

// The fields 2 to 11 that a coupon's line (A350, C600) takes from its sale: the buyer's document as
// the CPF (field 2) or the CNPJ (field 3) when it passes the CNPJ/CPF check (whose message goes
// through the UI door), else both empty; model "2D"; situation "00" for a normal sale, else "02"; till,
// printer serial number, restart and reduction-Z counters, coupon number and date. A sale other than
// normal gets its fields 12 to 27 empty too, and the line is complete.
struct CupomLivro {
    std::string cgcCpf, caixa, serie, reinicio, reducaoZ, numero;
    DataHora data;
    bool normal = true;
};
Registro RegistroCupomLivro(const char* id, const CupomLivro& c);

// The seven amounts of a reduction Z from its sales to its discounts (B040, B050, E060, E080): the
// sales less the service sales, the cancelled service and ICMS sales and their sum, the service and
// ICMS discounts and their sum.
void VendasReducaoZLivro(Registro& r, const Decimal& vendasIcms, const Decimal& cancelIss,
                         const Decimal& canc, const Decimal& descIss, const Decimal& desc);

// The period's dates as "ddmmyyyy".
std::string DataLivro(std::string_view data);

// A column the line converts (a number, a code, a date): its NULL stops the file with a message
// naming the column and what is being written.
const db::Campo& ExigeValor(const db::Campo& campo, std::string_view onde);
// (for a Recordset's row or a Leitor's)
template <class Linha> Decimal DecimalExigido(const Linha& rs, std::string_view coluna, std::string_view onde);
std::string TextoExigido(const db::Recordset& rs, std::string_view coluna, std::string_view onde);
// An amount that no book holds below 0: a negative one stops the file naming the column and `onde`,
// the row with its preposition ("da redução Z 42 ...").
Decimal NaoNegativoLivro(const Decimal& v, std::string_view coluna, std::string_view onde);

// An energy bill of C700 or E100 as a stop names it, from its row's NR_DOC, SERIE and CD_FILIAL: "nota
// fiscal de energia 88120 série U da filial 1" (the series as the line writes it).
template <class Linha> std::string NotaEnergiaLivro(const Linha& rs); // a Recordset or a Leitor

} // namespace ambrel::fiscal
