#pragma once
// The password cipher of the stored connection settings: RC4 keyed with the MD5 digest of a
// fixed key text. Installations keep passwords written in this form, so it is read and
// written exactly so. RC4 is a stream cipher: n bytes in, n bytes out; empty stays empty.

#include <QByteArray>

namespace runscope {

// How much of the digest keys RC4: the whole 16 bytes (the strong providers' default), or
// the first 5 bytes followed by 11 zero bytes (the 40-bit base providers' form).
enum class CipherKeyLength { Bits128, Bits40 };

// Both change `text` in place and return true on success (false only when MD5 fails).
bool EncryptText(QByteArray &text, const QByteArray &keyText, CipherKeyLength length = CipherKeyLength::Bits128);
bool DecryptText(QByteArray &text, const QByteArray &keyText, CipherKeyLength length = CipherKeyLength::Bits128);

// Overwrites the bytes before the array lets go of them (a plain password in memory).
void WipeBytes(QByteArray &bytes);

} // namespace runscope
