#pragma once
// GET requests made of a fuzz input's parts, for targets that ask the
// service's web server: the path and the query's names and values, every
// byte percent-encoded, and a head padded to a size about the bound of
// kMaxHttpHead. What a page must see of such a request (names lower-case,
// the first of a repeated name kept, values as encoded) and the answer's
// status come with it.

#include "libs/sdk/TextRules.h"
#include "platform/win/Encoding.h"
#include "server/HttpService.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzweb {

struct Made {
    std::string head;
    std::string path;
    std::map<std::string, std::string> query;
    size_t lineSize = 0; // the request line with its line break
    size_t arguments = 0;
};

// Arguments that the web server's memory for a connection holds with any
// head within the bound; a query of some hundreds may be cut off unanswered.
constexpr size_t kFewArguments = 100;

// A request the web server may refuse 431 or hang up on unanswered, however
// long its request line: the records of its query outgrow the connection's
// memory, which holds the request line too: a few hundred arguments, or
// fewer beside a request line past the bound.
inline bool MayBeCutOff(const Made& m)
{
    return m.arguments > kFewArguments || (m.lineSize > server::kMaxHttpHead && m.arguments > 0);
}

// A GET request of the input's parts split at NUL bytes: the path, then
// names and values. Its head's size is the bound plus (place % 9) - 4 when
// place < 144; its request line's alone (the path padded) when
// 144 <= place < 162; else as it comes.
inline Made MakeGet(uint8_t place, std::string_view in)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t cut = in.find('\0');
        parts.push_back(in.substr(0, cut));
        if (cut == std::string_view::npos)
            break;
        in.remove_prefix(cut + 1);
    }
    Made m;
    // The library hands a page the path up to its first NUL.
    const std::string_view path = parts[0].substr(0, parts[0].find('\0'));
    m.path = "/" + std::string(path);
    std::string target = "/" + sdk::PercentEncode(path);
    for (size_t i = 1; i < parts.size(); i += 2) {
        const std::string_view value = i + 1 < parts.size() ? parts[i + 1] : std::string_view();
        target += (i == 1 ? "?" : "&") + sdk::PercentEncode(parts[i]) + "=" + sdk::PercentEncode(value);
        ++m.arguments;
        if (!parts[i].empty())
            m.query.try_emplace(win::AsciiLowerCase(parts[i]), std::string(value));
    }
    if (place >= 144 && place < 162) {
        // The padding goes at the end of the path, before any query.
        const size_t want = server::kMaxHttpHead + place % 9 - 4;
        const size_t have = std::string_view("GET  HTTP/1.1\r\n").size() + target.size() + 1;
        if (have <= want) {
            const std::string pad = "/" + std::string(want - have, 'p');
            const size_t query = std::min(target.find('?'), target.size());
            target.insert(query, pad);
            m.path += pad;
        }
    }
    m.head = "GET " + target + " HTTP/1.1\r\n";
    m.lineSize = m.head.size();
    m.head += "Host: 127.0.0.1\r\n";
    if (place < 144) {
        const std::string pad = "X-Pad: \r\n";
        const size_t want = server::kMaxHttpHead + place % 9 - 4;
        const size_t have = m.head.size() + pad.size() + 2;
        if (have <= want)
            m.head += "X-Pad: " + std::string(want - have, 'p') + "\r\n";
    }
    m.head += "\r\n";
    return m;
}

// The status a head past the bound is refused with: 414 when its request
// line alone is longer, 431 otherwise; 0 for a head within it.
inline int Refusal(const Made& m)
{
    if (m.head.size() <= server::kMaxHttpHead)
        return 0;
    return m.lineSize > server::kMaxHttpHead ? 414 : 431;
}

// The answer's status; 0 when it starts with no status line.
inline int Status(const std::string& answer)
{
    if (answer.size() < 12 || (answer.compare(0, 9, "HTTP/1.1 ") != 0 && answer.compare(0, 9, "HTTP/1.0 ") != 0))
        return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

// Whether an answer (empty: none came) fits the head it answers, page being
// the status of the page asked for: within the bound the page, past it its
// refusal; a query the connection's memory may not hold may instead be cut
// off or refused 431, and one of many arguments may get the page too.
inline bool AnswerFits(const Made& m, const std::string& answer, int page)
{
    const int status = Status(answer);
    if (m.arguments > kFewArguments)
        return answer.empty() || status == page || status == 414 || status == 431;
    const int refused = Refusal(m);
    if (refused == 0)
        return status == page;
    return status == refused || ((answer.empty() || status == 431) && MayBeCutOff(m));
}

} // namespace fuzzweb
