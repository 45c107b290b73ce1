#include <gtest/gtest.h>

#include <string>

#include "helpers/minisign_tool.h"
#include "support/base64.h"
#include "support/minisign/formats.h"
#include "support/minisign/public_key.h"
#include "support/minisign/signature_file.h"
#include "support/minisign/verify.h"

namespace {

using namespace zuvo::minisign;
using zuvo::base64::decode;
using zuvo::base64::encode;

// The parts of a signature file, to be put together again after a change.
struct signature_lines {
    std::string untrusted;
    std::string record;
    std::string trusted;
    std::string global;

    // The last line gets a newline too, so four newline-ended lines come back from split and
    // file_text unchanged.
    std::string file_text() const { return untrusted + "\n" + record + "\n" + trusted + "\n" + global + "\n"; }
};

// The argument must be valid Base64 around four lines that each end in a newline, because the loop
// relies on finding all four breaks. For "ab\ncd\n..." the first part is bytes 0 to 1, then the
// search resumes at 3, one past the break.
signature_lines split(const std::string& encoded) {
    const std::string text = *decode(encoded);
    signature_lines lines;
    std::size_t at = 0;
    std::string* parts[] = {&lines.untrusted, &lines.record, &lines.trusted, &lines.global};
    for (auto* part : parts) {
        const auto end = text.find('\n', at);
        *part = text.substr(at, end - at);
        at = end + 1;
    }
    return lines;
}

// Works on the decoded bytes because the tag is the first two bytes of the record, not of its
// Base64 text. A two-letter tag keeps the record length, so a later refusal is due to the tag and
// not to the size.
std::string with_tag(const std::string& record_base64, const std::string& tag) {
    std::string record = *decode(record_base64);
    record.replace(0, 2, tag);
    return encode(record);
}

class minisign_verification : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder must exist before the key, which is generated inside it, and it is deleted
        // after the key. Both are made once for the suite, so the tests share one key pair.
        folder = new zuvo::testing::temp_folder();
        key = new zuvo::testing::minisign_key(zuvo::testing::make_minisign_key(*folder, "main"));
    }
    static void TearDownTestSuite() {
        delete key;
        delete folder;
    }
    static zuvo::testing::temp_folder* folder;
    static zuvo::testing::minisign_key* key;
};
zuvo::testing::temp_folder* minisign_verification::folder = nullptr;
zuvo::testing::minisign_key* minisign_verification::key = nullptr;

TEST_F(minisign_verification, reads_the_tools_key_and_both_signature_forms) {
    auto public_key = parse_public_key(key->public_key_text);
    ASSERT_TRUE(public_key.ok()) << public_key.message();
    EXPECT_EQ(public_key->kind, key_kind::ed25519);

    const std::string data = "package bytes \x00\x01\x02";
    struct row {
        bool legacy;
        signature_algorithm algorithm;
    };
    for (const row r : {row{false, signature_algorithm::ed25519_prehashed}, row{true, signature_algorithm::ed25519_plain}}) {
        const std::string comment = "timestamp:1\tfile:x";
        auto sig = parse_signature(zuvo::testing::minisign_sign(*folder, *key, data, comment, r.legacy));
        ASSERT_TRUE(sig.ok()) << sig.message();
        EXPECT_EQ(sig->algorithm, r.algorithm);
        EXPECT_EQ(sig->id, public_key->id);
        EXPECT_EQ(sig->trusted_comment, comment);
        EXPECT_TRUE(verify(*public_key, *sig, data).ok()) << "legacy=" << r.legacy;
        EXPECT_EQ(verify(*public_key, *sig, data + "x").message(), verification_failed_message);
    }
}

TEST_F(minisign_verification, global_signature_covers_the_trusted_comment) {
    const std::string data = "abc";
    auto lines = split(zuvo::testing::minisign_sign(*folder, *key, data, "version:1.0.0"));
    lines.trusted = "trusted comment: version:9.0.0";
    auto sig = parse_signature_file(lines.file_text());
    ASSERT_TRUE(sig.ok()) << sig.message();
    EXPECT_EQ(verify(*parse_public_key(key->public_key_text), *sig, data).message(), verification_failed_message);
}

TEST_F(minisign_verification, the_tags_letter_case_chooses_the_variant) {
    // A prehashed signature relabelled as plain must no longer verify, and the other way round.
    const std::string data = "the same bytes";
    auto public_key = *parse_public_key(key->public_key_text);
    for (const bool legacy : {false, true}) {
        auto lines = split(zuvo::testing::minisign_sign(*folder, *key, data, "c", legacy));
        lines.record = with_tag(lines.record, legacy ? "ED" : "Ed");
        auto sig = parse_signature_file(lines.file_text());
        ASSERT_TRUE(sig.ok());
        EXPECT_EQ(verify(public_key, *sig, data).message(), verification_failed_message);
    }
}

TEST_F(minisign_verification, keys_with_either_case_of_the_ed25519_tag_are_accepted) {
    const std::string file = zuvo::testing::read_file(key->public_file);
    const std::size_t first_break = file.find('\n');
    const std::string first_line = file.substr(0, first_break);
    const std::string record_line = file.substr(first_break + 1, file.find('\n', first_break + 1) - first_break - 1);
    auto relabelled = parse_public_key_file(first_line + "\n" + with_tag(record_line, "ED") + "\n");
    ASSERT_TRUE(relabelled.ok()) << relabelled.message();
    EXPECT_EQ(relabelled->kind, key_kind::ed25519);
    EXPECT_EQ(relabelled->key, parse_public_key(key->public_key_text)->key);
}

TEST_F(minisign_verification, malformed_data_is_refused_before_any_arithmetic) {
    const auto lines = split(zuvo::testing::minisign_sign(*folder, *key, "x", "c"));
    const std::string record74 = *decode(lines.record);
    struct row {
        std::string name;
        std::string file_text;
        std::string expected;
    };
    auto variant = [&](auto change) {
        signature_lines copy = lines;
        change(copy);
        return copy.file_text();
    };
    const row rows[] = {
        {"two lines only", lines.untrusted + "\n" + lines.record + "\n", invalid_encoding_message},
        {"no global signature", lines.untrusted + "\n" + lines.record + "\n" + lines.trusted, invalid_encoding_message},
        {"record not Base64", variant([](auto& l) { l.record = "not base64!"; }), invalid_encoding_message},
        {"record one byte short", variant([&](auto& l) { l.record = encode(record74.substr(0, 73)); }), invalid_encoding_message},
        {"record one byte long", variant([&](auto& l) { l.record = encode(record74 + "x"); }), invalid_encoding_message},
        {"record too short for a tag", variant([](auto& l) { l.record = encode("E"); }), invalid_encoding_message},
        {"unknown tag", variant([&](auto& l) { l.record = with_tag(l.record, "Xy"); }), unsupported_algorithm_message},
        {"lower-case hash tag", variant([&](auto& l) { l.record = with_tag(l.record, "sl"); }), unsupported_algorithm_message},
        {"Ed25519 tag with the first letter lower", variant([&](auto& l) { l.record = with_tag(l.record, "eD"); }), unsupported_algorithm_message},
        {"prefix missing", variant([](auto& l) { l.trusted = "c"; }), invalid_encoding_message},
        {"prefix without its space", variant([](auto& l) { l.trusted = "trusted comment:c"; }), invalid_encoding_message},
        {"global signature short", variant([](auto& l) { l.global = encode(std::string(63, 'g')); }), invalid_encoding_message},
        {"global signature not Base64", variant([](auto& l) { l.global = "@@@@"; }), invalid_encoding_message},
    };
    for (const auto& r : rows) {
        auto sig = parse_signature_file(r.file_text);
        ASSERT_FALSE(sig.ok()) << r.name;
        EXPECT_EQ(sig.message(), r.expected) << r.name;
    }

    // Carriage returns ending the lines are tolerated.
    std::string crlf;
    for (const auto& part : {lines.untrusted, lines.record, lines.trusted, lines.global}) crlf += part + "\r\n";
    EXPECT_TRUE(parse_signature_file(crlf).ok());
}

TEST_F(minisign_verification, outer_text_errors_come_from_the_decoders) {
    EXPECT_FALSE(parse_signature("***").ok());
    EXPECT_NE(parse_signature("***").message(), invalid_encoding_message);
    EXPECT_FALSE(parse_signature(encode("\xFF\xFE")).ok());
    EXPECT_NE(parse_signature(encode("\xFF\xFE")).message(), invalid_encoding_message);
    EXPECT_FALSE(parse_public_key("abc").ok());
    EXPECT_EQ(parse_public_key(encode("only one line")).message(), invalid_encoding_message);
    EXPECT_EQ(parse_public_key(encode("comment\n" + encode(std::string(41, 'E')))).message(), invalid_encoding_message);
    EXPECT_EQ(parse_public_key(encode("comment\nEd" + encode(std::string(42, 'E')))).message(), invalid_encoding_message);
    EXPECT_EQ(parse_public_key(encode("comment\n" + encode("Xx" + std::string(40, 'E')))).message(), unsupported_algorithm_message);
}

TEST_F(minisign_verification, key_id_is_compared_first_and_kinds_must_match) {
    const std::string data = "d";
    auto public_key = *parse_public_key(key->public_key_text);
    auto sig = *parse_signature(zuvo::testing::minisign_sign(*folder, *key, data, "c"));

    // Another key id, even with a valid signature, is refused on the id.
    auto other_id = public_key;
    other_id.id[0] ^= 1;
    EXPECT_EQ(verify(other_id, sig, data).message(), different_key_message);

    // A hash-based signature record of the right length is read but never verified with an
    // Ed25519 key; a hash-based key does not take an Ed25519 signature either.
    const std::string id(reinterpret_cast<const char*>(public_key.id.data()), public_key.id.size());
    const std::string sl_text = "untrusted comment: x\n" + encode("SL" + id + std::string(slh_dsa_signature_bytes, 's')) +
                                "\ntrusted comment: c\n";
    auto sl_sig = parse_signature_file(sl_text);
    ASSERT_TRUE(sl_sig.ok()) << sl_sig.message();
    EXPECT_EQ(sl_sig->algorithm, signature_algorithm::slh_dsa);
    EXPECT_EQ(verify(public_key, *sl_sig, data).message(), unexpected_algorithm_message);

    auto sl_key = parse_public_key_file("untrusted comment: x\n" + encode("SL" + id + std::string(32, 'k')));
    ASSERT_TRUE(sl_key.ok()) << sl_key.message();
    EXPECT_EQ(sl_key->kind, key_kind::slh_dsa);
    EXPECT_EQ(verify(*sl_key, sig, data).message(), unexpected_algorithm_message);
    EXPECT_FALSE(verify(*sl_key, *sl_sig, data).ok());

    // A hash-based record with an Ed25519 length is malformed.
    EXPECT_EQ(parse_signature_file("u\n" + encode("SL" + id + std::string(64, 's')) + "\ntrusted comment: c\n").message(),
              invalid_encoding_message);
}

}  // namespace
