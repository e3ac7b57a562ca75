// Region data as it may come from files: ExtCreateRegion must refuse or
// accept any bytes without reading past them, and whatever it accepts must
// survive the region calls and a round trip through GetRegionData.

#include "platform/win/Gdi.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace win;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input so that any over-read is caught.
    std::vector<uint8_t> buf(data, data + size);
    HRGN r = ExtCreateRegion(nullptr, static_cast<DWORD>(buf.size()),
                             buf.empty() ? nullptr : reinterpret_cast<const RGNDATA*>(buf.data()));
    if (!r)
        return 0;
    RECT box;
    GetRgnBox(r, &box);
    PtInRegion(r, box.left, box.top);
    RectInRegion(r, &box);
    HRGN other = CreateEllipticRgn(box.left / 2, box.top / 2, box.left / 2 + 40, box.top / 2 + 30);
    for (int mode = RGN_AND; mode <= RGN_COPY; ++mode) {
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(out, r, other ? other : r, mode);
        DeleteObject(out);
    }
    DWORD need = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> back(need);
    if (need == 0 || GetRegionData(r, need, reinterpret_cast<RGNDATA*>(back.data())) != need)
        abort();
    HRGN again = ExtCreateRegion(nullptr, need, reinterpret_cast<const RGNDATA*>(back.data()));
    if (!again || !EqualRgn(again, r))
        abort();
    DeleteObject(again);
    DeleteObject(other);
    DeleteObject(r);
    return 0;
}
