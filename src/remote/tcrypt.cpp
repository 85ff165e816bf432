#include "tcrypt.h"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <utility>

namespace runscope {

namespace {

// RC4 is kept here rather than taken from OpenSSL 3, where it lives in the "legacy"
// provider: that provider has to be found and loaded at run time (and is missing or
// disabled in some builds), while these few lines work everywhere.
void rc4(QByteArray &data, const std::uint8_t *key, std::size_t keyLength)
{
    std::array<std::uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (qsizetype n = 0; n < data.size(); ++n) {
        a = static_cast<std::uint8_t>(a + 1);
        b = static_cast<std::uint8_t>(b + s[a]);
        std::swap(s[a], s[b]);
        const std::uint8_t k = s[static_cast<std::uint8_t>(s[a] + s[b])];
        data[n] = static_cast<char>(static_cast<std::uint8_t>(data[n]) ^ k);
    }
    s.fill(0);
}

bool crypt(QByteArray &text, const QByteArray &keyText, CipherKeyLength length)
{
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned int digestLength = 0;
    if (EVP_Digest(keyText.constData(), static_cast<std::size_t>(keyText.size()), digest.data(), &digestLength,
                   EVP_md5(), nullptr) != 1 ||
        digestLength != 16)
        return false;
    std::array<std::uint8_t, 16> key{};
    const std::size_t taken = length == CipherKeyLength::Bits128 ? 16 : 5;
    for (std::size_t i = 0; i < taken; ++i)
        key[i] = digest[i];
    rc4(text, key.data(), key.size());
    key.fill(0);
    digest.fill(0);
    return true;
}

} // namespace

bool EncryptText(QByteArray &text, const QByteArray &keyText, CipherKeyLength length)
{
    return crypt(text, keyText, length);
}

bool DecryptText(QByteArray &text, const QByteArray &keyText, CipherKeyLength length)
{
    return crypt(text, keyText, length);
}

void WipeBytes(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace runscope
