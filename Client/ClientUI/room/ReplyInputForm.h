#pragma once
// The one-phrase input "输入" of the phrase editor: a chat editor of up to
// 200 characters with emoticons. Execute gives the phrase as chat text
// without its font wrapper, empty when cancelled or too long.

#include <string>

#include "platform/components/Form.h"
#include "platform/win/Types.h"

class TLabel;
class THtmlChatEdit;
class TTimer;
class TbsSkinButton;
class TbsSkinForm;
class TbsSkinPanel;
class TbsSkinSpeedButton;

class TfrmReplyInput : public TForm {
public:
    explicit TfrmReplyInput(TComponent* AOwner);
    ~TfrmReplyInput() override;
    const char* ClassName() const override { return "TfrmReplyInput"; }

    static constexpr int kMaxLength = 200;

    void SetText(const std::string& AText);
    // Runs the dialog; AText is the phrase, or empty.
    void Execute(std::string& AText);
    // What Execute gives after the dialog ended with AResult.
    void TakeResult(int AResult, std::string& AText);
    const std::string& ExpandedHtml() const { return html_; }

    TLabel* lblTop = nullptr;
    TbsSkinSpeedButton* btnEmotion = nullptr;
    TbsSkinButton* btnConfirm = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinPanel* pnlMain = nullptr;
    THtmlChatEdit* hceInput = nullptr;
    TTimer* Timer1 = nullptr;
    TbsSkinForm* SKF = nullptr;
    win::POINT EmotionPoint{};

    void FormShow(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void hceInputEnterChat(TObject* Sender);
    void btnEmotionMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void btnEmotionClick(TObject* Sender);
    void InsertEmotion(const std::string& AFileName);
    bool ApplicationEvents1Message(win::MSG& Msg);

private:
    std::string html_;
    int hook_ = 0;
};

void BuildReplyInputLayout(TfrmReplyInput* F);
