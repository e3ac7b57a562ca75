// The service's web server reading a request head from a client on the
// loopback. The input is either a head as it stands (first byte even: the
// rest, sent as it is) or the parts of a GET request (first byte odd): a
// byte that places the head's size about the bound (or not at all), then
// the path and the query's names and values, split at NUL bytes, every byte
// of them percent-encoded. Whatever answer comes starts with a status line.
// A request made of parts reaches the pages exactly when its head is within
// kMaxHttpHead bytes, with the path and the query it was made of (names
// lower-case, the first of a repeated name kept, values as encoded); past
// the bound it is refused 431 (414 when the request line alone is longer)
// and no page sees it. A query of a few hundred arguments outgrows the
// memory the library keeps for a connection (twice the head's bound) and is
// refused 431 or hung up on unanswered (even after the page saw it) however
// short its head: such a request is held only to the page seeing it as it
// was made, if at all, and to a 200 only from the page. That memory holds the
// request line too: beside a line past the bound, fewer arguments outgrow it,
// and such a request may be refused 431 or hung up on rather than refused
// 414.

#include "fuzz/Loopback.h"
#include "fuzz/WebHead.h"
#include "platform/win/Clock.h"
#include "server/HttpService.h"
#include "server/WebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using fuzzweb::Made;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::optional<server::HttpRequest> seen;
    // Heads as they stand may never end or never be answered: their server
    // cuts them off soon, as the service's loop sweeps. Heads made of parts
    // are whole and answered at once: theirs has the usual time-out, so a
    // busy machine does not cut them.
    static server::WebServer quick, patient;
    static uint16_t port = 0;
    static const int listener = [] {
        const int fd = fuzzloop::Listen(&port);
        auto page = [](const server::HttpRequest& r) {
            seen = r;
            return server::HttpResponse{200, "text/plain", "seen"};
        };
        server::WebServerOptions soon;
        soon.TimeoutMs = 30;
        std::string error;
        if (!quick.Start(page, soon, &error) || !patient.Start(page, {}, &error))
            std::abort();
        return fd;
    }();
    if (size == 0)
        return 0;
    const bool parts = data[0] % 2 == 1;
    server::WebServer& web = parts ? patient : quick;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    Made made;
    if (parts) {
        if (rest.empty())
            return 0;
        made = fuzzweb::MakeGet(static_cast<uint8_t>(rest[0]), rest.substr(1));
    } else {
        made.head = std::string(rest);
    }

    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    int dialled = client < 0 ? -1 : connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (dialled != 0 && client >= 0 && errno == EINTR) {
        // libFuzzer's timer signal cut the wait short; the connection goes on.
        pollfd p{client, POLLOUT, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        int error = 0;
        socklen_t errorLen = sizeof error;
        dialled = getsockopt(client, SOL_SOCKET, SO_ERROR, &error, &errorLen) == 0 && error == 0 ? 0 : -1;
    }
    if (dialled != 0)
        std::abort();
    sockaddr_in from{};
    socklen_t len = sizeof from;
    int fd;
    while ((fd = accept(listener, reinterpret_cast<sockaddr*>(&from), &len)) < 0 && errno == EINTR) {
    }
    if (fd < 0)
        std::abort();
    web.Add(fd, reinterpret_cast<sockaddr*>(&from), len);
    seen.reset();
    for (size_t sent = 0; sent < made.head.size();) {
        const ssize_t n = send(client, made.head.data() + sent, made.head.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break; // answered and closed before the rest was read
        sent += static_cast<size_t>(n);
        web.Run();
    }
    std::string answer;
    for (;;) {
        pollfd p[2] = {{web.EventFd(), POLLIN, 0}, {client, POLLIN, 0}};
        const int64_t due = web.DueInMs();
        // Short turns, so that the sweep cuts a head never answered soon.
        poll(p, 2, due < 0 ? 10 : static_cast<int>(std::min<int64_t>(due, 10)));
        web.Run();
        web.Sweep(win::MonotonicMs());
        if (p[1].revents == 0)
            continue;
        char buf[4096];
        const ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        answer.append(buf, static_cast<size_t>(n));
    }
    close(client);
    web.Run();

    const int status = fuzzweb::Status(answer);
    if (!parts) {
        if (!answer.empty() && status == 0)
            std::abort(); // an answer without a status line
        return 0;
    }
    if (!fuzzweb::AnswerFits(made, answer, 200))
        std::abort(); // a head within the bound without its page, or one past it not refused
    const bool seenAsMade = seen && seen->Method == "GET" && seen->Path == made.path && seen->Query == made.query;
    if (made.arguments > fuzzweb::kFewArguments) {
        if ((seen && !seenAsMade) || (status == 200 && !seen))
            std::abort(); // a page saw another request, or was answered for without being asked
        return 0;
    }
    if (fuzzweb::Refusal(made) == 0 ? !seenAsMade : seen.has_value())
        std::abort(); // a head within the bound not read as it was made, or one past it reaching a page
    return 0;
}
