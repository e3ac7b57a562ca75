// A resource pack from disk: whatever the bytes, every lookup either finds
// bytes inside the pack or nothing.

#include "libs/ResPack/ResPack.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    respack::ResPack pack;
    pack.Load(bytes);
    for (size_t i = 0; i < pack.Count(); ++i) {
        auto found = pack.Find(pack.TypeAt(i), pack.NameAt(i));
        if (!found) __builtin_trap();
        volatile char sum = 0;
        for (char c : *found) sum = char(sum + c); // touches every byte handed out
    }
    (void)pack.Find("GIF", "gifVideoBack");
    return 0;
}
