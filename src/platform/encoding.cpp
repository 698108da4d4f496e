// Windows-1252 <-> UTF-8 conversion (see encoding.h for the policy).
#include "platform/encoding.h"

namespace ambrel::enc {

namespace {
// Code points of bytes 80..9F in Windows-1252; the undefined ones map to themselves.
constexpr char32_t kAlto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at s[i]; on invalid input returns the byte as a Windows-1252 character
// (and sets *invalido).
char32_t decodifica(std::string_view s, size_t& i, bool* invalido = nullptr)
{
    // The cast matters because char may be signed: byte E9 must read as 233 here, or the range
    // tests below would miss it.
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The bounds test makes a sequence cut off by the end of the text count as invalid instead of
    // reading past it.
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) {
        ++i;
        return c;
    }
    int n = 0;
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms, so they are left out. A stray continuation byte
    // (80..BF) matches no branch, keeps n at 0 and is taken as invalid.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
        n = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
        // Lead bytes above F4 would give code points beyond 10FFFF, the last one in Unicode.
        n = 3;
        cp = c & 0x07;
    }
    bool ok = n > 0;
    for (int k = 1; ok && k <= n; ++k)
        ok = cont(k);
    if (ok) {
        // Each continuation byte adds its low six bits: E2 82 AC gives 2, then 82, then 20AC, the
        // euro sign.
        for (int k = 1; k <= n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        // reject overlong forms and surrogates
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            ok = false;
    }
    // Only the lead byte is consumed, so the bytes after it are decoded again on their own. E2
    // followed by 41 gives "â" and then "A"; no text is swallowed.
    if (!ok) {
        ++i;
        if (invalido) *invalido = true;
        return charCp1252(c);
    }
    i += n + 1;
    return cp;
}
} // namespace

char32_t charCp1252(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0) return kAlto[b - 0x80];
    return b;
}

int byteCp1252(char32_t cp)
{
    // Code points 80..9F don't pass straight through, since those bytes mean other characters.
    // They go to the table search, which finds 81 at its own place but has no entry for 80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // The position in the table gives the byte: 20AC sits at index 0 and becomes 80, 0178 at index
    // 31 becomes 9F.
    for (int k = 0; k < 32; ++k)
        if (kAlto[k] == cp) return 0x80 + k;
    return -1;
}

bool indefinidoCp1252(unsigned char b)
{
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

bool utf8Valido(std::string_view s)
{
    bool invalido = false;
    for (size_t i = 0; i < s.size() && !invalido;)
        decodifica(s, i, &invalido);
    return !invalido;
}

std::string textoDoBanco(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    std::string r(s.substr(0, i));
    r.reserve(s.size());
    while (i < s.size()) {
        // decodifica moves i forward, so the start is kept to copy the original bytes or look at
        // the one that failed.
        size_t inicio = i;
        bool invalido = false;
        char32_t cp = decodifica(s, i, &invalido);
        // A valid sequence is copied as it stands. An invalid one covers a single byte, so
        // s[inicio] is the very byte that was read as Windows-1252.
        if (!invalido)
            r.append(s.substr(inicio, i - inicio));
        else if (indefinidoCp1252(static_cast<unsigned char>(s[inicio])))
            r += '?';
        else
            r += utf8(cp);
    }
    return r;
}

std::u32string codepoints(std::string_view s)
{
    std::u32string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        r.push_back(decodifica(s, i));
    return r;
}

std::string utf8(char32_t cp)
{
    std::string r;
    if (cp < 0x80) {
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two-byte form: E9 ("é") gives C0|3 = C3 and 80|29 = A9.
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return r;
}

std::string utf8(std::u32string_view cps)
{
    std::string r;
    r.reserve(cps.size());
    for (char32_t c : cps)
        r += utf8(c);
    return r;
}

std::string paraCp1252(std::string_view s)
{
    size_t i = 0; // plain ASCII is the same in both
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    std::string r(s.substr(0, i));
    if (i == s.size()) return r;
    r.reserve(s.size());
    while (i < s.size()) {
        int b = byteCp1252(decodifica(s, i));
        r += b < 0 ? '?' : static_cast<char>(b);
    }
    return r;
}

std::optional<std::string> paraCp1252Estrito(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        int b = byteCp1252(decodifica(s, i));
        // The text converted so far is dropped, so the caller gets the whole text or nothing.
        if (b < 0) return std::nullopt;
        r += static_cast<char>(b);
    }
    return r;
}

std::string deCp1252(std::string_view s)
{
    std::string r;
    r.reserve(s.size() + s.size() / 4);
    // The unsigned loop variable keeps bytes from 80 up as 128..255, as charCp1252 expects them.
    for (unsigned char c : s)
        r += utf8(charCp1252(c));
    return r;
}

} // namespace ambrel::enc
