// Sealing of sensitive log text for one outside reader, the holder of the secret key that belongs
// to the built-in public key. Once per process an ephemeral X25519 key exchange towards that key
// gives a sending key; each text is then encrypted with XChaCha20-Poly1305 under it. The printable
// form carries the exchange's public packet so the reader can derive the same key.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace logging {

constexpr size_t sealingKeyBytes = 32;
constexpr size_t sealingPacketBytes = 32;
constexpr size_t sealingNonceBytes = 24;
constexpr size_t sealingTagBytes = 16;
constexpr size_t sealingHeaderBytes = sealingNonceBytes + sealingTagBytes;

// The state of one key exchange; made by the first successful exchange and never renewed.
struct SealingSession {
    // Held for a whole seal, so no two exchanges overlap and no encryption uses keys still
    // being made. A leaf: nothing else is locked under it.
    std::mutex mutex;
    bool established = false;
    unsigned char sendingKey[sealingKeyBytes] = {};
    unsigned char packet[sealingPacketBytes] = {};
};

// "[DATA]" + hex(packet) + hex(nonce, tag, encrypted text), all hex lower case, 2n + 150
// characters for n bytes of text; "[DATA SAVE FAILED]" when the exchange fails (it is tried again
// with the next text).
std::string sealWith(SealingSession& session, std::string_view readerPublicKeyHex,
                     std::string_view context, const std::string& text);

// sealWith on the process's session, towards the built-in reader key and context.
std::string sealLogData(const std::string& text);

// Build settings: the reader's public key (64 lower-case hex digits) and the 8-character context
// that is authenticated with every sealed text.
extern const char* const sealingPublicKey;
extern const char* const sealingContext;

} // namespace logging
