#include "skin/controls/bsSkinControl.h"

#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "platform/win/Gdi.h"

TbsSkinData* UsableSkin(TbsSkinData* data) { return data && !data->Empty ? data : nullptr; }

struct TbsSkinControl::PaintCache {
    TbsBitmap picture;
    int width = 0, height = 0;
    const TbsSkinData* data = nullptr;
    uint32_t generation = 0;
    std::string name;
    uint64_t background = 0;
    int left = 0, top = 0;
    uint64_t version = 0;
    bool stale = false;
};

TbsSkinControl::TbsSkinControl(TComponent* owner) : TCustomControl(owner) {}

TbsSkinControl::~TbsSkinControl() { DestroyOwned(); }

void TbsSkinControl::DropPaintCache()
{
    cache_.reset();
    ++drops_;
}

void TbsSkinControl::Invalidate()
{
    DropPaintCache();
    TCustomControl::Invalidate();
}

// A component the look may draw from (an image list) is going away.
void TbsSkinControl::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) DropPaintCache();
    TCustomControl::Notification(component, operation);
}

TbsSkinData* TbsSkinControl::SkinData() const { return binding_.Data(); }

void TbsSkinControl::GetSkinData()
{
    SkinElementIndex = binding_.IndexOf(skinDataName_);
}

void TbsSkinControl::SetSkinDataName(const std::string& value) { skinDataName_ = value; }

void TbsSkinControl::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    if (value && !value->Empty && !Designing()) ChangeSkinData();
}

void TbsSkinControl::CreateControlDefaultImage(TbsBitmap&) {}
void TbsSkinControl::CreateControlSkinImage(TbsBitmap&) {}

void TbsSkinControl::ChangeSkinData()
{
    GetSkinData();
    Repaint();
}

void TbsSkinControl::BeforeChangeSkinData() { SkinElementIndex = -1; }

void TbsSkinControl::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    GetSkinData();
    PaintSkinImage(Canvas(), GetWidth(), GetHeight(), SkinElementIndex != -1,
                   [this](TbsBitmap& b) { CreateControlDefaultImage(b); },
                   [this](TbsBitmap& b) { CreateControlSkinImage(b); });
}

uint64_t NextSkinPictureVersion() { return win::NewPictureNumber(); }

const TbsBitmap* TbsSkinControl::KeptPicture(uint64_t* version)
{
    const int w = GetWidth(), h = GetHeight();
    if (!CachesPaint() || Designing() || w <= 0 || h <= 0) {
        DropPaintCache();
        return nullptr;
    }
    uint64_t background = 0;
    if (ShowsParentPicture()) {
        background = ParentPictureVersion(this);
        if (background == 0) {
            DropPaintCache();
            return nullptr;
        }
    }
    const TbsSkinData* data = SkinData();
    const uint32_t generation = data ? data->Generation() : 0;
    if (!cache_ || cache_->stale || cache_->width != w || cache_->height != h || cache_->data != data ||
        cache_->generation != generation || cache_->name != skinDataName_ || cache_->background != background ||
        (background && (cache_->left != GetLeft() || cache_->top != GetTop()))) {
        auto c = std::make_unique<PaintCache>();
        c->picture.SetSize(w, h);
        if (c->picture.Width() != w || c->picture.Height() != h) {
            DropPaintCache();
            return nullptr;
        }
        c->width = w;
        c->height = h;
        c->data = data;
        c->generation = generation;
        c->name = skinDataName_;
        c->background = background;
        c->left = GetLeft();
        c->top = GetTop();
        cache_.reset();
        const uint32_t drops = drops_;
        TCustomControl::PaintWindow(c->picture.DC());
        ++cacheBuilds_;
        c->version = NextSkinPictureVersion();
        // A state change while painting leaves a picture that may be out of
        // date already: shown once, made again at the next paint.
        c->stale = drops != drops_;
        cache_ = std::move(c);
    }
    if (version) *version = cache_->version;
    return &cache_->picture;
}

void TbsSkinControl::PaintOnErase(win::HDC dc)
{
    win::RECT pending{};
    if (HandleAllocated() && win::GetUpdateRect(Handle(), &pending, win::FALSE)) return;
    PaintWindow(dc);
}

void TbsSkinControl::EraseMessage(TMessage& m, bool draw)
{
    if (draw && !InWMPaint && m.WParam) PaintOnErase(static_cast<win::HDC>(m.WParam));
    m.Result = 1;
}

bool TbsSkinControl::AccelFocus(TMessage& m, bool canFocused)
{
    if (!IsAccel(unsigned(m.WParam), GetCaption()) || !canFocused || !CanFocus()) return false;
    SetFocus();
    m.Result = 1;
    return true;
}

void TbsSkinControl::PaintWindow(win::HDC dc)
{
    uint64_t version = 0;
    if (const TbsBitmap* b = KeptPicture(&version)) {
        // The window's pixels still show the kept picture when nothing drew
        // over it since it was copied there: a full repaint copies nothing.
        const win::RECT all{0, 0, b->Width(), b->Height()};
        if (!win::DcShowsPicture(dc, all, version)) {
            win::BitBlt(dc, 0, 0, b->Width(), b->Height(), b->DC(), 0, 0, win::SRCCOPY);
            win::DcNotePicture(dc, all, version);
        }
    } else {
        TCustomControl::PaintWindow(dc);
    }
}

bool KeepsPaintCache(win::UINT msg)
{
    switch (msg) {
    case win::WM_PAINT:
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
    case win::WM_GETTEXT:
    case win::WM_GETTEXTLENGTH:
    case win::WM_NCHITTEST:
    case win::WM_SETCURSOR:
    case win::WM_GETDLGCODE:
    // A child asking for its colours while it paints.
    case win::WM_CTLCOLOREDIT:
    case win::WM_CTLCOLORLISTBOX:
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORSTATIC: return true;
    default: return false;
    }
}

void TbsSkinControl::Dispatch(TMessage& m)
{
    if (!KeepsPaintCache(m.Msg)) DropPaintCache();
    switch (m.Msg) {
    case win::WM_PAINT: {
        struct Flag {
            bool& f;
            explicit Flag(bool& x) : f(x) { f = true; }
            ~Flag() { f = false; }
        } flag(InWMPaint);
        TCustomControl::Dispatch(m);
        return;
    }
    case win::WM_ERASEBKGND:
        // The off-screen paint covers every pixel.
        m.Result = 1;
        return;
    case BSM_PARENTBACKGROUNDCHANGED: ParentBackgroundChanged(); return;
    default: TCustomControl::Dispatch(m);
    }
}
