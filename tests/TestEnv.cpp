// Every test program starts with QUENLO_SOURCE_DIR and QUENLO_BIN_DIR set
// (the source tree and the program folder of this build), unless the caller
// set them already. CTest cannot pass two variables through discovered tests
// without splitting them at the ";", so the build bakes them in here.
#include <cstdlib>

namespace {

const bool kEnvSet = [] {
    setenv("QUENLO_SOURCE_DIR", QUENLO_TEST_SOURCE_DIR, 0);
    setenv("QUENLO_BIN_DIR", QUENLO_TEST_BIN_DIR, 0);
    return true;
}();

} // namespace
