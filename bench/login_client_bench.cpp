// The whole client path of a login, 100 times at once: 100 hall exchanges,
// each with its own socket of libLinkHost.so, connect to the demo login
// server together and run the version check and the login. The time is from
// the first ConnectLoginServer until the last hall shows its user, with every
// callback delivered through the one UI thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Client/ClientUI/shell/LoginExchange.h"
#include "platform/win/Synchronize.h"
#include "server/DemoServer.h"

namespace {

// One process plays both sides: it writes the settings of server and clients to a temporary
// folder, starts the server and drives the exchanges against it. Each client's window object turns
// the outcome into a bump of a shared done or failed count, and the timed part waits on the sum of
// the two. Creating and destroying the exchanges stays off the clock.
constexpr int kClients = 100;

struct Windows : ILoginWindow, IHallWindow {
    std::string AccountText() override { return account; }
    std::string PasswordText() override { return "pw"; }
    void ShowLoginError(const std::string&) override { ++*failed; }
    bool LoginFinished(int) override { return true; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void HideLoginWindow() override {}
    bool OpenUpdate() override { return true; }
    void ShowError(const std::string&, const std::string&) override {}
    void NavigateHall(const std::string&) override {}
    void ShowLoggedIn(const THallLoginView&) override { ++*done; }
    void CloseHall() override { ++*failed; }
    std::string account;
    int* done = nullptr;
    int* failed = nullptr;
};

void BM_HundredClientsLogIn(benchmark::State& state)
{
    win::SetUiThread();
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/quenlo-login-bench-XXXXXX";
    const std::string folder = std::string(mkdtemp(tmpl)) + "/";
    {
        // The block closes this stream, so the accounts are fully written before the server
        // starts.
        std::ofstream a(folder + "accounts.ini");
        for (int i = 1; i <= kClients; ++i)
            a << "[" << i << "]\nName=user" << i << "\nPassword=pw\nNickName=User" << i << "\n";
        std::ofstream(folder + "rooms.ini") << "[Service]\nVersion=" << GetFileVersionText("") << "\n";
    }
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = folder;
    std::string err;
    if (!srv.Start(o, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    // Written only now because the port is known once the server has started.
    std::ofstream(folder + "loginsl.dat") << "[server]\nServerCount=1\nServerPort=" << srv.LoginPort()
                                          << "\nServer1=127.0.0.1\n";
    const std::string library = std::string(QUENLO_BENCH_BIN_DIR) + "/libLinkHost.so";

    int done = 0, failed = 0;
    // The exchanges refer to these elements, so the vector must not grow while they live.
    std::vector<Windows> windows(kClients);
    for (int i = 0; i < kClients; ++i) {
        // Accounts count from 1: client 0 logs in as "1", client 99 as "100".
        windows[i].account = std::to_string(i + 1);
        windows[i].done = &done;
        windows[i].failed = &failed;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TLoginExchange>> halls;
        for (Windows& w : windows) {
            halls.push_back(std::make_unique<TLoginExchange>(w, w, folder, library));
            halls.back()->Start();
        }
        // A total of 100 left from the previous iteration would end the wait at once.
        done = failed = 0;
        state.ResumeTiming();
        for (auto& h : halls)
            h->ConnectLoginServer(1);
        // Failures count too, so a refused login need not use up the 30 seconds.
        win::WaitWhileSynchronizing([&] { return done + failed == kClients; }, std::chrono::seconds(30));
        state.PauseTiming();
        if (done != kClients)
            state.SkipWithError("not every client logged in");
        halls.clear();
        // The condition never holds, so the full 5 ms go to delivering calls still queued after
        // the exchanges are gone, outside the timed part.
        win::WaitWhileSynchronizing([] { return false; }, std::chrono::milliseconds(5));
        state.ResumeTiming();
    }
    // Logins over elapsed time: 10 iterations in 2 seconds would show 500.
    state.counters["logins/s"] =
        benchmark::Counter(static_cast<double>(kClients) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    srv.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_HundredClientsLogIn)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
