// Block 9: the 9900 list of a complete file with its version conditions, and the closing lines.
#include "taxfiles/sped/bloco9.h"

#include "platform/erro.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

#include <initializer_list>
#include <limits>

namespace ambrel::fiscal {

namespace {

// Builds the trailer of the SPED file: a list of registers with their counts, then the lines that
// carry it and the file's line total. Lista gathers the entries in call order, either with a
// literal count or with the context's counter as it stands at that moment. So the other blocks
// must be written before Lista9900 runs, and 9999 must be written last.
class Lista {
  public:
    explicit Lista(const ContextoGeracao& g) : g_(g) {}
    // Registers listed with the literal count `qtd`.
    void fixos(std::initializer_list<const char*> registros, int32_t qtd)
    {
        for (const char* r : registros)
            linhas.push_back({r, qtd});
    }
    // Registers listed with their counters.
    void contados(std::initializer_list<const char*> registros)
    {
        // The counter is copied here, so lines written later do not change an entry.
        for (const char* r : registros)
            linhas.push_back({r, g_.qtdReg(r)});
    }
    std::vector<Linha9900> linhas;

  private:
    const ContextoGeracao& g_;
};

} // namespace

ContagemBloco9 ContaBloco9(std::size_t linhasListadas)
{
    // The highest result is listed + 4, so 2147483643 entries still fit, giving 2147483647. The
    // test is made on size_t, before the cast could narrow the value.
    if (linhasListadas > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() - 4))
        throw ErroSistema(kErroEstouro, "Estouro de capacidade na contagem do bloco 9", "ContaBloco9");
    ContagemBloco9 c;
    // With 90 listed entries this gives 91, and 9990 gets 94: 9001, 91 lines of 9900, 9990 and
    // 9999.
    c.qtd9900 = static_cast<int32_t>(linhasListadas) + 1;
    c.qtd9990 = c.qtd9900 + 3;
    return c;
}

std::vector<Linha9900> Lista9900(const ContextoGeracao& g)
{
    const std::string& v = g.mCodVersao;
    Lista l(g);
    l.fixos({"0000", "0005"}, 1);
    l.contados(
        {"0015", "0100", "0150", "0175", "0190", "0200", "0205", "0220", "0221", "0400", "0450", "0460"});
    if (versaoTemBlocoB(v)) {
        l.fixos({"B001"}, 1);
        l.contados({"B020", "B025", "B030", "B035", "B440"});
        l.fixos({"B990"}, 1);
    }
    l.fixos({"C001"}, 1);
    l.contados({"C100"});
    if (versaoTemDifal(v)) l.contados({"C101"});
    l.fixos({"C105"}, 0);
    l.contados({"C110", "C111", "C112", "C114", "C170", "C173", "C180", "C181", "C185", "C186", "C190"});
    if (versaoTemC191(v)) l.contados({"C191"});
    // C195's counter decides for both registers: without any C195, C197 is not listed either.
    if (g.qtdReg("C195") > 0) l.contados({"C195", "C197"});
    l.contados({"C300", "C310", "C320", "C321"});
    l.contados({"C400", "C405", "C410", "C420", "C425", "C460", "C470", "C490"});
    l.contados({"C500", "C510", "C590", "C800", "C850"});
    l.contados({"D100", "D190", "D500", "D590"});
    l.fixos({"E001", "E990", "E100"}, 1);
    l.contados({"E110", "E111", "E112", "E116", "E200", "E210", "E250"});
    if (versaoTemDifal(v)) l.contados({"E300", "E310", "E311", "E316"});
    l.fixos({"H001"}, 1);
    l.contados({"H005", "H010", "H020", "H030"});
    l.fixos({"9001", "0001", "0990", "C990", "D001", "D990", "G001", "G990", "H990"}, 1);
    if (versaoTemBlocoK(v)) {
        l.fixos({"K001"}, 1);
        // Depends on the version alone, so K010 is listed even when block K had no stock and wrote
        // none.
        if (versaoTemK010(v)) l.contados({"K010"});
        if (g.qtdReg("K100") > 0) l.contados({"K100", "K200"});
        l.fixos({"K990"}, 1);
    }
    l.fixos({"1001"}, 1);
    if (versaoTem1010(v)) l.fixos({"1010"}, 1);
    l.fixos({"1990"}, 1);
    if (versaoTem1600(v)) l.contados({"1600"});
    if (versaoTem1601(v)) l.contados({"1601"});
    // Literal counts, because these two lines are written only after the list is built. 9900 is
    // left out because EscreveLinhas9900 adds its line.
    l.fixos({"9990", "9999"}, 1);
    l.contados({"1250", "1255"});
    return l.linhas;
}

void EscreveLinhas9900(ContextoGeracao& g, const std::vector<Linha9900>& lista)
{
    // Counted before the first write, so an overflow stops with no 9900 line written.
    ContagemBloco9 c = ContaBloco9(lista.size());
    for (const Linha9900& l : lista)
        escreveLinha(g, Registro("9900").campo(l.registro).campoCodigo(l.qtd, "0"));
    escreveLinha(g, Registro("9900").campo("9900").campoCodigo(c.qtd9900, "0"));
    escreveLinha(g, Registro("9990").campoCodigo(c.qtd9990, "0"));
}

void GeraReg_Sped_9900_Totalizadores(ContextoGeracao& g)
{
    escreveLinha(g, Registro("9001").campo("0"));
    EscreveLinhas9900(g, Lista9900(g));
}

void GeraReg_Sped_9999_Encerramento(ContextoGeracao& g)
{
    if (!g.mNumArquivo)
        throw ErroSistema(kErroArquivoNaoAberto, "Nenhum arquivo aberto para o registro 9999",
                          "GeraReg_Sped_9999_Encerramento");
    // The + 1 is the 9999 line itself, not yet written at this point.
    long total = g.mNumArquivo->totalLinhas() + 1;
    escreveLinha(g, Registro("9999").campoCodigo(total, "0"));
}

} // namespace ambrel::fiscal
