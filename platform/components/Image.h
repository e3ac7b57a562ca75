#pragma once
// TImage: a picture on a form, drawn by the parent like any windowless
// control: at its own size from the top-left, centred (Center) or
// stretched to the bounds (Stretch); with AutoSize the control takes the
// picture's size. A GIF of several frames plays while Animate is on: each
// frame stays for its delay (100 ms when the file gives none, 20 ms at
// least, as browsers do) on the layer's clock; it plays once when the file
// has no loop count, forever with a count of 0, and n + 1 times with n, and
// stops on its last frame.

#include "platform/components/GraphicControl.h"
#include "platform/components/Picture.h"
#include "platform/components/Timer.h"

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    const char* ClassName() const override { return "TImage"; }

    TPicture* Picture() { return &picture_; }
    bool GetStretch() const { return stretch_; }
    void SetStretch(bool on);
    bool GetCenter() const { return center_; }
    void SetCenter(bool on);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    bool GetAnimate() const { return animate_; }
    void SetAnimate(bool on);

protected:
    void Paint() override;

private:
    void PictureChanged();
    void NextFrame();
    void ScheduleFrame();

    TPicture picture_;
    TTimer* timer_;
    bool stretch_ = false;
    bool center_ = false;
    bool autoSize_ = false;
    bool animate_ = true;
    int loopsDone_ = 0;
};
