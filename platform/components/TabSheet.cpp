/*
 * Keeps a sheet and its page control in step. The control's page list is the one record of order:
 * page and tab indexes are counted from it on each call instead of being stored. A changed caption
 * or tab visibility makes the control update its tabs.
 */
#include "platform/components/TabSheet.h"

#include "platform/components/PageControl.h"

#include <algorithm>

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csAcceptsControls | csSetCaption;
    SetAlign(TAlign::alClient);
    SetVisible(false);
}

TTabSheet::~TTabSheet()
{
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control)
{
    if (control == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (control) {
        SetParent(control);
        control->InsertPage(this);
    } else {
        SetParent(nullptr);
    }
}

int TTabSheet::GetPageIndex() const
{
    if (!pageControl_) return -1;
    const auto& p = pageControl_->pages_;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    if (pageControl_) pageControl_->MovePage(this, index);
}

// Counts the sheets before this one that have a tab: with pages A, B, C and B's tab off, C is page
// 2 but tab 1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_) return -1;
    int tab = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return tab;
        if (p->tabVisible_) ++tab;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool on)
{
    if (on == tabVisible_) return;
    tabVisible_ = on;
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::Dispatch(TMessage& m)
{
    TWinControl::Dispatch(m);
    if (m.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->UpdateTabs();
}
