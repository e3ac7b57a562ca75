/*
 * Lays a page out as a stack of litehtml documents and answers painting, mouse and text queries
 * from them. Sync takes the document's changes, picks DropFront, Append or Rebuild, and RenderFrom
 * then gives each segment its top and has CollectRuns flatten its words into page coordinates.
 * Queries find the segment by its top, subtract that top before asking litehtml, and get back to
 * the page's own nodes through the serial in data-qn. Segments and runs index each other, so both
 * must change together, and queries tell the truth only after Sync has followed a change.
 */
#include "platform/html/HtmlLayout.h"

#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <litehtml/el_text.h>

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace html {

using namespace win;

namespace {

// These go behind the page's own inline declarations, because the later of two equal declarations
// wins.
const char* const kTrimTop = "margin-top:0;padding-top:0;border-top-width:0;";
const char* const kTrimBottom = "margin-bottom:0;padding-bottom:0;border-bottom-width:0;";

// The page's style is held back from the attribute loop and written once, merged with the trims,
// since a parser keeps only one style attribute per tag. A body with style "color:red" comes out
// as "color:red;margin-bottom:0;…".
std::string BodyTag(const Node* body, bool trimTop)
{
    std::string out = "<body";
    std::string style;
    for (auto& a : body->attrs) {
        if (a.first == "style") {
            style = a.second;
            continue;
        }
        out += ' ';
        out += a.first;
        out += "=\"" + EscapeHtml(a.second) + '"';
    }
    // Without the semicolon the first trim would run into the page's last declaration and both
    // would be lost.
    if (!style.empty() && style.back() != ';') style += ';';
    if (trimTop) style += kTrimTop;
    style += kTrimBottom;
    out += " style=\"" + EscapeHtml(style);
    // The serial lets ElementAt end at the body when nothing closer to the point leads to a node.
    out += "\" data-qn=\"" + std::to_string(body->serial) + "\">";
    return out;
}

// Looks only at the root's direct children; null when the root is null or has no body.
litehtml::element::ptr FindBody(const litehtml::element::ptr& root)
{
    if (!root) return nullptr;
    for (size_t i = 0; i < root->get_children_count(); ++i) {
        auto c = root->get_child(static_cast<int>(i));
        if (c && c->is_body()) return c;
    }
    return nullptr;
}

// What a walk does after visiting an element: go into what it holds, pass
// over it, or end the walk.
enum class Walk { Into, Past, Stop };

// Visits root and what it holds, depth first in document order.
template <class Visit>
void WalkElements(const litehtml::element::ptr& root, Visit visit)
{
    // An explicit stack keeps deeply nested pages from using up the call stack.
    std::vector<litehtml::element::ptr> stack{root};
    while (!stack.empty()) {
        auto el = stack.back();
        stack.pop_back();
        if (!el) continue;
        const Walk w = visit(el);
        if (w == Walk::Stop) return;
        if (w == Walk::Past) continue;
        // Pushed last to first, so the first child is popped next and the order stays that of the
        // document.
        for (size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
    }
}

// Walkers answer Past for such an element, which leaves out everything it holds as well.
bool Hidden(const litehtml::element::ptr& el)
{
    return el->skip() || el->get_display() == litehtml::display_none;
}

} // namespace

Layout::Layout(Container& container) : c_(container) {}
Layout::~Layout() = default;

// Tops are running sums of the heights before them, so the last segment's bottom is the height of
// the page.
int Layout::Height() const
{
    if (segs_.empty()) return 0;
    return segs_.back().top + segs_.back().height;
}

// Walks back from end to the last child that counts. With the children br, blank text and a
// comment, end = 3 skips two and finds the br: true. With "abc" last it is false. Only the tag
// decides, not its CSS display; a child taken for inline just makes Append lay out that segment
// again.
bool Layout::EndsAtBreak(Document& doc, size_t end) const
{
    Node* body = doc.Body();
    if (end == 0) return true;
    // An end past the children has nothing before it to flow on from, and must not reach the
    // indexing below.
    if (end > body->children.size()) return true;
    // Trailing comments and blank text do not count.
    for (size_t i = end; i-- > 0;) {
        const Node* n = body->children[i].get();
        if (n->kind == Node::Kind::Comment) continue;
        if (n->kind == Node::Kind::Text) {
            bool blank = std::all_of(n->text.begin(), n->text.end(),
                                     [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t'; });
            if (blank) continue;
            return false;
        }
        static const char* const kBreaking[] = {"br", "p", "div", "table", "hr", "ul", "ol", "center", "pre",
                                                "h1", "h2", "h3", "h4", "h5", "h6", "marquee", "blockquote"};
        for (auto b : kBreaking)
            if (n->tag == b) return true;
        return false;
    }
    return true;
}

// Builds the document for children [first, end) without laying it out; it has no height until
// render is called. The prefixes must be current, so Rebuild has to have run since the head or the
// body's attributes last changed.
std::shared_ptr<litehtml::document> Layout::MakeSegment(Document& doc, size_t first, size_t end, bool firstSeg)
{
    std::string htmlText = firstSeg ? prefix_ : prefixRest_;
    Node* body = doc.Body();
    for (size_t i = first; i < end && i < body->children.size(); ++i)
        SerializeNode(body->children[i].get(), htmlText, true, wordBreak_);
    htmlText += "</body></html>";
    // The document keeps a pointer to the container, which therefore has to outlive every segment,
    // the ones waiting in dropped_ too.
    auto d = litehtml::document::createFromUTF8(htmlText.c_str(), &c_, &c_.Context());
    return d;
}

void Layout::Rebuild(Document& doc)
{
    Node* root = doc.Root();
    std::string head = "<html";
    for (auto& a : root->attrs) {
        head += ' ' + a.first + "=\"";
        for (char ch : a.second) head += ch == '"' ? std::string("&quot;") : std::string(1, ch);
        head += '"';
    }
    head += "><head>";
    // Only style sheets matter to layout; scripts never run.
    for (auto& h : doc.Head()->children)
        if (h->IsElement() && h->tag == "style") SerializeNode(h.get(), head, false);
    head += "</head>";
    // Both prefixes are kept, so that Append and DropFront can make segments without serialising
    // the head again.
    prefix_ = head + BodyTag(doc.Body(), false);
    prefixRest_ = head + BodyTag(doc.Body(), true);

    segs_.clear();
    Segment s;
    s.first = 0;
    s.end = doc.Body()->children.size();
    s.doc = MakeSegment(doc, s.first, s.end, true);
    segs_.push_back(std::move(s));

    const std::string* scroll = doc.Body()->Attr("scroll");
    // Set afresh here, so a page that allows scrolling undoes what the one before it asked for.
    noScroll_ = scroll && AnsiSameText(*scroll, "no");
    background_ = RGB(255, 255, 255);
    if (auto body = FindBody(segs_[0].doc ? segs_[0].doc->root() : nullptr)) {
        if (body->get_overflow() == litehtml::overflow_hidden) noScroll_ = true;
        // Alpha 0 means no colour was given, and white stays.
        if (const auto* bg = body->get_background(true); bg && bg->m_color.alpha)
            background_ = RGB(bg->m_color.red, bg->m_color.green, bg->m_color.blue);
    }
    // The root comes after the body, so its colour replaces the body's when both have one.
    if (auto rootEl = segs_[0].doc ? segs_[0].doc->root() : nullptr) {
        if (rootEl->get_overflow() == litehtml::overflow_hidden) noScroll_ = true;
        if (const auto* bg = rootEl->get_background(true); bg && bg->m_color.alpha)
            background_ = RGB(bg->m_color.red, bg->m_color.green, bg->m_color.blue);
    }
}

// On false nothing has been touched yet, so Sync can still fall back to a full rebuild.
bool Layout::DropFront(Document& doc, size_t n)
{
    // With segments ending at 10, 12 and 15, n = 12 gives k = 2 and goes on. n = 11 stops at k =
    // 1, whose end 10 does not match, and n = 15 would leave no segment: both return false.
    size_t k = 0;
    while (k < segs_.size() && segs_[k].end <= n) ++k;
    if (k == 0 || k == segs_.size() || segs_[k - 1].end != n) return false;
    // The new first segment was laid out as a later one: the body's top
    // trimmed, its first block's margin meeting no body margin. It is laid
    // out again as a first, so the kept lines stand where a page holding
    // only them puts them; the segments after it keep their layout and move.
    const Segment& next = segs_[k];
    // Read before the erase below, which leaves next referring to another segment.
    const int oldBottom = next.top + next.height;
    // The kept first segment's runs count as gone too, since they are collected again from its new
    // layout.
    const size_t runsGone = next.firstRun + next.runCount;
    // Includes segment k, whose old document is about to be replaced.
    for (size_t i = 0; i <= k; ++i)
        if (segs_[i].doc) dropped_.push_back(std::move(segs_[i].doc));
    segs_.erase(segs_.begin(), segs_.begin() + static_cast<std::ptrdiff_t>(k));
    for (Segment& s : segs_) {
        s.first -= n;
        s.end -= n;
    }
    Segment& first = segs_[0];
    first.doc = MakeSegment(doc, first.first, first.end, true);
    first.top = 0;
    first.height = 0;
    if (first.doc) {
        first.doc->render(std::max(1, width_));
        first.height = std::max(0, first.doc->height());
    }
    // How far the rest moves up. If the kept segment ended at 340 and is 52 high when laid out as
    // a first, dy is 288 and the segment that stood at 340 now starts at 52.
    const int dy = oldBottom - first.height;
    std::vector<Run> rest(runs_.begin() + static_cast<std::ptrdiff_t>(std::min(runsGone, runs_.size())), runs_.end());
    runs_.clear();
    // With runs_ empty this sets the first segment's firstRun to 0; the runs in rest go in behind
    // it.
    CollectRuns(0);
    const size_t firstRuns = runs_.size();
    for (size_t i = 1; i < segs_.size(); ++i) {
        segs_[i].top -= dy;
        // Subtracting first keeps the unsigned value from wrapping: 70 with 60 runs gone and 12
        // new ones becomes 22.
        segs_[i].firstRun = segs_[i].firstRun - runsGone + firstRuns;
    }
    for (Run& r : rest) {
        r.seg -= static_cast<int>(k);
        r.y -= dy;
    }
    runs_.insert(runs_.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    // Both held indices from before the erase. A press under way is forgotten, so its release does
    // nothing.
    downSeg_ = overSeg_ = -1;
    return true;
}

void Layout::Append(Document& doc, size_t first)
{
    size_t end = doc.Body()->children.size();
    if (segs_.empty()) {
        Rebuild(doc);
        return;
    }
    Segment& last = segs_.back();
    // An empty last segment is extended too, so the first nodes of an empty page land in the first
    // segment and keep the body's top margin.
    if (!EndsAtBreak(doc, last.end) || last.first == last.end) {
        // Inline content flows on into the appended nodes: lay that segment out again.
        last.end = end;
        last.doc = MakeSegment(doc, last.first, last.end, segs_.size() == 1);
        return;
    }
    Segment s;
    // Keeps children the last segment already holds from being laid out twice.
    s.first = std::max(first, last.end);
    s.end = end;
    s.doc = MakeSegment(doc, s.first, s.end, false);
    segs_.push_back(std::move(s));
}

// Lays out segments from index on and rebuilds their runs. Those before index must already have
// their final top, height and run counts, because the new top and the number of runs to keep come
// from the one just before: firstRun 30 and runCount 5 keep 35 runs.
void Layout::RenderFrom(size_t index)
{
    int top = index == 0 ? 0 : segs_[index - 1].top + segs_[index - 1].height;
    runs_.resize(index == 0 ? 0 : segs_[index - 1].firstRun + segs_[index - 1].runCount);
    for (size_t i = index; i < segs_.size(); ++i) {
        Segment& s = segs_[i];
        s.top = top;
        s.height = 0;
        if (s.doc) {
            s.doc->render(std::max(1, width_));
            // A negative height would put the tops out of order, and Paint and SegmentAt search
            // them by halving.
            s.height = std::max(0, s.doc->height());
        }
        top += s.height;
        CollectRuns(i);
    }
}

// Appends to the end of runs_, so it must be called in segment order, with runs_ holding just the
// runs of earlier segments.
void Layout::CollectRuns(size_t index)
{
    Segment& s = segs_[index];
    s.firstRun = runs_.size();
    s.runCount = 0;
    if (!s.doc || !s.doc->root()) return;
    WalkElements(s.doc->root(), [&](const litehtml::element::ptr& el) {
        if (Hidden(el)) return Walk::Past;
        if (auto* t = dynamic_cast<litehtml::el_text*>(el.get())) {
            Run r;
            r.seg = static_cast<int>(index);
            litehtml::position p = el->get_placement();
            r.x = p.x;
            // Segments are stacked only downwards, so y needs the segment's top while x is already
            // a page coordinate.
            r.y = p.y + s.top;
            r.w = p.width;
            r.h = p.height;
            t->get_text(r.text);
            r.font = static_cast<HFONT>(el->get_font());
            r.space = el->is_white_space();
            // Dropped only when both sides are zero; a run with a height but no width keeps its
            // place in the text.
            if (r.w > 0 || r.h > 0) runs_.push_back(std::move(r));
            return Walk::Past;
        }
        return Walk::Into;
    });
    s.runCount = runs_.size() - s.firstRun;
}

bool Layout::Sync(Document& doc, int width)
{
    DomChanges ch = doc.TakeChanges();
    bool widthChanged = width != width_;
    // Set before DropFront, which renders the new first segment at this width.
    width_ = width;
    // Stands before the early return, so a sync with nothing to lay out still frees up to four old
    // documents.
    for (int k = 0; k < 4 && !dropped_.empty(); ++k) dropped_.pop_back();
    if (!ch.any && !widthChanged && !stale_ && !segs_.empty()) return false;
    // Dropping comes before appending, so that the segments' child ranges match the shortened body
    // when Append reads them.
    if (!ch.full && ch.droppedFront && !DropFront(doc, ch.droppedFront)) ch.full = true;
    if (ch.full || segs_.empty()) {
        Rebuild(doc);
        RenderFrom(0);
    } else if (ch.any && ch.firstAppended >= doc.Body()->children.size()) {
        if (widthChanged || stale_) RenderFrom(0); // only dropped: the rest stays laid out
    } else if (ch.any) {
        // The count tells which way Append went. From 3 segments, a fourth means rendering from
        // index 3; an extended last one means rendering from index 2.
        size_t before = segs_.size();
        Append(doc, ch.firstAppended);
        if (widthChanged || stale_) RenderFrom(0);
        else RenderFrom(segs_.size() > before ? before : segs_.size() - 1);
    } else {
        // Only the width or the stale mark changed, so the same documents are rendered again
        // without being rebuilt.
        RenderFrom(0);
    }
    stale_ = false;
    return true;
}

void Layout::Paint(HDC dc, int scrollX, int scrollY, const RECT& clientClip)
{
    HBRUSH bg = CreateSolidBrush(background_);
    // Fills the whole clip first, so the space below the last segment, or a page with no segments,
    // still gets the page's colour.
    FillRect(dc, &clientClip, bg);
    DeleteObject(bg);
    // Client to document coordinates. A segment ending exactly at viewTop is passed over: with two
    // segments 100 high and viewTop 100, painting starts at the second.
    int viewTop = scrollY + clientClip.top, viewBottom = scrollY + clientClip.bottom;
    // Segments are sorted by top: start at the first one that reaches the view.
    auto it = std::lower_bound(segs_.begin(), segs_.end(), viewTop,
                               [](const Segment& s, int y) { return s.top + s.height <= y; });
    c_.skipRootColour = true;
    for (; it != segs_.end() && it->top < viewBottom; ++it) {
        if (!it->doc) continue;
        int dy = it->top - scrollY;
        // litehtml compares the clip with boxes already moved by (x, y): client coordinates.
        litehtml::position clip(clientClip.left, clientClip.top, RectW(clientClip), RectH(clientClip));
        it->doc->draw(static_cast<litehtml::uint_ptr>(dc), -scrollX, dy, &clip);
    }
    c_.skipRootColour = false;
}

// The last segment whose top is at or above y. Points above the page give the first, points below
// it the last, and -1 means there are no segments. With tops 0, 40 and 40, y = 40 gives index 2,
// so an empty segment does not hide the one after it.
int Layout::SegmentAt(int y) const
{
    if (segs_.empty()) return -1;
    auto it = std::upper_bound(segs_.begin(), segs_.end(), y, [](int v, const Segment& s) { return v < s.top; });
    if (it == segs_.begin()) return 0;
    return static_cast<int>((it - segs_.begin()) - 1);
}

// Litehtml's hit may be a word or another element without a serial, or one whose node is gone from
// the document; each of these passes the search on to its parent.
Node* Layout::ElementAt(Document& doc, int x, int y)
{
    int si = SegmentAt(y);
    if (si < 0 || !segs_[si].doc || !segs_[si].doc->root()) return nullptr;
    int sy = y - segs_[si].top;
    auto el = segs_[si].doc->root()->get_element_by_point(x, sy, x, sy);
    for (; el; el = el->parent()) {
        if (const char* qn = el->get_attr("data-qn")) {
            Node* n = doc.FindBySerial(static_cast<uint32_t>(std::strtoul(qn, nullptr, 10)));
            if (n) return n;
        }
    }
    return nullptr;
}

// Stops at the first match and writes contentLeft only then. The field belongs to its segment's
// document, so the pointer must not be kept past the next change of layout.
InputElement* Layout::FindInput(uint32_t serial, int* contentLeft) const
{
    InputElement* found = nullptr;
    for (const Segment& s : segs_) {
        if (!s.doc || !s.doc->root()) continue;
        WalkElements(s.doc->root(), [&](const litehtml::element::ptr& el) {
            auto* in = dynamic_cast<InputElement*>(el.get());
            if (!in || in->Serial() != serial) return Walk::Into;
            *contentLeft = el->get_placement().x;
            found = in;
            return Walk::Stop;
        });
        if (found) break;
    }
    return found;
}

namespace {

// The box around what a laid-out element shows, offset by its segment's top;
// false when it shows nothing. An inline element has no box of its own: its
// words and pictures have, as the text runs do.
bool ShownBox(const litehtml::element::ptr& el, int top, RECT* box)
{
    // Starts inside out, so the first box found sets all four sides, and finding none leaves left
    // beyond right, which the check at the end turns into false.
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    WalkElements(el, [&](const litehtml::element::ptr& e) {
        if (Hidden(e)) return Walk::Past;
        litehtml::position p = e->get_placement();
        if (p.width > 0 && p.height > 0 && (e != el || e->get_display() != litehtml::display_inline)) {
            // Two words 16 high at y 5, one from x 10 to 40 and one from 45 to 65, in a segment at
            // 100 give the box 10, 105, 65, 121.
            r.left = std::min<LONG>(r.left, p.x);
            r.top = std::min<LONG>(r.top, p.y + top);
            r.right = std::max<LONG>(r.right, p.x + p.width);
            r.bottom = std::max<LONG>(r.bottom, p.y + top + p.height);
        }
        // Goes on inside an element already counted, since what it holds may stick out of it.
        return Walk::Into;
    });
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *box = r;
    return true;
}

} // namespace

// Serials that show nothing are missing from the result, so callers must look them up rather than
// expect an entry for each.
std::unordered_map<uint32_t, RECT> Layout::ElementBoxes(const std::vector<uint32_t>& serials) const
{
    std::unordered_map<uint32_t, RECT> out;
    if (serials.empty()) return out;
    const std::unordered_set<uint32_t> wanted(serials.begin(), serials.end());
    // One walk for all of them: a page of many links costs one pass, not one each.
    for (const Segment& s : segs_) {
        if (!s.doc || !s.doc->root()) continue;
        WalkElements(s.doc->root(), [&](const litehtml::element::ptr& el) {
            if (Hidden(el)) return Walk::Past;
            if (const char* qn = el->get_attr("data-qn")) {
                const auto serial = static_cast<uint32_t>(std::strtoul(qn, nullptr, 10));
                RECT box;
                // The set is asked first because ShownBox walks the whole subtree. If a serial
                // turns up twice, emplace keeps the first box.
                if (wanted.count(serial) && ShownBox(el, s.top, &box)) out.emplace(serial, box);
            }
            // Wanted elements may lie inside one another, so a match does not end the descent.
            return Walk::Into;
        });
    }
    return out;
}

bool Layout::ElementBox(uint32_t serial, RECT* box) const
{
    auto boxes = ElementBoxes({serial});
    auto it = boxes.find(serial);
    if (it == boxes.end()) return false;
    *box = it->second;
    return true;
}

bool Layout::MouseDown(int x, int y)
{
    int si = SegmentAt(y);
    // Remembered even when it is -1, so that MouseUp can tell whether the release belongs to this
    // press.
    downSeg_ = si;
    if (si < 0 || !segs_[si].doc) return false;
    litehtml::position::vector boxes;
    int sy = y - segs_[si].top;
    return segs_[si].doc->on_lbutton_down(x, sy, x, sy, boxes);
}

bool Layout::MouseUp(int x, int y)
{
    int si = SegmentAt(y);
    // Each segment is a document of its own and knows only its own presses, so a release over
    // another one is no click.
    if (si < 0 || si != downSeg_ || !segs_[si].doc) {
        downSeg_ = -1;
        return false;
    }
    // Cleared before the call, after which no member is touched, since the layout may have changed
    // underneath.
    downSeg_ = -1;
    litehtml::position::vector boxes;
    int sy = y - segs_[si].top;
    // The document may be replaced from inside (a link click navigates):
    // keep it alive for the call.
    auto keep = segs_[si].doc;
    return keep->on_lbutton_up(x, sy, x, sy, boxes);
}

bool Layout::MouseMove(int x, int y)
{
    int si = SegmentAt(y);
    bool redraw = false;
    litehtml::position::vector boxes;
    // The old segment's document cannot see that the pointer went to another one and would keep
    // its hover styles. The index is checked against the size because Reset and Rebuild can shrink
    // the list without clearing overSeg_.
    if (overSeg_ >= 0 && overSeg_ != si && overSeg_ < static_cast<int>(segs_.size()) && segs_[overSeg_].doc)
        redraw = segs_[overSeg_].doc->on_mouse_leave(boxes);
    overSeg_ = si;
    if (si < 0 || !segs_[si].doc) return redraw;
    int sy = y - segs_[si].top;
    // Emptied so that a cursor left from the last element does not stay on one that sets none.
    c_.cursor.clear();
    // The call stands on the left of ||, so it runs even when leaving the old segment already
    // asked for a redraw.
    return segs_[si].doc->on_mouse_over(x, sy, x, sy, boxes) || redraw;
}

void Layout::MouseLeave()
{
    litehtml::position::vector boxes;
    if (overSeg_ >= 0 && overSeg_ < static_cast<int>(segs_.size()) && segs_[overSeg_].doc)
        segs_[overSeg_].doc->on_mouse_leave(boxes);
    overSeg_ = -1;
    downSeg_ = -1;
}

// ---- text ------------------------------------------------------------------------

TextPos Layout::TextEnd() const
{
    // With no runs the end equals TextStart, which makes a selection of everything empty.
    if (runs_.empty()) return {};
    return {runs_.size() - 1, runs_.back().text.size()};
}

// The offset must fall between characters, because the bytes before it are converted and measured
// as text. Both ends come from the laid-out box, so a fully selected run matches its box exactly.
int Layout::XOfOffset(const Run& r, size_t offset) const
{
    if (offset == 0) return r.x;
    if (offset >= r.text.size()) return r.x + r.w;
    return r.x + TextExtentOf(r.font, Utf8ToWide(std::string_view(r.text).substr(0, offset))).cx;
}

TextPos Layout::HitText(int x, int y) const
{
    if (runs_.empty()) return {};
    // The line under the point: runs whose box spans y. Above everything: the
    // start; below: the end.
    size_t best = SIZE_MAX;
    long bestDist = LONG_MAX;
    for (size_t i = 0; i < runs_.size(); ++i) {
        const Run& r = runs_[i];
        if (y < r.y || y >= r.y + std::max(1, r.h)) continue;
        // Distance to the run, 0 inside it. The right edge is already outside, hence the + 1: for
        // a run from 10 to 30, x = 29 gives 0, x = 30 gives 1 and x = 5 gives 5. On a tie the
        // earlier run stays.
        long d = x < r.x ? r.x - x : (x >= r.x + r.w ? x - (r.x + r.w) + 1 : 0);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    if (best == SIZE_MAX) {
        // Between lines: the first run below the point starts there.
        for (size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].y > y) return {i, 0};
        return TextEnd();
    }
    const Run& r = runs_[best];
    if (x <= r.x) return {best, 0};
    if (x >= r.x + r.w) return {best, r.text.size()};
    // Whole characters: the nearer edge wins.
    size_t off = 0;
    int prevX = r.x;
    while (off < r.text.size()) {
        // Steps over UTF-8 continuation bytes, so a place never falls inside a character.
        size_t next = off + 1;
        while (next < r.text.size() && (static_cast<unsigned char>(r.text[next]) & 0xC0) == 0x80) ++next;
        int nx = XOfOffset(r, next);
        // For a character from 10 to 18 the middle is 14: x = 13 lands before it, x = 14 after it.
        if (x < (prevX + nx) / 2) return {best, off};
        prevX = nx;
        off = next;
    }
    return {best, r.text.size()};
}

// Joins the runs from a to b, cutting the first and last at their offsets: "Hello", a space and
// "World" from {0, 2} to {2, 3} give "llo Wor".
std::string Layout::TextBetween(TextPos a, TextPos b) const
{
    if (b < a) std::swap(a, b);
    std::string out;
    if (runs_.empty() || a.run >= runs_.size()) return out;
    // Places taken before a new layout may lie past the end; run and offsets are clamped rather
    // than trusted.
    b.run = std::min(b.run, runs_.size() - 1);
    for (size_t i = a.run; i <= b.run; ++i) {
        const Run& r = runs_[i];
        size_t from = i == a.run ? std::min(a.offset, r.text.size()) : 0;
        size_t to = i == b.run ? std::min(b.offset, r.text.size()) : r.text.size();
        if (i > a.run) {
            const Run& p = runs_[i - 1];
            // A run that starts at or above the previous one's top but further down
            // the page begins a new line.
            if (r.y >= p.y + std::max(1, p.h) || (r.seg != p.seg)) {
                while (!out.empty() && out.back() == ' ') out.pop_back();
                out += "\r\n";
            }
        }
        if (to > from) {
            if (r.space) {
                // A blank run of any length gives one space, and none at the start of the text or
                // of a line.
                if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
            } else {
                out.append(r.text, from, to - from);
            }
        }
    }
    return out;
}

void Layout::PaintSelection(HDC dc, TextPos a, TextPos b, int scrollX, int scrollY) const
{
    if (b < a) std::swap(a, b);
    if (a == b || runs_.empty() || a.run >= runs_.size()) return;
    b.run = std::min(b.run, runs_.size() - 1);
    for (size_t i = a.run; i <= b.run; ++i) {
        const Run& r = runs_[i];
        size_t from = i == a.run ? a.offset : 0;
        size_t to = i == b.run ? b.offset : r.text.size();
        if (to <= from) continue;
        RECT box{XOfOffset(r, from) - scrollX, r.y - scrollY, XOfOffset(r, to) - scrollX, r.y + r.h - scrollY};
        // Inverting twice restores the pixels, so this must run once over freshly painted content.
        InvertRect(dc, &box);
    }
}

} // namespace html
