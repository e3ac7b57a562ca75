#pragma once
// TComponent: the owned tree every framework object lives in.
//
// An owner deletes what it owns, newest first. Before anything is freed
// the component is marked csDestroying (with everything it owns), the
// components that asked for FreeNotification hear opRemove, and after its
// owned components are gone its owner and the owner's other components hear
// opRemove too, so nobody keeps a pointer to a freed component.
//
// C++ runs a derived destructor before the base one, so classes whose owned
// components must still see a whole object call DestroyOwned() first in
// their destructor; it runs once, and ~TComponent calls it too. Free()
// (used by owners, parents and Release) first runs BeforeDestruction while
// the object is still whole (a form's OnDestroy runs there), then deletes.
//
// Loading: a component created while its owner is csLoading is csLoading
// too. TLayoutScope (below) marks a root as loading, and when it ends calls
// Loaded on the root and on every loading component under it, in creation
// order, as reading a form from a stream would.

#include "platform/components/Forward.h"
#include "platform/components/Object.h"
#include "platform/components/SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

class EComponentError : public Exception { using Exception::Exception; };

class TPersistent : public TObject {};

enum TComponentStateBits : unsigned {
    csLoading = 0x01,
    csReading = 0x02,
    csWriting = 0x04,
    csDestroying = 0x08,
    csDesigning = 0x10,
    csAncestor = 0x20,
    csUpdating = 0x40,
    csFixups = 0x80,
};
using TComponentState = unsigned;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // EListError for a bad index.
    TComponent* Components(int index) const;
    int ComponentIndex() const;

    const std::string& GetName() const { return name_; }
    // An identifier (or empty), unique among the owner's components ignoring
    // ASCII case; EComponentError otherwise.
    virtual void SetName(const std::string& name);
    // Among the owned components, ignoring ASCII case; nullptr when absent.
    TComponent* FindComponent(std::string_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void DestroyComponents();

    // Asks to hear opRemove when `component` is freed (and tells it the same
    // of us). Pairs are undone by RemoveFreeNotification or by either's death.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return state_; }
    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    // Runs just before delete while the object is whole; Free calls it.
    virtual void BeforeDestruction() { Destroying(); }
    void Free()
    {
        BeforeDestruction();
        delete this;
    }

    // Set by the loader (TLayoutScope) around property assignment.
    void SetLoading(bool on);
    virtual void Loaded();

    intptr_t Tag = 0;

    // The class name as the system reports it ("TForm1"); classes name themselves.
    virtual const char* ClassName() const { return "TComponent"; }

protected:
    virtual void Notification(TComponent* component, TOperation operation);
    virtual void ValidateRename(TComponent* component, const std::string& curName, const std::string& newName);
    // Runs the destruction steps once (see above).
    void DestroyOwned();

private:
    void Insert(TComponent* c);
    void Remove(TComponent* c);
    void NotifyOwned(TComponent* component, TOperation operation);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::string name_;
    TComponentState state_ = 0;
    bool destroyed_ = false;
};

bool IsValidIdent(std::string_view name);

// Builds a component tree "as if loaded": while the scope lives the root and
// every component created under it are csLoading; at its end each of them,
// root first, then in creation order, gets Loaded (which clears csLoading).
class TLayoutScope {
public:
    explicit TLayoutScope(TComponent* root);
    ~TLayoutScope() noexcept(false);
    TLayoutScope(const TLayoutScope&) = delete;
    TLayoutScope& operator=(const TLayoutScope&) = delete;

private:
    TComponent* root_;
    bool wasLoading_;
};
