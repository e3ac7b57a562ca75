#pragma once
// TTabSheet: one page of a TPageControl. Setting PageControl puts the sheet
// on it (as its last page); the caption is the tab's text. A sheet with
// TabVisible off keeps its place among the pages but has no tab. Only the
// active page is visible.

#include "platform/components/WinControl.h"

class TPageControl;

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    const char* ClassName() const override { return "TTabSheet"; }

    TPageControl* GetPageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    // The sheet's place among all pages (-1 off a page control).
    int GetPageIndex() const;
    void SetPageIndex(int index);
    // Its tab's index (-1 without a tab).
    int TabIndex() const;
    bool GetTabVisible() const { return tabVisible_; }
    void SetTabVisible(bool on);
    // The tab's glyph in the page control's image list (drawn by page
    // controls that draw their own tabs).
    int ImageIndex = 0;

    void Dispatch(TMessage& message) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};
