#pragma once
// A set of pixels kept as pixman's y-x banded rectangles (right and bottom
// edges exclusive), and the region GDI object built on it. The window system
// keeps window shapes as Region values too.

#include "platform/win/GdiObject.h"
#include "platform/win/Types.h"

#include <pixman.h>

#include <vector>

namespace win {

class Region {
public:
    Region();
    // Inverted rectangles are normalised; empty ones give the empty region.
    explicit Region(const RECT& r);
    Region(const Region& o);
    Region(Region&& o) noexcept;
    Region& operator=(const Region& o);
    Region& operator=(Region&& o) noexcept;
    ~Region();

    static Region FromRects(const RECT* rects, size_t count);

    pixman_region32_t* get() { return &r_; }
    const pixman_region32_t* get() const { return &r_; }

    bool Empty() const;
    RECT Box() const;  // all zero when empty
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Type() const;
    std::vector<RECT> Rects() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& r) const;

    void SetRect(const RECT& r);
    void Clear();
    void Offset(int dx, int dy);
    void Intersect(const Region& o);
    void Intersect(const RECT& r);
    void Union(const Region& o);
    void Union(const RECT& r);
    void Subtract(const Region& o);
    void Xor(const Region& o);

    friend bool operator==(const Region& a, const Region& b);

private:
    pixman_region32_t r_;
};

// Rectangles normalised so that left <= right and top <= bottom.
RECT NormalizeRect(const RECT& r);

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    explicit RegionObject(Region r) : GdiObject(GdiKind::Region), rgn(std::move(r)) {}
    Region rgn;
};

// The region of a live HRGN, nullptr otherwise.
Region* RegionFromHandle(HRGN h);
// A new HRGN holding a copy of r.
HRGN RegionToHandle(const Region& r);

} // namespace win
