#pragma once
// The small non-modal dialogs in which a member writes one formatted message
// (the horn, the room notice): a chat editor with a font strip and emoticons,
// and a send button. Each kind says its length limit, its font setting and
// its message box; the dialog stays open after sending and hides on close.

#include <functional>
#include <string>

#include "platform/components/Form.h"
#include "platform/win/Types.h"

class TFont;
class TLabel;
class THtmlChatEdit;
class TbsSkinButton;
class TbsSkinForm;
class TbsSkinPanel;
class TbsSkinSpeedButton;
class TframeFont;

// True when the text went out; text that did not stays for the user to send again.
using TSendTextEvent = std::function<bool(const std::string& AText)>;

class TChatSendDialog : public TForm {
public:
    ~TChatSendDialog() override;

    TLabel* Label1 = nullptr;
    TbsSkinPanel* bsSkinPanel1 = nullptr;
    THtmlChatEdit* htmlchtdt = nullptr;
    TbsSkinPanel* pnlFont = nullptr;
    TframeFont* frmFont = nullptr;
    TbsSkinSpeedButton* btn2 = nullptr;
    TbsSkinSpeedButton* btnEmotion = nullptr;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinForm* SKF = nullptr;

    win::POINT EmotionPoint{};

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void EditorReady(TObject* Sender);
    void btn2Click(TObject* Sender);
    void btnEmotionMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnEmotionClick(TObject* Sender);
    void InsertEmotion(const std::string& AFileName);
    void btnOKClick(TObject* Sender);
    void htmlchtdtEnterChat(TObject* Sender) { btnOKClick(Sender); }
    using TForm::FontChanged; // the control's own font notice stays reachable
    void FontChanged(TFont* AFont, const std::string& AFontString);
    bool ApplicationEvents1Message(win::MSG& Msg);

protected:
    struct TKind {
        const char* Name;        // form name
        const char* Caption;     // window caption
        const char* Prompt;      // Label1
        const char* SendCaption; // btnOK
        int MaxLength;
        std::string* FontString; // the application-wide font setting
        const char* ConfigKey;   // its key in section "Font" of the settings file
        int FixedSize;           // 0: the font strip's own size
        const char* BoxTitle;    // too long
        unsigned BoxIcon;
    };
    TChatSendDialog(TComponent* AOwner, const TKind& AKind);
    virtual bool Send(const std::string& AText) = 0;

private:
    void ApplyFont(TFont* AFont);
    TKind kind_;
    int hook_ = 0;
};

// A right press or key aimed inside AEdit goes to the editor's filter;
// true when the editor handled it. A failing filter handles nothing.
bool FilterChatEditMessage(THtmlChatEdit* AEdit, win::MSG& Msg);

// Builds the dialog's controls (ChatSendDialogLayout.cpp).
void BuildChatSendDialogLayout(TChatSendDialog* F, const char* AName, const char* ACaption, const char* APrompt,
                               const char* ASendCaption);
