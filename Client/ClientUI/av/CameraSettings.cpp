/*
 * Shows a camera's adjustable settings as rows of a name and a slider, and sends slider moves to
 * the device. ShowCameraSettings opens the device, turns a failure into an error number and runs
 * the dialog modally either way. The constructor reads the settings into list_, builds a row for
 * each entry and then shows a status text. After that BarChange keeps the slider, the entry in
 * list_ and the value on the device in step. Bars[i] and list_[i] belong together, so the two
 * vectors must keep their order and size.
 */
#include "Client/ClientUI/av/CameraSettings.h"
#include "Client/ClientUI/core/WindowName.h"

#include "Client/ClientUI/av/AVDialogs.h"
#include "Client/ClientUI/av/VideoCapture.h"
#include "platform/components/Label.h"
#include "platform/components/Screen.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr int kWidth = 300;
// The form height follows from the row and strip sizes: three rows give 12 + 3 * 28 + 36 + 40 =
// 172.
constexpr int kRowTop = 12, kRowHeight = 28;
constexpr int kNameWidth = 64, kBarLeft = 80, kBarWidth = 170;
constexpr int kStatusHeight = 36, kCloseStrip = 40;

} // namespace

// ENOSYS is also the value ShowCameraSettings starts from, so a backend without a Controls
// function reads as an unavailable video library. Unlisted numbers are put into the text.
std::string CaptureErrorText(int AError)
{
    switch (AError) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return "设备不存在";
    case EBUSY: return "设备正被其他程序使用";
    case EACCES:
    case EPERM: return "没有使用设备的权限";
    case EINVAL:
    case ERANGE: return "设备不接受这个值";
    case EIO: return "设备读写出错";
    case ENOSYS: return "视频库不可用";
    default: return "设备出错（错误 " + std::to_string(AError) + "）";
    }
}

// Owned by nobody, like the message boxes: its caller holds it for the
// length of the modal loop.
TCameraSettingsForm::TCameraSettingsForm(TCustomForm* AParentForm, TbsSkinData* ASkin,
                                         std::unique_ptr<ICaptureControls> AControls, int AOpenError)
    : TForm(nullptr), parentForm_(AParentForm), controls_(std::move(AControls))
{
    // The status is worked out before the layout, because the number of rows depends on list_, and
    // shown after it, because BuildLayout creates the label.
    std::string status;
    if (!controls_) {
        status = "无法打开设备：" + CaptureErrorText(AOpenError) + "。";
    } else if (const int err = controls_->List(list_)) {
        // A failed read may have filled part of the list; clearing it leaves a dialog with the
        // message and no sliders.
        list_.clear();
        status = "无法读取设备的设置：" + CaptureErrorText(err) + "。";
    } else if (list_.empty()) {
        status = "此设备没有可调节的设置。";
    }
    BuildLayout(ASkin, list_);
    Report(status);
}

// Defined here because the header has ICaptureControls and TCaptureControl as forward
// declarations, while destroying the members needs the complete types.
TCameraSettingsForm::~TCameraSettingsForm() = default;

void TCameraSettingsForm::CreateParams(TCreateParams& params)
{
    // The base call fills the record, so it has to come before the parent is replaced.
    TForm::CreateParams(params);
    // Owned by the window that opened it: it stays above it.
    if (parentForm_ && parentForm_->HandleAllocated())
        params.WndParent = parentForm_->Handle();
}

// The controls are created with the form as their owner, which frees them; the members are plain
// borrowed pointers.
void TCameraSettingsForm::BuildLayout(TbsSkinData* ASkin, const std::vector<TCaptureControl>& AControls)
{
    TLayoutScope scope(this);
    NameWindow(*this, "CameraSettingsForm");
    const int rows = int(AControls.size());
    const int height = kRowTop + rows * kRowHeight + kStatusHeight + kCloseStrip;
    SKF = SetUpAVDialog(this, "画面调节", kWidth, height);
    SKF->SetSkinData(ASkin);

    pnlBack = new TbsSkinPanel(this);
    pnlBack->SetName("pnlBack");
    pnlBack->SetParent(this);
    pnlBack->SetSkinDataName("panel");
    pnlBack->SetSkinData(ASkin);
    pnlBack->SetCaption("");
    pnlBack->SetAlign(TAlign::alClient);

    for (int i = 0; i < rows; ++i) {
        const TCaptureControl& c = AControls[size_t(i)];
        const int top = kRowTop + i * kRowHeight;
        auto* name = new TLabel(this);
        name->SetParent(pnlBack);
        name->SetTransparent(true);
        name->SetAutoSize(false);
        name->SetBounds(12, top + 4, kNameWidth, 14);
        name->SetCaption(c.Name);
        // With accelerator handling on, an "&" in a device's setting name would vanish and
        // underline the next letter.
        name->ShowAccelChar = false;
        Names.push_back(name);

        auto* bar = new TbsSkinTrackBar(this);
        bar->SetParent(pnlBack);
        bar->SetSkinData(ASkin);
        bar->SetBounds(kBarLeft, top, kBarWidth, 20);
        bar->SetMinValue(c.Min);
        bar->SetMaxValue(c.Max);
        bar->SetValue(c.Value);
        // Hooked after the value is set, so filling in the bar writes nothing to the device.
        // BarChange also needs the bar to be in Bars, which happens just below.
        bar->OnChange = [this, i](TObject*) { BarChange(size_t(i)); };
        Bars.push_back(bar);
    }

    lbStatus = new TLabel(this);
    lbStatus->SetName("lbStatus");
    lbStatus->SetParent(pnlBack);
    lbStatus->SetTransparent(true);
    lbStatus->SetAutoSize(false);
    lbStatus->SetWordWrap(true);
    lbStatus->ShowAccelChar = false;
    lbStatus->SetBounds(12, kRowTop + rows * kRowHeight + 4, kWidth - 24, kStatusHeight - 8);
    lbStatus->Font()->SetColor(clMaroon);

    btnClose = new TbsSkinButton(this);
    btnClose->SetName("btnClose");
    btnClose->SetParent(pnlBack);
    btnClose->SetSkinDataName("button");
    btnClose->SetSkinData(ASkin);
    // With three rows the height is 172, so the button sits at x 213 and y 140.
    btnClose->SetBounds(kWidth - 75 - 12, height - kCloseStrip + 8, 75, 23);
    btnClose->SetCaption("关闭");
    // Escape closes the dialog too; values already moved stay set on the device.
    btnClose->Cancel = true;
    UseDialogFont(btnClose);
    btnClose->OnClick = [this](TObject*) { ModalResult = mrOk; };
}

// The device takes the value at once; one it refuses is reported and the
// bar goes back to what the device holds.
void TCameraSettingsForm::BarChange(size_t AIndex)
{
    if (updating_ || AIndex >= list_.size())
        return;
    TCaptureControl& c = list_[AIndex];
    TbsSkinTrackBar* bar = Bars[AIndex];
    const int err = controls_->Set(c.Id, bar->GetValue());
    if (err == 0) {
        c.Value = bar->GetValue();
        Report("");
        return;
    }
    Report("设备拒绝了“" + c.Name + "”的设置：" + CaptureErrorText(err) + "。");
    // If reading back fails too, the bar returns to the last value known for this setting.
    int32_t held = c.Value;
    if (controls_->Get(c.Id, held) == 0)
        c.Value = held;
    // Without the flag, putting the bar back could re-enter this method, send the value to the
    // device and replace the error text.
    updating_ = true;
    bar->SetValue(c.Value);
    updating_ = false;
}

// Beside the wizard, where the preview stays in sight while the bars move:
// right of it, else left of it, inside the work area.
void TCameraSettingsForm::PlaceBeside(TCustomForm* AForm)
{
    constexpr int kGap = 4;
    const win::RECT work = Screen->WorkAreaRect();
    // On a work area from 0 to 1024, with AForm at 300 and 500 wide and this dialog 300 wide, the
    // right side would span 804 to 1104, which is too far. The left side gives -4, which the clamp
    // below moves to 0.
    int left = AForm->GetLeft() + AForm->GetWidth() + kGap;
    if (left + GetWidth() > work.right)
        left = AForm->GetLeft() - GetWidth() - kGap;
    // The outer max wins, so a dialog larger than the work area keeps its left and top edges in
    // view.
    left = std::max<int>(work.left, std::min<int>(left, work.right - GetWidth()));
    const int top = std::max<int>(work.top, std::min<int>(AForm->GetTop(), work.bottom - GetHeight()));
    // With another Position, showing the form could place it anew and discard these bounds.
    Position = TPosition::poDesigned;
    SetBounds(left, top, GetWidth(), GetHeight());
}

void TCameraSettingsForm::Report(const std::string& AText) { lbStatus->SetCaption(AText); }

void ShowCameraSettings(TCustomForm* AParentForm, TbsSkinData* ASkin, const std::string& AMoniker)
{
    int error = ENOSYS;
    std::unique_ptr<ICaptureControls> controls;
    try {
        if (CaptureBackend().Controls)
            controls = CaptureBackend().Controls(AMoniker, error);
    } catch (const std::exception&) {
        // controls stays null after an exception, so the dialog opens with the reason in place of
        // sliders.
        error = EIO;
    }
    TCameraSettingsForm dialog(AParentForm, ASkin, std::move(controls), error);
    if (AParentForm)
        dialog.PlaceBeside(AParentForm);
    dialog.ShowModal();
}
