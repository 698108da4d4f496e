// What the benchmarks that drive screens share: an interface that answers every question Yes and every
// error Cancel (and chooses the file it is given), and a session of the screens' application on the
// benchmark's database, opened in the phase's child process.
#pragma once

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/mes_copiado.h"
#include "data/globais.h"
#include "data/interface_usuario.h"

namespace ambrel::bench {

struct UIBench : InterfaceUsuario {
    std::string arquivo;
    std::vector<std::string> textos;
    int mostraCaixa(const CaixaMensagem& c) override
    {
        textos.push_back(c.texto);
        return vbYes;
    }
    std::string mostraErro(const PedidoErro& p) override
    {
        std::fprintf(stderr, "error: %s\n", p.detalhes.c_str());
        return kRespostaCancelar;
    }
    std::string mostraDialogoArquivo(const DialogoArquivo&) override { return arquivo; }
    bool disse(const char* texto) const
    {
        for (const std::string& t : textos)
            if (t == texto) return true;
        return false;
    }
};

inline double desde(Relogio::time_point t) { return std::chrono::duration<double>(Relogio::now() - t).count(); }

// The database opened with the screens' application and the answering interface, as company 1.
// AMBREL_BENCH_LIMITE=<seconds> ends the phase's process when it runs longer.
struct Sessao {
    QApplication app;
    UIBench ui;
    InterfaceUsuario* anterior;
    Sessao(const fs::path& raiz, int& argc, char** argv) : app(argc, argv), anterior(DefineUI(&ui))
    {
        abreBanco(raiz);
        gCodEmpresa = 1;
        if (const char* limite = std::getenv("AMBREL_BENCH_LIMITE"))
            ::alarm(static_cast<unsigned>(std::atoi(limite)));
    }
    ~Sessao() { DefineUI(anterior); }
};

} // namespace ambrel::bench
