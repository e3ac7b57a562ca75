#pragma once
// The update download window: asks the engine library's download service to
// fetch the installer into the program folder, shows size, progress and
// speed from the messages the service posts to the window, and when the
// download is complete runs the installer and ends with OK. Closing in any
// other way asks first (unless the download is done) and ends with Cancel;
// the task is removed from the service whenever the window closes.
//
// Choices made where the service's figures would break the display:
// - Progress before the total is known, or of a total below 1000 bytes,
//   would divide by zero in kilobytes: a total of 1 to 999 bytes is then
//   reckoned in bytes, an unknown (0) total leaves the gauge where it is.
// - The percentage stays within 0 to 100, and the speed is never negative,
//   whatever the service reports.
// - A program folder or web address too long for its field of the task
//   record is not cut (a cut folder would write elsewhere): no task starts
//   and the window reports a download error.

#include "libs/sdk/DownLoadService.h"
#include "platform/components/Form.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TImage;
class TLabel;
class TTimer;
class TbsSkinButton;
class TbsSkinForm;
class TbsSkinGauge;
class TDownloadServiceHelper;

// The installer's name, in the program folder and on the web server.
inline constexpr const char* kUpdateFileName = "update.exe";
// The download's end when the whole installer is on disk but could not be
// started: the user was told where it is.
inline constexpr TModalResult kInstallerNotStarted = mrAbort;

// Fills ARec (zero-padded) for a download of AURL into ASaveDir + AFileName,
// reported to window AHandle. False, with ARec all zeros, when a text does
// not fit its field together with its terminating zero.
bool FillDownloadTask(sdk::TDownloadTaskRec& ARec, uint32_t AHandle, std::string_view AFileName,
                      std::string_view ASaveDir, std::string_view AURL);

// The gauge's value for AReceived bytes of ATotal: in whole kilobytes as
// (AReceived div 1000) x 100 div (ATotal div 1000), in bytes for a total
// below 1000, clamped to 0..100. -1 when the total is unknown (0 or less).
int32_t DownloadPercent(int64_t AReceived, int64_t ATotal);

class TfrmDownload : public TForm {
public:
    explicit TfrmDownload(TComponent* AOwner);
    ~TfrmDownload() override;
    const char* ClassName() const override { return "TfrmDownload"; }

    // Components, made by the layout.
    TImage* imgDownLoad = nullptr;
    TLabel* lbl1 = nullptr;
    TLabel* lbl2 = nullptr;
    TLabel* lbl3 = nullptr;
    TLabel* lbl4 = nullptr;
    TLabel* lbl5 = nullptr;
    TLabel* lblSize = nullptr;
    TLabel* lblProgress = nullptr;
    TLabel* lblSpeed = nullptr;
    TbsSkinGauge* Gauge = nullptr;
    TbsSkinButton* btn1 = nullptr;
    TbsSkinButton* btn2 = nullptr;
    TTimer* tmr = nullptr;
    TbsSkinForm* SKF = nullptr;

    // Events, bound by the layout.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormDestroy(TObject* Sender);
    void btn1Click(TObject* Sender);
    void btn2Click(TObject* Sender);
    void tmrTimer(TObject* Sender);

    // Window state.
    bool Finished() const { return finished_; }
    const std::string& UpdateFile() const { return updateFile_; }
    int64_t TotalSize() const { return totalSize_; }
    int64_t Received() const { return received_; }
    int64_t SpeedBase() const { return speedBase_; }
    int32_t TaskID() const { return taskID_; }

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void WMDownloadProgress(TMessage& m);
    void WMDownloadBegin(TMessage& m);
    void WMDownloadComplete(TMessage& m);
    void WMDownloadError(TMessage& m);
    sdk::IDownLoadService* Service() const { return downLoadService_ ? *downLoadService_ : nullptr; }

    bool finished_ = false;
    std::string updateFile_;
    int64_t totalSize_ = 0;
    int64_t received_ = 0;
    int64_t speedBase_ = 0;
    int32_t taskID_ = 0;
    bool taskAdded_ = false;
    std::unique_ptr<TDownloadServiceHelper> downloadServiceHelper_;
    sdk::IDownLoadService** downLoadService_ = nullptr;

    struct THandler;
    static const THandler kHandlers[];
};

// Builds the window's components and binds their events (DownloadLayout.cpp).
void BuildDownloadLayout(TfrmDownload* AForm);

// Made once, owned by the login window, when the update is first offered.
extern TfrmDownload* frmDownload;
