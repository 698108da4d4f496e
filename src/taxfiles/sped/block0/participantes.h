// SPED participant register 0150: every participant that the file's documents and card registers
// name, once each, under the code "TIPO_PART-number" that every other register repeats. Two writers:
// the normal one and the export variant (final consumers of the point-of-sale sales).
//
// The mapping from a participant row to the line is pure (DadosParticipante0150 -> Registro); the query
// texts live in their own functions so that tests run them on the embedded engine.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/kernel/formato.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <string>
#include <string_view>

namespace ambrel::fiscal {

// The columns of one participant row (NULL text columns read as empty).
struct DadosParticipante0150 {
    std::string ID_PARTICIPANTE;
    std::string NOME_PART;
    std::string CGC_CPF;
    std::string INSC_EST;
    std::string COD_IBGE;
    std::string ENDERECO;
    std::string BAIRRO;
    std::string NUMERO;
    long long CD_PAIS = kPaisBrasil; // PaisParticipante of the row's country
};

// The 0150 line (13 fields): CNPJ only for exactly 14 digits, CPF only for exactly 11; a participant
// abroad with its country and no CNPJ, CPF, IE or municipality.
Registro Registro0150(const DadosParticipante0150& d);

// The participant queries: the union of the participant sources, ordered by code and, within one code, by
// source (entries, outputs, card clients, point-of-sale clients) so that the row that wins is defined.
// `filiais` is the file's branch list ("1,5"); it is checked to hold branch codes only.
std::string Sql0150(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);
std::string Sql0150Export(const ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);

// The export variant's customer columns, which its point-of-sale sales and the export file's NFC-e read
// alike: the customer's CONS_FINAL (NULL as 0) and its document number, for a final consumer (CONS_FINAL 1)
// the one on the sale (`cpfVenda`, an SQL expression), else the customer's own. Over RC_CLI.
std::string ConsumidorFinalClienteSql();
std::string DocumentoClienteSql(const std::string& cpfVenda);
// The export variant declares a customer row when it is not a final consumer or has a document number.
bool ClienteDeclaradoExport(long long consFinal, std::string_view documento);

// Write one 0150 line per participant code, taken from the first row of that code.
void GeraReg_Sped_0150_Participantes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais);
// The export variant: a final consumer without a document number is passed over.
void GeraReg_Sped_0150_Participantes_Export(ContextoGeracao& g, const OpcoesGeracao& o,
                                            std::string_view filiais);

} // namespace ambrel::fiscal
