#pragma once
// "赠言": a gift of the message kind (category 5, type 4) with a short
// message and a count, for one member. The count text stays between uses.

#include "platform/components/Form.h"
#include "platform/components/ListView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TDravik_HintWindow;
class TbsSkinButton;
class TbsSkinComboBox;
class TbsSkinEdit;
class TbsSkinForm;
class TbsSkinListView;
class TbsSkinScrollBar;
class TImageList;
class TLabel;

// True when the gift went out; the dialog stays open otherwise.
using TGiftMessageEvent =
    std::function<bool(int32_t AUserID, int32_t AGiftID, int32_t ACount, const std::string& AMessage)>;

class TfrmGiftAttachMessage : public TForm {
public:
    explicit TfrmGiftAttachMessage(TComponent* AOwner);
    ~TfrmGiftAttachMessage() override;
    const char* ClassName() const override { return "TfrmGiftAttachMessage"; }

    // Lists the message gifts of the catalogue with their pictures
    // (GiftItem\ + "%3d.bmp"; a gift without its file has no picture).
    void FormCreate();
    void SetUser(int32_t AUserID, const std::string& ANickName);
    void btnOKClick(TObject* Sender);
    // The selected gift on 0xF8E1B1: its picture at the icon place + (8, 2),
    // its caption in the label (2 pixels right) with an end ellipsis.
    void lvGiftAdvancedCustomDrawItem(TListView* Sender, TListItem* Item, TCustomDrawState State,
                                      TCustomDrawStage Stage, bool& DefaultDraw);
    // "%s,价格:%d币" over a gift, hidden elsewhere.
    void lvGiftMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ListViewMouseLeave(TObject* Sender);

    int32_t UserID = 0;
    TGiftMessageEvent OnSendGift;

    TLabel* lbUserTo = nullptr;
    TbsSkinEdit* edtMessage = nullptr;
    TbsSkinComboBox* cmbNum = nullptr;
    TbsSkinListView* lvGift = nullptr;
    TbsSkinScrollBar* bsSkinScrollBar1 = nullptr; // lvGift's, shown while its gifts overflow
    TDravik_HintWindow* HintWindow = nullptr;
    std::unique_ptr<TImageList> imgLst;
    TbsSkinButton* btnOK = nullptr;
    TbsSkinButton* btnCancel = nullptr;
    TbsSkinForm* SKF = nullptr;
};

// The quick-gift popup: the first four "simple" gifts as pictures with radio
// boxes and a count; OK makes them the catalogue's default gift and count.
// Radio boxes without a gift behind them are disabled.
class TfrmSimpleGift : public TForm {
public:
    explicit TfrmSimpleGift(TComponent* AOwner);
    ~TfrmSimpleGift() override;
    const char* ClassName() const override { return "TfrmSimpleGift"; }

    void FormShow(TObject* Sender);
    void ImageClick(int AIndex);
    void btnOKClick(TObject* Sender);

    std::unique_ptr<class TStringList> GiftIDs;
    class TImage* Images[4]{};
    class TbsSkinCheckRadioBox* Radios[4]{};
    TbsSkinComboBox* CbGiftNum = nullptr;
    TbsSkinButton* btnOK = nullptr;
    class TbsSkinSpeedButton* bsSkinSpeedButton1 = nullptr;
    std::unique_ptr<class TbsImageListRef> CloseImages; // the close button's picture

    // Esc closes it, as its close button and a click elsewhere do.
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

// The application's one quick-gift window (made by the main block).
extern TfrmSimpleGift* frmSimpleGift;
