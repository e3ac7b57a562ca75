#include "Client/ClientUI/app/RoomWindow.h"

#include "Client/ClientUI/app/APIUtils.h"

#include <exception>
#include <utility>

namespace {

TRoomWindowFactory& Factory()
{
    static TRoomWindowFactory factory;
    return factory;
}

} // namespace

void SetRoomWindowFactory(TRoomWindowFactory AFactory) { Factory() = std::move(AFactory); }

bool HasRoomWindowFactory() { return static_cast<bool>(Factory()); }

IRoomWindow* CreateRoomWindow(TComponent* AOwner)
{
    if (!Factory())
        return nullptr;
    // A room that cannot load its engine fails here; the hall reports it.
    try {
        return Factory()(AOwner);
    } catch (const std::exception& e) {
        WriteLog(std::string("Room window not created: ") + e.what());
        return nullptr;
    }
}
