// The settlement engine's callers in the payables tests: titles of supplier 10 (branch 1), the
// classification setting, and builders of the settlement and cheque record sets.
#pragma once

#include "fixture_pagar.h"
#include "payables/engines/baixa_duplicatas.h"

namespace ambrel::teste {

// Seeds payable titles on top of the rows of kFixturePagar and turns plain Pagamento values into
// the record sets that GeraBaixaDuplicatas takes. A test runs this SQL once its database is up,
// builds the two sets with baixas and cheques, and hands both to baixa. The builders don't look at
// the seeded titles, so a test must pick keys and amounts that suit its case: title 13, for
// instance, owes 202, its 200 plus 2 of other expenses.
inline const char* kTitulosBaixa = R"SQL(
INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN) VALUES (1, 10, 'Fornecedor Dez de Brasília Comércio Ltda');
INSERT INTO PG_CRED (CD_EMP, CD_FILIAL, CD_PG_CRED, NR_DP, ANO, PARC, CD_FORN, NR_TIT, VLR_DP, VLR_DESP_OUTR,
                     SLD_DP, STS_DP) VALUES
  (1, 1, 10, 2400001, 2024, 1, 10, ' NF 55 ', 100, 0, 100, 0),
  (1, 1, 11, 2400002, 2024, 1, 10, 'NF 56', 50, 0, 50, 0),
  (1, 1, 12, 2400003, 2024, 2, 10, 'NF 57', 0.3, 0, 0.3, 0),
  (1, 1, 13, 2400004, 2024, 1, 10, 'NF 58', 200, 2, 202, 0);
INSERT INTO PG_CRED_IMPOSTO (CD_EMP, CD_FILIAL, CD_PG_CRED, CD_IMP, VLR_BASE, PERC_IMP, VLR_IMP) VALUES
  (1, 1, 10, 1, 100, 1.5, 1.5);
INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'CD_CLAS_LANC_BANCARIO_RECBTO_CONTAS_A_PAGAR', '8');
)SQL";

// Tests fill this by position, so the member order matters. An explicit {} skips the default
// written here and gives an empty-initialized Decimal, so {} for pgto would not mean 100.
struct Pagamento {
    long long titulo = 10;
    std::string data = "05/03/2024";
    Decimal pgto = Decimal(100), juros = Decimal(0), desc = Decimal(0), imp = Decimal(0), devo = Decimal(0);
    long long filial = 1, conta = 2;
};

inline db::Recordset baixas(const std::vector<Pagamento>& ps, bool autenticacao = false)
{
    db::Recordset rs;
    for (const char* n : {"Cd_Filial", "Cd_Pg_Cred"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Dt_Pagto", db::TipoCampo::DataHora);
    // Cd_Dp_Lanc is declared but no row below sets it.
    for (const char* n : {"Vlr_Pgto", "Vlr_Juros", "Vlr_Desc", "Vlr_Imp", "Vlr_Devo", "Cd_Hist", "Cd_Doc",
                          "Cd_Cnt", "Cd_Dp_Lanc"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Hist", db::TipoCampo::Texto, 150);
    // The column exists only on request, so both shapes of the set can be tried.
    if (autenticacao) rs.acrescentaCampo("AUTENTICACAO", db::TipoCampo::Texto, 100);
    rs.abre();
    for (const auto& p : ps) {
        rs.addNew();
        rs["Cd_Filial"] = db::Valor(p.filial);
        rs["Cd_Pg_Cred"] = db::Valor(p.titulo);
        // The parse result is dereferenced unchecked, so data must be a valid dd/mm/yyyy date.
        rs["Dt_Pagto"] = db::Valor(*DataHora::deTextoBr(p.data));
        rs["Vlr_Pgto"] = db::Valor(p.pgto);
        rs["Vlr_Juros"] = db::Valor(p.juros);
        rs["Vlr_Desc"] = db::Valor(p.desc);
        rs["Vlr_Imp"] = db::Valor(p.imp);
        rs["Vlr_Devo"] = db::Valor(p.devo);
        rs["Cd_Hist"] = db::Valor(7LL);
        rs["Cd_Doc"] = db::Valor(1LL);
        rs["Cd_Cnt"] = db::Valor(p.conta);
        rs["Hist"] = db::Valor(std::string("do chamador"));
        if (autenticacao) rs["AUTENTICACAO"] = db::Valor(std::string("AUT-1"));
        rs.update();
    }
    return rs;
}

// Without a cheque the set is still open with all its columns, just with no rows.
inline db::Recordset cheques(bool comCheque = false)
{
    db::Recordset rs;
    for (const char* n : {"Cd_Filial", "Nr_Chq", "Ano_Chq", "Cd_Cnt", "Vlr_Chq"})
        rs.acrescentaCampo(n, db::TipoCampo::Decimal);
    rs.acrescentaCampo("Serie_Chq", db::TipoCampo::Texto, 15);
    for (const char* n : {"Dt_Pagto", "Dt_Vencto_Chq", "DT_COMP_CHQ"})
        rs.acrescentaCampo(n, db::TipoCampo::DataHora);
    rs.abre();
    if (comCheque) {
        rs.addNew();
        rs["Cd_Filial"] = db::Valor(1LL);
        rs["Nr_Chq"] = db::Valor(123LL);
        rs["Serie_Chq"] = db::Valor(std::string("A"));
        rs["Ano_Chq"] = db::Valor(2024LL);
        rs["Cd_Cnt"] = db::Valor(2LL);
        rs["Dt_Pagto"] = db::Valor(DataHora{2024, 3, 5});
        // Fixed, not summed from the payments: a test paying 50 and 100 still gets a cheque of
        // 300.
        rs["Vlr_Chq"] = db::Valor(Decimal(300));
        rs["DT_COMP_CHQ"] = db::Valor(DataHora{2024, 3, 8});
        rs.update();
    }
    return rs;
}

// Opens no transaction, so the caller must begin one and commit or roll back on the result.
inline bool baixa(db::Recordset& b, db::Recordset& c, int tipo, const std::string& lote = "", int cnab = 0)
{
    return GeraBaixaDuplicatas(b, c, 1, 0, tipo, lote, cnab);
}

} // namespace ambrel::teste
