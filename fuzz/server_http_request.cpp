// The web server's request parser.
#include <cstdint>
#include <string_view>

#include "server/HttpService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    server::HttpRequest req;
    size_t head = 0;
    // The view carries no terminating zero, so parsing must stop at size.
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    // Only an Ok parse promises a head within the input.
    if (server::ParseHttpRequest(in, &req, &head) == server::HttpParse::Ok && head > size)
        __builtin_trap();
    (void)server::PercentDecode(in);
    return 0;
}
