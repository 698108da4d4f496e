// The check of a typed document against the supplier's other titles (see nota_outro_titulo.h).
#include "payables/screens/nota_outro_titulo.h"

#include "data/consultas.h"
#include "data/data_sql.h"
#include "data/mensagens.h"
#include "data/texto.h"
#include "payables/engines/comum.h"
#include "platform/array_grade.h"
#include "platform/data_hora.h"
#include "shell/controles.h"

namespace ambrel {

// Reads a document's number and date and looks for the same pair on other titles of the supplier.
// NumeroDocumento screens the number, NotaFiscalDeOutroTitulo turns both into one query where
// finding a row settles the answer, and RecusaNotaDeOutroTitulo applies the finder passed as
// `existe` to a grid row being edited, so the grid logic holds no SQL.
std::optional<long long> NumeroDocumento(const QString& texto)
{
    const QString t = texto.trimmed();
    // Eighteen digits fit a long long, whose largest value has nineteen, so the conversion below
    // cannot overflow.
    if (t.isEmpty() || t.size() > 18) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit()) return std::nullopt;
    return t.toLongLong();
}

bool NotaFiscalDeOutroTitulo(const TituloDocumentos& titulo, const std::string& numero,
                             const std::string& data)
{
    const auto emissao = DataHora::deTextoBr(Apara(data));
    const auto nr = NumeroDocumento(QString::fromStdString(numero));
    if (!emissao || !nr) return false;
    std::string sql =
        "SELECT PG_CRED_NF.NR_NF, PG_CRED_NF.DT_EMI_NF, PG_CRED_NF.VLR_NF, * FROM PG_CRED INNER JOIN "
        "PG_CRED_NF ON PG_CRED.CD_EMP = PG_CRED_NF.CD_EMP AND PG_CRED.CD_FILIAL = PG_CRED_NF.CD_FILIAL AND "
        "PG_CRED.NR_DP = PG_CRED_NF.NR_DP AND PG_CRED.ANO = PG_CRED_NF.ANO WHERE PG_CRED.CD_EMP = " +
        EmpSql() + " AND PG_CRED.CD_FORN = " + Sql(titulo.fornecedor) +
        " AND PG_CRED.CD_FILIAL = " + Sql(titulo.filial) + " AND PG_CRED_NF.NR_NF = " + Sql(*nr) +
        " AND PG_CRED_NF.DT_EMI_NF = " + FormataDataSql(std::optional<DataHora>(emissao->soData())) +
        " AND PG_CRED.STS_DP <> 3 AND PG_CRED.TP_DP = " + Sql(static_cast<long>(titulo.tipo));
    // Number and year are enough to leave the title out, since the conditions above already fix
    // company and branch.
    if (titulo.gravado) {
        const std::string dup = Sql(titulo.numero), ano = Sql(titulo.ano);
        sql += " AND NOT (PG_CRED.NR_DP = " + dup + " AND PG_CRED.ANO = " + ano +
               ") AND NOT EXISTS (SELECT 1 FROM PG_CRED_PG_CRED_IMP_RETIDO V INNER JOIN PG_CRED T ON "
               "V.CD_EMP = T.CD_EMP AND V.CD_FILIAL = T.CD_FILIAL AND V.CD_PG_CRED = T.CD_PG_CRED WHERE "
               "V.CD_EMP = PG_CRED.CD_EMP AND V.CD_FILIAL = PG_CRED.CD_FILIAL AND V.CD_PG_CRED_IMP = "
               "PG_CRED.CD_PG_CRED AND T.NR_DP = " +
               dup + " AND T.ANO = " + ano + ")";
    }
    db::Recordset rs = AbreConsulta(sql, true);
    return rs.aberto() && !rs.eof();
}

bool RecusaNotaDeOutroTitulo(GradeDados& grade, ArrayGrade& notas, EdicaoCelula& e,
                             const std::function<bool(const std::string&, const std::string&)>& existe)
{
    // The edit is not in the grid yet, so the edited column is read from `e` and the other from
    // its cell: a date just typed is checked with the number already there.
    auto texto = [&](int coluna) {
        return Apara(coluna == e.coluna ? e.valor.toStdString()
                                        : grade.celula(e.linha, coluna).toStdString());
    };
    const std::string numero = texto(0), data = texto(1);
    if (numero.empty() || data.empty() || !existe(numero, data)) return false;
    MostraAdvertencia("Nota fiscal já existe na base de dados, não pode ser inserida!");
    // Grid columns count from 0 and the array's from 1: number and date are 0 and 1 above, 1 and 2
    // here.
    notas.SetValue(e.linha, 1, db::Valor(std::string()));
    notas.SetValue(e.linha, 2, db::Valor(std::string()));
    e.cancelar = true;
    return true;
}

} // namespace ambrel
