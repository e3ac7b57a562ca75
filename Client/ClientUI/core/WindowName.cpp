/*
 * Asks the owner about each candidate until one is free or already belongs to this window; without
 * an owner the name is taken as given.
 */
#include "Client/ClientUI/core/WindowName.h"

#include "platform/components/Component.h"

void NameWindow(TComponent& AWindow, const std::string& AName)
{
    TComponent* owner = AWindow.Owner();
    std::string name = AName;
    for (int n = 1; owner && owner->FindComponent(name) && owner->FindComponent(name) != &AWindow; ++n)
        name = AName + "_" + std::to_string(n);
    AWindow.SetName(name);
}
