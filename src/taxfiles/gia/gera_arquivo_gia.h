// The GIA file writer: São Paulo's ".prf" for one reference month, from the CFOP totals the search
// staged in #CFOP, the interstate totals it read, and the debit and credit table #REG_CR07 that the
// writer builds for the selection of that same search.
//
// File: C:\GIA\mm_yyyy.prf (under the root folder). One CR01; per CNPJ a CR05, a CR07 when its ICMS
// balance is above zero, and per CFOP a CR10 followed by its CR14 records (interstate CFOPs 2.xxx and
// 6.xxx only). The file is written under a temporary name and takes its name only when complete: a
// failure leaves an earlier file of the month as it was.
#pragma once

#include "platform/data_hora.h"
#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/gia/pesquisa_gia.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// What the writer shows on the GIA panel and the window.
class TelaGia {
  public:
    virtual ~TelaGia() = default;
    virtual void LBL_STATUS(const std::string& texto) = 0;
    virtual void LBL_CAMINHO_GIA(const std::string& texto) = 0;
    // PbGia (minimum 0).
    virtual void PbGia(long valor, long maximo) = 0;
    // Gives the focus to a control of the window or the panel, by name.
    virtual void foca(const std::string& controle) = 0;
};

// The panel's entries at generation time. The reference month (file name and CR05) is that of the
// search's first date, as MSK_DT3 gave it to MSK_DT_INVENT when the search ran: a date changed after
// the search changes neither the staged data nor the month, so the two always agree.
struct EntradaGia {
    SelecaoGia selecao;        // of the search that staged #CFOP and the interstate totals
    std::string MSK_DT_VENCTO; // due date of CR07 "dd/mm/yyyy"
    std::string regime;        // CBO_REGIME's code: the first two characters of its item
    std::string tipo;          // CBO_TIPO's code
};

inline constexpr const char* kMsgVencimentoGiaInvalido = "Data de vencimento para Registro CR07 inválida!";
inline constexpr const char* kMsgMesGiaInvalido = "Data de referência da GIA inválida!";
inline constexpr const char* kMsgErroCR07 = "Erro ao gerar Registro CR07. O arquivo não será gerado.";
inline constexpr const char* kMsgGiaGerada = "Arquivo Gerado com sucesso.";
inline constexpr const char* kMsgContabilistaGia =
    "O contabilista da empresa (FLAG_SPED = 1) não tem CPF ou CNPJ cadastrado: o documento do contabilista "
    "ficou em branco nos Registros CR05 (colunas 84 a 97).";
inline constexpr const char* kMsgSemContabilistaGia =
    "Nenhum contabilista da empresa está marcado para o SPED (FLAG_SPED = 1): o documento do contabilista "
    "ficou em branco nos Registros CR05 (colunas 84 a 97).";

// The reference month "mm/yyyy" of a search: the last seven characters of its first date.
std::string MesReferenciaGia(const SelecaoGia& s);
// The refusal of a search whose period is not the whole reference month (first day to last day of
// the first date's month): the file and its CR05 declare one month; "" when it is that month.
std::string MensagemPeriodoGia(const SelecaoGia& s);
// The refusal of a staged branch whose CNPJ is not 14 digits once its punctuation is removed.
std::string MensagemCnpjGia(long long filial, std::string_view cgc);
// The digits of a branch's state registration as stored ("110.042.490.114"), when they are an SP
// registration with its check digits and the text holds nothing but digits and the usual separators
// (".", "-", "/", blanks); nullopt otherwise ("12|3" and a line break is no registration).
std::optional<std::string> InscricaoEstadualGia(std::string_view insc);
// The refusal of a staged branch whose state registration is not InscricaoEstadualGia's.
std::string MensagemInscricaoGia(long long filial, std::string_view insc);
// The staged branches with their CNPJs and state registrations (#CFOP), by branch.
std::string SqlCnpjsFiliaisGia();

// A staged branch as CR05 reads it: the CNPJ and the state registration as stored.
struct FilialGia {
    long long filial = 0;
    std::string cgc, insc;
};
// Two staged branches of one CNPJ (same digits) that CR05 cannot declare as one establishment: their
// state registrations differ (each would be declared under the other's), or the CNPJ or the
// registration is written two ways (the file would split them). The refusal names the cause and both
// branches; "" when they agree.
std::string MensagemFiliaisDoCnpjGia(const FilialGia& a, const FilialGia& b);

// "dd/mm/yyyy" exactly, a real date.
std::optional<DataHora> DataGia(std::string_view texto);
// "mm/yyyy" exactly, a real month: its first day.
std::optional<DataHora> MesGia(std::string_view texto);
// "C:\GIA\mm_yyyy.prf" of a reference month "mm/yyyy".
std::string CaminhoWindowsGia(std::string_view mesReferencia);

std::string SqlCriaRegCR07();
std::string SqlInsereRegCR07(const SelecaoGia& s);
std::string SqlQtdCnpjGia();
// One row per state registration, CNPJ and CFOP, by state registration and CFOP.
std::string SqlPrincipalGia();
std::string SqlQtdCfopCnpj(std::string_view cgc);
std::string SqlImpostoCR07(std::string_view cgc);
// The first document (branch, kind, number) of a CNPJ and CFOP of the selection whose own amounts give a
// negative field, as a stop names it ("documento de entrada 123 da filial 007"); "" when only the sum
// is negative.
std::string SqlDocumentoNegativoGia(const SelecaoGia& s, std::string_view cgc, std::string_view cfop);
std::string DocumentoNegativoGia(const SelecaoGia& s, std::string_view cgc, std::string_view cfop);

// Builds #REG_CR07 for the selection (status "Preparando Registros..."); false when it failed.
bool CriaTabela_Reg_CR07(const SelecaoGia& s, TelaGia& tela);

// The accountant's CPF or CNPJ for CR05: the first CGC_CPF of the company's FP_CONTABILISTA rows with
// FLAG_SPED 1 (the table alone: no city is needed), cleaned and without blanks; "" when that accountant
// has none, nullopt when no accountant is flagged.
std::string SqlContabilistaGia(int16_t empresa);
std::optional<std::string> DocumentoContabilistaGia(int16_t empresa);

// A row of the selection the GIA would declare against its own meaning: a CFOP whose direction is not
// the row's TIPO (an entry with an exit CFOP, or the reverse), or an interstate CFOP (2 or 6) whose
// destination is the branch's own state, which no CR14 could detail. The refusal names the branch,
// the document, the CFOP and the UF; empty when every row agrees.
std::string SqlCfopIncoerenteGia(const SelecaoGia& s);
std::string CfopIncoerenteGia(const SelecaoGia& s);
// A selected row with a negative amount of its own (VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ICMS_SUBS,
// VLR_ICMS_RET): summed with its CFOP's other rows it would lower their totals in silence. The refusal
// names the branch, the document, the CFOP and the column; empty when no row has one.
std::string SqlValorNegativoGia(const SelecaoGia& s);
std::string ValorNegativoGia(const SelecaoGia& s);
// A staged CFOP outside the CFOP table, refused naming the first document that carries it; empty
// when every staged CFOP is in the table.
std::string SqlDocumentoDoCfopGia(const SelecaoGia& s, std::string_view cfop);
std::string CfopForaDaTabelaGia(const SelecaoGia& s);
// The branches of a CNPJ of the staged rows (#CFOP): "filial 003", "filiais 003, 007".
std::string FiliaisDoCnpjGia(std::string_view cgc);

// One row of the main query.
struct LinhaCfopGia {
    std::string CFOP, INSC_EST, CGC;
    Decimal VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, VLR_BASE_SUBS, VLR_ICMS_SUBS,
        VLR_OUTRAS_DESPESAS, VLR_ICMS_RET;
};

// One row of the interstate totals.
struct LinhaInterestadualGia {
    std::string CGC, UF_DEST, CFOP;
    Decimal VLR_CONTAB, VLR_BASE_ICMS, VLR_ICMS, VLR_ISENTO, VLR_BASE_SUBS, VLR_ICMS_SUBS, VLR_OUT_DESP;
};

// What CR05 holds besides its constants.
struct CabecalhoCR05 {
    std::string INSC_EST, CGC; // as stored; reduced to digits here
    std::string regime, tipo;  // two-digit codes
    std::string referencia;    // "yyyymm"
    std::string contabilista;  // digits, or "" for none
    long qtdCR07 = 0, qtdCfop = 0;
};

// The records, each a line without CR LF. A value that does not fit raises ErroCampoGia.
std::string RegistroCR01(const DataHora& dataServidor, const DataHora& horaMaquina, long qtdCnpj);
std::string RegistroCR05(const CabecalhoCR05& c);
std::string RegistroCR07(const Decimal& imposto, const DataHora& vencimento);
std::string RegistroCR10(const LinhaCfopGia& l, long qtdCR14);
std::string RegistroCR14(const LinhaInterestadualGia& l);
// Whether a CFOP carries CR14 records: its first digit is 2 or 6.
bool CfopInterestadual(std::string_view cfop);

// Writes the file; true when it was written ("Arquivo Gerado com sucesso." shown). Every refusal and
// failure is shown (message box or error dialog) and leaves no file of its own.
bool GeraArquivo_Gia(const EntradaGia& e, const db::Recordset& interestaduais, TelaGia& tela);

} // namespace ambrel::fiscal
