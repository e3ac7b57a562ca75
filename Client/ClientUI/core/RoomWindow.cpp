/*
 * Keeps one window factory, one set of window makers and one hint pointer for the whole program;
 * each setter replaces the earlier value, without a lock.
 */
#include "Client/ClientUI/core/RoomWindow.h"

#include "Client/ClientUI/core/APIUtils.h"

#include <exception>
#include <utility>

namespace {

TRoomWindowFactory& Factory()
{
    // Built on the first call, so a registration made during another file's static initialisation
    // still finds a constructed object.
    static TRoomWindowFactory factory;
    return factory;
}

TRoomProgramWindows& ProgramWindows()
{
    static TRoomProgramWindows windows;
    return windows;
}

// Borrowed: nothing here deletes it, so its setter must put nullptr back before the window goes.
IRoomEntryHint* gRoomEntryHint = nullptr;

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

void SetRoomProgramWindows(TRoomProgramWindows AWindows) { ProgramWindows() = std::move(AWindows); }

const TRoomProgramWindows& RoomProgramWindows() { return ProgramWindows(); }

IRoomEntryHint* RoomEntryHint() { return gRoomEntryHint; }

void SetRoomEntryHint(IRoomEntryHint* AHint) { gRoomEntryHint = AHint; }
