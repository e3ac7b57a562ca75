#pragma once
// Small readers the catalogues share: numbers from catalogue text with their
// range checked, and the catalogue files read as wide text for the XML tree.

#include "Client/ClientUI/core/XMLParser.h"
#include "libs/sdk/ShopRules.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

using sdk::CatalogueInt;

// The root of a catalogue XML file, or nullptr (missing, empty, not
// well-formed). AUtf8: the file is UTF-8 (a byte-order mark is skipped),
// otherwise CP936.
std::unique_ptr<TXMLTag> LoadCatalogueXML(std::string_view AFileName, bool AUtf8);

// Every occurrence of AFind, compared without regard to ASCII letter case and
// only at character starts, replaced by AReplace.
std::string ReplaceTextIgnoreCase(std::string_view AText, std::string_view AFind, std::string_view AReplace);
