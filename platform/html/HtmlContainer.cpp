/*
 * Gives litehtml what it needs to lay out and paint a page with GDI: fonts, text sizes, pictures,
 * clips and two element kinds of its own. A picture address from the page goes through ResolveUrl,
 * and the result is the key under which ImageStore requests, decodes and finds it. Drawing calls
 * take the DC per call, put the current clips on it, paint and restore it. Web pictures come in
 * later through Deliver, so until then they measure zero and are not painted. Picture frames and
 * marquees move only when the host passes a tick count to Animate and AnimateMarquees.
 */
#include "platform/html/HtmlContainer.h"

#include "platform/win/Bmp.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Gif.h"
#include "platform/win/Pictures.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace html {

using namespace win;

// The defaults a browser gives the tags the system's pages use. Sizes follow
// the classic desktop browser at 96 dpi.
const char* const kMasterStyleSheet = R"css(
html { display: block; }
head, script, style, title, meta, link, base, noscript, template, param { display: none; }
body { display: block; margin: 8px; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
div, center, form, address, blockquote, section, article, header, footer, nav, main, aside, figure,
dl, dt, fieldset, legend, details, summary { display: block; }
dd { display: block; margin-left: 40px; }
center { text-align: center; }
blockquote { margin: 1em 40px; }
h1 { display: block; font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { display: block; margin: 1.33em 0; font-weight: bold; }
h5 { display: block; font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { display: block; font-size: .67em; margin: 2.33em 0; font-weight: bold; }
pre, xmp, plaintext, listing { display: block; white-space: pre; font-family: monospace; margin: 1em 0; }
b, strong { font-weight: bold; }
i, em, cite, var, address, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
tt, code, kbd, samp { font-family: monospace; }
a:link, a { color: #0000ff; text-decoration: underline; cursor: pointer; }
img { display: inline-block; border: 0; }
a img { border: 0; }
br { display: block; }
hr { display: block; margin: 7px auto; height: 2px; border: 1px inset #a0a0a0; border-top-color: #808080;
     border-left-color: #808080; border-bottom-color: #ffffff; border-right-color: #ffffff; }
ul, menu, dir { display: block; list-style-type: disc; margin: 1em 0; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin: 1em 0; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] td, table[border] th { border: 1px inset #808080; }
table[border] { border: 1px outset #808080; }
marquee { display: block; white-space: nowrap; }
div.qn-line { padding-left: 2em; text-indent: -2em; }
div.qn-line * { text-indent: 0; }
input, select, textarea, button { display: inline-block; }
input { border: 1px inset #808080; width: 150px; height: 18px; padding: 0 2px; background-color: #ffffff; }
input[type=hidden] { display: none; }
button, input[type=submit] { border: 1px outset #c0c0c0; background-color: #d4d0c8; padding: 1px 6px;
     width: auto; height: auto; white-space: nowrap; }
)css";

// ---- addresses ---------------------------------------------------------------

bool IsHttpUrl(const std::string& url)
{
    auto starts = [&](const char* p) {
        size_t n = std::strlen(p);
        return url.size() >= n && AnsiSameText(std::string_view(url).substr(0, n), p);
    };
    return starts("http://") || starts("https://");
}

namespace {

bool StartsNoCase(const std::string& s, const char* p)
{
    size_t n = std::strlen(p);
    return s.size() >= n && AnsiSameText(std::string_view(s).substr(0, n), p);
}

std::string FoldSeparators(std::string p)
{
    std::string out;
    for (char c : p) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

// Only "%" with two hex digits after it is decoded; any other "%" stays as text. "%4a" gives 4 *
// 16 + 10 = 74, the letter J. The result is raw bytes, with no character set applied.
std::string PercentDecode(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto hex = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The caller must have checked that the address starts with "file:", as the first five characters
// are cut without a look. Decoding comes before folding, so a separator written as "%5C" is folded
// like a typed one.
std::string FilePart(const std::string& url)
{
    // file:///a/b, file://a/b, file:/a/b and file:a all name a path.
    std::string p = url.substr(5);
    if (p.rfind("//", 0) == 0) p = p.substr(2);
    if (p.size() >= 3 && p[0] == '/' && p[2] == ':') p = p.substr(1); // file:///C:/...
    return FoldSeparators(PercentDecode(p));
}

// A colon as the second character counts as a drive, so "C:a" is taken as absolute even without a
// slash after the colon.
bool IsAbsolutePath(const std::string& p)
{
    return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() >= 2 && p[1] == ':');
}

// "." and ".." steps worked out on the text ("/"-separated), so the path a
// filter judges is the file that is read: "a/../../x" cannot climb out of a
// folder behind a filter's back. ".." above the root stays at the root.
std::string RemoveDotSegments(const std::string& p)
{
    // start ends up just after the drive and the root slash. That prefix is copied unchanged at
    // the end, so no ".." step can remove it.
    size_t start = 0;
    if (p.size() >= 2 && p[1] == ':') start = 2;
    const bool rooted = start < p.size() && p[start] == '/';
    if (rooted) ++start;
    std::vector<std::string> steps;
    bool dir = false; // ends in a folder
    // The loop also runs with i equal to the size, so a path ending in "/" yields one last empty
    // step. For "a/" that step sets dir, and the closing slash is written back.
    for (size_t i = start; i <= p.size();) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string step = p.substr(i, j - i);
        if (j == p.size()) dir = step.empty() || step == "." || step == "..";
        // A ".." takes back the last real step. With none left it is dropped on a rooted path but
        // kept on a relative one, where it still has meaning: "/a/../../x" gives "/x", while
        // "a/../../x" gives "../x".
        if (step == "..") {
            if (!steps.empty() && steps.back() != "..") steps.pop_back();
            else if (!rooted) steps.push_back(step);
        } else if (!step.empty() && step != ".") {
            steps.push_back(std::move(step));
        }
        i = j + 1;
    }
    std::string out = p.substr(0, start);
    for (size_t k = 0; k < steps.size(); ++k) {
        if (k) out += '/';
        out += steps[k];
    }
    // When no steps are left a rooted prefix already ends in its slash, and a relative path must
    // not turn into "/".
    if (dir && !steps.empty()) out += '/';
    return out;
}

} // namespace

// Turns an address from a page into the key used for it everywhere: a full web address or a path
// with "/" separators. An address that is empty after trimming gives an empty string, which
// Request ignores. The order of the tests matters, as the base is only looked at once the address
// has proved not to be complete in itself.
std::string ResolveUrl(const std::string& srcIn, const std::string& base)
{
    std::string src = srcIn;
    while (!src.empty() && (src.back() == ' ' || src.back() == '\t' || src.back() == '\r' || src.back() == '\n'))
        src.pop_back();
    size_t lead = 0;
    while (lead < src.size() && (src[lead] == ' ' || src[lead] == '\t')) ++lead;
    src = src.substr(lead);
    if (src.empty()) return {};
    if (IsHttpUrl(src)) return src;
    // The percent signs are decoded before the dot steps are worked out, so "%2e%2e" is treated as
    // ".." and cannot slip through as an ordinary name.
    if (StartsNoCase(src, "file:")) return RemoveDotSegments(FilePart(src));
    if (IsAbsolutePath(src)) return RemoveDotSegments(FoldSeparators(src));
    if (IsHttpUrl(base)) {
        size_t schemeEnd = base.find("://") + 3;
        size_t hostEnd = base.find('/', schemeEnd);
        std::string origin = hostEnd == std::string::npos ? base : base.substr(0, hostEnd);
        if (src.rfind("//", 0) == 0) return base.substr(0, schemeEnd - 2) + src;
        if (src[0] == '/') return origin + src;
        std::string dir = base;
        size_t q = dir.find_first_of("?#", schemeEnd);
        if (q != std::string::npos) dir.resize(q);
        size_t slash = dir.rfind('/');
        dir = (slash == std::string::npos || slash < schemeEnd) ? origin + "/" : dir.substr(0, slash + 1);
        return dir + src;
    }
    // Without a base, relative addresses count from the program's folder.
    std::string folder = base.empty() ? ExeFolder() : base;
    if (StartsNoCase(folder, "file:")) folder = FilePart(folder);
    folder = FoldSeparators(folder);
    // A base is a folder only if it ends in a separator: "C:/a/b" is read as a file b in "C:/a/".
    // A base with no separator at all gives an empty folder, and the address stays relative.
    if (!folder.empty() && folder.back() != '/') {
        // A file address as base: its folder.
        size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    return RemoveDotSegments(FoldSeparators(folder + src));
}

// Gives nothing for a path that is missing, is not a regular file or holds more than maxBytes; a
// file of exactly maxBytes is still read.
std::optional<std::string> ReadPageFile(const std::string& ansiPath, size_t maxBytes)
{
    // Devices and pipes ("/dev/zero") would never end; huge files are refused.
    std::error_code ec;
    std::filesystem::path p(MapPath(ansiPath));
    // The overloads with an error code are used so that a missing or unreadable path ends in
    // nullopt instead of an exception.
    if (!std::filesystem::is_regular_file(p, ec) || ec) return std::nullopt;
    auto size = std::filesystem::file_size(p, ec);
    if (ec || size > maxBytes) return std::nullopt;
    return ReadFileBytes(ansiPath);
}

// ---- pictures ----------------------------------------------------------------

ImageStore::~ImageStore() { Clear(); }

// The store owns the frame bitmaps and frees them here by hand. Pointers from Find are dead
// afterwards, and a download still under way finds no entry when it reaches Deliver, so its bytes
// are dropped.
void ImageStore::Clear()
{
    for (auto& [k, e] : entries_)
        for (auto& f : e.frames) DeleteObject(f.bitmap);
    entries_.clear();
}

namespace {

// AlphaBlend with AC_SRC_ALPHA expects colours already multiplied by their alpha: red 200 at alpha
// 128 is stored as 200 * 128 / 255 = 100. The pixels are 0xAARRGGBB and must not number more than
// width * height, the size of the bitmap written to.
HBITMAP MakePremultiplied(const Image& img, bool* alpha)
{
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(img.width, img.height, &bits);
    if (!bmp || !bits) return bmp;
    bool any = false;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        uint32_t p = img.pixels[i];
        uint32_t a = p >> 24;
        // The top byte means nothing in a picture without alpha, so it is replaced by full
        // opacity; a zero there would make the picture vanish.
        if (!img.hasAlpha) a = 255;
        if (a != 255) any = true;
        uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
        bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    *alpha = *alpha || any;
    return bmp;
}

bool SizeAllowed(int w, int h) { return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide; }

} // namespace

// The state is set to Failed first and becomes Ready only at the end, once at least one frame has
// a bitmap. Each early return therefore leaves the entry failed without further care.
void ImageStore::Decode(Entry& e, const std::string& bytes)
{
    e.state = Entry::State::Failed;
    if (DetectPictureFormat(bytes) == PictureFormat::Gif) {
        auto gif = DecodeGif(bytes);
        if (!gif.ok() || !SizeAllowed(gif->width, gif->height)) return;
        for (auto& f : gif->frames) {
            Frame fr;
            fr.bitmap = MakePremultiplied(f.image, &e.alpha);
            // Browsers hold frames of under 20 ms for 100 ms; so do we.
            fr.delayMs = f.delayMs < 20 ? 100 : f.delayMs;
            // A frame whose bitmap could not be made is left out, and the others still play.
            if (!fr.bitmap) continue;
            e.frames.push_back(fr);
        }
        e.width = gif->width;
        e.height = gif->height;
    } else {
        auto img = DecodePicture(bytes);
        if (!img.ok() || !SizeAllowed(img->width, img->height)) return;
        Frame fr;
        fr.bitmap = MakePremultiplied(*img, &e.alpha);
        if (!fr.bitmap) return;
        e.frames.push_back(fr);
        e.width = img->width;
        e.height = img->height;
    }
    if (!e.frames.empty()) {
        e.state = Entry::State::Ready;
        // The first frame's delay counts from the moment of decoding, not from the request.
        e.frameStart = GetTickCount();
    }
}

// The entry is made before anything can fail, so each address is tried once: repeated calls return
// at the first line, also after a failure, until Clear. For a web address the state is left as it
// is when fetch is called, and Deliver finishes the entry later.
void ImageStore::Request(const std::string& url)
{
    if (url.empty() || entries_.count(url)) return;
    Entry& e = entries_[url];
    // The filter sees the very string that is then fetched or read, so for addresses from
    // ResolveUrl the dot steps in paths are already gone.
    if (allow && !allow(url)) {
        e.state = Entry::State::Failed;
        return;
    }
    if (IsHttpUrl(url)) {
        if (fetch) fetch(url);
        else e.state = Entry::State::Failed;
        return;
    }
    // Paths come in the system's form; the file layer resolves letter case.
    auto bytes = ReadPageFile(Utf8ToAnsi(url), kMaxImageFileBytes);
    if (!bytes) {
        e.state = Entry::State::Failed;
        return;
    }
    Decode(e, *bytes);
}

// Returns true only when a picture has just become ready, which is when a new layout and repaint
// can show it. A late, repeated or unrequested answer changes nothing, and empty bytes mark the
// entry as failed.
bool ImageStore::Deliver(const std::string& url, const std::string& bytes)
{
    auto it = entries_.find(url);
    if (it == entries_.end() || it->second.state != Entry::State::Pending) return false;
    if (bytes.empty()) {
        it->second.state = Entry::State::Failed;
        return false;
    }
    Decode(it->second, bytes);
    return it->second.state == Entry::State::Ready;
}

// Gives the entry in any state, so callers must check for Ready before they use its size or
// frames.
const ImageStore::Entry* ImageStore::Find(const std::string& url) const
{
    auto it = entries_.find(url);
    return it == entries_.end() ? nullptr : &it->second;
}

bool ImageStore::HasAnimations() const
{
    for (auto& [k, e] : entries_)
        if (e.frames.size() > 1) return true;
    return false;
}

// Returns true if some picture shows another frame and needs painting.
bool ImageStore::Animate(uint32_t now)
{
    bool changed = false;
    for (auto& [k, e] : entries_) {
        if (e.frames.size() < 2) continue;
        // Catch up at most one loop, so a long pause costs nothing.
        for (size_t guard = 0; guard < e.frames.size(); ++guard) {
            uint32_t delay = static_cast<uint32_t>(e.frames[e.current].delayMs);
            // The unsigned difference stays right when the tick count wraps past zero. The start
            // moves on by the delay and not to now, so the remainder is kept: with delays of 100,
            // a start of 1000 and now at 1250, two frames pass and 50 ms already count for the
            // third.
            if (now - e.frameStart < delay) break;
            e.frameStart += delay;
            e.current = (e.current + 1) % e.frames.size();
            changed = true;
        }
        if (now - e.frameStart > 10000) e.frameStart = now;
    }
    return changed;
}

// ---- the container -------------------------------------------------------------

Container::Container(ImageStore& images) : images_(images) {}

// A static inside the function, so the master sheet is parsed once, on first use, and shared by
// all containers.
litehtml::context& Container::Context()
{
    // litehtml asks for it by non-const pointer, but only reads it.
    static litehtml::context master = [] {
        litehtml::context c;
        c.load_master_stylesheet(kMasterStyleSheet);
        return c;
    }();
    return master;
}

// This is where the fonts are really deleted, as delete_font only counts them down; a document
// must not draw with them after its container is gone.
Container::~Container()
{
    for (auto& [k, f] : fonts_) DeleteObject(f.font);
}

litehtml::uint_ptr Container::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                          litehtml::font_style italic, unsigned int decoration,
                                          litehtml::font_metrics* fm)
{
    // The first family of the list, without quotes.
    std::string face = faceName ? faceName : "";
    size_t comma = face.find(',');
    if (comma != std::string::npos) face.resize(comma);
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\'')) s.pop_back();
        size_t i = 0;
        while (i < s.size() && (s[i] == ' ' || s[i] == '"' || s[i] == '\'')) ++i;
        return s.substr(i);
    };
    face = trim(face);
    // Generic names and an empty list fall back on the default face in the form
    // get_default_font_name last stored it.
    if (face.empty() || AnsiSameText(face, "serif") || AnsiSameText(face, "sans-serif")) face = defaultFaceUtf8_;
    if (AnsiSameText(face, "monospace")) face = "Courier New";
    size = std::clamp(size, 1, 500);
    // The key must name everything that shapes the font, for example "Arial|16|400|0|0" for face,
    // size, weight, italic and decoration. A new attribute left out here would make two different
    // fonts share one handle.
    std::string key = face + "|" + std::to_string(size) + "|" + std::to_string(weight) + "|" +
                      std::to_string(static_cast<int>(italic)) + "|" + std::to_string(decoration);
    auto it = fonts_.find(key);
    HFONT font = 0;
    if (it != fonts_.end()) {
        font = it->second.font;
        ++it->second.refs;
    } else {
        LOGFONTA lf;
        // A negative height asks GDI for the character height without internal leading, which is
        // what a CSS font size means; a positive one would give smaller letters.
        lf.lfHeight = -size;
        lf.lfWeight = std::clamp(weight, 100, 900);
        lf.lfItalic = italic == litehtml::fontStyleItalic;
        lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
        lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
        lf.lfCharSet = GB2312_CHARSET;
        SetLogFontFace(&lf, Utf8ToAnsi(face));
        font = CreateFontIndirectA(&lf);
        fonts_[key] = FontRef{font, 1, key};
        // litehtml hands back only the handle when it lets a font go, so this map leads from the
        // handle to the cache entry.
        fontKeys_[font] = key;
    }
    if (fm) {
        TEXTMETRICA tm = TextMetricsOf(font);
        fm->ascent = tm.tmAscent;
        fm->descent = tm.tmDescent;
        fm->height = tm.tmHeight;
        // The height of a small x is estimated as half the ascent, 6 for an ascent of 13, and
        // never falls below 1.
        fm->x_height = std::max<int>(1, tm.tmAscent / 2);
        // Blanks need drawing only where something can be seen in them, such as an underline
        // running on between two words.
        fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    return static_cast<litehtml::uint_ptr>(font);
}

// Lowers the use count and stops it at zero; an unknown handle is ignored.
void Container::delete_font(litehtml::uint_ptr hFont)
{
    auto k = fontKeys_.find(static_cast<HFONT>(hFont));
    if (k == fontKeys_.end()) return;
    auto it = fonts_.find(k->second);
    if (it != fonts_.end() && --it->second.refs <= 0) {
        // Fonts stay cached for the next document: a chat line makes the same
        // fonts again at once.
        it->second.refs = 0;
    }
}

// Measures with the same UTF-8 to wide conversion that draw_text uses, so the layout and the
// painted text agree.
int Container::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    if (!text || !*text) return 0;
    return TextExtentOf(static_cast<HFONT>(hFont), Utf8ToWide(text)).cx;
}

// Only an alpha of zero is honoured, by drawing nothing; any other alpha paints in the full
// colour.
void Container::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                          litehtml::web_color color, const litehtml::position& pos)
{
    if (!text || !*text || color.alpha == 0) return;
    HDC dc = static_cast<HDC>(hdc);
    int saved = ApplyClips(dc);
    SelectObject(dc, static_cast<HFONT>(hFont));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(color.red, color.green, color.blue));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutW(dc, pos.x, pos.y, Utf8ToWide(text));
    // Restoring the DC also puts back the font, colours and alignment set above, so none of them
    // has to be undone one by one.
    RestoreDC(dc, saved);
}

// The result is cut to whole pixels: 12 pt gives 16, and 10 pt gives 13.
int Container::pt_to_px(int pt) const
{
    // A page may write any number ("width:99999999pt"): the product is taken
    // wide and the length held to what a layout can add up without overflow.
    const int64_t px = static_cast<int64_t>(pt) * 96 / 72;
    return static_cast<int>(std::clamp<int64_t>(px, -kMaxLengthPx, kMaxLengthPx));
}
int Container::get_default_font_size() const { return defaultSize; }

const litehtml::tchar_t* Container::get_default_font_name() const
{
    // The pointer returned must outlive this call, so the converted name is kept in a member,
    // which the cast lets a const method refresh. The pointer holds until the name is converted
    // again.
    const_cast<Container*>(this)->defaultFaceUtf8_ = AnsiToUtf8(defaultFace);
    return defaultFaceUtf8_.c_str();
}

// Draws a square with the shorter side of the marker box, at least 2 pixels: a box of 5 by 7 gives
// 5 by 5. The circle type is only outlined, and every other type except none is filled.
void Container::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    HDC dc = static_cast<HDC>(hdc);
    if (marker.marker_type == litehtml::list_style_type_none) return;
    int saved = ApplyClips(dc);
    int s = std::max(2, std::min(marker.pos.width, marker.pos.height));
    RECT r{marker.pos.x, marker.pos.y, marker.pos.x + s, marker.pos.y + s};
    HBRUSH br = CreateSolidBrush(RGB(marker.color.red, marker.color.green, marker.color.blue));
    if (marker.marker_type == litehtml::list_style_type_circle) FrameRect(dc, &r, br);
    else FillRect(dc, &r, br);
    DeleteObject(br);
    RestoreDC(dc, saved);
}

// Loading, measuring and painting all build their key here. baseUrl must therefore stay the same
// while a document is in use, or its relative pictures are no longer found.
std::string Container::ImageKey(const litehtml::tchar_t* src) const
{
    return ResolveUrl(src ? src : "", baseUrl);
}

void Container::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool)
{
    images_.Request(ImageKey(src));
}

// A picture that is pending or failed takes no space, so one that arrives later gets its room only
// from a new layout.
void Container::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz)
{
    const auto* e = images_.Find(ImageKey(src));
    if (e && e->state == ImageStore::Entry::State::Ready) {
        sz.width = e->width;
        sz.height = e->height;
    } else {
        sz.width = sz.height = 0;
    }
}

// Paints the current frame into the box x, y, w, h, which may be far larger than the picture or
// partly outside the view.
void Container::DrawImage(HDC dc, const ImageStore::Entry& e, int x, int y, int w, int h)
{
    if (e.frames.empty() || w <= 0 || h <= 0 || e.width <= 0 || e.height <= 0) return;
    // Only the visible part is stretched, so a picture blown up to a huge box
    // costs no more than the pixels it covers.
    RECT clip;
    if (GetClipBox(dc, &clip) == ERROR) return;
    RECT dst{x, y, x + w, y + h}, vis;
    if (!IntersectRect(&vis, &dst, &clip)) return;
    // Source span of the visible columns and rows (whole source pixels).
    auto span = [](int d0, int d1, int origin, int dstLen, int srcLen, int& s0, int& s1, int& v0, int& v1) {
        // The start is rounded down and the end up, so partly visible source pixels are included.
        // For 100 source pixels drawn 1000 wide at origin 0 with 205 to 395 visible, the source
        // span is 20 to 40 and the target 200 to 400; the DC's clip cuts the surplus.
        int64_t a = static_cast<int64_t>(d0 - origin) * srcLen / dstLen;
        int64_t b = (static_cast<int64_t>(d1 - origin) * srcLen + dstLen - 1) / dstLen;
        s0 = static_cast<int>(std::clamp<int64_t>(a, 0, srcLen));
        // The visible part lies inside the target box, so s0 is below srcLen and the limits of
        // this clamp stay in order.
        s1 = static_cast<int>(std::clamp<int64_t>(b, s0 + 1, srcLen));
        // The destination span those source pixels cover.
        v0 = origin + static_cast<int>(static_cast<int64_t>(s0) * dstLen / srcLen);
        v1 = origin + static_cast<int>(static_cast<int64_t>(s1) * dstLen / srcLen);
    };
    int sx0, sx1, vx0, vx1, sy0, sy1, vy0, vy1;
    span(vis.left, vis.right, x, w, e.width, sx0, sx1, vx0, vx1);
    span(vis.top, vis.bottom, y, h, e.height, sy0, sy1, vy0, vy1);
    if (vx1 <= vx0 || vy1 <= vy0) return;
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, e.frames[e.current % e.frames.size()].bitmap);
    // Blending is tested first because its pixels are premultiplied and would look too dark if
    // merely copied. Opaque pictures are copied at their own size and stretched otherwise.
    if (e.alpha) {
        BLENDFUNCTION bf;
        bf.AlphaFormat = AC_SRC_ALPHA;
        AlphaBlend(dc, vx0, vy0, vx1 - vx0, vy1 - vy0, mem, sx0, sy0, sx1 - sx0, sy1 - sy0, bf);
    } else if (w == e.width && h == e.height) {
        BitBlt(dc, vx0, vy0, vx1 - vx0, vy1 - vy0, mem, sx0, sy0, SRCCOPY);
    } else {
        StretchBlt(dc, vx0, vy0, vx1 - vx0, vy1 - vy0, mem, sx0, sy0, sx1 - sx0, sy1 - sy0, SRCCOPY);
    }
    // The frame's bitmap belongs to the ImageStore, so it is taken out of the memory DC before
    // that DC is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
}

void Container::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    HDC dc = static_cast<HDC>(hdc);
    const auto& cb = bg.clip_box;
    if (cb.width <= 0 || cb.height <= 0) return;
    // With skipRootColour set, a page background without a picture is left unpainted and what is
    // already on the DC shows through. One with a picture still paints its colour too.
    if (bg.is_root && bg.image.empty() && skipRootColour) return;
    int saved = ApplyClips(dc);
    // Tiles may start before the box and end after it; this clip cuts them off at its edges.
    IntersectClipRect(dc, cb.x, cb.y, cb.x + cb.width, cb.y + cb.height);
    if (bg.color.alpha) {
        RECT r{cb.x, cb.y, cb.x + cb.width, cb.y + cb.height};
        HBRUSH br = CreateSolidBrush(RGB(bg.color.red, bg.color.green, bg.color.blue));
        FillRect(dc, &r, br);
        DeleteObject(br);
    }
    if (!bg.image.empty()) {
        // A picture that is not ready is simply left out, and the colour painted above stands
        // alone.
        const auto* e = images_.Find(ImageKey(bg.image.c_str()));
        if (e && e->state == ImageStore::Entry::State::Ready) {
            int w = bg.image_size.width > 0 ? bg.image_size.width : e->width;
            int h = bg.image_size.height > 0 ? bg.image_size.height : e->height;
            if (w > 0 && h > 0) {
                bool rx = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
                bool ry = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
                // The first tile at or before the left/top of what is visible,
                // in step with the background's position.
                RECT cbox;
                GetClipBox(dc, &cbox);
                // The division cuts toward zero, hence the correction. For edge 100 and step 30,
                // position 5 gives k = -3 and t = 95, which already fits, while position 110 gives
                // k = 0 and t = 110, which is moved back to 80.
                auto firstTile = [](int64_t pos, int64_t edge, int64_t step) {
                    int64_t k = (pos - edge) / step;
                    int64_t t = pos - k * step;
                    if (t > edge) t -= step;
                    return t;
                };
                int64_t x0 = bg.position_x, y0 = bg.position_y;
                if (rx) x0 = firstTile(x0, std::max<int64_t>(cb.x, cbox.left), w);
                if (ry) y0 = firstTile(y0, std::max<int64_t>(cb.y, cbox.top), h);
                // Without repeat the end is one past the start, so the loop runs exactly once in
                // that direction.
                int64_t yEnd = ry ? std::min<int64_t>(cb.y + cb.height, cbox.bottom) : y0 + 1;
                int64_t xEnd = rx ? std::min<int64_t>(cb.x + cb.width, cbox.right) : x0 + 1;
                int tiles = 0;
                // Tiny tiles over a big box are capped.
                for (int64_t y = y0; y < yEnd && tiles < 100000; y += h)
                    for (int64_t x = x0; x < xEnd && tiles < 100000; x += w, ++tiles)
                        DrawImage(dc, *e, static_cast<int>(x), static_cast<int>(y), w, h);
            }
        }
    }
    RestoreDC(dc, saved);
}

// Each side is one filled rectangle, so every visible style looks solid and rounded corners come
// out square. Left and right are painted last and give the corners their colour.
void Container::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool)
{
    HDC dc = static_cast<HDC>(hdc);
    int saved = ApplyClips(dc);
    auto side = [&](const litehtml::border& bd, RECT r) {
        if (bd.width <= 0 || bd.style == litehtml::border_style_none || bd.style == litehtml::border_style_hidden ||
            bd.color.alpha == 0)
            return;
        HBRUSH br = CreateSolidBrush(RGB(bd.color.red, bd.color.green, bd.color.blue));
        FillRect(dc, &r, br);
        DeleteObject(br);
    };
    int l = p.x, t = p.y, r = p.x + p.width, bt = p.y + p.height;
    side(b.top, RECT{l, t, r, t + b.top.width});
    side(b.bottom, RECT{l, bt - b.bottom.width, r, bt});
    side(b.left, RECT{l, t, l + b.left.width, bt});
    side(b.right, RECT{r - b.right.width, t, r, bt});
    RestoreDC(dc, saved);
}

void Container::set_caption(const litehtml::tchar_t* c) { caption = c ? c : ""; }
// A base address set by the page is ignored; only baseUrl counts, which keeps the picture keys
// steady.
void Container::set_base_url(const litehtml::tchar_t*) {}
void Container::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void Container::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    if (onAnchor) onAnchor(url ? url : "");
}

void Container::set_cursor(const litehtml::tchar_t* c) { cursor = c ? c : ""; }

// Other transforms, capitalize among them, leave the text unchanged.
void Container::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    if (tt == litehtml::text_transform_uppercase) text = win::AsciiUpperCase(text);
    else if (tt == litehtml::text_transform_lowercase) text = win::AsciiLowerCase(text);
}

// Pages bring no style sheets from elsewhere: what they need sits in the page.
void Container::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {}

// litehtml sets clips without a DC and pairs each with a del_clip; every
// drawing call applies the clips in force to its DC for its own duration.
void Container::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool)
{
    // Only the rectangle is kept, so a clip with rounded corners cuts square.
    clips_.push_back(pos);
}

void Container::del_clip()
{
    if (!clips_.empty()) clips_.pop_back();
}

// Returns the level that the caller must pass to RestoreDC on every way out, or the clips would
// stay on the DC for later drawing. Clips are intersected, so a nested one can only narrow the
// area.
int Container::ApplyClips(HDC dc)
{
    int saved = SaveDC(dc);
    for (auto& c : clips_) IntersectClipRect(dc, c.x, c.y, c.x + c.width, c.y + c.height);
    return saved;
}

void Container::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, clientWidth, clientHeight);
}

// A null result tells litehtml to build its own element for the tag. Marquees are also remembered
// in a list that does not own them, so they can be stepped without being kept alive after their
// document.
std::shared_ptr<litehtml::element> Container::create_element(const litehtml::tchar_t* tag,
                                                             const litehtml::string_map&,
                                                             const std::shared_ptr<litehtml::document>& doc)
{
    if (tag && AnsiSameText(tag, "input")) return std::make_shared<InputElement>(doc, field);
    if (tag && AnsiSameText(tag, "marquee")) {
        auto m = std::make_shared<MarqueeElement>(doc);
        marquees_.push_back(m);
        return m;
    }
    return nullptr;
}

void Container::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = clientWidth;
    media.height = clientHeight;
    media.device_width = 1280;
    media.device_height = 800;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void Container::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "zh";
    culture = "zh-CN";
}

bool Container::AnimateMarquees(uint32_t now)
{
    bool moved = false;
    // Entries of documents that are gone are dropped first, or the list would grow with each page
    // that has a marquee.
    marquees_.erase(std::remove_if(marquees_.begin(), marquees_.end(), [](auto& w) { return w.expired(); }),
                    marquees_.end());
    // Step stands before the "||" on purpose: the other way round, the first marquee that moved
    // would keep all later ones from being stepped.
    for (auto& w : marquees_)
        if (auto m = w.lock()) moved = m->Step(now) || moved;
    return moved;
}

// ---- marquee -------------------------------------------------------------------

MarqueeElement::MarqueeElement(const std::shared_ptr<litehtml::document>& doc) : litehtml::html_tag(doc) {}

void MarqueeElement::parse_attributes()
{
    litehtml::html_tag::parse_attributes();
    // Text that is not a number reads as 0, which leaves the marquee standing still.
    if (const char* a = get_attr("scrollamount")) amount_ = std::clamp(std::atoi(a), 0, 1000);
    if (const char* d = get_attr("scrolldelay")) delay_ = std::clamp(std::atoi(d), 1, 100000);
    // Without truespeed, browsers hold delays under 60 ms at 60 ms.
    if (!get_attr("truespeed") && delay_ < 60) delay_ = 60;
    // Every direction other than "right", also up and down, runs to the left.
    if (const char* dir = get_attr("direction")) right_ = AnsiSameText(dir, "right");
    // The clock starts when the marquee appears.
    last_ = GetTickCount();
    started_ = true;
}

// The furthest right edge among the children counts, not the sum of their widths, as children may
// lie on several lines; without children it is 0.
int MarqueeElement::ContentWidth()
{
    int w = 0;
    for (auto& c : m_children) w = std::max(w, c->right());
    return w;
}

// Moves the text by as many whole delays as have passed, at most 1000 in one call, and returns
// true if it needs painting. The clock advances by the delay, so time left over counts for the
// next call.
bool MarqueeElement::Step(uint32_t now)
{
    if (!started_) {
        started_ = true;
        last_ = now;
        return false;
    }
    bool moved = false;
    // One full pass covers the box plus the content. With a box of 200 and content of 50 the span
    // is 250, so an offset of 245 moved by 6 becomes 251 and wraps to 1.
    int span = m_pos.width + ContentWidth();
    for (int guard = 0; guard < 1000 && now - last_ >= static_cast<uint32_t>(delay_); ++guard) {
        last_ += static_cast<uint32_t>(delay_);
        offset_ += amount_;
        if (span > 0 && offset_ >= span) offset_ -= span;
        moved = true;
    }
    if (now - last_ > 10000) last_ = now;
    return moved;
}

void MarqueeElement::draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                                   litehtml::draw_flag flag, int zindex)
{
    HDC dc = static_cast<HDC>(hdc);
    int left = x + m_pos.x, top = y + m_pos.y;
    int saved = SaveDC(dc);
    // The shifted content lies partly or wholly outside the box for much of each pass and would
    // paint over its neighbours without this clip.
    IntersectClipRect(dc, left, top, left + m_pos.width, top + m_pos.height);
    // The content enters at the right edge and leaves at the left, then again.
    int shift = right_ ? offset_ - ContentWidth() : m_pos.width - offset_;
    // Only the drawing is shifted; the children keep the positions the layout gave them, so moving
    // a marquee needs a repaint but no new layout.
    litehtml::html_tag::draw_children(hdc, x + shift, y, clip, flag, zindex);
    RestoreDC(dc, saved);
}

} // namespace html
