#pragma once
// The machinery behind the descriptor classes: every class lists its ini keys
// once, as F(kind, Field, default) (the key is the field name in any letter
// case, the ini matches without case) or K(kind, Field, "key", default) where
// the key is spelt differently. From that one list come the fields, the
// reading in list order and the writing.
//
// Kinds: R rectangle, P point, B Boolean, I integer, C colour, T text, FS font
// style, AL alignment, ST stretch type, MK morph kind, CMD command, IE
// inactive frame effect (read only).

#include "skin/data/bsSkinIni.h"

#include <string>

#define BS_TYPE_R win::RECT
#define BS_TYPE_P win::POINT
#define BS_TYPE_B bool
#define BS_TYPE_I int32_t
#define BS_TYPE_C TbsSkinColor
#define BS_TYPE_T std::string
#define BS_TYPE_FS TFontStyles
#define BS_TYPE_AL TAlignment
#define BS_TYPE_ST TbsStretchType
#define BS_TYPE_MK TbsMorphKind
#define BS_TYPE_CMD TbsStdCommand
#define BS_TYPE_IE TbsInactiveFrameEffect

#define BS_FIELD(kind, name, def) BS_TYPE_##kind name = def;
#define BS_FIELD_K(kind, name, key, def) BS_TYPE_##kind name = def;

namespace bs_fields {

inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, win::RECT& v) { ReadSkinRect(ini, s, k, v); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, win::POINT& v) { ReadSkinPoint(ini, s, k, v); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, bool& v) { v = ReadSkinBoolean(ini, s, k); }
inline void ReadInt(const TCustomIniFile& ini, std::string_view s, std::string_view k, int32_t& v, int32_t def) { v = ini.ReadInteger(s, k, def); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TFontStyles& v) { v = ReadSkinFontStyle(ini, s, k); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TAlignment& v) { v = ReadSkinAlignment(ini, s, k); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStretchType& v) { v = ReadStretchType(ini, s, k); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TbsMorphKind& v) { v = ReadMorphKind(ini, s, k); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStdCommand& v) { v = ReadStdCommand(ini, s, k); }
inline void Read(const TCustomIniFile& ini, std::string_view s, std::string_view k, TbsInactiveFrameEffect& v) { v = ReadInactiveFrameEffect(ini, s, k); }

std::string KeyOf(std::string_view fieldName); // the field name in lower case

void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const win::RECT& v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const win::POINT& v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, bool v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, int32_t v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, const std::string& v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TFontStyles v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TAlignment v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStretchType v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsMorphKind v);
void Write(TCustomIniFile& ini, std::string_view s, std::string_view k, TbsStdCommand v);

} // namespace bs_fields

// Reading: integers, colours and texts need their default at read time.
#define BS_READ_ONE_R(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_P(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_B(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_I(name, key, def) bs_fields::ReadInt(ini, sec, key, name, def);
#define BS_READ_ONE_C(name, key, def) bs_fields::ReadInt(ini, sec, key, name, def);
#define BS_READ_ONE_T(name, key, def) name = ini.ReadString(sec, key, def);
#define BS_READ_ONE_FS(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_AL(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_ST(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_MK(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_CMD(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ_ONE_IE(name, key, def) bs_fields::Read(ini, sec, key, name);
#define BS_READ(kind, name, def) BS_READ_ONE_##kind(name, #name, def)
#define BS_READ_K(kind, name, key, def) BS_READ_ONE_##kind(name, key, def)

#define BS_WRITE(kind, name, def) bs_fields::Write(ini, sec, bs_fields::KeyOf(#name), name);
#define BS_WRITE_K(kind, name, key, def) bs_fields::Write(ini, sec, key, name);

// A descriptor class whose fields are given by LIST(F, K).
#define BS_DESCRIPTOR_CLASS(Class, Base, LIST)                 \
    class Class : public Base {                               \
    public:                                                   \
        using Base::Base;                                     \
        LIST(BS_FIELD, BS_FIELD_K)                            \
        void LoadFromIni(const TCustomIniFile& ini) override; \
        void SaveToIni(TCustomIniFile& ini) override;         \
    protected:                                                \
        void ReadOwnKeys(const TCustomIniFile& ini);          \
        void WriteOwnKeys(TCustomIniFile& ini);               \
    };

// The key reading and writing of such a class.
#define BS_DESCRIPTOR_KEYS(Class, LIST)                                    \
    void Class::ReadOwnKeys(const TCustomIniFile& ini)                     \
    {                                                                      \
        [[maybe_unused]] const std::string& sec = SectionName;             \
        LIST(BS_READ, BS_READ_K)                                           \
    }                                                                      \
    void Class::WriteOwnKeys(TCustomIniFile& ini)                          \
    {                                                                      \
        [[maybe_unused]] const std::string& sec = SectionName;             \
        LIST(BS_WRITE, BS_WRITE_K)                                         \
    }

// The plain case: the base's keys first, then the class's own.
#define BS_DESCRIPTOR_IMPL(Class, Base, LIST)                              \
    BS_DESCRIPTOR_KEYS(Class, LIST)                                        \
    void Class::LoadFromIni(const TCustomIniFile& ini)                     \
    {                                                                      \
        Base::LoadFromIni(ini);                                            \
        ReadOwnKeys(ini);                                                  \
    }                                                                      \
    void Class::SaveToIni(TCustomIniFile& ini)                             \
    {                                                                      \
        Base::SaveToIni(ini);                                              \
        WriteOwnKeys(ini);                                                 \
    }

// A fixed descriptor: one object per skin with a section of a fixed name.
#define BS_FIXED_CLASS(Class, Section, LIST)                               \
    class Class {                                                          \
    public:                                                                \
        static constexpr std::string_view SectionName = Section;           \
        LIST(BS_FIELD, BS_FIELD_K)                                         \
        void LoadFromIni(const TCustomIniFile& ini);                       \
    };

#define BS_FIXED_IMPL(Class, LIST)                                         \
    void Class::LoadFromIni(const TCustomIniFile& ini)                     \
    {                                                                      \
        [[maybe_unused]] const std::string_view sec = SectionName;         \
        LIST(BS_READ, BS_READ_K)                                           \
    }
