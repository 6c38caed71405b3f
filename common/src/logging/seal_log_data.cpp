/*
 * Seals one text at a time under the session's lock: the first call runs the key exchange, and
 * later calls reuse its sending key with a fresh random nonce. Nonce, tag and encrypted text are
 * packed into one buffer, which is written as hex after the session's packet. If the exchange
 * fails, the caller gets a fixed failure text and the plain text appears nowhere in the result.
 */
#include "logging/seal_log_data.h"

#include <sodium.h>

#include <vector>

namespace logging {

namespace {

bool establish(SealingSession& session, std::string_view readerPublicKeyHex) {
    if (sodium_init() < 0) {
        return false;
    }
    unsigned char readerKey[crypto_kx_PUBLICKEYBYTES] = {};
    // The built-in key is a fixed, well-formed text; a short decode leaves zeros, which the
    // exchange then refuses as a key of low order.
    sodium_hex2bin(readerKey, sizeof readerKey, readerPublicKeyHex.data(),
                   readerPublicKeyHex.size(), nullptr, nullptr, nullptr);
    unsigned char ownSecret[crypto_kx_SECRETKEYBYTES];
    unsigned char receivingKey[crypto_kx_SESSIONKEYBYTES];
    crypto_kx_keypair(session.packet, ownSecret);
    const bool ok = crypto_kx_client_session_keys(receivingKey, session.sendingKey, session.packet,
                                                  ownSecret, readerKey) == 0;
    // Only the sending key is needed after the exchange, so the secret key and the receiving key
    // are wiped whether or not it succeeded.
    sodium_memzero(ownSecret, sizeof ownSecret);
    sodium_memzero(receivingKey, sizeof receivingKey);
    return ok;
}

void appendHex(std::string& out, const unsigned char* bytes, size_t length) {
    // sodium_bin2hex also writes a terminating zero, hence the extra byte; only the digits are
    // appended.
    std::vector<char> hex(length * 2 + 1);
    sodium_bin2hex(hex.data(), hex.size(), bytes, length);
    out.append(hex.data(), length * 2);
}

} // namespace

std::string sealWith(SealingSession& session, std::string_view readerPublicKeyHex,
                     std::string_view context, const std::string& text) {
    std::lock_guard<std::mutex> lock(session.mutex);
    if (!session.established) {
        if (!establish(session, readerPublicKeyHex)) {
            return "[DATA SAVE FAILED]";
        }
        session.established = true;
    }

    std::vector<unsigned char> sealed(sealingHeaderBytes + text.size());
    // The three parts lie back to back: 5 bytes of text make a buffer of 24 + 16 + 5 = 45 bytes,
    // with the tag at offset 24 and the encrypted text at 40.
    unsigned char* nonce = sealed.data();
    unsigned char* tag = nonce + sealingNonceBytes;
    unsigned char* cipher = tag + sealingTagBytes;
    randombytes_buf(nonce, sealingNonceBytes);
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        cipher, tag, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
        reinterpret_cast<const unsigned char*>(context.data()), context.size(), nullptr, nonce,
        session.sendingKey);

    std::string result = "[DATA]";
    appendHex(result, session.packet, sealingPacketBytes);
    appendHex(result, sealed.data(), sealed.size());
    return result;
}

std::string sealLogData(const std::string& text) {
    static SealingSession processSession;
    return sealWith(processSession, sealingPublicKey, sealingContext, text);
}

} // namespace logging
