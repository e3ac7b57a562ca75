// Installed fonts: fontconfig finds the file for a face name, FreeType renders
// its glyphs with grey anti-aliasing.
//
// The system names its faces as its own platform does ("宋体", "Tahoma",
// "MS Sans Serif"); a table maps those to families that are metric-compatible
// or at least of the same kind. A face is opened once; each pixel size and
// synthetic style of it (FaceSize) keeps every glyph it has rendered, and
// renderers of different logical fonts share those. A character the chosen
// face lacks is taken from the CJK face at the same size.

#include "platform/win/Encoding.h"
#include "platform/win/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/win/Sanitizer.h"
#ifdef QUENLO_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace win {
namespace {

// ---- Face names ------------------------------------------------------------

enum Group { kCjk, kCjkMono, kSans, kSerif, kMono, kGroupCount };

const std::vector<std::string>& GroupFamilies(Group g)
{
    // Never destroyed: the start-up font worker may still read it while the
    // program exits.
    static const auto* families = new const std::vector<std::string>[kGroupCount] {
        {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "Noto Serif CJK SC"},
        {"WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", "Noto Sans Mono CJK SC", "Noto Sans CJK SC"},
        {"Liberation Sans", "Arimo", "DejaVu Sans"},
        {"Liberation Serif", "Tinos", "DejaVu Serif"},
        {"Liberation Mono", "Cousine", "DejaVu Sans Mono"},
    };
    return families[g];
}

struct Alias {
    const char* name; // CP936 (the literals are compiled as such)
    Group group;
};

const Alias kAliases[] = {
    {"宋体", kCjk}, {"SimSun", kCjk}, {"新宋体", kCjkMono}, {"NSimSun", kCjkMono},
    {"黑体", kCjk}, {"SimHei", kCjk}, {"微软雅黑", kCjk}, {"Microsoft YaHei", kCjk},
    {"楷体", kCjk}, {"楷体_GB2312", kCjk}, {"KaiTi", kCjk}, {"KaiTi_GB2312", kCjk},
    {"仿宋", kCjk}, {"仿宋_GB2312", kCjk}, {"FangSong", kCjk}, {"FangSong_GB2312", kCjk},
    {"隶书", kCjk}, {"LiSu", kCjk}, {"幼圆", kCjk}, {"YouYuan", kCjk},
    {"华文细黑", kCjk}, {"STXihei", kCjk}, {"MingLiU", kCjk}, {"PMingLiU", kCjk},
    {"Arial", kSans}, {"Tahoma", kSans}, {"Verdana", kSans}, {"MS Sans Serif", kSans},
    {"Microsoft Sans Serif", kSans}, {"MS Shell Dlg", kSans}, {"MS Shell Dlg 2", kSans},
    {"Segoe UI", kSans}, {"Helvetica", kSans}, {"System", kSans},
    {"Times New Roman", kSerif}, {"Times", kSerif}, {"MS Serif", kSerif}, {"Georgia", kSerif},
    {"Courier New", kMono}, {"Courier", kMono}, {"Fixedsys", kMono}, {"Terminal", kMono},
    {"Lucida Console", kMono}, {"Consolas", kMono},
};

std::optional<Group> AliasGroup(std::string_view face)
{
    for (const Alias& a : kAliases)
        if (AnsiSameText(face, a.name))
            return a.group;
    return std::nullopt;
}

// ---- fontconfig ----------------------------------------------------------------

struct FaceFile {
    std::string file;
    int index = 0;
    std::string family; // UTF-8
    bool bold = false;   // the face itself is bold
    bool italic = false; // the face itself is italic or oblique
    // From the face's own tables: the em and the cell (ascent + descent).
    long upem = 0;
    long winAscent = 0;
    long winDescent = 0;
};

std::mutex fcLock;
bool fcFinished = false; // under fcLock: fontconfig was freed at exit

bool SameFamily(const char* a, const std::string& b)
{
    return AnsiSameText(a, b); // ASCII letters only, which is all our families use
}

// fontconfig reads its configuration once and frees it at exit. Until then
// it holds what it built only through its own mapped memory, which a leak
// check made while the program runs (a fuzzer's, between inputs) does not
// scan: that one-time state is kept out of such checks.
bool InitFontconfig()
{
#ifdef QUENLO_ASAN
    __lsan::ScopedDisabler oneTimeState;
#endif
    // A look-up still running on the start-up worker finishes first, and none
    // starts after.
    return FcInit() == FcTrue && std::atexit([] {
               std::lock_guard g(fcLock);
               fcFinished = true;
               FcFini();
           }) == 0;
}

// The installed face best matching the first available family of the list;
// nullopt when none of them is installed (unless anyFamily).
std::optional<FaceFile> MatchFamilies(const std::vector<std::string>& families, bool bold, bool italic,
                                      bool anyFamily)
{
    std::lock_guard g(fcLock);
    // fontconfig's own state is released at exit so leak checks stay quiet.
    static bool ready = InitFontconfig();
    if (!ready || fcFinished)
        return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    if (!pat)
        return std::nullopt;
    for (const std::string& f : families)
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match)
        return std::nullopt;

    std::optional<FaceFile> out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        bool listed = anyFamily;
        FcChar8* fam = nullptr;
        std::string firstFamily;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            const char* name = reinterpret_cast<const char*>(fam);
            if (i == 0)
                firstFamily = name;
            for (const std::string& f : families)
                if (SameFamily(name, f)) {
                    listed = true;
                    firstFamily = f;
                }
        }
        if (listed) {
            FaceFile ff;
            ff.file = reinterpret_cast<const char*>(file);
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            ff.index = index;
            ff.family = firstFamily;
            out = ff;
        }
    }
    FcPatternDestroy(match);
    return out;
}

// ---- FreeType ----------------------------------------------------------------

// FT_Library calls that create or free faces are not thread-safe.
std::mutex ftLock;

FT_Library Library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

// One face of a font file, open for the program's life and shared by every
// size and synthetic style of it: the auto-hinter studies a face on its first
// glyph, which costs milliseconds for a CJK face, and keeps what it learnt
// with the face.
struct OpenFace {
    FT_Face face = nullptr;
    std::mutex lock; // a face loads one glyph at a time
};

std::shared_ptr<OpenFace> OpenFaceOf(const std::string& file, int index)
{
    static auto* open = new std::map<std::pair<std::string, int>, std::shared_ptr<OpenFace>>;
    std::lock_guard g(ftLock);
    auto& slot = (*open)[{file, index}];
    if (!slot) {
        auto f = std::make_shared<OpenFace>();
        if (!Library() || FT_New_Face(Library(), file.c_str(), index, &f->face) != 0)
            return nullptr; // tried again next time
        slot = std::move(f);
    }
    return slot;
}

// Style and vertical metrics from the face itself: fontconfig reports the
// asked-for weight and slant for faces it would embolden or slant.
bool ReadFaceTables(FaceFile* ff)
{
    const std::shared_ptr<OpenFace> open = OpenFaceOf(ff->file, ff->index);
    if (!open)
        return false;
    std::lock_guard g(open->lock);
    FT_Face f = open->face;
    ff->bold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    ff->italic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    ff->upem = f->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    ff->winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : f->ascender;
    ff->winDescent = os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -f->descender;
    return ff->upem > 0;
}

// Resolution is slow next to drawing, so its answers are kept.
std::optional<FaceFile> ResolveFace(const LOGFONTA& lf, bool bold, bool italic)
{
    static std::mutex lock;
    static auto* known = new std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>>;
    std::string face = AnsiUpperCase(lf.lfFaceName);
    auto key = std::make_tuple(face, bold, italic);
    {
        std::lock_guard g(lock);
        auto it = known->find(key);
        if (it != known->end())
            return it->second;
    }
    std::optional<FaceFile> ff;
    std::optional<Group> group = AliasGroup(lf.lfFaceName);
    if (group)
        ff = MatchFamilies(GroupFamilies(*group), bold, italic, false);
    else if (lf.lfFaceName[0] != '\0')
        ff = MatchFamilies({AnsiToUtf8(lf.lfFaceName)}, bold, italic, false);
    // Unknown names fall back as the system's own platform does on a Chinese
    // desktop: to the CJK face, which carries Latin letters too.
    if (!ff)
        ff = MatchFamilies(GroupFamilies(kCjk), bold, italic, false);
    if (!ff)
        ff = MatchFamilies(GroupFamilies(kSans), bold, italic, false);
    if (!ff)
        ff = MatchFamilies({"sans-serif"}, bold, italic, true);
    if (ff && !ReadFaceTables(&*ff))
        ff.reset();
    std::lock_guard g(lock);
    (*known)[key] = ff;
    return ff;
}

int Scale(long units, int ppem, int upem)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / upem));
}

// One face at one pixel size and synthetic style, with its rendered glyphs.
class FaceSize {
    using Key = std::tuple<std::string, int, int, bool, bool>;

    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::map<Key, std::weak_ptr<FaceSize>>& Live()
    {
        static auto* live = new std::map<Key, std::weak_ptr<FaceSize>>;
        return *live;
    }
    // The faces used last stay open with their glyphs after their last font
    // is deleted: painting code that creates, uses and deletes a font each
    // time would otherwise open the face and render every glyph again.
    static constexpr size_t kRecentFaceSizes = 16;
    static std::deque<std::shared_ptr<FaceSize>>& Recent()
    {
        static auto* recent = new std::deque<std::shared_ptr<FaceSize>>;
        return *recent;
    }
    static void KeepRecent(const std::shared_ptr<FaceSize>& f)
    {
        auto& r = Recent();
        auto at = std::find(r.begin(), r.end(), f);
        if (at == r.begin() && at != r.end())
            return;
        if (at != r.end())
            r.erase(at);
        r.push_front(f);
        if (r.size() > kRecentFaceSizes)
            r.pop_back();
    }

public:

    static std::shared_ptr<FaceSize> Get(const FaceFile& ff, int ppem, bool embolden, bool oblique)
    {
        Key key{ff.file, ff.index, ppem, embolden, oblique};
        std::lock_guard g(Lock());
        auto it = Live().find(key);
        if (it != Live().end())
            if (auto f = it->second.lock()) {
                KeepRecent(f);
                return f;
            }
        auto f = std::make_shared<FaceSize>(ff, ppem, embolden, oblique);
        if (!f->size_)
            return nullptr;
        Live()[key] = f;
        KeepRecent(f);
        for (auto i = Live().begin(); i != Live().end();)
            i = i->second.expired() ? Live().erase(i) : std::next(i);
        return f;
    }

    static void DropRecent()
    {
        std::lock_guard g(Lock());
        Recent().clear();
    }

    FaceSize(const FaceFile& ff, int ppem, bool embolden, bool oblique)
        : open_(OpenFaceOf(ff.file, ff.index)), ppem_(ppem), embolden_(embolden), oblique_(oblique)
    {
        if (!open_)
            return;
        std::lock_guard g(open_->lock);
        if (FT_New_Size(open_->face, &size_) != 0) {
            size_ = nullptr;
            return;
        }
        if (FT_Activate_Size(size_) != 0 || FT_Set_Pixel_Sizes(open_->face, 0, static_cast<FT_UInt>(ppem)) != 0 ||
            open_->face->units_per_EM == 0) {
            FT_Done_Size(size_);
            size_ = nullptr;
        }
    }

    ~FaceSize()
    {
        if (!size_)
            return;
        std::lock_guard g(open_->lock);
        FT_Done_Size(size_);
    }

    FaceSize(const FaceSize&) = delete;
    FaceSize& operator=(const FaceSize&) = delete;

    // For the size-independent tables and metrics only.
    FT_Face Face() const { return open_->face; }
    int Ppem() const { return ppem_; }

    bool Has(char32_t c)
    {
        std::lock_guard g(open_->lock);
        return FT_Get_Char_Index(open_->face, c) != 0;
    }

    const GlyphBitmap& Glyph(char32_t c)
    {
        std::lock_guard g(lock_);
        auto it = glyphs_.find(c);
        if (it != glyphs_.end())
            return it->second;
        return glyphs_.emplace(c, Render(c)).first->second;
    }

private:
    GlyphBitmap Render(char32_t c)
    {
        GlyphBitmap gb;
        std::lock_guard g(open_->lock);
        FT_Face face = open_->face;
        if (FT_Activate_Size(size_) != 0)
            return gb;
        FT_UInt index = FT_Get_Char_Index(face, c);
        FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;
        if (oblique_ || embolden_)
            flags |= FT_LOAD_NO_BITMAP; // the synthetic styles work on outlines
        if (FT_Load_Glyph(face, index, flags) != 0)
            return gb;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (oblique_) {
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (embolden_)
                FT_GlyphSlot_Embolden(slot);
        }
        gb.advance = static_cast<int>(std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, 0, 4 * kMaxFontPixels));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return gb;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width == 0 || bm.rows == 0 || !bm.buffer)
            return gb;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO)
            return gb;
        gb.left = slot->bitmap_left;
        gb.top = slot->bitmap_top;
        gb.width = static_cast<int>(bm.width);
        gb.height = static_cast<int>(bm.rows);
        gb.coverage.resize(static_cast<size_t>(gb.width) * static_cast<size_t>(gb.height));
        int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (int y = 0; y < gb.height; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            uint8_t* out = &gb.coverage[static_cast<size_t>(y) * static_cast<size_t>(gb.width)];
            for (int x = 0; x < gb.width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    out[x] = static_cast<uint8_t>(grays == 255 ? row[x] : row[x] * 255 / grays);
            }
        }
        return gb;
    }

    std::shared_ptr<OpenFace> open_;
    FT_Size size_ = nullptr;
    int ppem_;
    bool embolden_;
    bool oblique_;
    std::mutex lock_;
    std::unordered_map<char32_t, GlyphBitmap> glyphs_;
};

class FreeTypeRenderer : public FontRenderer {
public:
    FreeTypeRenderer(const LOGFONTA& lf, std::shared_ptr<FaceSize> primary, std::shared_ptr<FaceSize> fallback,
                     std::string family)
        : FontRenderer(lf), primary_(std::move(primary)), fallback_(std::move(fallback)), family_(std::move(family))
    {
    }

    // Metrics from the primary face. A positive height asks for the cell, so
    // the ascent and descent split exactly that height.
    void SetMetrics(int cellHeight)
    {
        FT_Face f = primary_->Face();
        int ppem = primary_->Ppem();
        int upem = f->units_per_EM;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        long winA = os2 && os2->usWinAscent ? os2->usWinAscent : f->ascender;
        long winD = os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -f->descender;
        if (winA <= 0)
            winA = upem * 4 / 5;
        if (winD < 0)
            winD = 0;
        FontMetrics& m = metrics_;
        if (cellHeight > 0) {
            m.ascent = static_cast<int>(std::lround(static_cast<double>(cellHeight) * winA / (winA + winD)));
            m.descent = cellHeight - m.ascent;
        } else {
            m.ascent = Scale(winA, ppem, upem);
            m.descent = Scale(winD, ppem, upem);
        }
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - ppem);
        long lineGap = f->height - (f->ascender - f->descender);
        m.externalLeading = std::max(0, Scale(lineGap, ppem, upem));
        m.aveCharWidth = os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, ppem, upem) : Advance('x');
        m.maxCharWidth = std::max(Scale(f->max_advance_width, ppem, upem), m.aveCharWidth);
        int ulThick = std::max(1, Scale(f->underline_thickness, ppem, upem));
        int ulPos = std::max(1, Scale(-f->underline_position, ppem, upem) - ulThick / 2);
        if (ulPos + ulThick > m.descent)
            ulPos = std::max(1, m.descent - ulThick);
        m.underlinePos = ulPos;
        m.underlineThickness = ulThick;
        int soThick = os2 && os2->yStrikeoutSize > 0 ? std::max(1, Scale(os2->yStrikeoutSize, ppem, upem)) : ulThick;
        int soPos = os2 && os2->yStrikeoutPosition > 0 ? Scale(os2->yStrikeoutPosition, ppem, upem) : m.ascent / 3;
        m.strikeOutPos = std::max(soThick, soPos);
        m.strikeOutThickness = soThick;
        m.fixedPitch = FT_IS_FIXED_WIDTH(f);
    }

    std::string ResolvedFamily() const override { return family_; }

    const GlyphBitmap& Glyph(char32_t c) override
    {
        // Control characters take the space's shape (never a .notdef box).
        if (c < 0x20)
            c = ' ';
        // Latin text asks for the same few glyphs all the time: their places
        // in the glyph maps (which never move) are kept by code.
        if (c < kAsciiSlots) {
            if (const GlyphBitmap* known = ascii_[c].load(std::memory_order_acquire))
                return *known;
            const GlyphBitmap& g = Lookup(c);
            ascii_[c].store(&g, std::memory_order_release);
            return g;
        }
        return Lookup(c);
    }

private:
    static constexpr char32_t kAsciiSlots = 128;

    const GlyphBitmap& Lookup(char32_t c)
    {
        if (fallback_) {
            std::lock_guard g(lock_);
            auto it = useFallback_.find(c);
            if (it == useFallback_.end())
                it = useFallback_.emplace(c, !primary_->Has(c) && fallback_->Has(c)).first;
            if (it->second)
                return fallback_->Glyph(c);
        }
        return primary_->Glyph(c);
    }

    std::shared_ptr<FaceSize> primary_;
    std::shared_ptr<FaceSize> fallback_;
    std::string family_;
    std::mutex lock_;
    std::unordered_map<char32_t, bool> useFallback_;
    std::atomic<const GlyphBitmap*> ascii_[kAsciiSlots] = {};
};

// The em size in pixels for a logical height.
int PpemFor(const FaceFile& ff, int lfHeight)
{
    if (lfHeight < 0)
        return -lfHeight;
    // Cell height: scale by the face's own ascent + descent.
    if (ff.winAscent + ff.winDescent <= 0)
        return lfHeight;
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(lfHeight) * ff.upem /
                                                    (ff.winAscent + ff.winDescent))));
}

} // namespace

void DropRecentFontFacesForTests() { FaceSize::DropRecent(); }

std::shared_ptr<FontRenderer> MakeFreeTypeRenderer(const LOGFONTA& lf)
{
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    int lfHeight = lf.lfHeight == 0 ? kDefaultFontCell : lf.lfHeight;
    std::optional<FaceFile> ff = ResolveFace(lf, bold, italic);
    if (!ff)
        return MakeTestFontRenderer(lf);
    int ppem = PpemFor(*ff, lfHeight);
    auto primary = FaceSize::Get(*ff, ppem, bold && !ff->bold, italic && !ff->italic);
    if (!primary)
        return MakeTestFontRenderer(lf);
    std::shared_ptr<FaceSize> fallback;
    LOGFONTA cjk;
    SetLogFontFace(&cjk, "宋体");
    std::optional<FaceFile> cf = ResolveFace(cjk, bold, italic);
    if (cf && (cf->file != ff->file || cf->index != ff->index))
        fallback = FaceSize::Get(*cf, ppem, bold && !cf->bold, italic && !cf->italic);
    auto r = std::make_shared<FreeTypeRenderer>(lf, std::move(primary), std::move(fallback), ff->family);
    r->SetMetrics(lfHeight > 0 ? lfHeight : 0);
    return r;
}

void PrepareFontsAhead()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Reading fontconfig's configuration and opening the faces costs
        // several milliseconds the program can spend building its first
        // windows meanwhile, and so does the auto-hinter's study of each
        // face, made on its first glyph. The worker only fills the caches the
        // first text would fill; it is left to end on its own.
        std::thread([] {
            for (const char* face : {"宋体", "Tahoma"})
                for (const LONG weight : {FW_NORMAL, FW_BOLD}) {
                    LOGFONTA lf;
                    lf.lfHeight = -12;
                    lf.lfWeight = weight;
                    SetLogFontFace(&lf, face);
                    const std::shared_ptr<FontRenderer> r = MakeFreeTypeRenderer(lf);
                    if (r)
                        for (const char32_t c : {U'x', U'\u4E2D'})
                            r->Glyph(c);
                }
        }).detach();
    });
}

// ---- font families ----------------------------------------------------------------

namespace {

const std::vector<FontFamilyEntry>* testFamilies = nullptr;

bool AliasInstalled(Group g)
{
    static std::optional<bool> known[kGroupCount];
    std::optional<bool>& k = known[g];
    if (!k) k = MatchFamilies(GroupFamilies(g), false, false, false).has_value();
    return *k;
}

// The name a Chinese desktop shows: the family's Chinese name when it has one.
std::string ShownFamily(FcPattern* p)
{
    FcChar8* fam = nullptr;
    FcChar8* lang = nullptr;
    std::string first, chinese;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
        const std::string name = reinterpret_cast<const char*>(fam);
        if (i == 0) first = name;
        if (chinese.empty() && FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
            (std::string_view(reinterpret_cast<const char*>(lang)).substr(0, 5) == "zh-cn" ||
             std::string_view(reinterpret_cast<const char*>(lang)) == "zh"))
            chinese = name;
    }
    for (const std::string& name : {chinese, first}) {
        if (name.empty()) continue;
        const std::string ansi = Utf8ToAnsi(name);
        // Names CP936 cannot hold are shown by another of the family's names.
        if (AnsiToUtf8(ansi) == name && ansi.size() < LF_FACESIZE) return ansi;
    }
    return {};
}

std::vector<FontFamilyEntry> InstalledFamilies()
{
    std::vector<FontFamilyEntry> out;
    std::lock_guard g(fcLock);
    static bool ready = InitFontconfig();
    if (!ready) return out;
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_SCALABLE, FC_CHARSET, nullptr);
    FcFontSet* fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
    if (fs) {
        for (int i = 0; i < fs->nfont; ++i) {
            FcPattern* p = fs->fonts[i];
            FontFamilyEntry e;
            const std::string name = ShownFamily(p);
            if (name.empty()) continue;
            SetLogFontFace(&e.lf, name);
            FcBool scalable = FcTrue;
            FcPatternGetBool(p, FC_SCALABLE, 0, &scalable);
            e.type = scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(p, FC_SPACING, 0, &spacing);
            e.lf.lfPitchAndFamily = spacing >= FC_MONO ? FIXED_PITCH : VARIABLE_PITCH;
            FcCharSet* cs = nullptr;
            e.lf.lfCharSet = ANSI_CHARSET;
            if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs) {
                if (FcCharSetHasChar(cs, 0x4E2D) && FcCharSetHasChar(cs, 0x6587)) e.lf.lfCharSet = GB2312_CHARSET;
                else if (!FcCharSetHasChar(cs, 'A') || !FcCharSetHasChar(cs, 'z')) e.lf.lfCharSet = SYMBOL_CHARSET;
            }
            out.push_back(e);
        }
        FcFontSetDestroy(fs);
    }
    if (os) FcObjectSetDestroy(os);
    if (pat) FcPatternDestroy(pat);
    return out;
}

} // namespace

void SetFontFamiliesForTests(const std::vector<FontFamilyEntry>* families) { testFamilies = families; }

int EnumFontFamiliesA(HDC, const char* family, FONTENUMPROCA proc, LPARAM lParam)
{
    if (!proc) return 0;
    std::vector<FontFamilyEntry> all;
    if (testFamilies) {
        all = *testFamilies;
    } else {
        all = InstalledFamilies();
        for (const Alias& a : kAliases) {
            const std::string_view n = a.name;
            // Names the layer answers for its own dialogs are not families.
            if (n.substr(0, 12) == "MS Shell Dlg" || n == "System" || !AliasInstalled(a.group)) continue;
            FontFamilyEntry e;
            SetLogFontFace(&e.lf, a.name);
            e.type = TRUETYPE_FONTTYPE;
            e.lf.lfCharSet = a.group == kCjk || a.group == kCjkMono ? GB2312_CHARSET : ANSI_CHARSET;
            e.lf.lfPitchAndFamily = a.group == kMono || a.group == kCjkMono ? FIXED_PITCH : VARIABLE_PITCH;
            all.push_back(e);
        }
    }
    int answer = 1;
    std::vector<std::string> seen;
    for (const FontFamilyEntry& e : all) {
        if (family && !AnsiSameText(e.lf.lfFaceName, family)) continue;
        const std::string name = e.lf.lfFaceName;
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        answer = proc(&e.lf, nullptr, e.type, lParam);
        if (answer == 0) break;
    }
    return answer;
}

} // namespace win
