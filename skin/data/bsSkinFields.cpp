/*
 * Gives the ini writers one overloaded name, so that BS_WRITE can emit the same call for a field
 * of any kind with a Write here and let the field's type choose the format. Integers and texts go
 * straight to the ini object; the other types go through the skin's own writers.
 */
#include "skin/data/bsSkinFields.h"

#include "platform/components/SysUtils.h"

namespace bs_fields {

std::string KeyOf(std::string_view fieldName) { return LowerCase(fieldName); }

void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const win::RECT& v) { WriteSkinRect(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const win::POINT& v) { WriteSkinPoint(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, bool v) { WriteSkinBoolean(ini, s, k, v); }
// Colours come here too: BS_READ_ONE_C binds a colour field to ReadInt's int32_t reference, so
// both kinds share this type.
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, int32_t v) { ini.WriteInteger(s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const std::string& v) { ini.WriteString(s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TFontStyles v) { WriteSkinFontStyle(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TAlignment v) { WriteSkinAlignment(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStretchType v) { WriteStretchType(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsMorphKind v) { WriteMorphKind(ini, s, k, v); }
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStdCommand v) { WriteStdCommand(ini, s, k, v); }

} // namespace bs_fields
