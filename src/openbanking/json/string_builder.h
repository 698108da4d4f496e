// cStringBuilder: a growable UTF-16 text buffer for building a long text by many small appends. The
// JSON reader gathers each string it reads in one. Sizes are kept in bytes (two per UTF-16 code
// unit), as 32-bit signed counts, and shown in characters; the buffer grows by whole chunks, and
// what lies beyond the held text (spaces or stale characters) is never part of a result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrel {

class cStringBuilder {
  public:
    int32_t Length() const { return usado_ / 2; }
    int32_t Capacity() const { return capacidade_ / 2; }
    int32_t ChunkSize() const { return passo_ / 2; }
    // A step below 1 character counts as 1, so growth always advances. Error 6 beyond 2^30 characters.
    void ChunkSize(int32_t iChunkSize);

    std::u16string toString() const { return buffer_.substr(0, static_cast<size_t>(Length())); }
    void TheString(std::u16string_view sThis);
    void Clear();

    void AppendNL(std::u16string_view sThis);
    void Append(std::u16string_view sThis);
    void AppendByVal(std::u16string_view sThis) { Append(sThis); }
    // Error 9 when iIndex is negative or beyond Length; nothing changes then.
    void Insert(int32_t iIndex, std::u16string_view sThis);
    void InsertByVal(int32_t iIndex, std::u16string_view sThis) { Insert(iIndex, sThis); }
    // Error 9 unless 0 <= iIndex, 0 <= lLen and iIndex + lLen <= Length; nothing changes then.
    void Remove(int32_t iIndex, int32_t lLen);
    // 1-based position of sToFind in the held text from lStartIndex (1 when 0 or less), 0 when none.
    // compare: 0 exact, 1 case-insensitive.
    int32_t Find(std::u16string_view sToFind, int32_t lStartIndex = 0, int compare = 0) const;
    void HeapMinimize();

  private:
    // Grows the capacity by whole chunks until `bytes` fit; error 6 past 2^31 - 1 bytes.
    void cabe(int64_t bytes);

    std::u16string buffer_; // always capacidade_/2 code units
    int32_t passo_ = 16384;
    int32_t usado_ = 0;
    int32_t capacidade_ = 0;
};

} // namespace ambrel
