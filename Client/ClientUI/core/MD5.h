#pragma once
// MD5 digests as the service wants them: 32 lower-case hexadecimal digits
// (passwords in login packets, page queries and room entry).

#include <string>
#include <string_view>

std::string MD5Hex(std::string_view AText);
