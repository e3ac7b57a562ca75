#pragma once
// Seeds of the fuzz targets whose inputs follow a wire format, made with the
// format's own encoder (the engine protocol's, the login packets' records)
// so that they follow its fields: a change of the wire changes the seeds, and
// fuzz_seeds_tests says so until they are written again
// (build/dev/bin/write_seeds fuzz/corpus).
//
// Room targets: one byte that picks the own user (role, level, whether the
// user types between events; room_engine also takes the size of the pieces
// the stream is cut into from it), then the room server's stream.
// client_outside: the reader's name, a newline, what it reads.
// Inputs that fuzzing adds to a room target's corpus stay only when every
// frame of theirs decodes (fuzz_seeds_tests names those that do not): one
// that breaks off early only fuzzes the room as it was before the break.

#include <string>
#include <vector>

namespace fuzzseeds {

inline const char* const kRoomTargets[] = {"room_session", "room_engine", "room_window"};
inline const char* const kSeededTargets[] = {"room_session", "room_engine", "room_window", "client_outside"};

struct Seed {
    std::string name; // the file is seed_<name>
    std::string bytes;
};

// The seeds of one of kSeededTargets.
std::vector<Seed> SeedsOf(const std::string& target);

std::vector<Seed> RoomSeeds(const std::string& target);
std::vector<Seed> ClientOutsideSeeds();

} // namespace fuzzseeds
