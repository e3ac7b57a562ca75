/*
 * Grants a reply only when both the shared gap and the asker's own have passed; a refusal restarts
 * neither.
 */
#include "libs/sdk/AutoReplyPace.h"

namespace sdk {

bool TAutoReplyPace::Take(int32_t asker, uint32_t now)
{
    if (any_ && now - last_ < kAutoReplyGapMs)
        return false;
    std::erase_if(answered_, [now](const auto& e) { return now - e.second >= kAutoReplyAskerMs; });
    // After the purge, presence alone means the asker's gap is still running.
    if (answered_.count(asker))
        return false;
    any_ = true;
    last_ = now;
    answered_[asker] = now;
    return true;
}

} // namespace sdk
