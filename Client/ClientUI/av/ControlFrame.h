#pragma once
// The room's control frame (187 x 85, lower left of the room window): the
// microphone request button with its menu, and the buttons the room window
// binds (video setup, own private mic, room management). A request from the
// menu reaches the room through OnMicRequest; an unset event does nothing.

#include <cstdint>
#include <functional>

#include "platform/components/Form.h"

class TbsSkinButton;
class TbsSkinPopupMenu;
class TMenuItem;

// The mic kinds of the request menu: 0 off, 1 public, 2 private for all,
// 3 private for VIP members, 4 private by consent.
using TMicRequestEvent = std::function<void(int16_t AKind)>;

class TframeControl : public TFrame {
public:
    explicit TframeControl(TComponent* AOwner);
    const char* ClassName() const override { return "TframeControl"; }

    void btnAddMicClick();
    TMicRequestEvent OnMicRequest;

    TbsSkinButton* btnAudioset;
    TbsSkinButton* btnVideoSet;
    TbsSkinButton* btnAddMic;
    TbsSkinButton* btnPersonMicmanager;
    TbsSkinButton* btnRoomManager;
    TbsSkinPopupMenu* bsSkinPopupMenu1;
    TMenuItem* N1;   // "公麦"
    TMenuItem* N2;   // "私麦(所有人可连)"
    TMenuItem* VIP1; // "私麦(VIP可连)"
    TMenuItem* N3;   // "私麦(需我同意可连)"
    TMenuItem* N4;   // "下麦"
};
