// One-sheet .xlsx workbooks through libxlsxwriter.
#include "platform/planilha_xlsx.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "platform/erro.h"

namespace ambrel {

// Holds everything behind one open workbook: the final path, the temporary path the library writes
// to, the library's handles and the formats already made. `livro` owns `folha` and every
// `lxw_format` in the map, so those pointers die with workbook_close. `fechado` tells the
// destructor that `fecha` has already taken charge of the workbook and the temporary file.
struct PlanilhaXlsx::Dados {
    std::string caminho, temporario;
    lxw_workbook* livro = nullptr;
    lxw_worksheet* folha = nullptr;
    std::map<std::tuple<bool, long, std::string, bool, bool, std::string, double>, lxw_format*> formatos;
    bool fechado = false;

    // Turns a style into a library format, making each distinct one once per workbook. Without the
    // map every styled cell would add its own format to the workbook.
    lxw_format* formato(const Estilo& e)
    {
        // The key must carry each style field read below, or two different styles would share one
        // format. -1 stands for "no colour".
        auto chave =
            std::make_tuple(e.negrito, e.cor.value_or(-1), e.formato, e.centro, e.fundo, e.fonte, e.tamanho);
        auto it = formatos.find(chave);
        if (it != formatos.end()) return it->second;
        lxw_format* f = workbook_add_format(livro);
        if (e.negrito) format_set_bold(f);
        if (e.cor) {
            // Example: 0x102030 becomes 0x302010, since the lowest and highest bytes change places
            // and the middle one stays.
            long c = *e.cor; // blue-green-red to red-green-blue
            format_set_font_color(
                f, static_cast<lxw_color_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
        }
        if (!e.formato.empty()) format_set_num_format(f, e.formato.c_str());
        if (e.centro) format_set_align(f, LXW_ALIGN_CENTER);
        if (e.fundo) format_set_bg_color(f, 0xE4E4E4);
        if (!e.fonte.empty()) format_set_font_name(f, e.fonte.c_str());
        if (e.tamanho > 0) format_set_font_size(f, e.tamanho);
        formatos.emplace(chave, f);
        return f;
    }
};

PlanilhaXlsx::PlanilhaXlsx(std::string caminho, bool linhasEmOrdem) : d_(std::make_unique<Dados>())
{
    d_->caminho = std::move(caminho);
    d_->temporario = d_->caminho + ".tmp";
    lxw_workbook_options opcoes{};
    opcoes.constant_memory = linhasEmOrdem ? LXW_TRUE : LXW_FALSE;
    // The streamed rows wait in a temporary file (unlinked at once) beside the workbook, on its
    // disk rather than in a /tmp that may live in memory.
    std::string pasta = std::filesystem::path(d_->caminho).parent_path().string();
    // A bare file name has no parent path, so the current folder stands in for it.
    if (pasta.empty()) pasta = ".";
    if (linhasEmOrdem) opcoes.tmpdir = pasta.data();
    d_->livro = workbook_new_opt(d_->temporario.c_str(), &opcoes);
    if (!d_->livro) throw ErroSistema(75, "Path/File access error: " + d_->caminho, "Excel");
    d_->folha = workbook_add_worksheet(d_->livro, nullptr);
}

PlanilhaXlsx::~PlanilhaXlsx()
{
    // Closing is also what frees the workbook, and it writes the temporary file on the way, so the
    // removal has to come after it. The error_code form keeps the destructor from throwing.
    if (!d_->fechado && d_->livro) {
        // Abandoned: nothing under the name, no temporary file left behind.
        workbook_close(d_->livro);
        std::error_code ec;
        std::filesystem::remove(d_->temporario, ec);
    }
}

void PlanilhaXlsx::confere(int resultado, int linha, int coluna) const
{
    // Rows and columns count from 0 in the calls and from 1 in the message: (0, 2) is reported as
    // linha 1, coluna 3.
    if (resultado == LXW_NO_ERROR) return;
    throw ErroSistema(75,
                      std::string("Excel: ") + lxw_strerror(static_cast<lxw_error>(resultado)) + " (linha " +
                          std::to_string(linha + 1) + ", coluna " + std::to_string(coluna + 1) +
                          "): " + d_->caminho,
                      "Excel");
}

void PlanilhaXlsx::texto(int linha, int coluna, const std::string& texto, const Estilo& estilo)
{
    confere(worksheet_write_string(d_->folha, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna),
                                   texto.c_str(), d_->formato(estilo)),
            linha, coluna);
}

void PlanilhaXlsx::numero(int linha, int coluna, double valor, const Estilo& estilo)
{
    confere(worksheet_write_number(d_->folha, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna),
                                   valor, d_->formato(estilo)),
            linha, coluna);
}

void PlanilhaXlsx::mescla(int linha, int coluna, int ultimaLinha, int ultimaColuna, const std::string& texto,
                          const Estilo& estilo)
{
    // An error here names the first cell of the range, not the last.
    confere(worksheet_merge_range(d_->folha, static_cast<lxw_row_t>(linha), static_cast<lxw_col_t>(coluna),
                                  static_cast<lxw_row_t>(ultimaLinha), static_cast<lxw_col_t>(ultimaColuna),
                                  texto.c_str(), d_->formato(estilo)),
            linha, coluna);
}

void PlanilhaXlsx::largura(int coluna, double caracteres)
{
    worksheet_set_column(d_->folha, static_cast<lxw_col_t>(coluna), static_cast<lxw_col_t>(coluna),
                         caracteres, nullptr);
}

void PlanilhaXlsx::recomendaSomenteLeitura()
{
    workbook_read_only_recommended(d_->livro);
}

void PlanilhaXlsx::fecha()
{
    // Set before anything can fail, so that after a throw the destructor does not close the
    // workbook again.
    d_->fechado = true;
    lxw_error r = workbook_close(d_->livro);
    // The sheet and the cached formats went with the workbook, so no cell may be written from here
    // on.
    d_->livro = nullptr;
    std::error_code ec;
    if (r != LXW_NO_ERROR) {
        std::filesystem::remove(d_->temporario, ec);
        throw ErroSistema(75, std::string("Excel: ") + lxw_strerror(r) + ": " + d_->caminho, "Excel");
    }
    // Both names are in the same folder, so the finished file takes its name by a rename, without
    // being copied.
    std::filesystem::rename(d_->temporario, d_->caminho, ec);
    if (ec) {
        std::filesystem::remove(d_->temporario, ec);
        throw ErroSistema(75, "Path/File access error: " + d_->caminho, "Excel");
    }
}

} // namespace ambrel
