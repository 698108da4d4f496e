// The SMTP component that the e-mail form drives, over libcurl's SMTP: host, sender, recipients and
// attachments as lists split at the delimiter, subject and text, one `send`, and four events
// (progress of the upload in percent, each reply line of the server as a status, failure with the
// server's reply or the client's explanation, success). The text goes as UTF-8 (quoted-printable, so
// the message's size is known and every mail reports its progress up to 100), the subject encoded
// where it is not plain ASCII or could read as an encoded word, each attachment as a MIME part
// keeping its file name (a name that is not UTF-8 read as Windows-1252).
//
// Without a user name the send is plain SMTP: no TLS asked, no authentication. With a user name the
// client takes STARTTLS when the server offers it, verifies the certificate and authenticates;
// without TLS it sends the mail unauthenticated, so credentials never travel in the clear. The
// authentication exchange is never reported as a status.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ambrel {

class ClienteSmtp {
  public:
    // The component's settings, by the names its users write.
    int16_t SMTPHostValidation = 0;
    int16_t EmailAddressValidation = 0;
    std::string Delimiter = ";";
    std::string SMTPHost; // "host" or "host:port"
    std::string from;
    std::string Message;
    std::string Attachment; // paths separated by Delimiter
    std::string Recipient;  // addresses separated by Delimiter
    std::string Subject;
    std::string UserName;
    std::string Password;

    // Limits of a send: the connection (up to the server's greeting and its answer to EHLO); no byte
    // moving for `limiteOcioso`; and the whole send
    // (dialogue and upload, both attempts), which ends a server that answers however slowly. The
    // limit that ran out ends the send with the failure event "O servidor SMTP host:porta não
    // respondeu em N s."; a server that closes the connection (without a refusal to quote), with
    // "O servidor SMTP host:porta encerrou a conexão.".
    std::chrono::milliseconds limiteConexao{60000};
    std::chrono::milliseconds limiteOcioso{60000};
    std::chrono::milliseconds limiteTotal{600000};
    // The most the closing QUIT waits for the server's reply, after a sent mail as after a refusal
    // (or once the time ran out): `send` returns by limiteTotal plus this, whatever the server does.
    static constexpr std::chrono::seconds kEsperaQuit{2};
    // The number of the ErroSistema raised for the server itself: none given, not found, not
    // reached (the message names the server and port tried), a name that is no server's.
    static constexpr int kErroServidor = -2147220972;

    // "host, porta N": the server and port a send tries for `host` ("host" or "host:port"; 25 when
    // no port is given), as the messages name them.
    static std::string servidorEPorta(const std::string& host);

    std::function<void(int32_t)> Progresso;
    std::function<void(const std::string&)> Status;
    std::function<void(const std::string&)> Falha;
    std::function<void()> Sucesso;

    // Sends one message; returns when the attempt is over, after its failure or success event.
    // Raises ErroSistema, without an event, for what stops the send before any dialogue: no host,
    // no recipient, an attachment that cannot be read (or whose item holds a NUL), a server that
    // cannot be reached. An address
    // holding a line break, "<", ">", a blank or another control character (or, with
    // EmailAddressValidation = 1, one not of the form local@domain), or "=?", which a mail reader
    // would decode into another address, ends in the failure event before
    // anything is sent. Every header line stays within 998 characters: To is folded between
    // addresses, Subject at its blanks or as encoded words, an attachment's file name encoded as
    // RFC 2231 says, so no text of the caller adds a header line.
    void send();
};

} // namespace ambrel
