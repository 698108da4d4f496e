// The cube window's saved layouts ("cenários"): listing, saving under a name, loading (with the
// rebuild of what the layout lacks) and deleting, in GLB_CONSULTA_DINAMICA_CENARIOS. The layout's
// bytes are the cube's own layout file; they travel as a binary literal, names as quoted literals.
#include <QHeaderView>

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "data/trata_erro.h"
#include "reports/cube/cuboapresentacao.h"

namespace ambrel {

namespace {

// A layout is found by its name together with the calling report's name (NM_CENARIO and NM_FRM),
// and CD_USU holds its owner. mNomeFrmChamou supplies the report and mCenarioAtual the layout in
// use, so both must be right before a save or a load. Saving and deleting both end in
// ListaCenarios, which reads the table again so that the grid shows what is stored.
constexpr const char* kTabela = "GLB_CONSULTA_DINAMICA_CENARIOS";

// The quotes come with the result, so callers join it into the SQL without adding their own.
std::string literal(const std::string& s)
{
    return TextoSql(s);
}

// Writes two hex digits per byte, the high half first: the bytes 10 and 255 give 0x0AFF. An empty
// layout gives the bare word NULL, so the result must go into the SQL without quotes.
std::string binario(const std::vector<unsigned char>& b)
{
    static const char* hex = "0123456789ABCDEF";
    std::string s = "0x";
    s.reserve(2 + b.size() * 2);
    for (unsigned char c : b) {
        s += hex[c >> 4];
        s += hex[c & 0xF];
    }
    return b.empty() ? "NULL" : s;
}

// What a descriptor's construction adds besides the fact the layout lacks (its field, its percent or
// column fact) may still be in the cube: it goes, so that the descriptor is built whole again.
void limpaRestos(cubo::Cubo& c, const CampoCubo& k)
{
    // The fact is looked up first, so a name the layout lacks is simply skipped.
    auto excluiFato = [&](const std::string& nome) {
        if (c.procuraFato(nome)) c.excluiFato(nome);
    };
    auto excluiCampo = [&](const std::string& nome) {
        try {
            c.excluiCampo(nome);
        } catch (const ErroSistema&) {
            // absent, or read by a fact the layout kept: left as it is
        }
    };
    // In both branches that delete a fact, the fact goes before the field, because a field still
    // read by a fact cannot be deleted and would stay behind.
    if (k.Tipo == 3) {
        excluiFato("PERCENTTOTOTAL" + k.Campo);
        excluiCampo(k.Campo);
    } else if (k.Tipo == 4 && k.TipoCalculo == 5) {
        excluiFato(k.Campo);
        excluiCampo(k.Campo);
    } else if (k.Tipo == 4) {
        excluiCampo(k.Descricao);
    }
}

} // namespace

// Gives the layout name in column 0 of the selected row. Row 0 holds the titles, so that row, no
// selection (-1) and a missing item all give an empty name, which callers must be ready for.
std::string CUBOAPRESENTACAO::nomeLinhaAtual() const
{
    const int linha = Grid_Cenarios->currentRow();
    if (linha < 1) return {};
    const QTableWidgetItem* item = Grid_Cenarios->item(linha, 0);
    return item ? item->text().toStdString() : std::string();
}

void CUBOAPRESENTACAO::ListaCenarios()
{
    try {
        const std::string sql = "SELECT CEN.NM_CENARIO, USU.NM_USU, CEN.DT_CAD FROM " + std::string(kTabela) +
                                " CEN INNER JOIN GLB_USU USU ON CEN.CD_USU = USU.CD_USU WHERE CEN.NM_FRM = " +
                                literal(mNomeFrmChamou);
        // The query runs before the grid is touched, so if it fails the previous list stays on
        // screen.
        db::Recordset rs = AbreConsulta(sql);
        // The list is cleared at every listing: the header row alone when the report has none.
        Grid_Cenarios->clearContents();
        Grid_Cenarios->setColumnCount(3);
        // Cutting the grid to one row drops the rows of the earlier listing; the loop below then
        // appends from row 1.
        Grid_Cenarios->setRowCount(1);
        const char* titulos[] = {"Nome do cenário", "Usuário", "Data hora"};
        for (int c = 0; c < 3; ++c)
            Grid_Cenarios->setItem(0, c, new QTableWidgetItem(QString::fromUtf8(titulos[c])));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const int l = Grid_Cenarios->rowCount();
            Grid_Cenarios->setRowCount(l + 1);
            // A null date leaves its cell blank instead of being formatted.
            const db::Valor data = rs["DT_CAD"].valor();
            const std::string textos[] = {rs["NM_CENARIO"].textoOu(""), rs["NM_USU"].textoOu(""),
                                          data.nulo() ? std::string()
                                                      : data.dataHora().formata("dd/mm/yyyy hh:nn")};
            for (int c = 0; c < 3; ++c) {
                auto* item = new QTableWidgetItem(QString::fromStdString(textos[c]));
                if (c == 2) item->setTextAlignment(Qt::AlignCenter);
                Grid_Cenarios->setItem(l, c, item);
            }
        }
        // Botao's result is used without a test, so the grid toolbar must be built before a
        // listing that finds rows.
        if (rs.recordCount() > 0) Botao("cmd_abre_cenario")->setEnabled(true);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

// Looks the name up among this report's layouts only, so two reports may use the same name. The
// second value means something only when the first is true; a null owner reads as 0.
std::pair<bool, long> CUBOAPRESENTACAO::ExisteCenario(const std::string& nome)
{
    db::Recordset rs =
        AbreConsulta("SELECT * FROM " + std::string(kTabela) + " WHERE NM_CENARIO = " + literal(nome) +
                     " AND NM_FRM = " + literal(mNomeFrmChamou));
    if (rs.eof()) return {false, 0};
    return {true, static_cast<long>(rs["CD_USU"].inteiroOu(0))};
}

// Asks until the name is free or the answer is blank. An empty result means that the user gave up,
// and callers must then save nothing. The name is trimmed and put through maiusculasCi before the
// lookup, so the name tested is the very one that gets stored.
std::string CUBOAPRESENTACAO::PedeNomeCenario()
{
    for (;;) {
        const std::string nome =
            db::maiusculasCi(Apara(UI().mostraEntrada("Digite um nome para o novo cenário", "Cenário", "")));
        if (nome.empty() || !ExisteCenario(nome).first) return nome;
        MostraInformacao("Cenário já existente. Por favor, escolha outro nome.");
    }
}

// Chooses between three cases: no stored layout in use, so a name is asked for; a layout of this
// user, which is replaced or saved under a new name; and a layout of another user, which can only
// be copied to a new name. Answering no in the last case saves nothing.
void CUBOAPRESENTACAO::SalvaCenario()
{
    try {
        // A new row takes its name from the prompt; a name taken meanwhile (the unique index)
        // is told as a name in use and asked again.
        auto novo = [this] {
            for (;;) {
                const std::string nome = PedeNomeCenario();
                if (nome.empty()) return;
                try {
                    GravaCenario(true, nome);
                    return;
                } catch (const ErroSistema&) {
                    // Only a name that now exists explains the failure as a clash. Any other error
                    // is thrown on to the outer handler, otherwise the loop would ask for names
                    // without end.
                    if (!ExisteCenario(nome).first) throw;
                    MostraInformacao("Cenário já existente. Por favor, escolha outro nome.");
                }
            }
        };
        // With no layout in use the table is not queried, and the pair stands for "not found".
        const auto [existe, dono] =
            mCenarioAtual.empty() ? std::pair<bool, long>{false, 0} : ExisteCenario(mCenarioAtual);
        if (!existe) {
            novo();
        } else if (dono == gCodUsuario) {
            if (MostraPergunta("Deseja substituir o cenário atual?") == vbYes)
                GravaCenario(false, mCenarioAtual);
            else
                novo();
        } else if (MostraPergunta("Este cenário não pode ser alterado porque pertence a outro usuário.\r\n"
                                  "Deseja Criar um cenário novo?") == vbYes) {
            novo();
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
}

// Writes the cube's present layout, either as a new row owned by the current user or over the row
// of mCenarioAtual. An update changes the bytes alone and leaves owner and date as they were; it
// looks for mCenarioAtual, so its caller passes that same name in nome.
void CUBOAPRESENTACAO::GravaCenario(bool novo, const std::string& nome)
{
    const std::string bytes = binario(ContourCubeX1->cubo().salvaLayout());
    if (novo) {
        ExecutaComando("INSERT INTO " + std::string(kTabela) +
                       " (NM_FRM, NM_CENARIO, CD_USU, DT_CAD, ARQUIVO_CENARIO) VALUES (" +
                       literal(mNomeFrmChamou) + ", " + literal(nome) + ", " + std::to_string(gCodUsuario) +
                       ", " + FormataDataSql(false, true) + ", " + bytes + ")");
    } else {
        const long long n = ExecutaComando(
            "UPDATE " + std::string(kTabela) + " SET ARQUIVO_CENARIO = " + bytes +
            " WHERE NM_CENARIO = " + literal(mCenarioAtual) + " AND NM_FRM = " + literal(mNomeFrmChamou));
        // No row updated means that the layout is gone from the table. The method leaves before
        // mCenarioAtual and the list are touched.
        if (n == 0) {
            MostraInconsistencia("Erro ao gravar cenário.");
            return;
        }
    }
    mCenarioAtual = nome;
    ListaCenarios();
}

// Applies the stored layout, adds the descriptors it lacks and puts the present rows back, in that
// order. mCenarioAtual must already name the layout. On failure the user gets one message whatever
// the cause, and the window is hidden, since the cube may be left half changed.
void CUBOAPRESENTACAO::CarregaCenario()
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    try {
        db::Recordset rs = AbreConsulta("SELECT ARQUIVO_CENARIO FROM " + std::string(kTabela) +
                                        " WHERE NM_CENARIO = " + literal(mCenarioAtual) +
                                        " AND NM_FRM = " + literal(mNomeFrmChamou));
        if (rs.eof()) throw ErroSistema(3021, "No layout of that name", kNome);
        const db::Valor v = rs["ARQUIVO_CENARIO"].valor();
        // A null or text value is refused here, while the cube is still untouched.
        if (v.tipo() != db::TipoValor::Binario)
            throw ErroSistema(cubo::kErroCubo, "This is no cube layout", kNome);
        // The cube and its rows as they are now, to take the rows back after the rebuild.
        const std::vector<unsigned char> copia = c.salva();
        // The cube stays inactive while its layout, fields and rows are replaced, and is made
        // active again only when all three are in place.
        c.defineAtivo(false);
        c.aplicaLayout(v.binario());
        ReconstroiCubo();
        c.recarregaDados(copia);
        c.defineAtivo(true);
        MontaFatosEstaticos();
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception&) {
        MostraInconsistencia(
            "Não foi possível carregar o cenário.\r\n"
            "O cenário selecionado não foi criado para este relatório ou houve mudanças no layout.\r\n"
            "Tente novamente no relatório correto ou exclua e recrie o cenário.");
        hide();
    }
}

bool CUBOAPRESENTACAO::IgnoraGrupoCompras(const std::string& Descricao, const std::string& Campo) const
{
    return Campo == "DS_ARV_MERC_GRP_COMPRA" && Descricao == "GrupoDeCompras" &&
           mNomeFrmChamou.find("PDV_RESUMO_FILIAL") != std::string::npos;
}

// Tells whether a descriptor needs no building, so true also covers a blank descriptor and the one
// that IgnoraGrupoCompras leaves out. Types 1 and 2 are sought among the dimensions by Descricao,
// type 5 among the calculated facts by Campo, and other types among the facts by Descricao.
bool CUBOAPRESENTACAO::ExisteNoCubo(const std::string& Descricao, const std::string& Campo, long Tipo)
{
    if (Apara(Descricao).empty() && Apara(Campo).empty()) return true;
    if (IgnoraGrupoCompras(Descricao, Campo)) return true;
    const cubo::Cubo& c = ContourCubeX1->cubo();
    if (Tipo == 1 || Tipo == 2) {
        for (const cubo::Dimensao& d : c.dimensoes())
            if (Apara(d.nome) == Apara(Descricao)) return true;
        return false;
    }
    for (const cubo::Fato& f : c.fatos()) {
        if (Tipo == 5) {
            if (f.calculado && Apara(f.nome) == Apara(Campo)) return true;
        } else if (Apara(f.nome) == Apara(Descricao)) {
            return true;
        }
    }
    return false;
}

// Goes through mCampos in order and builds what the applied layout lacks, clearing leftovers
// first. It runs between aplicaLayout and recarregaDados, so that the fields exist when the rows
// return.
void CUBOAPRESENTACAO::ReconstroiCubo()
{
    cubo::Cubo& c = ContourCubeX1->cubo();
    for (const CampoCubo& campo : mCampos) {
        if (ExisteNoCubo(campo.Descricao, campo.Campo, campo.Tipo)) continue;
        limpaRestos(c, campo);
        // ConstroiDescritor works on a copy, so nothing it changes reaches mCampos.
        CampoCubo k = campo;
        if (campo.Tipo == 2) {
            // The rebuild adds the date parts from the year down, and selects no view dimension.
            c.adicionaDimensao(campo.Descricao, campo.Campo, 0,
                               campo.Visivel != 0 ? cubo::kDimSemEixo : cubo::kDimOculta);
            // The parts refer to the date dimension by its name, so it must be added first. A
            // Descricao of "Data" gives AnoData, TrimestreData, MesData and DiaSemanaData.
            c.adicionaParteData("Ano" + campo.Descricao, campo.Descricao, cubo::kParteAno, cubo::kDimSemEixo);
            c.adicionaParteData("Trimestre" + campo.Descricao, campo.Descricao, cubo::kParteTrimestre,
                                cubo::kDimSemEixo);
            c.adicionaParteData("Mes" + campo.Descricao, campo.Descricao, cubo::kParteMes, cubo::kDimSemEixo);
            c.adicionaParteData("DiaSemana" + campo.Descricao, campo.Descricao, cubo::kParteDiaSemana,
                                cubo::kDimSemEixo);
        } else if (campo.Tipo == 4 && campo.TipoCalculo == 5) {
            ConstroiDescritor(c, k);
            // The expression is set after the build because the fact must exist first. A Campo of
            // "VL" gives "(VL/ CBQTDE_COUNT )".
            c.fato(campo.Descricao).expressao = "(" + campo.Campo + "/ CBQTDE_COUNT )";
        } else {
            ConstroiDescritor(c, k);
            // Two decimal places give the format "##0.00"; with none, the format from the build
            // stays.
            if (campo.Tipo == 3 && campo.CasasDecimais > 0)
                c.fato(campo.Descricao).formato = "##0." + std::string(campo.CasasDecimais, '0');
        }
        PassoPercentual(c, campo);
    }
}

void CUBOAPRESENTACAO::Grid_Cenarios_DblClick()
{
    const std::string nome = nomeLinhaAtual();
    // Choosing the layout already in use skips the reload and goes straight to the close below.
    if (nome != mCenarioAtual) {
        setEnabled(false);
        // The load takes its descriptors from the global list, so this window's own are put there
        // first.
        gCamposCubo = mCampos;
        CarregaApresentacao(mNomeFrmChamou, nullptr, "", mDsHeader, "", nome);
        LBL_CENARIO->setText(QString::fromStdString("Cenário: " + nome));
        LBL_CENARIO->adjustSize();
        setEnabled(true);
    }
    CMD_FECHA_PFORM_Click();
}

void CUBOAPRESENTACAO::Grid_Cenarios_MouseDown(int botao)
{
    if (botao != 2) return;
    // The name read here serves the menu text; the command reads the selected row again when it
    // runs.
    const std::string nome = nomeLinhaAtual();
    if (Apara(nome).empty()) return;
    const int comando = UI().mostraMenu({{1, "Apagar cenário: " + nome}});
    UI().processaEventos();
    ExecutaMenuCenarios(comando);
}

void CUBOAPRESENTACAO::ExecutaMenuCenarios(int comando)
{
    if (comando != 1) return;
    try {
        ExcluiCenario(nomeLinhaAtual(), mNomeFrmChamou);
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const std::exception& e) {
        trataErro(e);
    }
    // The list is read again after a handled error too, so the grid shows what the table really
    // holds.
    ListaCenarios();
}

void CUBOAPRESENTACAO::ExcluiCenario(const std::string& nome, const std::string& form)
{
    // Only the owner's row goes: another user's layout stays.
    gSqlCondicao = "NM_CENARIO = " + literal(nome) + " AND NM_FRM = " + literal(form) +
                   " AND CD_USU = " + std::to_string(gCodUsuario);
    ExcluiRegistro(kTabela, gSqlCondicao);
}

} // namespace ambrel
