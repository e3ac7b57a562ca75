// The link label: hot colour, disabled look, and a click opening its URL.

#include "skin/controls/bsSkinLinkLabel.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Png.h"
#include "platform/win/Shell.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace skinctl;
using win::RECT;

namespace {

// Records what would have been opened.
struct ShellLog {
    std::vector<std::string> opened;
    ShellLog()
    {
        // The recorder holds a pointer to this object, so the log must stay in place until the
        // destructor clears the recorder.
        win::SetShellOpenRecorder([this](std::string_view t) {
            // The view is copied into a string, so the entry does not depend on the caller's
            // buffer.
            opened.emplace_back(t);
            return true;
        });
    }
    ~ShellLog() { win::SetShellOpenRecorder(nullptr); }
};

class LinkTest : public SkinControlTest {
protected:
    TForm* form = nullptr;
    TbsSkinLinkLabel* NewLink(const std::string& text)
    {
        // Kept in the fixture so tests can shoot or delete it; each call replaces the pointer.
        // Only the label's position is set, and tests read its size back.
        form = NewForm(200, 60);
        auto* l = new TbsSkinLinkLabel(form);
        l->SetParent(form);
        l->SetLeft(10);
        l->SetTop(10);
        l->SetText(text);
        form->Show();
        Pump();
        return l;
    }
};

TEST_F(LinkTest, ClickRunsOnClickThenOpensTheUrl)
{
    struct {
        const char* url;
        bool enabled;
        int clicks;
        size_t opened;
    } cases[] = {{"http://x/Pwd_Set.jsp", true, 1, 1}, {"", true, 1, 0}, {"http://x/a", false, 0, 0}};
    for (const auto& c : cases) {
        // A new log for each row starts empty, and it outlives the form deleted at the end of the
        // pass.
        ShellLog log;
        TbsSkinLinkLabel* l = NewLink("link");
        l->URL = c.url;
        l->SetEnabled(c.enabled);
        int clicks = 0;
        l->OnClick = [&](TObject*) {
            ++clicks;
            // An empty log inside the handler proves the order: the URL is opened only after
            // OnClick returns.
            EXPECT_TRUE(log.opened.empty()) << "OnClick runs first";
        };
        Click(l, {3, 3});
        EXPECT_EQ(clicks, c.clicks) << c.url;
        // Stops the test on a wrong count, so the entry read below is sure to exist.
        ASSERT_EQ(log.opened.size(), c.opened) << c.url;
        if (c.opened) {
            EXPECT_EQ(log.opened[0], c.url);
        }
        delete form;
    }
}

TEST_F(LinkTest, AHandlerFreeingTheLabelStillOpensTheUrl)
{
    ShellLog log;
    TbsSkinLinkLabel* l = NewLink("link");
    l->URL = "http://x/gone";
    // The label dies inside its own Click, so the URL has to be held elsewhere before the handler
    // runs. The test does not touch the label afterwards.
    l->OnClick = [&](TObject*) { delete l; };
    l->Click();
    EXPECT_EQ(log.opened, (std::vector<std::string>{"http://x/gone"}));
}

TEST_F(LinkTest, HotColourUnderlineAndDisabledLook)
{
    TbsSkinLinkLabel* l = NewLink("WWWW");
    EXPECT_EQ(l->Font()->GetName(), "Arial");
    EXPECT_TRUE(l->Font()->GetStyle() & fsUnderline);
    // In form coordinates, as the shots are: the label sits at (10, 10).
    const RECT text{10, 10, 10 + l->GetWidth(), 10 + l->GetHeight()};
    EXPECT_FALSE(HasColour(Shot(form), text, Rgb(l->DefaultActiveFontColor)));
    MoveTo(l, {3, 3});
    EXPECT_TRUE(l->Hot());
    EXPECT_TRUE(HasColour(Shot(form), text, Rgb(l->DefaultActiveFontColor)));
    MoveTo(form, {150, 50});
    EXPECT_FALSE(l->Hot());
    EXPECT_FALSE(HasColour(Shot(form), text, Rgb(l->DefaultActiveFontColor)));

    // Skinned: the element's colours; disabled: shadow over a highlight copy.
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinStdLabelControl>("stdlabel");
    d->FontColor = 0x00AA00;
    d->ActiveFontColor = 0xAA0000;
    skin.Add(std::move(d));
    skin.SkinColors.CBtnShadow = 0x0000CC;
    skin.SkinColors.CBtnHighlight = 0x00CCCC;
    l->SetSkinData(&skin);
    EXPECT_TRUE(HasColour(Shot(form), text, Rgb(0x00AA00)));
    MoveTo(l, {3, 3});
    EXPECT_TRUE(HasColour(Shot(form), text, Rgb(0xAA0000)));
    l->SetEnabled(false);
    const win::Image img = Shot(form);
    EXPECT_TRUE(HasColour(img, text, Rgb(0x0000CC)));
    // The area grows by one pixel to the right and down to take in the offset highlight copy.
    EXPECT_TRUE(HasColour(img, RECT{text.left, text.top, text.right + 1, text.bottom + 1}, Rgb(0x00CCCC)));
    EXPECT_FALSE(HasColour(img, text, Rgb(0x00AA00)));

    // The underline is the one row of ink as wide as the text.
    l->SetEnabled(true);
    // Also detaches the label from the skin, a local that ends with this test while the form is
    // not deleted here.
    l->SetSkinData(nullptr);
    MoveTo(form, {150, 50});
    EXPECT_GE(LongestInkRun(Shot(form), text), l->GetWidth() - 4);
    l->SetUseUnderLine(false);
    // Without the line, only letter strokes remain, and no run of them may reach half the width.
    EXPECT_LT(LongestInkRun(Shot(form), text), l->GetWidth() / 2);
    // The glow is painted once with the label hot; its pixels are not compared.
    l->GlowEffect = true;
    MoveTo(l, {3, 3});
    (void)Shot(form);
}

} // namespace
