#pragma once
// The video frame of one mic holder: the AV control with its placeholder
// pictures, a toolbar (zoom, video and audio switches, snapshot, volume), a
// line with the holder's name and gift buttons, and a context menu.
//
// Idle (UserID 0, MicKind -1, back picture) -> Start -> starting (wait
// picture) -> showing (the AV control, after WM_AV_VIDEOOUT) -> Stop -> idle.
// A start that brings no picture within NoVideoWaitMs shows the no-video
// picture instead of the wait picture, until a first picture comes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Client/ClientUI/av/AVEngine.h"
#include "platform/components/Form.h"
#include "platform/components/CustomControl.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "platform/win/Messages.h"

class TImage;
class TbsSkinExPanel;
class TbsSkinPanel;
class TLabel;
class TPopupMenu;
class TbsSkinPopupMenu;
class TMenuItem;
class TbsSkinGauge;
class TbsImageListRef;
class TTimer;

// Posted by the frame to itself when the first picture arrived.
constexpr win::UINT WM_AV_VIDEOOUT = win::WM_USER + 123;

using TCallBack = std::function<void(int32_t AUserID)>;
using TOnCaptureVideo = std::function<void(const std::string& APath)>;
using TSelectAVUser = std::function<void(int32_t AUserID, const std::string& ANickName)>;
using TClickEvent = std::function<void(win::POINT APoint)>;

class TframeAVShow : public TFrame {
public:
    explicit TframeAVShow(TComponent* AOwner);
    ~TframeAVShow() override;
    const char* ClassName() const override { return "TframeAVShow"; }

    void ShowToolButtons(bool AVisible);
    void MakeFloating();
    void Start(bool ALocal, int32_t AUserID, const std::string& ANickName, int16_t AMicKind,
               const std::u16string& AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal2);
    void Stop();
    // A new name for the holder shown: the name label and the kept nickname.
    void Rename(const std::string& ANickName);

    TCallBack OnCloseVideo;
    TOnCaptureVideo OnCaptureVideo;
    TSelectAVUser OnSelectUserToChat;
    TSelectAVUser OnSelectUserToGift;
    TSelectAVUser OnFindUserInUserList;
    TSelectAVUser OnCancelMic;
    TCallBack OnGiveGift;
    TClickEvent OnSelectGift;
    // How long a started stream may bring no picture before the frame says
    // that none is coming (a holder without a camera, or who sends none). A
    // relayed stream's first picture comes within a second or two.
    win::UINT NoVideoWaitMs = 6000;

    int32_t UserID() const { return userID_; }
    const std::string& NickName() const { return nickName_; }
    int16_t MicKind() const { return micKind_; }
    bool AudioOn() const { return audioOn_; }
    bool VideoOn() const { return videoOn_; }

    // The tool buttons lie on the panel's caption strip, above the picture
    // area, so the AV control's window never covers them.
    TbsSkinExPanel* pnlVideo;
    TImage* imgVideoBack;
    TImage* imgFlash;
    TImage* imgNoVideo; // "对方没有视频": the wait ran out without a picture
    TAVEngine* avngn;
    TbsSkinSpeedButton* btnCloseVideo;
    TbsSkinSpeedButton* btnZoomIn;
    // The two switches toggle: down while their part of the stream is off.
    TbsSkinSpeedButton* btnVideoSwitch;
    TbsSkinSpeedButton* btnAudioSwitch;
    TbsSkinSpeedButton* btnCaptureVideo;
    TbsSkinGauge* GaugeVolume;
    TbsSkinPanel* pnlLine;
    TLabel* lbName;
    TbsSkinSpeedButton* btnGift1;
    TbsSkinSpeedButton* btnGift2;
    TbsSkinSpeedButton* btnVideoRecvMenu;
    TbsSkinPopupMenu* popMenu;
    TMenuItem* miChat;
    TMenuItem* miGift;
    TMenuItem* miCancelMic;
    TMenuItem* miFindUser;

    void Dispatch(TMessage& message) override;

private:
    void LoadPictures();
    void ShowControl(bool AVisible);
    // Stops the no-video timer and hides its picture: a picture came, or the wait no longer applies.
    void EndNoVideoWait();
    void NoVideoWaitOver();
    void BuildLayout();
    void DoMouseDown(TControl* AControl, TMouseButton AButton, TShiftState AShift, int X, int Y);
    void SetAudioSwitchDown(bool ADown);
    void btnAudioSwitchClick();
    void btnVideoSwitchClick();
    void btnZoomInClick();
    void btnCaptureVideoClick();
    void btnCloseVideoClick();
    void CloseVideo();
    void popMenuPopup();

    int32_t userID_ = 0;
    std::string nickName_;
    int16_t micKind_ = -1;
    bool audioOn_ = false;
    bool videoOn_ = false;
    int captureIndex_ = 0;
    bool floating_ = false;
    bool showing_ = false; // the AV control shows the stream
    TTimer* tmrNoVideo_ = nullptr;
    // Cleared by the destructor: a handler that released the frame is noticed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The room's small button pictures, as the tool buttons draw them.
    std::unique_ptr<TbsImageListRef> buttonImages_;
};
