#pragma once
// The framework's basic classes in one include: pointer lists, string lists
// and streams.

#include "platform/components/List.h"
#include "platform/components/Streams.h"
#include "platform/components/Strings.h"
