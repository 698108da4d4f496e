// Reading settings and recording which screen reads which key.
#include "data/configuracao.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "data/interface_usuario.h"
#include "data/texto.h"
#include "data/trata_erro.h"

namespace ambrel {

// Fetches one setting for the current company, or for one of its branches, and then notes which
// screen asked for it. Both steps share one try block, so an ErroSistema from either goes to
// TrataErro; if that returns, the caller gets whatever had been read by then, which is the value
// itself when only the noting failed.
std::string BuscaConfiguracao(const std::string& nomeTela, const std::string& chave, int tipo, int filial)
{
    if (filial == 0) filial = gCodFilial;
    std::string resultado;
    try {
        std::string condicao = "CD_EMP = " + std::to_string(gCodEmpresa);
        if (tipo == 1) condicao += " AND CD_FILIAL=" + std::to_string(filial);
        condicao += " AND CD_CHAVE = " + TextoSql(Apara(chave));
        db::Recordset rs;
        if (AbreRecordset(rs, tipo == 1 ? "PRC_FILIAL_CONFIG" : "PRC_EMP_CONFIG", "VALOR", condicao)) {
            // A row holding null is an error, unlike a missing row, which gives "": the throw
            // lands in the handler below and the key is not recorded.
            if (rs.campo("VALOR").nulo())
                throw ErroSistema(94, "Uso inválido de Nulo: PRC_" +
                                          std::string(tipo == 1 ? "FILIAL" : "EMP") +
                                          "_CONFIG.VALOR da chave " + Apara(chave));
            resultado = rs.campo("VALOR").texto();
        }

        long long codigo =
            BuscaValorCampo("GLB_FRMS", "GLB_FRMS.CD_FRM", " NM_FRM=" + TextoSql(MaiusculasSql(nomeTela)))
                .inteiroOu(0);
        if (codigo != 0) {
            long long registrado = BuscaValorCampo("GLB_CHAVE_FRM", "CD_FRM",
                                                   "CD_FRM = " + std::to_string(codigo) +
                                                       " AND CD_CHAVE = " + TextoSql(MaiusculasSql(chave)))
                                       .inteiroOu(0);
            // The lookup does not look at the kind, so a key already recorded with kind 0 gets no
            // second row when read with kind 1.
            if (registrado == 0) {
                // These lists are globals: a caller that has filled them for its own insert finds
                // them overwritten after this call.
                gNomesCampos = {"CD_FRM", "CD_CHAVE", "TIPO_PARAMETRO"};
                gValoresCampos = {std::to_string(codigo), TextoSql(Apara(chave)), std::to_string(tipo)};
                IncluiRegistro("GLB_CHAVE_FRM", gNomesCampos, gValoresCampos);
            }
        }
    } catch (const ProgramaEncerrado&) {
        throw;
    } catch (const ErroJaMostrado&) {
        // A reading that met another station's lock inside the caller's transaction: the dialog has
        // been shown and the transaction undone; an empty setting here would let the caller write on
        // outside it.
        throw;
    } catch (const ErroSistema& e) {
        bool conexao = false;
        TrataErro(e, true, false, false, conexao, false, "BuscaConfiguracao");
    }
    return resultado;
}

} // namespace ambrel
