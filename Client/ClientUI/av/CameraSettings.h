#pragma once
// A camera's own settings page, opened from the setup wizard's "画面调节":
// one skinned track bar per setting the device offers (brightness,
// contrast, ...) with its name, moved values set on the device at once. A
// device that cannot be opened, read or set says so in the dialog's text;
// nothing is thrown out of it.

#include <memory>
#include <string>
#include <vector>

#include "platform/components/Form.h"

class ICaptureControls;
class TbsSkinButton;
class TbsSkinData;
class TbsSkinForm;
class TbsSkinPanel;
class TbsSkinTrackBar;
class TLabel;
struct TCaptureControl;

// What a failure of the camera (an errno value) means to the user.
std::string CaptureErrorText(int AError);

class TCameraSettingsForm : public TForm {
public:
    // AControls nullptr: the device could not be opened, for AOpenError.
    TCameraSettingsForm(TCustomForm* AParentForm, TbsSkinData* ASkin, std::unique_ptr<ICaptureControls> AControls,
                        int AOpenError);
    ~TCameraSettingsForm() override;
    const char* ClassName() const override { return "TCameraSettingsForm"; }

    TbsSkinForm* SKF = nullptr;
    TbsSkinPanel* pnlBack = nullptr;
    std::vector<TLabel*> Names;
    std::vector<TbsSkinTrackBar*> Bars;
    TLabel* lbStatus = nullptr;
    TbsSkinButton* btnClose = nullptr;

    // Beside AForm (right of it where the screen has room), not over it.
    void PlaceBeside(TCustomForm* AForm);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void BuildLayout(TbsSkinData* ASkin, const std::vector<TCaptureControl>& AControls);
    void BarChange(size_t AIndex);
    void Report(const std::string& AText);

    TCustomForm* parentForm_;
    std::unique_ptr<ICaptureControls> controls_;
    std::vector<TCaptureControl> list_;
    bool updating_ = false;
};

// Shows the settings of the camera AMoniker modally over AParentForm, in
// its skin.
void ShowCameraSettings(TCustomForm* AParentForm, TbsSkinData* ASkin, const std::string& AMoniker);
