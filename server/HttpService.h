#pragma once
// The web pages of the demo service, GET or HEAD only (WebServer carries
// them over HTTP: a head of at most kMaxHttpHead bytes, no body, every
// answer closes its connection). Pages and the navigation list (JSON wrapped
// as a call of "response") are UTF-8. Query values are the bytes the client
// percent-encoded: CP936, like the service's own texts.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/AccountStore.h"
#include "server/RoomService.h"

namespace server {

constexpr size_t kMaxHttpHead = 8192;

struct HttpRequest {
    std::string Method;
    std::string Path;                          // percent-decoded, without the query
    std::map<std::string, std::string> Query;  // names lower-case, values percent-decoded bytes
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=UTF-8";
    std::string Body;
};

class HttpService {
public:
    HttpService(AccountStore& accounts, const ServerData& data, const RoomService& rooms)
        : accounts_(accounts), data_(data), rooms_(rooms) {}
    HttpResponse Handle(const HttpRequest& req);

private:
    HttpResponse Route(const HttpRequest& req);

    HttpResponse RoomList(const HttpRequest& req);
    HttpResponse LeftList();
    HttpResponse Right(const HttpRequest& req);
    HttpResponse SoftReg(const HttpRequest& req);
    std::string RoomTable(std::string_view find, int32_t area);

    AccountStore& accounts_;
    const ServerData& data_;
    const RoomService& rooms_;
};

// The body of "download/update.exe": fixed bytes of a known size.
std::string UpdateFileBytes();

} // namespace server
