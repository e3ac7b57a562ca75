#pragma once
// One group of the emoticon picker: a 15 x 6 grid of 30-pixel cells with
// 24 x 24 thumbnails, paged when the group holds more than 90 emoticons, a
// larger animated preview of the emoticon under the mouse, a hint with its
// name, and a click that reports the emoticon.
//
// Each record keeps its own thumbnail: a record whose picture file is
// missing keeps its cell (empty), so the pictures after it stay on their own
// records and a click always reports the emoticon that was shown.

#include "Client/ClientUI/core/EmotionManager.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TbsSkinPanel;
class TbsSkinButton;
class TbsSkinSpeedButton;
class TLabel;
class TPanel;
class TImage;
class TCustomControl;
class TDravik_HintWindow;

using TSelectEmotionEvent = std::function<void(const std::string& AFileName, const std::string& AGroup)>;

class TframeEmotion : public TFrame {
public:
    explicit TframeEmotion(TComponent* owner);
    ~TframeEmotion() override;
    const char* ClassName() const override { return "TframeEmotion"; }

    static constexpr int CellSize = 30;
    static constexpr int Rows = 6;
    static constexpr int Columns = 15;
    static constexpr int PerPage = Rows * Columns;
    static constexpr TColor kGridColor = 0xD2D2D2;
    static constexpr TColor kHoverColor = 0xFF8000;

    TbsSkinPanel* pnldraw = nullptr;
    TCustomControl* pbImgs = nullptr;
    TLabel* lblPages = nullptr;
    TbsSkinSpeedButton* btnPrior = nullptr;
    TbsSkinSpeedButton* btnNext = nullptr;
    TbsSkinButton* btnClose = nullptr;
    TPanel* pnlPreview = nullptr;
    TImage* imgPreview = nullptr;

    std::string Folder;
    std::string LastFileName;
    TSelectEmotionEvent OnSelectEmotion;

    // Copies the record and makes its thumbnail (when its file loads).
    void AddEmotion(const TEmotionRec& ARec);
    void BuildPages();
    int Count() const { return static_cast<int>(records_.size()); }
    int PageCount() const { return pageCount_; }
    int Page() const { return page_; }
    int HoverIndex() const { return hoverIndex_; }
    int PreviewIndex() const { return previewIndex_; }
    const TEmotionRec& Record(int i) const { return records_.at(static_cast<size_t>(i)); }
    bool HasThumbnail(int i) const;
    bool HintShowing() const;
    TDravik_HintWindow* HintWindow() const { return hint_; }

    void btnPriorClick(TObject* Sender);
    void btnNextClick(TObject* Sender);
    void pbImgsPaint(TObject* Sender);
    void pbImgsMouseMove(int X, int Y);
    void pbImgsMouseLeave(TObject* Sender);
    void pbImgsClick(TObject* Sender);
    void HidePreview();

private:
    void UpdatePaging();
    void UpdatePreview();

    std::vector<TEmotionRec> records_;
    std::vector<std::unique_ptr<TBitmap>> thumbs_; // per record; null when its file is missing
    int pageCount_ = 0;
    int page_ = 0;
    int hoverIndex_ = -1;
    int previewIndex_ = -1;
    TDravik_HintWindow* hint_ = nullptr;
};

// Builds the frame's controls (EmotionLayout.cpp).
void BuildEmotionFrameLayout(TframeEmotion& F);
// The grid's paint box: paints and reports the mouse through the frame.
TCustomControl* NewEmotionGrid(TframeEmotion& F);
