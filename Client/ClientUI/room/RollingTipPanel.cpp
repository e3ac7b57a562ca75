#include "Client/ClientUI/room/RollingTipPanel.h"

#include "Client/ClientUI/room/HtmlChatView.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Messages.h"

using namespace win;

const char* const TRollingTipPanel::kTipPage =
    "<HTML><STYLE>BODY{MARGIN:0; FONT:10pt 宋体; COLOR:000000; BORDER: 0; overflow-X: hidden; overflow-Y: "
    "hidden;hidden; background-color: #FFFFFF;}</STYLE><SCRIPT language=\"javascript\">function "
    "OnKeyDown(){if (((event.keyCode>=65)&&(event.keyCode<=126))){event.keyCode=0; "
    "event.returnValue=false;}}</script><BODY oncontextmenu=\"return false\" onkeydown=\"OnKeyDown()\"><MARQUEE  "
    "align=middle scrollamount=2 scrolldelay=90 width=100% height=100%><TABLE height=100%> <TR valign=Center><TD "
    "id=\"rollingtip\" nowrap></TD></TR></TABLE></MARQUEE></BODY></HTML>";

namespace {

// The page's key script, done natively: letter keys never reach the view.
class TTipView : public THtmlView {
public:
    using THtmlView::THtmlView;

protected:
    void Dispatch(TMessage& m) override
    {
        if ((m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP) && m.WParam >= 65 && m.WParam <= 126) {
            m.Result = 0;
            return;
        }
        THtmlView::Dispatch(m);
    }
};

} // namespace

TRollingTipPanel::TRollingTipPanel(TComponent* owner) : TbsSkinPanel(owner)
{
    SetBounds(GetLeft(), GetTop(), 200, 50);
    wb = new TTipView(this);
    wb->SetParent(this);
    wb->SetAlign(TAlign::alClient);
    // Tips come from outside: no navigation, pictures only of our own.
    wb->OnBeforeNavigate2 = [](TObject*, const std::string&, bool& cancel) { cancel = true; };
    wb->SetImageFilter(IsProgramPicture);
    // A page from text is ready at once: there is nothing to wait for.
    wb->LoadFromString(kTipPage);
}

void TRollingTipPanel::SetTipHtml(const std::string& AHtml)
{
    html::Document& doc = wb->Document();
    if (doc.Body()) doc.SetInnerHtml(doc.Body(), AHtml, html::Markup::Outside);
}
