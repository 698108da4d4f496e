// Opening the shared connection.
#include "data/conexao.h"

#include <cctype>
#include <filesystem>

#include "data/banco_embutido.h"
#include "data/codifica.h"
#include "data/configuracao.h"
#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/log_sql.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "platform/caminhos.h"
#include "platform/db/sqlite_funcoes.h"
#include "platform/db/tsql.h"
#include "platform/ini.h"
#include "platform/ping.h"

namespace ambrel {

db::Conexao gConexao;
PerfilConexao gPerfil;
std::string gStringConexao;
std::string gDelimitadorDataIni;
std::string gDelimitadorDataFim;
std::string gFormatoDataSql;
std::string gOperadorConcat;
std::string gFormatoDataBaseLocal;
std::function<void()> gMostraParametros;
SeletorBanco* gSeletorBanco = nullptr;
std::function<bool(const std::string&)> gPingaServidor = [](const std::string& s) {
    return ServerAnswersPing(s);
};

namespace {

int gInicios = 0;               // nesting of InicioPrograma
bool gInicioSemConexao = false; // the start-up's connection was cancelled

// The embedded engine's dialect check reads the text operator of the profile's dialect from here.
[[maybe_unused]] const bool gOperadorConcatLigado = (db::DefineOperadorConcatDialeto(&gOperadorConcat), true);

// An ODBC attribute value: braced when it holds a character that would end or open the attribute.
std::string odbc(const std::string& v)
{
    if (v.find_first_of(";{}=") == std::string::npos && v == Apara(v)) return v;
    std::string r = "{";
    for (char c : v) {
        r += c;
        if (c == '}') r += '}';
    }
    return r + "}";
}

// The order of day, month and year in a date pattern, as SET DATEFORMAT takes it: "mm/dd/yyyy" ->
// "mdy", "dd/mm/yyyy" -> "dmy".
std::string OrdemDataSql(const std::string& formato)
{
    std::string ordem;
    for (char c : formato) {
        const char p = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((p == 'd' || p == 'm' || p == 'y') && ordem.find(p) == std::string::npos) ordem += p;
    }
    return ordem;
}

// A picker that chooses nothing: used when the program has installed none.
class SemSeletor : public SeletorBanco {
  public:
    int SelecionaBanco(const std::vector<std::pair<std::string, std::string>>&) override { return -1; }
};

std::string entrada(const std::vector<std::string>& lista, int indice)
{
    if (indice < 1 || static_cast<size_t>(indice) > lista.size()) return {};
    return lista[static_cast<size_t>(indice) - 1];
}

void defineEntrada(std::vector<std::string>& lista, int indice, std::string valor)
{
    if (lista.size() < static_cast<size_t>(indice)) lista.resize(static_cast<size_t>(indice));
    lista[static_cast<size_t>(indice) - 1] = std::move(valor);
}

// Company settings that replace the chosen profile's stored credentials (from the next start).
void substituiCredenciais(ListasPerfis& listas)
{
    const std::string tela = "MDI_MENU";
    std::string usuario = BuscaConfiguracao(tela, "ACESSO_USUARIO_BANCO_DE_DADOS");
    std::string senha = DecodificaTexto(BuscaConfiguracao(tela, "ACESSO_SENHA_BANCO_DE_DADOS"));
    std::string servidor = BuscaConfiguracao(tela, "ACESSO_SERVIDOR_BANCO_DE_DADOS");
    std::string banco = BuscaConfiguracao(tela, "ACESSO_NOME_BANCO_DE_DADOS");
    if (Apara(senha).empty()) return;

    int k = gPerfil.gIndiceBanco;
    bool codificado = Apara(entrada(listas.security, k)).rfind("1", 0) == 0;
    auto plano = [&](const std::vector<std::string>& l) {
        std::string v = entrada(l, k);
        return codificado ? DecodificaTexto(v) : v;
    };
    if (Apara(senha) == Apara(plano(listas.password)) && Apara(usuario) == Apara(plano(listas.userName)) &&
        Apara(plano(listas.servidor)) == Apara(servidor) && Apara(plano(listas.arquivoDados)) == Apara(banco))
        return;

    defineEntrada(listas.servidor, k, CodificaTexto(Apara(servidor)));
    defineEntrada(listas.arquivoDados, k, CodificaTexto(Apara(banco)));
    defineEntrada(listas.userName, k, CodificaTexto(Apara(usuario)));
    defineEntrada(listas.password, k, CodificaTexto(senha));
    defineEntrada(listas.security, k, "1");
    // A scrambled entry that would not read back as written (a "×" that splits the list, a blank at
    // an end) would corrupt the profile: the file is left as it is.
    for (const auto* l : {&listas.servidor, &listas.arquivoDados, &listas.userName, &listas.password}) {
        const std::string& v = (*l)[static_cast<size_t>(k) - 1];
        if (v.find(kSeparadorPerfis) != std::string::npos || !ValorIniPreservado(JuntaPerfis(*l))) {
            MostraAdvertencia(kMsgCredenciaisEmpresaNaoGravadas);
            return;
        }
    }
    GravaIni(kSecaoBancoDados,
             {{"User Name", JuntaPerfis(listas.userName)},
              {"Password", JuntaPerfis(listas.password)},
              {"Arquivo Dados", JuntaPerfis(listas.arquivoDados)},
              {"Servidor", JuntaPerfis(listas.servidor)},
              {"Security", JuntaPerfis(listas.security)}},
             gCaminhoIni);
}

bool abreConexaoPassos(db::Conexao& con)
{
    if (Apara(gCaminhoIni).empty()) gCaminhoIni = RetornaDiretorioWindows() + "/VEMO2.INI";
    if (!std::filesystem::exists(gCaminhoIni)) {
        UI().ponteiroOcupado();
        if (gMostraParametros) gMostraParametros();
        UI().ponteiroNormal();
    }
    // The profile lists are read once per opening: a statement sent on the open connection costs no
    // reading of the file (only the check above that it is still there).
    if (con.aberta() && !gPerfil.gTipoBanco.empty()) return true;
    // A file that cannot be read is named as such, not taken for one without a profile.
    if (auto falha = FalhaLeituraIni(gCaminhoIni)) throw ErroSistema(kErroBancoDados, *falha, "AbreConexao");
    ListasPerfis listas = LeListasPerfis(gCaminhoIni);

    if (gPerfil.gTipoBanco.empty()) {
        SemSeletor nenhum;
        ResultadoPerfil r =
            ResolvePerfilConexao(gPerfil, listas, gCaminhoIni, gSeletorBanco ? *gSeletorBanco : nenhum);
        if (r.situacao == SituacaoPerfil::ErroConfiguracao) {
            MostraAdvertencia(std::string(kMsgErroConfiguracaoPerfis));
            EncerraPrograma(1);
        }
        if (r.situacao == SituacaoPerfil::NenhumSelecionado) {
            MostraInformacao(std::string(kMsgNenhumBancoSelecionado));
            EncerraPrograma(1);
        }
        if (r.credenciaisEmTextoSimples) MostraAdvertencia(std::string(kMsgCredenciaisNaoCodificadas));
        listas = LeListasPerfis(gCaminhoIni); // as the resolution may have rewritten them
    }

    if (con.aberta()) return true;

    DestinoConexao destino = MontaConexao(gPerfil);
    if (!destino.reconhecido) {
        MostraInconsistencia(kMsgTipoBancoIncompativel);
        return false;
    }
    gStringConexao = destino.stringConexao;
    gDelimitadorDataIni = destino.dialeto.delimitadorIni;
    gDelimitadorDataFim = destino.dialeto.delimitadorFim;
    gFormatoDataSql = destino.dialeto.formatoData;
    gOperadorConcat = destino.dialeto.operadorConcat;

    const std::string tipo = db::MaiusculasLatin1(gPerfil.gTipoBanco);
    if (tipo == "POSTGRESQL" && !gPingaServidor(gPerfil.gServidor)) {
        MostraInformacao(kMsgServidorNaoResponde);
        EncerraPrograma(1);
    }
    ReleSwitchLog();
    if (destino.embutido) {
        con.abreSqlite(gStringConexao);
        CompletaIndicesBancoEmbutido(con); // a database made before the period indexes gets them now
    } else
        con.abreOdbc(gStringConexao);
    con.defineTipoBanco(tipo);
    con.defineTempoLimite(0);
    // The date literals are written in gFormatoDataSql's order: the session reads them in that order
    // whatever the login's language (a Brazilian login would read 'mm/dd/yyyy' day first).
    if (tipo == "SQL SERVER" || tipo == "MSDE") con.executa("SET DATEFORMAT " + OrdemDataSql(gFormatoDataSql));

    if (tipo == "SQL SERVER")
        gFormatoDataBaseLocal =
            BuscaValorCampo("PRC_EMP_CONFIG", "VALOR", "CD_CHAVE='FORMATO_DATA_BASE_LOCAL'").textoOu("");
    if (listas.servidor.size() == 1) gPerfil.gIndiceBanco = 1;
    if (gPerfil.gIndiceBanco >= 1) substituiCredenciais(listas);

    if (JuntaPerfis(listas.ambiente).empty()) {
        gPerfil.gAmbiente =
            BuscaValorCampo("PRC_EMP", " REPLACE(NM_FANT,' ','')", "CD_EMP=" + std::to_string(gCodEmpresa))
                .textoOu("");
        try {
            GravaIni(kSecaoBancoDados, "Ambiente", gPerfil.gAmbiente, gCaminhoIni);
        } catch (const ErroSistema&) {
            // A file the workstation may not write (an administrator's read-only folder): the label
            // serves this run from memory and the next start tries again.
        }
    }
    return true;
}

} // namespace

std::filesystem::path ArquivoBancoEmbutido(const std::string& banco)
{
    std::string b = Apara(banco);
    if (b.size() >= 3 && std::isalpha(static_cast<unsigned char>(b[0])) && b[1] == ':' &&
        (b[2] == '\\' || b[2] == '/'))
        return MapeiaCaminhoWindows(b);
    std::filesystem::path p(b);
    if (p.is_relative()) p = std::filesystem::path(RetornaDiretorioWindows()) / p;
    return p;
}

DestinoConexao MontaConexao(const PerfilConexao& p)
{
    DestinoConexao d;
    const std::string tipo = db::MaiusculasLatin1(p.gTipoBanco);
    const std::string srv = odbc(p.gServidor), banco = odbc(p.gBancoDados), usu = odbc(p.gUsuarioBD),
                      senha = odbc(p.gSenhaBD);
    d.reconhecido = true;
    if (tipo == "SQLITE") {
        d.dialeto = {"'", "'", "yyyy-mm-dd", "||"};
        if (p.gConexaoOdbc != 0) {
            d.stringConexao = "DSN=" + banco;
        } else {
            d.embutido = true;
            d.stringConexao = ArquivoBancoEmbutido(p.gBancoDados).string();
        }
    } else if (tipo == "SQL SERVER" || tipo == "MSDE") {
        d.dialeto = {"'", "'", tipo == "MSDE" ? "dd/mm/yyyy" : "mm/dd/yyyy", "+"};
        if (p.gConexaoOdbc != 0)
            d.stringConexao =
                "DSN=" + banco +
                (p.gAutenticaWindows != 0 && tipo == "SQL SERVER" ? ";Trusted_Connection=Yes"
                                                                  : ";UID=" + usu + ";PWD=" + senha);
        else if (p.gAutenticaWindows != 0 && tipo == "SQL SERVER")
            d.stringConexao = "DRIVER={FreeTDS};SERVER=" + srv + ";DATABASE=" + banco +
                              ";Trusted_Connection=Yes;ClientCharset=UTF-8;MARS_Connection=yes";
        else
            d.stringConexao = "DRIVER={FreeTDS};SERVER=" + srv + ";DATABASE=" + banco + ";UID=" + usu +
                              ";PWD=" + senha + ";APP=ambrel-sped;ClientCharset=UTF-8;MARS_Connection=yes";
    } else if (tipo == "ORACLE") {
        d.dialeto = {"'", "'", "dd/mm/yyyy", "||"};
        d.stringConexao =
            (p.gConexaoOdbc != 0 ? "DSN=" : "DRIVER={Oracle};DBQ=") + banco + ";UID=" + usu + ";PWD=" + senha;
    } else if (tipo == "POSTGRESQL") {
        d.dialeto = {"'", "'", "yyyy-mm-dd", "||"};
        d.stringConexao = "DSN=" + banco + ";UID=" + usu; // the data source keeps the password
    } else if (tipo == "DB2") {
        d.dialeto = {"'", "'", "yyyy-mm-dd", "+"};
        d.stringConexao = "DSN=Ambr_db2;UID=db2";
    } else {
        d.reconhecido = false;
    }
    return d;
}

InicioPrograma::InicioPrograma()
{
    ++gInicios;
}

InicioPrograma::~InicioPrograma()
{
    if (--gInicios == 0) gInicioSemConexao = false;
}

bool InicioSemConexao()
{
    return gInicioSemConexao;
}

void DesisteConexaoInicio()
{
    if (gInicios == 0 || gInicioSemConexao) return;
    gInicioSemConexao = true;
    if (gConexao.aberta() && gConexao.profundidadeTransacao() == 0) gConexao.fecha();
    MostraAdvertencia(kMsgBancoEmUsoNoInicio);
}

bool AbreConexao(db::Conexao& con)
{
    if (gInicioSemConexao && !con.aberta()) return false; // the user cancelled it in this start-up
    for (;;) {
        try {
            return abreConexaoPassos(con);
        } catch (const ProgramaEncerrado&) {
            throw;
        } catch (const ErroSistema& e) {
            bool conexao = false;
            bool repetir = TrataErro(e, true, true, false, conexao, true, "");
            if (conexao) {
                if (gMostraParametros) gMostraParametros();
                return true;
            }
            if (!repetir) return false;
        } catch (const std::exception& e) {
            bool conexao = false;
            bool repetir = TrataErro(ErroSistema(kErroFalhaGeralProvedor, e.what(), "AbreConexao"), true,
                                     true, false, conexao, true, "");
            if (conexao) {
                if (gMostraParametros) gMostraParametros();
                return true;
            }
            if (!repetir) return false;
        }
    }
}

void DesfazTransacaoAberta()
{
    do
        gConexao.desfaz(); // an inner level undoes it all and dooms the rest: go down to none
    while (gConexao.profundidadeTransacao() > 0);
}

void ReiniciaConexaoGlobal()
{
    if (gConexao.aberta()) gConexao.fecha();
    gPerfil = PerfilConexao{};
    gStringConexao.clear();
    gDelimitadorDataIni.clear();
    gDelimitadorDataFim.clear();
    gFormatoDataSql.clear();
    gOperadorConcat.clear();
    gFormatoDataBaseLocal.clear();
    gCaminhoIni.clear();
    ReiniciaLogSql();
}

} // namespace ambrel
