// Sanitizer defaults of every fuzz target (ASAN_OPTIONS still wins).
// A quarantine of 64 MB in place of 256: a freed block is still kept from
// reuse across many inputs, but the window-drawing targets free large
// pictures on every input, and with the default each input ran on pages
// fresh from the kernel (faulted in and zeroed), which cost more than the
// code under test.

extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=64";
}
