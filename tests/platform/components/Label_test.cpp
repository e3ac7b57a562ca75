// A label built inside a layout takes the size of its text once the layout
// ends, as one given its text later does.
#include "platform/components/Form.h"
#include "platform/components/Label.h"

#include "support/FormTestKit.h"

class TLabelLayoutTest : public FormTest {};

TEST_F(TLabelLayoutTest, AutoSizeAppliesWhenTheLayoutEnds)
{
    auto* form = new TForm(Application);
    TLabel* inLayout;
    TLabel* fixed;
    {
        TLayoutScope scope(form);
        inLayout = new TLabel(form);
        inLayout->SetParent(form);
        inLayout->SetBounds(10, 10, 0, 0);
        inLayout->SetText("Some text");
        fixed = new TLabel(form);
        fixed->SetParent(form);
        fixed->SetAutoSize(false);
        fixed->SetBounds(10, 40, 3, 4);
        fixed->SetText("Some text");
    }
    auto* later = new TLabel(form);
    later->SetParent(form);
    later->SetText("Some text");
    EXPECT_GT(inLayout->GetWidth(), 0);
    EXPECT_EQ(inLayout->GetWidth(), later->GetWidth());
    EXPECT_EQ(inLayout->GetHeight(), later->GetHeight());
    EXPECT_EQ(fixed->BoundsRect(), (win::RECT{10, 40, 13, 44})) << "without AutoSize the bounds stay";
}
