#pragma once
// A canvas: drawing with a font, a pen and a brush on a device context.
//
// The canvas selects its tools into the DC lazily, before each drawing that
// needs them, and deselects a tool (putting the stock one back) the moment
// it changes, so the DC never holds a font, pen or brush that is about to be
// freed. A canvas without a DC asks CreateHandle for one (a bitmap's canvas
// makes a memory DC, a control's canvas takes the window's DC); drawing on a
// canvas that still has none does nothing.

#include "platform/components/Forward.h"
#include "platform/components/Graphics.h"
#include "platform/win/Types.h"

#include <memory>
#include <mutex>
#include <string>

class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The DC, made on demand through CreateHandle. SetHandle(0) lets the DC
    // go (the canvas never deletes a DC it was given).
    win::HDC GetHandle();
    void SetHandle(win::HDC dc);
    bool HandleAllocated() const { return dc_ != 0; }

    TFont* Font() { return &font_; }
    TPen* Pen() { return &pen_; }
    TBrush* Brush() { return &brush_; }

    // Threads drawing on one canvas take turns.
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

    void FillRect(const win::RECT& r);
    void FrameRect(const win::RECT& r);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const win::RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int w, int h);
    void Polygon(const win::POINT* points, int count);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    win::POINT PenPos();
    void DrawFocusRect(const win::RECT& r);

    // Text in the font, over the brush unless it is clear.
    void TextOut(int x, int y, const std::string& text);
    // The text at (x, y) clipped to r; r filled with the brush first unless clear.
    void TextRect(const win::RECT& r, int x, int y, const std::string& text);
    win::SIZE TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }

    // The graphic at (x, y) at its own size / stretched to r.
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const win::RECT& r, TGraphic* graphic);
    // Copies (stretching) src of the other canvas to dest with CopyMode.
    void CopyRect(const win::RECT& dest, TCanvas* canvas, const win::RECT& src);
    uint32_t CopyMode = 0x00CC0020; // SRCCOPY

    // clNone (as -1 would) outside the DC's pixels or clip.
    TColor GetPixel(int x, int y);
    void SetPixel(int x, int y, TColor color);

    win::RECT ClipRect();
    // Forgets the selections (after someone else drew on the DC).
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Called when the handle is needed and none is set.
    virtual void CreateHandle() {}
    void Changing();
    void Changed();

    enum State : unsigned { kFont = 1, kPen = 2, kBrush = 4 };
    // Makes sure a DC exists and the named tools are selected; false with no DC.
    bool Required(unsigned state);
    void DeselectAll();

private:
    void DeselectFont();
    void DeselectPen();
    void DeselectBrush();

    win::HDC dc_ = 0;
    unsigned selected_ = 0;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    std::recursive_mutex lock_;
};
