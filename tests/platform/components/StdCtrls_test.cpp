// The plain standard controls: label sizing and drawing, panel caption,
// buttons and check boxes through their windows.
#include "platform/components/Button.h"
#include "platform/components/CustomControl.h"
#include "platform/components/Form.h"
#include "platform/components/Image.h"
#include "platform/components/Streams.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "platform/win/Font.h"
#include "platform/win/controls/Controls.h"

#include "support/FormTestKit.h"

#include <gif_lib.h>

using namespace win;

class TLabelTest : public FormTest {};

// The expected sizes follow from the test font: a Latin character is half as wide as the font
// height and a Chinese one as wide as the height. At height 16 that is 8 and 16 pixels; at height
// 20 a Latin one takes 10.
TEST_F(TLabelTest, AutoSizeFollowsTextAndFont)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 200, 100);
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->Font()->SetName(kTestFontFace);
    l->Font()->SetHeight(-16);
    l->SetBounds(10, 10, 5, 5);
    l->SetCaption("ab中");
    EXPECT_EQ(l->GetWidth(), 32);   // 8 + 8 + 16
    EXPECT_EQ(l->GetHeight(), 16);
    l->SetCaption("a&b");           // "&" draws no character
    EXPECT_EQ(l->GetWidth(), 16);
    l->Font()->SetHeight(-20);
    EXPECT_EQ(l->GetHeight(), 20);
    l->SetAlignment(TAlignment::taRightJustify);
    l->SetCaption("abcd");          // grows to the left, keeping the right edge
    // Before this caption the label was 20 wide at left 10, so its right edge was 30. Four
    // characters need 40, which puts the left edge at -10.
    EXPECT_EQ(l->GetLeft() + l->GetWidth(), 10 + 20);
    l->SetAutoSize(false);
    l->SetCaption("abcdefgh");
    EXPECT_EQ(l->GetWidth(), 40);
}

TEST_F(TLabelTest, DrawsInItsFontColourOverTheParent)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 60, 30);
    f->SetColor(clWhite);
    auto* l = new TLabel(f);
    l->SetParent(f);
    l->Font()->SetName(kTestFontFace);
    l->Font()->SetHeight(-16);
    l->Font()->SetColor(clRed);
    l->SetBounds(4, 4, 0, 0);
    l->SetCaption("W");
    f->Show();
    PaintAllNow();
    const Image img = headless::WindowImage(f->Handle());
    ASSERT_EQ(img.width, 60);
    // The W has an 8 x 16 cell starting at (4, 4). The point (7, 9) falls on the glyph, the cell's
    // corner in the next check does not.
    EXPECT_EQ(img.At(4 + 3, 4 + 5) & 0xFFFFFF, 0xFF0000u) << "inside the glyph box";
    EXPECT_EQ(img.At(4, 4) & 0xFFFFFF, 0xFFFFFFu) << "the label's background is the form's colour";
    EXPECT_EQ(img.At(30, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TLabelTest, RightToLeftReadingShowsAColonFirstCaptionColonLast)
{
    // The login window's captions are stored colon first.
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 200, 60);
    f->SetColor(clWhite);
    // Builds a right-aligned, auto-sized label. The alignment is set before the caption, so when
    // the caption changes the width the right edge holds at 10 + 120 = 130 and the left edge
    // moves.
    const auto label = [&](const char* text, TBiDiMode mode, int top) {
        auto* l = new TLabel(f);
        l->SetParent(f);
        l->Font()->SetName("宋体");
        l->Font()->SetHeight(-12);
        l->SetBiDiMode(mode);
        l->SetAlignment(TAlignment::taRightJustify);
        l->SetBounds(10, top, 120, 14);
        l->SetCaption(text);
        return l;
    };
    // The same words are stored in two orders: colon first and read right to left, colon last and
    // read left to right. Both should look alike on screen.
    TLabel* rtl = label("：选择区域", TBiDiMode::bdRightToLeftReadingOnly, 5);
    TLabel* ltr = label("选择区域：", TBiDiMode::bdLeftToRight, 30);
    EXPECT_EQ(rtl->GetLeft() + rtl->GetWidth(), 130) << "the right edge stays";
    ASSERT_EQ(rtl->GetWidth(), ltr->GetWidth());
    f->Show();
    PaintAllNow();
    const Image img = headless::WindowImage(f->Handle());
    int inked = 0;
    for (int y = 0; y < rtl->GetHeight(); ++y)
        for (int x = 0; x < rtl->GetWidth(); ++x) {
            const uint32_t a = img.At(rtl->GetLeft() + x, 5 + y) & 0xFFFFFF;
            EXPECT_EQ(a, img.At(ltr->GetLeft() + x, 30 + y) & 0xFFFFFF) << x << "," << y;
            // Two blank labels would match as well, so the pixels that are not background are
            // counted to show that something was drawn.
            inked += a != 0xFFFFFF;
        }
    EXPECT_GT(inked, 20) << "the text is drawn";
}

class TButtonTest : public FormTest {};

TEST_F(TButtonTest, ClicksComeFromMouseAndKeyboardAndSetTheModalResult)
{
    auto* f = new TForm(Application);
    auto* b = new TButton(f);
    b->SetParent(f);
    b->SetBounds(10, 10, 75, 25);
    b->ModalResult = mrYes;
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    f->Show();
    Pump();
    Click(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(f->ModalResult, mrYes);
    // The mouse click moved the focus to the button, and the space key below depends on that.
    ASSERT_TRUE(b->Focused());
    Key(VK_SPACE);
    EXPECT_EQ(clicks, 2);
    b->SetEnabled(false);
    Click(b);
    EXPECT_EQ(clicks, 2);
}

TEST_F(TButtonTest, CheckBoxStateCyclesAndSurvivesTheWindow)
{
    auto* f = new TForm(Application);
    auto* c = new TCheckBox(f);
    // Set without a window, the state has to be kept by the object and handed to the window when
    // it is made; BM_GETCHECK asks the window itself below.
    c->SetChecked(true); // before any window exists
    c->SetParent(f);
    c->SetBounds(10, 10, 100, 20);
    int clicks = 0;
    c->OnClick = [&](TObject*) { ++clicks; };
    f->Show();
    Pump();
    EXPECT_TRUE(c->GetChecked());
    EXPECT_EQ(SendMessage(c->Handle(), BM_GETCHECK, 0, 0), 1);
    Click(c);
    EXPECT_FALSE(c->GetChecked());
    // With AllowGrayed the cycle has three states: unchecked goes to checked on the first click
    // and to grayed on the second.
    c->AllowGrayed = true;
    Click(c);
    Click(c);
    EXPECT_EQ(c->GetState(), TCheckBoxState::cbGrayed);
    EXPECT_EQ(clicks, 3);
    c->RecreateWnd();
    EXPECT_EQ(c->GetState(), TCheckBoxState::cbGrayed);
    c->SetChecked(false);
    EXPECT_EQ(clicks, 4) << "a state set in code clicks like the mouse";
}

class TPanelTest : public FormTest {};

TEST_F(TPanelTest, RaisedBevelAndCentredCaption)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 100, 50);
    auto* p = new TPanel(f);
    p->SetParent(f);
    p->SetBounds(0, 0, 40, 20);
    p->SetColor(clSilver);
    p->Font()->SetName(kTestFontFace);
    p->Font()->SetHeight(-10);
    p->Font()->SetColor(clBlue);
    p->SetCaption("W");
    f->Show();
    PaintAllNow();
    const Image img = headless::WindowImage(f->Handle());
    auto px = [&](int x, int y) { return img.At(x, y) & 0xFFFFFF; };
    EXPECT_EQ(px(0, 0), 0xFFFFFFu);  // highlight, top-left
    EXPECT_EQ(px(39, 19), 0x808080u); // shadow, bottom-right
    EXPECT_EQ(px(2, 2), 0xC0C0C0u);   // face
    EXPECT_EQ(px(20, 10), 0x0000FFu); // the glyph box in the middle: cell 18..23 x 5..15
}

// A panel skips the erase (its paint covers every pixel): what was under a
// child that went, and a new colour, still show everywhere after a full
// redraw.
TEST_F(TPanelTest, PaintCoversWhatTheEraseNoLongerDoes)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 100, 50);
    auto* p = new TPanel(f);
    p->SetParent(f);
    p->SetBounds(0, 0, 60, 40);
    p->SetBevelOuter(TPanelBevel::bvNone);
    p->SetColor(clRed);
    auto* l = new TLabel(f);
    l->SetParent(p);
    l->SetTransparent(false);
    l->SetColor(clBlue);
    l->SetBounds(10, 10, 20, 10);
    auto* w = new TPanel(f);
    w->SetParent(p);
    w->SetBevelOuter(TPanelBevel::bvNone);
    w->SetColor(clLime);
    w->SetBounds(40, 10, 10, 10);
    f->Show();
    auto shot = [&] {
        // RDW_UPDATENOW repaints before the call returns, so the image taken next is up to date.
        RedrawWindow(f->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return headless::WindowImage(f->Handle());
    };
    Image img = shot();
    EXPECT_EQ(img.At(15, 15) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(img.At(45, 15) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(img.At(5, 5) & 0xFFFFFF, 0xFF0000u);
    l->SetVisible(false);
    w->SetVisible(false);
    img = shot();
    EXPECT_EQ(img.At(15, 15) & 0xFFFFFF, 0xFF0000u) << "under the label that went";
    EXPECT_EQ(img.At(45, 15) & 0xFFFFFF, 0xFF0000u) << "under the window that went";
    p->SetColor(clYellow);
    img = shot();
    for (POINT q : {POINT{0, 0}, POINT{15, 15}, POINT{45, 15}, POINT{59, 39}})
        EXPECT_EQ(img.At(q.x, q.y) & 0xFFFFFF, 0xFFFF00u) << q.x << "," << q.y;
}

TEST_F(TButtonTest, AcceleratorsClickButDoubleByteCharactersNeverDo)
{
    // A plain control to hold the focus, so the typed characters go to neither button directly.
    struct Pane : TCustomControl {
        using TCustomControl::TCustomControl;
    };
    auto* f = new TForm(Application);
    auto* save = new TButton(f);
    save->SetParent(f);
    save->SetBounds(10, 10, 75, 25);
    save->SetCaption("&Save");
    auto* other = new TButton(f);
    other->SetParent(f);
    other->SetBounds(10, 40, 75, 25);
    other->SetCaption("S&&L"); // "&&" is no accelerator
    auto* pane = new Pane(f);
    pane->SetParent(f);
    pane->SetBounds(100, 10, 50, 50);
    pane->SetTabStop(true);
    int saves = 0, others = 0;
    save->OnClick = [&](TObject*) { ++saves; };
    other->OnClick = [&](TObject*) { ++others; };
    f->Show();
    pane->SetFocus();
    Pump();
    // If the two bytes were looked at one by one, the second, 0x73, would match the S of Save.
    headless::Type("\x81\x73"); // a double-byte character whose second byte is "s"
    Pump();
    EXPECT_EQ(saves, 0);
    // The L would click the second button if its && counted as an accelerator; the s clicks Save
    // without Alt, since the focus is on the plain pane.
    headless::Type("Ls");
    Pump();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(others, 0);
    headless::KeyDown(VK_MENU);
    headless::Key('S');
    headless::KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(saves, 2) << "Alt+S";
}

class TImageTest : public FormTest {};

namespace {

// Three 1x1 frames (red, lime, blue), 50 ms each, with the given loop count (-1: none).
std::string ThreeFrames(int loops)
{
    std::string out;
    int err = 0;
    // giflib calls this for each piece of output and finds the string through UserData. The return
    // value is the number of bytes taken; anything less than n counts as a write error.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
        static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(d), static_cast<size_t>(n));
        return n;
    }, &err);
    // The loop count and the frame delays are extension blocks, which belong to GIF89a, so the
    // version is set before anything is written.
    EGifSetGifVersion(gif, true);
    // A GIF colour map needs a power of two entries, so three colours are filled up with an unused
    // fourth.
    GifColorType pal[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, pal);
    EGifPutScreenDesc(gif, 1, 1, 2, 0, map);
    GifFreeMapObject(map);
    if (loops >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // The bytes are the sub-block id and the count as low and high byte. The high byte is
        // fixed at 0, so loops may be at most 255.
        const unsigned char sub[3] = {1, static_cast<unsigned char>(loops), 0};
        EGifPutExtensionBlock(gif, 3, sub);
        EGifPutExtensionTrailer(gif);
    }
    for (int f = 0; f < 3; ++f) {
        // GIF delays are in hundredths of a second, so 5 means 50 ms.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, 5, NO_TRANSPARENT_COLOR};
        GifByteType ext[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&gcb, ext)), ext);
        EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr);
        // The frame number doubles as the palette index: 0 red, 1 lime, 2 blue.
        GifPixelType px = static_cast<GifPixelType>(f);
        EGifPutLine(gif, &px, 1);
    }
    // Closing writes the trailer and frees gif, so out is complete only after this.
    EGifCloseFile(gif, &err);
    return out;
}

} // namespace

TEST_F(TImageTest, StretchesAndPlaysAGifByItsDelaysAndLoopCount)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(0, 0, 40, 20);
    auto* img = new TImage(f);
    img->SetParent(f);
    img->SetBounds(0, 0, 10, 10);
    img->SetStretch(true);
    TStringStream gif(ThreeFrames(1));
    img->Picture()->LoadFromStream(gif);
    f->Show();
    auto colour = [&] {
        PaintAllNow();
        return headless::WindowImage(f->Handle()).At(9, 9) & 0xFFFFFF; // stretched over 10 x 10
    };
    EXPECT_EQ(colour(), 0xFF0000u);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 8; ++i) {
        // With the 10 ms added by Pump a pass takes 55 ms, just over one frame. Passes 1 to 5 end
        // at 55, 110, 165, 220 and 275 ms, each inside the next 50 ms frame; from 300 ms on
        // playing is over and the last frame stays.
        clock->Advance(45);
        Pump(); // +10 ms: each frame stays 50 ms
        seen.push_back(colour());
    }
    // Played twice in all (loop count 1), then it stays on the last frame.
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF,
                                           0x0000FF}));

    img->SetAutoSize(true);
    EXPECT_EQ(img->GetWidth(), 1);
}
