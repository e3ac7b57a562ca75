#pragma once
// What the login window needs of the hall: the hall owns the connection to
// the login server and the one-login-per-account mutex.

#include <cstdint>
#include <string>
#include <string_view>

// The service's web address until the hall reads its own.
inline constexpr const char* kDefaultServiceWebURL = "http://127.0.0.1:7480/";

class ILoginHall {
public:
    // Starts connecting down the server list; the outcome comes back through
    // the login window's ILoginWindow side.
    virtual void ConnectLoginServer(uint16_t ALogin) = 0;
    // True when this account (letter for letter) is not logged in elsewhere
    // on this machine; the mutex is then held until ReleaseLoginMutex.
    virtual bool CheckSingleLogin(std::string_view AAccount) = 0;
    virtual void ReleaseLoginMutex() = 0;
    // The service's web address, ending in "/" (its pages: the banner, the
    // registration and password pages).
    virtual std::string WebURL() = 0;

protected:
    ~ILoginHall() = default;
};

// The service's web address, ending in "/": the hall's (the main window),
// else the compiled-in default.
std::string ServiceWebURL();
