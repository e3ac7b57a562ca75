#pragma once
// TChatEditBox: the window in which a chat document (EditDocument) is
// written. It lays the items out itself: characters in the body font,
// wrapped at the client width, pictures inline on the text's baseline,
// breaks ending lines; a caret, a selection drawn in the highlight colours,
// no scroll bar (the box follows the caret).
//
// Keys it handles itself: characters (double-byte ones arrive as their two
// bytes, from the keyboard or an input method), Backspace, Delete, the
// arrows, Home and End (Shift extends the selection), Ctrl+Enter (a soft
// break). Every key goes to OnEditKey first; a true result means the owner
// took it (Enter, the Ctrl commands of a chat input).
//
// Pictures load only through the box's filter (all files when none is set)
// and never from the network; a picture that does not load is a small
// empty frame.

#include "platform/components/CustomControl.h"
#include "platform/html/EditDocument.h"
#include "platform/html/HtmlContainer.h"

#include <functional>
#include <string>
#include <vector>

class TChatEditBox : public TCustomControl {
public:
    explicit TChatEditBox(TComponent* owner);
    const char* ClassName() const override { return "TChatEditBox"; }

    html::EditDocument& Document() { return doc_; }
    // After changing the document directly: lay out and repaint.
    void Changed();

    // Which picture files may load (a "/" path); all when unset.
    void SetImageFilter(std::function<bool(const std::string& path)> allow);

    // The body's colour behind the text.
    TColor BackColor = 0xF7EFFB; // #FBEFF7

    std::function<bool(win::WORD key, TShiftState shift)> OnEditKey;
    // A right-button press (client point).
    std::function<void(int x, int y)> OnContextPopup;
    TNotifyEvent OnChange;

    // Layout of one item (client coordinates, before scrolling).
    struct Box {
        win::RECT r;
        int line = 0;
    };
    const std::vector<Box>& Boxes();
    // The caret position nearest a client point.
    size_t PositionAt(int x, int y);
    int LineHeight();

    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Resize() override;

private:
    void Layout();
    void ApplyFont();
    void ScrollToCaret();
    void Edited();
    win::SIZE ImageSize(const std::string& src);
    void DrawImage(win::HDC dc, const std::string& src, const win::RECT& r);
    std::string ImageUrl(const std::string& src) const;
    void MoveVertical(int lines, bool extend);

    html::EditDocument doc_;
    html::ImageStore images_;
    std::vector<Box> boxes_;
    std::vector<int> lineTops_, lineHeights_;
    int textHeight_ = 16;
    bool dirty_ = true;
    int scrollY_ = 0;
    int pendingLead_ = -1;
    bool selecting_ = false;
};
