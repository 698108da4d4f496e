// Test support: a scratch folder of its own for each test, removed at the end.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ambrel::teste {

// Names a folder after the process id and the running test, so that test programs running side by
// side do not share one, and keeps it for the object's life.
class PastaTeste {
  public:
    PastaTeste()
    {
        // Null outside a running test, so build the object inside one.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string nome = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests have slashes in their names, which would turn into nested folders.
        for (char& c : nome)
            if (c == '/') c = '_';
        caminho_ =
            std::filesystem::temp_directory_path() / ("ambrel_" + std::to_string(::getpid()) + "_" + nome);
        std::filesystem::remove_all(caminho_);
        std::filesystem::create_directories(caminho_);
    }
    ~PastaTeste()
    {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaTeste(const PastaTeste&) = delete;
    PastaTeste& operator=(const PastaTeste&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(const std::string& nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

} // namespace ambrel::teste
