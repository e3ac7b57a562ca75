#pragma once
// TPageControl over the "SysTabControl32" window: pages (TTabSheet) with a
// tab each, the active one shown in the display area (the window's
// TCM_ADJUSTRECT of the client area). A click or the arrow keys on the
// tabs ask OnChanging (false keeps the page), switch the page and run
// OnChange; setting ActivePage runs neither. Freeing or removing the active
// page activates the next one (or the previous one at the end).

#include "platform/components/TabSheet.h"
#include "platform/components/WinControl.h"

#include <vector>

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    const char* ClassName() const override { return "TPageControl"; }

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* GetActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The page after (or before) current in tab order, wrapping round;
    // only pages with a tab.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward) const;
    void SelectNextPage(bool goForward);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void AdjustClientRect(win::RECT& rect) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    // Makes the tabs again from the pages.
    void UpdateTabs();
    TTabSheet* PageOfTab(int tab) const;
    void ShowActive();

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
};
