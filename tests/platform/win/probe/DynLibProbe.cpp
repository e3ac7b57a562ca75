// A tiny shared library the DynLib tests load.

extern "C" int QuenloProbeAnswer() { return 42; }

// State that lives as long as the library stays loaded.
extern "C" int QuenloProbeNext()
{
    static int n = 0;
    return ++n;
}
