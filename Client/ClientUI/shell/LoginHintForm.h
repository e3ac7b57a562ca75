#pragma once
// The progress window shown while a room is being entered. The hall shows it
// and has it watch the new room window; the room hides it once entered. When
// the room is not entered within 15 seconds the window says so, closes the
// room and hides. Hiding always enables its owner (the hall) again.
//
// A watched room window that goes away first is forgotten at once and the
// window hides, so the time-out never acts on a window that is gone.

#include "Client/ClientUI/core/RoomWindow.h"
#include "platform/components/Form.h"

#include <string>

class TImage;
class TLabel;
class TTimer;

inline constexpr unsigned kRoomEntryTimeoutMs = 15000;

class TfrmLoginHint : public TForm, public IRoomEntryHint {
public:
    explicit TfrmLoginHint(TComponent* AOwner);
    ~TfrmLoginHint() override;
    const char* ClassName() const override { return "TfrmLoginHint"; }

    // Shows the text and repaints at once.
    void SetHintText(const std::string& AText) override;
    void HideHint() override { Hide(); }
    // Remembers the room and starts the time-out.
    void WatchRoom(TCustomForm* ARoom);
    TCustomForm* WatchedRoom() const { return room_; }

    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void tmrTimeOverTimer(TObject* Sender);

    TImage* imgBack = nullptr;
    TLabel* Label1 = nullptr;
    TTimer* tmrTimeOver = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void ForgetRoom();
    TCustomForm* room_ = nullptr;
};

// Made by the hall on its first show (or first room), owned by it.
extern TfrmLoginHint* frmLoginHint;
