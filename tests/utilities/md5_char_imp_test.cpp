/*
 * Checks an MD5 class and a class of printer control sequences against fixed answers, with Qt's
 * MD5 as a second opinion where no published digest is at hand. The MD5 tests go through one
 * object by string, by file and by hand-fed chunks, so its registers carry over from one call to
 * the next. Failure cases are compared by the number inside ErroSistema. The printer tests switch
 * a selector on a shared object and read every listed property under each value.
 */
#include "platform/erro.h"
#include "support/pasta_temporaria.h"
#include "utilities/md5/md5.h"
#include "utilities/printer_codes/char_imp.h"

#include <QCryptographicHash>
#include <functional>
#include <gtest/gtest.h>

using namespace ambrel;

namespace {

// Returns 0 when nothing is thrown. Only ErroSistema is caught, so another exception type escapes
// and fails the test.
int erroDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ErroSistema& e) {
        return e.numero();
    }
    return 0;
}

std::string md5Qt(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

// Bytes that vary across a block, so a misplaced block or word shows.
std::string bytesDe(size_t n)
{
    std::string s;
    // The letters repeat every 26 bytes, which does not divide 64, so neighbouring blocks differ:
    // byte 0 is 'a', while byte 64 gives 448 % 26 = 6, 'g'.
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + (i * 7) % 26);
    return s;
}

} // namespace

TEST(MD5, Rfc1321SuiteAndBlockBoundaries)
{
    const std::pair<const char*, const char*> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    MD5 md5;
    for (const auto& [texto, digest] : suite)
        EXPECT_EQ(md5.DigestStrToHexStr(texto), digest) << texto;
    // Padding needs one marker byte and eight length bytes: 55 + 9 fills one block exactly, while
    // 56 spills into a second. 119 and 120 repeat that edge one block later.
    for (size_t n : {55, 56, 57, 63, 64, 119, 120, 121})
        EXPECT_EQ(md5.DigestStrToHexStr(bytesDe(n)), md5Qt(bytesDe(n))) << n;
    // a Windows-1252 text: one byte per character
    EXPECT_EQ(md5.DigestStrToHexStr("ação €"), md5Qt("a\xE7\xE3o \x80"));

    teste::PastaTemporaria pasta;
    for (size_t n : {0, 63, 64, 65, 128, 1000}) {
        const auto arquivo = pasta / ("f" + std::to_string(n));
        teste::gravaBytes(arquivo, bytesDe(n));
        EXPECT_EQ(md5.DigestFileToHexStr(arquivo.string()), md5Qt(bytesDe(n))) << n;
    }

    // chunks of any lengths give the digest of the whole
    const std::string todo = bytesDe(1000);
    // Restarts the registers, which still hold the last file's digest.
    md5.MD5Init();
    size_t p = 0;
    // The first two chunks stop at 63 bytes, so the next 64 straddle a block edge; 129 then ends
    // exactly on byte 256. The 0 must change nothing.
    for (size_t pedaco : {1, 62, 64, 0, 129, 3, 500, 241}) {
        md5.MD5Update(static_cast<int32_t>(pedaco),
                      std::vector<uint8_t>(todo.begin() + static_cast<long>(p),
                                           todo.begin() + static_cast<long>(p + pedaco)));
        p += pedaco;
    }
    // Guards the list above: its lengths must add up to 1000, or the digests would cover different
    // data.
    ASSERT_EQ(p, todo.size());
    md5.MD5Final();
    EXPECT_EQ(md5.GetValues(), md5Qt(todo));
}

TEST(MD5, RegistersRotationAndErrors)
{
    MD5 md5;
    EXPECT_EQ(md5.GetValues(), std::string(32, '0'));
    EXPECT_EQ(md5.RegisterA(), "0");
    md5.MD5Init();
    EXPECT_EQ(md5.RegisterA(), "1732584193");
    // Registers read as signed decimal text, so 0xEFCDAB89 comes out negative.
    EXPECT_EQ(md5.RegisterB(), "-271733879");

    struct Caso {
        int32_t valor, bits, resultado, bitsDepois;
    };
    // The count is reduced by remainder, keeping its sign: 33 becomes 1, turning 0x80000001 into
    // 3, while -37 becomes -5 and leaves the value alone.
    const Caso rotacoes[] = {
        {0x12345678, 0, 0x12345678, 0},
        {0x12345678, 32, 0x12345678, 0},
        {static_cast<int32_t>(0x80000001), 33, 3, 1},
        {0x12345678, -37, 0x12345678, -5},
        {0x12345678, 4, 0x23456781, 4},
    };
    for (const auto& c : rotacoes) {
        // Copies, because the call writes both the rotated value and the reduced count back into
        // its arguments.
        int32_t v = c.valor, b = c.bits;
        EXPECT_EQ(MD5::LongLeftRotate(v, b), c.resultado) << c.bits;
        EXPECT_EQ(v, c.resultado) << c.bits;
        EXPECT_EQ(b, c.bitsDepois) << c.bits;
    }

    // 32767 characters is the longest text accepted; one more raises error 6.
    EXPECT_EQ(md5.DigestStrToHexStr(std::string(32767, 'x')), md5Qt(std::string(32767, 'x')));
    const std::string antes = md5.GetValues();
    EXPECT_EQ(erroDe([&] { md5.DigestStrToHexStr(std::string(32768, 'x')); }), 6);
    EXPECT_EQ(erroDe([&] { md5.DigestStrToHexStr("日本"); }), 6) << "no Windows-1252 byte";

    teste::PastaTemporaria pasta;
    // A missing file gives 53, a missing folder 76 and an empty name 52.
    EXPECT_EQ(erroDe([&] { md5.DigestFileToHexStr((pasta / "falta").string()); }), 53);
    EXPECT_EQ(erroDe([&] { md5.DigestFileToHexStr((pasta / "sem" / "arquivo").string()); }), 76);
    EXPECT_EQ(erroDe([&] { md5.DigestFileToHexStr(""); }), 52);
    EXPECT_EQ(md5.GetValues(), antes) << "a failed open leaves the previous digest";

    md5.MD5Init();
    // The stated length may not exceed the bytes supplied.
    EXPECT_EQ(erroDe([&] { md5.MD5Update(10, std::vector<uint8_t>(5)); }), 9);
}

TEST(CharImp, SequencesByLanguage)
{
    using P = std::function<std::string(const CharImp&)>;
    struct Caso {
        const char* nome;
        // Holds a pointer to member, called with the object as its argument.
        P propriedade;
        std::string l1, l2;
    };
    const std::string E = "\x1B";
    const Caso casos[] = {
        {"Comp17Lig", &CharImp::Comp17Lig, "\x0F", E + "(s16.67H"},
        {"Comp17Desl", &CharImp::Comp17Desl, "\x12", E + "(s10H"},
        {"Comp20Lig", &CharImp::Comp20Lig, E + "M\x0F", E + "(s16.67H"},
        {"Comp20Desl", &CharImp::Comp20Desl, "\x12" + E + "P", E + "(s10H"},
        {"Comp12Lig", &CharImp::Comp12Lig, E + "M", E + "(s12H"},
        {"Comp12Desl", &CharImp::Comp12Desl, E + "P", E + "(s10H"},
        {"EnfLig", &CharImp::EnfLig, E + "E", E + "(s3B"},
        {"EnfDesl", &CharImp::EnfDesl, E + "F", E + "(s-3B"},
        {"ExpLig", &CharImp::ExpLig, E + "W\x01", E + "(s3B"},
        {"ExpDesl", &CharImp::ExpDesl, E + "W" + std::string(1, '\0'), E + "(s-3B"},
        {"Lin8Lig", &CharImp::Lin8Lig, E + "0", E + "(s1P"},
        {"Lin8Desl", &CharImp::Lin8Desl, E + "2", E + "(s0P"},
        {"LandsLig", &CharImp::LandsLig, "", E + "&l1O"},
        {"LandsDesl", &CharImp::LandsDesl, "", E + "&l0O"},
    };
    CharImp c;
    for (const auto& caso : casos) {
        // Setting a bad selector must not throw; the error comes on reading a property.
        for (int32_t invalida : {0, 3, -1}) {
            c.Impressora(invalida);
            EXPECT_EQ(erroDe([&] { caso.propriedade(c); }), 94) << caso.nome << " " << invalida;
        }
        c.Impressora(1);
        EXPECT_EQ(caso.propriedade(c), caso.l1) << caso.nome;
        c.Impressora(2);
        EXPECT_EQ(caso.propriedade(c), caso.l2) << caso.nome;
    }
    c.Impressora(1);
    // The sequence ends in a zero byte that must count towards the length.
    EXPECT_EQ(c.ExpDesl().size(), 3u);
    EXPECT_EQ(CharImp().Impressora(), 0);
}
