#pragma once
// TLabel: text drawn by its parent, in its font, aligned in its bounds. With
// AutoSize it takes the size of its text (the width of the longest line,
// unless WordWrap keeps the width and grows the height). "&x" underlines x
// unless ShowAccelChar is off. Transparent leaves the background alone.

#include "platform/components/GraphicControl.h"

enum class TTextLayout { tlTop, tlCenter, tlBottom };

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }

    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool GetWordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool on);
    bool ShowAccelChar = true;

    void Dispatch(TMessage& message) override;

protected:
    void Paint() override;
    void Loaded() override;
    void AdjustBounds();
    win::UINT DrawFlags() const;

private:
    bool autoSize_ = true;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
};
