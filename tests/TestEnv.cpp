// Every test program starts with QUENLO_SOURCE_DIR and QUENLO_BIN_DIR set
// (the source tree and the program folder of this build), unless the caller
// set them already. CTest cannot pass two variables through discovered tests
// without splitting them at the ";", so the build bakes them in here.
//
// Named mutexes (one login per account) live in the runtime folder: each
// build's tests get one of their own, so a copy of the program the developer
// is running, or another build's tests, never hold the accounts they use.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

const bool kEnvSet = [] {
    setenv("QUENLO_SOURCE_DIR", QUENLO_TEST_SOURCE_DIR, 0);
    setenv("QUENLO_BIN_DIR", QUENLO_TEST_BIN_DIR, 0);
    const std::string run = std::string(QUENLO_TEST_BIN_DIR) + "/../test-runtime";
    ::mkdir(run.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // The user's own files (accounts, settings, the log) likewise: never the
    // developer's own folder.
    const std::string data = std::string(QUENLO_TEST_BIN_DIR) + "/../test-data";
    ::mkdir(data.c_str(), 0700);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The virtual mixer: a test run never moves the sound card's volumes.
    setenv("QUENLO_ALSA_MIXER", "none", 0);
    return true;
}();

} // namespace
