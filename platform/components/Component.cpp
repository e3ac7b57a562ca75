/*
 * Keeps a tree of components joined by raw pointers, together with pairs of components that want
 * to hear of each other's death. Both kinds of link are stored at both ends, so the code that
 * makes or cuts one edits both sides. A death starts in DestroyOwned, which tells the paired
 * components, frees the children and then leaves the owner; the owner passes opRemove on through
 * Notification and NotifyOwned to the rest of its subtree. Loading state runs beside this: a child
 * takes it from its owner on construction, and the outermost layout scope ends it through Loaded.
 */
#include "platform/components/Component.h"

#include <algorithm>
#include <functional>


bool IsValidIdent(std::string_view s)
{
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

TComponent::TComponent(TComponent* owner)
{
    if (owner) {
        // Copied before the insertion, so a Notification handler reached through InsertComponent
        // already sees the new component as loading.
        if (owner->state_ & csLoading) state_ |= csLoading;
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent() { DestroyOwned(); }

void TComponent::DestroyOwned()
{
    if (destroyed_) return;
    destroyed_ = true;
    Destroying();
    // Whoever asked to hear of our death hears it while we are still whole.
    while (!freeNotifies_.empty()) {
        // The pair is cut on both sides before the call, so the handler finds no link left to this
        // object and each turn shortens the list.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    // Skipped when the owner is the one deleting: DestroyComponents has already cleared owner_.
    if (owner_) owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_) return -1;
    auto& v = owner_->components_;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TComponent::SetName(const std::string& name)
{
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(Format("''%s'' is not a valid component name", name));
    // Both checks may throw, so name_ is assigned only after them and a refused name leaves the
    // old one in place.
    if (owner_) owner_->ValidateRename(this, name_, name);
    else ValidateRename(nullptr, name_, name);
    name_ = name;
}

void TComponent::ValidateRename(TComponent* component, const std::string& curName, const std::string& newName)
{
    // A change of case alone, such as "edit1" to "Edit1", is accepted without a search.
    if (!component || newName.empty() || SameText(curName, newName)) return;
    if (TComponent* other = FindComponent(newName); other && other != component)
        throw EComponentError(Format("A component named %s already exists", newName));
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // Without this test an empty name would match the first unnamed component.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* c)
{
    if (!c || c->owner_ == this) return;
    // A name clash throws here, while the component still belongs to its former owner.
    if (!c->name_.empty()) ValidateRename(c, "", c->name_);
    if (c->owner_) c->owner_->RemoveComponent(c);
    Insert(c);
    Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c)
{
    if (!c || c->owner_ != this) return;
    // Sent while the component is still listed, so it hears of its own removal as well.
    Notification(c, TOperation::opRemove);
    Remove(c);
}

void TComponent::Insert(TComponent* c)
{
    components_.push_back(c);
    c->owner_ = this;
}

void TComponent::Remove(TComponent* c)
{
    components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
    c->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    // Newest first; each one unlinks itself from us as it dies.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Unlinked before Free, so the dying component has no owner to call back and the loop
        // always moves on.
        Remove(c);
        c->Free();
    }
}

void TComponent::NotifyOwned(TComponent* component, TOperation op)
{
    // A copy: a notified component may free others.
    const std::vector<TComponent*> list = components_;
    // A component that has left the list since the copy was made is skipped; the search compares
    // pointers and never reads through them.
    for (TComponent* c : list)
        if (std::find(components_.begin(), components_.end(), c) != components_.end())
            c->Notification(component, op);
}

// An override has to call this version, or the components owned below it hear nothing.
void TComponent::Notification(TComponent* component, TOperation op)
{
    if (op == TOperation::opRemove && component) RemoveFreeNotification(component);
    NotifyOwned(component, op);
}

void TComponent::FreeNotification(TComponent* c)
{
    if (!c || c == this) return;
    // Duplicates are refused on both sides, so one RemoveFreeNotification undoes repeated calls.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) freeNotifies_.push_back(c);
    if (std::find(c->freeNotifies_.begin(), c->freeNotifies_.end(), this) == c->freeNotifies_.end())
        c->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c)
{
    if (!c) return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), c), freeNotifies_.end());
    c->freeNotifies_.erase(std::remove(c->freeNotifies_.begin(), c->freeNotifies_.end(), this),
                           c->freeNotifies_.end());
}

void TComponent::Destroying()
{
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetLoading(bool on)
{
    if (on) state_ |= csLoading | csReading;
    else state_ &= ~(csLoading | csReading);
}

void TComponent::Loaded() { state_ &= ~(csLoading | csReading); }

// ---------------------------------------------------------------- TLayoutScope

TLayoutScope::TLayoutScope(TComponent* root) : root_(root), wasLoading_(root && (root->ComponentState() & csLoading))
{
    if (root_) root_->SetLoading(true);
}

TLayoutScope::~TLayoutScope() noexcept(false)
{
    // An inner scope on a root that was already loading leaves the Loaded calls to the outer
    // scope.
    if (!root_ || wasLoading_) return;
    // Collected first and called afterwards, so components created by a Loaded handler don't
    // disturb the walk. A root owning A and B, with A owning C, gives root, A, C, B.
    std::vector<TComponent*> loading{root_};
    std::function<void(TComponent*)> walk = [&](TComponent* c) {
        for (int i = 0; i < c->ComponentCount(); ++i) {
            TComponent* k = c->Components(i);
            if (k->ComponentState() & csLoading) loading.push_back(k);
            walk(k);
        }
    };
    walk(root_);
    // Each Loaded clears its own component's loading state (TComponent::Loaded).
    for (TComponent* c : loading) c->Loaded();
}
