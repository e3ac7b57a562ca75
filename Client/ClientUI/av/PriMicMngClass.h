#pragma once
// The room's floating video frames of private mics: ten slots, one frame per
// mic holder, placed on a grid of four columns from (200, 110) in the room
// window's client area. A frame given to Add belongs to the manager from then
// until it is removed; Remove, Clear and the destructor stop and free it.

#include <array>
#include <cstdint>
#include <string>

class TframeAVShow;

inline constexpr int kPriMicSlots = 10;

class TPriMicMng {
public:
    TPriMicMng() = default;
    ~TPriMicMng();
    TPriMicMng(const TPriMicMng&) = delete;
    TPriMicMng& operator=(const TPriMicMng&) = delete;

    // The lowest free slot, or -1 when that user already has a frame or all
    // slots are taken (then the frame is not kept).
    int32_t Add(int32_t AUserID, TframeAVShow* AFrame);
    void Remove(int32_t AUserID);
    void Rename(int32_t AUserID, const std::string& ANickName);
    void Clear();

    int32_t GetSlotLeft(int32_t ASlot) const;
    int32_t GetSlotTop(int32_t ASlot) const;

    // The frame of a slot (nullptr when empty or out of range) and of a user.
    TframeAVShow* Slot(int32_t ASlot) const;
    TframeAVShow* Find(int32_t AUserID) const;

    // The size of one grid cell; the room's frames are 185 x 195.
    int FrameWidth = 185;
    int FrameHeight = 195;

private:
    static void Release(TframeAVShow* AFrame);
    struct TSlot {
        int32_t UserID = 0;
        TframeAVShow* Frame = nullptr;
    };
    // The holder's id is kept beside the frame: a frame not yet started, or
    // stopped, still belongs to its holder.
    std::array<TSlot, kPriMicSlots> slots_{};
};
