#pragma once
// A web server on the loopback that answers one request with what a fuzz
// input says, for targets that download through the engine library's
// download service. The input's first byte chooses the answer's form, then
// (for the built forms) two bytes of announced length, then the body:
//   bit 7 set: the rest is sent as it stands (any status line and headers)
//   bit 0: a Content-Length (the two bytes; with bit 3, one past the cap)
//   bit 1: chunked (in chunks of bits 4-6 + 1 bytes), without a length
//   bit 2: the chunked body stops before its last chunk
// With the answer comes what a download of it must end with: the whole
// body, a failure, or (as it stands) either.

#include "libs/sdk/DownLoadService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace fuzzhttp {

struct Answer {
    std::string bytes;
    std::optional<std::string> whole; // set: a download must complete with exactly this
    bool mustFail = false;
};

// The answer an input says; none for one too short, or one that redirects
// (a redirect would leave the loopback).
inline std::optional<Answer> MakeAnswer(const uint8_t* data, size_t size)
{
    if (size < 3)
        return std::nullopt;
    const uint8_t form = data[0];
    Answer a;
    if (form & 0x80) {
        a.bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
        std::string lower = a.bytes;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("location") != std::string::npos)
            return std::nullopt;
        return a;
    }
    const std::string body(reinterpret_cast<const char*>(data) + 3, size - 3);
    const int64_t said = (form & 8) ? sdk::kMaxDownloadBytes + 1 : (data[1] | (data[2] << 8));
    a.bytes = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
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
        if (said > sdk::kMaxDownloadBytes || static_cast<int64_t>(body.size()) < said)
            a.mustFail = true;
        else
            a.whole = body.substr(0, static_cast<size_t>(said));
    } else {
        a.bytes += "\r\n" + body;
        a.whole = body;
    }
    return a;
}

// One connection on an ephemeral port of 127.0.0.1: reads the request's
// head, sends the answer (once released, when made held back), hangs up.
// Destroying it ends the wait, whether or not anyone came.
class OneAnswer {
public:
    explicit OneAnswer(std::string answer, bool held = false) : answer_(std::move(answer)), held_(held)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t alen = sizeof a;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener_, 1) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &alen) != 0)
            std::abort();
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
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
    void Serve()
    {
        const int c = accept(listener_, nullptr, nullptr);
        if (c < 0)
            return;
        std::string head;
        char buf[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            head.append(buf, static_cast<size_t>(n));
        }
        {
            std::unique_lock<std::mutex> lk(mu_);
            cv_.wait(lk, [this] { return !held_; });
        }
        size_t off = 0;
        while (off < answer_.size()) {
            const ssize_t n = send(c, answer_.data() + off, answer_.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += static_cast<size_t>(n);
        }
        shutdown(c, SHUT_WR);
        close(c);
    }

    std::string answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mu_;
    std::condition_variable cv_;
    bool held_;
    std::thread thread_;
};

} // namespace fuzzhttp
