#pragma once
// What the hall needs of a room window, and the one place that makes room
// windows. The room window implements IRoomWindow; the program sets the
// factory once at start (RegisterRoomWindow of the room window). With no
// factory set no room window can be made, and the hall reports a missing
// component as for any room window that cannot be made.
//
// The room library's other program-wide windows and the hall's progress
// window are reached through here too, so that the hall never names the room
// library nor the room the hall.
//
// A room window is a form owned by the hall; it is found again among the
// screen's forms (a form that is an IRoomWindow counts as an open room) and
// closed through its form.

#include <cstdint>
#include <functional>
#include <string>

class TComponent;
class TCustomForm;
class TGiftStatistic;

// A closed room's gift tally, handed back to the hall.
using TMyGiftEvent = std::function<void(TGiftStatistic* AStatistic)>;
// The user's gold and points as a room learnt them (on entry, after a gift,
// an exchange): the hall shows the same figures.
using TMoneyEvent = std::function<void(int32_t AGold, int32_t APoints)>;
// The user's own account as the service now has it, learnt in one room (the
// profile dialog's change taken): the nickname, the face and the hash of the
// password that now signs in.
struct TOwnAccount {
    std::string NickName;
    int16_t FaceIndex = 0;
    std::string PasswordMD5;
    // The new password as typed, handed on once with the rename that confirmed
    // it so a remembered password can follow; empty otherwise.
    std::string Password;
};
using TAccountEvent = std::function<void(const TOwnAccount& AAccount)>;

class IRoomWindow {
public:
    virtual TCustomForm* RoomForm() = 0;
    // The room number of its login information (0 before EnterRoom).
    virtual int32_t RoomID() const = 0;
    // The account it entered with (0 before EnterRoom).
    virtual int32_t UserID() const = 0;
    virtual void SetOnMyGift(TMyGiftEvent AEvent) = 0;
    virtual void SetOnMoneyChanged(TMoneyEvent AEvent) = 0;
    virtual void SetOnAccountChanged(TAccountEvent AEvent) = 0;
    // What another room learnt, handed on by the hall: shown here (and the
    // password used for this room's next entries), not handed back.
    virtual void TakeAccount(const TOwnAccount& AAccount) = 0;
    // One room server (IPv4 address in network byte order), in list order.
    virtual void AddRoomServer(uint32_t AIP) = 0;
    // The interval of the room's reconnect timer.
    virtual void SetReconnectInterval(uint32_t AMs) = 0;
    virtual void EnterRoom(int32_t ARoomID, int32_t AUserID, const std::string& ARoomPassword,
                           const std::string& APasswordMD5, uint16_t APort, bool AHidden) = 0;

protected:
    ~IRoomWindow() = default;
};

// Makes a room window owned by AOwner; nullptr when it cannot be made.
using TRoomWindowFactory = std::function<IRoomWindow*(TComponent* AOwner)>;

void SetRoomWindowFactory(TRoomWindowFactory AFactory);
bool HasRoomWindowFactory();
// nullptr when no factory is set or the factory failed.
IRoomWindow* CreateRoomWindow(TComponent* AOwner);

// The room library's windows that outlive any one room, made by the hall and
// the main block. The room library sets them with the room window factory at
// start; one left unset is not made.
struct TRoomProgramWindows {
    // The one emoticon picker of the program (its pictures in AFolder), kept
    // to the end.
    std::function<void(const std::string& AFolder)> MakeEmotionPicker;
    // The application's one quick-gift window, owned by AOwner.
    std::function<void(TComponent* AOwner)> MakeSimpleGift;
    // A closed room's gift tally, shown in a window of its own owned by
    // AOwner; an empty tally shows nothing.
    std::function<void(TComponent* AOwner, TGiftStatistic* AStatistic)> ShowMyGift;
};

void SetRoomProgramWindows(TRoomProgramWindows AWindows);
const TRoomProgramWindows& RoomProgramWindows();

// The progress window shown while a room is being entered (the hall's): the
// room writes its steps into it and hides it once it is up or has failed.
class IRoomEntryHint {
public:
    virtual void SetHintText(const std::string& AText) = 0;
    virtual void HideHint() = 0;

protected:
    ~IRoomEntryHint() = default;
};

// The hint window while it exists (it sets itself), else nullptr.
IRoomEntryHint* RoomEntryHint();
void SetRoomEntryHint(IRoomEntryHint* AHint);
