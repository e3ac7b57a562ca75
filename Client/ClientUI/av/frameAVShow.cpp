/*
 * Shows one person's audio and video stream in a small skinned frame and moves it between idle,
 * waiting, showing and stopped. Start hands the connection to the AV control and arms a timer; the
 * control's first-picture event comes back as a posted message, and Dispatch then swaps the wait
 * picture for the control. If the timer runs out first, a no-video picture stands in until a
 * picture comes. A nonzero userID_ marks the frame as in use, and the click, timer and message
 * handlers test it before they act on the stream. Closing is posted too, because it can delete the
 * frame.
 */
#include "Client/ClientUI/av/frameAVShow.h"

#include "Client/ClientUI/core/APIUtils.h"

#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Timer.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "Client/ClientUI/av/AVDialogs.h"
#include "skin/controls/bsSkinExPanel.h"
#include "skin/controls/bsSkinGauge.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"

#include <cstdio>

namespace {

// Posted by the close button, so that the close is handled (and the frame
// released, by its owner or itself) only once the click is over.
constexpr win::UINT WM_AV_CLOSE = win::WM_USER + 124;
constexpr win::WPARAM SC_DRAGMOVE = 0xF009;

// A tool button in the room's "toolbutton" skin; its short captions ("拍",
// "礼") in the windows' font, which has the characters.
TbsSkinSpeedButton* ToolButton(TComponent* owner, TWinControl* parent, int x, int y, int w, int h,
                               const char* caption, const char* skin = "toolbutton")
{
    auto* b = new TbsSkinSpeedButton(owner);
    b->SetParent(parent);
    b->SkinDataName = skin;
    b->SetSkinData(ModuleSkin1());
    b->UseSkinFont = false;
    b->DefaultFont()->SetName("宋体");
    b->DefaultFont()->SetSize(9);
    b->SetBounds(x, y, w, h);
    b->SetCaption(caption);
    return b;
}

// A switch: its own group with all up allowed, so a click puts it down and
// the next one up, and it stays so when the mouse leaves.
void MakeSwitch(TbsSkinSpeedButton* b, int group)
{
    b->SetGroupIndex(group);
    b->AllowAllUp = true;
}

// The menu owns the new item and lists it after those already there, so the order of the calls is
// the order on screen. A caption of "-" makes a separator line.
TMenuItem* Item(TPopupMenu* menu, const std::string& caption)
{
    auto* i = new TMenuItem(menu);
    i->Caption = caption;
    menu->Items()->Add(i);
    return i;
}

} // namespace

// ---------------------------------------------------------------- frame

TframeAVShow::TframeAVShow(TComponent* AOwner) : TFrame(AOwner)
{
    // The layout comes first because the later steps use the controls it creates. The rest sets
    // the same idle look that Stop restores: control hidden, gift buttons disabled, tool buttons
    // hidden.
    BuildLayout();
    LoadPictures();
    avngn->SetVisible(false);
    btnGift1->SetEnabled(false);
    btnGift2->SetEnabled(false);
    ShowToolButtons(false);
}

// CloseVideo holds its own shared copy of the alive_ flag, so the false written here can still be
// read there after the frame's memory is gone.
TframeAVShow::~TframeAVShow()
{
    *alive_ = false;
    // The control stops its stream when it goes; a failure then has nobody to
    // tell. A control never made is not made now.
    if (avngn && avngn->ControlLoaded()) {
        try {
            avngn->Stop();
        } catch (const Exception&) {
        }
    }
}

void TframeAVShow::BuildLayout()
{
    SetBounds(0, 0, 190, 194);
    pnlVideo = new TbsSkinExPanel(this);
    pnlVideo->SetParent(this);
    pnlVideo->SetSkinDataName("expanel_av");
    pnlVideo->SetSkinData(ModuleSkin1());
    pnlVideo->SetShowCloseButton(false); // the frame's own close button serves
    pnlVideo->SetShowRollButton(false);
    pnlVideo->SetCaption("");
    pnlVideo->SetAlign(TAlign::alClient);

    pnlLine = new TbsSkinPanel(this);
    pnlLine->SetParent(pnlVideo);
    pnlLine->SetSkinDataName("panel");
    pnlLine->SetSkinData(ModuleSkin1());
    pnlLine->SetCaption("");
    pnlLine->SetAlign(TAlign::alBottom);
    pnlLine->SetHeight(22);
    lbName = new TLabel(this);
    lbName->SetParent(pnlLine);
    lbName->SetBounds(4, 4, 100, 14);
    lbName->SetTransparent(true);
    btnGift1 = ToolButton(this, pnlLine, 110, 3, 27, 16, "礼");
    btnGift2 = ToolButton(this, pnlLine, 137, 3, 12, 16, "");
    btnVideoRecvMenu = ToolButton(this, pnlLine, 160, 3, 22, 16, "...");

    // The three pictures and the AV control all fill the same client area of pnlVideo, so
    // visibility decides which of them is seen. Code that shows one of them has to hide the
    // others.
    imgVideoBack = new TImage(this);
    imgVideoBack->SetParent(pnlVideo);
    imgVideoBack->SetAlign(TAlign::alClient);
    imgVideoBack->SetStretch(true);
    imgFlash = new TImage(this);
    imgFlash->SetParent(pnlVideo);
    imgFlash->SetAlign(TAlign::alClient);
    imgFlash->SetStretch(true);
    imgFlash->SetVisible(false);
    imgNoVideo = new TImage(this);
    imgNoVideo->SetParent(pnlVideo);
    imgNoVideo->SetAlign(TAlign::alClient);
    imgNoVideo->SetStretch(true);
    imgNoVideo->SetVisible(false);
    // Created switched off: only Start arms it, and NoVideoWaitOver switches it off at its first
    // tick, so a repeating timer serves as a single wait.
    tmrNoVideo_ = new TTimer(this);
    tmrNoVideo_->SetEnabled(false);
    tmrNoVideo_->SetOnTimer([this](TObject*) { NoVideoWaitOver(); });
    avngn = new TAVEngine(this);
    avngn->SetParent(pnlVideo);
    avngn->SetAlign(TAlign::alClient);

    btnZoomIn = ToolButton(this, pnlVideo, 2, 1, 20, 20, "");
    btnVideoSwitch = ToolButton(this, pnlVideo, 24, 1, 20, 20, "");
    btnAudioSwitch = ToolButton(this, pnlVideo, 46, 1, 20, 20, "");
    btnCaptureVideo = ToolButton(this, pnlVideo, 68, 1, 20, 20, "拍");
    // The group numbers must differ. In a shared group, pressing one switch would release the
    // other, and sound and video could not be off together.
    MakeSwitch(btnVideoSwitch, 1);
    MakeSwitch(btnAudioSwitch, 2);
    GaugeVolume = new TbsSkinGauge(this);
    GaugeVolume->SetParent(pnlVideo);
    GaugeVolume->SetBounds(92, 6, 62, 10);
    GaugeVolume->SetMinValue(0);
    GaugeVolume->SetMaxValue(300);
    // The left edge is 190 - 18 = 172, so the 16 wide button ends at 188, two pixels inside the
    // frame's initial width of 190. The right anchor keeps that gap when the panel is resized.
    btnCloseVideo = ToolButton(this, pnlVideo, 190 - 18, 3, 16, 16, "", "toolbutton_close");
    btnCloseVideo->SetAnchors(TAnchors(akTop | akRight));
    btnCloseVideo->Hint = "关闭";
    btnCloseVideo->ShowHint = true;
    btnCloseVideo->SetVisible(false);
    // buttonImages_ stays null when there is no data module; SetAudioSwitchDown relies on that to
    // know whether it may change the picture.
    if (gResModule) {
        buttonImages_ = std::make_unique<TbsImageListRef>(gResModule->imgLstControl);
        const struct {
            TbsSkinSpeedButton* button;
            int image;
        } pictures[] = {{btnZoomIn, kImgUp},       {btnVideoSwitch, kImgCamera}, {btnAudioSwitch, kImgSound},
                        {btnCloseVideo, kImgClose}, {btnGift2, kImgDown}};
        for (const auto& p : pictures) {
            p.button->ImageList = buttonImages_.get();
            p.button->SetImageIndex(p.image);
        }
    } else {
        // Without the data module's pictures the buttons say what they are.
        btnZoomIn->SetCaption("+");
        btnVideoSwitch->SetCaption("V");
        btnAudioSwitch->SetCaption("A");
        btnCloseVideo->SetCaption("x");
        btnGift2->SetCaption("v");
    }

    popMenu = new TbsSkinPopupMenu(this);
    popMenu->SkinData = ModuleSkin1();
    miChat = Item(popMenu, "选中聊天");
    miGift = Item(popMenu, "选中赠送");
    miCancelMic = Item(popMenu, "取消主持");
    Item(popMenu, "-");
    miFindUser = Item(popMenu, "用户定位");
    popMenu->OnPopup = [this](TObject*) { popMenuPopup(); };
    // The menu handlers read userID_ and nickName_ when clicked, not when the menu is built, so
    // they follow each Start and Rename without being set again.
    miChat->OnClick = [this](TObject*) { if (OnSelectUserToChat) OnSelectUserToChat(userID_, nickName_); };
    miGift->OnClick = [this](TObject*) { if (OnSelectUserToGift) OnSelectUserToGift(userID_, nickName_); };
    miCancelMic->OnClick = [this](TObject*) { if (OnCancelMic) OnCancelMic(userID_, nickName_); };
    miFindUser->OnClick = [this](TObject*) { if (OnFindUserInUserList) OnFindUserInUserList(userID_, nickName_); };

    avngn->OnVideoOut = [this](TObject*) {
        // Deferred: the swap waits until the control's event has returned.
        if (HandleAllocated())
            win::PostMessage(Handle(), WM_AV_VIDEOOUT, 0, 0);
    };
    avngn->OnVolumeOut = [this](TObject*, uint32_t& v) { GaugeVolume->SetValue(int32_t(v)); };
    btnAudioSwitch->OnClick = [this](TObject*) { btnAudioSwitchClick(); };
    btnVideoSwitch->OnClick = [this](TObject*) { btnVideoSwitchClick(); };
    btnZoomIn->OnClick = [this](TObject*) { btnZoomInClick(); };
    btnCaptureVideo->OnClick = [this](TObject*) { btnCaptureVideoClick(); };
    btnCloseVideo->OnClick = [this](TObject*) { btnCloseVideoClick(); };
    btnGift1->OnClick = [this](TObject*) { if (OnGiveGift) OnGiveGift(userID_); };
    btnGift2->OnClick = [this](TObject*) {
        // Passes the button's lower right corner in screen coordinates, so the handler can place a
        // window there without knowing the frame's layout.
        if (OnSelectGift)
            OnSelectGift(btnGift2->ClientToScreen({btnGift2->GetWidth(), btnGift2->GetHeight()}));
    };
    btnVideoRecvMenu->OnClick = [this](TObject*) {
        // An idle frame has no user for the menu items to act on, so the menu does not open.
        if (userID_ == 0)
            return;
        win::POINT p{};
        win::GetCursorPos(&p);
        popMenu->Popup(p.x, p.y);
    };
    // These controls cover most of the frame's surface and would otherwise take the mouse press
    // themselves; sharing one handler lets a floating frame be dragged by them.
    for (TControl* c : std::initializer_list<TControl*>{this, pnlVideo, lbName, pnlLine, GaugeVolume})
        c->OnMouseDown = [this, c](TObject*, TMouseButton b, TShiftState s, int x, int y) { DoMouseDown(c, b, s, x, y); };
}

void TframeAVShow::LoadPictures()
{
    // A missing resource library leaves the placeholders empty.
    if (!gResDLL)
        return;
    for (auto [image, name] : {std::pair{imgVideoBack, "gifVideoBack"}, std::pair{imgFlash, "gifVideoWait"},
                               std::pair{imgNoVideo, "gifVideoNone"}}) {
        // Each picture has its own try, so one that fails to load does not keep the remaining ones
        // from loading. NoVideoWaitOver later checks whether the no-video picture has a width.
        try {
            if (auto gif = gResDLL->GetResStream(name, "GIF")) {
                image->Picture()->LoadFromStream(*gif);
                image->SetAnimate(true);
            }
        } catch (const Exception&) {
        }
    }
}

void TframeAVShow::ShowToolButtons(bool AVisible)
{
    // The close button is left out on purpose of this list: its visibility depends on
    // MakeFloating, not on whether a stream runs.
    for (TControl* c : std::initializer_list<TControl*>{btnZoomIn, btnVideoSwitch, btnAudioSwitch, btnCaptureVideo,
                                                        GaugeVolume})
        c->SetVisible(AVisible);
}

void TframeAVShow::MakeFloating()
{
    floating_ = true;
    btnCloseVideo->SetVisible(true);
}

void TframeAVShow::DoMouseDown(TControl*, TMouseButton AButton, TShiftState AShift, int X, int Y)
{
    if (!floating_ || AButton != TMouseButton::mbLeft)
        return;
    // The shift state must be exactly the left button, so holding Shift or Ctrl rules the strip
    // out. In a frame 190 wide, a press at (50, 10) counts as in the strip, while one at (50, 20)
    // does not.
    const bool inStrip = AShift == ssLeft && X > 0 && X < GetWidth() && Y > 0 && Y < 20;
    // The press has given the mouse capture to the clicked control. It must be released first, or
    // the window's own move loop would not receive the mouse.
    win::ReleaseCapture();
    win::SendMessage(Handle(), win::WM_SYSCOMMAND, inStrip ? SC_DRAGMOVE : 0, 0);
}

void TframeAVShow::Start(bool ALocal, int32_t AUserID, const std::string& ANickName, int16_t AMicKind,
                         const std::u16string& AServerIP, uint16_t APort, uint64_t AParam, uint8_t ALocal2)
{
    ShowToolButtons(true);
    userID_ = AUserID;
    nickName_ = ANickName;
    micKind_ = AMicKind;
    showing_ = false;
    lbName->SetCaption(ANickName);
    avngn->PatternCaption = std::to_string(AUserID) + "\n" + ANickName;
    avngn->SetParamA(2500);
    avngn->SetParamB(2500);
    avngn->Start(AServerIP, APort, AParam, ALocal2);
    imgFlash->SetVisible(true);
    imgVideoBack->SetVisible(false);
    // Ends any wait left from an earlier Start and hides its no-video picture, so the timer
    // enabled below counts a full NoVideoWaitMs for this stream.
    EndNoVideoWait();
    tmrNoVideo_->SetInterval(NoVideoWaitMs);
    tmrNoVideo_->SetEnabled(true);
    // audioOn_ and the switch are set as opposites, since the switch is down while the sound is
    // off. With ALocal the stream starts silent; otherwise it starts with sound.
    if (ALocal) {
        audioOn_ = false;
        videoOn_ = true;
        avngn->EnableAudio(0);
        SetAudioSwitchDown(true);
    } else {
        audioOn_ = true;
        videoOn_ = true;
        avngn->EnableAudio(1);
        SetAudioSwitchDown(false);
    }
    btnAudioSwitch->Invalidate();
    btnGift1->SetEnabled(true);
    btnGift2->SetEnabled(true);
}

void TframeAVShow::Stop()
{
    ShowToolButtons(false);
    // Cleared before the control is stopped, so a picture message or timer tick that arrives late
    // finds the frame idle and changes nothing.
    userID_ = 0;
    micKind_ = -1;
    showing_ = false;
    avngn->SetVisible(false);
    avngn->Stop();
    nickName_.clear();
    lbName->SetCaption("");
    EndNoVideoWait();
    imgVideoBack->SetVisible(true);
    imgFlash->SetVisible(false);
    btnGift1->SetEnabled(false);
    btnGift2->SetEnabled(false);
    SetAudioSwitchDown(true);
    btnAudioSwitch->Invalidate();
}

void TframeAVShow::Dispatch(TMessage& message)
{
    if (message.Msg == WM_AV_VIDEOOUT) {
        // A first picture announced before a Stop has nothing left to show.
        if (userID_ != 0 && !showing_) {
            // Set before the swap and kept until the next Start, Stop or deletion, so further
            // picture messages for the same stream are ignored.
            showing_ = true;
            EndNoVideoWait();
            imgVideoBack->SetVisible(false);
            imgFlash->SetVisible(false);
            // The video may have been switched off during the wait. Then videoOn_ is false, the
            // control stays hidden and the back picture is shown in its place.
            ShowControl(videoOn_);
            imgVideoBack->SetVisible(!videoOn_);
        }
        return;
    }
    if (message.Msg == WM_AV_CLOSE) {
        CloseVideo(); // may free the frame: nothing may touch it after this
        return;
    }
    TFrame::Dispatch(message);
}

// Down while the sound is off, and then showing the muted speaker.
void TframeAVShow::SetAudioSwitchDown(bool ADown)
{
    btnAudioSwitch->SetDown(ADown);
    if (buttonImages_)
        btnAudioSwitch->SetImageIndex(ADown ? kImgMute : kImgSound);
}

void TframeAVShow::btnAudioSwitchClick()
{
    if (userID_ == 0)
        return;
    // The flag flips first, and the button and the control both follow it. With the sound on, a
    // click gives audioOn_ false, the switch down and EnableAudio(0).
    audioOn_ = !audioOn_;
    SetAudioSwitchDown(!audioOn_);
    avngn->EnableAudio(audioOn_ ? 1 : 0);
}

void TframeAVShow::btnVideoSwitchClick()
{
    if (userID_ == 0)
        return;
    videoOn_ = !videoOn_;
    btnVideoSwitch->SetDown(!videoOn_);
    avngn->EnableVideo(videoOn_ ? 1 : 0);
    // Using the switch ends the wait whichever way it goes, so the timer cannot later put the
    // no-video picture over the user's choice. showing_ is left alone, so a first picture that
    // comes afterwards still passes through Dispatch and obeys videoOn_.
    EndNoVideoWait();
    imgFlash->SetVisible(false);
    imgVideoBack->SetVisible(!videoOn_);
    ShowControl(videoOn_);
}

void TframeAVShow::EndNoVideoWait()
{
    tmrNoVideo_->SetEnabled(false);
    imgNoVideo->SetVisible(false);
}

void TframeAVShow::NoVideoWaitOver()
{
    tmrNoVideo_->SetEnabled(false);
    // The first picture may still come: WM_AV_VIDEOOUT then shows it.
    if (userID_ == 0 || showing_)
        return;
    imgFlash->SetVisible(false);
    // Without its picture the frame shows the back picture ("暂无视频").
    const bool drawn = imgNoVideo->Picture()->GetWidth() > 0;
    imgNoVideo->SetVisible(drawn);
    imgVideoBack->SetVisible(!drawn);
}

void TframeAVShow::ShowControl(bool AVisible)
{
    avngn->SetVisible(AVisible);
    // Its window is made when first shown; the tool buttons stay above it.
    if (AVisible)
        avngn->SendToBack();
}

void TframeAVShow::btnZoomInClick()
{
    // While a placeholder is shown, the control is hidden and there is no picture to zoom.
    if (avngn->GetVisible())
        avngn->Zoom();
}

void TframeAVShow::btnCaptureVideoClick()
{
    // In the user's own folder (the program folder is shared and only read),
    // never through a link.
    const std::string folder = UserCaptureFolder(gLoginAccount);
    // An empty folder name means there is nowhere to save, so no number is used up and no handler
    // is called.
    if (folder.empty())
        return;
    if (!win::DirectoryExists(folder))
        win::CreateDir(folder); // one level; a missing user folder makes the save fail
    auto pathOf = [&] {
        char number[16];
        // The precision pads the index to at least three digits: user 1234 with index 7 gives
        // 1234007.bmp. From 1000 on the number simply grows longer, and 16 bytes hold any 32-bit
        // int.
        std::snprintf(number, sizeof number, "%.3d", captureIndex_);
        return folder + "\\" + std::to_string(userID_) + number + ".bmp";
    };
    // The index counts up before use, so a new frame begins at 001. It lives in the frame and
    // restarts with a new one, so the loop below steps past files already in the folder instead of
    // overwriting them.
    ++captureIndex_;
    std::string path = pathOf();
    while (win::FileExists(path)) {
        ++captureIndex_;
        path = pathOf();
    }
    // The save runs whether or not a handler is set; the handler hears of the path only after the
    // save has succeeded.
    if (avngn->SaveSnapshot(win::AnsiToWide(path)) && OnCaptureVideo)
        OnCaptureVideo(path);
}

void TframeAVShow::btnCloseVideoClick() { win::PostMessage(Handle(), WM_AV_CLOSE, 0, 0); }

void TframeAVShow::CloseVideo()
{
    // Both values are copied to locals because the handler may call Stop, which clears userID_, or
    // delete the frame, after which no member may be read.
    const int32_t shown = userID_;
    const std::shared_ptr<bool> alive = alive_;
    if (OnCloseVideo)
        OnCloseVideo(shown);
    // The owner's handler may have released the frame already; then it is
    // not released twice.
    if (!*alive || shown == 0)
        return;
    // Reached when the frame still exists and had a user on entry, even if the handler has already
    // stopped it. An idle frame is kept. Because the frame deletes itself here, it must have been
    // created with new.
    Stop();
    delete this;
}

// Decided when the menu opens, because micKind_ is only known after Start, long after BuildLayout
// made the items.
void TframeAVShow::popMenuPopup()
{
    // Once hidden it stays hidden for this frame.
    if (micKind_ != 1)
        miCancelMic->Visible = false;
}

void TframeAVShow::Rename(const std::string& ANickName)
{
    // The menu handlers pass this member on, so it has to change together with the label, or they
    // would report the old name.
    nickName_ = ANickName;
    lbName->SetCaption(ANickName);
}
