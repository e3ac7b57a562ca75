#pragma once
// The emoticon picker: a small borderless stay-on-top window with one tab
// per emoticon group. A click on an emoticon reports it through
// OnSelectEmotion and closes the picker; losing the focus closes it too.
// One picker serves the whole program (frmEmotion), created by the hall at
// start or by the first user that finds it missing; each user re-points
// OnSelectEmotion to itself before ShowAt.

#include "Client/ClientUI/room/EmotionFrame.h"
#include "platform/components/Form.h"

#include <string>
#include <vector>

class TEmotionManager;
class TLabel;
class TbsSkinPageControl;
class TTabSheet;

class TfrmEmotion : public TForm {
public:
    TfrmEmotion(TComponent* AOwner, const std::string& APath, TEmotionManager* AManager);
    ~TfrmEmotion() override;
    const char* ClassName() const override { return "TfrmEmotion"; }

    TLabel* lb = nullptr;
    TbsSkinPageControl* pgTab = nullptr;
    std::vector<TTabSheet*> Sheets;
    std::vector<TframeEmotion*> Frames;

    std::string Path;
    TEmotionManager* Manager = nullptr;
    bool Loaded = false;
    int32_t EmotionID = 0;
    TSelectEmotionEvent OnSelectEmotion;

    void ShowAt(win::POINT APoint);
    void Dispatch(TMessage& message) override;

protected:
    void DoHide() override;
    void CreateParams(TCreateParams& params) override;

private:
    void LoadEmotions();
    void Pick(const std::string& AFileName, const std::string& AGroup);
};

// The one picker of the program (nullptr until created).
extern TfrmEmotion* frmEmotion;
// The picker, created with the program's emoticon folder and catalogue when
// missing.
TfrmEmotion* EnsureEmotionPicker();

// Builds the picker's controls (EmotionLayout.cpp).
void BuildEmotionFormLayout(TfrmEmotion& F);
