#pragma once

#include <QString>

#include <optional>

namespace harbex {

struct Context;

// The interface language: chosen once per run, at start, before any window
// exists.

// The stored choice, or the user's answer to the question on a first start
// (stored at once). A stored value that is no truth value counts as not
// chosen, and the question is asked again. true: Arabic.
bool chooseLanguage(Context& ctx);
// Stores the choice for the next start.
void storeLanguage(Context& ctx, bool arabic);

// A stored truth value: a number (0 false, any other true) or the words true
// and false in any case; nullopt for anything else.
std::optional<bool> parseTruthValue(const QString& text);

} // namespace harbex
