#pragma once
// The avatar picker "选择头像": the faces in pages of 10 x 5 cells of 41
// pixels, a red grid over them and a light blue frame on the cell under the
// mouse. A click reports the cell's index in FaceIndex (-1 outside the grid)
// through OnSelectFace and closes the picker. One picker serves the program.

#include <functional>

#include "platform/components/Form.h"
#include "platform/components/GraphicControl.h"

class TImageList;
class TLabel;
class TbsSkinSpeedButton;

// The face grid.
class TFacePaintBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    const char* ClassName() const override { return "TFacePaintBox"; }
    TNotifyEvent OnPaint;

protected:
    void Paint() override
    {
        if (OnPaint) OnPaint(this);
    }
};

class TfrmSelectFace : public TForm {
public:
    explicit TfrmSelectFace(TComponent* AOwner);
    ~TfrmSelectFace() override;
    const char* ClassName() const override { return "TfrmSelectFace"; }

    static constexpr int kCell = 41, kRows = 5, kCols = 10, kPerPage = kRows * kCols;
    static constexpr TColor kGridColor = 0x0000FF;
    static constexpr TColor kHotColor = 0xFF8000;

    int FaceIndex = 0;
    std::function<void()> OnSelectFace;
    // The faces shown (the shared avatar list unless a test gives its own).
    TImageList* FaceList = nullptr;

    TFacePaintBox* pbImgs = nullptr;
    TbsSkinSpeedButton* btnPrior = nullptr;
    TbsSkinSpeedButton* btnNext = nullptr;
    TbsSkinSpeedButton* btnClose = nullptr;
    TLabel* lblPages = nullptr;

    void FormCreate();
    void ShowAt(int X, int Y);
    void SetFaceList(TImageList* AList);
    int PageCount() const { return pageCount_; }
    int Page() const { return page_; }
    int HotIndex() const { return hot_; }
    // The cell index under a point of the grid, -1 outside it.
    int CellAt(int X, int Y) const;

    void pbImgsPaint(TObject* Sender);
    void pbImgsMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void pbImgsClick(TObject* Sender);
    void btnPriorClick(TObject* Sender);
    void btnNextClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void PageChanged();
    void FrameCell(int AIndex, TColor AColor);
    int pageCount_ = 1;
    int page_ = 0;
    int hot_ = -1;
};

extern TfrmSelectFace* frmSelectFace;
// The program's picker, made on first use.
TfrmSelectFace* EnsureSelectFace();

void BuildSelectFaceLayout(TfrmSelectFace* F);
