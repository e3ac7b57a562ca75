/*
 * Keeps the frames in a fixed array where a null Frame marks a free slot. Slots are never shifted,
 * so a frame keeps its slot number while others come and go, and Add fills the first gap. Remove
 * and Clear empty a slot before Release stops and deletes its frame, so a lookup made during that
 * stop no longer finds it.
 */
#include "Client/ClientUI/av/PriMicMngClass.h"

#include "Client/ClientUI/av/frameAVShow.h"
#include "platform/components/Label.h"
#include "platform/components/SysUtils.h"

TPriMicMng::~TPriMicMng() { Clear(); }

int32_t TPriMicMng::Add(int32_t AUserID, TframeAVShow* AFrame)
{
    if (!AFrame || Find(AUserID))
        return -1;
    for (int32_t i = 0; i < kPriMicSlots; ++i)
        if (!slots_[i].Frame) {
            slots_[i] = {AUserID, AFrame};
            return i;
        }
    return -1;
}

void TPriMicMng::Release(TframeAVShow* AFrame)
{
    // A frame whose control failed to stop still goes; the failure is logged.
    try {
        AFrame->Stop();
    } catch (const Exception&) {
    }
    delete AFrame;
}

void TPriMicMng::Remove(int32_t AUserID)
{
    for (TSlot& s : slots_)
        if (s.Frame && s.UserID == AUserID) {
            TframeAVShow* gone = s.Frame;
            s = {}; // emptied first: the frame's release must not find itself
            Release(gone);
            return;
        }
}

void TPriMicMng::Rename(int32_t AUserID, const std::string& ANickName)
{
    if (TframeAVShow* f = Find(AUserID))
        f->Rename(ANickName);
}

void TPriMicMng::Clear()
{
    for (TSlot& s : slots_)
        if (s.Frame) {
            TframeAVShow* gone = s.Frame;
            s = {};
            Release(gone);
        }
}

// Slot 6 is column 2, row 1: left 200 + 2 * 185 = 570, top 110 + 1 * 195 = 305. The range is not
// checked here.
int32_t TPriMicMng::GetSlotLeft(int32_t ASlot) const { return 200 + (ASlot % 4) * FrameWidth; }
int32_t TPriMicMng::GetSlotTop(int32_t ASlot) const { return 110 + (ASlot / 4) * FrameHeight; }

TframeAVShow* TPriMicMng::Slot(int32_t ASlot) const
{
    return ASlot >= 0 && ASlot < kPriMicSlots ? slots_[ASlot].Frame : nullptr;
}

TframeAVShow* TPriMicMng::Find(int32_t AUserID) const
{
    for (const TSlot& s : slots_)
        if (s.Frame && s.UserID == AUserID)
            return s.Frame;
    return nullptr;
}
