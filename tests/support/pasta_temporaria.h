// Test helpers: a temporary folder removed at the end of the test, one that also stands as the
// program's root folder (AMBREL_ROOT, restored afterwards), and whole-file byte reads and writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace ambrel::teste {

class PastaTemporaria {
  public:
    PastaTemporaria()
    {
        std::string modelo = (std::filesystem::temp_directory_path() / "ambrel_teste_XXXXXX").string();
        caminho_ = ::mkdtemp(modelo.data()) ? modelo : throw std::runtime_error("mkdtemp");
    }
    ~PastaTemporaria()
    {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

// Sets AMBREL_ROOT (to `valor`, or to a fresh temporary folder) and restores it on destruction.
class RaizTemporaria {
  public:
    RaizTemporaria() : RaizTemporaria(std::nullopt) {}
    explicit RaizTemporaria(std::optional<std::string> valor)
    {
        if (const char* v = std::getenv("AMBREL_ROOT")) anterior_ = v;
        ::setenv("AMBREL_ROOT", valor.value_or(pasta_.caminho().string()).c_str(), 1);
    }
    ~RaizTemporaria()
    {
        if (anterior_)
            ::setenv("AMBREL_ROOT", anterior_->c_str(), 1);
        else
            ::unsetenv("AMBREL_ROOT");
    }
    RaizTemporaria(const RaizTemporaria&) = delete;
    RaizTemporaria& operator=(const RaizTemporaria&) = delete;
    const std::filesystem::path& caminho() const { return pasta_.caminho(); }

  private:
    PastaTemporaria pasta_;
    std::optional<std::string> anterior_;
};

inline void gravaBytes(const std::filesystem::path& arquivo, const std::string& bytes)
{
    std::ofstream(arquivo, std::ios::binary) << bytes;
}

inline std::string leBytes(const std::filesystem::path& arquivo)
{
    std::ifstream in(arquivo, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A SQL fixture of tests/fixtures/sped, as its bytes.
inline std::string fixtureSped(const char* nome)
{
    return leBytes(std::filesystem::path(AMBREL_TEST_DIR) / "fixtures/sped" / nome);
}

} // namespace ambrel::teste
