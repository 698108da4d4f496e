// MD5: the RFC 1321 message digest of a text or of a file's bytes, as 32 upper-case hexadecimal
// digits. Besides the two one-call digests it exposes the RFC's three steps (MD5Init, MD5Update,
// MD5Final), the formatted result, the four state registers as signed decimal text and the 32-bit
// left rotation, so a caller can feed data in chunks. Failures are raised to the caller as the
// program's numbered errors (ErroSistema).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ambrel {

class MD5 {
  public:
    // The registers as signed 32-bit decimal text ("-271733879").
    std::string RegisterA() const { return std::to_string(registros_[0]); }
    std::string RegisterB() const { return std::to_string(registros_[1]); }
    std::string RegisterC() const { return std::to_string(registros_[2]); }
    std::string RegisterD() const { return std::to_string(registros_[3]); }

    // The digest of the file's bytes, read in 64-byte blocks. The open comes first: a failing open
    // raises 53 (file not found), 76 (path not found), 52 (bad file name) or 75 (access error)
    // and leaves the instance as it was. Error 6 from 2^28 bytes on.
    std::string DigestFileToHexStr(const std::string& FileName);
    // The digest of the text's Windows-1252 bytes, one per character. Error 6 for more than 32 767
    // characters or a character that has no Windows-1252 byte.
    std::string DigestStrToHexStr(const std::string& SourceString);
    // Registers A, B, C and D, each as its four bytes from the least significant, in hexadecimal.
    std::string GetValues() const;

    void MD5Init();
    // Feeds the first InputLen bytes of InputBuffer (at most 32 767 per call, error 6 beyond). A
    // buffer shorter than InputLen raises error 9 after the count has grown, as the original does;
    // the digest in progress is then unusable until the next MD5Init.
    void MD5Update(int32_t InputLen, const std::vector<uint8_t>& InputBuffer);
    // Pads and finishes the digest in the registers; error 6 when 2^28 bytes or more were fed.
    void MD5Final();

    // Value rotated left by bits modulo 32 (sign kept, the reduced count written back into bits);
    // a reduced count of 0 or below leaves Value unchanged. The result is also left in Value.
    static int32_t LongLeftRotate(int32_t& Value, int32_t& bits);

  private:
    void atualiza(const uint8_t* dados, int32_t n);
    void transforma(const uint8_t* bloco);

    std::array<int32_t, 4> registros_{};
    int32_t contagem_ = 0;
    std::array<uint8_t, 64> bloco_{};
};

} // namespace ambrel
