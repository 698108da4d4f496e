/*
 * Checks a UTF-16 string builder: how its capacity grows and shrinks in chunks, and which
 * positions its editing and searching accept. Both tests run tables of small lambdas on fresh
 * builders and compare the resulting text and capacity, in the second test also the error number.
 * Editing positions count from 0, while Find counts from 1 and returns 0 for no match.
 */
#include "openbanking/json/string_builder.h"
#include "platform/erro.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ambrel;

namespace {

// Gives 0 when f ends normally, so a table can hold successes and errors in one column. Exceptions
// of other types pass through and fail the test.
int erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroSistema& e) {
        return e.numero();
    }
    return 0;
}

cStringBuilder com(std::u16string_view texto)
{
    cStringBuilder sb;
    sb.Append(texto);
    return sb;
}

} // namespace

TEST(cStringBuilder, GrowsByWholeChunks)
{
    cStringBuilder novo;
    EXPECT_EQ(novo.Length(), 0);
    EXPECT_EQ(novo.Capacity(), 0);
    EXPECT_EQ(novo.ChunkSize(), 8192);
    EXPECT_EQ(novo.toString(), u"");

    struct Caso {
        const char* nome;
        std::function<void(cStringBuilder&)> faz;
        int32_t capacidade;
        std::u16string texto;
    };
    // One lambda below captures this by reference, so it has to live as long as the table.
    const std::u16string longo(20000, u'x');
    const Caso casos[] = {
        {"three characters", [](auto& sb) { sb.Append(u"abc"); }, 8192, u"abc"},
        {"8193 in one call", [](auto& sb) { sb.Append(std::u16string(8193, u'y')); }, 16384,
         std::u16string(8193, u'y')},
        {"20000 inserted into 10 in one call",
         [&](auto& sb) {
             // 20010 characters need three chunks of 8192, hence 24576; the insertion grows by
             // several chunks at once.
             sb.Append(u"0123456789");
             sb.Insert(5, longo);
         },
         24576, u"01234" + longo + u"56789"},
        {"chunk 1: capacity is the length",
         [](auto& sb) {
             // Set before the first Append, because growth uses the chunk size in force at that
             // moment.
             sb.ChunkSize(1);
             sb.Append(u"ab");
             sb.Append(u"cde");
         },
         5, u"abcde"},
        {"chunk below 1 counts as 1",
         [](auto& sb) {
             sb.ChunkSize(0);
             sb.Append(u"ab");
         },
         2, u"ab"},
        {"AppendNL", [](auto& sb) { sb.AppendNL(u"a"); }, 8192, u"a\r\n"},
        {"TheString empty",
         [](auto& sb) {
             sb.Append(u"abc");
             // An empty text gives the storage up, whereas the shorter but non-empty text in the
             // next case keeps it.
             sb.TheString(u"");
         },
         0, u""},
        {"TheString keeps a larger capacity",
         [](auto& sb) {
             sb.Append(std::u16string(9000, u'z'));
             sb.TheString(u"0123456789");
         },
         16384, u"0123456789"},
        {"HeapMinimize trims to one chunk",
         [](auto& sb) {
             sb.Append(std::u16string(32768, u'w'));
             // Leaves 100 characters in four chunks; minimizing then goes down to the single chunk
             // they need.
             sb.Remove(100, 32668);
             sb.HeapMinimize();
         },
         8192, std::u16string(100, u'w')},
        {"HeapMinimize with spare room of one chunk does nothing",
         [](auto& sb) {
             sb.Append(std::u16string(8193, u'v'));
             // Leaves 8192 characters in 16384, so exactly one chunk is spare, which is not yet
             // enough for a trim.
             sb.Remove(0, 1);
             sb.HeapMinimize();
         },
         16384, std::u16string(8192, u'v')},
        {"Clear",
         [](auto& sb) {
             sb.Append(u"abc");
             sb.Clear();
         },
         0, u""},
    };
    for (const auto& c : casos) {
        cStringBuilder sb;
        c.faz(sb);
        EXPECT_EQ(sb.Capacity(), c.capacidade) << c.nome;
        EXPECT_EQ(sb.toString(), c.texto) << c.nome;
        EXPECT_EQ(sb.Length(), static_cast<int32_t>(c.texto.size())) << c.nome;
    }
}

TEST(cStringBuilder, InsertRemoveFindAndError9)
{
    struct Caso {
        std::function<void(cStringBuilder&)> faz;
        std::u16string resultado; // on "abc"
        int erro;
    };
    // Inserting at 3, the end of "abc", is allowed and at 4 is not. Remove(2, 2) would reach past
    // the end and is refused whole rather than cut short. After error 9 the text is unchanged.
    const Caso casos[] = {
        {[](auto& sb) { sb.Insert(0, u"x"); }, u"xabc", 0},
        {[](auto& sb) { sb.InsertByVal(3, u"x"); }, u"abcx", 0},
        {[](auto& sb) { sb.Insert(4, u"x"); }, u"abc", 9},
        {[](auto& sb) { sb.Insert(-1, u"x"); }, u"abc", 9},
        {[](auto& sb) { sb.Remove(1, 1); }, u"ac", 0},
        {[](auto& sb) { sb.Remove(2, 2); }, u"abc", 9},
        {[](auto& sb) { sb.Remove(-1, 1); }, u"abc", 9},
        {[](auto& sb) { sb.Remove(1, -1); }, u"abc", 9},
    };
    for (size_t i = 0; i < std::size(casos); ++i) {
        auto sb = com(u"abc");
        EXPECT_EQ(erroDe([&] { casos[i].faz(sb); }), casos[i].erro) << i;
        EXPECT_EQ(sb.toString(), casos[i].resultado) << i;
        EXPECT_EQ(sb.Capacity(), 8192) << i;
    }

    auto sb = com(u"abc");
    EXPECT_EQ(sb.Find(u"c", 1), 3);
    // A start of 0 acts like 1.
    EXPECT_EQ(sb.Find(u"c", 0), 3);
    EXPECT_EQ(sb.Find(u"a", 2), 0);
    EXPECT_EQ(sb.Find(u" "), 0) << "the spare capacity is spaces but not part of the text";
    EXPECT_EQ(sb.Find(u"cd"), 0);
    // The last argument selects the comparison: 0 is exact, 1 ignores case.
    EXPECT_EQ(sb.Find(u"BC", 1, 0), 0);
    EXPECT_EQ(sb.Find(u"BC", 1, 1), 2);
    // stale characters after a removal are not found either
    sb.Remove(1, 2);
    EXPECT_EQ(sb.Find(u"b"), 0);
}
