#pragma once
// QUENLO_ASAN is defined when the code is built with the address sanitizer
// (g++ or clang), which brings its own allocator and leak checker.

#if defined(__SANITIZE_ADDRESS__)
#define QUENLO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENLO_ASAN 1
#endif
#endif
