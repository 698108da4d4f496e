/*
 * Feeds well and badly formed texts to JsonParse and compares what it builds with what is
 * expected. The first tests flatten the tree to one string through raiz and arvore, while the
 * later ones walk it with Item and Count. A parse error raises no exception here: the reader
 * returns what it had built and leaves its message in the global gJsonErro. That message belongs
 * to the latest parse, so it has to be read before another text is parsed.
 */
#include "openbanking/json/json.h"
#include "platform/erro.h"

#include <clocale>
#include <gtest/gtest.h>

using namespace ambrel;

namespace {

// The tree in a compact form: objects {"name":value,...}, lists [...], strings "...", numbers by their
// text, true/false, null, and ~ for an empty value; "nothing" for no root.
std::string arvore(const ValorJson& v)
{
    using T = ValorJson::Tipo;
    switch (v.tipo()) {
    case T::Vazio:
        return "~";
    case T::Nulo:
        return "null";
    case T::Logico:
        return v.logico() ? "true" : "false";
    case T::Numero:
        return v.numero().texto();
    case T::Texto:
        return "\"" + v.comoTexto() + "\"";
    case T::Objeto: {
        std::string r = "{";
        // A size above 1 means something already follows the opening brace, so the comma goes
        // before the second member onwards and an empty object stays "{}".
        for (const auto& [nome, valor] : v.membros())
            r += (r.size() > 1 ? "," : "") + ("\"" + DeUtf16(nome) + "\":") + arvore(valor);
        return r + "}";
    }
    case T::Lista: {
        std::string r = "[";
        for (const auto& e : v.elementos())
            r += (r.size() > 1 ? "," : "") + arvore(e);
        return r + "]";
    }
    }
    return "?";
}

// Tells an empty root ("nothing") from an empty value inside the tree ("~"), and leaves gJsonErro
// set for the caller.
std::string raiz(const std::string& texto)
{
    const ValorJson v = JsonParse(texto);
    return v.vazio() ? "nothing" : arvore(v);
}

} // namespace

TEST(JsonParse, TreesAndMessages)
{
    struct Caso {
        const char* texto;
        const char* arvore;
        const char* erro;
    };
    // Failing rows pin the partial tree as well as the message: a repeated key keeps its first
    // value. Positions start at 1: in "['é😀', tru]" the bracket is 1, the quote 2, é 3, the emoji
    // 4 and 5, the closing quote 6, the comma 7 and the space 8, so tru is at 9.
    const Caso casos[] = {
        {"", "nothing", "Invalid JSON"},
        {"  'abc'", "nothing", "Invalid JSON"},
        {"12", "nothing", "Invalid JSON"},
        {"true", "nothing", "Invalid JSON"},
        {"({'a': 1})", R"({"a":1})", ""},
        {"{// line comment\n'a': 1 /* block\r\ncomment */, 'b': [2 /**/ 3]}", R"({"a":1,"b":[2,3]})", ""},
        {"{'a':1 'b':2}", R"({"a":1,"b":2})", ""},
        {"{a: 1}", R"({"a":1})", ""},
        {"{'a': 'x'}", R"({"a":"x"})", ""},
        {"{'first name': 1}", R"({"firstname":1})", ""},
        {"{\"a\":1,\"b\":\"ok\"}", R"({"a":1,"b":"ok"})", ""},
        {"{'a':1,'a':2}", R"({"a":1})", "Esta chave já está associada a um elemento desta coleção: a\r\n"},
        {"{'a':1,}", R"({"a":1,"}":~})", "Missing '}': {'a':1,}\r\n"},
        {"[1,]", "[1]", "Tipos incompatíveis: ]\r\n"},
        {"[1", "[~]", "Missing ']': [1\r\n"},
        {"[1.2.3]", "[]", "Tipos incompatíveis: ]\r\n"},
        {"{'v': 1e99}", "{}", "Estouro: v\r\n"},
        {"['\\u00e9\\x\\/\\'', \"a'b\\N\"]", R"(["éx/'","a'bN"])", ""},
        {"[\"\\uD83D\\uDE00\"]", "[\"\xF0\x9F\x98\x80\"]", ""},
        {"[12.5, 1e3, -0.01, +5, 0.50]", "[12.5,1000,-0.01,5,0.5]", ""},
        {"[tru]", "[false]", "Invalid Boolean at position 2 : tru]\r\n"},
        {"[nul, 1]", "[~]", "Invalid null value at position 2 : nul, 1]\r\n"},
        {"[true,false,null]", "[true,false,null]", ""},
        // positions count UTF-16 code units: the emoji takes two
        {"['é😀', tru]", "[\"é😀\",false]", "Invalid Boolean at position 9 : tru]\r\n"},
        {"{'s': 'abc", R"({"s":"abc"})", "Missing '}': {'s': 'abc\r\n"},
        {"{'a' x: 1}", "{}", "Invalid Key at position 6 : a\r\nTipos incompatíveis: a\r\n"},
        {"{'a': {'b': [1, {'c': null}]}, 'd': 2}", R"({"a":{"b":[1,{"c":null}]},"d":2})", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(raiz(c.texto), c.arvore) << c.texto;
        // Must follow the raiz call, which does the parse. Rows expecting "" after a failing row
        // also prove that an old message does not linger.
        EXPECT_EQ(gJsonErro, c.erro) << c.texto;
    }
}

TEST(JsonParse, NumbersExactWhateverTheLocale)
{
    // 28 significant digits are kept exactly; a 29th rounds half away from zero
    const ValorJson v =
        JsonParse("{'v': 1234567890123456789012345.678, 'w': -0.12345678901234567890123456785,"
                  " 'x': 9999999999999999999999999999.5, 'y': 1e-40, 'z': 12345}");
    EXPECT_EQ(v.Item("v").numero().texto(), "1234567890123456789012345.678");
    // The 29th digit is a 5, so ...5678|5 moves away from zero to ...5679.
    EXPECT_EQ(v.Item("w").numero().texto(), "-0.1234567890123456789012345679");
    EXPECT_EQ(v.Item("x").numero().texto(), "10000000000000000000000000000") << "rounded to 28 digits";
    EXPECT_EQ(v.Item("y").numero().texto(), "0");
    EXPECT_EQ(v.Item("z").numero().paraDecimal() * Decimal::deTexto("0.01").value(),
              Decimal::deTexto("123.45"));
    // Too large for a number: the element is dropped and the list stays empty, while 1e28 above is
    // still accepted.
    EXPECT_EQ(JsonParse("[8e28]").Count(), 0);
    EXPECT_EQ(gJsonErro, "Estouro: ]\r\n");

    // a comma-decimal machine reads the same numbers
    const char* anterior = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string guardado = anterior ? anterior : "C";
    for (const char* local : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8"}) {
        // Locale names vary by machine; the first one installed is used, and with none of them
        // this check does not run.
        if (!std::setlocale(LC_NUMERIC, local)) continue;
        EXPECT_EQ(raiz("[12.5, 1e3, -0.01, +5]"), "[12.5,1000,-0.01,5]") << local;
        break;
    }
    std::setlocale(LC_NUMERIC, guardado.c_str());
}

TEST(JsonParse, MembersAreFoundExactly)
{
    const ValorJson v = JsonParse(R"({"status": "FINISHED", "details": {"amount": 100}, "list": [10, 20]})");
    EXPECT_EQ(v.Item("status").comoTexto(), "FINISHED");
    // Names are case-sensitive, and a missing member gives an empty value that reads as "" instead
    // of raising an error.
    EXPECT_TRUE(v.Item("Status").vazio());
    EXPECT_EQ(v.Item("Status").comoTexto(), "");
    EXPECT_EQ(v.Item("details").Item("amount").comoTexto(), "100");
    // List items count from 1.
    EXPECT_EQ(v.Item("list").Item(1).comoTexto(), "10");
    EXPECT_EQ(v.Item("list").Count(), 2);

    // Returns 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison.
    auto numeroDoErro = [](auto&& f) {
        try {
            f();
        } catch (const ErroSistema& e) {
            return e.numero();
        }
        return 0;
    };
    EXPECT_EQ(numeroDoErro([&] { v.Item("list").Item(3); }), 9);
    EXPECT_EQ(numeroDoErro([&] { v.Item("details").comoTexto(); }), 13);
    // The root itself is empty here, so asking it for a member raises 91, unlike a name missing
    // from an object.
    EXPECT_EQ(numeroDoErro([&] { JsonParse("not json").Item("token"); }), 91);
    EXPECT_EQ(numeroDoErro([&] { JsonParse("[1]").Item("token"); }), 13);
    EXPECT_EQ(numeroDoErro([&] { JsonParse("{'a': null}").Item("a").comoTexto(); }), 94);
}

TEST(JsonParse, DeepNestingEndsInAMessage)
{
    // Without a depth limit, recursion on this many brackets could exhaust the stack. Only the
    // root type is checked, as arvore recurses too.
    const std::string fundo(200000, '[');
    const ValorJson v = JsonParse(fundo);
    EXPECT_EQ(v.tipo(), ValorJson::Tipo::Lista);
    EXPECT_NE(gJsonErro.find("Nesting deeper than"), std::string::npos);

    // Repeats the check through member values, so objects are held to a depth limit as lists are.
    const std::string objetos = [] {
        std::string s;
        for (int i = 0; i < 5000; ++i)
            s += "{'a':";
        return s;
    }();
    EXPECT_EQ(JsonParse(objetos).tipo(), ValorJson::Tipo::Objeto);
    EXPECT_NE(gJsonErro.find("Nesting deeper than"), std::string::npos);
}
