// cStringBuilder (see string_builder.h).
#include "openbanking/json/string_builder.h"

#include "platform/erro.h"

#include <QString>
#include <limits>

namespace ambrel {

namespace {

// Builds UTF-16 text in a buffer that grows in whole steps, so that many small appends seldom
// reallocate. The writing methods first call cabe to make room, then copy the units and only then
// raise usado_. Sizes are kept in bytes, two per unit, and limited to the 32-bit range, while
// indexes count units.
constexpr int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

[[noreturn]] void foraDoIntervalo()
{
    throw ErroSistema(9, "Subscrito fora do intervalo");
}
[[noreturn]] void estouro()
{
    throw ErroSistema(6, "Estouro");
}

int64_t bytesDe(std::u16string_view s)
{
    return static_cast<int64_t>(s.size()) * 2;
}

} // namespace

void cStringBuilder::ChunkSize(int32_t iChunkSize)
{
    // Widened to 64 bits before doubling so that the limit test sees the true size. The floor of
    // one unit keeps passo_ from being zero, by which cabe divides.
    const int64_t bytes = static_cast<int64_t>(iChunkSize < 1 ? 1 : iChunkSize) * 2;
    if (bytes > kMaxBytes) estouro();
    passo_ = static_cast<int32_t>(bytes);
}

void cStringBuilder::cabe(int64_t bytes)
{
    if (bytes > kMaxBytes) estouro();
    if (capacidade_ >= bytes) return;
    // Rounds the shortfall up to whole steps: from capacity 0 with a step of 32768, a need of
    // 40000 bytes gives 2 steps, 65536 bytes.
    const int64_t passos = (bytes - capacidade_ + passo_ - 1) / passo_;
    const int64_t nova = capacidade_ + passos * passo_;
    if (nova > kMaxBytes) estouro();
    buffer_.resize(static_cast<size_t>(nova / 2), u' ');
    capacidade_ = static_cast<int32_t>(nova);
}

void cStringBuilder::Clear()
{
    buffer_.clear();
    buffer_.shrink_to_fit();
    usado_ = 0;
    capacidade_ = 0;
}

void cStringBuilder::TheString(std::u16string_view sThis)
{
    if (sThis.empty()) {
        Clear();
        return;
    }
    cabe(bytesDe(sThis));
    sThis.copy(buffer_.data(), sThis.size());
    usado_ = static_cast<int32_t>(bytesDe(sThis));
}

void cStringBuilder::Append(std::u16string_view sThis)
{
    if (sThis.empty()) return;
    cabe(usado_ + bytesDe(sThis));
    sThis.copy(buffer_.data() + Length(), sThis.size());
    usado_ += static_cast<int32_t>(bytesDe(sThis));
}

void cStringBuilder::AppendNL(std::u16string_view sThis)
{
    Append(sThis);
    Append(u"\r\n");
}

void cStringBuilder::Insert(int32_t iIndex, std::u16string_view sThis)
{
    if (iIndex < 0 || iIndex > Length()) foraDoIntervalo();
    if (sThis.empty()) return;
    const int32_t antes = Length();
    cabe(usado_ + bytesDe(sThis));
    char16_t* base = buffer_.data();
    // The tail moves first, with move because the ranges may overlap: inserting "cd" at 2 in
    // "abef" shifts "ef" to 4 and then fills the gap.
    std::char_traits<char16_t>::move(base + iIndex + sThis.size(), base + iIndex,
                                     static_cast<size_t>(antes - iIndex));
    sThis.copy(base + iIndex, sThis.size());
    usado_ += static_cast<int32_t>(bytesDe(sThis));
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen)
{
    if (iIndex < 0 || lLen < 0 || static_cast<int64_t>(iIndex) + lLen > Length()) foraDoIntervalo();
    char16_t* base = buffer_.data();
    std::char_traits<char16_t>::move(base + iIndex, base + iIndex + lLen,
                                     static_cast<size_t>(Length() - iIndex - lLen));
    usado_ -= lLen * 2;
}

int32_t cStringBuilder::Find(std::u16string_view sToFind, int32_t lStartIndex, int compare) const
{
    // Start and result count from 1, unlike the indexes of Insert and Remove, and 0 means not
    // found: "b" in "abcabc" from 3 gives 5.
    const int32_t inicio = lStartIndex < 1 ? 1 : lStartIndex;
    if (inicio > Length()) return 0;
    const std::u16string_view texto(buffer_.data(), static_cast<size_t>(Length()));
    if (compare == 0) {
        const size_t p = texto.find(sToFind, static_cast<size_t>(inicio - 1));
        return p == std::u16string_view::npos ? 0 : static_cast<int32_t>(p) + 1;
    }
    const QStringView qtexto(texto.data(), static_cast<qsizetype>(texto.size()));
    const QStringView qbusca(sToFind.data(), static_cast<qsizetype>(sToFind.size()));
    const qsizetype p = qtexto.indexOf(qbusca, inicio - 1, Qt::CaseInsensitive);
    return p < 0 ? 0 : static_cast<int32_t>(p) + 1;
}

void cStringBuilder::HeapMinimize()
{
    if (capacidade_ - usado_ <= passo_) return;
    // Whole steps are given back while more than one step is spare, so the capacity never drops
    // below the used bytes.
    while (capacidade_ - usado_ > passo_)
        capacidade_ -= passo_;
    buffer_.resize(static_cast<size_t>(capacidade_ / 2));
    buffer_.shrink_to_fit();
}

} // namespace ambrel
