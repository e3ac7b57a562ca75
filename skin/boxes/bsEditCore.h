#pragma once
// TbsEditCore: the behaviour the edit family shares, held by the single-line
// editor (TbsCustomEdit, and through it the skinned edits) and by the memo,
// and called from their message handlers, so that a rule of the family is
// written once:
//  - the read-only guard: while ReadOnly the Delete key, cut, paste, clear
//    and undo are swallowed (the window itself stays writable, so caret
//    moves, selection and copy keep working);
//  - the context menu: the control's own popup menu, else the edit menu
//    built fresh at each opening and freed when a command ran
//    (BSM_SKINMENUCOMMANDDONE) or with the control;
//  - the paint routing of a skinned look: every repaint goes through
//    WM_ERASEBKGND, which draws the background and then has the native text
//    painted into the same DC; a WM_PAINT with no erase before it (the caret,
//    a selection drag) paints both itself so nothing is lost.

#include "platform/components/Control.h"
#include "platform/components/Messages.h"
#include "platform/win/Types.h"

#include <functional>

class TCanvas;
class TCustomEdit;
class TPopupMenu;
class TWinControl;
class TbsResourceStrData;
class TbsSkinPopupMenu;

class TbsEditCore {
public:
    explicit TbsEditCore(TWinControl& control) : control_(control) {}
    ~TbsEditCore() { FreeMenu(); }
    TbsEditCore(const TbsEditCore&) = delete;
    TbsEditCore& operator=(const TbsEditCore&) = delete;

    // ---- read-only guard ----
    bool ReadOnly = false;
    // A message the guard swallows now (Delete key, cut, paste, clear, undo).
    bool Guards(const TMessage& m) const;

    // ---- context menu ----
    // The menu of the last right click (nil once a command ran).
    TbsSkinPopupMenu* Menu() const { return menu_; }
    void FreeMenu();
    // A fresh edit menu for edit (its items follow ReadOnly and the
    // selection).
    void BuildMenu(TCustomEdit* edit, bool selection, bool selectAll, const TbsResourceStrData* strings);
    // WM_CONTEXTMENU: own (the control's PopupMenu) at the message's point
    // (or the control's centre for the menu key), else create then popup
    // the edit menu there.
    void ContextMenu(const TMessage& m, TPopupMenu* own, const std::function<void()>& create,
                     const std::function<void(int x, int y)>& popup);
    // The messages the family routes alike: keys, cut, paste, clear and
    // undo (swallowed by the guard, else inherited then changed), WM_SETTEXT
    // (inherited, changed) and the menu's command done. True when m was
    // handled. Paste is left to the control when pasteOwn (the edit pastes
    // one line).
    bool Route(TMessage& m, bool pasteOwn, const std::function<void()>& inherited,
               const std::function<void()>& changed);

    // ---- paint routing ----
    // The background is drawn and the native text not yet painted over it
    // (Painted), or the native text is being painted inside the erase
    // (InErase).
    bool Painted = false, InErase = false;
    // WM_ERASEBKGND: background into the DC, then the native text into it.
    void EraseThenText(TMessage& m, const std::function<void(TCanvas*)>& background);
    // WM_PAINT inside the erase: the native text (enabled) or the control's
    // disabled text into the given DC. True when m was that.
    bool PaintInErase(TMessage& m, const std::function<void(win::HDC)>& native,
                      const std::function<void(win::HDC)>& disabled);
    // WM_PAINT right after an erase that painted everything: only validated.
    // True when m was that.
    bool SkipPainted(const TMessage& m);
    // WM_PAINT with no erase before it: background and text at once (erase
    // gets a WM_ERASEBKGND for the DC).
    void PaintWhole(const TMessage& m, const std::function<void(TMessage&)>& erase);
    // The whole control (background and text) painted again.
    void InvalidateWhole();

private:
    TWinControl& control_;
    TbsSkinPopupMenu* menu_ = nullptr;
};
