/*
 * Runs the avatar picker as a paged grid whose state is the page, the page count and the hot cell.
 * FormCreate derives the page count from FaceList, and PageChanged brings the label, buttons and
 * grid into line with it. Mouse moves turn a point into an index over all pages through CellAt and
 * recolour just the cells concerned; a click passes the hot index on. The layout must exist before
 * FormCreate, which reaches its controls through PageChanged.
 */
#include "Client/ClientUI/room/SelectFace.h"

#include <algorithm>
#include <cstdio>

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Application.h"
#include "platform/components/Canvas.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/win/Messages.h"
#include "skin/controls/bsSkinSpeedButton.h"

TfrmSelectFace* frmSelectFace = nullptr;

TfrmSelectFace* EnsureSelectFace()
{
    if (!frmSelectFace) frmSelectFace = new TfrmSelectFace(Application);
    return frmSelectFace;
}

TfrmSelectFace::TfrmSelectFace(TComponent* AOwner) : TForm(AOwner)
{
    BuildSelectFaceLayout(this);
    FaceList = gResModule ? gResModule->FaceList : nullptr;
    FormCreate();
}

TfrmSelectFace::~TfrmSelectFace()
{
    // Cleared so that EnsureSelectFace makes a new picker next time; destroying some other
    // instance leaves the shared pointer alone.
    if (frmSelectFace == this) frmSelectFace = nullptr;
}

void TfrmSelectFace::CreateParams(TCreateParams& p)
{
    TForm::CreateParams(p);
    // A tool window of the desktop: no taskbar button.
    p.ExStyle |= win::WS_EX_TOOLWINDOW;
    p.WndParent = 0;
}

void TfrmSelectFace::FormCreate()
{
    const int faces = FaceList ? FaceList->Count() : 0;
    // Rounds up: 120 faces give (120 + 49) / 50 = 3 pages. An empty or absent list still has one
    // page, so the label reads 1/1.
    pageCount_ = std::max(1, (faces + kPerPage - 1) / kPerPage);
    page_ = 0;
    PageChanged();
}

void TfrmSelectFace::SetFaceList(TImageList* AList)
{
    FaceList = AList;
    FormCreate();
}

void TfrmSelectFace::ShowAt(int X, int Y)
{
    SetBounds(X, Y, GetWidth(), GetHeight());
    Show();
}

void TfrmSelectFace::PageChanged()
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", page_ + 1, pageCount_);
    lblPages->SetCaption(text);
    btnPrior->SetEnabled(page_ > 0);
    btnNext->SetEnabled(page_ < pageCount_ - 1);
    // The index counts over all pages, so the old one would name a cell no longer shown.
    hot_ = -1;
    pbImgs->Invalidate();
}

int TfrmSelectFace::CellAt(int X, int Y) const
{
    // Tested before dividing, because -5 / 41 is 0 and would pass for the first column.
    if (X < 0 || Y < 0) return -1;
    const int col = X / kCell, row = Y / kCell;
    if (col >= kCols || row >= kRows) return -1;
    // On the second page the point (100, 50) is column 2, row 1: 2 + 10 + 50 = 62.
    return col + row * kCols + kPerPage * page_;
}

void TfrmSelectFace::pbImgsPaint(TObject*)
{
    TCanvas* c = pbImgs->Canvas();
    if (FaceList) {
        const int first = page_ * kPerPage;
        const int last = std::min(FaceList->Count(), first + kPerPage);
        for (int i = first; i < last; ++i) {
            const int cell = i - first;
            FaceList->Draw(c, (cell % kCols) * kCell, (cell / kCols) * kCell, i);
        }
    }
    c->Pen()->SetColor(kGridColor);
    for (int x = 0; x <= kCols; ++x) {
        c->MoveTo(x * kCell, 0);
        c->LineTo(x * kCell, kRows * kCell);
    }
    for (int y = 0; y <= kRows; ++y) {
        c->MoveTo(0, y * kCell);
        c->LineTo(kCols * kCell, y * kCell);
    }
    // Drawn last, or the grid lines would cover the frame.
    if (hot_ >= 0) FrameCell(hot_, kHotColor);
}

void TfrmSelectFace::FrameCell(int AIndex, TColor AColor)
{
    const int cell = AIndex - page_ * kPerPage;
    if (cell < 0 || cell >= kPerPage) return;
    const int x = (cell % kCols) * kCell, y = (cell / kCols) * kCell;
    TCanvas* c = pbImgs->Canvas();
    c->Pen()->SetColor(AColor);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    // Rectangle leaves out its right and bottom edge; the extra pixel puts the frame on the grid
    // lines, so drawing it again in kGridColor restores the grid.
    c->Rectangle(x, y, x + kCell + 1, y + kCell + 1);
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
}

void TfrmSelectFace::pbImgsMouseMove(TObject*, TShiftState, int X, int Y)
{
    const int cell = CellAt(X, Y);
    if (cell == hot_) return;
    if (hot_ >= 0) FrameCell(hot_, kGridColor);
    hot_ = cell;
    if (hot_ >= 0) FrameCell(hot_, kHotColor);
}

void TfrmSelectFace::pbImgsClick(TObject*)
{
    Close();
    // Set before the callback, which gets no argument and has to read the choice from here.
    FaceIndex = hot_;
    if (OnSelectFace) OnSelectFace();
}

void TfrmSelectFace::btnPriorClick(TObject*)
{
    if (page_ <= 0) return;
    --page_;
    PageChanged();
}

void TfrmSelectFace::btnNextClick(TObject*)
{
    if (page_ >= pageCount_ - 1) return;
    ++page_;
    PageChanged();
}

void TfrmSelectFace::btnCloseClick(TObject*) { Close(); }

void TfrmSelectFace::Dispatch(TMessage& m)
{
    // Losing the activation closes the picker.
    if (m.Msg == win::WM_ACTIVATE && win::LOWORD(m.WParam) == win::WA_INACTIVE && GetVisible()) {
        // The base handles the message first. The GetVisible test keeps a picker that is already
        // hidden from being closed again.
        TForm::Dispatch(m);
        Close();
        return;
    }
    TForm::Dispatch(m);
}
