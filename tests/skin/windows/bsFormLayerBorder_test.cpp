// The soft layered border of skinned forms on the headless display: piece
// geometry and alpha, the composed shadow, and the border following the
// form through moves, sizes, minimise, maximise, restore and skin changes.

#include "platform/components/Form.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsFormLayerBorder.h"
#include "skin/windows/bsSkinForm.h"

#include "support/FormTestKit.h"

#include <cstdlib>
#include <memory>
#include <string>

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
