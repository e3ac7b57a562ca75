#pragma once
// The table behind every GDI handle (bitmaps, pens, brushes, fonts, regions).
// Each unit that defines an object kind derives from GdiObject and registers
// its objects here, so SelectObject and DeleteObject work on handles of any
// kind. Ids are never reused while the process runs, so a stale handle finds
// nothing instead of finding some other object. Stock objects are never
// deleted.

#include "platform/win/Types.h"

#include <memory>

namespace win {

enum class GdiKind : uint8_t { Bitmap, Pen, Brush, Font, Region };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const GdiKind kind;
    bool stock = false;  // DeleteObject refuses it
};

// Takes ownership and returns the new handle (never 0).
HGDIOBJ GdiAdd(std::unique_ptr<GdiObject> obj);
// The object of a handle, or nullptr when the handle is stale or of another kind.
GdiObject* GdiGet(HGDIOBJ h);
template <class T>
T* GdiGetAs(HGDIOBJ h, GdiKind kind)
{
    GdiObject* o = GdiGet(h);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
// The kind of a live handle; false when stale.
bool GdiKindOf(HGDIOBJ h, GdiKind* kind);
// Removes and frees the object; false for stale and stock handles.
bool GdiRemove(HGDIOBJ h);
// Live objects (leak checks in tests).
size_t GdiCount();

} // namespace win
