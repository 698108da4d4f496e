// The electronic book's block 9 and the fixed body of a file without movement.
//
// Every count is what the open file holds: a register not written is listed with 0, and the closers
// count the lines really written (a file without an accountant has neither 0100 nor 0125).
#include "taxfiles/livro/blocos_livro.h"

#include "data/datas.h"
#include "taxfiles/livro/bloco0_livro.h"
#include "taxfiles/livro/datas_periodo_livro.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/bloco9.h"

#include <initializer_list>

namespace ambrel::fiscal {

namespace {

void lista(const ContextoGeracao& g, std::vector<Linha9900Livro>& v, std::initializer_list<const char*> regs)
{
    for (const char* r : regs)
        v.push_back({r, QtdRegLivro(g, r)});
}

void escreveLista(ContextoGeracao& g, const std::vector<Linha9900Livro>& v)
{
    for (const Linha9900Livro& l : v)
        escreveLinha(g, Registro("9900").campo(l.registro).campoCodigo(l.qtd, "0"));
    // 9001, the 9900 lines, 9990 itself and the 9999 line that follows
    LinhaLivro(g, "9990", {std::to_string(QtdBlocoLivro(g, '9') + 2)});
}

} // namespace

std::vector<Linha9900Livro> Lista9900Livro(const ContextoGeracao& g)
{
    std::vector<Linha9900Livro> v;
    lista(g, v,
          {"0000", "0001", "0005", "0100", "0125", "0150", "0175", "0200", "0400", "0450", "0990", "A001"});
    if (QtdBlocoLivro(g, 'A') != 2) {
        if (QtdRegLivro(g, "A020") >= 1) lista(g, v, {"A020", "A200"});
        if (QtdRegLivro(g, "A350") >= 1) lista(g, v, {"A350", "A360"});
    }
    lista(g, v, {"A990", "B001"});
    // The fixed block B (no service-tax content) holds B001, B400, B470 and B990 only.
    if (QtdBlocoLivro(g, 'B') == 4 && QtdRegLivro(g, "B470") == 1) {
        lista(g, v, {"B400", "B470"});
    } else {
        lista(g, v, {"B020", "B025", "B030", "B035"});
        if (QtdRegLivro(g, "B040") >= 1) lista(g, v, {"B040", "B045"});
        if (QtdRegLivro(g, "B050") > 0) lista(g, v, {"B050", "B055"});
        lista(g, v, {"B400", "B420", "B430"});
        if (QtdRegLivro(g, "B440") >= 1) lista(g, v, {"B440"});
        lista(g, v, {"B470", "B480"});
        if (QtdRegLivro(g, "B490") >= 1) lista(g, v, {"B490"});
    }
    lista(g, v, {"B990", "C001", "C020", "C030", "C035", "C050", "C300", "C305", "C600", "C605", "C700",
                 "C750", "C990", "D001", "D990", "E001", "E020", "E025", "E060", "E065", "E080", "E085",
                 "E100", "E105", "E300", "E310", "E320", "E330", "E340", "E360", "E365"});
    v.push_back({"E500", 0});
    lista(g, v, {"E510"});
    v.push_back({"E530", 0});
    lista(g, v, {"E990", "H001", "H020", "H025", "H990", "8001", "8990"});
    return v;
}

void GeraReg_Livro_9900_Totalizadores(ContextoGeracao& g)
{
    // The list is taken before block 9 starts: it names no register of block 9.
    const std::vector<Linha9900Livro> v = Lista9900Livro(g);
    LinhaLivro(g, "9001", {"0"});
    escreveLista(g, v);
}

void GeraArquivo_Livro_SemMovimento(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                    TelaGeracao& tela)
{
    const std::string dt1 = DataLivro(o.MSK_DT1);
    const std::string dt2 = DataLivro(o.MSK_DT2);
    // A month without documents may still hold an inventory and a saved apuração (a credit carried
    // from the month before): the book states them as the book with movement does.
    const std::vector<ItemInventarioLivro> inventario =
        o.CHK_INVENT ? LeItensInventarioLivro(filiais, g.mDataInventario) : std::vector<ItemInventarioLivro>();
    const bool apuracao = ExisteApuracaoLivro(o, filiais);
    if (apuracao) {
        ExigeApuracaoLivro(o, filiais);
        ExigeApuracaoDoPeriodoLivro(o, filiais);
    }
    if (!inventario.empty()) GeraReg_Livro_0200_Inventario(g, filiais, tela);
    if (apuracao) GeraReg_Livro_0450_Informacao_Complementar(g, o, filiais, tela);
    FechaBlocoLivro(g, '0');
    BlocosAeBSemConteudo(g, dt1, dt2);
    LinhaLivro(g, "C001", {"1"});
    LinhaLivro(g, "C990", {"2"});
    LinhaLivro(g, "D001", {"1"});
    LinhaLivro(g, "D990", {"2"});
    if (apuracao) {
        LinhaLivro(g, "E001", {"0"});
        LinhaLivro(g, "E300", {dt1, dt2});
        GeraReg_Livro_E340_Ajustes(g, o, filiais, tela);
        GeraReg_Livro_E360_Apuracao(g, o, filiais, tela);
        FechaBlocoLivro(g, 'E');
    } else {
        LinhaLivro(g, "E001", {"1"});
        LinhaLivro(g, "E990", {"2"});
    }
    if (!inventario.empty()) {
        GeraReg_Livro_Bloco_H(g, inventario);
    } else {
        LinhaLivro(g, "H001", {"1"});
        LinhaLivro(g, "H020", {o.CHK_INVENT ? formataData(LeData(g.mDataInventario)) : "", ""});
        LinhaLivro(g, "H990", {"3"});
    }
    LinhaLivro(g, "8001", {"1", "DF"});
    LinhaLivro(g, "8990", {"2"});
    std::vector<Linha9900Livro> v;
    lista(g, v, {"0000", "0001", "0005", "0100", "0125"});
    if (!inventario.empty()) lista(g, v, {"0200"});
    if (apuracao) lista(g, v, {"0450"});
    lista(g, v, {"0990", "A001", "A990", "B001", "B400", "B470", "B990", "C001", "C050", "C990", "D001", "D990",
                 "E001"});
    if (apuracao) lista(g, v, {"E300", "E340", "E360"});
    lista(g, v, {"E990", "H001", "H020"});
    if (!inventario.empty()) lista(g, v, {"H025"});
    lista(g, v, {"H990", "8001", "8990"});
    LinhaLivro(g, "9001", {"0"});
    escreveLista(g, v);
    GeraReg_Sped_9999_Encerramento(g);
}

} // namespace ambrel::fiscal
