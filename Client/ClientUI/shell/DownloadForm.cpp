#include "Client/ClientUI/shell/DownloadForm.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/DownloadServiceHelper.h"
#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "libs/sdk/ShortString.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/SysUtils.h"
#include "platform/components/Timer.h"
#include "platform/win/Files.h"
#include "platform/win/Shell.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinGauge.h"

TfrmDownload* frmDownload = nullptr;

bool FillDownloadTask(sdk::TDownloadTaskRec& ARec, uint32_t AHandle, std::string_view AFileName,
                      std::string_view ASaveDir, std::string_view AURL)
{
    std::memset(&ARec, 0, sizeof ARec);
    ARec.Handle = AHandle;
    if (sdk::WriteZText(ARec.FileName, AFileName) && sdk::WriteZText(ARec.SaveDir, ASaveDir) &&
        sdk::WriteZText(ARec.URL, AURL))
        return true;
    std::memset(&ARec, 0, sizeof ARec);
    return false;
}

int32_t DownloadPercent(int64_t AReceived, int64_t ATotal)
{
    if (ATotal <= 0)
        return -1;
    AReceived = std::max<int64_t>(AReceived, 0);
    const int64_t percent =
        ATotal >= 1000 ? AReceived / 1000 * 100 / (ATotal / 1000) : AReceived * 100 / ATotal;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

// ---------------------------------------------------------------- the window

struct TfrmDownload::THandler {
    win::UINT Msg;
    void (TfrmDownload::*Handle)(TMessage&);
};

const TfrmDownload::THandler TfrmDownload::kHandlers[] = {
    {sdk::WM_DOWNLOAD_PROGRESS, &TfrmDownload::WMDownloadProgress},
    {sdk::WM_DOWNLOAD_BEGIN, &TfrmDownload::WMDownloadBegin},
    {sdk::WM_DOWNLOAD_COMPLETE, &TfrmDownload::WMDownloadComplete},
    {sdk::WM_DOWNLOAD_ERROR, &TfrmDownload::WMDownloadError},
};

TfrmDownload::TfrmDownload(TComponent* AOwner) : TForm(AOwner) { BuildDownloadLayout(this); }

TfrmDownload::~TfrmDownload()
{
    // A plain delete raises OnDestroy only in the base destructor, when this
    // window's own members are gone: release the service here instead.
    FormDestroy(this);
    OnDestroy = nullptr;
    if (frmDownload == this)
        frmDownload = nullptr;
}

void TfrmDownload::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // A button of its own on the task bar, whoever shows it: no owner, the
    // desktop is its parent.
    params.WndParent = 0;
    params.Style |= win::WS_SYSMENU | win::WS_MINIMIZEBOX;
}

void TfrmDownload::Dispatch(TMessage& message)
{
    for (const THandler& h : kHandlers)
        if (h.Msg == message.Msg) {
            (this->*h.Handle)(message);
            return;
        }
    TForm::Dispatch(message);
}

void TfrmDownload::FormCreate(TObject*)
{
    // The animation: a missing or broken picture leaves the window plain.
    if (gResDLL) {
        try {
            if (auto gif = gResDLL->GetResStream("gifDownLoad", "GIF"))
                imgDownLoad->Picture()->LoadFromStream(*gif);
        } catch (const Exception& e) {
            WriteLog("gifDownLoad: " + e.Message);
        }
    }
    Gauge->SetValue(0);
    finished_ = false;
    downloadServiceHelper_ = std::make_unique<TDownloadServiceHelper>();
    downloadServiceHelper_->CreateInstance();
    downLoadService_ = downloadServiceHelper_->GetDownLoadService();
}

void TfrmDownload::FormShow(TObject*)
{
    if (Gauge->CanFocus())
        Gauge->SetFocus();
    if (taskAdded_)
        return; // shown again while its download runs: one task is enough
    finished_ = false;
    totalSize_ = received_ = speedBase_ = 0;
    sdk::IDownLoadService* service = Service();
    if (!service)
        return; // the library or its factory is missing: nothing to start
    sdk::TDownloadTaskRec task;
    const std::string url = ServiceWebURL() + "download/" + kUpdateFileName;
    // The program folder is only read; the download is this user's.
    const std::string folder = UserDataFolder();
    updateFile_ = folder + kUpdateFileName;
    if (!FillDownloadTask(task, static_cast<uint32_t>(Handle()), kUpdateFileName, folder, url)) {
        WriteLog("Update download not started: the user's folder or the address is too long");
        // Shown once the window is up, as any other failed download.
        win::PostMessage(Handle(), sdk::WM_DOWNLOAD_ERROR, 0, 0);
        return;
    }
    taskID_ = service->AddTask(task);
    taskAdded_ = true;
}

void TfrmDownload::FormCloseQuery(TObject*, bool& CanClose)
{
    if (finished_)
        return;
    CanClose = MessageBox("正在下载更新程序，您确定要退出？", "提示",
                          MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == win::IDYES;
}

void TfrmDownload::FormClose(TObject*, TCloseAction&)
{
    tmr->SetEnabled(false);
    if (!taskAdded_)
        return;
    taskAdded_ = false;
    if (sdk::IDownLoadService* service = Service())
        service->RemoveTask(taskID_);
}

void TfrmDownload::FormDestroy(TObject*)
{
    if (!downloadServiceHelper_)
        return;
    downloadServiceHelper_->CloseInstance();
    downloadServiceHelper_.reset();
    downLoadService_ = nullptr;
}

void TfrmDownload::btn1Click(TObject*) { Close(); }

void TfrmDownload::btn2Click(TObject*) { Close(); }

void TfrmDownload::tmrTimer(TObject*)
{
    lblSpeed->SetCaption(IntToStr(std::max<int64_t>(received_ - speedBase_, 0) / 1000));
    speedBase_ = received_;
}

// The service's figures are byte counts in LParam; a negative one is noise.
static int64_t ByteCount(const TMessage& m) { return std::max<int64_t>(static_cast<int64_t>(m.LParam), 0); }

void TfrmDownload::WMDownloadProgress(TMessage& m)
{
    received_ = ByteCount(m);
    const int32_t percent = DownloadPercent(received_, totalSize_);
    if (percent >= 0)
        Gauge->SetValue(percent);
    lblProgress->SetCaption(IntToStr(Gauge->GetValue()) + "% 正在下载");
}

void TfrmDownload::WMDownloadBegin(TMessage& m)
{
    totalSize_ = ByteCount(m);
    lblSize->SetCaption(IntToStr(totalSize_ / 1000));
    speedBase_ = 0;
    tmr->SetEnabled(true);
    tmrTimer(tmr);
}

void TfrmDownload::WMDownloadComplete(TMessage&)
{
    if (finished_)
        return; // the installer runs once
    finished_ = true;
    tmr->SetEnabled(false);
    // Only the whole file is opened: what the service counted, what the
    // server announced, and never more than any installer can be.
    struct stat st{};
    const std::string disk = win::MapPath(updateFile_);
    const bool whole = ::lstat(disk.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == received_ &&
                       (totalSize_ == 0 || st.st_size == totalSize_) && st.st_size <= sdk::kMaxDownloadBytes;
    if (!whole) {
        WriteLog("Update download is not whole: " + updateFile_);
        win::DeleteFile(updateFile_);
        MessageBox("下载错误，请稍后再试！", "Error", MB_OK | MB_ICONERROR);
        ModalResult = mrCancel;
        return;
    }
    if (win::ShellOpen(updateFile_)) {
        ModalResult = mrOk;
        return;
    }
    WriteLog("Update installer could not be started: " + updateFile_);
    MessageBox("更新程序已下载到：\n" + updateFile_ + "\n但无法自动运行，请退出本程序后手动运行它。", "提示",
               MB_OK | MB_ICONINFORMATION);
    ModalResult = kInstallerNotStarted;
}

void TfrmDownload::WMDownloadError(TMessage& m)
{
    if (m.LParam == 0)
        MessageBox("下载错误，请稍后再试！", "Error", MB_OK | MB_ICONERROR);
}
