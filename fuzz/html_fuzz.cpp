// Arbitrary pages through the whole view pipeline: parse (UTF-8 or CP936),
// lay out, paint, append at the end of the body (as our own markup or as
// others' chat line), hit-test, select, and the DOM's text and markup round
// trips. Nothing may crash or run away; the tree never grows deeper than the
// cap; and others' markup, wherever it lands, keeps nothing that acts: no
// script or form control, no event attribute, no script address.

#include "platform/html/HtmlLayout.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cctype>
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
constexpr std::string_view kActiveTags[] = {"script", "form", "input", "button", "select", "textarea",
                                            "iframe", "frame", "object", "embed", "applet", "meta", "link", "base"};

// Whether a browser would run the value as code: blanks and control
// characters inside the scheme are skipped, case does not count.
bool RunsScript(std::string_view value)
{
    std::string scheme;
    for (char c : value) {
        if (static_cast<unsigned char>(c) <= 0x20) continue;
        if (c == ':') break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme.size() > 12) return false;
    }
    return scheme == "javascript" || scheme == "vbscript" || scheme == "livescript";
}

// The children of n from the first'th on, and everything below them.
void CheckInert(const html::Node* n, size_t first = 0)
{
    for (size_t i = first; i < n->children.size(); ++i) {
        const html::Node* c = n->children[i].get();
        if (!c->IsElement()) continue;
        if (std::find(std::begin(kActiveTags), std::end(kActiveTags), c->tag) != std::end(kActiveTags))
            __builtin_trap();
        for (const auto& [name, value] : c->attrs)
            if (name.rfind("on", 0) == 0 || RunsScript(value)) __builtin_trap();
        CheckInert(c);
    }
}

} // namespace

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
    layout.Sync(doc, width);
    layout.Paint(dc, 0, 0, RECT{0, 0, 320, 240});
    // A step of the page's marquees (and the last page's gone ones dropped:
    // the container outlives every page).
    (void)container.AnimateMarquees(16);
    if (!tail.empty()) {
        // Others' line is cleaned as it is parsed; what came before it is
        // the page's own.
        const bool others = flags & 8;
        const size_t before = doc.Body()->children.size();
        doc.InsertBeforeEnd(doc.Body(), std::string(tail), others ? html::Markup::Outside : html::Markup::Own);
        if (others) CheckInert(doc.Body(), before);
        layout.Sync(doc, width);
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
        layout.Sync(doc, width);
        layout.Paint(dc, 0, 0, RECT{0, 0, 320, 240});
    }

    // The whole page as others' markup (a note, a rolling tip): nothing that
    // acts is left, not even once the view's markup is read back and parsed
    // again as its own.
    html::Document note;
    note.SetInnerHtml(note.Body(), page, html::Markup::Outside);
    CheckInert(note.Body());
    note.SetInnerHtml(note.Body(), note.InnerHtml(note.Body()));
    CheckInert(note.Body());

    images.Clear();
    return 0;
}
