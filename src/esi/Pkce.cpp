/*
 * Makes the PKCE verifier, its S256 challenge and the state value from the system's secure random
 * generator, all written as unpadded base64url.
 */
#include "esi/Pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace esi {

namespace {

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // fillRange works in 32-bit words; every length used here is a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString pkceChallenge(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

PkcePair makePKCE()
{
    PkcePair pair;
    // 32 random bytes are 8 words and encode to 43 characters; the challenge hashes this text's
    // UTF-8, not the raw bytes.
    pair.verifier = base64Url(secureRandomBytes(32));
    pair.challenge = pkceChallenge(pair.verifier);
    return pair;
}

QString makeState()
{
    // 16 bytes fill 4 words.
    return base64Url(secureRandomBytes(16));
}

} // namespace esi
