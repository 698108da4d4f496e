// gerar: runs the tax-file window offscreen from the command line, so that a person (or a test) checks a
// generation by hand. It opens GLB_GERA_ARQ on a root folder (creating the demo database there when
// none exists, as the program does), sets the window's fields, presses "&Gerar Arquivo" through the
// program's own wiring, answers the questions from the command line and prints every box, the status
// labels and the files written.
//
//   gerar --root DIR --tipo sped|livro|gia --grupo CODE --filiais 1,2 --inicio dd/mm/yyyy --fim dd/mm/yyyy
//         [--inventario mm/yyyy] [--sem-movimento] [--resposta sim|nao]... [--opcao CONTROL=0|1]...
//         [--resultados-pendentes]
//         [--vencimento dd/mm/yyyy]
//
// The GIA (--tipo gia) goes through its panel instead: "Geração da GIA" for the month of --inicio, the
// period from --inicio and --fim, the CR07 due date from --vencimento (the server's date by default),
// then "Pesquisar" and "Gerar Arquivo".
//
//   gerar --conferir FILE --tipo sped|livro|gia
// checks a file already written and prints every problem the check lists, warnings included (a SPED
// file whose name ends in "_EXP.txt" as the export file it is).
//
// Exit status: 0 when the run went to its end (every file written; for the GIA, "Arquivo Gerado com
// sucesso." shown); 1 when a check, a No answer or an error stopped it, or the window cannot run the
// file type; 2 for a usage error.
//
// With --resultados-pendentes the embedded engine refuses a statement sent while a reader's rows are
// unread on the same connection, as SQL Server does without several active result sets.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/banco_demo.h"
#include "data/interface_usuario.h"
#include "data/procedimentos_embutidos.h"
#include "data/data_sql.h"
#include "platform/caixa_mascara.h"
#include "platform/caminhos.h"
#include "platform/db/resultados_pendentes.h"
#include "platform/data_hora.h"
#include "shell/controles.h"
#include "taxfiles/window/gerador_janela.h"
#include "taxfiles/window/glb_gera_arq.h"
#include "taxfiles/kernel/conferencia.h"
#include "taxfiles/sped/gera_arquivo_sped.h"

namespace fs = std::filesystem;
using namespace ambrel;

namespace {

constexpr int kConcluiu = 0;
constexpr int kParou = 1;
constexpr int kUso = 2;

const char* const kUsoTexto =
    "uso: gerar --root DIR --tipo sped|livro|gia --grupo CODE --filiais 1,2 --inicio dd/mm/yyyy "
    "--fim dd/mm/yyyy [--inventario mm/yyyy] [--sem-movimento] [--resultados-pendentes] [--resposta sim|nao]... "
    "[--opcao CONTROL=0|1]... [--vencimento dd/mm/yyyy]";

struct Argumentos {
    std::string raiz, tipo, inicio, fim, inventario, vencimento;
    long grupo = 0;
    std::vector<long> filiais;
    bool semMovimento = false;
    bool resultadosPendentes = false;
    std::deque<int> respostas;                        // vbYes / vbNo, in order
    std::vector<std::pair<std::string, bool>> opcoes; // control name, ticked
};

struct ErroUso {
    std::string mensagem;
};

std::optional<long> inteiro(const std::string& s)
{
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stol(s);
}

// "dd/mm/yyyy" or "mm/yyyy" exactly, and a real date.
bool dataExata(const std::string& s, bool soMes)
{
    const std::string forma = soMes ? "99/9999" : "99/99/9999";
    if (s.size() != forma.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (forma[i] == '9' ? (s[i] < '0' || s[i] > '9') : s[i] != forma[i]) return false;
    return DataHora::deTextoBr(s).has_value();
}

Argumentos leArgumentos(int argc, char** argv)
{
    Argumentos a;
    bool temGrupo = false;
    for (int i = 1; i < argc; ++i) {
        const std::string nome = argv[i];
        if (nome == "--resultados-pendentes") {
            a.resultadosPendentes = true;
            continue;
        }
        if (nome == "--sem-movimento") {
            a.semMovimento = true;
            continue;
        }
        static const std::set<std::string> comValor = {"--root",       "--tipo",     "--grupo",
                                                       "--filiais",    "--inicio",   "--fim",
                                                       "--inventario", "--resposta", "--opcao",
                                                       "--vencimento"};
        if (!comValor.count(nome)) throw ErroUso{"opção desconhecida: " + nome};
        if (i + 1 >= argc) throw ErroUso{"falta o valor de " + nome};
        const std::string v = argv[++i];
        if (nome == "--root") {
            a.raiz = v;
        } else if (nome == "--tipo") {
            if (v != "sped" && v != "livro" && v != "gia") throw ErroUso{"tipo inválido: " + v};
            a.tipo = v;
        } else if (nome == "--grupo") {
            auto n = inteiro(v);
            if (!n) throw ErroUso{"grupo inválido: " + v};
            a.grupo = *n;
            temGrupo = true;
        } else if (nome == "--filiais") {
            a.filiais.clear();
            size_t p = 0;
            while (true) {
                size_t q = v.find(',', p);
                auto n = inteiro(v.substr(p, q == std::string::npos ? std::string::npos : q - p));
                if (!n) throw ErroUso{"lista de filiais inválida: " + v};
                a.filiais.push_back(*n);
                if (q == std::string::npos) break;
                p = q + 1;
            }
        } else if (nome == "--inicio" || nome == "--fim") {
            if (!dataExata(v, false)) throw ErroUso{"data inválida em " + nome + ": " + v};
            (nome == "--inicio" ? a.inicio : a.fim) = v;
        } else if (nome == "--vencimento") {
            if (!dataExata(v, false)) throw ErroUso{"data de vencimento inválida: " + v};
            a.vencimento = v;
        } else if (nome == "--inventario") {
            if (!dataExata(v, true)) throw ErroUso{"mês de inventário inválido: " + v};
            a.inventario = v;
        } else if (nome == "--resposta") {
            if (v != "sim" && v != "nao") throw ErroUso{"resposta inválida: " + v};
            a.respostas.push_back(v == "sim" ? vbYes : vbNo);
        } else { // --opcao
            size_t igual = v.find('=');
            std::string valor = igual == std::string::npos ? "" : v.substr(igual + 1);
            if (igual == 0 || (valor != "0" && valor != "1"))
                throw ErroUso{"opção de controle inválida: " + v};
            a.opcoes.emplace_back(v.substr(0, igual), valor == "1");
        }
    }
    if (a.raiz.empty() || a.tipo.empty() || !temGrupo || a.filiais.empty() || a.inicio.empty() ||
        a.fim.empty())
        throw ErroUso{"faltam opções obrigatórias"};
    return a;
}

// Answers the questions from the command line (Yes once the list is used up) and prints every box
// and error dialog; the error dialog is always answered "Cancelar".
class UIFerramenta : public InterfaceUsuario {
  public:
    explicit UIFerramenta(std::deque<int> respostas) : respostas_(std::move(respostas)) {}

    int mostraCaixa(const CaixaMensagem& c) override
    {
        std::cout << "caixa [" << c.titulo << "]: " << c.texto;
        textos.push_back(c.texto);
        if (!c.simNao) {
            std::cout << '\n';
            return vbOK;
        }
        int r = vbYes;
        if (!respostas_.empty()) {
            r = respostas_.front();
            respostas_.pop_front();
        }
        std::cout << " -> " << (r == vbYes ? "Sim" : "Não") << '\n';
        return r;
    }

    std::string mostraErro(const PedidoErro& p) override
    {
        ++erros;
        std::cout << "erro [" << p.titulo << "] " << p.nomeTela << ": " << p.resumo << " (" << p.detalhes
                  << ") -> Cancelar\n";
        return kRespostaCancelar;
    }

    size_t respostasSobrando() const { return respostas_.size(); }
    int erros = 0;
    std::vector<std::string> textos; // of every box shown

  private:
    std::deque<int> respostas_;
};

using Retrato = std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>>;

// The files of a folder with their time and size, to tell afterwards which ones the run wrote.
Retrato retrato(const fs::path& pasta)
{
    Retrato r;
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) return r;
    for (const auto& e : fs::directory_iterator(pasta, ec))
        if (e.is_regular_file(ec)) r[e.path()] = {e.last_write_time(ec), e.file_size(ec)};
    return r;
}

template <class T> T* controle(QWidget& janela, const std::string& nome)
{
    return janela.findChild<T*>(QString::fromStdString(nome));
}

// Ticks or unticks a box, or selects an option button, as a click of the user would (handlers run).
// An empty text when done; otherwise why it could not be.
std::string defineBotao(QWidget& janela, const std::string& nome, bool marcado)
{
    auto* b = controle<QAbstractButton>(janela, nome);
    if (!b || !b->isCheckable()) return "controle desconhecido (não é caixa de seleção nem opção): " + nome;
    if (b->isChecked() == marcado) return "";
    if (!b->isEnabled()) return "o controle " + nome + " está desabilitado nesta tela";
    if (!marcado && qobject_cast<QRadioButton*>(b))
        return "uma opção (" + nome + ") se desmarca marcando outra opção do mesmo grupo";
    b->click();
    return "";
}

void defineData(QWidget& janela, const char* nome, const std::string& texto)
{
    controle<CaixaMascara>(janela, nome)->defineText(texto);
}

std::string texto(QWidget& janela, const char* nome)
{
    return controle<QLabel>(janela, nome)->text().toStdString();
}

// The GIA panel: its button for the month of the first date, the period, the due date, the search and
// the file.
int executaGia(GLB_GERA_ARQ& janela, const Argumentos& a, const UIFerramenta& ui)
{
    defineData(janela, "MSK_DT_INVENT", a.inicio.substr(3));
    controle<QPushButton>(janela, "CMD_GIA")->click();
    if (controle<QWidget>(janela, "PfGia")->isHidden()) {
        std::cout << "o painel da GIA não foi aberto; nenhum arquivo foi gerado.\n";
        return kParou;
    }
    defineData(janela, "MSK_DT3", a.inicio);
    janela.MSK_DT3_LostFocus();
    defineData(janela, "MSK_DT4", a.fim);
    defineData(janela, "MSK_DT_VENCTO", a.vencimento.empty() ? FormataDataSql(true) : a.vencimento);
    janela.MSK_DT_VENCTO_LostFocus();

    controle<QPushButton>(janela, "CMD_PESQUISA_GIA")->click();
    std::cout << "LBL_INF_GIA: " << texto(janela, "LBL_INF_GIA") << '\n';
    auto* gera = controle<QPushButton>(janela, "CMD_GERA_GIA");
    if (!gera->isEnabled()) {
        std::cout << "\"Gerar Arquivo\" da GIA está desabilitado; nenhum arquivo foi gerado.\n";
        return kParou;
    }
    const fs::path pasta = MapeiaCaminhoWindows("C:\\GIA");
    const Retrato antes = retrato(pasta);
    gera->click();
    std::cout << "LBL_INF_GIA: " << texto(janela, "LBL_INF_GIA") << '\n';
    std::cout << "LBL_CAMINHO_GIA: " << texto(janela, "LBL_CAMINHO_GIA") << '\n';
    std::cout << "LBL_STATUS: " << texto(janela, "LBL_STATUS") << '\n';
    for (const auto& [arquivo, marca] : retrato(pasta)) {
        auto anterior = antes.find(arquivo);
        if (anterior == antes.end() || anterior->second != marca)
            std::cout << "arquivo gerado: " << arquivo.string() << '\n';
    }
    const bool gerado = std::find(ui.textos.begin(), ui.textos.end(), "Arquivo Gerado com sucesso.") != ui.textos.end();
    return gerado && ui.erros == 0 ? kConcluiu : kParou;
}

int executa(const Argumentos& a)
{
    UIFerramenta ui(a.respostas);
    DefineUI(&ui);
    db::DefineRegraResultadosPendentes(a.resultadosPendentes);
    RegistraProcedimentosEmbutidos();
    try {
        PreparaBancoDemo();
    } catch (const std::exception& e) {
        std::cout << "banco de demonstração não criado: " << e.what() << '\n';
    }

    GLB_GERA_ARQ janela;
    std::optional<bool> concluiu;
    LigaGeracao(janela, [&](bool ok) { concluiu = ok; });
    janela.Form_Load();
    janela.show();

    auto para = [](const std::string& motivo) {
        std::cout << motivo << '\n';
        return kParou;
    };

    const char* tipo = a.tipo == "sped" ? "OPT_SPED" : a.tipo == "livro" ? "OPT_LIVRO" : "OPT_GIA";
    if (auto falha = defineBotao(janela, tipo, true); !falha.empty()) return para(falha);

    // The group: unticked first, so that its click reloads the branches for the chosen file type.
    auto* grupos = controle<QListWidget>(janela, "LST_GRP_ECON");
    QListWidgetItem* grupo = nullptr;
    for (int i = 0; i < grupos->count(); ++i)
        if (ItemData(grupos->item(i)) == a.grupo) grupo = grupos->item(i);
    if (!grupo) return para("o grupo econômico " + std::to_string(a.grupo) + " não está na lista da tela");
    grupos->setCurrentItem(grupo);
    DefineItemSelecionado(grupo, false);
    DefineItemSelecionado(grupo, true);

    auto* filiais = controle<QListWidget>(janela, "LST_FILIAL");
    std::set<long> pedidas(a.filiais.begin(), a.filiais.end());
    for (int i = 0; i < filiais->count(); ++i) {
        long codigo = ItemData(filiais->item(i));
        DefineItemSelecionado(filiais->item(i), pedidas.erase(codigo) > 0);
    }
    if (!pedidas.empty())
        return para("a filial " + std::to_string(*pedidas.begin()) + " não está na lista do grupo " +
                    std::to_string(a.grupo) +
                    (a.tipo == "livro" ? " (o Livro Eletrônico lista só filiais do DF)" : ""));

    defineData(janela, "MSK_DT1", a.inicio);
    janela.MSK_DT1_LostFocus();
    defineData(janela, "MSK_DT2", a.fim);

    if (auto falha = defineBotao(janela, "CHK_SEM_MOV", a.semMovimento); !falha.empty()) return para(falha);
    for (const auto& [nome, marcado] : a.opcoes) {
        auto* b = controle<QAbstractButton>(janela, nome);
        if (!b || !b->isCheckable()) {
            std::cerr << "gerar: controle desconhecido (não é caixa de seleção nem opção): " << nome << '\n'
                      << kUsoTexto << '\n';
            return kUso;
        }
        if (auto falha = defineBotao(janela, nome, marcado); !falha.empty()) return para(falha);
    }
    if (!a.inventario.empty()) {
        if (auto falha = defineBotao(janela, "CHK_INVENT", true); !falha.empty()) return para(falha);
        defineData(janela, "MSK_DT_INVENT", a.inventario);
        janela.MSK_DT_INVENT_LostFocus();
    }

    if (a.tipo == "gia") return executaGia(janela, a, ui);

    auto* gera = controle<QPushButton>(janela, "CMD_GERA");
    if (!gera->isEnabled()) return para("\"&Gerar Arquivo\" está desabilitado; nenhum arquivo foi gerado.");

    // The folder the window will write to, as LBL_CAMINHO shows it before the run.
    const fs::path pasta = controle<QLabel>(janela, "LBL_CAMINHO")->text().toStdString();
    const Retrato antes = retrato(pasta);
    gera->click();

    std::cout << "LBL_STATUS: " << controle<QLabel>(janela, "LBL_STATUS")->text().toStdString() << '\n';
    for (const char* nome : {"LBL_MAPA", "LBL_MAPA_2", "LBL_MAPA_3"})
        if (auto* l = controle<QLabel>(janela, nome); !l->isHidden())
            std::cout << nome << ": " << l->text().toStdString() << '\n';
    for (const auto& [arquivo, marca] : retrato(pasta)) {
        auto anterior = antes.find(arquivo);
        if (anterior == antes.end() || anterior->second != marca)
            std::cout << "arquivo gerado: " << arquivo.string() << '\n';
    }
    if (ui.respostasSobrando() > 0)
        std::cerr << "gerar: " << ui.respostasSobrando() << " resposta(s) não usada(s)\n";
    return concluiu.value_or(false) && ui.erros == 0 ? kConcluiu : kParou;
}

} // namespace

// --conferir: the check of a written file, every problem it lists (warnings too), one per line.
int confere(const std::string& arquivo, const std::string& tipo)
{
    const fiscal::TipoArquivoFiscal t = tipo == "livro" ? fiscal::TipoArquivoFiscal::Livro
                                        : tipo == "gia" ? fiscal::TipoArquivoFiscal::Gia
                                                        : fiscal::TipoConferenciaSped(arquivo);
    const fiscal::ResultadoConferencia r = fiscal::ConfereArquivoFiscal(arquivo, t);
    for (const fiscal::Inconsistencia& i : r.inconsistencias)
        std::cout << (i.aviso ? "aviso: " : "erro: ") << i.texto() << '\n';
    std::cout << r.erros << " erro(s), " << r.avisos << " aviso(s), " << r.naoListadas << " não listado(s)\n";
    return r.aprovado() ? kConcluiu : kParou;
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--conferir" && std::string(argv[3]) == "--tipo") {
        try {
            return confere(argv[2], argv[4]);
        } catch (const std::exception& e) {
            std::cout << "falha: " << e.what() << '\n';
            return kParou;
        }
    }
    // The runs on the writers' fixture roots (not the demo's) leave the check of the files out.
    if (std::getenv("AMBREL_GERAR_SEM_CONFERENCIA")) fiscal::DefineConferenciaAntesDePublicar(false);
    Argumentos a;
    try {
        a = leArgumentos(argc, argv);
    } catch (const ErroUso& e) {
        std::cerr << "gerar: " << e.mensagem << '\n' << kUsoTexto << '\n';
        return kUso;
    }
    std::error_code ec;
    fs::create_directories(a.raiz, ec);
    ::setenv("AMBREL_ROOT", fs::absolute(a.raiz).string().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return executa(a);
    } catch (const ProgramaEncerrado& fim) {
        std::cout << "o programa foi encerrado (código " << fim.codigo << ")\n";
        return kParou;
    } catch (const std::exception& e) {
        std::cout << "falha: " << e.what() << '\n';
        return kParou;
    }
}
