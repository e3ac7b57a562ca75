/*
 * Draws one page of emoticon thumbnails and turns the mouse position into a record index that
 * painting, preview and click share. AddEmotion fills the records and thumbnails in step;
 * BuildPages must run afterwards, as it works out the page count the paging relies on. A mouse
 * move sets the hover index, which drives the preview and the hint, and a click reports a record
 * only while the preview stands on the hovered cell. The grid control itself only forwards its
 * painting and mouse events to the frame.
 */
#include "Client/ClientUI/room/EmotionFrame.h"

#include "Client/ClientUI/room/DravikHintWindow.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/components/CustomControl.h"
#include "platform/components/HintWindow.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Messages.h"
#include "platform/components/Panel.h"
#include "platform/components/Picture.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Files.h"
#include "platform/win/Screen.h"
#include "skin/controls/bsSkinSpeedButton.h"

using namespace win;

namespace {

// The grid: a paint box whose painting and mouse go to the frame.
class TEmotionGrid : public TCustomControl {
public:
    TEmotionGrid(TComponent* owner, TframeEmotion& frame) : TCustomControl(owner), frame_(frame)
    {
        // Opaque because Paint fills the whole client area itself. With the mouse captured during
        // a press, moves can arrive with coordinates outside the grid, which pbImgsMouseMove has
        // to reject.
        ControlStyle = csOpaque | csClickEvents | csCaptureMouse;
    }
    const char* ClassName() const override { return "TPaintBox"; }

protected:
    void Paint() override { frame_.pbImgsPaint(this); }
    void MouseMove(TShiftState shift, int x, int y) override
    {
        frame_.pbImgsMouseMove(x, y);
        TCustomControl::MouseMove(shift, x, y);
    }
    void Click() override
    {
        TCustomControl::Click();
        frame_.pbImgsClick(this);
    }
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == CM_MOUSELEAVE) frame_.pbImgsMouseLeave(this);
        TCustomControl::Dispatch(m);
    }

private:
    TframeEmotion& frame_;
};

} // namespace

TCustomControl* NewEmotionGrid(TframeEmotion& F) { return new TEmotionGrid(&F, F); }

TframeEmotion::TframeEmotion(TComponent* owner) : TFrame(owner)
{
    SetBounds(0, 0, 464, 223);
    BuildEmotionFrameLayout(*this);
    hint_ = new TDravik_HintWindow(this); // 9-point Song, as the room's lists
}

TframeEmotion::~TframeEmotion() = default;

bool TframeEmotion::HasThumbnail(int i) const
{
    return i >= 0 && i < Count() && thumbs_[static_cast<size_t>(i)] != nullptr;
}

bool TframeEmotion::HintShowing() const
{
    return hint_ && hint_->HandleAllocated() && IsWindowVisible(hint_->Handle());
}

void TframeEmotion::AddEmotion(const TEmotionRec& ARec)
{
    // One push here and one to thumbs_ at the end, even when the picture fails to load, keep index
    // i on the same emoticon in both lists.
    records_.push_back(ARec);
    std::unique_ptr<TBitmap> thumb;
    const std::string path = Folder + ARec.FileName.Get();
    if (!ARec.FileName.Get().empty() && FileExists(path)) {
        try {
            TPicture pic;
            pic.LoadFromFile(path);
            if (pic.Graphic() && pic.GetWidth() > 0) {
                thumb = std::make_unique<TBitmap>();
                thumb->SetSize(24, 24);
                // The first frame, scaled into the top-left 23 x 23, its
                // transparent parts on the grid's white.
                pic.Graphic()->SetTransparent(true);
                thumb->Canvas()->Brush()->SetColor(0xFFFFFF);
                thumb->Canvas()->FillRect(RECT{0, 0, 24, 24});
                thumb->Canvas()->StretchDraw(RECT{0, 0, 23, 23}, pic.Graphic());
                // Masked by the colour of its top-left pixel.
                thumb->SetTransparent(true);
            }
        } catch (const std::exception&) {
            thumb.reset(); // a damaged picture: the cell stays empty
        }
    }
    thumbs_.push_back(std::move(thumb));
}

void TframeEmotion::BuildPages()
{
    // Rounds up: 90 records give 179 / 90 = 1 page, 91 give 180 / 90 = 2, and none give 0.
    pageCount_ = (Count() + PerPage - 1) / PerPage;
    page_ = 0;
    hoverIndex_ = -1;
    pbImgs->SetBounds(pbImgs->GetLeft(), pbImgs->GetTop(), Columns * CellSize + 1, Rows * CellSize + 2);
    UpdatePaging();
}

void TframeEmotion::UpdatePaging()
{
    lblPages->SetCaption(Format("%d/%d", page_ + 1, pageCount_));
    btnPrior->SetEnabled(page_ > 0);
    // With no records this compares 0 < -1, so the button stays disabled.
    btnNext->SetEnabled(page_ < pageCount_ - 1);
    pbImgs->Invalidate();
}

void TframeEmotion::btnPriorClick(TObject*)
{
    if (page_ > 0) --page_;
    UpdatePaging();
}

void TframeEmotion::btnNextClick(TObject*)
{
    if (page_ < pageCount_ - 1) ++page_;
    UpdatePaging();
}

void TframeEmotion::pbImgsPaint(TObject*)
{
    TCanvas* c = static_cast<TCustomControl*>(pbImgs)->Canvas();
    c->Brush()->SetColor(0xFFFFFF);
    c->FillRect(pbImgs->GetClientRect());
    const int first = page_ * PerPage;
    for (int i = first; i < std::min(Count(), first + PerPage); ++i) {
        const TBitmap* t = thumbs_[static_cast<size_t>(i)].get();
        if (!t) continue;
        const int k = i - first;
        // The offset of 3 centres a 24-pixel thumbnail in its 30-pixel cell. The cell with k = 17
        // is column 2, row 1, and is drawn at (63, 33).
        c->Draw((k % Columns) * CellSize + 3, (k / Columns) * CellSize + 3, const_cast<TBitmap*>(t));
    }
    c->Pen()->SetColor(kGridColor);
    // The <= adds the closing line, so 15 columns get 16 vertical lines, the last at x = 450.
    for (int x = 0; x <= Columns * CellSize; x += CellSize) {
        c->MoveTo(x, 0);
        c->LineTo(x, Rows * CellSize);
    }
    for (int y = 0; y <= Rows * CellSize; y += CellSize) {
        c->MoveTo(0, y);
        c->LineTo(Columns * CellSize, y);
    }
    if (hoverIndex_ >= first && hoverIndex_ < first + PerPage) {
        const int k = hoverIndex_ - first;
        const int x = (k % Columns) * CellSize, y = (k / Columns) * CellSize;
        c->Brush()->SetColor(kHoverColor);
        // FrameRect leaves out the right and bottom edge of its rectangle, so the extra pixel puts
        // the frame exactly over the grid lines on all four sides of the cell.
        c->FrameRect(RECT{x, y, x + CellSize + 1, y + CellSize + 1});
    }
}

void TframeEmotion::pbImgsMouseMove(int X, int Y)
{
    int index = -1;
    // Negative values need their own test, because -5 / 30 is 0 and would count as the first
    // column. On the second page (page_ = 1) the point (65, 40) gives 2 + 1 * 15 + 90 = 107.
    if (X >= 0 && Y >= 0 && X / CellSize < Columns && Y / CellSize < Rows)
        index = X / CellSize + (Y / CellSize) * Columns + PerPage * page_;
    // The same cell again: nothing changes (the preview stays as it is).
    if (index == hoverIndex_) return;
    hoverIndex_ = index;
    pbImgs->Invalidate();
    UpdatePreview();
}

void TframeEmotion::UpdatePreview()
{
    // The hovered cell may lie past the last record on a partly filled page; records_ is indexed
    // below only after this test.
    if (hoverIndex_ == -1 || hoverIndex_ == previewIndex_ || hoverIndex_ >= Count()) {
        HidePreview();
        return;
    }
    const int column = hoverIndex_ % Columns;
    const int gridLeft = pbImgs->GetLeft(), gridTop = pbImgs->GetTop();
    // Keeps the preview away from the mouse: columns 0 to 3 send it to the right edge, 11 to 14 to
    // the left, and in between it stays where it was. At 72 pixels it reaches over three columns
    // at either edge, so it moves one column before the mouse would meet it.
    if (column <= 3)
        pnlPreview->SetBounds(gridLeft + pbImgs->GetWidth() - pnlPreview->GetWidth(), gridTop,
                              pnlPreview->GetWidth(), pnlPreview->GetHeight());
    else if (column >= 11)
        pnlPreview->SetBounds(gridLeft, gridTop, pnlPreview->GetWidth(), pnlPreview->GetHeight());
    pnlPreview->SetVisible(true);
    pnlPreview->BringToFront();
    previewIndex_ = hoverIndex_;
    const TEmotionRec& r = records_[static_cast<size_t>(hoverIndex_)];
    const std::string path = Folder + r.FileName.Get();
    try {
        if (FileExists(path)) imgPreview->Picture()->LoadFromFile(path);
        else imgPreview->Picture()->Clear();
    } catch (const std::exception&) {
        imgPreview->Picture()->Clear();
    }
    const std::string hint = r.Hint.Get();
    if (!hint.empty()) {
        POINT p{};
        GetCursorPos(&p);
        // Below the cursor, sized by the hint window with the font it draws in.
        hint_->ShowAt(p.x, p.y, hint);
    } else {
        hint_->HideHint();
    }
}

void TframeEmotion::HidePreview()
{
    // Resetting the index also makes pbImgsClick ignore clicks until a preview is shown again.
    previewIndex_ = -1;
    pnlPreview->SetVisible(false);
    hint_->HideHint();
}

// Only the hint goes; the hover frame and the preview stay on the last cell.
void TframeEmotion::pbImgsMouseLeave(TObject*) { hint_->HideHint(); }

void TframeEmotion::pbImgsClick(TObject*)
{
    // This also drops clicks on cells without a record, since hovering one has set previewIndex_
    // to -1.
    if (previewIndex_ < 0 || previewIndex_ != hoverIndex_) return;
    const TEmotionRec& r = records_[static_cast<size_t>(previewIndex_)];
    // Stored before the handler runs, so the handler can already read it.
    LastFileName = r.FileName.Get();
    if (OnSelectEmotion) OnSelectEmotion(r.FileName.Get(), r.Group.Get());
}
