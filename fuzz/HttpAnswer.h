#pragma once
// A web server's answer made from a fuzz input, for targets whose code under
// test reads HTTP bodies, and the loopback server that sends it.
//
// An answer's bytes: byte 0 chooses its form, then (for the built forms) two
// bytes of announced length, then the body.
//   bit 7 set: the rest is sent as it stands (any status line and headers)
//   bit 0: a Content-Length (the two bytes; with bit 3, one past the cap)
//   bit 1: chunked (in chunks of bits 4-6 + 1 bytes), without a length
//   bit 2: the chunked body stops before its last chunk
// Neither bit 0 nor bit 1: the body runs to the end of the connection.

#include "fuzz/Loopback.h"
#include "libs/sdk/DownLoadService.h"
#include "platform/win/Encoding.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace fuzzhttp {

struct Answer {
    std::string bytes;                // what the server sends
    std::optional<std::string> whole; // set: a client must take exactly this body
    bool mustFail = false;            // a short or oversized body: never whole
};

// The answer of input bytes (at least 3); head is the status line and any
// headers before the framing's own.
inline Answer Build(std::string_view in, int64_t cap, const std::string& head = "HTTP/1.1 200 OK\r\n")
{
    Answer a;
    const uint8_t form = static_cast<uint8_t>(in[0]);
    if (form & 0x80) {
        a.bytes.assign(in.substr(1));
        return a;
    }
    const std::string body(in.substr(3));
    const int64_t said =
        (form & 8) ? cap + 1 : (static_cast<uint8_t>(in[1]) | (static_cast<uint8_t>(in[2]) << 8));
    a.bytes = head + "Connection: close\r\n";
    if (form & 2) {
        a.bytes += "Transfer-Encoding: chunked\r\n\r\n";
        const size_t step = ((form >> 4) & 7) + 1;
        for (size_t i = 0; i < body.size(); i += step) {
            const size_t n = std::min(step, body.size() - i);
            char len[16];
            std::snprintf(len, sizeof len, "%zx\r\n", n);
            a.bytes += len + body.substr(i, n) + "\r\n";
        }
        if (form & 4) {
            a.mustFail = true;
        } else {
            a.bytes += "0\r\n\r\n";
            a.whole = body;
        }
    } else if (form & 1) {
        a.bytes += "Content-Length: " + std::to_string(said) + "\r\n\r\n" + body;
        if (said > cap || static_cast<int64_t>(body.size()) < said)
            a.mustFail = true;
        else
            a.whole = body.substr(0, static_cast<size_t>(said));
    } else {
        a.bytes += "\r\n" + body;
        a.whole = body;
    }
    return a;
}

// Whether bytes sent as they stand may redirect (and so leave the loopback).
inline bool MayRedirect(std::string_view bytes)
{
    return win::AsciiLowerCase(bytes).find("location") != std::string::npos;
}

// One connection: reads the request's head, sends what answerOf makes of
// it, hangs up. False when the listener was shut down.
template <class AnswerOf>
bool ServeOne(int listener, AnswerOf answerOf)
{
    const int c = accept(listener, nullptr, nullptr);
    if (c < 0)
        return false;
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        head.append(buf, static_cast<size_t>(n));
    }
    const std::string answer = answerOf(head);
    size_t off = 0;
    while (off < answer.size()) {
        const ssize_t n = send(c, answer.data() + off, answer.size() - off, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        off += static_cast<size_t>(n);
    }
    shutdown(c, SHUT_WR);
    close(c);
    return true;
}

// A download's answer: the input's bytes as above, capped at what the
// download service keeps; none for an input too short, or one that may
// redirect (a redirect would leave the loopback).
inline std::optional<Answer> MakeAnswer(const uint8_t* data, size_t size)
{
    if (size < 3)
        return std::nullopt;
    Answer a = Build(std::string_view(reinterpret_cast<const char*>(data), size), sdk::kMaxDownloadBytes);
    if ((data[0] & 0x80) && MayRedirect(a.bytes))
        return std::nullopt;
    return a;
}

// One connection on an ephemeral port of 127.0.0.1: reads the request's
// head, sends the answer (once released, when made held back), hangs up.
// Destroying it ends the wait, whether or not anyone came.
class OneAnswer {
public:
    explicit OneAnswer(std::string answer, bool held = false) : answer_(std::move(answer)), held_(held)
    {
        listener_ = fuzzloop::Listen(&port_);
        thread_ = std::thread([this] {
            ServeOne(listener_, [this](const std::string&) {
                std::unique_lock<std::mutex> lk(mu_);
                cv_.wait(lk, [this] { return !held_; });
                return answer_;
            });
        });
    }
    ~OneAnswer()
    {
        Release();
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    OneAnswer(const OneAnswer&) = delete;
    OneAnswer& operator=(const OneAnswer&) = delete;

    uint16_t Port() const { return port_; }
    void Release()
    {
        std::lock_guard<std::mutex> lk(mu_);
        held_ = false;
        cv_.notify_all();
    }

private:
    std::string answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    bool held_;
    std::thread thread_;
};

} // namespace fuzzhttp
