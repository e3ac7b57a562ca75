/*
 * Picks the seed maker by target; an unknown name gets the room seeds.
 */
#include "fuzz/seeds/Seeds.h"

namespace fuzzseeds {

std::vector<Seed> SeedsOf(const std::string& target)
{
    if (target == "client_outside")
        return ClientOutsideSeeds();
    return RoomSeeds(target);
}

} // namespace fuzzseeds
