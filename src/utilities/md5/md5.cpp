// MD5 (see md5.h). The registers are kept in their signed form, as the class shows them; additions
// are taken modulo 2^32 through unsigned arithmetic, which gives the same words.
#include "utilities/md5/md5.h"

#include "platform/encoding.h"
#include "platform/erro.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ambrel {

namespace {

// Computes MD5 digests of a text, a file or chunks fed by the caller. MD5Init loads the start
// state, atualiza gathers bytes in bloco_ and runs transforma on each full 64-byte block, MD5Final
// sends padding and length through the same path, and GetValues prints the registers. contagem_
// counts the bytes fed, and its remainder by 64 is the fill of bloco_, so the calls must keep that
// order. A count or length beyond its limit ends in estouro.
[[noreturn]] void estouro()
{
    throw ErroSistema(6, "Estouro");
}

constexpr uint32_t kSenos[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// The row is the round, the column the step modulo 4: step 17 uses row 1, column 1, a rotation by
// 9.
constexpr int kDeslocamentos[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Keeps the bit pattern: 0xefcdab89 becomes -271733879.
int32_t comSinal(uint32_t v)
{
    return static_cast<int32_t>(v);
}

} // namespace

int32_t MD5::LongLeftRotate(int32_t& Value, int32_t& bits)
{
    bits %= 32; // the remainder keeps the sign of bits (-37 gives -5)
    // Only counts 1 to 31 get here; with 0 the right shift would be by 32, which is undefined for
    // a 32-bit value.
    if (bits >= 1) {
        // Unsigned, so that the right shift brings in zeros and not copies of the sign bit.
        const auto v = static_cast<uint32_t>(Value);
        Value = comSinal((v << bits) | (v >> (32 - bits)));
    }
    return Value;
}

void MD5::MD5Init()
{
    registros_ = {comSinal(0x67452301), comSinal(0xefcdab89), comSinal(0x98badcfe), comSinal(0x10325476)};
    // bloco_ needs no clearing: with the count at 0, new bytes overwrite the old ones before a
    // block is transformed.
    contagem_ = 0;
}

void MD5::transforma(const uint8_t* bloco)
{
    uint32_t x[16];
    // Words are read lowest byte first by shifting, whatever the host's byte order: bytes 01 02 03
    // 04 give 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(bloco[4 * i]) | static_cast<uint32_t>(bloco[4 * i + 1]) << 8 |
               static_cast<uint32_t>(bloco[4 * i + 2]) << 16 | static_cast<uint32_t>(bloco[4 * i + 3]) << 24;
    uint32_t a = static_cast<uint32_t>(registros_[0]), b = static_cast<uint32_t>(registros_[1]),
             c = static_cast<uint32_t>(registros_[2]), d = static_cast<uint32_t>(registros_[3]);
    for (int i = 0; i < 64; ++i) {
        const int rodada = i / 16;
        uint32_t f;
        int g;
        // Each round has its own mixing function and its own order of reading the 16 words; step
        // 17, for example, reads word (5 * 17 + 1) % 16 = 6.
        switch (rodada) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        int32_t soma = comSinal(a + f + kSenos[i] + x[g]);
        // soma and bits are fresh variables because LongLeftRotate takes both by reference and
        // writes to them.
        int32_t bits = kDeslocamentos[rodada][i % 4];
        const uint32_t novo = b + static_cast<uint32_t>(LongLeftRotate(soma, bits));
        a = d;
        d = c;
        c = b;
        b = novo;
    }
    // The block's result is added to the state from before the block, which chains the blocks
    // together.
    registros_[0] = comSinal(static_cast<uint32_t>(registros_[0]) + a);
    registros_[1] = comSinal(static_cast<uint32_t>(registros_[1]) + b);
    registros_[2] = comSinal(static_cast<uint32_t>(registros_[2]) + c);
    registros_[3] = comSinal(static_cast<uint32_t>(registros_[3]) + d);
}

void MD5::atualiza(const uint8_t* dados, int32_t n)
{
    // Taken before the count grows, as it is the fill left by earlier calls. With r = 60 and n =
    // 10, four bytes complete the block and the other six start the next one.
    const int32_t r = contagem_ % 64;
    if (__builtin_add_overflow(contagem_, n, &contagem_)) estouro();
    int32_t i = 0;
    if (n >= 64 - r) {
        std::copy(dados, dados + (64 - r), bloco_.begin() + r);
        transforma(bloco_.data());
        for (i = 64 - r; i + 63 < n; i += 64)
            transforma(dados + i);
        std::copy(dados + i, dados + n, bloco_.begin());
    } else {
        std::copy(dados, dados + n, bloco_.begin() + r);
    }
}

void MD5::MD5Update(int32_t InputLen, const std::vector<uint8_t>& InputBuffer)
{
    // Tested first, since the cast to size_t below would turn a negative length into a huge one.
    if (InputLen < 0) throw ErroSistema(5, "Chamada de procedimento ou argumento inválido");
    if (InputLen > 32767) estouro(); // the positions of one call are 16-bit; nothing is fed
    if (InputBuffer.size() < static_cast<size_t>(InputLen)) {
        if (__builtin_add_overflow(contagem_, InputLen, &contagem_)) estouro();
        throw ErroSistema(9, "Subscrito fora do intervalo");
    }
    atualiza(InputBuffer.data(), InputLen);
}

void MD5::MD5Final()
{
    // 2^28 bytes are 2^31 bits, so the bit count of an accepted input stays below 2^31.
    if (contagem_ >= (1 << 28)) estouro();
    // Saved before padding, because atualiza also adds the padding bytes to contagem_.
    const uint64_t bitsTotal = static_cast<uint64_t>(contagem_) * 8;
    const int32_t r = contagem_ % 64;
    // Fills up to 56 modulo 64, leaving room for the 8 length bytes: r = 10 takes 46 bytes, r = 60
    // takes 60. At least one byte results, so the 0x80 marker fits.
    std::vector<uint8_t> enchimento(static_cast<size_t>(r < 56 ? 56 - r : 120 - r), 0);
    enchimento[0] = 0x80;
    atualiza(enchimento.data(), static_cast<int32_t>(enchimento.size()));
    uint8_t tamanho[8];
    for (int i = 0; i < 8; ++i)
        tamanho[i] = static_cast<uint8_t>(bitsTotal >> (8 * i));
    // These 8 bytes complete the block, so the last transforma runs here.
    atualiza(tamanho, 8);
}

std::string MD5::GetValues() const
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    for (int32_t reg : registros_) {
        const auto v = static_cast<uint32_t>(reg);
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first: 0x67452301 prints as "01234567".
            const auto b = static_cast<uint8_t>(v >> (8 * i));
            r += kHex[b >> 4];
            r += kHex[b & 15];
        }
    }
    return r;
}

std::string MD5::DigestStrToHexStr(const std::string& SourceString)
{
    const std::u32string caracteres = enc::codepoints(SourceString);
    if (caracteres.size() > 32767) estouro();
    std::vector<uint8_t> bytes;
    bytes.reserve(caracteres.size());
    for (char32_t c : caracteres) {
        const int b = enc::byteCp1252(c);
        if (b < 0) estouro(); // no one-byte code in the ANSI code page
        bytes.push_back(static_cast<uint8_t>(b));
    }
    // The conversion above is finished before the state is reset, so a rejected text leaves the
    // earlier digest in place.
    MD5Init();
    MD5Update(static_cast<int32_t>(bytes.size()), bytes);
    MD5Final();
    return GetValues();
}

std::string MD5::DigestFileToHexStr(const std::string& FileName)
{
    namespace fs = std::filesystem;
    if (FileName.empty() || FileName.find('\0') != std::string::npos)
        throw ErroSistema(52, "Nome ou número de arquivo inválido");
    std::ifstream arquivo(fs::path(FileName), std::ios::binary);
    if (!arquivo) {
        std::error_code ec;
        const fs::path caminho(FileName);
        const fs::path pasta = caminho.has_parent_path() ? caminho.parent_path() : fs::path(".");
        if (!fs::is_directory(pasta, ec)) throw ErroSistema(76, "Caminho não encontrado");
        if (!fs::exists(caminho, ec)) throw ErroSistema(53, "Arquivo não encontrado");
        throw ErroSistema(75, "Erro de acesso ao caminho/arquivo");
    }
    // On some systems opening a directory as a stream succeeds, so it is refused separately.
    if (fs::is_directory(fs::path(FileName))) throw ErroSistema(75, "Erro de acesso ao caminho/arquivo");
    MD5Init();
    uint8_t bloco[64];
    while (arquivo) {
        arquivo.read(reinterpret_cast<char*>(bloco), sizeof bloco);
        // The last read is usually short and ends the loop, but its bytes still count.
        const auto lidos = static_cast<int32_t>(arquivo.gcount());
        if (lidos > 0) atualiza(bloco, lidos);
    }
    if (arquivo.bad()) throw ErroSistema(57, "Erro de E/S do dispositivo");
    arquivo.close();
    MD5Final();
    return GetValues();
}

} // namespace ambrel
