// Branch headings and file copy.
#include "data/cabecalho_filial.h"

#include <cstdio>
#include <filesystem>

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/texto.h"
#include "data/versao.h"

namespace ambrel {

namespace {
// Places the characters of `valor` into the "&" positions of `mascara` from the right; an unfilled
// position shows nothing.
std::string mascaraDireita(const std::string& valor, const std::string& mascara)
{
    // Filled from the right, so a short value lines up with the end of the mask: "12" in
    // "&&.&&&.&&&/&&&&-&&" gives "../-12", the literals staying even where the characters have run
    // out.
    std::string r;
    int v = static_cast<int>(valor.size()) - 1;
    for (int i = static_cast<int>(mascara.size()) - 1; i >= 0; --i) {
        char m = mascara[static_cast<size_t>(i)];
        if (m != '&') {
            r.insert(r.begin(), m);
        } else if (v >= 0) {
            r.insert(r.begin(), valor[static_cast<size_t>(v--)]);
        }
    }
    // `v` + 1 characters are still unplaced here; when the mask took them all `v` is -1 and the
    // prefix is empty.
    return valor.substr(0, static_cast<size_t>(v + 1)) + r; // characters beyond the mask go first
}

} // namespace

std::string MontaCabecalhoFilial(uint8_t tipo, int32_t filial, const std::string& prefixoCnpj)
{
    // The query is built in shared globals, so a call overwrites the fields, table and condition a
    // caller had left in them.
    gSqlCampos = "PRC_FILIAL.RZ_FILIAL,PRC_FILIAL.NM_FANT,PRC_FILIAL.TEL,PRC_FILIAL.CD_FILIAL,"
                 "PRC_FILIAL.END_FILILAL,PRC_FILIAL.CGC";
    gSqlTabela = "PRC_FILIAL";
    gSqlCondicao = "PRC_FILIAL.CD_EMP=" + std::to_string(gCodEmpresa);
    // A non-blank prefix makes `filial` irrelevant, but the search stays within the current
    // company.
    if (Apara(prefixoCnpj).empty()) {
        gSqlCondicao += " AND PRC_FILIAL.CD_FILIAL=" + std::to_string(filial == 0 ? gCodFilial : filial);
    } else {
        std::string like = prefixoCnpj;
        std::string escapado;
        for (char c : like) {
            // Brackets make a LIKE wildcard literal in the SQL Server manner, so the prefix "1_2"
            // is sent as "1[_]2%" and only the final % is open.
            if (c == '%' || c == '_' || c == '[')
                escapado += '[', escapado += c, escapado += ']';
            else
                escapado += c;
        }
        gSqlCondicao += " AND PRC_FILIAL.CGC LIKE " + TextoSql(escapado + "%");
    }
    db::Recordset rs;
    if (!AbreRecordset(rs, gSqlTabela, gSqlCampos, gSqlCondicao)) return {};
    // A null column reads as empty text, so the fixed separators still appear: without a
    // telephone, kind 0 ends in " - FONE: ".
    auto txt = [&](const char* c) { return rs.campo(c).textoOu(""); };
    switch (tipo) {
    case 0:
        return txt("RZ_FILIAL") + " - FONE: " + txt("TEL");
    case 3:
        return txt("RZ_FILIAL");
    case 5: {
        // Pads to at least three digits: branch 7 gives "007", while 1234 is kept whole.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%03lld", rs.campo("CD_FILIAL").inteiroOu(0));
        return std::string(buf) + " - " + txt("RZ_FILIAL");
    }
    case 7:
        return txt("NM_FANT") + " - " + txt("END_FILILAL");
    case 8: // a null CNPJ gives nothing after the dash, not the mask's bare points
        return txt("NM_FANT") + " - " +
               (rs.campo("CGC").nulo() ? std::string() : mascaraDireita(txt("CGC"), "&&.&&&.&&&/&&&&-&&"));
    case 9:
        return txt("RZ_FILIAL") + " - " + txt("CGC");
    case 10:
        return txt("CGC");
    default:
        return txt("NM_FANT");
    }
}

void CopiaArquivos(const std::string& origem, const std::string& destino)
{
    // With an error code the copy reports failure without throwing, and the box shows only the
    // system's error number.
    std::error_code ec;
    std::filesystem::copy_file(origem, destino, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        CaixaMensagem c;
        c.titulo = TextoVersao();
        c.texto = std::to_string(ec.value());
        c.icone = Icone::Critico;
        UI().mostraCaixa(c);
    }
}

} // namespace ambrel
