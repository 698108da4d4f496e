// The reading of a report's rows into the cube, shown while it lasts: a small window, modal to the
// program, with the rows read so far and a button that stops the reading. Events are let through
// every few thousand rows, so the program answers while a long period is read; a reading whose
// columns would not fit the memory the machine has free is stopped too, before the program ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class QProgressDialog;

namespace ambrel {

class LeituraCubo {
  public:
    // `limiteBytes`: the memory the reading may take, the columns' growth included (by default the
    // memory free now); the columns stop at half of it, the room to grow once more.
    explicit LeituraCubo(const std::string& titulo, size_t limiteBytes = 0);
    ~LeituraCubo();
    LeituraCubo(const LeituraCubo&) = delete;
    LeituraCubo& operator=(const LeituraCubo&) = delete;

    // A step of the reading: shows the rows read and lets events through. False once the user stopped
    // the reading or the columns reached the limit.
    bool avanca(size_t linhas, size_t bytes);
    // A step of the cube's construction after the reading: says so and lets events through; false once
    // the user stopped.
    bool monta();
    bool interrompida() const { return interrompida_; }
    bool semMemoria() const { return semMemoria_; }
    // Marks the reading as stopped for want of memory (an allocation that failed).
    void faltouMemoria() { semMemoria_ = true; }
    size_t linhas() const { return linhas_; }
    // Hides the window (before a message or the error dialog).
    void esconde();

    QProgressDialog* janela() const { return janela_.get(); }

  private:
    std::unique_ptr<QProgressDialog> janela_;
    size_t limite_;
    size_t linhas_ = 0;
    bool interrompida_ = false;
    bool semMemoria_ = false;
};

// The memory the system says it can give now without swapping.
size_t MemoriaLivreCubo();

// The message of a reading stopped for want of memory, with the rows read when it stopped.
std::string MensagemSemMemoriaCubo(size_t linhas);

} // namespace ambrel
