#pragma once
// TPageControl over the "SysTabControl32" window: pages (TTabSheet) with a
// tab each, the active one shown in the display area (the window's
// TCM_ADJUSTRECT of the client area). A click or the arrow keys on the
// tabs ask OnChanging (false keeps the page), switch the page and run
// OnChange; setting ActivePage runs neither. Freeing or removing the active
// page activates the next one (or the previous one at the end).

#include "platform/components/TabSheet.h"
#include "platform/components/WinControl.h"
#include "platform/win/controls/Controls.h"

#include <vector>

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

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

    // The selected tab's index among the tabs (-1 for none).
    int GetTabIndex();

    int GetTabWidth() const { return tabWidth_; }
    void SetTabWidth(int value);
    int GetTabHeight() const { return tabHeight_; }
    void SetTabHeight(int value);
    TTabPosition GetTabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition value);
    TTabStyle GetStyle() const { return style_; }
    void SetStyle(TTabStyle value);
    bool GetMultiLine() const { return multiLine_; }
    void SetMultiLine(bool value);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void AdjustClientRect(win::RECT& rect) override;
    // Asked before the page changes by the user (OnChanging); false keeps it.
    virtual bool CanChange();
    // After the page changed by the user: OnChange.
    virtual void Change();
    // The image list of the native control (room it keeps on every tab).
    void SetNativeImages(win::HIMAGELIST list);

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    // Makes the tabs again from the pages.
    void UpdateTabs();
    TTabSheet* PageOfTab(int tab) const;
    void ShowActive();

    void SendTabSize();
    void CMDialogKey(TMessage& m);

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    int tabWidth_ = 0;
    int tabHeight_ = 0;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    bool multiLine_ = false;
    win::HIMAGELIST images_ = 0;
};
