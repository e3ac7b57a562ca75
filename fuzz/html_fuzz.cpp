// Arbitrary pages through the whole view pipeline: parse (UTF-8 or CP936),
// lay out, paint, append at the end of the body (as our own markup or as
// others' chat line), hit-test, select, and the DOM's text and markup round
// trips. Nothing may crash or run away; the tree never grows deeper than the
// cap; and others' markup, wherever it lands, keeps nothing that acts or
// reaches beyond its own text: no script, style sheet or form control, no
// event attribute, no script address, no style but colours and bounded
// fonts, no box over 200 px high, no text that grows by nesting. Others'
// markup also lays out in time in proportion to its size, as a chat line
// (the chat view's path: a block of its own) and as a whole note: a layout
// of it that runs past a fixed time is a finding (tables nested a few dozen
// deep once took minutes), whatever the page around it costs.

#include "platform/html/HtmlLayout.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <ctime>
#include <cctype>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace win;

namespace {

int MaxDepth(const html::Node* root)
{
    int best = 0;
    std::vector<std::pair<const html::Node*, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [n, d] = stack.back();
        stack.pop_back();
        best = std::max(best, d);
        for (auto& c : n->children) stack.push_back({c.get(), d + 1});
    }
    return best;
}

// Elements of others' markup that must not survive its cleaning.
constexpr std::string_view kActiveTags[] = {"script", "form",   "input",  "button", "select", "textarea",
                                            "keygen", "isindex", "iframe", "frame",  "frameset", "object",
                                            "embed",  "applet", "meta",   "link",   "base",   "style"};

// Whether a browser would run the value as code: blanks and control
// characters inside the scheme are skipped, case does not count. Without a
// colon there is no scheme: "javascript" alone is a relative address.
bool RunsScript(std::string_view value)
{
    std::string scheme;
    for (char c : value) {
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        if (c == ':')
            return scheme == "javascript" || scheme == "vbscript" || scheme == "livescript";
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme.size() > 12) return false;
    }
    return false;
}

// A text size that cannot grow with its parent and stays within 48 px: a
// fixed keyword, 0, or px / pt up to 48 px.
bool SmallFontSize(const std::string& v)
{
    static const char* const kWords[] = {"xx-small", "x-small", "small", "medium", "large",
                                         "x-large", "xx-large", "smaller", "inherit"};
    for (const char* w : kWords)
        if (v == w) return true;
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    if (v.empty() || (!std::isdigit(static_cast<unsigned char>(v[0])) && v[0] != '.') || end == v.c_str()) return false;
    const std::string_view unit(end);
    if (unit == "px") return n <= 48;
    if (unit == "pt") return n * 4 / 3 <= 48;
    return n == 0;
}

// What a style attribute of others' markup may hold once cleaned: colours
// and the font of the element's own text, one declaration after another,
// each "name:value;", values free of anything that could start a second
// declaration, a comment, a picture or an expression.
bool InertStyle(std::string_view style)
{
    static const char* const kKept[] = {"color", "background-color", "font", "font-family", "font-size",
                                        "font-style", "font-weight", "font-variant", "text-decoration"};
    while (!style.empty()) {
        const size_t colon = style.find(':'), semi = style.find(';');
        if (colon == std::string_view::npos || semi == std::string_view::npos || colon > semi) return false;
        const std::string name(style.substr(0, colon));
        const std::string value = AsciiLowerCase(style.substr(colon + 1, semi - colon - 1));
        style.remove_prefix(semi + 1);
        if (std::find(std::begin(kKept), std::end(kKept), name) == std::end(kKept)) return false;
        if (value.empty() || value.find_first_of("\\\"'<>{}") != std::string::npos ||
            value.find("/*") != std::string::npos || value.find("url(") != std::string::npos ||
            value.find("expression") != std::string::npos)
            return false;
        if (name == "font-size" && !SmallFontSize(value)) return false;
        if (name == "font") {
            // Its size: the first word that starts as a size does (a bare
            // number is a weight), with no line height after it.
            static const char* const kSizeWords[] = {"xx-small", "x-small", "small",   "medium", "large",
                                                     "x-large",  "xx-large", "smaller", "larger"};
            size_t at = 0;
            while (at < value.size()) {
                size_t end = at;
                while (end < value.size() && static_cast<unsigned char>(value[end]) > 0x20) ++end;
                const std::string word = value.substr(at, end - at);
                at = end + 1;
                if (word.empty() || std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    continue;
                if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.' ||
                    std::find(std::begin(kSizeWords), std::end(kSizeWords), word) != std::end(kSizeWords)) {
                    if (word.find('/') != std::string::npos || !SmallFontSize(word)) return false;
                    break;
                }
            }
        }
    }
    return true;
}

// A height (or a picture's width) above 200 px; percentages are the view's.
bool Oversized(std::string_view tag, const std::string& name, const std::string& value)
{
    if (name != "height" && name != "size" && !(name == "width" && tag == "img")) return false;
    size_t a = 0, b = value.size();
    while (a < b && static_cast<unsigned char>(value[a]) <= 0x20) ++a;
    while (b > a && static_cast<unsigned char>(value[b - 1]) <= 0x20) --b;
    if (b > a && value[b - 1] == '%') return false;
    long n = 0;
    for (size_t i = a; i < b && value[i] >= '0' && value[i] <= '9'; ++i)
        if ((n = n * 10 + (value[i] - '0')) > 200) return true;
    return false;
}

bool Enlarges(std::string_view tag) { return tag == "big" || tag == "h1" || tag == "h2" || tag == "h3"; }

// The children of n from the first'th on, and everything below them: no
// element, attribute or style that acts or reaches beyond its own text, and
// (when nesting is checked) no text that grows by nesting.
void CheckInert(const html::Node* n, size_t first = 0, bool nesting = true, bool enlarged = false)
{
    for (size_t i = first; i < n->children.size(); ++i) {
        const html::Node* c = n->children[i].get();
        if (!c->IsElement()) continue;
        if (std::find(std::begin(kActiveTags), std::end(kActiveTags), c->tag) != std::end(kActiveTags))
            __builtin_trap();
        for (const auto& [name, value] : c->attrs) {
            if (name.rfind("on", 0) == 0 || RunsScript(value) || Oversized(c->tag, name, value)) __builtin_trap();
            if (name == "style" && !InertStyle(value)) __builtin_trap();
        }
        const bool enlarges = Enlarges(c->tag);
        if (nesting && enlarges && enlarged) __builtin_trap();
        CheckInert(c, 0, nesting, enlarged || enlarges);
    }
}

// The processor time any one layout may take, in seconds: ample for a slow,
// sanitised build, far below what a cost out of proportion reaches. The
// thread's own time, so a busy machine does not count.
constexpr double kOthersLayoutSeconds = 2.0;

double Seconds()
{
    // <chrono> does not build with the GBK execution character set.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class F>
void WithinBudget(F&& layout)
{
    const double start = Seconds();
    layout();
    if (Seconds() - start > kOthersLayoutSeconds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// One plain page drawn before the first input: the container, its style
// sheet and canvas are made once and the first layout loads the fonts, so
// that no input's time holds them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char kPage[] = "\x00<html><body><p>x</p></body></html>";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(kPage), sizeof kPage - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    // The last quarter, when asked, arrives later as an appended chat line.
    std::string_view tail;
    if (flags & 2) {
        tail = page.substr(page.size() * 3 / 4);
        page = page.substr(0, page.size() * 3 / 4);
    }

    // The container parses the master style sheet and the canvas is the
    // same for every page: made once, not per input.
    static html::ImageStore images;
    static html::Container container(images);
    container.baseUrl = "/nonexistent-quenlo-fuzz/";
    static uint32_t* bits = nullptr;
    static HBITMAP bmp = CreateDIBSection32(320, 240, &bits);
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(0);
        SelectObject(d, bmp);
        return d;
    }();
    html::Layout layout(container);
    html::Document doc;
    if (flags & 1) doc.LoadUtf8(page);
    else doc.Load(page);
    if (MaxDepth(doc.Root()) > html::kMaxDepth + 1) __builtin_trap();

    const int width = 40 + (flags >> 4) * 40;
    WithinBudget([&] { layout.Sync(doc, width); });
    layout.Paint(dc, 0, 0, RECT{0, 0, 320, 240});
    // A step of the page's marquees (and the last page's gone ones dropped:
    // the container outlives every page).
    (void)container.AnimateMarquees(16);
    if (!tail.empty()) {
        // Others' line is cleaned as it is parsed; what came before it is
        // the page's own.
        const bool others = flags & 8;
        const size_t before = doc.Body()->children.size();
        if (others) doc.AppendLine(std::string(tail));
        else doc.InsertBeforeEnd(doc.Body(), std::string(tail), html::Markup::Own);
        if (others) CheckInert(doc.Body(), before);
        WithinBudget([&] { layout.Sync(doc, width); });
        int top = std::max(0, layout.Height() - 240);
        layout.Paint(dc, 0, top, RECT{0, 0, 320, 240});
    }
    (void)layout.ElementAt(doc, 10, 10);
    auto a = layout.HitText(5, 5);
    auto b = layout.HitText(300, layout.Height() - 1);
    layout.PaintSelection(dc, a, b, 0, 0);
    (void)layout.TextBetween(a, b);

    if (flags & 4) {
        // Markup and text round trips through the body.
        std::string inner = doc.InnerHtml(doc.Body());
        doc.SetInnerHtml(doc.Body(), inner);
        doc.SetInnerText(doc.Body(), doc.InnerText(doc.Body()));
        WithinBudget([&] { layout.Sync(doc, width); });
        layout.Paint(dc, 0, 0, RECT{0, 0, 320, 240});
    }

    // The whole page as others' markup (a note, a rolling tip): nothing that
    // acts is left, not even once the view's markup is read back and parsed
    // again as its own.
    html::Document note;
    note.SetInnerHtml(note.Body(), page, html::Markup::Outside);
    CheckInert(note.Body());
    {
        html::Layout noteLayout(container);
        WithinBudget([&] { noteLayout.Sync(note, width); });
    }
    // The page and the tail as two members' lines of a chat view.
    {
        html::Document chat;
        html::Layout chatLayout(container);
        chat.AppendLine(std::string(page));
        chat.AppendLine(std::string(tail));
        CheckInert(chat.Body());
        WithinBudget([&] { chatLayout.Sync(chat, width); });
    }
    // Parsing again may nest what the cleaned tree had side by side.
    note.SetInnerHtml(note.Body(), note.InnerHtml(note.Body()));
    CheckInert(note.Body(), 0, false);

    images.Clear();
    return 0;
}
