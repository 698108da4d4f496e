// The GIA's field table, the record builder's refusals, the check of written lines and the UF codes.
#include "taxfiles/gia/registros_gia.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace ambrel;
using namespace ambrel::fiscal;

namespace {

// The parse result is dereferenced without a check, so the text passed in must be a valid number;
// use it for literals, not for input under test.
Decimal dec(const char* s)
{
    return *Decimal::deTexto(s);
}

} // namespace

TEST(RegistrosGia, FieldsFollowEachOtherToTheRecordLengths)
{
    // Expected record lengths in characters. A record in the table but not in this map stops the
    // test, so a new record type needs its length here too.
    const std::map<std::string_view, int> tamanhos = {
        {"01", 30}, {"05", 165}, {"07", 26}, {"10", 147}, {"14", 144}};
    std::map<std::string_view, int> proxima;
    std::set<std::pair<std::string_view, std::string_view>> nomes;
    for (const CampoGia& c : TabelaCamposGia()) {
        ASSERT_TRUE(tamanhos.count(c.registro)) << c.registro;
        // Columns count from 1. try_emplace sets 1 when a record first appears and leaves the
        // running column alone afterwards; the reference lets the loop move it on in the map.
        int& coluna = proxima.try_emplace(c.registro, 1).first->second;
        EXPECT_EQ(c.inicio, coluna) << c.registro << " " << c.nome;
        coluna = c.inicio + c.largura;
        EXPECT_TRUE(nomes.emplace(c.registro, c.nome).second) << c.registro << " " << c.nome;
        if (c.tipo == TipoCampoGia::Constante) {
            EXPECT_EQ(c.constante.size(), static_cast<size_t>(c.largura)) << c.nome;
        }
    }
    for (auto [registro, tamanho] : tamanhos) {
        // After its last field a record's next column is one past its length: 31 for the 30
        // characters of "01". A record with no fields would read as 0 here and fail.
        EXPECT_EQ(proxima[registro], tamanho + 1) << registro;
        EXPECT_EQ(TamanhoRegistroGia(registro), tamanho) << registro;
    }
}

TEST(RegistrosGia, AmountsAreCentsRoundedHalfAwayFromZero)
{
    // 12.3450 is 1234.5 cents and becomes 1235, while -0.004 rounds to zero before its sign can
    // matter. The last amount fills the 15 digits exactly.
    const std::pair<const char*, const char*> casos[] = {
        {"1234.56", "000000000123456"},
        {"0", "000000000000000"},
        {"0.005", "000000000000001"},
        {"0.0049", "000000000000000"},
        {"-0.004", "000000000000000"},
        {"12.3450", "000000000001235"},
        {"9999999999999.99", "999999999999999"},
    };
    for (auto [valor, texto] : casos) {
        // VENCIMENTO is written as well because linha() throws while a field has no value. VALOR
        // follows the two-character record code and a one-character constant, hence offset 3.
        std::string linha =
            RegistroGia("07").valor("VALOR", dec(valor)).numero("VENCIMENTO", "20250410").linha();
        EXPECT_EQ(linha.substr(3, 15), texto) << valor;
    }
}

TEST(RegistrosGia, ValuesThatDoNotFitAreRefusedNamingTheField)
{
    struct Caso {
        const char* nome;
        std::function<void()> escreve;
        const char* campo;
        const char* motivo;
    };
    // Each case goes just past a limit: -0.005 rounds to -0.01 and so is negative, and
    // 10000000000000 makes 16 digits once the cents are added.
    const Caso casos[] = {
        {"negative amount", [] { RegistroGia("10").valor("OUTRAS", dec("-0.005")); }, "OUTRAS",
         "valor negativo (-0,01)"},
        {"amount too wide", [] { RegistroGia("10").valor("IMPOSTO", dec("10000000000000")); }, "IMPOSTO",
         "10000000000000,00 não cabe em 15 dígitos"},
        {"count too wide", [] { RegistroGia("10").numero("QTD_CR14", 10000); }, "QTD_CR14",
         "10000 não cabe em 4 dígitos"},
        {"accountant with a letter", [] { RegistroGia("05").numero("CONTABILISTA", "1234X"); },
         "CONTABILISTA", "\"1234X\" não é um número"},
        {"CNPJ too long", [] { RegistroGia("05").digitos("CNPJ", "112223330001811"); }, "CNPJ",
         "112223330001811 não cabe em 14 dígitos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.escreve();
            // Reached when the write is accepted. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "no refusal";
        } catch (const ErroCampoGia& e) {
            EXPECT_EQ(e.campo(), c.campo);
            EXPECT_EQ(e.motivo(), c.motivo);
        }
    }
    // A field left without its value is the writer's mistake, not the data's.
    EXPECT_THROW(RegistroGia("07").valor("VALOR", Decimal(1)).linha(), std::logic_error);
    // The wrong kind of setter for a field is refused at the call itself, without waiting for
    // linha().
    EXPECT_THROW(RegistroGia("05").valor("CNPJ", Decimal(1)), std::logic_error);
}

TEST(RegistrosGia, CheckFindsWhatDoesNotMatchTheTable)
{
    // Reads as 07, the constant 0, 000000000010860 (108.60) and the date 20250410: 2 + 1 + 15 + 8
    // = 26 characters.
    const std::string cr07 = "07000000000001086020250410";
    ASSERT_EQ(ConfereRegistroGia(cr07), std::nullopt);
    const std::string cr05 = RegistroGia("05")
                                 .digitos("IE", "123456789")
                                 .digitos("CNPJ", "11222333000781")
                                 .numero("REGIME", "01")
                                 .numero("REFERENCIA", "202503")
                                 .numero("TIPO", "01")
                                 .numero("CONTABILISTA", "")
                                 .numero("QTD_CR07", 1)
                                 .numero("QTD_CR10", 3)
                                 .linha();
    // The nine-digit IE is padded with blanks on the right to its 12 columns, so the CNPJ starts
    // at offset 14.
    EXPECT_EQ(cr05.substr(0, 28), "05123456789   11222333000781");
    // An empty CONTABILISTA gives 14 blanks, not zeros, and the check below accepts them.
    EXPECT_EQ(cr05.substr(83, 14), std::string(14, ' '));
    ASSERT_EQ(ConfereRegistroGia(cr05), std::nullopt);
    // Each line departs from a good one in a single respect, except "99", which has no record in
    // the table. Columns in the messages count from 1, so offset 83 is reported as column 84.
    const std::pair<std::string, const char*> casos[] = {
        {cr07 + "0", "CR07 com 27 caracteres em vez de 26"},
        {"07000000000001086020250A10", "CR07, campo VENCIMENTO (coluna 19, numérico): \"20250A10\""},
        {"07100000000001086020250410", "CR07, campo INDICADOR (coluna 3, constante): \"1\""},
        {"99", "registro desconhecido: \"99\""},
        // a blank inside the state registration, then digits again
        {"051234 6789   " + cr05.substr(14), "CR05, campo IE (coluna 3, de dígitos): \"1234 6789   \""},
        // the accountant half blank
        {cr05.substr(0, 83) + "00000000      " + cr05.substr(97),
         "CR05, campo CONTABILISTA (coluna 84, numérico ou em branco): \"00000000      \""},
    };
    // value_or turns a fault that went unnoticed into a plain mismatch with "nenhum" instead of
    // reading an empty optional.
    for (const auto& [linha, problema] : casos)
        EXPECT_EQ(ConfereRegistroGia(linha).value_or("nenhum"), problema) << linha;
}

TEST(RegistrosGia, UfCodes)
{
    // The match is exact: lower case, a trailing blank, an unknown code and empty text give 0.
    const std::pair<const char*, int16_t> casos[] = {
        {"AC", 1},  {"DF", 7},  {"GO", 10}, {"MA", 12}, {"MS", 28}, {"RN", 20}, {"RS", 21},
        {"SP", 26}, {"TO", 29}, {"sp", 0},  {"XX", 0},  {"", 0},    {"SP ", 0}};
    for (auto [uf, codigo] : casos)
        EXPECT_EQ(RetornaCodigoUF_Gia(uf), codigo) << uf;
    // Two states sharing a code would leave the set with fewer than 27 entries. The numbers 9 and
    // 11 must stay unassigned, and 0 would mean a state was not recognised.
    std::set<int16_t> codigos;
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        codigos.insert(RetornaCodigoUF_Gia(uf));
    EXPECT_EQ(codigos.size(), 27u);
    EXPECT_FALSE(codigos.count(9) || codigos.count(11) || codigos.count(0));
}
