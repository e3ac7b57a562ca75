#pragma once
// TbsSkinMemo: the skinned multi-line text control. The frame ("memo"
// element, or a plain 2-pixel frame) is drawn inside the client area, the
// background is a picture from the skin (BitMapBG) or a colour, and the
// native scroll bars are replaced by up to two external skinned bars kept
// in step with the text. Right click opens the same edit menu as the edits.
//
// Painting goes through WM_ERASEBKGND (background and frame, then the
// native text in the same DC); a WM_PAINT with no erase before it (the
// caret blinking, a selection drag) paints both itself so nothing is lost.
// A disabled memo draws its lines itself in the disabled colour.
//
// The native control's wheel is not used: one notch scrolls one line.
// Ctrl+C still copies from a read-only memo (unlike the edit, whose guard
// swallows every character).

#include "platform/components/Memo.h"
#include "skin/boxes/bsEditCore.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinControl.h"

#include <memory>

class TbsSkinScrollBar;
class TbsSkinPicture;
class TPopupMenu;
class TbsSkinPopupMenu;
class TCanvas;

// The skinned form's skin change reaches it through IbsSkinReapplicable.
class TbsSkinMemo : public TMemo, public IbsSkinReapplicable {
public:
    explicit TbsSkinMemo(TComponent* owner);
    ~TbsSkinMemo() override;
    const char* ClassName() const override { return "TbsSkinMemo"; }

    TbsSkinData* SkinData() const override { return binding_.Data(); }
    void SetSkinData(TbsSkinData* value);
    void ChangeSkinData() override;
    const std::string& SkinDataName() const { return binding_.Name; }
    void SetSkinDataName(const std::string& value) { binding_.Name = value; }
    int32_t SkinIndex() const { return binding_.Index; }

    bool GetBitMapBG() const { return bitMapBG_; }
    void SetBitMapBG(bool value);
    bool GetReadOnly() const { return core_.ReadOnly; }
    void SetReadOnly(bool value) { core_.ReadOnly = value; }
    TFont* DefaultFont() { return defaultFont_.get(); }
    void SetDefaultFont(const TFont& value);
    bool UseSkinFont = true;
    bool UseSkinFontColor = true;
    TAlignment Alignment = taLeftJustify;
    TbsSkinScrollBar* VScrollBar() const { return vBar_; }
    void SetVScrollBar(TbsSkinScrollBar* bar);
    TbsSkinScrollBar* HScrollBar() const { return hBar_; }
    void SetHScrollBar(TbsSkinScrollBar* bar);
    TbsSkinPopupMenu* EditMenu() const { return core_.Menu(); }
    TPopupMenu* PopupMenu = nullptr;

    void GetSkinData();
    void UpdateScrollBars();
    win::RECT TextRect() const { return textRect_; }
    void LayoutText();
    void PaintBackground(TCanvas* canvas);
    void PaintFrame(TCanvas* canvas);
    void CreateEditMenu();

    void Invalidate() override;
    void Loaded() override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void PopupEditMenu(int x, int y);

private:
    bool Skinned() const { return binding_.Index != -1; }
    bool HasPicture() const;
    bool Focused_();
    void Refresh_();
    void Erase(TMessage& m);
    void Paint(TMessage& m);
    void DrawDisabledLines(win::HDC dc);
    void Colours(bool active);

    TbsSkinBinding binding_{"memo"};
    win::RECT textRect_{};
    win::HWND rectSent_ = 0; // the window that has textRect_
    bool bitMapBG_ = true;
    bool mouseIn_ = false;
    bool leftButton_ = false;
    TbsSkinScrollBar* vBar_ = nullptr;
    TbsSkinScrollBar* hBar_ = nullptr;
    std::unique_ptr<TFont> defaultFont_;
    // The family's shared behaviour (guard, menu, paint routing).
    TbsEditCore core_{*this};
    // The skin copy.
    const TbsSkinPicture* picture_ = nullptr;
    win::POINT lt_{}, rt_{}, lb_{}, rb_{};
    win::RECT clientRect_{}, skinRect_{}, activeSkinRect_{};
    std::string fontName_ = "Arial";
    int fontHeight_ = 14;
    TFontStyles fontStyle_ = 0;
    TColor fontColor_ = 0, activeFontColor_ = 0, bgColor_ = clWindow, activeBgColor_ = clWindow;
    TColor disabledColor_ = clGrayText;
    bool leftStretch_ = false, topStretch_ = false, rightStretch_ = false, bottomStretch_ = false;
    bool stretchEffect_ = false;
    uint8_t stretchType_ = 0;
};
