#pragma once
// The laid-out form of a Document.
//
// The body is cut into segments, each a litehtml document of its own made
// from the serialised nodes of a run of the body's children (with the page's
// head styles and the body's attributes), stacked top to bottom. A whole new
// document, or any change inside it, makes one segment of the whole body, so
// pages lay out exactly as one document. Nodes appended at the end of the
// body (the chat view's lines) become a new segment laid out alone, so an
// append costs the same however many lines the view holds. When the last
// segment does not end at a line break (its last node is inline content),
// the appended nodes join it and that segment alone is laid out again, so
// inline content still flows on.
//
// The segments after the first drop the body's top margin and every segment
// its bottom margin, so stacked segments read as one body. Children taken
// from the body's start take their segments with them when they end on a
// segment's end: the rest move up, keeping the first one's top margin, and
// are not laid out again; the segments gone are freed a few at each later
// sync, so no one change pays for a view's worth of them.
//
// Text runs (litehtml's words and spaces with their boxes) are collected
// after layout; mouse selection and its text work on them.

#include "platform/html/Dom.h"
#include "platform/html/HtmlContainer.h"
#include "platform/win/Types.h"

#include <litehtml/litehtml.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace html {

// A place in the text: run index (over all segments) and byte offset in the
// run's UTF-8 text.
struct TextPos {
    size_t run = 0;
    size_t offset = 0;
    friend bool operator==(const TextPos&, const TextPos&) = default;
    friend auto operator<=>(const TextPos&, const TextPos&) = default;
};

class Layout {
public:
    explicit Layout(Container& container);
    ~Layout();

    // Brings the layout up to date with the document's changes at this width.
    // Returns true when anything was laid out again.
    bool Sync(Document& doc, int width);
    // Lays every segment out again (pictures arrived, fonts changed).
    void Invalidate() { stale_ = true; }
    // Drops every segment: the next Sync builds them again (default font changed).
    void Reset()
    {
        segs_.clear();
        runs_.clear();
        stale_ = true;
    }

    // Long words may wrap: a run of more than kWrapChars characters without
    // blanks may break after each kWrapChars of them (litehtml itself never
    // breaks inside a word, so one wider than the view would run past its
    // edge). Off by default.
    static constexpr int kWrapChars = 10;
    void SetWrapLongWords(bool on)
    {
        wordBreak_ = on ? kWrapChars : 0;
        Reset();
    }

    int Width() const { return width_; }
    int Height() const;
    // The body (or root) asks for no scrolling (overflow: hidden, scroll="no").
    bool NoScroll() const { return noScroll_; }
    // The body's background colour (COLORREF), white when none.
    win::COLORREF Background() const { return background_; }

    // Paints the document area [clip] (document coordinates, i.e. already
    // offset by the scroll position) at dc's origin minus (scrollX, scrollY).
    void Paint(win::HDC dc, int scrollX, int scrollY, const win::RECT& clientClip);

    // The innermost element of our DOM at a document point, or nullptr.
    Node* ElementAt(Document& doc, int x, int y);
    // The laid-out field of an element serial and its content box's left
    // (document coordinates); nullptr when there is none.
    InputElement* FindInput(uint32_t serial, int* contentLeft) const;
    // The box around what an element shows (document coordinates); false
    // when it shows nothing (hidden, or not laid out).
    bool ElementBox(uint32_t serial, win::RECT* box) const;
    // The same for many elements in one pass: the boxes of those that show.
    std::unordered_map<uint32_t, win::RECT> ElementBoxes(const std::vector<uint32_t>& serials) const;
    // Mouse for links (document coordinates); true when something must redraw.
    bool MouseDown(int x, int y);
    bool MouseUp(int x, int y);
    bool MouseMove(int x, int y);
    void MouseLeave();

    // Text runs and selection.
    size_t RunCount() const { return runs_.size(); }
    TextPos HitText(int x, int y) const;
    TextPos TextStart() const { return {}; }
    TextPos TextEnd() const;
    // The text between two places (either order), UTF-8; lines joined by CR LF.
    std::string TextBetween(TextPos a, TextPos b) const;
    // Inverts the selection's boxes (document coordinates shifted by scroll).
    void PaintSelection(win::HDC dc, TextPos a, TextPos b, int scrollX, int scrollY) const;

private:
    struct Segment {
        std::shared_ptr<litehtml::document> doc;
        size_t first = 0; // body child range [first, end)
        size_t end = 0;
        int top = 0;
        int height = 0;
        size_t firstRun = 0;
        size_t runCount = 0;
    };
    struct Run {
        int seg = 0;
        int x = 0, y = 0, w = 0, h = 0; // document coordinates
        std::string text;               // UTF-8
        win::HFONT font = 0;
        bool space = false;
    };

    void Rebuild(Document& doc);
    void Append(Document& doc, size_t first);
    // False when n does not end on a segment's end, or nothing laid out
    // stays after it.
    bool DropFront(Document& doc, size_t n);
    std::shared_ptr<litehtml::document> MakeSegment(Document& doc, size_t first, size_t end, bool firstSeg);
    void RenderFrom(size_t index);
    void CollectRuns(size_t index);
    bool EndsAtBreak(Document& doc, size_t end) const;
    int SegmentAt(int y) const;
    int XOfOffset(const Run& r, size_t offset) const;

    Container& c_;
    std::vector<Segment> segs_;
    std::vector<std::shared_ptr<litehtml::document>> dropped_; // freed a few at a time
    std::vector<Run> runs_;
    std::string prefix_;      // <html><head>…</head><body …>
    std::string prefixRest_;  // the same for segments after the first
    int width_ = 0;
    bool stale_ = true;
    int wordBreak_ = 0;
    bool noScroll_ = false;
    win::COLORREF background_ = 0xFFFFFF;
    int downSeg_ = -1;
    int overSeg_ = -1;
};

} // namespace html
