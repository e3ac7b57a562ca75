/*
 * Runs the shared message handling of the edit controls through callbacks that the control
 * supplies. Painting turns on two flags: EraseThenText draws the background, sends WM_PAINT back
 * into the control so that PaintInErase can add the text, and sets Painted. The next WM_PAINT then
 * ends in SkipPainted, or in PaintWhole when no erase came first. Both clear Painted, so one erase
 * covers one paint at most.
 */
#include "skin/boxes/bsEditCore.h"

#include "platform/components/Canvas.h"
#include "platform/components/CustomEdit.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/boxes/bsCustomEdit.h"

using namespace win;

bool TbsEditCore::Guards(const TMessage& m) const
{
    if (!ReadOnly) return false;
    switch (m.Msg) {
    case WM_KEYDOWN: return m.WParam == VK_DELETE;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO: return true;
    default: return false;
    }
}

void TbsEditCore::FreeMenu()
{
    delete menu_;
    menu_ = nullptr;
}

void TbsEditCore::BuildMenu(TCustomEdit* edit, bool selection, bool selectAll, const TbsResourceStrData* strings)
{
    FreeMenu();
    TbsEditMenuState st;
    st.readOnly = ReadOnly;
    st.selection = selection;
    st.selectAll = selectAll;
    menu_ = BuildEditMenu(edit, st, strings);
}

void TbsEditCore::ContextMenu(const TMessage& m, TPopupMenu* own, const std::function<void()>& create,
                              const std::function<void(int x, int y)>& popup)
{
    const POINT p = ContextMenuPoint(&control_, m.LParam);
    if (own) {
        own->PopupComponent = &control_;
        own->Popup(p.x, p.y);
        return;
    }
    create();
    popup(p.x, p.y);
}

bool TbsEditCore::Route(TMessage& m, bool pasteOwn, const std::function<void()>& inherited,
                        const std::function<void()>& changed)
{
    switch (m.Msg) {
    case WM_PASTE:
        // Leaves before the guard is asked, so a control that pastes for itself has to call Guards
        // first, or a read-only edit would take the text.
        if (pasteOwn) return false;
        [[fallthrough]];
    case WM_KEYDOWN:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
        // WM_SETTEXT enters below this check, so a program can still set the text while ReadOnly
        // is on. changed runs after each key let through, even an arrow key.
        if (Guards(m)) return true;
        [[fallthrough]];
    case WM_SETTEXT:
        inherited();
        changed();
        return true;
    case BSM_SKINMENUCOMMANDDONE: FreeMenu(); return true;
    default: return false;
    }
}

void TbsEditCore::EraseThenText(TMessage& m, const std::function<void(TCanvas*)>& background)
{
    TCanvas c;
    c.SetHandle(static_cast<HDC>(m.WParam));
    background(&c);
    c.SetHandle(0);
    InErase = true;
    control_.Perform(WM_PAINT, m.WParam, 0);
    InErase = false;
    Painted = true;
    m.Result = 1;
}

bool TbsEditCore::PaintInErase(TMessage& m, const std::function<void(HDC)>& native,
                               const std::function<void(HDC)>& disabled)
{
    const HDC given = static_cast<HDC>(m.WParam);
    if (!InErase || !given) return false;
    if (control_.GetEnabled())
        native(given);
    else
        disabled(given);
    return true;
}

bool TbsEditCore::SkipPainted(const TMessage& m)
{
    if (!Painted) return false;
    // An empty BeginPaint/EndPaint pair validates the window; without it Windows would go on
    // sending WM_PAINT.
    if (!m.WParam) {
        PAINTSTRUCT ps;
        BeginPaint(control_.Handle(), &ps);
        EndPaint(control_.Handle(), &ps);
    }
    Painted = false;
    return true;
}

void TbsEditCore::PaintWhole(const TMessage& m, const std::function<void(TMessage&)>& erase)
{
    const HDC given = static_cast<HDC>(m.WParam);
    PAINTSTRUCT ps{};
    HDC dc = given;
    if (!given) dc = BeginPaint(control_.Handle(), &ps);
    // BeginPaint sends WM_ERASEBKGND itself when the window is marked for erasing; if that went
    // through EraseThenText, Painted is already set and a second drawing is skipped.
    if (dc && !Painted) {
        TMessage e{WM_ERASEBKGND, static_cast<WPARAM>(dc), 0, 0};
        erase(e);
    }
    if (!given) EndPaint(control_.Handle(), &ps);
    Painted = false;
}

void TbsEditCore::InvalidateWhole()
{
    if (!control_.Parent() || !control_.HandleAllocated()) return;
    // A Painted left over from an earlier erase would make SkipPainted drop the repaint asked for
    // here.
    Painted = false;
    RedrawWindow(control_.Handle(), nullptr, 0, RDW_ERASE | RDW_INVALIDATE);
}
