/*
 * Runs one room connection between the engine, the member list and the view. The user's requests
 * are checked against rights and state_ and then go to the engine; the engine's news comes back
 * through the view sink, where the session updates its own records before it tells the view. Start
 * has to succeed and the login and servers have to be set before Connect. A lost connection gets a
 * new engine, which Reconnect enters with the same login, while Closed is final.
 */
#include "Client/ClientUI/room/RoomSession.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ClientEngineHelper.h"
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/Debug.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "Client/ClientUI/room/ChatText.h"
#include "Client/ClientUI/room/RoomInfoForm.h"
#include "Client/ClientUI/room/RoomParts.h"
#include "Client/ClientUI/room/UserMenu.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "libs/sdk/EntryRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The bound itself is outside: level 1009 does not count, 1010 does.
constexpr int16_t kVipAbove = 1009;

// Building a std::string from a null pointer is undefined, so a null text from the engine becomes
// an empty one.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The text cut to at most AMax bytes on a character boundary.
std::string Cut(std::string_view AText, size_t AMax)
{
    return std::string(AText.substr(0, sdk::AnsiCutLength(AText, AMax)));
}

// Replaces the first APlaceholder of ATemplate by AValue. The template is
// markup that may hold '%' of its own, so it is never given to a printf.
std::string FillFirst(std::string ATemplate, std::string_view APlaceholder, std::string_view AValue)
{
    const size_t at = ATemplate.find(APlaceholder);
    // A template without the placeholder comes back unchanged.
    if (at != std::string::npos)
        ATemplate.replace(at, APlaceholder.size(), AValue);
    return ATemplate;
}

// Turns a seal's key into the index of its picture, or -1 for no picture: a key of 0 or less, no
// seal list, an unknown key, or a seal without a picture index.
int32_t SealPicture(int32_t ASealKey)
{
    if (ASealKey <= 0 || !gSealList)
        return -1;
    // The picture is loaded before the record is looked up, because the index read below is the
    // one that stands after loading.
    if (gResModule)
        gSealList->LoadSealPng(ASealKey, gAppPath, gResModule->PngSeal);
    PSealRec rec = gSealList->FindSeal(ASealKey);
    return rec && rec->PngIndex >= 0 ? rec->PngIndex : -1;
}

} // namespace

// ---- the engine library ----

TLibraryEngineSource::TLibraryEngineSource() : helper_(std::make_unique<TClientEngineHelper>()) {}
// The engine is closed while helper_ still exists.
TLibraryEngineSource::~TLibraryEngineSource() { Close(); }

// Each call gives up the engine made before, so a pointer from an earlier call must not be used
// after this one, even when it returns nullptr.
sdk::IClientEngine* TLibraryEngineSource::Make()
{
    // CreateInstance shuts down and unloads what it held first.
    if (!helper_->CreateInstance())
        return nullptr;
    return *helper_->GetClientEngine();
}

void TLibraryEngineSource::Close() { helper_->CloseInstance(); }

// ---- rights ----

TRoomRights RoomRights(const sdk::TMyUserRec& AMe)
{
    // Works from the record alone. Role 49 with level 1010, for example, gives Vip,
    // MemberEmoticons, Notice and RoomSettings, but not Staff.
    TRoomRights r;
    r.Vip = AMe.Level > kVipAbove;
    r.MemberEmoticons = AMe.Role > 1 && AMe.Level > 100;
    r.Notice = AMe.Role >= 30;
    r.RoomSettings = AMe.Role >= 49;
    r.Staff = AMe.Role >= 235;
    // Two exact roles, not a threshold: role 240 is Staff and still does not see hidden members.
    r.SeesHidden = AMe.Role == 235 || AMe.Role == 255;
    r.PersonMicViewers = AMe.MicKind > 1;
    return r;
}

// ---- the session ----

TRoomSession::TRoomSession(IRoomEngineSource& AEngines, IRoomUserList& AMembers, IRoomSessionView& AView)
    : engines_(AEngines), members_(AMembers), view_(AView)
{
}

TRoomSession::~TRoomSession()
{
    // A closed engine delivers nothing more.
    engine_ = nullptr;
    // engine_ is already null here, so whatever is called back during the closing finds no engine
    // to use.
    engines_.Close();
}

bool TRoomSession::Start()
{
    engine_ = engines_.Make();
    if (!engine_)
        return false;
    // The sink is set before any Connect, so that the answer to the first entry already arrives
    // here.
    engine_->SetViewSink(this);
    return true;
}

void TRoomSession::AddServer(uint32_t AIP) { servers_.push_back(std::to_string(AIP)); }

void TRoomSession::Connect()
{
    // A closed session is never connected again; the window needs a new one.
    if (!engine_ || state_ == TRoomState::Closed)
        return;
    // Reconnecting is kept during the attempt: OnEnterRoom tells a return from a first entry by
    // it, OnEnterRoomFailed decides by it whether to go on, and Me() answers from the saved record
    // meanwhile.
    if (state_ != TRoomState::Reconnecting)
        state_ = TRoomState::Connecting;
    // A new connection may be left once again.
    leaveSent_ = false;
    // The list is built anew for each attempt, so repeated attempts do not pile up the same
    // servers.
    engine_->ClearServers();
    // Turns the text from AddServer back into the number. It is read as unsigned because addresses
    // use all 32 bits: "4294967295" would not fit a signed 32-bit value.
    for (const std::string& s : servers_)
        engine_->AddServer(static_cast<uint32_t>(std::strtoull(s.c_str(), nullptr, 10)));
    engine_->EnterRoom(login_.RoomID, login_.UserID, login_.RoomPassword.c_str(), login_.PasswordMD5.c_str(),
                       login_.RoomPort, login_.Hidden);
}

void TRoomSession::Reconnect()
{
    // A call that comes after the room was entered or closed does nothing.
    if (state_ == TRoomState::Reconnecting)
        Connect();
}

void TRoomSession::Leave()
{
    // Once per connection: a final disconnection leaves and then closes the
    // window, whose closing would leave again.
    if (leaveSent_ || !engine_)
        return;
    engine_->LeaveRoom();
    leaveSent_ = true;
}

void TRoomSession::Close()
{
    // Leaving comes first, while the connection still counts as open; with the state at Closed,
    // later news of an entry, a refusal or a disconnection is ignored. The engine itself is given
    // up only in the destructor.
    Leave();
    state_ = TRoomState::Closed;
    CloseFrames();
}

void TRoomSession::CloseFrames()
{
    // RemoveFloating erases the entry, so the first one is taken afresh each time instead of
    // walking the map with an iterator that would become invalid. It takes the id by value, which
    // therefore survives the erasing.
    while (!floating_.empty())
        RemoveFloating(floating_.begin()->first);
    for (int i = 0; i < kRoomFixedFrames; ++i)
        StopFrame(i);
    ownFrame_ = -1;
}

void TRoomSession::ResetRoom()
{
    // Frames go before the members, so the view is told of each closed video while the list still
    // has its members.
    CloseFrames();
    members_.ClearUsers();
}

// ---- the own user ----

const sdk::TMyUserRec* TRoomSession::Me() const
{
    // The engine made again for a reconnect knows nobody until it enters.
    if (state_ == TRoomState::Reconnecting && lastEntered_)
        return &*lastEntered_;
    // The record belongs to the engine, so it must not be kept across a reconnect, which replaces
    // the engine. The result is null without an engine, and callers have to allow for that.
    return engine_ ? engine_->GetMyInfo() : nullptr;
}
const sdk::TRoomInfoRec* TRoomSession::RoomInfo() const { return engine_ ? engine_->GetRoomInfo() : nullptr; }

std::optional<sdk::TRoomInfoRec> TRoomSession::RoomSettings() const
{
    const sdk::TRoomInfoRec* r = RoomInfo();
    if (!r)
        return std::nullopt;
    // A copy is changed, not the engine's record: a note that came after the entry, kept by
    // OnRoomNote, takes the place of the one in the record.
    sdk::TRoomInfoRec settings = *r;
    if (noteSinceEntry_)
        settings.Note.Set(*noteSinceEntry_);
    return settings;
}
const sdk::TRoomNoticesRec* TRoomSession::RoomNotices() const
{
    return engine_ ? engine_->GetRoomNotices() : nullptr;
}

int32_t TRoomSession::OwnID() const
{
    const sdk::TMyUserRec* me = Me();
    // Before the engine knows the user, the id of the login stands in, so comparisons with the own
    // id already work.
    return me ? me->UserID : login_.UserID;
}

int16_t TRoomSession::OwnRole() const
{
    const sdk::TMyUserRec* me = Me();
    return me ? me->Role : 0;
}

int16_t TRoomSession::OwnLevel() const
{
    const sdk::TMyUserRec* me = Me();
    return me ? me->Level : 0;
}

std::string TRoomSession::OwnNick() const
{
    // A name given to TakeAccount goes before the engine's record until the next entry clears it.
    if (takenName_)
        return takenName_->first;
    const sdk::TMyUserRec* me = Me();
    return me ? me->NickName.Get() : std::string();
}

int16_t TRoomSession::OwnFace() const
{
    if (takenName_)
        return takenName_->second;
    const sdk::TMyUserRec* me = Me();
    return me ? me->FaceIndex : int16_t(0);
}

TRoomRights TRoomSession::Rights() const
{
    const sdk::TMyUserRec* me = Me();
    return me ? RoomRights(*me) : TRoomRights{};
}

TUserMenuOwner TRoomSession::MenuOwner() const
{
    TUserMenuOwner o;
    o.UserID = OwnID();
    // Without a record, role and level keep their defaults; the id is filled in either case, since
    // OwnID falls back on the login.
    if (const sdk::TMyUserRec* me = Me()) {
        o.Role = me->Role;
        o.Level = me->Level;
    }
    if (const sdk::TRoomInfoRec* r = RoomInfo()) {
        o.MasterID = r->MasterID;
        o.Owner1ID = r->Owner1ID;
        o.Owner2ID = r->Owner2ID;
    }
    return o;
}

// ---- chat ----

TSendResult TRoomSession::Refuse(TSendRefusal AWhy, std::string AReason, std::string ABoxCaption, bool AWarning)
{
    TSendResult r{AWhy, std::move(AReason), std::move(ABoxCaption), AWarning};
    // An empty reason makes a silent refusal: the caller learns it from the result, but the view
    // shows nothing.
    if (!r.Reason.empty())
        view_.SendRefused(r);
    return r;
}

// The first check that fails decides what the user is told, so their order matters: ban, guest
// wait, sending too fast, length, connection, target, empty text. A refusal leaves the engine
// untouched.
TSendResult TRoomSession::TrySend(const TChatLine& ALine)
{
    // A line given the engine while the room is away would be dropped, or
    // sent unasked once it is back: it stays in the input, and the pane says why.
    const auto offline = [this] {
        return Refuse(TSendRefusal::Offline, "与房间服务器的连接已断开，消息没有发出。");
    };
    // A bare line skips the checks for ban, guest wait, speed and length, and does not count for
    // the gap between typed lines.
    if (ALine.Bare) {
        if (ALine.Html.empty())
            return Refuse(TSendRefusal::Empty, "");
        if (engine_ && state_ != TRoomState::Entered)
            return offline();
        SendUnchecked(ALine.UserIDTo, ALine.NickNameTo, false, false, ALine.Html);
        return {};
    }
    const sdk::TMyUserRec* me = Me();
    if (!me)
        return Refuse(TSendRefusal::NoEngine, "");
    const uint32_t now = win::GetTickCount();
    if (me->ChatBanned != 0)
        return Refuse(TSendRefusal::ChatBanned, "您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    // The unsigned difference stays right when the tick count wraps around: entered at 4294967000
    // and now at 704 gives 1000 ms. The wait starts anew with every entry, a reconnect included.
    if (me->Role <= 1 && static_cast<uint32_t>(now - entryTick_) < kGuestWaitMs)
        return Refuse(TSendRefusal::GuestWait, "游客进房间十秒后才能发言!");
    // 0 means that no line was tried yet, so the first one is never too fast.
    if (lastSendTick_ != 0 && static_cast<uint32_t>(now - lastSendTick_) < kMinSendGapMs)
        return Refuse(TSendRefusal::TooFast, "对不起，您说话太快了，请坐下来休息会！");
    // Enter has always said so in a warning, the send button in an error box.
    if (ALine.Length > kMaxLineBytes)
        return Refuse(TSendRefusal::TooLong, "您输入的字数超过最大字符限制！", ALine.ByEnter ? "提示" : "错误",
                      ALine.ByEnter);
    // An empty line is not reported as offline; it goes on to the refusals below.
    if (state_ != TRoomState::Entered && !ALine.Html.empty())
        return offline();
    // A tick of exactly 0 is stored as 1, because 0 stands for "none yet". It is set before the
    // last two checks, so a line refused for its target or for being empty also starts the gap.
    lastSendTick_ = now != 0 ? now : 1;
    if (ALine.UserIDTo < 0)
        return Refuse(TSendRefusal::NoTarget, "请选择聊天对象！");
    if (ALine.Html.empty())
        return Refuse(TSendRefusal::Empty, "");
    // Whispering needs a member as its target: with target 0 the flag is dropped and the line goes
    // out openly.
    SendUnchecked(ALine.UserIDTo, ALine.NickNameTo, ALine.Whisper && ALine.UserIDTo > 0, false, ALine.Html);
    return {};
}

bool TRoomSession::SendAutoReply(int32_t AUserIDTo, const std::string& ANickNameTo, const std::string& AHtml)
{
    if (!engine_ || AUserIDTo <= 0 || Trim(AHtml).empty())
        return false;
    // Asked last, so that a reply which could not go out anyway does not reach the limiter. The
    // time goes with the member's id, as the answer depends on both.
    if (!autoReplies_.Take(AUserIDTo, win::GetTickCount()))
        return false;
    // Automatic replies leave lastSendTick_ alone, so they do not hold up the user's own next
    // line.
    SendUnchecked(AUserIDTo, ANickNameTo, false, true, AHtml);
    return true;
}

void TRoomSession::SendUnchecked(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily,
                                 bool AIsAutoReply, const std::string& AHtml)
{
    // Text of blanks only is dropped here for every caller, without a word to the view.
    if (Trim(AHtml).empty() || !engine_)
        return;
    engine_->SendChat(AUserIDTo, ANickNameTo.c_str(), AIsStealthily ? 1 : 0, AIsAutoReply ? 1 : 0, AHtml.c_str());
}

// ---- the mic and the video frames ----

void TRoomSession::StopFrame(int AIndex)
{
    // What the view is told is saved before the frame is reset, so a view that looks back at the
    // session finds the frame idle already. AIndex must name a fixed frame.
    const bool playing = frames_[AIndex].Playing;
    const int32_t user = frames_[AIndex].UserID;
    frames_[AIndex] = TRoomVideo{};
    if (ownFrame_ == AIndex)
        ownFrame_ = -1;
    // An idle frame has no stream to stop.
    if (playing)
        view_.VideoClosed(AIndex, user);
}

void TRoomSession::RemoveFloating(int32_t AUserID)
{
    // Calling this twice for one member is harmless: the second call finds nothing, and the view
    // hears of the closing once.
    auto it = floating_.find(AUserID);
    if (it == floating_.end())
        return;
    // Only an own floating frame is forgotten; ownFrame_ naming a fixed frame stays as it is.
    if (it->second.IsSelf && ownFrame_ == kFloatingFrame)
        ownFrame_ = -1;
    floating_.erase(it);
    view_.VideoClosed(kFloatingFrame, AUserID);
}

void TRoomSession::RequestMic(int16_t AKind)
{
    if (!engine_)
        return;
    // A positive kind asks for the mic and opens no frame yet, as that waits for OnOpenVideo. Zero
    // or less gives the mic up.
    if (AKind > 0) {
        if (Reaches("上麦请求没有发出", false))
            engine_->TakeMic(AKind);
        return;
    }
    // Giving up the mic does not wait for an answer: the own frame is closed at once, whichever
    // kind it is.
    engine_->DropMic();
    if (ownFrame_ >= 0 && ownFrame_ < kRoomFixedFrames)
        StopFrame(ownFrame_);
    else if (ownFrame_ == kFloatingFrame)
        RemoveFloating(OwnID());
    ownFrame_ = -1;
}

void TRoomSession::CancelMic(int32_t AUserID)
{
    // Below role 30 the request is silently ignored.
    if (engine_ && Rights().Notice)
        engine_->CancelMic(AUserID);
}

void TRoomSession::CloseFloating(int32_t AUserID)
{
    // Closing the own floating frame means giving up the mic; closing another member's ends only
    // that video.
    if (AUserID == OwnID()) {
        RequestMic(0);
        RemoveFloating(AUserID); // also when there is no engine to drop the mic
        return;
    }
    RemoveFloating(AUserID);
    if (engine_)
        engine_->ClosePrivateVideo(AUserID);
}

void TRoomSession::CutPersonMic(int32_t AUserID)
{
    if (engine_)
        engine_->CutPersonMic(AUserID);
}

void TRoomSession::ReplyMicRequest(int32_t AUserID, bool AAgree)
{
    // Nobody answers a request of their own, and ids of 0 or less name no member.
    if (engine_ && AUserID > 0 && AUserID != OwnID())
        engine_->ReplyMicRequest(AUserID, AAgree ? 1 : 0);
}

// ---- gifts, money and the rest of the user's requests ----

bool TRoomSession::Reaches(const std::string& AWhat, bool APaid)
{
    // Only an entered connection carries a request: the engine drops what is
    // given it while the connection is down, and sends what it is given
    // while entering after the entry, unasked, once the room is back.
    if (engine_ && state_ == TRoomState::Entered)
        return true;
    // The view gets one sentence: the connection is down, what did not happen, and, for paid
    // requests, that nothing was charged. Callers may use engine_ without a check of their own
    // after true, since that is returned only with an engine.
    Refuse(TSendRefusal::Offline, "与房间服务器的连接已断开，" + AWhat + (APaid ? "，什么也没有扣。" : "。"), "提示",
           true);
    return false;
}

bool TRoomSession::SendGift(int32_t AUserID, int32_t AGiftID, int32_t ACount, const std::string& AMessage)
{
    // The gift is looked up only for the wording of a refusal, such as "3个" and its name; an
    // unknown gift gets a general word and is still sent when the room is reached.
    const PGiftInfo gift = gGiftInfoManager ? gGiftInfoManager->FindGift(static_cast<int16_t>(AGiftID)) : nullptr;
    if (!Reaches(std::to_string(ACount) + "个" + (gift ? gift->GiftName.Get() : std::string("礼物")) + "没有送出"))
        return false;
    engine_->SendGift(AUserID, AGiftID, ACount, AMessage.c_str());
    return true;
}

bool TRoomSession::GiveCheque(int32_t AUserID, int32_t AGiftID, int32_t AAmount, const std::string& ANickName)
{
    if (!Reaches("支票没有送出"))
        return false;
    engine_->GiveCheque(AUserID, AGiftID, AAmount, ANickName.c_str());
    return true;
}

bool TRoomSession::ExchangePoints(int32_t AAmount)
{
    if (!Reaches("积分没有兑换"))
        return false;
    engine_->ExchangePoints(AAmount);
    return true;
}

bool TRoomSession::RollDice()
{
    // False means only that the right is missing. Offline the result is true, because Reaches has
    // told the user already.
    if (!Rights().Vip)
        return false;
    if (Reaches("骰子没有掷出", false))
        engine_->RollDice(1);
    return true;
}

void TRoomSession::AddFavorite()
{
    if (Reaches("房间没有收藏", false))
        engine_->AddFavorite();
}

bool TRoomSession::PutSeal(int32_t AUserID, int32_t ASealKey, const std::string& ANickName)
{
    if (!Reaches("印章没有盖上"))
        return false;
    engine_->PutSeal(AUserID, ASealKey, ANickName.c_str());
    return true;
}

void TRoomSession::RunUserMenu(TUserMenuItem AItem, const TUserListRec& ASelected, const TUserMenuHooks& AHooks)
{
    if (!engine_)
        return;
    // What the menu asks of the service is said when it cannot go (clearing
    // a seal is paid); what only opens a dialog or picks a member is not.
    using I = TUserMenuItem;
    // Local items work without a connection. UserInfo changes sides with the rights: for staff it
    // counts as a request to the service, for others as local.
    const bool local = AItem == I::SelectGiveUser || AItem == I::GiftAttachMessage || AItem == I::Seal ||
                       AItem == I::SelectToChat || (AItem == I::UserInfo && !Rights().Staff);
    if (!local && !Reaches(AItem == I::ClearSeal ? "印章没有清除" : "操作没有执行", AItem == I::ClearSeal))
        return;
    // Noted before the command runs, so that even an immediate answer finds its request in
    // OnUserDetail.
    if (AItem == TUserMenuItem::UserInfo)
        detailsAsked_.insert(ASelected.UserID);
    RunUserMenuCommand(AItem, MenuOwner(), ASelected, *engine_, AHooks);
}

bool TRoomSession::ModifyMyInfo(const std::string& APwdHash, const std::string& ANickName,
                                const std::string& ANewPwdHash, int32_t AFaceIndex, const std::string& ANewPassword)
{
    if (!Reaches("资料没有修改", false))
        return false;
    // A refused change keeps the password that still works.
    pendingPasswordMD5_ = ANewPwdHash;
    // Both values wait until OnUserRenamed reports the own id. An empty hash means the password is
    // not being changed, so no plain password is kept either.
    pendingPassword_ = ANewPwdHash.empty() ? std::string() : ANewPassword;
    engine_->ModifyMyInfo(APwdHash.c_str(), ANickName.c_str(), ANewPwdHash.c_str(), AFaceIndex);
    return true;
}

void TRoomSession::TakeAccount(const std::string& ANickName, int16_t AFaceIndex, const std::string& APasswordMD5)
{
    // Name and face show at once through OwnNick and OwnFace, without waiting for the engine's
    // record.
    takenName_.emplace(ANickName, AFaceIndex);
    // An empty hash leaves the password of the login as it is; another one is used from the next
    // entry on.
    if (!APasswordMD5.empty())
        login_.PasswordMD5 = APasswordMD5;
}

bool TRoomSession::SaveRoomInfo(const sdk::TRoomInfoRec& ARoom, const sdk::TRoomNoticesRec& ANotices)
{
    if (!Reaches("房间设置没有保存", false))
        return false;
    // The engine gets copies of its own.
    sdk::TRoomInfoRec room = ARoom;
    sdk::TRoomNoticesRec notices = ANotices;
    engine_->SaveRoomInfo(&room, &notices);
    return true;
}

bool TRoomSession::SendHorn(const std::string& AHtml)
{
    if (!Reaches("小喇叭没有发出"))
        return false;
    // The service refuses a horn the gold does not pay for, once the dialog
    // has let the text go; said here, the text stays to be sent again.
    if (gold_ < HornPrice()) {
        // gold_ is the last amount the service reported. Gold equal to the price is enough; one
        // less is refused.
        Refuse(TSendRefusal::NoGold, "您的金币不足，小喇叭没有发出，什么也没有扣。", "提示", true);
        return false;
    }
    engine_->SendHorn(AHtml.c_str());
    return true;
}

bool TRoomSession::SendRoomNotice(const std::string& AHtml)
{
    if (!Reaches("公告没有发出", false))
        return false;
    engine_->SendRoomNotice(AHtml.c_str());
    return true;
}

bool TRoomSession::SendSystemNotice(const std::string& AText)
{
    if (!Reaches("系统公告没有发出", false))
        return false;
    engine_->SendSystemNotice(AText.c_str());
    return true;
}

// ---- the view sink ----

sdk::HRESULT TRoomSession::QueryInterface(const sdk::GUID& iid, void** obj)
{
    // A null target is refused before anything is written. For an unknown interface the target is
    // cleared, so the caller is not left with an old pointer.
    if (!obj)
        return sdk::E_POINTER;
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientViewSink) {
        *obj = static_cast<sdk::IClientViewSink*>(this);
        return sdk::S_OK;
    }
    *obj = nullptr;
    return sdk::E_NOINTERFACE;
}

void TRoomSession::OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType)
{
    std::string html = Text(AHtml);
    // Only a notice for the private view can be the greeting; everything else passes unchanged.
    if (AMsgType == sdk::cmtNotice && APublic == 0)
        html = StyledWelcome(std::move(html));
    view_.ChatLine(html, APublic != 0, AMsgType);
}

std::string TRoomSession::StyledWelcome(std::string AHtml) const
{
    // The owner's greeting arrives as a plain notice; its look (font, size,
    // colour) is kept after the marker in the room's welcome text.
    const sdk::TRoomNoticesRec* notices = RoomNotices();
    if (!notices)
        return AHtml;
    const std::string welcome = sdk::ReadZText(notices->Texts[0]);
    // The stored text is the greeting, the marker and then the settings, so what stands before the
    // marker must equal the line received. With "Hi" stored before it, p is 2 and the notice "Hi"
    // gets the style, while "Hello" stays plain.
    const size_t p = welcome.find(kWelcomeStyleMarker);
    if (p == std::string::npos || p == 0 || welcome.compare(0, p, AHtml) != 0)
        return AHtml;
    // Read and written again, so nothing of the stored text but the four
    // settings reaches the page.
    TWelcomeStyle style =
        ParseWelcomeStyle(std::string_view(welcome).substr(p + std::strlen(kWelcomeStyleMarker), kWelcomeStyleLength));
    // A font name is a name: what would end the declaration or the attribute goes.
    std::erase_if(style.FontName, [](char c) { return c == '"' || c == '\'' || c == ';' || c == '<' || c == '>'; });
    // The style is escaped because it stands inside a quoted attribute.
    return "<FONT STYLE=\"" + win::EscapeHtml(BuildWelcomeStyle(style)) + "\">" + AHtml + "</FONT>";
}

void TRoomSession::OnEnterRoom(const char* ARoomName, int32_t, int32_t ARoomNo, int32_t AGold, int32_t APoints,
                               int16_t AMyRole, int32_t)
{
    // A closed room is not entered again by news still on its way.
    if (state_ == TRoomState::Closed)
        return;
    // Read before the state changes, because afterwards a return could no longer be told from a
    // first entry.
    const bool first = state_ != TRoomState::Reconnecting;
    state_ = TRoomState::Entered;
    // With the state at Entered, Me() answers from the engine again, so the record saved for the
    // reconnect and the name taken meanwhile are dropped. The refusal count starts over too.
    lastEntered_.reset();
    noteSinceEntry_.reset();
    passingRefusals_ = 0;
    takenName_.reset();
    entryTick_ = win::GetTickCount();
    SetMoney(AGold, APoints);
    const sdk::TRoomInfoRec* room = RoomInfo();
    // Comes after the state change, so that OwnID reads the new engine's record and not the saved
    // one.
    members_.SetOwnIDs(OwnID(), room ? room->MasterID : 0);
    personMicButton_ = false;
    // Role 49 and above, the same bound as RoomSettings in RoomRights.
    roomManagerButton_ = AMyRole > 48;
    // Both flags are set before the view is told, so it reads the new ones.
    view_.ButtonsChanged();
    view_.Entered(Text(ARoomName), ARoomNo, first);
}

void TRoomSession::SetMoney(int32_t AGold, int32_t APoints)
{
    // Nobody has less than no gold: a negative amount from a server is its fault.
    if (AGold < 0)
        DebugLog("Money: the server sent gold " + std::to_string(AGold) + "; shown as 0");
    // -5 is kept and shown as 0. Points are taken as they come, negative ones included.
    gold_ = std::max(AGold, 0);
    points_ = APoints;
    view_.MoneyChanged(gold_, points_);
}

void TRoomSession::OnMoneyChanged(int32_t AGold, int32_t APoints) { SetMoney(AGold, APoints); }

void TRoomSession::OnEnterRoomFailed(const char* AReason)
{
    if (state_ == TRoomState::Closed)
        return;
    const std::string reason = Text(AReason);
    // A refused first entry ends the session at once; only a reconnect has further tries.
    bool final = state_ != TRoomState::Reconnecting;
    // A reconnect goes on through a lost connection, ends at a refusal no
    // retry changes, and ends after a few in a row of those that may pass.
    if (!final) {
        switch (sdk::ClassifyEntryRefusal(reason)) {
        case sdk::TEntryRefusal::Lasting: final = true; break;
        // The count goes up before the comparison, so the attempt that reaches the limit is
        // already the final one. An unknown refusal neither ends the reconnect nor changes the
        // count; an entry resets it.
        case sdk::TEntryRefusal::Passing: final = ++passingRefusals_ >= sdk::kMaxPassingRefusals; break;
        case sdk::TEntryRefusal::Unknown: break;
        }
    }
    // Set before the view is told, so a Connect made from its handler does nothing.
    if (final)
        state_ = TRoomState::Closed;
    view_.EntryRefused(reason, final);
}

void TRoomSession::OnRollingTip(const char* AHtml) { view_.TipChanged(Text(AHtml)); }
void TRoomSession::OnRoomNote(const char* AHtml)
{
    // Kept for RoomSettings, which would otherwise offer the older note of the entry record for
    // editing.
    noteSinceEntry_ = Text(AHtml);
    view_.NoteChanged(*noteSinceEntry_);
}
void TRoomSession::OnHornMessage(const char* AHtml) { view_.HornLine(Text(AHtml)); }

void TRoomSession::OnUserEnter(int32_t AUserID, const char* ANickName, int16_t AFaceIndex, int16_t ARole,
                               int16_t ALevel, int16_t AStar, int16_t AMicState, uint8_t AHasCamera, uint8_t AHidden,
                               uint8_t AChatBanned, int32_t ASealKey)
{
    // A hidden member is left out of the list altogether, unless the own role is 235 or 255.
    if (AHidden != 0 && !Rights().SeesHidden)
        return;
    TRoomMember m;
    m.UserID = AUserID;
    m.NickName = Text(ANickName);
    m.FaceIndex = AFaceIndex;
    m.Role = ARole;
    m.Level = ALevel;
    m.Star = AStar;
    m.MicState = AMicState;
    m.HasCamera = AHasCamera;
    m.Hidden = AHidden;
    m.ChatBanned = AChatBanned;
    // The list works with picture indexes, so the key is translated here, as in OnUserSealChanged.
    m.SealIndex = SealPicture(ASealKey);
    members_.AddUser(m);
}

void TRoomSession::OnUserLeave(int32_t AUserID)
{
    // A leaving member is taken out of everything that may still name them: list, private mics,
    // floating frame and fixed frames.
    members_.RemoveUser(AUserID);
    view_.MemberLeft(AUserID);
    personMics_.Remove(AUserID);
    RemoveFloating(AUserID);
    // Playing is tested as well as the id, since an idle frame holds only default values. The loop
    // does not stop at the first match.
    for (int i = 0; i < kRoomFixedFrames; ++i)
        if (frames_[i].Playing && frames_[i].UserID == AUserID)
            StopFrame(i);
}

void TRoomSession::OnUserMicState(int32_t AUserID, int32_t, int32_t, int32_t, int16_t AMicState)
{
    members_.SetUserMic(AUserID, AMicState);
    if (AUserID != OwnID())
        return;
    // -1 takes the private mic's button away and a state above 1 brings it; 0 and 1 leave it as it
    // was.
    if (AMicState == -1)
        personMicButton_ = false;
    else if (AMicState > 1)
        personMicButton_ = true;
    view_.ButtonsChanged();
}

void TRoomSession::OnUserRoleChanged(int32_t AUserID, int16_t ARole) { members_.SetUserRole(AUserID, ARole); }

void TRoomSession::OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex)
{
    const std::string nick = Text(ANickName);
    // The new name goes to the list first, then to the copies kept in the video frames, and last
    // to the view.
    members_.RenameUser(AUserID, nick, AFaceIndex);
    if (AUserID == OwnID()) {
        // The service took the profile's change: reconnect with it.
        confirmedPasswordMD5_ = std::exchange(pendingPasswordMD5_, std::string());
        // Exchanging empties the pending values, so a later rename without a password change does
        // not apply them again.
        confirmedPassword_ = std::exchange(pendingPassword_, std::string());
        // Without a new password the login keeps the one it has.
        if (!confirmedPasswordMD5_.empty())
            login_.PasswordMD5 = confirmedPasswordMD5_;
    }
    if (auto it = floating_.find(AUserID); it != floating_.end())
        it->second.NickName = nick;
    for (TRoomVideo& f : frames_)
        if (f.Playing && f.UserID == AUserID)
            f.NickName = nick;
    view_.MemberRenamed(AUserID, nick);
}

void TRoomSession::OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    // One dialog per request of the user's own.
    if (detailsAsked_.erase(AUserID) == 0)
        return;
    view_.MemberDetail(AUserID, AGiftScore, AGold, AIP);
}

void TRoomSession::OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName)
{
    view_.RoomRenamed(ARoomNo, Text(ARoomName));
}

void TRoomSession::OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char* ANickName, int16_t AMicKind,
                               int16_t AFrameIndex, uint32_t AIP1, uint32_t AIP2, uint16_t APort, uint64_t AToken)
{
    TRoomVideo v;
    v.Playing = true;
    v.IsSelf = AIsSelf != 0;
    v.UserID = AUserID;
    v.NickName = Text(ANickName);
    v.MicKind = AMicKind;
    // The second address is used only when gNetLine is set and that address is not 0; otherwise
    // the first one is.
    v.Address = IPToStr(gNetLine != 0 && AIP2 != 0 ? AIP2 : AIP1);
    v.Port = APort;
    v.Token = AToken;
    // Kind 1 goes into the fixed frame the index names, higher kinds into a floating frame found
    // by the member's id; a kind below 1 opens nothing.
    if (AMicKind == 1) {
        // Three fixed frames; another index names none of them.
        if (AFrameIndex < 0 || AFrameIndex >= kRoomFixedFrames)
            return;
        frames_[AFrameIndex] = v;
        // Remembered so that RequestMic knows which frame to close when the mic is given up.
        if (v.IsSelf)
            ownFrame_ = AFrameIndex;
        view_.VideoOpened(AFrameIndex, v);
    } else if (AMicKind > 1) {
        // One floating frame per member, ten at most; another is not shown.
        if (floating_.count(AUserID) || floating_.size() >= static_cast<size_t>(kMaxFloatingFrames))
            return;
        floating_[AUserID] = v;
        if (v.IsSelf)
            ownFrame_ = kFloatingFrame;
        view_.VideoOpened(kFloatingFrame, v);
    }
}

void TRoomSession::OnCloseVideo(int32_t AUserID, int16_t AFrameIndex)
{
    // The top bit marks a floating frame, which is found by its member, so any negative index
    // counts: -1 is 0xFFFF. Otherwise the index names a fixed frame, and one out of range is
    // ignored.
    if (static_cast<uint16_t>(AFrameIndex) & 0x8000u)
        RemoveFloating(AUserID);
    else if (AFrameIndex >= 0 && AFrameIndex < kRoomFixedFrames)
        StopFrame(AFrameIndex);
}

void TRoomSession::OnPrivateMicCut(int32_t AUserID, const char* ANickName)
{
    RemoveFloating(AUserID);
    std::string line = FormatSystemMessage("%s(%d) 主动断开了您的私麦连接。");
    // The nickname is escaped because the line is markup.
    line = FillFirst(FillFirst(std::move(line), "%s", win::EscapeHtml(Text(ANickName))), "%d", std::to_string(AUserID));
    view_.ChatLine(line, false, sdk::cmtNotice);
}

void TRoomSession::OnDisconnect(const char* AText, int32_t AKind)
{
    if (state_ == TRoomState::Closed)
        return;
    const std::string text = Text(AText);
    // Done for every kind of disconnection: a new connection fills the list and the frames again.
    ResetRoom();
    // Kind 0 ends the session, kind 1 starts a reconnect, and any other kind only empties the
    // room.
    if (AKind == 0) {
        // Leaves before the state becomes Closed; the leave flag then keeps a later Close from
        // leaving twice.
        Leave();
        state_ = TRoomState::Closed;
        view_.Disconnected(text, true);
    } else if (AKind == 1) {
        // The record is copied before Make gives up the engine that holds it. While reconnecting,
        // Me() already points to the saved copy, so only an entered room is saved.
        if (const sdk::TMyUserRec* me = Me(); me && state_ == TRoomState::Entered)
            lastEntered_ = *me;
        // Off the mic with the connection: the private mic's button goes too.
        personMicButton_ = false;
        view_.ButtonsChanged();
        // The engine is made again from inside its own call; it allows that.
        state_ = TRoomState::Reconnecting;
        // The old engine is gone after this. Should no new one come, engine_ is null and Connect
        // returns at once. No entry is started here; that is left to Reconnect.
        engine_ = engines_.Make();
        if (engine_)
            engine_->SetViewSink(this);
        view_.Disconnected(text, false);
    }
}

void TRoomSession::OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t)
{
    view_.AutoReplyAsked(AFromUserID, Text(AFromNickName));
}

void TRoomSession::OnColorWordMessage(const char* AFromNick, const char* AToNick, const char* AText, int32_t AFromID,
                                      int32_t AToID, int16_t AFromRole, int16_t AFromLevel, int16_t AToRole,
                                      int16_t AToLevel, int32_t AFromSeal, int32_t AToSeal)
{
    if (!gColorWordManager)
        return;
    // The message carries only the number of a ready phrase; its markup comes from the own list,
    // searched by that number as text. A number not in the list shows nothing.
    const int32_t n = GetColorWordIndex(Text(AText));
    const int at = gColorWordManager->WordList.IndexOf(std::to_string(n));
    if (at < 0)
        return;
    const auto* rec = static_cast<const TColorWordRec*>(gColorWordManager->WordList.Objects(at));
    if (!rec)
        return;
    const std::string line = FormatChatLine(ProgramChatContext(), Text(AFromNick), Text(AToNick), rec->GetHtml(), AFromID,
                                            AToID, AFromRole, AFromLevel, AToRole, AToLevel, AFromSeal, AToSeal);
    view_.ChatLine(line, true, sdk::cmtPublic);
}

void TRoomSession::OnUserChatBanned(int32_t AUserID, int32_t, uint8_t ABanned)
{
    members_.SetChatBanned(AUserID, ABanned != 0);
}

void TRoomSession::OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char* AFromNick, const char* AToNick,
                                int32_t AGiftID, int32_t AGiftType, int32_t ACount, const char* AGiftName,
                                int32_t ACost, int32_t AGain)
{
    TRoomGiftRecord r;
    r.GiftID = AGiftID;
    r.GiftType = AGiftType;
    r.Count = ACount;
    r.GiftName = Cut(Text(AGiftName), 30);
    r.Cost = ACost;
    r.Gain = AGain;
    // Any record not given by the own user counts as received, so a gift to oneself counts as
    // sent. With own id 7, a gift from 9 to 7 is received and one from 7 to 9 is sent; the other
    // side is 9 in both.
    r.Received = AFromUserID != OwnID();
    r.OtherID = r.Received ? AFromUserID : AToUserID;
    r.OtherNick = Cut(Text(r.Received ? AFromNick : AToNick), 31);
    // The record goes into the statistic and the list before the view is told, so a view that
    // reads either finds it there.
    giftStatistic_.Add({r.OtherID, r.OtherNick, r.GiftID, r.GiftType, r.GiftName, r.Count, r.Cost, r.Gain},
                       r.Received);
    gifts_.push_back(r);
    view_.GiftRecorded(r);
}

void TRoomSession::OnPersonMicChanged(int32_t AUserID, const char* ANickName, int16_t AData1, int16_t AData2,
                                      int16_t AOperation)
{
    // 0 takes the member out and 1 puts them in; another value changes nothing, though the view is
    // still told.
    if (AOperation == 0)
        personMics_.Remove(AUserID);
    else if (AOperation == 1)
        personMics_.Add({AUserID, Cut(Text(ANickName), 31), AData1, AData2});
    view_.PersonMicsChanged();
}

void TRoomSession::OnUserSealChanged(int32_t AUserID, int32_t ASealKey)
{
    members_.SetUserSeal(AUserID, SealPicture(ASealKey));
}

void TRoomSession::OnShake() { view_.Shaken(); }

int32_t TRoomSession::IsTopGift(int32_t AGiftID)
{
    // Without a gift list no gift is a top gift.
    return gGiftInfoManager && gGiftInfoManager->IsTopGiftByID(AGiftID) ? 1 : 0;
}

const char* TRoomSession::GetGiftUnit(int16_t AGiftID)
{
    // The text is held in a member because the caller gets a bare pointer, which would dangle if
    // it came from a local string. It stays valid until the next call.
    giftUnit_ = gGiftInfoManager ? gGiftInfoManager->GetGiftUnit(AGiftID) : std::string();
    // An unknown gift, or one without a unit, gets the general counting word.
    if (giftUnit_.empty())
        giftUnit_ = "个";
    return giftUnit_.c_str();
}

void TRoomSession::OnHideStealthRoles() { members_.HideStealthRoles(); }
