#pragma once
// AES text wrappers for the remembered password. The stored form is the
// upper-case hexadecimal text of: the plain text's length as a 64-bit
// little-endian integer (in clear), then the text encrypted with AES in ECB
// mode, its last block filled up with zero bytes. No IV, no other fill.
//
// This hides a password from a casual look only; the key is fixed in the
// program. DecryptString does not apply the stored length, so the zero fill
// comes back and callers trim the result, which also takes blanks off the
// ends of a password: such a password cannot be remembered exactly.

#include "platform/components/SysUtils.h"

#include <string>
#include <string_view>

// Key size code: the key text is copied into a zero-filled buffer of 16, 24
// or 32 bytes (a longer key is cut).
enum TAESKeyBits { kb128 = 0, kb192 = 1, kb256 = 2 };

// A cipher part that DecryptString cannot take.
class EAESError : public Exception {
public:
    using Exception::Exception;
};

// Two upper-case hexadecimal digits per byte.
std::string StrToHex(std::string_view AData);
// Pairs of hexadecimal digits from the left (a single last digit is read
// alone) to bytes; throws EConvertError for a character that is not a digit.
std::string HexToStr(std::string_view AHex);

std::string EncryptString(std::string_view AText, std::string_view AKey, TAESKeyBits AKeyBits);
// Every decrypted block, zero fill included. An empty text, or the length
// alone, gives the empty text; a length field cut short or a cipher part that
// is not whole 16-byte blocks throws EAESError("Invalid buffer size for
// decryption"); a bad digit throws EConvertError.
std::string DecryptString(std::string_view AHex, std::string_view AKey, TAESKeyBits AKeyBits);
// The text EncryptString was given, byte for byte: the decrypted blocks cut
// to the length their field gives. A length beyond the blocks throws
// EAESError as a damaged buffer does.
std::string DecryptText(std::string_view AHex, std::string_view AKey, TAESKeyBits AKeyBits);
