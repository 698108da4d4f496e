// Block 0 of the electronic book: the opening registers, the accountant, the participants, the items,
// the natures of operation and the complementary information; the state table and the registers
// 0110, 0111 and 0140 that no file writes.
//
// Each writer has its query text in a function of its own and a pure mapping from a row to a line.
// A failed query, or a NULL in a column that a line converts, stops the file.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/driver/tela_geracao.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/block0/abertura.h"
#include "taxfiles/sped/block0/contabilista.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel::fiscal {

// --- 0000, 0001, 0005 ---
Registro RegistroLivro0000(const DadosFilial0000& d, const OpcoesGeracao& o);
Registro RegistroLivro0005(const DadosFilial0000& d);
// Writes 0000, 0001 and 0005 of `filial` and sets mUfFilial and mCodMunicipioFilial. A branch without
// its PRC_FILIAL row stops the file (ErroSistema 9999 naming the branch) before any line.
void GeraReg_Livro_0000_Abertura(ContextoGeracao& g, const OpcoesGeracao& o, int16_t filial);

// --- 0100, 0125 ---
// CNPJ and CPF of the accountant: 12 digits or more are a CNPJ, fewer a CPF.
struct DocumentoContabilista {
    std::string cnpj;
    std::string cpf;
};
DocumentoContabilista DocumentoDoContabilista(std::string_view cgcCpf);
Registro RegistroLivro0100(const DadosContabilista0100& d);
Registro RegistroLivro0125(const DadosContabilista0100& d);
// Writes 0100 and 0125 of the company's accountant flagged for SPED; nothing when there is none.
void GeraReg_Livro_0100_Contabilista(ContextoGeracao& g);

// --- 0150, 0175 ---
struct ParticipanteLivro {
    std::string COD_PART_LIVRO, NOME_PART, CGC_CPF, INSC_EST, COD_IBGE, ENDERECO, BAIRRO, NUMERO, UF, CEP,
        TEL;
    long long CD_PAIS = kPaisBrasil; // PaisParticipante of the row's country
};
Registro RegistroLivro0150(const ParticipanteLivro& p);
Registro RegistroLivro0175(const ParticipanteLivro& p);
std::string SqlLivro0150(const OpcoesGeracao& o, std::string_view filiais);
// One 0150/0175 pair per participant code (the first row in source order), recorded in
// mRsParticipantesLivro.
void GeraReg_Livro_0150_Participantes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                      TelaGeracao& tela);

// --- 0200 ---
// The genre of an item: "00" for type 10, the NCM's first two characters, else "30".
std::string GeneroItemLivro(long long tpProd, const std::optional<std::string>& ncm);
Registro RegistroLivro0200(long long cdProd, std::string_view dsProd, std::string_view genero);
std::string SqlLivro0200(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);
// One 0200 per item code (the first row in source order).
void GeraReg_Livro_0200_Produtos(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                 TelaGeracao& tela);
// The items of the inventory at mDataInventario alone, for the file without movement.
std::string SqlLivro0200Inventario(const ContextoGeracao& g, std::string_view filiais);
void GeraReg_Livro_0200_Inventario(ContextoGeracao& g, std::string_view filiais, TelaGeracao& tela);

// --- 0400 ---
std::string SqlLivro0400(const OpcoesGeracao& o, std::string_view filiais);
// One 0400 per CFOP (its digits; the first row in source order), in the order of the digits.
void GeraReg_Livro_0400_NaturezaOp(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                   TelaGeracao& tela);

// --- 0450 ---
// The adjustment code that E340 repeats: COD_AJUSTE-ffff/CD_CTR.
std::string CodigoAjusteLivro(std::string_view codAjuste, long long cdFilial, long long cdCtr);
std::string SqlLivro0450(const OpcoesGeracao& o, std::string_view filiais);
void GeraReg_Livro_0450_Informacao_Complementar(ContextoGeracao& g, const OpcoesGeracao& o,
                                                std::string_view filiais, TelaGeracao& tela);

// --- Not called by any file ---
// A state's name (selector other than 0) or its capital's IBGE code (0); "" for an unknown code.
std::string BuscaDadosIBGE(std::string_view uf, int16_t selecao);
std::string SqlLivro0140();
// Writes 0140 of the company and replaces mUfFilial with its state; nothing when there is no row.
void GeraReg0140_Cad_Estabelecimento(ContextoGeracao& g);
// 0111 and 0110 from the accountant row (their revenue source is not settled: they write the
// accountant's identification only).
void GeraReg0111_Receita_Bruta_Mensal(ContextoGeracao& g);
void GeraReg_Sped_0110_Apur_Cont_Social(ContextoGeracao& g);

} // namespace ambrel::fiscal
