// The skinned form frame on the headless display: margins, hit tests,
// region, painting, caption buttons and window-state emulation, with the
// program's default skin and without a skin.

#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/controls/bsSkinStatusBar.h"
#include "skin/controls/bsTrayIcon.h"
#include "skin/windows/bsClientInActivePanel.h"
#include "skin/windows/bsSkinForm.h"
#include "platform/win/drivers/headless/HeadlessTray.h"
#include "skin/windows/bsSkinFormBroadcast.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "platform/components/Panel.h"
#include "skin/windows/bsSkinStdButtonObject.h"

#include "support/FormTestKit.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace win;

namespace {

std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// 0xAARRGGBB of the headless pictures from a TColor.
uint32_t Argb(TColor c)
{
    const COLORREF v = ColorToRGB(c);
    return 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

uint32_t SkinPixel(const TbsSkinPicture& p, int x, int y) { return p.ScanLine(y)[x] | 0xFF000000u; }

LPARAM ScreenParam(int x, int y) { return MAKELPARAM(x, y); }

class SkinFormTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetCaption("Skinned");
        form->SetBounds(100, 100, 400, 300);
        skf = new TbsSkinForm(form);
    }

    void LoadSkin(const char* file = "skin1.skn")
    {
        stored = std::make_unique<TbsCompressedStoredSkin>();
        stored->LoadFromCompressedFile(SkinFile(file));
        skin = std::make_unique<TbsSkinData>();
        ASSERT_TRUE(skin->LoadStoredSkin(*stored)) << skin->LastError;
        skf->SetSkinData(skin.get());
    }

    void TearDown() override
    {
        FormTest::TearDown();
        skin.reset();
        stored.reset();
    }

    void ShowForm()
    {
        form->Show();
        Pump();
        PaintAllNow();
    }

    LRESULT HitAt(int fx, int fy)
    {
        return SendMessage(form->Handle(), WM_NCHITTEST, 0, ScreenParam(form->GetLeft() + fx, form->GetTop() + fy));
    }

    TbsSkinStdButtonObject* Button(TbsStdCommand command)
    {
        for (auto& o : skf->ObjectList())
            if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
                b && b->Command == command && b->Visible && !IsNullRect(b->ObjectRect))
                return b;
        return nullptr;
    }

    // Press and release at the centre of a frame object, as the user would.
    void ClickObject(TbsActiveSkinObject* o)
    {
        const int x = form->GetLeft() + (o->ObjectRect.left + o->ObjectRect.right) / 2;
        const int y = form->GetTop() + (o->ObjectRect.top + o->ObjectRect.bottom) / 2;
        headless::MoveMouse(x, y);
        Pump();
        headless::MouseDown(x, y);
        Pump();
        headless::MouseUp(x, y);
        Pump();
    }

    void RepaintFrameNow()
    {
        skf->RepaintFrame();
        PaintAllNow();
    }

    uint32_t FramePixel(int x, int y)
    {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        return img.At(x, y);
    }

    // The skinned form shown with a red panel at (10, 10, 90, 50) of its
    // client, washing its client out while inactive.
    TPanel* ShowRedPanelWithInactiveEffect()
    {
        LoadSkin();
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 80, 40);
        panel->SetColor(clRed);
        skf->ClientInActiveEffect = true;
        ShowForm();
        return panel;
    }

    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    std::unique_ptr<TbsCompressedStoredSkin> stored;
    std::unique_ptr<TbsSkinData> skin;
};

} // namespace

TEST_F(SkinFormTest, OwnerMustBeAForm)
{
    TComponent owner(nullptr);
    EXPECT_THROW(TbsSkinForm bad(&owner), EbsSkinFormError);
    EXPECT_EQ(GetSkinForm(form), skf);
    EXPECT_EQ(GetSkinForm(nullptr), nullptr);
}

TEST_F(SkinFormTest, DefaultLookMarginsAndHitTests)
{
    ShowForm();
    // A 3-pixel frame and a 19-pixel caption band.
    EXPECT_EQ(form->ClientWidth(), 400 - 6);
    EXPECT_EQ(form->ClientHeight(), 300 - 6 - 19);
    const struct {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {1, 1, HTTOPLEFT},     {398, 1, HTTOPRIGHT},  {1, 298, HTBOTTOMLEFT}, {398, 298, HTBOTTOMRIGHT},
        {1, 150, HTLEFT},      {200, 1, HTTOP},       {398, 150, HTRIGHT},    {200, 298, HTBOTTOM},
        {150, 10, HTCAPTION},  {200, 150, HTCLIENT},  {390, 12, HTOBJECT},    // the close button
    };
    for (const auto& c : cases) EXPECT_EQ(HitAt(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Default track limits: 120 wide, caption plus frame high.
    EXPECT_EQ(skf->GetMinWidth(), 120);
    EXPECT_EQ(skf->GetMinHeight(), 25);
    form->SetBorderStyle(TFormBorderStyle::bsToolWindow);
    EXPECT_EQ(skf->GetMinHeight(), 21);
}

TEST_F(SkinFormTest, DefaultLookPaintsBevelStripesAndButtons)
{
    ShowForm();
    EXPECT_EQ(FramePixel(0, 0), Argb(cl3DLight));
    EXPECT_EQ(FramePixel(399, 299), Argb(cl3DDkShadow));
    EXPECT_EQ(FramePixel(1, 1), Argb(clBtnHighlight));
    EXPECT_EQ(FramePixel(398, 298), Argb(clBtnShadow));
    EXPECT_EQ(FramePixel(2, 150), Argb(clBtnFace));
    // Stripes in the caption band: first line light, then shadow (x near the
    // left end, away from the centred caption text).
    const int stripeX = skf->DefaultCaptionRect.left + 3;
    EXPECT_EQ(FramePixel(stripeX, 3 + 2), Argb(clBtnHighlight));
    EXPECT_EQ(FramePixel(stripeX, 3 + 3), Argb(clBtnShadow));
    // Six default buttons; the close button packed against the right edge.
    ASSERT_EQ(skf->ObjectList().size(), 6u);
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->ObjectRect, (RECT{400 - 3 - 17, 4, 400 - 3, 21}));
    // The client is plain button face.
    EXPECT_EQ(FramePixel(200, 150), Argb(clBtnFace));
}

TEST_F(SkinFormTest, DefaultButtonHoverShowsNavyFrame)
{
    ShowForm();
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    const int x = form->GetLeft() + close->ObjectRect.left + 5;
    const int y = form->GetTop() + close->ObjectRect.top + 5;
    headless::MoveMouse(x, y);
    Pump();
    EXPECT_TRUE(close->MouseIn);
    EXPECT_EQ(FramePixel(close->ObjectRect.left, close->ObjectRect.top), Argb(clNavy));
    // Over a hovered button the frame edge is the button's, not a sizing edge.
    EXPECT_EQ(HitAt(398, 5), HTOBJECT);
    headless::MoveMouse(form->GetLeft() + 200, form->GetTop() + 150);
    Pump();
    clock->Advance(60);
    Pump();
    EXPECT_FALSE(close->MouseIn);
    EXPECT_EQ(FramePixel(close->ObjectRect.left, close->ObjectRect.top), Argb(clBtnFace));
}

TEST_F(SkinFormTest, HoveredFrameButtonsShowTheirHintsWithShowObjectHint)
{
    LoadSkin();
    auto* hint = new TbsSkinHint(form);
    Application->MainForm = form;
    skf->SetSkinHint(hint);
    ShowForm();
    RepaintFrameNow();
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    ASSERT_FALSE(close->Hint.empty());
    const int x = form->GetLeft() + (close->ObjectRect.left + close->ObjectRect.right) / 2;
    const int y = form->GetTop() + (close->ObjectRect.top + close->ObjectRect.bottom) / 2;
    const auto hintShown = [&] { return hint->HintWindow->HandleAllocated() && IsWindowVisible(hint->HintWindow->Handle()); };
    const auto hover = [&](int hx, int hy) {
        headless::MoveMouse(hx, hy);
        Pump();
        for (int i = 0; i < 20; ++i) {
            clock->Advance(60);
            Pump();
        }
    };
    hover(x, y);
    ASSERT_TRUE(close->MouseIn);
    EXPECT_FALSE(hintShown()) << "ShowObjectHint is off";
    hover(form->GetLeft() + 200, form->GetTop() + 150);

    skf->ShowObjectHint = true;
    hover(x, y);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hint->HintWindow->GetText(), close->Hint);
    hover(form->GetLeft() + 200, form->GetTop() + 150);
    EXPECT_FALSE(close->MouseIn);
    EXPECT_FALSE(hintShown()) << "leaving the button hides it";
    // A press on the frame hides it too.
    hover(x, y);
    ASSERT_TRUE(hintShown());
    SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(form->GetLeft() + 100, form->GetTop() + 10));
    Pump();
    EXPECT_FALSE(hintShown());
}

TEST_F(SkinFormTest, SkinnedMarginsFollowTheSkinClientRect)
{
    LoadSkin();
    ShowForm();
    const TbsSkinData& s = *skin;
    ASSERT_FALSE(s.Picture.Empty());
    EXPECT_TRUE(skf->SkinFrameOn());
    const int pw = s.Picture.Width(), ph = s.Picture.Height();
    EXPECT_EQ(form->ClientWidth(), 400 - s.ClientRect.left - (pw - s.ClientRect.right));
    EXPECT_EQ(form->ClientHeight(), 300 - s.ClientRect.top - (ph - s.ClientRect.bottom));
    EXPECT_EQ(skf->FrameClientRect,
              (RECT{s.ClientRect.left, s.ClientRect.top, s.ClientRect.right + 400 - pw, s.ClientRect.bottom + 300 - ph}));
    // The caption drags, the client is client, the caption buttons are the frame's own.
    TbsActiveSkinObject* caption = nullptr;
    for (auto& o : skf->ObjectList())
        if (dynamic_cast<TbsSkinCaptionObject*>(o.get())) caption = o.get();
    ASSERT_NE(caption, nullptr);
    const RECT cr = caption->ObjectRect;
    EXPECT_EQ(HitAt((cr.left + cr.right) / 2, (cr.top + cr.bottom) / 2), HTCAPTION);
    EXPECT_EQ(HitAt(200, 150), HTCLIENT);
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(HitAt(close->ObjectRect.left + 2, close->ObjectRect.top + RectHeight(close->ObjectRect) / 2), HTOBJECT);
    // Buttons in the right half keep their distance from the right edge.
    const int fromRight = 400 - close->ObjectRect.right;
    form->SetWidth(500);
    Pump();
    EXPECT_EQ(500 - close->ObjectRect.right, fromRight);
    // The skin's picture is the minimum width.
    EXPECT_EQ(skf->GetMinWidth(), s.FormMinWidth > 0 ? s.FormMinWidth : pw);
    skf->MinWidth = 720;
    EXPECT_EQ(skf->GetMinWidth(), 720);
}

TEST_F(SkinFormTest, SkinnedEdgesHitTestAsSizingCodes)
{
    LoadSkin();
    // Without a mask the window's own rectangle decides where the edges are.
    skin->MaskPicture.Clear();
    ShowForm();
    const RECT c = skf->FrameClientRect;
    // Just outside the client area, half-way along each side.
    EXPECT_EQ(HitAt(c.left - 1, 150), c.left > 0 ? HTLEFT : HTCLIENT);
    EXPECT_EQ(HitAt(c.right, 150), HTRIGHT);
    EXPECT_EQ(HitAt(200, c.bottom), HTBOTTOM);
    EXPECT_EQ(HitAt(399, 299), HTBOTTOMRIGHT);
    // A maximised form cannot be resized.
    skf->SetWindowState(TWindowState::wsMaximized);
    Pump();
    EXPECT_NE(HitAt(form->GetWidth() - 1, form->GetHeight() - 1), HTBOTTOMRIGHT);
}

TEST_F(SkinFormTest, WindowRegionComesFromTheMask)
{
    LoadSkin();
    ShowForm();
    const TbsSkinData& s = *skin;
    if (s.MaskPicture.Empty()) {
        EXPECT_NE(skf->FormRegion(), HRGN(0));
        return;
    }
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(form->Handle(), r), 0);
    // The region is the mask rectangle at the current size plus the black
    // pixels of the mask's border strips.
    const RECT m = skf->MaskRect;
    EXPECT_EQ(m, (RECT{s.MaskRectArea.left, s.MaskRectArea.top, s.MaskRectArea.right + 400 - s.Picture.Width(),
                       s.MaskRectArea.bottom + 300 - s.Picture.Height()}));
    for (const POINT p : {POINT{0, 0}, POINT{399, 0}, POINT{0, 299}, POINT{399, 299}, POINT{200, 150}, POINT{200, 1}})
        EXPECT_EQ(bool(PtInRegion(r, p.x, p.y)), skf->PtInMask(p)) << p.x << "," << p.y;
    EXPECT_TRUE(PtInRegion(r, 200, 150));
    DeleteObject(r);
    // Outside the region the window shows nothing.
    form->SetBounds(100, 100, 400, 300);
    const Image img = headless::WindowImage(form->Handle());
    for (const POINT p : {POINT{0, 0}, POINT{399, 0}})
        if (!skf->PtInMask(p)) {
            EXPECT_EQ(img.At(p.x, p.y) >> 24, 0u);
        }
}

TEST_F(SkinFormTest, SkinnedFramePaintsTheSkinPicture)
{
    LoadSkin();
    ShowForm();
    const TbsSkinData& s = *skin;
    ASSERT_TRUE(skf->FormActive());
    const TbsSkinPicture& pic = s.Picture;
    // The top-left corner is copied as it is; the bottom-right corner moves with the size.
    const int pw = s.Picture.Width(), ph = s.Picture.Height();
    const auto maskIn = [&](int x, int y) {
        return s.MaskPicture.Empty() || (s.MaskPicture.ScanLine(y)[x] & 0xFFFFFF) == 0;
    };
    const int cx = s.ClientRect.left / 2, cy = s.ClientRect.top + 2;
    if (maskIn(cx, cy)) {
        EXPECT_EQ(FramePixel(cx, cy), SkinPixel(pic, cx, cy));
    }
    const int bx = pw - 1 - (pw - s.ClientRect.right) / 2, by = ph - 2;
    if (maskIn(bx, by)) {
        EXPECT_EQ(FramePixel(bx + 400 - pw, by + 300 - ph), SkinPixel(pic, bx, by));
    }
}

TEST_F(SkinFormTest, ActivationRepaintsWithTheInactiveLook)
{
    LoadSkin();
    int activates = 0, deactivates = 0;
    skf->OnActivate = [&](TObject*) { ++activates; };
    skf->OnDeActivate = [&](TObject*) { ++deactivates; };
    ShowForm();
    ASSERT_TRUE(skf->FormActive());
    const TbsSkinData& s = *skin;
    const int cx = s.ClientRect.left / 2, cy = s.ClientRect.top + 2;
    const uint32_t activePixel = FramePixel(cx, cy);
    auto* other = new TForm(Application);
    other->SetBounds(700, 500, 200, 100);
    other->Show();
    Pump();
    EXPECT_FALSE(skf->FormActive());
    EXPECT_GT(deactivates, 0);
    if (!s.InactivePicture.Empty()) {
        EXPECT_EQ(FramePixel(cx, cy), SkinPixel(s.InactivePicture, cx, cy));
    } else if (s.AutoRenderingInActiveImage) {
        EXPECT_NE(FramePixel(cx, cy), activePixel);
    } else {
        EXPECT_EQ(FramePixel(cx, cy), activePixel);
    }
    const int before = activates;
    form->SetFocus();
    SetActiveWindow(form->Handle());
    Pump();
    EXPECT_TRUE(skf->FormActive());
    EXPECT_GT(activates, before);
    EXPECT_EQ(FramePixel(cx, cy), activePixel);
}

TEST_F(SkinFormTest, CaptionButtonsRunTheirCommands)
{
    LoadSkin();
    ShowForm();
    const RECT normal = form->BoundsRect();
    int maximized = 0, restored = 0, rolled = 0;
    skf->OnMaximize = [&](TObject*) { ++maximized; };
    skf->OnRestore = [&](TObject*) { ++restored; };
    skf->OnChangeRollUpState = [&](TObject*) { ++rolled; };

    TbsSkinStdButtonObject* max = Button(cmMaximize);
    ASSERT_NE(max, nullptr);
    ClickObject(max);
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 0, 1280, 770})); // the work area
    // Dragging a maximised form by its caption leaves it in place.
    RECT moving{50, 50, 50 + 1280, 50 + 770};
    SendMessage(form->Handle(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&moving));
    EXPECT_EQ(moving, (RECT{0, 0, 1280, 770}));

    ClickObject(Button(cmMaximize));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);

    if (TbsSkinStdButtonObject* roll = Button(cmRollUp)) {
        ClickObject(roll);
        EXPECT_TRUE(skf->RolledUp());
        EXPECT_EQ(form->GetHeight(), skf->GetMinHeight());
        ClickObject(Button(cmRollUp));
        EXPECT_FALSE(skf->RolledUp());
        EXPECT_EQ(form->GetHeight(), 300);
        EXPECT_EQ(rolled, 2);
    }

    TbsSkinStdButtonObject* min = Button(cmMinimize);
    ASSERT_NE(min, nullptr);
    ClickObject(min);
    EXPECT_TRUE(IsIconic(form->Handle()));
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal); // a minimise is not recorded
    SendMessage(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(IsIconic(form->Handle()));

    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    std::vector<std::string> order;
    skf->OnMouseUpEvent = [&](const std::string& id, int, int, RECT, TMouseButton) { order.push_back("up " + id); };
    form->OnClose = [&](TObject*, TCloseAction&) { order.push_back("close"); };
    ClickObject(close);
    EXPECT_FALSE(form->GetVisible());
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1], "close"); // the button's event runs while the form is still there
}

TEST_F(SkinFormTest, ReleaseOutsideAButtonRunsNothing)
{
    ShowForm();
    TbsSkinStdButtonObject* max = Button(cmMaximize);
    ASSERT_NE(max, nullptr);
    const int x = form->GetLeft() + max->ObjectRect.left + 5, y = form->GetTop() + max->ObjectRect.top + 5;
    headless::MoveMouse(x, y);
    Pump();
    headless::MouseDown(x, y);
    Pump();
    EXPECT_TRUE(max->Down);
    headless::MoveMouse(form->GetLeft() + 200, form->GetTop() + 150);
    Pump();
    clock->Advance(60);
    Pump();
    headless::MouseUp(form->GetLeft() + 200, form->GetTop() + 150);
    Pump();
    EXPECT_FALSE(max->Down);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(SkinFormTest, WindowStateEmulation)
{
    ShowForm();
    const RECT normal = form->BoundsRect();
    skf->SetWindowState(TWindowState::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 0, 1280, 770}));
    skf->SetWindowState(TWindowState::wsMaximized); // already so: nothing
    EXPECT_EQ(skf->GetRestoreBounds(), normal);
    skf->SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), normal);
    EXPECT_TRUE(IsNullRect(skf->GetRestoreBounds()));
    // Without a visible taskbar one pixel stays free on every side.
    SetScreenGeometryForTests(SIZE{1280, 800}, RECT{0, 0, 1280, 800});
    skf->SetWindowState(TWindowState::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), (RECT{1, 1, 1279, 799}));
    skf->SetWindowState(TWindowState::wsNormal);
    skf->MaximizeOnFullScreen = true;
    skf->SetWindowState(TWindowState::wsMaximized);
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 0, 1280, 800}));
    skf->SetWindowState(TWindowState::wsNormal);
    // Roll-up needs its border icon.
    skf->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    skf->SetRollUpState(true);
    EXPECT_FALSE(skf->RolledUp());
    skf->SetBorderIcons(biSystemMenu | biRollUp);
    skf->SetRollUpState(true);
    EXPECT_EQ(form->GetHeight(), 25);
    skf->ClientHeight = 120;
    skf->SetRollUpState(false);
    EXPECT_EQ(form->ClientHeight(), 120);
}

TEST_F(SkinFormTest, MagneticDockSnapsAndFollowsTheCursor)
{
    ShowForm();
    skf->Magnetic = true;
    headless::MoveMouse(300, 300);
    Pump();
    int left = 4, top = 200;
    skf->MagneticDock(left, top, 400, 300);
    EXPECT_EQ(left, 0);
    left = 3;
    skf->MagneticDock(left, top, 400, 300); // still docked: stays at the edge
    EXPECT_EQ(left, 0);
    headless::MoveMouse(306, 300);
    Pump();
    left = 10;
    skf->MagneticDock(left, top, 400, 300); // the cursor moved more than 5: follow it
    EXPECT_EQ(left, 6);
    left = 5;
    skf->MagneticDock(left, top, 400, 300);
    EXPECT_EQ(left, 5);
}

TEST_F(SkinFormTest, PrivateMessagesAnswer)
{
    ShowForm();
    EXPECT_EQ(SendMessage(form->Handle(), BSM_FRAMEKINDQUERY, 0, 0), SkinFrameAnswer);
    TbsBitmap b;
    b.SetSize(400, 300);
    EXPECT_EQ(SendMessage(form->Handle(), BSM_PAINTFRAMETODC, static_cast<WPARAM>(b.DC()), PaintToDCSignature),
              PaintToDCSignature);
    EXPECT_EQ(*b.GetPixelPtr(0, 0) | 0xFF000000u, Argb(cl3DLight));
    EXPECT_NE(SendMessage(form->Handle(), BSM_PAINTFRAMETODC, static_cast<WPARAM>(b.DC()), 1), PaintToDCSignature);
}

TEST_F(SkinFormTest, DestroyingTheComponentGivesTheFormItsFrameBack)
{
    ShowForm();
    delete skf;
    skf = nullptr;
    Pump();
    EXPECT_LT(form->ClientHeight(), 300 - 6 - 19 + 1);
    EXPECT_EQ(SendMessage(form->Handle(), BSM_FRAMEKINDQUERY, 0, 0), 0);
}

// The hovered close button shows its active face, and dropping the skin
// gives the default caption: what a user sees change in the frame.
TEST_F(SkinFormTest, HoverAndSkinChangeShowOnScreen)
{
    LoadSkin();
    ShowForm();
    form->SetBounds(100, 100, 520, 360);
    Pump();
    PaintAllNow();
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    const win::RECT r = close->ObjectRect;
    auto region = [&](const win::Image& img) {
        std::vector<uint32_t> px;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) px.push_back(img.pixels[size_t(y) * img.width + x] & 0xFFFFFFu);
        return px;
    };
    const win::Image idle = headless::WindowImage(form->Handle());
    ASSERT_EQ(idle.width, 520);
    headless::MoveMouse(form->GetLeft() + r.left + 4, form->GetTop() + r.top + 4);
    Pump();
    for (int i = 0; i < 8; ++i) {
        clock->Advance(25);
        Pump();
    }
    PaintAllNow();
    const win::Image hot = headless::WindowImage(form->Handle());
    EXPECT_NE(region(idle), region(hot)) << "the close button's active face";
    const char* dir = std::getenv("QUENLO_SHOT_DIR");
    if (dir) {
        EXPECT_TRUE(headless::SaveWindowShot(form->Handle(), std::string(dir) + "/skinform.png"));
    }
    skf->SetSkinData(nullptr);
    Pump();
    PaintAllNow();
    const win::Image plain = headless::WindowImage(form->Handle());
    int changed = 0;
    for (int x = 0; x < 520; ++x) changed += (plain.pixels[size_t(10) * 520 + x] & 0xFFFFFFu) != (idle.pixels[size_t(10) * 520 + x] & 0xFFFFFFu);
    EXPECT_GT(changed, 260) << "the caption row takes the default look";
    if (dir) {
        EXPECT_TRUE(headless::SaveWindowShot(form->Handle(), std::string(dir) + "/defaultform.png"));
    }
}

// The frame's borders and the client's tile are kept between paints: after
// each change the user can make, a paint from what is kept shows the same
// pixels as one that cuts everything from the skin again.
TEST_F(SkinFormTest, KeptFramePicturesPaintAsAFreshCut)
{
    LoadSkin("skin2.skn");
    ShowForm();
    auto fullRepaint = [&] {
        RedrawWindow(form->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return headless::WindowImage(form->Handle());
    };
    auto* other = new TForm(Application);
    other->SetBounds(700, 500, 200, 100);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"shown", [] {}},
        {"wider and taller", [&] { form->SetBounds(100, 100, 520, 360); }},
        {"narrower", [&] { form->SetBounds(100, 100, 330, 360); }},
        {"inactive", [&] { other->Show(); }},
        {"active again", [&] { form->SetFocus(); SetActiveWindow(form->Handle()); }},
        {"new caption", [&] { form->SetCaption("Another caption"); }},
        // The form lets go of a skin before the fixture frees it.
        {"other skin", [&] {
             skf->SetSkinData(nullptr);
             LoadSkin("skin1.skn");
         }},
        {"first skin again", [&] {
             skf->SetSkinData(nullptr);
             LoadSkin("skin2.skn");
         }},
        {"skin edited in place", [&] {
             skin->ClientRect.left += 3;
             skin->Touch();
         }},
        {"skin picture redrawn", [&] {
             Image img = skin->Picture.ToImage();
             const RECT c = skin->ClientRect;
             for (int y = c.top; y < c.bottom; ++y)
                 for (int x = c.left; x < c.right; ++x)
                     if ((x + y) % 3 == 0) img.At(x, y) = 0xFF204080u;
             skin->Picture.Assign(std::move(img));
             skin->Touch();
         }},
    };
    for (const auto& [name, change] : steps) {
        SCOPED_TRACE(name);
        change();
        Pump();
        PaintAllNow();
        const Image kept = fullRepaint();
        skf->DropPaintPictures();
        const Image fresh = fullRepaint();
        ASSERT_GT(kept.width, 0);
        ASSERT_EQ(kept.width, fresh.width);
        EXPECT_TRUE(kept.pixels == fresh.pixels);
    }
}

// The skin's button row follows the right edge only when it starts past the
// middle of the frame picture; the skin's gap separates the buttons.
TEST_F(SkinFormTest, ButtonRowAnchorAndGap)
{
    LoadSkin();
    ShowForm();
    const int half = skin->Picture.Width() / 2;
    const int dx = form->GetWidth() - skin->Picture.Width();
    ASSERT_GT(dx, 0);
    const win::RECT shipped = skin->ButtonsRect;
    struct Case {
        int left;
        int expected;
    } cases[] = {{half - 1, half - 1}, {half, half}, {half + 1, half + 1 + dx}};
    for (const Case& c : cases) {
        skin->ButtonsRect = win::RECT{c.left, shipped.top, shipped.right, shipped.bottom};
        skf->SetSkinData(nullptr);
        skf->SetSkinData(skin.get());
        Pump();
        EXPECT_EQ(skf->ButtonsRowRect.left, c.expected) << "buttons row from " << c.left;
    }
    skin->ButtonsRect = shipped;
    for (int gap : {0, 3}) {
        skin->ButtonsOffset = gap;
        skf->SetSkinData(nullptr);
        skf->SetSkinData(skin.get());
        Pump();
        TbsSkinStdButtonObject* close = Button(cmClose);
        TbsSkinStdButtonObject* maximize = Button(cmMaximize);
        TbsSkinStdButtonObject* minimize = Button(cmMinimize);
        ASSERT_TRUE(close && maximize && minimize);
        EXPECT_EQ(close->ObjectRect.left - maximize->ObjectRect.right, gap);
        EXPECT_EQ(maximize->ObjectRect.left - minimize->ObjectRect.right, gap);
    }
}

TEST_F(SkinFormTest, StreamedStateAndAlphaBlendWaitForTheEndOfLoading)
{
    auto* f = new TForm(Application);
    f->SetBounds(10, 10, 300, 200);
    TbsSkinForm* c = nullptr;
    {
        TLayoutScope scope(f);
        c = new TbsSkinForm(f);
        c->SetWindowState(TWindowState::wsMaximized);
        c->SetAlphaBlend(true);
        EXPECT_EQ(f->BoundsRect(), (RECT{10, 10, 310, 210})); // only stored while loading
        EXPECT_FALSE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    }
    EXPECT_EQ(c->GetWindowState(), TWindowState::wsMaximized);
    EXPECT_EQ(f->BoundsRect(), (RECT{0, 0, 1280, 770}));
    // At run time the writer switches the layered style.
    c->SetAlphaBlend(false);
    c->SetAlphaBlend(true);
    EXPECT_TRUE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    c->SetAlphaBlend(false);
    EXPECT_FALSE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(SkinFormTest, DesktopCentreOnFirstShowAndOnFirstRestoreWhenShownMaximised)
{
    skf->PositionInMonitor = TbsPositionInMonitor::bspDesktopCenter;
    form->SetBounds(5, 5, 401, 301);
    ShowForm();
    EXPECT_EQ(form->BoundsRect(), (RECT{440, 235, 841, 536})); // (1280 - 401) / 2, (770 - 301) / 2

    auto* g = new TForm(Application);
    g->SetBounds(5, 5, 300, 200);
    auto* c = new TbsSkinForm(g);
    c->PositionInMonitor = TbsPositionInMonitor::bspScreenCenter;
    c->SetWindowState(TWindowState::wsMaximized);
    g->Show();
    Pump();
    EXPECT_EQ(g->BoundsRect(), (RECT{0, 0, 1280, 770}));
    c->SetWindowState(TWindowState::wsNormal);
    EXPECT_EQ(g->BoundsRect(), (RECT{490, 300, 790, 500})); // centred on the whole screen
}

TEST_F(SkinFormTest, CaptionDoubleClickMaximisesOrRollsUp)
{
    LoadSkin();
    ShowForm();
    const LPARAM at = ScreenParam(form->GetLeft() + 120, form->GetTop() + 12);
    ASSERT_EQ(SendMessage(form->Handle(), WM_NCHITTEST, 0, at), HTCAPTION);
    SendMessage(form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, at);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsMaximized);
    const LPARAM at2 = ScreenParam(form->GetLeft() + 120, form->GetTop() + 12);
    SendMessage(form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, at2);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal);
    // Without the maximise icon the double click rolls the form up.
    skf->SetBorderIcons(biSystemMenu | biRollUp);
    SendMessage(form->Handle(), WM_NCLBUTTONDBLCLK, HTCAPTION, at);
    EXPECT_TRUE(skf->RolledUp());
    EXPECT_EQ(form->GetHeight(), skf->GetMinHeight());
    // A right click on the caption asks for the system menu unless it is disabled.
    int menus = 0;
    skf->OnSystemMenu = [&](RECT) { ++menus; };
    SendMessage(form->Handle(), WM_NCRBUTTONDOWN, HTCAPTION, at);
    skf->DisableSystemMenu = true;
    SendMessage(form->Handle(), WM_NCRBUTTONDOWN, HTCAPTION, at);
    EXPECT_EQ(menus, 1);
}

TEST_F(SkinFormTest, BorderIconsEnableTheButtons)
{
    LoadSkin();
    ShowForm();
    skf->SetBorderIcons(biSystemMenu | biMinimize);
    for (auto& o : skf->ObjectList()) {
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
        if (!b) continue;
        SCOPED_TRACE(b->IDName);
        if (b->Command == cmMaximize || b->Command == cmRollUp) {
            EXPECT_FALSE(b->Enabled);
            // Part of the frame picture: stays, drawn disabled; with its own picture: gone.
            EXPECT_EQ(b->Visible, !b->SkinRectInAPicture);
        }
        if (b->Command == cmMinimize) {
            EXPECT_TRUE(b->Enabled);
        }
    }
    skf->HideCaptionButtons = true;
    skf->SetBorderIcons(biSystemMenu | biMinimize);
    for (auto& o : skf->ObjectList())
        if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get())) {
            EXPECT_FALSE(b->Enabled) << b->IDName;
        }
}

// Both shipped frames have rounded top corners: the window region leaves
// the corner pixels out, so nothing of the picture shows there.
TEST_F(SkinFormTest, ShippedFramesCutTheirRoundedCorners)
{
    for (const char* file : {"skin1.skn", "skin2.skn"}) {
        SCOPED_TRACE(file);
        LoadSkin(file);
        ShowForm();
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(form->Handle(), r), 0);
        EXPECT_FALSE(PtInRegion(r, 0, 0));
        EXPECT_FALSE(PtInRegion(r, 399, 0));
        for (const POINT p : {POINT{4, 0}, POINT{0, 4}, POINT{395, 0}, POINT{0, 299}, POINT{399, 299}, POINT{200, 150}})
            EXPECT_TRUE(PtInRegion(r, p.x, p.y)) << p.x << "," << p.y;
        DeleteObject(r);
        skf->SetSkinData(nullptr);
    }
}

// The client shows the skin's own background: skin 1 from its background
// picture, skin 2 from the client part of its frame picture (never black).
TEST_F(SkinFormTest, ShippedSkinsFillTheClientWithTheirBackground)
{
    const std::pair<const char*, uint32_t> cases[] = {{"skin1.skn", 0}, {"skin2.skn", 0xE4EFEEu}};
    for (const auto& [file, colour] : cases) {
        SCOPED_TRACE(file);
        LoadSkin(file);
        ShowForm();
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        const uint32_t px = img.At(200, 150) & 0xFFFFFFu;
        EXPECT_NE(px, 0u);
        if (colour) {
            EXPECT_EQ(px, colour);
        }
        skf->SetSkinData(nullptr);
    }
}

// The caption shows the buttons the window's border icons and custom
// objects call for, each once, active and inactive; nothing else of the
// skin's buttons shows through and no key colour reaches the screen.
TEST_F(SkinFormTest, CaptionDrawsExactlyTheButtonsOfTheBorderIcons)
{
    LoadSkin();
    skf->SetShowIcon(false);
    std::vector<std::string> asked;
    skf->OnActivateCustomObject = [&](const std::string& id, bool& visible) {
        asked.push_back(id);
        if (id == "minimizebutton") visible = true;
    };
    ShowForm();
    ASSERT_TRUE(skf->FormActive());
    EXPECT_TRUE(std::count(asked.begin(), asked.end(), "minimizebutton"));
    EXPECT_TRUE(skf->FindObject("minimizebutton")->Visible);
    EXPECT_FALSE(skf->FindObject("glowbutton")->Visible); // nobody asked for it

    // How often a button's face appears whole in the caption band.
    auto facesShown = [&](const char* id, bool active) {
        const TbsActiveSkinObject* o = skf->FindObject(id);
        EXPECT_NE(o, nullptr) << id;
        if (!o) return -1;
        const TbsSkinPicture* pic = active ? (o->SkinRectInAPicture ? o->ObjectPicture : o->Picture) : o->ObjectPicture;
        const RECT r = active ? o->SkinRect : o->InActiveSkinRect;
        EXPECT_TRUE(pic && !IsNullRect(r)) << id;
        if (!pic || IsNullRect(r)) return -1;
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        const int w = RectWidth(r), h = RectHeight(r);
        int n = 0;
        for (int y = 0; y + h <= skf->FrameClientRect.top; ++y)
            for (int x = 0; x + w <= img.width; ++x) {
                bool same = true;
                for (int j = 0; j < h && same; ++j)
                    for (int i = 0; i < w && same; ++i)
                        same = img.At(x + i, y + j) == SkinPixel(*pic, r.left + i, r.top + j);
                n += same;
            }
        return n;
    };
    auto keyPixels = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.At(x, y) == 0xFFFF00FFu;
        return n;
    };
    struct Case {
        TbsBorderIcons icons;
        bool disableSystemMenu;
        int sysMenu, min, max, close;
    };
    const Case cases[] = {
        {biSystemMenu | biMinimize, false, 1, 1, 0, 1},              // the sign-in window
        {biSystemMenu | biMinimize | biMaximize, true, 0, 1, 1, 1}, // the hall
    };
    TForm* other = nullptr;
    for (const bool active : {true, false}) {
        if (!active) {
            other = new TForm(Application);
            other->SetBounds(700, 500, 200, 100);
            other->Show();
            Pump();
            ASSERT_FALSE(skf->FormActive());
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "active " << active << ", icons " << int(c.icons));
            skf->DisableSystemMenu = c.disableSystemMenu;
            skf->SetBorderIcons(c.icons);
            Pump();
            EXPECT_EQ(facesShown("sysmenubutton", active), c.sysMenu);
            EXPECT_EQ(facesShown("minbutton", active), c.min);
            EXPECT_EQ(facesShown("maxbutton", active), c.max);
            EXPECT_EQ(facesShown("closebutton", active), c.close);
            EXPECT_EQ(keyPixels(), 0);
        }
    }
}

TEST_F(SkinFormTest, BorderlessFormHasNoFrame)
{
    form->SetBorderStyle(TFormBorderStyle::bsNone);
    LoadSkin();
    ShowForm();
    EXPECT_EQ(form->ClientWidth(), form->GetWidth());
    EXPECT_EQ(form->ClientHeight(), form->GetHeight());
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(form->Handle(), r), 0);
    DeleteObject(r);
}

TEST_F(SkinFormTest, LogoIsCentredOnTheClient)
{
    TBitmap logo;
    logo.SetSize(20, 10);
    logo.Canvas()->Brush()->SetColor(0x0000FF);
    logo.Canvas()->FillRect(RECT{0, 0, 20, 10});
    skf->SetLogoBitMap(logo);
    ShowForm();
    const int cx = 3 + form->ClientWidth() / 2, cy = 3 + 19 + form->ClientHeight() / 2;
    EXPECT_EQ(FramePixel(cx, cy), 0xFFFF0000u);
    EXPECT_EQ(FramePixel(cx - 12, cy), Argb(clBtnFace));
}

TEST_F(SkinFormTest, HoverMorphsStepByStepAndStops)
{
    LoadSkin();
    ShowForm();
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->CanMorph());
    close->MouseEnter();
    EXPECT_TRUE(skf->MorphTimer()->GetEnabled());
    skf->MorphTimerTick();
    skf->MorphTimerTick();
    EXPECT_DOUBLE_EQ(close->MorphFactor, 0.4);
    close->MouseLeave();
    skf->MorphTimerTick();
    EXPECT_NEAR(close->MorphFactor, 0.2, 1e-9);
    skf->MorphTimerTick();
    EXPECT_EQ(close->MorphFactor, 0.0);
    skf->MorphTimerTick(); // nothing left to do
    EXPECT_FALSE(skf->MorphTimer()->GetEnabled());
    // Without skin effects the active face shows at once.
    skin->EnableSkinEffects = false;
    close->MouseEnter();
    EXPECT_FALSE(close->CanMorph());
    EXPECT_EQ(close->MorphFactor, 0.0);
    close->MouseLeave();
}

TEST_F(SkinFormTest, ObjectMaskShapesTheHitArea)
{
    LoadSkin();
    ShowForm();
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->HitTestMask(3, 3)); // no mask: the whole rectangle
    Image mask(4, 4, 0xFF000000u);
    mask.At(1, 0) = 0xFF000001u; // almost black is outside
    TbsSkinPicture picture;
    picture.Assign(mask);
    close->ObjectMaskPicture = &picture;
    EXPECT_TRUE(close->HitTestMask(0, 0));
    EXPECT_FALSE(close->HitTestMask(1, 0));
    EXPECT_FALSE(close->HitTestMask(10, 10)); // beyond a smaller mask
    close->ObjectMaskPicture = nullptr;
}

TEST_F(SkinFormTest, UserObjectsPaintThroughTheFormEvent)
{
    LoadSkin();
    std::vector<std::pair<std::string, RECT>> painted;
    skf->OnPaintEvent = [&](const std::string& id, TCanvas*, RECT r) { painted.emplace_back(id, r); };
    ShowForm();
    RepaintFrameNow();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back().first, "logo");
    EXPECT_EQ(painted.back().second, skf->FindObject("logo")->ObjectRect);
}

TEST_F(SkinFormTest, CaptionTextAreaFollowsTheCaptionWidth)
{
    LoadSkin();
    ShowForm();
    auto* caption = dynamic_cast<TbsSkinCaptionObject*>(skf->FindObject("caption"));
    ASSERT_NE(caption, nullptr);
    const RECT tr = caption->CalcTextRect();
    EXPECT_EQ(RectWidth(caption->ObjectRect) - tr.right, RectWidth(caption->SkinRect) - caption->TextRect.right);
    form->SetWidth(600);
    Pump();
    const RECT wide = caption->CalcTextRect();
    EXPECT_EQ(RectWidth(caption->ObjectRect) - wide.right, RectWidth(caption->SkinRect) - caption->TextRect.right);
    EXPECT_EQ(RectWidth(wide) - RectWidth(tr), 200);
    EXPECT_EQ(caption->CaptionText(), "Skinned");
}

TEST_F(SkinFormTest, FadeInEndsAtItsTarget)
{
    skf->AlphaBlendAnimation = true;
    skf->SetAlphaBlend(true);
    skf->SetAlphaBlendValue(200);
    ShowForm();
    clock->Advance(20);
    Pump();
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_TRUE(GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);

    // Animation for all windows without a constant alpha ends opaque and unlayered.
    auto* g = new TForm(Application);
    g->SetBounds(10, 10, 300, 200);
    auto* c = new TbsSkinForm(g);
    LoadSkin();
    skin->AnimationForAllWindows = true;
    c->SetSkinData(skin.get());
    g->Show();
    Pump();
    clock->Advance(20);
    Pump();
    EXPECT_FALSE(GetWindowLong(g->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(SkinFormTest, SkinLoadRebuildsTheFrameAndCallsTheControlHooks)
{
    LoadSkin();
    ShowForm();
    std::vector<std::string> log;
    skf->OnBeforeChangeSkinData = [&](TObject*) { log.push_back("before"); };
    skf->OnChangeSkinData = [&](TObject*) { log.push_back("change"); };
    skf->OnAfterChangeSkinData = [&](TObject*) { log.push_back("after"); };
    skf->OnBroadcastBeforeChangeSkinData = [&](TbsSkinData* s, TWinControl* root) {
        EXPECT_EQ(s, skin.get());
        EXPECT_EQ(root, form);
        log.push_back("drop controls");
    };
    skf->OnBroadcastChangeSkinData = [&](TbsSkinData* s, TWinControl*) {
        log.push_back(s == skin.get() ? "reapply own" : "reapply other");
    };
    ASSERT_TRUE(skin->LoadStoredSkin(*stored));
    EXPECT_EQ(log, (std::vector<std::string>{"drop controls", "before", "change", "reapply own", "after"}));
    EXPECT_TRUE(skf->SkinFrameOn());
    EXPECT_NE(skf->FindObject("closebutton"), nullptr);

    // Another skin data object's load re-applies only the others' controls.
    log.clear();
    TbsSkinData other;
    ASSERT_TRUE(other.LoadStoredSkin(*stored));
    EXPECT_EQ(log, (std::vector<std::string>{"reapply other", "after"}));
    // Clearing the skin falls back to the default look.
    skf->SetSkinData(nullptr);
    EXPECT_FALSE(skf->SkinFrameOn());
    Pump();
    EXPECT_EQ(form->ClientHeight(), 300 - 6 - 19);
}

TEST_F(SkinFormTest, GlowFrameFollowsTheHoveredButton)
{
    LoadSkin();
    ShowForm();
    TbsActiveSkinObject* glow = skf->FindObject("glowbutton");
    ASSERT_NE(glow, nullptr);
    glow->MouseEnter();
    ASSERT_TRUE(skf->GlowLayer()->Showing());
    RECT r;
    GetWindowRect(skf->GlowLayer()->LayerWindow(), &r);
    const RECT s = glow->ObjectScreenRect();
    EXPECT_EQ(r.left, s.left + 10); // the glow reaches -offset beyond the object
    EXPECT_EQ(r.top, s.top + 8);
    glow->MouseLeave();
    EXPECT_FALSE(skf->GlowLayer()->Showing());
    skin->ShowCaptionButtonGlowFrames = false;
    glow->MouseEnter();
    EXPECT_FALSE(skf->GlowLayer()->Showing());
    glow->MouseLeave();
}

TEST_F(SkinFormTest, CaptionGlowSurroundsTheText)
{
    LoadSkin();
    ShowForm();
    auto* caption = dynamic_cast<TbsSkinCaptionObject*>(skf->FindObject("caption"));
    ASSERT_NE(caption, nullptr);
    const RECT r = caption->ObjectRect;
    // Pixels where red clearly leads.
    auto reddish = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = img.At(x, y);
                const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
                n += red > green + 40 && red > blue + 40;
            }
        return n;
    };
    EXPECT_EQ(reddish(), 0);
    caption->GlowEffect = true;
    caption->GlowSize = 3;
    caption->GlowActiveColor = 0x0000FF; // red
    RepaintFrameNow();
    EXPECT_GT(reddish(), 0);
}

TEST_F(SkinFormTest, DraggingAnEdgeResizesWithinTheTrackLimits)
{
    LoadSkin();
    skin->MaskPicture.Clear();
    ShowForm();
    MINMAXINFO mmi;
    SendMessage(form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, skf->GetMinWidth());
    EXPECT_EQ(mmi.ptMinTrackSize.y, skf->GetMinHeight());
    EXPECT_EQ(mmi.ptMaxTrackSize.x, 1280);
    EXPECT_EQ(mmi.ptMaxTrackSize.y, 770);
    const int x = form->GetLeft() + 399, y = form->GetTop() + 150;
    ASSERT_EQ(SendMessage(form->Handle(), WM_NCHITTEST, 0, ScreenParam(x, y)), HTRIGHT);
    headless::MoveMouse(x, y);
    Pump();
    headless::MouseDown(x, y);
    headless::MoveMouse(x + 60, y);
    headless::MouseUp(x + 60, y);
    Pump();
    EXPECT_EQ(form->GetWidth(), 460);
    EXPECT_EQ(skf->FrameWidth, 460);
    EXPECT_EQ(skf->FrameClientRect.right, skin->ClientRect.right + 460 - skin->Picture.Width());
    // Never narrower than the skin allows.
    const int x2 = form->GetLeft() + 459;
    headless::MoveMouse(x2, y);
    Pump();
    headless::MouseDown(x2, y);
    headless::MoveMouse(x2 - 400, y);
    headless::MouseUp(x2 - 400, y);
    Pump();
    EXPECT_EQ(form->GetWidth(), skf->GetMinWidth());
}

TEST_F(SkinFormTest, RestoreFromTrayClearsOnlyTheTrayTag)
{
    ShowForm();
    form->Tag = 5;
    SendMessage(form->Handle(), BSM_RESTOREFROMTRAY, 0, 0);
    EXPECT_EQ(form->Tag, 5);
    form->Tag = RestoreFromTrayTag;
    SendMessage(form->Handle(), BSM_RESTOREFROMTRAY, 0, 0);
    EXPECT_EQ(form->Tag, 0);
}

TEST_F(SkinFormTest, TakesOverAFormThatAlreadyHasItsWindow)
{
    auto* g = new TForm(Application);
    g->SetBounds(10, 10, 300, 200);
    g->Show();
    Pump();
    const int nativeClientHeight = g->ClientHeight();
    auto* c = new TbsSkinForm(g);
    Pump();
    EXPECT_EQ(g->ClientHeight(), 200 - 6 - 19);
    EXPECT_NE(g->ClientHeight(), nativeClientHeight);
    EXPECT_EQ(SendMessage(g->Handle(), BSM_FRAMEKINDQUERY, 0, 0), SkinFrameAnswer);
    EXPECT_EQ(GetSkinForm(g), c);
}

namespace {
// Square images of one colour each.
class TSolidImages : public IbsImageList {
public:
    int GetWidth() const override { return 16; }
    int GetHeight() const override { return 16; }
    int GetCount() const override { return 2; }
    void Draw(HDC dc, int x, int y, int index, bool) const override
    {
        HBRUSH b = CreateSolidBrush(index == 0 ? 0x0000FF : 0x00FF00);
        const RECT r{x, y, x + 16, y + 16};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
};
} // namespace

TEST_F(SkinFormTest, QuickButtonsSitInTheCaptionAndClick)
{
    LoadSkin();
    TSolidImages images;
    int clicks[2] = {0, 0};
    skf->QuickImageList = &images;
    skf->QuickButtons.resize(2);
    for (int i = 0; i < 2; ++i) {
        skf->QuickButtons[size_t(i)].ImageIndex = i;
        skf->QuickButtons[size_t(i)].OnClick = [&clicks, i](TObject*) { ++clicks[i]; };
    }
    ShowForm();
    RepaintFrameNow();
    auto* caption = dynamic_cast<TbsSkinCaptionObject*>(skf->FindObject("caption"));
    ASSERT_NE(caption, nullptr);
    const RECT first = skf->QuickButtons[0].ItemRect, second = skf->QuickButtons[1].ItemRect;
    EXPECT_EQ(RectWidth(first), 20);
    EXPECT_EQ(second.left - first.left, 24);
    EXPECT_EQ(FramePixel(first.left + 5, first.top + 5), 0xFFFF0000u);
    EXPECT_EQ(FramePixel(second.left + 5, second.top + 5), 0xFF00FF00u);
    // The buttons are no drag area; the caption text starts after them.
    EXPECT_EQ(HitAt(second.left + 5, second.top + 5), HTOBJECT);
    EXPECT_EQ(HitAt(caption->ObjectRect.left + 48 + 5, second.top + 5), HTCAPTION);
    EXPECT_EQ(caption->CalcTextRect().left, caption->TextRect.left + 48);
    // Press on the first and release on the second: the second clicks.
    const int x1 = form->GetLeft() + first.left + 5, x2 = form->GetLeft() + second.left + 5;
    const int y = form->GetTop() + first.top + 5;
    headless::MoveMouse(x1, y);
    Pump();
    headless::MouseDown(x1, y);
    Pump();
    EXPECT_TRUE(skf->QuickButtons[0].Down);
    headless::MoveMouse(x2, y);
    Pump();
    headless::MouseUp(x2, y);
    Pump();
    EXPECT_EQ(clicks[0], 0);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_FALSE(skf->QuickButtons[0].Down);
    // A disabled button is never hot.
    skf->QuickButtons[0].Enabled = false;
    caption->UpdateQuickButtonHover(first.left + 5, first.top + 5);
    EXPECT_FALSE(skf->QuickButtons[0].Active);
}

TEST_F(SkinFormTest, QuickButtonMenuOpensBelowTheButtonAndItsHintShows)
{
    LoadSkin();
    TSolidImages images;
    skf->QuickImageList = &images;
    skf->QuickButtons.resize(1);
    auto* menu = new TbsSkinPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = "Entry";
    menu->Items()->Add(item);
    skf->QuickButtons[0].ImageIndex = 0;
    skf->QuickButtons[0].PopupMenu = menu;
    skf->QuickButtons[0].Hint = "Quick";
    auto* hint = new TbsSkinHint(form);
    Application->MainForm = form;
    skf->SetSkinHint(hint);
    skf->QuickButtonsShowHint = true;
    ShowForm();
    RepaintFrameNow();
    const RECT r = skf->QuickButtons[0].ItemRect;
    const int x = form->GetLeft() + r.left + 5, y = form->GetTop() + r.top + 5;
    headless::MoveMouse(x, y);
    Pump();
    auto* caption = dynamic_cast<TbsSkinCaptionObject*>(skf->FindObject("caption"));
    ASSERT_NE(caption, nullptr);
    caption->UpdateQuickButtonHover(r.left + 5, r.top + 5);
    for (int t = 0; t < 60; ++t) Pump();
    EXPECT_TRUE(skf->QuickButtons[0].Active);
    EXPECT_TRUE(hint->HintWindow->HandleAllocated() && IsWindowVisible(hint->HintWindow->Handle()));
    EXPECT_EQ(hint->HintWindow->GetText(), "Quick");

    headless::MouseDown(x, y);
    Pump();
    TbsSkinMenu* engine = skf->SkinMenu();
    ASSERT_TRUE(engine->MenuOpen);
    EXPECT_EQ(engine->LastLevel()->GetTop(), form->GetTop() + r.bottom) << "below the button";
    EXPECT_FALSE(IsWindowVisible(hint->HintWindow->Handle())) << "the press hides the hint";
    headless::MouseUp(x, y);
    Pump();
    EXPECT_TRUE(skf->QuickButtons[0].Down) << "down while its menu is open";
    TbsSkinPopupWindow* level = engine->LastLevel();
    headless::MouseDown(x, y);
    Pump();
    EXPECT_EQ(engine->LastLevel(), level) << "a second press opens no second menu";
    Key(VK_ESCAPE);
    EXPECT_FALSE(engine->MenuOpen);
    EXPECT_FALSE(skf->QuickButtons[0].Down);
    skf->QuickButtons.clear();
    skf->QuickImageList = nullptr;
    delete hint;
    EXPECT_EQ(skf->SkinHint, nullptr);
}

TEST_F(SkinFormTest, DefaultRollUpButtonRollsTheFormUpAndDown)
{
    ShowForm();
    TbsSkinStdButtonObject* roll = Button(cmRollUp);
    ASSERT_NE(roll, nullptr);
    ClickObject(roll);
    EXPECT_TRUE(skf->RolledUp());
    EXPECT_EQ(form->GetHeight(), 25);
    EXPECT_EQ(HitAt(200, 10), HTCAPTION);
    EXPECT_NE(HitAt(200, 1), HTTOP); // a rolled-up form is not sized
    ClickObject(Button(cmRollUp));
    EXPECT_FALSE(skf->RolledUp());
    EXPECT_EQ(form->GetHeight(), 300);
}

// ---- the skinned menus of the form -------------------------------------------------

namespace {
std::vector<std::string> EntryNames(TMenuItem* items)
{
    std::vector<std::string> names;
    for (int i = 0; i < items->Count(); ++i)
        names.push_back(items->Items(i)->IsLine() ? "-" : items->Items(i)->GetName());
    return names;
}
} // namespace

TEST_F(SkinFormTest, SystemMenuEntriesFollowTheFormState)
{
    using V = std::vector<std::string>;
    ShowForm();
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()), (V{"SKF_MINITEM", "SKF_MAXITEM", "SKF_ROLLUP", "-", "SKF_CLOSE"}));
    TMenuItem* close = skf->GetSystemMenuItems()->Items(4);
    EXPECT_EQ(close->Caption, "&Close");
    EXPECT_EQ(ShortCutToText(close->ShortCut), "Alt+F4");
    skf->SetWindowState(TWindowState::wsMaximized);
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()),
              (V{"SKF_MINITEM", "SKF_RESTORE", "SKF_ROLLUP", "-", "SKF_CLOSE"}));
    skf->SetWindowState(TWindowState::wsNormal);
    skf->SetRollUpState(true);
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()), (V{"SKF_MINITEM", "SKF_MAXITEM", "SKF_RESTORE", "-", "SKF_CLOSE"}));
    // Restore unrolls a rolled-up normal form.
    skf->GetSystemMenuItems()->Items(2)->Click();
    EXPECT_FALSE(skf->RolledUp());
    skf->SetBorderIcons(biSystemMenu);
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()), (V{"SKF_CLOSE"}));

    // The application's own menu gets the standard entries once, at the
    // top and Close at the end; without UseDefaultSysMenu it stays as built.
    skf->SetBorderIcons(biSystemMenu | biMinimize);
    auto* own = new TPopupMenu(form);
    auto* mine = new TMenuItem(form);
    mine->SetName("MINE");
    own->Items()->Add(mine);
    skf->SystemMenu = own;
    skf->GetSystemMenuItems();
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()), (V{"SKF_MINITEM", "MINE", "SKF_CLOSE"}));
    skf->UseDefaultSysMenu = false;
    own->Items()->Delete(2);
    own->Items()->Delete(0);
    EXPECT_EQ(EntryNames(skf->GetSystemMenuItems()), (V{"MINE"}));
}

TEST_F(SkinFormTest, SystemMenuButtonOpensTheSkinnedMenuAndKeysDriveIt)
{
    LoadSkin();
    ShowForm();
    TbsSkinStdButtonObject* sys = Button(cmSysMenu);
    ASSERT_NE(sys, nullptr);
    int rects = 0;
    skf->OnSystemMenu = [&](RECT) { ++rects; };
    ClickObject(sys);
    TbsSkinMenu* engine = skf->SkinMenu();
    ASSERT_TRUE(engine->MenuOpen);
    EXPECT_EQ(rects, 1);
    EXPECT_TRUE(skf->SkinMenuIsOpen());
    EXPECT_TRUE(skf->AppMessageHooked());
    TbsSkinPopupWindow* level = engine->LastLevel();
    EXPECT_TRUE(level->Skinned());
    EXPECT_EQ(level->GetTop(), form->GetTop() + sys->ObjectRect.bottom) << "below the button";
    EXPECT_EQ(level->Items[0]->Item->GetName(), "SKF_MINITEM");
    EXPECT_EQ(GetActiveWindow(), form->Handle()) << "the menu never takes activation";

    // Keys reach the menu, not the focused control; Escape ends menu mode.
    Key(VK_DOWN);
    EXPECT_EQ(level->SelIndex, 1);
    Key(VK_ESCAPE);
    EXPECT_FALSE(engine->MenuOpen);
    EXPECT_FALSE(skf->SkinMenuIsOpen());
    EXPECT_FALSE(skf->AppMessageHooked());

    // Alt+Space opens it again; choosing Maximize maximises the form.
    headless::KeyDown(VK_MENU);
    headless::Key(VK_SPACE);
    headless::KeyUp(VK_MENU);
    Pump();
    ASSERT_TRUE(engine->MenuOpen);
    Key(VK_DOWN);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsMaximized);
    EXPECT_FALSE(skf->AppMessageHooked());
}

TEST_F(SkinFormTest, AltEndsTheMenuAndKeyboardMenuModeEndsWithEscape)
{
    ShowForm();
    auto* menu = new TbsSkinPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = "Item";
    menu->Items()->Add(item);
    menu->Popup(form->GetLeft() + 50, form->GetTop() + 60);
    ASSERT_TRUE(skf->SkinMenu()->MenuOpen);
    SendMessage(form->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
    EXPECT_FALSE(skf->AppMessageHooked());

    int exits = 0;
    skf->OnMainMenuExit = [&](TObject*) { ++exits; };
    skf->EnterMenuMode();
    EXPECT_TRUE(skf->MainMenuMode());
    EXPECT_TRUE(skf->AppMessageHooked());
    Key(VK_ESCAPE);
    EXPECT_FALSE(skf->MainMenuMode());
    EXPECT_FALSE(skf->AppMessageHooked());
    EXPECT_EQ(exits, 1);
}

TEST_F(SkinFormTest, AClickOutsideOrDeactivationClosesTheMenu)
{
    ShowForm();
    auto* menu = new TbsSkinPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = "Item";
    int clicks = 0;
    item->OnClick = [&](TObject*) { ++clicks; };
    menu->Items()->Add(item);
    bool otherHandler = false;
    Application->OnMessage = [&](MSG&, bool&) { otherHandler = true; };

    menu->Popup(form->GetLeft() + 50, form->GetTop() + 60);
    ASSERT_TRUE(skf->SkinMenu()->MenuOpen);
    headless::Click(form->GetLeft() + 300, form->GetTop() + 250);
    Pump();
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
    EXPECT_FALSE(skf->SkinMenuIsOpen());
    EXPECT_EQ(clicks, 0);

    menu->Popup(form->GetLeft() + 50, form->GetTop() + 60);
    SendMessage(form->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
    EXPECT_FALSE(skf->AppMessageHooked());

    // The application's own handler kept working throughout.
    otherHandler = false;
    PostMessage(form->Handle(), WM_NULL, 0, 0);
    Pump();
    EXPECT_TRUE(otherHandler);

    // A component freed with its menu open takes its hook with it.
    menu->Popup(form->GetLeft() + 50, form->GetTop() + 60);
    delete skf;
    skf = nullptr;
    Key(VK_DOWN);
    EXPECT_EQ(clicks, 0);
}

// ---- the skin-change walk ----------------------------------------------------------------

namespace {
// A button that counts the walk's calls.
class CountingButton : public TbsSkinButton {
public:
    using TbsSkinButton::TbsSkinButton;
    void BeforeChangeSkinData() override
    {
        ++before;
        TbsSkinButton::BeforeChangeSkinData();
    }
    void ChangeSkinData() override
    {
        ++changes;
        TbsSkinButton::ChangeSkinData();
    }
    int before = 0;
    int changes = 0;
};
} // namespace

TEST_F(SkinFormTest, SkinChangeWalkReachesNestedControlsOfThatSkinOnly)
{
    LoadSkin();
    TbsSkinData other;
    ASSERT_TRUE(other.LoadStoredSkin(*stored));
    auto* outer = new TPanel(form);
    outer->SetParent(form);
    auto* inner = new TbsSkinPanel(form);
    inner->SetParent(outer);
    inner->SetSkinData(skin.get());
    auto* mine = new CountingButton(form);
    mine->SetParent(inner);
    mine->SetSkinData(skin.get());
    auto* theirs = new CountingButton(form);
    theirs->SetParent(inner);
    theirs->SetSkinData(&other);
    ShowForm();
    mine->before = mine->changes = theirs->before = theirs->changes = 0;

    ASSERT_TRUE(skin->LoadStoredSkin(*stored));
    EXPECT_EQ(mine->before, 1);
    EXPECT_EQ(mine->changes, 1);
    EXPECT_EQ(theirs->before, 0) << "bound to another skin";
    EXPECT_EQ(theirs->changes, 0);

    // The other skin's load reaches its control through this form too.
    ASSERT_TRUE(other.LoadStoredSkin(*stored));
    EXPECT_EQ(theirs->changes, 1);
    EXPECT_EQ(mine->changes, 1);

    EXPECT_TRUE(ChangeControlSkinData(nullptr, mine));
    EXPECT_FALSE(ChangeControlSkinData(&other, mine));
    EXPECT_FALSE(ChangeControlSkinData(nullptr, outer)) << "a plain panel has no re-apply entry";
    EXPECT_EQ(mine->changes, 2);
}

TEST_F(SkinFormTest, TheStatusBarGripHidesWhileMaximised)
{
    auto* status = new TbsSkinStatusBar(form);
    status->SetParent(form);
    status->SetAlign(TAlign::alBottom);
    status->SetSizeGrip(true);
    skf->SetStatusBar(status);
    ShowForm();
    skf->SetWindowState(TWindowState::wsMaximized);
    Pump();
    EXPECT_FALSE(status->GetSizeGripVisible());
    skf->SetWindowState(TWindowState::wsNormal);
    Pump();
    EXPECT_TRUE(status->GetSizeGripVisible());
    delete status;
    EXPECT_EQ(skf->GetStatusBar(), nullptr);
}

TEST_F(SkinFormTest, MinimisingToTheTrayIconAndBack)
{
    win::headless::ResetTray();
    Application->MainForm = form;
    auto* tray = new TbsTrayIcon(form);
    tray->SetIconVisible(true);
    skf->SetTrayIcon(tray);
    EXPECT_FALSE(tray->IconVisible()); // shown only while in the tray
    EXPECT_EQ(tray->PopupMenu, skf->TrayMenu());
    ASSERT_TRUE(tray->OnDblClick);
    int toTray = 0, back = 0;
    skf->OnMinimizeToTray = [&](TObject*) { ++toTray; };
    skf->OnRestoreFromTray = [&](TObject*) { ++back; };
    ShowForm();
    skf->MinimizeToTray();
    Pump();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_TRUE(tray->IconVisible());
    EXPECT_EQ(toTray, 1);
    tray->OnDblClick(tray);
    Pump();
    EXPECT_TRUE(form->GetVisible());
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_FALSE(tray->IconVisible());
    EXPECT_EQ(back, 1);
    win::headless::ResetTray();
}

TEST_F(SkinFormTest, AnInactiveFormShowsAWashedOutPictureOfItsClient)
{
    ShowRedPanelWithInactiveEffect();
    const POINT at = form->ClientToScreen(POINT{30, 30});
    const auto screenPixel = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        return img.At(at.x - form->GetLeft(), at.y - form->GetTop()) & 0xFFFFFF;
    };
    const uint32_t red = screenPixel();
    auto* other = new TForm(Application);
    other->SetBounds(600, 100, 100, 100);
    other->Show();
    Pump();
    ASSERT_FALSE(skf->FormActive());
    ASSERT_NE(skf->InActivePanel(), nullptr);
    EXPECT_TRUE(skf->InActivePanel()->GetVisible());
    EXPECT_EQ(skf->InActivePanel()->BoundsRect(), (RECT{0, 0, form->ClientWidth(), form->ClientHeight()}));
    const uint32_t washed = screenPixel();
    EXPECT_NE(washed, red);
    // Two thirds of the background over the red: red is still the strongest channel.
    EXPECT_GT(washed & 0xFF0000, (washed & 0xFF) << 16) << std::hex << washed;
    form->Show(); // active again
    SetActiveWindow(form->Handle());
    Pump();
    EXPECT_EQ(skf->InActivePanel(), nullptr);
    EXPECT_EQ(screenPixel(), red);
}

TEST_F(SkinFormTest, TheInactiveSnapshotHoldsTheOldPictureUntilTheFormIsActiveAgain)
{
    TPanel* panel = ShowRedPanelWithInactiveEffect();
    auto* other = new TForm(Application);
    other->SetBounds(600, 100, 100, 100);
    const auto pixel = [&](int cx, int cy) {
        PaintAllNow();
        const POINT at = form->ClientToScreen(POINT{cx, cy});
        return headless::WindowImage(form->Handle()).At(at.x - form->GetLeft(), at.y - form->GetTop()) & 0xFFFFFF;
    };
    const auto activate = [&](TForm* f) {
        f->Show();
        SetActiveWindow(f->Handle());
        Pump();
    };
    const uint32_t red = pixel(50, 30), beside = pixel(8, 30);
    const struct {
        TbsClientInActiveEffect effect;
        bool edgeBleeds; // the panel's colour reaches past its edge
        bool insideKept; // deep inside the panel the picture is as it was
    } cases[] = {
        {TbsClientInActiveEffect::bsieSemiTransparent, false, false},
        {TbsClientInActiveEffect::bsieBlur, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.effect));
        skf->ClientInActiveEffectType = c.effect;
        activate(other);
        ASSERT_FALSE(skf->FormActive());
        EXPECT_EQ(pixel(8, 30) != beside, c.edgeBleeds) << std::hex << pixel(8, 30);
        EXPECT_EQ(pixel(50, 30) == red, c.insideKept) << std::hex << pixel(50, 30);
        // What changes underneath stays hidden behind the picture.
        panel->SetColor(clBlue);
        Pump();
        EXPECT_NE(pixel(50, 30), uint32_t(0x0000FF));
        clock->Advance(1000);
        Pump();
        EXPECT_NE(pixel(50, 30), uint32_t(0x0000FF));
        activate(form);
        EXPECT_EQ(skf->InActivePanel(), nullptr);
        EXPECT_EQ(pixel(50, 30), uint32_t(0x0000FF)) << "the live client again";
        EXPECT_EQ(pixel(8, 30), beside);
        panel->SetColor(clRed);
        Pump();
    }
}
