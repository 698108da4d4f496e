// The fixture branch 7 and its accountant as the SPED opening tests and expected files know them.
// The database fixtures hold the same values in PRC_FILIAL, GLB_CID, GLB_MUNICIPIO and
// FP_CONTABILISTA.
#pragma once

#include "taxfiles/sped/block0/abertura.h"
#include "taxfiles/sped/block0/contabilista.h"

namespace ambrel::teste {

inline fiscal::DadosFilial0000 filialExemplo()
{
    fiscal::DadosFilial0000 d;
    d.RZ_FILIAL = "FARMÁCIA BOA SAÚDE LTDA";
    d.CGC = "11.222.333/0001-81";
    d.UF = "DF";
    d.COD_MUNICIPIO_SINTEGRA = "5300108";
    d.NM_FANT = "Drogaria Boa Saúde - Asa Sul";
    d.CEP = "70.390-100";
    d.END_FILILAL = "SHCS QUADRA 102 BLOCO A LOJA 15 ";
    d.BAIRRO = "ASA SUL";
    d.TEL = "(61) 3322-4455";
    d.FAX = "";
    d.EMAIL = " fiscal@boasaude.com.br ";
    d.INSC_EST = "07.123.456/001-23";
    d.INSC_MUNI = "";
    d.PERFIL_SPED_FISCAL = "A";
    return d;
}

inline fiscal::DadosContabilista0100 contabilistaExemplo()
{
    fiscal::DadosContabilista0100 c;
    c.RZ_CONTABILISTA = "José da Conceição Contabilidade";
    c.CGC_CPF = "123.456.789-09";
    c.CRC = "DF-012345/O-6";
    c.CEP = "70.000-000";
    c.END_CONTABILISTA = "SCS QUADRA 2 BLOCO C SALA 304";
    c.BAIRRO = "ASA NORTE/CENTRO";
    c.TEL = "(61) 3224-5566";
    c.FAX = "";
    c.EMAIL = "contador@exemplo.com.br";
    c.COD_IBGE = "5300108";
    return c;
}

} // namespace ambrel::teste
