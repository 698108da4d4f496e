// Opening the e-mail forms (see abre_email.h).
#include "utilities/mail/abre_email.h"

#include "data/consultas.h"
#include "data/globais.h"
#include "utilities/mail/glb_email.h"
#include "utilities/mail/glb_email_enviar.h"

#include <QLabel>
#include <QTextEdit>

namespace ambrel {

GLB_EMAIL* AbreMensagemInterna(int filial, int numero)
{
    db::Recordset rs;
    // The condition is built from integers alone, so none of its values needs quoting.
    const std::string condicao = "CD_EMP = " + std::to_string(gCodEmpresa) +
                                 " AND CD_FILIAL = " + std::to_string(filial) +
                                 " AND CD_CTR = " + std::to_string(numero);
    // Leaves before the form is allocated, so there is nothing to release on this path.
    if (!AbreRecordset(rs, "GLB_EMAIL", "EMAIL_ORIG, EMAIL_DEST, ASSUNTO, MSG", condicao)) return nullptr;
    auto* form = new GLB_EMAIL();
    // Qt deletes the form when it closes: the caller must not delete it, nor use the returned
    // pointer after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A null column is shown as an empty text.
    auto texto = [&](const char* campo) { return QString::fromStdString(rs[campo].textoOu("")); };
    form->LBL_DE->setText(texto("EMAIL_ORIG"));
    form->LBL_PARA->setText(texto("EMAIL_DEST"));
    form->LBL_ASSUNTO->setText(texto("ASSUNTO"));
    // Set as plain text, so markup inside a message is displayed literally and not rendered.
    form->txtMsg->setPlainText(texto("MSG"));
    form->LBL_NR_CTR->setText(QString::number(numero));
    form->LBL_FILIAL_ORIG->setText(QString::number(filial));
    form->show();
    return form;
}

GLB_EMAIL* AbreMensagemDemonstracao()
{
    db::Recordset rs;
    // The order starts with STS_MSG, then branch and number, and only the first row is used. It
    // supplies just the key; AbreMensagemInterna reads the message itself with a second query.
    if (!AbreRecordset(rs, "GLB_EMAIL", "CD_FILIAL, CD_CTR", "CD_EMP = " + std::to_string(gCodEmpresa),
                       "STS_MSG, CD_FILIAL, CD_CTR", false, "", true))
        return nullptr;
    return AbreMensagemInterna(static_cast<int>(rs["CD_FILIAL"].inteiro()),
                               static_cast<int>(rs["CD_CTR"].inteiro()));
}

void EnviaEmailDemonstracao()
{
    std::string servidor, usuario, senha;
    std::string de = "sped@localhost", para = "financeiro@localhost", assunto = "Ambrel - Módulo SPED";
    std::string texto = "Mensagem de teste do envio de email.", anexos;
    // Goes through the instance the class hands out, not through a form created here as in
    // AbreMensagemInterna.
    GLB_EMAIL_ENVIAR::instancia().EnviarEmail(servidor, usuario, senha, de, para, assunto, texto, anexos);
}

} // namespace ambrel
