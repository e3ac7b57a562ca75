#pragma once
// The file download service of the engine library. Progress arrives as
// messages posted to the window named in the task record; only LParam counts.

#include <cstddef>
#include <cstdint>

#include "libs/sdk/Interface.h"
#include "libs/sdk/ShortString.h"

namespace sdk {

// {1C91B402-2523-43DB-A810-8BE9159E395E}
inline constexpr GUID IID_IDownLoadService{0x1C91B402, 0x2523, 0x43DB, {0xA8, 0x10, 0x8B, 0xE9, 0x15, 0x9E, 0x39, 0x5E}};

constexpr uint32_t kWM_USER = 0x0400;
constexpr uint32_t WM_DOWNLOAD_PROGRESS = kWM_USER + 5554; // LParam: bytes so far
constexpr uint32_t WM_DOWNLOAD_BEGIN = kWM_USER + 5555;    // LParam: total bytes
constexpr uint32_t WM_DOWNLOAD_COMPLETE = kWM_USER + 5556;
constexpr uint32_t WM_DOWNLOAD_ERROR = kWM_USER + 5557;    // LParam 0: failure

// No download is larger: far above any installer, so a server cannot fill the
// disk. A download past it, past the length its server announced or short of
// that length fails and leaves no file.
constexpr int64_t kMaxDownloadBytes = 64ll * 1024 * 1024;

#pragma pack(push, 1)
struct TDownloadTaskRec {
    uint32_t Handle;     // HWND receiving the messages
    char FileName[256];  // zero-terminated, zero-padded
    char SaveDir[256];   // ends with "\"
    char URL[256];
};
#pragma pack(pop)
static_assert(sizeof(TDownloadTaskRec) == 772);
static_assert(offsetof(TDownloadTaskRec, FileName) == 4);
static_assert(offsetof(TDownloadTaskRec, SaveDir) == 260);
static_assert(offsetof(TDownloadTaskRec, URL) == 516);

class IDownLoadService : public IInterface {
public:
    virtual void Unused1() = 0;
    virtual int32_t AddTask(TDownloadTaskRec ATask) = 0; // task id
    virtual void RemoveTask(int32_t ATaskID) = 0;       // also after completion
};

} // namespace sdk
