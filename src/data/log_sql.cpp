// SQL log files.
#include "data/log_sql.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "data/globais.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "platform/caminhos.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/encoding.h"
#include "platform/erro.h"
#include "platform/ini.h"

namespace ambrel {

namespace {
std::string agora(const char* formato)
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

} // namespace

std::filesystem::path ArquivoLog(const std::string& data)
{
    return DiretorioPrograma() / "Logs" / ("Ambrel-" + std::string(kTituloPrograma) + "-" + data + ".log");
}

void CriaPastaLog()
{
    std::filesystem::create_directories(DiretorioPrograma() / "Logs");
}

bool LogLigado()
{
    const double n = ValorInicial(LeIni("Outros Parametros", "Gerar Log Consulta", gCaminhoIni));
    return std::llround(n) != 0;
}

void GravaLog(const std::string& texto)
{
    try {
        if (gCaminhoIni.empty() || !LogLigado()) return;
        CriaPastaLog();
        std::ofstream f(ArquivoLog(agora("%d%m%Y")), std::ios::binary | std::ios::app);
        if (!f) throw ErroSistema(75, "Erro de caminho/acesso ao arquivo de log");
        std::string entrada = std::string(100, '-') + "\r\n" + agora("%Y-%m-%d %H:%M:%S") + " - " +
                              MascaraSegredos(texto) + "\r\n";
        f << enc::paraCp1252(entrada);
        f.close();
        if (!f) throw ErroSistema(57, "Erro de entrada/saída ao gravar o log");
    } catch (const ErroSistema& e) {
        MostraInconsistencia("Erro ao registrar o log do Sistema.\r\nErro : " + std::to_string(e.numero()) +
                             "-" + e.descricao());
    } catch (const std::exception& e) {
        MostraInconsistencia("Erro ao registrar o log do Sistema.\r\nErro : 75-" + std::string(e.what()));
    }
}

std::string MascaraSegredos(const std::string& sql)
{
    static const char* const kNomes[] = {"SENHA", "PASSWORD", "PWD"};
    std::string mai = db::MaiusculasLatin1(sql);
    std::string r;
    size_t i = 0;
    while (i < sql.size()) {
        bool mascarou = false;
        for (const char* nome : kNomes) {
            size_t n = std::char_traits<char>::length(nome);
            bool inicioPalavra =
                i == 0 || !(std::isalnum(static_cast<unsigned char>(mai[i - 1])) || mai[i - 1] == '_');
            if (!inicioPalavra || mai.compare(i, n, nome) != 0) continue;
            size_t j = i + n;
            if (j < mai.size() && (std::isalnum(static_cast<unsigned char>(mai[j])) || mai[j] == '_'))
                continue;
            while (j < sql.size() && sql[j] == ' ')
                ++j;
            if (j >= sql.size() || sql[j] != '=') continue;
            ++j;
            while (j < sql.size() && sql[j] == ' ')
                ++j;
            if (j >= sql.size() || sql[j] != '\'') continue;
            // skip the quoted literal, doubled apostrophes included
            size_t k = j + 1;
            while (k < sql.size()) {
                if (sql[k] == '\'') {
                    if (k + 1 < sql.size() && sql[k + 1] == '\'') {
                        k += 2;
                        continue;
                    }
                    break;
                }
                ++k;
            }
            r += sql.substr(i, j - i) + "'***'";
            i = k + 1;
            mascarou = true;
            break;
        }
        if (!mascarou) r += sql[i++];
    }
    return r;
}

} // namespace ambrel
