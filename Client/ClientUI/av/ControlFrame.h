#pragma once
// The room's control frame (187 x 85, lower left of the room window): the
// microphone request button with its menu, the audio menu (modes, boost,
// recording source), a send volume with a mute button for the own
// microphone and a receive volume with a mute button for the speakers, and
// the buttons the room window binds (video setup, own private mic, room
// management). All mixer work goes through the frame's TAudioSet; a request
// from the menu reaches the room through OnMicRequest (unset: nothing).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/components/Form.h"

class TAudioSet;
class TbsImageListRef;
class TbsSkinButton;
class TbsSkinPanel;
class TbsSkinPopupMenu;
class TbsSkinSpeedButton;
class TbsSkinTrackBar;
class TMenuItem;

// The mic kinds of the request menu: 0 off, 1 public, 2 private for all,
// 3 private for VIP members, 4 private by consent.
using TMicRequestEvent = std::function<void(int16_t AKind)>;

class TframeControl : public TFrame {
public:
    explicit TframeControl(TComponent* AOwner);
    ~TframeControl() override;
    const char* ClassName() const override { return "TframeControl"; }

    void btnAddMicClick();
    void btnAudiosetClick();
    void popAudioSetPopup();
    void NMisucClick();
    void NKalaOKClick();
    void NSpeakClick();
    void NMicPhoneIncreaseClick();
    void SourceItemClick(TMenuItem* AItem);
    void sldVolumeSendChange();
    void sldVolumeReceChange();
    void btnVolumeSendClick();
    void btnVolumeReceClick();
    TMicRequestEvent OnMicRequest;

    TAudioSet& AudioSet() { return *audioSet_; }

    TbsSkinPanel* bsSkinPanel1;
    TbsSkinButton* btnAudioset;
    TbsSkinButton* btnVideoSet;
    TbsSkinButton* btnAddMic;
    TbsSkinButton* btnPersonMicmanager;
    TbsSkinButton* btnRoomManager;
    TbsSkinSpeedButton* btnVolumeSend;
    TbsSkinTrackBar* trdVolumeSend;
    TbsSkinSpeedButton* btnVolumeRece;
    TbsSkinTrackBar* trdVolumeRece;
    TbsSkinPopupMenu* bsSkinPopupMenu1;
    TMenuItem* N1;   // "公麦"
    TMenuItem* N2;   // "私麦(所有人可连)"
    TMenuItem* VIP1; // "私麦(VIP可连)"
    TMenuItem* N3;   // "私麦(需我同意可连)"
    TMenuItem* N4;   // "下麦"
    TbsSkinPopupMenu* popAudioSet;
    TMenuItem* NMisuc;            // "放歌"
    TMenuItem* NKalaOK;           // "卡拉OK"
    TMenuItem* NSpeak;            // "语音"
    TMenuItem* NMicPhoneIncrease; // "麦克加强"
    TMenuItem* NSelectSourceLine; // "音源", one item per recording source

private:
    std::unique_ptr<TAudioSet> audioSet_;
    // The data module's microphone and room-button pictures, as the buttons draw them.
    std::unique_ptr<TbsImageListRef> micImages_, controlImages_;
};
