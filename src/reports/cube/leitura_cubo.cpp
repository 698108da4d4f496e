// The cube's reading with its progress window (see leitura_cubo.h).
#include "reports/cube/leitura_cubo.h"

#include <unistd.h>

#include <QApplication>
#include <QProgressDialog>

#include <fstream>
#include <string>

#include "data/interface_usuario.h"

namespace ambrel {

namespace {

// The rows read, as the window shows them: "1.234.567".
std::string milhares(size_t n)
{
    // Digits are grouped from the right: for "1234567" the dots go in at 4 and then at 1, giving
    // "1.234.567". Going leftwards keeps the positions still to come valid after each insertion.
    // Numbers of up to three digits get no dot.
    std::string s = std::to_string(n);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
        s.insert(static_cast<size_t>(i), ".");
    return s;
}

} // namespace

size_t MemoriaLivreCubo()
{
    std::ifstream f("/proc/meminfo");
    // The line gives kilobytes, hence the factor 1024. The 13 skips the label "MemAvailable:";
    // stoull then passes over the blanks and stops at the unit.
    for (std::string linha; std::getline(f, linha);)
        if (linha.rfind("MemAvailable:", 0) == 0)
            return static_cast<size_t>(std::stoull(linha.substr(13))) * 1024;
    // Used when that line cannot be read. A result of 0 means the amount is unknown, and avanca
    // then applies no limit of its own.
    const long paginas = ::sysconf(_SC_AVPHYS_PAGES), tamanho = ::sysconf(_SC_PAGESIZE);
    return paginas > 0 && tamanho > 0 ? static_cast<size_t>(paginas) * static_cast<size_t>(tamanho) : 0;
}

std::string MensagemSemMemoriaCubo(size_t linhas)
{
    return "As vendas do período não cabem na memória livre deste computador: a leitura foi interrompida "
           "depois de " +
           milhares(linhas) + " itens e nada foi mostrado. Escolha um período menor.";
}

LeituraCubo::LeituraCubo(const std::string& titulo, size_t limiteBytes)
    : janela_(std::make_unique<QProgressDialog>()), limite_(limiteBytes ? limiteBytes : MemoriaLivreCubo())
{
    janela_->setWindowTitle(QString::fromStdString(titulo));
    janela_->setObjectName("LeituraCubo");
    janela_->setWindowModality(Qt::ApplicationModal);
    janela_->setCancelButtonText(QString::fromUtf8("Interromper"));
    janela_->setRange(0, 0); // the rows to come are not known: a busy bar
    janela_->setMinimumDuration(0);
    janela_->setAutoClose(false);
    janela_->setAutoReset(false);
    janela_->setLabelText(QString::fromUtf8("Lendo as vendas..."));
    QObject::connect(janela_.get(), &QProgressDialog::canceled, [this] { interrompida_ = true; });
    janela_->show();
    UI().ponteiroOcupado();
}

LeituraCubo::~LeituraCubo()
{
    // Pairs with the ponteiroOcupado at the end of the constructor, so the busy pointer lasts as
    // long as the object.
    UI().ponteiroNormal();
}

bool LeituraCubo::monta()
{
    janela_->setLabelText(QString::fromStdString("Montando a consulta: " + milhares(linhas_) + " itens lidos"));
    QCoreApplication::processEvents();
    // The flag is only ever set, so once stopped, later steps keep answering false.
    if (janela_->wasCanceled()) interrompida_ = true;
    return !interrompida_;
}

void LeituraCubo::esconde()
{
    janela_->hide();
}

bool LeituraCubo::avanca(size_t linhas, size_t bytes)
{
    // Kept for monta, which shows the final count again. With a limit of 8 GB the reading stops
    // once the columns pass 4 GB.
    linhas_ = linhas;
    // Room for the columns to grow once more, as a vector grows, before the limit.
    if (limite_ && bytes > limite_ / 2) semMemoria_ = true;
    janela_->setLabelText(QString::fromStdString("Lendo as vendas: " + milhares(linhas) + " itens lidos"));
    QCoreApplication::processEvents();
    if (janela_->wasCanceled()) interrompida_ = true;
    return !interrompida_ && !semMemoria_;
}

} // namespace ambrel
