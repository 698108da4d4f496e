// The check of an electronic fiscal book (layout LFPD), line by line: the line form and its field
// count by the book's field table, the blocks in their order (0, A, B, C, D, E, H, 8, 9) each opened
// by its opener (0000 for block 0) and closed by X990 with its line count, the 9900 counts, 9990 and
// 9999, no 0150, 0200 or 0400 key declared twice, and the book's own totals: each E020's amounts are
// the sums of its E025 lines (a cancelled document has them empty), the E310 and E320 lines of each
// direction add up to its E330 total, E360 at most once with VL_01 the exits' ICMS, each E340 names a
// 0450 line.
//
// And what the fields say (conteudo): the CNPJ and CPF check digits of 0000, 0100, 0125 and 0150; the
// IE of 0000 and 0150 within its 14 characters and with its state's check digits (zeros on the left
// allowed), 0150's municipality in its UF; the period's dates real, the documents' dates (A020, B020,
// C020, E020) not after its end, the entry or exit date within it and not before the issue; no
// negative amount in the document, item and service-tax registers; the ISS rate (B420, B440, B480)
// at most 5; the participant, item and nature codes that lines name declared in 0150, 0200 and 0400;
// each E025 CFOP in the CFOP table and of its E020's direction; the service-tax totals: B430 = the B420
// lines, the acquired ISS of B470 = the B480 lines = the B440 and B020 entry lines (cancelled documents
// left out), B490 "00" and "01" = the rendered and acquired ISS of B470 (and a "00" line whenever B470
// has rendered ISS); each document in C020 and E020 with the same issue and entry or exit dates.
#pragma once

#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/kernel/datas_documentos.h"
#include "platform/decimal.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace ambrel::fiscal {

// The book's registers and the number of fields after the register id.
const std::map<std::string, int, std::less<>>& CamposRegistrosLivro();

class ConferenciaLivro : public Conferencia {
  public:
    void linha(long numero, std::string_view bytes) override;
    void fim() override;

  private:
    using Valores = std::array<long long, 7>; // the seven amounts of E310, E320, E330, in cents
    void apuracao(long n, const std::string& reg);
    void lancamentos(long n, const std::string& reg);
    void fechaE020();
    Valores valores(long n, const std::string& reg, std::size_t primeiro);
    void conteudo(long n, const std::string& reg);
    void cadastros(long n, const std::string& reg);
    void periodoDeUmMes(long n);
    void inventarioNoPeriodo(long n);
    void datasDocumento(long n, const std::string& reg, std::size_t dtDoc, std::size_t dtES);
    void declarado(long n, const std::string& reg, std::size_t campo, int tabela, const char* nome);
    void totaisIss(long n, const std::string& reg);
    void fechaTotaisIss();

    std::vector<std::string> f_; // the fields of the current line, REG first (Windows-1252)
    long total_ = 0;
    std::map<std::string, long, std::less<>> porRegistro_;
    std::map<char, long> porBloco_;
    std::map<std::string, std::pair<long, long>, std::less<>> listados_; // 9900: register -> line, count
    std::set<std::string, std::less<>> chaves_[3];                       // 0150, 0200, 0400
    std::string ordem_;
    long linha9999_ = 0;
    std::string q9999_;
    std::string ultimoReg_;
    // apuração
    std::map<std::string, std::pair<long, Valores>> totais_; // E330 "4" and "8": line, values
    std::map<std::string, Valores> porUf_, porCfop_;
    std::set<std::string> codigos0450_;
    std::vector<std::pair<long, std::string>> codigosE340_;
    long e360_ = 0;
    std::pair<long, std::string> vl01_;
    // fiscal entries
    std::vector<std::string> e020_;
    long linhaE020_ = 0;
    std::vector<Decimal> somasE025_;
    // contents
    int dtIni_ = 0, dtFin_ = 0; // 0000's period, yyyymmdd; 0 until read
    std::string documento_;     // what the current line belongs to: a document, coupon, bill, map or item
    std::string inventario_;    // the date of H020
    std::string uf_;            // 0000's UF
    bool comMovimento_ = false; // a document, coupon, bill or map line was read
    DatasDocumentos datasC020_; // each C020's DT_DOC, DT_E_S by its key (datas_documentos.h)
    std::array<long long, 3> b420_{}, b430_{}; // VL_CONT, VL_BC_ISS, VL_ISS
    long linhaB430_ = 0;
    long long issB440Aquisicao_ = 0, issB480_ = 0, issB020Aquisicao_ = 0;
    long linhaB470_ = 0;
    long long b470Prestado_ = 0, b470Adquirido_ = 0;
    std::vector<std::tuple<long, std::string, long long>> b490_; // line, COD_OR, VL_OR
};

} // namespace ambrel::fiscal
