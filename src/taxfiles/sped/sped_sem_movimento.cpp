// The fixed body of a SPED file without movement.
#include "taxfiles/sped/sped_sem_movimento.h"

#include "data/datas.h"
#include "platform/erro.h"
#include "taxfiles/sped/block0/versao_leiaute.h"

#include <initializer_list>

namespace ambrel::fiscal {

namespace {

// Writes the rest of a SPED file without movement: each block as an opener and closer, with a
// minimal body where one is due, then block 9. GeraArquivo_Sped_SemMovimento sends lines through
// escreve or directly through escreveLinha, and an optional part, when given, replaces or adds
// lines at its own place in the order. The counts come from the open ArquivoFiscal, so each closer
// is written after its block's lines and Lista9900SemMovimento runs near the end.
void escreve(ContextoGeracao& g, const char* registro, std::initializer_list<const char*> campos)
{
    Registro r(registro);
    for (const char* c : campos)
        r.campo(c);
    escreveLinha(g, r);
}

} // namespace

// The order here is fixed by hand and differs from the order of writing, for example B001 comes
// after 9999. A register added to the body must be added here too.
std::vector<Linha9900> Lista9900SemMovimento(const ArquivoFiscal& arquivo, std::string_view codVersao,
                                             bool blocoK)
{
    std::vector<Linha9900> lista;
    auto lista_ = [&](std::initializer_list<const char*> registros) {
        for (const char* r : registros)
            lista.push_back({r, static_cast<int32_t>(arquivo.qtdRegistro(r))});
    };
    // the registers of the parts, listed only when written
    auto seHouver = [&](std::initializer_list<const char*> registros) {
        for (const char* r : registros)
            if (arquivo.qtdRegistro(r) > 0) lista_({r});
    };
    lista_({"0000", "0001", "0005", "0100"});
    seHouver({"0190", "0200", "0205", "0220", "0221"});
    lista_({"0990", "1001"});
    if (versaoTem1010(codVersao)) lista_({"1010"});
    lista_({"1990", "9001"});
    lista.push_back({"9990", 1});
    lista.push_back({"9999", 1});
    // This test and those on 1010, K010 and blocoK repeat the conditions of the body and must
    // change with them. At version 12 B001 is neither written nor listed; at 13 it is both.
    if (numeroVersao(codVersao) > 12) lista_({"B001", "B990"});
    lista_({"C001", "C990", "D001", "D990", "E001", "E100", "E110"});
    seHouver({"E111", "E112", "E116"});
    lista_({"E990", "G001", "G990", "H001", "H005"});
    seHouver({"H010", "H020"});
    lista_({"H990", "K001"});
    if (blocoK) {
        if (versaoTemK010(codVersao)) lista_({"K010"});
        lista_({"K100"});
    }
    lista_({"K990"});
    return lista;
}

void GeraArquivo_Sped_SemMovimento(ContextoGeracao& g, const OpcoesGeracao& opcoes,
                                   const PartesSemMovimento& partes)
{
    // Both dates are read before any line is written, so a bad period stops the run with the body
    // not begun.
    const DataHora inicio = LeData(opcoes.MSK_DT1);
    const DataHora fim = LeData(opcoes.MSK_DT2);
    const int versao = numeroVersao(g.mCodVersao);
    if (!g.mNumArquivo)
        throw ErroSistema(kErroArquivoNaoAberto, "Nenhum arquivo aberto para o arquivo sem movimento",
                          "GeraArquivo_Sped_SemMovimento");
    ArquivoFiscal& arquivo = *g.mNumArquivo;

    // Block 0 closes over what was written before it: 0000, 0001, 0005 and, when there is one, 0100,
    // and the inventory's items.
    if (partes.itens) partes.itens();
    escreveLinha(g, Registro("0990").campoCodigo(arquivo.qtdBloco('0') + 1, "0"));
    if (versao > 12) {
        // Indicator 1 opens a block without data, 0 one with data. The closer of an empty block
        // says 2: the opener and itself.
        escreve(g, "B001", {"1"});
        escreve(g, "B990", {"2"});
    }
    escreve(g, "C001", {"1"});
    escreve(g, "C990", {"2"});
    escreve(g, "D001", {"1"});
    escreve(g, "D990", {"2"});
    if (partes.apuracao) {
        partes.apuracao();
    } else {
        escreve(g, "E001", {"0"});
        escreveLinha(g, Registro("E100").campoData(inicio).campoData(fim));
        Registro e110("E110");
        // E110 has 14 value fields after its code, all zero here.
        for (int i = 0; i < 14; ++i)
            e110.campo("0");
        escreveLinha(g, e110);
    }
    // The closer adds itself: E001, E100 and E110 give 3 + 1 = 4. The temporary string lives until
    // the statement ends, so the pointer holds while the line is written.
    escreve(g, "E990", {std::to_string(arquivo.qtdBloco('E') + 1).c_str()});
    escreve(g, "G001", {"1"});
    escreve(g, "G990", {"2"});
    if (partes.inventario) {
        partes.inventario();
    } else {
        escreve(g, "H001", {"1"});
        escreve(g, "H990", {"2"});
    }
    if (opcoes.CHK_BLOCO_K) {
        escreve(g, "K001", {"0"});
        // from layout 017 an open block K carries K010
        if (versaoTemK010(g.mCodVersao)) escreve(g, "K010", {"0"});
        escreveLinha(g, Registro("K100").campoData(inicio).campoData(fim));
        // With K001, K010 and K100 in the file this gives 4, without K010 it gives 3.
        escreve(g, "K990", {std::to_string(arquivo.qtdBloco('K') + 1).c_str()});
    } else {
        escreve(g, "K001", {"1"});
        escreve(g, "K990", {"2"});
    }
    // Block 1 has its 1010 from layout 006 on; before it the block is empty.
    if (versaoTem1010(g.mCodVersao)) {
        escreve(g, "1001", {"0"});
        Registro r1010("1010");
        // The number of fields depends on the layout, and each is answered "N".
        for (int i = 0, n = camposRegistro1010(g.mCodVersao); i < n; ++i)
            r1010.campo("N");
        escreveLinha(g, r1010);
        escreve(g, "1990", {"3"});
    } else {
        escreve(g, "1001", {"1"});
        escreve(g, "1990", {"2"});
    }

    // Block 9's list is taken after 9001 is written, so the file's own count of 9001 is in it.
    escreve(g, "9001", {"0"});
    EscreveLinhas9900(g, Lista9900SemMovimento(arquivo, g.mCodVersao, opcoes.CHK_BLOCO_K));
    GeraReg_Sped_9999_Encerramento(g);
}

} // namespace ambrel::fiscal
