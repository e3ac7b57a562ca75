#include "Client/ClientUI/room/RoomSession.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Clock.h"

const sdk::TMyUserRec* TEngineChatSender::MyInfo()
{
    sdk::IClientEngine* e = engine_();
    return e ? e->GetMyInfo() : nullptr;
}

void TEngineChatSender::SendChat(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily,
                                 bool AIsAutoReply, const std::string& AHtml)
{
    if (sdk::IClientEngine* e = engine_())
        e->SendChat(AUserIDTo, ANickNameTo.c_str(), AIsStealthily ? 1 : 0, AIsAutoReply ? 1 : 0, AHtml.c_str());
}

void TRoomSession::Entered() { entryTick_ = win::GetTickCount(); }

void TRoomSession::Reset()
{
    entryTick_ = 0;
    lastSendTick_ = 0;
}

TSendResult TRoomSession::Refuse(TSendRefusal AWhy, std::string AReason, std::string ABoxCaption, bool AWarning)
{
    TSendResult r{AWhy, std::move(AReason), std::move(ABoxCaption), AWarning};
    if (!r.Reason.empty() && OnRefused)
        OnRefused(r);
    return r;
}

TSendResult TRoomSession::TrySend(const TChatLine& ALine)
{
    if (ALine.Bare) {
        if (ALine.Html.empty())
            return Refuse(TSendRefusal::Empty, "");
        SendUnchecked(ALine.UserIDTo, ALine.NickNameTo, false, false, ALine.Html);
        return {};
    }
    const sdk::TMyUserRec* me = sender_.MyInfo();
    if (!me)
        return Refuse(TSendRefusal::NoEngine, "");
    const uint32_t now = win::GetTickCount();
    if (me->ChatBanned != 0)
        return Refuse(TSendRefusal::ChatBanned, "您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    if (me->Role <= 1 && static_cast<uint32_t>(now - entryTick_) < kGuestWaitMs)
        return Refuse(TSendRefusal::GuestWait, "游客进房间十秒后才能发言!");
    if (lastSendTick_ != 0 && static_cast<uint32_t>(now - lastSendTick_) < kMinSendGapMs)
        return Refuse(TSendRefusal::TooFast, "对不起，您说话太快了，请坐下来休息会！");
    // Enter has always said so in a warning, the send button in an error box.
    if (ALine.Length > kMaxLineBytes)
        return Refuse(TSendRefusal::TooLong, "您输入的字数超过最大字符限制！", ALine.ByEnter ? "提示" : "错误",
                      ALine.ByEnter);
    lastSendTick_ = now != 0 ? now : 1;
    if (ALine.UserIDTo < 0)
        return Refuse(TSendRefusal::NoTarget, "请选择聊天对象！");
    if (ALine.Html.empty())
        return Refuse(TSendRefusal::Empty, "");
    SendUnchecked(ALine.UserIDTo, ALine.NickNameTo, ALine.Whisper && ALine.UserIDTo > 0, false, ALine.Html);
    return {};
}

void TRoomSession::SendUnchecked(int32_t AUserIDTo, const std::string& ANickNameTo, bool AIsStealthily,
                                 bool AIsAutoReply, const std::string& AHtml)
{
    if (Trim(AHtml).empty() || !sender_.MyInfo())
        return;
    sender_.SendChat(AUserIDTo, ANickNameTo, AIsStealthily, AIsAutoReply, AHtml);
}
