// The forward-only reader: one row at a time from the engine's cursor.
#include "platform/db/leitor.h"

#include "platform/erro.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ambrel::db {

namespace {

// Adapts a Recordset to the cursor interface by copying out the current row and then advancing. A
// closed Recordset counts zero rows and ends at the first call of proxima.
class CursorMemoria : public CursorMotor {
  public:
    explicit CursorMemoria(Recordset rs) : rs_(std::move(rs))
    {
        for (size_t i = 0; i < rs_.numCampos(); ++i)
            campos_.push_back(rs_.definicao(i));
        // The Recordset may arrive standing on another row; without this the walk would begin
        // there.
        if (rs_.aberto()) rs_.moveFirst();
        total_ = rs_.aberto() ? static_cast<long long>(rs_.recordCount()) : 0;
    }
    const std::vector<DefinicaoCampo>& campos() const override { return campos_; }
    std::optional<long long> totalLinhas() const override { return total_; }
    bool proxima(std::vector<Valor>& linha) override
    {
        if (!rs_.aberto() || rs_.eof()) return false;
        linha.clear();
        for (size_t i = 0; i < campos_.size(); ++i)
            linha.push_back(rs_.campo(i).valor());
        rs_.moveNext();
        return true;
    }

  private:
    Recordset rs_;
    std::vector<DefinicaoCampo> campos_;
    long long total_ = 0;
};

// The rows of a result kept in a temporary file (deleted when closed): each value its kind's byte, then
// its content (integers and dates as their words, decimals as their 128 bits, texts and binaries with
// their length).
class CursorEmArquivo : public CursorMotor {
  public:
    // Drains the source completely before returning, so the source's own stepping errors come out
    // of this constructor. The fields are copied first because origem is destroyed below.
    explicit CursorEmArquivo(std::unique_ptr<CursorMotor> origem) : campos_(origem->campos())
    {
        arquivo_.reset(std::tmpfile());
        if (!arquivo_) falha("criar");
        // setvbuf has to come before the first read or write on the stream; 1 << 16 gives a
        // 65536-byte buffer.
        std::setvbuf(arquivo_.get(), nullptr, _IOFBF, 1 << 16);
        std::vector<Valor> linha;
        while (origem->proxima(linha)) {
            for (const Valor& v : linha)
                grava(v);
            ++total_;
        }
        origem.reset(); // the statement ends here, before the walk
        // The flush brings out write errors still held in the buffer, and the seek is required by
        // C between writing and reading the same stream, besides returning to the first row.
        if (std::fflush(arquivo_.get()) != 0 || std::fseek(arquivo_.get(), 0, SEEK_SET) != 0) falha("gravar");
    }

    const std::vector<DefinicaoCampo>& campos() const override { return campos_; }
    std::optional<long long> totalLinhas() const override { return total_; }
    // The end is decided by counting rows, not by end of file, so a file that ends early raises an
    // error in leia. Rows have no separator: each must have been written with exactly
    // campos_.size() values.
    bool proxima(std::vector<Valor>& linha) override
    {
        if (lidas_ == total_) return false;
        linha.resize(campos_.size());
        for (Valor& v : linha)
            v = le();
        ++lidas_;
        return true;
    }

  private:
    [[noreturn]] static void falha(const char* acao)
    {
        throw ErroSistema(kErroBancoDados, std::string("Não foi possível ") + acao +
                                               " o arquivo temporário das linhas de uma consulta.");
    }
    void escreve(const void* p, std::size_t n)
    {
        if (n && ::fwrite_unlocked(p, 1, n, arquivo_.get()) != n) falha("gravar"); // one thread owns the file
    }
    void leia(void* p, std::size_t n)
    {
        if (n && ::fread_unlocked(p, 1, n, arquivo_.get()) != n) falha("ler");
    }
    template <class T> void escreveBruto(const T& v) { escreve(&v, sizeof v); }
    // T must have the same width as the type grava wrote, or every later value is read out of
    // step.
    template <class T> T leBruto()
    {
        T v;
        leia(&v, sizeof v);
        return v;
    }
    // The length goes first as 8 bytes, so content may hold any byte, zero included: "ABC" takes 8
    // + 3 bytes after its kind byte.
    void escreveTexto(std::string_view t)
    {
        escreveBruto(static_cast<std::uint64_t>(t.size()));
        escreve(t.data(), t.size());
    }

    // le() must mirror this layout case by case, so a change here needs the same change there. A
    // null takes 1 byte, a date 1 + 6 * 4 = 25.
    void grava(const Valor& v)
    {
        escreveBruto(static_cast<std::uint8_t>(v.tipo()));
        switch (v.tipo()) {
        case TipoValor::Nulo:
            break;
        case TipoValor::Inteiro:
            escreveBruto(v.inteiro());
            break;
        case TipoValor::Decimal:
            escreveBruto(v.decimal().bruto());
            break;
        case TipoValor::Texto:
            escreveTexto(v.texto());
            break;
        case TipoValor::DataHora: {
            const DataHora d = v.dataHora();
            for (int parte : {d.ano, d.mes, d.dia, d.hora, d.minuto, d.segundo})
                escreveBruto(static_cast<std::int32_t>(parte));
            break;
        }
        case TipoValor::Binario: {
            const Bytes& b = v.binario();
            escreveTexto(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
            break;
        }
        }
    }

    Valor le()
    {
        switch (static_cast<TipoValor>(leBruto<std::uint8_t>())) {
        case TipoValor::Nulo:
            return Valor();
        case TipoValor::Inteiro:
            return Valor(leBruto<long long>());
        case TipoValor::Decimal:
            return Valor(Decimal::bruto(leBruto<__int128>()));
        case TipoValor::Texto: {
            std::string t(leBruto<std::uint64_t>(), '\0');
            leia(t.data(), t.size());
            return Valor(std::move(t));
        }
        case TipoValor::DataHora: {
            DataHora d;
            for (int* parte : {&d.ano, &d.mes, &d.dia, &d.hora, &d.minuto, &d.segundo})
                *parte = leBruto<std::int32_t>();
            return Valor(d);
        }
        case TipoValor::Binario: {
            Bytes b(leBruto<std::uint64_t>());
            leia(b.data(), b.size());
            return Valor(std::move(b));
        }
        }
        // Reached when the kind byte matches no case; falha does not return, so no value is needed
        // here.
        falha("ler");
    }

    std::vector<DefinicaoCampo> campos_;
    struct Fecha {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Fecha> arquivo_;
    long long total_ = 0, lidas_ = 0;
};

} // namespace

std::unique_ptr<CursorMotor> CursorGuardado(std::unique_ptr<CursorMotor> origem)
{
    return std::make_unique<CursorEmArquivo>(std::move(origem));
}

std::unique_ptr<CursorMotor> CursorDeRecordset(Recordset rs)
{
    return std::make_unique<CursorMemoria>(std::move(rs));
}

// Fields and total are copied out before the first le(), because an empty result releases the
// cursor right there and they must still answer afterwards.
Leitor::Leitor(std::unique_ptr<CursorMotor> cursor) : cursor_(std::move(cursor))
{
    campos_ = cursor_->campos();
    total_ = cursor_->totalLinhas();
    for (size_t i = 0; i < campos_.size(); ++i) {
        chaves_.push_back(maiusculasCi(campos_[i].nome));
        indice_.emplace(chaves_.back(), i); // the first of two equal names wins
    }
    le();
}

// fimLido_ keeps aberto() true once the cursor is gone, which tells a finished reader from one
// that never had a result.
void Leitor::le()
{
    eof_ = !cursor_->proxima(linha_);
    if (eof_) { // the statement is released as soon as the rows end
        cursor_.reset();
        fimLido_ = true;
        linha_.clear();
    }
}

void Leitor::fecha()
{
    // Only a reader that had a cursor is marked, so closing a default-constructed one leaves
    // aberto() false, and a second call changes nothing.
    if (cursor_) fimLido_ = true;
    cursor_.reset();
    linha_.clear();
    eof_ = true;
}

const DefinicaoCampo& Leitor::definicao(size_t i) const
{
    if (i >= campos_.size())
        throw ErroSistema(kErroCampoInexistente, "Campo " + std::to_string(i) + " inexistente.");
    return campos_[i];
}

// Tries the shortcut slot, then the name as written, then its folded form. It is const but writes
// atalhos_, so threads sharing one reader must take turns.
std::optional<size_t> Leitor::indiceCampo(std::string_view nome) const
{
    const std::uintptr_t onde = reinterpret_cast<std::uintptr_t>(nome.data()) + nome.size();
    // The address just past the text is mixed by the multiplication, and the shift by 64 - 8 = 56
    // keeps the top 8 bits, a slot from 0 to 255. Two names landing on one slot merely overwrite
    // each other.
    Atalho& atalho = atalhos_[(onde * 0x9E3779B97F4A7C15ull) >> (64 - kBitsAtalhos)];
    if (atalho.texto == nome.data() && atalho.indice < chaves_.size() && chaves_[atalho.indice] == nome)
        return atalho.indice;
    // As a Recordset's: the name as written first, folded only when that misses.
    auto it = indice_.find(nome);
    if (it != indice_.end()) {
        atalho = {nome.data(), it->second};
        return it->second;
    }
    // A folded match is not remembered: the shortcut compares the key with the name as written, so
    // it would never hit.
    it = indice_.find(chaveNomeCampo(nome));
    if (it == indice_.end()) return std::nullopt;
    return it->second;
}

Campo Leitor::campo(std::string_view nome) const
{
    auto i = indiceCampo(nome);
    if (!i)
        throw ErroSistema(kErroCampoInexistente,
                          "Campo " + std::string(nome) + " não encontrado no record set.");
    return Campo(this, *i);
}

Campo Leitor::campo(size_t i) const
{
    // Called only for its range check, since valorCampo indexes the row without one.
    definicao(i);
    return Campo(this, i);
}

void Leitor::moveNext()
{
    // Must come before le(), which dereferences cursor_, already null at EOF.
    if (eof_) throw ErroSistema(kErroSemRegistroAtual, "MoveNext além do fim do record set (EOF).");
    le();
}

// The reference points into linha_, which the next step or fecha() rewrites, so copy the value to
// keep it longer.
const Valor& Leitor::valorCampo(size_t coluna) const
{
    if (eof_) throw ErroSistema(kErroSemRegistroAtual, "Não há registro atual: o record set está em EOF.");
    return linha_[coluna];
}

void Leitor::defineValorCampo(size_t, const Valor&)
{
    throw ErroSistema(kErroSomenteLeitura, "O conjunto de registros é somente leitura.");
}

} // namespace ambrel::db
