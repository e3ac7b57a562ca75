#pragma once
// The chat word filter: "Filter.txt" beside the executable, one word per line
// (CP936, blanks belong to the word), applied in file order.

#include "platform/components/Strings.h"

#include <string>
#include <string_view>

// Replaces the list's content with the lines of the file. A missing or
// unreadable file leaves it empty, writes a log line and returns false;
// start-up goes on either way.
bool LoadFilterWords(TStrings& AWords, std::string_view AFileName);

// Every occurrence of each word, in list order, replaced by "***": exact,
// case-sensitive, tags included. Lines that are empty or blank only change
// nothing, and a word matches only at a character start, never across the
// two bytes of a double-byte character.
std::string FilterText(std::string_view AText, const TStrings& AWords);
