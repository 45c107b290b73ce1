/*
 * Checks the two layers behind an accepted update package: a minisign signature over its bytes,
 * and the version named in that signature's comment. The fixture makes two keys once per suite,
 * and its tests sign one package with either key and a chosen comment, then pass data, signature,
 * public key text and announced version to the verifier. The version rules are then run alone on
 * bare comment strings, which needs no key. Expected refusals are compared as whole messages, so a
 * new wording in the verifier must be matched here.
 */
#include "src/update/package_signature.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/minisign_tool.h"
#include "src/update/signed_version.h"

namespace {

using zuvo::update::check_signed_version;
using zuvo::update::verify_package_signature;

// Takes the version from the signature first and the announced one second. Both are inserted as
// given, a leading v included.
std::string tampered_message(const std::string& signed_version, const std::string& offered) {
    return "The update was signed for version " + signed_version + " but the update endpoint announced version " +
           offered + ". The endpoint response may have been tampered with to force installing a different release.";
}

const std::string unsigned_version_message =
    "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
    "Re-sign and re-publish this release, or disable `requireSignedVersion`.";

// Holds the keys in statics because GoogleTest builds a fresh fixture object for each test, while
// the suite-level hooks run once, so the keys are generated a single time and shared by tests that
// only read them.
class package_signature : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder has to come first, since both keys are made in it; the teardown deletes in
        // reverse so that it outlives them.
        folder = new zuvo::testing::temp_folder();
        publisher = new zuvo::testing::minisign_key(zuvo::testing::make_minisign_key(*folder, "publisher"));
        stranger = new zuvo::testing::minisign_key(zuvo::testing::make_minisign_key(*folder, "stranger"));
    }
    static void TearDownTestSuite() {
        delete stranger;
        delete publisher;
        delete folder;
    }
    static std::string sign(const zuvo::testing::minisign_key& key, const std::string& data, const std::string& comment,
                            bool legacy = false) {
        return zuvo::testing::minisign_sign(*folder, key, data, comment, legacy);
    }
    static zuvo::testing::temp_folder* folder;
    static zuvo::testing::minisign_key* publisher;
    static zuvo::testing::minisign_key* stranger;
};
zuvo::testing::temp_folder* package_signature::folder = nullptr;
zuvo::testing::minisign_key* package_signature::publisher = nullptr;
zuvo::testing::minisign_key* package_signature::stranger = nullptr;

// The explicit length 4 keeps the zero byte, at which a plain C string would end. With 5000 filler
// bytes the package is 5004 bytes long.
const std::string package = std::string("MZ\x90\x00", 4) + std::string(5000, '\x42');

TEST_F(package_signature, publishers_signatures_verify) {
    struct row {
        std::string comment;
        bool legacy;
        bool require_signed_version;
    };
    // Without a version field a signature passes only while require_signed_version is false. A
    // leading v in the field makes no difference: v3.0.0 matches the announced 3.0.0.
    const row rows[] = {
        {"timestamp:1750000000\tfile:ZUVO-3.0.0-installer.exe", false, false},
        {"timestamp:1750000000\tfile:ZUVO-3.0.0-installer.exe", true, false},
        {"timestamp:1750000000\tversion:3.0.0", false, true},
        {"version:v3.0.0", false, true},
        {"version:3.0.0\tversion:9.9.9", false, true},  // the first field counts
    };
    for (const auto& r : rows) {
        auto verified = verify_package_signature(package, sign(*publisher, package, r.comment, r.legacy),
                                                 publisher->public_key_text, "3.0.0", r.require_signed_version);
        EXPECT_TRUE(verified.ok()) << r.comment << ": " << verified.message();
    }
}

TEST_F(package_signature, refusals_carry_their_texts) {
    const std::string good = sign(*publisher, package, "version:3.0.0");
    std::string changed = package;
    changed[100] ^= 0x01;

    struct row {
        std::string name;
        std::string package;
        std::string signature;
        std::string key;
        std::string offered;
        std::string expected;
    };
    // Each row breaks one thing and leaves the rest valid. The version rows are refused although
    // the call below passes false for require_signed_version, because that flag concerns a missing
    // version, not a wrong one. Build metadata counts here: 3.0.0+1 and 3.0.0+2 differ, even
    // though semantic versioning ranks them equal.
    const row rows[] = {
        {"another key", package, sign(*stranger, package, "version:3.0.0"), publisher->public_key_text, "3.0.0",
         "The signature was created with a different key than the one provided"},
        {"a changed byte", changed, good, publisher->public_key_text, "3.0.0", "The signature verification failed"},
        {"a changed byte, plain form", changed, sign(*publisher, package, "version:3.0.0", true),
         publisher->public_key_text, "3.0.0", "The signature verification failed"},
        {"a shorter package", package.substr(0, package.size() - 1), good, publisher->public_key_text, "3.0.0",
         "The signature verification failed"},
        {"signed for another version", package, sign(*publisher, package, "timestamp:1\tversion:2.9.1"),
         publisher->public_key_text, "3.0.0", tampered_message("2.9.1", "3.0.0")},
        {"build metadata differs", package, sign(*publisher, package, "version:3.0.0+1"), publisher->public_key_text,
         "3.0.0+2", tampered_message("3.0.0+1", "3.0.0+2")},
    };
    for (const auto& r : rows) {
        auto verified = verify_package_signature(r.package, r.signature, r.key, r.offered, false);
        ASSERT_FALSE(verified.ok()) << r.name;
        EXPECT_EQ(verified.message(), r.expected) << r.name;
    }
}

TEST_F(package_signature, key_id_is_checked_before_the_data) {
    // Another key and changed data: the key id is what is reported.
    std::string changed = package;
    changed[0] = 'X';
    auto verified = verify_package_signature(changed, sign(*stranger, package, "c"), publisher->public_key_text, "3.0.0", false);
    EXPECT_EQ(verified.message(), "The signature was created with a different key than the one provided");
}

TEST(signed_version, compares_the_first_version_field) {
    struct row {
        std::string comment;
        std::string offered;
        bool require;
        std::string expected;  // "" when accepted
    };
    // A leading v is ignored on either side when the rest is a semantic version, so
    // vv3.0.0-rc.1+b7 matches v3.0.0-rc.1+b7, yet a refusal quotes both texts with their v. An
    // empty version field counts as present and is refused as a mismatch even when require is
    // false. The field name is case-sensitive: Version:2.0.0 is no version field, so it passes
    // here, where none is required.
    const row rows[] = {
        {"timestamp:1\tfile:x", "3.0.0", false, ""},
        {"", "3.0.0", false, ""},
        {"timestamp:1\tfile:x", "3.0.0", true, unsigned_version_message},
        {"version:3.0.0", "3.0.0", true, ""},
        {"version:v3.0.0", "3.0.0", false, ""},
        {"version:3.0.0", "v3.0.0", false, ""},
        {"version:vv3.0.0-rc.1+b7", "v3.0.0-rc.1+b7", false, ""},
        {"version:2.9.1", "3.0.0", false, tampered_message("2.9.1", "3.0.0")},
        {"version:v2.9.1", "v3.0.0", false, tampered_message("v2.9.1", "v3.0.0")},
        {"version:3.0.0-rc.1", "3.0.0", false, tampered_message("3.0.0-rc.1", "3.0.0")},
        {"version:3.0.0+1", "3.0.0", false, tampered_message("3.0.0+1", "3.0.0")},
        // Texts that are not semantic versions must be identical as given.
        {"version:nightly", "nightly", false, ""},
        {"version:vnightly", "nightly", false, tampered_message("vnightly", "nightly")},
        {"version:3.0", "3.0", false, ""},
        {"version:3.0", "3.0.0", false, tampered_message("3.0", "3.0.0")},
        {"version:", "3.0.0", false, tampered_message("", "3.0.0")},
        // Only a field that begins with the name counts.
        {"file:version:2.0.0\tversion:3.0.0", "3.0.0", false, ""},
        {"a version:2.0.0", "3.0.0", true, unsigned_version_message},
        {"Version:2.0.0", "3.0.0", false, ""},
    };
    for (const auto& r : rows) {
        auto checked = check_signed_version(r.comment, r.offered, r.require);
        if (r.expected.empty()) {
            EXPECT_TRUE(checked.ok()) << r.comment << " / " << r.offered << ": " << checked.message();
        } else {
            ASSERT_FALSE(checked.ok()) << r.comment << " / " << r.offered;
            EXPECT_EQ(checked.message(), r.expected);
        }
    }
}

}  // namespace
