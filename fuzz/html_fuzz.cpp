// Arbitrary pages through the whole view pipeline: parse (UTF-8 or CP936),
// lay out, paint, append at the end of the body, hit-test, select, and the
// DOM's text and markup round trips. Nothing may crash or run away; the tree
// never grows deeper than the cap.

#include "platform/html/HtmlLayout.h"
#include "platform/win/Gdi.h"

#include <cstddef>
#include <cstdint>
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

    static html::ImageStore images;
    html::Container container(images);
    container.baseUrl = "/nonexistent-quenlo-fuzz/";
    html::Layout layout(container);
    html::Document doc;
    if (flags & 1) doc.LoadUtf8(page);
    else doc.Load(page);
    if (MaxDepth(doc.Root()) > html::kMaxDepth + 1) __builtin_trap();

    const int width = 40 + (flags >> 4) * 40;
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(320, 240, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);

    layout.Sync(doc, width);
    layout.Paint(dc, 0, 0, RECT{0, 0, 320, 240});
    if (!tail.empty()) {
        doc.InsertBeforeEnd(doc.Body(), std::string(tail));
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

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    images.Clear();
    return 0;
}
