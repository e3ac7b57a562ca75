// The chat view's history bound, given others' lines: the first byte asks
// for that many plain lines before the input's own (one a line, split at
// '\n'; a line of a lone form feed is the menu's clear instead), so the view
// passes its 150-line bound and drops its oldest lines in place
// (Document::RemoveBodyFront, the layout's DropFront) or, when a clear took
// some of them, writes its last ones again. Whichever way it went, the view
// then holds what a fresh view given only the lines it kept holds: the same
// document and, laid out, the same height. The kept lines are what the user
// must see: after every 150 appended, the last 5 appended and those
// appended since; after a clear, only those appended since (nothing before
// a clear ever shows again, and the count of 150 starts again there).

#include "Client/ClientUI/room/HtmlChatView.h"
#include "fuzz/HeadlessRun.h"
#include "platform/components/Form.h"
#include "platform/html/Dom.h"
#include "platform/html/HtmlView.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How many of the last lines appended a trim keeps.
constexpr int kKept = 5;

constexpr const char* kPage =
    "<html><head><style>body{margin:0;font-size:14px}</style></head><body></body></html>";

TForm* Form()
{
    static TForm* const form = [] {
        BeginHeadlessRun();
        auto* f = new TForm(nullptr);
        f->SetBounds(0, 0, 320, 240);
        f->Show();
        return f;
    }();
    return form;
}

THtmlChatView* NewView()
{
    auto* v = new THtmlChatView(Form());
    v->SetParent(Form());
    v->SetBounds(0, 0, 300, 200);
    v->InitBrowser("", true);
    v->wb->LoadFromString(kPage);
    return v;
}

// A document with each view's own random link keys left out: two views key
// the same links differently.
std::string Unkeyed(std::string ADocument)
{
    for (size_t at = ADocument.find("act:"); at != std::string::npos; at = ADocument.find("act:", at + 4))
        ADocument.erase(at + 4, std::min<size_t>(16, ADocument.size() - at - 4));
    return ADocument;
}

void Check(THtmlChatView* view, const std::vector<std::string>& kept)
{
    THtmlChatView* fresh = NewView();
    for (const std::string& line : kept)
        fresh->AppendHtml(line, TLineLinks::Program);
    Application->ProcessMessages();
    if (Unkeyed(view->wb->Document().Serialize()) != Unkeyed(fresh->wb->Document().Serialize()) ||
        view->wb->ContentHeight() != fresh->wb->ContentHeight())
        std::abort();
    delete fresh;
}

} // namespace

// The headless display, the form and a first view made before the first
// input, so that no input's time holds them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    delete NewView();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<std::string> lines;
    for (int i = 0; i < data[0]; ++i)
        lines.push_back("<div>line " + std::to_string(i) + "</div>");
    for (std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);;) {
        const size_t end = in.find('\n');
        lines.emplace_back(in.substr(0, end));
        if (end == std::string_view::npos)
            break;
        in.remove_prefix(end + 1);
    }

    THtmlChatView* view = NewView();
    std::vector<std::string> kept, last;
    int count = 0;
    const size_t filler = data[0];
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line == "\f") {
            view->Clear();
            Application->ProcessMessages();
            kept.clear();
            last.clear();
            count = 0;
            continue;
        }
        const bool trims = count > THtmlChatView::kMaxLines - 1;
        if (trims) {
            kept = last;
            count = 0;
        }
        ++count;
        kept.push_back(line);
        last.push_back(line);
        if (last.size() > size_t{kKept})
            last.erase(last.begin());
        // The plain lines come while the reader holds the view (its 滚屏
        // off), so they wait for the next layout instead of each being laid
        // out as it comes; the input's own lines scroll the view.
        view->EnableScroll = i >= filler;
        view->AppendHtml(line, TLineLinks::Program);
        // Laid out after each of the input's own lines and around every
        // trim, as a view on screen is, so that the layout drops what the
        // document dropped: the lines a trim keeps each on its own. The plain lines between trims are laid out
        // together: one layout of a full view, not one per line.
        if (i >= filler || count == 1 || count >= THtmlChatView::kMaxLines - kKept)
            Application->ProcessMessages();
        if (trims)
            Check(view, kept);
    }
    Check(view, kept);
    delete view;
    return 0;
}
