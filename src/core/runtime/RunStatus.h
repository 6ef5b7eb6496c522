#pragma once

namespace harbex {

// Exit status of a run: the job went through, some item or file failed, or
// the command line or the list could not be used.
enum class RunStatus : int { Ok = 0, ItemFailed = 1, Unusable = 2 };

// The worse of two outcomes.
constexpr RunStatus worse(RunStatus a, RunStatus b)
{
    return int(a) >= int(b) ? a : b;
}

} // namespace harbex
