// The skinned memo: its read-only guard, the external scroll bars in step
// with the text, the wheel, the text rectangle and what it paints.

#include "skin/boxes/bsSkinMemo.h"

#include "support/EditKit.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Font.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ScrollInfo.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/menus/bsSkinMenus.h"

using namespace skinctl;
using editkit::Rgb;
using win::RECT;

namespace {

// Drives a real memo window on a form and checks what the user would see. SetUp shows the form,
// ties two separate scroll bars to the memo and gives it the focus last, because the synthetic
// keys go to the focused window. The tests then send keys, wheel turns or window messages, call
// Pump so that queued messages are handled, and read back the text, the bars or the pixels.
// TearDown deletes the form, which owns the memo and both bars.
class SkinMemoTest : public SkinControlTest {
protected:
    TForm* f = nullptr;
    TbsSkinMemo* m = nullptr;
    TbsSkinScrollBar* v = nullptr;
    TbsSkinScrollBar* h = nullptr;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(400, 300);
        m = new TbsSkinMemo(f);
        m->SetParent(f);
        m->DefaultFont()->SetName(win::kTestFontFace);
        m->DefaultFont()->SetHeight(12);
        m->SetBounds(10, 10, 200, 100);
        v = new TbsSkinScrollBar(f);
        v->SetParent(f);
        v->SetKind(TScrollBarKind::sbVertical);
        v->SetBounds(212, 10, 16, 100);
        h = new TbsSkinScrollBar(f);
        h->SetParent(f);
        h->SetBounds(10, 112, 200, 16);
        m->SetVScrollBar(v);
        m->SetHScrollBar(h);
        f->Show();
        Pump();
        m->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        delete f;
        SkinControlTest::TearDown();
    }
    // Holds the modifier down around one key press and lets it go before pumping, so that later
    // keys arrive plain.
    void Chord(win::UINT mod, win::UINT vk)
    {
        win::headless::KeyDown(mod);
        win::headless::Key(vk);
        win::headless::KeyUp(mod);
        Pump();
    }
    int FirstLine() { return static_cast<int>(win::SendMessage(m->Handle(), win::EM_GETFIRSTVISIBLELINE, 0, 0)); }
    void Lines(int n)
    {
        std::string t;
        // The line break goes in front of each line but the first, so nothing trails: Lines(30)
        // gives exactly 30 lines, 0 to 29.
        for (int i = 0; i < n; ++i) t += (i ? "\r\n" : "") + std::string("line ") + std::to_string(i);
        m->SetText(t);
        Pump();
    }
};

TEST_F(SkinMemoTest, ReadOnlyLetsOnlyCopyThrough)
{
    m->SetText("hello");
    m->SelectAll();
    m->SetReadOnly(true);
    win::SetClipboardText("clip");
    Chord(win::VK_CONTROL, 'C');
    EXPECT_EQ(win::GetClipboardText(), "hello");
    // The marker is put back after the copy, so a cut that still reached the clipboard would
    // replace "clip" and show up below.
    win::SetClipboardText("clip");
    win::headless::Type("x");
    Pump();
    Key(win::VK_DELETE);
    Key(win::VK_BACK);
    Chord(win::VK_CONTROL, 'X');
    Chord(win::VK_CONTROL, 'V');
    Chord(win::VK_SHIFT, win::VK_INSERT);
    EXPECT_EQ(m->GetText(), "hello");
    EXPECT_EQ(win::GetClipboardText(), "clip");
    m->CreateEditMenu();
    std::string states;
    TMenuItem* items = m->EditMenu()->Items();
    // One sign per menu item in menu order, separators skipped. "--+---" therefore means that the
    // third of six items is the enabled one.
    for (int i = 0; i < items->Count(); ++i)
        if (!items->Items(i)->IsLine()) states += items->Items(i)->Enabled ? '+' : '-';
    EXPECT_EQ(states, "--+---"); // all selected: no Select All either
}

TEST_F(SkinMemoTest, ExternalBarsFollowTheScrollInfo)
{
    struct Case {
        int bar, nMax, nPage;
        bool enabled;
        int max, page;
    } cases[] = {
        {win::SB_VERT, 9, 4, true, 9, 4},  {win::SB_VERT, 9, 10, false, 0, 0},
        {win::SB_VERT, 9, 9, true, 9, 9},  {win::SB_HORZ, 9, 9, false, 0, 0},
        {win::SB_HORZ, 300, 180, true, 300, 180},
    };
    // The scroll info is written straight to the window, so the numbers don't depend on text or
    // font. A range of 0 to 9 holds ten lines: a page of 10 shows them all and disables the
    // vertical bar, a page of 9 leaves one to scroll. The horizontal bar is already disabled at
    // 9/9.
    for (const Case& c : cases) {
        win::SCROLLINFO si;
        si.fMask = win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS;
        si.nMax = c.nMax;
        si.nPage = static_cast<win::UINT>(c.nPage);
        win::SetScrollInfo(m->Handle(), c.bar, &si, win::FALSE);
        m->UpdateScrollBars();
        TbsSkinScrollBar* bar = c.bar == win::SB_VERT ? v : h;
        EXPECT_EQ(bar->GetEnabled(), c.enabled) << c.nMax << "/" << c.nPage;
        EXPECT_EQ(bar->GetMax(), c.max) << c.nMax << "/" << c.nPage;
        EXPECT_EQ(bar->GetPageSize(), c.page) << c.nMax << "/" << c.nPage;
    }
}

TEST_F(SkinMemoTest, TheBarScrollsTheTextAndTheWheelGoesLineByLine)
{
    Lines(30);
    EXPECT_TRUE(v->GetEnabled());
    EXPECT_EQ(v->GetMax(), 29);
    v->SetPosition(5);
    Pump();
    EXPECT_EQ(FirstLine(), 5);
    const win::POINT s = At(m, {50, 50});
    // Three notches in one message move the text by one line, from 5 to 6; the single notch back
    // returns it to 5.
    win::headless::Wheel(s.x, s.y, -120 * 3); // one message, whatever the delta
    Pump();
    EXPECT_EQ(FirstLine(), 6);
    EXPECT_EQ(v->GetPosition(), 6);
    win::headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(FirstLine(), 5);
    m->SetEnabled(false);
    Pump();
    EXPECT_FALSE(v->GetEnabled());
    EXPECT_FALSE(h->GetEnabled());
}

TEST_F(SkinMemoTest, TextRectangleInsets)
{
    // The memo is 200 x 100, so both rectangles stay 2 px off top and bottom and 4 px off the
    // right edge. The left inset is 3 with a bitmap background and 6 without.
    struct Case {
        bool bitmap;
        RECT want;
    } cases[] = {{true, {3, 2, 196, 98}}, {false, {6, 2, 196, 98}}};
    for (const Case& c : cases) {
        m->SetBitMapBG(c.bitmap);
        Pump();
        m->LayoutText();
        EXPECT_EQ(m->TextRect(), c.want) << c.bitmap;
    }
}

TEST_F(SkinMemoTest, PaintsFrameTextAndDisabledLines)
{
    m->DefaultFont()->SetColor(clBlack);
    m->SetText("WWWW\r\nWWWW");
    win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10, 10), Rgb(clBtnShadow));
    EXPECT_EQ(Px(img, 11, 11), Rgb(clBtnFace));
    // The lambda holds img by reference, so after img is replaced below, the same call counts in
    // the new shot. The area starts inside the two frame pixels checked above.
    auto ink = [&](uint32_t colour) {
        int n = 0;
        for (int x = 13; x < 60; ++x)
            for (int y = 12; y < 40; ++y) n += Px(img, x, y) == colour;
        return n;
    };
    EXPECT_GT(ink(0x000000), 20);
    m->SetEnabled(false);
    img = Shot(f);
    EXPECT_EQ(ink(0x000000), 0);
    EXPECT_GT(ink(Rgb(clGrayText)), 20);
}

TEST_F(SkinMemoTest, InputMethodTextAndLineBreaks)
{
    m->SetText("");
    win::headless::Type("中文");
    Key(win::VK_RETURN);
    win::headless::Type("b");
    Pump();
    EXPECT_EQ(m->GetText(), "中文\r\nb");
    EXPECT_EQ(m->Lines()->Count(), 2);
}

} // namespace
