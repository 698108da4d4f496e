// The generation context: the working fields that the generation driver, the file assemblers and
// every register writer share while the tax-file window writes its files. One plain structure owned
// by the window; writers receive it as an argument and never reach into the window.
//
// Lifetimes (noted per group below):
//   window - set at start-up or by the window's controls, kept until changed;
//   run    - set by the driver once per click on "Gerar Arquivo";
//   file   - valid for the file being written: reset by ZeraContadores before the file, or set again
//            before anything of that file reads it;
//   writer - prepared by one writer for a later reader within the same file.
//
// Money that can reach a file is an exact Decimal, never a double. Every line goes to the file through
// escreveLinha(), which also counts it, so the counters cannot disagree with the lines written.
#pragma once

#include "platform/db/recordset.h"
#include "platform/decimal.h"
#include "taxfiles/kernel/arquivo_fiscal.h"
#include "taxfiles/kernel/registro.h"
#include "taxfiles/livro/participantes_lidos.h"
#include "taxfiles/livro/totais_livro.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel::fiscal {

// One product of the output invoice being written, as its C197 lines report it: the ICMS base, tax,
// rate (of its first item) and the value its base does not cover.
struct LinhaDifalC197 {
    long long nota = 0;
    long long prod = 0;
    Decimal vlBcIcms, vlIcms, percIcms, vlOutIcms;
};

// One observation rule as the 0460 writer leaves it for the C195/C197 writers: its code (0 = no 0460
// line for the rule in this file), text and adjustment code.
struct RegraObservacao {
    int16_t Cod = 0;
    std::string Texto;
    std::string Ajuste;
};

class TelaGeracao;

struct ContextoGeracao {
    // --- The window's door (run): set by the driver for the run, null outside one (tests, tools) ---
    TelaGeracao* mTela = nullptr;

    // --- Output file (file) ---
    // The open output file of the current file; null between files. Owned by the assembler.
    ArquivoFiscal* mNumArquivo = nullptr;
    std::string mCaminhoArquivo; // full path of the file being written
    std::string mUltimaLinha;    // the last line written
    // run: the lists of warnings beside the files the run published, for its last status
    std::vector<ListaDeAvisos> mAdvertencias;
    // run: the files it did not write, each with why (an extract without lines), for its last status
    std::vector<std::string> mNaoGerados;
    // True while a SPED file is written: escreveLinha applies the EFD layout's field sizes of mCodVersao
    // to every line (AplicaTamanhosLeiaute). The electronic book and the GIA have layouts of their own.
    bool mTamanhosLeiauteEfd = false;

    // --- Selection and period (window or run) ---
    int16_t mCodGrupoEconomico = 0;       // window
    std::string mNomeGrupoEconomico;      // window: the SPED file-name prefix
    int16_t mAgrupaFiliais = 0;           // run: 1 = one file per CNPJ
    int16_t mFilialAtual = 0;             // file: branch of the file, or the CNPJ group's representative
    std::string mCodVersao;               // window, set again per SPED file: layout version "005".."020"
    int16_t mQtdColunasEsperadas = 0;     // window: 158
    Decimal mPercImpostoTipo1;            // run
    Decimal mPercImpostoTipo2;            // run
    int16_t mQtdColunasEntradas = 0;      // run
    std::string mDataInventario;          // run: dd/mm/yyyy
    std::string mMesInventario;           // run: mm
    int32_t mMesReferencia = 0;           // run
    std::string mGeraVendasExtemporaneas; // file

    // --- Line counters (file) ---
    // Lines written so far in the current file, by block (first character of the register id) and by
    // register id: mQtdLinBloco['C'] is mQtdLinBlocoC, mQtdReg["C100"] is mQtdRegC100. A register or
    // block never written reads 0 through qtdReg()/qtdLinBloco().
    std::map<char, int32_t> mQtdLinBloco;
    std::map<std::string, int32_t, std::less<>> mQtdReg;

    int32_t qtdLinBloco(char bloco) const;
    int32_t qtdReg(std::string_view registro) const;

    // --- Branch settings of the current file (file) ---
    int16_t mGeraExportacao = 0;
    int16_t mGeraServicoReducaoZ = 0;
    int16_t mEnviaNfeServicosEntC100 = 0;
    int16_t mFilialNaoOptanteRotRS = 0;
    int16_t mEntradasDadosDanfe = 0;
    int16_t mGeraReg0221 = 0;
    int16_t mSomenteReducaoZ = 0;
    std::string mBloqueiaNfSaiSemChave;
    int16_t mBloqueiaDenegadaInutilizada = 0;
    std::string mCliConsFinalExport;
    int16_t mZeraIcmsDevCompras = 0;

    // --- Branch data and probe results (file) ---
    std::string mUfFilial;
    std::string mPerfilSped;
    int16_t mCpfCupom = 0;
    int16_t mGeraBlocoB = 0;
    int16_t mExisteApuracaoDifal = 0;
    int16_t mGeraSpedXml = 0;
    std::string mCodAjC197;
    std::string mCodReceitaE250;
    int16_t mRegimeEspecialSt = 0;
    Decimal mVlIcmsStDare; // reset by ZeraContadores
    int16_t mInfIsentosOutrosSt = 0;
    std::string mCodAjusteIsentoEnt;
    std::string mCodAjusteStRetidoEnt;
    std::string mCodAjusteIsentoSai;
    std::string mCodAjusteStRetidoSai;
    int16_t mExisteObsDifal = 0;
    // ICMS of the document adjustments (C197, D197) written into the current file, in the E110 field
    // each code names (reset by ZeraContadores), and the situation (COD_SIT) of the document being
    // written: a late (01, 07) or cancelled document's adjustments count in neither field.
    struct AjustesDocumentos {
        Decimal debitos;  // E110 VL_AJ_DEBITOS
        Decimal creditos; // E110 VL_AJ_CREDITOS
        std::string codSitDocumento;
    };
    AjustesDocumentos mAjustesDocumentos;

    // --- Observation rules (set by the 0460 writer; not reset between files) ---
    RegraObservacao mObsDifalAtivo;
    RegraObservacao mObsDifalUsoConsumo;
    RegraObservacao mObsIcmsSimples;
    RegraObservacao mObsDifal;
    RegraObservacao mObsVincCupom;
    // Codes of the 0460 lines written in the current file (file; reset by ZeraContadores): a code is
    // declared once per file, whichever writer or fixed line comes first.
    std::set<int32_t> mCodObs0460Escritos;
    // The fixed 0460 codes a C195 may name ("994", "993"; file, reset by ZeraContadores). SP's "993" is
    // in from block 0 on; its 0460 line is written after block C only where a C195 named it.
    std::set<std::string, std::less<>> mObs0460Fixas;
    // The codes the C195 lines written in the current file name (file; reset by ZeraContadores).
    std::set<std::string, std::less<>> mObsC195Escritas;
    // The units of the file's 0190 lines, in the form written there (file; reset by ZeraContadores):
    // a unit field elsewhere writes that form of its unit (UnidadeDeclarada).
    std::vector<std::string> mUnidades0190;

    // --- Rio Grande do Sul ICMS-ST sources (file) ---
    std::string mSqlC181;
    std::string mSqlC185;
    std::string mSqlC186;
    db::Recordset mRsC181;
    db::Recordset mRsC185;
    db::Recordset mRsC186;
    int16_t mExisteC181 = 0;
    int16_t mExisteC185 = 0;
    int16_t mExisteC186 = 0;
    std::string mSql1250;
    std::string mSql1255;
    std::string mSqlInventarioRS;
    Decimal mVlUnitIcmsOpRS;
    Decimal mVlUnitIcmsStRS;
    Decimal mVlUnitBcIcmsStRS;
    // The unit values above (ST, then ST base) of the branches' products on the reference date, read
    // before the entries' walk; without them (mValoresUnitariosRSLidos false) each item queries its own.
    std::map<std::pair<long long, long long>, std::pair<Decimal, Decimal>> mValoresUnitariosRS;
    bool mValoresUnitariosRSLidos = false;

    // --- SQL texts one writer prepares for another (writer) ---
    std::string mSqlC190;
    std::string mSqlC590;
    std::string mSqlNFCeExtemporanea;
    std::string mSqlAuxiliar;
    std::string mSqlDuplicatasLivro;
    std::vector<LinhaDifalC197> mRsDifalC197; // the products of the output invoice being written
    db::Recordset mRsOperacoesCartao;
    Decimal mVlDifalUf;

    // --- Electronic book (file) ---
    std::vector<std::string> mLinha;
    TotaisLivro mRsTotaisCfop;
    TotaisLivro mRsTotaisUf;
    TotaisLivro mRsIssAliquota;
    TotaisLivro mRsIssCfps;
    TotaisLivro mRsCfopAliquota;
    ParticipantesLivro mRsParticipantesLivro;
    std::string mCodMunicipioFilial;
    Decimal mVlIssPrestado;
    Decimal mVlTotalE330;

    // --- GIA panel (window) ---
    std::string mSqlGiaInterestaduais;
    db::Recordset mRsGiaInterestaduais;
    int32_t mQtdCnpjGia = 0;
    std::string mDataIniGia;
    int32_t mQtdRegCR14 = 0;
};

// Resets what belongs to one file before it is written: every block counter, every register counter
// (except those of the electronic book's blocks A and B that the SPED file never writes, which their
// own writers reset), mVlIcmsStDare, mAjustesDocumentos, mGeraSpedXml and mCodObs0460Escritos. Leaves every other
// field. Cannot fail.
void ZeraContadores(ContextoGeracao& g);

// Appends the register's line to the open file, keeps it in mUltimaLinha and adds 1 to its register
// and block counters. ErroSistema 91 when no file is open, 6 when a counter would pass 32 bits. In a
// SPED file (mTamanhosLeiauteEfd) a free text longer than its layout field is cut and any other value
// longer than its field stops the file (ErroSistema 9999 naming register, field, branch and value).
void escreveLinha(ContextoGeracao& g, const Registro& registro);
// The same for a document's header line (C100, D100, D500): a value too long for its field names the
// document too (`documento`: its branch and code), since a document number says nothing where it
// does not fit.
void escreveLinha(ContextoGeracao& g, const Registro& registro, std::string_view documento);

// Puts the registers' lines at `posicao` of the open file, the start of a line written earlier, as
// escreveLinha would have written them there (layout sizes, register and block counters); the lines
// after them are unchanged. mUltimaLinha stays the file's last line. The same errors as escreveLinha.
void insereLinhas(ContextoGeracao& g, long posicao, const std::vector<Registro>& registros);
// Replaces the line of the same register that starts at `posicao` of the open file with the register's
// line as escreveLinha would write it (layout sizes, naming `documento`); counters and mUltimaLinha stay.
void reescreveLinha(ContextoGeracao& g, long posicao, const Registro& registro, std::string_view documento);

// Makes `arquivo` the open file of the context (mNumArquivo, mCaminhoArquivo) until the end of the
// scope, whichever way the scope is left.
class ArquivoDaGeracao {
  public:
    ArquivoDaGeracao(ContextoGeracao& g, ArquivoFiscal& arquivo);
    ~ArquivoDaGeracao();
    ArquivoDaGeracao(const ArquivoDaGeracao&) = delete;
    ArquivoDaGeracao& operator=(const ArquivoDaGeracao&) = delete;

  private:
    ContextoGeracao& g_;
};

// After a file is published: the status "Exportação da(s) Filial(is) <filiais> concluída com sucesso."
// (or with its warnings and where their list is), and its list kept for the run's last status.
void ArquivoConcluido(ContextoGeracao& g, const ArquivoFiscal& arquivo, const std::string& filiais,
                      TelaGeracao& tela);

// Deletes the DIFAL log "c:\LogDIFAL.txt" (mapped under the root folder) before a file is written.
// ErroSistema 75 when it exists and cannot be deleted.
void ApagaLogDifal();

// Status text and progress bar of the window, for every writer; each does nothing without a window.
//   mostraStatus(g, "Registro: Produtos - Pesquisando...");
//   Leitor rs = AbreLeitor(sql, true);
//   if (rs.eof()) return;                          // the bar untouched
//   iniciaProgresso(g);                            // reader: row count unknown; or iniciaProgresso(g, n)
//   mostraStatus(g, "Registro: Produtos - Gerando...");
//   for (; !rs.eof(); rs.moveNext()) { escreveLinha(g, ...); avancaProgresso(g); }
//   zeraProgresso(g);
// The texts are shown at once (the window repaints its label).
void mostraStatus(ContextoGeracao& g, const std::string& texto);
// The bar's range 0..maximo, value 0; without a maximum (a forward-only reader) it shows its busy
// animation until zeraProgresso.
void iniciaProgresso(ContextoGeracao& g, long maximo = -1);
void avancaProgresso(ContextoGeracao& g);
void zeraProgresso(ContextoGeracao& g);

// Sets the context's window door for a scope (the driver's run) and clears it after.
class TelaDaExecucao {
  public:
    TelaDaExecucao(ContextoGeracao& g, TelaGeracao& tela) : g_(g), anterior_(g.mTela) { g.mTela = &tela; }
    ~TelaDaExecucao() { g_.mTela = anterior_; }
    TelaDaExecucao(const TelaDaExecucao&) = delete;
    TelaDaExecucao& operator=(const TelaDaExecucao&) = delete;

  private:
    ContextoGeracao& g_;
    TelaGeracao* anterior_;
};

constexpr int kErroArquivoNaoAberto = 91;
constexpr int kErroEstouro = 6;

} // namespace ambrel::fiscal
