/*
 * Runs a message dialog from building to sending, with what differs between dialogs read from
 * kind_ and the sending itself left to the derived class. The constructor builds the controls and
 * hooks the application's messages; the editor gets its font only in EditorReady, once its page
 * has loaded. After that a font choice passes through FontChanged to the editor, the shared
 * setting and the settings file, while btnOKClick checks the length before Send gets the text.
 */
#include "Client/ClientUI/room/ChatSendDialog.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/EmotionForm.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/IniFiles.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Screen.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinPanel.h"

TChatSendDialog::TChatSendDialog(TComponent* AOwner, const TKind& AKind) : TForm(AOwner), kind_(AKind)
{
    BuildChatSendDialogLayout(this, AKind.Name, AKind.Caption, AKind.Prompt, AKind.SendCaption);
    htmlchtdt->MaxLength = AKind.MaxLength;
    hook_ = Application->AddMessageHook([this](win::MSG& m) { return ApplicationEvents1Message(m); });
    FormCreate(this);
}

TChatSendDialog::~TChatSendDialog()
{
    // The hook and the emotion picker's callback both hold this pointer, so both are dropped
    // before the dialog goes.
    Application->RemoveMessageHook(hook_);
    if (frmEmotion) frmEmotion->OnSelectEmotion = nullptr;
}

void TChatSendDialog::FormCreate(TObject*)
{
    // Binding after the layout has made the editor is early enough, because the editor posts its
    // ready event rather than raising it at once.
    htmlchtdt->OnNavigateComplete2 = [this](TObject* s) { EditorReady(s); };
    pnlFont->SetVisible(false);
}

void TChatSendDialog::EditorReady(TObject*)
{
    htmlchtdt->Clear();
    frmFont->LoadFontString(*kind_.FontString);
    // Bound after the load, so that first filling the strip does not come back through
    // FontChanged.
    frmFont->OnFontChange = [this](TFont* f, const std::string& s) { FontChanged(f, s); };
    if (kind_.FixedSize) frmFont->cmbFontSize->SetVisible(false);
    ApplyFont(frmFont->Font());
}

void TChatSendDialog::ApplyFont(TFont* AFont)
{
    if (!AFont) return;
    // A FixedSize of 12 gives 12 points whatever the strip holds; with 0, a strip size of 10 stays
    // 10.
    htmlchtdt->SetFont(AFont->GetStyle(), AFont->GetName(), kind_.FixedSize ? kind_.FixedSize : AFont->GetSize(),
                       AFont->GetColor());
}

void TChatSendDialog::btn2Click(TObject*) { pnlFont->SetVisible(!pnlFont->GetVisible()); }

void TChatSendDialog::btnEmotionMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    win::GetCursorPos(&EmotionPoint);
}

void TChatSendDialog::btnEmotionClick(TObject*)
{
    TfrmEmotion* picker = EnsureEmotionPicker();
    picker->OnSelectEmotion = [this](const std::string& f, const std::string&) { InsertEmotion(f); };
    picker->ShowAt(EmotionPoint);
}

void TChatSendDialog::InsertEmotion(const std::string& AFileName)
{
    htmlchtdt->InsertImage(gAppPath + "emotions\\", AFileName);
}

void TChatSendDialog::btnOKClick(TObject*)
{
    // Exactly MaxLength passes; one more shows the box and keeps the text.
    if (htmlchtdt->GetTextLength() > kind_.MaxLength) {
        MessageBox("您输入的字数超过最大字符限制！", kind_.BoxTitle, MB_OK | kind_.BoxIcon);
        return;
    }
    std::string text;
    htmlchtdt->PeekChatInfo(text);
    // What was not sent stays in the editor, to be sent again.
    if (!text.empty() && Send(text)) htmlchtdt->Clear();
}

void TChatSendDialog::FontChanged(TFont* AFont, const std::string& AFontString)
{
    ApplyFont(AFont);
    if (AFontString == *kind_.FontString) return;
    *kind_.FontString = AFontString;
    // Kept for the user only when the user has a settings file already.
    if (gConfigFile.empty() || !win::FileExists(gConfigFile)) return;
    try {
        TMemIniFile ini(gConfigFile);
        ini.WriteString("Font", kind_.ConfigKey, AFontString);
        ini.UpdateFile();
    } catch (const EIniFileException&) {
        // The setting stays for this session; the file keeps its old content.
    }
}

bool FilterChatEditMessage(THtmlChatEdit* AEdit, win::MSG& Msg)
{
    if (Msg.message != win::WM_RBUTTONDOWN && Msg.message != win::WM_KEYDOWN) return false;
    bool handled = false;
    try {
        // HandleAllocated comes first, so that Handle() is not asked of an editor without a
        // window; IsChild takes in the windows nested inside it.
        if (AEdit->HandleAllocated() && (Msg.hwnd == AEdit->Handle() || win::IsChild(AEdit->Handle(), Msg.hwnd)))
            AEdit->FilterMessage(Msg, handled);
    } catch (...) {
        // The filter may have set the flag before it threw.
        handled = false;
    }
    return handled;
}

bool TChatSendDialog::ApplicationEvents1Message(win::MSG& Msg) { return FilterChatEditMessage(htmlchtdt, Msg); }

void TChatSendDialog::FormClose(TObject*, TCloseAction& Action) { Action = TCloseAction::caHide; }
