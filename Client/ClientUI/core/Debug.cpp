/*
 * Writes one line to standard error and flushes it, so it shows even if the program dies next.
 */
#include "Client/ClientUI/core/Debug.h"

#include "platform/win/Files.h"

#include <cstdio>
#include <string>

void DebugLog(std::string_view AText)
{
    if (!win::FileExists("Debug.txt")) return;
    std::string line(AText);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
