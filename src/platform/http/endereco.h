// An address as libcurl itself reads it: the scheme, the user information, the host and the port
// that a transfer to it would use. Checks made on these parts cannot be fooled by a text that reads
// one way from its start and another way to libcurl ("http://127.0.0.1:1@example.invalid/" goes to
// example.invalid).
#pragma once

#include <optional>
#include <string>

namespace ambrel::http {

struct PartesEndereco {
    std::string esquema;     // in lower case
    std::string host;        // in lower case; IPv4 in dotted form, IPv6 in brackets
    long porta = 0;          // the scheme's default when the address gives none
    bool temUsuario = false; // user information ("name[:password]@") before the host, even empty
};

// The parts of an absolute address; nullopt when libcurl cannot read it.
std::optional<PartesEndereco> AnalisaEndereco(const std::string& endereco);

// Whether the host is this machine's loopback: localhost, 127.x.x.x or [::1].
bool HostLoopback(const std::string& host);

} // namespace ambrel::http
