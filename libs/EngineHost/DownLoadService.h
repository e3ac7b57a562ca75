#pragma once
// The download service: each task fetches one URL with libcurl on a worker
// thread into SaveDir + FileName and reports to the task's window on the UI
// thread: WM_DOWNLOAD_BEGIN (total bytes, 0 when the server does not say),
// WM_DOWNLOAD_PROGRESS (bytes so far), then WM_DOWNLOAD_COMPLETE, or
// WM_DOWNLOAD_ERROR with 0. The file is written under a ".part" name and
// takes its own name only when complete, so a failed or cancelled download
// never leaves a half file where the complete one belongs. A body longer
// than sdk::kMaxDownloadBytes or than the length the server announced, or
// shorter than that length, fails the same way.
//
// RemoveTask cancels at once and is safe at any time, also after completion;
// once it returns, the task's window hears nothing more.

#include <map>
#include <memory>

#include "libs/sdk/DownLoadService.h"

namespace enginehost {

struct DownloadTask;

class TDownLoadService final : public sdk::IDownLoadService, public sdk::RefCounted<TDownLoadService> {
public:
    TDownLoadService() = default;
    ~TDownLoadService() override;

    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override;
    int32_t AddRef() override { return AddRefImpl(); }
    int32_t Release() override { return ReleaseImpl(); }

    void Unused1() override {}
    int32_t AddTask(sdk::TDownloadTaskRec ATask) override;
    void RemoveTask(int32_t ATaskID) override;

private:
    std::map<int32_t, std::shared_ptr<DownloadTask>> tasks_;
    int32_t nextID_ = 1;
};

} // namespace enginehost
