#include "platform/win/GdiObject.h"

#include <mutex>
#include <unordered_map>

namespace win {
namespace {

// Pictures are decoded and bitmaps made on workers too, so the table locks.
struct Table {
    std::mutex lock;
    std::unordered_map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    HGDIOBJ next = 0x1000;
};

Table& table()
{
    static Table* t = new Table; // outlives static destructors that free objects
    return *t;
}

} // namespace

HGDIOBJ GdiAdd(std::unique_ptr<GdiObject> obj)
{
    if (!obj)
        return 0;
    Table& t = table();
    std::lock_guard g(t.lock);
    HGDIOBJ h = t.next++;
    if (t.next == 0)
        t.next = 0x1000;
    t.objects.emplace(h, std::move(obj));
    return h;
}

GdiObject* GdiGet(HGDIOBJ h)
{
    if (h == 0)
        return nullptr;
    Table& t = table();
    std::lock_guard g(t.lock);
    auto it = t.objects.find(h);
    return it == t.objects.end() ? nullptr : it->second.get();
}

bool GdiKindOf(HGDIOBJ h, GdiKind* kind)
{
    GdiObject* o = GdiGet(h);
    if (!o)
        return false;
    if (kind)
        *kind = o->kind;
    return true;
}

bool GdiRemove(HGDIOBJ h)
{
    std::unique_ptr<GdiObject> doomed;
    {
        Table& t = table();
        std::lock_guard g(t.lock);
        auto it = t.objects.find(h);
        if (it == t.objects.end() || it->second->stock)
            return false;
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return true; // freed outside the lock: a destructor may release other handles
}

size_t GdiCount()
{
    Table& t = table();
    std::lock_guard g(t.lock);
    return t.objects.size();
}

} // namespace win
