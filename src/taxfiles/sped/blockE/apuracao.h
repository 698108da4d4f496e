// SPED block E: ICMS (E100-E116), ICMS-ST (E200-E250) and DIFAL/FCP (E300-E316) apuração, written from
// the apuração the suite saved for the month of the period's first date.
//
// A file of a CNPJ group reads the saved rows of all its branches. The layout allows one E110 under
// E100, one E210 under an E200 and one E310 under an E300, so those rows are summed column by column:
// one E110 per file, one E200/E210 per state, one E300/E310 per state. Adjustments and obligations of
// every branch follow in a fixed order (branch and key; due date and code). A null value reads as 0.
//
// The query texts live in functions of their own and each row maps to its line by a pure function.
#pragma once

#include "taxfiles/driver/opcoes_geracao.h"
#include "taxfiles/sped/contexto_geracao.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ambrel::fiscal {

// The month and year whose apuração the file carries: those of MSK_DT1.
struct MesApuracao {
    int mes = 0;
    int ano = 0;
};
MesApuracao MesApuracaoDe(const OpcoesGeracao& o);

// --- E100 / E110 / E111 / E112 / E116 ---

// CTB_APURA_ICMS summed over the file's branches (QTD = number of saved rows).
struct ApuracaoIcms {
    long long QTD = 0;
    Decimal VLR_TOT_DEBITO, VLR_TOT_CREDITO, VLR_SLD_CREDOR_ANT, VLR_SLD_APURADO, VLR_ICMS_RECOLHER,
        VLR_SLD_CREDOR_TRANSPORTAR, VLR_TOT_DED, VLR_ESTORNO_DEB, VLR_ESTORNO_CRED, VLR_AJ_DEBITO,
        VLR_AJ_CREDITO, DEB_ESP;
};
struct AjusteApuracao {
    std::string COD_AJUSTE;
    std::string DS_AJUSTE;
    Decimal VALOR;
    std::string COD_ARRECADACAO;
};
struct ObrigacaoIcms {
    std::string COD_OR; // as stored (text)
    Decimal VL_OR;
    DataHora DT_VCTO;
    std::string COD_REC;
    std::string TXT_COMPL;
    int MES = 0;
    int ANO = 0;
};

std::string SqlE110(const MesApuracao& m, const std::string& filiais);
std::string SqlE111(const MesApuracao& m, const std::string& filiais);
std::string SqlE116(const MesApuracao& m, const std::string& filiais);

// The E110 of the saved apuração; without one (QTD 0) fourteen "0".
Registro RegistroE110(const ApuracaoIcms& a, const ContextoGeracao::AjustesDocumentos& ajustes);
Registro RegistroE111(const AjusteApuracao& a);
// E112 only for the code "RO020003" with a collection document number.
std::optional<Registro> RegistroE112(const AjusteApuracao& a);
Registro RegistroE116(const ObrigacaoIcms& o);

void GeraReg_Sped_E100_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E111_Ajustes_Apuracao(ContextoGeracao& g, const OpcoesGeracao& o,
                                        const std::string& filiais);
void GeraReg_Sped_E116_Obrigacoes(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);

// --- E200 / E210 / E250 ---

struct ApuracaoSt {
    std::string UF;
    Decimal VLR_SLD_CREDOR_ANT_ST, VLR_DEVOL_ST, VLR_RESSARC_ST, VLR_OUT_CRED_ST, VLR_AJ_CRED_ST,
        VLR_RETENCAO_ST, VLR_OUT_DEB_ST, VLR_AJ_DEB_ST, VLR_SLD_DEV_ANT_ST, VLR_DEDUCOES_ST,
        VLR_ICMS_RECOL_ST, VLR_SLD_CRED_ST_TRANSPORTAR, DEB_ESP_ST;
};
// An obligation of E250 or E316.
struct ObrigacaoUf {
    long long COD_OBRIGACAO = 0; // the saved code, written in three digits
    Decimal VALOR;
    DataHora DT_VENCTO;
    std::string COD_RECEITA;
    int MES = 0;
    int ANO = 0;
};

std::string SqlE200(const MesApuracao& m, const std::string& filiais);
std::string SqlE250(const MesApuracao& m, const std::string& filiais, const std::string& uf);

Registro RegistroE210(const ApuracaoSt& a);
// E250: the saved obligation code in three digits (as E316) and the reference month of MSK_DT2
// ("dd/mm/yyyy").
Registro RegistroE250(const ObrigacaoUf& o, const std::string& MSK_DT2);

// Writes an E200 group per state with a saved ST apuração and returns those states, in their order.
std::vector<std::string> GeraReg_Sped_E200_Apuracao_ST(ContextoGeracao& g, const OpcoesGeracao& o,
                                                       const std::string& filiais);

// --- E300 / E310 / E311 / E316 ---

struct ApuracaoDifal {
    Decimal VLR_SLD_CREDOR_ANT, VLR_TOT_DEBITO, VLR_AJ_DEBITO, VLR_DEB_FECOP, VLR_TOT_CREDITO, VLR_CRED_FECOP,
        VLR_AJ_CREDITO, VLR_TOT_DED, VLR_SLD_CREDOR_TRANSPORTAR;
};

std::string SqlE300(const MesApuracao& m, const std::string& filiais);
std::string SqlE310(const MesApuracao& m, const std::string& filiais, const std::string& uf);
std::string SqlE311(const MesApuracao& m, const std::string& filiais, const std::string& uf);
std::string SqlE316(const MesApuracao& m, const std::string& filiais, const std::string& uf);

// The DIFAL balance owed: debits and other debits less the earlier credit, credits and other credits (and,
// in the layout up to 2016, the FCP's debits less its credits), 0 when not positive.
Decimal SaldoDifal(const ApuracaoDifal& a, bool comFcp);
// The adjustments of a state's E311 lines summed by the kind their code's third and fourth characters
// give: the DIFAL's special debits (25), the FCP's other debits (30, 31), other credits (32, 33),
// deductions (34) and special debits (35).
struct AjustesDifal {
    Decimal debEspDifal, outDebFcp, outCredFcp, deducoesFcp, debEspFcp;
};
AjustesDifal SomaAjustesDifal(const std::vector<AjusteApuracao>& ajustes);
// E310 from 01/01/2017 (22 fields), with `vlDifalUf` from SaldoDifal and the state's E311 sums, and
// before (14 fields).
Registro RegistroE310(const ApuracaoDifal& a, const Decimal& vlDifalUf, const AjustesDifal& ajustes);
Registro RegistroE310Ate2016(const ApuracaoDifal& a, const Decimal& vlDifalUf);
// E311: the description without blanks around it.
Registro RegistroE311(const AjusteApuracao& a);
Registro RegistroE316(const ObrigacaoUf& o);

void GeraReg_Sped_E300_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais);
void GeraReg_Sped_E310_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                             const std::string& uf);
void GeraReg_Sped_E310_Difal_Ate2016(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     const std::string& uf);
void GeraReg_Sped_E311_Ajustes_Difal(ContextoGeracao& g, const OpcoesGeracao& o, const std::string& filiais,
                                     const std::string& uf);

} // namespace ambrel::fiscal
