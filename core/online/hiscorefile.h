#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/base/tstring.h"
#include "core/online/hiscoredata.h"

namespace TS50 {

class TCipher;

// The high-score file: the store as XML text (an declaration line, then the "user", "score" and "medals" elements,
// with no single root), enciphered with its NUL, followed by an 8-byte enciphered check value over the
// enciphered body. Nothing here keeps a password: the "pass" attribute is written empty and never read.

// XOR of body byte i into byte (i mod 4) of the value; byte 0 is the low byte.
std::uint32_t HiscoreChecksum(const std::uint8_t* data, std::size_t size);

// The store as the file's plain XML text.
TString WriteHiscoreXml(const HiscoreStore& store);
// Adds what the text holds to the store: accounts, tables with at least one row, medal lists of a named player.
// False when the text is refused by the size and depth checks or does not parse; the elements read before the
// error are kept.
bool ReadHiscoreXml(const char* text, std::size_t size, HiscoreStore& store);

// The whole file's bytes for the store.
std::string EncodeHiscoreFile(const HiscoreStore& store, TCipher& cipher);
// The whole file's bytes for any plain text: the text with its NUL enciphered, then the check value.
std::string EncodeHiscoreText(const TString& text, TCipher& cipher);

enum class THiscoreFileState {
    kEmpty,    // 8 bytes or less: nothing to take, nothing to say
    kLoaded,   // the check value held; the store has what the text gives
    kDamaged,  // the check value failed (store untouched) or the text did not parse (store has what parsed)
};
// Reads a file's bytes into the store, logging what is wrong. The deciphered text is always NUL-terminated before
// it is parsed.
THiscoreFileState DecodeHiscoreFile(const std::uint8_t* data, std::size_t size, TCipher& cipher, HiscoreStore& store);

// Replaces the file at path with the bytes as one step: a private temporary copy beside it (readable by its owner
// only, named "<file>.saving-" and six characters, locked while it is written) is written, flushed to disk and
// renamed over the old one, so a crash leaves the old file or the new one, never a part. False, with a log line,
// when any step fails; the old file is then untouched.
bool ReplaceFileAtomically(const TString& path, const std::string& bytes);
// Removes the temporary copies of the file that a save killed before its rename left beside it. A copy that a
// running save still holds locked is left alone. Answers how many were removed.
int RemoveStaleSaveCopies(const TString& path);

// Saves a file off the calling thread, each save through ReplaceFileAtomically. A save asked for while another is
// being written waits, and a newer one replaces it, so the newest bytes always end up on disk and no more than one
// save is written at a time. The thread starts with the first save.
class TBackgroundFileSaver {
public:
    TBackgroundFileSaver() = default;
    // Waits until every save asked for is on disk.
    ~TBackgroundFileSaver();
    TBackgroundFileSaver(const TBackgroundFileSaver&) = delete;
    TBackgroundFileSaver& operator=(const TBackgroundFileSaver&) = delete;

    void Save(const TString& path, std::string bytes);
    // Returns once every save asked for so far has been written (or has failed, logged).
    void Wait();

private:
    void Run();

    std::mutex mLock;
    std::condition_variable mChanged;
    std::string mPath;  // plain text, so nothing of the caller's strings is shared with the thread
    std::string mBytes;
    bool mPending = false;
    bool mWriting = false;
    bool mStopping = false;
    std::thread mThread;
};

// Reads the file's bytes, at most maxSize of them; false when it is missing, unreadable, larger or not a regular
// file (opened without blocking, so a FIFO in its place answers at once).
bool ReadSmallFile(const TString& path, std::size_t maxSize, std::string& bytes);

}  // namespace TS50
