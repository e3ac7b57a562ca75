/*
 * Steps the user through five pages and runs at most one live test at a time, the audio loopback
 * or the camera preview, chosen by page_. The constructor builds the controls and fills the device
 * lists, whose entry 0 means none, so a list index minus one is a device position. Next and
 * Previous change page_ and then call MovePage, which stops whatever was running before it starts
 * the new page's test. Volumes travel both ways between the sliders and the mixer, with
 * UpdatingSliders breaking the circle. Recorded buffers leave their peak in the paint boxes' Tag,
 * which PaintMeter turns into bars.
 */
#include "Client/ClientUI/av/AVWizard.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/av/AVUtils.h"
#include "Client/ClientUI/av/MsMixerThorax.h"
#include "Client/ClientUI/av/VideoCapture.h"
#include "Client/ClientUI/av/deAudioIO.h"
#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinSlider.h"

#include <cstdlib>

using namespace win;

namespace {

// Sample units per meter bar: 32 bars of 1024 cover the whole 16-bit peak range up to 32768.
constexpr int kBarStep = 1024;
constexpr int32_t kHalfScale = 32767;

const char* const kNextCaption = "下一步(&N) >";
const char* const kEndCaption = "结束";

// Set by AVWizardForm and cleared by the destructor, so a destroyed form is never handed out
// again.
TAVWizardForm* gWizard = nullptr;

// The first control of a line whose range ends at full scale (its volume).
DWORD FullScaleControl(tMsMixerLine* ALine)
{
    // Returns 0 when no control matches, and the callers treat 0 as "no volume control".
    ALine->RefreshControls();
    for (unsigned i = 0; i < ALine->ControlCount(); ++i)
        if (ALine->Controls(i)->ControlInfo().Bounds.dwMaximum == 65535)
            return ALine->Controls(i)->ControlInfo().dwControlID;
    return 0;
}

} // namespace

TAVWizardForm::TAVWizardForm(TComponent* AOwner) : TForm(AOwner)
{
    // The layout must come first: FormCreate uses the combo boxes, the audio components, PaintBox1
    // and FilterGraph without testing for null.
    BuildAVWizardLayout(this);
    OnShow = [this](TObject*) { FormShow(); };
    // However the wizard is closed (the frame's close button too), the
    // loopback, the mixer and the preview do not run on behind it.
    OnClose = [this](TObject*, TCloseAction&) { StopTests(); };
    FormCreate();
}

TAVWizardForm::~TAVWizardForm()
{
    // Runs while the audio components still exist, since the form's owned components are freed
    // later by the base destructor.
    FormDestroy();
    if (gWizard == this)
        gWizard = nullptr;
}

void TAVWizardForm::CreateParams(TCreateParams& params)
{
    // The base call fills params, so the assignments have to follow it or they would be
    // overwritten.
    TForm::CreateParams(params);
    // An unowned tool window over the desktop.
    params.ExStyle = WS_EX_TOOLWINDOW;
    params.WndParent = 0;
}

void TAVWizardForm::Dispatch(TMessage& message)
{
    // The mixer posts this to the window given to mixerOpen, with the mixer handle in WParam and
    // the control's ID in LParam.
    if (message.Msg == MM_MIXM_CONTROL_CHANGE) {
        MMMixControlChange(message.WParam, message.LParam);
        return;
    }
    if (message.Msg == MM_MIXM_LINE_CHANGE)
        return;
    TForm::Dispatch(message);
}

void TAVWizardForm::FormCreate()
{
    try {
        // Input and output get the same format, because the output plays what the input records.
        for (TdeAudioIO* io : {static_cast<TdeAudioIO*>(deAudioIn1), static_cast<TdeAudioIO*>(deAudioOut1)}) {
            WAVEFORMATEX* f = io->Format().WaveFormat();
            f->wFormatTag = 1; // PCM
            f->nChannels = 1;
            f->nSamplesPerSec = 8000;
            // Derived from the fields around it: one channel of 16 bits is 2 bytes per frame, and
            // 8000 frames a second make 16000 bytes. Change them together.
            f->nAvgBytesPerSec = 16000;
            f->nBlockAlign = 2;
            f->wBitsPerSample = 16;
            f->cbSize = 0;
        }
    } catch (const Exception& e) {
        WriteLog(std::string("TAVWizardForm FormCreate:  WaveFormatEx") + e.Message);
    }
    try {
        VideoDevices = std::make_unique<TSysDevEnum>();
        for (int i = 0; i < VideoDevices->CountFilters(); ++i)
            ComboBox1->Items()->Add(VideoDevices->Filters(i).FriendlyName);
    } catch (const Exception& e) {
        // A null VideoDevices makes StopPreview leave Filter empty, so no preview is attempted.
        VideoDevices.reset();
        WriteLog(std::string("TAVWizardForm FormCreate:  TSysDevEnum") + e.Message);
    }
    try {
        // WaveInDevices and WaveOutDevices run parallel to the names without the "none" entry:
        // list index 1 belongs to element 0.
        ComboBox2->Items()->AddStrings(*GetWaveInDeviceNames(&WaveInDevices));
        ComboBox3->Items()->AddStrings(*GetWaveOutDeviceNames(&WaveOutDevices));
    } catch (const Exception& e) {
        WriteLog(std::string("TAVWizardForm FormCreate:  GetWavInDriverList") + e.Message);
    }
    SetPageIndex(pgWelCome);
    // Preselects the first real device. A box that holds just the "none" entry stays on index 0
    // and is disabled.
    for (TbsSkinComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) {
        box->SetItemIndex(0);
        if (box->Items()->Count() < 2)
            box->SetEnabled(false);
        else
            box->SetItemIndex(1);
    }
    // One off-screen bitmap serves both meters, so PaintBox1 and PaintBox2 need the same size.
    MeterBitmap = std::make_unique<TBitmap>();
    MeterBitmap->SetSize(PaintBox1->GetWidth(), PaintBox1->GetHeight());
    if (ComboBox1->GetItemIndex() > 0)
        ComboBox1Change();
}

void TAVWizardForm::FormShow()
{
    SetPageIndex(pgWelCome);
    ApplyCaptions();
}

void TAVWizardForm::FormDestroy()
{
    StopAudioTest();
    if (MixerHandle) {
        mixerClose(MixerHandle);
        MixerHandle = 0;
    }
    MeterBitmap.reset();
}

void TAVWizardForm::SetPageIndex(int APage)
{
    // Clamping keeps the page valid at both ends. This call shows the page but starts and stops no
    // test; MovePage does that.
    page_ = std::clamp(APage, 0, kPageCount - 1);
    for (int i = 0; i < kPageCount; ++i)
        Pages[i]->SetVisible(i == page_);
}

void TAVWizardForm::ApplyCaptions()
{
    SetCaption("音频和视频调节向导");
    Label1->SetCaption("此向导可以帮助您验证摄像机，扬声器和麦克风是否工作正常。");
    Label2->SetCaption("继续之前");
    Label4->SetCaption("1. 关闭显示视频、播放或记录声音的所有其他程序。");
    Label5->SetCaption("2. 确保您的摄象机、扬声器和麦克风已经插好并打开。");
    Label3->SetCaption("若要继续，请单击“下一步”。");
    Label6->SetCaption("请选择您要使用的摄像机、麦克风和扬声器：");
    Label7->SetCaption("摄象机(&C):");
    Label8->SetCaption("麦克风(M):");
    Label9->SetCaption("扬声器(&S):");
    Label10->SetCaption("调节麦克风和扬声器音量大小至您需要的大小。");
    Label17->SetCaption("说明：\r假如回声很大或没有声音请看帮助，\r帮助中有详细的设置说明。");
    Label15->SetCaption("麦克风音量:");
    Label16->SetCaption("扬声器音量:");
    Label11->SetCaption("调整您的摄像机使下面显示的图像正是您所需要的。");
    Label19->SetCaption("说明：\r在光线比较暗的情况下，请把“曝光” 值加大。\r也可以把亮度值加大。");
    Label12->SetCaption("“音频和视频调节向导”现在已经运行完毕。");
    Label13->SetCaption("如果以后摄像机、扬声器或麦克风出现问题，或者需要更改其他程序中的音频或视频设置，请再次运行此向导。");
    Label14->SetCaption("若要关闭该向导，请单击“完成”。");
    Button1->SetCaption("画面调节");
    btnPrevious->SetCaption("< 上一步(&B)");
    // The form is reused between runs, so this also replaces the end caption left by a finished
    // run.
    btnNext->SetCaption(kNextCaption);
    btnCancle->SetCaption("取消");
}

void TAVWizardForm::btnNextClick()
{
    if (page_ == pgFinish) {
        // Stores list positions, not device numbers: index 0 becomes -1 for none, index 1 becomes
        // 0. An exception from the camera's save leaves before the audio choices are stored and
        // before the wizard closes.
        SaveVideoDevice(ComboBox1->GetItemIndex() - 1);
        SaveAudioInDevice(ComboBox2->GetItemIndex() - 1);
        SaveAudioOutDevice(ComboBox3->GetItemIndex() - 1);
        Close();
        return;
    }
    SetPageIndex(page_ + 1);
    MovePage(+1);
}

void TAVWizardForm::btnPreviousClick()
{
    if (page_ > 0)
        SetPageIndex(page_ - 1);
    MovePage(-1);
}

// The page has changed: leave the old page's test, then start the new
// page's, skipping a page whose devices are not chosen.
void TAVWizardForm::MovePage(int ADirection)
{
    // Besides stopping the picture, this refreshes Filter from the camera list, which StartPreview
    // depends on further down.
    StopPreview();
    // Zeroing the handle after closing lets MovePage, StopTests and FormDestroy each test it, so
    // one handle is not closed twice.
    if (MixerHandle) {
        mixerClose(MixerHandle);
        MixerHandle = 0;
    }
    StopAudioTest();
    const bool mic = ComboBox2->GetItemIndex() > 0, speaker = ComboBox3->GetItemIndex() > 0;
    const bool camera = ComboBox1->GetItemIndex() > 0;
    // Runs before the page checks, while page_ still names the audio page even if that page is
    // about to be skipped.
    if (ADirection > 0 && page_ == pgATest) {
        RxSliderMic->SetEnabled(mic);
        RxSliderSpk->SetEnabled(speaker);
    }
    auto audioCheck = [&] {
        if (page_ != pgATest)
            return;
        if (mic || speaker) {
            FindVolumeControls();
            StartAudioTest();
        } else {
            SetPageIndex(page_ + ADirection);
        }
    };
    auto videoCheck = [&] {
        if (page_ != pgVTest)
            return;
        if (camera)
            StartPreview();
        else
            SetPageIndex(page_ + ADirection);
    };
    // The checks follow the direction of travel so that one can hand over to the other. Going
    // forward with no device chosen, page 2 is skipped to 3 by audioCheck and 3 to 4 by
    // videoCheck; going back from 4, page 3 falls to 2 and then to 1. In the reverse order the
    // second skip would be missed.
    if (ADirection > 0) {
        audioCheck();
        videoCheck();
    } else {
        videoCheck();
        audioCheck();
    }
    // Uses page_ after any skipping, so the buttons match the page that is really shown.
    btnPrevious->SetEnabled(page_ > 0);
    btnNext->SetCaption(page_ == pgFinish ? kEndCaption : kNextCaption);
}

void TAVWizardForm::StopPreview()
{
    FilterGraph->Stop();
    FilterGraph->ClearGraph();
    FilterGraph->SetActive(false);
    const int camera = ComboBox1->GetItemIndex() - 1;
    // The moniker is looked up again each time. It is empty when enumeration failed, "none" is
    // chosen or the index is past the list.
    Filter = VideoDevices && camera >= 0 && camera < VideoDevices->CountFilters()
                 ? VideoDevices->Filters(camera).Moniker
                 : std::string();
}

void TAVWizardForm::StartPreview()
{
    // Failure is swallowed: the page stays without a picture and the user can still move on.
    try {
        FilterGraph->SetActive(true);
        if (!Filter.empty() && FilterGraph->RenderPreview(Filter, VideoWindow))
            FilterGraph->Play();
    } catch (const Exception&) {
    }
}

void TAVWizardForm::ComboBox1Change()
{
    // Choosing "none" leaves Filter as it was for now; the next MovePage recomputes it before any
    // preview starts.
    if (ComboBox1->GetItemIndex() <= 0)
        return;
    StopPreview();
}

// The camera's own settings page: this camera layer offers none.
void TAVWizardForm::Button1Click() {}

void TAVWizardForm::btnCancleClick()
{
    StopTests();
    Close();
}

// Unlike StopPreview, this leaves Filter alone. It can run twice in a row, as on Cancel, where
// Close brings it in again through OnClose.
void TAVWizardForm::StopTests()
{
    StopAudioTest();
    if (MixerHandle) {
        mixerClose(MixerHandle);
        MixerHandle = 0;
    }
    FilterGraph->Stop();
    FilterGraph->ClearGraph();
    FilterGraph->SetActive(false);
}

// ---------------------------------------------------------------- mixer

namespace {

// One 32-bit value of one channel of a control.
MIXERCONTROLDETAILS OneValue(DWORD AControl, DWORD* AValue)
{
    MIXERCONTROLDETAILS d;
    d.cbStruct = sizeof d;
    d.dwControlID = AControl;
    // With one channel the mixer treats the control as uniform, so a single value sets left and
    // right alike.
    d.cChannels = 1;
    d.cbDetails = sizeof(DWORD);
    // Points at the caller's variable, which must outlive the mixer call that uses the structure.
    d.paDetails = AValue;
    return d;
}

} // namespace

bool TAVWizardForm::ReadControl(HMIXER AMixer, DWORD AControl, DWORD& AValue)
{
    // The mixer writes straight into AValue through the pointer held in d.
    MIXERCONTROLDETAILS d = OneValue(AControl, &AValue);
    return mixerGetControlDetails(uintptr_t(AMixer), &d, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) ==
           MMSYSERR_NOERROR;
}

void TAVWizardForm::WriteControl(DWORD AControl, int32_t AValue)
{
    // Quietly does nothing when the mixer is not open or the volume was not found, so a slider can
    // move without a device behind it.
    if (!MixerHandle || !AControl)
        return;
    DWORD value = DWORD(AValue);
    MIXERCONTROLDETAILS d = OneValue(AControl, &value);
    mixerSetControlDetails(uintptr_t(MixerHandle), &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}

// The microphone's volume under the recording line and the speakers' own
// volume, both on mixer 0, which the wizard then opens for change notices.
void TAVWizardForm::FindVolumeControls()
{
    // Cleared first so that IDs from an earlier visit cannot survive a changed device choice.
    MicVolumeControlID = SpeakerVolumeControlID = 0;
    const bool mic = ComboBox2->GetItemIndex() > 0, speaker = ComboBox3->GetItemIndex() > 0;
    {
        tMsMixerSystem mixers(nullptr);
        tMsMixer* first = mixers.MixerCount() ? mixers.Mixers(mixers.MixerCount() - 1) : nullptr;
        // Control IDs mean something only within their own mixer. The entry is accepted only if it
        // is device 0, the one mixerOpen opens below.
        if (first && first->DeviceIndex() == 0) {
            first->RefreshDestinations();
            for (unsigned d = 0; d < first->DestinationCount(); ++d) {
                tMsMixerLine* dest = first->Destinations(d);
                const DWORD type = dest->LineInfo().dwComponentType;
                // The microphone is a source feeding the recording destination, so its sources are
                // searched; the speaker volume sits on the destination line itself. The first
                // match wins in both cases.
                if (mic && !MicVolumeControlID && type == MIXERLINE_COMPONENTTYPE_DST_WAVEIN) {
                    dest->RefreshSources();
                    for (unsigned s = 0; s < dest->SourceCount() && !MicVolumeControlID; ++s)
                        if (dest->Sources(s)->LineInfo().dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE)
                            MicVolumeControlID = FullScaleControl(dest->Sources(s));
                }
                if (speaker && !SpeakerVolumeControlID && type == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
                    SpeakerVolumeControlID = FullScaleControl(dest);
            }
        }
    }
    // CALLBACK_WINDOW sends the change notices to this form, where Dispatch picks them up.
    if (mixerOpen(&MixerHandle, 0, uintptr_t(Handle()), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR)
        MixerHandle = 0;
    const struct {
        DWORD id;
        TbsSkinSlider* slider;
    } volumes[] = {{MicVolumeControlID, RxSliderMic}, {SpeakerVolumeControlID, RxSliderSpk}};
    for (const auto& v : volumes) {
        DWORD value = 0;
        if (v.id && MixerHandle && ReadControl(MixerHandle, v.id, value)) {
            UpdatingSliders = true;
            v.slider->SetValue(int32_t(value));
            UpdatingSliders = false;
        }
    }
    // Entering the page sets both volumes to half scale.
    for (const auto& v : {volumes[1], volumes[0]}) {
        if (!v.id)
            continue;
        // With the flag set, the slider's change handler writes nothing; the explicit WriteControl
        // then sets the mixer once. Setting the flag without clearing it would cut the sliders off
        // from the mixer.
        UpdatingSliders = true;
        v.slider->SetValue(kHalfScale);
        UpdatingSliders = false;
        WriteControl(v.id, kHalfScale);
    }
}

void TAVWizardForm::MMMixControlChange(WPARAM AMixer, LPARAM AControl)
{
    const DWORD id = DWORD(AControl);
    // ID 0 is ruled out first, since a volume that was not found is also held as 0 and would
    // match.
    TbsSkinSlider* slider = id == 0                         ? nullptr
                            : id == MicVolumeControlID     ? RxSliderMic
                            : id == SpeakerVolumeControlID ? RxSliderSpk
                                                           : nullptr;
    DWORD value = 0;
    if (!slider || !ReadControl(HMIXER(AMixer), id, value))
        return;
    UpdatingSliders = true;
    slider->SetValue(int32_t(value));
    UpdatingSliders = false;
}

// Moving a slider sets its volume; a slider moved to follow the mixer does not write back.
void TAVWizardForm::RxSliderMicChange()
{
    if (!UpdatingSliders)
        WriteControl(MicVolumeControlID, RxSliderMic->GetValue());
}

void TAVWizardForm::RxSliderSpkChange()
{
    if (!UpdatingSliders)
        WriteControl(SpeakerVolumeControlID, RxSliderSpk->GetValue());
}

// ---------------------------------------------------------------- audio test

void TAVWizardForm::StartAudioTest()
{
    // Empties both meters, so a peak from the previous visit is not shown before the first new
    // buffer.
    PaintBox1->Tag = PaintBox2->Tag = 0;
    PaintBox1->Repaint();
    PaintBox2->Repaint();
    // "None" gives -1, and each side is started on its own, so a microphone without a speaker
    // still drives the meter.
    const int mic = ComboBox2->GetItemIndex() - 1, speaker = ComboBox3->GetItemIndex() - 1;
    if (mic >= 0 && size_t(mic) < WaveInDevices.size()) {
        deAudioIn1->SetDeviceID(uint8_t(WaveInDevices[size_t(mic)]));
        deAudioIn1->SetActive(true);
    }
    if (speaker >= 0 && size_t(speaker) < WaveOutDevices.size()) {
        deAudioOut1->SetDeviceID(uint8_t(WaveOutDevices[size_t(speaker)]));
        deAudioOut1->SetActive(true);
    }
}

void TAVWizardForm::StopAudioTest()
{
    if (deAudioIn1)
        deAudioIn1->SetActive(false);
    if (deAudioOut1)
        deAudioOut1->SetActive(false);
}

void TAVWizardForm::deAudioIn1AudioRecorded(void* AAudioData, int32_t AAudioDataSize)
{
    int32_t right = 0, left = 0;
    // The format set in FormCreate is mono, so both peaks are equal and using the left one loses
    // nothing.
    ComputePeakLevels(*deAudioIn1->Format().WaveFormat(), AAudioData, AAudioDataSize, right, left);
    const int32_t level = std::abs(left);
    for (TWizardPaintBox* box : {PaintBox1, PaintBox2}) {
        const intptr_t before = box->Tag;
        box->Tag = level;
        // Repaints only when the level enters another 1024-wide step: 3000 to 3050 stays in step 2
        // and draws nothing, while 3000 to 3100 moves to step 3.
        if (before / kBarStep != level / kBarStep)
            box->Repaint();
    }
}

int TAVWizardForm::BarCount(int32_t ALevel)
{
    int n = 0;
    // Rounds up, so any sound shows a bar: 0 gives 0, 1 gives 1, 1024 gives 1, 1025 gives 2 and
    // 32768 gives 32. The 64-bit product cannot overflow for large levels.
    while (int64_t(n) * kBarStep < ALevel)
        ++n;
    return n;
}

void TAVWizardForm::PaintBox1Paint() { PaintMeter(PaintBox1, true); }

void TAVWizardForm::PaintBox2Paint() { PaintMeter(PaintBox2, false); }

// ALevels: green, yellow and red bars with white after them; otherwise
// navy bars only.
void TAVWizardForm::PaintMeter(TWizardPaintBox* ABox, bool ALevels)
{
    // Painting can be asked for before FormCreate has made the bitmap or after FormDestroy has
    // released it.
    if (!MeterBitmap)
        return;
    TCanvas* c = MeterBitmap->Canvas();
    const int w = ABox->GetWidth(), h = ABox->GetHeight();
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect({0, 0, w, h});
    c->Brush()->SetColor(clWhite);
    c->FillRect({1, 1, w - 1, h - 1});
    const int bars = BarCount(int32_t(ABox->Tag));
    for (int i = 0; i < bars; ++i) {
        // Bars 0 to 18 are green, 19 to 25 yellow and the rest red. A level of 20000 gives 20
        // bars: 19 green and one yellow.
        const TColor colour = !ALevels ? clNavy : i <= 18 ? clGreen : i <= 25 ? clYellow : clRed;
        c->Brush()->SetColor(colour);
        // Each bar is 7 pixels wide with a 1-pixel gap, starting inside the frame. The limit keeps
        // it off the right edge: at width 245, bar 30 would end at 248 and is cut at 244.
        c->FillRect({i * 8 + 1, 1, std::min(i * 8 + 8, w - 1), h - 1});
    }
    if (ALevels && bars < 32) {
        c->Brush()->SetColor(clWhite);
        c->FillRect({bars * 8 + 1, 1, std::min(256, w - 1), h - 1});
    }
    // Copied to the screen in one go once complete, so the clearing and refilling are not seen as
    // flicker.
    ABox->Canvas()->Draw(0, 0, MeterBitmap.get());
}

// ---------------------------------------------------------------- instance

TAVWizardForm* AVWizardForm()
{
    // Application owns the form, so callers must not delete it; it stays alive between runs and
    // keeps the last selections.
    if (!gWizard)
        gWizard = new TAVWizardForm(Application);
    return gWizard;
}

void ShowAVWizard()
{
    TAVWizardForm* f = AVWizardForm();
    f->BringToFront();
    f->ShowModal();
}
