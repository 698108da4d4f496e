// The C020 documents' dates by key: exactly what a map of the whole keys answers, in packed memory.
#include "taxfiles/kernel/datas_documentos.h"

#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace ambrel::fiscal;

namespace {

using Campos = std::array<std::string, 6>;

DatasDocumentos::Chave chaveDe(const Campos& c)
{
    return {c[0], c[1], c[2], c[3], c[4], c[5]};
}

} // namespace

// Keys that differ only where a packing could confuse them (a digit more, zeros on the left, a field's
// end moved, digits beside letters, empty fields, a field longer than a block) are different keys, and
// each keeps its own dates, whatever they are.
TEST(DatasDocumentos, KeysThatLookAlikeKeepTheirOwnDates)
{
    const std::string longo(70000, '7');
    const std::vector<std::pair<Campos, std::pair<std::string, std::string>>> casos = {
        {{"0", "1", "F1", "55", "1", "123"}, {"01032025", "02032025"}},
        {{"0", "1", "F1", "55", "1", "0123"}, {"03032025", "03032025"}},
        {{"0", "1", "F1", "55", "11", "23"}, {"04032025", "05032025"}},
        {{"0", "1", "F1", "55", "", "123"}, {"", "1032025"}},
        {{"0", "1", "F1", "5", "51", "123"}, {"0103202", "x"}},
        {{"0", "1", "F155", "", "1", "123"}, {"31122024", "010320251"}},
        {{"0", "1", "12", "55", "1", "123"}, {"01 03 2025", "02032025"}},
        {{"0", "1", "1A", "55", "1", "123"}, {"00000000", "99999999"}},
        {{"0", "1", "1B", "55", "1", "123"}, {"x", "x"}},
        {{"", "", "", "", "", ""}, {"", ""}},
        {{"1", "0", "F1", "55", "1", "123"}, {"01032025", "02032025"}},
        {{"0", "1", longo, "55", "1", "123"}, {longo, "02032025"}},
        {{"0", "1", longo + "8", "55", "1", "123"}, {"01032025", longo}},
    };
    DatasDocumentos d;
    for (const auto& [c, datas] : casos)
        d.insere(chaveDe(c), datas.first, datas.second);
    d.insere(chaveDe(casos[0].first), "09092025", "09092025"); // a key kept keeps its first dates
    EXPECT_EQ(d.tamanho(), casos.size());
    for (const auto& [c, datas] : casos) {
        SCOPED_TRACE(c[2].substr(0, 10) + "|" + c[3] + "|" + c[4] + "|" + c[5]);
        const auto achado = d.busca(chaveDe(c));
        ASSERT_TRUE(achado.has_value());
        EXPECT_EQ(*achado, datas);
    }
    for (const Campos& ausente : {Campos{"0", "1", "F1", "55", "1", "1230"}, Campos{"0", "1", "F1", "55", "1", "12"},
                                  Campos{"0", "1", "f1", "55", "1", "123"}, Campos{"0", "0", "", "", "", ""}})
        EXPECT_FALSE(d.busca(chaveDe(ausente)).has_value()) << ausente[2] << "|" << ausente[5];
}

// A month of documents, the table growing many times over: every key answers what a map of the whole
// keys answers, present or not.
TEST(DatasDocumentos, AnswersWhatAMapOfTheWholeKeysAnswers)
{
    std::mt19937 sorte(113);
    auto numero = [&](int max) { return std::to_string(std::uniform_int_distribution<int>(0, max)(sorte)); };
    std::map<Campos, std::pair<std::string, std::string>> mapa;
    DatasDocumentos d;
    std::vector<Campos> todas;
    for (int i = 0; i < 30000; ++i) {
        const Campos c = {numero(1), numero(1), (i % 3 ? "F" : "") + numero(300), "55", numero(3),
                          numero(40000)};
        const std::pair<std::string, std::string> datas = {numero(31) + "032025", numero(99999999)};
        mapa.emplace(c, datas);
        d.insere(chaveDe(c), datas.first, datas.second);
        todas.push_back(c);
        todas.push_back({c[0], c[1], c[2], c[3], c[4], c[5] + "1"});
    }
    EXPECT_EQ(d.tamanho(), mapa.size());
    for (const Campos& c : todas) {
        const auto m = mapa.find(c);
        const auto achado = d.busca(chaveDe(c));
        ASSERT_EQ(achado.has_value(), m != mapa.end()) << c[2] << "|" << c[5];
        if (achado) {
            EXPECT_EQ(*achado, m->second);
        }
    }
}
