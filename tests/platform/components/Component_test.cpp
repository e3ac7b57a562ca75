// Ownership, names, free notification and loading of the component tree.
#include "platform/components/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

// Records what it hears and its own death; can watch another component.
class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::string name) : TComponent(owner)
    {
        SetName(name);
    }
    ~Probe() override
    {
        DestroyOwned();
        gLog.push_back("free " + GetName());
    }
    TComponent* watched = nullptr;
    bool destroyingSeen = false;
    TComponentState stateAtLoaded = 0;
    std::string loadedSaw;

    void Loaded() override
    {
        stateAtLoaded = ComponentState();
        TComponent::Loaded();
        gLog.push_back("loaded " + GetName());
    }

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        if (op == TOperation::opRemove) {
            gLog.push_back(GetName() + " hears " + c->GetName() + " go");
            if (c == watched) watched = nullptr;
        }
        TComponent::Notification(c, op);
    }
};

} // namespace

TEST(TComponent, OwnerFreesWhatItOwnsNewestFirst)
{
    gLog.clear();
    auto* root = new Probe(nullptr, "Root");
    auto* a = new Probe(root, "A");
    new Probe(root, "B");
    new Probe(a, "A1");
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->FindComponent("b"), root->Components(1)) << "names match ignoring case";
    EXPECT_EQ(root->FindComponent("A1"), nullptr) << "only direct children";
    EXPECT_EQ(a->ComponentIndex(), 0);
    EXPECT_THROW(root->Components(2), EListError);
    delete root;
    // A dying owner lets go of its components before freeing them: nobody is
    // told of a death the whole tree shares.
    EXPECT_EQ(gLog, (std::vector<std::string>{"free B", "free A1", "free A", "free Root"}));

    // One freed alone leaves its owner, which hears of it.
    gLog.clear();
    Probe owner(nullptr, "Owner");
    auto* lone = new Probe(&owner, "Lone");
    delete lone;
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Owner hears Lone go", "Lone hears Lone go", "free Lone"}));
}

TEST(TComponent, NamesAreIdentifiersUniqueWithinTheOwner)
{
    TComponent root(nullptr);
    auto* a = new TComponent(&root);
    a->SetName("Button1");
    auto* b = new TComponent(&root);
    EXPECT_THROW(b->SetName("BUTTON1"), EComponentError);
    EXPECT_THROW(b->SetName("1st"), EComponentError);
    EXPECT_THROW(b->SetName("a b"), EComponentError);
    b->SetName("Button2");
    a->SetName("button1"); // its own name in another case
    EXPECT_EQ(root.FindComponent("BUTTON1"), a);
    b->SetName("");
    EXPECT_EQ(b->GetName(), "");
    // Moving to another owner checks the name there.
    TComponent other(nullptr);
    auto* clash = new TComponent(&other);
    clash->SetName("Button1");
    EXPECT_THROW(root.InsertComponent(clash), EComponentError);
    EXPECT_EQ(clash->Owner(), &other);
}

TEST(TComponent, FreeNotificationReachesWatchersAndIsUndoneOnEitherDeath)
{
    gLog.clear();
    auto* list = new Probe(nullptr, "ImageList");
    auto* form = new Probe(nullptr, "Form");
    auto* button = new Probe(form, "Button");
    button->watched = list;
    button->FreeNotification(list);
    delete list;
    EXPECT_EQ(button->watched, nullptr);
    EXPECT_EQ(gLog.front(), "Button hears ImageList go");

    // The watcher dies first: the watched one must not call it later.
    auto* list2 = new Probe(nullptr, "List2");
    button->FreeNotification(list2);
    delete form;
    gLog.clear();
    delete list2; // ASan catches a call into the freed button
    EXPECT_EQ(gLog, (std::vector<std::string>{"free List2"}));
}

namespace {

bool gOwnerDestroying = false;

struct Child : TComponent {
    explicit Child(TComponent* owner) : TComponent(owner), owner_(owner) {}
    ~Child() override
    {
        gOwnerDestroying = (owner_->ComponentState() & csDestroying) && (ComponentState() & csDestroying);
    }
    TComponent* owner_;
};

} // namespace

TEST(TComponent, DestroyingIsSeenByOwnedComponents)
{
    auto* root = new TComponent(nullptr);
    new Child(root);
    delete root;
    EXPECT_TRUE(gOwnerDestroying);
}

TEST(TComponent, LayoutScopeLoadsEverythingLastInCreationOrder)
{
    gLog.clear();
    Probe root(nullptr, "Form");
    Probe* a;
    Probe* b;
    {
        TLayoutScope scope(&root);
        a = new Probe(&root, "A");
        b = new Probe(a, "B");
        EXPECT_TRUE(a->ComponentState() & csLoading);
        EXPECT_TRUE(b->ComponentState() & csLoading);
        EXPECT_TRUE(gLog.empty());
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{"loaded Form", "loaded A", "loaded B"}));
    EXPECT_TRUE(b->stateAtLoaded & csLoading) << "Loaded runs while the component is still loading";
    EXPECT_FALSE(b->ComponentState() & csLoading);
    EXPECT_FALSE(root.ComponentState() & csLoading);
    // Created after loading: not loading, no Loaded.
    gLog.clear();
    auto* c = new Probe(&root, "C");
    EXPECT_FALSE(c->ComponentState() & csLoading);
    gLog.clear();
}
