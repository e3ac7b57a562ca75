/*
 * Carries a skin change through a control tree by pairing a match test with a step. The match
 * settles, by skin data object or by message parameter, whether a control takes part; the step
 * finds the control's kind by dynamic_cast and calls its entry. Controls of no skinned kind are
 * passed over, yet their children are still visited. No state is kept between calls.
 */
#include "skin/windows/bsSkinFormBroadcast.h"

#include "platform/components/WinControl.h"
#include "skin/controls/bsGraphicSkinControl.h"
#include "skin/controls/bsSkinBinding.h"
#include "skin/controls/bsSkinControl.h"

#include <functional>

namespace {

using Match = std::function<bool(const TbsSkinData*)>;

Match ForSkin(TbsSkinData* skinData)
{
    return [skinData](const TbsSkinData* s) { return !skinData || s == skinData; };
}

Match ForParam(win::WPARAM param)
{
    // Zero accepts even a control with no skin data; otherwise a null s fails before its parameter
    // is read.
    return [param](const TbsSkinData* s) { return param == 0 || (s && s->MessageParam() == param); };
}

// Controls that are only IbsSkinReapplicable have no branch here; they take part in Change alone.
void Before(const Match& match, TControl* c)
{
    if (auto* s = dynamic_cast<TbsSkinControl*>(c)) {
        if (match(s->SkinData())) s->BeforeChangeSkinData();
    } else if (auto* g = dynamic_cast<TbsGraphicSkinControl*>(c)) {
        if (match(g->SkinData())) g->BeforeChangeSkinData();
    }
}

// The first cast that succeeds decides: a TbsSkinControl bound to another skin returns false
// without the later kinds being tried.
bool Change(const Match& match, TControl* c)
{
    if (auto* s = dynamic_cast<TbsSkinControl*>(c)) {
        if (!match(s->SkinData())) return false;
        s->ChangeSkinData();
        return true;
    }
    if (auto* g = dynamic_cast<TbsGraphicSkinControl*>(c)) {
        if (!match(g->SkinData())) return false;
        g->ChangeSkinData();
        return true;
    }
    if (auto* r = dynamic_cast<IbsSkinReapplicable*>(c)) {
        if (!match(r->SkinData())) return false;
        r->ChangeSkinData();
        return true;
    }
    return false;
}

// The step for the control itself, then its children in order; a
// re-apply may add or remove children, so the count is read each time.
void Walk(TControl* c, const std::function<void(TControl*)>& step)
{
    if (!c) return;
    step(c);
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) return;
    for (int i = 0; i < w->ControlCount(); ++i) Walk(w->Controls(i), step);
}

} // namespace

void BroadcastBeforeChangeSkinData(TbsSkinData* skinData, TControl* control)
{
    const Match m = ForSkin(skinData);
    Walk(control, [&](TControl* c) { Before(m, c); });
}

void BroadcastChangeSkinData(TbsSkinData* skinData, TControl* control)
{
    const Match m = ForSkin(skinData);
    Walk(control, [&](TControl* c) { Change(m, c); });
}

void BroadcastChangeSkinDataByParam(win::WPARAM param, TControl* control)
{
    const Match m = ForParam(param);
    Walk(control, [&](TControl* c) { Change(m, c); });
}

bool ChangeControlSkinData(TbsSkinData* skinData, TControl* control) { return Change(ForSkin(skinData), control); }
