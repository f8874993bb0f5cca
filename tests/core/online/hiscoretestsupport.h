#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/file/cipher.h"
#include "core/online/hiscorefile.h"
#include "core/online/hiscores.h"
#include "tests/core/file/filetestsupport.h"

namespace hiscore_test {

constexpr char kKey[] = "brassmoorKEY";

// One row of a table as a test states it.
struct ExpectedRow {
    std::string name;
    int score;
    int rank;
};

// A request transport that keeps every request and answers each one when the test releases it.
struct HeldTransport {
    std::vector<TS50::THiscoreRequest> requests;
    TS50::THiscoreTransfer answer{TS50::THiscoreTransfer::kRunning, TS50::TString()};

    TS50::THiscoreTransport Transport() {
        return [this](const TS50::THiscoreRequest& request) -> TS50::THiscorePoll {
            requests.push_back(request);
            return [this] { return answer; };
        };
    }
    void Finish(const char* reply) { answer = {TS50::THiscoreTransfer::kDone, reply}; }
};

// A fresh user folder, log and settings for each test; the player "Ada" in game mode "mode1".
class HiscoreTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        TS50::ClearSettings();
        FileLayerTest::SetUp();
        TS50::SetSetting("encryptionkey", kKey);
        TS50::SetSetting("version", "1.2");
        TS50::SetSetting("vtgamehandle", "brassmoor-test");
    }
    void TearDown() override {
        FileLayerTest::TearDown();
        TS50::ClearSettings();
    }

    std::string DataPath() const { return UserFolder() + "/hiscore.dat"; }

    std::unique_ptr<TS50::TVtHiscores> Make(TS50::THiscoreTransport transport = TS50::THiscoreTransport(),
                                            bool persist = true) {
        auto h = std::make_unique<TS50::TVtHiscores>(persist, transport ? transport : held_.Transport());
        h->SetParameter(1, "Ada");
        h->SetParameter(2, "mode1");
        return h;
    }

    // What the file on disk holds, read past the class.
    TS50::HiscoreStore ReadStore(const std::string& path) {
        const std::string bytes = ReadFile(path);
        TS50::TCipher cipher(kKey);
        TS50::HiscoreStore store;
        EXPECT_EQ(
            TS50::THiscoreFileState::kLoaded,
            TS50::DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), cipher, store))
            << path;
        return store;
    }
    // The file's deciphered text, as stored.
    std::string ReadText(const std::string& path) {
        const std::string bytes = ReadFile(path);
        if (bytes.size() <= 8) return std::string();
        TS50::TCipher cipher(kKey);
        std::string text(bytes.size(), '\0');
        const auto size = static_cast<std::int32_t>(bytes.size() - 8);
        EXPECT_EQ(0, cipher.Decrypt(bytes.data(), size, text.data(), size, false));
        return text.c_str();
    }
    // Writes a file of the format holding the text, as another writer might have.
    void WriteText(const std::string& path, const std::string& text) {
        TS50::TCipher cipher(kKey);
        Write(path.substr(root_.size() + 1), TS50::EncodeHiscoreText(text.c_str(), cipher));
    }

    static std::vector<ExpectedRow> Rows(const TS50::TVtHiscores& h, bool local = true) {
        std::vector<ExpectedRow> rows;
        for (int i = 0; i < h.GetScoreCount(local); ++i) {
            std::int32_t rank = 0, score = 0;
            TS50::TString name;
            EXPECT_TRUE(h.GetScore(local, i, &rank, &name, nullptr, &score, nullptr));
            rows.push_back({name.CStr(), score, rank});
        }
        return rows;
    }

    HeldTransport held_;
};

inline bool operator==(const ExpectedRow& a, const ExpectedRow& b) {
    return a.name == b.name && a.score == b.score && a.rank == b.rank;
}
inline std::ostream& operator<<(std::ostream& out, const ExpectedRow& r) {
    return out << "{" << r.name << ", " << r.score << ", rank " << r.rank << "}";
}

}  // namespace hiscore_test
