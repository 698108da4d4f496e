// A fake SMTP server for the tests: plain sockets on 127.0.0.1, a free port, one thread, stopped by
// the destructor. It speaks EHLO (with or without AUTH offered), AUTH, MAIL, RCPT, DATA, RSET, NOOP and
// QUIT, refuses the scripted recipients with 550, can drop the connection at a scripted command or
// trickle its replies, and records every session. A session is recorded when its connection ends,
// which the client may not wait for: sessoes() waits until no session is in progress.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ambrel::teste {

struct SessaoSmtp {
    std::vector<std::string> comandos; // every line the client sent outside DATA
    std::string remetente;
    std::vector<std::string> destinatarios;
    std::string dados; // the message as sent, without the closing "."
};

class SmtpFalso {
  public:
    SmtpFalso();
    ~SmtpFalso();
    SmtpFalso(const SmtpFalso&) = delete;
    SmtpFalso& operator=(const SmtpFalso&) = delete;

    int porta() const { return porta_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(porta_); }

    // Scripting (set before the send).
    bool ofereceAuth = false;
    std::set<std::string> recusados; // recipients answered with 550
    std::string derrubaEm;           // the command ("MAIL", "DATA", ...) at which the connection drops
    // Sends every reply one byte at a time at this pace (a server that trickles); 0 for at once.
    std::chrono::milliseconds gotejamento{0};
    // False: QUIT gets no reply (the connection stays open until the client closes it).
    bool respondeQuit = true;

    // The sessions so far, once the one in progress (if any) has ended.
    std::vector<SessaoSmtp> sessoes() const;

  private:
    void serve();
    void atende(int cliente);

    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::thread linha_;
    mutable std::mutex mutex_;
    mutable std::condition_variable fimSessao_;
    bool atendendo_ = false; // a connection was accepted and its session is not recorded yet
    std::vector<SessaoSmtp> sessoes_;
};

} // namespace ambrel::teste
