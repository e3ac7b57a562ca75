// The soft layered border of skinned forms on the headless display: piece
// geometry and alpha, the composed shadow, and the border following the
// form through moves, sizes, minimise, maximise, restore and skin changes;
// in full-border mode the caption and buttons on the layer, moving and
// sizing from it, and the outer bounds kept across skin changes.

#include "platform/components/Form.h"
#include "platform/win/Image.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/windows/bsSkinStdButtonObject.h"
#include "skin/menus/bsSkinHint.h"

#include "support/FormTestKit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace win;
using Kind = TbsLayerWindowKind;

namespace {

std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

uint8_t AlphaAt(const TbsBitmap* b, int x, int y) { return uint8_t(b->GetScanLine(y)[x] >> 24); }

class LayerBorderTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetCaption("Layered");
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(100, 100, 400, 300);
        skf = new TbsSkinForm(form);
    }

    void TearDown() override
    {
        headless::SetBlendsTranslucentWindows(true);
        FormTest::TearDown();
        skins[0].reset();
        skins[1].reset();
    }

    TbsSkinData* Skin(int i)
    {
        if (!skins[i]) {
            TbsCompressedStoredSkin stored;
            stored.LoadFromCompressedFile(SkinFile(i == 0 ? "skin1.skn" : "skin2.skn"));
            skins[i] = std::make_unique<TbsSkinData>();
            EXPECT_TRUE(skins[i]->LoadStoredSkin(stored)) << skins[i]->LastError;
        }
        return skins[i].get();
    }

    void ShowForm()
    {
        form->Show();
        Pump();
    }

    TbsFormLayerBorder* Border() { return skf->LayerBorder(); }

    RECT WindowRect(Kind k)
    {
        RECT r{};
        if (const TbsFormLayerWindow* w = Border()->Window(k)) GetWindowRect(w->Handle(), &r);
        return r;
    }

    // The rectangle the four windows cover together.
    RECT LayerOnScreen()
    {
        RECT u{};
        for (Kind k : {Kind::Left, Kind::Top, Kind::Right, Kind::Bottom})
            if (Border()->Window(k) && IsWindowVisible(Border()->Window(k)->Handle())) {
                const RECT r = WindowRect(k);
                u = IsNullRect(u) ? r : RECT{std::min(u.left, r.left), std::min(u.top, r.top),
                                             std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
            }
        return u;
    }

    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    std::unique_ptr<TbsSkinData> skins[2];
};

} // namespace

TEST_F(LayerBorderTest, ShippedSkinGivesASoftShadowAroundTheForm)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    ASSERT_TRUE(Border()->Showing());
    // The picture's client rectangle (10..330 of 340 x 180) covers the form.
    EXPECT_EQ(LayerOnScreen(), (RECT{90, 90, 510, 410}));
    const struct {
        Kind kind;
        RECT window;
    } pieces[] = {
        {Kind::Top, {90, 90, 510, 110}},
        {Kind::Bottom, {90, 390, 510, 410}},
        {Kind::Left, {90, 110, 100, 390}},
        {Kind::Right, {500, 110, 510, 390}},
    };
    for (const auto& p : pieces) {
        EXPECT_EQ(WindowRect(p.kind), p.window) << int(p.kind);
        const TbsBitmap* b = Border()->Piece(p.kind);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Width(), RectWidth(p.window));
        EXPECT_EQ(b->Height(), RectHeight(p.window));
        // Every piece is click-through and never on the taskbar.
        const LONG ex = GetWindowLong(Border()->Window(p.kind)->Handle(), GWL_EXSTYLE);
        EXPECT_TRUE((ex & WS_EX_TRANSPARENT) && (ex & WS_EX_LAYERED) && (ex & WS_EX_TOOLWINDOW));
    }
    // Alpha rises from the outer edge to the opaque frame colour inside,
    // also in the stretched middle of the band; colours never pass alpha.
    const TbsBitmap* top = Border()->Piece(Kind::Top);
    const TbsBitmap* left = Border()->Piece(Kind::Left);
    EXPECT_EQ(AlphaAt(top, 0, 0), 0);
    EXPECT_LT(AlphaAt(top, 210, 1), AlphaAt(top, 210, 9));
    EXPECT_GT(AlphaAt(top, 210, 9), 0);
    EXPECT_LT(AlphaAt(top, 210, 9), 255);
    EXPECT_EQ(AlphaAt(top, 210, 15), 255);
    EXPECT_EQ(AlphaAt(top, 210, 9), AlphaAt(left, 9, 140));
    for (int x : {0, 5, 200, 415})
        for (int y : {0, 9, 19}) {
            const uint32_t p = top->GetScanLine(y)[x], a = p >> 24;
            EXPECT_TRUE(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a) << x << "," << y;
        }
    // On the desktop: darker next to the form, untouched beyond the shadow.
    const Image desk = headless::Desktop();
    const uint32_t beside = desk.At(99, 250), far = desk.At(80, 250);
    EXPECT_EQ(far, headless::kDesktopColour);
    EXPECT_LT(beside & 0xFF, headless::kDesktopColour & 0xFF);
    EXPECT_GT(beside & 0xFF, 0u);
    // The shadow lies behind the form, also after another window came
    // between and the form was raised again: where the opaque inner rows of
    // the top piece lie under the form, the form's own pixels show.
    auto* other = new TForm(Application);
    other->SetBounds(600, 600, 100, 100);
    other->Show();
    Pump();
    form->BringToFront();
    Pump();
    PaintAllNow();
    EXPECT_EQ(headless::Desktop().At(300, 105), headless::WindowImage(form->Handle()).At(200, 5));
}

TEST_F(LayerBorderTest, FollowsMovesSizesAndWindowStates)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    const struct {
        const char* step;
        std::function<void()> act;
        bool showing;
        RECT layer;
    } steps[] = {
        {"move", [&] { form->SetBounds(200, 150, 400, 300); }, true, {190, 140, 610, 460}},
        {"resize", [&] { form->SetBounds(200, 150, 500, 240); }, true, {190, 140, 710, 400}},
        {"minimise", [&] { skf->SetWindowState(TWindowState::wsMinimized); }, false, {}},
        // From the taskbar.
        {"restore", [&] { SendMessage(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0); }, true, {190, 140, 710, 400}},
        {"maximise", [&] { skf->SetWindowState(TWindowState::wsMaximized); }, false, {}},
        {"restore after maximise", [&] { skf->SetWindowState(TWindowState::wsNormal); }, true, {190, 140, 710, 400}},
        {"hide", [&] { form->Hide(); }, false, {}},
        {"show again", [&] { form->Show(); }, true, {190, 140, 710, 400}},
    };
    for (const auto& s : steps) {
        s.act();
        Pump();
        EXPECT_EQ(Border()->Showing(), s.showing) << s.step;
        if (!s.showing) {
            // No stray piece stays on screen.
            EXPECT_EQ(Border()->Window(Kind::Top), nullptr) << s.step;
            continue;
        }
        EXPECT_EQ(LayerOnScreen(), s.layer) << s.step;
        EXPECT_EQ(Border()->Piece(Kind::Top)->Width(), RectWidth(s.layer)) << s.step;
        EXPECT_EQ(Border()->Piece(Kind::Left)->Height(), RectHeight(s.layer) - 40) << s.step;
    }
}

TEST_F(LayerBorderTest, SkinChangesAndDisplaysThatCannotBlend)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    ASSERT_TRUE(Border()->Showing());
    // The room skin's border: the same geometry, its own picture.
    const uint32_t before = Border()->Piece(Kind::Top)->GetScanLine(15)[210];
    skf->SetSkinData(Skin(1));
    Pump();
    ASSERT_TRUE(Border()->Showing());
    EXPECT_EQ(LayerOnScreen(), (RECT{90, 90, 510, 410}));
    EXPECT_NE(Border()->Piece(Kind::Top)->GetScanLine(15)[210], before);
    // No skin: the form's default frame and no border.
    skf->SetSkinData(nullptr);
    Pump();
    EXPECT_FALSE(Border()->Showing());
    // A display without blending shows no border rather than an opaque one.
    headless::SetBlendsTranslucentWindows(false);
    skf->SetSkinData(Skin(0));
    Pump();
    EXPECT_FALSE(Border()->Showing());
    EXPECT_EQ(headless::Desktop().At(99, 250), headless::kDesktopColour);
}

// Forms of one skin cut their borders from one alpha copy of the skin's layer
// picture, and show the same border pixels as a form alone; a reload or an
// edit of the skin, or another skin, gets a copy of its own.
TEST_F(LayerBorderTest, FormsOfOneSkinShareOneLayerPictureAndShowTheSameBorder)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    ASSERT_TRUE(Border()->Showing());
    auto* second = new TForm(Application);
    second->SetBorderStyle(TFormBorderStyle::bsSizeable);
    second->SetBounds(100, 100, 400, 300);
    auto* secondSkin = new TbsSkinForm(second);
    secondSkin->SetSkinData(Skin(0));
    second->Show();
    Pump();
    TbsFormLayerBorder* other = secondSkin->LayerBorder();
    ASSERT_TRUE(other->Showing());
    for (bool active : {true, false}) {
        ASSERT_NE(Border()->LayerPicture(active), nullptr) << active;
        EXPECT_EQ(other->LayerPicture(active), Border()->LayerPicture(active)) << active;
    }
    Border()->SetActive(true, true);
    other->SetActive(true, true);
    for (Kind k : {Kind::Left, Kind::Top, Kind::Right, Kind::Bottom}) {
        const TbsBitmap* a = Border()->Piece(k);
        const TbsBitmap* b = other->Piece(k);
        ASSERT_TRUE(a && b) << int(k);
        ASSERT_EQ(a->Width(), b->Width()) << int(k);
        ASSERT_EQ(a->Height(), b->Height()) << int(k);
        for (int y = 0; y < a->Height(); ++y)
            ASSERT_TRUE(std::equal(a->GetScanLine(y), a->GetScanLine(y) + a->Width(), b->GetScanLine(y)))
                << int(k) << " row " << y;
    }
    const TbsBitmap* shared = Border()->LayerPicture(true);
    secondSkin->SetSkinData(Skin(1));
    Pump();
    EXPECT_NE(other->LayerPicture(true), shared);
    EXPECT_EQ(Border()->LayerPicture(true), shared); // the first form's copy stays
    // The skin edited in place: a form bound anew copies the edited picture.
    Skin(0)->Touch();
    secondSkin->SetSkinData(Skin(0));
    Pump();
    EXPECT_NE(other->LayerPicture(true), shared);
    ASSERT_NE(other->LayerPicture(true), nullptr);
    for (int y = 0; y < shared->Height(); ++y)
        ASSERT_TRUE(std::equal(shared->GetScanLine(y), shared->GetScanLine(y) + shared->Width(),
                               other->LayerPicture(true)->GetScanLine(y)))
            << "row " << y;
}

TEST_F(LayerBorderTest, InactiveLookAndAlphaScaling)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    ASSERT_TRUE(Border()->Showing());
    // skin1: 255 while active, 200 while inactive, with its own picture.
    Border()->SetActive(true, true);
    EXPECT_EQ(Border()->AlphaInUse(), 255);
    const uint32_t activeEdge = Border()->Piece(Kind::Top)->GetScanLine(9)[210];
    Border()->SetActive(false, true);
    EXPECT_EQ(Border()->AlphaInUse(), 200);
    EXPECT_NE(Border()->Piece(Kind::Top)->GetScanLine(9)[210], activeEdge);
    const struct {
        int value, active, inactive;
    } scales[] = {{255, 255, 200}, {128, 128, 100}, {0, 0, 0}, {300, 255, 200}};
    for (const auto& c : scales) {
        Border()->SetAlphaBlendValue(c.value, true);
        EXPECT_EQ(Border()->ActiveAlpha(), c.active) << c.value;
        EXPECT_EQ(Border()->InActiveAlpha(), c.inactive) << c.value;
    }
}

TEST_F(LayerBorderTest, ResumingFadesTheBorderInFromClear)
{
    // Each step raises the alpha by a fifteenth of the skin's (at least 1),
    // more than 5 ms after the one before; a clear border takes one step.
    const struct {
        int target, step, steps;
    } fades[] = {{255, 17, 15}, {10, 1, 10}, {0, 0, 1}};
    for (const auto& c : fades) {
        SCOPED_TRACE(c.target);
        Skin(0)->LayerFrame.AlphaBlendValue = c.target;
        skf->SetSkinData(nullptr);
        skf->SetSkinData(Skin(0));
        ShowForm();
        SendMessage(form->Handle(), BSM_SUSPENDLAYEREDBORDER, 0, 0);
        ASSERT_FALSE(Border()->Showing());
        std::vector<std::pair<DWORD, int>> pushes; // (time, alpha) of the top piece
        auto& ulw = User32Entries().UpdateLayeredWindow;
        const auto real = ulw;
        ulw = [&](HWND h, POINT p, SIZE size, HDC dc, uint8_t a) {
            const TbsFormLayerWindow* top = Border()->Window(Kind::Top);
            if (top && top->Handle() == h) pushes.emplace_back(GetTickCount(), a);
            return real(h, p, size, dc, a);
        };
        SendMessage(form->Handle(), BSM_RESUMELAYEREDBORDER, 0, 0);
        ulw = real;
        ASSERT_TRUE(Border()->Showing());
        // Shown clear first, then the steps.
        ASSERT_EQ(pushes.size(), size_t(1 + c.steps));
        EXPECT_EQ(pushes[0].second, 0);
        for (int i = 1; i <= c.steps; ++i) {
            EXPECT_EQ(pushes[size_t(i)].second, std::min(i * c.step, c.target)) << i;
            if (i > 1) {
                EXPECT_GT(pushes[size_t(i)].first - pushes[size_t(i - 1)].first, 5u) << i;
            }
        }
        EXPECT_EQ(Border()->ActiveAlpha(), c.target);
        EXPECT_TRUE(Border()->Active());
        form->Hide();
        Pump();
    }
}

// A border hidden again as its fade starts (a message handled while it
// begins) shows at the skin's alpha the next time, not clear.
TEST_F(LayerBorderTest, ABorderHiddenAsItsFadeStartsShowsWholeTheNextTime)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    const int skinAlpha = Border()->ActiveAlpha();
    ASSERT_GT(skinAlpha, 0);
    SendMessage(form->Handle(), BSM_SUSPENDLAYEREDBORDER, 0, 0);
    PostMessage(form->Handle(), BSM_SUSPENDLAYEREDBORDER, 0, 0);
    SendMessage(form->Handle(), BSM_RESUMELAYEREDBORDER, 0, 0);
    ASSERT_FALSE(Border()->Showing()) << "hidden by the message handled as the fade began";

    int last = -1; // the alpha the top piece was last shown with
    auto& ulw = User32Entries().UpdateLayeredWindow;
    const auto real = ulw;
    ulw = [&](HWND h, POINT p, SIZE size, HDC dc, uint8_t a) {
        const TbsFormLayerWindow* top = Border()->Window(Kind::Top);
        if (top && top->Handle() == h) last = a;
        return real(h, p, size, dc, a);
    };
    SendMessage(form->Handle(), BSM_RESUMELAYEREDBORDER, 0, 0);
    ulw = real;
    ASSERT_TRUE(Border()->Showing());
    EXPECT_EQ(last, skinAlpha);
    EXPECT_EQ(Border()->AlphaInUse(), skinAlpha);
}

TEST_F(LayerBorderTest, AFormReleasedJustBeforeItsBorderFadesInGoesQuietly)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    const HWND h = form->Handle();
    SendMessage(h, BSM_SUSPENDLAYEREDBORDER, 0, 0);
    // The release is handled by the pump the fade starts with: the form,
    // whose own message runs beneath that pump, goes once the message has
    // returned, and the fade stops quietly.
    form->Release();
    SendMessage(h, BSM_RESUMELAYEREDBORDER, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindow(h));
    form = nullptr;
    skf = nullptr;
}

TEST_F(LayerBorderTest, ShortLayersCutTheBottomBandAndHideTheSides)
{
    skf->SetSkinData(Skin(0));
    ShowForm();
    // Rolled up: the layer shrinks to the caption band.
    EXPECT_EQ(RectHeight(Border()->LayerRect(0, 0, 400, 300, true)), 38 + 20);
    // Shorter than both bands: the bottom band keeps what is left, no sides.
    Border()->UpdateAt(90, 90, 420, 30);
    EXPECT_EQ(Border()->Piece(Kind::Top)->Height(), 20);
    EXPECT_EQ(Border()->Piece(Kind::Bottom)->Height(), 10);
    EXPECT_TRUE(Border()->Piece(Kind::Left)->Empty());
    EXPECT_FALSE(IsWindowVisible(Border()->Window(Kind::Left)->Handle()));
    EXPECT_FALSE(IsWindowVisible(Border()->Window(Kind::Right)->Handle()));
    EXPECT_EQ(WindowRect(Kind::Bottom).top, 90 + 30 - 10);
}

// ---- full-border mode -------------------------------------------------------

namespace {

// The hall skin with its LAYERFRAME made a whole frame: a 30-pixel caption
// band and 6-pixel sides inside the 10-pixel shadow, the caption and the
// buttons on the top band.
class FullBorderTest : public LayerBorderTest {
protected:
    TbsSkinData* FullSkin()
    {
        TbsSkinData* s = Skin(0);
        TbsDataSkinLayerFrame& lf = s->LayerFrame;
        lf.FullBorder = true;
        lf.ClientRect = {16, 40, 324, 164};
        lf.LeftTopPoint = {20, 40};
        lf.RightTopPoint = {320, 40};
        lf.LeftBottomPoint = {20, 164};
        lf.RightBottomPoint = {320, 164};
        lf.BorderRect = {10, 10, 330, 170};
        lf.HitTestSize = 5;
        lf.CaptionRect = {16, 12, 250, 38};
        lf.ButtonsRect = {250, 14, 322, 34};
        lf.SysMenuButtonRect = {};
        lf.HitTestLeftTopPoint = {20, 20};
        lf.HitTestRightTopPoint = {320, 20};
        lf.HitTestLeftBottomPoint = {20, 160};
        lf.HitTestRightBottomPoint = {320, 160};
        lf.RollUpFormHeight = 10;
        return s;
    }

    TbsSkinStdButtonObject* Button(TbsStdCommand command)
    {
        for (auto& o : skf->ObjectList())
            if (auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get()); b && b->Command == command && b->Visible)
                return b;
        return nullptr;
    }

    // The centre of an object on the screen (it lies on the top piece).
    POINT OnScreen(const TbsActiveSkinObject* o)
    {
        const RECT t = WindowRect(Kind::Top);
        return POINT{t.left + (o->ObjectRect.left + o->ObjectRect.right) / 2,
                     t.top + (o->ObjectRect.top + o->ObjectRect.bottom) / 2};
    }

    void Drag(POINT from, POINT to)
    {
        headless::MoveMouse(from.x, from.y);
        Pump();
        headless::MouseDown(from.x, from.y);
        Pump();
        headless::MoveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
        Pump();
        headless::MoveMouse(to.x, to.y);
        Pump();
        headless::MouseUp(to.x, to.y);
        Pump();
    }
};

} // namespace

TEST_F(FullBorderTest, TheLayerIsTheWholeFrameWithCaptionAndButtonsOnTop)
{
    skf->SetSkinData(FullSkin());
    ShowForm();
    ASSERT_TRUE(skf->LayeredBorderFullBorder());
    ASSERT_TRUE(Border()->Showing());
    // The form keeps no frame of its own: all of it is client.
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 300}));
    EXPECT_EQ(SendMessage(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(300, 250)), HTCLIENT);
    const struct {
        Kind kind;
        RECT window;
    } pieces[] = {
        {Kind::Top, {84, 60, 516, 100}},
        {Kind::Bottom, {84, 400, 516, 416}},
        {Kind::Left, {84, 100, 100, 400}},
        {Kind::Right, {500, 100, 516, 400}},
    };
    for (const auto& p : pieces) {
        EXPECT_EQ(WindowRect(p.kind), p.window) << int(p.kind);
        // The layer takes the mouse now (it has a border rectangle).
        const LONG ex = GetWindowLong(Border()->Window(p.kind)->Handle(), GWL_EXSTYLE);
        EXPECT_FALSE(ex & WS_EX_TRANSPARENT) << int(p.kind);
    }
    EXPECT_EQ(Border()->Margins(), (RECT{6, 30, 6, 6}));
    // Buttons from the right end of the stretched buttons rectangle, the
    // caption from the left to the buttons.
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->ObjectRect, (RECT{322 + 92 - 26, 14, 322 + 92, 34}));
    TbsSkinStdButtonObject* max = Button(cmMaximize);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->ObjectRect.right, close->ObjectRect.left - skf->ButtonsOffset);
    // Alpha: the shadow keeps its soft edge, the frame band is opaque, the
    // button face is drawn into the piece (opaque), and the caption text
    // shows in the band.
    const TbsBitmap* top = Border()->Piece(Kind::Top);
    EXPECT_EQ(AlphaAt(top, 0, 0), 0);
    EXPECT_GT(AlphaAt(top, 200, 5), 0);
    EXPECT_LT(AlphaAt(top, 200, 5), 255);
    EXPECT_EQ(AlphaAt(top, 200, 30), 255);
    const uint32_t band = top->GetScanLine(39)[200];
    int buttonPixels = 0, textPixels = 0;
    for (int y = close->ObjectRect.top; y < close->ObjectRect.bottom; ++y)
        for (int x = close->ObjectRect.left; x < close->ObjectRect.right; ++x) {
            EXPECT_EQ(AlphaAt(top, x, y), 255);
            buttonPixels += top->GetScanLine(y)[x] != band;
        }
    for (int y = 14; y < 38; ++y)
        for (int x = 20; x < 200; ++x) textPixels += top->GetScanLine(y)[x] != band;
    EXPECT_GT(buttonPixels, 100);
    EXPECT_GT(textPixels, 30);
    // On the desktop the caption band shows above the form.
    PaintAllNow();
    EXPECT_EQ(headless::Desktop().At(300, 95), top->GetScanLine(35)[216]);
}

TEST_F(FullBorderTest, CaptionButtonsOnTheLayerWorkByMouse)
{
    skf->SetSkinData(FullSkin());
    ShowForm();
    TbsSkinStdButtonObject* max = Button(cmMaximize);
    ASSERT_NE(max, nullptr);
    // Hover lights the button on the layer.
    const POINT p = OnScreen(max);
    const uint32_t before = Border()->Piece(Kind::Top)->GetScanLine(24)[(max->ObjectRect.left + max->ObjectRect.right) / 2];
    headless::MoveMouse(p.x, p.y);
    Pump();
    EXPECT_TRUE(max->MouseIn);
    EXPECT_EQ(Border()->Object(Border()->ActiveObject()), max);
    // A press and a release maximise: the whole border fills the work
    // area and stays shown.
    headless::MouseDown(p.x, p.y);
    Pump();
    headless::MouseUp(p.x, p.y);
    Pump();
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsMaximized);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(form->BoundsRect(), (RECT{work.left + 6, work.top + 30, work.right - 6, work.bottom - 6}));
    ASSERT_TRUE(Border()->Showing());
    EXPECT_EQ(WindowRect(Kind::Top).top, work.top + 30 - 40);
    // The maximise button shows its restore face now; pressing it restores.
    max = Button(cmMaximize);
    const POINT q = OnScreen(max);
    headless::MoveMouse(q.x, q.y);
    Pump();
    headless::Click(q.x, q.y);
    Pump();
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
    (void)before;
    // Pressing close and releasing outside it runs nothing; pressing and
    // releasing on it closes the form.
    TbsSkinStdButtonObject* close = Button(cmClose);
    const POINT c = OnScreen(close);
    headless::MoveMouse(c.x, c.y);
    Pump();
    headless::MouseDown(c.x, c.y);
    Pump();
    headless::MoveMouse(c.x - 150, c.y);
    Pump();
    headless::MouseUp(c.x - 150, c.y);
    Pump();
    EXPECT_TRUE(form->GetVisible());
    headless::MoveMouse(c.x, c.y);
    Pump();
    headless::Click(c.x, c.y);
    Pump();
    EXPECT_FALSE(form->GetVisible());
}

TEST_F(FullBorderTest, ButtonsOnTheLayerShowTheirHints)
{
    auto* hint = new TbsSkinHint(form);
    Application->MainForm = form;
    skf->SetSkinHint(hint);
    skf->ShowObjectHint = true;
    skf->SetSkinData(FullSkin());
    ShowForm();
    const auto hintShown = [&] { return hint->HintWindow->HandleAllocated() && IsWindowVisible(hint->HintWindow->Handle()); };
    const auto hover = [&](POINT p) {
        headless::MoveMouse(p.x, p.y);
        Pump();
        for (int i = 0; i < 20; ++i) {
            clock->Advance(60);
            Pump();
        }
    };
    TbsSkinStdButtonObject* max = Button(cmMaximize);
    TbsSkinStdButtonObject* close = Button(cmClose);
    ASSERT_TRUE(max && close);
    ASSERT_FALSE(max->Hint.empty());
    hover(OnScreen(max));
    ASSERT_EQ(Border()->Object(Border()->ActiveObject()), max);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hint->HintWindow->GetText(), max->Hint);
    // From one button to the next the hint follows.
    hover(OnScreen(close));
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(hint->HintWindow->GetText(), close->Hint);
    // Off the buttons, onto the layer's caption: no hint.
    const RECT t = WindowRect(Kind::Top);
    hover(POINT{t.left + 100, t.top + 24});
    EXPECT_FALSE(hintShown());
    // An inactive form shows none.
    auto* other = new TForm(Application);
    other->SetBounds(700, 700, 100, 100);
    other->Show();
    Pump();
    ASSERT_FALSE(skf->FormActive());
    hover(OnScreen(max));
    EXPECT_FALSE(hintShown());
}

TEST_F(FullBorderTest, DraggingTheLayerMovesAndSizesTheForm)
{
    skf->SetSkinData(FullSkin());
    ShowForm();
    // The caption moves the form, the border comes along.
    Drag({200, 85}, {260, 125});
    EXPECT_EQ(form->BoundsRect(), (RECT{160, 140, 560, 440}));
    EXPECT_EQ(WindowRect(Kind::Top), (RECT{144, 100, 576, 140}));
    // The right edge (the right piece, inside the border rectangle) sizes.
    Drag({563, 300}, {603, 300});
    EXPECT_EQ(form->BoundsRect(), (RECT{160, 140, 600, 440}));
    EXPECT_EQ(Border()->Piece(Kind::Top)->Width(), 440 + 32);
    // The bottom-right corner sizes both ways.
    Drag({603, 443}, {583, 463});
    EXPECT_EQ(form->BoundsRect(), (RECT{160, 140, 580, 460}));
    // The shadow outside the border rectangle does nothing.
    Drag({148, 300}, {100, 300});
    EXPECT_EQ(form->BoundsRect(), (RECT{160, 140, 580, 460}));
}

TEST_F(FullBorderTest, DraggingAnEdgePastTheMinimumLeavesTheOppositeEdgeWhereItWas)
{
    // The form at (100, 100, 500, 400): its border rectangle reaches 6 pixels
    // out at the sides and 30 above, so the left edge is grabbed on the left
    // piece and the top edge in the top piece's 5-pixel sizing strip.
    struct Case {
        const char* edge;
        POINT from, to;
    };
    const Case cases[] = {
        {"left", {97, 250}, {97 + 600, 250}},
        {"top", {300, 71}, {300, 71 + 600}},
        {"top-left corner", {96, 71}, {96 + 600, 71 + 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        skf->SetSkinData(FullSkin());
        form->SetBounds(100, 100, 400, 300);
        ShowForm();
        ASSERT_LT(skf->GetMinWidth(), 400);
        ASSERT_LT(skf->GetMinHeight(), 300);
        // Past the minimum the form stays as it is: the opposite edge never creeps.
        Drag(c.from, c.to);
        EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
        form->Hide();
        Pump();
    }
}

TEST_F(FullBorderTest, SkinChangesKeepTheOuterBounds)
{
    skf->SetSkinData(Skin(1));
    ShowForm();
    ASSERT_FALSE(skf->LayeredBorderFullBorder());
    // Halo to full border: the form's old rectangle becomes the border's
    // outer edge.
    skf->SetSkinData(FullSkin());
    Pump();
    ASSERT_TRUE(Border()->Showing());
    EXPECT_EQ(form->BoundsRect(), (RECT{106, 130, 494, 394}));
    EXPECT_EQ(WindowRect(Kind::Top).top, 130 - 40);
    // And back: the form takes the outer rectangle again.
    skf->SetSkinData(Skin(1));
    Pump();
    EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
    EXPECT_EQ(skf->SavedOuterBounds().kind, -1);
    // A display that cannot blend: the full border is not used, the form
    // gets its own frame back and keeps the outer rectangle.
    skf->SetSkinData(FullSkin());
    Pump();
    headless::SetBlendsTranslucentWindows(false);
    skf->SetSkinData(FullSkin());
    Pump();
    EXPECT_FALSE(Border()->Showing());
    EXPECT_FALSE(skf->LayeredBorderFullBorder());
    EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_LT(RectWidth(client), 400);
}

TEST_F(FullBorderTest, CaptionDoubleClicksAndDeactivation)
{
    skf->SetSkinData(FullSkin());
    ShowForm();
    // A double click on the caption maximises, another restores.
    const POINT caption{200, 85};
    auto doubleClick = [&](POINT p) {
        headless::MoveMouse(p.x, p.y);
        Pump();
        headless::Click(p.x, p.y);
        headless::Click(p.x, p.y);
        Pump();
    };
    doubleClick(caption);
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsMaximized);
    // A press on the caption of a maximised form moves nothing.
    const RECT maximised = form->BoundsRect();
    const RECT top = WindowRect(Kind::Top);
    Drag({top.left + 200, top.top + 25}, {top.left + 260, top.top + 125});
    EXPECT_EQ(form->BoundsRect(), maximised);
    doubleClick({top.left + 200, top.top + 25});
    EXPECT_EQ(skf->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
    // Deactivating the form while a button is hovered and pressed clears it.
    TbsSkinStdButtonObject* min = Button(cmMinimize);
    const POINT m = OnScreen(min);
    headless::MoveMouse(m.x, m.y);
    Pump();
    headless::MouseDown(m.x, m.y);
    Pump();
    ASSERT_TRUE(min->MouseIn && min->Down);
    Border()->SetActive(false, true);
    EXPECT_FALSE(min->MouseIn || min->Down);
    EXPECT_EQ(Border()->ActiveObject(), -1);
    EXPECT_EQ(Border()->CaptureObject(), -1);
    headless::MouseUp(m.x, m.y);
    Pump();
    // A double click on the system-menu button closes the form.
    Border()->SetActive(true, true);
    form->BringToFront();
    Pump();
    doubleClick(OnScreen(Button(cmSysMenu)));
    EXPECT_FALSE(form->GetVisible());
}

TEST_F(FullBorderTest, CaptionButtonFacesTakeTheirMaskAsAlphaAndBlendOnTheLayer)
{
    // A mask for the close button: clear at the left, half in a middle band,
    // opaque elsewhere. The maximise button keeps no mask.
    TbsSkinData* s = FullSkin();
    win::Image mask(26, 20, 0xFFFFFFFFu);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 13; ++x) mask.At(x, y) = x < 6 ? 0xFF000000u : 0xFF808080u;
    s->ActivePictures.emplace_back();
    s->ActivePictures.back().Assign(mask);
    const int maskIndex = int(s->ActivePictures.size()) - 1;
    for (auto& d : s->ObjectList)
        if (auto* b = dynamic_cast<TbsDataSkinStdButton*>(d.get()); b && b->Command == cmClose)
            b->AlphaMaskPictureIndex = b->AlphaMaskActivePictureIndex = b->AlphaMaskInActivePictureIndex = maskIndex;
    skf->SetSkinData(s);
    ShowForm();
    TbsSkinStdButtonObject* close = Button(cmClose);
    TbsSkinStdButtonObject* max = Button(cmMaximize);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(max, nullptr);
    ASSERT_NE(close->NormalLayerImage, nullptr);
    ASSERT_NE(close->ActiveLayerImage, nullptr);
    ASSERT_NE(max->NormalLayerImage, nullptr);
    auto face = [](const TbsSkinStdButtonObject* b, const RECT& r, int x, int y) {
        return b->ObjectPicture->ScanLine(r.top + y)[r.left + x];
    };
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    const struct {
        int x, alpha;
    } columns[] = {{2, 0}, {9, 128}, {20, 255}};
    const int y = 10;
    for (const auto& c : columns) {
        SCOPED_TRACE(c.x);
        const uint32_t p = close->NormalLayerImage->GetScanLine(y)[c.x];
        const uint32_t f = face(close, close->SkinRect, c.x, y);
        EXPECT_EQ(channel(p, 24), c.alpha);
        for (int shift : {0, 8, 16}) EXPECT_EQ(channel(p, shift), (channel(f, shift) * c.alpha + 127) / 255);
        // Without a mask the face is opaque as it is.
        EXPECT_EQ(max->NormalLayerImage->GetScanLine(y)[c.x], face(max, max->SkinRect, c.x, y) | 0xFF000000u);
    }
    // On an opaque layer: the clear part leaves the layer, the opaque part
    // is the face, the half part mixes both; hovered, the active face.
    for (const bool hovered : {false, true}) {
        SCOPED_TRACE(hovered);
        close->MouseIn = hovered;
        const RECT& src = hovered ? close->ActiveSkinRect : close->SkinRect;
        constexpr uint32_t kLayer = 0xFF204060u;
        TbsBitmap layer;
        layer.SetSize(close->ObjectRect.right + 10, close->ObjectRect.bottom + 10);
        layer.FillRect(RECT{0, 0, layer.Width(), layer.Height()}, kLayer);
        close->DrawOnLayer(layer);
        const uint32_t* row = layer.GetScanLine(close->ObjectRect.top + y);
        const int left = close->ObjectRect.left;
        EXPECT_EQ(row[left + 2], kLayer);
        EXPECT_EQ(row[left + 20], face(close, src, 20, y) | 0xFF000000u);
        const uint32_t mixed = row[left + 9], f = face(close, src, 9, y);
        EXPECT_EQ(channel(mixed, 24), 255);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(channel(mixed, shift), (channel(f, shift) * 128 + channel(kLayer, shift) * 127) / 255, 1);
    }
    close->MouseIn = false;
}

TEST_F(FullBorderTest, SystemMenuIconOnAClearLayerIsOpaque)
{
    skf->SetShowIcon(true);
    skf->SetSkinData(FullSkin());
    ShowForm();
    // The stand-in icon is plain colour without alpha of its own.
    EXPECT_FALSE(skf->IconAlpha());
    TbsSkinStdButtonObject* sys = Button(cmSysMenu);
    ASSERT_NE(sys, nullptr);
    TbsBitmap layer;
    layer.SetSize(sys->ObjectRect.right + 4, sys->ObjectRect.bottom + 4);
    layer.FillRect(RECT{0, 0, layer.Width(), layer.Height()}, 0x00000000u);
    sys->DrawOnLayer(layer);
    int opaque = 0, touchedOutside = 0;
    for (int y = 0; y < layer.Height(); ++y)
        for (int x = 0; x < layer.Width(); ++x) {
            const uint32_t p = layer.GetScanLine(y)[x];
            if (PtInRect(&sys->ObjectRect, POINT{x, y}))
                opaque += (p >> 24) == 255;
            else
                touchedOutside += p != 0;
        }
    EXPECT_EQ(opaque, RectWidth(sys->ObjectRect) * RectHeight(sys->ObjectRect));
    EXPECT_EQ(touchedOutside, 0);
}

namespace {
// 16 x 16 images, none of them drawn: a quick button shows only its face.
class TNoImages : public IbsImageList {
public:
    int GetWidth() const override { return 16; }
    int GetHeight() const override { return 16; }
    int GetCount() const override { return 0; }
    void Draw(HDC, int, int, int, bool) const override {}
};
} // namespace

TEST_F(FullBorderTest, HoveredQuickButtonFaceTakesTheMaskAsAlphaOnTheLayer)
{
    // The mask: clear in its left corner columns, half everywhere else; it
    // is stretched like the face, so the face's left 3 columns are clear.
    TbsSkinData* s = FullSkin();
    win::Image mask(80, 24, 0xFF808080u);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 3; ++x) mask.At(x, y) = 0xFF000000u;
    s->ActivePictures.emplace_back();
    s->ActivePictures.back().Assign(mask);
    const int maskIndex = int(s->ActivePictures.size()) - 1;
    TNoImages images;
    skf->QuickImageList = &images;
    skf->QuickButtons.resize(1);
    skf->SetSkinData(s);
    ShowForm();
    auto* caption = dynamic_cast<TbsSkinCaptionObject*>(skf->FindObject("caption"));
    ASSERT_NE(caption, nullptr);
    TbsQuickButtonItem& item = skf->QuickButtons[0];
    // The layer's pixel in the face's clear column and in its half column.
    auto sample = [&](bool hovered, int maskPicture) {
        item.Active = hovered;
        caption->QuickButtonAlphaMaskPictureIndex = maskPicture;
        Border()->UpdateBorder();
        const RECT r = item.ItemRect;
        const uint32_t* row = Border()->Piece(Kind::Top)->GetScanLine(r.top + 10);
        return std::pair{row[r.left + 1], row[r.left + 10]};
    };
    const auto bare = sample(false, -1);
    const auto opaque = sample(true, -1);
    const auto masked = sample(true, maskIndex);
    ASSERT_NE(opaque.second, bare.second);
    EXPECT_EQ(masked.first, bare.first);
    EXPECT_EQ(masked.second >> 24, 255u);
    for (int shift : {0, 8, 16}) {
        const int f = int((opaque.second >> shift) & 0xFF), b = int((bare.second >> shift) & 0xFF);
        EXPECT_NEAR(int((masked.second >> shift) & 0xFF), (f * 128 + b * 127) / 255, 1) << shift;
    }
}

TEST_F(FullBorderTest, CaptionTextOnAClearLayerIsOpaqueAndLeavesTheRestAlone)
{
    skf->SetSkinData(FullSkin());
    ShowForm();
    TbsActiveSkinObject* caption = nullptr;
    for (auto& o : skf->ObjectList())
        if (o->IDName == "caption") caption = o.get();
    ASSERT_NE(caption, nullptr);
    // A layer fully clear but for one translucent column.
    TbsBitmap layer;
    layer.SetSize(400, 40);
    layer.FillRect(RECT{0, 0, 400, 40}, 0x00000000u);
    for (int y = 0; y < 40; ++y) layer.GetScanLine(y)[41] = 0x40101010u;
    const RECT saved = caption->ObjectRect;
    caption->ObjectRect = RECT{40, 5, 300, 35};
    caption->DrawOnLayer(layer);
    caption->ObjectRect = saved;
    int opaque = 0, other = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x) {
            const uint32_t p = layer.GetScanLine(y)[x];
            if ((p >> 24) == 255)
                ++opaque;
            else if (p != (x == 41 ? 0x40101010u : 0u))
                ++other;
        }
    EXPECT_GT(opaque, 30);  // the letters
    EXPECT_EQ(other, 0);    // everything else exactly as it was
}

TEST_F(FullBorderTest, TurningLayeredBordersOffGivesTheFrameBackInTheSameOuterBounds)
{
    TbsSkinData* s = FullSkin();
    skf->SetSkinData(s);
    ShowForm();
    ASSERT_TRUE(Border()->Showing());
    s->SetShowLayeredBorders(false);
    Pump();
    EXPECT_FALSE(Border()->Showing());
    EXPECT_FALSE(skf->LayeredBorderFullBorder());
    // The form takes the border's outer rectangle and draws its own frame.
    EXPECT_EQ(form->BoundsRect(), (RECT{94, 70, 506, 406}));
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_LT(RectWidth(client), 412);
    s->SetShowLayeredBorders(true);
    Pump();
    ASSERT_TRUE(Border()->Showing());
    EXPECT_EQ(form->BoundsRect(), (RECT{100, 100, 500, 400}));
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 300}));
}
