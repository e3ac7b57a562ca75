#pragma once
// The audio and video setup wizard "音频和视频调节向导": five pages
// (welcome, devices, audio test, video test, finish). The user picks a
// camera, a microphone and a speaker, hears the microphone through a
// loopback with a level meter and two volume sliders, sees the camera's
// preview, and the choices are stored when the wizard is finished (Cancel
// stores nothing). One instance for the application, made on first use.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/components/Form.h"
#include "platform/components/GraphicControl.h"
#include "platform/win/Multimedia.h"

class TbsSkinButton;
class TbsSkinComboBox;
class TbsSkinForm;
class TbsSkinPanel;
class TbsSkinSlider;
class TdeAudioIn;
class TdeAudioOut;
class TFilterGraph;
class TImage;
class TLabel;
class TPanel;
class TSysDevEnum;
class TVideoWindow;
class TBitmap;

// A box its owner paints (the level meters).
class TWizardPaintBox : public TGraphicControl {
public:
    explicit TWizardPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {}
    const char* ClassName() const override { return "TPaintBox"; }
    TNotifyEvent OnPaint;
    using TGraphicControl::Canvas;

protected:
    void Paint() override
    {
        if (OnPaint)
            OnPaint(this);
    }
};

class TAVWizardForm : public TForm {
public:
    explicit TAVWizardForm(TComponent* AOwner);
    ~TAVWizardForm() override;
    const char* ClassName() const override { return "TAVWizardForm"; }

    enum TPage { pgWelCome, pgDriverSelect, pgATest, pgVTest, pgFinish, kPageCount };
    int PageIndex() const { return page_; }
    void SetPageIndex(int APage);

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void btnNextClick();
    void btnPreviousClick();
    void btnCancleClick();
    void ComboBox1Change();
    void Button1Click();
    void RxSliderMicChange();
    void RxSliderSpkChange();
    void deAudioIn1AudioRecorded(void* AAudioData, int32_t AAudioDataSize);
    void PaintBox1Paint();
    void PaintBox2Paint();
    void FindVolumeControls();
    void StartAudioTest();
    void StopAudioTest();
    void ApplyCaptions();

    // The meters' levels (their Tag) and the bars drawn for a level.
    static int BarCount(int32_t ALevel);

    // ---- layout ----
    TbsSkinForm* SKF = nullptr;
    TbsSkinPanel* Panel3 = nullptr;
    TImage* Image1 = nullptr;
    TPanel* nbWizard = nullptr;
    TPanel* Pages[kPageCount] = {};
    TbsSkinPanel* Panel1 = nullptr;
    TbsSkinButton* btnPrevious = nullptr;
    TbsSkinButton* btnNext = nullptr;
    TbsSkinButton* btnCancle = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    TLabel *Label10 = nullptr, *Label15 = nullptr, *Label16 = nullptr, *Label17 = nullptr;
    TLabel *Label11 = nullptr, *Label19 = nullptr;
    TLabel *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    TbsSkinComboBox* ComboBox1 = nullptr;
    TbsSkinComboBox* ComboBox2 = nullptr;
    TbsSkinComboBox* ComboBox3 = nullptr;
    TWizardPaintBox* PaintBox1 = nullptr;
    TWizardPaintBox* PaintBox2 = nullptr;
    TbsSkinSlider* RxSliderMic = nullptr;
    TbsSkinSlider* RxSliderSpk = nullptr;
    TVideoWindow* VideoWindow = nullptr;
    TbsSkinButton* Button1 = nullptr;
    TdeAudioIn* deAudioIn1 = nullptr;
    TdeAudioOut* deAudioOut1 = nullptr;
    TFilterGraph* FilterGraph = nullptr;

    // ---- state ----
    std::unique_ptr<TSysDevEnum> VideoDevices;
    std::unique_ptr<TBitmap> MeterBitmap;
    win::HMIXER MixerHandle = 0;
    win::DWORD MicVolumeControlID = 0;
    win::DWORD SpeakerVolumeControlID = 0;
    bool UpdatingSliders = false;
    // The chosen camera's moniker ("" when none).
    std::string Filter;
    // The device number behind each microphone and speaker of the lists.
    std::vector<win::UINT> WaveInDevices, WaveOutDevices;

protected:
    void CreateParams(TCreateParams& params) override;
    void Dispatch(TMessage& message) override;

private:
    void MovePage(int ADirection);
    void StopPreview();
    void StopTests();
    void StartPreview();
    void MMMixControlChange(win::WPARAM AMixer, win::LPARAM AControl);
    bool ReadControl(win::HMIXER AMixer, win::DWORD AControl, win::DWORD& AValue);
    void WriteControl(win::DWORD AControl, int32_t AValue);
    void PaintMeter(TWizardPaintBox* ABox, bool ALevels);
    int page_ = pgWelCome;
};

void BuildAVWizardLayout(TAVWizardForm* F);

// The application's one wizard, made on first use and shown modally.
TAVWizardForm* AVWizardForm();
void ShowAVWizard();
