// The forward-only reader: one row at a time from the engine's cursor.
#include "platform/db/leitor.h"

#include "platform/erro.h"

#include <cstdint>

namespace ambrel::db {

namespace {

class CursorMemoria : public CursorMotor {
  public:
    explicit CursorMemoria(Recordset rs) : rs_(std::move(rs))
    {
        for (size_t i = 0; i < rs_.numCampos(); ++i)
            campos_.push_back(rs_.definicao(i));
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

} // namespace

std::unique_ptr<CursorMotor> CursorDeRecordset(Recordset rs)
{
    return std::make_unique<CursorMemoria>(std::move(rs));
}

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

std::optional<size_t> Leitor::indiceCampo(std::string_view nome) const
{
    const std::uintptr_t onde = reinterpret_cast<std::uintptr_t>(nome.data()) + nome.size();
    Atalho& atalho = atalhos_[(onde * 0x9E3779B97F4A7C15ull) >> (64 - kBitsAtalhos)];
    if (atalho.texto == nome.data() && atalho.indice < chaves_.size() && chaves_[atalho.indice] == nome)
        return atalho.indice;
    // As a Recordset's: the name as written first, folded only when that misses.
    auto it = indice_.find(nome);
    if (it != indice_.end()) {
        atalho = {nome.data(), it->second};
        return it->second;
    }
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
    definicao(i);
    return Campo(this, i);
}

void Leitor::moveNext()
{
    if (eof_) throw ErroSistema(kErroSemRegistroAtual, "MoveNext além do fim do record set (EOF).");
    le();
}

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
