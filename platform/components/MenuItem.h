#pragma once
// TMenuItem: one command of a menu, or a submenu when it has items of its
// own. A caption of "-" is a separator line; "&" marks the accelerator.
// Items own their sub-items: Add and Insert take an item over, Delete and
// Clear free them, Remove only takes one out; freeing an item takes it out
// of its parent.
//
// Click runs OnClick; a RadioItem is checked first, which clears the other
// radio items of the same GroupIndex under the same parent (setting
// Checked does the same). Disabled or invisible items do not run.

#include "platform/components/Component.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <string>
#include <vector>

class TMenu;

// A key with its shift keys: the virtual key in the low byte.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
// "Ctrl+S", "Shift+Del", "F2" ...; "" for none.
std::string ShortCutToText(TShortCut shortCut);
TShortCut ShortCut(win::WORD key, uint8_t shift); // shift: TShiftState bits (ssShift, ssAlt, ssCtrl)

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    std::string Caption;
    TShortCut ShortCut = scNone;
    bool Enabled = true;
    bool Visible = true;
    int ImageIndex = -1;
    std::string Hint;
    bool RadioItem = false;
    int GroupIndex = 0;
    bool GetChecked() const { return checked_; }
    void SetChecked(bool on);
    bool IsLine() const { return Caption == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const { return parent_; }
    // The menu the item is in (through its parents), or nullptr.
    TMenu* GetParentMenu() const;
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    // The item of this one or below with this shortcut (enabled and
    // visible, and so are its parents), or nullptr.
    TMenuItem* FindByShortCut(TShortCut shortCut);

    virtual void Click();
    TNotifyEvent OnClick;

private:
    friend class TMenu;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on a menu's root item
    bool checked_ = false;
};
