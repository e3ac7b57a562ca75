#include "skin/controls/bsSkinControl.h"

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
    DropPaintCache();
    TCustomControl::Notification(component, operation);
}

void TbsSkinControl::PaintWindow(win::HDC dc)
{
    const int w = GetWidth(), h = GetHeight();
    if (!CachesPaint() || Designing() || w <= 0 || h <= 0) {
        DropPaintCache();
        TCustomControl::PaintWindow(dc);
        return;
    }
    const TbsSkinData* data = SkinData();
    const uint32_t generation = data ? data->Generation() : 0;
    if (!cache_ || cache_->width != w || cache_->height != h || cache_->data != data ||
        cache_->generation != generation || cache_->name != skinDataName_) {
        auto c = std::make_unique<PaintCache>();
        c->picture.SetSize(w, h);
        if (c->picture.Empty()) {
            DropPaintCache();
            TCustomControl::PaintWindow(dc);
            return;
        }
        c->width = w;
        c->height = h;
        c->data = data;
        c->generation = generation;
        c->name = skinDataName_;
        cache_.reset();
        const uint32_t drops = drops_;
        TCustomControl::PaintWindow(c->picture.DC());
        ++cacheBuilds_;
        win::BitBlt(dc, 0, 0, w, h, c->picture.DC(), 0, 0, win::SRCCOPY);
        // A state change while painting leaves a picture that may be out of
        // date already: shown once, not kept.
        if (drops == drops_) cache_ = std::move(c);
        return;
    }
    win::BitBlt(dc, 0, 0, w, h, cache_->picture.DC(), 0, 0, win::SRCCOPY);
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

namespace {

// Messages that neither change a control's state nor tell of a change: the
// kept picture survives them.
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
    case win::WM_GETDLGCODE: return true;
    default: return false;
    }
}

} // namespace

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
