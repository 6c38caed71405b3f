// Sealed text opened as its reader would: the reader derives the same key from the packet with
// its secret key and decrypts with the same context.
#include "logging/seal_log_data.h"

#include "full_match.h"

#include <sodium.h>

#include <vector>

namespace logging {
namespace {

using testing::FullyMatches;

// Plays the receiving side with a fresh key pair. The public half is kept in hex because that is
// the form sealWith takes, and the secret half is used only in open.
struct Reader {
    Reader() {
        // sodium_init returns 1 when the library was already initialised, which is as good as 0.
        // Only a negative result is a failure.
        EXPECT_GE(sodium_init(), 0);
        crypto_kx_keypair(publicKey, secretKey);
        // Two digits for each byte and one place for the terminating null.
        char hex[2 * crypto_kx_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
        publicKeyHex = hex;
    }

    std::vector<unsigned char> fromHex(const std::string& hex) {
        std::vector<unsigned char> bytes(hex.size() / 2);
        size_t length = 0;
        EXPECT_EQ(sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr,
                                 &length, nullptr),
                  0);
        // Cut to the bytes actually decoded, so the size checks in open see the true length.
        bytes.resize(length);
        return bytes;
    }

    // Returns the plain text, or nothing when the sealed text does not open.
    std::optional<std::string> open(const std::string& sealed, const std::string& context) {
        // The failure text "[DATA SAVE FAILED]" is turned away here too, as it has a space where
        // the prefix has its closing bracket.
        if (sealed.rfind("[DATA]", 0) != 0) {
            return std::nullopt;
        }
        // Characters 6 to 69 are the 32-byte packet in hex, which is the writer's public key. From
        // character 70 on come nonce, tag and cipher text.
        std::vector<unsigned char> packet = fromHex(sealed.substr(6, 64));
        std::vector<unsigned char> body = fromHex(sealed.substr(70));
        unsigned char rx[crypto_kx_SESSIONKEYBYTES];
        unsigned char tx[crypto_kx_SESSIONKEYBYTES];
        // The reader takes the server's side of the exchange, where rx equals the client's tx. The
        // size checks come first because the code below reads the nonce and tag at fixed offsets.
        if (packet.size() != crypto_kx_PUBLICKEYBYTES || body.size() < sealingHeaderBytes ||
            crypto_kx_server_session_keys(rx, tx, publicKey, secretKey, packet.data()) != 0) {
            return std::nullopt;
        }
        const unsigned char* nonce = body.data();
        const unsigned char* tag = nonce + sealingNonceBytes;
        const unsigned char* cipher = tag + sealingTagBytes;
        // May be 0: sealed empty text has a body of just the nonce and the tag.
        const size_t length = body.size() - sealingHeaderBytes;
        std::string plain(length, '\0');
        // The context is additional data: it is not part of the packet but is covered by the tag,
        // so a different context makes decryption fail just as a changed byte would.
        if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
                reinterpret_cast<unsigned char*>(plain.data()), nullptr, cipher, length, tag,
                reinterpret_cast<const unsigned char*>(context.data()), context.size(), nonce,
                rx) != 0) {
            return std::nullopt;
        }
        return plain;
    }

    unsigned char publicKey[crypto_kx_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_kx_SECRETKEYBYTES];
    std::string publicKeyHex;
};

TEST(SealLogDataTest, ReaderOpensWhatWasSealed) {
    Reader reader;
    SealingSession session;
    // The explicit length of 8 keeps the bytes after the embedded null, which a plain C string
    // would cut off.
    const std::string texts[] = {"", "password=hunter2", std::string("bin\0ary\xff", 8)};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string sealed = sealWith(session, reader.publicKeyHex, "ctx-0001", text);
        EXPECT_THAT(sealed, FullyMatches("\\[DATA\\][0-9a-f]*"));
        // Gives 150 characters for the empty text, 182 for the 16 bytes of the password line and
        // 166 for the 8 binary bytes.
        EXPECT_EQ(sealed.size(), 2 * text.size() + 150);
        EXPECT_EQ(reader.open(sealed, "ctx-0001"), text);
        EXPECT_EQ(reader.open(sealed, "ctx-0002"), std::nullopt);
    }
}

TEST(SealLogDataTest, OneProcessSharesThePacketButNeverTheOutput) {
    Reader reader;
    SealingSession session;
    const std::string first = sealWith(session, reader.publicKeyHex, "ctx-0001", "same");
    const std::string second = sealWith(session, reader.publicKeyHex, "ctx-0001", "same");
    // The first 70 characters are the prefix and the packet, which belong to the session. The rest
    // starts with the nonce and must differ even for equal text, key and context.
    EXPECT_EQ(first.substr(0, 70), second.substr(0, 70));
    EXPECT_NE(first.substr(70), second.substr(70));

    // A second session stands for another process and must come with a packet of its own.
    SealingSession otherProcess;
    EXPECT_NE(sealWith(otherProcess, reader.publicKeyHex, "ctx-0001", "same").substr(0, 70),
              first.substr(0, 70));
}

TEST(SealLogDataTest, LowOrderKeyFailsEveryTimeAndKeepsTrying) {
    SealingSession session;
    const std::string zeroKey(64, '0');
    EXPECT_EQ(sealWith(session, zeroKey, "ctx-0001", "a"), "[DATA SAVE FAILED]");
    // A failed attempt must not mark the session as established, or the good key used below would
    // never get its turn.
    EXPECT_FALSE(session.established);
    EXPECT_EQ(sealWith(session, zeroKey, "ctx-0001", "b"), "[DATA SAVE FAILED]");

    Reader reader;
    const std::string sealed = sealWith(session, reader.publicKeyHex, "ctx-0001", "c");
    EXPECT_TRUE(session.established);
    EXPECT_EQ(reader.open(sealed, "ctx-0001"), "c");
}

TEST(SealLogDataTest, BuiltInSettingsAreUsable) {
    EXPECT_EQ(std::string(sealingContext).size(), 8u);
    EXPECT_THAT(sealingPublicKey, FullyMatches("[0-9a-f]{64}"));
    const std::string sealed = sealLogData("x");
    // One byte of text gives 64 digits of packet, 80 of nonce and tag and 2 of cipher text: 146.
    EXPECT_THAT(sealed, FullyMatches("\\[DATA\\][0-9a-f]{146}"));
}

} // namespace
} // namespace logging
