#pragma once
// Debug output: written only while a file "Debug.txt" exists in the current
// folder at the time of the call. The lines go to the standard error stream,
// which serves as the debug console; there is no console to open or free.

#include <string_view>

void DebugLog(std::string_view AText);
