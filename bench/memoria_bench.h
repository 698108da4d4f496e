// The process's memory as the kernel counts it, for the benchmarks' peak figures.
#pragma once

#include <fstream>
#include <string>

namespace ambrel::bench {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 where the system has none.
inline double MemoriaMb(const std::string& chave)
{
    std::ifstream f("/proc/self/status");
    for (std::string linha; std::getline(f, linha);)
        if (linha.rfind(chave + ":", 0) == 0) return std::stod(linha.substr(chave.size() + 1)) / 1024.0;
    return 0;
}

} // namespace ambrel::bench
