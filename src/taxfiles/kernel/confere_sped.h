// The check of a SPED Fiscal file (EFD ICMS/IPI) against the layout tables the program carries
// (leiaute_efd.h), line by line.
//
// Errors (the official validator rejects them, or the file contradicts itself):
//   - line frame "|REG|...|", known register, field count by the COD_VER of 0000; a line of an older
//     layout that is today's cut at its count (0200, 0220, C170, C500, D100, 1010) checked as a current one
//     without its missing fields, any other older line by its count only;
//   - each filled field's form: numbers (digits, "," before at most the declared decimals, no
//     thousands separator, a minus only where the field may be negative, at most its digits), dates
//     ddmmaaaa, sizes (exact ones too), no leading or trailing blank; a field the layout requires in
//     every file filled;
//   - check digits of CNPJ, CPF and 44-digit access keys;
//   - 0000: one of CNPJ and CPF, the period one whole month, COD_VER of the period's year;
//   - blocks in order, each once, opened by X001 (indicator 0 with data, 1 without) and closed by X990
//     with its line count; the blocks every file has; 0000, 0001, 0005, 0100 and 0990 exactly once;
//     9900 counts, 9990 and 9999;
//   - hierarchy: a register under its parent register, a "1" or "1:1" register once per parent, an
//     apuração period with its apuração (E100 with E110, ...), a document with values with its analytic
//     lines (C100/C190, C500/C590, C800/C850, D100/D190, D500/D590), block 1 with its 1010;
//   - codes: declared once in block 0 (0150, 0190, 0200, 0400, 0450, 0460) and every code named
//     declared there; an item's conversion (0220) of another unit than its own, once per unit; one C190
//     per CST, CFOP and rate of a document;
//   - sums: H005 VL_INV against its H010 lines, E110's balance formulas; the guide's sums and totals
//     (confere_sped_somas.cpp): C100's taxes against its C190, C190 against its C170 by CST, CFOP and
//     rate, C405/C420, C460/C470, C490/C470, C500/C590, C800/C850, D100/D190, B020/B025, B030/B035,
//     B420, B440 and B470 against block B's documents, E110's totals against the period's documents
//     and adjustments, E110/E111, E210's ICMS-ST against the documents of its UF (and an E200 for every
//     UF whose documents carry it), E210/E220/E250, E310's balances and E310/E311/E316, K200/K100;
//     E310's totals and DEB_ESP against the period's C101 and D101 by the E300's UF, its FCP credit
//     carried from the UF's period before, and an E300 for each UF the documents give DIFAL or FCP or a
//     0015 names (confere_sped_difal.cpp).
//   - the guide's rules on what the fields say (confere_sped_regras.cpp): the "Valores válidos" lists,
//     CST_ICMS and CFOP in their tables, the CFOP's first digit by the document's operation and the same
//     for all items of a document; every access key's check digit and, for the document that carries
//     it, its model, series, number, and for own issue the CNPJ base and the UF of 0000; an NFC-e's
//     items (C170) and analytic lines (C190) of a CFOP starting with 5; dates within
//     the period; "maior que zero" fields and B025's ISS rate at most 5; 0150's CNPJ or CPF for a
//     participant in Brazil and its municipality; the check digits of each IE by its state; the codes
//     of 0150, 0190, 0200, 0400, 0450 and 0460 used in another register; the CST and CFOP of every
//     document line and an entry's DT_E_S filled; the series of three positions of the electronic
//     documents; H005's DT_INV within the period and the inventory of motive 06 a file with ICMS-ST
//     restitution registers (C180 to C186, ...) needs; MES_REF not after the period's month;
//   - in profile B, a C420 with an amount whose totalizer is Tnnnn, xxTnnnn, Fn, In or Nn with its items
//     (C425), named by its printer's till and day;
//   - C181, C185 and C186 (confere_sped_restituicao.cpp): the motive's third character and the unit
//     values it asks for or forbids; the returned document's series, number and key by its model, its
//     date not after the period; C185's item among its document's C170; the item of every C180 and
//     C185 (from 2020) and C181 and C186 (from 2021) in an H010 of the inventory of motive 06 whose
//     VL_INV is above zero;
//   - amounts that are a base times a rate: B035 and B350's ISS, C490's ICMS, C176's unit credit and
//     refund, G110's appropriated ICMS, and the ceilings of 1960, 1970, 1975 and 1980
//     (confere_sped_produtos.cpp);
//   - the ICMS amounts by CST_ICMS (confere_sped_cst.cpp) and the duplicate keys of each register under
//     its parent line (confere_sped_chaves.cpp); ranges of document numbers in order, not overlapping
//     within a model and series, and holding their cancelled numbers (confere_sped_intervalos.cpp);
//   - the sums across registers (confere_sped_somas.cpp);
//   - a cancelled, denied or unused C100, C500, C800, D100 or D500 in its short form, its fields
//     outside the guide's list empty and no child line (confere_sped_curtos.cpp; not in an export file).
// Warnings: C100's tax fields against its C190 (the DARE rule of the entries makes them differ by
// design; VL_DOC is the guide's own "Advertência"), E116 against E110, a 9900 line with count 0 for an
// absent register, a period shorter than its month, two C100 of a model other than 55/65 with the same
// issuer, situation, participant, series and number. In an export file (for another system) the saved
// apuração short of the analytic lines by what they carry by design and the apuração leaves out (the
// service notes' tax, CFOP x933, and a coupon invoice's own ICMS in E110's VL_TOT_DEBITOS and
// VL_TOT_CREDITOS; the entries' ICMS-ST in E210's VL_DEVOL_ST, VL_RESSARC_ST and VL_OUT_CRED_ST), and the
// missing E200 of a UF whose entries alone carry ICMS-ST, always listed; any other difference of the
// apuração (a debit raised, a document's ICMS it lacks, the outputs' ICMS-ST) refuses it as any file.
#pragma once

#include "taxfiles/kernel/chaves_repetidas.h"
#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/kernel/leiaute_efd.h"
#include "platform/decimal.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ambrel::fiscal {

// The day after an aaaammdd date (as the check reads the file's ddmmaaaa dates).
int DiaSeguinteAaaammdd(int d);


// The check digit of a 44-digit access key (NF-e, CT-e, CF-e...) from its first 43 digits: modulo 11,
// weights 2 to 9 from the right, 10 and 11 giving 0.
char DigitoChaveAcesso(std::string_view primeiros43);

// A register's code ("C170"): compared with a literal many times a line, so a literal's length is
// taken at compile time rather than measured each time.
struct CodigoRegistro : std::string {
    using std::string::string;
    CodigoRegistro() = default;
    CodigoRegistro(std::string s) : std::string(std::move(s)) {}
    template <std::size_t N> bool operator==(const char (&literal)[N]) const noexcept
    {
        return size() == N - 1 && std::memcmp(data(), literal, N - 1) == 0;
    }
};

struct RegraCst;   // confere_sped_cst.cpp
struct RegraChave; // confere_sped_chaves.cpp
struct RegraIntervalo; // confere_sped_intervalos.cpp
struct RegraProduto;   // confere_sped_produtos.cpp

class ConferenciaSped : public Conferencia {
  public:
    ConferenciaSped();
    // The check of an export file (for another system): its cancelled documents keep their values and
    // items, which the short-form rule of the guide's cancelled documents leaves alone there, and the
    // saved apuração's sums against its analytic lines only warn.
    explicit ConferenciaSped(bool exportacao);
    void linha(long numero, std::string_view bytes) override;
    void fim() override;
    // the second reading settles the keys the first could only suspect repeated (chaves_repetidas.h)
    bool releitura() const override;
    void linhaRelida(long numero, std::string_view bytes) override;
    void fimDaReleitura() override;

  private:
    // What the checker keeps of a register: its layout and its count in the file.
    struct Registro {
        CodigoRegistro codigo;
        const RegistroLeiaute* info = nullptr;
        const std::vector<CampoLeiaute>* campos = nullptr;
        long qtd = 0;
        int numDoc = -1, serie = -1, codSit = -1; // positions among the values (0 = first after REG)
        // Fields naming a code of block 0 (with the declaring register), CNPJ/CPF fields, access keys.
        std::vector<std::pair<int, std::string>> referencias;
        std::vector<int> cnpjCpf, chaves;
        // Positions the guide's content rules read (-1 = the register has no such field).
        std::vector<std::pair<int, const std::vector<std::string>*>> valoresValidos;
        std::vector<int> maiorQueZero, ateFim, noPeriodo;
        std::vector<int> municipios; // COD_MUN fields: an IBGE code, its first two digits a UF's
        int cfop = -1, cst = -1, indOper = -1, indEmit = -1, codMod = -1, dtDoc = -1, dtES = -1;
        int quantidade = -1, aliquota = -1; // QTD; ALIQ_ICMS or ALIQ_ISS
        int chaveDoc = -1; // the key of the document the line is (C100 CHV_NFE, D100 CHV_CTE, ...)
        bool soSaidas = false; // a register of outputs only (its CFOP starts with 5, 6 or 7)
        bool leiauteDeSaidas = false; // the layout requires its fields only of outputs (C400, C800...)
        bool documento = false; // a register that opens a document (level 2 with IND_OPER or COD_MOD)
        // The rules by CST (confere_sped_cst.cpp) and the duplicate keys under the parent line
        // (confere_sped_chaves.cpp): positions read, and the keys seen under the current parent.
        const RegraCst* regraCst = nullptr;
        std::vector<int> camposCst;
        std::vector<int> camposChave, camposChaveProprio, camposChaveAviso;
        ChavesDoRegistro chavesVistas; // the keys seen under the current parent (chaves_repetidas.h)
        // ranges of document numbers (confere_sped_intervalos.cpp): the series' fields, the first and
        // last number; a cancelled number of a range
        const RegraIntervalo* regraIntervalo = nullptr;
        std::vector<int> camposSerie;
        int intervaloIni = -1, intervaloFim = -1, numCancelado = -1;
        // amounts that are a base times a rate (confere_sped_produtos.cpp)
        std::vector<const RegraProduto*> regrasProduto;
    };
    struct Ancestral {
        const Registro* registro = nullptr;
        long linha = 0;
        std::string documento;
        std::map<std::string, int, std::less<>> filhos;
        std::string codSit; // a document's situation (COD_SIT), when the register has one
        // a profile B totalizer (C420) that must list its items (C425): its code and its printer and day
        std::string totalizadorComItens, reducaoZ;
    };
    struct Referencia {
        long linha;
        std::string registro, campo, alvo, valor, documento;
    };

    Registro* registro(std::string_view codigo);
    void estrutura(long n, const CodigoRegistro& reg);
    std::string hierarquia(long n, Registro& r, const std::string& documentoProprio);
    void fechaAncestrais(std::size_t nivel);
    bool confereQtdCampos(long n, Registro& r);
    bool lidaPeloLeiauteAtual(const Registro& r);
    std::size_t camposNaLinha_ = 0; // the fields the line has (fewer than its register's in a cut layout)
    void confereCampos(long n, Registro& r, const std::string& doc);
    void conteudo(long n, Registro& r, const std::string& doc);
    void declara(long n, const Registro& r, const std::string& doc);
    void confereReferencia(const Referencia& ref);
    void preparaRegras(Registro& r);
    void regrasDoGuia(long n, Registro& r, const std::string& doc);
    void abreDocumento(const Registro& r, bool posicoesAtuais);
    // cancelled, denied and unused documents in their short form (confere_sped_curtos.cpp)
    void formasCurtas(long n, const Registro& r, const std::string& doc);
    // a field the document's short form leaves empty: its emptiness is no warning
    bool vazioNaFormaCurta(const Registro& r, std::string_view campo) const;
    bool exportacao_ = false;
    void restituicao(long n, const Registro& r, const std::string& doc); // confere_sped_restituicao.cpp
    std::set<std::string, std::less<>> itensDoDocumento_; // the C170 items of the open document
    // by motive (COD_MOT_REST_COMPL): the restitution lines' unit amounts times QUANT_CONV, which its
    // 1255 sums (ICMS-ST and FCP restituted, ICMS-ST and FCP complemented), and how many lines
    struct SomaMotivo {
        std::array<Decimal, 4> valores{};
        long linhas = 0;
        Decimal quantidade; // Σ |QUANT_CONV|
    };
    std::map<std::string, SomaMotivo, std::less<>> somaMotivos_;
    // the items of the restitution lines C180 to C186 (the first line of each), which the inventory of
    // motive 06 lists in its H010 when its VL_INV is above zero
    struct ItemRestituicao {
        long linha = 0;
        std::string registro, documento;
    };
    std::map<std::string, ItemRestituicao, std::less<>> itensRestituicao_;
    std::set<std::string, std::less<>> itensInventario06_;
    bool h005ComValor06_ = false;   // the open H005 is of motive 06 with VL_INV above zero
    bool inventario06ComValor_ = false;
    void inventarioRestituicao(const Registro& r, long n, const std::string& doc);
    void fechaInventarioRestituicao();
    void confereChaveDoDocumento(long n, const Registro& r, std::string_view chave, const std::string& doc);
    void confereParticipante(long n, const Registro& r, const std::string& doc);
    void usosDoBloco0(long n, const Registro& r);
    void preparaCst(Registro& r);
    void regrasCst(long n, const Registro& r, const std::string& doc);
    void preparaChaves(Registro& r);
    void chavesRepetidas(long n, Registro& r, const std::string& doc);
    bool chavesDaLinha(const Registro& r, bool& proprio); // fills chave_ and chaveAviso_
    void chaveRepetida(const Registro& r, const ChaveRepetida& p);
    void fechaChaves();
    void separa(std::string_view linha); // reg_ and v_ of a |REG|...| line
    void periodos0205(long n, const Registro& r, const std::string& doc);
    void preparaIntervalos(Registro& r);
    void intervalos(long n, const Registro& r, const std::string& doc);
    void fechaIntervalos();
    void preparaProdutos(Registro& r);
    void produtos(long n, const Registro& r, const std::string& doc);
    // the rules that read the municipality and CEST tables, K200's item types, H005 of motive 01, the
    // adjustment and restitution motive codes' UF (that of 0000, or E300's for E311) and 1010's answers
    // (confere_sped_tabelas.cpp)
    void municipios(long n, const Registro& r, const std::string& doc);
    void regrasDasTabelas(long n, const Registro& r, const std::string& doc);
    void fecha1010();
    std::string ufE300_;   // the UF of the open E300, which its E311 codes carry
    long linha1010_ = 0;   // 1010's line and answers, against the registers block 1 holds
    std::vector<std::pair<std::string, std::string>> respostas1010_;
    void periodoDeApuracao(long n, const Registro& r);
    void fechaPeriodosDeApuracao();
    void codigosSemUso();
    void bloco0Fechado();
    void somas(long n, Registro& r, const std::string& doc);
    void fechaSomas(const Registro& r);
    void fechaC100();
    void fechaH005();
    void fechaE110();
    // the guide's sums and cross-register totals (confere_sped_somas.cpp)
    struct Somas;
    struct ApagaSomas {
        void operator()(Somas* s) const;
    };
    std::unique_ptr<Somas, ApagaSomas> somas_;
    void somasDoGuia(long n, const Registro& r, const std::string& doc);
    void somaSt(Somas& s, const Registro& r);
    // a sum of the analytic lines against the saved apuração (E110, E210, a missing E200): `informado`
    // against `esperado`, of which `doLeiaute` is what an export file carries by design
    void somaContraApuracao(long n, std::string_view registro, std::string_view campo, std::string regra,
                            const Decimal& informado, const Decimal& esperado, const Decimal& doLeiaute);
    void fechaSomasDoGuia(const Registro& r);
    void fimDasSomasDoGuia();
    // E310's totals against the period's C101 and D101 by the E300's UF (confere_sped_difal.cpp)
    struct Difal;
    struct ApagaDifal {
        void operator()(Difal* d) const;
    };
    std::unique_ptr<Difal, ApagaDifal> difal_;
    void difalDoGuia(long n, const Registro& r, const std::string& doc);
    void fechaDifal(const Registro& r);
    void fimDoDifal();
    std::string_view valor(const Registro& r, std::string_view codigo) const;
    Decimal numero(const Registro& r, std::string_view codigo) const;

    const LeiauteEfd& leiaute_;
    std::map<std::string, Registro, std::less<>> registros_;
    Registro* ultimo_ = nullptr;
    std::vector<std::string_view> v_; // the values of the current line after REG
    std::string_view reg_;

    // 0000
    int versao_ = -1;
    std::string codVer_;
    long totalLinhas_ = 0;
    long linha9999_ = 0;
    // blocks
    char atual_ = 0;
    std::string vistos_, fechados_;
    std::map<char, long> linhasBloco_, dadosBloco_;
    std::map<char, std::pair<long, std::string>> aberturas_;
    std::string aberturaEsperada_;
    long ultimaLinha_ = 0;
    std::string ultimoReg_;
    // hierarchy: by level
    std::vector<Ancestral> pilha_;
    // block 0 declarations and the references waiting for block 0's end
    struct Declarado {
        long linha = 0;
        bool usado = false;
        std::string documento;
    };
    std::map<std::string, std::map<std::string, Declarado, std::less<>>, std::less<>> declarados_;
    std::vector<Referencia> pendentes_;
    bool bloco0Completo_ = false;
    std::string unidItem_;
    std::set<std::string, std::less<>> conversoesItem_;
    std::set<std::string, std::less<>> analiticasDoc_;
    // the guide's content rules: the period and the informant of 0000, the document being read
    int dtIni_ = 0, dtFin_ = 0; // aaaammdd; 0 when 0000 has no readable date
    // an ICMS-ST restitution register (its first line) and an inventory of motive 06 the day before DT_INI
    // each item's stock unit (0200 UNID_INV) and the units its 0220 convert; the item of the last C170
    struct UnidadesItem {
        std::string estoque, tipo;
        std::set<std::string, std::less<>> convertidas;
    };
    std::map<std::string, UnidadesItem, std::less<>> unidadesItem_;
    std::string itemC170_;
    void confereUnidade(long n, const Registro& r, std::string_view item, const std::string& doc);
    // each participant's UF (0150 COD_PART -> the UF of its COD_MUN), for the apurações by UF
    std::map<std::string, std::string, std::less<>> ufParticipante_;
    // empty for a participant without a UF of its own (abroad, no municipality) or not declared
    std::string_view ufDoParticipante(std::string_view codPart) const;
    long linhaRestituicao_ = 0;
    std::string regRestituicao_;
    bool inventario06_ = false;
    std::string cnpj0000_, uf0000_;
    std::string perfil_;              // IND_PERFIL of 0000
    std::string ecfCaixa_, ecfDia_;   // ECF_CX of the open C400, DT_DOC of the open C405
    std::string reducaoZAberta() const; // "ECF do caixa 1, redução Z do dia 07/03/2025"
    char operacao_ = 0;  // IND_OPER of the open document ('0' entry, '1' output)
    std::string modDoc_, sitDoc_; // its COD_MOD and COD_SIT
    int dtDocDoc_ = 0;            // its DT_DOC (aaaammdd), which a C114's may not pass
    std::string freteDoc_;        // its IND_FRT (D130's amounts are above zero unless it is 9)
    char emitenteDoc_ = 0;        // its IND_EMIT
    char digitoCfop_ = 0;
    long linhaCfop_ = 0;
    std::string item0200_; // the open 0200's code, used when it has 0205, 0220 or 0221
    std::string cstAnalitico_; // CST_ICMS of the open C190/C590, which its C191/C591 read
    std::string chave_;        // the key being looked up (its buffer is reused)
    std::string chaveAviso_;   // the warning key of the same line
    FiltroChaves filtroChaves_; // the hashes of the large key sets
    struct Periodo0205 {
        int campo, ini, fim; // 0 former description, 1 former code; aaaammdd
        long linha;
    };
    std::vector<Periodo0205> periodos0205_; // those of the open 0200
    long pai0205_ = -1;
    struct PeriodoApuracao {
        int ini, fim; // aaaammdd
        long linha;
    };
    // E100, E200 and E300 by UF, 1910 by its 1900: the periods that together cover the file's
    std::map<std::string, std::vector<PeriodoApuracao>, std::less<>> apuracoes_;
    // the ranges that must not overlap, by register and series, and the last range read (the parent of
    // the cancelled numbers that follow it)
    struct Intervalo {
        long long ini, fim;
        long linha;
    };
    struct Intervalos {
        std::string registro, serie;
        std::vector<Intervalo> lista;
    };
    std::map<std::string, Intervalos, std::less<>> intervalos_;
    struct IntervaloPai {
        long linha = 0;
        long long ini = 0, fim = 0;
        std::string registro;
    } intervaloPai_;
    // block 9
    std::vector<std::tuple<long, std::string, std::string>> linhas9900_;
    std::pair<long, std::string> q9990_{0, ""}, q9999_{0, ""};
    // sums
    struct GrupoC100 {
        bool aberto = false;
        long linha = 0;
        std::string documento;
        Decimal doc, opr;
        long filhos = 0;
        bool legivel = true;
    } c100_;
    struct GrupoH005 {
        bool aberto = false;
        long linha = 0;
        std::string dtInv, vlInvTexto;
        Decimal vlInv, itens;
    } h005_;
    struct GrupoE110 {
        bool aberto = false;
        long linha = 0;
        Decimal esperado, e116;
        long filhos = 0;
    } e110_;
};

} // namespace ambrel::fiscal
