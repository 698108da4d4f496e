// Test support: the demo database moved to another year.
#include "support/demo_movida.h"

#include "platform/data_hora.h"
#include "platform/db/sqlite_funcoes.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ambrel::teste {

namespace {

// An empty text is refused too, so the std::stoi calls that follow this test in move get at least
// one digit, and a sign or a blank can't slip through.
bool digitos(const std::string& s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// An access key's check digit: modulo 11 with weights 2 to 9 from the right.
char digitoChave(const std::string& chave43)
{
    int soma = 0, peso = 2;
    for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
        // The weight belongs to the distance from the right end: the last digit weighs 2, the one
        // before it 3, up to 9 for the eighth, and the ninth starts again at 2.
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which don't fit one character, so both become '0'.
    // A sum of 25 leaves 3 and gives '8'.
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// The day moved by `anos` years; the last day of a month stays the last day of its month.
void moveDia(int& ano, int mes, int& dia, int anos)
{
    // Must be asked before the year changes, since February's length depends on it: 28/02/2023
    // moved by 1 becomes 29/02/2024, while 28/02/2024 was not the last day and stays 28 in 2025.
    const bool ultimo = dia == DataHora::diasNoMes(mes, ano);
    ano += anos;
    const int dias = DataHora::diasNoMes(mes, ano);
    if (ultimo || dia > dias) dia = dias;
}

// The value moved, or empty when it is no date, key or year text.
std::string move(const std::string& coluna, const std::string& v, int anos)
{
    char b[64];
    // a date of `a`, `m`, `d` (texts of digits) moved, written "yyyy-mm-dd" (`iso`) or "ddmmyyyy"
    auto data = [&](const std::string& a, const std::string& m, const std::string& d, bool iso) -> std::string {
        if (!digitos(a) || !digitos(m) || !digitos(d)) return {};
        int ano = std::stoi(a), mes = std::stoi(m), dia = std::stoi(d);
        // The month is tested before diasNoMes is called with it. Years before 1990 are refused,
        // so such a date stays as it was.
        if (ano < 1990 || mes < 1 || mes > 12 || dia < 1 || dia > DataHora::diasNoMes(mes, ano)) return {};
        moveDia(ano, mes, dia, anos);
        if (iso)
            std::snprintf(b, sizeof b, "%04d-%02d-%02d", ano, mes, dia);
        else
            std::snprintf(b, sizeof b, "%02d%02d%04d", dia, mes, ano);
        return b;
    };
    // The length test comes first, so that positions 4 and 7 exist when they are read.
    if (v.size() >= 10 && v[4] == '-' && v[7] == '-') {
        const std::string d = data(v.substr(0, 4), v.substr(5, 2), v.substr(8, 2), true);
        // Whatever follows the tenth character is kept: "2025-03-31 10:20" moved by 1 becomes
        // "2026-03-31 10:20".
        return d.empty() ? d : d + v.substr(10);
    }
    // Eight digits alone don't prove a date, so the column's name has to start with DT_. The text
    // is day, month, year: "31032025" is cut at 0, 2 and 4.
    if (v.size() == 8 && coluna.rfind("DT_", 0) == 0) return data(v.substr(4, 4), v.substr(2, 2), v.substr(0, 2), false);
    if (v.size() == 44 && digitos(v)) {
        const int aa = std::stoi(v.substr(2, 2)) + anos;
        // A year outside 00 to 99 has no two-digit form in the key, so that key is left alone.
        if (aa < 0 || aa > 99) return {};
        std::snprintf(b, sizeof b, "%02d", aa);
        // Two digits, the new year and the 39 digits after it make the 43 that digitoChave
        // expects; the old check digit is dropped and a new one appended.
        std::string chave = v.substr(0, 2) + b + v.substr(4, 39);
        return chave + digitoChave(chave);
    }
    return {};
}

// A failing statement marks the test as failed with its SQL and message, but execution goes on to
// the next statement.
void executa(sqlite3* db, const std::string& sql)
{
    char* erro = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro), SQLITE_OK) << sql << ": " << (erro ? erro : "");
    sqlite3_free(erro);
}

// Reads the whole result and finalizes the statement before returning, so the caller can change
// the database while it walks the list. NULL becomes an empty text, and SQL that can't be prepared
// gives an empty list.
std::vector<std::string> textos(sqlite3* db, const std::string& sql, int coluna = 0)
{
    std::vector<std::string> r;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return r;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, coluna);
        r.push_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return r;
}

} // namespace

void moveDemoAnos(const std::filesystem::path& banco, int anos)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(banco.c_str(), &db), SQLITE_OK);
    // Registered before the updates, because SQLite needs the schema's own collation and functions
    // when it writes to a table that uses them.
    EXPECT_EQ(db::RegistraFuncoesSqlite(db), SQLITE_OK);
    // A single transaction around all updates spares a commit to disk for each changed row.
    executa(db, "BEGIN");
    for (const std::string& tabela :
         textos(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"
                    " AND name <> 'SYS_PROCEDIMENTOS'")) {
        // Column 1 of a table_info row is the column's name.
        for (const std::string& coluna : textos(db, "PRAGMA table_info(\"" + tabela + "\")", 1)) {
            const std::string c = "\"" + coluna + "\"", t = "\"" + tabela + "\"";
            if (coluna == "ANO" || coluna.rfind("ANO_", 0) == 0) {
                // The parentheses keep a negative `anos` valid SQL, as in "+ (-1)". Values that
                // aren't integers from 1990 to 2100 stay as they are.
                executa(db, "UPDATE " + t + " SET " + c + " = " + c + " + (" + std::to_string(anos) + ") WHERE typeof(" +
                                c + ") = 'integer' AND " + c + " BETWEEN 1990 AND 2100");
                continue;
            }
            sqlite3_stmt* st = nullptr;
            const std::string sql = "SELECT rowid, " + c + " FROM " + t + " WHERE typeof(" + c + ") = 'text'";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) continue; // no rowid
            // New values are gathered first and written once the SELECT is finalized; updating
            // during the scan could bring a moved row up again and move it twice.
            std::vector<std::pair<sqlite3_int64, std::string>> novos;
            while (sqlite3_step(st) == SQLITE_ROW) {
                const std::string v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                std::string n = move(coluna, v, anos);
                if (!n.empty()) novos.emplace_back(sqlite3_column_int64(st, 0), std::move(n));
            }
            sqlite3_finalize(st);
            for (const auto& [id, n] : novos)
                executa(db, "UPDATE " + t + " SET " + c + " = '" + n + "' WHERE rowid = " + std::to_string(id));
        }
    }
    executa(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace ambrel::teste
