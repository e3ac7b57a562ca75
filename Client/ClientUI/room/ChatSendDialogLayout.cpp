// The layout of the horn and room-notice dialogs: the prompt, the editor in
// its panel with the font strip below it (hidden at start), and the button
// row.
#include "Client/ClientUI/room/ChatSendDialog.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "platform/components/Label.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsSkinData.h"
#include "skin/windows/bsSkinForm.h"
#include "Client/ClientUI/core/DialogFrame.h"

namespace {

// One button of the row under the editor panel: top and size are fixed, so only ALeft places it.
// At 8 and 60, with a width of 48, two buttons stand 4 pixels apart.
TbsSkinSpeedButton* ToolButton(TChatSendDialog* F, const char* AName, int ALeft, const char* ACaption)
{
    auto* b = new TbsSkinSpeedButton(F);
    b->SetName(AName);
    b->SetParent(F);
    b->SetBounds(ALeft, 188, 48, 24);
    b->SkinDataName = "toolbutton";
    b->SetSkinData(ModuleSkin1());
    b->SetFlat(true);
    b->SetCaption(ACaption);
    return b;
}

// F owns the panel whatever AParent is; the parent only decides where it shows. Size and alignment
// are left to the caller.
TbsSkinPanel* Panel(TChatSendDialog* F, TWinControl* AParent, const char* AName, const char* ASkinName)
{
    auto* p = new TbsSkinPanel(F);
    p->SetName(AName);
    p->SetParent(AParent);
    p->SetSkinDataName(ASkinName);
    p->SetSkinData(ModuleSkin1());
    p->SetCaption("");
    return p;
}

} // namespace

// Fills in the control pointers of F. The constructor relies on them as soon as this returns: it
// sets the editor's MaxLength, and FormCreate hides pnlFont. The handlers bound here hold F
// itself, which owns the controls they are bound to.
void BuildChatSendDialogLayout(TChatSendDialog* F, const char* AName, const char* ACaption, const char* APrompt,
                               const char* ASendCaption)
{
    TLayoutScope scope(F);
    NameWindow(*F, AName);
    F->SetCaption(ACaption);
    F->SetBorderStyle(TFormBorderStyle::bsDialog);
    // The bounds below are worked out for this size: the panel (8 + 323) and the send button (246
    // + 85) both end at 331, leaving 8 pixels at the right, and the panel ends at 182, 6 above the
    // button row.
    F->SetClientSize(339, 219);
    F->Position = TPosition::poScreenCenter;
    F->OnClose = [F](TObject* s, TCloseAction& a) { F->FormClose(s, a); };
    // The frame first: it makes the window again, and the editor posts its
    // ready event to the window it is first given.

    F->SKF = NewDialogFrame(F);

    F->Label1 = new TLabel(F);
    F->Label1->SetName("Label1");
    F->Label1->SetParent(F);
    F->Label1->SetBounds(8, 8, 320, 15);
    F->Label1->SetTransparent(true);
    F->Label1->SetCaption(APrompt);

    F->bsSkinPanel1 = Panel(F, F, "bsSkinPanel1", "panel");
    F->bsSkinPanel1->SetBounds(8, 28, 323, 154);
    // The strip takes 26 pixels from the panel's bottom and the editor fills the rest, so showing
    // or hiding pnlFont in btn2Click resizes the editor without any code for it.
    F->pnlFont = Panel(F, F->bsSkinPanel1, "pnlFont", "panel_font");
    F->pnlFont->SetHeight(26);
    F->pnlFont->SetAlign(TAlign::alBottom);
    F->frmFont = new TframeFont(F);
    F->frmFont->SetName("frmFont");
    F->frmFont->SetParent(F->pnlFont);
    F->frmFont->SetAlign(TAlign::alClient);
    F->htmlchtdt = new THtmlChatEdit(F);
    F->htmlchtdt->SetName("htmlchtdt");
    F->htmlchtdt->SetParent(F->bsSkinPanel1);
    F->htmlchtdt->SetAlign(TAlign::alClient);
    // The style to start with; EditorReady applies the strip's font later.
    F->htmlchtdt->FontStyle = "font:10pt 宋体; color:#000000";
    F->htmlchtdt->OnEnterChat = [F](TObject* s) { F->htmlchtdtEnterChat(s); };

    F->btn2 = ToolButton(F, "btn2", 8, "字体");
    F->btn2->OnClick = [F](TObject* s) { F->btn2Click(s); };
    F->btnEmotion = ToolButton(F, "btnEmotion", 60, "表情");
    F->btnEmotion->OnClick = [F](TObject* s) { F->btnEmotionClick(s); };
    // The press comes before the click, so EmotionPoint is set by the time btnEmotionClick opens
    // the picker there.
    F->btnEmotion->OnMouseDown = [F](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        F->btnEmotionMouseDown(s, b, sh, x, y);
    };
    F->btnOK = new TbsSkinButton(F);
    F->btnOK->SetName("btnOK");
    F->btnOK->SetParent(F);
    F->btnOK->SetBounds(246, 188, 85, 25);
    F->btnOK->SetSkinData(ModuleSkin1());
    F->btnOK->SetCaption(ASendCaption);
    F->btnOK->OnClick = [F](TObject* s) { F->btnOKClick(s); };

}
