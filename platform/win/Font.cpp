/*
 * Keeps logical fonts behind GDI handles and finds the renderer that draws each one. Creating a
 * handle only stores a LOGFONTA; no font is opened until FontRendererFor is first asked about that
 * handle. That call looks for a live renderer with an equivalent LOGFONTA, makes one if there is
 * none, and keeps it in the font object. Font objects and callers hold renderers by shared pointer
 * while the lookup map holds weak ones, so a renderer ends with its last holder.
 */
#include "platform/win/Font.h"

#include "platform/win/Encoding.h"
#include "platform/win/FontEngine.h"
#include "platform/win/GdiObject.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace win {
namespace {

struct FontObject : GdiObject {
    explicit FontObject(const LOGFONTA& l) : GdiObject(GdiKind::Font), lf(l) {}
    LOGFONTA lf;
    std::shared_ptr<FontRenderer> renderer; // made on first use, under rendererLock
};

// Guards FontObject::renderer and the map in SharedRenderer, which has no lock of its own.
std::mutex rendererLock;

// Renderers are shared by every handle whose LOGFONT draws the same way.
using RendererKey = std::tuple<LONG, bool, bool, bool, bool, BYTE, std::string>;

// Weight counts only as bold or not: 400 and 500 share a renderer, 600 gets another. Fields left
// out, such as lfWidth, may differ between a handle and its renderer's LogFont().
RendererKey KeyOf(const LOGFONTA& lf)
{
    return {lf.lfHeight, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0, lf.lfUnderline != 0,
            lf.lfStrikeOut != 0, lf.lfCharSet, AnsiUpperCase(lf.lfFaceName)};
}

// Call with rendererLock held. The local r keeps the new entry from expiring during the sweep.
std::shared_ptr<FontRenderer> SharedRenderer(const LOGFONTA& lf)
{
    static auto* live = new std::map<RendererKey, std::weak_ptr<FontRenderer>>;
    RendererKey key = KeyOf(lf);
    auto it = live->find(key);
    if (it != live->end())
        if (auto r = it->second.lock())
            return r;
    std::shared_ptr<FontRenderer> r = AnsiSameText(lf.lfFaceName, kTestFontFace)
        ? MakeTestFontRenderer(lf)
        : MakeFreeTypeRenderer(lf);
    (*live)[key] = r;
    // Forget renderers nobody holds any more, so the map does not grow with
    // every size ever asked for.
    for (auto i = live->begin(); i != live->end();)
        i = i->second.expired() ? live->erase(i) : std::next(i);
    return r;
}

LOGFONTA Sanitised(LOGFONTA lf)
{
    // A caller may have filled all 32 bytes, and later code reads the name as a C string.
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    if (lf.lfHeight > kMaxFontPixels)
        lf.lfHeight = kMaxFontPixels;
    // The em size is later taken as -lfHeight, which would overflow for the most negative value.
    if (lf.lfHeight < -kMaxFontPixels)
        lf.lfHeight = -kMaxFontPixels;
    if (lf.lfWeight < 0 || lf.lfWeight > 1000)
        lf.lfWeight = FW_NORMAL;
    return lf;
}

} // namespace

void SetLogFontFace(LOGFONTA* lf, const std::string& face)
{
    if (!lf)
        return;
    size_t n = 0;
    // Whole characters only: a lead byte never ends the name.
    while (n < face.size() && face[n] != '\0') {
        size_t step = CharLen(face, n);
        if (step == 1 && IsDBCSLeadByte(static_cast<unsigned char>(face[n])))
            break; // half a character never ends the name
        // At most 31 bytes fit: of sixteen two-byte characters fifteen are kept (30 bytes), as the
        // next would reach 32.
        if (n + step > face.size() || n + step > LF_FACESIZE - 1)
            break;
        n += step;
    }
    std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
    std::memcpy(lf->lfFaceName, face.data(), n);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return 0;
    return GdiAdd(std::make_unique<FontObject>(Sanitised(*lf)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Tested rather than cast, because a cast to BYTE would turn 256 into 0.
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        SetLogFontFace(&lf, faceName);
    return CreateFontIndirectA(&lf);
}

bool GetFontLogFont(HFONT font, LOGFONTA* lf)
{
    auto* f = GdiGetAs<FontObject>(font, GdiKind::Font);
    if (!f || !lf)
        return false;
    *lf = f->lf;
    return true;
}

HFONT GetStockFont(int stockId)
{
    // The bounds also keep the index into fonts valid.
    if (stockId < OEM_FIXED_FONT || stockId > DEFAULT_GUI_FONT || stockId == 15)
        return 0;
    static std::mutex lock;
    static HFONT fonts[DEFAULT_GUI_FONT + 1] = {};
    std::lock_guard g(lock);
    HFONT& h = fonts[stockId];
    if (h == 0) {
        bool fixed = stockId == OEM_FIXED_FONT || stockId == ANSI_FIXED_FONT || stockId == SYSTEM_FIXED_FONT;
        LOGFONTA lf;
        lf.lfHeight = -12;
        lf.lfCharSet = stockId == ANSI_FIXED_FONT || stockId == ANSI_VAR_FONT ? ANSI_CHARSET : GB2312_CHARSET;
        lf.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
        SetLogFontFace(&lf, fixed ? "Courier New" : "宋体");
        auto obj = std::make_unique<FontObject>(lf);
        // Set before GdiAdd takes ownership of the object.
        obj->stock = true;
        h = GdiAdd(std::move(obj));
    }
    return h;
}

std::shared_ptr<FontRenderer> FontRendererFor(HFONT font)
{
    auto* f = GdiGetAs<FontObject>(font, GdiKind::Font);
    if (!f)
        f = GdiGetAs<FontObject>(GetStockFont(SYSTEM_FONT), GdiKind::Font);
    // Held while the renderer is made, so threads that draw first with the same handle get one
    // renderer between them.
    std::lock_guard g(rendererLock);
    if (!f->renderer)
        f->renderer = SharedRenderer(f->lf);
    return f->renderer;
}

} // namespace win
