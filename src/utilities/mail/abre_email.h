// What a caller does to open the two e-mail forms (the main window's utility menu does it on demo
// data): the message form filled from a row of GLB_EMAIL, and a mail sent through the sending form
// to the company's SMTP server.
#pragma once

namespace ambrel {

class GLB_EMAIL;

// Loads the form, fills it from the message (company, branch, number) and shows it; the form is
// released when it closes. Nothing is opened when no row holds the message.
GLB_EMAIL* AbreMensagemInterna(int filial, int numero);

// Opens the company's first unread message (the first message when all were read); nothing when
// there is none.
GLB_EMAIL* AbreMensagemDemonstracao();

// Sends a short mail from the program to the company's server (SERVIDOR_SMTP_OZUR) through
// GLB_EMAIL_ENVIAR; returns when the form has closed.
void EnviaEmailDemonstracao();

} // namespace ambrel
