// Economic groups and branch lists: the list boxes of groups and branches a user works with, the
// selection of branches by code or acronym, and the branch check of a user.
//
// Code lists are typed integers and become SQL through ListaCodigosSql; an empty list is an
// inactive filter, never "IN ()".
#pragma once

#include <QListWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

void CarregaGruposEconomicos(QListWidget* lista, int32_t usuario, bool selecionaTodos,
                             const std::string& condicaoExtra, bool todosGrupos);

// The nineteen filters of CarregaFiliais, in their order.
struct FiltrosFiliais {
    int16_t grupo = 0;                             // 1: above 0
    bool selecionaTodos = false;                   // 2
    std::string condicaoExtra;                     // 3: the caller's own SQL, appended
    bool semOperadorLogistico = false;             // 4
    bool todasFiliais = false;                     // 5: every row of PRC_FILIAL (species filter only)
    bool somenteEspecie1 = false;                  // 6
    std::vector<long long> listaGrupos;            // 7: used when grupo < 1
    bool filiaisPolo = false;                      // 8
    std::vector<long long> regioesFiscais;         // 9
    int16_t bandeira = 0;                          // 10
    std::vector<long long> listaBandeiras;         // 11: used when bandeira < 1
    int16_t filialDeposito = 0;                    // 12
    int16_t controleDeposito = 0;                  // 13
    std::vector<long long> gruposPedidoEletronico; // 14
    int16_t modoRotulo = 0;                        // 15: 1 = "0001 / CNPJ" labels, no order
    std::vector<long long> gruposPrecificacao;     // 16
    std::vector<long long> regioesFilial;          // 17
    int16_t somenteAnaliseDre = 0;                 // 18: 1
    bool incluiInativas = false;                   // 19
};

void CarregaFiliais(QListWidget* lista, const FiltrosFiliais& filtros);
// The table list and condition CarregaFiliais uses for these filters (left in gSqlTabela and
// gSqlCondicao as well).
void MontaConsultaFiliais(const FiltrosFiliais& filtros, std::string& tabela, std::string& condicao);

// Selects the list items whose branch (item data) has one of the codes, or one of the acronyms,
// in the current company; every other item is deselected. An empty list changes nothing.
void SelecionaFiliais(QListWidget* lista, const std::vector<long long>& codigos);
void SelecionaFiliais(QListWidget* lista, const std::vector<std::string>& siglas);

// "1,12,40" as integers; nullopt when a piece is not a whole number. Blank pieces are skipped.
std::optional<std::vector<long long>> CodigosDeTexto(const std::string& texto);

bool ValidaFilialUsuario(int32_t usuario, int32_t filial);

} // namespace ambrel
