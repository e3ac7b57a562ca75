/*
 * Covers an inactive form's client area with a picture of itself, blurred or blended with the
 * form's background. ShowSnapshot takes the picture and raises the panel, the two image methods
 * paint from Snapshot, and HideSnapshot hides the panel and frees the picture.
 */
#include "skin/windows/bsClientInActivePanel.h"

#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"

TbsClientInActivePanel::TbsClientInActivePanel(TComponent* owner) : TbsSkinPaintPanel(owner) { SetVisible(false); }

void TbsClientInActivePanel::ShowSnapshot(TCustomForm* form, TbsClientInActiveEffect effectType,
                                          const std::function<void(win::HDC)>& paintBackground)
{
    if (!form || !form->GetVisible() || !form->HandleAllocated()) return;
    const int w = form->ClientWidth(), h = form->ClientHeight();
    if (w <= 0 || h <= 0) return;
    // Hidden before the screen is copied, or a panel still up from an earlier call could be copied
    // into its own picture.
    SetVisible(false);
    SetParent(form);
    SetBounds(0, 0, w, h);
    Snapshot = std::make_unique<TbsBitmap>();
    Snapshot->SetSize(w, h);
    // What the client shows now, controls included.
    const win::HDC dc = win::GetDC(form->Handle());
    win::BitBlt(Snapshot->DC(), 0, 0, w, h, dc, 0, 0, win::SRCCOPY);
    win::ReleaseDC(form->Handle(), dc);
    if (effectType == TbsClientInActiveEffect::bsieBlur) {
        BlurBitmap(*Snapshot, 3);
    } else {
        TbsBitmap back;
        back.SetSize(w, h);
        if (paintBackground) paintBackground(back.DC());
        // The background at alpha 170 over the picture.
        for (int y = 0; y < h; ++y) {
            TbsColor* s = Snapshot->GetScanLine(y);
            const TbsColor* b = back.GetScanLine(y);
            for (int x = 0; x < w; ++x) {
                TbsColor out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sc = (s[x] >> shift) & 0xFF, bc = (b[x] >> shift) & 0xFF;
                    // The weights 170 and 85 add up to 255, and 127 rounds to the nearest value:
                    // background 255 over picture 0 gives 43477 / 255 = 170.
                    out |= ((bc * 170 + sc * 85 + 127) / 255) << shift;
                }
                s[x] = out;
            }
        }
    }
    SetVisible(true);
    BringToFront();
}

void TbsClientInActivePanel::HideSnapshot()
{
    SetVisible(false);
    Snapshot.reset();
}

void TbsClientInActivePanel::CreateControlDefaultImage(TbsBitmap& b)
{
    // Without a snapshot b is left as it came.
    if (Snapshot) win::BitBlt(b.DC(), 0, 0, Snapshot->Width(), Snapshot->Height(), Snapshot->DC(), 0, 0, win::SRCCOPY);
}

void TbsClientInActivePanel::CreateControlSkinImage(TbsBitmap& b) { CreateControlDefaultImage(b); }
