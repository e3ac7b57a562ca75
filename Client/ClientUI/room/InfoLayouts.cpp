// Layouts of the room's information windows: the icon legend, the about box
// and the week-star page.
#include "Client/ClientUI/core/DialogFrame.h"
#include "Client/ClientUI/core/WindowName.h"
#include "Client/ClientUI/room/AboutForm.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/WeekStarForm.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/html/HtmlView.h"

void BuildIcoInfoLayout(TfrmIcoInfo* F)
{
    TLayoutScope scope(F);
    NameWindow(*F, "frmIcoInfo");
    F->SetCaption("图标说明");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(535, 465);
    F->Position = TPosition::poScreenCenter;
    F->SKF = NewDialogFrame(F);
    F->imgicoinfos = new TImage(F);
    F->imgicoinfos->SetName("imgicoinfos");
    F->imgicoinfos->SetParent(F);
    // Leaves 13 pixels at both sides of the 535-wide client area: 13 + 509 + 13.
    F->imgicoinfos->SetBounds(13, 22, 509, 420);
}

void BuildAboutLayout(TfrmAbout* F)
{
    TLayoutScope scope(F);
    F->SetBorderStyle(TFormBorderStyle::bsNone);
    F->SetClientSize(397, 74);
    F->Position = TPosition::poScreenCenter;
    F->SetColor(clWhite);
    // Makes one label of the about box; only its top is set here, not its left edge. F is captured
    // by value because the click handler runs long after this function has returned.
    auto label = [F](const char* AName, int ATop, int AHeight) {
        auto* l = new TLabel(F);
        l->SetName(AName);
        l->SetParent(F);
        l->SetAutoSize(true);
        l->SetTop(ATop);
        // A negative font height gives the height of the characters themselves, without the extra
        // leading a positive cell height includes.
        l->Font()->SetHeight(-AHeight);
        l->SetTransparent(true);
        // A click on a label goes to the label, not to the form beneath, so it is passed on to the
        // same handler the form uses.
        l->OnClick = [F](TObject* s) { F->FormClick(s); };
        return l;
    };
    F->lbApp = label("lbApp", 16, 13);
    F->lbCompany = label("lbCompany", 16, 13);
    F->lbCompanyEn = label("lbCompanyEn", 44, 11);
    F->OnClick = [F](TObject* s) { F->FormClick(s); };
    // Activating another window is enough to dismiss the box.
    F->OnDeactivate = [F](TObject*) { F->Close(); };
    F->OnShow = [F](TObject* s) { F->FormShow(s); };
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
}

void BuildWeekStarLayout(TfrmWeekStar* F)
{
    TLayoutScope scope(F);
    NameWindow(*F, "frmWeekStar");
    F->SetCaption("");
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    F->SetClientSize(386, 238);
    F->Position = TPosition::poOwnerFormCenter;
    F->SKF = NewDialogFrame(F);
    F->wbWeekStar = new THtmlView(F);
    F->wbWeekStar->SetName("wbWeekStar");
    F->wbWeekStar->SetParent(F);
    // Fills the client area, so the view needs no bounds of its own.
    F->wbWeekStar->SetAlign(TAlign::alClient);
    F->OnShow = [F](TObject* s) { F->FormShow(s); };
}
