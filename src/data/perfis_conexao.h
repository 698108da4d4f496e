// Connection profiles of VEMO2.INI (section "Banco de Dados"): the eight profile lists, whose entries
// are separated by "×", and the resolution of the profile on the first connection of a run: the
// choice among several profiles, the kept values, and the scrambling of a profile stored in plain text.
//
// This is plain logic for the connection-opening routine: it shows no window and ends nothing. The
// routine shows the texts below and ends the program when the resolution says so, and supplies the
// database picker through SeletorBanco.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel {

inline constexpr std::string_view kSecaoBancoDados = "Banco de Dados";
inline constexpr std::string_view kSeparadorPerfis = "×"; // byte D7 on disk

inline constexpr std::string_view kMsgErroConfiguracaoPerfis =
    "Alguns erros de configuração foram encontrados no arquivos de configuração do sistema. Favor contate o "
    "suporte técnico. O sistema irá fechar.";
inline constexpr std::string_view kMsgNenhumBancoSelecionado =
    "Nenhum banco foi selecionado. O sistema irá fechar.";
// Shown (once) when a plain-text profile could not be stored scrambled (see ResolvePerfilConexao).
inline constexpr std::string_view kMsgCredenciaisNaoCodificadas =
    "As credenciais do banco de dados não puderam ser gravadas codificadas no arquivo de configuração e "
    "continuam gravadas em texto simples. Favor contate o suporte técnico.";

// The kept connection profile: plain texts, resolved once per run and reused by every reopen.
struct PerfilConexao {
    std::string gTipoBanco; // "Nome", unsplit and untrimmed; empty until the profile is resolved
    std::string gServidor;
    std::string gBancoDados;
    std::string gAmbiente;
    std::string gUsuarioBD;
    std::string gSenhaBD;
    std::int16_t gConexaoOdbc = 0;      // non-zero: ODBC data source named by gBancoDados
    std::int16_t gAutenticaWindows = 0; // non-zero: integrated security
    std::int32_t gIndiceBanco = -1;     // 1-based profile chosen among several; -1 otherwise
};

// The eight lists of section "Banco de Dados", each value split at "×" ("" is a list of no entries).
struct ListasPerfis {
    std::vector<std::string> servidor;         // "Servidor"
    std::vector<std::string> arquivoDados;     // "Arquivo Dados"
    std::vector<std::string> ambiente;         // "Ambiente"
    std::vector<std::string> userName;         // "User Name"
    std::vector<std::string> password;         // "Password"
    std::vector<std::string> conexao;          // "Conexao"
    std::vector<std::string> autenticaWindows; // "Autentica Windows"
    std::vector<std::string> security;         // "Security"
};

// "a×b" -> {"a", "b"}; "" -> {}.
std::vector<std::string> SeparaPerfis(std::string_view valor);
std::string JuntaPerfis(const std::vector<std::string>& entradas);

ListasPerfis LeListasPerfis(const std::filesystem::path& arquivoIni);

// The database picker: gets one row (server, database) per profile, in list order, and returns the
// chosen 1-based row, or -1 when the user closed it without choosing.
class SeletorBanco {
  public:
    virtual ~SeletorBanco() = default;
    virtual int SelecionaBanco(const std::vector<std::pair<std::string, std::string>>& linhas) = 0;
};

enum class SituacaoPerfil {
    Resolvido,
    ErroConfiguracao,  // lists of unequal length: show kMsgErroConfiguracaoPerfis and end
    NenhumSelecionado, // picker closed without a choice: show kMsgNenhumBancoSelecionado and end
};

struct ResultadoPerfil {
    SituacaoPerfil situacao = SituacaoPerfil::Resolvido;
    // The profile was in plain text and could not be stored scrambled without changing it (the file
    // is left untouched): the caller may show kMsgCredenciaisNaoCodificadas.
    bool credenciaisEmTextoSimples = false;
};

// Resolves the profile from `listas` (just read from `arquivoIni`): sets every kept value of `perfil`
// ("Nome" is read here), asks `seletor` when there are several profiles, and rewrites a profile stored
// in plain text scrambled with "Security" 1. `perfil` is changed only when the result is Resolvido, and
// then only the values the lists give (an absent single-profile entry leaves its value as it was).
// A failure of the profile's data (no server configured, a "Conexao" entry that is not a number, a
// stored value that cannot be unscrambled) raises ErroSistema and changes neither `perfil` nor the
// file. A plain profile that cannot be stored scrambled exactly (a scrambled entry would hold "×", a
// line break or a blank or quote at its ends, a list in the file is longer than the 255 characters
// read, or the file cannot be written) is left in plain text and reported in the result: writing it
// would lose or change credentials.
ResultadoPerfil ResolvePerfilConexao(PerfilConexao& perfil, const ListasPerfis& listas,
                                     const std::filesystem::path& arquivoIni, SeletorBanco& seletor);

} // namespace ambrel
