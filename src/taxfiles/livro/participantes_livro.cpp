// The electronic book's participants 0150 and 0175.
//
// Invariant: every participant a written line names is declared here, once, and no other. A service
// document names its participant in B020 when its header has a tax base and in A020 when an item has
// one, so a service participant is declared when either base is above 0.
// One pair per participant code in a file. The rows come ordered by code and, within a
// code, by source (entries, exits, service entries, service exits, the fiscal entries' entries and
// exits) and then by their columns, so the
// row that gives a code's lines is always the first one of the first source that has it.
#include "taxfiles/livro/bloco0_livro.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "taxfiles/livro/linha_livro.h"
#include "taxfiles/sped/block0/filtros_sql.h"
#include "taxfiles/sped/block0/uniao_filiais.h"

namespace ambrel::fiscal {

namespace {

// The columns of a source, after its SELECT DISTINCT.
std::string colunas(int ordem)
{
    const std::string c = Concat();
    return "CAST(TIPO_PART AS VARCHAR) " + c +
           " CAST(COD_PART AS VARCHAR) AS COD_PART_LIVRO, ISNULL(NOME_PART, '') AS NOME_PART,"
           " ISNULL(CGC_CPF, '') AS CGC_CPF, ISNULL(INSC_EST, '') AS INSC_EST,"
           " ISNULL(COD_IBGE, '') AS COD_IBGE, ISNULL(ENDERECO, '') AS ENDERECO,"
           " ISNULL(BAIRRO, '') AS BAIRRO, ISNULL(NUMERO, '') AS NUMERO, CD_PAIS,"
           " ISNULL(UF, '') AS UF, ISNULL(CEP, '') AS CEP, ISNULL(TEL, '') AS TEL, " +
           std::to_string(ordem) + " AS ORDEM_FONTE";
}

// Each source reads each branch's month in a part of its own.
std::string fonte(const OpcoesGeracao& o, const std::string& filiais, const char* visao, bool servicos,
                  int ordem)
{
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return colunas(ordem) + " FROM " + visao + FiltroNotasLivro(o, FiliaisSql(f)) +
                   " AND STS_NF = 0" +
                   (servicos ? " AND TP_MOV = 32 AND (VLR_BASE_ICMS > 0 OR VLR_BASE_ICMS_CAB > 0)"
                             : " AND TP_MOV <> 32");
        },
        FormaFiliais().distintas());
}

// The fiscal entries (E020, E100) take their invoices by their own dates, the exits' issue and the
// entries' entry date, which the views' DT_ENT_SAI may place in another month (a sale issued on the
// last day that leaves on the next): their participants are read from the views' rows of those
// invoices, so that every COD_PART of the book is declared.
std::string fonteLancamentos(const OpcoesGeracao& o, const std::string& filiais, const char* visao,
                             const char* tabela, const char* numero, const char* data, int ordem)
{
    const std::string t(tabela);
    return UniaoFiliaisSql(
        filiais,
        [&](const std::string& f) {
            return colunas(ordem) + " FROM (SELECT " + t + ".CD_EMP AS LANC_EMP, " + t +
                   ".CD_FILIAL AS LANC_FILIAL, " + t + "." + numero + " AS LANC_DOC FROM " + t + " WHERE " +
                   t + ".CD_EMP = " + std::to_string(gCodEmpresa) + " AND " + t + ".CD_FILIAL IN (" +
                   FiliaisSql(f) + ") AND " + PeriodoSql(t + "." + data, o) + ") L INNER JOIN " + visao +
                   " ON " + visao + ".CD_EMP = L.LANC_EMP AND " + visao + ".CD_FILIAL = L.LANC_FILIAL AND " +
                   visao + ".CD_DOC = L.LANC_DOC WHERE " + visao + ".STS_NF = 0 AND " + visao +
                   ".TP_MOV <> 32";
        },
        FormaFiliais().distintas());
}

} // namespace

Registro RegistroLivro0150(const ParticipanteLivro& p)
{
    // A participant abroad has no CNPJ, CPF, state registration or Brazilian municipality.
    const bool brasil = p.CD_PAIS == kPaisBrasil;
    const std::string doc = brasil ? formataDigitos(p.CGC_CPF) : std::string();
    const std::string ie = brasil ? formataDigitos(p.INSC_EST) : std::string();
    Registro r("0150");
    r.campo(p.COD_PART_LIVRO)
        .campo(Texto(p.NOME_PART).aparado().cortado(120))
        .campo(formataPais(p.CD_PAIS))
        .campo(doc.size() == 14 ? doc : "")
        .campo(doc.size() == 11 ? doc : "")
        .campoVazio()
        .campoVazio()
        .campo(p.UF)
        .campo(ie.empty() ? ie : formataCodigo(ie, "00000000000000"))
        .campoVazio()
        .campo(brasil ? formataCodigo(p.COD_IBGE, "0000000") : std::string())
        .campoVazio()
        .campoVazio();
    return r;
}

Registro RegistroLivro0175(const ParticipanteLivro& p)
{
    const std::string cep = formataDigitos(p.CEP);
    const std::string bairro = Texto(p.BAIRRO).aparado().str();
    Registro r("0175");
    r.campo(cep.empty() ? "70000000" : cep)
        .campo(Texto(p.ENDERECO).aparado().cortado(60).aparado())
        .campo(Texto(p.NUMERO).aparado())
        .campoVazio()
        .campo(bairro.empty() ? "Centro" : bairro)
        .campoVazio()
        .campoVazio()
        .campoDigitos(p.TEL)
        .campoVazio();
    return r;
}

std::string SqlLivro0150(const OpcoesGeracao& o, std::string_view filiais)
{
    const std::string lista = FiliaisSql(filiais);
    const std::string s =
        FontesNotasLivro(o, [&](const char* visao, bool servicos, int ordem) {
            return fonte(o, lista, visao, servicos, ordem);
        }) +
        " UNION ALL " + fonteLancamentos(o, lista, "V_SPED_EST_NF_ENT", "EST_NF_ENT", "CD_NF", "DT_ENT", 5) +
        " UNION ALL " + fonteLancamentos(o, lista, "V_SPED_EST_NF_SAI", "EST_NF_SAI", "CD_NF", "DT_EMI_NF", 6);
    return "SELECT * FROM (" + s +
           ") P ORDER BY COD_PART_LIVRO, ORDEM_FONTE, NOME_PART, CGC_CPF, INSC_EST, COD_IBGE, ENDERECO, "
           "BAIRRO,"
           " NUMERO, UF, CEP, TEL, CD_PAIS";
}

void GeraReg_Livro_0150_Participantes(ContextoGeracao& g, const OpcoesGeracao& o, std::string_view filiais,
                                      TelaGeracao& tela)
{
    g.mRsParticipantesLivro.limpa();
    const std::string lista(filiais);
    tela.LBL_STATUS("Registro: Participantes - Pesquisando... Filial  " + lista);
    tela.zeraProgresso();
    db::Recordset rs = AbreConsulta(SqlLivro0150(o, filiais), true);
    if (!rs.eof()) {
        tela.iniciaProgresso(rs.recordCount());
        tela.LBL_STATUS("Registro: Participantes - Gerando... Filial  " + lista);
    }
    for (; !rs.eof(); rs.moveNext(), tela.avancaProgresso()) {
        ParticipanteLivro p;
        p.COD_PART_LIVRO = TextoExigido(rs, "COD_PART_LIVRO", "participante (TIPO_PART, COD_PART)");
        if (g.mRsParticipantesLivro.contem(p.COD_PART_LIVRO)) continue;
        p.NOME_PART = rs["NOME_PART"].texto();
        p.CGC_CPF = rs["CGC_CPF"].texto();
        p.INSC_EST = rs["INSC_EST"].texto();
        p.COD_IBGE = rs["COD_IBGE"].texto();
        p.ENDERECO = rs["ENDERECO"].texto();
        p.BAIRRO = rs["BAIRRO"].texto();
        p.NUMERO = rs["NUMERO"].texto();
        p.UF = rs["UF"].texto();
        p.CEP = rs["CEP"].texto();
        p.TEL = rs["TEL"].texto();
        p.CD_PAIS = PaisParticipante(rs["CD_PAIS"].inteiroOu(0));
        escreveLinha(g, RegistroLivro0150(p));
        escreveLinha(g, RegistroLivro0175(p));
        g.mRsParticipantesLivro.acrescenta(p.COD_PART_LIVRO, p.UF);
    }
    tela.zeraProgresso();
}

} // namespace ambrel::fiscal
