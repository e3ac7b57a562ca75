#pragma once
// The room's conversation with the service, without a window: the send rules
// every line of the user passes before it reaches the engine, in one place.
//
// A typed line is checked, in this order:
//   1. the own user is chat-banned in this room;
//   2. a guest (role 1 or below) waits 10 s after entering;
//   3. 300 ms at least between two lines;
//   4. at most kMaxLineBytes bytes, as the input counts them;
//   then the pace counts the line as said, and
//   5. a chat target must be chosen;
//   6. an empty line goes nowhere (the chat frame offers quick phrases).
// Coloured words and automatic answers skip the rules and the echo.
//
// Ticks are the program's clock (win::GetTickCount); differences are taken in
// 32-bit arithmetic so the tick count's wrap is harmless, and a last-send tick
// of 0 means nothing was sent yet.

#include "libs/sdk/ClientEngine.h"

#include <cstdint>
#include <functional>
#include <string>

// What the session needs of the engine: the own record and the send.
class IChatSender {
public:
    virtual ~IChatSender() = default;
    // The own user's record; nullptr while there is no engine.
    virtual const sdk::TMyUserRec* MyInfo() = 0;
    virtual void SendChat(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                          const std::string& AHtml) = 0;
};

// The engine as the session's sender; the engine may be made again, so it is
// asked for at each call (nullptr: none).
class TEngineChatSender : public IChatSender {
public:
    explicit TEngineChatSender(std::function<sdk::IClientEngine*()> AEngine) : engine_(std::move(AEngine)) {}
    const sdk::TMyUserRec* MyInfo() override;
    void SendChat(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                  const std::string& AHtml) override;

private:
    std::function<sdk::IClientEngine*()> engine_;
};

// One line for the room: where it goes and its chat wire text.
struct TChatLine {
    int32_t UserIDTo = 0; // 0 everyone; below 0 no target chosen
    std::string NickNameTo;
    bool Whisper = false;
    std::string Html;   // the chat wire text
    int32_t Length = 0; // the input's length in bytes, as the input counts it
    bool ByEnter = false; // Enter in the input rather than the send button
    bool Bare = false;    // a coloured word: no rules, no echo
};

enum class TSendRefusal { None, NoEngine, ChatBanned, GuestWait, TooFast, TooLong, NoTarget, Empty };

struct TSendResult {
    TSendRefusal Refusal = TSendRefusal::None;
    std::string Reason;       // what the user is told; empty: nothing
    std::string BoxCaption;   // not empty: told in a message box with this caption
    bool Warning = false;     // the box's icon: warning rather than error
    bool Sent() const { return Refusal == TSendRefusal::None; }
};

class TRoomSession {
public:
    static constexpr int32_t kMaxLineBytes = 700;
    static constexpr uint32_t kGuestWaitMs = 10000;
    static constexpr uint32_t kMinSendGapMs = 300;

    explicit TRoomSession(IChatSender& ASender) : sender_(ASender) {}

    // The room was entered now (the guest's wait counts from here).
    void Entered();
    // A new window: nothing sent, nothing entered.
    void Reset();
    uint32_t EntryTick() const { return entryTick_; }

    // A line of the user through the rules; sent, or refused with its reason.
    // A refusal with a reason is raised to OnRefused as well.
    TSendResult TrySend(const TChatLine& ALine);
    // A line that skips the rules (an automatic answer, a coloured word); a
    // blank one is not sent.
    void SendUnchecked(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily, bool AIsAutoReply,
                       const std::string& AHtml);

    // What the window must show for a refused line.
    std::function<void(const TSendResult& AResult)> OnRefused;

private:
    TSendResult Refuse(TSendRefusal AWhy, std::string AReason, std::string ABoxCaption = {}, bool AWarning = false);

    IChatSender& sender_;
    uint32_t entryTick_ = 0;
    uint32_t lastSendTick_ = 0;
};
